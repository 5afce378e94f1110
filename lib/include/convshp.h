// Shape depth conversion: the conversion graph between the convertible shape types, one
// row converter per step, the palettes prepared for palette-indexed sources, and whole
// converted copies of shapes.
#pragma once

#include "shape.h"

#include <cstdint>

// The small number of each convertible type (-1 for the others).
enum : int {
    CONV_4BIT,  // 0x7A, 0x40
    CONV_8BIT,  // 0x7B, 0x41
    CONV_15BIT, // 0x7E
    CONV_16BIT, // 0x78
    CONV_24BIT, // 0x7F, 0x43
    CONV_32BIT, // 0x7D
    CONV_4444,  // 0x6D
    CONV_15BGR, // 0x42
    CONV_TYPES,
};
int shapetypeindex(int type);
// The type of the next step from one type index to another.
extern const uint8_t convroute[CONV_TYPES][CONV_TYPES];
// The converter of each step (source index, step's index): keeping transparency, opaque.
extern const ROWOP convkeep[CONV_TYPES][CONV_TYPES];
extern const ROWOP convopaque[CONV_TYPES][CONV_TYPES];

// The prepared palettes of 4- and 8-bit sources: 256 ARGB entries (by default the palette
// copy) and 256 16-bit entries in the form of the step (15-bit, 16-bit or 4:4:4:4).
extern const uint32_t *convpalette32;
extern uint16_t convpalette16[256];

// The pixel rules one colour at a time.
uint16_t argbto16keep(uint32_t argb);   // alpha < 0x40: 0; else 5:6:5, 0 becoming 1
uint16_t argbto16opaque(uint32_t argb); // 5:6:5 of the top bits
uint16_t argbto15keep(uint32_t argb);   // alpha < 0x40: 0; else 0x8000 | 5:5:5
uint16_t argbto15opaque(uint32_t argb); // 0: 0; else 0x8000 | 5:5:5
uint16_t argbto4444(uint32_t argb);
uint32_t rgb15toargb(uint16_t p); // 0: 0; else opaque, channels shifted left 3
uint32_t rgb16toargb(uint16_t p);
uint32_t argb4444toargb(uint16_t p); // each channel c becomes 17c
uint16_t rgb15to16(uint16_t p);
uint16_t rgb16to15(uint16_t p);
uint16_t swap15(uint16_t p); // red and blue exchanged
uint16_t rgb16to4444(uint16_t p);
// The 16 -> 8 rule: the inverse palette when there is one, else the nearest colour.
uint8_t rgb16toindex(uint16_t p);

// A new converted copy of the shape (heap block "%dto%d", owned by the caller), the source
// unchanged. keep: keep transparency. reserved is always 0. Null after a report for a type
// that cannot be converted, a route that does not reach the target or a size that does not
// fit a block.
SHAPEHEADER *convertshapedepth(const SHAPEHEADER *shape, int target, int reserved, int keep);
SHAPEHEADER *convertshape(const SHAPEHEADER *shape, int target);
SHAPEHEADER *convertshapetodepth(const SHAPEHEADER *shape, int depth);
// The converter of a one-step route with its palettes prepared; null when the route takes
// more than one step.
ROWOP getrowconverter(const SHAPEHEADER *shape, int target, int keep);
