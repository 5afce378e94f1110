// Pitchers between pitches, the bullpen and the pitchers of record.
#pragma once

void ATBAT_ResetPitchers(); // the per-game reset of the pitchers

#include <cstdint>

// The pitch choice's answers the ball reads. The pitch choice fills them; until it is built
// they are empty entry points: the speed words keep what they are given, the rating and the
// effectiveness answer 0, the steering count only counts its calls.
extern int32_t ATBAT_pitchMph;                       // the pitch's speed in miles per hour
extern int32_t ATBAT_pitchSpeed;                     // its launch speed in whole units per tick
int ATBAT_PitchRating(int side, int slot, int type); // 0..255
int32_t ATBAT_PitcherEffectiveness();                // 16.16, 0..1
void ATBAT_CountSteerTicks();
extern int32_t ATBAT_steerCountCalls;
