#include "shapedepth.h"

#include <array>
#include <cstdint>

static constexpr std::array<uint8_t, 128> makedepthtable() {
    std::array<uint8_t, 128> t{};
    t[0x22] = 24;
    t[0x24] = 24;
    t[0x29] = 16;
    t[0x2A] = 32;
    t[0x2C] = 32;
    t[0x2E] = 32;
    t[0x2D] = 15;
    t[0x40] = 4;
    t[0x41] = 8;
    t[0x42] = 15;
    t[0x43] = 24;
    t[0x44] = 1;
    t[0x6D] = 16;
    t[0x78] = 16;
    t[0x79] = 1;
    t[0x7A] = 4;
    t[0x7B] = 8;
    t[0x7D] = 32;
    t[0x7E] = 15;
    t[0x7F] = 24;
    return t;
}

static constexpr std::array<uint8_t, 128> depthtable = makedepthtable();

int shapebitdepth(const void *picture) {
    return depthtable[*static_cast<const uint8_t *>(picture) & 0x7F];
}
