// What the animation adds to the library's fixed-point maths (fixmath.h): rounded 16.16
// products and float sines of joint angles (8192 a turn), from a table, so that bones and
// joint positions come out the same on every machine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// 16.16 product, rounded: the 64-bit product shifted right by 16 plus bit 15 of the rest.
int32_t ANIMFIX_Mul(int32_t a, int32_t b);

// sin of 8192ths of a turn over a quarter wave (2049 entries), as floats.
extern const std::array<float, 2049> ANIMFIX_jointTable;

// Float sine and cosine of a joint angle in 8192ths of a turn (any integer). Every bone of
// every actor takes six of them, so they are worked out here, where the callers see them.
inline float ANIMFIX_JointSin(int32_t angle) {
    const int32_t a = angle & 8191;
    const int32_t i = a & 2047;
    // The second and fourth quarters run the table backwards, the last two negate it.
    const float s = ANIMFIX_jointTable[static_cast<std::size_t>((a & 2048) ? 2048 - i : i)];
    return (a & 4096) ? -s : s;
}
inline float ANIMFIX_JointCos(int32_t angle) { return ANIMFIX_JointSin(angle + 2048); }
