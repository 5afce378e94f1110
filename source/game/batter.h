// The batter: the hitting box, swing decisions, timing and contact, and the hit.
#pragma once

#include <cstdint>

// Interpolation in 16.16. Lerp16: a + t (b - a), t clamped to 0..1. InvLerp16: (x - a) /
// (b - a) clamped to 0..1. MapSigned: with a <= b, c + t (b - c) above 0 and c + t (c - a)
// below. SignedFraction: its inverse.
int32_t BATTER_Lerp16(int32_t t, int32_t a, int32_t b);
int32_t BATTER_InvLerp16(int32_t x, int32_t a, int32_t b);
int32_t BATTER_MapSigned(int32_t t, int32_t a, int32_t b, int32_t c);
int32_t BATTER_SignedFraction(int32_t x, int32_t a, int32_t b, int32_t c);

void BATTER_SetHittingBox();
void BATTER_ClearShifts();
