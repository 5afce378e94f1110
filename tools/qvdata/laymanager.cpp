// The manager overlay's layout rules.
#include "laymanager.h"

#include "emanagerctl.h"
#include "emanagerpanels.h"
#include "fedraw.h"
#include "felayout.h"
#include "fewidget.h"
#include "mem.h"
#include "shape.h"
#include "shapedepth.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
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

// The field views must leave room for their transforms' margins (the outfield views less 8
// by 16 pixels, the infield view less 70 by 42), and the field page's buttons must sit in
// the pictures' drop corner, where a marker dropped on them is left where it was.
std::string checkfield() {
    struct View {
        const char *name;
        int marginW, marginH;
    };
    constexpr View views[] = {{"DEFFIELD", 8, 16}, {"OFFDEFFIELD", 8, 16}, {"DEFIFFIELD", 70, 42}};
    for (const View &v : views) {
        const FELAYOUTSTRUCT *n = EMANAGER_Node(EMANAGER_W(v.name));
        if (n && (n->w <= v.marginW || n->h <= v.marginH))
            return std::string("the field view ") + v.name +
                   " is too small for its transform (it must exceed " + std::to_string(v.marginW) +
                   " by " + std::to_string(v.marginH) + " pixels)";
    }
    for (const char *button : {"DEFOFBUTTON", "DEFIFBUTTON"}) {
        const FELAYOUTSTRUCT *b = EMANAGER_Node(EMANAGER_W(button));
        if (!b) continue;
        int bx, by, bw, bh;
        FE_NodeBounds(b, &bx, &by, &bw, &bh);
        for (const char *view : {"DEFFIELD", "DEFIFFIELD"}) {
            const FELAYOUTSTRUCT *p = EMANAGER_Node(EMANAGER_W(view));
            if (!p) continue;
            const int right = p->x + p->w, bottom = p->y + p->h;
            if (bx < right - 30 || by < bottom - 30 || bx + bw > right || by + bh > bottom)
                return std::string("the field-page button ") + button +
                       " leaves the drop corner of " + view;
        }
    }
    return {};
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
            const bool off =
                full ? top < 0 || bottom > EMANAGER_LAYOUTHEIGHT || x < 0 || x + w > SCREENWIDTH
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
    if (error.empty()) error = checkfield();
    EMANAGER_UnbindControls();
    return error;
}

// Each grid holds its widest column set and its fullest page; each hitting-chart list holds
// every frame the chart may pick.
std::string checkgrids(FELAYOUTSTRUCT *root) {
    for (const EMANAGER_GridDef &d : EMANAGER_gridDefs) {
        const FELAYOUTSTRUCT *n = FE_FindNode(root, d.name);
        const std::string what = std::string("the data grid ") + d.name;
        if (!n || n->kind != FE_DATAGRID || !n->grid) return what + " is missing";
        int width = 0, columns = 0;
        for (const EMANAGER_ColumnSet &set : d.sets) {
            width = std::max(width, EMANAGER_SetWidth(set));
            columns = std::max(columns, int(set.count));
        }
        if (n->w < width)
            return what + " is " + std::to_string(n->w) + " pixels wide; its widest columns need " +
                   std::to_string(width);
        if (n->grid->columns < columns)
            return what + " has " + std::to_string(n->grid->columns) +
                   " columns; its widest set has " + std::to_string(columns);
        if (n->grid->rows < d.rows)
            return what + " holds " + std::to_string(n->grid->rows) + " rows; its fullest page needs " +
                   std::to_string(d.rows);
    }
    for (const EMANAGER_ChartList &l : EMANAGER_chartLists) {
        const FELAYOUTSTRUCT *n = FE_FindNode(root, l.name);
        if (!n || n->kind != FE_SHAPELIST)
            return std::string("the hitting-chart list ") + l.name + " is missing";
        if (n->count < EMANAGER_CHARTFRAMES)
            return std::string("the hitting-chart list ") + l.name + " stops short of frame " +
                   std::to_string(EMANAGER_CHARTFRAMES - 1);
    }
    return {};
}

// The game draws a grid's texts in one font, its body font, and so does the check: a grid
// with a header font of its own would show its headers otherwise in a game than out of one.
// Each header reads whole in its column: a left-justified one from its 5-pixel indent to the
// column's edge, a centred one at most a pixel past either edge (an advance holds a pixel
// of space at its sides).
std::string checkheaders(FELAYOUTSTRUCT *root, const std::map<std::string, LAYCHECK_Font> &fonts) {
    // The font slots as the overlay binds them: its LoadFont lines in order, a file loaded
    // again keeping its first slot.
    std::vector<std::string> slots;
    const std::function<void(const FELAYOUTSTRUCT *)> loads = [&](const FELAYOUTSTRUCT *n) {
        for (; n; n = n->sibling) {
            if (n->kind == FE_LOADFONT) {
                std::string file = n->file;
                for (char &c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
                if (std::find(slots.begin(), slots.end(), file) == slots.end()) slots.push_back(file);
            }
            loads(n->child);
        }
    };
    loads(root->child);
    auto fontof = [&](int32_t font) -> const LAYCHECK_Font * {
        const int slot = font < 0 ? -1 : int(font & ~0x4000);
        if (slot < 0 || size_t(slot) >= slots.size()) return nullptr;
        const auto f = fonts.find(slots[size_t(slot)]);
        return f == fonts.end() ? nullptr : &f->second;
    };
    for (const EMANAGER_GridDef &d : EMANAGER_gridDefs) {
        const FELAYOUTSTRUCT *n = FE_FindNode(root, d.name);
        const std::string what = std::string("the data grid ") + d.name;
        if (n->headerFont != n->bodyFont)
            return what + " has a header font of its own; a game draws its texts in one font";
        const LAYCHECK_Font *font = fontof(n->bodyFont);
        if (!font) return what + "'s font is not loaded";
        for (const EMANAGER_ColumnSet &set : d.sets)
            for (int i = 0; i < set.count; i++) {
                const EMANAGER_Column &c = set.columns[i];
                const int width = font->width(c.header);
                if (c.justify == 0 ? 5 + width > c.width : width > c.width + 2)
                    return what + ": the header \"" + c.header + "\" is " + std::to_string(width) +
                           " pixels wide, more than its column of " + std::to_string(c.width) +
                           " holds";
            }
    }
    return {};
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

// A button labelled on its normal face carries the label on its pressed and highlighted
// faces too: the face shown on hover or press would otherwise wipe the label out.
const FELAYOUTSTRUCT *childnamed(const FELAYOUTSTRUCT *n, const char *name) {
    for (const FELAYOUTSTRUCT *c = n ? n->child : nullptr; c; c = c->sibling)
        if (std::strcmp(c->name, name) == 0) return c;
    return nullptr;
}

std::string checkfaces(const FELAYOUTSTRUCT *n) {
    for (; n; n = n->sibling) {
        if (n->kind == FE_BUTTON && childnamed(childnamed(n, "BTN_NORMAL"), "LABEL"))
            for (const char *face : {"BTN_PRESSED", "BTN_HIGHLIGHT"})
                if (const FELAYOUTSTRUCT *f = childnamed(n, face); f && !childnamed(f, "LABEL"))
                    return std::string("the button ") + n->name + " loses its label on its " +
                           face + " face";
        std::string why = checkfaces(n->child);
        if (!why.empty()) return why;
    }
    return {};
}

} // namespace

bool LAYCHECK_ManagerOverlay(const std::string &fel,
                             const std::map<std::string, std::string> &banks,
                             const std::map<std::string, LAYCHECK_Font> &fonts, std::string &error) {
    if (!ramheapexists()) initram();
    FELAYOUTSTRUCT *const previous = FE_layoutNodes;
    FELAYOUTSTRUCT *root = nullptr;
    const int parsed = FE_ParseLayout(fel.data(), int32_t(fel.size()), &root, "emanager.fel");
    FELAYOUTSTRUCT *const nodes = parsed ? FE_layoutNodes : nullptr;
    FE_layoutNodes = previous;
    std::string why = root ? checkpanels(root) : "the layout cannot be parsed";
    if (why.empty()) why = checkgrids(root);
    if (why.empty()) why = checkheaders(root, fonts);
    if (why.empty()) why = checkfaces(root);
    if (nodes) FE_FreeLayoutNodes(nodes);
    if (why.empty()) why = checkpictures(banks);
    if (why.empty()) return true;
    error = "emanager.lay: " + why;
    return false;
}
