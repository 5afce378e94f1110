// Shape depth conversion: every pixel rule as a table of one-row shapes converted whole
// (one step and several), the colour-table readers, the prepared palettes of indexed
// sources, single-step row converters, and refused types and routes.
#include "convshp.h"
#include "fatal.h"
#include "mem.h"
#include "palette.h"
#include "shapefixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace qvtest;

// Tests here read the shared library palette and one of them rewrites it through setclut, so SetUp
// installs the same 256 entries before each test. Expected values such as index 1 giving red
// depend on it wherever a shape has no colour table of its own.
class Convert : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initram(); }
    void SetUp() override {
        fatalreports.store(0);
        // A palette whose entry i is grey i, opaque, except entry 1 pure red.
        uint32_t colours[256];
        // The multiplication repeats i in the three colour bytes: i = 0x80 gives 0xFF808080.
        for (uint32_t i = 0; i < 256; i++) colours[i] = 0xFF000000u | i * 0x010101u;
        // A grey has equal red and blue, so an exchange of the two would go unseen; this entry
        // shows it.
        colours[1] = 0xFFFF0000u;
        setpalette(0, 256, colours);
    }
};

// The pixels of the converted copy, or "null" when there is none.
struct Result {
    bool made = false;
    int type = 0;
    Bytes pixels;
    std::string name;
};
// Runs one conversion and takes out what the tests compare, then releases the block, so that a
// caller can compare free memory before and after. A refused conversion returns with made still
// false.
Result convert(const Bytes &shape, int target, int keep) {
    Result r;
    SHAPEHEADER *c =
        convertshapedepth(reinterpret_cast<const SHAPEHEADER *>(shape.data()), target, 0, keep);
    if (!c) return r;
    r.made = true;
    r.type = c->type;
    // Row bytes times height stops at the last row, so the sentinel that follows the pixels stays
    // out of the comparison.
    r.pixels.assign(shapepixels(c), shapepixels(c) + shaperowbytes(c) * c->height);
    // The name is copied while the block still exists, and a null name becomes an empty string
    // because std::string cannot be built from null.
    r.name = memblockname(c) ? memblockname(c) : "";
    releasememadr(c);
    return r;
}

// A 256-entry 0x24 table: entry 0 black, 1 red, 2 (10, 20, 30), the rest grey.
Bytes rgbtable() {
    // Three bytes an entry, red first. Entry 2 has three different levels, so a wrong byte order
    // shows in the result.
    Bytes t(768);
    for (int i = 0; i < 256; i++) t[3 * i] = t[3 * i + 1] = t[3 * i + 2] = uint8_t(i);
    t[0] = t[1] = t[2] = 0;
    t[3] = 255, t[4] = 0, t[5] = 0;
    t[6] = 10, t[7] = 20, t[8] = 30;
    return t;
}

} // namespace

TEST_F(Convert, EveryRuleAsATable) {
    const Bytes clut8 = rgbtable();
    // Gives the shape a table that differs from the palette at index 2, (10, 20, 30) against grey
    // 2, so a conversion that read the palette instead would fail.
    auto indexed = [&](int width, const Bytes &px) {
        return withclut(makeshape(SHAPE_8BIT, width, 1, px), CLUT_RGB24, 256, clut8);
    };
    // clang-format off
    struct Case {
        const char *rule;
        Bytes shape;
        // With keep set, 16-bit value 0 means transparent and opaque black becomes 1; in 32-bit
        // sources, alpha below 0x40 counts as transparent, so 0x3FFFFFFF gives 0 and 0x40000000
        // gives 1. With keep 0 alpha is ignored and black is plain 0. 15-bit results mark an
        // opaque pixel with bit 15 instead, so black is 0x8000.
        int target, keep;
        // Pixels as they lie in memory. Index 2 is (10, 20, 30): in 16 bits 10>>3 = 1, 20>>2 = 5
        // and 30>>3 = 3 make 0x0800 + 0x00A0 + 3 = 0x08A3, while 24-bit pixels store blue first,
        // giving 30, 20, 10.
        Bytes want;
    } cases[] = {
        {"4 -> 8, first pixel low nibble", makeshape(SHAPE_4BIT, 3, 1, bytes({0x21, 0x03})), SHAPE_8BIT, 1, bytes({1, 2, 3})},
        {"8 -> 4", makeshape(SHAPE_8BIT, 3, 1, bytes({0x11, 0x02, 0x13})), SHAPE_4BIT, 1, bytes({0x21, 0x03})},
        {"8 -> 16 keep: 255 clear, black 1", indexed(4, bytes({255, 0, 1, 2})), SHAPE_16BIT, 1, le16({0, 1, 0xF800, 0x08A3})},
        {"8 -> 16 opaque: black 0", indexed(2, bytes({0, 1})), SHAPE_16BIT, 0, le16({0, 0xF800})},
        {"8 -> 15 keep", indexed(3, bytes({255, 0, 1})), SHAPE_15BIT, 1, le16({0, 0x8000, 0xFC00})},
        {"8 -> 0x6D", indexed(3, bytes({255, 1, 2})), SHAPE_ARGB4444, 1, le16({0x0FFF, 0xFF00, 0xF011})},
        {"8 -> 24", indexed(2, bytes({1, 2})), SHAPE_24BIT, 1, bytes({0, 0, 255, 30, 20, 10})},
        {"8 -> 32", indexed(2, bytes({255, 2})), SHAPE_32BIT, 1, le32({0x00FFFFFF, 0xFF0A141E})},
        {"4 -> 16 through the palette copy", makeshape(SHAPE_4BIT, 2, 1, bytes({0x10})), SHAPE_16BIT, 1, le16({1, 0xF800})},
        {"15 -> 16: green's low bit 0, bit 15 dropped", makeshape(SHAPE_15BIT, 2, 1, le16({0xFFFF, 0x0421})), SHAPE_16BIT, 1, le16({0xFFDF, 0x0841})},
        {"16 -> 15: green's low bit dropped", makeshape(SHAPE_16BIT, 2, 1, le16({0xFFFF, 0x0020})), SHAPE_15BIT, 1, le16({0x7FFF, 0})},
        {"15 -> 0x42: red and blue exchanged", makeshape(SHAPE_15BIT, 1, 1, le16({0xFC01})), SHAPE_15BGR, 1, le16({0x841F})},
        {"0x42 -> 15", makeshape(SHAPE_15BGR, 1, 1, le16({0x001F})), SHAPE_15BIT, 1, le16({0x7C00})},
        {"15 -> 32", makeshape(SHAPE_15BIT, 2, 1, le16({0x7FFF, 0})), SHAPE_32BIT, 1, le32({0xFFF8F8F8, 0})},
        {"16 -> 32", makeshape(SHAPE_16BIT, 2, 1, le16({0xFFFF, 0})), SHAPE_32BIT, 1, le32({0xFFF8FCF8, 0})},
        {"16 -> 24", makeshape(SHAPE_16BIT, 1, 1, le16({0xF81F})), SHAPE_24BIT, 1, bytes({0xF8, 0, 0xF8})},
        {"16 -> 0x6D", makeshape(SHAPE_16BIT, 3, 1, le16({0xFFFF, 0x0001, 0})), SHAPE_ARGB4444, 1, le16({0xFFFF, 0xF000, 0})},
        {"16 -> 8: nearest palette entry", makeshape(SHAPE_16BIT, 2, 1, le16({0xF800, 0x8410})), SHAPE_8BIT, 1, bytes({1, 0x80})},
        {"24 -> 32: black opaque", makeshape(SHAPE_24BIT, 2, 1, bytes({0, 0, 0, 0x11, 0x22, 0x33})), SHAPE_32BIT, 1, le32({0xFF000000, 0xFF332211})},
        {"32 -> 24: alpha dropped", makeshape(SHAPE_32BIT, 1, 1, le32({0x80332211})), SHAPE_24BIT, 1, bytes({0x11, 0x22, 0x33})},
        {"32 -> 16 keep", makeshape(SHAPE_32BIT, 3, 1, le32({0x3FFFFFFF, 0x40000000, 0xFFFFFFFF})), SHAPE_16BIT, 1, le16({0, 1, 0xFFFF})},
        {"32 -> 16 opaque", makeshape(SHAPE_32BIT, 2, 1, le32({0x40000000, 0x00FFFFFF})), SHAPE_16BIT, 0, le16({0, 0xFFFF})},
        {"32 -> 15 keep", makeshape(SHAPE_32BIT, 2, 1, le32({0x3FFFFFFF, 0xFF000000})), SHAPE_15BIT, 1, le16({0, 0x8000})},
        {"32 -> 15 opaque", makeshape(SHAPE_32BIT, 2, 1, le32({0, 0x00000008})), SHAPE_15BIT, 0, le16({0, 0x8001})},
        {"32 -> 0x6D", makeshape(SHAPE_32BIT, 1, 1, le32({0x88FF33CC})), SHAPE_ARGB4444, 1, le16({0x8F3C})},
        {"0x6D -> 32", makeshape(SHAPE_ARGB4444, 1, 1, le16({0x8F3C})), SHAPE_32BIT, 1, le32({0x88FF33CC})},
        {"same type: a copy", makeshape(SHAPE_24BIT, 1, 1, bytes({1, 2, 3})), SHAPE_24BIT, 1, bytes({1, 2, 3})},
        {"padded rows to plain rows", makeshape(SHAPE_8BITPAD, 3, 2, bytes({1, 2, 3, 0, 4, 5, 6, 0})), SHAPE_8BIT, 1, bytes({1, 2, 3, 4, 5, 6})},
        // Routes of more than one step.
        {"24 -> 16 keep through 32: black stays opaque", makeshape(SHAPE_24BIT, 1, 1, bytes({0, 0, 0})), SHAPE_16BIT, 1, le16({1})},
        {"16 -> 15 -> 16 loses green's low bit", makeshape(SHAPE_16BIT, 1, 1, le16({0x07E0})), SHAPE_15BIT, 1, le16({0x03E0})},
        {"0x42 -> 16 through 15", makeshape(SHAPE_15BGR, 1, 1, le16({0x001F})), SHAPE_16BIT, 1, le16({0xF800})},
        {"15 -> 8 through 16", makeshape(SHAPE_15BIT, 1, 1, le16({0x7C00})), SHAPE_8BIT, 1, bytes({1})},
        {"0x6D -> 16 through 32", makeshape(SHAPE_ARGB4444, 1, 1, le16({0xF0F0})), SHAPE_16BIT, 1, le16({0x07E0})},
        {"16 -> 4 through 8", makeshape(SHAPE_16BIT, 2, 1, le16({0xF800, 0})), SHAPE_4BIT, 1, bytes({0x01})},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Result r = convert(c.shape, c.target, c.keep);
        // A missing copy ends the test here; the checks below let the remaining cases run.
        ASSERT_TRUE(r.made) << c.rule;
        EXPECT_EQ(r.type, c.target) << c.rule;
        EXPECT_EQ(r.pixels, c.want) << c.rule;
    }
}

TEST_F(Convert, CopiesAreNamedKeepTheHeaderAndFreeIntermediates) {
    // Two pixels fit in one byte, so each of the two rows is a single byte.
    Bytes four = makeshape(SHAPE_4BIT, 2, 2, bytes({0x21, 0x43}));
    auto *h = reinterpret_cast<SHAPEHEADER *>(four.data());
    h->xcentre = 5;
    h->ycentre = -3;
    // The top four bits of both halves are set on top of the coordinates. The copy must still read
    // as -7 and 100, and its shapenext must be 0 although the source has those bits set.
    h->position = makeshapeposition(-7, 100) | 0xF000F000u;
    const int32_t free = maxfreemem();
    SHAPEHEADER *c = convertshape(h, SHAPE_32BIT);
    ASSERT_NE(c, nullptr);
    // The route is 4 to 8 to 32, so the name is that of the second step.
    EXPECT_STREQ(memblockname(c), "8to32") << "the last step names the block";
    EXPECT_EQ(c->xcentre, 5);
    EXPECT_EQ(c->ycentre, -3);
    EXPECT_EQ(shapeposx(c), -7);
    EXPECT_EQ(shapeposy(c), 100);
    EXPECT_EQ(shapenext(c), 0);
    // Two rows of two 32-bit pixels take 16 bytes, which puts the sentinel at offset 16.
    EXPECT_EQ(std::memcmp(shapepixels(c) + 16, "CSHP", 4), 0) << "the sentinel after the last row";
    releasememadr(c);
    // This holds only after c itself is released; what could then still be missing is the
    // intermediate 8-bit copy.
    EXPECT_EQ(maxfreemem(), free) << "the 4 -> 8 copy was freed";
    // The target is given here as a depth in bits, not as a shape type. The name checked below
    // shows that 4 to 16 is one step, unlike 4 to 32.
    SHAPEHEADER *d = convertshapetodepth(h, 16);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, SHAPE_16BIT);
    EXPECT_STREQ(memblockname(d), "4to16");
    releasememadr(d);
}

// A refusal is a null result, whether the source type, its packed flag or the target is the cause.
// The packed case is an 8-bit shape with one more bit in its first byte, and 8 to 16 works without
// that bit.
TEST_F(Convert, RefusedTypesAndRoutes) {
    const int32_t free = maxfreemem();
    // clang-format off
    const struct {
        const char *what;
        Bytes shape;
        int target;
    } cases[] = {
        {"1-bit source", makeshape(SHAPE_1BIT, 8, 1), SHAPE_8BIT},
        {"unknown source", makeshape(0x7C, 8, 1), SHAPE_8BIT},
        {"packed source", [] { Bytes b = makeshape(SHAPE_8BIT, 2, 1); b[0] |= SHAPE_PACKED; return b; }(), SHAPE_16BIT},
        {"1-bit target", makeshape(SHAPE_8BIT, 8, 1), SHAPE_1BIT},
        {"a padded target is never reached", makeshape(SHAPE_8BIT, 8, 1), SHAPE_8BITPAD},
    };
    // clang-format on
    for (const auto &c : cases) EXPECT_FALSE(convert(c.shape, c.target, 1).made) << c.what;
    EXPECT_EQ(maxfreemem(), free) << "nothing left behind";
}

TEST_F(Convert, RowConvertersOfOneStep) {
    // The low nibble is the first pixel, so this row is index 0 and then index 1, looked up in the
    // palette because the shape has no table.
    const Bytes four = makeshape(SHAPE_4BIT, 2, 1, bytes({0x10}));
    const auto *s = reinterpret_cast<const SHAPEHEADER *>(four.data());
    // A row converter covers one step, and 4 to 32 passes through 8, so there is none to return.
    EXPECT_EQ(getrowconverter(s, SHAPE_32BIT, 1), nullptr) << "two steps";
    ROWOP conv = getrowconverter(s, SHAPE_16BIT, 0);
    ASSERT_NE(conv, nullptr);
    uint16_t out[2];
    // The count is in pixels: one source byte fills both elements of out.
    conv(shapepixels(s), out, 2);
    EXPECT_EQ(out[0], 0) << "opaque: black is 0";
    EXPECT_EQ(out[1], 0xF800);
    EXPECT_EQ(
        getrowconverter(reinterpret_cast<const SHAPEHEADER *>(makeshape(SHAPE_1BIT, 8, 1).data()),
                        SHAPE_8BIT, 1),
        nullptr);
}

TEST_F(Convert, ColourTableReaders) {
    // 16 entries of 0x24: entries 0-15 converted, 255 transparent.
    Bytes small(48);
    // The largest value is 47 * 5 = 235, so no byte wraps. Entry 15 starts at byte 45 and holds
    // 225, 230, 235, which is 0xE1E6EB.
    for (int i = 0; i < 48; i++) small[size_t(i)] = uint8_t(i * 5);
    const Bytes s16 = withclut(makeshape(SHAPE_8BIT, 1, 1), CLUT_RGB24, 16, small);
    const auto *shape = reinterpret_cast<const SHAPEHEADER *>(s16.data());
    uint32_t argb[256];
    // The result must be read through the returned pointer, not through argb: a shape without a
    // table gets the library palette's own address and the buffer is not used.
    const uint32_t *t = getclutptr(shape, argb);
    EXPECT_EQ(t[0], 0xFF00050Au);
    EXPECT_EQ(t[15], 0xFFE1E6EBu);
    // Entries past the table's 16 read as fully transparent, so a stray index draws nothing.
    EXPECT_EQ(t[16], 0u);
    EXPECT_EQ(t[255], 0u);
    // No table: the palette copy.
    EXPECT_EQ(
        getclutptr(reinterpret_cast<const SHAPEHEADER *>(makeshape(SHAPE_8BIT, 1, 1).data()), argb),
        libpalette.data());

    // clang-format off
    struct Case {
        const char *what;
        uint8_t type;
        Bytes entry;
        // The same entry from three readers: full ARGB, 16 bits with 0 for transparent, and 16
        // bits with the alpha in the top byte. For 0x22, level 32 widens to 32<<2 | 32>>4 = 0x82.
        // For the faint 0x2A entry, alpha 0x3F is under 0x40, so the second form is 0 while the
        // third keeps both alpha and colour.
        uint32_t argb, c16, c16a;
    } cases[] = {
        {"0x22 6-bit levels", CLUT_VGA, bytes({63, 32, 0}), 0xFFFF8200u, 0xFC00, 0xFF00FC00u},
        {"0x24 black", CLUT_RGB24, bytes({0, 0, 0}), 0xFF000000u, 1, 0xFF000000u},
        {"0x29 zero", CLUT_RGB16, le16({0}), 0, 0, 0},
        {"0x29", CLUT_RGB16, le16({0xFFFF}), 0xFFF8FCF8u, 0xFFFF, 0xFF00FFFFu},
        {"0x2A", CLUT_ARGB, le32({0x80102030}), 0x80102030u, 0x1106, 0x80001106u},
        {"0x2A faint", CLUT_ARGB, le32({0x3F102030}), 0x3F102030u, 0, 0x3F001106u},
        {"0x2C: zero colour not special", CLUT_RGB16A, le32({0x7F000000}), 0x7F000000u, 0, 0x7F000000u},
        {"0x2D", CLUT_RGB15, le16({0x7C00}), 0xFFF80000u, 0xF800, 0xFF00F800u},
        {"0x2E", CLUT_RGB15A, le32({0x40000421}), 0x40080808u, 0x0841, 0x40000841u},
        {"0x23 red and blue exchanged", CLUT_BGR15, le16({0x001F}), 0xFFF80000u, 0xF800, 0xFF00F800u},
    };
    // clang-format on
    for (const Case &c : cases) {
        const Bytes b = withclut(makeshape(SHAPE_8BIT, 1, 1), c.type, 1, c.entry);
        const auto *sh = reinterpret_cast<const SHAPEHEADER *>(b.data());
        uint16_t b16[256];
        uint32_t b16a[256];
        EXPECT_EQ(getclutptr(sh, argb)[0], c.argb) << c.what;
        EXPECT_EQ(getclut16ptr(sh, b16)[0], c.c16) << c.what;
        EXPECT_EQ(getclut16aptr(sh, b16a)[0], c.c16a) << c.what;
        // The table has one entry, so index 255 lies past it.
        EXPECT_EQ(getclut16ptr(sh, b16)[255], 0) << c.what;
    }
    // A full 0x24 table: entry 255 is transparent whatever its colour; 0x22 likewise.
    const Bytes full = withclut(makeshape(SHAPE_8BIT, 1, 1), CLUT_RGB24, 256, rgbtable());
    uint16_t b16[256];
    // Only the alpha is cleared: the white of entry 255 stays, unlike the plain 0 of an entry past
    // a short table.
    EXPECT_EQ(getclutptr(reinterpret_cast<const SHAPEHEADER *>(full.data()), argb)[255],
              0x00FFFFFFu);
    EXPECT_EQ(getclut16ptr(reinterpret_cast<const SHAPEHEADER *>(full.data()), b16)[255], 0);
    EXPECT_EQ(getclut16ptr(reinterpret_cast<const SHAPEHEADER *>(full.data()), b16)[0], 1);
}

TEST_F(Convert, SetclutInstallsItsRangeAndRefusesBadTables) {
    uint32_t before[256];
    std::memcpy(before, libpalette.data(), sizeof before);
    Bytes vga = withclut(makeshape(SHAPE_8BIT, 1, 1), CLUT_VGA, 2, bytes({63, 0, 0, 0, 63, 0}));
    // The table lies inside the bytes of vga, which is not const, so its header may be changed
    // through this pointer.
    auto *clut =
        const_cast<SHAPEHEADER *>(getshapeclut(reinterpret_cast<const SHAPEHEADER *>(vga.data())));
    // In a colour table's header xcentre is the number of entries and ycentre the first palette
    // index, so this one covers 10 and 11 and must leave 12 alone.
    clut->xcentre = 2;
    clut->ycentre = 10;
    setclut(clut);
    EXPECT_EQ(libpalette[10], 0xFFFF0000u);
    EXPECT_EQ(libpalette[11], 0xFF00FF00u);
    EXPECT_EQ(libpalette[12], before[12]);
    Bytes argb = withclut(makeshape(SHAPE_8BIT, 1, 1), CLUT_ARGB, 1, le32({0x12345678}));
    clut =
        const_cast<SHAPEHEADER *>(getshapeclut(reinterpret_cast<const SHAPEHEADER *>(argb.data())));
    clut->ycentre = 3;
    setclut(clut);
    // An ARGB table keeps its own alpha, where the 6-bit entries above came out opaque.
    EXPECT_EQ(libpalette[3], 0x12345678u);
    // Taken again because the two installs above changed the palette.
    std::memcpy(before, libpalette.data(), sizeof before);
    clut->ycentre = 255;
    // 255 + 2 passes 256, and the whole table is refused: entry 255, which would fit, must stay as
    // it was.
    clut->xcentre = 2; // past the palette and past the table
    setclut(clut);
    // The range is now valid, so the type alone is the reason to refuse. getclutptr does read this
    // type; setclut does not install it.
    clut->type = CLUT_BGR15;
    clut->ycentre = 0;
    clut->xcentre = 1;
    setclut(clut);
    setclut(nullptr);
    // One comparison covers the three refused calls, the null one included.
    EXPECT_EQ(std::memcmp(before, libpalette.data(), sizeof before), 0);
}
