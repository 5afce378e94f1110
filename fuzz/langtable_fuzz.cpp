// String tables: a table the check accepts has every string inside it and terminated.
#include "lang.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 20) return 0;
    const int count = LANG_CheckTable(data, int32_t(size));
    for (int n = 0; n < count; n++) {
        uint32_t at;
        std::memcpy(&at, data + 4 * n, 4);
        if (at >= size || !std::memchr(data + at, 0, size - at)) __builtin_trap();
    }
    return 0;
}
