// The default rosters and the working copy of the all-star position tables.
#include "defroster.h"

#include "draftseq.h"
#include "fe.h"

#include <cstring>

// Answers lookups in the default rosters and the draft sequence, with 0 or -1 for a team or slot
// out of range, and keeps an editable copy of the all-star positions. That copy holds zeros until
// PLAYERDB_CopyAllStarPositions runs, which must happen before season mode reads it.
int16_t PLAYERDB_allStarWorking[2][PLAYERDB_SLOTS];

int PLAYERDB_GetDefaultRosterCount(int team) {
    if (team < 0 || team >= PLAYERDB_DEFAULTTEAMS) return 0;
    return PLAYERDB_defaultRosters[team].count;
}

int PLAYERDB_GetDefaultSlotPlayer(int team, int slot) {
    if (team < 0 || team >= PLAYERDB_DEFAULTTEAMS || slot < 0 ||
        slot >= PLAYERDB_defaultRosters[team].count)
        return -1;
    return PLAYERDB_defaultRosters[team].ids[slot];
}

int PLAYERDB_GetSlotCode(int team, int slot) {
    if (team < 0 || team >= PLAYERDB_CLUBS || slot < 0 || slot >= PLAYERDB_SLOTS) return 0;
    return FEDRAFT_cpuSequence[size_t(team)][size_t(slot)];
}

void PLAYERDB_CopyAllStarPositions() {
    std::memcpy(PLAYERDB_allStarWorking, playerdb_layout::allstarpositions,
                sizeof PLAYERDB_allStarWorking);
}

int PLAYERDB_AllStarPosition(int team, int slot) {
    if ((team != PLAYERDB_ALLSTARS0 && team != PLAYERDB_ALLSTARS1) || slot < 0 ||
        slot >= PLAYERDB_SLOTS)
        return -1;
    // Both tables have one row per squad, so team 31 reads row 1.
    const int squad = team - PLAYERDB_ALLSTARS0;
    return FE_settings.byte(FE_LEAGUEMODE) == 1 ? PLAYERDB_allStarWorking[squad][slot]
                                                : playerdb_layout::allstarpositions[squad][slot];
}
