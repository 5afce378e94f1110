// Game reset, batting order, field references and the game block's layout as the other
// modules see it.
#include "gamefixture.h"

#include "ball.h"
#include "fixmath.h"
#include "gamereset.h"
#include "linescore.h"
#include "stats.h"
#include "strategy.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using gametest::GameFixture;

namespace {

TEST(GameBlock, NamesAreFieldsOfTheOneBlock) {
    auto at = [](const void *p) {
        return reinterpret_cast<const uint8_t *>(p) -
               reinterpret_cast<const uint8_t *>(&GAME_block);
    };
    EXPECT_EQ(at(&GAME_state), 115763);
    EXPECT_EQ(at(&GAME_state[GAME_RUNSTATE]), 115990);
    EXPECT_EQ(at(&GAME_actors[0]), 796);
    EXPECT_EQ(at(&GAME_actors[19]) + long(sizeof(GAME_Actor)), 15116);
    EXPECT_EQ(at(&GAME_umpires[0]), 15116);
    EXPECT_EQ(at(&GAME_coaches[0]), 17484);
    EXPECT_EQ(at(&ROSTER_gamePlayers), 18836);
    EXPECT_EQ(at(&GAME_linkGame), 115761);
    EXPECT_EQ(at(&STATS_gameBatting), long(offsetof(GAME_Block, statsBatting)));
    EXPECT_EQ(at(&STATS_gamePitching), long(offsetof(GAME_Block, statsPitching)));
    EXPECT_EQ(at(&BALL_state), long(offsetof(GAME_Block, ball)));
    EXPECT_EQ(at(&GAME_block.eventLog.length) + 2, 120424);
    // A figure written through the statistics lands in the block.
    STATS_SetBatterField(STATS_gameBatting[1][3].period[STATS_THISGAME], STATS_SINGLES, 2, 0);
    EXPECT_EQ(STATS_GetPlayerStat(1, 3, STATS_THISGAME, STATS_SINGLES, 0), 2);
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    EXPECT_EQ(STATS_GetPlayerStat(1, 3, STATS_THISGAME, STATS_SINGLES, 0), 0);
}

class GameReset : public GameFixture {};

TEST_F(GameReset, AGameStartsWithTheVisitorsAtBatInTheFirstInning) {
    struct Case {
        int innings, regulation;
    };
    for (const Case c : {Case{9, 9}, Case{3, 3}, Case{1, 1}}) {
        startgame(2, 6, 4, c.innings);
        // A line score left by an earlier game, through its twenty-fifth inning.
        for (int inning = 1; inning <= GAME_LINESCORE_INNINGS; inning++) {
            GAME_state[GAME_LINESCORE_HOME + inning] = 1;
            GAME_state[GAME_LINESCORE_VISITORS + inning] = 2;
        }
        // What the zero fill leaves as actor 0 must read "none" after the reset.
        GAME_ResetForGame();
        for (int side : {0, 1})
            for (int inning = 1; inning <= GAME_LINESCORE_INNINGS; inning++)
                EXPECT_EQ(GAME_GetLineScore(side, inning), 0) << side << " " << inning;
        EXPECT_EQ(GAME_state[GAME_REGULATION], c.regulation);
        EXPECT_EQ(GAME_state[GAME_INNING], 1);
        EXPECT_EQ(GAME_state[GAME_BATTINGSIDE], 1);
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_RUNNING);
        EXPECT_EQ(GAME_playState, 0);
        EXPECT_EQ(GAME_block.stateHandler, 0);
        for (int b : {GAME_STRIKES, GAME_BALLS, GAME_OUTS, GAME_HITKIND, GAME_RUNNING})
            EXPECT_EQ(GAME_state[b], 0) << b;
        EXPECT_EQ(GAME_state[GAME_RUNPHASE], 4);
        EXPECT_EQ(GAME_block.ballHolder, GAME_NONE);
        EXPECT_EQ(GAME_state.i32(GAME_PREVBATTER), GAME_NONE);
        for (const GAME_Actor &a : GAME_actors) {
            for (uint8_t choice : a.choices) EXPECT_EQ(choice, 255);
            for (int8_t m : a.mentionHistory) EXPECT_EQ(m, -1);
            for (int8_t m : a.leaderHistory) EXPECT_EQ(m, -1);
        }
        static constexpr int8_t zone[7] = {88, 69, 32, -16, 16, 24, 0};
        for (int i = 0; i < 7; i++) EXPECT_EQ(int8_t(GAME_state[GAME_ZONE + i]), zone[i]);
        for (int at : {218, 255, 260, 281}) EXPECT_NE(GAME_state[at], 0) << at;
        EXPECT_EQ(GAME_state[240], 8);
        EXPECT_EQ(GAME_state[241], 8);
        EXPECT_LE(GAME_state[GAME_RANDOM194], 1);
        EXPECT_TRUE(GAME_state[GAME_RANDOM195] == 1 || GAME_state[GAME_RANDOM195] == 2);
        for (const STRATEGY_State *box : {&STRATEGY_state, &STRATEGY_storedState}) {
            EXPECT_EQ(box->aimTop, 69);
            EXPECT_EQ(box->aimLeft, -16);
            EXPECT_EQ(box->aimScaleX, 0x10000);
        }
        GAME_Shutdown();
    }
}

// A pitch down the middle that sinks through the bottom of the zone on its way in: at the
// knees a yard in front of the plate, under them over it. Over the plate is where it is
// called: a ball; the same pitch twelve units higher stays at the knees over the plate.
TEST_F(GameReset, APitchIsCalledWhereItCrossesThePlate) {
    startgame(2, 6, 4, 9);
    GAME_ResetForGame();
    const int bottom = int8_t(GAME_state[GAME_ZONE + 2]);
    for (int lift : {0, 12}) {
        SCOPED_TRACE(lift);
        GAME_state[146] = 0;
        // 160 units out on the line to the plate, coming 16 units a tick and 3 units down.
        const int32_t start[3] = {-fixmul(46341, 160), 61 + lift, fixmul(46341, 160)};
        BALL_PlaceAt(start, 1);
        BALL_state.inFlight = 1;
        GAME_ticksPending = 1;
        BALL_state.velocity[0] = fixmul(46341, 16 << 16);
        BALL_state.velocity[1] = -(3 << 16);
        BALL_state.velocity[2] = -fixmul(46341, 16 << 16);
        int32_t outfront = -1, overplate = 999; // highest a yard out, lowest over the plate
        for (int t = 0; t < 12; t++) {
            BALL_PitchedTick();
            const int32_t w = BALL_PlateDepth(BALL_state.position[0], BALL_state.position[2]);
            if (w > 24 && w <= 48) outfront = std::max(outfront, BALL_state.position[1]);
            if (w >= 0 && w <= 24) overplate = std::min(overplate, BALL_state.position[1]);
        }
        ASSERT_GE(outfront, bottom); // at the knees out in front
        if (lift == 0) {
            ASSERT_LT(overplate, bottom);
            EXPECT_EQ(GAME_state[146], 0);
        } else {
            ASSERT_GE(overplate, bottom);
            EXPECT_EQ(GAME_state[146], 1);
        }
    }
}

TEST_F(GameReset, TheRandomBytesComeFromTheSeededGenerator) {
    // Two reset draws: 194 is the first AND 1, 195 the second AND 1, plus 1.
    for (uint32_t seed = 1; seed < 6; seed++) {
        startgame(1, 2, seed);
        uint32_t words[6];
        for (int i = 0; i < 6; i++) words[i] = FE_settings.word(FE_SEEDWORDS + 4 * i);
        GAME_SeedRandom(words);
        const uint32_t first = GAME_Random(), second = GAME_Random();
        GAME_SeedRandom(words);
        GAME_ResetForGame();
        EXPECT_EQ(GAME_state[GAME_RANDOM194], first & 1);
        EXPECT_EQ(GAME_state[GAME_RANDOM195], (second & 1) + 1);
        GAME_Shutdown();
    }
}

TEST_F(GameReset, BattingOrderWrapsAfterTheNinthBatter) {
    startgame(1, 2, 3);
    GAME_ResetForGame();
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_SetFieldPointers();
    for (int i = 1; i <= 8; i++) EXPECT_EQ(GAME_NextBatter(), 0) << i;
    EXPECT_EQ(GAME_state[GAME_ORDERINDEX + 1], 8);
    EXPECT_EQ(GAME_NextBatter(), 1);
    EXPECT_EQ(GAME_state[GAME_ORDERINDEX + 1], 0);
    EXPECT_EQ(GAME_state[GAME_ORDERINDEX], 0); // the other side's index is left alone
    GAME_Shutdown();
}

TEST_F(GameReset, ThePitchersPlaceBatsAsTheDesignatedHitterOnlyUnderTheRule) {
    startgame(1, 2, 3);
    GAME_ResetForGame();
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_SetFieldPointers();
    for (int side = 0; side < 2; side++) {
        static constexpr uint8_t order[9] = {5, 1, 2, 3, 4, 6, 7, 8, 0};
        std::memcpy(GAME_block.battingOrder[side], order, 9);
    }
    struct Case {
        int dh, side, index, k;
        int32_t actor;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 1},  // the pitcher bats
        {1, 0, 0, 1, 9},  // the designated hitter bats for him
        {2, 0, 0, 1, 1},  // any other setting: the pitcher
        {0, 0, 8, 1, 5},  // k past the end wraps to the first
        {1, 1, 0, 1, 19}, // side 1 fields: its actors are the fielding team's
        {0, 1, 7, 2, 15},
    };
    for (const Case &c : cases) {
        FE_settings.byte(FE_DHRULE) = uint8_t(c.dh);
        GAME_state[GAME_ORDERINDEX + c.side] = uint8_t(c.index);
        EXPECT_EQ(GAME_BattingOrderActor(c.side, c.k), c.actor)
            << "dh " << c.dh << " side " << c.side << " index " << c.index;
    }
    GAME_Shutdown();
}

TEST_F(GameReset, SetBatterKeepsThePreviousBatterOnceOneCameUp) {
    startgame(1, 2, 3);
    GAME_ResetForGame();
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_SetFieldPointers();
    GAME_SetBatter();
    EXPECT_EQ(GAME_state.i32(GAME_PREVBATTER), GAME_NONE);
    const int32_t first = GAME_block.batter;
    EXPECT_EQ(first, 10 + GAME_block.battingOrder[1][0]);
    EXPECT_EQ(GAME_block.onDeckBatter, 10 + GAME_block.battingOrder[1][1]);
    GAME_state[GAME_BATTERSUP] = 1;
    GAME_NextBatter();
    GAME_SetBatter();
    EXPECT_EQ(GAME_state.i32(GAME_PREVBATTER), first);
    EXPECT_EQ(GAME_block.batter, 10 + GAME_block.battingOrder[1][1]);
    EXPECT_LT(std::strlen(GAME_state.text(GAME_GAMELINE)), size_t(GAME_GAMELINEBYTES));

    // A game line longer than 12 characters is shown in its short form.
    const int slot = int(GAME_actors[GAME_block.batter].teamBits & GAME_TB_SLOT);
    STATS_BatterBlock &game = STATS_gameBatting[1][size_t(slot)].period[STATS_THISGAME];
    STATS_SetBatterField(game, STATS_HOMERUNS, 1, 0);
    STATS_SetBatterField(game, STATS_STRIKEOUTS, 2, 0);
    STATS_SetBatterField(game, STATS_ATBATS, 3, 0);
    char full[GAME_GAMELINEBYTES] = {}, brief[GAME_GAMELINEBYTES] = {};
    STATS_FormatGameLine(1, slot, full, GAME_GAMELINEBYTES, 210, 0);
    STATS_FormatGameLine(1, slot, brief, GAME_GAMELINEBYTES, 210, 1);
    ASSERT_GT(std::strlen(full), 12u) << full;
    GAME_state[GAME_BATTERSUP] = 0;
    GAME_state[GAME_ORDERINDEX + 1] = 1;
    GAME_SetBatter();
    EXPECT_STREQ(GAME_state.text(GAME_GAMELINE), brief);
    EXPECT_STRNE(brief, full);
    GAME_Shutdown();
}

TEST_F(GameReset, FieldReferencesFollowTheSideAtBat) {
    startgame(1, 2, 3);
    GAME_ResetForGame();
    for (int side : {1, 0}) {
        GAME_state[GAME_BATTINGSIDE] = uint8_t(side);
        GAME_state[GAME_BATTERSUP] = 5;
        STRATEGY_state.baseRunning[2] = 0;
        GAME_SetFieldPointers();
        const int32_t field = side ? 0 : 10;
        EXPECT_EQ(GAME_block.battingTeam, 10 - field);
        EXPECT_EQ(GAME_block.fieldingTeam, field);
        EXPECT_EQ(GAME_block.catcher, field + 0);
        EXPECT_EQ(GAME_block.pitcher, field + 1);
        const int32_t slots[7] = {2, 3, 5, 4, 6, 7, 8};
        for (int i = 0; i < 7; i++) EXPECT_EQ(GAME_block.fielderSlots[i], field + slots[i]);
        EXPECT_EQ(GAME_state[GAME_BATTERSUP], 0);
        EXPECT_EQ(STRATEGY_state.baseRunning[2], 1);
    }
    GAME_Shutdown();
}

TEST(GamePointDistance, FeetBetweenTwoPoints) {
    struct Case {
        int32_t a[3], b[3];
        int feet;
    };
    const Case cases[] = {
        {{0, 0, 0}, {16, 0, 0}, 1},         {{0, 0, 0}, {0, 999, 16}, 1}, // height does not count
        {{48, 0, 0}, {0, 0, 64}, 5},                                      // 3, 4, 5 feet
        {{0, 0, 0}, {15, 0, 15}, 0},        // under a foot on each axis
        {{-1440, 0, 1440}, {0, 0, 0}, 127}, // second base to home: 90 x sqrt 2
    };
    for (const Case &c : cases) EXPECT_EQ(GAME_PointDistance(c.a, c.b), c.feet);
}

} // namespace

namespace {

TEST_F(GameReset, TheStatisticsAndTheAnimationReadTheBlock) {
    startgame(1, 2, 3);
    GAME_ResetForGame();
    GAME_state[GAME_BATTINGSIDE] = 1;
    GAME_SetFieldPointers();
    GAME_SetBatter();
    EXPECT_EQ(STATS_live.pitcher(), GAME_ActorBits(&GAME_actors[1]));
    EXPECT_EQ(STATS_live.batter(),
              GAME_ActorBits(&GAME_actors[10 + GAME_block.battingOrder[1][0]]));
    GAME_score[4] = 3;
    EXPECT_EQ(STATS_live.runs(1), 3);
    EXPECT_EQ(STATS_live.runs(0), 0);
    GAME_block.runners[2] = 12;
    EXPECT_EQ(STATS_live.runnerOn(2), 1);
    EXPECT_EQ(STATS_live.runnerOn(3), 0);
    int32_t x = 0, z = 0;
    EXPECT_EQ(STATS_live.battedBall(&x, &z), 0);
    BALL_state.live = 1;
    BALL_state.flightKind = 1;
    BALL_state.position[0] = -900;
    BALL_state.position[2] = 700;
    EXPECT_EQ(STATS_live.battedBall(&x, &z), 1);
    EXPECT_EQ(x, -900);
    EXPECT_EQ(z, 700);
    EXPECT_EQ(ANIM_link.actorPart(13), &GAME_actors[13].anim);
    EXPECT_EQ(ANIM_link.actorPart(21), &GAME_umpires[1].anim);
    EXPECT_EQ(ANIM_link.actorPart(25), &GAME_coaches[1].anim);
    EXPECT_EQ(ANIM_link.actorPart(26), nullptr);
    EXPECT_EQ(ANIM_link.pitcher(), 1);
    EXPECT_EQ(ANIM_link.ballHolder(), -1);
    // While the pitcher's delivery bank loads his delivery phase reads 65536.
    GAME_state[GAME_FROMTHESET] = 1;
    ANIM_link.pitcherBankLoading(1);
    EXPECT_EQ(GAME_actors[1].swingFlags, 0x10000u);
    EXPECT_EQ(GAME_state[GAME_FROMTHESET], 0);
    GAME_Shutdown();
}

} // namespace
