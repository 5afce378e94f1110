// Scaled, mirrored and warped shapes: a shape drawn at another size (a negative width or
// height mirrors it), mapped affinely onto a screen triangle, or onto a quadrilateral as two
// triangles. All of them build a column map once (the source pixel of every destination
// column) and draw each destination row with one column-map span (span.h).
#pragma once

#include "linpoly.h"
#include "shape.h"

// The shape into the |width| x |height| rectangle whose top-left corner is (x, y), clipped;
// a size of 0 draws nothing. The twin leaves transparent pixels out.
void scaleshape(const SHAPEHEADER *shape, int x, int y, int width, int height);
void scaleshapetrans(const SHAPEHEADER *shape, int x, int y, int width, int height);
// Placed so that the shape's reference point (xcentre, ycentre) lands on (x, y).
void scaleshapecentre(const SHAPEHEADER *shape, int x, int y, int width, int height);
void scaleshapecentretrans(const SHAPEHEADER *shape, int x, int y, int width, int height);
// At the header's default position.
void scaleshapepos(const SHAPEHEADER *shape, int width, int height);
void scaleshapepostrans(const SHAPEHEADER *shape, int width, int height);
// The same with the size first.
void scaleshapewh(int width, int height, const SHAPEHEADER *shape, int x, int y);
void scaleshapewhtrans(int width, int height, const SHAPEHEADER *shape, int x, int y);
void scaleshapecentrewh(int width, int height, const SHAPEHEADER *shape, int x, int y);
void scaleshapecentrewhtrans(int width, int height, const SHAPEHEADER *shape, int x, int y);
void scaleshapeposwh(int width, int height, const SHAPEHEADER *shape);
void scaleshapeposwhtrans(int width, int height, const SHAPEHEADER *shape);

// Three integer texels onto three integer screen points, each taken as its pixel's centre.
// The shape must have the window's type (others are not drawn). Triangles less than a row
// tall, or whose middle row is under 1 or 1536 pixels wide or more, draw nothing.
void mapshapetri(const SHAPEHEADER *shape, const POLYVERTEX *texture, const POLYVERTEX *screen);
void mapshapetritrans(const SHAPEHEADER *shape, const POLYVERTEX *texture,
                      const POLYVERTEX *screen);
// The shape onto the quadrilateral p0 p1 p2 p3 as the triangles (p0, p1, p2) and
// (p2, p3, p0), the outermost ring of texels left out; converted to the window's type first
// when it differs.
void warpshape(const SHAPEHEADER *shape, const POLYVERTEX *corners);
void warpshapetrans(const SHAPEHEADER *shape, const POLYVERTEX *corners);
// The corners taken from points by four indices.
void warpshapeindexed(const SHAPEHEADER *shape, const POLYVERTEX *points, const int *indices);
void warpshapeindexedtrans(const SHAPEHEADER *shape, const POLYVERTEX *points, const int *indices);

// (a x 65536) / b from a quotient and the remainder's division; a when b is 0.
int32_t fixdiv(int32_t a, int32_t b);
