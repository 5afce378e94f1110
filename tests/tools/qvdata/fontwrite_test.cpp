// The font writer: DejaVu rasterised into the FONT format and read back through the
// library's setfont and glyph lookup, and the read-back check catching damaged files.
#include "fatal.h"
#include "font.h"
#include "buttonglyphs.h"
#include "fontwrite.h"
#include "loadfile.h"
#include "mem.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace fs = std::filesystem;

namespace {

class FontWriter : public ::testing::Test {
  protected:
    // Memory is set up before font drawing, once for the whole suite.
    static void SetUpTestSuite() {
        initram();
        initfontdraw();
    }
    void SetUp() override { fatalreports.store(0); }
    static fs::path face(const char *name) { return fs::path(QVDATA_DEJAVUFOLDER) / name; }
};

} // namespace

TEST_F(FontWriter, RasterisesPrintableAsciiWithSixteenLevels) {
    QVDATA_Font font;
    ASSERT_TRUE(QVDATA_RasteriseFont(face("DejaVuSans.ttf"), 12, font));
    // Codes 32 to 126 make 95 glyphs. Because they are consecutive, a glyph's place is its code
    // less 32, and the tests below index by that.
    ASSERT_EQ(font.glyphs.size(), 95u);
    EXPECT_GE(font.ascent, 10);
    EXPECT_LE(font.ascent, 13);
    EXPECT_GE(font.descent, 2);
    EXPECT_LE(font.descent, 4);
    for (size_t i = 0; i < font.glyphs.size(); i++) EXPECT_EQ(font.glyphs[i].code, 32 + i);
    EXPECT_EQ(font.glyphs[0].width * font.glyphs[0].height, 0) << "the space has no pixels";
    EXPECT_GT(font.glyphs[0].advance, 0);
    const QVDATA_Glyph &a = font.glyphs['A' - 32];
    EXPECT_GT(a.width, 4);
    // Offsets count down from the base line, so a glyph standing on it has a negative yoffset.
    EXPECT_LT(a.yoffset, -5) << "above the baseline, which the y origin puts at the ascent";
    // Levels run from 0 to 15 to fit four bits; a solid stroke must reach the top one.
    EXPECT_EQ(*std::max_element(a.levels.begin(), a.levels.end()), 15);
    EXPECT_TRUE(std::any_of(a.levels.begin(), a.levels.end(), [](uint8_t l) {
        return l > 0 && l < 15;
    })) << "anti-aliased";
    QVDATA_Font mono;
    ASSERT_TRUE(QVDATA_RasteriseFont(face("DejaVuSansMono.ttf"), 12, mono));
    // A narrow and a wide letter with the same advance show that advances come from the face and
    // not from the width of the pixels.
    EXPECT_EQ(mono.glyphs['i' - 32].advance, mono.glyphs['W' - 32].advance);
    EXPECT_FALSE(QVDATA_RasteriseFont(face("NoSuchFace.ttf"), 12, font));
    EXPECT_FALSE(QVDATA_RasteriseFont(face("DejaVuSans.ttf"), 200, font))
        << "larger than the writer makes";
}

// The same face and size are rasterised twice, once into the file and once into memory, and the
// memory copy is the yardstick for what the library reads back.
TEST_F(FontWriter, WrittenFontsReadBackThroughTheLibrary) {
    qvtest::TempDir dir;
    const fs::path file = dir / "font640.ffn";
    ASSERT_TRUE(QVDATA_WriteFont(file, face("DejaVuSans.ttf"), 12));
    QVDATA_Font font;
    ASSERT_TRUE(QVDATA_RasteriseFont(face("DejaVuSans.ttf"), 12, font));

    void *block = loadfile(file.c_str(), 0);
    ASSERT_NE(block, nullptr);
    // From here the library draws from block itself, as the sheet and glyph pointers read below
    // show.
    ASSERT_EQ(setfont(block), 1);
    EXPECT_EQ(getfontheight(), font.ascent + font.descent);
    EXPECT_EQ(textstate.yorigin, font.ascent);
    EXPECT_EQ(textstate.glyphdepth, 4);
    EXPECT_EQ(textstate.decode, &decodeonebyte);
    // Record c at index c - 32; each glyph on an even column, its left pixel a high nibble.
    const FONTGLYPH *g = lookupglyph('A');
    ASSERT_EQ(g, textstate.glyphs + ('A' - 32));
    // Two pixels share a byte. With sheetx even, the glyph's left pixel is in the high half of
    // byte sheetx / 2: column 6 is the high half of byte 3.
    EXPECT_EQ(g->sheetx % 2, 0);
    const QVDATA_Glyph &a = font.glyphs['A' - 32];
    for (int y = 0; y < a.height; y++) {
        const uint8_t *row =
            textstate.sheetpixels + size_t(g->sheety + y) * size_t(textstate.sheetrowbytes);
        EXPECT_EQ(row[g->sheetx / 2] >> 4, a.levels[size_t(y * a.width)]) << y;
    }
    int width = 0;
    // Text width is the plain sum of advances, with no kerning between pairs.
    for (const char *p = "Quorvane"; *p; p++) width += font.glyphs[size_t(*p - 32)].advance;
    EXPECT_EQ(textpixels("Quorvane"), width);
    // The system font is put back before the block is released; otherwise the current font would
    // lie in freed memory.
    setfont(systemfont());
    releasememadr(block);

    // The check reads what is on disk: a changed sheet byte is caught.
    std::string bytes = qvtest::readfile(file);
    const FONTHEADER *h = reinterpret_cast<const FONTHEADER *>(bytes.data());
    FONTGLYPH rec;
    // The record is copied out, as its offset in the file need not suit the struct's alignment.
    std::memcpy(&rec, bytes.data() + h->glyphs + ('A' - 32) * sizeof rec, sizeof rec);
    // The sheet has its own 16 bytes ahead of the pixels and rows of 128 bytes, which is 256
    // pixels at four bits each.
    const size_t at = h->sheet + 16 + size_t(rec.sheety) * 128 + rec.sheetx / 2;
    // Flipping 0x10 alters the high half of the byte by one level, the smallest change to the A's
    // top left pixel, so the check has to compare pixels exactly.
    bytes[at] = char(bytes[at] ^ 0x10);
    qvtest::writefile(file, bytes);
    EXPECT_FALSE(QVDATA_CheckFontFile(file, font));
    // A file cut to 40 bytes must be refused without reading past its end.
    qvtest::writefile(file, bytes.substr(0, 40));
    EXPECT_FALSE(QVDATA_CheckFontFile(file, font));
}

TEST_F(FontWriter, FontsStepReadsItsList) {
    qvtest::TempDir dir;
    QVDATA_Context ctx;
    ctx.source = dir.path();
    ctx.out = dir.path();
    ctx.folder[INSTALL_DATA] = dir.path();
    // The list mixes a comment line, an empty line and a trailing comment around one entry: output
    // name, face, size.
    qvtest::writefile(dir / "fonts.txt", "# comment\n\nsmall.ffn DejaVuSans.ttf 9   # trailing\n");
    ASSERT_TRUE(QVDATA_BuildFonts(ctx));
    EXPECT_TRUE(fs::exists(dir / "small.ffn"));
    // In turn: no size, a word too many, an output name with a folder in it, and a face that isn't
    // there. The small.ffn of the good run is still on disk, so success is judged by the return
    // value alone.
    for (const char *bad : {"small.ffn DejaVuSans.ttf\n", "small.ffn DejaVuSans.ttf 9 extra\n",
                            "sub/small.ffn DejaVuSans.ttf 9\n", "small.ffn Missing.ttf 9\n"}) {
        qvtest::writefile(dir / "fonts.txt", bad);
        EXPECT_FALSE(QVDATA_BuildFonts(ctx)) << bad;
    }
}

TEST_F(FontWriter, SpanishLettersReadBackAsOneByteCodes) {
    qvtest::TempDir dir;
    const fs::path file = dir / "fe12.ffn";
    const std::vector<uint16_t> codes = QVDATA_SpanishCodes();
    // The 95 printable ASCII codes and 18 more for Spanish.
    ASSERT_EQ(codes.size(), 95u + 18u);
    ASSERT_TRUE(QVDATA_WriteFont(file, face("DejaVuSans.ttf"), 12, codes));
    void *block = loadfile(file.c_str(), 0);
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(setfont(block), 1);
    EXPECT_EQ(textstate.decode, &decodeonebyte) << "every code below 256";
    // These are Latin-1 codes: the opening exclamation and question marks, capital and small n
    // with tilde, a with acute and u with diaeresis.
    for (uint16_t c : {0xA1, 0xBF, 0xD1, 0xE1, 0xF1, 0xFC}) {
        const FONTGLYPH *g = lookupglyph(c);
        ASSERT_NE(g, nullptr) << c;
        EXPECT_GT(g->width, 0) << c;
    }
    // The codes have gaps here, so lookup must report a code in a gap as null and not hand back a
    // neighbour's glyph.
    EXPECT_EQ(lookupglyph(0xE4), nullptr) << "a letter Spanish does not use";
    const FONTGLYPH *n = lookupglyph('n'), *enye = lookupglyph(0xF1);
    // The escape \xF1 ends at the o, which is no hex digit. The two words differ in one letter, so
    // their widths differ by just those two advances.
    EXPECT_EQ(textpixels("Se\xF1or"), textpixels("Senor") - n->advance + enye->advance);
    setfont(systemfont());
    releasememadr(block);
    QVDATA_Font font;
    // A code given twice is refused, and so is 300, which doesn't fit in one byte.
    EXPECT_FALSE(QVDATA_RasteriseFont(face("DejaVuSans.ttf"), 12, font, {65, 66, 66}));
    EXPECT_FALSE(QVDATA_RasteriseFont(face("DejaVuSans.ttf"), 12, font, {65, 300}));
}

// The HUD fonts' button glyphs: every code present, each as high as the ascent on the base
// line, readable through setfont; the check refuses a missing glyph and one that leaves a
// line box of a mode that uses the font.
TEST_F(FontWriter, HudFontsCarryButtonGlyphsThatFitTheLineBox) {
    QVDATA_Font font;
    ASSERT_TRUE(QVDATA_RasteriseFont(face("DejaVuSans.ttf"), 12, font));
    QVDATA_AddButtonGlyphs(font);
    // The button codes go into the same list as the letters, and the list must stay in code order
    // after they are added.
    EXPECT_TRUE(std::is_sorted(font.glyphs.begin(), font.glyphs.end(),
                               [](const QVDATA_Glyph &a, const QVDATA_Glyph &b) { return a.code < b.code; }));
    for (uint16_t code : QVDATA_ButtonCodes()) {
        // Found by code, since code less 32 is not a button glyph's place once there are gaps.
        auto g = std::find_if(font.glyphs.begin(), font.glyphs.end(),
                              [&](const QVDATA_Glyph &x) { return x.code == code; });
        ASSERT_NE(g, font.glyphs.end()) << code;
        // As high as the ascent and starting that far above the base line, the glyph ends exactly
        // on it.
        EXPECT_EQ(g->height, font.ascent) << code;
        EXPECT_EQ(g->yoffset, -font.ascent) << code;
        EXPECT_GT(*std::max_element(g->levels.begin(), g->levels.end()), 10) << code;
    }
    // An empty string means the font passes; otherwise the text tells what is wrong. The file name
    // decides whether the HUD rules apply.
    EXPECT_EQ(QVDATA_CheckHudFont("font640.ffn", font), "");
    EXPECT_EQ(QVDATA_CheckHudFont("fontmorl.ffn", font), ""); // not a HUD font

    std::string block;
    ASSERT_TRUE(QVDATA_MakeFontBlock(font, block));
    // The block is copied into the library's own memory, so it can be set and released like a
    // loaded font.
    void *copy = reservememadr("font", int32_t(block.size()), 0);
    std::memcpy(copy, block.data(), block.size());
    ASSERT_EQ(setfont(copy), 1);
    const FONTGLYPH *up = lookupglyph(0x89);
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->code, 0x89);
    // Five button codes with a plus and a space, written as bytes and ended by hand; the width
    // must come to more than five ascents.
    const char legend[] = {'\x98', '+', '\x89', '\x88', '\x86', ' ', '\x87', 0};
    EXPECT_GT(textpixels(legend), 5 * font.ascent);
    setfont(systemfont());
    releasememadr(copy);

    QVDATA_Font tall = font;
    for (QVDATA_Glyph &g : tall.glyphs)
        if (g.code == 0x99) {
            // The yoffset is left alone, so the added 12 rows all hang below the base line, far
            // past a descent of a few pixels. The levels grow to match width times height.
            g.height += 12; // reaches below the box
            g.levels.resize(size_t(g.width) * size_t(g.height));
        }
    EXPECT_NE(QVDATA_CheckHudFont("font640.ffn", tall).find("0x99"), std::string::npos);
    QVDATA_Font missing = font;
    // One code is taken out of a copy; the message must name it in hex.
    missing.glyphs.erase(std::remove_if(missing.glyphs.begin(), missing.glyphs.end(),
                                        [](const QVDATA_Glyph &g) { return g.code == 0x93; }),
                         missing.glyphs.end());
    EXPECT_NE(QVDATA_CheckHudFont("font640.ffn", missing).find("0x93"), std::string::npos);
}
