// Stand-in for the match set-up until it is built: each side's ten actors take roster
// slots 0..9 of their team in field order, with a fixed batting order; the ratings, names
// and picture numbers of the roster come from the league when one is loaded.
#include "matchsetup.h"

#include "gameblock.h"
#include "league.h"

#include <cstdio>
#include <cstring>

void ROSTER_InitActorSides() {
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        const int side = i / 10;
        a.fieldingSlot = uint8_t(i % 10);
        a.teamBits = (a.teamBits & ~0x3fu) | uint32_t(side << 5) | uint32_t(i % 10);
        a.ratings = side * GAME_ROSTERSLOTS + i % 10;
        a.controller = GAME_NONE;
    }
}

void ROSTER_SetupMatch(int home, int visitors) {
    GAME_state[GAME_HOMETEAM] = uint8_t(home);
    GAME_state[GAME_HOMETEAM + 1] = uint8_t(visitors);
    ROSTER_InitActorSides();
    // Batting order by position index: centre, second, left, first, right, third, short,
    // catcher, pitcher.
    static constexpr uint8_t order[9] = {7, 3, 6, 2, 8, 5, 4, 0, 1};
    for (int side = 0; side < 2; side++) {
        const int team = side == 0 ? home : visitors;
        std::memcpy(GAME_block.battingOrder[side], order, 9);
        GAME_block.battingOrder[side][9] = 9;
        for (int p = 0; p < 10; p++) {
            GAME_block.positionSlot[side][p] = uint8_t(p);
            GAME_block.orderBySlot[side][p] = p < 9 ? order[p] : 9;
        }
        const int count = LEAGUE_db ? LEAGUE_GetRosterCount(team) : 0;
        GAME_state[76 + side] = uint8_t(count < 10 ? 10 : count > 25 ? 25 : count);
        for (int slot = 0; slot < GAME_state[76 + side]; slot++) {
            if (LEAGUE_db) {
                LEAGUE_GetPlayerRatings(team, slot,
                                        &GAME_block.gamePlayers[size_t(side)][size_t(slot)]);
                GAME_block.pictures[side][slot] = int16_t(LEAGUE_GetSlotPictureId(team, slot));
            }
            char *name = GAME_block.names[side][slot];
            char full[LEAGUE_NAMESIZE] = "";
            if (LEAGUE_db) LEAGUE_GetSlotPlayerName(team, slot, full);
            GAME_block.rosterIds[side][slot] =
                int16_t(LEAGUE_db ? LEAGUE_GetSlotPlayerId(team, slot) : -1);
            if (full[0])
                std::snprintf(name, GAME_NAMEBYTES, "%s", full);
            else
                std::snprintf(name, GAME_NAMEBYTES, "Player %d-%d", team, slot);
        }
    }
}
