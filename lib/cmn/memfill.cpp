#include "memfill.h"

#include <cstring>

void blockmove(const void *src, void *dst, size_t count) {
    if (count) std::memmove(dst, src, count);
}

void clearmem(void *dst, size_t count) {
    if (count) std::memset(dst, 0, count);
}

// Writes the pattern bytes in memory order: byte i of the range takes pattern byte i % n.
static void fillpattern(void *dst, size_t count, const uint8_t *pattern, size_t n) {
    auto *d = static_cast<uint8_t *>(dst);
    if (count < n) {
        std::memcpy(d, pattern, count);
        return;
    }
    std::memcpy(d, pattern, n);
    // Double the filled prefix until the range is full.
    size_t done = n;
    while (done < count) {
        size_t step = done < count - done ? done : count - done;
        std::memcpy(d + done, d, step);
        done += step;
    }
}

void fillmembyte(void *dst, size_t count, uint8_t pattern) {
    if (count) std::memset(dst, pattern, count);
}

void fillmemword(void *dst, size_t count, uint16_t pattern) {
    uint8_t p[2];
    std::memcpy(p, &pattern, 2);
    fillpattern(dst, count, p, 2);
}

void fillmemdword(void *dst, size_t count, uint32_t pattern) {
    uint8_t p[4];
    std::memcpy(p, &pattern, 4);
    fillpattern(dst, count, p, 4);
}

int sameguid(const void *a, const void *b) { return std::memcmp(a, b, 16) == 0 ? 1 : 0; }
