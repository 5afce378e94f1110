// A made-up pair of rosters for the roster page's pictures: each team's slots 0..5
// pitchers, 6..15 position players; the lineup fields slot 6 + position for every position
// but the pitcher's (slot 0), batting in position order with the pitcher last. The bench:
// pitchers 1..5, position players 7 and 15. The home team's controller 0 fields.
#pragma once

#include "controller.h"
#include "gameblock.h"
#include "gamestate.h"
#include "matchsetup.h"
#include "playerdb.h"
#include "stats.h"
#include "statslive.h"

#include <algorithm>
#include <cstdio>

namespace rostertest {

constexpr int SLOTS = 16, PITCHERS = 6;

inline void fillrosters() {
    for (int team = 0; team < 2; team++) {
        GAME_state[ROSTER_GS_COUNT + team] = SLOTS;
        for (int slot = 0; slot < SLOTS; slot++) {
            std::snprintf(GAME_block.names[team][slot], GAME_NAMEBYTES, "%s Player%d",
                          team ? "Away" : "Home", slot);
            PLAYERDB_PlayerRatings &r = ROSTER_gamePlayers[size_t(team)][size_t(slot)];
            const bool pitcher = slot < PITCHERS;
            PLAYERDB_SetAttribute(&r, 9, pitcher ? 1 : (slot - PITCHERS) % 9 == 1 ? 2 : (slot - PITCHERS) % 9);
            PLAYERDB_SetAttribute(&r, 6, 10 + slot);
            PLAYERDB_SetAttribute(&r, 7, slot % 3);
            GAME_state[STATS_GS_PITCHERINDEX + 25 * team + slot] = uint8_t(pitcher ? slot : 255);
        }
        for (int slot = SLOTS; slot < 25; slot++) GAME_state[STATS_GS_PITCHERINDEX + 25 * team + slot] = 255;
        for (int p = 0; p < 10; p++) {
            GAME_Actor &a = GAME_actors[team * 10 + p];
            const int slot = p == 1 ? 0 : 6 + p;
            a.teamBits = uint32_t(slot) | (team ? uint32_t(GAME_TB_SIDE) : 0u);
            a.ratings = team * GAME_ROSTERSLOTS + slot;
            a.fieldingSlot = uint8_t(p);
            a.controller = GAME_NONE;
            if (p != 9) STATS_MarkAppeared(GAME_ActorBits(&a));
        }
        const uint8_t order[10] = {0, 2, 3, 4, 5, 6, 7, 8, 1, 9};
        std::copy(order, order + 10, GAME_block.battingOrder[team]);
    }
    for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = CONTROLLER_SIDENONE;
    GAME_state[GAME_CONTROLLERSIDES] = 0; // the home team's; it fields
    GAME_state[GAME_BATTINGSIDE] = 1;
}

} // namespace rostertest
