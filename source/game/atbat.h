// Pitchers between pitches, the bullpen and the pitchers of record.
#pragma once

void ATBAT_ResetPitchers(); // the per-game reset of the pitchers

// The current pitcher's pitch kinds (at most 4, kinds 0..8) into kinds; answers their
// count. The pitch work fills it; until then it lists none.
int ATBAT_ListPitchTypes(int *kinds);
// Restarts the pitch clock (mode 1: a new pitch, a strategy menu opened or closed). The
// pitch work fills it.
void ATBAT_SetPitchTiming(int mode);
