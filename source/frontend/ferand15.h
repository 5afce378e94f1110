// The front end's own random numbers of 0..32767, for the screens that simulate or fill at
// random (the derby's simulated turns, a team pick's random fill). The state is one word
// with a fixed start, so a fresh start of the program draws the same numbers again, and
// the game's generator is never touched.
#pragma once

#include <cstdint>

constexpr uint32_t FE_RAND15START = 1;
extern uint32_t FE_rand15State;

// The next number, 0..32767.
int FE_Rand15();
// Starts the sequence again from a word (FE_RAND15START gives the program's own start).
void FE_SeedRand15(uint32_t seed);
