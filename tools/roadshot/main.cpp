// The window run's helper: node centres from the built layouts, X window dumps (xwd) made
// PNG, a contact sheet of the shots, and a shot set against its golden.
//
//   roadshot centre ARCHIVE LAYOUT NODE   (in the install tree) prints "x y"; NODE may be
//                                         PARENT/CHILD for a widget's part
//   roadshot box ARCHIVE LAYOUT NODE      (in the install tree) prints "x y w h" of the node's
//                                         box as the layout places it
//   roadshot row ARCHIVE LAYOUT GRID ROW  prints "x y" of a point on the data grid's row
//                                         ROW (its header's rows counted) unscrolled; the
//                                         manager overlay's grids bound as the game binds them
//   roadshot png IN.xwd OUT.png
//   roadshot sheet OUT.png IN.png...      half-size shots, three to a row
//   roadshot count SHOT.png X Y W H RRGGBB
//                                         prints how many pixels of the box have the colour
//   roadshot compare SHOT.png GOLDEN.png LIMIT
//                                         prints the share of pixels that differ; status 1
//                                         when the sizes differ or the share passes LIMIT
//   roadshot close WINDOW                 asks the X window (a number) to close, as a window
//                                         manager's close button does (WM_DELETE_WINDOW)
#include "emanager.h"
#include "emanagerctl.h"
#include "fegrid.h"
#include "fescreen.h"
#include "install.h"
#include "felayout.h"
#include "fewidget.h"
#include "fileio.h"
#include "mem.h"
#include "platpng.h"
#include "xwd.h"
#include "../toolusage.h"

#if QV_ROADSHOT_X11
#include <X11/Xlib.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool load(const char *archive, const char *layout) {
    if (!INSTALL_ReadPaths("install.dat")) {
        std::fprintf(stderr, "roadshot: no install.dat here\n");
        return false;
    }
    setdirectory(INSTALL_paths.path[INSTALL_DATA]);
    if (!ramheapexists()) initram();
    return FE_LoadLayout(archive, layout) != 0;
}

// The node at PARENT/CHILD/... in the loaded layout, or null with a message.
FELAYOUTSTRUCT *findpath(const char *layout, const std::string &path) {
    FELAYOUTSTRUCT *n = FE_root;
    size_t from = 0;
    while (n) {
        const size_t slash = path.find('/', from);
        const std::string part =
            path.substr(from, slash == std::string::npos ? slash : slash - from);
        n = FE_FindNode(n, part.c_str());
        if (slash == std::string::npos) break;
        n = n ? n->child : nullptr;
        from = slash + 1;
    }
    if (!n) std::fprintf(stderr, "roadshot: %s has no node %s\n", layout, path.c_str());
    return n;
}

int centre(const char *archive, const char *layout, const std::string &path) {
    if (!load(archive, layout)) return 2;
    const FELAYOUTSTRUCT *n = findpath(layout, path);
    if (!n) return 2;
    std::printf("%d %d\n", n->x + n->w / 2, n->y + n->h / 2);
    return 0;
}

int box(const char *archive, const char *layout, const std::string &path) {
    if (!load(archive, layout)) return 2;
    const FELAYOUTSTRUCT *n = findpath(layout, path);
    if (!n) return 2;
    std::printf("%d %d %d %d\n", n->x, n->y, n->w, n->h);
    return 0;
}

// The row's height comes from the grid's fonts, set as the screen (or the manager overlay)
// sets it; the point stands 60 pixels into the grid, on the row's middle.
int row(const char *archive, const char *layout, const char *name, int at) {
    if (!load(archive, layout)) return 2;
    FELAYOUTSTRUCT *root = FE_root;
    const bool overlay = std::strcmp(layout, "emanager.fel") == 0;
    if (overlay) {
        EMANAGER_TurnOn();
        if (!EMANAGER_Load()) return 2;
        root = EMANAGER_root;
    }
    FELAYOUTSTRUCT *g = FE_FindNode(root, name);
    if (!g || g->kind != FE_DATAGRID || !g->grid) {
        std::fprintf(stderr, "roadshot: %s has no data grid %s\n", layout, name);
        return 2;
    }
    if (!overlay) FE_SetUpDataGrids();
    const int rh = g->grid->rowHeight, header = g->gridHeaderRows;
    if (at < header || rh <= 0 || (at + 1) * rh > g->h) {
        std::fprintf(stderr, "roadshot: row %d of %s is not a body row shown unscrolled\n", at,
                     name);
        return 2;
    }
    std::printf("%d %d\n", g->x + 60, g->y + at * rh + rh / 2);
    return 0;
}

int png(const char *in, const char *out) {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!readxwd(in, pixels, w, h)) {
        std::fprintf(stderr, "roadshot: %s is not a true-colour window dump\n", in);
        return 2;
    }
    return plat_writepng(out, pixels.data(), w, h, w * 4) ? 0 : 2;
}

int sheet(const char *out, const std::vector<const char *> &shots) {
    constexpr int cellW = 320, cellH = 240, gap = 4, across = 3;
    const int rows = (int(shots.size()) + across - 1) / across;
    const int w = across * (cellW + gap) + gap, h = rows * (cellH + gap) + gap;
    std::vector<uint32_t> page(size_t(w) * size_t(h), 0x202020);
    for (size_t i = 0; i < shots.size(); i++) {
        std::vector<uint32_t> p;
        int sw = 0, sh = 0;
        if (!plat_readpng(shots[i], p, &sw, &sh)) {
            std::fprintf(stderr, "roadshot: cannot read %s\n", shots[i]);
            return 2;
        }
        const int ox = gap + int(i % across) * (cellW + gap),
                  oy = gap + int(i / across) * (cellH + gap);
        for (int y = 0; y < cellH; y++)
            for (int x = 0; x < cellW; x++)
                page[size_t(oy + y) * size_t(w) + size_t(ox + x)] =
                    p[size_t(y * sh / cellH) * size_t(sw) + size_t(x * sw / cellW)];
    }
    return plat_writepng(out, page.data(), w, h, w * 4) ? 0 : 2;
}

int count(const char *shot, int x, int y, int w, int h, const char *colour) {
    std::vector<uint32_t> p;
    int sw = 0, sh = 0;
    char *end = nullptr;
    const uint32_t want = uint32_t(std::strtoul(colour, &end, 16));
    if (!end || *end || std::strlen(colour) != 6 || w < 0 || h < 0) {
        std::fprintf(stderr, "roadshot: count takes a box and a colour RRGGBB\n");
        return 2;
    }
    if (!plat_readpng(shot, p, &sw, &sh)) {
        std::fprintf(stderr, "roadshot: cannot read %s\n", shot);
        return 2;
    }
    long n = 0;
    for (int row = std::max(y, 0); row < y + h && row < sh; row++)
        for (int col = std::max(x, 0); col < x + w && col < sw; col++)
            n += (p[size_t(row) * size_t(sw) + size_t(col)] & 0xFFFFFF) == want;
    std::printf("%ld\n", n);
    return 0;
}

int compare(const char *shot, const char *golden, double limit) {
    std::vector<uint32_t> a, b;
    int aw = 0, ah = 0, bw = 0, bh = 0;
    if (!plat_readpng(shot, a, &aw, &ah) || !plat_readpng(golden, b, &bw, &bh)) {
        std::fprintf(stderr, "roadshot: cannot read %s or %s\n", shot, golden);
        return 2;
    }
    if (aw != bw || ah != bh) {
        std::printf("size %dx%d against %dx%d\n", aw, ah, bw, bh);
        return 1;
    }
    size_t differ = 0;
    for (size_t i = 0; i < a.size(); i++) differ += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
    const double share = a.empty() ? 0.0 : double(differ) / double(a.size());
    std::printf("%.4f of the pixels differ\n", share);
    return share > limit ? 1 : 0;
}

} // namespace

int closewindow(const char *id) {
#if QV_ROADSHOT_X11
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "roadshot: no X display\n");
        return 2;
    }
    const Window window = std::strtoul(id, nullptr, 0);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
#else
    (void)id;
    std::fprintf(stderr, "roadshot: built without X11\n");
    return 2;
#endif
}

int main(int argc, char **argv) {
    const bool help = TOOL_HelpAsked(argc, argv);
    const bool named = help || TOOL_CheckOptions("roadshot", argc, argv, 1, {});
    const std::string cmd = argc > 1 && !help && named ? argv[1] : "";
    if (cmd == "centre" && argc == 5) return centre(argv[2], argv[3], argv[4]);
    if (cmd == "box" && argc == 5) return box(argv[2], argv[3], argv[4]);
    if (cmd == "count" && argc == 8)
        return count(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                     std::atoi(argv[6]), argv[7]);
    if (cmd == "row" && argc == 6) return row(argv[2], argv[3], argv[4], std::atoi(argv[5]));
    if (cmd == "png" && argc == 4) return png(argv[2], argv[3]);
    if (cmd == "sheet" && argc >= 4)
        return sheet(argv[2], std::vector<const char *>(argv + 3, argv + argc));
    if (cmd == "compare" && argc == 5) return compare(argv[2], argv[3], std::atof(argv[4]));
    if (cmd == "close" && argc == 3) return closewindow(argv[2]);
    std::FILE *to = help ? stdout : stderr;
    std::fprintf(to, "usage: roadshot centre ARCHIVE LAYOUT NODE | box ARCHIVE LAYOUT NODE |\n"
                     "       row ARCHIVE LAYOUT GRID ROW | png IN.xwd OUT.png |\n"
                     "       count SHOT.png X Y W H RRGGBB |\n"
                     "       sheet OUT.png IN.png... | compare SHOT.png GOLDEN.png LIMIT |\n"
                     "       close WINDOW\n");
    return TOOL_UsageStatus(to);
}
