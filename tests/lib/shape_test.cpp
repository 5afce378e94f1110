// Shapes and banks: row lengths, the bank readers and the checks they make on directories
// and chains, colour-table lookup, mirroring, the key search and the palette converters.
#include "fatal.h"
#include "mem.h"
#include "shape.h"
#include "shapedepth.h"
#include "shapefixture.h"

#include <gtest/gtest.h>

namespace {

using namespace qvtest;

// HeapBlock reserves its memory from the heap, so initram runs once before the first test of the
// suite. The report counter is shared by the whole process and goes back to zero before each test.
class Shapes : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initram(); }
    void SetUp() override { fatalreports.store(0); }
};

// The result points into the bytes and is valid only while they live and are not resized. A
// temporary passed straight into a call is fine, since it lasts until the end of the full
// expression.
const SHAPEHEADER *header(const Bytes &b, size_t at = 0) {
    return reinterpret_cast<const SHAPEHEADER *>(b.data() + at);
}

} // namespace

TEST_F(Shapes, RowBytesAndDepthTypes) {
    // clang-format off
    const struct {
        // Whole bytes first, then the padded types round up to an even count: five 4-bit pixels
        // are 20 bits, so 3 bytes, or 4 padded. An unknown type gives 0. The last case shows that
        // neither the width nor the result is squeezed into a signed 16-bit value.
        uint8_t type;
        int width, bytes;
    } cases[] = {{SHAPE_4BIT, 3, 2},    {SHAPE_4BITPAD, 3, 2}, {SHAPE_4BIT, 5, 3},   {SHAPE_4BITPAD, 5, 4},
                 {SHAPE_8BIT, 7, 7},    {SHAPE_8BITPAD, 7, 8}, {SHAPE_15BIT, 3, 6},  {SHAPE_16BIT, 3, 6},
                 {SHAPE_24BIT, 3, 9},   {SHAPE_24BITPAD, 3, 10}, {SHAPE_32BIT, 3, 12}, {SHAPE_1BIT, 9, 2},
                 {SHAPE_1BITPAD, 9, 2}, {SHAPE_1BITPAD, 17, 4}, {0x7C, 9, 0},       {SHAPE_15BGR, 65535, 131070}};
    // clang-format on
    for (const auto &c : cases) {
        const Bytes s = makeshape(c.type, c.width, 1);
        EXPECT_EQ(shaperowbytes(header(s)), c.bytes)
            << std::hex << int(c.type) << " " << std::dec << c.width;
    }
    Bytes packed = makeshape(SHAPE_8BIT, 4, 1);
    packed[0] |= SHAPE_PACKED;
    EXPECT_EQ(shaperowbytes(header(packed)), 0) << "packed shapes are refused";
    const int depths[] = {1, 4, 8, 15, 16, 24, 32};
    const int types[] = {0x79, 0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D};
    for (int i = 0; i < 7; i++) EXPECT_EQ(depthtotype(depths[i]), types[i]);
    // A depth with no type of its own gives 0, not the nearest type.
    EXPECT_EQ(depthtotype(12), 0);
}

TEST_F(Shapes, BankReadersByIndexAndName) {
    const Bytes bank = makebank({{"one", makeshape(SHAPE_8BIT, 2, 2, bytes({1, 2, 3, 4}))},
                                 {"twin", makeshape(SHAPE_8BIT, 1, 1, bytes({5}))},
                                 {"twin", makeshape(SHAPE_8BIT, 1, 1, bytes({6}))}});
    // The readers without a size argument take the limit from the heap block around the pointer,
    // so the bank has to be copied into one.
    HeapBlock block(bank);
    EXPECT_EQ(getshapecount(block.get()), 3);
    const SHAPEHEADER *one = getshapeindex(block.get(), 0);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->width, 2);
    EXPECT_EQ(shapepixels(one)[3], 4);
    EXPECT_EQ(getshapeindex(block.get(), 3), nullptr);
    EXPECT_EQ(getshapeindex(block.get(), 0xFFFFFFFFu), nullptr) << "the index is unsigned";
    EXPECT_EQ(getshapename(block.get(), "one"), one) << "a short name ends at its zero";
    EXPECT_EQ(shapepixels(getshapename(block.get(), "twin"))[0], 6)
        << "the last of equal names wins";
    EXPECT_EQ(getshapename(block.get(), "twine"), getshapeindex(block.get(), 2))
        << "four characters count";
    EXPECT_EQ(getshapename(block.get(), "none"), nullptr);
    uint32_t name = 1;
    getshapeentryname(block.get(), 1, &name);
    EXPECT_EQ(name, shapenameword("twin"));
    // The variable still holds the word for "twin" here, so the 0 read next shows that an index
    // past the end clears the output and does not leave it alone.
    getshapeentryname(block.get(), 3, &name);
    EXPECT_EQ(name, 0u);

    // A bank without entries is just the 16-byte header. The readers ending in "in" are given the
    // size and so work on a plain vector.
    const Bytes empty = makebank({});
    EXPECT_EQ(getshapecountin(empty.data(), int32_t(empty.size())), 0);
    EXPECT_EQ(getshapenamein(empty.data(), int32_t(empty.size()), "one"), nullptr);
    EXPECT_EQ(getshapeindex(nullptr, 0), nullptr);
}

TEST_F(Shapes, DamagedBanksAreRefusedInsideTheirSize) {
    // The shape takes 16 header and 16 pixel bytes, so its table starts 32 bytes in; with the
    // table's own header and 6 colour bytes the bank is 78 bytes long.
    const Bytes shape =
        withclut(makeshape(SHAPE_8BIT, 4, 4), CLUT_RGB24, 2, bytes({1, 2, 3, 4, 5, 6}));
    const Bytes good = makebank({{"pict", shape}});
    const size_t at = 24; // the shape's offset: the bank header and one directory entry
    // The undamaged bank must pass, or the refusals below would prove nothing.
    ASSERT_NE(getshapeindexin(good.data(), int32_t(good.size()), 0), nullptr);
    // clang-format off
    struct Case {
        // A size of -1 means the whole bank. 0x20000000 entries of 8 bytes wrap to 0 in 32 bits,
        // so a check that multiplies carelessly would accept them. The next field is a signed
        // 24-bit distance from its own header: FFFF00 is -256, ahead of the bank, and FFFFE0 in
        // the table is -32, back to the shape.
        const char *what;
        Bytes bank;
        int32_t size;
    } cases[] = {
        {"no header", good, 12},
        {"directory past the end", [&] { Bytes b = good; put32(b, 8, 0x20000000); return b; }(), -1},
        {"offset past the end", [&] { Bytes b = good; put32(b, 20, 0xFFFFFFF8u); return b; }(), -1},
        {"pixels cut off", good, int32_t(at + 16 + 10)},
        {"table entries cut off", good, int32_t(good.size() - 1)},
        {"next leads out", [&] { Bytes b = good; b[at + 3] = 0x7F; return b; }(), -1},
        {"next leads before the bank", [&] { Bytes b = good; b[at + 1] = 0; b[at + 2] = 0xFF; b[at + 3] = 0xFF; return b; }(), -1},
        {"chain loops", [&] { Bytes b = good; b[at + 33] = 0xE0; b[at + 34] = 0xFF; b[at + 35] = 0xFF; return b; }(), -1},
    };
    // clang-format on
    for (const Case &c : cases) {
        const int32_t size = c.size < 0 ? int32_t(c.bank.size()) : c.size;
        EXPECT_EQ(getshapeindexin(c.bank.data(), size, 0), nullptr) << c.what;
        EXPECT_EQ(getshapenamein(c.bank.data(), size, "pict"), nullptr) << c.what;
    }
    EXPECT_EQ(getshapecountin(good.data(), 12), 0);
}

TEST_F(Shapes, ABankInsideALargerBlockUsesTheRestOfThatBlock) {
    const Bytes bank = makebank({{"one", makeshape(SHAPE_8BIT, 2, 2, bytes({1, 2, 3, 4}))},
                                 {"two", makeshape(SHAPE_8BIT, 1, 1, bytes({5}))}});
    // The 16 bytes in front of an archive entry are no block header: zeros once read as a
    // bank of 0 bytes, 'x' bytes as one of 2 GB.
    for (uint8_t pad : {uint8_t(0), uint8_t('x')}) {
        Bytes outer(40, pad);
        outer.insert(outer.end(), bank.begin(), bank.end());
        HeapBlock whole(outer);
        const uint8_t *inner = whole.get() + 40;
        EXPECT_EQ(getshapecount(inner), 2) << int(pad);
        ASSERT_NE(getshapename(inner, "two"), nullptr);
        EXPECT_EQ(shapepixels(getshapename(inner, "two"))[0], 5);
        // A directory that claims more entries than the outer block holds is refused.
        Bytes lying = outer;
        // The entry count sits at byte 8 of the bank, and 1000 entries would need 8000 bytes of
        // directory.
        put32(lying, 40 + 8, 1000);
        HeapBlock claimed(lying);
        EXPECT_EQ(getshapecount(claimed.get() + 40), 0) << int(pad);
        EXPECT_EQ(getshapeindex(claimed.get() + 40, 999), nullptr);
        // The last shape's pixels cut off by the outer block's end.
        HeapBlock cut(Bytes(outer.begin(), outer.end() - 1));
        // The last shape is a single pixel stored in the block's final byte, so dropping that byte
        // leaves its header whole and only the pixel missing.
        EXPECT_EQ(getshapeindex(cut.get() + 40, 1), nullptr) << int(pad);
    }
    EXPECT_EQ(getshapecount(bank.data()), 0) << "memory no heap holds has no known size";
}

TEST_F(Shapes, ColourTableLookupFollowsTheChain) {
    const Bytes shape = withclut(makeshape(SHAPE_8BIT, 3, 1), CLUT_RGB24, 1, bytes({9, 9, 9}));
    const SHAPEHEADER *clut = getshapeclut(header(shape));
    ASSERT_NE(clut, nullptr);
    EXPECT_EQ(clut->type, CLUT_RGB24);
    EXPECT_EQ(getshapeclut(clut), clut) << "a table is its own table";
    EXPECT_EQ(getshapeclut(header(makeshape(SHAPE_8BIT, 3, 1))), nullptr);
    EXPECT_EQ(getshapeclut(nullptr), nullptr);
    EXPECT_EQ(getshapeclut(header(makeshape(0x7C, 3, 1))), nullptr) << "invalid type";
    // A chain that loops ends after the cap.
    Bytes loop = makeshape(SHAPE_8BIT, 4, 1) + makeshape(0x70, 0, 0);
    // The two headers point at each other, 20 bytes forward and 20 back, and neither is a colour
    // table, so only a limit on the steps ends the walk.
    setshapenext(reinterpret_cast<SHAPEHEADER *>(loop.data()), 20);
    setshapenext(reinterpret_cast<SHAPEHEADER *>(loop.data() + 20), -20);
    EXPECT_EQ(getshapeclut(header(loop)), nullptr);
}

TEST_F(Shapes, HorizflipMirrorsRowsAndCentre) {
    // Three bytes a pixel, odd width: the middle pixel stays.
    Bytes s = makeshape(SHAPE_24BIT, 3, 2,
                        bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 10, 10, 10, 11, 11, 11}));
    auto *h = reinterpret_cast<SHAPEHEADER *>(s.data());
    h->xcentre = 1;
    horizflip(h);
    EXPECT_EQ(Bytes(s.begin() + 16, s.end()),
              bytes({7, 8, 9, 4, 5, 6, 1, 2, 3, 11, 11, 11, 10, 10, 10, 0, 0, 0}));
    // The centre becomes width minus centre: 3 - 1 = 2 here, and 64 - 10 = 54 below.
    EXPECT_EQ(h->xcentre, 2);
    Bytes wide = makeshape(SHAPE_16BIT, 64, 1);
    reinterpret_cast<SHAPEHEADER *>(wide.data())->xcentre = 10;
    wide[16] = 0xAB;
    horizflip(reinterpret_cast<SHAPEHEADER *>(wide.data()));
    EXPECT_EQ(reinterpret_cast<SHAPEHEADER *>(wide.data())->xcentre, 54);
    // The low byte of pixel 0 lands in the low byte of pixel 63, at 63 * 2 = 126: pixels swap
    // places but keep their byte order.
    EXPECT_EQ(wide[16 + 126], 0xAB);
    // Packed and 4-bit shapes are refused and left alone.
    for (uint8_t type : {uint8_t(SHAPE_8BIT | SHAPE_PACKED), uint8_t(SHAPE_4BIT)}) {
        Bytes r = makeshape(SHAPE_8BIT, 4, 1, bytes({1, 2, 3, 4}));
        r[0] = type;
        const Bytes before = r;
        horizflip(reinterpret_cast<SHAPEHEADER *>(r.data()));
        // The comparison covers the header too, so a refused shape must also keep its centre.
        EXPECT_EQ(r, before) << int(type);
    }
}

TEST_F(Shapes, FindKeyRecord) {
    // Records of 3 bytes: a 16-bit key and a tag.
    Bytes table;
    // The keys ascend, as a search by halving needs. 300 is 0x12C, so a search that looked at the
    // low byte alone would wrongly find key 44.
    const uint16_t keys[] = {2, 5, 9, 11, 40, 41, 300};
    for (uint16_t k : keys) table = table + bytes({k & 0xFF, k >> 8, 'a' + (k % 26)});
    // Each prefix of the table is searched, from empty to all seven records, with a linear search
    // as the reference.
    for (int n = 0; n <= 7; n++) {
        for (uint32_t key = 0; key < 302; key++) {
            const void *found = findkeyrecord(key, table.data(), n, 3);
            const bool present = std::find(keys, keys + n, key) != keys + n;
            ASSERT_EQ(found != nullptr, present) << n << " " << key;
            if (found) {
                // The low bytes of the seven keys all differ, so this one byte is enough to tell
                // that the right record was returned.
                EXPECT_EQ(*static_cast<const uint8_t *>(found), key & 0xFF);
            }
        }
    }
}

TEST_F(Shapes, PaletteEntryConverters) {
    const uint8_t vga[6] = {63, 32, 0, 1, 2, 3};
    uint8_t rgb[6], back[6];
    // Six bits widen to eight by repeating the top bits at the bottom: 63 gives 252 + 3 = 255 and
    // 32 gives 128 + 2 = 130. Dropping the low two bits again restores the input exactly.
    vgatorgb(2, vga, rgb);
    EXPECT_EQ(Bytes(rgb, rgb + 6), bytes({255, 130, 0, 4, 8, 12}));
    rgbtovga(2, rgb, back);
    EXPECT_EQ(Bytes(back, back + 6), Bytes(vga, vga + 6));
    const uint32_t argb[2] = {0x80FF8040u, 0x00010203u};
    // The top byte is left out and the rest comes out in red, green, blue order, each divided by
    // 4: 0xFF, 0x80, 0x40 become 63, 32, 16, while 1, 2 and 3 fall to 0.
    argbtovga(2, argb, back);
    EXPECT_EQ(Bytes(back, back + 6), bytes({63, 32, 16, 0, 0, 0}));
    palettetorgb(2, argb, rgb);
    EXPECT_EQ(Bytes(rgb, rgb + 6), bytes({0xFF, 0x80, 0x40, 1, 2, 3}));
}
