// Huffman streams, with and without the summing filters.
#include "fuzzdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const uint8_t codes[] = {PACK_HUFF,     PACK_HUFF | PACK_EXTRA,
                                    PACK_HUFFSUM1, PACK_HUFFSUM1 | PACK_EXTRA,
                                    PACK_HUFFSUM2, PACK_HUFFSUM2 | PACK_EXTRA};
    return fuzzdecode(data, size, unpackhuff, codes, 6);
}
