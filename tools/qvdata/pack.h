// The packers of the data builder. Each makes a whole packed block, header included, that
// the library's unpack reads back; the window-copy method is the builder's default.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum PACKMETHOD {
    PACKMETHOD_REF,      // window copy (code 10)
    PACKMETHOD_RLE,      // run length (4A)
    PACKMETHOD_HUFF,     // Huffman (30)
    PACKMETHOD_HUFFSUM1, // Huffman over byte differences (32)
    PACKMETHOD_HUFFSUM2, // Huffman over differences of differences (34)
    PACKMETHOD_BTREE,    // byte pairs (46)
    PACKMETHOD_COUNT,
    PACKMETHOD_DEFAULT = PACKMETHOD_REF,
};

// Each packer replaces out with the packed block of n bytes and answers 1; 0 when the
// input cannot be packed (16 MB or more does not fit in a header's size).
int packref(const uint8_t *in, int32_t n, std::vector<uint8_t> &out);
int packrle(const uint8_t *in, int32_t n, std::vector<uint8_t> &out);
// sums 0, 1 or 2: the decoder sums the output that many times, so the packer codes the
// differences of the input that many times.
int packhuff(const uint8_t *in, int32_t n, int sums, std::vector<uint8_t> &out);
int packbtree(const uint8_t *in, int32_t n, std::vector<uint8_t> &out);
int packblock(PACKMETHOD method, const uint8_t *in, int32_t n, std::vector<uint8_t> &out);

// Starts out with the 5-byte header: code, FB, the size big-endian.
void putpackheader(std::vector<uint8_t> &out, uint8_t code, int32_t size);
