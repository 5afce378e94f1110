// The chalk's colours and wear, the infield arc's corners and the sky cone's arithmetic.
#include "fixmath.h"
#include "mem.h"
#include "r3dchalk.h"
#include "r3dlayers.h"
#include "r3dsky.h"
#include "r3dstadart.h"
#include "r3dview.h"

#include <gtest/gtest.h>

namespace {

TEST(Chalk, ColoursAndAlphaAtTheStartAndTheEndOfAGame) {
    R3D_chalkFadeColour = 0xa87040;
    for (int q = 0; q < R3D_MARKINGQUADS; q++) {
        uint32_t c[4];
        R3D_MarkingColours(q, 0, c);
        for (uint32_t k : c) EXPECT_EQ(k, q < 2 ? 0xF0F0F0u : 0xC8C8C8u) << q;
    }
    EXPECT_EQ(R3D_MarkingAlpha(0), 255u);
    EXPECT_EQ(R3D_MarkingAlpha(65536), 51u);

    // At p = 1 the batter's-box strips blend toward the dirt by 0.8 and 0.9.
    const uint32_t p8 = R3D_BlendToward(0xC8C8C8, 0xCCCC), p9 = R3D_BlendToward(0xC8C8C8, 0xE666);
    // Per channel c - [(c - t) x f]: red 200 - [32 x 0.8] = 174, green 200 - [88 x 0.8] = 130.
    EXPECT_EQ(p8, 0xAE825Bu);
    EXPECT_EQ(p9, 0xAB794Eu);
    struct Case {
        int quad;
        uint32_t first, second; // corners 0 and 3, corners 1 and 2
    } cases[] = {{2, p8, p9}, {9, p8, p9},         {3, p9, p8},       {10, p9, p8},
                 {4, p8, 0xC8C8C8}, {11, p8, 0xC8C8C8}, {8, 0xC8C8C8, p8}, {15, 0xC8C8C8, p8},
                 {5, 0xC8C8C8, 0xC8C8C8}, {0, 0xF0F0F0, 0xF0F0F0}, {20, 0xC8C8C8, 0xC8C8C8}};
    for (const Case &k : cases) {
        uint32_t c[4];
        R3D_MarkingColours(k.quad, 65536, c);
        EXPECT_EQ(c[0], k.first) << k.quad;
        EXPECT_EQ(c[3], k.first) << k.quad;
        EXPECT_EQ(c[1], k.second) << k.quad;
        EXPECT_EQ(c[2], k.second) << k.quad;
    }
    // The blend keeps to 8 bits a channel and leaves the alpha byte 0.
    EXPECT_EQ(R3D_BlendToward(0xffffffff, 0) >> 24, 0u);
}

TEST(Chalk, TheInfieldArcsCornersFollowTheirFormula) {
    if (!ramheapexists()) initram();
    R3D_BuildInfieldArc();
    ASSERT_NE(R3D_infieldArc, nullptr);
    auto product = [](int32_t r, int32_t f) { return int32_t((int64_t(r) * f + 32768) >> 16); };
    for (int k : {0, 12, 25}) {
        const int32_t a0 = 25900 * k / 26 - 4758, a1 = 25900 * (k + 1) / 26 - 4758;
        const int32_t r[4] = {6067, 6093, 6093, 6067}, a[4] = {a0, a0, a1, a1};
        for (int c = 0; c < 4; c++) {
            const int32_t angle = a[c] & 0xffff;
            EXPECT_EQ(R3D_infieldArc[k][3 * c], float(-2688 - product(r[c], fixsin(angle))));
            EXPECT_EQ(R3D_infieldArc[k][3 * c + 1], 0.0f);
            EXPECT_EQ(R3D_infieldArc[k][3 * c + 2], float(2688 + product(r[c], fixcos(angle))));
        }
    }
    // The arc runs from the first-base line round to the third-base line.
    EXPECT_NEAR(R3D_infieldArc[0][0], 0.0f, 30.0f);
    EXPECT_NEAR(R3D_infieldArc[25][11], 0.0f, 30.0f);
    R3D_FreeInfieldArc();
    EXPECT_EQ(R3D_infieldArc, nullptr);
}

TEST(Sky, DriftHorizonAndTiles) {
    R3D_ResetSky();
    R3D_DriftSky(10, 0, 1000, 0x50000, 0); // a clear night never drifts
    EXPECT_EQ(R3D_sky.u, 0);
    EXPECT_EQ(R3D_sky.v, 0);
    R3D_DriftSky(10, 2, 0, 0x50000, 0x4000);
    EXPECT_NE(R3D_sky.u, 0);
    for (int i = 0; i < 10000; i++) R3D_DriftSky(50, 3, 0x6000, 0x7fff0, 123);
    EXPECT_GE(R3D_sky.v, 0);
    EXPECT_LT(R3D_sky.v, 7372800);
    EXPECT_EQ(R3D_sky.u & ~0xffffff, 0);

    // Level: the horizon in the middle; far above or below, the screen's edge.
    EXPECT_EQ(R3D_SkyHorizonRow(0, 400.0f, 480), 240);
    EXPECT_EQ(R3D_SkyHorizonRow(0x4000, 400.0f, 480), 480);
    EXPECT_EQ(R3D_SkyHorizonRow(0xC000, 400.0f, 480), 0);

    R3D_ResetSky();
    VIEW_Point p[R3D_SKYPOINTS];
    R3D_SkyPoints(p);
    EXPECT_EQ(p[0].x, 48000.0f); // column 0 at angle 0, ring 0
    EXPECT_EQ(p[6].y, 21600.0f); // ring 6 rises by half of the fall in radius
    EXPECT_EQ(p[7 * 8].z, -48000.0f);
    // Bands alternate two pictures a column and move on two a band.
    EXPECT_EQ(R3D_SkyTile(0, 0), 0);
    EXPECT_EQ(R3D_SkyTile(1, 0), 1);
    EXPECT_EQ(R3D_SkyTile(0, 1), 3);
    EXPECT_EQ(R3D_SkyTile(1, 1), 2);
}

} // namespace
