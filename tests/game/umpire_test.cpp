// The umpires' signs, the action-end callbacks, the catcher on a pitch-out, a stranded runner
// and the pitcher's outs.
#include "runfixture.h"

#include "action.h"
#include "atbat.h"
#include "ball.h"
#include "playstate.h"
#include "stats.h"

#include <algorithm>
#include <string>

using namespace runtest;

namespace {

int outcaptions() {
    return int(std::count_if(HUD_journal.begin(), HUD_journal.end(), [](const std::string &l) {
        return l.find("Show 13 0 \"Out\"") == 0;
    }));
}

class Umpires : public RunField {
  protected:
    void SetUp() override {
        RunField::SetUp();
        UMPIRE_Reset();
        HUD_journal.clear();
    }
    // The ball held at a point by the shortstop (no look-ahead).
    void ballat(int32_t x, int32_t z) {
        const int32_t at[3] = {x, 0, z};
        place(GAME_actors[4], at);
        give(4);
        BALL_state.position[0] = x;
        BALL_state.position[2] = z;
    }
};

} // namespace

TEST_F(Umpires, ResetPutsThemOnTheirPointsFacingTheRubber) {
    for (int i = 0; i < GAME_UMPIRES; i++) {
        EXPECT_EQ(GAME_umpires[i].position[0], FIELDER_fieldPoints[FIELDER_PT_UMPIRE + i][0]);
        EXPECT_EQ(GAME_umpires[i].anim.sequence, UMPIRE_SEQ_STANCE);
        EXPECT_EQ(GAME_umpires[i].moving, 1);
    }
    UMPIRE_Crouch();
    EXPECT_EQ(GAME_umpires[0].anim.sequence, UMPIRE_SEQ_CROUCH);
    EXPECT_TRUE(GAME_umpires[0].flags & UMPIRE_CROUCHED);
    UMPIRE_Rise();
    EXPECT_EQ(GAME_umpires[0].anim.sequence, UMPIRE_SEQ_RISE);
    EXPECT_FALSE(GAME_umpires[0].flags & UMPIRE_CROUCHED);
}

TEST_F(Umpires, SignsByDistanceOfTheBall) {
    const int32_t *third = RUNNER_BasePoint(3);
    const struct {
        const char *what;
        int base, safe;
        int32_t dx; // the ball's distance from the base point along x
        int umpire, sequence;
        int32_t vx = 0, ticks = 0; // a loose ball: x speed (units a tick) and ticks to go
    } cases[] = {
        {"out at third, ball there", 3, 0, 0, 3, UMPIRE_SEQ_OUT},
        {"safe at third, ball on the bag", 3, 1, 10, 3, UMPIRE_SEQ_EMPHATICSAFE},
        {"safe at third, ball near", 3, 1, 200, 3, UMPIRE_SEQ_SAFE},
        {"safe at third, ball far away", 3, 1, 400, 3, UMPIRE_SEQ_STANCE},
        {"out at home as base 4: the plate umpire", 4, 0, 0, 0, UMPIRE_SEQ_OUT},
        {"base 0 is refused", 0, 0, 0, 0, UMPIRE_SEQ_STANCE},
        // A loose ball is judged where it will be: t ticks on, t at most 60.
        {"throw 400 away arriving on the bag", 3, 1, 400, 3, UMPIRE_SEQ_EMPHATICSAFE, -10, 40},
        {"throw 400 away arriving 20 short", 3, 1, 400, 3, UMPIRE_SEQ_SAFE, -10, 38},
        {"throw 700 away, arrival past 60 ticks", 3, 0, 700, 3, UMPIRE_SEQ_STANCE, -10, 70},
        {"ball 200 away rolling off", 3, 0, 200, 3, UMPIRE_SEQ_OUT, 10, 60},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const int32_t *p = RUNNER_BasePoint(c.base == 4 ? 0 : c.base);
        ballat(p[0] + c.dx, p[2]);
        if (c.ticks) {
            GAME_block.ballHolder = GAME_NONE;
            BALL_state.velocity[0] = c.vx * 65536;
            BALL_state.velocity[2] = 0;
            BALL_state.ticksToGo = c.ticks;
        }
        PBP_journal.lastSituation = -1;
        UMPIRE_Call(&GAME_actors[13], c.base, c.safe);
        EXPECT_EQ(GAME_umpires[c.umpire].anim.sequence, c.sequence);
        // A safe call at bases 1..3 is announced whatever the distance.
        EXPECT_EQ(PBP_journal.lastSituation, c.safe && c.base >= 1 && c.base <= 3 ? 9 : -1);
    }
    (void)third;
}

TEST_F(Umpires, NoSignsAfterTheThirdOutAndOneOutCaptionPerRunner) {
    GAME_state[GAME_OUTS] = 3;
    ballat(RUNNER_BasePoint(2)[0], RUNNER_BasePoint(2)[2]);
    UMPIRE_Call(&GAME_actors[12], 2, 0);
    EXPECT_EQ(GAME_umpires[2].anim.sequence, UMPIRE_SEQ_STANCE);

    SetUp();
    GAME_state[GAME_HEADLESS] = 0;
    setbases(2);
    ballat(RUNNER_BasePoint(2)[0], RUNNER_BasePoint(2)[2]);
    RUNNER_Out(runner(2)); // the out sign and the tag both report him
    UMPIRE_ShowOut(runner(2));
    UMPIRE_OutEvent(&GAME_umpires[2].anim);
    EXPECT_LE(outcaptions(), 1);
    // A runner out away from any sign gets the caption once.
    GAME_block.ballHolder = GAME_NONE;
    BALL_state.position[0] = -4000;
    setbases(1);
    GAME_Actor *r = runner(1);
    const int before = outcaptions();
    UMPIRE_ShowOut(r);
    UMPIRE_ShowOut(r);
    EXPECT_EQ(outcaptions() - before, 1);
}

// ---------------------------------------------------------------------------------------
// Callbacks

TEST_F(RunField, CallbackOnAnEndedSequenceRunsAtOnce) {
    setbases(0);
    GAME_Actor *b = batter();
    b->anim.flags |= ANIM_ENDED;
    ACTION_SetCallback(b, ACTION_WalkToFirst, 0);
    EXPECT_EQ(b->targetBase, 1); // he is already walking
    EXPECT_EQ(b->anim.callback, 0u);
    // Not ended: stored as the registered id.
    SetUp();
    setbases(0);
    ANIM_StartSequence(&batter()->anim, 20, 0, 0);
    ACTION_SetCallback(batter(), ACTION_WalkToFirst, 0);
    EXPECT_EQ(int(batter()->anim.callback), ACTION_CallbackId(ACTION_WalkToFirst));
    EXPECT_EQ(batter()->targetBase, 0);
}

TEST_F(RunField, CallbackIdsFollowOneFixedOrder) {
    const int first = ACTION_CallbackId(ACTION_GoToDugout);
    EXPECT_GT(first, 0);
    EXPECT_EQ(ACTION_CallbackId(ACTION_BatterOutDone), first + 1);
    EXPECT_EQ(ACTION_CallbackId(ACTION_PitchReleaseEvent), first + 16);
    EXPECT_EQ(ANIM_CallbackOf(uint32_t(first + 5)), ACTION_ThrowRelease);
    EXPECT_EQ(ANIM_link.pitchRelease, ACTION_PitchReleaseEvent);
}

TEST_F(RunField, LongHitMakesTheBatterWatchFirst) {
    const struct {
        int feet;
        bool watches;
    } cases[] = {{420, false}, {430, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feet);
        SetUp();
        setbases(0);
        GAME_state[186] = 1;
        const int32_t *home = RUNNER_BasePoint(0);
        BALL_state.targetPoint[0] = home[0] - c.feet * 16;
        BALL_state.targetPoint[2] = home[2];
        ACTION_BatterAfterContact(&batter()->anim);
        EXPECT_EQ(batter()->anim.sequence,
                  c.watches ? int(ACTION_SEQ_WATCH1) : int(ACTION_runStart[1][1]));
        EXPECT_EQ(batter()->swingFlags == 0x40000, c.watches);
        EXPECT_EQ(batter()->targetBase, 0); // he runs when the motion ends
        ticks(70);
        EXPECT_EQ(batter()->targetBase, 1);
    }
}

TEST_F(RunField, ThrowReleaseWithoutAReceiverKeepsTheBall) {
    GAME_Actor &ss = GAME_actors[4];
    give(4);
    GAME_thrower = 4;
    GAME_block.ballReceiver = GAME_NONE;
    ACTION_ThrowRelease(&ss.anim);
    EXPECT_EQ(GAME_block.ballHolder, 4);
    EXPECT_FALSE(BALL_state.inFlight);
    EXPECT_EQ(GAME_thrower, GAME_NONE);
    // With a receiver the ball leaves his hand.
    GAME_thrower = 4;
    GAME_block.ballReceiver = 2;
    BALL_state.queuedSpeed = 25;
    ACTION_ThrowRelease(&ss.anim);
    EXPECT_TRUE(BALL_state.inFlight);
}

// After the pitch, each runner is watched by the umpire of the base he heads for.
TEST_F(Umpires, TheUmpireOfTheBaseWatchesTheRunnerGoingThere) {
    setbases(1 | 4); // runners on first and third
    RUNNER_Advance(runner(1), 1, 2, 1); // a steal of second
    GAME_StateAfterPitch();
    EXPECT_EQ(GAME_umpires[2].anim.lookKind, 14);
    EXPECT_TRUE(GAME_umpires[2].anim.lookFlags);
    EXPECT_EQ(GAME_umpires[3].anim.lookKind, 15); // the man on third stays there
    EXPECT_NE(GAME_umpires[1].anim.lookKind, 13); // nobody heads for first
    EXPECT_NE(GAME_umpires[0].anim.lookKind, 16); // nor home
}

// A pitch-out takes the catcher out of his crouch: he stands once his motion ends.
TEST_F(RunField, APitchOutStandsTheCatcherUpAfterHisMotion) {
    setbases(1);
    GAME_Actor &c = GAME_actors[0];
    ANIM_StartSequence(&c.anim, 98, 1024, 0);
    c.anim.flags &= ~ANIM_ENDED;
    GAME_state[GAME_PITCHKIND] = ATBAT_PITCHOUT;
    GAME_ReleasePitch();
    EXPECT_EQ(ANIM_CallbackOf(c.anim.callback), ACTION_CatcherStand);
    EXPECT_EQ(GAME_block.ballReceiver, 0);
    // Any other pitch leaves him be.
    SetUp();
    setbases(1);
    ANIM_StartSequence(&GAME_actors[0].anim, 98, 1024, 0);
    GAME_state[GAME_PITCHKIND] = 0;
    GAME_ReleasePitch();
    EXPECT_EQ(GAME_actors[0].anim.callback, 0u);
}

// A runner left standing short of the base he is bound for, nothing moving him, is sent on
// to it while the fielders play: otherwise the play never settles.
TEST_F(RunField, ARunnerStrandedShortOfHisBaseGoesOnToIt) {
    setbases(4); // a runner bound for third
    GAME_Actor *r = runner(3);
    const int32_t shortof[3] = {RUNNER_BasePoint(3)[0] + 300, 0, RUNNER_BasePoint(3)[2]};
    place(*r, shortof);
    r->actionWord = 0;
    GAME_playState = 24;
    GAME_StateFielding();
    EXPECT_NE(r->actionWord, 0); // running again
    EXPECT_EQ(r->targetBase, 3);
    ticks(200);
    EXPECT_TRUE(RUNNER_NearBase(r->position, 3));
}

// The pitcher is credited with the outs made on the play, not with every runner who is out:
// a runner caught stealing earlier in the at-bat keeps his place among the runners.
TEST_F(RunField, ThePitcherGetsThePlaysOutsOnly) {
    setbases(1);
    runner(1)->playFlags |= RUNNER_PF_OUT; // out on an earlier pitch of this at-bat
    GAME_state[263] = 0;                   // nobody out on this one (a ball)
    auto outs = [] {
        return STATS_GetPlayerStat(0, 1, STATS_THISGAME, 54, STATS_FIRSTPITCHING);
    };
    const int before = outs();
    GAME_StateRecordPlay();
    EXPECT_EQ(outs(), before);
    GAME_state[263] = 2; // a double play
    GAME_StateRecordPlay();
    EXPECT_EQ(outs(), before + 2);
}
