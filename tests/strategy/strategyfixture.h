// A hand-made game for the strategy tests: side 1 at bat, side 0 in the field, every
// actor on his own roster slot, the tables cleared and the draws scripted.
#pragma once

#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "strategy.h"
#include "statslive.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>

namespace strategytest {

inline std::deque<int> draws; // the next draws; an empty script draws 0
inline int drawsTaken = 0;
// A draw is counted even when the script is empty, so drawsTaken tells how many draws the code
// made, not how many scripted values it used.
inline int scripteddraw() {
    drawsTaken++;
    if (draws.empty()) return 0;
    const int d = draws.front();
    draws.pop_front();
    return d;
}

// Actors are numbered 10 * side + position, so 0 to 9 are in the field and 10 to 19 are the
// batting side. The helpers below rely on that and on SetUp's choice of sides.
class StrategyFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        for (int t = 0; t < CPUMGR_TABLES; t++)
            std::memset(CPUMGR_tables[t], 0,
                        size_t(CPUMGR_tableInfo[t].rows * CPUMGR_tableInfo[t].width));
        STRATEGY_state = {};
        CPUMGR_play = {};
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        GAME_state[GAME_BATTINGSIDE] = 1;
        GAME_state[GAME_INNING] = 1;
        GAME_state[GAME_REGULATION] = 9;
        // 2 is neither side, so no controller belongs to a team until a test assigns one.
        for (int c = 0; c < GAME_CONTROLLERS; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
        // These are actor numbers: 10 and 0 are the first actor of each side, and batter 13 is
        // side 1's position 3.
        GAME_block.battingTeam = 10, GAME_block.fieldingTeam = 0;
        GAME_block.catcher = 0, GAME_block.pitcher = 1;
        GAME_block.batter = 13, GAME_block.onDeckBatter = 14;
        for (int side = 0; side < 2; side++) {
            GAME_state[STATS_GS_ROSTERCOUNT + side] = 25;
            int pitchers = 0;
            for (int slot = 0; slot < GAME_ROSTERSLOTS; slot++) {
                // Slots 1 and 15 upwards are pitchers, with value 1. Slot 0 gets 2, and slots 2 to
                // 14 get their own number.
                setrating(side, slot, 9, slot == 1 || slot >= 15 ? 1 : slot == 0 ? 2 : slot);
                // Pitchers are numbered in slot order: slot 1 gets 0, slot 15 gets 1, slot 16 gets
                // 2. 255 marks a slot that is no pitcher's.
                GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot] =
                    uint8_t(slot == 1 || slot >= 15 ? pitchers++ : 255);
            }
            for (int position = 0; position < 10; position++) {
                GAME_Actor &a = GAME_actors[10 * side + position];
                a.teamBits = uint32_t(position) | (side ? GAME_TB_SIDE : 0u);
                // One index runs over both rosters, side 1's slots following side 0's.
                a.ratings = side * GAME_ROSTERSLOTS + position;
                a.fieldingSlot = uint8_t(position);
            }
        }
        draws.clear();
        drawsTaken = 0;
        CPUMGR_draw = scripteddraw;
    }
    // The draw hook is global and outlives the test, so it is put back for whatever runs next in
    // the same process.
    void TearDown() override { CPUMGR_draw = GAME_Rand15; }

    static void setrating(int side, int slot, int id, int value) {
        PLAYERDB_SetAttribute(&GAME_block.gamePlayers[size_t(side)][size_t(slot)], id, value);
    }
    static void setpitcher(int side, int slot, int id, int value) {
        // The slot must be a pitcher's (1, or 15 and up), as the others give 255.
        const int index = GAME_state[STATS_GS_PITCHERINDEX + 25 * side + slot];
        PLAYERDB_SetPitcherAttribute(&GAME_block.gamePitchers[size_t(side)][size_t(index)], id,
                                     value);
    }
    // The batter's rating (he is actor 13: side 1, slot 3).
    static void batter(int id, int value) { setrating(1, 3, id, value); }
    static void count(int balls, int strikes, int outs) {
        GAME_state[GAME_BALLS] = uint8_t(balls);
        GAME_state[GAME_STRIKES] = uint8_t(strikes);
        GAME_state[GAME_OUTS] = uint8_t(outs);
    }
    // Runners by pattern (1 first, 2 second, 4 third): actors 15, 16, 17 of side 1.
    static void bases(int pattern) {
        // Pattern 5 puts actor 15 on first and 17 on third and empties second. These actors never
        // clash with batter 13 or 14 on deck.
        for (int b = 1; b <= 3; b++)
            GAME_block.runners[b] = pattern & (1 << (b - 1)) ? 14 + b : GAME_NONE;
    }
    static void score(int batting, int fielding) {
        // Side 1's score lies four bytes after side 0's, so this holds only while side 1 bats.
        GAME_score[4] = uint8_t(batting);
        GAME_score[0] = uint8_t(fielding);
    }
    static int8_t *row(int table, int team = 0) {
        const CPUMGR_TableInfo &t = CPUMGR_tableInfo[table];
        // A table of 30 rows has one for each team; for other sizes the team is ignored and the
        // first row is returned.
        return CPUMGR_tables[table] + (t.rows == 30 ? CPUMGR_TeamRow(team) : 0) * t.width;
    }
};

} // namespace strategytest
