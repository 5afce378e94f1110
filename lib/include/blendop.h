// Bilinear blend operations: the weighted sum of the 2 x 2 texels around a sample point,
// with the weights quantised to eighths in each direction (64 cases). Each operation works
// on whole 0xAARRGGBB words with shifts and masks, every channel on its own, each weighted
// term truncated on its own; the weights of a case sum to one, so no channel carries into
// the next. Used by the filtered spans of the polygon rasteriser and the filtered
// quadrilateral.
#pragma once

#include <array>
#include <cstdint>

// The index of the operation for a sample at 16.16 texture coordinates (u, v): the top
// three bits of each fraction, u's first.
inline int blendopindex(uint32_t u, uint32_t v) { return int((u >> 13 & 7) + 8 * (v >> 13 & 7)); }

// 32-bit texels: t00 is the sample's texel (its value and its address), t01 the word after
// it, t10 one pitch (bytes) below, t11 the word after t10. A neighbour whose weight is 0 is
// not read.
using BLENDOP = uint32_t (*)(uint32_t t00, const uint8_t *at, int32_t pitch);
// 8-bit palette-indexed texels: t00 already looked up in the palette (256 ARGB entries), at
// the address of its index byte; t01 the byte after it, t10 one pitch below, t11 after that.
using BLENDOPINDEXED = uint32_t (*)(uint32_t t00, const uint8_t *at, int32_t pitch,
                                    const uint32_t *palette);

extern const std::array<BLENDOP, 64> blendops;
extern const std::array<BLENDOPINDEXED, 64> blendopsindexed;

// The weights in eighths of t00, t01, t10 and t11 for each index.
extern const std::array<std::array<uint8_t, 4>, 64> blendweights;
