// The reverb: line lengths per rate, the first sample of an impulse through the four
// stages, the refused rates, and silence before initialisation.
#include "sndmix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(Reverb, LineLengthsPerRate) {
    const struct {
        int32_t rate, lines[4];
    } cases[] = {{8000, {809, 563, 397, 277}},
                 {11025, {1103, 773, 541, 379}},
                 {16000, {1601, 1123, 787, 557}},
                 {22050, {2207, 1543, 1087, 757}}};
    for (const auto &c : cases) {
        ASSERT_EQ(iSNDfxinitreverb(c.rate), 0);
        for (int i = 0; i < 4; i++) EXPECT_EQ(iSNDfxlinelength(i), c.lines[i]) << c.rate;
    }
    EXPECT_EQ(iSNDnextprime(1, 1.0f), 2);
    EXPECT_EQ(iSNDnextprime(2205, 1.0f), 2207);
    EXPECT_EQ(iSNDnextprime(2207, 1.0f), 2207);
}

TEST(Reverb, ImpulseThroughTheStages) {
    iSNDfxresetreverb();
    ASSERT_EQ(iSNDfxinitreverb(22050), 0);
    std::vector<float> x(22050, 0.0f);
    x[0] = 1.0f;
    iSNDfxreverb(static_cast<int32_t>(x.size()), x.data());
    EXPECT_FLOAT_EQ(x[0], 0.005625f);
    // The tail is diffuse and decays: no sample grows without bound, the last tenth is far
    // quieter than the first.
    double early = 0, late = 0;
    for (size_t i = 0; i < 2205; i++) early += x[i] * x[i];
    for (size_t i = x.size() - 2205; i < x.size(); i++) late += x[i] * x[i];
    EXPECT_GT(early, 0.0);
    EXPECT_LT(late, early * 0.01);
}

TEST(Reverb, SilentUntilInitialised) {
    iSNDfxresetreverb();
    std::vector<float> x(64, 1000.0f);
    iSNDfxreverb(64, x.data());
    for (float v : x) ASSERT_EQ(v, 0.0f);
}

TEST(ReverbDeathTest, RatesAbove22050AreRefused) {
    for (int32_t rate : {32000, 44100})
        EXPECT_EXIT(iSNDfxinitreverb(rate), testing::ExitedWithCode(1),
                    "RATES HIGHER THAN 22050 NOT SUPPORTED YET");
}

} // namespace
