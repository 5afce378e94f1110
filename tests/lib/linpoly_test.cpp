// Polygon rasterisation: the rows and columns a polygon covers, clipping, the one-row and
// inconsistent polygons, texture mapping at every depth and kind, the row-offset tables
// and spans wider than 1023 pixels.
#include "linpoly.h"

#include "draw.h"
#include "drawfixture.h"
#include "span.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qvtest;

using Pixels = std::set<std::pair<int, int>>;

class Polygons : public DrawFixture {
  protected:
    void TearDown() override {
        setblendtable(nullptr);
        DrawFixture::TearDown();
    }
    static Pixels setpixels() {
        Pixels out;
        for (int y = 0; y < currentwindow.height; y++)
            for (int x = 0; x < currentwindow.width; x++)
                if (pixel(x, y)) out.insert({x, y});
        return out;
    }
};

Pixels rect(int x, int y, int w, int h) {
    Pixels out;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) out.insert({i, j});
    return out;
}

// The pixels of the triangle whose rows 0..n-1 run from column 0 to n - 1 - row.
Pixels staircase(int n) {
    Pixels out;
    for (int y = 0; y < n; y++)
        for (int x = 0; x < n - y; x++) out.insert({x, y});
    return out;
}

} // namespace

TEST_F(Polygons, RowsAndColumnsCovered) {
    struct Case {
        const char *what;
        std::vector<POLYVERTEX> points;
        int result;
        Pixels want;
    } cases[] = {
        {"triangle", {{0, 0}, {10, 0}, {0, 10}}, 1, staircase(10)},
        {"the other winding", {{0, 10}, {10, 0}, {0, 0}}, 1, staircase(10)},
        {"tied top, first", {{2, 1}, {8, 1}, {8, 5}, {2, 5}}, 1, rect(2, 1, 6, 4)},
        {"tied top, wrapping", {{8, 1}, {8, 5}, {2, 5}, {2, 1}}, 1, rect(2, 1, 6, 4)},
        {"tied top, middle", {{2, 5}, {2, 1}, {8, 1}, {8, 5}}, 1, rect(2, 1, 6, 4)},
        {"one row", {{3, 3}, {7, 3}, {1, 3}, {5, 3}}, 1, rect(1, 3, 6, 1)},
        {"one point", {{3, 3}, {3, 3}, {3, 3}}, 1, {}},
        {"wholly left", {{-10, 0}, {-1, 0}, {-1, 5}}, 0, {}},
        {"wholly below", {{0, 16}, {5, 16}, {5, 20}}, 0, {}},
        {"clipped on two sides", {{-5, -5}, {20, -5}, {-5, 20}}, 1, staircase(15)},
        {"too few", {{0, 0}, {5, 5}}, 0, {}},
        {"far past every side",
         {{-2000000000, -2000000000},
          {2000000000, -2000000000},
          {2000000000, 2000000000},
          {-2000000000, 2000000000}},
         1,
         rect(0, 0, 16, 16)},
        {"not convex", {{0, 0}, {10, 0}, {10, 10}, {5, 3}, {0, 10}}, -1, rect(0, 0, 10, 10)},
    };
    for (const Case &c : cases) {
        window(16, 16, 8);
        EXPECT_EQ(fillpoly(1, int(c.points.size()), c.points.data(), 0, 0), c.result) << c.what;
        EXPECT_EQ(setpixels(), c.want) << c.what;
    }
    // The pointer form reaches the same polygon.
    window(16, 16, 8);
    const POLYVERTEX a{0, 0}, b{10, 0}, c{0, 10};
    const POLYVERTEX *list[3] = {&a, &b, &c};
    EXPECT_EQ(fillpolyptr(1, 3, list, 0, 0), 1);
    EXPECT_EQ(setpixels(), staircase(10));
    // A clip rectangle inside the window cuts the polygon to it.
    window(16, 16, 8);
    setcliprect(3, 2, 6, 12);
    const POLYVERTEX big[4] = {{-40, -40}, {60, -40}, {60, 60}, {-40, 60}};
    EXPECT_EQ(fillpoly(1, 4, big, 0, 0), 1);
    EXPECT_EQ(setpixels(), rect(3, 2, 3, 10));
}

TEST_F(Polygons, FillKindsByDepth) {
    const POLYVERTEX square[4] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    struct Case {
        int bpp, kind;
        uint32_t colour, before, after;
    } cases[] = {
        {8, 0, 7, 50, 7},
        {8, 1, 7, 50, 99}, // through the shade table
        {15, 0, 0x1234, 0x7FFF, 0x1234},
        {15, 1, 0, 0x7FFF, 0x3DEF},
        {16, 1, 0, 0xFFFF, 0x7BEF},
        {24, 0, 0x123456, 0, 0x123456},
        {24, 1, 0, 0xFFFFFF, 0xFFFFFF}, // no darkening at 24 bits
        {32, 1, 0, 0xFFFFFFFF, 0x7F7F7F7F},
        {8, 2, 7, 50, 50},
    };
    uint8_t shade[256];
    getshadetable(shade);
    uint8_t changed[256];
    std::copy(shade, shade + 256, changed);
    changed[50] = 99;
    setshadetable(changed);
    for (const Case &c : cases) {
        window(4, 1, c.bpp);
        fillrect(0, 0, 4, 1, c.before);
        fillpoly(c.colour, 4, square, 0, c.kind);
        EXPECT_EQ(pixels(), (std::vector<uint32_t>{c.after, c.after, c.before, c.before}))
            << c.bpp << " kind " << c.kind;
    }
    setshadetable(shade);
}

TEST_F(Polygons, TexturesMapAffinely) {
    // 4 x 4 texels of 1 + row x 4 + column.
    Bytes texels;
    for (int i = 0; i < 16; i++) texels.push_back(uint8_t(1 + i));
    const Bytes shape = makeshape(SHAPE_8BIT, 4, 4, texels);
    const POLYVERTEX screen[4] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
    const POLYVERTEX tex[4] = {{0, 0}, {4 << 16, 0}, {4 << 16, 4 << 16}, {0, 4 << 16}};
    window(8, 8, 8);
    EXPECT_EQ(polyshape(sh(shape), 4, tex, screen, 0, 0), 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            EXPECT_EQ(pixel(x, y), 1u + (y / 2) * 4 + x / 2) << x << "," << y;
    // quadshape puts the top-left texel at the first corner: turned a quarter, the first
    // corner at the top right.
    window(8, 8, 8);
    const POLYVERTEX turned[4] = {{8, 0}, {8, 8}, {0, 8}, {0, 0}};
    EXPECT_EQ(quadshape(sh(shape), turned, 0, 0), 1);
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++) // texel (i, j) lands at column 7 - 2j, row 2i
            EXPECT_EQ(pixel(7 - 2 * j, 2 * i + 1), 1u + j * 4 + i) << i << "," << j;
    // An 8-bit texture on a 16-bit window is converted through the palette (1 is red).
    window(8, 8, 16);
    EXPECT_EQ(polyshape(sh(shape), 4, tex, screen, 0, 0), 1);
    EXPECT_EQ(pixel(0, 0), 0xF800u);
}

TEST_F(Polygons, KindsAtEveryDepth) {
    // One row of four texels: a colour, the transparent value, the shadow index (8-bit) or
    // a colour, and a colour; drawn over a filled row.
    const POLYVERTEX row[3] = {{0, 0}, {4, 0}, {2, 0}};
    const POLYVERTEX tex[3] = {{0, 0}, {4 << 16, 0}, {2 << 16, 0}};
    static uint8_t xorrows[256][256];
    static const uint8_t *blend[256];
    for (int s = 0; s < 256; s++) {
        blend[s] = xorrows[s];
        for (int d = 0; d < 256; d++) xorrows[s][d] = uint8_t(s ^ d);
    }
    setblendtable(blend);
    uint8_t remap[256], shade[256];
    getremaptable(remap);
    getshadetable(shade);
    const uint8_t twenty = 20, ninetynine = 99;
    setremapentries(10, 1, &twenty);
    setshadeentries(50, 1, &ninetynine);
    struct Case {
        int bpp;
        Bytes texels;
        uint32_t fill;
        std::vector<std::vector<uint32_t>> want; // by kind 0..7
    } cases[] = {
        {8,
         bytes({10, 255, 254, 7}),
         50,
         {{10, 255, 254, 7},
          {10, 50, 254, 7},
          {10, 50, 99, 7},
          {10, 50, 254, 7},
          {20, 255, 254, 7},
          {20, 50, 254, 7},
          {20, 50, 99, 7},
          {0x0A ^ 50, 255 ^ 50, 254 ^ 50, 7 ^ 50}}},
        {16,
         le16({0x1234, 0, 0xFFFF, 1}),
         0x5555,
         {{0x1234, 0, 0xFFFF, 1},
          {0x1234, 0x5555, 0xFFFF, 1},
          {0x1234, 0x5555, 0xFFFF, 1},
          {0x1234, 0x5555, 0xFFFF, 1},
          {0x1234, 0, 0xFFFF, 1},
          {0x1234, 0x5555, 0xFFFF, 1},
          {0x1234, 0x5555, 0xFFFF, 1},
          {0x1234, 0x5555, 0xFFFF, 1}}},
        {15,
         le16({0x1234, 0, 0x7FFF, 1}),
         0x5555,
         {{0x1234, 0, 0x7FFF, 1},
          {0x1234, 0x5555, 0x7FFF, 1},
          {0x1234, 0x5555, 0x7FFF, 1},
          {0x1234, 0x5555, 0x7FFF, 1},
          {0x1234, 0, 0x7FFF, 1},
          {0x1234, 0x5555, 0x7FFF, 1},
          {0x1234, 0x5555, 0x7FFF, 1},
          {0x1234, 0x5555, 0x7FFF, 1}}},
        {24,
         bytes({0x56, 0x34, 0x12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 1, 0, 0}),
         0x555555,
         {{0x123456, 0, 0xFFFFFF, 1},
          {0x123456, 0x555555, 0xFFFFFF, 1},
          {0x123456, 0x555555, 0xFFFFFF, 1},
          {0x123456, 0x555555, 0xFFFFFF, 1},
          {0x123456, 0, 0xFFFFFF, 1},
          {0x123456, 0x555555, 0xFFFFFF, 1},
          {0x123456, 0x555555, 0xFFFFFF, 1},
          {0x123456, 0x555555, 0xFFFFFF, 1}}},
        {32,
         le32({0xFF123456, 0x00ABCDEF, 0xFFFFFFFF, 0xFF000001}),
         0x55555555,
         {{0xFF123456, 0x00ABCDEF, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x55555555, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x55555555, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x55555555, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x00ABCDEF, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x55555555, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x55555555, 0xFFFFFFFF, 0xFF000001},
          {0xFF123456, 0x55555555, 0xFFFFFFFF, 0xFF000001}}},
    };
    for (const Case &c : cases) {
        const Bytes shape = makeshape(uint8_t(windowtype(c.bpp)), 4, 1, c.texels);
        for (int kind = 0; kind < 8; kind++) {
            window(4, 1, c.bpp);
            fillrect(0, 0, 4, 1, c.fill);
            EXPECT_EQ(polyshape(sh(shape), 3, tex, row, 0, kind), 1);
            EXPECT_EQ(pixels(), c.want[size_t(kind)]) << c.bpp << " kind " << kind;
        }
    }
    setremaptable(remap);
    setshadetable(shade);
}

TEST_F(Polygons, RowOffsetTables) {
    linpoly();
    struct Case {
        int32_t pitch, height;
        int prebuilt; // the exponent of the prebuilt table used, -1 for one made on demand
    } cases[] = {{64, 256, 6}, {64, 257, -1}, {64, 300, -1}, {1, 4, 0}, {128, 512, 7},
                 {48, 10, -1}, {256, 10, -1}, {512, 3, -1},  {2, 9, -1}};
    for (const Case &c : cases) {
        const int32_t start = texturerowtable(c.pitch, c.height);
        if (c.prebuilt >= 0) {
            EXPECT_EQ(start, rowtablelist[c.prebuilt]) << c.pitch << "x" << c.height;
        } else {
            EXPECT_GE(start >> 16, ROWOFFSET_PREBUILT - 1) << c.pitch << "x" << c.height;
        }
        for (int32_t k = 0; k <= c.height; k++)
            ASSERT_EQ(rowoffsetspace[(start >> 16) + k], k * c.pitch) << c.pitch << "x" << c.height;
        EXPECT_EQ(rowoffsetspace[(start >> 16) - 1], 0);
    }
    EXPECT_EQ(rowtablelist[8], -1);
    EXPECT_EQ(rowtablelist[9], -1);
    // An on-demand table grows for a taller texture of the same pitch; past its room the
    // texture is refused.
    EXPECT_EQ(texturerowtable(48, 10), texturerowtable(48, 1000));
    EXPECT_EQ(rowoffsetspace[(texturerowtable(48, 1000) >> 16) + 1000], 48000);
    EXPECT_EQ(texturerowtable(48, ROWOFFSET_MAXROWS + 1), -1);

    // Rows past four pitches of a texture of pitch 64 are reached through its own table.
    Bytes texels(64 * 300);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(i / 64 % 250);
    const Bytes shape = makeshape(SHAPE_8BIT, 64, 300, texels);
    window(4, 20, 8);
    const POLYVERTEX screen[4] = {{0, 0}, {4, 0}, {4, 20}, {0, 20}};
    const POLYVERTEX tex[4] = {
        {0, 280 << 16}, {4 << 16, 280 << 16}, {4 << 16, 300 << 16}, {0, 300 << 16}};
    EXPECT_EQ(polyshape(sh(shape), 4, tex, screen, 0, 0), 1);
    for (int y = 0; y < 20; y++) EXPECT_EQ(pixel(3, y), uint32_t((280 + y) % 250)) << y;
}

TEST_F(Polygons, SpansWiderThan1023Pixels) {
    // A full row of a 1280-wide window: the reciprocal of the width is in the table.
    Bytes texels(1280);
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(1 + i % 200);
    const Bytes shape = makeshape(SHAPE_8BIT, 1280, 1, texels);
    window(1280, 2, 8);
    const POLYVERTEX screen[4] = {{0, 0}, {1280, 0}, {1280, 2}, {0, 2}};
    const POLYVERTEX tex[4] = {{0, 0}, {1280 << 16, 0}, {1280 << 16, 1 << 16}, {0, 1 << 16}};
    EXPECT_EQ(polyshape(sh(shape), 4, tex, screen, 0, 0), 1);
    for (int x = 0; x < 1280; x++) ASSERT_EQ(pixel(x, 1), uint32_t(1 + x % 200)) << x;
    // An edge 1100 rows tall keeps its slope.
    nullwindow();
    deletewindow(windows.back());
    windows.pop_back();
    window(8, 1100, 8);
    const POLYVERTEX tall[3] = {{0, 0}, {4, 0}, {0, 1100}};
    EXPECT_EQ(fillpoly(1, 3, tall, 0, 0), 1);
    EXPECT_EQ(pixel(3, 0), 1u);
    EXPECT_EQ(pixel(1, 549), 1u);
    EXPECT_EQ(pixel(2, 549), 0u);
    EXPECT_EQ(pixel(0, 800), 1u);
    EXPECT_EQ(pixel(1, 800), 0u);
}
