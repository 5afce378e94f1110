// options.bin: only a 20-byte file of volumes 0..1 and an option 0 or 1 is taken.
#include "fesound.h"

#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 64) return 0;
    FESOUND_Options o{-1, -1, -1, -1, -1};
    if (!FESOUND_ParseOptions(data, int32_t(size), &o)) {
        if (o.music != -1) __builtin_trap(); // a refused file changes nothing
        return 0;
    }
    if (size != FESOUND_FILESIZE) __builtin_trap();
    for (int32_t v : {o.music, o.sfx, o.crowd, o.announcer})
        if (v < 0 || v > FESOUND_FULL) __builtin_trap();
    if (o.accel != 0 && o.accel != 1) __builtin_trap();
    return 0;
}
