// Polygon rasterisation: convex screen polygons filled with a texture mapped affinely onto
// them (polyshape and its wrappers) or with a solid colour or a darkening (fillpoly). The
// polygon is clipped to currentwindow's clip rectangle (Sutherland-Hodgman, left, right,
// top, bottom), one edge record is made per side, two edge chains are walked down from the
// top vertex and each row goes to a span routine (span.h). A polygon covers the rows from
// its top vertex's row to the row before its bottom vertex's, and in each row the pixels
// from floor(left x) to floor(right x) - 1; the texel position of a row's first pixel is
// the left edge's.
#pragma once

#include "drawwindow.h"
#include "shape.h"

#include <cstdint>

// A screen vertex in window pixels, or a texture vertex in 16.16 texels.
struct POLYVERTEX {
    int32_t x, y;
};

constexpr int POLY_MAXVERTICES = 64; // vertices a polygon may have
// 1 / n for every span width and edge height a window can hold; entry 0 is 1.0.
constexpr int POLY_RECIPROCALS = WINDOW_MAXWIDTH + 1;
extern float polyreciprocals[POLY_RECIPROCALS];
// Start (16.16 index into rowoffsetspace) of the prebuilt row-offset table of texture pitch
// 2^i bytes; -1 for the pitches without one.
extern int32_t rowtablelist[10];

// Builds the reciprocals and the prebuilt row-offset tables (once); the draws call it.
void linpoly();

// Span kinds of polyshape by window depth (8-bit / 15- and 16-bit; 24- and 32-bit windows
// as 15 and 16):
//   0 opaque / opaque                        4 opaque through the remap table / opaque
//   1 transparent / transparent              5 transparent through the remap table / transparent
//   2 shadow (254 shades, 255 skipped) / transparent   6 shadow through the remap table / transparent
//   3 transparent / filtered with alpha      7 translucent through the blend table / transparent
// The texture is the shape, converted to the window's type when it differs. area is the
// polygon's signed area or 0 to have it computed (only its sign is used). 1 when drawn, 0
// when nothing was (outside the clip, degenerate, fewer than 3 or more than
// POLY_MAXVERTICES vertices, a window depth without spans, a texture that cannot be
// converted or is taller than ROWOFFSET_MAXROWS without a prebuilt table), -1 when the
// edges are inconsistent (the polygon is not convex).
int polyshape(const SHAPEHEADER *shape, int n, const POLYVERTEX *texture, const POLYVERTEX *screen,
              int32_t area, int kind);
// The whole shape onto four screen corners, the first the top-left texel.
int quadshape(const SHAPEHEADER *shape, const POLYVERTEX *screen, int32_t area, int kind);
// polyshape with the screen vertices given by pointers.
int polyshapeptr(const SHAPEHEADER *shape, int n, const POLYVERTEX *const *screen,
                 const POLYVERTEX *texture, int32_t area, int kind);
// Kind 0 fills with the colour (a pixel value of the window's depth); kind 1 darkens (8-bit
// through the shade table, 15-, 16- and 32-bit by halving every channel; other depths
// draw nothing). Results as polyshape.
int fillpoly(uint32_t colour, int n, const POLYVERTEX *screen, int32_t area, int kind);
int fillpolyptr(uint32_t colour, int n, const POLYVERTEX *const *screen, int32_t area, int kind);

// a + (b - a) x t / 65536 with the 64-bit product, the dropped fraction rounded half up.
int32_t lerp16(int32_t a, int32_t b, int32_t t);
// The 16.16 start of a row-offset table for a texture of the pitch and height: the
// prebuilt one when the pitch is a power of two with a table and the height at most four
// pitches, else one made (or reused, or extended) after the prebuilt ones; -1 when the
// texture is too tall for that room.
int32_t texturerowtable(int32_t pitch, int32_t height);
