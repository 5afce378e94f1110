// Colour remap tables for darkened or brightened 8-bit pictures, the masks that choose
// which palette entries are remapped and which may be chosen, the screen grab to a Targa
// (TGA) picture file, and the arc cosine.
#pragma once

#include <array>
#include <cstdint>

// 1: makeremaptable remaps the entry (all 1 at start). The usable flags, which restrict
// the entries makeremaptable and nearestcolour may choose, are paletteusable (palette.h).
extern std::array<uint8_t, 256> paletteremappable;

// For every remappable index i, out[i] becomes the usable entry nearest (weighted 2 x red,
// 3 x green, 1 x blue squared differences; the first of equals) to palette entry i scaled
// by the 16.16 factor; other entries of out keep their values. The palette holds 256 red,
// green, blue triples of 6-bit levels. Returns out.
uint8_t *makeremaptable(int32_t factor, const uint8_t *palette, uint8_t *out);
// Copies each table given (256 bytes): the remappable flags, the usable flags.
void setcolourmasks(const uint8_t *remappable, const uint8_t *usable);

// The current window's clip area as a TGA picture: colour-mapped with a 24-bit map for an
// 8-bit window, true colour otherwise (16-bit pixels written as 5:5:5), first row at the
// top. The bytes saved (non-zero) on success; 0 when there is no window, the buffer cannot
// be allocated or the file cannot be written.
int32_t grabscreen(const char *name);
// The size grabscreen writes for a width x height area at that depth.
int32_t grabsize(int width, int height, int bpp);

// Arc cosine in radians; arguments outside -1..1 count as -1 or 1.
float arccos(float x);
