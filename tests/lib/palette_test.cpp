// Palettes: the inverse table against a search of every cell, nearest colours and the
// usable entries, conversion to each window depth, the palette formats, fading.
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>

namespace {

// Checks the palette code against brute-force searches and worked values: a 32768-cell table from
// 15-bit colours to palette indices, nearest colours, pixel conversion, palette formats and
// fading. The code under test works on globals, namely libpalette, paletteusable and
// currentwindow, so the fixture clears the window description and puts the usable flags back after
// each test. Tables handed back by the builders are memory blocks that the test releases itself,
// while the one from makeinversepalette is left to TearDown.
class Palette : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        // With reports off, a range error gives a return value that can be checked; the fade test
        // turns them on to see the process end.
        fatalreports.store(0);
        savedusable = paletteusable;
        std::memset(&currentwindow, 0, sizeof currentwindow);
    }
    void TearDown() override {
        freeinversepalette();
        paletteusable = savedusable;
    }
    std::array<uint8_t, 256> savedusable{};
};

int dist(uint32_t a, int r, int g, int b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - r,
              dg = static_cast<int>((a >> 8) & 0xFF) - g, db = static_cast<int>(a & 0xFF) - b;
    // The squared distance is enough for comparing and stays exact in integers; at most it is 3 *
    // 255 * 255 = 195075. The alpha byte takes no part.
    return dr * dr + dg * dg + db * db;
}

// Every cell's entry is as near to the cell centre as the nearest usable entry.
void expectexact(const uint8_t *table, const uint32_t *colours, const uint8_t *usable) {
    int wrong = 0;
    for (int cell = 0; cell < 32768; cell++) {
        // A cell number holds five bits each of red, green and blue, from the top down. The centre
        // lies 4 into its 8-wide step, so index 31 stands for 252.
        const int r = ((cell >> 10) & 31) * 8 + 4, g = ((cell >> 5) & 31) * 8 + 4,
                  b = (cell & 31) * 8 + 4;
        int best = INT32_MAX;
        for (int i = 0; i < 256; i++)
            if (usable[i]) best = std::min(best, dist(colours[i], r, g, b));
        const int got = table[cell];
        // Distances are compared, not indices, because duplicate or equally near colours allow
        // several right answers.
        if (!usable[got] || dist(colours[got], r, g, b) != best) wrong++;
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Palette, InverseTableIsExactForEveryCell) {
    std::array<uint32_t, 256> colours{};
    // The default palette: duplicates, greys and ramps.
    for (int i = 0; i < 256; i++)
        colours[static_cast<size_t>(i)] = 0xFF000000u | (uint32_t{defaultpalette[i * 3]} << 16) |
                                          (uint32_t{defaultpalette[i * 3 + 1]} << 8) |
                                          defaultpalette[i * 3 + 2];
    uint8_t *table = buildinversetable(colours.data());
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(memblockname(table), "inversetbl");
    expectexact(table, colours.data(), paletteusable.data());
    releasememadr(table);

    // Random palettes, clustered ones and sparse usable sets.
    std::mt19937 rng(1234);
    for (int round = 0; round < 6; round++) {
        SCOPED_TRACE(round);
        // Rounds 0 and 1 spread over the full range, 2 and 3 crowd each channel into 24 levels,
        // and 4 and 5 leave about one entry in 16 usable.
        const int spread = round < 2 ? 256 : round < 4 ? 24 : 256;
        const int base = static_cast<int>(rng() % 200);
        for (uint32_t &c : colours) {
            const auto pick = [&] {
                return static_cast<uint32_t>((base + static_cast<int>(rng() % spread)) & 0xFF);
            };
            c = (pick() << 16) | (pick() << 8) | pick();
        }
        std::array<uint8_t, 256> usable{};
        for (size_t i = 0; i < 256; i++) usable[i] = round >= 4 ? (rng() % 16 == 0) : 1;
        // At least one entry must be usable, or the search would find no best distance and every
        // cell would count as wrong.
        usable[static_cast<size_t>(rng() % 256)] = 1;
        // The colours are passed in but the usable flags are read from the global, so it is set
        // before the build.
        paletteusable = usable;
        table = buildinversetable(colours.data());
        ASSERT_NE(table, nullptr);
        expectexact(table, colours.data(), usable.data());
        releasememadr(table);
    }
}

TEST_F(Palette, NearestColourHonoursTheUsableEntries) {
    setpalettergb(0, 256, defaultpalette.data());
    // 254 and 255 are never picked, not even for their own colours.
    EXPECT_NE(nearestcolour(libpalette[254]), 254);
    EXPECT_NE(nearestcolour(0xFFFFFFFF), 255);
    EXPECT_EQ(nearestcolour(0xFF0000A8), 1);
    EXPECT_EQ(nearestcolour(0xFFFCFCFC), 15); // 15 and 16 are alike: the lower index wins
    // Only one usable entry, far from the colour asked for: it is still the answer.
    paletteusable.fill(0);
    paletteusable[5] = 1;
    libpalette[5] = 0xFFFFFFFF;
    EXPECT_EQ(nearestcolour(0xFF000000), 5);
    // With nothing usable the answer is index 0.
    paletteusable.fill(0);
    EXPECT_EQ(nearestcolour(0xFF123456), 0);
}

TEST_F(Palette, ArgbToColourByDepth) {
    setpalettergb(0, 256, defaultpalette.data());
    // At 15 bits any non-zero argb sets bit 15: 0x00000008 gives 0x8001 although its alpha is 0.
    // At 16 bits alpha is dropped, and a depth of 20 answers 0.
    struct Case {
        int bpp;
        uint32_t argb, pixel;
    };
    // clang-format off
    const Case cases[] = {
        {15, 0x00000000, 0x0000}, {15, 0x00000008, 0x8001}, {15, 0xFF000000, 0x8000}, {15, 0xFFFFFFFF, 0xFFFF},
        {16, 0xFFFFFFFF, 0xFFFF}, {16, 0x00FF0000, 0xF800}, {16, 0x0000FF00, 0x07E0}, {16, 0x000000FF, 0x001F},
        {24, 0x12345678, 0x12345678}, {32, 0x12345678, 0x12345678}, {20, 0xFFFFFFFF, 0},
        {8, 0xFF0000A8, 1},       {4, 0xFF00A800, 2},
    };
    // clang-format on
    for (bool table : {false, true}) {
        // The first pass runs without an inverse table and the second with one; the same pixels
        // are expected, so the 8-bit and 4-bit answers must not depend on it.
        if (table) {
            ASSERT_EQ(makeinversepalette(), 1);
        }
        for (const Case &c : cases) {
            SCOPED_TRACE(c.bpp);
            currentwindow.bpp = static_cast<uint8_t>(c.bpp);
            EXPECT_EQ(argbtocolour(c.argb), c.pixel);
        }
    }
}

TEST_F(Palette, FormatsInAndOut) {
    // VGA channels have six bits and widen by repeating their top bits: 32 becomes 128 + 2 = 130,
    // and reading back gives 32 again.
    const uint8_t vga[6] = {63, 32, 0, 1, 2, 3};
    vgapalette(10, 2, vga);
    EXPECT_EQ(libpalette[10], 0xFFFF8200u); // 63 -> 255, 32 -> 130
    EXPECT_EQ(libpalette[11], 0xFF04080Cu);
    uint8_t six[6] = {};
    getvgapalette(10, 2, six);
    EXPECT_EQ(std::vector<uint8_t>(six, six + 6), (std::vector<uint8_t>{63, 32, 0, 1, 2, 3}));
    // Alpha is stored as given, here 0x80, but is left out when the entries are read as RGB
    // triples.
    const uint32_t argb[2] = {0x80112233, 0x00445566};
    setpalette(20, 2, argb);
    uint8_t rgb[6] = {};
    getpalettergb(20, 2, rgb);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6),
              (std::vector<uint8_t>{0x11, 0x22, 0x33, 0x44, 0x55, 0x66}));
    uint32_t out[2] = {};
    getpalette(20, 2, out);
    EXPECT_EQ(out[0], 0x80112233u);
    // A range past the end changes nothing.
    setpalette(255, 2, argb);
    EXPECT_NE(libpalette[255], argb[0]);
    // Colour tables of 24-bit and 16-bit entries.
    const uint8_t clut24[6] = {0, 0, 0, 0xFF, 0xFF, 0xFF};
    // The cells of this table hold positions in the two-colour list passed in, not libpalette
    // indices.
    uint8_t *t = inversefromclut24(clut24, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[0x7FFF], 1);
    EXPECT_EQ(t[0], 0);
    releasememadr(t);
    const uint16_t clut16[2] = {0xF800, 0x001F};
    t = inversefromclut16(clut16, 2);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[31 << 10], 0);
    EXPECT_EQ(t[31], 1);
    EXPECT_EQ(t[0x7FFF], 0); // as near to both: the lower index
    releasememadr(t);
}

TEST_F(Palette, FadeScalesEveryChannel) {
    // Alpha is scaled like the colour channels. 255 * 128 / 255 is 128, or 0x80, where a plain
    // shift by 8 would give 127.
    EXPECT_EQ(fadeargb(0xFFFFFFFF, 128), 0x80808080u);
    EXPECT_EQ(fadeargb(0xFFFFFFFF, 0), 0u);
    EXPECT_EQ(fadeargb(0x12345678, 255), 0x12345678u);
    // Factors outside 0 to 255 answer 0 while reports are off.
    EXPECT_EQ(fadeargb(0x12345678, 256), 0u);
    EXPECT_EQ(fadeargb(0x12345678, -1), 0u);
    fatalreports.store(1);
    // The call runs in a child process, so the fatal report ends only that child.
    EXPECT_DEATH(fadeargb(0x12345678, 300), "fadeargb - RANGE ERROR FOR ALPHA 300");
    fatalreports.store(0);
}

} // namespace
