// Remap tables and their masks, the screen grab read back through the TGA reader, and the
// arc cosine.
#include "drawfixture.h"

#include "draw.h"
#include "loadfile.h"
#include "plattga.h"
#include "remap.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The default palette at 6-bit levels.
std::array<uint8_t, 768> palette6() {
    std::array<uint8_t, 768> p{};
    for (size_t i = 0; i < 768; i++) p[i] = uint8_t(defaultpalette[i] >> 2);
    return p;
}

class Remap : public ::testing::Test {
  protected:
    void TearDown() override {
        std::array<uint8_t, 256> all{}, usable{};
        all.fill(1);
        usable.fill(1);
        usable[254] = usable[255] = 0;
        setcolourmasks(all.data(), usable.data());
    }
};

TEST_F(Remap, FullBrightnessMapsEachEntryToItsOwnColour) {
    const auto pal = palette6();
    std::array<uint8_t, 256> out{};
    ASSERT_EQ(makeremaptable(65536, pal.data(), out.data()), out.data());
    for (int i = 0; i < 254; i++) {
        const int k = out[size_t(i)];
        EXPECT_LE(k, i) << i;
        EXPECT_EQ(std::memcmp(&pal[size_t(3 * k)], &pal[size_t(3 * i)], 3), 0) << i << " -> " << k;
    }
    // The shadow and transparent indices are not usable, so they map elsewhere.
    EXPECT_LT(out[254], 254);
    EXPECT_LT(out[255], 254);
}

TEST_F(Remap, ScalingRoundsHalfUpAndWeighsGreenMost) {
    // Entries: 0 black, 1 (16,16,16), 2 the entry to darken (31,31,31), 3 (17,17,16) and
    // 4 (18,16,16) near the darkened colour.
    std::array<uint8_t, 768> pal{};
    auto set = [&](int i, int r, int g, int b) {
        pal[size_t(3 * i)] = uint8_t(r);
        pal[size_t(3 * i + 1)] = uint8_t(g);
        pal[size_t(3 * i + 2)] = uint8_t(b);
    };
    for (int i = 0; i < 256; i++) set(i, 63, 0, 63); // far from everything below
    set(0, 0, 0, 0);
    set(1, 16, 16, 16);
    set(2, 31, 31, 31);
    set(3, 17, 17, 16);
    set(4, 18, 16, 16);
    std::array<uint8_t, 256> remappable{}, out{};
    remappable[2] = 1;
    setcolourmasks(remappable.data(), nullptr);
    out.fill(77);
    // 31 x 0.5 = 15.5 rounds up to 16: entry 1 exactly.
    makeremaptable(0x8000, pal.data(), out.data());
    EXPECT_EQ(out[2], 1);
    EXPECT_EQ(out[0], 77); // not remappable: left alone
    EXPECT_EQ(out[3], 77);
    // Without entry 1: (16,16,16) is 2 + 3 = 5 from entry 3 (a level of red and one of
    // green) and 2 x 4 = 8 from entry 4 (two levels of red).
    std::array<uint8_t, 256> usable{};
    usable[0] = usable[3] = usable[4] = 1;
    setcolourmasks(nullptr, usable.data());
    makeremaptable(0x8000, pal.data(), out.data());
    EXPECT_EQ(out[2], 3);
    // Brightened past the top, every level stays 63.
    usable.fill(0);
    usable[1] = usable[5] = 1; // entry 5 is (63, 0, 63)
    setcolourmasks(nullptr, usable.data());
    set(2, 40, 0, 40);
    makeremaptable(0x20000, pal.data(), out.data());
    EXPECT_EQ(out[2], 5);
}

TEST_F(Remap, AnEntryFarFromEveryUsableColourStillGetsTheNearest) {
    // White against a palette whose only usable entries are black and dark grey: farther
    // than any search that starts at a fixed distance would reach.
    std::array<uint8_t, 768> pal{};
    pal[3] = pal[4] = pal[5] = 2;  // entry 1 dark grey
    pal[6] = pal[7] = pal[8] = 63; // entry 2 white
    std::array<uint8_t, 256> usable{}, out{};
    usable[0] = usable[1] = 1;
    setcolourmasks(nullptr, usable.data());
    out.fill(200);
    makeremaptable(65536, pal.data(), out.data());
    EXPECT_EQ(out[2], 1);
    // With nothing usable, the table is left as it was.
    usable.fill(0);
    setcolourmasks(nullptr, usable.data());
    out.fill(200);
    makeremaptable(65536, pal.data(), out.data());
    EXPECT_EQ(out[2], 200);
    // The same flags restrict the nearest-colour match.
    usable[9] = 1;
    setcolourmasks(nullptr, usable.data());
    EXPECT_EQ(nearestcolour(0xFF000000u), 9);
}

class Grab : public qvtest::DrawFixture {
  protected:
    qvtest::TempDir dir;
    std::string path(const char *name) { return (dir / name).string(); }
};

TEST_F(Grab, AnEightBitGrabOfTheClipArea) {
    WINDOW *w = window(200, 480, 8);
    ASSERT_NE(w, nullptr);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 200; x++) writepixel(x, y, uint32_t((x + 3 * y) & 0xff));
    setcliprect(10, 20, 110, 70);
    const std::string file = path("eight.tga");
    const int32_t size = grabscreen(file.c_str());
    EXPECT_EQ(size, 18 + 768 + 100 * 50);
    const std::string bytes = qvtest::readfile(file);
    ASSERT_EQ(bytes.size(), size_t(size));
    auto u8at = [&](size_t at) { return uint8_t(bytes[at]); };
    auto u16at = [&](size_t at) { return u8at(at) | u8at(at + 1) << 8; };
    EXPECT_EQ(u8at(1), 1);     // colour map
    EXPECT_EQ(u8at(2), 1);     // colour-mapped
    EXPECT_EQ(u16at(5), 256);  // map length
    EXPECT_EQ(u8at(7), 24);    // map entry bits
    EXPECT_EQ(u16at(8), 10);   // x origin
    EXPECT_EQ(u16at(10), 410); // y origin: 480 - 70
    EXPECT_EQ(u16at(12), 100);
    EXPECT_EQ(u16at(14), 50);
    EXPECT_EQ(u8at(16), 8);
    EXPECT_EQ(u8at(17), 0x20);
    // Entry 1 is red: blue, green, red.
    EXPECT_EQ(u8at(18 + 3), 0);
    EXPECT_EQ(u8at(18 + 5), 255);
    // The grab leaves the window selected with its clip.
    EXPECT_EQ(currentwindow.bitmap, w->bitmap);
    EXPECT_EQ(currentwindow.minx, 10);

    std::vector<uint32_t> pixels;
    int pw = 0, ph = 0;
    ASSERT_EQ(plat_readtga(file.c_str(), pixels, &pw, &ph), 1);
    ASSERT_EQ(pw, 100);
    ASSERT_EQ(ph, 50);
    for (int y = 0; y < 50; y += 7)
        for (int x = 0; x < 100; x += 9)
            EXPECT_EQ(pixels[size_t(y * 100 + x)],
                      libpalette[(x + 10 + 3 * (y + 20)) & 0xff] & 0xffffff)
                << x << "," << y;
}

TEST_F(Grab, TrueColourDepths) {
    struct Case {
        int bpp;
        uint32_t pixel;  // as written into the window
        int bits;        // in the header
        uint32_t stored; // as written to the file
        uint32_t rgb;    // as the reader gives it back
    };
    const Case cases[] = {
        {16, 0xF81F, 16, 0x7C1F, 0xFF00FF}, // 5:6:5 magenta written as 5:5:5
        {16, 0x07E0, 16, 0x03E0, 0x00FF00},     {15, 0x7C00, 16, 0x7C00, 0xFF0000},
        {24, 0x123456, 24, 0x123456, 0x123456}, {32, 0x00ABCDEF, 32, 0x00ABCDEF, 0xABCDEF},
    };
    for (const Case &c : cases) {
        window(4, 3, c.bpp);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 4; x++) writepixel(x, y, c.pixel);
        const std::string file = path("deep.tga");
        const int bytes = c.bits / 8;
        EXPECT_EQ(grabscreen(file.c_str()), 18 + 12 * bytes) << c.bpp;
        const std::string data = qvtest::readfile(file);
        ASSERT_EQ(data.size(), size_t(18 + 12 * bytes));
        EXPECT_EQ(uint8_t(data[2]), 2) << c.bpp;
        EXPECT_EQ(uint8_t(data[1]), 0);
        EXPECT_EQ(uint8_t(data[16]), c.bits) << c.bpp;
        uint32_t first = 0;
        for (int k = 0; k < bytes; k++) first |= uint32_t(uint8_t(data[size_t(18 + k)])) << (8 * k);
        EXPECT_EQ(first, c.stored) << c.bpp;
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        ASSERT_EQ(plat_readtga(file.c_str(), pixels, &w, &h), 1);
        EXPECT_EQ(pixels[11], c.rgb) << c.bpp;
    }
}

TEST_F(Grab, FailuresWriteNothing) {
    // No window selected.
    nullwindow();
    EXPECT_EQ(grabscreen(path("none.tga").c_str()), 0);
    // An empty clip area.
    window(8, 8, 8);
    setcliprect(4, 4, 4, 8);
    EXPECT_EQ(grabscreen(path("empty.tga").c_str()), 0);
    // A folder that does not exist.
    setcliprect(0, 0, 8, 8);
    EXPECT_EQ(grabscreen(path("missing/x.tga").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.tga"));
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.tga"));
}

TEST(TgaReader, RefusesWhatItCannotRead) {
    std::string header(18, '\0');
    header[2] = 2;
    header[12] = 2;
    header[14] = 2;
    header[16] = 24;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    std::string error;
    auto decode = [&](const std::string &b) {
        return plat_decodetga(reinterpret_cast<const uint8_t *>(b.data()), b.size(), pixels, &w, &h,
                              &error);
    };
    EXPECT_EQ(decode(header + std::string(12, '\x40')), 1);
    EXPECT_EQ(pixels[0], 0x404040u);
    EXPECT_EQ(decode(header + std::string(11, '\x40')), 0); // a byte short
    EXPECT_EQ(decode(header.substr(0, 10)), 0);
    std::string rle = header;
    rle[2] = 10; // run-length coded
    EXPECT_EQ(decode(rle + std::string(12, 0)), 0);
    std::string map = header;
    map[1] = 1;
    map[2] = 1;
    map[3] = char(200); // first entry 200 of 100: past 256
    map[5] = 100;
    map[7] = 24;
    map[16] = 8;
    EXPECT_EQ(decode(map + std::string(300 + 4, 0)), 0);
    // Bottom-up rows are turned the right way up.
    std::string up = header;
    up[12] = 1;
    std::string rows = {'\x01', '\x00', '\x00', '\x02', '\x00', '\x00'};
    ASSERT_EQ(decode(up + rows), 1);
    EXPECT_EQ(pixels[0], 0x000002u);
    EXPECT_EQ(pixels[1], 0x000001u);
}

TEST(ArcCosine, EdgesAndOutOfRange) {
    const float pi = 3.14159265358979f;
    const struct {
        float x, want;
    } cases[] = {{1.0f, 0.0f},        {-1.0f, pi},  {0.0f, pi / 2}, {0.5f, pi / 3},
                 {-0.5f, 2 * pi / 3}, {2.0f, 0.0f}, {-3.0f, pi}};
    for (const auto &c : cases) EXPECT_NEAR(arccos(c.x), c.want, 1e-6f) << c.x;
    EXPECT_EQ(arccos(std::nanf("")), 0.0f);
}

} // namespace
