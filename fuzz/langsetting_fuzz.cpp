// zlang.dat, the language setting: whatever it holds names English or Spanish, and only
// exactly four bytes naming Spanish name Spanish.
#include "lang.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 64) return 0;
    const int language = LANG_DecodeSetting(data, int32_t(size));
    if (language != LANG_ENGLISH && language != LANG_SPANISH) __builtin_trap();
    const uint8_t spanish[4] = {uint8_t(LANG_SPANISH), 0, 0, 0};
    if ((language == LANG_SPANISH) != (size == 4 && std::memcmp(data, spanish, 4) == 0))
        __builtin_trap();
    return 0;
}
