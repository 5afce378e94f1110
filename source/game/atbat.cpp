// The pitchers between pitches.
#include "atbat.h"

#include "gameblock.h"

uint32_t ATBAT_pitcherFlags[2][18] = {};

void ATBAT_ResetPitchers() {
    ATBAT_expectedSpeed[0] = ATBAT_expectedSpeed[1] = 85;
    ATBAT_energyFraction = 0;
    ATBAT_speedFraction = -1;
    ATBAT_heldTicks = ATBAT_totalTicks = 0;
}

// The pitcher's place on the rubber is set by the field points once they exist; here his
// phase starts over.
void ATBAT_ResetPitcher(GAME_Actor *actor) {
    if (actor) actor->swingFlags = ATBAT_PHASE_IDLE;
}
