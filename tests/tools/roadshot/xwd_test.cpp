// roadshot's window-dump reader: true-colour dumps in either byte order become 0xRRGGBB
// pixels; headers it cannot trust are refused and nothing is read.
#include "xwd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

// Builds X window dumps in memory and checks what decodexwd makes of them. Header words go in
// through put32, most significant byte first whatever the order of the pixels, and dump adds the
// pixel rows after them. The tests then overwrite single words of a good dump to give it other
// colour masks or to spoil it, so each refusal has one cause.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

// A width x height dump, bpp bits a pixel, rows of pitch bytes, pixels in the given order.
std::vector<uint8_t> dump(int width, int height, uint32_t bpp, uint32_t byteOrder,
                          const std::vector<uint32_t> &pixels, uint32_t pitch = 0) {
    const uint32_t bytes = bpp / 8, header = 104; // 100 bytes and a 4-byte window name
    // A pitch of 0 asks for rows without padding: 3 pixels of 24 bits give 9 bytes.
    if (!pitch) pitch = uint32_t(width) * bytes;
    // Zero filled, so header words not set below and any row padding read as 0.
    std::vector<uint8_t> b(header + size_t(pitch) * size_t(height), 0);
    put32(b, 0, header);
    put32(b, 4, 7);   // version
    put32(b, 8, 2);   // ZPixmap
    put32(b, 12, 24); // depth
    put32(b, 16, uint32_t(width));
    put32(b, 20, uint32_t(height));
    put32(b, 28, byteOrder);
    put32(b, 44, bpp);
    put32(b, 48, pitch);
    put32(b, 56, 0xFF0000);
    put32(b, 60, 0x00FF00);
    put32(b, 64, 0x0000FF);
    put32(b, 76, 0); // colours
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint32_t v = pixels[size_t(y * width + x)];
            // Byte i of the value, counted from its low end, goes to place i in order 0 and to the
            // mirrored place in order 1. At 24 bits 0x112233 is stored as 33 22 11 or as 11 22 33.
            for (uint32_t i = 0; i < bytes; i++)
                b[header + size_t(y) * pitch + size_t(x) * bytes +
                  (byteOrder ? bytes - 1 - i : i)] = uint8_t(v >> (8 * i));
        }
    return b;
}

TEST(Xwd, TrueColourDumpsInEitherByteOrderAndRowPadding) {
    const std::vector<uint32_t> px{0x112233, 0xFF0000, 0x00FF00, 0x0000FF, 0xABCDEF, 0x000000};
    // The last case has rows of 12 bytes for 9 bytes of pixels, so a reader that ignored the pitch
    // would get the second row wrong.
    struct Case {
        uint32_t bpp, order, pitch;
    } cases[] = {{32, 0, 0}, {32, 1, 0}, {24, 0, 0}, {24, 1, 12}};
    for (const Case &c : cases) {
        std::vector<uint32_t> out;
        int w = 0, h = 0;
        ASSERT_TRUE(decodexwd(dump(3, 2, c.bpp, c.order, px, c.pitch), out, w, h))
            << c.bpp << " bits, order " << c.order;
        EXPECT_EQ(w, 3);
        EXPECT_EQ(h, 2);
        EXPECT_EQ(out, px) << c.bpp << " bits, order " << c.order;
    }
    // Narrower masks are widened to 8 bits: 5-6-5 white is white.
    auto b = dump(1, 1, 32, 0, {0xFFFF});
    // The pixels stay 32 bits wide and only the masks change. Full 5-bit red is 31 and has to come
    // out as 255, where a plain shift would give 248.
    put32(b, 56, 0xF800);
    put32(b, 60, 0x07E0);
    put32(b, 64, 0x001F);
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    ASSERT_TRUE(decodexwd(b, out, w, h));
    EXPECT_EQ(out[0], 0xFFFFFFu);
}

TEST(Xwd, HeadersThatCannotBeTrustedAreRefused) {
    const std::vector<uint32_t> px(4, 0x808080);
    struct Case {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> spoil;
    } cases[] = {
        {"shorter than a header", [](auto &b) { b.resize(99); }},
        {"version 6", [](auto &b) { put32(b, 4, 6); }},
        {"XY pixmap", [](auto &b) { put32(b, 8, 1); }},
        {"16 bits a pixel", [](auto &b) { put32(b, 44, 16); }},
        {"no width", [](auto &b) { put32(b, 16, 0); }},
        {"negative height", [](auto &b) { put32(b, 20, 0xFFFFFFFFu); }},
        {"huge width", [](auto &b) { put32(b, 16, 100000); }},
        {"header under 100 bytes", [](auto &b) { put32(b, 0, 40); }},
        {"header past the end", [](auto &b) { put32(b, 0, 0x7FFFFFFF); }},
        {"colour map past the end", [](auto &b) { put32(b, 76, 1000); }},
        {"too many colours", [](auto &b) { put32(b, 76, 70000); }},
        {"rows narrower than the width", [](auto &b) { put32(b, 48, 4); }},
        {"rows past the end", [](auto &b) { put32(b, 48, 0x40000000); }},
        {"last pixel cut", [](auto &b) { b.pop_back(); }},
    };
    for (const Case &c : cases) {
        // A fresh dump for each case, so that one fault does not carry into the next. Unspoiled it
        // is 120 bytes: the 104-byte header and two rows of 8.
        auto b = dump(2, 2, 32, 0, px);
        c.spoil(b);
        std::vector<uint32_t> out;
        // Starting from -1 shows that the refusal itself sets the width to 0.
        int w = -1, h = -1;
        EXPECT_FALSE(decodexwd(b, out, w, h)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_EQ(w, 0) << c.what;
    }
    std::vector<uint32_t> out;
    int w = 0, h = 0;
    // The file reader must also fail, not crash, on a path that does not exist.
    EXPECT_FALSE(readxwd("/nonexistent/shot.xwd", out, w, h));
}

} // namespace
