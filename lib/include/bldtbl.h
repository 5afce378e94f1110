// The filtered quadrilateral: stretchshape maps a shape onto any four screen corners with
// bilinear filtering. Per screen row it reads the edges' x and texel positions from six
// per-row tables, built by the linear-map builders below, and per pixel it filters the
// 2 x 2 texels around the sample (blendop.h) and blends the result over the window by its
// alpha. Rows include both ends: an axis-aligned rectangle is one pixel wider and one row
// taller than polyshape draws it.
#pragma once

#include "drawwindow.h"
#include "linpoly.h"
#include "shape.h"

#include <cstdint>

// Rows the per-row tables hold: every row of the tallest window.
constexpr int STRETCH_MAXROWS = WINDOW_MAXHEIGHT;
// Indexed by screen row: edge x (integers) and texel positions (16.16).
extern int32_t stretchleftx[STRETCH_MAXROWS], stretchrightx[STRETCH_MAXROWS];
extern int32_t stretchleftu[STRETCH_MAXROWS], stretchleftv[STRETCH_MAXROWS];
extern int32_t stretchrightu[STRETCH_MAXROWS], stretchrightv[STRETCH_MAXROWS];

// The linear map of count rows from row y, integer a0 to a1: step ((a1 - a0) x 65536) /
// count; table[y + i] = the integer part of start + i x step, the start a0 moved on by one
// step when the step is negative (min) or positive (max). Rows outside the clip rectangle
// are left alone. Returns the step; 0, with nothing written, when the run misses the clip
// rows, or after a report when it would pass STRETCH_MAXROWS.
int32_t buildtablemin(int32_t *table, int y, int count, int32_t a0, int32_t a1);
int32_t buildtablemax(int32_t *table, int y, int count, int32_t a0, int32_t a1);
// The same for 16.16 values (step (a1 - a0) / count, entries in full), the start moved on
// when the edge's x step is negative (min) or positive (max).
void buildfixedtablemin(int32_t *table, int y, int count, int32_t a0, int32_t a1, int32_t xstep);
void buildfixedtablemax(int32_t *table, int y, int count, int32_t a0, int32_t a1, int32_t xstep);

// The shape onto four integer screen corners with four 16.16 texture corners in the same
// order around the quadrilateral. 8- and 32-bit shapes are read as they are, others
// converted to 32 bits first; shapes taller than SHAPEROW_MAX rows are refused.
void stretchshape(const SHAPEHEADER *shape, const POLYVERTEX *screen, const POLYVERTEX *texture);
// The whole shape filtered into the width x height rectangle at (x, y), corner texels on
// corner pixels. Sizes under 2, or scale factors under 656 / 65536, draw nothing.
void scaleshapefiltered(const SHAPEHEADER *shape, int x, int y, int width, int height);
