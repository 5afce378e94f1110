// The batter: swing decisions, timing and contact.
#pragma once

void BATTER_SetHittingBox();
void BATTER_ClearShifts();

#include <cstdint>

// The batter's movement within the box, whole units (set by the swing's work).
extern int16_t BATTER_lateralShift, BATTER_depthShift, BATTER_heightShift;
// The batter's reaction to a pitch through the zone or level with the plate. An empty
// entry point until the swing is built; it counts its calls.
void BATTER_PitchPassed();
extern int32_t BATTER_pitchPassedCalls;
