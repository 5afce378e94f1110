// X window dumps (xwd) of the true-colour kind Xvfb writes, read into 0xRRGGBB pixels.
#include "xwd.h"

#include <cstdio>

namespace {

// Big-endian whatever the machine; the caller must make sure that four bytes from at are held.
uint32_t card32(const std::vector<uint8_t> &b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// One colour channel of a pixel scaled to 8 bits by its mask.
uint32_t channel(uint32_t pixel, uint32_t mask) {
    // A zero mask has no set bit, so the search for the lowest one below would not end.
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) shift++;
    // The mask's largest value becomes 255: 0xFF0000 gives shift 16 and top 255, leaving the byte
    // unchanged, while a ten-bit mask maps 1023 to 255.
    const uint32_t top = mask >> shift;
    return uint32_t(uint64_t((pixel & mask) >> shift) * 255 / top);
}

} // namespace

// A refusal leaves width and height 0 and out untouched.
bool decodexwd(const std::vector<uint8_t> &b, std::vector<uint32_t> &out, int &width, int &height) {
    width = height = 0;
    if (b.size() < 100) return false;
    const uint32_t headerSize = card32(b, 0), version = card32(b, 4), format = card32(b, 8);
    const int w = int(card32(b, 16)), h = int(card32(b, 20));
    const uint32_t byteOrder = card32(b, 28), bpp = card32(b, 44), pitch = card32(b, 48);
    const uint32_t red = card32(b, 56), green = card32(b, 60), blue = card32(b, 64);
    const uint32_t colours = card32(b, 76);
    if (version != 7 || format != 2 || (bpp != 24 && bpp != 32) || w <= 0 || h <= 0 || w > 8192 ||
        h > 8192 || headerSize < 100 || colours > 65536)
        return false;
    // The pixels follow the header and a colour table of 12 bytes an entry, which is skipped.
    const size_t start = size_t(headerSize) + size_t(colours) * 12;
    const size_t bytes = bpp / 8;
    // Rows may be padded, so pitch can exceed the pixels' bytes; this check keeps the reads below
    // inside b.
    if (pitch < size_t(w) * bytes || start + size_t(pitch) * size_t(h) > b.size()) return false;
    width = w;
    height = h;
    out.assign(size_t(width) * size_t(height), 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            const uint8_t *p = &b[start + size_t(y) * pitch + size_t(x) * bytes];
            uint32_t v = 0;
            // Bytes 11 22 33 make 0x332211 when byteOrder is 0, else 0x112233.
            for (size_t i = 0; i < bytes; i++)
                v |= uint32_t(p[byteOrder == 0 ? i : bytes - 1 - i]) << (8 * i);
            out[size_t(y) * size_t(width) + size_t(x)] =
                channel(v, red) << 16 | channel(v, green) << 8 | channel(v, blue);
        }
    return true;
}

// If the file cannot be opened, the outputs keep their old values.
bool readxwd(const char *path, std::vector<uint32_t> &out, int &width, int &height) {
    std::FILE *f = std::fopen(path, "rb");
    if (!f) return false;
    std::vector<uint8_t> b;
    uint8_t chunk[65536];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
        b.insert(b.end(), chunk, chunk + got);
    std::fclose(f);
    return decodexwd(b, out, width, height);
}
