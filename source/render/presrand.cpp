// The presentation's generator: xorshift128+ over a state mixed from the seed words.
#include "presrand.h"

#include "fe.h"

namespace {

uint64_t state[2] = {0x9e3779b97f4a7c15ull, 0xbf58476d1ce4e5b9ull};

uint64_t mix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

} // namespace

void PRES_Seed(const uint32_t *words) {
    // Mixed with a constant of its own, so that these draws never repeat the game's.
    uint64_t h = 0x7072657372616e64ull;
    for (int i = 0; i < 6; i++) h = mix(h ^ (uint64_t(words[i]) << (i & 1 ? 32 : 0)) ^ uint64_t(i));
    state[0] = mix(h);
    state[1] = mix(h ^ 0x5851f42d4c957f2dull);
    if ((state[0] | state[1]) == 0) state[0] = 1;
}

void PRES_SeedForGame() {
    uint32_t words[6];
    for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
    PRES_Seed(words);
}

uint32_t PRES_Random() {
    uint64_t s1 = state[0];
    const uint64_t s0 = state[1];
    state[0] = s0;
    s1 ^= s1 << 23;
    state[1] = s1 ^ s0 ^ (s1 >> 17) ^ (s0 >> 26);
    return uint32_t((state[1] + s0) >> 32);
}

int PRES_Rand15() { return int(PRES_Random() & 0x7fff); }

float PRES_Uniform(float a, float b) { return a + (b - a) * float(PRES_Rand15()) / 32768.0f; }
