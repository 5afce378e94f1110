// The drawing pass, dirty rectangles, the opening fade and the slide-ins.
#include "fedraw.h"

#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "fe.h"
#include "fegrid.h"
#include "fescreen.h"
#include "fewidget.h"
#include "font.h"
#include "gzone.h"
#include "palette.h"
#include "shape.h"
#include "systask.h"
#include "text.h"
#include "zone.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

// Holds the flattened layout tree in drawing order, as borrowed node pointers. FE_BuildDrawList
// fills it, and the marking, drawing and slide-in passes walk it, so it must be rebuilt when nodes
// are freed, added, hidden or shown again.
FELAYOUTSTRUCT *FE_drawList[FE_DRAWLISTMAX];
int FE_drawCount = 0;
FE_SlideRecord FE_slides[FE_SLIDEMAX];

namespace {

// Set while zoneinit's zones exist, which happens outside the game only. The zone wrappers test it
// so that calls before FE_ZoneStart or after FE_ZoneFree do nothing.
int zonesStarted = 0;
int currentFont = -1;
// The font data the current slot held when it was selected: a layout loaded since may hold
// another font (at another place) in the same slot.
const void *currentFontData = nullptr;

bool isResource(const FELAYOUTSTRUCT *n) {
    return n->kind == FE_LOADSHAPE || n->kind == FE_LOADFONT || n->kind == FE_COMMENT ||
           n->kind == FE_END;
}

// Goes depth first with the parent ahead of its children, so children paint over it. A negative
// value leaves out the node and its whole subtree, while its siblings still go in.
void listFrom(FELAYOUTSTRUCT *n) {
    for (; n; n = n->sibling) {
        if (n->value < 0) continue;
        // Once the list is full, further nodes are dropped without any report and so are neither
        // marked nor drawn.
        if (FE_drawCount < FE_DRAWLISTMAX) FE_drawList[FE_drawCount++] = n;
        if (n->child) listFrom(n->child);
    }
}

// Widens the box the caller has already seeded; it never resets it. Resource nodes are left out
// because they draw nothing, and their children are not visited either.
void boundsOf(const FELAYOUTSTRUCT *n, int &x0, int &y0, int &x1, int &y1) {
    for (; n; n = n->sibling) {
        if (isResource(n)) continue;
        x0 = std::min(x0, int(n->x));
        y0 = std::min(y0, int(n->y));
        x1 = std::max(x1, n->x + n->w);
        y1 = std::max(y1, n->y + n->h);
        if (n->child) boundsOf(n->child, x0, y0, x1, y1);
    }
}

int displayWidth() { return screenwidth > 0 ? screenwidth : 640; }
int displayHeight() { return screenheight > 0 ? screenheight : 480; }

} // namespace

void FE_BuildDrawList(FELAYOUTSTRUCT *root) {
    FE_drawCount = 0;
    listFrom(root);
}

int32_t FE_gameZoneRects = 0;

void FE_AddDirtyRect(int x, int y, int w, int h) {
    if (FE_InGame()) {
        if (R3D_partialRedraw) {
            // The extra column and row cover outlines, whose far corner FE_OutlineBox puts at x +
            // w and y + h. A node 20 wide therefore adds a rectangle 21 wide. In the game without
            // partial redraw the rectangle is simply dropped.
            GZONE_AddRect(x, y, w + 1, h + 1);
            FE_gameZoneRects++;
        }
        return;
    }
    if (zonesStarted) zonerect(x, y, w + 1, h + 1);
}

// The result covers the node and all its descendants, including those reaching outside the parent.
// Hidden nodes count too, since value is not tested here.
void FE_NodeBounds(const FELAYOUTSTRUCT *node, int *x, int *y, int *w, int *h) {
    int x0 = node->x, y0 = node->y, x1 = node->x + node->w, y1 = node->y + node->h;
    if (node->child) boundsOf(node->child, x0, y0, x1, y1);
    *x = x0;
    *y = y0;
    *w = x1 - x0;
    *h = y1 - y0;
}

void FE_InvalidateNode(FELAYOUTSTRUCT *node) {
    if (!node || isResource(node)) return;
    int x, y, w, h;
    FE_NodeBounds(node, &x, &y, &w, &h);
    FE_AddDirtyRect(x, y, w, h);
}

void FE_MarkAllDirty() {
    for (int i = 0; i < FE_drawCount; i++) FE_drawList[i]->redrawMark = 1;
}

// Turns redraw marks into dirty rectangles. It has to run before FE_DrawPass, which passes over
// nodes that are still marked.
void FE_InvalidateMarkedNodes() {
    for (int i = 0; i < FE_drawCount; i++) {
        FELAYOUTSTRUCT *n = FE_drawList[i];
        if (n->redrawMark != 1) continue;
        // Cleared ahead of the skips below, so nodes that add no rectangle of their own also
        // become drawable again.
        n->redrawMark = 0;
        if (n->kind == FE_SCREEN || n->kind == FE_FIXEDGRID || isResource(n)) continue;
        // A picture node with a negative bank shows nothing, as FE_DrawNode returns early for it,
        // so there is no area to refresh.
        if ((n->kind == FE_SHAPE || n->kind == FE_SHAPELIST) && n->bank < 0) continue;
        FE_InvalidateNode(n);
    }
}

// ---- Zone calls ----

void FE_ZoneStart(void (*redraw)(), int count) {
    if (FE_InGame()) {
        GZONE_Create(count);
        return;
    }
    zoneinit(redraw, count);
    zonesStarted = 1;
}

void FE_ZoneBegin() {
    if (FE_InGame())
        GZONE_BeginRect();
    else if (zonesStarted)
        zonenew();
}

void FE_ZoneAddPoint(int x, int y) {
    if (FE_InGame())
        GZONE_AddPoint(x, y);
    else if (zonesStarted)
        zoneadd(x, y);
}

void FE_ZoneFlip() {
    if (FE_InGame()) {
        GZONE_Flush();
        return;
    }
    if (zonesStarted) zoneflip();
    nullwindow();
}

void FE_ZoneFree() {
    // A second call does nothing, and neither does a call in the game, where GZONE_Create made the
    // zones instead.
    if (FE_InGame() || !zonesStarted) return;
    freezones();
    zonesStarted = 0;
}

int FE_ZonesStarted() { return zonesStarted; }

// ---- Fonts and colours ----

void FE_SelectFont(int slot) {
    if (FE_InGame()) return;
    const FE_FontSlot *f = FE_FontSlotOf(slot);
    if (!f || (slot == currentFont && f->data == currentFontData)) return;
    // The slot is remembered only when setfontin succeeds, so a failed selection is tried again on
    // the next call.
    if (setfontin(f->data, f->size)) {
        currentFont = slot;
        currentFontData = f->data;
    }
}

int FE_CurrentFont() { return currentFont; }

// Drops the remembered selection so that the next FE_SelectFont sets the font again. The text
// state is cleared only if it still points at the font chosen here; a font set elsewhere stays.
// With version at 0, measuring gives 0 and FE_DrawTextInBox draws nothing.
void FE_ForgetFont() {
    if (currentFontData && textstate.font == currentFontData) {
        textstate.font = nullptr;
        textstate.version = 0;
    }
    currentFont = -1;
    currentFontData = nullptr;
}

void FE_SetTextColour(uint32_t foreground, uint32_t background) {
    if (FE_InGame()) return;
    textcolour(foreground, background);
}

void FE_SetTextColourArgb(uint32_t foreground, uint32_t background) {
    if (FE_InGame()) return;
    textcolour(argbtocolour(foreground), argbtocolour(background));
    // The first ramp form, not the faded one: the front end's fonts are built with their ink
    // in levels 8..15, which this form runs from the background to the foreground. The faded
    // form turns back toward the background from level 10 and puts colour 0 at 14 and 15, the
    // middle of every letter of these fonts.
    textramp(foreground, background);
}

int FE_FontHeight() { return textstate.version == FONT_VERSIONMARK ? getfontheight() : 0; }

int FE_TextWidth(const char *text, int max) {
    return textstate.version == FONT_VERSIONMARK ? textnpixels(text, max) : 0;
}

// ---- Boxes ----

void FE_FillBox(int x, int y, int w, int h, uint32_t argb) {
    fillrect(x, y, w, h, argbtocolour(argb));
}

void (*FE_blendBoxHook)(int x, int y, int w, int h, uint32_t argb, int level) = nullptr;

void FE_BlendBox(int x, int y, int w, int h, uint32_t argb, int level) {
    if (FE_blendBoxHook) {
        FE_blendBoxHook(x, y, w, h, argb, level);
        return;
    }
    // Level replaces whatever alpha the colour carried: 0xFF112233 at level 128 becomes
    // 0x80112233. The hook above receives both values unchanged.
    fillrectalpha(x, y, w, h, (argb & 0xFFFFFF) | (uint32_t(level & 0xFF) << 24));
}

void FE_OutlineBox(int x, int y, int w, int h, uint32_t argb) {
    drawbox(x, y, x + w, y + h, argbtocolour(argb));
}

// ---- Texts ----

int FE_LayoutText(const char *text, int x, int y, int w, int h, int justify, FE_TextLine *lines,
                  int max) {
    // Lines are separated by the two characters backslash and n, not by a newline byte. The
    // results point into text and are not terminated, so text must outlive them. An empty text
    // still gives one line of length 0.
    if (!text || justify < 0 || justify > 2) return 0;
    const int fh = FE_FontHeight();
    int count = 0;
    const char *p = text;
    for (int k = 0; count < max; k++) {
        const char *end = p;
        while (*end && !(end[0] == '\\' && end[1] == 'n')) end++;
        // Only the part that is shown is cut to FE_LINEMAX; the next line still begins after the
        // full one.
        const int length = std::min(int(end - p), FE_LINEMAX);
        // The first line is centred in the box and later ones follow below it. With h 20 and a
        // font height of 10, the tops are y + 5 and y + 15.
        const int centre = y + h / 2 + k * fh;
        const int width = FE_TextWidth(p, length);
        int left = x;
        if (justify == 1)
            left = FE_InGame() ? x + (w + 1) / 2 + 1 - width / 2 : x + w / 2 - width / 2;
        else if (justify == 2)
            left = x + w - width;
        lines[count++] = {left, centre - fh / 2, length, p};
        if (!*end) break;
        p = end + 2;
    }
    return count;
}

// Breaks greedily at blanks, writing the backslash and n pair that FE_LayoutText splits on. Widths
// come from the font selected now, so select it first. Out may be the same buffer as text, because
// text is copied before anything is written.
void FE_WrapText(char *out, size_t size, const char *text, int width) {
    if (!out || size == 0) return;
    std::string result, line;
    const std::string all = text ? text : "";
    size_t at = 0;
    while (at < all.size()) {
        const size_t blank = all.find(' ', at);
        const std::string word = all.substr(at, blank == std::string::npos ? std::string::npos
                                                                          : blank - at);
        at = blank == std::string::npos ? all.size() : blank + 1;
        // Runs of blanks give empty words, so they shrink to a single blank and leading ones
        // vanish.
        if (word.empty()) continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // The first word of a line is taken without measuring, so a word wider than the box gets
        // its own line instead of being split.
        if (line.empty() || FE_TextWidth(longer.c_str(), int(longer.size())) <= width) {
            line = longer;
            continue;
        }
        result += line + "\\n";
        line = word;
    }
    result += line;
    // A result that is too long is cut to leave room for the terminator: size 8 keeps 7
    // characters.
    const size_t n = std::min(result.size(), size - 1);
    std::memcpy(out, result.data(), n);
    out[n] = 0;
}

void FE_DrawTextInBox(const char *text, int x, int y, int w, int h, int justify) {
    if (textstate.version != FONT_VERSIONMARK) return;
    FE_TextLine lines[32];
    const int n = FE_LayoutText(text, x, y, w, h, justify, lines, 32);
    char line[FE_LINEMAX + 1];
    for (int i = 0; i < n; i++) {
        // Each piece is copied out because fortextat needs a terminated string. The buffer fits
        // since FE_LayoutText limits length to FE_LINEMAX. At most 32 lines are drawn.
        std::memcpy(line, lines[i].start, size_t(lines[i].length));
        line[lines[i].length] = 0;
        fortextat(line, lines[i].left, lines[i].top);
    }
}

// ---- The pass ----

void FE_ShapeCorner(const FELAYOUTSTRUCT *node, const void *picture, int *left, int *top) {
    // Centres the picture in the node's box, then shifts it by the header's own offsets. For x
    // 100, w 50, a width of 30 and xcentre 4, left is 100 + 25 - 15 + 4 = 114.
    const auto *s = static_cast<const SHAPEHEADER *>(picture);
    *left = node->x + node->w / 2 - s->width / 2 + s->xcentre;
    *top = node->y + node->h / 2 - s->height / 2 + s->ycentre;
}

void FE_DrawNode(FELAYOUTSTRUCT *n) {
    switch (n->kind) {
        case FE_SHAPE:
        case FE_SHAPELIST: {
            if (n->bank < 0 || !n->shape) return;
            const auto *s = static_cast<const SHAPEHEADER *>(n->shape);
            int left, top;
            FE_ShapeCorner(n, s, &left, &top);
            // Transparent pictures go through putshape and others through copyshape, but a
            // translucency below 256 sends both to putshapealpha.
            if (n->transparent == 1) {
                if (n->translucency >= 256)
                    putshape(s, left, top);
                else
                    putshapealpha(s, left, top, n->translucency);
                if (n->kind == FE_SHAPE && std::strcmp(n->name, "BTN_DISABLE") == 0)
                    putshapealpha(s, left, top, 64);
            } else if (n->translucency >= 256) {
                copyshape(s, left, top);
            } else {
                putshapealpha(s, left, top, n->translucency);
            }
            return;
        }
        case FE_RECT:
        case FE_ROW:
            if (n->filled) {
                // Exactly 256 fills solid and 0 leaves the inside unpainted; the outline below is
                // independent of either.
                if (n->translucency == 256)
                    FE_FillBox(n->x, n->y, n->w, n->h, n->colour);
                else if (n->translucency != 0)
                    FE_BlendBox(n->x, n->y, n->w, n->h, n->colour, n->translucency);
            }
            if (n->outlined) {
                if (n->outlineRows > 1 || n->outlineCols > 1) {
                    // Thickness comes from nested boxes, each drawn further in. Two rows and three
                    // columns make six boxes, the innermost inset by 2 pixels at the sides and 1
                    // at top and bottom.
                    for (int k = 0; k < n->outlineRows; k++)
                        for (int i = 0; i < n->outlineCols; i++)
                            drawbox(n->x + i, n->y + k, n->x + n->w - i, n->y + n->h - k,
                                    argbtocolour(n->outlineColour));
                } else {
                    FE_OutlineBox(n->x, n->y, n->w, n->h, n->outlineColour);
                }
            }
            return;
        case FE_TEXT:
            // A negative font keeps the font and colours left by earlier drawing.
            if (n->font >= 0) {
                FE_SelectFont(n->font);
                const FE_FontSlot *f = FE_FontSlotOf(n->font);
                if (f && f->argb)
                    FE_SetTextColourArgb(n->colour, 0xFF000000u);
                else
                    FE_SetTextColour(argbtocolour(n->colour), argbtocolour(0xFF000000u));
            }
            if (n->outlined) FE_OutlineBox(n->x, n->y, n->w, n->h, n->outlineColour);
            FE_DrawTextInBox(n->text ? n->text : n->textBuf, n->x + n->textDx, n->y + n->textDy,
                             n->w, n->h, n->justify);
            return;
        case FE_DATAGRID: FE_DrawDataGrid(n); return;
        default: return;
    }
}

void FE_DrawPass() {
    for (int i = 0; i < FE_drawCount; i++) {
        FELAYOUTSTRUCT *n = FE_drawList[i];
        // The value is tested again because a node may have been hidden since the list was built.
        if (n->redrawMark || n->value < 0) continue;
        // A hook replaces the standard drawing of its node entirely.
        if (n->drawHook) {
            n->drawHook(n);
            continue;
        }
        FE_DrawNode(n);
    }
}

// ---- Opening fade ----

void FE_OpeningFade() {
    FE_BuildDrawList(FE_root);
    if (backwindow()) {
        fillwindow(argbtocolour(0xFFFFFFFFu));
        pageflip();
    }
    FELAYOUTSTRUCT *bg = FE_FindNode(FE_root, "BACK_GROUND");
    if (!bg) return;
    // Runs three steps, at levels 255, 155 and 55, with less white each time. The background is
    // copied again before each blend, so the white does not build up.
    for (int level = 255; level > 0; level -= 100) {
        if (backwindow()) {
            if (bg->shape) copyshape(static_cast<const SHAPEHEADER *>(bg->shape), bg->x, bg->y);
            FE_BlendBox(bg->x, bg->y, bg->w, bg->h, 0xFFFFFFFFu, level);
            pageflip();
        }
        systemtasks(0);
    }
}

// ---- Slide-ins ----

void FE_SetUpSlideIns() {
    std::memset(FE_slides, 0, sizeof FE_slides);
    int used = 0;
    for (int i = 0; i < FE_drawCount && used < FE_SLIDEMAX; i++) {
        FELAYOUTSTRUCT *n = FE_drawList[i];
        if (n->slideIn == 0) continue;
        FE_SlideRecord &r = FE_slides[used++];
        r.node = n;
        if (n->slideIn > 4) continue; // takes a record, stays inactive
        r.active = 1;
        r.steps = FE_SLIDESTEPS;
        int32_t start, target;
        // The node enters from the left, right, top or bottom for 1 to 4, starting just outside
        // the display.
        switch (n->slideIn) {
            case 1: start = -n->w, target = n->x; break;
            case 2: start = displayWidth(), target = n->x; break;
            case 3: start = -n->h, target = n->y; break;
            default: start = displayHeight(), target = n->y; break;
        }
        // Positions are 16.16 fixed point. The step is computed in 64 bits because a distance of
        // 32768 pixels would already overflow 32.
        r.position = start * 65536;
        r.step = int32_t((int64_t(target - start) * 65536) / FE_SLIDESTEPS);
        // The node waits at its starting place until the first step.
        const bool across = n->slideIn <= 2;
        FE_MoveNode(n, across ? start - n->x : 0, across ? 0 : start - n->y);
    }
}

int FE_SlideStep() {
    int any = 0;
    for (FE_SlideRecord &r : FE_slides) {
        if (!r.active || !r.node) continue;
        any = 1;
        FELAYOUTSTRUCT *n = r.node;
        n->redrawMark = 1;
        // Adds the place the node is about to leave. The mark set above makes
        // FE_InvalidateMarkedNodes add the new place after the move.
        FE_InvalidateNode(n);
        r.position += r.step;
        if (--r.steps == 0) {
            r.active = 0;
            // Step was truncated by the division, so the sum can fall slightly short. Going from 0
            // to 100 in 7 steps, say, ends 4 units below 6553600, which the shift would turn into
            // 99; rounding gives 100.
            r.position = (r.position + 0x8000) & ~0xFFFF; // the last step lands exactly
        }
        const int at = r.position >> 16;
        if (n->slideIn <= 2)
            FE_MoveNode(n, at - n->x, 0);
        else
            FE_MoveNode(n, 0, at - n->y);
    }
    // Still 1 on the call that makes the last step, so FE_RunSlideIns runs a frame with the nodes
    // in their final places before it stops.
    return any;
}

int32_t FE_slidingIn = 0;

// Blocks until all slides have ended, with one frame after each step; FE_slidingIn is 1 for that
// time.
void FE_RunSlideIns() {
    FE_slidingIn = 1;
    while (FE_SlideStep()) FE_FrameBody();
    FE_slidingIn = 0;
}
