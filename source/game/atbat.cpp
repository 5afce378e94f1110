// The pitchers' entry points; not built yet.
#include "atbat.h"

void ATBAT_ResetPitchers() {}

// Filled by the pitch choice's work.
int32_t ATBAT_pitchMph = 0;
int32_t ATBAT_pitchSpeed = 0;
int32_t ATBAT_steerCountCalls = 0;
int ATBAT_PitchRating(int, int, int) { return 0; }
int32_t ATBAT_PitcherEffectiveness() { return 0; }
void ATBAT_CountSteerTicks() { ATBAT_steerCountCalls++; }
