// The 64 bilinear blend operations over 32-bit and palette-indexed texels.
#include "blendop.h"

#include "pixelio.h"

#include <utility>

namespace {

// clang-format off
// t00 t01 t10 t11 in eighths, by fu + 8 x fv. Not the exact bilinear product everywhere:
// several cells share one operation.
constexpr std::array<std::array<uint8_t, 4>, 64> WEIGHTS = {{
    {8,0,0,0}, {7,1,0,0}, {6,2,0,0}, {5,3,0,0}, {4,4,0,0}, {3,5,0,0}, {2,6,0,0}, {1,7,0,0},
    {7,0,1,0}, {6,1,1,0}, {5,2,1,0}, {4,3,1,0}, {4,4,0,0}, {3,4,0,1}, {2,5,0,1}, {1,6,0,1},
    {6,0,2,0}, {5,1,2,0}, {4,2,2,0}, {4,2,1,1}, {3,3,1,1}, {2,4,1,1}, {2,4,0,2}, {1,5,0,2},
    {5,0,3,0}, {4,1,3,0}, {4,1,2,1}, {3,2,2,1}, {2,2,2,2}, {2,3,1,2}, {1,4,1,2}, {1,4,0,3},
    {4,0,4,0}, {4,0,4,0}, {3,1,3,1}, {2,2,2,2}, {2,2,2,2}, {2,2,2,2}, {1,3,1,3}, {0,4,0,4},
    {3,0,5,0}, {3,0,4,1}, {2,1,4,1}, {2,1,3,2}, {2,2,2,2}, {1,2,2,3}, {1,2,1,4}, {0,3,1,4},
    {2,0,6,0}, {2,0,5,1}, {2,0,4,2}, {1,1,4,2}, {1,1,3,3}, {1,1,2,4}, {0,2,2,4}, {0,2,1,5},
    {1,0,7,0}, {1,0,6,1}, {1,0,5,2}, {1,0,4,3}, {0,0,4,4}, {0,1,3,4}, {0,1,2,5}, {0,1,1,6},
}};
// clang-format on

constexpr uint32_t half(uint32_t c) { return c >> 1 & 0x7F7F7F7Fu; }
// The mask clears the bits that the shift brings down from the channel above, so the four bytes
// divide separately and round down: 0xFF becomes 0x3F.
constexpr uint32_t quarter(uint32_t c) { return c >> 2 & 0x3F3F3F3Fu; }
constexpr uint32_t eighth(uint32_t c) { return c >> 3 & 0x1F1F1F1Fu; }

// The term of one texel of weight W eighths, every channel at once.
template <int W> constexpr uint32_t term(uint32_t c) {
    // Weights 3, 5 and 6 add parts that are each rounded down, so three eighths of 255 is 63 + 31
    // = 94. Weight 7 subtracts instead; no byte borrows from its neighbour, because its eighth
    // never exceeds it.
    if constexpr (W == 0)
        return 0;
    else if constexpr (W == 1)
        return eighth(c);
    else if constexpr (W == 2)
        return quarter(c);
    else if constexpr (W == 3)
        return quarter(c) + eighth(c);
    else if constexpr (W == 4)
        return half(c);
    else if constexpr (W == 5)
        return half(c) + eighth(c);
    else if constexpr (W == 6)
        return half(c) + quarter(c);
    else if constexpr (W == 7)
        return c - eighth(c);
    else
        return c;
}

// The weights of a cell add up to 8, which keeps each channel's sum within 255 so that nothing
// carries into the next: 5 and 3 eighths of white give 158 + 94 = 252. A texel of weight 0 is
// never loaded, so cells with fu = 0 don't read to the right and cells with fv = 0 don't read the
// row below.
template <int I> uint32_t op(uint32_t t00, const uint8_t *at, int32_t pitch) {
    constexpr auto w = WEIGHTS[I];
    uint32_t sum = term<w[0]>(t00);
    if constexpr (w[1] != 0) sum += term<w[1]>(load32(at + 4));
    if constexpr (w[2] != 0) sum += term<w[2]>(load32(at + pitch));
    if constexpr (w[3] != 0) sum += term<w[3]>(load32(at + pitch + 4));
    return sum;
}

// Here t00 is already a colour while its neighbours are palette indices, one byte apart; pitch
// counts bytes in both versions.
template <int I>
uint32_t opindexed(uint32_t t00, const uint8_t *at, int32_t pitch, const uint32_t *palette) {
    constexpr auto w = WEIGHTS[I];
    uint32_t sum = term<w[0]>(t00);
    if constexpr (w[1] != 0) sum += term<w[1]>(palette[at[1]]);
    if constexpr (w[2] != 0) sum += term<w[2]>(palette[at[pitch]]);
    if constexpr (w[3] != 0) sum += term<w[3]>(palette[at[pitch + 1]]);
    return sum;
}

template <size_t... I> constexpr std::array<BLENDOP, 64> direct(std::index_sequence<I...>) {
    return {op<int(I)>...};
}
template <size_t... I> constexpr std::array<BLENDOPINDEXED, 64> indexed(std::index_sequence<I...>) {
    return {opindexed<int(I)>...};
}

} // namespace

const std::array<BLENDOP, 64> blendops = direct(std::make_index_sequence<64>());
const std::array<BLENDOPINDEXED, 64> blendopsindexed = indexed(std::make_index_sequence<64>());
const std::array<std::array<uint8_t, 4>, 64> blendweights = WEIGHTS;
