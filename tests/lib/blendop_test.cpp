// The bilinear blend operations: the weighted cases the filtered drawers rely on, and the
// palette-indexed family against the direct one.
#include "blendop.h"
#include "pixelio.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 2 x 2 cell of 32-bit texels laid out with a pitch of 8 bytes.
uint32_t filter(int index, uint32_t t00, uint32_t t01, uint32_t t10, uint32_t t11) {
    const uint32_t cell[4] = {t00, t01, t10, t11};
    return blendops[size_t(index)](t00, reinterpret_cast<const uint8_t *>(cell), 8);
}

} // namespace

TEST(BlendOps, WeightedCases) {
    struct Case {
        const char *what;
        int index;
        uint32_t t00, t01, t10, t11, want;
    } cases[] = {
        {"index 0 is t00", 0, 0x80402010, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0x80402010},
        {"index 4 halves t00 and t01", 4, 0xFF00FF10, 0xFF0000FF, 0x12345678, 0x9ABCDEF0,
         0xFE007F87},
        {"index 4: two 255s give 254", 4, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0xFEFEFEFE},
        {"index 63 ignores t00", 63, 0xFFFFFFFF, 0x80808080, 0x40404040, 0x08080808, 0x1E1E1E1E},
        {"index 9 truncates every term", 9, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF,
         0xFCFCFCFC},
        {"index 36 averages the four", 36, 0x40000000, 0x00400000, 0x00004000, 0x00000040,
         0x10101010},
    };
    for (const Case &c : cases)
        EXPECT_EQ(filter(c.index, c.t00, c.t01, c.t10, c.t11), c.want) << c.what;
    // Index 63: t01 and t10 an eighth each, t11 three quarters: 16 + 8 + (4 + 2) = 30.
    EXPECT_EQ(blendweights[63], (std::array<uint8_t, 4>{0, 1, 1, 6}));
    EXPECT_EQ(blendopindex(0x5A000u, 0x3E000u), 5 + 8 * 7);
}

TEST(BlendOps, EveryCaseSumsToOneAndLeavesAFlatColourAlmostAlone) {
    for (int i = 0; i < 64; i++) {
        const auto &w = blendweights[size_t(i)];
        EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 8) << i;
        // Truncated terms only lose: a flat cell never grows and never carries.
        const uint32_t flat = filter(i, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
        for (int shift = 0; shift < 32; shift += 8) EXPECT_GE(flat >> shift & 255, 0xF8u) << i;
        EXPECT_EQ(filter(i, 0, 0, 0, 0), 0u) << i;
    }
}

TEST(BlendOps, IndexedTexelsGiveTheDirectResult) {
    uint32_t palette[256];
    uint32_t seed = 99;
    for (uint32_t &p : palette) p = seed = seed * 1664525u + 1013904223u;
    // An 8-bit cell of indices 1, 2, 3, 4 with a row pitch of 5 bytes.
    const uint8_t indices[10] = {1, 2, 0, 0, 0, 3, 4, 0, 0, 0};
    for (int i = 0; i < 64; i++) {
        const uint32_t direct = filter(i, palette[1], palette[2], palette[3], palette[4]);
        EXPECT_EQ(blendopsindexed[size_t(i)](palette[1], indices, 5, palette), direct) << i;
    }
}
