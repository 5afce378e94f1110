// Drawing services: fills, boxes, lines and their clipping, the clip rectangle, colours
// read back, blends and text ramps, rotation, projection and the pair sort.
#include "blit.h"
#include "draw.h"
#include "drawfixture.h"
#include "shape.h"
#include "text.h"
#include "view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace qvtest;

// Naming the suite this way gives each test below its own fixture object, with fresh row space, a
// known palette and no window selected. The windows made through window() are freed at tear-down.
class Draw : public DrawFixture {};

// The set pixels (value != 0) of the current window as (x, y) pairs.
std::set<std::pair<int, int>> setpixels(const std::vector<uint32_t> &p, int width) {
    // The width must be that of the window the pixels came from, since the list runs row by row:
    // with width 10, index 23 is column 3 of row 2.
    std::set<std::pair<int, int>> out;
    for (size_t i = 0; i < p.size(); i++)
        if (p[i]) out.insert({int(i) % width, int(i) / width});
    return out;
}

// The far edges are exclusive, so rect(2, 2, 6, 6) holds columns and rows 2 to 7. A width or
// height of 0 or less gives an empty set.
std::set<std::pair<int, int>> rect(int x, int y, int w, int h) {
    std::set<std::pair<int, int>> out;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++) out.insert({i, j});
    return out;
}

} // namespace

TEST_F(Draw, FillrectClipsAndRepeatsTheColourForTheDepth) {
    window(100, 100, 8);
    // The box spans -5 to 4 on both axes, so clipping at 0 leaves 5 by 5 pixels.
    fillrect(-5, -5, 10, 10, 7);
    EXPECT_EQ(setpixels(pixels(), 100), rect(0, 0, 5, 5));
    // A colour wider than the depth loses its upper bits: 0x1C7 in an 8-bit window is stored as
    // 0xC7.
    struct Case {
        int bpp;
        uint32_t colour, want;
    } cases[] = {{4, 0xA, 0xA},        {8, 0x1C7, 0xC7},         {15, 0x8421, 0x8421},
                 {16, 0xF81F, 0xF81F}, {24, 0x123456, 0x123456}, {32, 0x80123456, 0x80123456}};
    for (const Case &c : cases) {
        // The box covers only columns 2 to 5 of the middle row, so a fill that runs over into a
        // neighbouring pixel or row shows up as a value other than 0.
        window(7, 3, c.bpp);
        fillrect(2, 1, 4, 1, c.colour);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 7; x++)
                EXPECT_EQ(pixel(x, y), y == 1 && x >= 2 && x < 6 ? c.want : 0u)
                    << c.bpp << " " << x << "," << y;
    }
    // Two pixels share a byte at 4 bits, so each row takes 2 bytes. The pixels start at byte 16,
    // which makes 16 the first byte and 19 the last, each with 0xA in both halves.
    window(4, 2, 4);
    fillrect(0, 0, 4, 2, 0xA);
    EXPECT_EQ(currentwindow.bitmap[16], 0xAA);
    EXPECT_EQ(currentwindow.bitmap[19], 0xAA);
    window(8, 8, 8);
    // A zero or negative width must draw nothing. These two calls start at the corner, outside the
    // box the last call fills, so a stray pixel would break the comparison.
    fillrect(0, 0, 0, 5, 1);
    fillrect(0, 0, -3, 5, 1);
    fillrect(2, 2, 100000, 100000, 1); // far larger than a shape header can state
    EXPECT_EQ(setpixels(pixels(), 8), rect(2, 2, 6, 6));
}

TEST_F(Draw, BoxesAndWindowFills) {
    window(30, 30, 8);
    drawbox(10, 10, 10, 10, 1);
    EXPECT_EQ(setpixels(pixels(), 30), rect(10, 10, 1, 1));
    window(30, 30, 8);
    // drawbox takes two corners, both inclusive and in either order: columns 10 to 20 and rows 1
    // to 5 make an 11 by 5 outline, and the 9 by 3 inside stays clear.
    drawbox(20, 5, 10, 1, 1);
    std::set<std::pair<int, int>> outline = rect(10, 1, 11, 5);
    for (const auto &p : rect(11, 2, 9, 3)) outline.erase(p);
    EXPECT_EQ(setpixels(pixels(), 30), outline);
    window(10, 10, 8);
    // The clip rectangle is also given by corners, but its right and lower edges are exclusive:
    // columns 2 to 4 and rows 3 to 8 are filled.
    setcliprect(2, 3, 5, 9);
    fillwindow(4);
    EXPECT_EQ(setpixels(pixels(), 10), rect(2, 3, 3, 6));
}

TEST_F(Draw, LinesStopBeforeTheirEndAndClip) {
    // Leaving out the end pixel lets joined lines meet without drawing the shared point twice. In
    // the steep case x moves by a quarter per row, and the half reached at row 2 (1.5) already
    // rounds up to column 2.
    struct Case {
        const char *what;
        int x0, y0, x1, y1;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {"horizontal", 0, 0, 3, 0, {{0, 0}, {1, 0}, {2, 0}}},
        {"zero length", 4, 4, 4, 4, {}},
        {"backwards", 3, 1, 0, 1, {{3, 1}, {2, 1}, {1, 1}}},
        {"steep", 1, 0, 2, 4, {{1, 0}, {1, 1}, {2, 2}, {2, 3}}},
        {"diagonal", 0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}}},
        {"clipped at the left", -2, 5, 2, 5, {{0, 5}, {1, 5}}},
        {"outside", -5, -5, -1, 20, {}},
    };
    for (const Case &c : cases) {
        window(8, 8, 16);
        plotline(c.x0, c.y0, c.x1, c.y1, 0xFFFF);
        const std::set<std::pair<int, int>> want(c.want.begin(), c.want.end());
        EXPECT_EQ(setpixels(pixels(), 8), want) << c.what;
    }
    for (int bpp : {4, 24, 32}) {
        window(4, 1, bpp);
        plotline(0, 0, 4, 0, 3); // the end is clipped onto the last column, which is not drawn
        EXPECT_EQ(pixels(), (std::vector<uint32_t>{3, 3, 3, 0})) << bpp;
    }
}

TEST_F(Draw, ClipLine) {
    window(100, 100, 8);
    setcliprect(10, 10, 20, 20); // inclusive 10..19
    // clang-format off
    struct Case {
        // A result of 1 means part of the line is left and the ends are rewritten; 0 means nothing
        // is left and the ends stay as passed. The order of the ends is not kept: the line from
        // 0,25 to 25,0 enters at 10,15 and leaves at 15,10, yet comes back starting at 15,10.
        int x0, y0, x1, y1, result, ex0, ey0, ex1, ey1;
    } cases[] = {
        {12, 12, 15, 15, 1, 12, 12, 15, 15},
        {0, 0, 5, 50, 0, 0, 0, 5, 50},
        {0, 15, 30, 15, 1, 10, 15, 19, 15},
        {15, 0, 15, 30, 1, 15, 10, 15, 19},
        {0, 0, 30, 30, 1, 10, 10, 19, 19},
        {0, 25, 25, 0, 1, 15, 10, 10, 15},
        {0, 11, 11, 0, 0, 0, 11, 11, 0},
        // Below the window once cut at its left side, both ends on one row.
        {-5, -5, 10, 20, 0, -5, -5, 10, 20},
        {10, -1, -5, 29, 0, 10, -1, -5, 29},
    };
    // clang-format on
    for (const Case &c : cases) {
        // clipline writes through its pointers, so it gets copies and the case keeps its own
        // values for the failure message.
        int x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        EXPECT_EQ(clipline(&x0, &y0, &x1, &y1), c.result)
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_EQ((std::vector<int>{x0, y0, x1, y1}),
                  (std::vector<int>{c.ex0, c.ey0, c.ex1, c.ey1}));
    }
    // With exclusive far edges, equal corners enclose no pixel, so even a line straight through
    // 5,5 is rejected.
    setcliprect(5, 5, 5, 5);
    int x0 = 0, y0 = 5, x1 = 9, y1 = 5;
    EXPECT_EQ(clipline(&x0, &y0, &x1, &y1), 0) << "an empty clip rectangle";
}

TEST_F(Draw, ClipRectangleIsHeldInsideTheWindow) {
    WINDOW *w = window(640, 480, 8);
    setcliprect(-5, 10, 2000, 9999);
    EXPECT_EQ((std::vector<int>{currentwindow.minx, currentwindow.miny, currentwindow.maxx,
                                currentwindow.maxy}),
              (std::vector<int>{0, 10, 640, 480}));
    resetcliprect();
    EXPECT_EQ((std::vector<int>{currentwindow.minx, currentwindow.miny, currentwindow.maxx,
                                currentwindow.maxy}),
              (std::vector<int>{0, 0, 640, 480}));
    // This changes the record w only. The clip in use stays as it was until w is selected again
    // with setwindow.
    setwindowclip(w, 1, 2, 3, 4);
    EXPECT_EQ((std::vector<int>{w->minx, w->miny, w->maxx, w->maxy}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(currentwindow.maxx, 640) << "the current window is a copy";
}

TEST_F(Draw, ColoursReadBack) {
    // clang-format off
    struct Case {
        // A pixel too large for its depth reads as 0, such as 256 at 8 bits. At 15 bits the top
        // bit must be set for a colour to come back, so 0x7FFF gives 0. Five-bit parts are only
        // shifted up, which makes full white F8F8F8 and not FFFFFF. The 8-bit case relies on the
        // fixture's palette, where entry 1 is red.
        int bpp;
        uint32_t pixel, argb;
    } cases[] = {{8, 1, 0xFFFF0000}, {8, 256, 0},          {15, 0x7FFF, 0},          {15, 0xFFFF, 0xFFF8F8F8},
                 {15, 0x10000, 0},   {16, 0, 0},           {16, 0xF800, 0xFFF80000}, {16, 0x12345, 0},
                 {24, 0x123456, 0xFF123456},               {32, 0x12345678, 0x12345678}};
    // clang-format on
    for (const Case &c : cases) {
        window(1, 1, c.bpp);
        EXPECT_EQ(getargb(c.pixel), c.argb) << c.bpp << " " << c.pixel;
    }
    // Each channel, alpha included, is mixed separately and rounded to nearest: half of 255 is
    // 127.5, which gives 0x80.
    EXPECT_EQ(blendargb(0x00000000, 0xFFFFFFFF, 0.5f), 0x80808080u);
    EXPECT_EQ(blendargb(0x10203040, 0x10203040, 0.3f), 0x10203040u);
    EXPECT_EQ(blendargb(0x00000000, 0xFF808080, 1.5f), 0xFFC0C0C0u) << "held at 255";
    EXPECT_EQ(blendargb(0xFF000000, 0x00FF0000, 0.25f), 0xBF400000u);
}

TEST_F(Draw, TextRampsAndTheirReuse) {
    window(1, 1, 32);
    textramp(0xFFFFFFFF, 0xFF000080);
    // Later calls rebuild the ramp in place, so this one pointer shows their results too.
    const uint32_t *ramp = textcolours.directramp;
    EXPECT_EQ(textcolours.direct, 1);
    EXPECT_EQ(ramp[0], 0u);
    // Entries 0 to 8 bring the background in from nothing, with entry 4 at half; from there the
    // ramp goes on to the pure foreground at 15.
    EXPECT_EQ(ramp[4], blendargb(0, 0xFF000080, 0.5f));
    EXPECT_EQ(ramp[8], 0xFF000080u);
    EXPECT_EQ(ramp[15], 0xFFFFFFFFu);
    // Same foreground, another background: the ramp stays.
    textramp(0xFFFFFFFF, 0xFF800000);
    EXPECT_EQ(ramp[8], 0xFF000080u);
    textramp(0xFFFFFFFF, 0);
    EXPECT_EQ(ramp[8], 0u) << "a background of 0 builds it again";
    // The faded ramp has another layout: 1 to 4 fade the background out, 5 to 9 bring the
    // foreground in, 10 to 13 mix from foreground towards background, and 14 and 15 stay 0.
    textrampfaded(0xFF0000FF, 0xFF00FF00);
    EXPECT_EQ((std::vector<uint32_t>(ramp, ramp + 16)),
              (std::vector<uint32_t>{
                  0, 0xFF00FF00, blendargb(0, 0xFF00FF00, 0.75f), 0x80008000, 0x40004000,
                  blendargb(0, 0xFF0000FF, 0.2f), blendargb(0, 0xFF0000FF, 0.4f),
                  blendargb(0, 0xFF0000FF, 0.6f), blendargb(0, 0xFF0000FF, 0.8f), 0xFF0000FF,
                  blendargb(0xFF0000FF, 0xFF00FF00, 0.2f), blendargb(0xFF0000FF, 0xFF00FF00, 0.4f),
                  blendargb(0xFF0000FF, 0xFF00FF00, 0.6f), blendargb(0xFF0000FF, 0xFF00FF00, 0.8f),
                  0, 0}));
    freefontdraw();
}

TEST_F(Draw, FillrectalphaBlendsOver) {
    window(4, 1, 32);
    for (int x = 0; x < 4; x++) writepixel(x, 0, 0xFF0000FF);
    fillrectalpha(1, 0, 2, 1, 0x80800000); // half red, premultiplied
    // Premultiplied red is added as it is, 0x80, while the blue beneath drops from FF to 7E. The
    // outer columns must stay untouched.
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF0000FF, 0xFF80007E, 0xFF80007E, 0xFF0000FF}));
}

// On 15- and 16-bit windows a blended box is blend16pixel of its colour over every pixel of
// it inside the clip rectangle, one colour after another (each box's own), and a row of a
// blended shape that holds other colours between its ends blends each pixel by its own.
TEST_F(Draw, BlendedBoxesAndRowsOnSixteenBitWindowsAreBlend16PixelPerPixel) {
    for (const int bpp : {16, 15}) {
        window(40, 6, bpp);
        // The pattern differs between neighbouring pixels, so a blend that reads the wrong
        // destination pixel gives a wrong result.
        auto paint = [](int x, int y) { return uint16_t(x * 0x0841 + y * 0x2C07 + (x * x) * 0x13); };
        std::vector<uint16_t> want(40 * 6);
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 40; x++) {
                // Pixels are stored straight through the row and column tables, so the starting
                // picture does not depend on the drawing calls under test.
                store16(currentwindow.bitmap + currentwindow.rowtable[y] + currentwindow.coltable[x],
                        paint(x, y));
                want[size_t(y * 40 + x)] = paint(x, y);
            }
        auto blend = [&](uint16_t &p, uint32_t c) {
            if (bpp == 16)
                blend16pixel<true>(&p, c);
            else
                blend16pixel<false>(&p, c);
        };
        setcliprect(2, 1, 37, 6);
        for (const uint32_t c : {0x80402010u, 0x11100F01u, 0xFBF0E0D0u, 0x80402010u, 0x0F0F0F0Fu}) {
            // The box reaches past the clip on three sides, which leaves columns 2 to 36 of rows 1
            // to 4. Each colour blends over the result of the one before, so want must be updated
            // in the same order.
            fillrectalpha(-5, 0, 50, 5, c);
            for (int y = 1; y < 5; y++)
                for (int x = 2; x < 37; x++) blend(want[size_t(y * 40 + x)], c);
        }
        resetcliprect();
        // Made with createwindow and not window(), so the 16-bit window stays current as the
        // target. The fixture does not know this one, hence the deletewindow below. Its bitmap
        // begins with a shape header and can be passed as a shape.
        WINDOW *row = createwindow(20, 1, 32, 0);
        ASSERT_NE(row, nullptr);
        auto *shape = reinterpret_cast<SHAPEHEADER *>(row->bitmap);
        uint8_t *src = shapepixels(shape);
        // Both ends hold the same colour and only pixels 4, 7, 12 and 15 differ, so judging the
        // row by its ends would wrongly treat it as a single colour.
        for (int x = 0; x < 20; x++)
            store32(src + 4 * x, x == 4 || x == 12 ? 0xC0603000u
                                 : x == 7 || x == 15 ? 0x08000000u
                                                     : 0x80402010u);
        putshapeblend(shape, 10, 5);
        for (int x = 0; x < 20; x++) blend(want[size_t(5 * 40 + 10 + x)], load32(src + 4 * x));
        deletewindow(row);
        std::vector<uint16_t> got;
        for (const uint32_t v : pixels()) got.push_back(uint16_t(v));
        EXPECT_EQ(got, want) << bpp << " bpp";
    }
}

TEST(View, RotationProjectionAndSort) {
    ROTATION m, inv;
    // An angle of 256 is a quarter turn: a point on the x axis must land wholly on y, and the
    // inverse must bring it back exactly.
    setrotation(&m, 256);
    const int32_t one[2] = {0x10000, 0};
    int32_t out[2], back[2];
    rotatepoint(one, &m, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0x10000);
    inverserotation(&m, &inv);
    rotatepoint(out, &inv, back);
    EXPECT_EQ(back[0], 0x10000);
    EXPECT_EQ(back[1], 0);
    const int32_t big[2] = {0x40000000, 0};
    setrotation(&m, 256);
    rotatepoint(big, &m, out);
    EXPECT_EQ(out[1], 0x40000000) << "products in 64 bits";

    setviewport(0, 0);
    setviewangles(30, 20, 640, 480);
    // Angles are kept in 1024ths of a turn, rounded down: 30 * 1024 / 360 is 85.3 and 20 * 1024 /
    // 360 is 56.9. Since 85 is slightly under 30 degrees, the scale below needs its tolerance.
    EXPECT_EQ(viewstate.anglex, 85);
    EXPECT_EQ(viewstate.angley, 56);
    EXPECT_EQ(viewstate.centrex, 320);
    EXPECT_EQ(viewstate.centrey, 240);
    EXPECT_NEAR(viewstate.scalex, 320 * 1.7320508 /* cot 30 */, 4);
    // The vertical scale is negative because y grows upwards in the view but downwards on the
    // screen.
    EXPECT_LT(viewstate.scaley, 0);
    int32_t px, py;
    projectpoint(0, 0, 100, &px, &py);
    EXPECT_EQ(px, 320);
    EXPECT_EQ(py, 240);
    projectpoint(100000, 100000, 1, &px, &py);
    EXPECT_EQ(px, viewstate.scalex * 100000 + 320) << "products in 64 bits";
    // Cleared first, so that the flag tested below can only come from this call. A depth of 0
    // cannot be divided by and yields the offscreen marker in both coordinates.
    viewstate.flags = 0;
    projectpoint(5, 5, 0, &px, &py);
    EXPECT_EQ(px, VIEW_OFFSCREEN);
    EXPECT_EQ(py, VIEW_OFFSCREEN);
    EXPECT_EQ(viewstate.flags & VIEW_BEHIND, VIEW_BEHIND);
    setprojection(85, 0, 640, 480); // the vertical from the horizontal and the aspect
    EXPECT_EQ(viewstate.scaley, -viewstate.scalex);
    // The tangent of the vertical angle is 240 over a scale of about 557, which is roughly 23.3
    // degrees or 66 units.
    EXPECT_NEAR(viewstate.angley, 66, 2);
    setviewport(10, 20);
    EXPECT_EQ(viewstate.centrex, 330);
    // The view state is global, so the offset is taken back.
    setviewport(0, 0);

    // The sort is descending by key, and each value moves along with its key.
    int32_t keys[] = {3, 9, 1}, values[] = {'a', 'b', 'c'};
    shellsortpairs(3, keys, values);
    EXPECT_EQ((std::vector<int32_t>(keys, keys + 3)), (std::vector<int32_t>{9, 3, 1}));
    EXPECT_EQ((std::vector<int32_t>(values, values + 3)), (std::vector<int32_t>{'b', 'a', 'c'}));
    std::vector<int32_t> k(500), v(500);
    // Only 211 different keys fill 500 places, so there are many duplicates. Each value is
    // computed from its key, which lets the pairing be checked whatever order equal keys end up
    // in.
    for (int i = 0; i < 500; i++)
        k[size_t(i)] = (i * 7919) % 211, v[size_t(i)] = k[size_t(i)] * 3 + 1;
    shellsortpairs(500, k.data(), v.data());
    EXPECT_TRUE(std::is_sorted(k.rbegin(), k.rend()));
    for (int i = 0; i < 500; i++) EXPECT_EQ(v[size_t(i)], k[size_t(i)] * 3 + 1);
    shellsortpairs(0, k.data(), v.data());
}
