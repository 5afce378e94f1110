// The shape-bank writer: pictures drawn by code and read from PNG files, written as .fsh
// and .qfs banks and read back through the library's bank readers, colour tables and
// depth conversion; refused pictures and a damaged bank.
#include "convshp.h"
#include "fatal.h"
#include "mem.h"
#include "shape.h"
#include "shapewrite.h"
#include "testutil.h"
#include "unpack.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstring>

namespace fs = std::filesystem;

namespace {

// initram runs once for the whole suite, before any test loads or releases a bank; the count of
// fatal reports goes back to zero before each test.
class ShapeWriter : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initram(); }
    void SetUp() override { fatalreports.store(0); }
};

// Pictures drawn by code: an 8-bit one with an opaque palette, one with a clear colour, a
// 16-bit and a 32-bit gradient.
std::vector<QVDATA_Picture> pictures() {
    std::vector<QVDATA_Picture> out;
    QVDATA_Picture p8{"idx", 0x7B, 5, 3, {}, {}, {0xFF000000, 0xFFFF0000, 0xFF00FF00}};
    // The indices run 0 1 2 255 1 2 0 255 and so on. 255 points past the three-colour palette, and
    // a bank must still be made from it.
    for (int i = 0; i < 15; i++) p8.index.push_back(uint8_t(i % 4 == 3 ? 255 : i % 3));
    out.push_back(p8);
    QVDATA_Picture clear = p8;
    clear.name = "clr";
    // One colour with an alpha below 0xFF is enough to make the bank's colour table CLUT_ARGB
    // instead of CLUT_RGB24.
    clear.palette[2] = 0x8000FF00;
    out.push_back(clear);
    QVDATA_Picture p16{"g16", 0x78, 7, 2, {}, {}, {}};
    // Pixel 0 is fully clear; the rest have red i * 18, from 0xFF120040 at 1 to 0xFFEA0040 at 13,
    // which still fits the red byte.
    for (int i = 0; i < 14; i++)
        p16.argb.push_back(i == 0 ? 0 : 0xFF000000u | uint32_t(i * 18) << 16 | 0x40);
    out.push_back(p16);
    QVDATA_Picture p32 = p16;
    p32.name = "g32";
    p32.type = 0x7D;
    p32.argb[1] = 0x80402010;
    out.push_back(p32);
    return out;
}

bool writepalettepng(const fs::path &file, int width, int height, const std::vector<uint8_t> &index,
                     const std::vector<uint8_t> &rgba) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    // rgba holds four bytes a colour. The row stride of 0 passed below tells libpng that the rows
    // are packed without gaps.
    image.colormap_entries = uint32_t(rgba.size() / 4);
    return png_image_write_to_file(&image, file.c_str(), 0, index.data(), 0, rgba.data()) != 0;
}

bool writergbapng(const fs::path &file, int width, int height, const std::vector<uint32_t> &argb) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = uint32_t(width);
    image.height = uint32_t(height);
    // A 0xAARRGGBB value lies in little-endian memory as B, G, R, A: 0xFF102030 is 30 20 10 FF. So
    // argb can be handed over as it stands.
    image.format = PNG_FORMAT_BGRA;
    return png_image_write_to_file(&image, file.c_str(), 0, argb.data(), 0, nullptr) != 0;
}

} // namespace

TEST_F(ShapeWriter, BanksReadBackThroughTheLibrary) {
    qvtest::TempDir dir;
    const auto pics = pictures();
    for (const char *name : {"pics.fsh", "pics.qfs"}) {
        const fs::path file = dir / name;
        ASSERT_TRUE(QVDATA_WriteShapeBank(file, pics)) << name;
        const std::string bytes = qvtest::readfile(file);
        if (file.extension() == ".qfs")
            EXPECT_EQ(uint8_t(bytes[0]), PACK_REF) << "packed whole, window copy";
        else
            EXPECT_EQ(bytes.substr(0, 4), "SHPI");

        void *bank = loadpack(file.c_str(), 0);
        ASSERT_NE(bank, nullptr);
        ASSERT_EQ(getshapecount(bank), 4);
        const SHAPEHEADER *idx = getshapename(bank, "idx");
        ASSERT_EQ(idx, getshapeindex(bank, 0));
        // Comparing with the bank's own address modulo 16, not with 0, tests the shape's offset
        // within the bank wherever the loader has put it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(idx) % 16, reinterpret_cast<uintptr_t>(bank) % 16)
            << "16-byte shapes";
        EXPECT_EQ(idx->xcentre, 0);
        EXPECT_EQ(idx->position, 0u);
        EXPECT_EQ(getshapeclut(idx)->type, CLUT_RGB24);
        EXPECT_EQ(getshapeclut(getshapename(bank, "clr"))->type, CLUT_ARGB);
        uint32_t colours[256];
        EXPECT_EQ(getclutptr(getshapename(bank, "clr"), colours)[2], 0x8000FF00u);
        // The 16-bit shape holds the library's 32 -> 16 rule keeping transparency.
        const SHAPEHEADER *g16 = getshapename(bank, "g16");
        uint16_t first[2];
        std::memcpy(first, shapepixels(g16), 4);
        EXPECT_EQ(first[0], 0);
        EXPECT_EQ(first[1], argbto16keep(pics[2].argb[1]));
        // And converts back to 32 bits through the library.
        SHAPEHEADER *wide = convertshape(g16, SHAPE_32BIT);
        ASSERT_NE(wide, nullptr);
        // The expected value comes from the 16-bit pixel and not from the picture drawn, since
        // going down to 16 bits loses colour detail.
        EXPECT_EQ(reinterpret_cast<const uint32_t *>(shapepixels(wide))[1], rgb16toargb(first[1]));
        releasememadr(wide);
        releasememadr(bank);
    }
}

TEST_F(ShapeWriter, PicturesFromPngFiles) {
    qvtest::TempDir dir;
    // A 3 x 2 palette picture whose second colour is half clear.
    const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255};
    ASSERT_TRUE(writepalettepng(dir / "pal.png", 3, 2, {0, 1, 2, 2, 1, 0}, rgba));
    QVDATA_Picture p;
    ASSERT_TRUE(QVDATA_ReadPng(dir / "pal.png", 0x7B, p));
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 2);
    EXPECT_EQ(p.index, (std::vector<uint8_t>{0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(p.palette, (std::vector<uint32_t>{0xFFFF0000, 0x8000FF00, 0xFF0000FF}));
    const std::vector<uint32_t> argb = {0xFF102030, 0x00000000, 0x80FFFFFF, 0xFF000000};
    ASSERT_TRUE(writergbapng(dir / "rgba.png", 2, 2, argb));
    QVDATA_Picture q;
    ASSERT_TRUE(QVDATA_ReadPng(dir / "rgba.png", 0x7D, q));
    EXPECT_EQ(q.argb, argb);
    ASSERT_TRUE(QVDATA_ReadPng(dir / "pal.png", 0x78, q))
        << "a palette PNG also makes a 16-bit picture";
    // Pixel 1 has index 1, the half-clear green, and its alpha of 128 comes through as 0x80.
    EXPECT_EQ(q.argb[1], 0x8000FF00u);
    EXPECT_FALSE(QVDATA_ReadPng(dir / "rgba.png", 0x7B, q))
        << "8-bit pictures come from palette PNGs";
    EXPECT_FALSE(QVDATA_ReadPng(dir / "rgba.png", 0x7F, q));
    qvtest::writefile(dir / "not.png", "not a picture");
    EXPECT_FALSE(QVDATA_ReadPng(dir / "not.png", 0x7D, q));
    p.name = "pal";
    q.name = "rgb";
    // q last held the 16-bit picture, so it is read again at 32 bits. Its name was set before this
    // read and a bank refuses an empty name, so the reader must leave the name alone.
    ASSERT_TRUE(QVDATA_ReadPng(dir / "rgba.png", 0x7D, q));
    EXPECT_TRUE(QVDATA_WriteShapeBank(dir / "png.qfs", {p, q}));
}

TEST_F(ShapeWriter, RefusedPicturesAndDamagedBanks) {
    // Gives the reason for a refusal, or an empty string when the bank was made, so the EXPECT_NE
    // checks need a refusal that says why. Each call starts from new pictures in the order of
    // pictures(): p[0] is 8-bit, p[2] 16-bit and p[3] 32-bit.
    auto bad = [](auto change) {
        auto pics = pictures();
        change(pics);
        std::string bank, why;
        const bool made = QVDATA_MakeShapeBank(pics, bank, why);
        return made ? std::string() : why;
    };
    EXPECT_NE(bad([](auto &p) { p[0].name = "toolong"; }), "");
    EXPECT_NE(bad([](auto &p) { p[0].name = ""; }), "");
    // One index short, 14 for 5 x 3 pixels; the 16-bit case below has one too many, 15 for 7 x 2.
    EXPECT_NE(bad([](auto &p) { p[0].index.pop_back(); }), "");
    EXPECT_NE(bad([](auto &p) { p[0].palette.clear(); }), "");
    // 257 is one colour more than an 8-bit index can reach.
    EXPECT_NE(bad([](auto &p) { p[0].palette.resize(257); }), "");
    EXPECT_NE(bad([](auto &p) { p[2].argb.push_back(0); }), "");
    EXPECT_NE(bad([](auto &p) { p[2].type = 0x7F; }), "");
    EXPECT_NE(bad([](auto &p) { p[3].width = 0; }), "");
    // The unchanged pictures make a bank, so the refusals above come from the changes.
    EXPECT_EQ(bad([](auto &) {}), "");

    qvtest::TempDir dir;
    const fs::path file = dir / "pics.fsh";
    const auto pics = pictures();
    ASSERT_TRUE(QVDATA_WriteShapeBank(file, pics));
    std::string bytes = qvtest::readfile(file);
    // A .fsh bank is not packed, so this flips one bit of a pixel and leaves the bank's layout
    // whole; the check must compare the pixels to find it.
    bytes[bytes.size() - 1] ^= 1; // the last 32-bit pixel
    qvtest::writefile(file, bytes);
    EXPECT_FALSE(QVDATA_CheckShapeBank(file, pics));
    qvtest::writefile(file, bytes.substr(0, 60));
    EXPECT_FALSE(QVDATA_CheckShapeBank(file, pics)) << "a cut bank";
}
