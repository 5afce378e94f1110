// Pitchers between pitches, the bullpen and the pitchers of record.
#pragma once

#include "playerdb.h"

#include <cstdint>

void ATBAT_ResetPitchers(); // the per-game reset of the pitchers

// The 16-bit fraction below the energy byte of the pitcher being charged; one word for the
// whole game, 0 at its start.
extern int32_t ATBAT_energyFraction;
// Per side, one flag word per pitcher slot: bit 0 save candidate, bit 1 marked at the
// game's end, bit 2 a save needing three outs, bit 3 a save needing nine.
extern uint32_t ATBAT_pitcherFlags[2][18];

// Takes amount (16.16) off the pitcher's energy and the running fraction; both become 0
// when the amount is as large as what is left.
void ATBAT_SubtractPitcherEnergy(PLAYERDB_PitcherRatings *pitcher, int32_t amount);

// Filled by the pitching work: the pitch clock's deadlines (mode 1 a new pitch or a
// controller taken or released, 0 a runner's lead step) and the pitcher's pitch list.
void ATBAT_SetPitchTiming(int mode);
int ATBAT_ListPitchTypes(int *list); // up to 4 types; the count

// The pitch choice's answers the ball reads. The pitch choice fills them; until it is built
// they are empty entry points: the speed words keep what they are given, the rating and the
// effectiveness answer 0, the steering count only counts its calls.
extern int32_t ATBAT_pitchMph;                       // the pitch's speed in miles per hour
extern int32_t ATBAT_pitchSpeed;                     // its launch speed in whole units per tick
int ATBAT_PitchRating(int side, int slot, int type); // 0..255
int32_t ATBAT_PitcherEffectiveness();                // 16.16, 0..1
void ATBAT_CountSteerTicks();
extern int32_t ATBAT_steerCountCalls;
