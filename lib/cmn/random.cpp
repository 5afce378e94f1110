// Stand-in for the random generator until the fixed-point module brings the real one.
#include "random.h"

static uint32_t state = 0xF22D0E56u;

void randseed(uint32_t seed) { state = seed + 0xF22D0E56u; }

uint32_t randnext() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
