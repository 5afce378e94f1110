// Pitchers between pitches, the bullpen and the pitchers of record.
#pragma once

void ATBAT_ResetPitchers(); // the per-game reset of the pitchers
