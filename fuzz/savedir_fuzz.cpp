// A slot directory file: any 1,240 bytes are taken, every name cut to 30 characters, and
// each name then read as the text it must be.
#include "fuzzreplay.h" // the neighbours of the saves' checks
#include "save.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size != size_t(SAVE_DIRECTORYBYTES)) return 0;
    SAVE_Directory dir;
    std::memcpy(&dir, data, sizeof dir);
    SAVE_CutNames(&dir);
    for (const auto &name : dir.names)
        if (std::strlen(name) > size_t(SAVE_NAMECHARS)) std::abort();
    return 0;
}
