// The HUD's set-up per display mode and its drawing primitives.
#include "hudstyle.h"

#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "display.h"
#include "exitlist.h"
#include "fatal.h"
#include "font.h"
#include "gameblock.h"
#include "gamestate.h"
#include "gzone.h"
#include "hud.h"
#include "hudpanels.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"
#include "mouse.h"
#include "palette.h"
#include "r3dframe.h"
#include "r3dgame.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "r3dtext.h"
#include "r3dview.h"
#include "shape.h"
#include "scaleshp.h"
#include "shapedepth.h"
#include "submenu.h"
#include "text.h"
#include "camera.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

uint8_t *HUD_font = nullptr;
int32_t HUD_fontNumber = 0;
// With the padding of 6 below, the line box is 26 even before the first set-up.
int32_t HUD_textHeight = 14;
int32_t HUD_textPad = 6;
int32_t HUD_setupCount = 0;
int32_t HUD_exitRegistrations = 0;
char HUD_fontError[128] = "";
char HUD_fontMissing[32] = "";
HUD_PictureHandle HUD_pictures[HUD_PICTURES];

namespace {

bool card() { return R3D_renderer != 0; }

// The three styles and the font's ramp from before them. A blending font draws from the
// text layer's drawing block (its colours and, in a palette window, the table of each level
// over each palette entry), not from the ramp: a style keeps its block beside its ramp.
struct Style {
    uint32_t text, background;
    TEXTCOLOURS ramp;
    bool built;
    // Set only when block holds a copy of a drawing block of at least FONTDRAW_SIZE bytes;
    // otherwise installramp has the block rebuilt from the ramp.
    bool haveBlock;
    std::array<uint8_t, FONTDRAW_SIZE> block;
};
constexpr uint32_t BLACK = 0xFF000000u;
Style styles[3] = {{0xFFFFFFFFu, BLACK, {}, false, false, {}},
                   {0xFF04134Bu, BLACK, {}, false, false, {}},
                   {0xFFFFFFFFu, BLACK, {}, false, false, {}}};
TEXTCOLOURS defaultRamp{};
bool haveDefault = false;

// The HUD's picture ids in slot order.
constexpr bool held(int id) {
    return id == 32 || id == 73 || (id >= 113 && id <= 136) || (id >= 142 && id <= 174) ||
           (id >= 176 && id <= 200) || (id >= 207 && id <= 225);
}
struct SlotTable {
    int8_t slot[R3D_PICTURECOUNT];
    int16_t id[HUD_PICTURES];
};
// Walks the ids upwards so that both directions of the table agree: id 32 gets slot 0, 73 slot 1,
// 113 slot 2 and 136 slot 25. An id not held gets -1.
constexpr SlotTable slottable() {
    SlotTable t{};
    int n = 0;
    for (int id = 0; id < R3D_PICTURECOUNT; id++) {
        t.slot[id] = -1;
        if (held(id)) {
            t.slot[id] = int8_t(n);
            t.id[n++] = int16_t(id);
        }
    }
    return t;
}
constexpr SlotTable slots = slottable();
static_assert(slots.slot[225] == HUD_PICTURES - 1);

// The pictures that sit behind a text line keep one line's height.
constexpr bool textline(int id) {
    return id == 32 || id == 73 || (id >= 166 && id <= 172) || (id >= 207 && id <= 214);
}

// Halves go away from zero: at scale 1.25 a length of 2 becomes 2.5 and then 3, and -2 becomes -3.
int roundi(float v) { return int(std::lround(v)); }
float sx() { return float(HUD_scaleX) / 65536.0f; }
float sy() { return float(HUD_scaleY) / 65536.0f; }

// A ramp installed as the text colours, with the drawing block made for it (the style's
// own when it has one, else built afresh).
void installramp(const TEXTCOLOURS &ramp, const Style *style = nullptr) {
    // The drawer in force now outlives the copy, since a saved ramp carries the one that was
    // current when it was captured.
    const GLYPHDRAWER drawer = textcolours.drawer;
    textcolours = ramp;
    textcolours.drawer = drawer;
    if (!fontdrawblock) return;
    if (style && style->haveBlock && fontdrawsize >= FONTDRAW_SIZE)
        std::memcpy(fontdrawblock, style->block.data(), size_t(FONTDRAW_SIZE));
    else
        refreshfontdraw();
}

void fonterror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Keeps only the newest message, cut to 127 characters, and repeats it on stderr.
void fonterror(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(HUD_fontError, sizeof HUD_fontError, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "[HUD] %s\n", HUD_fontError);
}

// The font of a number: the file named, else the next of the list that loads.
bool loadfont(int number) {
    static constexpr int numbers[] = {320, 512, 640, 1024, 1152, 1280};
    int start = 0;
    while (start < 6 && numbers[start] != number) start++;
    // Begins at the wanted number and wraps round the list: for 1024 the order is 1024, 1152,
    // 1280, 320, 512, 640. A number outside the list leaves start at 6, which the modulo turns
    // into 320.
    for (int k = 0; k < 6; k++) {
        const int n = numbers[(start + k) % 6];
        char name[32];
        std::snprintf(name, sizeof name, "font%d.ffn", n);
        void *block = loadfilequiet(INSTALL_DataPath(name), defaultheapflags);
        if (!block) block = loadfilequiet(name, defaultheapflags);
        if (block && setfont(block)) {
            if (n != number)
                fonterror("font%d.ffn is missing or damaged; font%d.ffn is used", number, n);
            // The block now belongs to HUD_font until HUD_FreeResources releases it. A substitute
            // font changes only the glyphs: the line height and padding stay those chosen for the
            // number asked for.
            HUD_font = static_cast<uint8_t *>(block);
            HUD_fontNumber = n;
            return true;
        }
        if (block) releasememadr(block);
        if (n == number) fonterror("the font file %s is missing or damaged", name);
    }
    return false;
}

// Needs the scales and text metrics of the new mode already set, and the old handles already
// released, because each handle is overwritten here without freeing its shape.
void setuppictures(int width, int height) {
    (void)width;
    (void)height;
    // Handles on the card keep the unscaled size in every mode; software needs its own copies as
    // soon as either axis differs from 1.0.
    const bool borrow = card() || (HUD_scaleX == 0x10000 && HUD_scaleY == 0x10000);
    // Text strips grow with the line box, not with the screen: at 1024 x 768 the box is 39, so the
    // factor is 1.5 and a strip 26 high becomes 39, where the vertical scale of 1.6 would make it
    // 42.
    const float lineFactor = float(HUD_LineBox()) / 26.0f;
    for (int k = 0; k < HUD_PICTURES; k++) {
        HUD_PictureHandle &h = HUD_pictures[k];
        h = {};
        h.id = slots.id[k];
        // Without a table the handle keeps its id but has zero size, so the drawing calls skip it.
        if (!R3D_pictureTable) continue;
        const R3D_Picture &p = R3D_pictureTable[h.id];
        const R3D_PictureSlot &layout = R3D_pictureLayout[size_t(h.id)];
        int natw = 0, nath = 0;
        if (card()) {
            if (p.texture) {
                // The coordinates are corner pairs, so uv[2] - uv[0] is the width as a share of
                // the sheet and uv[5] - uv[1] the height: from 0.25 to 0.5 on a sheet of 256 is 64
                // pixels.
                natw = roundi(float(layout.sheetSize) * (p.uv[2] - p.uv[0]));
                nath = roundi(float(layout.sheetSize) * (p.uv[5] - p.uv[1]));
            }
        } else if (p.bitmap) {
            const auto *s = static_cast<const SHAPEHEADER *>(p.bitmap);
            natw = s->width;
            nath = s->height;
        }
        if (borrow) {
            h.shape = card() ? nullptr : static_cast<const SHAPEHEADER *>(p.bitmap);
            h.texture = card() ? p.texture : 0;
            std::memcpy(h.uv, p.uv, sizeof h.uv);
            h.width = int16_t(natw);
            h.height = int16_t(nath);
            // The shape stays the table's property and must not be released through the handle. A
            // picture without texture or bitmap also ends up here, with zero size.
            h.mark = HUD_PICBORROWED;
            continue;
        }
        const int w = roundi(float(natw) * sx());
        const int hh = roundi(float(nath) * (textline(h.id) ? lineFactor : sy()));
        SHAPEHEADER *copy = HUD_ScaleShapeTo(static_cast<const SHAPEHEADER *>(p.bitmap), w, hh);
        // A missing bitmap, an unsupported depth or a failed allocation leaves zero size and no
        // ownership: the picture is left out and the set-up goes on.
        if (!copy) continue;
        h.shape = copy;
        h.width = int16_t(w);
        h.height = int16_t(hh);
        h.mark = HUD_PICOWNED;
    }
}

} // namespace

int HUD_LineBox() { return 2 * HUD_textPad + HUD_textHeight; }

int HUD_ScaledX(int v) { return roundi(float(v) * sx()); }
int HUD_ScaledY(int v) { return roundi(float(v) * sy()); }

// The first width limit that fits decides, so the tests must stay in rising order. At 640 x 480
// software gets 14 + 2 x 6 = 26 pixels a line and the card 12 + 2 x 6 = 24; a software screen of
// 640 x 400 drops to the 512 font with 21.
HUD_FontChoice HUD_ChooseFont(int w, int h, int onCard) {
    if (w <= 400) return {320, 6, h <= 200 ? 2 : 3};
    if (w <= 512) return {512, 11, 5};
    if (w <= 640) {
        if (onCard) return {640, 12, 6};
        if (h < 480) return {512, 11, 5};
        return {640, 14, 6};
    }
    if (w <= 800) return {640, 14, 6};
    if (w <= 1024) return {1024, 21, 9};
    if (w <= 1152) return {1152, 25, 11};
    return {1280, 28, 12};
}

// The order matters. The old resources go before the new font and pictures overwrite their
// pointers, the metrics are stored before the pictures are sized by them, and the text styles are
// built only once a font has been set. If no font loads, the pictures are still prepared.
void HUD_SetupForResolution(int width, int height) {
    HUD_setupCount++;
    setmouselimits(0, 0, screenwidth, screenheight);
    // 16.16 fixed point: a width of 800 gives 81920, which is 1.25.
    HUD_scaleX = int32_t(std::lround(double(width) * 65536.0 / 640.0));
    HUD_scaleY = int32_t(std::lround(double(height) * 65536.0 / 480.0));
    // A pair that matches no style, so the next style's colours always apply afresh.
    R3D_ForgetTextColours();
    HUD_FreeResources();
    const HUD_FontChoice f = HUD_ChooseFont(width, height, card());
    HUD_textHeight = f.height;
    HUD_textPad = f.pad;
    // Text colours left from a deeper window than the current one (a display closed and
    // opened again) are not indices of it: they are forgotten before a font is set.
    if (currentwindow.bpp <= 8 && (textcolours.foreground > 255 || textcolours.background > 255)) {
        textcolours.foreground = textcolours.background = 0;
        textcolours.valid = 0;
    }
    if (loadfont(f.number)) {
        HUD_InitTextStyles();
    } else {
        std::snprintf(HUD_fontMissing, sizeof HUD_fontMissing, "font%d.ffn", f.number);
        fonterror("the font file %s is missing or damaged, and so is every other font of the "
                  "game",
                  HUD_fontMissing);
    }
    setuppictures(width, height);
}

// In software each style is made by setting its colours for real and copying the resulting
// globals, so a style can later be installed without computing it again. On the card the styles
// are only marked as built, since their ARGB colours are passed on directly.
void HUD_InitTextStyles() {
    // Captured before the loop below changes the text colours. HUD_FreeResources clears the flag,
    // so each new mode captures its own default.
    if (!haveDefault) {
        defaultRamp = textcolours;
        haveDefault = true;
    }
    const bool palette = currentwindow.bpp >= 1 && currentwindow.bpp <= 8;
    for (Style &s : styles) {
        if (!card()) {
            const uint32_t fg = palette ? argbtocolour(s.text) : argbtocolour(s.text);
            const uint32_t bg = argbtocolour(s.background);
            textcolours.valid = 0;
            textcolour(fg, bg);
            s.ramp = textcolours;
            s.haveBlock = fontdrawblock && fontdrawsize >= FONTDRAW_SIZE;
            if (s.haveBlock) std::memcpy(s.block.data(), fontdrawblock, size_t(FONTDRAW_SIZE));
        }
        s.built = true;
    }
    // The loop leaves the third style's colours current; this puts back what was there before it.
    if (!card()) installramp(defaultRamp);
    // One registration a run: every set-up would otherwise fill the exit list.
    static bool registered = false;
    if (!registered) {
        registered = true;
        HUD_exitRegistrations++;
        registerexit(HUD_DefaultTextPalette);
    }
    if (card()) {
        // The icons are anchored 5 layout units in from the top right corner: x 635 and y 5 on a
        // 640 x 480 screen.
        DRV3D_InitFieldMapIcons(roundi(float(screenwidth) - 5.0f * sx()), roundi(5.0f * sy()), sx(),
                                sy());
        DRV3D_BuildFont();
    }
}

uint32_t HUD_StyleColour(int style) { return style >= 0 && style < 3 ? styles[style].text : 0; }

// A style out of range, or in software one not yet built, leaves the current colours as they are.
void HUD_SetTextPalette(int style) {
    if (style < 0 || style > 2) return;
    const Style &s = styles[style];
    if (card()) {
        R3D_SetTextColour(s.text, s.background);
        return;
    }
    if (!s.built) return;
    // A precomputed ramp is installed as it stands; the text layer then holds the style's
    // pixels (text, black shadow, background), so that shadowed text, which sets the shadow's
    // colour and then the text's, comes back to the style's and not to entry 0.
    installramp(s.ramp, &s);
    R3D_ForgetTextColours();
    R3D_SetTextColours(s.ramp.foreground, argbtocolour(BLACK), s.ramp.background);
}

// Does nothing while no default is held, so the exit list may still call it after
// HUD_FreeResources.
void HUD_DefaultTextPalette() {
    if (haveDefault && !card()) installramp(defaultRamp);
}

void HUD_RestoreFont() {
    HUD_DefaultTextPalette();
    if (HUD_font) setfont(HUD_font);
}

// Can be called repeatedly: pointers, flags and marks are all reset, so a second call finds no
// font or shape to release.
void HUD_FreeResources() {
    HUD_fontMissing[0] = 0;
    if (HUD_font) {
        // Must come before haveDefault is cleared below, or the default colours could no longer be
        // put back.
        HUD_DefaultTextPalette();
        // The library's own font stays current, never a freed block.
        if (textstate.font == HUD_font) setfont(systemfont());
        releasememadr(HUD_font);
        HUD_font = nullptr;
        HUD_fontNumber = 0;
    }
    for (Style &s : styles) s.built = s.haveBlock = false;
    haveDefault = false;
    for (HUD_PictureHandle &h : HUD_pictures) {
        // Only the scaled copies are the HUD's to release; borrowed shapes belong to the picture
        // table.
        if (h.mark == HUD_PICOWNED && h.shape) releasememadr(const_cast<SHAPEHEADER *>(h.shape));
        h = {};
    }
    if (card()) DRV3D_FreeFont();
}

int HUD_PictureSlot(int id) { return id >= 0 && id < R3D_PICTURECOUNT ? slots.slot[id] : -1; }

// The fallback to id 136 means the reference is valid for any id, so callers need no check. Its
// size may still be zero.
const HUD_PictureHandle &HUD_Picture(int id) {
    const int k = HUD_PictureSlot(id);
    return HUD_pictures[k >= 0 ? k : slots.slot[136]];
}
int HUD_PictureWidth(int id) { return HUD_Picture(id).width; }
int HUD_PictureHeight(int id) { return HUD_Picture(id).height; }

// The caller owns the returned block and frees it with releasememadr, as HUD_FreeResources does
// for the handles.
SHAPEHEADER *HUD_ScaleShapeTo(const SHAPEHEADER *source, int width, int height) {
    if (!source || width <= 0 || height <= 0 || source->width == 0 || source->height == 0)
        return nullptr;
    if (shapetypedepth(source->type & 0x7f) != 8) return nullptr;
    const int32_t row = shapetyperowbytes(source->type & 0x7f, width);
    if (row <= 0) return nullptr;
    const int32_t bytes = ((row + 1) & ~1) * height;
    auto *out = static_cast<SHAPEHEADER *>(
        reservememadr("scaled_shape", int32_t(sizeof(SHAPEHEADER)) + bytes, defaultheapflags));
    if (!out) return nullptr;
    std::memset(out, 0, sizeof(SHAPEHEADER) + size_t(bytes));
    out->type = source->type;
    out->width = uint16_t(width);
    out->height = uint16_t(height);
    // Drawn scaled into a window of the new size, then taken into the shape's rows.
    WINDOW *work = createwindow(width, height, 8, defaultheapflags);
    if (!work) {
        // The half-made shape is given back, so a failure leaks nothing.
        releasememadr(out);
        return nullptr;
    }
    // The caller's window is saved and restored around the scaling, so drawing continues where it
    // was.
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    if (setwindow(work)) scaleshape(source, 0, 0, width, height);
    restorewindowstate(state);
    // Copied row by row because the window's row length may differ from the shape's. The window's
    // pixels start after WINDOW_SHAPEHEADER bytes.
    for (int y = 0; y < height; y++)
        std::memcpy(shapepixels(out) + size_t(y) * size_t(row),
                    work->bitmap + WINDOW_SHAPEHEADER + size_t(y) * size_t(work->rowbytes),
                    size_t(width));
    deletewindow(work);
    return out;
}

void HUD_DrawPicture(int id, int x, int y) {
    const HUD_PictureHandle &p = HUD_Picture(id);
    if (p.width <= 0 || p.height <= 0) return;
    if (card())
        DRV3D_DrawPictureAlpha(p.id, x, y);
    else if (p.shape)
        putshape(p.shape, x, y);
}

namespace {
// A stretched picture: opaque, or with its transparent pixels left out.
void stretchpicture(int id, int x, int y, int w, int h, bool alpha) {
    // The handle's own id is passed on below, so an id the HUD does not hold draws picture 136 on
    // both paths.
    const HUD_PictureHandle &p = HUD_Picture(id);
    if (p.width <= 0 || p.height <= 0 || w <= 0 || h <= 0) return;
    if (card() && alpha)
        DRV3D_DrawPictureStretchedAlpha(p.id, x, y, w, h);
    else if (card())
        DRV3D_DrawPictureStretched(p.id, x, y, w, h);
    else if (p.shape && alpha)
        scaleshapetrans(p.shape, x, y, w, h);
    else if (p.shape)
        scaleshape(p.shape, x, y, w, h);
}
} // namespace

void HUD_DrawPictureStretched(int id, int x, int y, int w, int h) {
    stretchpicture(id, x, y, w, h, false);
}

void HUD_DrawPictureStretchedAlpha(int id, int x, int y, int w, int h) {
    stretchpicture(id, x, y, w, h, true);
}

void HUD_DrawPictureQuad(int id, const int32_t *corners) {
    const HUD_PictureHandle &p = HUD_Picture(id);
    if (p.width <= 0 || p.height <= 0) return;
    if (card()) {
        DRV3D_DrawPictureQuad(p.id, corners);
    } else if (p.shape) {
        const POLYVERTEX q[4] = {{corners[0], corners[1]},
                                 {corners[2], corners[3]},
                                 {corners[4], corners[5]},
                                 {corners[6], corners[7]}};
        warpshapetrans(p.shape, q);
    }
}

// Needed only in software while the frame is partly redrawn; otherwise it does nothing.
void HUD_MarkZone(int x, int y, int w, int h) {
    if (!card() && R3D_partialRedraw) GZONE_AddRect(x, y, w, h);
}

// Marks no zone itself: callers use HUD_FillBox or mark the area themselves.
void HUD_FillRect(int x, int y, int w, int h, uint32_t argb) {
    if (w <= 0 || h <= 0) return;
    if (card())
        DRV3D_FillRect(x, y, w, h, argb);
    else if (currentwindow.bitmap)
        fillrect(x, y, w, h, argbtocolour(argb));
}

void HUD_FillBox(int x, int y, int w, int h, uint32_t argb) {
    HUD_FillRect(x, y, w, h, argb);
    if (!card()) HUD_MarkZone(x, y, w, h);
}

void HUD_FrameBox(int x, int y, int w, int h, int t, uint32_t argb) {
    // The frame lies outside the box: a still frame's redraw must clear it with the box.
    HUD_MarkZone(x - t, y - t, w + 2 * t, h + 2 * t);
    // The top and bottom strips include the corners and the sides cover only the box's height, so
    // no pixel is filled twice. A 100 x 20 box with t = 1 gets strips 102 wide and sides 20 high.
    HUD_FillRect(x - t, y - t, w + 2 * t, t, argb);
    HUD_FillRect(x - t, y, t, h, argb);
    HUD_FillRect(x + w, y, t, h, argb);
    HUD_FillRect(x - t, y + h, w + 2 * t, t, argb);
}

int HUD_CanDraw() {
    if (card()) return 1;
    return currentwindow.bitmap && textstate.version == FONT_VERSIONMARK ? 1 : 0;
}

// May leave HUD_font as the current font, and HUD_DrawBanner relies on this by measuring its text
// before drawing it.
int HUD_TextWidth(const char *text) {
    if (!text) return 0;
    if (!HUD_font) return R3D_TextWidth(text);
    // The HUD measures and draws with its own font.
    if (textstate.font != HUD_font && !setfont(HUD_font)) return R3D_TextWidth(text);
    return textpixels(text);
}

void HUD_DrawBanner(int x, int y, const char *text, int anchor, int align, int minWidth) {
    const int t = text ? HUD_TextWidth(text) : 0;
    // The card's handle holds the unscaled width, so the end cap is scaled here; in software the
    // handle already has the mode's width.
    const int c = roundi(float(HUD_PictureWidth(167)) * (card() ? sx() : 1.0f));
    const int h = HUD_PictureHeight(167) > 0 ? HUD_PictureHeight(167) : HUD_LineBox();
    const float pad = 7.0f * 2.0f * sx();
    HUD_SetTextPalette(0);
    float total = float(2 * c + t) + pad;
    // Without a minimum the strip fits the text exactly, so alignment has no spare room to use. At
    // scale 1.0, caps of 10 and a text of 100 give 20 + 100 + 14 = 134.
    if (minWidth > 0)
        total = std::max(float(minWidth), total);
    else
        align = 0;
    const int w = roundi(total);
    int bx = x;
    if (anchor == 1) bx = x - w;
    if (anchor == 2) bx = x - w / 2;
    // Left-aligned text starts after the cap and half the padding. With caps of 10, a text of 100
    // and a strip of 200 it starts at 17, right-aligned at 83 and centred at 50.
    int tx = bx + c + roundi(7.0f * sx());
    if (align == 1) tx = bx + w - c - t - roundi(7.0f * sx());
    if (align == 2) tx = bx + w / 2 - t / 2;
    HUD_MarkZone(bx, y, w, h);
    if (HUD_PictureWidth(168) > 0) {
        HUD_DrawPicture(167, bx, y);
        HUD_DrawPictureStretched(168, bx + c, y, w - 2 * c, h);
        HUD_DrawPicture(209, bx + w - c, y);
    } else {
        // No banner art: a plain black strip keeps the text readable.
        HUD_FillRect(bx, y, w, h, BLACK);
    }
    if (text && HUD_textLog) HUD_textLog->emplace_back(text);
    if (text) R3D_DrawText(text, tx, y + 2);
}

// The zero minimum drops the centre alignment, but the strip is then as wide as its text needs and
// is itself centred on the screen.
void HUD_DrawMessage(const char *text) {
    if (HUD_IsCaptionPanelShown()) return;
    HUD_DrawBanner(screenwidth / 2, screenheight - HUD_ScaledY(150), text, 2, 2, 0);
}

void HUD_Ordinal(char *buffer, int n) {
    const int tens = (n / 10) % 10;
    const char *suffix = "th";
    // A tens digit of 1 keeps "th": 12 and 112 both do, while 22 becomes "22ND".
    if (tens != 1) {
        if (n % 10 == 1) suffix = "ST";
        if (n % 10 == 2) suffix = "ND";
        if (n % 10 == 3) suffix = "RD";
    }
    std::snprintf(buffer, 16, "%d%s", n, suffix);
}

void HUD_PositionLabel(char *buffer, int team, int slot) {
    SUBMENU_FormatPosition(buffer, team, slot);
}

void HUD_ProjectPoints(int count, const int32_t (*in)[3], int32_t (*out)[2]) {
    if (count <= 0) return;
    // Camera angles count 65536 to a full turn, so 16384 is a quarter turn, about 1.5708 radians.
    constexpr float TURN = 6.28318530718f / 65536.0f;
    const CAMERA_View &c = CAMERA_live;
    VIEW_Transform view{};
    VIEW_SetCamera(&view, float(c.pitch) * TURN, float(c.yaw) * TURN, 0, float(c.x), float(c.y),
                   float(c.z), screenwidth, screenheight, 0, 0, float(c.horizontalAngle) * TURN,
                   float(c.verticalAngle) * TURN);
    for (int i = 0; i < count; i++) {
        VIEW_Point p{float(in[i][0]), float(in[i][1]), float(in[i][2])};
        VIEW_ScreenPoint s{};
        // The depth is dropped, so the caller receives only screen coordinates and cannot tell
        // from them how far away a point lies.
        float depth = 0;
        VIEW_ProjectPoints(1, &p, &view, &s, &depth);
        out[i][0] = s.x;
        out[i][1] = s.y;
    }
}
