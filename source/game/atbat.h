// Pitchers between pitches, the bullpen and the pitchers of record.
#pragma once

void ATBAT_ResetPitchers(); // the per-game reset of the pitchers

// Filled by the pitching work: the pitch clock's deadlines (mode 1 a new pitch or a
// controller taken or released, 0 a runner's lead step) and the pitcher's pitch list.
void ATBAT_SetPitchTiming(int mode);
int ATBAT_ListPitchTypes(int *list); // up to 4 types; the count
