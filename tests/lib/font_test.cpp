// Fonts: the built-in font, glyph lookup with and without the direct index, the checks
// setfont makes on a block, the two character decoders and string widths.
#include "fatal.h"
#include "font.h"
#include "mem.h"
#include "shapefixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace qvtest;

// Installs fonts and checks what the text routines then answer from the shared textstate. Each
// test passes a block to setfont, which finds the block's size itself, or to setfontin, which is
// told the size; afterwards lookupglyph, textpixels and the chosen decoder work from whichever
// font was accepted last. A refused block must leave the previous font in force. The heap tests
// find the caller's own address in textstate.font, so a block has to outlive the use of its font.
class Font : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initram();
        initfontdraw();
    }
    // Fatal reports stay off because the refusals below are checked by their return value of 0.
    void SetUp() override { fatalreports.store(0); }
};

// One two-row picture serves nearly all the made-up glyphs, since the tests tell them apart by
// code and advance.
const std::vector<std::string> bar = {"f", "f"};

} // namespace

TEST_F(Font, BuiltInFontCoversPrintableAscii) {
    ASSERT_EQ(setfont(systemfont()), 1);
    EXPECT_EQ(textstate.glyphdepth, 1);
    EXPECT_EQ(getfontheight(), 10);
    EXPECT_EQ(textstate.decode, &decodeonebyte);
    for (uint32_t c = 32; c <= 126; c++) {
        const FONTGLYPH *g = lookupglyph(c);
        ASSERT_NE(g, nullptr) << c;
        // Comparing addresses, not just codes, pins the record order: 'A' is 65, so its record
        // must be number 33.
        EXPECT_EQ(g, textstate.glyphs + (c - 32)) << "found without a search";
        EXPECT_EQ(g->advance, 6);
    }
    EXPECT_EQ(lookupglyph(127), nullptr);
    EXPECT_EQ(textpixels("AB"), 12);
    // Every printable glyph other than the space has pixels; 'A' has its top row .###.
    const FONTGLYPH *a = lookupglyph('A');
    // sheety picks the row and sheetx / 8 the byte in it, as the sheet holds eight one-bit pixels
    // to a byte.
    const uint8_t *row = textstate.sheetpixels + a->sheety * textstate.sheetrowbytes;
    // 0x70 is 01110000 with the leftmost pixel in the highest bit: one clear, three set, the rest
    // clear.
    EXPECT_EQ(row[a->sheetx / 8], 0x70);
}

TEST_F(Font, LookupSearchesFontsWithGapsAndChecksTheRangeFirst) {
    // Codes 33, 'A', 'B', 300: 'A' is not at index 'A' - 32, so it is searched for.
    const Bytes font = makefont({{33, 3, bar}, {'A', 5, bar}, {'B', 7, bar}, {300, 9, bar}});
    ASSERT_EQ(setfontin(font.data(), int32_t(font.size())), 1);
    EXPECT_EQ(textstate.decode, &decodetwobyte) << "a code above 255 needs two-byte codes";
    EXPECT_EQ(lookupglyph(33)->advance, 3) << "direct index";
    EXPECT_EQ(lookupglyph('A')->advance, 5);
    EXPECT_EQ(lookupglyph('B')->advance, 7);
    EXPECT_EQ(lookupglyph(300)->advance, 9);
    // Codes up to 32 lie below the first glyph, while 34, 'C' and 299 fall in the gaps. 0x10000 +
    // 33 has the same low 16 bits as 33, so a lookup that narrowed the code before checking its
    // range would wrongly find a glyph.
    for (uint32_t missing : {0u, 5u, 31u, 32u, 34u, 'C' + 0u, 299u, 0x10000u + 33u, 0xFFFFFFFFu})
        EXPECT_EQ(lookupglyph(missing), nullptr) << missing;
}

TEST_F(Font, SetfontRefusesBadBlocksAndKeepsTheCurrentFont) {
    const Bytes good = makefont({{'A', 4, bar}, {'B', 4, bar}});
    ASSERT_EQ(setfontin(good.data(), int32_t(good.size())), 1);
    // A copy by value, so that it still shows the good font if a refused block disturbs textstate.
    const TEXTSTATE before = textstate;

    Bytes other = good;
    other[3] = 'z';
    const Bytes other2 = makefont({{'A', 5, bar}});
    // clang-format off
    struct Case {
        const char *what;
        Bytes block;
        int32_t size; // -1: the whole block
    } cases[] = {
        {"FON signature", [&] { Bytes b = good; std::memcpy(b.data(), "FONT", 4); return b; }(), -1},
        {"shorter than the header", good, 20},
        {"records past the end", [&] { Bytes b = good; put16(b, 10, 500); return b; }(), -1},
        {"sheet offset past the end", [&] { Bytes b = good; put32(b, 28, 0xFFFFFFF0u); return b; }(), -1},
        {"sheet pixels cut off", good, int32_t(good.size()) - 1},
        {"sheet of 8 bits", [&] { Bytes b = good; b[b[28]] = SHAPE_8BIT; return b; }(), -1},
        {"glyph outside the sheet", [&] { Bytes b = good; put16(b, 36 + 4, 16); return b; }(), -1},
        {"glyph taller than the sheet", [&] { Bytes b = good; b[36 + 11 + 3] = 3; return b; }(), -1},
    };
    // clang-format on
    for (const Case &c : cases) {
        // Where a case gives its own size, the vector still holds all the bytes, so the refusal
        // has to come from the size passed in and not from damaged data.
        const int32_t size = c.size < 0 ? int32_t(c.block.size()) : c.size;
        EXPECT_EQ(setfontin(c.block.data(), size), 0) << c.what;
        EXPECT_EQ(textstate.font, before.font) << c.what;
        EXPECT_EQ(textstate.count, before.count) << c.what;
    }
    EXPECT_EQ(setfontin(other.data(), int32_t(other.size())), 1) << "any fourth letter";
    EXPECT_EQ(setfontin(other2.data(), int32_t(other2.size())), 1);
    // The advance of 5, where the first font had 4, shows that lookups follow the newly accepted
    // font.
    EXPECT_EQ(lookupglyph('A')->advance, 5);
}

TEST_F(Font, SetfontTakesAHeapBlockSize) {
    const Bytes font = makefont({{'A', 4, bar}});
    HeapBlock block(font);
    EXPECT_EQ(setfont(block.get()), 1);
    // The sheet comes last in the block, so dropping one byte leaves the header and records whole
    // and only the pixels short.
    Bytes cut(font.begin(), font.end() - 1);
    HeapBlock shortblock(cut);
    EXPECT_EQ(setfont(shortblock.get()), 0);
    EXPECT_EQ(textstate.font, block.get());
}

TEST_F(Font, AFontInsideALargerBlockUsesTheRestOfThatBlock) {
    // An archive entry: the bytes in front of the font are the archive's, not a header.
    // Zeros there once read as a block size of 0; 'x' bytes as a size of 2 GB.
    const Bytes font = makefont({{'A', 4, bar}, {'B', 6, bar}});
    for (uint8_t pad : {uint8_t(0), uint8_t('x')}) {
        Bytes outer(40, pad);
        outer.reserve(outer.size() + font.size());
        outer.insert(outer.end(), font.begin(), font.end());
        HeapBlock whole(outer);
        // The room for the font is counted from this address to the end of the outer block: the
        // whole size less 40, which is exactly the font's size here.
        EXPECT_EQ(setfont(whole.get() + 40), 1) << int(pad);
        EXPECT_EQ(lookupglyph('B')->advance, 6);
        // Cut by one byte inside the same outer block: the sheet no longer fits.
        HeapBlock cut(Bytes(outer.begin(), outer.end() - 1));
        EXPECT_EQ(setfont(cut.get() + 40), 0) << int(pad);
        EXPECT_EQ(textstate.font, whole.get() + 40);
    }
    // Memory no heap holds has no known size: setfontin is the way in.
    EXPECT_EQ(setfont(font.data()), 0);
    EXPECT_EQ(setfontin(font.data(), int32_t(font.size())), 1);
}

TEST_F(Font, DecodersAndTheirChoice) {
    auto decodeall = [](FONTDECODER decode, const std::string &s) {
        std::vector<uint32_t> codes;
        // Decoders advance the pointer they are given and return 0 at the terminator, which ends
        // the loop. The bytes are read unsigned so that 0xE9 stays 0xE9 and does not become
        // negative.
        const auto *p = reinterpret_cast<const uint8_t *>(s.c_str());
        while (uint32_t c = decode(&p)) codes.push_back(c);
        return codes;
    };
    EXPECT_EQ(decodeall(decodeonebyte, "A\xE9\n"), (std::vector<uint32_t>{'A', 0xE9, '\n'}));
    // Printable ASCII is widened to its full-width Shift-JIS code, 'A' becoming 0x8260, while the
    // newline stays a single byte. 0x88 is a lead byte, so it joins the 0x9F after it as 0x889F.
    EXPECT_EQ(decodeall(decodetwobyte, "A1 ~\n\x88\x9F"),
              (std::vector<uint32_t>{0x8260, 0x8250, 0x8140, 0x8160, '\n', 0x889F}));
    EXPECT_EQ(decodeall(decodetwobyte, "a\x7F"), (std::vector<uint32_t>{0x8281, 0x81A6}));
    // The lead byte must come back alone without the terminator being consumed; otherwise the loop
    // would read on past the string.
    EXPECT_EQ(decodeall(decodetwobyte, "\x88"), (std::vector<uint32_t>{0x88}))
        << "a lead byte before the end stops there";

    const struct {
        int flags, count;
        uint16_t highest;
        FONTDECODER want;
    } choices[] = {{0, 2, 'B', decodeonebyte},
                   {2, 2, 'B', decodetwobyte},
                   {6, 2, 'B', decodetwobyte},
                   {1, 2, 'B', decodeonebyte},
                   {0, 2, 256, decodetwobyte}};
    for (const auto &c : choices) {
        Bytes font = makefont({{'A', 4, bar}, {'B', 4, bar}}, 4, 8, 2, c.flags);
        // Overwrites the highest code in the header while the glyphs remain 'A' and 'B', so the
        // last choice rests on that field alone. Among the flags, 2 and 6 share the bit that asks
        // for two-byte codes, and 1 lacks it.
        put16(font, 32, c.highest);
        ASSERT_EQ(setfontin(font.data(), int32_t(font.size())), 1);
        EXPECT_EQ(textstate.decode, c.want) << c.flags << " " << c.highest;
    }
    std::vector<GlyphSpec> many;
    for (uint16_t code = 32; code < 32 + 256; code++) many.push_back({code, 1, bar});
    const Bytes big = makefont(many);
    ASSERT_EQ(setfontin(big.data(), int32_t(big.size())), 1);
    EXPECT_EQ(textstate.decode, &decodetwobyte) << "more than 255 glyphs";
}

TEST_F(Font, StringWidths) {
    const Bytes font = makefont({{32, 3, {}}, {'A', 5, bar}, {'B', -2, bar}});
    ASSERT_EQ(setfontin(font.data(), int32_t(font.size())), 1);
    EXPECT_EQ(textpixels(""), 0);
    // 5 + 3 + 5; the space counts by its advance although it has no pixels.
    EXPECT_EQ(textpixels("A A"), 13);
    EXPECT_EQ(textpixels("AB"), 3) << "advances are signed";
    EXPECT_EQ(textpixels("AzA"), 10) << "a character without a glyph adds nothing";
    EXPECT_EQ(textnpixels("AAAA", 2), 10);
    // Measuring stops after 256 characters, so the other 44 of the 300 add nothing.
    EXPECT_EQ(textpixels(std::string(300, 'A').c_str()), 256 * 5);
    EXPECT_EQ(textpixels(nullptr), 0);
    const char *s = "a/b/c";
    EXPECT_EQ(findlastchar(s, '/'), s + 3);
    EXPECT_EQ(findlastchar(s, 'x'), nullptr);
}
