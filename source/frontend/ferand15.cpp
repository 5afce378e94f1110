// The front end's 15-bit generator: a linear congruential step whose upper bits give the
// number, so that every value 0..32767 comes up equally often.
#include "ferand15.h"

uint32_t FE_rand15State = FE_RAND15START;

int FE_Rand15() {
    FE_rand15State = FE_rand15State * 1103515245u + 12345u;
    return int((FE_rand15State >> 16) & 0x7FFF);
}

void FE_SeedRand15(uint32_t seed) { FE_rand15State = seed; }
