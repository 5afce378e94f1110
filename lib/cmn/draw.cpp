// Rectangle fills and lines.
#include "draw.h"

#include "blit.h"
#include "drawwindow.h"
#include "memfill.h"
#include "pixelio.h"
#include "vidwin.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

uint32_t fillpattern = 0;

namespace {

using u8 = uint8_t;

// Odd counts reach it only through the blit engine's nibble-aligned row copy.
void fill4(const void *, void *d, int n) {
    std::memset(d, int(fillpattern & 0xFF), size_t(n + 1) / 2);
}
void fill8(const void *, void *d, int n) { std::memset(d, int(fillpattern & 0xFF), size_t(n)); }
void fill16(const void *, void *d, int n) { fillmemword(d, size_t(n) * 2, uint16_t(fillpattern)); }
void fill24(const void *, void *d, int n) {
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) store24(dst + 3 * i, fillpattern);
}
void fill32(const void *, void *d, int n) { fillmemdword(d, size_t(n) * 4, fillpattern); }

uint32_t patternfor(int bpp, uint32_t colour) {
    switch (bpp) {
        case 4: return (colour & 15) * 0x11111111u;
        case 8: return (colour & 0xFF) * 0x01010101u;
        case 15:
        case 16: return (colour & 0xFFFF) * 0x00010001u;
        default: return colour;
    }
}

} // namespace

ROWOPS fillops = {{fill4, fill8, fill16, fill16, fill24, fill32}, nullptr, 0, 0};

void fillrect(int x, int y, int width, int height, uint32_t colour) {
    const WINDOW &w = currentwindow;
    // Clipped here already, so that the rectangle always fits a shape header's 16-bit size.
    const int64_t x0 = std::max<int64_t>(x, w.minx), y0 = std::max<int64_t>(y, w.miny);
    const int64_t x1 = std::min<int64_t>(int64_t(x) + width, w.maxx),
                  y1 = std::min<int64_t>(int64_t(y) + height, w.maxy);
    if (x1 <= x0 || y1 <= y0 || !w.type) return;
    fillpattern = patternfor(w.bpp, colour);
    SHAPEHEADER rect{};
    rect.type = w.type;
    rect.width = uint16_t(x1 - x0);
    rect.height = uint16_t(y1 - y0);
    movdfl(&rect, int(x0), int(y0), &fillops);
}

int clipline(int *px0, int *py0, int *px1, int *py1) {
    const WINDOW &w = currentwindow;
    int64_t x0 = *px0, y0 = *py0, x1 = *px1, y1 = *py1;
    const int64_t minx = w.minx, miny = w.miny, maxx = w.maxx - 1, maxy = w.maxy - 1;
    if (maxx < minx || maxy < miny) return 0;
    auto inside = [&](int64_t x, int64_t y) {
        return x >= minx && x <= maxx && y >= miny && y <= maxy;
    };
    if (inside(x0, y0) && inside(x1, y1)) return 1;
    if ((x0 < minx && x1 < minx) || (x0 > maxx && x1 > maxx) || (y0 < miny && y1 < miny) ||
        (y0 > maxy && y1 > maxy))
        return 0;
    // Cut at the left and right edges with the points in x order, then at the top and
    // bottom with them in y order.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (x0 < minx) {
        y0 += (y1 - y0) * (minx - x0) / (x1 - x0);
        x0 = minx;
    }
    if (x1 > maxx) {
        y1 += (y0 - y1) * (x1 - maxx) / (x1 - x0);
        x1 = maxx;
    }
    // The cut at the sides can leave both ends above or below the window (a line that
    // crossed a corner region): nothing of it is inside, and the cuts below would divide
    // by a zero height.
    if ((y0 < miny && y1 < miny) || (y0 > maxy && y1 > maxy)) return 0;
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y0 < miny) {
        x0 += (x1 - x0) * (miny - y0) / (y1 - y0);
        y0 = miny;
    }
    if (y1 > maxy) {
        x1 += (x0 - x1) * (y1 - maxy) / (y1 - y0);
        y1 = maxy;
    }
    if (!inside(x0, y0) || !inside(x1, y1)) return 0;
    *px0 = int(x0);
    *py0 = int(y0);
    *px1 = int(x1);
    *py1 = int(y1);
    return 1;
}

void plotline(int x0, int y0, int x1, int y1, uint32_t colour) {
    if (!clipline(&x0, &y0, &x1, &y1)) return;
    const int dx = x1 - x0, dy = y1 - y0;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xmajor = std::abs(dx) >= std::abs(dy);
    const int major = xmajor ? std::abs(dx) : std::abs(dy),
              minor = xmajor ? std::abs(dy) : std::abs(dx);
    const WINDOW &w = currentwindow;
    int error = 2 * minor - major;
    int x = x0, y = y0;
    for (int i = 0; i < major; i++) {
        // Straight into the bitmap on 8- and 16-bit windows; the clip is already applied.
        if (w.bpp == 8)
            w.bitmap[w.rowtable[y] + w.coltable[x]] = uint8_t(colour);
        else if (w.bpp == 15 || w.bpp == 16)
            store16(w.bitmap + w.rowtable[y] + w.coltable[x], uint16_t(colour));
        else
            writepixel(x, y, colour);
        if (error >= 0) {
            if (xmajor)
                y += sy;
            else
                x += sx;
            error -= 2 * major;
        }
        error += 2 * minor;
        if (xmajor)
            x += sx;
        else
            y += sy;
    }
}
