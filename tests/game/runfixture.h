// A small field for the running tests: the game block cleared, side 1 at bat and side 0 in
// the field, every actor with a roster slot whose ratings the test sets, the field points
// in place, and a motion bank whose every sequence plays 64 ticks.
#pragma once

#include "action.h"
#include "anim.h"
#include "bullpen.h"
#include "controller.h"
#include "fe.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "hud.h"
#include "pbp.h"
#include "playerdb.h"
#include "runner.h"
#include "strategy.h"
#include "umpire.h"

#include "../render/animfixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace runtest {

// Attribute ids for setrating. SetUp gives defaults to SPEED, WEIGHT and FIELDACC only, so a test
// that depends on another one sets it itself.
enum : int {
    SPEED = 22,
    REACTION = 23,
    WEIGHT = 3,
    FIELDACC = 21,
    INJURY = 25,
    ARM = 19,
    POSITION = 9
};

// The state lives in globals, so SetUp rebuilds it before each test, while the motion bank is
// loaded once per suite.
class RunField : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static qvtest::TempDir dir;
        animtest::MainBank bank;
        for (int id = 0; id < ANIM_MAINSEQUENCES; id++)
            bank.seq(id).keys = {animtest::Key::make(20, 5), animtest::Key::make(20, 5)};
        bank.seq(123).travelz = 4 * 200; // the dive carries a fielder 200 units
        ASSERT_TRUE(animtest::loadmain(dir, bank));
    }

    void SetUp() override {
        // The clear comes first, since it would wipe whatever was already set in that part of the
        // block.
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        GAME_InstallLinks();
        ACTION_RegisterCallbacks();
        GAME_state[GAME_BATTINGSIDE] = 1;
        GAME_state[GAME_INNING] = 1;
        GAME_state[GAME_REGULATION] = 9;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
        GAME_state[GAME_RUNPHASE] = 3;
        GAME_state[204] = 15;
        // A team is given by the index of its first actor: 0 to 9 are side 0, 10 to 19 side 1.
        GAME_block.battingTeam = 10;
        GAME_block.fieldingTeam = 0;
        GAME_block.catcher = 0;
        GAME_block.pitcher = 1;
        // Zero is a real actor, the catcher here, so "nobody" has to be written out after the
        // clear.
        GAME_block.ballHolder = GAME_NONE;
        GAME_block.ballReceiver = GAME_NONE;
        GAME_lastThrower = GAME_NONE;
        GAME_thrower = GAME_NONE;
        // The index holds both side and slot: actor 13 is side 1, slot 3, and its ratings index is
        // GAME_ROSTERSLOTS + 3.
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            const int side = i / 10;
            a.teamBits = uint32_t(i % 10) | (side ? GAME_TB_SIDE : 0u);
            a.ratings = side * GAME_ROSTERSLOTS + i % 10;
            a.controller = GAME_NONE;
            a.anim.ownerPlayer = uint32_t(i + 1);
            a.anim.sequence = -1;
            a.runSequence = RUNNER_NOCLOCK;
            a.base = RUNNER_NOBASE;
            a.targetBase = RUNNER_NOBASE;
            a.previousTarget = RUNNER_NOBASE;
            setrating(i, SPEED, 50);
            setrating(i, WEIGHT, 200);
            setrating(i, FIELDACC, 60);
        }
        // One table per side, 25 bytes apart: slots 0 to 17 map to themselves and later ones get
        // 255. Side 1's slot 3 is at 89 + 25 + 3 = 117.
        for (int s = 0; s < 2; s++)
            for (int k = 0; k < GAME_ROSTERSLOTS; k++)
                GAME_state[89 + 25 * s + k] = uint8_t(k < 18 ? k : 255);
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        FIELDER_InitFieldPoints(); // an alignment in an earlier test moved the standard points
        for (int i = 0; i < 9; i++) {
            GAME_Actor &f = GAME_actors[i];
            f.teamBits |= GAME_TB_ONFIELD;
            place(f, FIELDER_fieldPoints[FIELDER_PT_STANDARD + i]);
        }
        RUNNER_ClearWork();
        RUNNER_ClearPlayList();
        // memset fills bytes, so the entries read as 1 only while they are one byte wide.
        std::memset(STRATEGY_state.leadOff, 1, sizeof STRATEGY_state.leadOff);
        std::memset(STRATEGY_state.baseRunning, 1, sizeof STRATEGY_state.baseRunning);
        BALL_state.inFlight = 0;
        // This replaces the whole options word: the 2 sits from bit 10 up and the other bits
        // become 0.
        FE_settings.setword(FE_OPTIONSWORD, 2u << 10); // user difficulty 2
    }

    static void setrating(int actor, int id, int value) {
        const int side = actor / 10, slot = actor % 10;
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], id, value);
    }
    // Keeps both forms of the position in step; the fine one has 16 fraction bits, so 100 is
    // stored as 6553600.
    static void place(GAME_Actor &a, const int32_t *p) {
        for (int i = 0; i < 3; i++) {
            a.position[i] = p[i];
            a.finePosition[i] = p[i] * 65536;
        }
    }
    // Actor 10 + k bats; runners stand on the bases given (bit b-1 for base b).
    GAME_Actor *batter() { return &GAME_actors[10]; }
    // The actor follows from the base: mask 5 puts actor 11 on first and 13 on third. A second
    // call adds runners but doesn't take earlier ones off.
    void setbases(int mask) {
        GAME_block.batter = 10;
        GAME_block.runners[0] = 10;
        GAME_Actor &b = GAME_actors[10];
        b.base = 0;
        b.targetBase = 0;
        b.teamBits |= GAME_TB_ONFIELD;
        place(b, RUNNER_BasePoint(0));
        for (int base = 1; base <= 3; base++) {
            if (!(mask & (1 << (base - 1)))) continue;
            GAME_Actor &r = GAME_actors[10 + base];
            r.base = uint8_t(base);
            r.targetBase = uint8_t(base);
            r.previousTarget = uint8_t(base);
            r.teamBits |= GAME_TB_ONFIELD;
            place(r, RUNNER_BasePoint(base));
            GAME_block.runners[base] = 10 + base;
        }
    }
    GAME_Actor *runner(int k) { return RUNNER_Slot(k); }
    // Runs the mover and the animation a number of ticks.
    void ticks(int n) {
        GAME_ticksPending = 1;
        for (int t = 0; t < n; t++) GAME_MoveActors();
    }
    // Holder and flight flag change together, so the ball is never both held and in the air.
    void give(int actor) {
        GAME_block.ballHolder = actor;
        BALL_state.inFlight = 0;
    }
};

} // namespace runtest
