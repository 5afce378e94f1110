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
