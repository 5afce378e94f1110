// Run-length streams.
#include "fuzzdecode.h"

// Pairs unpackrle with its code, bare and with PACK_EXTRA, for fuzzdecode.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const uint8_t codes[] = {PACK_RLE, PACK_RLE | PACK_EXTRA};
    return fuzzdecode(data, size, unpackrle, codes, 2);
}
