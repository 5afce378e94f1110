// The batter: the hitting box, swing decisions, timing and contact, and the hit.
#include "batter.h"

#include "atbat.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int32_t ONE = 0x10000;
int32_t divide16(int64_t num, int64_t den) { return den ? int32_t(num * ONE / den) : 0; }
} // namespace

int32_t BATTER_Lerp16(int32_t t, int32_t a, int32_t b) {
    t = std::clamp(t, 0, ONE);
    return a + ATBAT_Mul(t, b - a);
}

int32_t BATTER_InvLerp16(int32_t x, int32_t a, int32_t b) {
    int64_t dx = int64_t(x) - a, span = int64_t(b) - a;
    while (dx >= 32768) {
        dx /= 2;
        span /= 2;
    }
    if (span == 0) return dx > 0 ? ONE : 0;
    return std::clamp<int32_t>(int32_t(std::clamp<int64_t>(dx * ONE / span, -ONE * 2, ONE * 2)), 0,
                               ONE);
}

int32_t BATTER_MapSigned(int32_t t, int32_t a, int32_t b, int32_t c) {
    if (a > b) {
        std::swap(a, b);
        t = -t;
    }
    if (t > 0) return c + ATBAT_Mul(t, b - c);
    if (t < 0) return c + ATBAT_Mul(t, c - a);
    return c;
}

int32_t BATTER_SignedFraction(int32_t x, int32_t a, int32_t b, int32_t c) {
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    if (x > c) return divide16(int64_t(x) - c, int64_t(hi) - c);
    if (x < c) return -divide16(int64_t(x) - c, int64_t(lo) - c);
    return 0;
}

void BATTER_SetHittingBox() {}
void BATTER_ClearShifts() {}
