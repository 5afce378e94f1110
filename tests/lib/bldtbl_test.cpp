// The filtered quadrilateral: its linear-map tables, the rows and columns it covers, the
// shape row table's limit, filtering over transparent texels and rows past 768.
#include "bldtbl.h"

#include "draw.h"
#include "drawfixture.h"
#include "shprow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace qvtest;

class Stretch : public DrawFixture {};

using Pixels = std::set<std::pair<int, int>>;

Bytes solid32(int width, int height, uint32_t argb) {
    Bytes pixels;
    for (int i = 0; i < width * height; i++) pixels = pixels + le32({argb});
    return makeshape(SHAPE_32BIT, width, height, pixels);
}

} // namespace

// Each table holds one value per screen row. Of the two variants, min gives the lower end of the
// stretch a row covers and max the upper one, so which of them starts a step on depends on the
// direction.
TEST_F(Stretch, LinearMapTables) {
    // clang-format off
    struct Case {
        const char *what;
        // fixed selects the buildfixedtable pair, max the max function of either pair.
        bool fixed, max;
        // The clip's rows run from miny up to but not including maxy; y is the first row of the
        // edge and count its number of rows.
        int miny, maxy, y, count;
        // The map runs from a0 to a1 over count rows. step is the expected return value in 16.16:
        // from 0 to 8 in 4 rows is 2 a row, 0x20000. xstep is used only by the fixed pair, whose
        // results are not compared with step.
        int32_t a0, a1, xstep, step;
        std::vector<int32_t> want; // rows 0..7, -1 untouched
    } cases[] = {
        {"rising", false, false, 0, 8, 2, 4, 0, 8, 0, 0x20000, {-1, -1, 0, 2, 4, 6, -1, -1}},
        {"starting above the clip", false, false, 5, 8, 2, 6, 0, 12, 0, 0x20000,
         {-1, -1, -1, -1, -1, 6, 8, 10}},
        {"cut at the clip's bottom", false, false, 0, 4, 1, 6, 0, 6, 0, 0x10000,
         {-1, 0, 1, 2, -1, -1, -1, -1}},
        {"falling min starts a step on", false, false, 0, 8, 0, 3, 10, 4, 0, -0x20000,
         {8, 6, 4, -1, -1, -1, -1, -1}},
        {"falling max starts at a0", false, true, 0, 8, 0, 3, 10, 4, 0, -0x20000,
         {10, 8, 6, -1, -1, -1, -1, -1}},
        {"rising max starts a step on", false, true, 0, 8, 0, 2, 2, 6, 0, 0x20000,
         {4, 6, -1, -1, -1, -1, -1, -1}},
        {"one row max is the far end", false, true, 0, 8, 3, 1, 2, 6, 0, 0x40000,
         {-1, -1, -1, 6, -1, -1, -1, -1}},
        {"below the clip", false, false, 0, 4, 4, 3, 0, 3, 0, 0, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"fixed min, x falling", true, false, 0, 8, 0, 4, 0x10000, 0x50000, -1, 0,
         {0x20000, 0x30000, 0x40000, 0x50000, -1, -1, -1, -1}},
        {"fixed max, x rising", true, true, 2, 8, 0, 4, 0x10000, 0x50000, 1, 0,
         {-1, -1, 0x40000, 0x50000, -1, -1, -1, -1}},
    };
    // clang-format on
    for (const Case &c : cases) {
        window(4, 8, 8);
        // Rows cut off at the top still advance the value: from row 2 with step 2 and a clip
        // starting at row 5, three rows are skipped and the first entry is 3 * 2 = 6.
        setcliprect(0, c.miny, 4, c.maxy);
        // No case yields -1, so an entry that still holds it was not written.
        std::vector<int32_t> table(8, -1);
        if (c.fixed) {
            (c.max ? buildfixedtablemax : buildfixedtablemin)(table.data(), c.y, c.count, c.a0,
                                                              c.a1, c.xstep);
        } else {
            EXPECT_EQ(
                (c.max ? buildtablemax : buildtablemin)(table.data(), c.y, c.count, c.a0, c.a1),
                c.step)
                << c.what;
        }
        EXPECT_EQ(table, c.want) << c.what;
    }
}

TEST_F(Stretch, ARectangleIsOnePixelWiderThanAPolygon) {
    const Bytes white = solid32(4, 4, 0xFFFFFFFF);
    // The far corners are inclusive for stretchshape: columns 2..6 and rows 2..5, 20 pixels.
    // polyshape leaves out the last column and row and covers 4 * 3 = 12.
    const POLYVERTEX screen[4] = {{2, 2}, {6, 2}, {6, 5}, {2, 5}};
    const POLYVERTEX tex[4] = {{0, 0}, {4 << 16, 0}, {4 << 16, 4 << 16}, {0, 4 << 16}};
    // Takes any nonzero pixel as drawn, which works because the shape is white and the window
    // starts at 0.
    auto covered = [] {
        Pixels out;
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 10; x++)
                if (pixel(x, y)) out.insert({x, y});
        return out;
    };
    Pixels stretched, polygon;
    for (int y = 2; y <= 5; y++)
        for (int x = 2; x <= 6; x++) stretched.insert({x, y});
    for (int y = 2; y < 5; y++)
        for (int x = 2; x < 6; x++) polygon.insert({x, y});
    window(10, 10, 16);
    stretchshape(sh(white), screen, tex);
    EXPECT_EQ(covered(), stretched);
    EXPECT_EQ(pixel(4, 3), 0xFFFFu);
    window(10, 10, 16);
    // polyshape takes the texture corners before the screen corners, the other way round from
    // stretchshape.
    polyshape(sh(white), 4, tex, screen, 0, 0);
    EXPECT_EQ(covered(), polygon);
    // The same corners listed from another one, and clipped at the left.
    window(10, 10, 16);
    // Both lists are turned by two places, so each screen corner keeps its texture corner.
    const POLYVERTEX turned[4] = {screen[2], screen[3], screen[0], screen[1]};
    const POLYVERTEX turnedtex[4] = {tex[2], tex[3], tex[0], tex[1]};
    stretchshape(sh(white), turned, turnedtex);
    EXPECT_EQ(covered(), stretched);
    window(10, 10, 16);
    // Leaves columns 4..6 of the rectangle, 12 of its 20 pixels.
    setcliprect(4, 0, 10, 10);
    stretchshape(sh(white), screen, tex);
    Pixels right;
    for (const auto &p : stretched)
        if (p.first >= 4) right.insert(p);
    EXPECT_EQ(covered(), right);
}

TEST_F(Stretch, ShapeRowTableLimit) {
    // One row over the limit, 757 rows; the next shape has exactly the 756 that are allowed.
    const Bytes tall = makeshape(SHAPE_8BIT, 1, SHAPEROW_MAX + 1, Bytes(SHAPEROW_MAX + 1, 1));
    const Bytes tallest = makeshape(SHAPE_8BIT, 1, SHAPEROW_MAX, Bytes(SHAPEROW_MAX, 1));
    EXPECT_EQ(initshaperowtbl(sh(tall)), 0);
    EXPECT_EQ(initshaperowtbl(sh(tallest)), 1);
    // With rows one byte wide, the offset of a row is its number.
    EXPECT_EQ(shaperowtable[SHAPEROW_MAX - 1], SHAPEROW_MAX - 1);
    const Bytes wide = makeshape(SHAPE_32BIT, 3, 5);
    EXPECT_EQ(initshaperowtbl(sh(wide)), 1);
    // Three 32-bit pixels make a row of 12 bytes, so row 4 starts at byte 48.
    EXPECT_EQ(shaperowtable[4], 4 * 12);
    // A refused shape draws nothing.
    window(4, 4, 16);
    const POLYVERTEX screen[4] = {{0, 0}, {3, 0}, {3, 3}, {0, 3}};
    const POLYVERTEX tex[4] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
    stretchshape(sh(tall), screen, tex);
    EXPECT_EQ(pixels(), std::vector<uint32_t>(16, 0u));
    // The first call returned 0 for this shape; with fatalreports at 1 the same call reports and
    // ends the process, here a child.
    fatalreports.store(1);
    EXPECT_DEATH(initshaperowtbl(sh(tall)), "initshaperowtbl - SHAPE TOO TALL 757. MAX IS 756.");
    fatalreports.store(0);
}

TEST_F(Stretch, FilteringByDepth) {
    // Inclusive corners again: 4 columns and 3 rows, the whole window. The 4 and 3 texels spread
    // over them give a step of exactly 0x10000.
    const POLYVERTEX screen[4] = {{0, 0}, {3, 0}, {3, 2}, {0, 2}};
    // Whole texel steps: every sample falls on a texel.
    const POLYVERTEX tex[4] = {{0, 0}, {4 << 16, 0}, {4 << 16, 3 << 16}, {0, 3 << 16}};
    struct Case {
        const char *what;
        int bpp;
        Bytes shape;
        uint32_t fill, want;
    } cases[] = {
        {"transparent 32-bit texels over 16 bits", 16, solid32(4, 3, 0), 0x1234, 0x1234},
        {"transparent 32-bit texels over 8 bits", 8, solid32(4, 3, 0), 77, 77},
        {"transparent 32-bit texels over 32 bits", 32, solid32(4, 3, 0x00FFFFFF), 0xFF123456,
         0xFF123456},
        {"opaque red over 15 bits", 15, solid32(4, 3, 0xFFFF0000), 0, 0x7C00},
        {"8-bit texels through their colours", 16, makeshape(SHAPE_8BIT, 4, 3, Bytes(12, 1)), 0,
         0xF800},
        {"16-bit texels converted", 16,
         makeshape(SHAPE_16BIT, 4, 3,
                   le16({0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0, 0x07E0,
                         0x07E0, 0x07E0, 0x07E0})),
         0, 0x07E0},
        {"opaque grey over 8 bits", 8, solid32(4, 3, 0xFF808080), 0, 0x80},
    };
    for (const Case &c : cases) {
        window(4, 3, c.bpp);
        // The fill must survive wherever the texels are transparent, which is why want equals fill
        // in those cases.
        fillrect(0, 0, 4, 3, c.fill);
        stretchshape(sh(c.shape), screen, tex);
        EXPECT_EQ(pixels(), std::vector<uint32_t>(12, c.want)) << c.what;
    }
    // The whole shape scaled with filtering: corner texels on the corner pixels.
    Bytes four = le32({0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    const Bytes quad = makeshape(SHAPE_32BIT, 2, 2, four);
    window(5, 5, 32);
    scaleshapefiltered(sh(quad), 0, 0, 5, 5);
    EXPECT_EQ(pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(4, 0), 0xFF00FF00u);
    EXPECT_EQ(pixel(0, 4), 0xFF0000FFu);
    EXPECT_EQ(pixel(4, 4), 0xFFFFFFFFu);
    // Pixel 2 of 0..4 lies halfway between red and green. Each half of 0xFF is cut to 0x7F, so the
    // two alphas add up to 0xFE, not 0xFF.
    EXPECT_EQ(pixel(2, 0), 0xFE7F7F00u); // halves of two opaque texels
    window(5, 5, 32);
    // A width of one pixel draws nothing at all.
    scaleshapefiltered(sh(quad), 0, 0, 1, 5);
    EXPECT_EQ(pixels(), std::vector<uint32_t>(25, 0u));
}

TEST_F(Stretch, RowsPast768) {
    const Bytes white = solid32(2, 2, 0xFFFFFFFF);
    window(4, 1000, 16);
    // Both ends lie beyond row 768, and the last row, 990, is drawn too.
    const POLYVERTEX screen[4] = {{0, 900}, {3, 900}, {3, 990}, {0, 990}};
    const POLYVERTEX tex[4] = {{0, 0}, {0x10000, 0}, {0x10000, 0x10000}, {0, 0x10000}};
    stretchshape(sh(white), screen, tex);
    // Tests the first and last rows, one between them, and the row just outside either end.
    for (int y : {899, 900, 950, 990, 991})
        EXPECT_EQ(pixel(2, y), y >= 900 && y <= 990 ? 0xFFFFu : 0u) << y;
}
