// The linear-map table builders and the filtered quadrilateral drawn from their tables.
#include "bldtbl.h"

#include "blendop.h"
#include "convshp.h"
#include "fatal.h"
#include "mem.h"
#include "palette.h"
#include "pixelio.h"
#include "shapedepth.h"
#include "shprow.h"
#include "text.h"

#include <algorithm>

namespace {

// The run of count rows from y cut to the clip rows: the rows skipped at the top, and the
// rows left; false when nothing is left to write.
bool cliprows(const char *name, int y, int count, int &skip, int &rows) {
    const WINDOW &w = currentwindow;
    // Sums are 64-bit so that a far-off y cannot wrap. Refusing count <= 0 here also protects the
    // divisions by count in both builders.
    if (y >= w.maxy || int64_t(y) + count < w.miny || count <= 0) return false;
    skip = std::max(0, w.miny - y);
    // With y -3, count 10 and clip rows 0 to 5, skip is 3 and rows is 5, giving rows 0 to 4; maxy
    // itself is not drawn.
    rows = int(std::min<int64_t>(int64_t(y) + count, w.maxy) - y) - skip;
    // The tables are indexed by screen row, so the last row counts and not the length of the run.
    // Nothing is written if it does not fit.
    if (int64_t(y) + skip + rows > STRETCH_MAXROWS) {
        REPORTERROR("%s (linearmapf) - exceeded %d max height (%d)\n", name, STRETCH_MAXROWS,
                    y + skip + rows);
        return false;
    }
    return rows > 0;
}

int32_t buildtable(int32_t *table, int y, int count, int32_t a0, int32_t a1, bool min) {
    int skip = 0, rows = 0;
    if (!table || !cliprows("buildtablemin", y, count, skip, rows)) return 0;
    // The step is 16.16 and divides by count, not count - 1, so each row covers a stretch of the
    // edge. From 10 to 20 in 5 rows the step is 2: the min table gets 10, 12, 14, 16, 18 and the
    // max table 12, 14, 16, 18, 20.
    const int64_t step = (int64_t(a1) - a0) * 65536 / count;
    // The extra step picks the outer end of each row's stretch, and skip * step moves on past the
    // clipped rows as if they had been walked.
    int64_t at = int64_t(a0) * 65536 + ((min ? step < 0 : step > 0) ? step : 0) + skip * step;
    for (int i = 0; i < rows; i++, at += step) table[y + skip + i] = int32_t(at >> 16);
    return int32_t(step);
}

void buildfixed(int32_t *table, int y, int count, int32_t a0, int32_t a1, int32_t xstep, bool min) {
    int skip = 0, rows = 0;
    if (!table || !cliprows("buildtablemin", y, count, skip, rows)) return;
    const int64_t step = (int64_t(a1) - a0) / count;
    // The shift follows the direction of x, not of this value, so that a texture coordinate
    // belongs to the same end of the row's stretch as the x beside it. Pass the xstep that the x
    // table builder returned for the same edge.
    int64_t at = a0 + ((min ? xstep < 0 : xstep > 0) ? step : 0) + skip * step;
    for (int i = 0; i < rows; i++, at += step) table[y + skip + i] = int32_t(at);
}

// ---- The filtered span ----

struct FILTERSOURCE {
    const uint8_t *pixels;
    int32_t pitch, width, height;
    const uint32_t *palette; // 8-bit sources: their ARGB colours; null for 32-bit ones
};
// Set by setsource and read by sample for each pixel, so one shape is drawn at a time. It points
// into the shape or its converted copy, and possibly the caller's palette array, which must
// outlive the drawing.
FILTERSOURCE source;

// The filtered sample at (u, v). Cells on the last row or column are gathered with the
// texels past the edge taken from the edge.
uint32_t sample(int32_t u, int32_t v) {
    const FILTERSOURCE &s = source;
    // u and v are 16.16 texel positions; the whole part picks the cell's upper left texel, clamped
    // to the shape.
    const int32_t tu = std::clamp(u >> 16, 0, s.width - 1),
                  tv = std::clamp(v >> 16, 0, s.height - 1);
    const size_t index = size_t(blendopindex(uint32_t(u), uint32_t(v)));
    const uint8_t *at = s.pixels + shaperowtable[tv];
    // The blend reads the texels to the right and below as well, which do not exist on the last
    // column or row.
    const bool inner = tu < s.width - 1 && tv < s.height - 1;
    if (s.palette) {
        at += tu;
        if (inner) return blendopsindexed[index](s.palette[*at], at, s.pitch, s.palette);
        const uint8_t *below = s.pixels + shaperowtable[std::min(tv + 1, s.height - 1)];
        const int32_t right = std::min(tu + 1, s.width - 1);
        // A 2 by 2 copy with a pitch of 2. In the last column right equals tu, so both columns of
        // the cell hold the same texel.
        const uint8_t cell[4] = {*at, at[right - tu], below[tu], below[right]};
        return blendopsindexed[index](s.palette[cell[0]], cell, 2, s.palette);
    }
    at += 4 * tu;
    if (inner) return blendops[index](load32(at), at, s.pitch);
    const uint8_t *below = s.pixels + shaperowtable[std::min(tv + 1, s.height - 1)];
    const int32_t right = std::min(tu + 1, s.width - 1);
    const uint32_t cell[4] = {load32(at), load32(at + 4 * (right - tu)), load32(below + 4 * tu),
                              load32(below + 4 * right)};
    // The pitch is 8 because each row of the gathered cell is two 4-byte texels.
    return blendops[index](cell[0], reinterpret_cast<const uint8_t *>(cell), 8);
}

// The table index is 5 bits each of red, green and blue: 0xFF8000 gives 31, 16 and 0, so entry
// 32256.
uint8_t colourindex(uint32_t rgb) {
    if (inversetable)
        return inversetable[(rgb >> 19 & 31) << 10 | (rgb >> 11 & 31) << 5 | (rgb >> 3 & 31)];
    return uint8_t(nearestcolour(0xFF000000u | rgb));
}

// The sample over an 8-bit pixel: each channel s + d x (65536 - 257 A) / 65536 rounded.
void over8(uint8_t *d, uint32_t s) {
    const uint32_t a = s >> 24;
    if (a == 0) return;
    if (a == 255) {
        *d = colourindex(s & 0xFFFFFF);
        return;
    }
    // The sample's colour is added unscaled, so it must already be multiplied by its alpha. With
    // alpha 128 keep is 32640, and an old channel of 200 contributes 100.
    const uint32_t p = libpalette[*d], keep = 65536 - 257 * a;
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (s >> shift & 255) + (((p >> shift & 255) * keep + 32768) >> 16);
        // The cap keeps a channel that sums past 255 from carrying into the next one.
        out |= std::min(c, 255u) << shift;
    }
    *d = colourindex(out);
}

// Pixels x0..x1 of the row, both included, from (u, v) in steps of (du, dv).
void filteredspan(int y, int x0, int x1, int32_t u, int32_t v, int32_t du, int32_t dv) {
    // Does no clipping of its own: the caller must pass a row and columns inside the window.
    const WINDOW &w = currentwindow;
    uint8_t *row = w.bitmap + w.rowtable[y];
    for (int x = x0; x <= x1; x++) {
        const uint32_t s = sample(u, v);
        // Added as unsigned so that stepping past the int32_t range wraps instead of being
        // undefined.
        u = int32_t(uint32_t(u) + uint32_t(du));
        v = int32_t(uint32_t(v) + uint32_t(dv));
        switch (w.bpp) {
            case 8: over8(row + w.coltable[x], s); break;
            case 15: blend16pixel<false>(row + w.coltable[x], s); break;
            case 16: blend16pixel<true>(row + w.coltable[x], s); break;
            default: blendpixel(x, y, s); break;
        }
    }
}

// Sets the filtered source up from the shape (8- and 32-bit as they are, others
// converted; the copy is handed back through converted, which starts null). False when it cannot be drawn.
bool setsource(const SHAPEHEADER *&shape, SHAPEHEADER *&converted, uint32_t *palette) {
    const int depth = shapetypedepth(shape->type);
    if (depth != 8 && depth != 32) {
        converted = convertshapetodepth(shape, 32);
        if (!converted) return false;
        shape = converted;
    }
    // The row table must be built for the shape really drawn, so this comes after the conversion.
    // When this fails, a converted copy still belongs to the caller, who releases it.
    if (shape->width == 0 || shape->height == 0 || !initshaperowtbl(shape)) return false;
    source = {shapepixels(shape), shaperowbytes(shape), shape->width, shape->height,
              shapetypedepth(shape->type) == 8 ? getclutptr(shape, palette) : nullptr};
    return true;
}

// Rounds towards zero and clamps, so a steep gradient saturates instead of wrapping. The divisor
// must not be zero.
int32_t divide(int64_t a, int64_t b) {
    return int32_t(std::clamp<int64_t>(a / b, INT32_MIN, INT32_MAX));
}

} // namespace

// Indexed by screen row, and overwritten by each stretchshape. The x tables hold whole pixels, the
// u and v tables 16.16 texel positions.
int32_t stretchleftx[STRETCH_MAXROWS], stretchrightx[STRETCH_MAXROWS];
int32_t stretchleftu[STRETCH_MAXROWS], stretchleftv[STRETCH_MAXROWS];
int32_t stretchrightu[STRETCH_MAXROWS], stretchrightv[STRETCH_MAXROWS];

int32_t buildtablemin(int32_t *table, int y, int count, int32_t a0, int32_t a1) {
    return buildtable(table, y, count, a0, a1, true);
}
int32_t buildtablemax(int32_t *table, int y, int count, int32_t a0, int32_t a1) {
    return buildtable(table, y, count, a0, a1, false);
}
void buildfixedtablemin(int32_t *table, int y, int count, int32_t a0, int32_t a1, int32_t xstep) {
    buildfixed(table, y, count, a0, a1, xstep, true);
}
void buildfixedtablemax(int32_t *table, int y, int count, int32_t a0, int32_t a1, int32_t xstep) {
    buildfixed(table, y, count, a0, a1, xstep, false);
}

void stretchshape(const SHAPEHEADER *shape, const POLYVERTEX *screen, const POLYVERTEX *texture) {
    if (!shape || !screen || !texture) return;
    const WINDOW &w = currentwindow;
    int top = 0, bottom = 0;
    for (int i = 1; i < 4; i++) {
        if (screen[i].y < screen[top].y) top = i;
        if (screen[i].y > screen[bottom].y) bottom = i;
    }
    if (screen[top].y >= w.maxy || screen[bottom].y < w.miny) return;
    SHAPEHEADER *converted = nullptr;
    uint32_t palette[256];
    if (!setsource(shape, converted, palette)) {
        if (converted) releasememadr(converted);
        return;
    }

    // The walking direction: towards the corner whose edge from the top leans further right.
    auto slope = [&](int c) {
        // The added 1 keeps the divisor at least 1 for a level edge, because no corner lies above
        // the top one.
        return (int64_t(screen[c].x) - screen[top].x) * 65536 /
               (int64_t(screen[c].y) - screen[top].y + 1);
    };
    // For the square (0,0), (10,0), (10,10), (0,10) the top is corner 0. Corner 1 leans further
    // right than corner 3, so dir is 1: the right side walks 0, 1, 2 and the left side 0, 3, 2.
    const int dir = slope((top + 1) % 4) < slope((top + 3) % 4) ? -1 : 1;
    for (int side = 0; side < 2; side++) {
        const bool left = side == 0;
        const int stepby = left ? -dir : dir;
        for (int i = top, guard = 0; i != bottom && guard < 4; guard++) {
            const int j = (i + stepby + 4) % 4;
            if (screen[j].y >= screen[i].y) {
                // Both end rows count, so a level edge has one row, where the min table takes its
                // left end and the max table its right end. Where two edges meet, the later one
                // overwrites the shared row.
                const int count = screen[j].y - screen[i].y + 1;
                const POLYVERTEX &a = screen[i], &b = screen[j], &ta = texture[i], &tb = texture[j];
                if (left) {
                    const int32_t xstep = buildtablemin(stretchleftx, a.y, count, a.x, b.x);
                    buildfixedtablemin(stretchleftu, a.y, count, ta.x, tb.x, xstep);
                    buildfixedtablemin(stretchleftv, a.y, count, ta.y, tb.y, xstep);
                } else {
                    const int32_t xstep = buildtablemax(stretchrightx, a.y, count, a.x, b.x);
                    buildfixedtablemax(stretchrightu, a.y, count, ta.x, tb.x, xstep);
                    buildfixedtablemax(stretchrightv, a.y, count, ta.y, tb.y, xstep);
                }
            }
            i = j;
        }
    }

    const int first = std::max(screen[top].y, w.miny);
    const int last = std::min({screen[bottom].y, w.maxy - 1, STRETCH_MAXROWS - 1});
    for (int y = first; y <= last; y++) {
        int32_t lx = stretchleftx[y], rx = stretchrightx[y];
        // Both ends are drawn, hence the 1; a row whose edges have crossed comes out empty and is
        // skipped.
        const int64_t width = int64_t(rx) - lx + 1;
        if (width <= 0 || rx < w.minx || lx >= w.maxx) continue;
        const int32_t du = divide(int64_t(stretchrightu[y]) - stretchleftu[y], width);
        const int32_t dv = divide(int64_t(stretchrightv[y]) - stretchleftv[y], width);
        int32_t u = stretchleftu[y], v = stretchleftv[y];
        if (lx < w.minx) {
            // Moves the texture on by the pixels cut off at the left, so clipping does not shift
            // the picture. The right end needs no such step, as the span is walked from the left.
            u = int32_t(uint32_t(u) + uint32_t(du) * uint32_t(w.minx - lx));
            v = int32_t(uint32_t(v) + uint32_t(dv) * uint32_t(w.minx - lx));
            lx = w.minx;
        }
        filteredspan(y, lx, std::min(rx, w.maxx - 1), u, v, du, dv);
    }
    if (converted) releasememadr(converted);
}

void scaleshapefiltered(const SHAPEHEADER *shape, int x, int y, int width, int height) {
    // Sizes below 2 are refused because width - 1 and height - 1 are divisors further down.
    if (!shape || width < 2 || height < 2 || shape->width == 0 || shape->height == 0) return;
    // Shrinking to about a hundredth or less draws nothing: 1000 texels onto 10 pixels gives 655
    // and is refused, onto 11 gives 720 and is drawn.
    if (int64_t(width) * 65536 / shape->width < 656 ||
        int64_t(height) * 65536 / shape->height < 656)
        return;
    const WINDOW &w = currentwindow;
    const int64_t x0 = std::max<int64_t>(x, w.minx),
                  x1 = std::min<int64_t>(int64_t(x) + width, w.maxx) - 1;
    const int64_t y0 = std::max<int64_t>(y, w.miny),
                  y1 = std::min<int64_t>(int64_t(y) + height, w.maxy) - 1;
    if (x0 > x1 || y0 > y1) return;
    SHAPEHEADER *converted = nullptr;
    // Converts 8-bit shapes too, unlike stretchshape. setsource then sees 32 bits and makes no
    // second copy that would overwrite this pointer.
    if (shapetypedepth(shape->type) != 32) {
        converted = convertshapetodepth(shape, 32);
        if (!converted) return;
        shape = converted;
    }
    uint32_t palette[256];
    if (setsource(shape, converted, palette)) {
        // Maps the first and last pixels onto the first and last texels: 5 texels over 9 pixels
        // give 4 * 65536 / 8 = 32768, half a texel a pixel.
        const int32_t du = divide((int64_t(shape->width) - 1) * 65536, width - 1);
        const int32_t dv = divide((int64_t(shape->height) - 1) * 65536, height - 1);
        // Each row's start is worked out from the unclipped corner, so clipping does not move the
        // picture and no error builds up from row to row.
        for (int64_t row = y0; row <= y1; row++)
            filteredspan(int(row), int(x0), int(x1), int32_t((x0 - x) * du),
                         int32_t((row - y) * dv), du, 0);
    }
    if (converted) releasememadr(converted);
}
