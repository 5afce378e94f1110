// Scaled, mirrored and warped shapes: pixel-exact scaling and mirroring at several depths
// and span choices, transparency through the 16-bit palette, reference-point placement,
// triangles and the quadrilateral that leaves the outer texels out.
#include "scaleshp.h"

#include "cpu.h"
#include "draw.h"
#include "drawfixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace qvtest;

// Draws small shapes, most with texels numbered by position, then reads the window back, so a
// pixel shows by its value which texel it came from. A fresh window reads as 0 and the numbered
// texels start above 0, which lets the tests tell drawn pixels from untouched ones. The scaling
// test changes two global processor flags to reach different span routines, and the fixture puts
// the saved values back before the base class is torn down. Each call of window starts a new
// target, so results must be read before the next one.
class Scaled : public DrawFixture {
  protected:
    void TearDown() override {
        cpup6.store(savedp6);
        cpummx.store(savedmmx);
        DrawFixture::TearDown();
    }
    int32_t savedp6 = cpup6.load(), savedmmx = cpummx.load();
};

// Texel (x, y) of the 4 x 4 test shapes.
uint32_t texel(int x, int y) { return uint32_t(10 + y * 4 + x); }

Bytes shape4(int bpp) {
    // 15 bits are stored in 2 bytes, while 15 / 8 would give 1. The bytes go out lowest first, and
    // texels 10 to 25 fill only the first of them.
    const int bytes = bpp == 15 ? 2 : bpp / 8;
    Bytes pixels;
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 4; x++)
            for (int k = 0; k < bytes; k++) pixels.push_back(uint8_t(texel(x, y) >> (8 * k)));
    return makeshape(uint8_t(windowtype(bpp)), 4, 4, pixels);
}

} // namespace

TEST_F(Scaled, ScaleAndMirror) {
    // A pixel takes the texel under its centre, (x + 0.5) x 4 / width: halved, pixels 0 and 1 take
    // columns 1 and 3. A negative size mirrors while x, y stay the top left corner, so with width
    // -8 at x = -4, window pixel 0 is column 4 of the drawing, which is column 3 before mirroring
    // and so texel 1.
    struct Case {
        const char *what;
        int x, y, width, height, window;
        std::function<uint32_t(int, int)> want; // the texel drawn at a window pixel
    } cases[] = {
        {"mirrored left to right", 0, 0, -4, 4, 4, [](int x, int y) { return texel(3 - x, y); }},
        {"mirrored top to bottom", 0, 0, 4, -4, 4, [](int x, int y) { return texel(x, 3 - y); }},
        {"doubled", 0, 0, 8, 8, 8, [](int x, int y) { return texel(x / 2, y / 2); }},
        {"halved: columns 1 and 3", 0, 0, 2, 2, 2,
         [](int x, int y) { return texel(2 * x + 1, 2 * y + 1); }},
        {"doubled and clipped", -2, -1, 8, 8, 4,
         [](int x, int y) { return texel((x + 2) / 2, (y + 1) / 2); }},
        {"mirrored and clipped", -4, 0, -8, 4, 4, [](int x, int y) { return texel(1 - x / 2, y); }},
    };
    struct Route {
        int32_t p6, mmx;
    } routes[] = {{0, 0}, {1, 0}, {1, 1}}; // spanopaque, spanwidedword, spanwide
    for (int bpp : {8, 16, 24, 32})
        for (const Route &r : routes) {
            cpup6.store(r.p6);
            cpummx.store(r.mmx);
            const Bytes shape = shape4(bpp);
            for (const Case &c : cases) {
                window(c.window, c.window, bpp);
                scaleshape(sh(shape), c.x, c.y, c.width, c.height);
                for (int y = 0; y < c.window; y++)
                    for (int x = 0; x < c.window; x++)
                        ASSERT_EQ(pixel(x, y), c.want(x, y))
                            << c.what << " at " << bpp << " bits, " << x << "," << y;
            }
        }
    // Nothing may be drawn for a width of 0 or for a shape that starts at the window's right edge,
    // x = 4.
    window(4, 4, 8);
    scaleshape(sh(shape4(8)), 0, 0, 0, 4);
    scaleshape(sh(shape4(8)), 4, 0, 4, 4);
    EXPECT_EQ(pixels(), std::vector<uint32_t>(16, 0u));
}

TEST_F(Scaled, TransparentEightBitShapeOnASixteenBitWindow) {
    const Bytes shape = makeshape(SHAPE_8BIT, 2, 1, bytes({1, 255}));
    window(4, 1, 16);
    fillrect(0, 0, 4, 1, 0x1111);
    scaleshapetrans(sh(shape), 0, 0, 4, 1);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xF800, 0xF800, 0x1111, 0x1111}));
    scaleshape(sh(shape), 0, 0, 4, 1);
    EXPECT_NE(pixel(3, 0), 0x1111u);
    // Through the 5:5:5 palette on a 15-bit window.
    window(2, 1, 15);
    scaleshapetrans(sh(shape), 0, 0, 2, 1);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x7C00, 0}));
}

TEST_F(Scaled, ReferencePointPlacement) {
    Bytes shape = shape4(8);
    reinterpret_cast<SHAPEHEADER *>(shape.data())->xcentre = 1;
    reinterpret_cast<SHAPEHEADER *>(shape.data())->ycentre = 2;
    // left is 10 minus the scaled reference point, rounded: 1 x 8 / 4 = 2, 1 x 6 / 4 = 1.5 gives
    // 2, 1 x 5 / 4 = 1.25 gives 1. Mirrored, the distance from the other side counts: (4 - 1) x 8
    // / 4 = 6.
    struct Case {
        int width, height, left, top;
    } cases[] = {{8, 8, 10 - 2, 10 - 4},
                 {-8, 8, 10 - 6, 10 - 4},
                 {6, 6, 10 - 2, 10 - 3},
                 {5, -6, 10 - 1, 10 - 3}};
    for (const Case &c : cases) {
        window(24, 24, 8);
        scaleshapecentre(sh(shape), 10, 10, c.width, c.height);
        // Starts beyond the 24 x 24 window, so a case that draws nothing fails.
        int minx = 99, miny = 99;
        for (int y = 0; y < 24; y++)
            for (int x = 0; x < 24; x++)
                if (pixel(x, y)) {
                    minx = std::min(minx, x);
                    miny = std::min(miny, y);
                }
        EXPECT_EQ(minx, c.left) << c.width;
        EXPECT_EQ(miny, c.top) << c.width;
    }
}

TEST_F(Scaled, Triangles) {
    // 8 x 8 texels of 1 + y x 8 + x mapped onto the same positions on the screen.
    Bytes texels;
    for (int i = 0; i < 64; i++) texels.push_back(uint8_t(1 + i));
    const Bytes shape = makeshape(SHAPE_8BIT, 8, 8, texels);
    const POLYVERTEX corners[3] = {{0, 0}, {7, 0}, {0, 7}};
    window(8, 8, 8);
    mapshapetri(sh(shape), corners, corners);
    int drawn = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            if (const uint32_t p = pixel(x, y)) {
                EXPECT_EQ(p, 1u + y * 8 + x) << x << "," << y;
                drawn++;
            }
    EXPECT_EQ(pixel(0, 0), 1u);
    EXPECT_EQ(pixel(6, 0), 7u);
    EXPECT_EQ(pixel(0, 6), 49u);
    // 21 = 6 + 5 + 4 + 3 + 2 + 1 pixels have x + y below 6; the minimum leaves the pixels near the
    // slanted edge open.
    EXPECT_GE(drawn, 21);
    // Three vertices on one row, a middle row under a pixel, a shape of another type.
    const POLYVERTEX flat[3] = {{0, 3}, {5, 3}, {7, 3}}, thin[3] = {{2, 0}, {2, 4}, {2, 7}};
    const Bytes sixteen = makeshape(SHAPE_16BIT, 8, 8, Bytes(128, 1));
    window(8, 8, 8);
    mapshapetri(sh(shape), corners, flat);
    mapshapetri(sh(shape), corners, thin);
    mapshapetri(sh(sixteen), corners, corners);
    EXPECT_EQ(pixels(), std::vector<uint32_t>(64, 0u));
}

TEST_F(Scaled, WarpLeavesTheOuterRingOut) {
    // 6 x 6 texels: the ring 200, the inside 1..16, one inside texel transparent.
    Bytes texels(36, 200);
    for (int y = 1; y < 5; y++)
        for (int x = 1; x < 5; x++) texels[size_t(y * 6 + x)] = uint8_t(1 + (y - 1) * 4 + (x - 1));
    texels[2 * 6 + 2] = 255;
    const Bytes shape = makeshape(SHAPE_8BIT, 6, 6, texels);
    const POLYVERTEX corners[4] = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};
    for (bool trans : {false, true}) {
        window(6, 6, 8);
        if (trans)
            warpshapetrans(sh(shape), corners);
        else
            warpshape(sh(shape), corners);
        int drawn = 0, holes = 0;
        for (uint32_t p : pixels()) {
            EXPECT_NE(p, 200u);
            drawn += p != 0;
            holes += p == 255;
        }
        EXPECT_GE(drawn, 20) << trans;
        // Index 255 must show up in the opaque form and must be left out by the transparent one.
        EXPECT_EQ(holes > 0, !trans);
    }
    // The indexed form takes its corners from a list.
    window(6, 6, 8);
    // Read through order, points 4, 3, 2, 1 give (0,0), (5,0), (5,5), (0,5), the corners used
    // above; point 0 is not named and lies outside the window.
    const POLYVERTEX points[5] = {{9, 9}, {0, 5}, {5, 5}, {5, 0}, {0, 0}};
    const int order[4] = {4, 3, 2, 1};
    warpshapeindexed(sh(shape), points, order);
    std::vector<uint32_t> indexed = pixels();
    window(6, 6, 8);
    warpshape(sh(shape), corners);
    EXPECT_EQ(indexed, pixels());
}
