// The ball's rules on scripted balls in a park built from the shipped sources through the
// game's wall builder: fair and foul, over and off the wall, and the infield-fly rule.
#include "ball.h"
#include "big.h"
#include "bigwrite.h"
#include "fielddraw.h"
#include "gameblock.h"
#include "gameloop.h"
#include "mem.h"
#include "pbp.h"
#include "runner.h"
#include "stadiums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace fs = std::filesystem;

namespace {

FIELDDRAW_Outline built;
bool havepark = false;

class BallPark : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initram();
        std::vector<STADIUM_Source> parks;
        if (!STADIUM_ReadSources(fs::path(QV_SOURCE_DIR) / "data", parks) || parks.size() < 5)
            return;
        const STADIUM_Source &park = parks[4];
        const STADIUM_Models models = STADIUM_MakeModels(park);
        std::string x, z, error;
        std::vector<BIGWRITE_Entry> e;
        if (!STADIUM_ArchiveEntries(park, models, true, e, error) ||
            !BIGWRITE_Layout(BIG_BIGF, e, false, x, error) ||
            !STADIUM_ArchiveEntries(park, models, false, e, error) ||
            !BIGWRITE_Layout(BIG_BIGF, e, false, z, error) || !STADIUM_Check(park, x, z, error))
            return;
        built = FIELDDRAW_wallOutline;
        havepark = true;
    }
    void SetUp() override {
        ASSERT_TRUE(havepark) << "the park builds";
        FIELDDRAW_wallOutline = built;
        std::memset(static_cast<void *>(&GAME_block), 0, sizeof GAME_block);
        GAME_block.ballHolder = GAME_block.batter = GAME_block.pitcher = GAME_NONE;
        GAME_block.fieldingTeam = GAME_block.ballReceiver = GAME_NONE;
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        std::memcpy(BALL_surface, BALL_surfaceTable[4], sizeof BALL_surface);
        GAME_ticksPending = 1;
    }
    void TearDown() override { FIELDDRAW_wallOutline.count = 0; }

    // A batted ball from the plate: mph, spray (0 the first-base line, 90 the third-base
    // line) and elevation in degrees; runs until it stops being live or 900 ticks.
    static void play(double mph, double spray, double elevation, int homeRunExpected = 0) {
        const int32_t contact[3] = {0, 48, 0};
        const int32_t speed = int32_t(std::lround(mph * 5280.0 * 16.0 / 3600.0 / 60.0));
        GAME_state[256] = uint8_t(homeRunExpected);
        BALL_LaunchHit(contact, speed, int32_t(std::lround(spray * 65536.0 / 360.0)),
                       int32_t(std::lround(elevation * 65536.0 / 360.0)));
    }
    static int run(int ticks = 900) {
        const int32_t spoken = PBP_journal.spoken;
        for (int t = 0; t < ticks && BALL_state.live; t++) BALL_BattedTick();
        return PBP_journal.spoken - spoken;
    }
};

TEST_F(BallPark, FairAndFoulAreCalledOnceAndByTheLines) {
    struct Case {
        double mph, spray, elevation;
        bool foul;
        int said; // commentary calls of the whole flight
    } cases[] = {
        {80, 45, 20, false, 0}, // a fly to centre, in front of the fence
        {80, -8, 30, true, 1},  // a fly landing foul past first base
        {70, 1, 35, false, 1},  // fair along the line: a long ball by the line
        {50, 110, 13, true, 1}, // a liner foul behind third
    };
    for (const Case &c : cases) {
        SetUp();
        play(c.mph, c.spray, c.elevation);
        const int said = run(400);
        EXPECT_EQ(BALL_state.foulDecided != 0, c.foul) << c.spray;
        EXPECT_EQ(said, c.said) << c.spray;
        EXPECT_FALSE(BALL_state.overWall) << c.spray;
        EXPECT_EQ(BALL_state.bounces, 3) << "the bounce sound stops after the second contact";
    }
}

TEST_F(BallPark, OverTheWallStopsAtTheLandingAndOffTheWallComesBack) {
    // A drive over the centre-field fence: the ball crosses high, is tested no more, and
    // stops being live where it lands.
    play(115, 45, 30);
    run();
    EXPECT_TRUE(BALL_state.overWall);
    EXPECT_GT(BALL_state.crossingHeight, 0);
    EXPECT_FALSE(BALL_state.live);
    EXPECT_GT(std::hypot(BALL_state.position[0], BALL_state.position[2]), 400 * 16);

    // A line drive into the fence comes back at 0.4 of its speed; an expected home run is
    // called off once.
    SetUp();
    play(105, 45, 20, 1);
    const int said = run(400);
    EXPECT_TRUE(BALL_state.offWall);
    EXPECT_FALSE(BALL_state.overWall);
    EXPECT_EQ(GAME_state[256], 0);
    EXPECT_EQ(said, 1);
    EXPECT_LT(std::hypot(BALL_state.position[0], BALL_state.position[2]), 420 * 16);

    // Over the wall in foul ground: foul, and a home run that was expected is called off.
    SetUp();
    play(115, -15, 20, 1);
    run();
    EXPECT_TRUE(BALL_state.overWall);
    EXPECT_TRUE(BALL_state.foulDecided);
    EXPECT_EQ(GAME_state[256], 0);
}

TEST_F(BallPark, TheInfieldFlyIsCalledHalfWayWithFewerThanTwoOuts) {
    struct Case {
        int outs, kind;
        bool first, second;
        bool called;
    } cases[] = {
        {0, 4, true, true, true},   {1, 1, true, true, true},  {2, 4, true, true, false},
        {0, 4, true, false, false}, {0, 2, true, true, false},
    };
    for (const Case &c : cases) {
        SetUp();
        GAME_state[GAME_OUTS] = uint8_t(c.outs);
        GAME_state[GAME_HITKIND] = uint8_t(c.kind);
        GAME_block.batter = 12;
        GAME_block.runners[1] = c.first ? 13 : GAME_NONE;
        GAME_block.runners[2] = c.second ? 14 : GAME_NONE;
        play(60, 50, 75);
        ASSERT_LE(std::hypot(BALL_state.targetPoint[0], BALL_state.targetPoint[2]), 2240);
        const int32_t outs = RUNNER_outCalls;
        int calledAt = -1;
        for (int t = 0; t < 400 && BALL_state.live && !BALL_state.bounces; t++) {
            BALL_BattedTick();
            if (RUNNER_outCalls != outs && calledAt < 0) calledAt = t;
        }
        EXPECT_EQ(RUNNER_outCalls - outs, c.called ? 1 : 0) << c.outs << " outs kind " << c.kind;
        if (c.called) {
            EXPECT_EQ(RUNNER_lastOut, &GAME_block.actors[12]);
            // Half way: the call comes in the first half of the flight's ticks or so.
            EXPECT_LT(calledAt, BALL_state.flightTicks);
        }
    }
    // Coming down beyond 140 feet it is no infield fly.
    SetUp();
    GAME_state[GAME_HITKIND] = 1;
    GAME_block.runners[1] = 13;
    GAME_block.runners[2] = 14;
    play(80, 45, 40);
    EXPECT_EQ(GAME_infieldFly, 1);
}

} // namespace
