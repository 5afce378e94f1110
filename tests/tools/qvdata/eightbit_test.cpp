// The art reduced to a range of the game palette: the in-game range's thirty colours keep a
// text line's shading in steps beside many bright pictures that cover more texels, and a
// stretched line's weight buys it more of them; the pause menu's own colours are held as
// they are.
#include "r3dpalette.h"
#include "stadart8.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Thirty-two flat blocks of vivid colours, 24 x 24 each, and a 16 x 26 navy gradient.
std::vector<QVDATA_Picture> fixture() {
    std::vector<QVDATA_Picture> art;
    for (int k = 0; k < 32; k++) {
        QVDATA_Picture p;
        p.name = "b" + std::to_string(k);
        p.width = p.height = 24;
        const uint32_t c = 0xff000000u | uint32_t((k * 97) % 256) << 16 | uint32_t((k * 53 + 80) % 256) << 8 |
                           uint32_t((k * 151 + 40) % 256);
        p.argb.assign(24 * 24, c);
        art.push_back(p);
    }
    QVDATA_Picture line;
    line.name = "ov03";
    line.width = 16;
    line.height = 26;
    for (int row = 0; row < 26; row++)
        for (int col = 0; col < 16; col++) {
            const int t = row * 255 / 25;
            auto mix = [t](int a, int b) { return uint32_t((a * (255 - t) + b * t) / 255); };
            line.argb.push_back(0xff000000u | mix(0x2a, 0x0c) << 16 | mix(0x3a, 0x14) << 8 | mix(0x66, 0x30));
        }
    art.push_back(line);
    return art;
}

int steps(const QVDATA_Picture &p) {
    std::set<int> seen;
    for (int row = 0; row < p.height; row++) seen.insert(p.index[size_t(row * p.width)]);
    return int(seen.size());
}

TEST(EightBitArt, TheInGameRangeKeepsAGradientsSteps) {
    const std::vector<QVDATA_Picture> art = fixture();
    std::string why;
    // Most used first would give thirty blocks a colour each and leave the line none of its
    // own; chosen to cover them all, the line keeps a step of its own at least.
    const std::vector<QVDATA_Picture> plain = STADART_EightBit(art, R3D_RANGE_INGAME);
    ASSERT_TRUE(STADART_CheckEightBit(plain, why, R3D_RANGE_INGAME)) << why;
    EXPECT_GE(steps(plain.back()), 2);
    for (int row : {0, 12, 25}) {
        const uint32_t want = art.back().argb[size_t(row * 16)];
        const uint32_t got = plain.back().palette[plain.back().index[size_t(row * 16)]];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), 24) << row << " " << shift;
    }
    // The line counted for a panel's width: more steps still.
    std::vector<uint32_t> weights(art.size(), 1);
    weights.back() = 25;
    const std::vector<QVDATA_Picture> weighted = STADART_EightBit(art, R3D_RANGE_INGAME, weights);
    ASSERT_TRUE(STADART_CheckEightBit(weighted, why, R3D_RANGE_INGAME)) << why;
    EXPECT_GE(steps(weighted.back()), 4);
    EXPECT_GT(steps(weighted.back()), steps(plain.back()));
    // Every index inside the range, and the line's top darker-blue step above its bottom.
    const QVDATA_Picture &p = weighted.back();
    const uint32_t top = p.palette[p.index.front()], bottom = p.palette[p.index.back()];
    EXPECT_GT(top & 0xff, bottom & 0xff);
}

// The pause menu fills its rows and the help view's panel, and writes the help, in colours no
// picture need hold: the in-game range holds each of them exactly, so that the software
// renderer's nearest entry is the colour itself.
TEST(EightBitArt, TheInGameRangeHoldsThePauseMenusColours) {
    const std::vector<QVDATA_Picture> art = STADART_EightBit(fixture(), R3D_RANGE_INGAME);
    ASSERT_FALSE(art.empty());
    const R3D_PaletteRange &range = R3D_paletteRanges[R3D_RANGE_INGAME];
    const std::vector<uint32_t> &palette = art.front().palette;
    for (uint32_t colour : {R3D_MENUROWCOLOUR, R3D_HELPPANELCOLOUR, R3D_HELPTEXTCOLOUR}) {
        bool held = false;
        for (int e = range.first; e < range.first + range.count; e++)
            held = held || (palette[size_t(e)] & 0xffffffu) == (colour & 0xffffffu);
        EXPECT_TRUE(held) << std::hex << colour;
    }
}

} // namespace
