// The clip rectangle, level and copy drawing, boxes, and colour utilities.
#include "draw.h"

#include "blit.h"
#include "convshp.h"
#include "cpu.h"
#include "drawwindow.h"
#include "fatal.h"
#include "memfill.h"
#include "palette.h"
#include "pixelio.h"
#include "shapedepth.h"
#include "text.h"

#include <algorithm>
#include <cmath>

namespace {

using u8 = uint8_t;

// Each edge is clamped on its own, so in a window 640 wide the pair -5, 700 becomes 0, 640. The
// max edges are exclusive. A reversed pair is not put in order.
void clampclip(WINDOW *w, int minx, int miny, int maxx, int maxy) {
    auto clamp = [](int v, int high) { return v < 0 ? 0 : v > high ? high : v; };
    w->minx = clamp(minx, w->width);
    w->miny = clamp(miny, w->height);
    w->maxx = clamp(maxx, w->width);
    w->maxy = clamp(maxy, w->height);
}

// ---- Level drawing ----

u8 levelmul[256];
// The level levelmul was last built for; -1 equals no level in 0..255, so the first draw builds
// the table.
int levelbuilt = -1;

// Dropping eight bits rounds down: byte 255 at level 128 gives 127, and at level 255 gives 254,
// not 255.
void buildlevel(int level) {
    if (level == levelbuilt) return;
    for (int k = 0; k < 256; k++) levelmul[k] = u8(k * level >> 8);
    levelbuilt = level;
}

// Alpha is scaled along with the colour bytes, so colours already weighted by it stay in step.
// buildlevel must have run first.
inline uint32_t leveled(uint32_t c) {
    return uint32_t(levelmul[c >> 24]) << 24 | uint32_t(levelmul[c >> 16 & 255]) << 16 |
           uint32_t(levelmul[c >> 8 & 255]) << 8 | levelmul[c & 255];
}
inline uint32_t ch(uint32_t c, int shift) { return c >> shift & 255; }
inline uint32_t add(uint32_t s, uint32_t d, uint32_t a) { return blendchannel(s, d, a); }

void level4(const void *, void *, int) {}

// A palette index can't be blended, so the pixel becomes a colour through getargb, is blended by
// channel and goes back through argbtocolour. getargb goes by the depth of currentwindow, so that
// must be the window being drawn on.
void level8(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t c = leveled(load32(src + 4 * i)), a = c >> 24;
        const uint32_t p = getargb(dst[i]);
        dst[i] = u8(argbtocolour(0xFF000000u | add(ch(c, 16), ch(p, 16), a) << 16 |
                                 add(ch(c, 8), ch(p, 8), a) << 8 | add(ch(c, 0), ch(p, 0), a)));
    }
}

template <bool SIX> void level16(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) blend16pixel<SIX>(dst + 2 * i, leveled(load32(src + 4 * i)));
}

void level24(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t c = leveled(load32(src + 4 * i)), a = c >> 24, p = load24(dst + 3 * i);
        store24(dst + 3 * i, add(ch(c, 16), ch(p, 16), a) << 16 | add(ch(c, 8), ch(p, 8), a) << 8 |
                                 add(ch(c, 0), ch(p, 0), a));
    }
}

void level32(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t c = leveled(load32(src + 4 * i)), a = c >> 24, p = load32(dst + 4 * i);
        store32(dst + 4 * i, 0xFF000000u | add(ch(c, 16), ch(p, 16), a) << 16 |
                                 add(ch(c, 8), ch(p, 8), a) << 8 | add(ch(c, 0), ch(p, 0), a));
    }
}

// 8-bit shapes on 16-bit windows: the table entry, already weighted, is the source.
const uint32_t *leveltable = nullptr;
// leveltable must be set while this runs; putshapealpha points it at a table on its own stack. The
// level is already in the entries, so there is no leveled call here.
void level8to16(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) blend16pixel<true>(dst + 2 * i, leveltable[src[i]]);
}

// ---- Copy records: a row of count pixels of the window depth, copied whole ----

// clang-format off
#define COPYOPS(copy)                                                                              \
    {{[](const void *s, void *d, int n) { copy(d, s, size_t(n + 1) / 2); }, copy##row,              \
      [](const void *s, void *d, int n) { copy(d, s, size_t(n) * 2); },                             \
      [](const void *s, void *d, int n) { copy(d, s, size_t(n) * 2); },                             \
      [](const void *s, void *d, int n) { copy(d, s, size_t(n) * 3); },                             \
      [](const void *s, void *d, int n) { copy(d, s, size_t(n) * 4); }},                            \
     nullptr, 2, 0}
// clang-format on

ROWOPS *copyops = nullptr;

// ---- The text ramps ----

struct RampState {
    uint32_t foreground = 0, background = 0;
    int form = 0; // 0 none installed, 1 textramp, 2 textrampfaded
    uint32_t ramp[16] = {};
};
RampState rampstate;

// The ramps last worked out, by form and pair: a pair asked for again (a grid sets its
// colours cell by cell, a few pairs in turn) takes its sixteen colours from here instead of
// blending them anew.
struct BuiltRamp {
    int form = 0; // 0: empty
    uint32_t foreground = 0, background = 0;
    uint32_t ramp[16] = {};
};
BuiltRamp builtramps[8];
// The slot keepramp overwrites next, running 0 to 7 and round again, so the ninth ramp kept
// replaces the first.
int nextbuilt = 0;

// Whether the ramp of the form needs building for the pair; records the pair either way.
bool newramp(int form, uint32_t foreground, uint32_t background) {
    const bool keep =
        rampstate.form == form && foreground == rampstate.foreground && background != 0;
    rampstate.foreground = foreground;
    rampstate.background = background;
    rampstate.form = form;
    return !keep;
}

// Puts the colours of the form for the pair into rampstate.ramp from the ramps already
// worked out: false when they are not among them.
bool builtramp(int form, uint32_t foreground, uint32_t background) {
    for (const BuiltRamp &b : builtramps)
        if (b.form == form && b.foreground == foreground && b.background == background) {
            std::copy(b.ramp, b.ramp + 16, rampstate.ramp);
            return true;
        }
    return false;
}

// Keeps rampstate.ramp as the colours of the form for the pair, in place of the oldest kept.
void keepramp(int form, uint32_t foreground, uint32_t background) {
    BuiltRamp &b = builtramps[nextbuilt];
    nextbuilt = (nextbuilt + 1) % 8;
    b.form = form;
    b.foreground = foreground;
    b.background = background;
    std::copy(rampstate.ramp, rampstate.ramp + 16, b.ramp);
}

} // namespace

// The row functions stand in the depth order 4, 8, 15, 16, 24, 32, and the 4-bit one draws
// nothing. putshapealpha changes directop and sourcetype for one draw and then puts these values
// back.
ROWOPS levelops = {
    {level4, level8, level16<false>, level16<true>, level24, level32}, nullptr, 3, SHAPE_32BIT};
// Both tables come from one macro and differ in the copy routine. The 4-bit entry rounds an odd
// count up to whole bytes: 5 pixels copy 3 bytes.
ROWOPS copyfpuops = COPYOPS(blockcopyfpu2);
ROWOPS copymmxops = COPYOPS(blockcopymmx);

void setcliprect(int minx, int miny, int maxx, int maxy) {
    clampclip(&currentwindow, minx, miny, maxx, maxy);
}

void resetcliprect() { setcliprect(0, 0, currentwindow.width, currentwindow.height); }

void setwindowclip(WINDOW *window, int minx, int miny, int maxx, int maxy) {
    if (window) clampclip(window, minx, miny, maxx, maxy);
}

// The level reaches the pixels in one of two ways: an 8-bit shape on a 16-bit window gets a colour
// table scaled beforehand, and other shapes go through levelmul pixel by pixel. levelops, levelmul
// and leveltable are shared, so one draw must finish before the next begins.
void putshapealpha(const SHAPEHEADER *shape, int x, int y, int level) {
    if (!shape) return;
    level = std::clamp(level, 0, 255);
    levelops.directop = nullptr;
    levelops.sourcetype = SHAPE_32BIT;
    uint32_t table[256];
    if (shapetypedepth(shape->type) == 8 && currentwindow.bpp == 16) {
        const uint32_t *colours = getclutptr(shape, table);
        // getclutptr may hand back colours that live elsewhere; they are copied before the scaling
        // so that those stay unchanged.
        if (colours != table) std::copy(colours, colours + 256, table);
        if (level < 255)
            for (uint32_t &c : table) {
                const uint32_t k = uint32_t(level);
                // Each channel is multiplied, cut back to eight bits and then moved into place:
                // alpha 200 at level 128 is 25600 >> 8 = 100.
                c = (c >> 24) * k >> 8 << 24 | (c >> 16 & 255) * k >> 8 << 16 |
                    (c >> 8 & 255) * k >> 8 << 8 | (c & 255) * k >> 8;
            }
        leveltable = table;
        levelops.directop = level8to16;
        levelops.sourcetype = SHAPE_8BIT;
    } else {
        buildlevel(level);
    }
    movdfl(shape, x, y, &levelops);
    // The table ends with this call, so the pointer to it is dropped and levelops returns to its
    // 32-bit setting.
    levelops.directop = nullptr;
    levelops.sourcetype = SHAPE_32BIT;
    leveltable = nullptr;
}

void putshapealphapos(const SHAPEHEADER *shape, int level) {
    if (shape) putshapealpha(shape, shapeposx(shape), shapeposy(shape), level);
}

void putshapealphacentre(const SHAPEHEADER *shape, int x, int y, int level) {
    if (shape) putshapealpha(shape, x - shape->xcentre, y - shape->ycentre, level);
}

void copyshape(const SHAPEHEADER *shape, int x, int y) {
    // The choice is made at the first copy and kept, so cpummx must be settled before then.
    if (!copyops) copyops = cpummx ? &copymmxops : &copyfpuops;
    movdfl(shape, x, y, copyops);
}

void copyshapepos(const SHAPEHEADER *shape) {
    if (shape) copyshape(shape, shapeposx(shape), shapeposy(shape));
}

void copyshapecentre(const SHAPEHEADER *shape, int x, int y) {
    if (shape) copyshape(shape, x - shape->xcentre, y - shape->ycentre);
}

// Fills a temporary 32-bit window with argb and blends its bitmap onto the current window as a
// shape. If that window can't be made, nothing is drawn.
void fillrectalpha(int x, int y, int width, int height, uint32_t argb) {
    // Only the part inside the clip rectangle is drawn, and every pixel of the box is the
    // same colour: the box is cut to that part before it is made.
    const WINDOW &c = currentwindow;
    // The sums use 64 bits because x + width can pass the int range. With a clip of 0..100, x -20
    // and width 50 leave 0..30.
    const int64_t x0 = std::max<int64_t>(x, c.minx), x1 = std::min<int64_t>(int64_t(x) + width, c.maxx);
    const int64_t y0 = std::max<int64_t>(y, c.miny), y1 = std::min<int64_t>(int64_t(y) + height, c.maxy);
    if (width <= 0 || height <= 0 || x0 >= x1 || y0 >= y1) return;
    WINDOW *w = createwindow(int(x1 - x0), int(y1 - y0), 32, 0);
    if (!w) return;
    auto *bitmap = reinterpret_cast<SHAPEHEADER *>(w->bitmap);
    fillmemdword(shapepixels(bitmap), size_t(w->rowbytes) * size_t(y1 - y0), argb);
    putshapeblend(bitmap, int(x0), int(y0));
    deletewindow(w);
}

// Both corners belong to the box and may come in either order. The top and bottom rows take the
// corner pixels and the sides fill the rows between: 10,10 to 14,13 gives two rows five wide and
// sides of height 2.
void drawbox(int x0, int y0, int x1, int y1, uint32_t colour) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    fillrect(x0, y0, x1 - x0 + 1, 1, colour);
    fillrect(x1, y0 + 1, 1, y1 - y0 - 1, colour);
    fillrect(x0, y0 + 1, 1, y1 - y0 - 1, colour);
    fillrect(x0, y1, x1 - x0 + 1, 1, colour);
}

// Fills the clip rectangle, not the whole window; resetcliprect first makes the two the same.
void fillwindow(uint32_t colour) {
    const WINDOW &w = currentwindow;
    fillrect(w.minx, w.miny, w.maxx - w.minx, w.maxy - w.miny, colour);
}

uint32_t getargb(uint32_t pixel) {
    const int bpp = currentwindow.bpp;
    if (bpp <= 8) {
        if (pixel > 255) {
            REPORTERROR(
                "getargb - INVALID COLOUR INDEX.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR INDEX %d ($%x).\n",
                bpp, int(pixel), pixel);
            return 0;
        }
        return libpalette[pixel];
    }
    if (bpp == 15 || bpp == 16) {
        if (pixel > 0xFFFF) {
            if (bpp == 15)
                REPORTERROR(
                    "getargb - INVALID 15 BIT COLOUR.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR %d ($%x).\n",
                    bpp, int(pixel), pixel);
            else
                REPORTERROR(
                    "getargb - INVALID 16 BIT COLOUR.\nCURRENT WINDOW BPP %d. REQUESTED ARGB FOR COLOUR %d ($%x).\n",
                    bpp, int(pixel), pixel);
            return 0;
        }
        // In a 15-bit pixel the top bit marks it as visible: with it clear the result is 0, alpha
        // included. A 16-bit pixel has no spare bit, so it is converted as it is.
        if (bpp == 15) return pixel & 0x8000 ? rgb15toargb(uint16_t(pixel)) : 0;
        return rgb16toargb(uint16_t(pixel));
    }
    // 24-bit pixels are the colour's three bytes; 32-bit pixels are the colour.
    return bpp == 24 ? 0xFF000000u | (pixel & 0xFFFFFF) : pixel;
}

uint32_t blendargb(uint32_t a, uint32_t b, float f) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float v = float(a >> shift & 255) * (1.0f - f) + float(b >> shift & 255) * f;
        // An f outside 0..1 can push a byte below 0 or above 255, and the surplus would spill into
        // the next channel.
        const float held = std::clamp(v, 0.0f, 255.0f);
        out |= uint32_t(std::lround(held)) << shift;
    }
    return out;
}

namespace {

// Installs the ramp of the form for the pair, worked out by build(ramp) unless it is
// installed already or among those kept.
template <typename BUILD>
void setramp(int form, uint32_t foreground, uint32_t background, BUILD build) {
    if (!newramp(form, foreground, background)) return;
    if (!builtramp(form, foreground, background)) {
        // build writes into rampstate.ramp and keepramp copies from there, so the build must come
        // first.
        build(rampstate.ramp);
        keepramp(form, foreground, background);
    }
    setfontdrawramp(rampstate.ramp);
}

} // namespace

// Entries 0 to 7 rise from clear toward the background in eighths, and 8 to 15 go from background
// to foreground in sevenths. Entry 8 is therefore exactly the background and entry 15 exactly the
// foreground.
void textramp(uint32_t foreground, uint32_t background) {
    setramp(1, foreground, background, [foreground, background](uint32_t *r) {
        for (int k = 0; k < 8; k++) {
            r[k] = blendargb(0, background, float(k) / 8.0f);
            r[8 + k] = blendargb(background, foreground, float(k) / 7.0f);
        }
    });
}

// A set of fades rather than one rise: 1 to 4 hold the background at 100, 75, 50 and 25 percent, 5
// to 9 the foreground from 20 percent to full, and 10 to 13 move from foreground toward background
// in fifths. Entries 0, 14 and 15 are clear.
void textrampfaded(uint32_t foreground, uint32_t background) {
    setramp(2, foreground, background, [foreground, background](uint32_t *r) {
        r[0] = 0;
        r[1] = background;
        r[2] = blendargb(0, background, 0.75f);
        r[3] = blendargb(0, background, 0.5f);
        r[4] = blendargb(0, background, 0.25f);
        for (int k = 0; k < 4; k++) {
            r[5 + k] = blendargb(0, foreground, 0.2f * float(k + 1));
            r[10 + k] = blendargb(foreground, background, 0.2f * float(k + 1));
        }
        r[9] = foreground;
        r[14] = r[15] = 0;
    });
}
