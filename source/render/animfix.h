// The few fixed-point helpers the animation uses: sine and cosine of 1024ths of a turn from
// the quarter-wave table, the coarse arc-tangent, the table-driven vector length, rounded
// 16.16 products, and float sines of joint angles (8192 a turn).
//
// To be switched: once the library's fixed-point module is in the tree, ANIMFIX_SinCos,
// ANIMFIX_Atan2Coarse, ANIMFIX_Hypot and ANIMFIX_Mul become fixsincos, fixatan2coarse,
// fixhypot and fixmul; these copies follow the same tables and rules.
#pragma once

#include <cstdint>

// 16.16 sine and cosine of an angle in 1024ths of a turn.
void ANIMFIX_SinCos(int32_t angle, int32_t *sine, int32_t *cosine);
// Direction of (x, y) in 1024ths of a turn, -512..512 (0 along +x).
int32_t ANIMFIX_Atan2Coarse(int32_t y, int32_t x);
// Length of (x, y) for magnitudes below 65536.
int32_t ANIMFIX_Hypot(int32_t x, int32_t y);
// 16.16 product, rounded: the 64-bit product shifted right by 16 plus bit 15 of the rest.
int32_t ANIMFIX_Mul(int32_t a, int32_t b);
// Float sine and cosine of a joint angle in 8192ths of a turn (any integer).
float ANIMFIX_JointSin(int32_t angle);
float ANIMFIX_JointCos(int32_t angle);
