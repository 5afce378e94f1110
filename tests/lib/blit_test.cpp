// The blit engine and shape drawing: clipping, transparency of each depth, conversions on
// the way into a window (row by row and whole), alpha, level and copy drawing.
#include "blit.h"
#include "convshp.h"
#include "draw.h"
#include "drawfixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtest;

class Blit : public DrawFixture {};

// A w x h 8-bit shape whose pixel (x, y) is 10 y + x + 1.
Bytes numbered(int w, int h) {
    Bytes px;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px.push_back(uint8_t(10 * y + x + 1));
    return makeshape(SHAPE_8BIT, w, h, px);
}

} // namespace

TEST_F(Blit, ClipsToTheClipRectangle) {
    window(100, 100, 8);
    const Bytes s = numbered(10, 10);
    putshape(sh(s), -3, -2);
    // The lower-right 7 x 8 part lands at (0, 0).
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++)
            EXPECT_EQ(pixel(x, y), x < 7 && y < 8 ? uint32_t(10 * (y + 2) + x + 3 + 1) : 0u)
                << x << "," << y;

    window(20, 20, 8);
    setcliprect(5, 6, 8, 9);
    putshape(sh(s), 3, 4);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 20; x++) {
            const bool in = x >= 5 && x < 8 && y >= 6 && y < 9;
            EXPECT_EQ(pixel(x, y), in ? uint32_t(10 * (y - 4) + x - 3 + 1) : 0u) << x << "," << y;
        }
    const std::vector<uint32_t> before = pixels();
    for (auto [x, y] : {std::pair{-10, 0}, {8, 0}, {0, 9}, {0, -10}, {20, 20}})
        putshape(sh(s), x, y);
    EXPECT_EQ(pixels(), before) << "shapes outside the clip rectangle draw nothing";
}

TEST_F(Blit, FourBitRowsAndNibbles) {
    // A 3-pixel 4-bit shape: rows of 2 bytes; clipped at the top, rows start on their boundary.
    const Bytes s = makeshape(SHAPE_4BIT, 3, 3, bytes({0x21, 0x03, 0x54, 0x06, 0x87, 0x09}));
    window(4, 4, 8);
    putshape(sh(s), 0, -1);
    EXPECT_EQ((std::vector<uint32_t>{pixel(0, 0), pixel(1, 0), pixel(2, 0), pixel(0, 1),
                                     pixel(1, 1), pixel(2, 1)}),
              (std::vector<uint32_t>{4, 5, 6, 7, 8, 9}));
    // Over a 4-bit window, a 0 nibble keeps the destination and the other nibble of its byte.
    window(4, 1, 4, 0xBB);
    const Bytes holes = makeshape(SHAPE_4BIT, 4, 1, bytes({0x10, 0x02}));
    putshape(sh(holes), 0, 0);
    EXPECT_EQ(currentwindow.bitmap[16], 0x1B);
    EXPECT_EQ(currentwindow.bitmap[17], 0xB2);
}

// A w x h 4-bit shape whose pixel (x, y) is w y + x + 1, even pixels in the low nibble.
Bytes numbered4(int w, int h) {
    const int rowbytes = (w + 1) / 2;
    Bytes px(size_t(rowbytes * h), 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            px[size_t(y * rowbytes + x / 2)] |= uint8_t((w * y + x + 1) << (x & 1) * 4);
    return makeshape(SHAPE_4BIT, w, h, px);
}

// Palette index v as the fixture's palette shows it in a window of the depth.
uint32_t shown(uint32_t v, int bpp) {
    if (bpp != 16) return v;
    const uint32_t argb = v == 1   ? 0xFF0000u
                          : v == 2 ? 0x00FF00u
                          : v == 3 ? 0x0000FFu
                                   : v * 0x010101u;
    return (argb >> 19 & 31) << 11 | (argb >> 10 & 63) << 5 | (argb >> 3 & 31);
}

TEST_F(Blit, FourBitShapesClippedAtEitherSideKeepTheirNibbles) {
    // Shapes of 3 and 4 columns cut by 1 or 3 at the left or right, at odd and even x, into
    // 4-, 8- and 16-bit windows, drawn with transparency and opaquely. A 4x3 shape cut by
    // one at the right once drew 1 2 3 / 3 4 5 / 5 6 7, and a shape at an odd x of a 4-bit
    // window landed one pixel to the left.
    struct Clip {
        int x, minx, maxx;
    };
    for (int bpp : {4, 8, 16})
        for (int width : {3, 4})
            for (bool copy : {false, true}) {
                const Bytes s = numbered4(width, 3);
                std::vector<Clip> clips;
                for (int x : {1, 2}) {
                    clips.push_back({x, 0, 8}); // whole
                    for (int cut : {1, 3}) {
                        clips.push_back({x, x + cut, 8});         // left
                        clips.push_back({x, 0, x + width - cut}); // right
                    }
                    clips.push_back({x - 2, 0, 8}); // left by 1 at the window edge, then none
                }
                clips.push_back({-3, 0, 8});            // left by 3 at the window edge
                clips.push_back({8 - width + 1, 0, 8}); // right by 1 and 3 at the window edge
                clips.push_back({8 - width + 3, 0, 8});
                for (const Clip &c : clips) {
                    window(8, 3, bpp, 0);
                    setcliprect(c.minx, 0, c.maxx, 3);
                    if (copy)
                        copyshape(sh(s), c.x, 0);
                    else
                        putshape(sh(s), c.x, 0);
                    resetcliprect();
                    for (int y = 0; y < 3; y++)
                        for (int x = 0; x < 8; x++) {
                            const bool in =
                                x >= std::max(c.x, c.minx) && x < std::min(c.x + width, c.maxx);
                            const uint32_t want =
                                in ? shown(uint32_t(width * y + x - c.x + 1), bpp) : 0u;
                            ASSERT_EQ(pixel(x, y), want)
                                << bpp << "-bit window, width " << width << (copy ? " copied" : "")
                                << ", at " << c.x << " clipped to " << c.minx << ".." << c.maxx
                                << ", pixel " << x << "," << y;
                        }
                    nullwindow();
                    deletewindow(windows.back());
                    windows.pop_back();
                }
            }
}

TEST_F(Blit, FourBitFillsAtOddColumnsAndWidths) {
    for (auto [x, w] : {std::pair{0, 3}, {1, 3}, {1, 4}, {3, 1}, {0, 8}}) {
        window(8, 2, 4, 0x55);
        fillrect(x, 0, w, 1, 0xA);
        for (int i = 0; i < 8; i++) {
            EXPECT_EQ(pixel(i, 0), i >= x && i < x + w ? 0xAu : 0x5u) << x << "+" << w << " " << i;
            EXPECT_EQ(pixel(i, 1), 0x5u);
        }
    }
}

TEST_F(Blit, TransparencyOfEachDepth) {
    struct Case {
        int bpp;
        uint8_t type;
        Bytes shape;     // two pixels: a transparent one, then an opaque one
        uint32_t opaque; // the second pixel's value in the window
    } cases[] = {
        {8, SHAPE_8BIT, bytes({255, 7}), 7},
        {15, SHAPE_15BIT, le16({0, 0x8421}), 0x8421},
        {16, SHAPE_16BIT, le16({0, 0x1234}), 0x1234},
        {24, SHAPE_24BIT, bytes({0, 0, 0, 1, 0, 0}), 1},
        {32, SHAPE_32BIT, le32({0x00FFFFFF, 0x01000000}), 0x01000000},
    };
    for (const Case &c : cases) {
        window(2, 1, c.bpp, 0x55);
        const uint32_t background = pixel(0, 0);
        putshape(sh(makeshape(c.type, 2, 1, c.shape)), 0, 0);
        EXPECT_EQ(pixel(0, 0), background) << c.bpp;
        EXPECT_EQ(pixel(1, 0), c.opaque) << c.bpp;
    }
}

TEST_F(Blit, IndexedShapesOnDeeperWindows) {
    // Without a table the palette gives the colours; index 255 stays transparent and the
    // palette copy's entry comes back afterwards.
    const uint32_t saved = libpalette[255];
    window(3, 1, 16, 0x11);
    putshape(sh(makeshape(SHAPE_8BIT, 3, 1, bytes({1, 255, 0}))), 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xF800u);
    EXPECT_EQ(pixel(1, 0), 0x1111u);
    EXPECT_EQ(pixel(2, 0), 0u) << "opaque black is the 0x2C form's colour 0";
    EXPECT_EQ(libpalette[255], saved);
    // With a table of three colours on a 32-bit window, through the single-step converter.
    const Bytes s = withclut(makeshape(SHAPE_8BIT, 4, 1, bytes({0, 1, 2, 255})), CLUT_RGB24, 3,
                             bytes({10, 20, 30, 40, 50, 60, 70, 80, 90}));
    window(4, 1, 32, 0x22);
    putshape(sh(s), 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFF0A141E, 0xFF28323C, 0xFF46505A, 0x22222222}));
    // 4-bit shapes: nibble 0 is transparent through the palette's entry 0.
    window(2, 1, 16, 0x33);
    putshape(sh(makeshape(SHAPE_4BIT, 2, 1, bytes({0x10}))), 0, 0);
    EXPECT_EQ(pixel(0, 0), 0x3333u);
    EXPECT_EQ(pixel(1, 0), 0xF800u);
}

TEST_F(Blit, RowsTooWideForTheRowBufferAreConvertedWhole) {
    // 2000 pixels of 32 bits do not fit the 5,120-byte row buffer.
    for (int width : {1000, 2000}) {
        Bytes px(static_cast<size_t>(width), 0);
        for (int x = 0; x < width; x++) px[size_t(x)] = uint8_t(x % 3 == 0 ? 255 : x % 3);
        const Bytes s = makeshape(SHAPE_8BIT, width, 2, px + px);
        window(width, 2, 32, 0x44);
        const int32_t free = maxfreemem();
        putshape(sh(s), 0, 0);
        EXPECT_EQ(maxfreemem(), free) << "a converted copy is freed";
        for (int x : {0, 1, 2, width - 1})
            for (int y : {0, 1}) {
                const uint32_t want = x % 3 == 0   ? 0x44444444u
                                      : x % 3 == 1 ? 0xFFFF0000u
                                                   : 0xFF00FF00u;
                EXPECT_EQ(pixel(x, y), want) << width << " " << x;
            }
    }
}

TEST_F(Blit, CopyshapeIsOpaque) {
    window(4, 1, 8, 9);
    copyshape(sh(makeshape(SHAPE_8BIT, 3, 1, bytes({255, 1, 2}))), 1, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{9, 255, 1, 2}));
    // A 4-bit shape of odd width keeps its last pixel.
    window(4, 1, 4, 0);
    copyshape(sh(makeshape(SHAPE_4BIT, 3, 1, bytes({0x21, 0x03}))), 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{1, 2, 3, 0}));
    // Converted opaquely: a clear black 32-bit pixel is black, not transparent.
    window(2, 1, 16, 0x77);
    copyshape(sh(makeshape(SHAPE_32BIT, 2, 1, le32({0, 0x00FFFFFF}))), 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0, 0xFFFF}));
    copyshapecentre(sh([] {
                        Bytes b = makeshape(SHAPE_16BIT, 1, 1, le16({0xABCD}));
                        b[8] = 1;
                        return b;
                    }()),
                    2, 0);
    EXPECT_EQ(pixel(1, 0), 0xABCDu);
}

TEST_F(Blit, BlendDrawingByPerPixelAlpha) {
    // Premultiplied: half-alpha white is 0x80808080.
    const Bytes s = makeshape(SHAPE_32BIT, 4, 1, le32({0, 0x80808080, 0xFFFF0000, 0x0F0F0F0F}));
    window(4, 1, 32, 0);
    for (int x = 0; x < 4; x++) writepixel(x, 0, 0xFF000040);
    putshapeblend(sh(s), 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xFF000040u);
    EXPECT_EQ(pixel(1, 0), 0xFF80809Fu) << "0x80 + 127 x 0x40 / 256";
    EXPECT_EQ(pixel(2, 0), 0xFFFF0000u);
    window(4, 1, 16, 0);
    for (int x = 0; x < 4; x++) writepixel(x, 0, 0x001F);
    putshapeblend(sh(s), 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x001F, 0x8410 | 0x0F, 0xF800, 0x001F}))
        << "alpha 0x0F is skipped";
    // An 8-bit shape: converted to 32 bits first on a 32-bit window, through its table on 16;
    // the table's entry 255 is clear, as it has fewer than 256 colours.
    const Bytes idx =
        withclut(makeshape(SHAPE_8BIT, 2, 1, bytes({0, 255})), CLUT_RGB24, 1, bytes({255, 0, 0}));
    window(2, 1, 32, 0x10);
    putshapeblend(sh(idx), 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFFFF0000, 0x10101010}));
    window(2, 1, 16, 0x10);
    putshapeblend(sh(idx), 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xF800, 0x1010}));
    window(2, 1, 4, 0x12);
    putshapeblend(sh(s), 0, 0);
    EXPECT_EQ(currentwindow.bitmap[16], 0x12) << "nothing is blended on 4-bit windows";
}

TEST_F(Blit, LevelDrawing) {
    const Bytes white = makeshape(SHAPE_32BIT, 2, 1, le32({0xFFFFFFFF, 0x80808080}));
    for (int bpp : {15, 16}) {
        window(2, 1, bpp, 0x21);
        putshapealpha(sh(white), 0, 0, 0);
        EXPECT_EQ(pixels(), (std::vector<uint32_t>{0x2121, 0x2121}))
            << "level 0 leaves the window alone";
    }
    window(2, 1, 32, 0);
    putshapealpha(sh(white), 0, 0, 255);
    EXPECT_EQ(pixel(0, 0), 0xFFFEFEFEu) << "level 255 through the table turns 255 into 254";
    EXPECT_EQ(pixel(1, 0), 0xFF7F7F7Fu);
    window(1, 1, 32, 0);
    putshapealpha(sh(white), 0, 0, 128);
    EXPECT_EQ(pixel(0, 0), 0xFF7F7F7Fu);
    // 8-bit shapes on 16-bit windows go through the table scaled by the level.
    window(2, 1, 16, 0);
    putshapealpha(sh(withclut(makeshape(SHAPE_8BIT, 2, 1, bytes({0, 255})), CLUT_RGB24, 1,
                              bytes({255, 0, 0}))),
                  0, 0, 255);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xF800, 0}));
    window(1, 1, 16, 0);
    putshapealpha(sh(makeshape(SHAPE_8BIT, 1, 1, bytes({1}))), 0, 0, 8);
    EXPECT_EQ(pixel(0, 0), 0u) << "a level below 16 in alpha draws nothing";
}

TEST_F(Blit, RefusedShapesAndWindows) {
    window(4, 4, 8, 5);
    const std::vector<uint32_t> before = pixels();
    putshape(sh(makeshape(0x7C, 2, 2)), 0, 0);
    putshape(sh(makeshape(SHAPE_1BIT, 8, 1, bytes({0xFF}))), 0, 0);
    putshape(sh([] {
                 Bytes b = makeshape(SHAPE_8BIT, 2, 2);
                 b[0] |= SHAPE_PACKED;
                 return b;
             }()),
             0, 0);
    putshape(nullptr, 0, 0);
    EXPECT_EQ(pixels(), before);
    nullwindow();
    putshape(sh(numbered(2, 2)), 0, 0); // no window: nothing happens
}

TEST_F(Blit, BlockCopiesAreExact) {
    const Bytes src = randombytes(700, 7);
    void (*copies[])(void *, const void *, size_t) = {blockcopy, blockcopyfpu, blockcopyfpu2,
                                                      blockcopymmx};
    for (auto copy : copies)
        for (size_t from : {0, 1, 3})
            for (size_t to : {0, 1, 2, 5})
                for (size_t n : {0, 1, 7, 33, 130, 600}) {
                    Bytes dst(700, 0xEE);
                    copy(dst.data() + to, src.data() + from, n);
                    Bytes want(700, 0xEE);
                    std::copy(src.begin() + long(from), src.begin() + long(from + n),
                              want.begin() + long(to));
                    ASSERT_EQ(dst, want) << from << " " << to << " " << n;
                }
}
