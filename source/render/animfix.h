// What the animation adds to the library's fixed-point maths (fixmath.h): rounded 16.16
// products and float sines of joint angles (8192 a turn), from a table, so that bones and
// joint positions come out the same on every machine.
#pragma once

#include <cstdint>

// 16.16 product, rounded: the 64-bit product shifted right by 16 plus bit 15 of the rest.
int32_t ANIMFIX_Mul(int32_t a, int32_t b);
// Float sine and cosine of a joint angle in 8192ths of a turn (any integer).
float ANIMFIX_JointSin(int32_t angle);
float ANIMFIX_JointCos(int32_t angle);
