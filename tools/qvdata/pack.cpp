// The header every packer writes, and the choice of packer by method.
#include "pack.h"

#include "unpack.h"

// Starts a packed block with its header and routes the input to one packer; a size of 0x012345 is
// stored as 01 23 45.
void putpackheader(std::vector<uint8_t> &out, uint8_t code, int32_t size) {
    out.assign({code, PACK_MARKER, static_cast<uint8_t>(size >> 16),
                static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)});
}

int packblock(PACKMETHOD method, const uint8_t *in, int32_t n, std::vector<uint8_t> &out) {
    switch (method) {
        case PACKMETHOD_REF: return packref(in, n, out);
        case PACKMETHOD_RLE: return packrle(in, n, out);
        case PACKMETHOD_HUFF: return packhuff(in, n, 0, out);
        case PACKMETHOD_HUFFSUM1: return packhuff(in, n, 1, out);
        case PACKMETHOD_HUFFSUM2: return packhuff(in, n, 2, out);
        case PACKMETHOD_BTREE: return packbtree(in, n, out);
        // PACKMETHOD_COUNT and unknown values end here with the packers' own failure answer, and
        // out is left untouched.
        default: return 0;
    }
}
