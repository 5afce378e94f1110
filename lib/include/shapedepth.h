// Shape type codes and their depths, the depth-to-type mapping of windows, and the bytes a
// row of pixels takes.
#pragma once

#include <cstdint>

struct SHAPEHEADER;

// Bits per pixel of a picture, from the low 7 bits of its first byte (0 for unknown codes).
int shapebitdepth(const void *picture);
// The same for a type code.
int shapetypedepth(int type);
// The shape type of a window depth (1, 4, 8, 15, 16, 24, 32); 0 for any other depth.
int depthtotype(int depth);
// Bytes a row of the shape's pixels takes: whole bytes of width x storage bits (15 counted
// as 16), 16-bit multiples for the padded types 0x40-0x4F, exactly width for type 0x7B.
// A packed shape is reported and answers 0, as does a type of depth 0.
int32_t shaperowbytes(const SHAPEHEADER *shape);
// The row bytes of a type and width (no report; packed types answer 0).
int32_t shapetyperowbytes(int type, int width);
