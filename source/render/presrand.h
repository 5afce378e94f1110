// The presentation's own random numbers: trail wobble, particles, fireworks, caption and
// remark variants and other draws made while a frame is drawn. One generator per game,
// seeded from the game's seed words, and never the game's or the library's generator, so
// that the number of frames drawn never changes the game: two machines drawing at
// different rates play the same game. Main thread only.
#pragma once

#include <cstdint>

// Seeds from six words (a game's seed words); the same words give the same draws.
void PRES_Seed(const uint32_t *words);
// Seeds from the game's seed words in the front-end settings (done at each game set-up).
void PRES_SeedForGame();
// The next 32-bit draw.
uint32_t PRES_Random();
// 0..0x7FFF.
int PRES_Rand15();
// Uniform in [a, b) from 15 bits: a + (b - a) x r / 32768.
float PRES_Uniform(float a, float b);
