// The library's random numbers.
#pragma once

#include <cstdint>

uint32_t randnext();
void randseed(uint32_t seed);
