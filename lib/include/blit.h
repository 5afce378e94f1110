// The blit engine: movdfl draws a shape into currentwindow through a ROWOPS record (one
// row operation per window depth), converting the shape to the type the operations take,
// clipping it to the window's clip rectangle and calling the operation once per visible row
// (or once for the whole block when rows are contiguous). Also alpha drawing, the block
// copies of the opaque copy records and the 8-to-16-bit colour-table row operation.
#pragma once

#include "shape.h"

#include <cstddef>
#include <cstdint>

// Bytes of the row buffer a converted row passes through; a shape whose visible rows
// convert to more is converted whole instead.
constexpr int MOVDFL_ROWBUFFER = 5120;
// Pixels drawn into a video window between two relocks of its surface.
constexpr int MOVDFL_RELOCKPIXELS = 40000;

// Draws the shape with its top-left pixel at (x, y) of currentwindow.
void movdfl(const SHAPEHEADER *shape, int x, int y, const ROWOPS *rowops);
// The index of a window depth in ROWOPS::ops (4, 8, 15, 16, 24, 32), -1 for the others.
int rowopsindex(int depth);

// Alpha drawing by the shape's per-pixel alpha (32-bit sources premultiplied).
void putshapeblend(const SHAPEHEADER *shape, int x, int y);
void putshapeblendpos(const SHAPEHEADER *shape);
void putshapeblendcentre(const SHAPEHEADER *shape, int x, int y);
extern ROWOPS blendrowops;

// The transparent 8-bit-to-16-bit row operation over clut16rowtable (256 entries whose low
// 16 bits are the colours): source 255 leaves the pixel alone.
void clut16row(const void *source, void *destination, int count);
extern const uint32_t *clut16rowtable;

// Exact byte copies of non-overlapping memory (destination, source, bytes): 32-bit moves,
// 64-bit moves, 64-bit moves through double values, 64-bit vector moves.
void blockcopy(void *destination, const void *source, size_t count);
void blockcopyfpu(void *destination, const void *source, size_t count);
void blockcopyfpu2(void *destination, const void *source, size_t count);
void blockcopymmx(void *destination, const void *source, size_t count);
// The same with source first, as 8-bit row operations (a row of count bytes).
void blockcopyrow(const void *source, void *destination, int count);
void blockcopyfpurow(const void *source, void *destination, int count);
void blockcopyfpu2row(const void *source, void *destination, int count);
void blockcopymmxrow(const void *source, void *destination, int count);
