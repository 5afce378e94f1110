// The blit engine.
#include "blit.h"

#include "convshp.h"
#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "pixelio.h"
#include "shapedepth.h"

#include <algorithm>
#include <vector>

int rowopsindex(int depth) {
    switch (depth) {
        case 4: return 0;
        case 8: return 1;
        case 15: return 2;
        case 16: return 3;
        case 24: return 4;
        case 32: return 5;
        default: return -1;
    }
}

namespace {

// Bits a pixel of the depth takes in a row (15 stored in 16).
int storedbits(int depth) { return depth == 15 ? 16 : depth; }

// Pixel i of a 4-bit row: even pixels in the low nibble, odd ones in the high nibble.
uint8_t nibble(const uint8_t *row, int i) { return uint8_t(row[i >> 1] >> ((i & 1) * 4) & 15); }
void setnibble(uint8_t *row, int i, uint8_t v) {
    const int shift = (i & 1) * 4;
    row[i >> 1] = uint8_t((row[i >> 1] & ~(15 << shift)) | (v & 15) << shift);
}

// A converted copy made for one call, freed on every path.
struct Converted {
    SHAPEHEADER *shape = nullptr;
    ~Converted() {
        if (shape) releasememadr(shape);
    }
};

} // namespace

void movdfl(const SHAPEHEADER *shape, int x, int y, const ROWOPS *rowops) {
    if (!shape || !rowops) return;
    if (shapetypedepth(shape->type) == 0) {
        REPORTERROR("movdfl - INVALID SHAPE TYPE ($%02x)\n", shape->type);
        return;
    }
    if (shape->type & SHAPE_PACKED) {
        shaperowbytes(shape); // reports
        return;
    }
    const WINDOW &w = currentwindow;
    const int wanted = rowops->sourcetype ? rowops->sourcetype : w.type;
    if (wanted == 0) {
        REPORTERROR("movdfl - INVALID TARGET (WINDOW) TYPE %d\n", wanted);
        return;
    }
    const int slot = rowopsindex(w.bpp);
    if (slot < 0 || !w.bitmap || !w.rowtable || !w.coltable) return;

    // How the rows reach the window: the operation itself, or a converter first.
    Converted converted;
    ROWOP op = rowops->directop ? rowops->directop : rowops->ops[slot];
    ROWOP chain = nullptr;
    int clipw = shape->width;
    if (!rowops->directop && shape->type != wanted) {
        const int keep = rowops->mode != 2;
        ROWOP conv = getrowconverter(shape, wanted, keep);
        // Only the visible columns pass through the row buffer.
        const int visible = std::min(x + clipw, w.maxx) - std::max(x, w.minx);
        const int64_t rowbytes =
            int64_t(std::max(visible, 0)) * storedbits(shapetypedepth(wanted)) / 8 + 1;
        if (conv && rowops->mode == 2)
            op = conv;
        else if (conv && rowbytes <= MOVDFL_ROWBUFFER)
            chain = conv;
        else {
            converted.shape = convertshapedepth(shape, wanted, rowops->mode == 1, keep);
            if (!converted.shape) return;
            shape = converted.shape;
        }
    }
    if (!op) return;

    // Geometry and clipping, in pixels; a 4-bit row is addressed in nibbles, so a cut of
    // an odd number of columns starts the row on its high nibble.
    const int bits = storedbits(shapetypedepth(shape->type));
    const int64_t rowbytes = shaperowbytes(shape);
    int width = shape->width, height = shape->height;
    const uint8_t *src = shapepixels(shape);
    if (y < w.miny) {
        const int skip = w.miny - y;
        src += int64_t(std::min(skip, height)) * rowbytes;
        height -= skip;
        y = w.miny;
    }
    if (y + height > w.maxy) height = w.maxy - y;
    int srcphase = 0; // pixels into the first source byte
    if (x < w.minx) {
        const int skip = std::min(w.minx - x, width);
        const int64_t skipbits = int64_t(skip) * bits;
        src += skipbits / 8;
        srcphase = bits == 4 ? int(skipbits % 8) / 4 : 0;
        width -= w.minx - x;
        x = w.minx;
    }
    if (x + width > w.maxx) width = w.maxx - x;
    if (width <= 0 || height <= 0) return;

    const int dstbits = storedbits(w.bpp);
    const int dstphase = dstbits == 4 ? (x & 1) : 0; // an odd x is a byte's high nibble
    // Rows that do not start and end on byte boundaries pass through nibble-aligned copies:
    // the source row read from its phase, the destination row read and written back
    // around the operation so that the nibbles beside it stay as they were.
    const bool realignsource = srcphase != 0;
    const bool realigndest = dstbits == 4 && (dstphase != 0 || (width & 1) != 0);
    std::vector<uint8_t> sourcerow, destrow;
    if (realignsource) sourcerow.resize(size_t(width) / 2 + 2);
    if (realigndest) destrow.resize(size_t(width) / 2 + 2);
    const bool contiguous = !chain && !realignsource && !realigndest &&
                            rowbytes * 8 == int64_t(width) * bits &&
                            int64_t(w.rowbytes) * 8 == int64_t(width) * dstbits;
    alignas(8) uint8_t buffer[MOVDFL_ROWBUFFER];
    auto drawrow = [&](const uint8_t *from, uint8_t *to) {
        if (realignsource) {
            for (int i = 0; i < width; i++)
                setnibble(sourcerow.data(), i, nibble(from, i + srcphase));
            from = sourcerow.data();
        }
        uint8_t *target = to;
        if (realigndest) {
            for (int i = 0; i < width; i++) setnibble(destrow.data(), i, nibble(to, i + dstphase));
            target = destrow.data();
        }
        if (chain) {
            chain(from, buffer, width);
            op(buffer, target, width);
        } else {
            op(from, target, width);
        }
        if (realigndest)
            for (int i = 0; i < width; i++) setnibble(to, i + dstphase, nibble(destrow.data(), i));
    };

    if (w.surface) {
        // A video window: row by row, giving the surface lock up now and then so that
        // other threads get the library lock; a relock may move the bitmap.
        int64_t drawn = 0;
        for (int row = 0; row < height; row++, src += rowbytes) {
            drawrow(src, w.bitmap + w.rowtable[y + row] + w.coltable[x]);
            drawn += width;
            if (drawn > MOVDFL_RELOCKPIXELS) {
                drawn = 0;
                if (!revalidatesurface()) return;
            }
        }
        return;
    }
    uint8_t *dst = w.bitmap + w.rowtable[y] + w.coltable[x];
    if (contiguous)
        op(src, dst, width * height);
    else
        for (int row = 0; row < height; row++, src += rowbytes, dst += w.rowbytes)
            drawrow(src, dst);
}

const uint32_t *clut16rowtable = nullptr;

void clut16row(const void *s, void *d, int n) {
    const auto *src = static_cast<const uint8_t *>(s);
    auto *dst = static_cast<uint8_t *>(d);
    const uint32_t *table = clut16rowtable;
    int i = 0;
    // Pairs of opaque pixels go out as one 32-bit store on an aligned destination.
    if ((reinterpret_cast<uintptr_t>(dst) & 3) == 0) {
        for (; i + 1 < n; i += 2) {
            if (src[i] == 255 || src[i + 1] == 255) break;
            store32(dst + 2 * i, (table[src[i]] & 0xFFFF) | table[src[i + 1]] << 16);
        }
    }
    for (; i < n; i++)
        if (src[i] != 255) store16(dst + 2 * i, uint16_t(table[src[i]]));
}
