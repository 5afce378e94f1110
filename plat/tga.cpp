// The TGA reader: only the uncompressed kinds the screen grab writes.
#include "plattga.h"

#include <fstream>
#include <iterator>

namespace {

// Low byte first: 0x40, 0x01 gives 0x140, 320. The result stays within 0 to 65535.
int get16(const uint8_t *p) { return p[0] | p[1] << 8; }

// Always returns 0, so a caller can record the reason and leave in one statement; error may be
// null.
int fail(std::string *error, const char *why) {
    if (error) *error = why;
    return 0;
}

// Repeats the top bits at the bottom so the full range is reached: 31 becomes 248 | 7 = 255, and 0
// stays 0.
uint32_t expand5(uint32_t v) { return (v << 3) | (v >> 2); }

} // namespace

// Returns 1 with pixels as 0x00RRGGBB, top row first, or 0 with a reason. Every check comes before
// the first write to pixels, width or height, so a failure leaves them as they were.
int plat_decodetga(const uint8_t *bytes, size_t size, std::vector<uint32_t> &pixels, int *width,
                   int *height, std::string *error) {
    if (!bytes || size < 18) return fail(error, "shorter than a TGA header");
    const int idlength = bytes[0], maptype = bytes[1], type = bytes[2];
    const int mapfirst = get16(bytes + 3), maplength = get16(bytes + 5), mapbits = bytes[7];
    const int w = get16(bytes + 12), h = get16(bytes + 14), bits = bytes[16];
    const bool top = (bytes[17] & 0x20) != 0;
    if (w <= 0 || h <= 0) return fail(error, "a picture without pixels");
    size_t at = 18 + size_t(idlength);
    uint32_t map[256] = {};
    if (type == 1) {
        // The sum keeps the writes below inside map: first 16 with length 240 just fits.
        if (maptype != 1 || mapbits != 24 || bits != 8 || mapfirst + maplength > 256)
            return fail(error, "a colour-mapped picture other than 8 bits with a 24-bit map");
        if (size < at + 3 * size_t(maplength)) return fail(error, "the colour map is cut short");
        for (int i = 0; i < maplength; i++) {
            const uint8_t *c = bytes + at + 3 * size_t(i);
            map[mapfirst + i] = uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0];
        }
        at += 3 * size_t(maplength);
    } else if (type == 2) {
        if (bits != 16 && bits != 24 && bits != 32)
            return fail(error, "a true-colour picture other than 16, 24 or 32 bits");
        // A true-colour picture may still carry a map; it is skipped, its entry size rounded up to
        // whole bytes (15 bits take 2).
        if (maptype != 0) at += size_t(maplength) * size_t((mapbits + 7) / 8);
    } else {
        return fail(error, "not an uncompressed colour-mapped or true-colour picture");
    }
    const size_t bpp = size_t(bits / 8);
    // The first test keeps the unsigned subtraction from wrapping; dividing avoids a product that
    // could overflow.
    if (size < at || (size - at) / bpp / size_t(w) < size_t(h))
        return fail(error, "the pixels are cut short");
    pixels.assign(size_t(w) * size_t(h), 0);
    for (int row = 0; row < h; row++) {
        // Without the top flag rows are stored bottom first: with h = 3, row 0 lands at y = 2.
        const int y = top ? row : h - 1 - row;
        for (int x = 0; x < w; x++) {
            const uint8_t *p = bytes + at + (size_t(row) * size_t(w) + size_t(x)) * bpp;
            uint32_t c = 0;
            if (type == 1) {
                // An index the file's map did not fill reads 0, black.
                c = map[p[0]];
            } else if (bits == 16) {
                const uint32_t v = uint32_t(get16(p));
                c = expand5((v >> 10) & 31) << 16 | expand5((v >> 5) & 31) << 8 | expand5(v & 31);
            } else {
                // Stored blue, green, red; a 32-bit pixel's fourth byte is dropped.
                c = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            }
            pixels[size_t(y) * size_t(w) + size_t(x)] = c;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
    return 1;
}

int plat_readtga(const char *path, std::vector<uint32_t> &pixels, int *width, int *height,
                 std::string *error) {
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in) return fail(error, "cannot be opened");
    // Reads the whole file first; an empty one fails the decoder's header check.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    return plat_decodetga(bytes.data(), bytes.size(), pixels, width, height, error);
}
