// Movie frames drawn in RGB: the colour matrix, the packing with its dither, the scaling
// types, clipping and the depths that are refused.
#include "drawfixture.h"
#include "maddec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using qvtest::DrawFixture;

class MadRgb : public DrawFixture {};

uint32_t word(int yl, int yr, int u, int v) {
    return uint32_t(v) | uint32_t(u) << 8 | uint32_t(yr) << 16 | uint32_t(yl) << 24;
}

TEST_F(MadRgb, ConverterFollowsTheBt601Matrix) {
    // Against the full-range matrix on the samples widened to 8 bits.
    for (int y = 0; y < 128; y += 9)
        for (int u = 0; u < 128; u += 7)
            for (int v = 0; v < 128; v += 11) {
                int rgb[3];
                madrgb(y, u, v, rgb);
                const double y8 = 2 * y + 1, cb = 2 * (u - 63.5), cr = 2 * (v - 63.5);
                const double want[3] = {y8 + 1.402 * cr, y8 - 0.344136 * cb - 0.714136 * cr,
                                        y8 + 1.772 * cb};
                for (int c = 0; c < 3; ++c)
                    ASSERT_NEAR(rgb[c], std::clamp(want[c], 0.0, 255.0), 2.0)
                        << y << "," << u << "," << v;
            }
    int grey[3];
    madrgb(64, 64, 64, grey); // just off neutral chroma: grey within the rounding
    EXPECT_NEAR(grey[0], 129, 2);
    EXPECT_NEAR(grey[1], 129, 2);
    EXPECT_NEAR(grey[2], 129, 2);
}

TEST_F(MadRgb, PairsPackRoundedThenTruncatedAtEachDepth) {
    // A grey whose 8-bit value is 2 * 50 + 1 + chroma 0 ... use a flat grey pair.
    const uint32_t frame[1] = {word(50, 50, 64, 64)};
    int rgb[3];
    madrgb(50, 64, 64, rgb);
    for (int depth : {15, 16}) {
        window(2, 1, depth);
        ASSERT_EQ(drawyuvframe(0, 0, frame, 2, 1, 0), 0);
        const int rs = depth == 16 ? 11 : 10;
        const int gl =
            depth == 16 ? std::min((rgb[1] + 2) >> 2, 63) : std::min((rgb[1] + 4) >> 3, 31);
        const int gt = depth == 16 ? rgb[1] >> 2 : rgb[1] >> 3;
        const uint32_t left = uint32_t(std::min((rgb[0] + 4) >> 3, 31) << rs | gl << 5 |
                                       std::min((rgb[2] + 4) >> 3, 31));
        const uint32_t right = uint32_t((rgb[0] >> 3) << rs | gt << 5 | rgb[2] >> 3);
        EXPECT_EQ(pixel(0, 0), left) << depth;
        EXPECT_EQ(pixel(1, 0), right) << depth;
    }
}

TEST_F(MadRgb, RefusedDepthsAndScalingsDrawNothing) {
    const uint32_t frame[2] = {word(100, 100, 30, 90), word(100, 100, 30, 90)};
    window(8, 4, 32, 0x5a);
    EXPECT_EQ(drawyuvframe(0, 0, frame, 4, 1, 0), -2);
    window(8, 4, 16, 0x5a);
    EXPECT_EQ(drawyuvframe(0, 0, frame, 4, 1, 4), -1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pixel(x, y), 0x5a5au);
}

TEST_F(MadRgb, ScalingTypesDoubleAverageAndInterpolate) {
    // Two source rows of two pairs each, luma rising to the right, darker below.
    const uint32_t frame[4] = {word(20, 40, 64, 64), word(60, 80, 64, 64), word(10, 30, 64, 64),
                               word(50, 70, 64, 64)};
    auto packed = [&](int y, int truncated) {
        int rgb[3];
        madrgb(y, 64, 64, rgb);
        const int r = truncated ? rgb[0] >> 3 : std::min((rgb[0] + 4) >> 3, 31);
        const int g = truncated ? rgb[1] >> 2 : std::min((rgb[1] + 2) >> 2, 63);
        const int b = truncated ? rgb[2] >> 3 : std::min((rgb[2] + 4) >> 3, 31);
        return uint32_t(r << 11 | g << 5 | b);
    };
    const uint16_t fill = 0x1234;
    auto fresh = [&] {
        window(8, 4, 16);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                std::memcpy(currentwindow.bitmap + currentwindow.rowtable[y] + 2 * x, &fill, 2);
    };
    // Type 0: one to one.
    fresh();
    ASSERT_EQ(drawyuvframe(0, 0, frame, 4, 2, 0), 0);
    EXPECT_EQ(pixel(0, 0), packed(20, 0));
    EXPECT_EQ(pixel(1, 0), packed(40, 1));
    EXPECT_EQ(pixel(3, 1), packed(70, 1));
    EXPECT_EQ(pixel(4, 0), fill);
    // Type 1: doubled across on rows 0 and 2, rows 1 and 3 untouched.
    fresh();
    ASSERT_EQ(drawyuvframe(0, 0, frame, 4, 2, 1), 0);
    const int row0[8] = {20, 20, 40, 40, 60, 60, 80, 80};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(pixel(x, 0), packed(row0[x], x & 1)) << x;
        EXPECT_EQ(pixel(x, 1), fill) << x;
    }
    EXPECT_EQ(pixel(6, 2), packed(50 + 20, 0));
    // Type 2: the row between is the average of its neighbours; the last repeats its row.
    fresh();
    ASSERT_EQ(drawyuvframe(0, 0, frame, 4, 2, 2), 0);
    EXPECT_EQ(pixel(0, 1), packed(15, 0));
    EXPECT_EQ(pixel(5, 1), packed(55, 1));
    EXPECT_EQ(pixel(0, 3), packed(10, 0));
    // Type 3: the second copy is the average of its neighbours across.
    fresh();
    ASSERT_EQ(drawyuvframe(0, 0, frame, 4, 2, 3), 0);
    const int row3[8] = {20, 30, 40, 50, 60, 70, 80, 80};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(x, 0), packed(row3[x], x & 1)) << x;
    EXPECT_EQ(pixel(1, 1), packed(25, 1)); // between 15 and 35
}

TEST_F(MadRgb, DrawingIsClippedToWholePairsAndRows) {
    const std::vector<uint32_t> frame(8, word(90, 90, 64, 64)); // 8 x 2
    WINDOW *w = window(8, 4, 16, 0x00);
    (void)w;
    currentwindow.minx = 3;
    currentwindow.maxx = 7;
    currentwindow.miny = 1;
    currentwindow.maxy = 2;
    ASSERT_EQ(drawyuvframe(1, 0, frame.data(), 8, 2, 0), 0); // x made even: drawn from 0
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool drawn = y == 1 && x >= 4 && x < 6; // only the pair (4, 5) fits
            EXPECT_EQ(pixel(x, y) != 0, drawn) << x << "," << y;
        }
    // Far outside: nothing, no fault.
    EXPECT_EQ(drawyuvframe(-400, -400, frame.data(), 8, 2, 3), 0);
    EXPECT_EQ(drawyuvframe(4000, 4000, frame.data(), 8, 2, 3), 0);
}

} // namespace
