// Stand-in for the palette copy and colour conversion until the palette module exists.
#pragma once

#include "palette.h"

#include <cstdint>

extern uint32_t palettecopy[256];
extern uint8_t *inversetable;
void setpalette(int first, int count, const uint32_t *colours);
void vgapalette(int first, int count, const uint8_t *rgb6);
int nearestcolour(uint32_t argb);
uint32_t argbtocolour(uint32_t argb);
