#include "animfix.h"

#include "fixmath.h"

#include <array>
#include <cmath>

namespace {

// sin of 8192ths of a turn over a quarter wave (2049 entries), as floats.
std::array<float, 2049> makejointtable() {
    std::array<float, 2049> t{};
    for (int i = 0; i <= 2048; i++)
        t[static_cast<size_t>(i)] =
            static_cast<float>(std::sin(i * 3.14159265358979323846 / 4096.0));
    t[2048] = 1.0f;
    return t;
}

const std::array<float, 2049> jointtable = makejointtable();

} // namespace

int32_t ANIMFIX_Mul(int32_t a, int32_t b) { return fixmul(a, b); }

float ANIMFIX_JointSin(int32_t angle) {
    const int32_t a = angle & 8191;
    const size_t i = static_cast<size_t>(a & 2047);
    switch (a >> 11) {
        case 0: return jointtable[i];
        case 1: return jointtable[2048 - i];
        case 2: return -jointtable[i];
        default: return -jointtable[2048 - i];
    }
}

float ANIMFIX_JointCos(int32_t angle) { return ANIMFIX_JointSin(angle + 2048); }
