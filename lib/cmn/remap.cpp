// Colour remap tables, their masks, the screen grab and the arc cosine.
#include "remap.h"

#include "convshp.h"
#include "drawwindow.h"
#include "loadfile.h"
#include "mem.h"
#include "palette.h"
#include "vidwin.h"

#include <climits>
#include <cmath>
#include <cstring>

// A remappable entry gets a new index from makeremaptable; an entry set to 0 keeps what the table
// already held. All start as remappable.
std::array<uint8_t, 256> paletteremappable = [] {
    std::array<uint8_t, 256> a{};
    a.fill(1);
    return a;
}();

namespace {

// factor is 16.16 fixed point: level 21 at 0x18000 (1.5) is 31.5 and gives 32.
int scalelevel(int level, int32_t factor) {
    // The dropped fraction rounded half up; the result kept to the 6-bit range.
    const int64_t v = (int64_t{level} * factor + 0x8000) >> 16;
    return v < 0 ? 0 : v > 63 ? 63 : int(v);
}

void put16(uint8_t *p, int v) {
    p[0] = uint8_t(v & 0xff);
    p[1] = uint8_t((v >> 8) & 0xff);
}

// Bytes one pixel of that depth takes in the picture: colour-mapped depths take one.
int pixelbytes(int bpp) { return bpp <= 8 ? 1 : (storagebits(bpp) + 7) / 8; }

} // namespace

uint8_t *makeremaptable(int32_t factor, const uint8_t *palette, uint8_t *out) {
    if (!palette || !out) return out;
    for (int i = 0; i < 256; i++) {
        if (!paletteremappable[size_t(i)]) continue;
        const uint8_t *c = palette + 3 * i;
        const int r = scalelevel(c[0], factor), g = scalelevel(c[1], factor),
                  b = scalelevel(c[2], factor);
        // The search starts above any possible distance, so every entry finds its
        // nearest usable colour whenever one is usable at all.
        int best = INT_MAX, found = -1;
        for (int k = 0; k < 256; k++) {
            if (!paletteusable[size_t(k)]) continue;
            const uint8_t *p = palette + 3 * k;
            const int dr = p[0] - r, dg = p[1] - g, db = p[2] - b;
            // Squared distance with red weighted 2, green 3 and blue 1. The sum only grows, so a
            // candidate is dropped as soon as a partial sum reaches the best; on a tie the lower
            // index stays.
            int d = 2 * dr * dr;
            if (d >= best) continue;
            d += 3 * dg * dg;
            if (d >= best) continue;
            d += db * db;
            if (d >= best) continue;
            best = d;
            found = k;
        }
        if (found >= 0) out[i] = uint8_t(found);
    }
    return out;
}

// Both arrays must hold 256 bytes; a null one leaves its mask as it is.
void setcolourmasks(const uint8_t *remappable, const uint8_t *usable) {
    if (remappable) std::memcpy(paletteremappable.data(), remappable, 256);
    if (usable) std::memcpy(paletteusable.data(), usable, 256);
}

// An 18-byte header, the pixels and, up to 8 bits, a 768-byte palette: 640 x 480 at 8 bits takes
// 307986 bytes. A size beyond 32 bits signed gives 0, which grabscreen treats as failure.
int32_t grabsize(int width, int height, int bpp) {
    const int64_t size = 18 + int64_t{width} * height * pixelbytes(bpp) + (bpp <= 8 ? 768 : 0);
    return size > INT32_MAX ? 0 : int32_t(size);
}

int32_t grabscreen(const char *name) {
    const WINDOW &w = currentwindow;
    if (!name || w.id != WINDOW_TAG || !w.bitmap) return 0;
    const int width = w.maxx - w.minx, height = w.maxy - w.miny;
    if (width <= 0 || height <= 0) return 0;
    const int bpp = w.bpp, bytes = pixelbytes(bpp);
    const bool mapped = bpp <= 8;
    const int32_t size = grabsize(width, height, bpp);
    if (size <= 0) return 0;
    auto *block = static_cast<uint8_t *>(reservememadr(nullptr, size, defaultheapflags.load()));
    if (!block) return 0;

    uint8_t *h = block;
    std::memset(h, 0, 18);
    h[1] = mapped ? 1 : 0;
    h[2] = mapped ? 1 : 2;
    put16(h + 5, mapped ? 256 : 0);
    h[7] = mapped ? 24 : 0;
    put16(h + 8, w.minx);
    put16(h + 10, w.height - w.maxy);
    put16(h + 12, width);
    put16(h + 14, height);
    h[16] = uint8_t(bytes * 8);
    // Marks the rows as stored from the top down, the order the loop below writes them in.
    h[17] = 0x20;
    uint8_t *p = block + 18;
    if (mapped) {
        // libpalette must yield 256 entries to fill the 768 bytes counted in grabsize.
        for (uint32_t c : libpalette) {
            *p++ = uint8_t(c);
            *p++ = uint8_t(c >> 8);
            *p++ = uint8_t(c >> 16);
        }
    }
    for (int y = w.miny; y < w.maxy; y++)
        for (int x = w.minx; x < w.maxx; x++) {
            uint32_t v = readpixel(x, y);
            // A 16-bit TGA pixel has 5 bits per colour, so 16-bit window pixels are reduced to 15
            // bits.
            if (bpp == 16) v = rgb16to15(uint16_t(v));
            for (int k = 0; k < bytes; k++) *p++ = uint8_t(v >> (8 * k));
        }

    // No surface stays locked while the file is written.
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    nullwindow();
    const int32_t saved = savefileadr(name, block, size);
    restorewindowstate(state);
    releasememadr(block);
    return saved;
}

float arccos(float x) {
    if (!(x < 1.0f)) return 0.0f; // also a NaN argument
    if (x <= -1.0f) return 3.14159265358979f;
    // Both ends are already handled, so the root is above 0 and the division is defined: x = 0.5
    // gives pi/2 - atan(0.577), about 1.047.
    return float(1.57079632679490 - std::atan(double(x) / std::sqrt(1.0 - double(x) * x)));
}
