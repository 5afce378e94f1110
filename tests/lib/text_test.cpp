// Text drawing: the pen across strings and lines, the three glyph drawers on the depths
// they serve, clipping, the colour ramp and its reuse, and the 8-bit blend table.
#include "draw.h"
#include "drawfixture.h"
#include "font.h"
#include "text.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtest;

class Text : public DrawFixture {
  protected:
    void SetUp() override {
        DrawFixture::SetUp();
        initfontdraw();
    }
    void TearDown() override {
        setfont(systemfont());
        freefontdraw();
        DrawFixture::TearDown();
    }
    void use(const Bytes &font) {
        held = font;
        ASSERT_EQ(setfontin(held.data(), int32_t(held.size())), 1);
    }
    Bytes held;
};

// A 4-bit font: 'A' a 2 x 2 block of level 15, 'B' a column of levels 15 and 8, a space of
// advance 4, and 'C' of level 15 one pixel wide.
Bytes rampfont() {
    return makefont(
        {{32, 4, {}}, {'A', 3, {"ff", "ff"}}, {'B', 2, {"f", "8"}}, {'C', 2, {"f"}, 0, 1}}, 4, 3,
        1);
}

} // namespace

TEST_F(Text, ConsecutiveStringsContinueWhereTheLastStopped) {
    ASSERT_EQ(setfont(systemfont()), 1);
    window(40, 12, 8);
    textcolour(1, 0);
    fortextat("ABCD", 2, 1);
    const std::vector<uint32_t> once = pixels();
    EXPECT_EQ(textstate.textx, 2 + 4 * 6);
    EXPECT_EQ(textstate.texty, 1);
    window(40, 12, 8);
    fortextat("AB", 2, 1);
    fortext("CD");
    EXPECT_EQ(pixels(), once);
    EXPECT_NE(std::count(once.begin(), once.end(), 1u), 0);
}

TEST_F(Text, LinesSpacesAndMissingGlyphs) {
    use(rampfont());
    setfontblend(0);
    window(16, 10, 8);
    textcolour(200, 0);
    fortextat("A\nA", 5, 2);
    // The second line is one line height (4) lower and starts at the string's x.
    EXPECT_NE(pixel(5, 2), 0u);
    EXPECT_NE(pixel(5, 6), 0u);
    EXPECT_EQ(pixel(7, 6), 0u);
    EXPECT_EQ(textstate.textx, 5 + 3);
    EXPECT_EQ(textstate.texty, 6);
    // A space takes the advance of glyph 32; a code without a glyph takes nothing.
    window(16, 10, 8);
    fortextat("A zA\tA", 0, 0);
    EXPECT_NE(pixel(0, 0), 0u);
    EXPECT_NE(pixel(7, 0), 0u) << "3 + 4";
    EXPECT_NE(pixel(14, 0), 0u) << "the tab takes the space's advance too";
    EXPECT_EQ(textstate.textx, 3 + 4 + 3 + 4 + 3);
    EXPECT_EQ(textpixels("A zA"), 10);
    // Glyph offsets: 'C' sits one row lower.
    window(4, 4, 8);
    fortextat("C", 0, 0);
    EXPECT_EQ(pixel(0, 0), 0u);
    EXPECT_NE(pixel(0, 1), 0u);
}

TEST_F(Text, RampDrawerAndTheColourRamp) {
    use(rampfont());
    setfontblend(0);
    EXPECT_EQ(textcolours.drawer, &fortextramp);
    window(4, 2, 32);
    textcolour(0xFFFFFFFF, 0xFF000000);
    // Entry k is k/16 of the way from the background, alpha k x 16.
    EXPECT_EQ(textcolours.ramp[15], 0xF0EFEFEFu);
    EXPECT_EQ(textcolours.ramp[8], 0x807F7F7Fu);
    EXPECT_EQ(textcolours.ramp[0], 0x00000000u);
    fortextat("B", 1, 0);
    EXPECT_EQ(pixel(1, 0), 0xF0EFEFEFu);
    EXPECT_EQ(pixel(1, 1), 0x807F7F7Fu);
    // The same pair again builds nothing: a changed entry stays changed.
    textcolours.ramp[3] = 12345;
    textcolour(0xFFFFFFFF, 0xFF000000);
    EXPECT_EQ(textcolours.ramp[3], 12345u);
    textcolour(0xFFFFFFFF, 0xFF000010);
    EXPECT_NE(textcolours.ramp[3], 12345u);
    // setfont forgets the colours, so the next textcolour builds the ramp again.
    use(rampfont());
    textcolours.ramp[3] = 12345;
    textcolour(0xFFFFFFFF, 0xFF000010);
    EXPECT_NE(textcolours.ramp[3], 12345u);
    window(1, 1, 8);
    textcolour(300, 0);
    EXPECT_EQ(textcolours.foreground, 0xFFFFFFFFu)
        << "an index above 255 is refused on 8-bit windows";
}

TEST_F(Text, BlendDrawerClipsThroughBlendpixel) {
    use(rampfont());
    EXPECT_EQ(textcolours.drawer, &fortextblend);
    window(4, 4, 16, 0);
    textcolour(0xFFFF, 0);
    const uint32_t *colours = reinterpret_cast<const uint32_t *>(fontdrawblock);
    // Colour k is k/15 of the foreground's colour (0xF8FCF8 read back from 0xFFFF), premultiplied.
    EXPECT_EQ(colours[15], 0xFFF8FCF8u);
    EXPECT_EQ(colours[0], 0u);
    EXPECT_EQ(colours[8], 0x88848684u);
    setcliprect(0, 0, 3, 4);
    fortextat("A", 2, 1); // the right column lies outside the clip
    EXPECT_EQ(pixel(2, 1), 0xFFFFu);
    EXPECT_EQ(pixel(2, 2), 0xFFFFu);
    EXPECT_EQ(pixel(3, 1), 0u);
    EXPECT_EQ(pixel(3, 2), 0u);
    resetcliprect();
    fortextat("B", 0, 0);
    EXPECT_EQ(pixel(0, 0), 0xFFFFu);
    EXPECT_EQ(pixel(0, 1), 0x8430u) << "level 8 over black";
    // A partly clipped glyph on a 32-bit window.
    window(2, 2, 32, 0);
    textcolour(0xFFFF0000, 0);
    setcliprect(0, 0, 1, 2);
    fortextat("A", 0, 0);
    EXPECT_EQ(pixels(), (std::vector<uint32_t>{0xFFFF0000, 0, 0xFFFF0000, 0}));
    window(2, 1, 32, 0);
    blendpixel(0, 0, 0x80800000);
    blendpixel(5, 0, 0xFFFFFFFF);
    EXPECT_EQ(pixel(0, 0), 0x80800000u);
}

// The blend drawer on 15- and 16-bit windows puts every level of the sheet over its pixel
// as blend16pixel does, whichever half of a sheet byte the glyph starts on and whatever its
// width, with level 0 transparent (whole bytes of it passed over) and with level 0 a colour
// of its own, which must still be drawn under the glyph's empty bytes. A glyph cut by the
// clip rectangle (16 bits) draws the levels but 0 inside it, as blendpixel does.
TEST_F(Text, BlendDrawerOnSixteenBitWindowsIsBlend16PixelPerLevel) {
    uint8_t sheet[3 * 6];
    for (size_t i = 0; i < sizeof sheet; i++) sheet[i] = uint8_t(i * 0x3B + 0x71);
    sheet[2] = sheet[3] = sheet[8] = 0; // bytes of two level-0 pixels
    for (const int bpp : {16, 15}) {
        window(14, 5, bpp);
        for (const bool clipped : {false, true}) {
            if (clipped && bpp == 15) continue;
            for (const uint32_t zero : {0u, 0x60301000u, 0x0C0C0C0Cu}) {
                uint32_t ramp[16];
                ramp[0] = zero;
                for (uint32_t k = 1; k < 16; k++) ramp[k] = (k * 17) << 24 | (k * 17) << 16 | k * 9;
                ramp[7] = 0x08080808u; // under the threshold: leaves the pixel
                for (int sx = 0; sx < 4; sx++)
                    for (int width = 1; width <= 12 - sx; width++) {
                        resetcliprect();
                        setfontdrawramp(ramp);
                        std::vector<uint16_t> want(14 * 5);
                        for (int y = 0; y < 5; y++)
                            for (int x = 0; x < 14; x++) {
                                uint16_t &p = want[size_t(y * 14 + x)];
                                p = uint16_t(0x1234 + x * 0x0841 + y * 0x3003);
                                store16(currentwindow.bitmap + currentwindow.rowtable[y] +
                                            currentwindow.coltable[x],
                                        p);
                            }
                        if (clipped) setcliprect(3, 2, 8, 5);
                        for (int row = 0; row < 3; row++)
                            for (int col = 0; col < width; col++) {
                                const int c = sx + col, b = sheet[row * 6 + c / 2];
                                const int n = c & 1 ? b & 15 : b >> 4;
                                const int px = 1 + col, py = 1 + row;
                                if (clipped && (n == 0 || px < 3 || px >= 8 || py < 2)) continue;
                                uint16_t &p = want[size_t(py * 14 + px)];
                                if (bpp == 16)
                                    blend16pixel<true>(&p, ramp[n]);
                                else
                                    blend16pixel<false>(&p, ramp[n]);
                            }
                        fortextblend(1, 1, sheet, sx, 0, width, 3, 6);
                        std::vector<uint16_t> got;
                        for (const uint32_t v : pixels()) got.push_back(uint16_t(v));
                        EXPECT_EQ(got, want)
                            << bpp << " bpp, level 0 " << std::hex << zero << std::dec << ", from column "
                            << sx << ", " << width << " wide" << (clipped ? ", clipped" : "");
                    }
            }
        }
    }
}

TEST_F(Text, EightBitWindowsBlendThroughTheTable) {
    use(rampfont());
    window(4, 2, 8, 3);
    textcolour(1, 0); // red
    const uint8_t *table = fontdrawblock + 64;
    for (int i = 0; i < 256; i++) EXPECT_EQ(table[i], i) << "colour 0 leaves every index";
    EXPECT_EQ(table[15 * 256 + 3], 1) << "full red over blue is red";
    fortextat("B", 1, 0);
    EXPECT_EQ(pixel(0, 0), 3u) << "nibble 0 leaves the destination";
    EXPECT_EQ(pixel(1, 0), 1u);
    EXPECT_NE(pixel(1, 1), 3u);
    EXPECT_EQ(pixel(2, 0), 3u);
}

TEST_F(Text, OneBitGlyphsOnEveryDepth) {
    ASSERT_EQ(setfont(systemfont()), 1);
    EXPECT_EQ(textcolours.drawer, &fortext1);
    const struct {
        int bpp;
        uint32_t colour;
    } cases[] = {{8, 7}, {15, 0xFC00}, {16, 0xF800}, {24, 0x123456}, {32, 0xFF00FF00}};
    for (const auto &c : cases) {
        window(6, 10, c.bpp);
        textcolour(c.colour, 0);
        fortextat("A", 0, 0);
        // 'A' has its top row .###. one row below the text position.
        EXPECT_EQ((std::vector<uint32_t>{pixel(0, 1), pixel(1, 1), pixel(2, 1), pixel(3, 1),
                                         pixel(4, 1)}),
                  (std::vector<uint32_t>{0, c.colour, c.colour, c.colour, 0}))
            << c.bpp;
    }
    window(8, 10, 8);
    textcolour(7, 0);
    setcliprect(2, 0, 8, 3);
    fortextat("A", 0, 0);
    EXPECT_EQ(
        (std::vector<uint32_t>{pixel(1, 1), pixel(2, 1), pixel(3, 1), pixel(0, 2), pixel(0, 3)}),
        (std::vector<uint32_t>{0, 7, 7, 0, 0}));
    window(6, 10, 4);
    const std::vector<uint32_t> before = pixels();
    fortextat("A", 0, 0);
    EXPECT_EQ(pixels(), before) << "no 1-bit writer for 4-bit windows";
}

TEST_F(Text, TwoByteFontsAndRefusals) {
    // A font of full-width codes: ASCII text prints in them.
    use(makefont({{0x8260, 5, {"f"}}, {0x889F, 7, {"f"}}}));
    setfontblend(0);
    window(20, 2, 8);
    textcolour(9, 0);
    fortextat("A\x88\x9F", 0, 0);
    EXPECT_EQ(textcolours.ramp[15], 8u) << "15/16 of grey 9";
    EXPECT_EQ(pixel(0, 0), 8u);
    EXPECT_EQ(pixel(5, 0), 8u);
    EXPECT_EQ(textstate.textx, 12);
    fortext(nullptr);
    EXPECT_EQ(textstate.textx, 12);
}
