// Byte-pair streams through the library's decoder.
#include "fuzzdecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const uint8_t codes[] = {PACK_BTREE, PACK_BTREE | PACK_EXTRA};
    return fuzzdecode(data, size, unpackbtree, codes, 2);
}
