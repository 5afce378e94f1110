// Polygon rasterisation and clipping, with the reciprocal and row-offset tables the
// rasteriser and the textured spans share.
#include "linpoly.h"

#include "convshp.h"
#include "fatal.h"
#include "mem.h"
#include "pixelio.h"
#include "shapedepth.h"
#include "span.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A vertex on its way through the clipping stages: screen position and 16.16 texel.
struct VERT {
    int32_t x, y, u, v;
};

// In rasterise, edges[i] joins vertex i - 1 to vertex i and is stepped from its upper end
// downward. A level side has only y and rows set; its other fields keep whatever an earlier
// polygon left there.
struct EDGE {
    int32_t u, v;   // 16.16 texel at the current row
    int32_t du, dv; // per row
    int32_t x, dx;  // 16.16
    int32_t y;      // top row
    int32_t rows;   // rows still to cover (the bottom row excluded)
};

// Clipping can add one vertex a stage to a convex polygon; room for any polygon that
// doubles at every stage would be wasted, so a stage that runs out of room gives up.
constexpr int CLIPROOM = 2 * POLY_MAXVERTICES;

// Shared working storage: each call to rasterise overwrites both clip buffers and the edges, so a
// draw callback must not start another polygon.
VERT clipa[CLIPROOM], clipb[CLIPROOM];
EDGE edges[CLIPROOM];

bool reciprocalsbuilt = false, tablesbuilt = false;
int32_t rowtablefree = 0;                 // first word after the prebuilt tables
int32_t demandpitch = -1, demandrows = 0; // the on-demand table: pitch, entries past 0

// n is held to the table: 0 gives 1, and a divisor past the end uses the last entry.
inline float recip(int64_t n) {
    return polyreciprocals[std::clamp<int64_t>(n, 0, POLY_RECIPROCALS - 1)];
}
// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined.
inline int32_t toint(double d) {
    return int32_t(std::clamp(d, double(INT32_MIN), double(INT32_MAX)));
}
// Products by a reciprocal, rounded toward zero or to nearest.
inline int32_t tozero(int64_t a, int64_t n) { return toint(std::trunc(double(a) * recip(n))); }
// With the default rounding mode a tie goes to the even number: 5 over 2 gives 2 here, and 7 over
// 2 gives 4.
inline int32_t nearest(int64_t a, int64_t n) { return toint(std::nearbyint(double(a) * recip(n))); }

// The polygon lies wholly outside the clip rectangle.
bool outside(const VERT *p, int n) {
    // Only the bounding box is tested, so a slanted polygon that passes a corner of the rectangle
    // gets through; the clip stages then leave it fewer than three vertices.
    int32_t top = p[0].y, bottom = p[0].y, left = p[0].x, right = p[0].x;
    for (int i = 1; i < n; i++) {
        top = std::min(top, p[i].y);
        bottom = std::max(bottom, p[i].y);
        left = std::min(left, p[i].x);
        right = std::max(right, p[i].x);
    }
    const WINDOW &w = currentwindow;
    return top >= w.maxy || bottom < w.miny || left >= w.maxx || right < w.minx;
}

// The sign of (y2 - y1)(x0 - x1) - (x2 - x1)(y0 - y1) over consecutive threes until one is
// not 0 (the products of two 33-bit differences need more than 64 bits).
int64_t polyarea(const VERT *p, int n) {
    for (int i = 0; i + 2 < n; i++) {
        using wide = __int128;
        // With y growing downward, (0,0), (10,0), (10,10) gives 10 * -10 - 0 * 0 = -100, so a
        // polygon listed clockwise on the screen has sign -1.
        const wide a = wide(int64_t(p[i + 2].y) - p[i + 1].y) * (int64_t(p[i].x) - p[i + 1].x) -
                       wide(int64_t(p[i + 2].x) - p[i + 1].x) * (int64_t(p[i].y) - p[i + 1].y);
        if (a) return a > 0 ? 1 : -1;
    }
    return 0;
}

enum Side { LEFT, RIGHT, TOP, BOTTOM };

// The minimum line belongs to the rectangle and the maximum line does not, the same half-open rule
// that outside applies.
bool inside(const VERT &p, Side side, int32_t line) {
    switch (side) {
        case LEFT: return p.x >= line;
        case RIGHT: return p.x < line;
        case TOP: return p.y >= line;
        default: return p.y < line;
    }
}

// Where the side a-b meets the line: t = (line - a) / (b - a) in 16.16 from a quotient and
// the remainder's division.
VERT intersect(const VERT &a, const VERT &b, Side side, int32_t line) {
    const bool vertical = side == LEFT || side == RIGHT;
    const int64_t from = vertical ? a.x : a.y, to = vertical ? b.x : b.y;
    // den cannot be 0, because clipstage calls this only when a and b lie on different sides of
    // the line. t runs from 0 to 65536: from x = -10 to x = 30 with the line at 0, num is 10, den
    // is 40 and t is 16384, a quarter of the way.
    const int64_t num = line - from, den = to - from;
    const int32_t t = int32_t(num / den * 65536 + num % den * 65536 / den);
    auto lerp = [t](int32_t p, int32_t q) { return lerp16(p, q, t); };
    VERT out;
    // The clipped coordinate is set to the line itself, not interpolated, so rounding cannot move
    // it. On the right and bottom this is the excluded maximum, which suits the rasteriser since
    // it leaves out the last column and row.
    out.x = vertical ? line : lerp(a.x, b.x);
    out.y = vertical ? lerp(a.y, b.y) : line;
    out.u = lerp(a.u, b.u);
    out.v = lerp(a.v, b.v);
    return out;
}

bool samepoint(const VERT &a, const VERT &b) { return a.x == b.x && a.y == b.y; }

// One Sutherland-Hodgman stage; the vertices written, or -1 out of room.
int clipstage(const VERT *in, int n, VERT *out, Side side, int32_t line) {
    int m = 0;
    auto emit = [&](const VERT &p) {
        if (m >= CLIPROOM) return false;
        out[m++] = p;
        return true;
    };
    // Each turn writes a if it is inside, then the crossing on the way to b. Clipping (0,0),
    // (10,0), (0,10) at RIGHT 5 writes (0,0), (5,0), (5,5), (0,10): the outside vertex is replaced
    // by two crossings.
    for (int i = 0; i < n; i++) {
        const VERT &a = in[i], &b = in[(i + 1) % n];
        const bool ia = inside(a, side, line), ib = inside(b, side, line);
        if (ia && !emit(a)) return -1;
        if (ia != ib) {
            // The inside end of the side is written on its own turn, so a crossing that lands on
            // it would be a duplicate vertex.
            const VERT p = intersect(a, b, side, line);
            // An intersection on the vertex it came from is that vertex.
            if (!samepoint(p, ia ? a : b) && !emit(p)) return -1;
        }
    }
    return m;
}

// The rasteriser shared by the textured and the filled polygons: rows go to
// draw(y, x, width, u, v, du, dv) with the run already inside the clip rectangle.
template <class DRAW> int rasterise(const VERT *polygon, int n, int64_t area, DRAW draw) {
    const WINDOW &w = currentwindow;
    // Only the sign of area matters below. A caller that knows the winding passes it; 0 has it
    // worked out from the unclipped vertices.
    if (area == 0) area = polyarea(polygon, n);

    int32_t left = INT32_MAX, right = INT32_MIN, top = INT32_MAX, bottom = INT32_MIN;
    for (int i = 0; i < n; i++) {
        left = std::min(left, polygon[i].x);
        right = std::max(right, polygon[i].x);
        top = std::min(top, polygon[i].y);
        bottom = std::max(bottom, polygon[i].y);
    }
    const VERT *p = polygon;
    const struct {
        bool crosses;
        Side side;
        int32_t line;
    } stages[] = {{left < w.minx, LEFT, w.minx},
                  {right >= w.maxx, RIGHT, w.maxx},
                  {top < w.miny, TOP, w.miny},
                  {bottom >= w.maxy, BOTTOM, w.maxy}};
    for (const auto &stage : stages) {
        if (!stage.crosses) continue;
        // A stage reads its input while it writes, so the two buffers take turns. The first stage
        // that runs reads the caller's polygon and writes clipa.
        VERT *out = p == clipa ? clipb : clipa;
        n = clipstage(p, n, out, stage.side, stage.line);
        // This also catches the -1 of a stage that ran out of room; in both cases nothing has been
        // drawn.
        if (n < 3) return 0;
        p = out;
    }

    int topindex = 0, lo = 0, hi = 0;
    for (int i = 1; i < n; i++) {
        if (p[i].y < p[topindex].y) topindex = i;
        if (p[i].x < p[lo].x) lo = i;
        if (p[i].x > p[hi].x) hi = i;
    }
    // Clipping may have moved the lowest vertex, so the bottom found before the stages no longer
    // holds.
    bottom = p[0].y;
    for (int i = 1; i < n; i++) bottom = std::max(bottom, p[i].y);
    const int32_t toprow = p[topindex].y;

    // One row: from the vertex of smallest x to the one of largest x, largest excluded.
    if (toprow == bottom) {
        const int32_t width = p[hi].x - p[lo].x;
        if (width > 0)
            draw(toprow, p[lo].x, width, p[lo].u, p[lo].v,
                 nearest(int64_t(p[hi].u) - p[lo].u, width),
                 nearest(int64_t(p[hi].v) - p[lo].v, width));
        return 1;
    }

    for (int i = 0; i < n; i++) {
        const VERT &a = p[(i + n - 1) % n], &b = p[i];
        // Ordering the ends by y makes rows non-negative. It also gives an unclipped side shared
        // by two polygons the same columns in both, whichever way each of them lists it.
        const VERT &up = a.y <= b.y ? a : b, &down = a.y <= b.y ? b : a;
        EDGE &e = edges[i];
        // y is set for level sides too, because the walk below compares it with the current row
        // before it looks at rows.
        e.y = up.y;
        e.rows = down.y - up.y;
        if (e.rows == 0) continue;
        e.x = up.x * 65536;
        // A side from (10,0) to (13,4) gets dx = 3 * 65536 / 4 = 49152, so its four rows start at
        // columns 10, 10, 11 and 12.
        e.dx = tozero((int64_t(down.x) - up.x) * 65536, e.rows);
        e.u = up.u;
        e.v = up.v;
        e.du = tozero(int64_t(down.u) - up.u, e.rows);
        e.dv = tozero(int64_t(down.v) - up.v, e.rows);
    }

    // Two chains leave the top vertex: back goes down through falling indices and fore through
    // rising ones. They meet when every side has been used.
    int back = topindex, fore = (topindex + 1) % n;
    int32_t row = toprow;
    for (;;) {
        while (edges[back].rows == 0) {
            const int next = (back + n - 1) % n;
            if (next == fore) return 1;
            // A next side that starts above the current row means the outline turns upward again,
            // which two chains cannot follow. The result is -1, and the rows already drawn stay.
            if (edges[next].y < row) return -1;
            back = next;
        }
        while (edges[fore].rows == 0) {
            const int next = (fore + 1) % n;
            if (next == back) return 1;
            if (edges[next].y < row) return -1;
            fore = next;
        }
        // The sign of the winding tells which chain is on the left: for the clockwise square
        // corner with sign -1 it is back.
        EDGE &l = area >= 0 ? edges[fore] : edges[back];
        EDGE &r = area >= 0 ? edges[back] : edges[fore];
        // Both sides are followed until the shorter one ends. With 10 and 4 rows left, four rows
        // are drawn; the finished side is then replaced while the other goes on with 6.
        const int32_t rows = std::min(l.rows, r.rows);
        for (int32_t k = 0; k < rows; k++, row++) {
            const int32_t lx = l.x >> 16, rx = r.x >> 16, width = rx - lx;
            if (width > 0)
                draw(row, lx, width, l.u, l.v, nearest(int64_t(r.u) - l.u, width),
                     nearest(int64_t(r.v) - l.v, width));
            else if (width < 0) {
                // The sides are the wrong way round here, as when the caller's area has the
                // opposite sign, so the row is drawn from r to l instead of being lost.
                const int32_t span = std::max(1, lx - rx);
                draw(row, rx, span, r.u, r.v, nearest(int64_t(l.u) - r.u, span),
                     nearest(int64_t(l.v) - r.v, span));
            }
            for (EDGE *e : {&l, &r}) {
                e->x += e->dx;
                // The sums are made unsigned so that a texel coordinate going past the int32_t
                // range wraps instead of being undefined.
                e->u = int32_t(uint32_t(e->u) + uint32_t(e->du));
                e->v = int32_t(uint32_t(e->v) + uint32_t(e->dv));
            }
        }
        l.rows -= rows;
        r.rows -= rows;
    }
}

// Holds a run inside the clip rectangle's columns (edges rounded at the far end of a
// clipped side may reach one column past it), advancing the texel over cut pixels.
bool cliprun(int32_t &x, int32_t &width, int32_t &u, int32_t &v, int32_t du, int32_t dv) {
    // The arguments are changed in place. With minx 10, a run at x = 9 of width 5 and du 0x8000
    // becomes x = 10, width 4, with u moved on by half a texel. A run wholly outside ends with no
    // width and gives false.
    const WINDOW &w = currentwindow;
    if (x < w.minx) {
        const int32_t cut = w.minx - x;
        width -= cut;
        u = int32_t(uint32_t(u) + uint32_t(du) * uint32_t(cut));
        v = int32_t(uint32_t(v) + uint32_t(dv) * uint32_t(cut));
        x = w.minx;
    }
    width = std::min(width, w.maxx - x);
    return width > 0;
}

// Neither coordinate is checked, so x must have been through cliprun and y through the top and
// bottom clip stages.
uint8_t *pixeladdress(int32_t x, int32_t y) {
    return currentwindow.bitmap + currentwindow.rowtable[y] + currentwindow.coltable[x];
}

// Above 8 bits the kinds fall into three groups: 0 and 4 plain, 3 alpha, the rest transparent.
// Null, for an unknown kind or depth, makes polyshape draw nothing.
TEXSPAN texspan(int kind, int bpp) {
    // clang-format off
    static const TEXSPAN eight[8] = {spantex8, spantex8trans, spantex8shadow, spantex8trans,
                                     spantex8remap, spantex8remaptrans, spantex8remapshadow,
                                     spantex8blend};
    // clang-format on
    if (kind < 0 || kind > 7) return nullptr;
    switch (bpp) {
        case 8: return eight[kind];
        case 15:
        case 16:
            return kind == 0 || kind == 4 ? spantex16
                   : kind == 3            ? (bpp == 16 ? spantex16alpha : spantex15alpha)
                                          : spantex16trans;
        case 24:
            return kind == 0 || kind == 4 ? spantex24 : kind == 3 ? spantex24alpha : spantex24trans;
        case 32:
            return kind == 0 || kind == 4 ? spantex32 : kind == 3 ? spantex32alpha : spantex32trans;
        default: return nullptr;
    }
}

// The vertices of a pointer list, at most POLY_MAXVERTICES of them.
bool gather(int n, const POLYVERTEX *const *screen, POLYVERTEX *out) {
    // The limit on n also guards the callers' local arrays, which hold exactly POLY_MAXVERTICES
    // entries.
    if (!screen || n < 3 || n > POLY_MAXVERTICES) return false;
    for (int i = 0; i < n; i++) {
        if (!screen[i]) return false;
        out[i] = *screen[i];
    }
    return true;
}

void filldarken8(uint8_t *d, int n, uint32_t) {
    for (int i = 0; i < n; i++) d[i] = shadetable[d[i]];
}
// One shift halves all channels at once, and MASK clears the bit each channel drops into its
// neighbour. In 16-bit, 0xFFFF becomes 0x7FFF and then 0x7BEF: channels 31, 63, 31 turn into 15,
// 31, 15.
template <int B, uint32_t MASK> void filldarken(uint8_t *d, int n, uint32_t) {
    for (int i = 0; i < n; i++) {
        if constexpr (B == 2)
            store16(d + 2 * i, uint16_t((load16(d + 2 * i) >> 1) & MASK));
        else
            store32(d + 4 * i, (load32(d + 4 * i) >> 1) & MASK);
    }
}
template <int B> void fillsolid(uint8_t *d, int n, uint32_t c) {
    for (int i = 0; i < n; i++) {
        if constexpr (B == 1)
            d[i] = uint8_t(c);
        else if constexpr (B == 2)
            store16(d + 2 * i, uint16_t(c));
        else if constexpr (B == 3)
            store24(d + 3 * i, c);
        else
            store32(d + 4 * i, c);
    }
}

using FILLSPAN = void (*)(uint8_t *, int, uint32_t);
// A null result, as for darkening at 24 bits, makes fillpoly return 0 without drawing.
FILLSPAN fillspan(int kind, int bpp) {
    switch (bpp) {
        case 8: return kind == 0 ? fillsolid<1> : kind == 1 ? filldarken8 : nullptr;
        case 15: return kind == 0 ? fillsolid<2> : kind == 1 ? filldarken<2, 0x3DEF> : nullptr;
        case 16: return kind == 0 ? fillsolid<2> : kind == 1 ? filldarken<2, 0x7BEF> : nullptr;
        case 24: return kind == 0 ? fillsolid<3> : nullptr;
        case 32: return kind == 0 ? fillsolid<4> : kind == 1 ? filldarken<4, 0x7F7F7F7F> : nullptr;
        default: return nullptr;
    }
}

} // namespace

float polyreciprocals[POLY_RECIPROCALS];
// Indexed by the power of two of the pitch. 0 marks a table linpoly has yet to build, -1 a pitch
// that gets none, and a positive value is the table's first word in 16.16.
int32_t rowtablelist[10] = {0, 0, 0, 0, 0, 0, 0, 0, -1, -1};

void linpoly() {
    if (!reciprocalsbuilt) {
        polyreciprocals[0] = 1.0f;
        for (int i = 1; i < POLY_RECIPROCALS; i++) polyreciprocals[i] = 1.0f / float(i);
        reciprocalsbuilt = true;
    }
    if (tablesbuilt) return;
    int32_t at = 1; // word 0 stays unused
    for (int i = 0; i < 10; i++) {
        if (rowtablelist[i] != 0) continue;
        const int32_t pitch = 1 << i, entries = 4 * pitch + 2;
        // Each table is preceded by a word of 0, so row -1 reads offset 0. Pitch 1 has its extra
        // word at 1 and rows 0 to 5 at words 2 to 7, so its start is 2 * 65536; pitch 2 then
        // starts at word 9.
        rowoffsetspace[at++] = 0;
        rowtablelist[i] = at * 65536;
        for (int32_t k = 0; k < entries; k++) rowoffsetspace[at++] = k * pitch;
    }
    if (at + 1 > ROWOFFSET_PREBUILT) {
        FATALERROR("linpoly - LIBRARY ERROR, ROWTABLESPACE NEEDS TO BE LARGER (NEED %d MORE).\n",
                   at + 1 - ROWOFFSET_PREBUILT);
    }
    rowtablefree = at;
    tablesbuilt = true;
}

int32_t lerp16(int32_t a, int32_t b, int32_t t) {
    // Adding 0x8000 rounds to nearest with halves going up: halfway from 0 to 3 gives 2, and
    // halfway from 0 to -3 gives -1. At t = 65536 the result is exactly b.
    return int32_t(a + (((int64_t(b) - a) * t + 0x8000) >> 16));
}

int32_t texturerowtable(int32_t pitch, int32_t height) {
    linpoly();
    if (pitch <= 0 || height <= 0) return -1;
    if ((pitch & (pitch - 1)) == 0) {
        const int i = __builtin_ctz(uint32_t(pitch));
        if (i < 10 && rowtablelist[i] >= 0 && height <= 4 * pitch) return rowtablelist[i];
    }
    if (height > ROWOFFSET_MAXROWS) return -1;
    int32_t *table = rowoffsetspace + rowtablefree + 1;
    // There is a single on-demand table, so asking for another pitch overwrites it and a start
    // handed out earlier no longer fits its texture.
    if (pitch != demandpitch) {
        rowoffsetspace[rowtablefree] = 0;
        demandpitch = pitch;
        demandrows = -1;
    }
    // Only missing entries are written, the one at height included: pitch 48 with height 20 fills
    // 0 to 20, and a later height of 30 adds 21 to 30.
    for (int32_t k = demandrows + 1; k <= height; k++) table[k] = k * pitch;
    demandrows = std::max(demandrows, height);
    return (rowtablefree + 1) * 65536;
}

int polyshape(const SHAPEHEADER *shape, int n, const POLYVERTEX *texture, const POLYVERTEX *screen,
              int32_t area, int kind) {
    if (!shape || !texture || !screen || n < 3 || n > POLY_MAXVERTICES) return 0;
    linpoly();
    const TEXSPAN span = texspan(kind, currentwindow.bpp);
    if (!span) return 0;
    VERT polygon[POLY_MAXVERTICES];
    for (int i = 0; i < n; i++) polygon[i] = {screen[i].x, screen[i].y, texture[i].x, texture[i].y};
    // Tested before the conversion below, so a polygon off the clip rectangle does not cost a
    // converted copy of the shape.
    if (outside(polygon, n)) return 0;

    SHAPEHEADER *converted = nullptr;
    if (shape->type != currentwindow.type) {
        converted = convertshape(shape, currentwindow.type);
        if (!converted) return 0;
        shape = converted;
    }
    int result = 0;
    const int32_t pitch = shaperowbytes(shape);
    // An empty shape gets -1 and skips the drawing, but still reaches the release of a converted
    // copy.
    const int32_t start =
        shape->width && shape->height ? texturerowtable(pitch, shape->height) : -1;
    if (start >= 0) {
        // The span routines take the texture and the steps from this shared state, so it is filled
        // before the first row and du and dv are renewed for each run.
        SPANSTATE &s = spanstate;
        s.texture = shapepixels(shape);
        s.texturewidth = shape->width;
        s.textureheight = shape->height;
        s.rowtablestart = start;
        result = rasterise(polygon, n, area,
                           [span](int32_t y, int32_t x, int32_t width, int32_t u, int32_t v,
                                  int32_t du, int32_t dv) {
                               if (!cliprun(x, width, u, v, du, dv)) return;
                               spanstate.du = du;
                               spanstate.dv = dv;
                               span(uint32_t(u), uint32_t(v), pixeladdress(x, y), width);
                           });
    }
    if (converted) releasememadr(converted);
    return result;
}

int quadshape(const SHAPEHEADER *shape, const POLYVERTEX *screen, int32_t area, int kind) {
    if (!shape) return 0;
    // The far corner is the last 16.16 step inside the shape: width 64 gives 4194303, whose whole
    // part is 63. Unsigned arithmetic lets width 32768 come out as INT32_MAX.
    const int32_t w = int32_t(uint32_t(shape->width) * 65536 - 1);
    const int32_t h = int32_t(uint32_t(shape->height) * 65536 - 1);
    // The screen corners must follow this order: top left, top right, bottom right, bottom left of
    // the shape.
    const POLYVERTEX texture[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    return polyshape(shape, 4, texture, screen, area, kind);
}

int polyshapeptr(const SHAPEHEADER *shape, int n, const POLYVERTEX *const *screen,
                 const POLYVERTEX *texture, int32_t area, int kind) {
    POLYVERTEX local[POLY_MAXVERTICES];
    if (!gather(n, screen, local)) return 0;
    return polyshape(shape, n, texture, local, area, kind);
}

int fillpoly(uint32_t colour, int n, const POLYVERTEX *screen, int32_t area, int kind) {
    if (!screen || n < 3 || n > POLY_MAXVERTICES) return 0;
    linpoly();
    const FILLSPAN span = fillspan(kind, currentwindow.bpp);
    if (!span) return 0;
    VERT polygon[POLY_MAXVERTICES];
    // A fill has no texture, so the texels are 0 and every step worked out from them stays 0.
    for (int i = 0; i < n; i++) polygon[i] = {screen[i].x, screen[i].y, 0, 0};
    if (outside(polygon, n)) return 0;
    return rasterise(polygon, n, area,
                     [span, colour](int32_t y, int32_t x, int32_t width, int32_t u, int32_t v,
                                    int32_t du, int32_t dv) {
                         if (cliprun(x, width, u, v, du, dv))
                             span(pixeladdress(x, y), width, colour);
                     });
}

int fillpolyptr(uint32_t colour, int n, const POLYVERTEX *const *screen, int32_t area, int kind) {
    POLYVERTEX local[POLY_MAXVERTICES];
    if (!gather(n, screen, local)) return 0;
    return fillpoly(colour, n, local, area, kind);
}
