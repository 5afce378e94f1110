// Unaligned pixel loads and stores: shapes sit at any byte offset of their bank, so rows
// of 16- and 32-bit pixels are read and written through these.
#pragma once

#include <cstdint>
#include <cstring>

inline uint16_t load16(const void *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
inline uint32_t load32(const void *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// Three bytes blue, green, red as 0x00RRGGBB.
inline uint32_t load24(const void *p) {
    const auto *b = static_cast<const uint8_t *>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16;
}
inline void store16(void *p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void store32(void *p, uint32_t v) { std::memcpy(p, &v, 4); }
inline void store24(void *p, uint32_t v) {
    auto *b = static_cast<uint8_t *>(p);
    b[0] = uint8_t(v);
    b[1] = uint8_t(v >> 8);
    b[2] = uint8_t(v >> 16);
}

