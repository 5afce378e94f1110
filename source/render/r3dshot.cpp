// The screenshot key: every frame P is held writes one TGA picture of the frame shown into
// the shots folder beside the data folder; releasing it moves on to the next letter.
#include "display.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fileio.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "r3dframe.h"
#include "r3dmodes.h"
#include "remap.h"
#include "vortik.h"

#include <cstdio>
#include <cstring>

char R3D_shotPath[256] = "";

namespace {

constexpr int SCAN_P = 0x19;
// Numbers tried past files that exist before a name is given up for this frame.
constexpr int MAXSKIP = 10000;

// name under the data folder's parent, or under the current folder without an install.
bool resolve(const char *name, char *out, size_t size) {
    const char *path = INSTALL_paths.path[INSTALL_DATA][0] ? INSTALL_DataPath(name) : name;
    const int n = std::snprintf(out, size, "%s", path);
    return path[0] && n > 0 && size_t(n) < size;
}

void report(const char *what) {
    std::fprintf(stderr, "[R3D] screenshot %s: %s\n", R3D_shotPath[0] ? R3D_shotPath : R3D_shotName,
                 what);
}

int grabcard() {
    const int w = screenwidth, h = screenheight;
    if (!vortikdriver.readrect || w <= 0 || h <= 0) return 0;
    WINDOW *window = createwindow(w, h, 16, defaultheapflags);
    if (!window) {
        report("no memory for the picture");
        return 0;
    }
    vortikdriver.readrect(0, 0, w, h,
                          reinterpret_cast<uint16_t *>(window->bitmap + WINDOW_SHAPEHEADER));
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    int32_t saved = 0;
    if (setwindow(window)) saved = grabscreen(R3D_shotPath);
    nullwindow();
    restorewindowstate(state);
    deletewindow(window);
    return saved != 0;
}

int grabdisplay() {
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    int32_t saved = 0;
    if (graphicsstate.load() == GRAPHICS_UP && displaywindow()) saved = grabscreen(R3D_shotPath);
    restorewindowstate(state);
    return saved != 0;
}

} // namespace

void R3D_ScreenshotKey() {
    R3D_shotName[0] = 0;
    R3D_shotPath[0] = 0;
    if (!R3D_KeyHeld(SCAN_P)) {
        if (R3D_shotKeyDown) {
            R3D_shotKeyDown = 0;
            // Letters run A to Z and then start again at A.
            R3D_shotLetter =
                R3D_shotLetter >= 'A' && R3D_shotLetter < 'Z' ? R3D_shotLetter + 1 : 'A';
        }
        return;
    }
    R3D_shotKeyDown = 1;
    R3D_stillFrames = 0;
    if (R3D_shotLetter < 'A' || R3D_shotLetter > 'Z') R3D_shotLetter = 'A';
    char folder[256];
    if (!resolve(INSTALL_SHOTFOLDER, folder, sizeof folder) || !createfolder(folder)) {
        std::fprintf(stderr, "[R3D] the screenshot folder %s could not be made\n", folder);
        R3D_shotNumber++;
        return;
    }
    // A picture already there (from an earlier run) is kept: the next free number is used.
    for (int skip = 0; skip <= MAXSKIP; skip++) {
        std::snprintf(R3D_shotName, sizeof R3D_shotName, "%s\\%cscr%03d.tga", INSTALL_SHOTFOLDER,
                      R3D_shotLetter, int(R3D_shotNumber));
        R3D_shotNumber++;
        if (!resolve(R3D_shotName, R3D_shotPath, sizeof R3D_shotPath)) break;
        if (!fileexists(R3D_shotPath)) return;
    }
    report("no free name");
    R3D_shotName[0] = 0;
    R3D_shotPath[0] = 0;
}

int R3D_WriteScreenshot() {
    if (!R3D_shotPath[0] || DRV3D_stereo) return 0;
    const int ok = R3D_renderer ? grabcard() : grabdisplay();
    if (!ok) report("could not be written");
    return ok;
}
