/*
 * Computes a 16-bit CRC, low bit first with polynomial 0xA001, one byte at a time through a table
 * built during compilation. crc16update carries on from an earlier value, so data can come in
 * pieces; crc16 begins with CRC16_START.
 */
#include "crc.h"

#include <array>

static constexpr std::array<uint16_t, 256> makecrctable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; i++) {
        uint16_t c = static_cast<uint16_t>(i);
        for (int k = 0; k < 8; k++) c = (c & 1) ? static_cast<uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
        t[i] = c;
    }
    return t;
}

static constexpr std::array<uint16_t, 256> crctable = makecrctable();
static_assert(crctable[1] == 0xC0C1 && crctable[255] == 0x4040);

uint16_t crc16update(uint16_t crc, const void *data, size_t len) {
    const auto *p = static_cast<const uint8_t *>(data);
    for (size_t i = 0; i < len; i++)
        crc = static_cast<uint16_t>((crc >> 8) ^ crctable[(crc ^ p[i]) & 0xFF]);
    return crc;
}

uint16_t crc16(const void *data, size_t len) { return crc16update(CRC16_START, data, len); }
