// The pixel rules of depth conversion and the converter of every step of the route table.
#include "convshp.h"

#include "pixelio.h"

// Maps a shape type to its row and column in the tables below. Padded types share the index of
// their plain form and so its converters. An unknown type gives -1, which callers must test before
// indexing.
int shapetypeindex(int type) {
    switch (type) {
        case SHAPE_4BIT:
        case SHAPE_4BITPAD: return CONV_4BIT;
        case SHAPE_8BIT:
        case SHAPE_8BITPAD: return CONV_8BIT;
        case SHAPE_15BIT: return CONV_15BIT;
        case SHAPE_16BIT: return CONV_16BIT;
        case SHAPE_24BIT:
        case SHAPE_24BITPAD: return CONV_24BIT;
        case SHAPE_32BIT: return CONV_32BIT;
        case SHAPE_ARGB4444: return CONV_4444;
        case SHAPE_15BGR: return CONV_15BGR;
        default: return -1;
    }
}

// Rows: from 4-bit, 8, 15, 16, 24, 32, 0x6D, 0x42; columns: to the same.
const uint8_t convroute[CONV_TYPES][CONV_TYPES] = {
    {0x7A, 0x7B, 0x7E, 0x78, 0x7B, 0x7B, 0x7B, 0x7E},
    {0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x78, 0x78, 0x7E, 0x78, 0x78, 0x7D, 0x7D, 0x42},
    {0x7B, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7F, 0x7D, 0x7D, 0x7D},
    {0x78, 0x78, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x6D, 0x7D},
    {0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x42},
};

// Both palettes must be set before a 4- or 8-bit row goes to a deeper type: the converters take no
// palette argument and read them directly. This one only points at colours held elsewhere, so that
// memory must stay valid while rows are converted.
const uint32_t *convpalette32 = nullptr;
uint16_t convpalette16[256];

// Cuts red, green and blue to their top 5, 6 and 5 bits and ignores alpha: 0xFF804020 gives
// 0x8204.
uint16_t argbto16opaque(uint32_t c) {
    return uint16_t((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
}
// Here 0 means transparent, so alpha below 0x40 gives 0 and a visible colour that would cut down
// to 0 becomes 1, the darkest blue. Without that step opaque black would read back through
// rgb16toargb as transparent.
uint16_t argbto16keep(uint32_t c) {
    if ((c >> 24) < 0x40) return 0;
    const uint16_t v = argbto16opaque(c);
    return v ? v : 1;
}
// Bit 15 is set on each result, so opaque black is 0x8000 and stays apart from the transparent 0.
static uint16_t argbto15(uint32_t c) {
    return uint16_t(0x8000 | (c >> 9 & 0x7C00) | (c >> 6 & 0x03E0) | (c >> 3 & 0x001F));
}
uint16_t argbto15keep(uint32_t c) { return (c >> 24) < 0x40 ? 0 : argbto15(c); }
// Only an ARGB value of exactly 0 stays transparent; a colour with low alpha is taken as solid.
uint16_t argbto15opaque(uint32_t c) { return c == 0 ? 0 : argbto15(c); }
uint16_t argbto4444(uint32_t c) {
    return uint16_t((c >> 16 & 0xF000) | (c >> 12 & 0x0F00) | (c >> 8 & 0x00F0) |
                    (c >> 4 & 0x000F));
}
// The test covers the whole value, so 0 is transparent while 0x8000 becomes opaque black. The low
// three bits of each channel stay clear: 31 becomes 248, not 255.
uint32_t rgb15toargb(uint16_t p) {
    if (p == 0) return 0;
    return 0xFF000000u | uint32_t(p >> 10 & 31) << 19 | uint32_t(p >> 5 & 31) << 11 |
           uint32_t(p & 31) << 3;
}
uint32_t rgb16toargb(uint16_t p) {
    if (p == 0) return 0;
    return 0xFF000000u | uint32_t(p >> 11) << 19 | uint32_t(p >> 5 & 63) << 10 |
           uint32_t(p & 31) << 3;
}
// Multiplying a nibble by 17 repeats it in both halves of the byte, so 0xA becomes 0xAA and 15
// becomes 255.
uint32_t argb4444toargb(uint16_t p) {
    return uint32_t(p >> 12) * 17 << 24 | uint32_t(p >> 8 & 15) * 17 << 16 |
           uint32_t(p >> 4 & 15) * 17 << 8 | uint32_t(p & 15) * 17;
}
// Shifts red and green up by one, leaving the new low green bit clear and dropping bit 15: 0x7FFF
// becomes 0xFFDF.
uint16_t rgb15to16(uint16_t p) { return uint16_t((p & 0x7FE0) << 1 | (p & 0x1F)); }
uint16_t rgb16to15(uint16_t p) { return uint16_t((p & 0xFFC0) >> 1 | (p & 0x1F)); }
// Exchanges red and blue around an unmoved green and bit 15. Doing it twice restores the value, so
// one rule serves both directions.
uint16_t swap15(uint16_t p) { return uint16_t((p & 0x83E0) | (p >> 10 & 0x1F) | (p & 0x1F) << 10); }
uint16_t rgb16to4444(uint16_t p) {
    if (p == 0) return 0;
    return uint16_t(0xF000 | ((p >> 11) >> 1) << 8 | ((p >> 5 & 63) >> 2) << 4 | ((p & 31) >> 1));
}

namespace {

using u8 = uint8_t;

// A row converter from a per-pixel rule: SB source bytes to DB destination bytes a pixel.
template <int SB, int DB, typename F> void eachpixel(const void *s, void *d, int n, F rule) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i < n; i++) rule(src + i * SB, dst + i * DB);
}

// Builds a converter with the signature the tables need. The lambda captures nothing, so a rule
// that depends on a palette reads it from a global.
#define RULE(name, SB, DB, load, store, expr)                                                      \
    void name(const void *s, void *d, int n) {                                                     \
        eachpixel<SB, DB>(s, d, n, [](const u8 *a, u8 *b) { store(b, expr(load(a))); });           \
    }

// Two pixels share a byte, so the count rounds up: five pixels take three bytes.
void copy4(const void *s, void *d, int n) { std::memcpy(d, s, size_t(n + 1) / 2); }
void copy8(const void *s, void *d, int n) { std::memcpy(d, s, size_t(n)); }
void copy16(const void *s, void *d, int n) { std::memcpy(d, s, size_t(n) * 2); }
void copy24(const void *s, void *d, int n) { std::memcpy(d, s, size_t(n) * 3); }
void copy32(const void *s, void *d, int n) { std::memcpy(d, s, size_t(n) * 4); }

// The even pixel of a pair sits in the low nibble and the odd one in the high nibble; conv8to4
// packs in the same order.
uint8_t nibble(const u8 *row, int i) { return i & 1 ? row[i / 2] >> 4 : row[i / 2] & 15; }

void conv4to8(const void *s, void *d, int n) {
    for (int i = 0; i < n; i++) static_cast<u8 *>(d)[i] = nibble(static_cast<const u8 *>(s), i);
}
// Only the low four bits of an index survive; nothing is matched by colour, so index 0x23 becomes
// 3.
void conv8to4(const void *s, void *d, int n) {
    const auto *src = static_cast<const u8 *>(s);
    auto *dst = static_cast<u8 *>(d);
    for (int i = 0; i + 1 < n; i += 2) dst[i / 2] = u8((src[i] & 15) | (src[i + 1] & 15) << 4);
    // An odd last pixel keeps the other nibble of its byte.
    if (n & 1) dst[n / 2] = u8((dst[n / 2] & 0xF0) | (src[n - 1] & 15));
}
void conv4topal16(const void *s, void *d, int n) {
    for (int i = 0; i < n; i++)
        store16(static_cast<u8 *>(d) + 2 * i, convpalette16[nibble(static_cast<const u8 *>(s), i)]);
}
uint16_t pal16(uint8_t i) { return convpalette16[i]; }
uint32_t pal32(uint8_t i) { return convpalette32[i]; }
uint8_t load8(const u8 *p) { return *p; }
void store8(u8 *p, uint8_t v) { *p = v; }
uint32_t opaque24(uint32_t v) { return 0xFF000000u | v; }
uint32_t same32(uint32_t v) { return v; }
// 16-bit 5:6:5 to the bytes blue, green, red.
uint32_t rgb16to24(uint16_t v) {
    return uint32_t(v & 31) << 3 | uint32_t(v >> 5 & 63) << 10 | uint32_t(v >> 11) << 19;
}

RULE(conv8topal16, 1, 2, load8, store16, pal16)
RULE(conv8to24, 1, 3, load8, store24, pal32)
RULE(conv8to32, 1, 4, load8, store32, pal32)
RULE(conv15to16, 2, 2, load16, store16, rgb15to16)
RULE(conv16to15, 2, 2, load16, store16, rgb16to15)
RULE(convswap15, 2, 2, load16, store16, swap15)
RULE(conv16to4444, 2, 2, load16, store16, rgb16to4444)
RULE(conv15to32, 2, 4, load16, store32, rgb15toargb)
RULE(conv16to32, 2, 4, load16, store32, rgb16toargb)
RULE(conv4444to32, 2, 4, load16, store32, argb4444toargb)
RULE(conv16to24, 2, 3, load16, store24, rgb16to24)
RULE(conv16to8, 2, 1, load16, store8, rgb16toindex)
RULE(conv24to32, 3, 4, load24, store32, opaque24)
RULE(conv32to24, 4, 3, load32, store24, same32)
RULE(conv32to16keep, 4, 2, load32, store16, argbto16keep)
RULE(conv32to16opaque, 4, 2, load32, store16, argbto16opaque)
RULE(conv32to15keep, 4, 2, load32, store16, argbto15keep)
RULE(conv32to15opaque, 4, 2, load32, store16, argbto15opaque)
RULE(conv32to4444, 4, 2, load32, store16, argbto4444)

} // namespace

// Columns: the step's type index. Only the steps the route table takes have a converter.
// clang-format off
#define CONVTABLE(to15, to16)                                                                      \
    {                                                                                              \
        {copy4, conv4to8, conv4topal16, conv4topal16, nullptr, nullptr, nullptr, nullptr},         \
        {conv8to4, copy8, conv8topal16, conv8topal16, conv8to24, conv8to32, conv8topal16, nullptr}, \
        {nullptr, nullptr, copy16, conv15to16, nullptr, conv15to32, nullptr, convswap15},          \
        {nullptr, conv16to8, conv16to15, copy16, conv16to24, conv16to32, conv16to4444, nullptr},   \
        {nullptr, nullptr, nullptr, nullptr, copy24, conv24to32, nullptr, nullptr},                \
        {nullptr, nullptr, to15, to16, conv32to24, copy32, conv32to4444, nullptr},                 \
        {nullptr, nullptr, nullptr, nullptr, nullptr, conv4444to32, copy16, nullptr},              \
        {nullptr, nullptr, convswap15, nullptr, nullptr, nullptr, nullptr, copy16},                \
    }
// clang-format on

const ROWOP convkeep[CONV_TYPES][CONV_TYPES] = CONVTABLE(conv32to15keep, conv32to16keep);
// Differs from convkeep only in the cells from 32-bit to 15- and 16-bit, which hold the opaque
// rules here. A null cell marks a step that routestep reports as impossible.
const ROWOP convopaque[CONV_TYPES][CONV_TYPES] = CONVTABLE(conv32to15opaque, conv32to16opaque);
