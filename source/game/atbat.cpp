// The pitchers' entry points. The per-game reset is not built yet; the energy charge is
// shared with the players' conditions.
#include "atbat.h"

int32_t ATBAT_energyFraction = 0;
uint32_t ATBAT_pitcherFlags[2][18] = {};

void ATBAT_ResetPitchers() {}

void ATBAT_SubtractPitcherEnergy(PLAYERDB_PitcherRatings *pitcher, int32_t amount) {
    if (!pitcher) return;
    const int64_t value = int64_t(PLAYERDB_GetPitcherAttribute(pitcher, 46)) * 65536 +
                          (ATBAT_energyFraction & 0xffff);
    if (amount < value) {
        const int64_t left = value - amount;
        PLAYERDB_SetPitcherAttribute(pitcher, 46, int(left >> 16));
        ATBAT_energyFraction = int32_t(left & 0xffff);
    } else {
        PLAYERDB_SetPitcherAttribute(pitcher, 46, 0);
        ATBAT_energyFraction = 0;
    }
}

// Filled by the pitching work.
void ATBAT_SetPitchTiming(int) {}
int ATBAT_ListPitchTypes(int *) { return 0; }
