// Byte-pair streams through the codec's own entry point, as saved games and user records
// reach it: the stated size from BTREE_GetUnpackedSize, the output exactly that large.
#include "btree.h"
#include "fuzzdecode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0 || size > BTREE_MAXINPUT) return 0;
    const auto len = static_cast<int32_t>(size);
    std::unique_ptr<uint8_t[]> packed(new uint8_t[size]);
    std::memcpy(packed.get(), data, size);
    fuzzsmallsize(packed.get(), size);
    const int32_t stated = BTREE_GetUnpackedSize(packed.get(), len);
    std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(stated)]);
    const int32_t result = BTREE_Unpack(packed.get(), len, out.get());
    if (result != 0 && result != stated) __builtin_trap();
    return 0;
}
