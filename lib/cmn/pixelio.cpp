// One pixel of the current window.
#include "pixelio.h"

#include "drawwindow.h"

namespace {

// The window is half open: maxx and maxy lie outside. A pixel outside, or a window without a
// bitmap, gives null, which reads as 0 and drops a write.
uint8_t *pixeladdress(int x, int y) {
    const WINDOW &w = currentwindow;
    if (x < w.minx || x >= w.maxx || y < w.miny || y >= w.maxy || !w.bitmap) return nullptr;
    return w.bitmap + w.rowtable[y] + w.coltable[x];
}

} // namespace

uint32_t getwindowpixel(int x, int y) {
    const uint8_t *p = pixeladdress(x, y);
    if (!p) return 0;
    switch (currentwindow.bpp) {
    // Two pixels share a byte, the even x in the low half: with the byte 0xA3, x = 4 reads 3 and x
    // = 5 reads 10.
    case 4: return x & 1 ? *p >> 4 : *p & 15;
    case 8: return *p;
    case 15:
    case 16: return load16(p);
    case 24: return load24(p);
    case 32: return load32(p);
    default: return 0;
    }
}

void putwindowpixel(int x, int y, uint32_t value) {
    uint8_t *p = pixeladdress(x, y);
    if (!p) return;
    switch (currentwindow.bpp) {
    case 4: *p = uint8_t(x & 1 ? (*p & 0x0F) | (value & 15) << 4 : (*p & 0xF0) | (value & 15)); break;
    case 8: *p = uint8_t(value); break;
    case 15:
    case 16: store16(p, uint16_t(value)); break;
    case 24: store24(p, value); break;
    case 32: store32(p, value); break;
    default: break;
    }
}
