// Stand-in for the palette copy and colour conversion until the palette module exists.
#include "convshp.h"
#include "drawwindow.h"
#include "palettestandin.h"

uint32_t palettecopy[256];
uint8_t *inversetable = nullptr;

void setpalette(int first, int count, const uint32_t *colours) {
    for (int i = 0; i < count && first + i < 256; i++) palettecopy[first + i] = colours[i];
}

// Widens each 6-bit level to 8 bits by repeating its top two bits below it, so 0 stays 0, 32
// becomes 130 and 63 becomes 255.
void vgapalette(int first, int count, const uint8_t *rgb6) {
    for (int i = 0; i < count && first + i < 256; i++) {
        const uint8_t *c = rgb6 + 3 * i;
        auto up = [](uint8_t v) { return uint32_t(v << 2 | v >> 4); };
        palettecopy[first + i] = 0xFF000000u | up(c[0]) << 16 | up(c[1]) << 8 | up(c[2]);
    }
}

// Returns the entry with the least squared RGB distance; alpha plays no part and a tie keeps the
// lower index. The search ends at 253, so 254 and 255 are not handed out.
int nearestcolour(uint32_t c) {
    int best = 99999, index = 0;
    for (int i = 0; i < 254; i++) {
        const int dr = int(c >> 16 & 255) - int(palettecopy[i] >> 16 & 255);
        const int dg = int(c >> 8 & 255) - int(palettecopy[i] >> 8 & 255);
        const int db = int(c & 255) - int(palettecopy[i] & 255);
        const int d = dr * dr + dg * dg + db * db;
        if (d < best) {
            best = d;
            index = i;
        }
    }
    return index;
}

uint32_t argbtocolour(uint32_t c) {
    const int bpp = currentwindow.bpp;
    if (bpp <= 8) return uint32_t(nearestcolour(c));
    if (bpp == 15) return c == 0 ? 0 : 0x8000 | (c >> 9 & 0x7C00) | (c >> 6 & 0x3E0) | (c >> 3 & 31);
    if (bpp == 16) return argbto16opaque(c);
    if (bpp < 24) return 0;
    return c;
}

uint8_t rgb16toindex(uint16_t p) {
    const uint32_t r5 = p >> 11, g6 = p >> 5 & 63, b5 = p & 31;
    // The table is indexed by a 5:5:5 colour, so the lowest green bit is dropped: white 0xFFFF
    // looks up 0x7FFF.
    if (inversetable) return inversetable[r5 << 10 | (g6 >> 1) << 5 | b5];
    return uint8_t(nearestcolour(0xFF000000u | r5 << 19 | g6 << 10 | b5 << 3));
}
