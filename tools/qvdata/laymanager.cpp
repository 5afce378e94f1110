// The manager overlay's layout rules.
#include "laymanager.h"

#include "emanagerctl.h"
#include "fedraw.h"
#include "felayout.h"
#include "mem.h"
#include "shape.h"
#include "shapedepth.h"

#include <cstring>
#include <vector>

namespace {

constexpr int SCREENWIDTH = 640;

// The picture's 8-bit pixels, or false when it is not 8-bit.
bool pixels8(const SHAPEHEADER *s, const uint8_t *&bytes, size_t &count) {
    if (!s || shapetypedepth(s->type) != 8) return false;
    bytes = shapepixels(s);
    count = size_t(shaperowbytes(s)) * size_t(s->height);
    return true;
}

std::string checkpanels(FELAYOUTSTRUCT *root) {
    if (const int missing = EMANAGER_BindControls(root); missing >= 0)
        return std::string("the widget ") + EMANAGER_widgetNames[missing] + " is missing";
    std::string error;
    for (const EMANAGER_PanelDef &p : EMANAGER_panelDefs) {
        if (!p.offsets[0]) continue; // a page, not a sliding panel
        const FELAYOUTSTRUCT *n = EMANAGER_Node(p.widget);
        if (!n) continue;
        int x, y, w, h;
        FE_NodeBounds(n, &x, &y, &w, &h);
        for (int state = 0; state <= p.highest && error.empty(); state++) {
            const int top = y + p.offsets[state], bottom = top + h;
            const bool full = state == p.highest;
            const bool off = full ? top < 0 || bottom > EMANAGER_LAYOUTHEIGHT || x < 0 ||
                                        x + w > SCREENWIDTH
                                  : bottom <= 0 || top >= EMANAGER_LAYOUTHEIGHT;
            if (off)
                error = std::string("the panel ") + EMANAGER_widgetNames[p.widget] +
                        " leaves the screen in state " + std::to_string(state);
        }
    }
    std::vector<int> chat;
    for (const char *name : EMANAGER_chatOffenceNodes) chat.push_back(EMANAGER_W(name));
    for (const char *name : EMANAGER_chatDefenceNodes) chat.push_back(EMANAGER_W(name));
    for (const EMANAGER_PanelDef &p : EMANAGER_panelDefs)
        for (int b : p.buttons)
            if (b >= 0) chat.push_back(b);
    for (int w : chat) {
        if (!error.empty()) break;
        const FELAYOUTSTRUCT *n = EMANAGER_Node(w);
        if (n && !n->focusable)
            error = std::string("the chat-list widget ") + EMANAGER_widgetNames[w] +
                    " is not focusable";
    }
    EMANAGER_UnbindControls();
    return error;
}

std::string checkpictures(const std::map<std::string, std::string> &banks) {
    bool first = true;
    uint32_t palette[256] = {};
    for (const auto &[bank, bytes] : banks) {
        const int32_t size = int32_t(bytes.size());
        const int count = getshapecountin(bytes.data(), size);
        for (int i = 0; i < count; i++) {
            const SHAPEHEADER *s = getshapeindexin(bytes.data(), size, uint32_t(i));
            uint32_t name = 0;
            getshapeentrynamein(bytes.data(), size, uint32_t(i), &name);
            char text[5] = {};
            std::memcpy(text, &name, 4);
            const std::string what = "the picture " + std::string(text) + " of " + bank + ".fsh";
            const uint8_t *pixels = nullptr;
            size_t n = 0;
            if (!pixels8(s, pixels, n)) return what + " is not 8-bit";
            uint32_t buffer[256];
            const uint32_t *table = getclutptr(s, buffer);
            if (first) {
                std::memcpy(palette, table, sizeof palette);
                first = false;
            } else if (std::memcmp(palette, table, sizeof palette) != 0) {
                return what + " leaves the overlay's palette";
            }
            for (size_t k = 0; k < n; k++)
                if (pixels[k] >= EMANAGER_FIRSTTEXTCOLOUR && pixels[k] < 255)
                    return what + " draws with the text colour " + std::to_string(pixels[k]);
        }
    }
    return {};
}

} // namespace

bool LAYCHECK_ManagerOverlay(const std::string &fel, const std::map<std::string, std::string> &banks,
                             std::string &error) {
    if (!ramheapexists()) initram();
    FELAYOUTSTRUCT *const previous = FE_layoutNodes;
    FELAYOUTSTRUCT *root = nullptr;
    const int parsed = FE_ParseLayout(fel.data(), int32_t(fel.size()), &root, "emanager.fel");
    FELAYOUTSTRUCT *const nodes = parsed ? FE_layoutNodes : nullptr;
    FE_layoutNodes = previous;
    std::string why = root ? checkpanels(root) : "the layout cannot be parsed";
    if (nodes) FE_FreeLayoutNodes(nodes);
    if (why.empty()) why = checkpictures(banks);
    if (why.empty()) return true;
    error = "emanager.lay: " + why;
    return false;
}
