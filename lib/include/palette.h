// Palettes and the inverse palette.
#pragma once

#include <cstdint>

void setpalettergb(int first, int count, const uint8_t *rgb);
int makeinversepalette();
