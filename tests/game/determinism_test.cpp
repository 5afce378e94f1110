// A game is a function of its seed words: the same seed gives byte-identical event logs,
// in-game statistics and game blocks whatever the number of ticks a frame runs, headless or
// through the displayed loop on the null back ends.
#include "gamefixture.h"

#include "control.h"
#include "platclock.h"
#include "feres.h"
#include "batter.h"
#include "feflow.h"
#include "strategy.h"
#include "playstate.h"
#include "save.h"

#include <cstring>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

using gametest::firstdifference;
using gametest::Played;

class Determinism : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
    }
    void start(uint32_t seed, int headless, int innings = 9) {
        gametest::seedgame(seed, 1);
        FE_StartGame(0, 1, -1, 0, innings, -1, -1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = uint8_t(headless);
        GAME_SetUpGame(0);
    }
    void finish() {
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
    }
    // A headless game after `ticks` ticks run `perFrame` at a time.
    Played headless(uint32_t seed, int ticks, int perFrame, int innings = 9) {
        start(seed, 1, innings);
        const int run = step(ticks, perFrame);
        Played m = gametest::played(run);
        finish();
        return m;
    }
    // The same through the displayed loop, the manual clock beaten until the pacing has
    // produced `perFrame` game ticks for each frame.
    Played displayed(uint32_t seed, int ticks, int perFrame) {
        start(seed, 0);
        int run = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && run < ticks) {
            for (int beats = 0; beats < 200 &&
                                GAME_ticksProduced.load() - GAME_ticksConsumed.load() < perFrame;
                 beats++)
                plat_clockadvance(1);
            run += GAME_RunFrame();
        }
        Played m = gametest::played(run);
        finish();
        return m;
    }
};

void expectsame(const Played &a, const Played &b, const char *what) {
    EXPECT_EQ(a.ticks, b.ticks) << what;
    EXPECT_EQ(firstdifference(a.log, b.log), "") << what << ": the event log";
    EXPECT_EQ(firstdifference(a.stats, b.stats), "") << what << ": the statistics";
    EXPECT_EQ(firstdifference(a.block, b.block), "") << what << ": the game block";
}

// 8,400 ticks (two innings or so) divide into frames of 1, 4 and 7.
constexpr int TICKS = 8400;

TEST_F(Determinism, HeadlessFramesOfOneFourOrSevenTicksPlayTheSameGame) {
    for (uint32_t seed : {2u, 7u}) {
        const Played four = headless(seed, TICKS, 4);
        ASSERT_EQ(four.ticks, TICKS);
        EXPECT_GT(four.log.size(), 0u);
        expectsame(four, headless(seed, TICKS, 1), "frames of 1");
        expectsame(four, headless(seed, TICKS, 7), "frames of 7");
        expectsame(four, headless(seed, TICKS, 4), "played again");
    }
}

// A whole short game, through its end, the pitchers' decisions and the celebration: the
// same blocks up to the last tick that frames of 1, 4 and 7 all reach, and the same log and
// statistics at run state 5, which each loop reaches in the frame holding the same tick
// (the loop finishes the frame in which the game ended).
TEST_F(Determinism, AWholeGamePlaysTheSameToItsEnd) {
    constexpr int LIMIT = 400000;
    const Played one = headless(3, LIMIT, 1, 1);
    ASSERT_LT(one.ticks, LIMIT) << "the game did not end";
    const int common = one.ticks / 28 * 28;
    const Played before = headless(3, common, 1, 1);
    for (const int perFrame : {4, 7}) {
        const std::string what = "frames of " + std::to_string(perFrame);
        expectsame(before, headless(3, common, perFrame, 1), what.c_str());
        const Played end = headless(3, LIMIT, perFrame, 1);
        EXPECT_EQ(end.ticks, (one.ticks + perFrame - 1) / perFrame * perFrame) << what;
        EXPECT_EQ(firstdifference(one.log, end.log), "") << what << ": the event log";
        EXPECT_EQ(firstdifference(one.stats, end.stats), "") << what << ": the statistics";
    }
}

// A game starts level whatever momentum the game before it ended with: under PRO the
// momentum moves the batters and the pitches, so a leftover would change the game.
TEST_F(Determinism, AGameStartsLevelWhateverTheGameBeforeLeft) {
    CONTROL_SelectConfig(2);
    GAME_momentum = 0;
    GAME_lastMomentumTerm = 0;
    const Played level = headless(2, TICKS, 4);
    GAME_momentum = 45; // as a game won on a late rally leaves it
    GAME_lastMomentumTerm = 12;
    expectsame(level, headless(2, TICKS, 4), "after a game that ended with momentum");
}

TEST_F(Determinism, TheDisplayedLoopPlaysTheSameGameForAnyFrameLength) {
    const Played three = displayed(7, TICKS, 3);
    ASSERT_EQ(three.ticks, TICKS);
    const Played seven = displayed(7, TICKS, 7);
    EXPECT_EQ(firstdifference(three.log, seven.log), "") << "the event log";
    EXPECT_EQ(firstdifference(three.stats, seven.stats), "") << "the statistics";
}

// A game's result depends on its seed, settings and inputs alone: the same seeded game played
// first and again after three others (one quit in mid-play, one with the designated hitter,
// one drawn through the displayed loop) is the same game, block byte for byte.
TEST_F(Determinism, AGameIsTheSameFirstOrAfterThreeOthers) {
    CONTROL_SelectConfig(2);
    auto play = [&](int home, int visitors, uint32_t seed, int dh, int headless, int ticks) {
        gametest::seedgame(seed, 1);
        FE_StartGame(home, visitors, -1, dh, 1, -1, -1);
        FERES_LoadCommonResources();
        FERES_FreeCommonResources();
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = uint8_t(headless);
        GAME_SetUpGame(0);
        int run = 0;
        if (headless) {
            run = step(ticks, 4);
        } else {
            while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && run < ticks) {
                for (int beats = 0; beats < 200 && GAME_ticksProduced.load() - GAME_ticksConsumed.load() < 4; beats++)
                    plat_clockadvance(1);
                run += GAME_RunFrame();
            }
        }
        const Played m = gametest::played(run);
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        GAME_TearDownGame();
        SAVE_FreeSuspendedGame();
        return m;
    };
    const Played first = play(3, 8, 11, 0, 1, 400000);
    ASSERT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
    play(0, 1, 2, 0, 1, 5003);   // quit in mid-play
    play(5, 9, 4, 1, 1, 400000); // with the designated hitter
    play(12, 20, 6, 0, 0, 9000); // drawn
    expectsame(first, play(3, 8, 11, 0, 1, 400000), "after three other games");
}

// What a game keeps outside its block (a suspended game carries it beside the block: the
// strategy records, the batter's contact, the last pitch's figures) starts every game alike,
// whatever game the process played before it: an attract game played in the menus, or a
// different game. A link game's two machines come to their game from different games, and
// a managed or human side plays from these records as they stand.
TEST_F(Determinism, WhatAGameKeepsOutsideItsBlockStartsAlikeWhateverTheGameBefore) {
    CONTROL_SelectConfig(2);
    using Kept = std::vector<uint8_t>;
    auto keep = [](Kept &k, const void *p, size_t n) {
        const auto *b = static_cast<const uint8_t *>(p);
        k.insert(k.end(), b, b + n);
    };
    // A whole game played before: an attract game, or a seeded one.
    auto before = [&](bool attract, uint32_t seed) {
        gametest::seedgame(seed, 1);
        if (attract) {
            FE_StartDemoGame();
        } else {
            FE_StartGame(int(seed % 30), int((seed + 7) % 30), -1, 0, 1, -1, -1);
            for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        }
        GAME_state[GAME_HEADLESS] = 1;
        GAME_SetUpGame(0);
        step(400000, 4);
        ASSERT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
        GAME_TearDownGame();
        FE_RestoreDemoSettings();
    };
    // The game that follows, as its set-up leaves it.
    auto next = [&] {
        gametest::seedgame(11, 1);
        FE_StartGame(26, 5, -1, 0, 1, -1, -1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = 1;
        GAME_SetUpGame(0);
        Kept k;
        keep(k, &STRATEGY_state, sizeof STRATEGY_state);
        keep(k, &STRATEGY_storedState, sizeof STRATEGY_storedState);
        keep(k, &BATTER_contact, sizeof BATTER_contact);
        keep(k, &GAME_pitchSpeedFigure, sizeof GAME_pitchSpeedFigure);
        keep(k, &GAME_battedBallZone, sizeof GAME_battedBallZone);
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        GAME_TearDownGame();
        SAVE_FreeSuspendedGame();
        return k;
    };
    before(true, 5);
    const Kept afterAttract = next();
    before(false, 8);
    const Kept afterGame = next();
    before(false, 23);
    const Kept afterAnother = next();
    EXPECT_EQ(firstdifference(afterAttract, afterGame), "") << "after an attract game";
    EXPECT_EQ(firstdifference(afterGame, afterAnother), "") << "after another game";
}

} // namespace
