// The credits file: every line read stays inside the bytes, moves on, and the reading ends.
#include "fecredits.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size > 1 << 16) return 0;
    const char *text = reinterpret_cast<const char *>(data);
    int32_t at = 0;
    for (size_t lines = 0;; lines++) {
        if (lines > size + 1) __builtin_trap(); // no line is read twice
        FECREDITS_Line line;
        const int32_t before = at;
        const int kind = FECREDITS_ReadLine(text, int32_t(size), &at, &line);
        if (std::memchr(line.text, 0, sizeof line.text) == nullptr) __builtin_trap();
        if (line.group < 0 || line.group > 9) __builtin_trap();
        if (kind == FECREDITS_END) break;
        if (at <= before || at > int32_t(size)) __builtin_trap();
    }
    return 0;
}
