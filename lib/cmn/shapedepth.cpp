// The depth of each shape type, the type of each window depth, and row lengths.
#include "shapedepth.h"

#include "drawwindow.h"
#include "fatal.h"
#include "shape.h"

#include <array>

// Gives the pixel depth of a shape type and the bytes in a row of it. Both come from one 128-entry
// table built at compile time and indexed by the low seven bits of the type; a type with no entry
// has depth 0. Packed shapes have no fixed row length, so theirs is 0.
static constexpr std::array<uint8_t, 128> makedepthtable() {
    std::array<uint8_t, 128> t{};
    t[0x22] = 24;
    t[0x24] = 24;
    t[0x29] = 16;
    t[0x2A] = 32;
    t[0x2C] = 32;
    t[0x2E] = 32;
    t[0x2D] = 15;
    t[0x40] = 4;
    t[0x41] = 8;
    t[0x42] = 15;
    t[0x43] = 24;
    t[0x44] = 1;
    t[0x6D] = 16;
    t[0x78] = 16;
    t[0x79] = 1;
    t[0x7A] = 4;
    t[0x7B] = 8;
    t[0x7D] = 32;
    t[0x7E] = 15;
    t[0x7F] = 24;
    return t;
}

static constexpr std::array<uint8_t, 128> depthtable = makedepthtable();

int shapebitdepth(const void *picture) {
    return depthtable[*static_cast<const uint8_t *>(picture) & 0x7F];
}

int shapetypedepth(int type) { return depthtable[type & 0x7F]; }

int depthtotype(int depth) { return windowtype(depth); }

int32_t shapetyperowbytes(int type, int width) {
    if (type & SHAPE_PACKED) return 0;
    if (type == SHAPE_8BIT) return width;
    int bits = depthtable[type & 0x7F];
    // A 15-bit pixel is stored in two whole bytes.
    if (bits == 15) bits = 16;
    const int64_t rowbits = int64_t(width) * bits;
    // These types pad rows to an even byte count: five 4-bit pixels take 4 bytes here and 3 in the
    // other types.
    if (type >= 0x40 && type <= 0x4F) return int32_t((rowbits + 15) / 16 * 2);
    return int32_t((rowbits + 7) / 8);
}

int32_t shaperowbytes(const SHAPEHEADER *shape) {
    if (shape->type & SHAPE_PACKED) {
        REPORTERROR("shaperowbytes - PACKED SHAPES NOT SUPPORTED. PACKTYPE %02x\n", shape->type);
        return 0;
    }
    return shapetyperowbytes(shape->type, shape->width);
}
