// The batter's actions played out on the built motion bank: each callback runs when its
// sequence really ends, as the animation step reports it tick by tick.
#include "anim.h"
#include "atbat.h"
#include "batter.h"
#include "camera.h"
#include "fielder.h"
#include "gamefixture.h"
#include "runner.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr int STANCEID = 29, BATSID = 7;
constexpr uint16_t BUNTBUTTON = 0x40;

class BatterActionTest : public gametest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no install tree";
        startgame(0, 1, 5);
        GAME_SetUpGame(0);
        GAME_block.battingTeam = 0;
        GAME_block.fieldingTeam = 10;
        GAME_block.batter = 3;
        GAME_block.pitcher = 11;
        GAME_block.catcher = 10;
        for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
        GAME_Actor &b = batter();
        b.base = 0;
        b.targetBase = 0;
        b.anim.flags = 0;
        GAME_state[GAME_STRIKETHREE] = 0;
        GAME_state[BATTER_OTHERSIDE] = 0;
        rate(STANCEID, 1);
        rate(BATSID, 0);
        BATTER_EnterBox(); // stance index 0
    }
    void TearDown() override {
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) {
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
            GAME_TearDownGame();
        }
        GameFixture::TearDown();
    }

    static GAME_Actor &batter() { return GAME_actors[GAME_block.batter]; }
    static void rate(int id, int v) {
        const GAME_Actor &b = batter();
        const int side = (b.teamBits & GAME_TB_SIDE) ? 1 : 0;
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[side][b.teamBits & GAME_TB_SLOT], id, v);
    }
    // Steps the batter's animation a tick at a time until the condition holds; the ticks it
    // took, or -1 when it never did within the limit.
    static int until(const std::function<bool()> &done, int limit = 600) {
        GAME_ticksPending = 1;
        for (int t = 0; t < limit; t++) {
            if (done()) return t;
            ANIM_AdvanceFrame(&batter().anim, batter().position);
        }
        return done() ? limit : -1;
    }
    static bool flags(uint32_t f) { return batter().swingFlags == f; }
};

TEST_F(BatterActionTest, StanceLooksAtTheBallAndCuesTheCamera) {
    CAMERA_cues[9] = 0;
    BATTER_SetAction(0, 0);
    EXPECT_EQ(batter().swingFlags, BATTER_STANCE);
    EXPECT_EQ(batter().anim.lookKind, 12);
    EXPECT_TRUE(batter().anim.lookFlags & 4);
    EXPECT_EQ(CAMERA_cues[9], 1);
    EXPECT_EQ(GAME_state[BATTER_PHASEBYTE], 1);
    // The stance loops: no callback ever ends it.
    EXPECT_EQ(until([] { return !flags(BATTER_STANCE); }, 300), -1);
    BATTER_SetAction(7, 0);
    EXPECT_EQ(CAMERA_cues[9], 0);
}

TEST_F(BatterActionTest, SwitchHitterMovesOnlyWhenThePitchersHandChanges) {
    rate(BATSID, 2);
    GAME_Actor &p = GAME_actors[GAME_block.pitcher];
    const int32_t *left = FIELDER_fieldPoints[FIELDER_PT_BOX + 2];
    const int32_t *right = FIELDER_fieldPoints[FIELDER_PT_BOX + 3];
    struct Step {
        bool lefty;
        int side;
        const int32_t *point; // where he stands after entering, null: where he was
    };
    const Step steps[] = {
        {false, 1, right}, {false, 1, nullptr}, {true, 0, left}, {true, 0, nullptr}};
    for (const Step &s : steps) {
        p.anim.flags = s.lefty ? ANIM_MIRRORED : 0;
        batter().position[0] += 3; // moved within the box since
        const int32_t before = batter().position[0];
        BATTER_EnterBox();
        EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], s.side);
        if (s.point) {
            EXPECT_EQ(batter().position[0], s.point[0]);
            EXPECT_EQ(batter().position[2], s.point[2]);
            EXPECT_EQ(BATTER_BoxPoint(), s.point);
        } else {
            EXPECT_EQ(batter().position[0], before);
        }
    }
}

TEST_F(BatterActionTest, StrikeoutWithARunnerInScoringPositionReactsBeforeTheOut) {
    GAME_state[GAME_STRIKETHREE] = 1;
    GAME_Actor &runner = GAME_actors[5];
    for (int base : {3, 2, 1, 0}) {
        const int before = RUNNER_outCalls;
        batter().playFlags = 0; // a fresh at-bat: he is not out yet
        GAME_state[GAME_OUTS] = 0; // nor the third out of the half
        runner.teamBits |= GAME_TB_ONFIELD;
        runner.base = uint8_t(base);
        const bool scoring = base >= 2;
        BATTER_SetAction(3, BATTER_CONTACT);
        ASSERT_GE(until([] { return !flags(BATTER_SWINGING); }), 16)
            << "the swing's follow-through";
        EXPECT_EQ(batter().swingFlags, scoring ? BATTER_STRUCKOUT : BATTER_TAKE) << base;
        EXPECT_EQ(batter().anim.sequence, scoring ? 92 : 3);
        EXPECT_EQ(RUNNER_outCalls, before);
        ASSERT_GE(until([&] { return RUNNER_outCalls != before; }), 1) << base;
        EXPECT_EQ(RUNNER_outCalls, before + 1);
        EXPECT_EQ(RUNNER_lastOut, &batter());
    }
}

TEST_F(BatterActionTest, ReleasingTheBuntPullsBackThenTheVariant) {
    batter().controller = 1;
    CONTROLLER_slots[1].heldButtons = BUNTBUTTON;
    CONTROLLER_slots[1].deviceClass = 0;
    BATTER_SetAction(1, 0);
    EXPECT_EQ(batter().swingFlags, BATTER_SQUARED);
    // Held, he stays squared well past the end of the squaring motion.
    const int length = ANIM_GetSequenceLength(6);
    EXPECT_EQ(until([] { return !flags(BATTER_SQUARED); }, length + 60), -1);
    EXPECT_TRUE(batter().anim.flags & ANIM_ENDED);
    CONTROLLER_slots[1].heldButtons = 0;
    BATTER_Update(); // the swing step sees the button released
    EXPECT_EQ(batter().swingFlags, BATTER_PULLBACK);
    EXPECT_EQ(batter().anim.sequence, 5);
    EXPECT_GE(until([] { return flags(BATTER_VARIANT); }), 1);
    EXPECT_EQ(batter().anim.sequence, 80); // the variant of stance index 0 (attribute 1)
}

TEST_F(BatterActionTest, TakeStepOutAndHoldCycleUntilStrikeThree) {
    BATTER_SetAction(4, 0);
    ASSERT_GE(until([] { return flags(BATTER_STEPOUT); }), 1);
    ASSERT_GE(until([] { return flags(BATTER_HOLD); }), 1);
    // The hold starts over each time it ends, between pitches.
    const int hold = batter().anim.sequence;
    const int before = RUNNER_outCalls;
    for (int lap = 0; lap < 2; lap++) {
        ASSERT_GE(until([] { return batter().anim.frame > 0; }), 0);
        ASSERT_GE(until([] { return batter().anim.frame == 0; }), 1) << "the hold ends";
        EXPECT_EQ(batter().swingFlags, BATTER_HOLD);
        EXPECT_EQ(batter().anim.sequence, hold);
    }
    EXPECT_EQ(RUNNER_outCalls, before);
    // The pitcher comes set: back into his stance.
    BATTER_Command(0);
    EXPECT_EQ(batter().swingFlags, BATTER_STANCE);
    // Strike three called during a hold: the out when it ends.
    BATTER_SetAction(12, 0);
    GAME_state[GAME_STRIKETHREE] = 1;
    EXPECT_GE(until([&] { return RUNNER_outCalls == before + 1; }), 1);
}

TEST_F(BatterActionTest, LeavingTheBoxWalksToTheDugoutSide) {
    struct Case {
        int derby, side, other;
        int32_t x, z;
        int sequence;
    };
    const Case cases[] = {
        {0, 0, 0, -320, -352, 10}, {0, 1, 1, 352, 320, 10},  {0, 0, 1, -320, -352, 9},
        {1, 0, 0, -160, -160, 10}, {1, 0, 1, -160, -160, 9},
    };
    for (const Case &c : cases) {
        GAME_state[GAME_DERBY] = uint8_t(c.derby);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.side);
        GAME_state[BATTER_OTHERSIDE] = uint8_t(c.other);
        batter().teamBits =
            (batter().teamBits & ~uint32_t(GAME_TB_SIDE)) | (c.side ? uint32_t(GAME_TB_SIDE) : 0u);
        CAMERA_cues[9] = 1;
        BATTER_Command(5);
        // He heads for the point (the walk's own travel may stop him short of it).
        const int32_t *t = batter().runTarget, *box = BATTER_BoxPoint();
        EXPECT_LT(std::hypot(t[0] - c.x, t[2] - c.z), std::hypot(box[0] - c.x, box[2] - c.z))
            << c.derby << c.side << c.other;
        EXPECT_EQ(batter().anim.nextSequence, c.sequence);
        EXPECT_EQ((batter().teamBits >> 23) & 3, 2u);
        EXPECT_EQ(GAME_state[BATTER_PHASEBYTE], 2);
        EXPECT_EQ(CAMERA_cues[9], 0);
    }
    GAME_state[GAME_DERBY] = 0;
}

TEST_F(BatterActionTest, ResetPitcherPutsHimOnTheRubber) {
    GAME_Actor &p = GAME_actors[GAME_block.pitcher];
    p.position[0] = 5;
    p.swingFlags = ATBAT_PHASE_SET;
    ATBAT_ResetPitcher(&p);
    EXPECT_EQ(p.position[0], -672);
    EXPECT_EQ(p.position[2], 672);
    EXPECT_EQ(p.swingFlags, ATBAT_PHASE_IDLE);
}

} // namespace
