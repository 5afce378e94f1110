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

// One channel of a premultiplied source over a destination channel: s + (255 - a) x d / 256,
// held to 255 (the sums of valid premultiplied colours never pass it).
inline uint32_t blendchannel(uint32_t s, uint32_t d, uint32_t a) {
    const uint32_t v = s + (255 - a) * d / 256;
    return v < 255 ? v : 255;
}

// A premultiplied ARGB colour over a 16-bit pixel, RGB 5:6:5 (SIX) or 5:5:5: alpha below
// 0x10 leaves it, from 0xFC the colour is written, between them the destination is widened
// to 8 bits a channel and blended.
template <bool SIX> inline void blend16pixel(void *dst, uint32_t colour) {
    const uint32_t a = colour >> 24;
    if (a < 0x10) return;
    uint32_t r = colour >> 16 & 255, g = colour >> 8 & 255, b = colour & 255;
    if (a < 0xFC) {
        const uint16_t d = load16(dst);
        const uint32_t dr = SIX ? (d >> 11) << 3 : (d >> 10 & 31) << 3;
        const uint32_t dg = SIX ? (d >> 5 & 63) << 2 : (d >> 5 & 31) << 3;
        r = blendchannel(r, dr, a);
        g = blendchannel(g, dg, a);
        b = blendchannel(b, (d & 31) << 3, a);
    }
    store16(dst, SIX ? uint16_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                     : uint16_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3));
}
