// The pitchers between pitches.
#include "atbat.h"

#include "anim.h"
#include "fielder.h"
#include "gameblock.h"

#include <cstring>

uint32_t ATBAT_pitcherFlags[2][18] = {};

namespace {
// The current pitcher's ratings as the animation reads them (his delivery bank's numbers).
int pitcherrating(int id) {
    const PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    return r ? PLAYERDB_GetPitcherAttribute(r, id) : 0;
}
} // namespace

void ATBAT_ResetPitchers() {
    ANIM_link.pitcherRating = pitcherrating;
    ATBAT_expectedSpeed[0] = ATBAT_expectedSpeed[1] = 85;
    ATBAT_energyFraction = 0;
    ATBAT_speedFraction = -1;
    ATBAT_heldTicks = ATBAT_totalTicks = 0;
}

// The pitcher stands exactly on the rubber and his phase starts over.
void ATBAT_ResetPitcher(GAME_Actor *actor) {
    if (!actor) return;
    std::memcpy(actor->position, FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1],
                sizeof actor->position);
    actor->swingFlags = ATBAT_PHASE_IDLE;
}
