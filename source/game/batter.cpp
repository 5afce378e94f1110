// The batter's entry points; the swing is not built yet.
#include "batter.h"

void BATTER_SetHittingBox() {}
void BATTER_ClearShifts() {}

// Filled by the swing's work.
int16_t BATTER_lateralShift = 0, BATTER_depthShift = 0, BATTER_heightShift = 0;
int32_t BATTER_pitchPassedCalls = 0;
void BATTER_PitchPassed() { BATTER_pitchPassedCalls++; }
