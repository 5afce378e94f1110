/*
 * Computes a quarter-wave sine table once and passes fixed-point products on to fixmul.
 */
#include "animfix.h"

#include "fixmath.h"

#include <cmath>

namespace {

std::array<float, 2049> makejointtable() {
    std::array<float, 2049> t{};
    for (int i = 0; i <= 2048; i++)
        t[static_cast<size_t>(i)] =
            static_cast<float>(std::sin(i * 3.14159265358979323846 / 4096.0));
    t[2048] = 1.0f;
    return t;
}

} // namespace

// Static initialisers in other files may run before this one and read zeros.
const std::array<float, 2049> ANIMFIX_jointTable = makejointtable();

int32_t ANIMFIX_Mul(int32_t a, int32_t b) { return fixmul(a, b); }
