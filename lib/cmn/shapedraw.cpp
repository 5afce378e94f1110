// Drawing shapes with transparency (putshape) and by their per-pixel alpha (putshapeblend).
#include "blit.h"

#include "convshp.h"
#include "drawwindow.h"
#include "palette.h"
#include "pixelio.h"
#include "shapedepth.h"

#include <algorithm>

namespace {

using u8 = uint8_t;

// ---- Transparent row operations: the source pixel replaces the destination unless it is
// the transparent value of its depth ----

void put4(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        // Even pixels sit in the low half of a byte and odd ones in the high half: pixel 3 is byte
        // 1, shift 4. Only that half is rewritten, so its neighbour survives.
        const int shift = (i & 1) * 4;
        const u8 v = u8(src[i / 2] >> shift & 15);
        if (v) dst[i / 2] = u8((dst[i / 2] & ~(15 << shift)) | v << shift);
    }
}
// 255 is the transparent value here, where put4, put16 and put24 use 0.
void put8(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++)
        if (src[i] != 255) dst[i] = src[i];
}
// Serves both the 15-bit and the 16-bit slot of puttransparentops, as it copies whole two-byte
// values without looking at channels.
void put16(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++)
        if (const uint16_t v = load16(src + 2 * i)) store16(dst + 2 * i, v);
}
void put24(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++)
        if (const uint32_t v = load24(src + 3 * i)) store24(dst + 3 * i, v);
}
void put32(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t v = load32(src + 4 * i);
        // Only alpha 0 is transparent. Any other alpha copies the pixel whole, with no mixing.
        if (v >> 24) store32(dst + 4 * i, v);
    }
}

// ---- Alpha row operations over a premultiplied 32-bit source ----

inline uint32_t ch(uint32_t c, int shift) { return c >> shift & 255; }
inline uint32_t over(uint32_t s, uint32_t d, uint32_t a) { return blendchannel(s, d, a); }

// blend16pixel of one translucent colour as three tables, one a destination channel: what
// each value of the channel becomes, in place in the 16-bit pixel. Rows of one colour (the
// blended boxes) go through them; the last colour's tables are kept.
template <bool SIX> struct BLEND16TABLES {
    uint32_t colour = 0; // alpha 0: none made yet
    uint16_t red[32], green[SIX ? 64 : 32], blue[32];

    // Widens each channel value to eight bits, blends it, narrows it again and shifts it to its
    // place in the pixel. A red result of 248 in 5:6:5 becomes 31, then 0xF800.
    void make(uint32_t c) {
        const uint32_t a = c >> 24, r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
        for (uint32_t v = 0; v < 32; v++) {
            red[v] = uint16_t(blendchannel(r, v << 3, a) >> 3 << (SIX ? 11 : 10));
            blue[v] = uint16_t(blendchannel(b, v << 3, a) >> 3);
        }
        for (uint32_t v = 0; v < (SIX ? 64u : 32u); v++)
            green[v] = uint16_t((SIX ? blendchannel(g, v << 2, a) >> 2 : blendchannel(g, v << 3, a) >> 3)
                                << 5);
        // The colour is the key that blend16 compares. It enters here with alpha 0x10 or more, so
        // the initial 0 cannot match a real colour.
        colour = c;
    }
    // The channels do not overlap in the pixel, so joining three lookups gives the blended value.
    // In the 5:5:5 form the top bit of d is ignored and comes out clear.
    uint16_t over(uint16_t d) const {
        return SIX ? uint16_t(red[d >> 11] | green[d >> 5 & 63] | blue[d & 31])
                   : uint16_t(red[d >> 10 & 31] | green[d >> 5 & 31] | blue[d & 31]);
    }
};

template <bool SIX> void blend16(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    // Looks at the first, middle and last pixel to guess whether the row is one colour. The guess
    // decides speed alone: the loop still compares every pixel and sends a different one to
    // blend16pixel.
    if (n >= 16) {
        const uint32_t c = load32(src), a = c >> 24;
        if (a >= 0x10 && a < 0xFC && load32(src + 4 * (n - 1)) == c &&
            load32(src + 4 * (n / 2)) == c) {
            static BLEND16TABLES<SIX> tables; // drawing is on currentwindow: one thread at a time
            // A new colour refills 128 entries for 5:6:5 or 96 for 5:5:5, which is why short rows
            // do not come this way.
            if (tables.colour != c) tables.make(c);
            for (int i = 0; i < n; i++) {
                const uint32_t v = load32(src + 4 * i);
                if (v == c)
                    store16(dst + 2 * i, tables.over(load16(dst + 2 * i)));
                else
                    blend16pixel<SIX>(dst + 2 * i, v);
            }
            return;
        }
    }
    for (int i = 0; i < n; i++) blend16pixel<SIX>(dst + 2 * i, load32(src + 4 * i));
}

// Fills the 4-bit slot of blendrowops with a row that leaves the destination as it is.
void blend4(const void *, void *, int) {}

void blend8(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t c = load32(src + 4 * i), a = c >> 24;
        if (a == 0) continue;
        // The destination holds an index, so its colour is looked up before blending and the
        // result is matched back to an index.
        const uint32_t p = libpalette[dst[i]];
        uint32_t out = c;
        // A palette entry with alpha 0 is not blended with; the source colour is then matched by
        // itself.
        if (p >> 24)
            out = over(ch(c, 16), ch(p, 16), a) << 16 | over(ch(c, 8), ch(p, 8), a) << 8 |
                  over(ch(c, 0), ch(p, 0), a);
        dst[i] = u8(argbtocolour(0xFF000000u | out));
    }
}

void blend24(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t c = load32(src + 4 * i), a = c >> 24;
        if (a == 0) continue;
        const uint32_t p = load24(dst + 3 * i);
        store24(dst + 3 * i, over(ch(c, 16), ch(p, 16), a) << 16 |
                                 over(ch(c, 8), ch(p, 8), a) << 8 | over(ch(c, 0), ch(p, 0), a));
    }
}

void blend32(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t c = load32(src + 4 * i), a = c >> 24;
        if (a == 0) continue;
        const uint32_t p = load32(dst + 4 * i), da = p >> 24;
        // Nothing lies beneath, so the source pixel is stored with its own alpha.
        if (da == 0) {
            store32(dst + 4 * i, c);
            continue;
        }
        // Combines the uncovered parts of both pixels: alphas of 128 and 128 give 255 - 127 * 127
        // / 256 = 192, and an opaque destination stays 255.
        const uint32_t alpha = 255 - (255 - a) * (255 - da) / 256;
        store32(dst + 4 * i, alpha << 24 | over(ch(c, 16), ch(p, 16), a) << 16 |
                                 over(ch(c, 8), ch(p, 8), a) << 8 | over(ch(c, 0), ch(p, 0), a));
    }
}

// 8-bit sources on 16-bit windows through a table of RGB 5:6:5 plus alpha in the top byte.
const uint32_t *blendtable = nullptr;

void blend8to16(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) {
        const uint32_t e = blendtable[src[i]], a = e >> 24;
        if (a < 0x10) continue;
        // Nearly opaque entries are stored directly; the cast drops the alpha byte and leaves the
        // 5:6:5 pixel.
        if (a >= 0xFC) {
            store16(dst + 2 * i, uint16_t(e));
            continue;
        }
        // Spreads the 5:6:5 fields into the eight-bit channel positions that blend16pixel is
        // given: 0xFFFF becomes 0xF8FCF8 under the same alpha.
        const uint32_t colour = (e & 0xFF000000u) | uint32_t(e >> 11 & 31) << 19 |
                                uint32_t(e >> 5 & 63) << 10 | uint32_t(e & 31) << 3;
        blend16pixel<true>(dst + 2 * i, colour);
    }
}

// Draws through the record with an 8-bit shape on a 16-bit window going through a table.
void drawthrough(ROWOPS &ops, const SHAPEHEADER *shape, int x, int y, ROWOP eightto16,
                 int othertype) {
    // Lives on the stack and may be what the two row table pointers refer to, so they are cleared
    // before this returns.
    uint32_t table[256];
    if (shapetypedepth(shape->type) == 8 && currentwindow.bpp == 16) {
        const uint32_t *t = getclut16aptr(shape, table);
        ops.directop = eightto16;
        ops.sourcetype = SHAPE_8BIT;
        // Both pointers are set because eightto16 is clut16row for putshape and blend8to16 for
        // putshapeblend.
        clut16rowtable = blendtable = t;
    } else {
        ops.directop = nullptr;
        ops.sourcetype = othertype;
    }
    movdfl(shape, x, y, &ops);
    // The record is shared by all later draws, so the settings made for this shape must not stay
    // in it.
    ops.directop = nullptr;
    ops.sourcetype = othertype;
    clut16rowtable = blendtable = nullptr;
}

} // namespace

ROWOPS puttransparentops = {{put4, put8, put16, put16, put24, put32}, nullptr, 0, 0};
// The blend rows read four bytes a source pixel, so the record asks for SHAPE_32BIT whatever the
// window depth. The two blend16 forms fill the 5:5:5 and 5:6:5 slots in that order.
ROWOPS blendrowops = {
    {blend4, blend8, blend16<false>, blend16<true>, blend24, blend32}, nullptr, 3, SHAPE_32BIT};

void putshape(const SHAPEHEADER *shape, int x, int y) {
    if (!shape) return;
    // A palette-indexed shape converted through the palette copy turns its transparent
    // index into the destination's transparent value.
    const int index = shapetypedepth(shape->type) == 4 ? 0 : 255;
    // The palette is global and changed just for this draw. The saved entry must go back on every
    // way out, or later conversions would see 0 at that index.
    const uint32_t saved = libpalette[index];
    libpalette[index] = 0;
    drawthrough(puttransparentops, shape, x, y, clut16row, 0);
    libpalette[index] = saved;
}

void putshapepos(const SHAPEHEADER *shape) {
    if (shape) putshape(shape, shapeposx(shape), shapeposy(shape));
}

void putshapecentre(const SHAPEHEADER *shape, int x, int y) {
    // Places the shape's centre at x, y: with x 100 and xcentre 16 the left edge is at 84.
    if (shape) putshape(shape, x - shape->xcentre, y - shape->ycentre);
}

void putshapeblend(const SHAPEHEADER *shape, int x, int y) {
    // Unlike putshape, leaves the palette alone, since alpha decides what shows.
    if (shape) drawthrough(blendrowops, shape, x, y, blend8to16, SHAPE_32BIT);
}

void putshapeblendpos(const SHAPEHEADER *shape) {
    if (shape) putshapeblend(shape, shapeposx(shape), shapeposy(shape));
}

void putshapeblendcentre(const SHAPEHEADER *shape, int x, int y) {
    if (shape) putshapeblend(shape, x - shape->xcentre, y - shape->ycentre);
}
