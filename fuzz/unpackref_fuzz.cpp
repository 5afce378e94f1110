// Window-copy streams.
#include "fuzzdecode.h"

// Hands fuzzdecode the unpackref decoder with two codes, PACK_EXTRA clear and set.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const uint8_t codes[] = {PACK_REF, PACK_REF | PACK_EXTRA};
    return fuzzdecode(data, size, unpackref, codes, 2);
}
