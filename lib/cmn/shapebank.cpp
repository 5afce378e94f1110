// Shape banks, chain walks, mirroring, key search and the palette entry converters.
#include "shape.h"

#include "fatal.h"
#include "mem.h"
#include "shapedepth.h"

#include <cstring>

// Finds shapes inside bank blocks in memory, follows a shape's chain to its colour table, mirrors
// pixel rows, searches sorted records and converts palette entries. A bank lookup goes through
// openbank, which measures the header and directory against the size, then through bankshape,
// which lets chainfits walk the chain before a pointer into the bank is handed out. The lookups
// ending in "in" take the size from the caller; the others get it from heapbanksize and forward.
// Names compare as 32-bit words with the first character in the low byte, so "ABCD" becomes
// 0x44434241 and a shorter name leaves the upper bytes zero.
uint32_t shapenameword(const char *name) {
    uint32_t word = 0;
    for (int i = 0; i < 4 && name[i]; i++) word |= uint32_t(uint8_t(name[i])) << (8 * i);
    return word;
}

int isclutcode(int type) {
    switch (type) {
        case CLUT_VGA:
        case CLUT_BGR15:
        case CLUT_RGB24:
        case CLUT_RGB16:
        case CLUT_ARGB:
        case CLUT_RGB16A:
        case CLUT_RGB15:
        case CLUT_RGB15A: return 1;
        default: return 0;
    }
}

// Bytes of one colour-table entry.
static int clutentrybytes(int type) {
    switch (type) {
        case CLUT_VGA:
        case CLUT_RGB24: return 3;
        case CLUT_BGR15:
        case CLUT_RGB16:
        case CLUT_RGB15: return 2;
        // Of the colour-table codes, CLUT_ARGB, CLUT_RGB16A and CLUT_RGB15A land here. chainfits
        // asks isclutcode first, so no pixel type reaches this default.
        default: return 4;
    }
}

namespace {

struct Bank {
    const uint8_t *base = nullptr;
    int32_t size = 0;
    uint32_t count = 0;
    bool ok = false;
    // Does not check i, so callers compare it with count first. Copying the entry out means the
    // directory needs no alignment.
    SHAPEBANKENTRY entry(uint32_t i) const {
        SHAPEBANKENTRY e;
        std::memcpy(&e, base + sizeof(SHAPEBANKHEADER) + size_t(i) * sizeof(e), sizeof(e));
        return e;
    }
};

Bank openbank(const void *bank, int32_t size, const char *who) {
    Bank b;
    // A null bank comes back with ok false and no report; the two size failures below are
    // reported.
    if (!bank) return b;
    b.base = static_cast<const uint8_t *>(bank);
    b.size = size;
    if (size < int32_t(sizeof(SHAPEBANKHEADER))) {
        REPORTERROR("%s - SHAPE BANK OF %d BYTES HAS NO HEADER\n", who, size);
        return b;
    }
    SHAPEBANKHEADER h;
    std::memcpy(&h, bank, sizeof(h));
    // The product is taken in 64 bits, so a huge count cannot wrap and pass. The subtraction
    // cannot go below zero because the header test has already returned.
    if (uint64_t(h.count) * sizeof(SHAPEBANKENTRY) > uint64_t(size) - sizeof(SHAPEBANKHEADER)) {
        REPORTERROR("%s - SHAPE BANK DIRECTORY OF %u ENTRIES DOES NOT FIT ITS %d BYTES\n", who,
                    h.count, size);
        return b;
    }
    b.count = h.count;
    b.ok = true;
    return b;
}

// Every block of the chain starting at offset lies inside the bank with its pixels or
// entries, and the chain ends within SHAPE_MAXCHAIN links.
bool chainfits(const Bank &b, int64_t pos) {
    // The link limit ends the walk on a chain that loops back on itself; such a chain counts as
    // not fitting.
    for (int link = 0; link < SHAPE_MAXCHAIN; link++) {
        if (pos < 0 || pos + int64_t(sizeof(SHAPEHEADER)) > b.size) return false;
        const auto *h = reinterpret_cast<const SHAPEHEADER *>(b.base + pos);
        int64_t body = 0;
        // The width of a colour table is its number of entries: 256 entries of CLUT_RGB24 need 768
        // bytes after the header.
        if (isclutcode(h->type))
            body = int64_t(h->width) * clutentrybytes(h->type);
        else if (!(h->type & SHAPE_PACKED))
            body = int64_t(shapetyperowbytes(h->type, h->width)) * h->height;
        if (pos + int64_t(sizeof(SHAPEHEADER)) + body > b.size) return false;
        const int32_t next = shapenext(h);
        if (next == 0) return true;
        pos += next;
    }
    return false;
}

const SHAPEHEADER *bankshape(const Bank &b, uint32_t index, const char *who) {
    const SHAPEBANKENTRY e = b.entry(index);
    if (!chainfits(b, e.offset)) {
        REPORTERROR("%s - SHAPE %u AT %u DOES NOT FIT ITS BANK OF %d BYTES\n", who, index, e.offset,
                    b.size);
        return nullptr;
    }
    return reinterpret_cast<const SHAPEHEADER *>(b.base + e.offset);
}

int32_t heapbanksize(const void *bank) { return memheldsize(bank); }

} // namespace

const SHAPEHEADER *getshapeindexin(const void *bank, int32_t banksize, uint32_t index) {
    const Bank b = openbank(bank, banksize, "getshapeindex");
    if (!b.ok || index >= b.count) return nullptr;
    return bankshape(b, index, "getshapeindex");
}

const SHAPEHEADER *getshapenamein(const void *bank, int32_t banksize, const char *name) {
    const Bank b = openbank(bank, banksize, "getshapename");
    if (!b.ok || !name) return nullptr;
    const uint32_t word = shapenameword(name);
    // Runs from the last entry to the first, so of several entries with one name the highest index
    // wins. If that shape does not fit its bank, the search ends with null and no earlier
    // duplicate is tried.
    for (uint32_t i = b.count; i-- > 0;)
        if (b.entry(i).name == word) return bankshape(b, i, "getshapename");
    return nullptr;
}

int getshapecountin(const void *bank, int32_t banksize) {
    const Bank b = openbank(bank, banksize, "getshapecount");
    return b.ok ? int(b.count) : 0;
}

void getshapeentrynamein(const void *bank, int32_t banksize, uint32_t index, uint32_t *name) {
    // An index out of range or a bank that did not open writes 0, so the caller's variable is set
    // on every path.
    const Bank b = openbank(bank, banksize, "getshapeentryname");
    *name = b.ok && index < b.count ? b.entry(index).name : 0;
}

const SHAPEHEADER *getshapeindex(const void *bank, uint32_t index) {
    return getshapeindexin(bank, heapbanksize(bank), index);
}

const SHAPEHEADER *getshapename(const void *bank, const char *name) {
    return getshapenamein(bank, heapbanksize(bank), name);
}

int getshapecount(const void *bank) { return getshapecountin(bank, heapbanksize(bank)); }

void getshapeentryname(const void *bank, uint32_t index, uint32_t *name) {
    getshapeentrynamein(bank, heapbanksize(bank), index, name);
}

const SHAPEHEADER *getshapeclut(const SHAPEHEADER *shape) {
    if (!shape) return nullptr;
    if (shapetypedepth(shape->type) == 0) {
        REPORTERROR("getshapeclut - INVALID SHAPE TYPE ($%02x)\n", shape->type);
        return nullptr;
    }
    const SHAPEHEADER *block = shape;
    // The walk starts at the shape itself, so a colour table passed in is returned as it is. Each
    // step is relative to the current block and no size is known here, so the chain must already
    // lie within its memory, as chainfits establishes for shapes looked up in a bank.
    for (int link = 0; link < SHAPE_MAXCHAIN; link++) {
        if (isclutcode(block->type)) return block;
        const int32_t next = shapenext(block);
        if (next == 0) return nullptr;
        block =
            reinterpret_cast<const SHAPEHEADER *>(reinterpret_cast<const uint8_t *>(block) + next);
    }
    return nullptr;
}

void horizflip(SHAPEHEADER *shape) {
    if (shape->type & SHAPE_PACKED) {
        REPORTERROR("horizflip - CAN NOT FLIP PACKED SHAPES. PACKTYPE %02x\n", shape->type);
        return;
    }
    const int depth = shapetypedepth(shape->type);
    // Below 8 bits several pixels share a byte, and the byte swap below would leave them in the
    // old order within it.
    if (depth < 8) {
        REPORTERROR("horizflip - CAN NOT FLIP %d BIT SHAPES.\n", depth);
        return;
    }
    // Rounds depth 15 up to 16, giving 2 bytes; 8, 24 and 32 give 1, 3 and 4, which t has room
    // for.
    const int bytes = ((depth + 1) & ~1) / 8;
    const int32_t rowbytes = shaperowbytes(shape);
    uint8_t *row = shapepixels(shape);
    uint8_t t[4];
    for (int y = 0; y < shape->height; y++, row += rowbytes) {
        // Swaps inwards from both ends of the pixels, so the middle pixel of an odd width stays
        // and row padding is not touched.
        for (int l = 0, r = shape->width - 1; l < r; l++, r--) {
            std::memcpy(t, row + l * bytes, size_t(bytes));
            std::memcpy(row + l * bytes, row + r * bytes, size_t(bytes));
            std::memcpy(row + r * bytes, t, size_t(bytes));
        }
    }
    // The centre is mirrored with the pixels: with width 10, a centre of 3 becomes 7.
    shape->xcentre = int16_t(shape->width - shape->xcentre);
}

// Binary search over records that each begin with a 16-bit key, which must be in ascending order.
// With 7 records the first probe is record 3, and either half left has 3. Among equal keys it
// returns whichever is probed first; a count of zero or less gives null.
const void *findkeyrecord(uint32_t key, const void *table, int count, int recordsize) {
    const auto *base = static_cast<const uint8_t *>(table);
    uint32_t n = count > 0 ? uint32_t(count) : 0;
    while (n != 0) {
        const uint8_t *probe = base + size_t(n / 2) * size_t(recordsize);
        uint16_t k;
        std::memcpy(&k, probe, 2);
        if (k == key) return probe;
        if (key > k) {
            base = probe + recordsize;
            // The probed record is left out of the upper half, hence n - 1.
            n = (n - 1) / 2;
        } else {
            n /= 2;
        }
    }
    return nullptr;
}

void vgatorgb(int count, const uint8_t *vga, uint8_t *rgb) {
    // Repeats the top two bits of the 6-bit value at the bottom, so the range fills 0 to 255: 63
    // becomes 255 and 32 becomes 130.
    for (int i = 0; i < count * 3; i++) rgb[i] = uint8_t((vga[i] & 63) << 2 | (vga[i] & 63) >> 4);
}

void rgbtovga(int count, const uint8_t *rgb, uint8_t *vga) {
    // Drops the two low bits, which exactly undoes vgatorgb for 6-bit values.
    for (int i = 0; i < count * 3; i++) vga[i] = uint8_t(rgb[i] >> 2);
}

// Each shift takes the top six bits of its channel and alpha is dropped: 0xFFFF8040 becomes 63,
// 32, 16.
void argbtovga(int count, const uint32_t *argb, uint8_t *vga) {
    for (int i = 0; i < count; i++) {
        vga[3 * i] = uint8_t(argb[i] >> 18 & 63);
        vga[3 * i + 1] = uint8_t(argb[i] >> 10 & 63);
        vga[3 * i + 2] = uint8_t(argb[i] >> 2 & 63);
    }
}

void palettetorgb(int count, const uint32_t *argb, uint8_t *rgb) {
    for (int i = 0; i < count; i++) {
        rgb[3 * i] = uint8_t(argb[i] >> 16);
        rgb[3 * i + 1] = uint8_t(argb[i] >> 8);
        rgb[3 * i + 2] = uint8_t(argb[i]);
    }
}
