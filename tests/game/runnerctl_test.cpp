// The runner control: repeat counts, the passing rule, tagging up and the human commands.
#include "runfixture.h"

#include "ball.h"
#include "batter.h"
#include "control.h"

using namespace runtest;

namespace {

// A runner from first running for second, halfway there.
GAME_Actor *runningtosecond(RunField &) {
    GAME_Actor *r = RUNNER_Slot(1);
    RUNNER_Advance(r, 1, 2, 1);
    return r;
}

} // namespace

TEST_F(RunField, DecisionNeedsItsRepeatCount) {
    setbases(1);
    GAME_Actor *r = runningtosecond(*this);
    ASSERT_NE(r->actionWord, 0);
    // A stop with a required count of 3 is applied on the fourth tick in a row.
    for (int tick = 1; tick <= 4; tick++) {
        RUNNER_Decide(1, 1, 1, 3);
        RUNNER_ApplyDecisions();
        EXPECT_EQ(r->actionWord == 0, tick == 4) << tick;
    }
    // Alternating with another code it never is.
    SetUp();
    setbases(1);
    r = runningtosecond(*this);
    for (int tick = 1; tick <= 12; tick++) {
        RUNNER_Decide(1, tick % 2 ? 1 : 6, 1, 3);
        RUNNER_ApplyDecisions();
        ASSERT_NE(r->actionWord, 0) << tick;
    }
    // A required count of 0 applies at once.
    RUNNER_Decide(1, 1, 1, 0);
    RUNNER_ApplyDecisions();
    EXPECT_EQ(r->actionWord, 0);
}

TEST_F(RunField, PassingTheRunnerAheadIsHeldOrCalledOut) {
    for (bool human : {false, true}) {
        SCOPED_TRACE(human);
        SetUp();
        setbases(3);
        GAME_Actor *lead = runner(2), *trail = runner(1);
        // The trailing runner (from first) has run past the lead runner between second and third.
        const int32_t leadAt[3] = {-1435, 0, 900}, trailAt[3] = {-1435, 0, 700};
        place(*lead, leadAt);
        place(*trail, trailAt);
        trail->base = 2;
        trail->targetBase = 3;
        trail->actionWord = 20;
        lead->targetBase = 3;
        lead->actionWord = 20;
        if (human) trail->controller = 0;
        ASSERT_GT(RUNNER_PathProgress(trail), RUNNER_PathProgress(lead));
        RUNNER_PassingRule();
        if (human) {
            EXPECT_TRUE(trail->playFlags & RUNNER_PF_OUT);
        } else {
            EXPECT_FALSE(trail->playFlags & RUNNER_PF_OUT);
            EXPECT_EQ(trail->position[2], lead->position[2]);
            EXPECT_EQ(trail->actionWord, 21);
        }
    }
}

TEST_F(RunField, RunnerOnThirdTagsUpOnACatchableFly) {
    setbases(5); // first and third
    RUNNER_SetForces();
    GAME_state[216] = 1; // a catchable fly is up
    BALL_state.inFlight = 1;
    BALL_state.flightKind = BALL_BATTED;
    BALL_state.ticksToGo = 90;
    GAME_playState = 17;
    for (int tick = 0; tick < 5; tick++) RUNNER_Control();
    EXPECT_EQ(RUNNER_work.slot[3].code, 3);
    EXPECT_NE(RUNNER_work.slot[3].code, 2);
    // The forced runner on first does not simply run: his force is ignored while the fly
    // may be caught.
    EXPECT_NE(RUNNER_work.slot[1].code, 4);
}

TEST_F(RunField, RunnerOffHisBaseGoesBackAfterTheCatch) {
    // Runners on first and second with none or one out; the man from second has run two
    // thirds of the way to third, where nobody stands, when the fly is caught.
    for (int outs : {0, 1}) {
        SCOPED_TRACE(outs);
        SetUp();
        setbases(3);
        RUNNER_SetForces();
        GAME_Actor *r = runner(2);
        RUNNER_Advance(r, 2, 3, 1);
        const int32_t between[3] = {-1440, 0, 480};
        place(*r, between);
        GAME_state[GAME_OUTS] = uint8_t(outs);
        RUNNER_Out(batter()); // the catch
        RUNNER_TagUpAll();
        ASSERT_TRUE(r->teamBits & GAME_TB_FORCED);
        GAME_state[GAME_RUNPHASE] = 3;
        GAME_playState = 24;
        give(8); // the right fielder holds the ball, far from both bases
        for (int tick = 0; tick < 8; tick++) RUNNER_Control();
        // He owes second: he runs back to it, never on to third.
        EXPECT_EQ(RUNNER_work.slot[2].code, 3);
        EXPECT_EQ(r->targetBase, 2);
    }
}

TEST_F(RunField, ForcedRunnerKeepsRunningOnAGroundBall) {
    setbases(1);
    RUNNER_SetForces();
    GAME_state[GAME_HITKIND] = 3;
    GAME_playState = 24;
    give(4);
    RUNNER_Control();
    EXPECT_EQ(RUNNER_work.slot[1].code, 4);
}

TEST_F(RunField, LeadDecisionTakesStepsOffTheBase) {
    setbases(1);
    GAME_state[GAME_RUNPHASE] = 0;
    GAME_playState = 10;
    give(1); // the pitcher holds the ball: a long time for the ball to reach first
    GAME_Actor &p = GAME_actors[1];
    place(p, FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]);
    RUNNER_Control();
    GAME_Actor *r = runner(1);
    EXPECT_EQ((r->teamBits & RUNNER_TB_LEADSTEPS) >> RUNNER_TB_LEADSHIFT, 1u);
    EXPECT_EQ(r->runTarget[0], FIELDER_fieldPoints[FIELDER_PT_LEADOFF][0]);
}

// Each step of a lead is a side step taken facing the infield, as on the base: it carries the
// runner along the baseline toward the next base. Facing the lead-off point instead, the
// side step took the runner off second into the outfield.
TEST_F(RunField, LeadStepsFaceTheInfield) {
    const int facing[4] = {0, 512, 768, 0};
    for (int base = 1; base <= 3; base++) {
        SCOPED_TRACE(base);
        SetUp();
        setbases(1 << (base - 1));
        GAME_state[GAME_RUNPHASE] = 0;
        GAME_Actor *r = runner(base);
        RUNNER_LeadStep(r); // the first lead: to the lead-off point
        ticks(40);
        ASSERT_EQ(r->actionWord, 0);
        r->anim.flags &= ~ANIM_LOCKED;
        RUNNER_LeadStep(r); // a shuffle
        EXPECT_EQ((r->teamBits & RUNNER_TB_LEADSTEPS) >> RUNNER_TB_LEADSHIFT, 2u);
        EXPECT_EQ(r->anim.facing, facing[base]);
    }
}

TEST_F(RunField, HumanAdvanceAndReturnCommands) {
    setbases(1);
    GAME_state[GAME_CONTROLLERSIDES] = 1; // controller 0 plays the side at bat
    CONTROLLER_slots[0].mode = 0;
    CONTROLLER_slots[0].actor = GAME_NONE;
    for (int n = 1; n < GAME_CONTROLLERS; n++) GAME_state[GAME_CONTROLLERSIDES + n] = 2;
    runner(1)->controller = 0;
    GAME_state[GAME_RUNPHASE] = 3;
    GAME_playState = 24;
    give(8);
    // Advance: the pad names second and the advance button is pressed.
    CONTROLLER_slots[0].heldButtons =
        uint16_t(CONTROLLER_UP | CONTROL_RecordConfig(&CONTROLLER_slots[0])[27]);
    CONTROLLER_slots[0].newButtons = CONTROLLER_slots[0].heldButtons;
    bool advanced = false;
    for (int tick = 0; tick < 3 && !advanced; tick++) {
        RUNNER_Control();
        advanced = runner(1)->targetBase == 2;
    }
    EXPECT_TRUE(advanced);
    ticks(30);
    // Return: the pad names first and the return button is pressed.
    CONTROLLER_slots[0].heldButtons =
        uint16_t(CONTROLLER_RIGHT | CONTROL_RecordConfig(&CONTROLLER_slots[0])[28]);
    CONTROLLER_slots[0].newButtons = CONTROLLER_slots[0].heldButtons;
    for (int tick = 0; tick < 3; tick++) RUNNER_Control();
    ticks(10);
    EXPECT_EQ(runner(1)->targetBase, 1);
}

// A foul takes back whatever was run on the pitch: the man from second who reached third
// goes back to second, the man from first to first, and the batter who ran for first to his
// box, not onto the plate in the next pitch's path. Without the foul the runner who reached
// third keeps it.
TEST_F(RunField, AFoulSendsEveryoneBackToTheBasesHeldAtThePitch) {
    for (bool foul : {true, false}) {
        SCOPED_TRACE(foul);
        SetUp();
        setbases(3); // first and second
        GAME_Actor *fromsecond = runner(2), *fromfirst = runner(1), *b = batter();
        place(*fromsecond, RUNNER_BasePoint(3));
        fromsecond->base = fromsecond->targetBase = 3;
        place(*fromfirst, RUNNER_BasePoint(2));
        fromfirst->base = fromfirst->targetBase = 2;
        place(*b, RUNNER_BasePoint(1));
        b->base = b->targetBase = 1;
        GAME_state[212] = foul ? 1 : 0;
        int back = 0;
        for (int tick = 0; tick < 1500 && !back; tick++) {
            back = RUNNER_ReturnAfterPlay();
            ticks(1);
        }
        ASSERT_TRUE(back);
        if (!foul) {
            EXPECT_EQ(fromsecond->base, 3);
            continue;
        }
        EXPECT_EQ(fromsecond->base, 2);
        EXPECT_TRUE(RUNNER_NearBase(fromsecond->position, 2));
        EXPECT_EQ(fromfirst->base, 1);
        EXPECT_TRUE(RUNNER_NearBase(fromfirst->position, 1));
        EXPECT_EQ(b->base, 0);
        const int32_t *box = BATTER_BoxPoint();
        EXPECT_LE(std::abs(b->position[0] - box[0]) + std::abs(b->position[2] - box[2]), 8);
        EXPECT_FALSE(RUNNER_NearBase(b->position, 0));
    }
}

// A batter still in his box when his ball went foul (his run to first, given at contact, never
// started) is a batter again: kept, the run made him a batter-runner on the next pitch taken
// with runners going, whom the fielders held the ball at first for while he never ran.
TEST_F(RunField, AFoulLeavesTheBatterWhoNeverRanAtBat) {
    setbases(3); // first and second
    GAME_Actor *b = batter();
    place(*b, BATTER_BoxPoint());
    b->targetBase = 1; // set at contact
    GAME_state[212] = 1;
    EXPECT_TRUE(RUNNER_ReturnAfterPlay());
    EXPECT_EQ(b->base, 0);
    EXPECT_EQ(b->targetBase, 0);
    EXPECT_EQ(b->actionWord, 0);
    // The next pitch is a ball and the runners go: he stays at the plate.
    GAME_state[212] = 0;
    GAME_state[GAME_RUNPHASE] = 3;
    GAME_playState = 15;
    for (int tick = 0; tick < 5; tick++) RUNNER_Control();
    EXPECT_EQ(b->targetBase, 0);
    EXPECT_EQ(b->actionWord, 0);
}

// The batter's decision of the last play (his run to first) is not applied once the next
// pitch is being readied: he stays at the plate.
TEST_F(RunField, TheBattersRunToFirstDoesNotOutliveItsPlay) {
    setbases(1);
    RUNNER_Decide(0, 4, 1, 0);
    GAME_state[GAME_RUNPHASE] = 0;
    GAME_playState = 10;
    give(1);
    for (int tick = 0; tick < 5; tick++) RUNNER_Control();
    EXPECT_EQ(batter()->targetBase, 0);
    EXPECT_EQ(batter()->actionWord, 0);
}

// A runner who has come home is given nothing more to do: a decision left from his run sent
// him to home again every tick, so he never stood still and the play never ended. One who
// reached home while he was to go back and tag up still owes third: his base steps back,
// and the ball held at third doubles him off.
TEST_F(RunField, NothingMoreForARunnerAtHome) {
    for (const bool tagup : {false, true}) {
        SetUp();
        setbases(4);
        GAME_state[GAME_OUTS] = 1;
        GAME_Actor *r = RUNNER_Slot(3);
        ASSERT_NE(r, nullptr);
        const int32_t halfway[3] = {-700, 0, 0};
        place(*r, halfway);
        if (tagup) RUNNER_TagUpAll(); // the catch, made while he ran home
        place(*r, RUNNER_BasePoint(4));
        r->base = r->targetBase = 4;
        r->actionWord = 0;
        GAME_playState = 24;
        GAME_Actor &third = GAME_actors[5];
        place(third, RUNNER_BasePoint(3));
        give(5);
        RUNNER_Decide(3, 4, 1, 0); // the run home, kept running
        for (int tick = 0; tick < 5; tick++) {
            RUNNER_Control();
            RUNNER_ForceAtBase();
            ticks(1);
        }
        EXPECT_EQ(bool(r->playFlags & RUNNER_PF_OUT), tagup) << "tag-up " << tagup;
        EXPECT_EQ(GAME_state[GAME_OUTS], tagup ? 2 : 1);
        if (!tagup) {
            EXPECT_EQ(r->base, 4);
            EXPECT_EQ(r->actionWord, 0);
            EXPECT_EQ(RUNNER_work.slot[3].code, 0);
        }
    }
}

// A runner who owed second when the fly was caught but ran on and stands on third is doubled
// off at second: his base steps back, so the ball held on second puts him out. Held on third,
// he was safe there, the fielder never threw, and the play never ended.
TEST_F(RunField, ARunnerWhoRanOnAfterTheCatchIsDoubledOffHisBase) {
    setbases(2);
    GAME_state[GAME_OUTS] = 1;
    GAME_Actor *r = RUNNER_Slot(2);
    ASSERT_NE(r, nullptr);
    const int32_t between[3] = {-1440, 0, 480};
    place(*r, between);
    RUNNER_TagUpAll(); // the catch, made while he ran to third
    ASSERT_TRUE(r->teamBits & RUNNER_TB_TAGUP);
    place(*r, RUNNER_BasePoint(3));
    r->base = r->targetBase = 3;
    r->actionWord = 0;
    GAME_playState = 24;
    GAME_Actor &second = GAME_actors[3];
    place(second, RUNNER_BasePoint(2));
    give(3);
    for (int tick = 0; tick < 5; tick++) {
        RUNNER_Control();
        RUNNER_ForceAtBase();
        ticks(1);
    }
    EXPECT_TRUE(r->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(GAME_state[GAME_OUTS], 2);
}

// The batter-runner a few steps short of first judges second there: with the ball far from
// second he takes the turn (first is his, his force is over) and runs on; with the ball
// close, a fly that may still be caught, or the ball in a fielder's hand he runs to first.
TEST_F(RunField, BatterRunnerTakesTheTurnAtFirstWhileTheBallIsLoose) {
    struct Case {
        int ticksToGo;
        bool catchable, held, turns;
    };
    const Case cases[] = {
        {600, false, false, true},
        {5, false, false, false},
        {600, true, false, false},
        {600, false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticksToGo << " fly " << c.catchable << " held "
                                        << c.held);
        SetUp();
        setbases(0);
        RUNNER_SetForces();
        GAME_Actor *b = batter();
        RUNNER_Advance(b, 0, 1, 2);
        ASSERT_NE(b->actionWord, 0);
        const int32_t *first = RUNNER_BasePoint(1);
        const int32_t short20[3] = {first[0], 0, first[2] - 20};
        place(*b, short20);
        GAME_playState = 24;
        // A throw in flight to the centre fielder, deep in his place.
        GAME_block.ballReceiver = 7;
        BALL_state.inFlight = 1;
        BALL_state.ticksToGo = c.ticksToGo;
        GAME_state[216] = c.catchable ? 1 : 0;
        if (c.held) give(7);
        RUNNER_Control();
        if (c.turns) {
            EXPECT_EQ(b->base, 1);
            EXPECT_EQ(b->targetBase, 2);
            EXPECT_FALSE(b->teamBits & GAME_TB_FORCED);
            EXPECT_NE(b->actionWord, 0);
        } else {
            EXPECT_EQ(b->base, 0);
            EXPECT_EQ(b->targetBase, 1);
        }
    }
}

// The batter-runner who took the turn at first judges third a few steps short of second, with
// the ball far off in the outfield: there he takes the turn (second is his) and runs on. A
// runner from first at the same spot, or the batter-runner still well short of second, runs
// on to second and judges third only at the bag.
TEST_F(RunField, BatterRunnerJudgesThirdShortOfSecond) {
    struct Case {
        int slot, short_; // short_: units short of second along each axis
        bool turns;
    };
    const Case cases[] = {
        {0, 150, true},
        {0, 20, true},
        {1, 150, false},
        {0, 400, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << " short " << c.short_);
        SetUp();
        setbases(c.slot == 0 ? 0 : 1);
        GAME_Actor *r = c.slot == 0 ? batter() : runner(1);
        RUNNER_Advance(r, 1, 2, 1);
        ASSERT_NE(r->actionWord, 0);
        const int32_t *first = RUNNER_BasePoint(1), *second = RUNNER_BasePoint(2);
        auto toward = [&](int axis) {
            const int32_t d = first[axis] - second[axis];
            return second[axis] + (d > 0 ? c.short_ : d < 0 ? -c.short_ : 0);
        };
        const int32_t at[3] = {toward(0), 0, toward(2)};
        place(*r, at);
        GAME_playState = 24;
        // A throw in flight to the centre fielder, deep in his place.
        GAME_block.ballReceiver = 7;
        BALL_state.inFlight = 1;
        BALL_state.ticksToGo = 600;
        GAME_state[216] = 0;
        GAME_state[GAME_RUNPHASE] = 3;
        RUNNER_Control();
        if (c.turns) {
            EXPECT_EQ(r->base, 2);
            EXPECT_EQ(r->targetBase, 3);
            EXPECT_NE(r->actionWord, 0);
        } else {
            EXPECT_EQ(r->base, 1);
            EXPECT_EQ(r->targetBase, 2);
        }
    }
}

// A runner from second reaching third on a ball hit to the outfield judges home at the bag:
// with the throw far off he takes the turn (third is his) and runs on; with the ball about to
// be in the catcher's mitt at home, or a fly that may still be caught, he runs to third.
TEST_F(RunField, RunnerFromSecondTakesTheTurnAtThirdWhenTheThrowCannotBeatHim) {
    struct Case {
        int receiver, ticksToGo;
        bool catchable, turns;
    };
    const Case cases[] = {
        {7, 600, false, true},
        {0, 5, false, false},
        {7, 600, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.receiver << " " << c.ticksToGo << " fly " << c.catchable);
        SetUp();
        setbases(2);
        GAME_Actor *r = runner(2);
        RUNNER_Advance(r, 2, 3, 1);
        ASSERT_NE(r->actionWord, 0);
        const int32_t *third = RUNNER_BasePoint(3);
        const int32_t almost[3] = {third[0], 0, third[2] + 24};
        place(*r, almost);
        GAME_playState = 24;
        // The ball on its way to the centre fielder deep in his place, or to the catcher
        // standing on the plate.
        if (c.receiver == 0) place(GAME_actors[0], RUNNER_BasePoint(0));
        GAME_block.ballReceiver = c.receiver;
        BALL_state.inFlight = 1;
        BALL_state.ticksToGo = c.ticksToGo;
        GAME_state[216] = c.catchable ? 1 : 0;
        RUNNER_Control();
        if (c.turns) {
            EXPECT_EQ(r->base, 3);
            EXPECT_EQ(r->targetBase, 4);
            EXPECT_NE(r->actionWord, 0);
        } else {
            EXPECT_EQ(r->base, 2);
            EXPECT_EQ(r->targetBase, 3);
        }
    }
}

// A computer runner sent at the delivery breaks with the pitcher's first move: he is on his
// way to second within the ticks the delivery takes to come to its release (about 24),
// whatever his draws; a runner with no order stays.
TEST_F(RunField, RunnerSentAtTheDeliveryBreaksBeforeThePitchIsReleased) {
    for (const bool sent : {true, false}) {
        for (int seed = 1; seed <= 8; seed++) {
            SCOPED_TRACE(testing::Message() << "sent " << sent << " seed " << seed);
            SetUp();
            setbases(1);
            GAME_randomState[0] = uint32_t(seed * 7919);
            GAME_state[GAME_RUNPHASE] = 1;
            GAME_playState = 12;
            give(1);
            GAME_Actor *r = runner(1);
            if (sent) RUNNER_SetGoFlags(2);
            RUNNER_DeliveryGo();
            for (int t = 0; t < 22; t++) {
                RUNNER_Control();
                ticks(1);
            }
            if (sent) {
                EXPECT_EQ(r->targetBase, 2);
                EXPECT_NE(r->actionWord, 0);
            } else {
                EXPECT_EQ(r->targetBase, 1);
                EXPECT_EQ(r->actionWord, 0);
            }
        }
    }
}

// Two outs, the runner on second sent with the pitch; the ball stays with the catcher and
// the man on third keeps his base. The man from second, running for third, goes back to
// second: run on, the two would end the play on one base. With third empty he keeps going.
TEST_F(RunField, RunnerSentWithThePitchDoesNotRunOntoTheBaseTheManAheadWentBackTo) {
    for (const bool heldAtThird : {true, false}) {
        SCOPED_TRACE(heldAtThird ? "third held" : "third empty");
        SetUp();
        setbases(2);
        GAME_state[GAME_OUTS] = 2;
        GAME_Actor *r = runner(2);
        RUNNER_SetGoFlags(3);
        if (heldAtThird) { // back on third and kept there by the player who runs him
            GAME_Actor &t = GAME_actors[13];
            t.base = t.targetBase = t.previousTarget = 3;
            t.controller = 0;
            t.teamBits |= GAME_TB_ONFIELD;
            place(t, RUNNER_BasePoint(3));
            GAME_block.runners[3] = 13;
        }
        RUNNER_Advance(r, 2, 3, 1);
        const int32_t between[3] = {-1440, 0, 720};
        place(*r, between);
        GAME_state[GAME_RUNPHASE] = 3;
        GAME_playState = 24;
        give(0); // the catcher
        for (int tick = 0; tick < 8; tick++) RUNNER_Control();
        EXPECT_EQ(r->targetBase, heldAtThird ? 2 : 3);
        EXPECT_EQ(RUNNER_work.slot[2].code == 3, heldAtThird);
    }
}
