// Scaled and mirrored shapes, and shapes mapped onto triangles and quadrilaterals, drawn
// through column-map spans.
#include "scaleshp.h"

#include "convshp.h"
#include "cpu.h"
#include "drawwindow.h"
#include "mem.h"
#include "shapedepth.h"
#include "span.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t MAXSHAPESIDE = 32767; // 16.16 positions across a larger shape overflow
constexpr int64_t MAXSIZE = 1 << 24;    // destination sizes beyond this draw nothing

// Bytes a pixel of the window takes in the spans; 0 for depths without spans.
int pixelbytes(int bpp) {
    switch (bpp) {
        case 8: return 1;
        case 15:
        case 16: return 2;
        case 24: return 3;
        case 32: return 4;
        default: return 0;
    }
}

// Saturates where a plain cast would wrap, so an offset that is too large stays large and keeps
// its sign.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Draws the shape into a box whose left and top edges are x and y whatever the signs of width and
// height. A negative size mirrors that axis by walking the source backwards. One column map is
// built for the clipped width and reused for each row, so rows differ only in their source offset.
void scale(const SHAPEHEADER *shape, int x, int y, int width, int height, bool trans) {
    const WINDOW &w = currentwindow;
    if (!shape || width == 0 || height == 0 || !pixelbytes(w.bpp)) return;
    // Widened to 64 bits before abs, because the most negative int has no positive counterpart in
    // 32 bits.
    if (std::abs(int64_t(width)) > MAXSIZE || std::abs(int64_t(height)) > MAXSIZE) return;
    const int32_t sw = shape->width, sh = shape->height;
    if (sw == 0 || sh == 0 || sw > MAXSHAPESIDE || sh > MAXSHAPESIDE) return;

    MAPSPAN span = trans          ? spantrans
                   : cpup6.load() ? (cpummx.load() ? spanwide : spanwidedword)
                                  : spanopaque;
    SHAPEHEADER *converted = nullptr;
    if (shape->type != w.type) {
        // An 8-bit shape on a 15 or 16-bit window is not converted: the span looks each pixel up
        // in convpalette16, which is refilled here on each such draw. This replaces the span
        // chosen above.
        if (shapetypedepth(shape->type) == 8 && (w.bpp == 15 || w.bpp == 16)) {
            // Through the 16-bit palette of the shape's colours.
            uint16_t local[256];
            const uint16_t *colours = getclut16ptr(shape, local);
            for (int i = 0; i < 256; i++)
                convpalette16[i] = w.bpp == 15 ? rgb16to15(colours[i]) : colours[i];
            span = trans ? span8to16trans : span8to16;
        } else {
            converted = convertshapedepth(shape, w.type, 0, trans ? 1 : 0);
            if (!converted) return;
            shape = converted;
        }
    }

    // 64-bit sizes keep x + wide and y + tall from overflowing in the visibility test.
    int64_t wide = std::abs(int64_t(width)), tall = std::abs(int64_t(height));
    if (x < w.maxx && y < w.maxy && x + wide > w.minx && y + tall > w.miny) {
        // Source step per destination pixel in 16.16, starting half a step in so that samples fall
        // mid-pixel. With sw 4 and width 8, sx is 32768 and u starts at 16384, giving columns 0,
        // 0, 1, 1 and so on. With width -8, sx is -32768 and u starts at 245760 (3.75), giving 3,
        // 3, 2, 2 down to 0.
        const int32_t sx = int32_t(int64_t(sw) * 65536 / width);
        const int32_t sy = int32_t(int64_t(sh) * 65536 / height);
        int64_t u = sx / 2, v = sy / 2;
        if (width < 0) u += int64_t(sw) * 65536;
        if (height < 0) v += int64_t(sh) * 65536;
        int64_t left = x, top = y;
        // Rows above the window are skipped by moving v on by as many steps. Both v and tall need
        // the old top, so top is changed last; the left edge below works the same way.
        if (top < w.miny) {
            v += (w.miny - top) * sy;
            tall -= w.miny - top;
            top = w.miny;
        }
        tall = std::min(tall, w.maxy - top);
        if (left < w.minx) {
            u += (w.minx - left) * sx;
            wide -= w.minx - left;
            left = w.minx;
        }
        wide = std::min(wide, w.maxx - left);

        // Taken from the shape now in use, which may be the converted copy with a different row
        // size.
        const int32_t rowbytes = shaperowbytes(shape);
        buildcolumnmap(columnmap, int32_t(u), 0, sx, 0, sw, int(wide));
        setspansource(shapepixels(shape), columnmap, int64_t(rowbytes) * sh);
        for (int64_t j = 0; j < tall; j++, v += sy)
            span(w.rowtable[top + j] + w.coltable[left], clamp32((v >> 16) * rowbytes), int(wide));
    }
    // Reached for a draw that was clipped away too, so the converted copy is released on both
    // paths.
    if (converted) releasememadr(converted);
}

// The left (or top) edge that puts the reference point c of a side of size n, scaled to
// size, at p: rounding half up.
int centred(int p, int c, int n, int size) {
    // Callers make sure n is not zero. With p 100, c 4, n 16 and size 32, the scale is 2 and the
    // edge is 100 - 8 = 92. With size -32 the reference point lies n - c = 12 source pixels from
    // the left, so the edge is 100 - 24 = 76.
    const int64_t s = int64_t(size) * 65536 / n;
    const int64_t shift = s >= 0 ? int64_t(c) * s : int64_t(n - c) * s;
    const int64_t pixels = (shift + 32768) >> 16;
    return clamp32(s >= 0 ? p - pixels : p + pixels);
}

void scalecentre(const SHAPEHEADER *shape, int x, int y, int width, int height, bool trans) {
    if (!shape || shape->width == 0 || shape->height == 0) return;
    scale(shape, centred(x, shape->xcentre, shape->width, width),
          centred(y, shape->ycentre, shape->height, height), width, height, trans);
}

void scalepos(const SHAPEHEADER *shape, int width, int height, bool trans) {
    // The null test has to come first, since the position is read from the shape before scale can
    // check it.
    if (shape) scale(shape, shapeposx(shape), shapeposy(shape), width, height, trans);
}

// ---- Triangles ----

struct TRIPOINT {
    int32_t x, y, u, v; // 16.16
};

// Maps a triangle of the shape, given in its pixels, onto a screen triangle. The shape must
// already have the window's type. The texture step along a row is the same everywhere in the
// triangle, so one column map serves all rows, and each row adds the texel at its left edge.
void triangle(const SHAPEHEADER *shape, const POLYVERTEX *texture, const POLYVERTEX *screen,
              bool trans) {
    const WINDOW &w = currentwindow;
    const int bytes = pixelbytes(w.bpp);
    if (!shape || !texture || !screen || !bytes || shape->type != w.type) return;
    const int32_t sw = shape->width, sh = shape->height;
    if (sw == 0 || sh == 0 || sw > MAXSHAPESIDE || sh > MAXSHAPESIDE) return;
    TRIPOINT p[3];
    for (int i = 0; i < 3; i++) {
        // Positions whose pixel centres do not fit 16.16 are refused.
        for (int32_t c : {screen[i].x, screen[i].y, texture[i].x, texture[i].y})
            if (c < -16384 || c > 16383) return;
        // Moves each position to its pixel centre. The range check above also keeps the difference
        // of any two positions within 32 bits.
        p[i] = {screen[i].x * 65536 + 32768, screen[i].y * 65536 + 32768,
                texture[i].x * 65536 + 32768, texture[i].y * 65536 + 32768};
    }
    setspansource(shapepixels(shape), columnmap, int64_t(shaperowbytes(shape)) * sh);

    int top = 0, bottom = 0;
    for (int i = 1; i < 3; i++) {
        if (p[i].y < p[top].y) top = i;
        if (p[i].y > p[bottom].y) bottom = i;
    }
    // All three vertices on one row give no area. Past this test top and bottom differ and dy is
    // not zero, so 3 - (top | bottom) yields the remaining index: 0 and 1 give 2, 0 and 2 give 1,
    // 1 and 2 give 0.
    if (p[bottom].y - p[top].y < 65536) return;
    const TRIPOINT &t = p[top], &b = p[bottom], &m = p[3 - (top | bottom)];

    // The long edge at the middle vertex's row.
    const int64_t dy = int64_t(b.y) - t.y, part = int64_t(m.y) - t.y;
    auto along = [&](int32_t from, int32_t to) {
        return int32_t(from + (int64_t(to) - from) * part / dy);
    };
    const int32_t xl = along(t.x, b.x), ul = along(t.u, b.u), vl = along(t.v, b.v);
    // Signed distance from the long edge to the middle vertex, where the triangle is widest. It is
    // positive when the middle vertex lies to the right, which makes the long edge the left one.
    const int32_t width = m.x - xl;
    // Less than one pixel, or 1536 pixels and more, draws nothing.
    if (std::abs(width) < 65536 || std::abs(width) >= 0x6000000) return;
    const int32_t du = fixdiv(m.u - ul, width), dv = fixdiv(m.v - vl, width);
    // The widest row plus two spare entries; rows are cut to this length further down.
    const int built = (std::abs(width) >> 16) + 2;
    // Starts at the centre of texel 0, 0, so the entries are relative to whichever texel a row
    // starts from.
    buildcolumnmap(columnmap, 32768, 32768, du, dv, sw, built);

    const MAPSPAN span = trans ? spantrans : spanopaque;
    const bool longleft = width > 0;
    // Position on an edge and its change per row, for the screen column and both texture
    // coordinates.
    struct WALK {
        int32_t x, u, v, dx, du, dv;
        void step() {
            x += dx;
            u += du;
            v += dv;
        }
    };
    auto walk = [](const TRIPOINT &a, const TRIPOINT &z) {
        // Zero when the edge is flat; fixdiv copes with that, and rows then has no rows to draw
        // for the edge.
        const int32_t h = z.y - a.y;
        return WALK{
            a.x, a.u, a.v, fixdiv(z.x - a.x, h), fixdiv(z.u - a.u, h), fixdiv(z.v - a.v, h)};
    };
    WALK longedge = walk(t, b);
    // Draws rows from up to but not including to. The long edge is captured by reference and
    // carries on from the upper half into the lower, so the upper half must be drawn first. Rows
    // outside the window still step both edges.
    auto rows = [&](int32_t from, int32_t to, WALK shortedge) {
        for (int32_t row = from; row < to; row++, longedge.step(), shortedge.step()) {
            if (row < w.miny || row >= w.maxy) continue;
            const WALK &l = longleft ? longedge : shortedge, &r = longleft ? shortedge : longedge;
            const int32_t lx = l.x >> 16, rx = r.x >> 16;
            // Columns cut off at the left are skipped in the map as well, while the texel below is
            // still taken at the unclipped edge. The right column is left out.
            const int32_t skip = std::max(0, w.minx - lx), start = lx + skip;
            const int32_t count = std::min({rx, w.maxx, lx + built}) - start;
            if (count <= 0) continue;
            const int64_t texel = int64_t(l.v >> 16) * sw + (l.u >> 16);
            spanstate.columnmap = columnmap + skip;
            span(w.rowtable[row] + w.coltable[start], clamp32(texel * bytes), count);
        }
    };
    rows(t.y >> 16, m.y >> 16, walk(t, m));
    rows(m.y >> 16, b.y >> 16, walk(m, b));
    // Undoes the per-row shift of the map pointer, so later spans start at the first entry again.
    spanstate.columnmap = columnmap;
}

// Draws the shape onto a quadrilateral as two triangles that share the diagonal from corner 0 to
// corner 2. Corners follow the shape's top left, top right, bottom right and bottom left.
// Conversion happens here because triangle refuses a shape of another type.
void warp(const SHAPEHEADER *shape, const POLYVERTEX *corners, bool trans) {
    if (!shape || !corners) return;
    SHAPEHEADER *converted = nullptr;
    if (shape->type != currentwindow.type) {
        converted = convertshape(shape, currentwindow.type);
        if (!converted) return;
        shape = converted;
    }
    // Texture corners are inset by one pixel: a shape 64 wide is mapped from column 1 to column
    // 62.
    const int32_t r = shape->width - 2, b = shape->height - 2;
    const POLYVERTEX first[3] = {{1, 1}, {r, 1}, {r, b}}, second[3] = {{r, b}, {1, b}, {1, 1}};
    const POLYVERTEX a[3] = {corners[0], corners[1], corners[2]};
    const POLYVERTEX c[3] = {corners[2], corners[3], corners[0]};
    triangle(shape, first, a, trans);
    triangle(shape, second, c, trans);
    if (converted) releasememadr(converted);
}

// Reads exactly four indices and does not check them against the number of points.
void warpindexed(const SHAPEHEADER *shape, const POLYVERTEX *points, const int *indices,
                 bool trans) {
    if (!points || !indices) return;
    const POLYVERTEX corners[4] = {points[indices[0]], points[indices[1]], points[indices[2]],
                                   points[indices[3]]};
    warp(shape, corners, trans);
}

} // namespace

// Quotient of a and b as 16.16, truncated towards zero; a zero divisor returns a unchanged. Whole
// part and remainder are scaled separately in 64 bits: 3 / 2 gives 65536 + 32768 = 98304, which is
// 1.5. A quotient too large for 16.16 wraps.
int32_t fixdiv(int32_t a, int32_t b) {
    if (b == 0) return a;
    const int64_t q = a / b, r = a % b;
    return int32_t(uint32_t(q * 65536 + r * 65536 / b));
}

void scaleshape(const SHAPEHEADER *shape, int x, int y, int width, int height) {
    scale(shape, x, y, width, height, false);
}
void scaleshapetrans(const SHAPEHEADER *shape, int x, int y, int width, int height) {
    scale(shape, x, y, width, height, true);
}
// Here x and y place the shape's reference point, not its top left corner.
void scaleshapecentre(const SHAPEHEADER *shape, int x, int y, int width, int height) {
    scalecentre(shape, x, y, width, height, false);
}
void scaleshapecentretrans(const SHAPEHEADER *shape, int x, int y, int width, int height) {
    scalecentre(shape, x, y, width, height, true);
}
// The position comes from the shape itself, so only the size is passed.
void scaleshapepos(const SHAPEHEADER *shape, int width, int height) {
    scalepos(shape, width, height, false);
}
void scaleshapepostrans(const SHAPEHEADER *shape, int width, int height) {
    scalepos(shape, width, height, true);
}
// Same drawing as scaleshape with the size given first, as in the other wh forms below.
void scaleshapewh(int width, int height, const SHAPEHEADER *shape, int x, int y) {
    scale(shape, x, y, width, height, false);
}
void scaleshapewhtrans(int width, int height, const SHAPEHEADER *shape, int x, int y) {
    scale(shape, x, y, width, height, true);
}
void scaleshapecentrewh(int width, int height, const SHAPEHEADER *shape, int x, int y) {
    scalecentre(shape, x, y, width, height, false);
}
void scaleshapecentrewhtrans(int width, int height, const SHAPEHEADER *shape, int x, int y) {
    scalecentre(shape, x, y, width, height, true);
}
void scaleshapeposwh(int width, int height, const SHAPEHEADER *shape) {
    scalepos(shape, width, height, false);
}
void scaleshapeposwhtrans(int width, int height, const SHAPEHEADER *shape) {
    scalepos(shape, width, height, true);
}

// Draws nothing when the shape's type differs from the window's, unlike warpshape, which converts.
void mapshapetri(const SHAPEHEADER *shape, const POLYVERTEX *texture, const POLYVERTEX *screen) {
    triangle(shape, texture, screen, false);
}
void mapshapetritrans(const SHAPEHEADER *shape, const POLYVERTEX *texture,
                      const POLYVERTEX *screen) {
    triangle(shape, texture, screen, true);
}
void warpshape(const SHAPEHEADER *shape, const POLYVERTEX *corners) { warp(shape, corners, false); }
void warpshapetrans(const SHAPEHEADER *shape, const POLYVERTEX *corners) {
    warp(shape, corners, true);
}
void warpshapeindexed(const SHAPEHEADER *shape, const POLYVERTEX *points, const int *indices) {
    warpindexed(shape, points, indices, false);
}
void warpshapeindexedtrans(const SHAPEHEADER *shape, const POLYVERTEX *points, const int *indices) {
    warpindexed(shape, points, indices, true);
}
