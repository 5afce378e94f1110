#include "animfix.h"

#include <array>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double PI = 3.14159265358979323846;

// Entry i = sin(i x 90 degrees / 256) x 65536 rounded down, with the four entries that the
// library's table holds one lower.
std::array<int32_t, 257> makesinetable() {
    std::array<int32_t, 257> t{};
    for (int i = 0; i <= 256; i++) t[i] = static_cast<int32_t>(std::floor(std::sin(i * PI / 512.0) * 65536.0 + 1e-9));
    t[0] = 0;
    t[256] = 0x10000;
    t[105] = 39361;
    t[142] = 50145;
    t[144] = 50659;
    t[222] = 64114;
    return t;
}

std::array<uint8_t, 257> makeatantable() {
    std::array<uint8_t, 257> t{};
    for (int i = 0; i <= 256; i++) t[i] = static_cast<uint8_t>(std::lround(std::atan(i / 256.0) / (2 * PI) * 1024.0));
    return t;
}

// sin of 8192ths of a turn over a quarter wave (2049 entries), as floats.
std::array<float, 2049> makejointtable() {
    std::array<float, 2049> t{};
    for (int i = 0; i <= 2048; i++) t[i] = static_cast<float>(std::sin(i * PI / 4096.0));
    t[2048] = 1.0f;
    return t;
}

const std::array<int32_t, 257> sinetable = makesinetable();
const std::array<uint8_t, 257> atantable = makeatantable();
const std::array<float, 2049> jointtable = makejointtable();

int32_t tablesine(int32_t a) { // a in 1024ths
    a &= 1023;
    const int32_t i = a & 255;
    switch ((a >> 8) & 3) {
    case 0: return sinetable[i];
    case 1: return sinetable[256 - i];
    case 2: return -sinetable[i];
    default: return -sinetable[256 - i];
    }
}

} // namespace

void ANIMFIX_SinCos(int32_t angle, int32_t *sine, int32_t *cosine) {
    const int32_t i = angle & 255;
    switch ((angle >> 8) & 3) {
    case 0: *sine = sinetable[i]; *cosine = sinetable[256 - i]; break;
    case 1: *sine = sinetable[256 - i]; *cosine = -sinetable[i]; break;
    case 2: *sine = -sinetable[i]; *cosine = -sinetable[256 - i]; break;
    default: *sine = -sinetable[256 - i]; *cosine = sinetable[i]; break;
    }
}

int32_t ANIMFIX_Atan2Coarse(int32_t y, int32_t x) {
    const int64_t ax = std::llabs(static_cast<int64_t>(x)), ay = std::llabs(static_cast<int64_t>(y));
    int32_t t = 128;
    if (ax != ay) {
        const int64_t small = ax < ay ? ax : ay, large = ax < ay ? ay : ax;
        const uint64_t fraction = (static_cast<uint64_t>(small) << 32) / static_cast<uint64_t>(large);
        t = atantable[static_cast<size_t>((fraction + (1u << 23)) >> 24)];
    }
    if (ay <= ax) {
        if (x >= 0) return y >= 0 ? t : -t;
        return y >= 0 ? 512 - t : t - 512;
    }
    if (x >= 0) return y >= 0 ? 256 - t : t - 256;
    return y >= 0 ? 256 + t : -256 - t;
}

int32_t ANIMFIX_Hypot(int32_t x, int32_t y) {
    if (x == 0 && y == 0) return 0;
    int32_t d = std::abs(ANIMFIX_Atan2Coarse(y, x));
    if (d > 256) d = 512 - d;
    const uint32_t ax = static_cast<uint32_t>(std::abs(x)), ay = static_cast<uint32_t>(std::abs(y));
    if (d > 128) return static_cast<int32_t>((ay << 15) / static_cast<uint32_t>(tablesine(d) >> 1));
    return static_cast<int32_t>((ax << 15) / static_cast<uint32_t>(tablesine(d + 256) >> 1));
}

int32_t ANIMFIX_Mul(int32_t a, int32_t b) {
    const int64_t p = static_cast<int64_t>(a) * b;
    return static_cast<int32_t>((p >> 16) + ((p >> 15) & 1));
}

float ANIMFIX_JointSin(int32_t angle) {
    const int32_t a = angle & 8191;
    const int32_t i = a & 2047;
    switch (a >> 11) {
    case 0: return jointtable[i];
    case 1: return jointtable[2048 - i];
    case 2: return -jointtable[i];
    default: return -jointtable[2048 - i];
    }
}

float ANIMFIX_JointCos(int32_t angle) { return ANIMFIX_JointSin(angle + 2048); }
