// Motion playback: starts, chains, the clock with its callbacks, the stepper (the shorter
// way round, tags, absolute roots) and root travel.
#include "animfixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace animtest;

namespace {

int ticks = 1;
int cues = 0;
int lastcuetag = 0;
int replaying = 0;
int wall = 0;
int heads = 0;
uint16_t events = 0;

class AnimPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        ticks = 1;
        cues = lastcuetag = replaying = wall = heads = 0;
        events = 0;
        ANIM_link = ANIM_GameLink{};
        ANIM_link.ticksPending = [] { return ticks; };
        ANIM_link.crowdCue = [](int, int32_t tag, int) {
            cues++;
            lastcuetag = tag;
        };
        ANIM_link.replayPlaying = [] { return replaying; };
        ANIM_link.segmentHitsWall = [](const int32_t *, const int32_t *) { return wall; };
        ANIM_link.aimHead = [](ANIM_Part *) { heads++; };
        ANIM_link.eventField = [](int) { return &events; };
    }
    void TearDown() override {
        ANIM_FreeMotionBank();
        ANIM_link = ANIM_GameLink{};
    }
    void load() { ASSERT_TRUE(loadmain(dir, bank)); }
    // Steps one tick at a time to a frame.
    void stepto(ANIM_Part *p, int frame) {
        while (p->frame < frame) ANIM_AdvanceFrame(p, ANIM_ActorPosition(p));
    }
    int16_t angle(ANIM_Part *p, int joint, int axis) {
        return ANIM_JointAngles(p)[4 * joint + axis];
    }
    qvtest::TempDir dir;
    MainBank bank;
};

// From angle a (a keyframe of one tick) to angle b over 8 ticks: the pose at frame 4.
TEST_F(AnimPlay, AnglesStepTheShorterWayRound) {
    struct Case {
        int from, to, at1, at4;
    };
    const Case cases[] = {
        {4000, -4000, 4024, 4096},   // forward through 4096: 192 apart, not 8000
        {-4000, 4000, -4024, -4096}, // and back the other way
        {0, 100, 12, 48},            // 100 >> 3 = 12 a tick
        {100, 0, 88, 52},            // backward steps shift their size: -(100 >> 3)
        {-2048, 2048, -1536, 0},     // a tie goes forward when the new angle is larger
        {2048, -2048, 1536, 0},      // and backward otherwise
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        Seq &s = bank.seq(static_cast<int>(10 + i));
        s.keys = {Key::make(20, 0).angle(5, 1, c.from),
                  Key::make(20, 3).angle(5, 1, c.to - c.from)};
    }
    load();
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        ANIM_Part *p = player();
        ANIM_StartSequence(p, static_cast<int>(10 + i), 0, 0);
        stepto(p, 1);
        EXPECT_EQ(angle(p, 5, 1), c.at1) << c.from << " to " << c.to;
        stepto(p, 4);
        EXPECT_EQ(angle(p, 5, 1), c.at4) << c.from << " to " << c.to;
        stepto(p, 8);
        EXPECT_EQ(angle(p, 5, 1), c.to) << c.from << " to " << c.to;
    }
}

// A tick's step adds each joint's step to its angle and wraps the sum as a 32-bit sum wraps,
// whatever the angle and the step held (gameplay may write any 16-bit angle, a restored game
// any step), for an even and an odd number of joints alike; the pad beside each joint's
// angles stays as it is.
TEST_F(AnimPlay, AStepWrapsEachAnglesWholeSum) {
    const auto wrapped = [](int32_t sum) {
        const int32_t off = 4095 + (sum < 0);
        return static_cast<int16_t>(((sum + off) & 8191) - off);
    };
    for (const int joints : {20, 19}) {
        Seq &s = bank.seq(40);
        s.joints = static_cast<uint16_t>(joints);
        Key to = Key::make(joints, 3);
        for (int j = 0; j < joints; j++)
            for (int a = 0; a < 3; a++) to.angle(j, a, (j * 3 + a) * 397 % 8000 - 4000);
        s.keys = {Key::make(joints, 0), to};
        load();
        ANIM_Part *p = player();
        ANIM_StartSequence(p, 40, 0, 0);
        stepto(p, 1);
        int16_t *angles = ANIM_JointAngles(p);
        // Angles and steps; the second pair's 16-bit sum overflows onto the other end of the
        // half turn.
        const int16_t held[][2] = {{32767, 4096}, {-32768, -4096}, {32000, 2000}, {-32000, -2000},
                                   {8191, 1},     {-8192, -1},     {4096, 0},     {-4096, 4096},
                                   {4095, 1},     {0, -4096},      {-30000, -4000}};
        std::vector<int16_t> before(angles, angles + 4 * ANIM_MAXJOINTS);
        for (int j = 0; j < joints; j++) {
            for (int a = 0; a < 3; a++) {
                before[size_t(4 * j + a)] = held[(j * 3 + a) % std::size(held)][0];
                p->angleStep[j][a] = held[(j * 3 + a) % std::size(held)][1];
            }
            before[size_t(4 * j + 3)] = static_cast<int16_t>(0x1234 + j);
        }
        std::copy(before.begin(), before.end(), angles);
        stepto(p, 2);
        for (int j = 0; j < joints; j++) {
            for (int a = 0; a < 3; a++)
                EXPECT_EQ(angles[4 * j + a], wrapped(before[size_t(4 * j + a)] + p->angleStep[j][a]))
                    << joints << " joints: " << j << "." << a;
            EXPECT_EQ(angles[4 * j + 3], 0x1234 + j) << joints << " joints: pad " << j;
        }
    }
}

// Sequences are stepped from their keyframes as decoded once a bank load: a pitcher bank read
// into the same block in place of another, or a main bank loaded again, plays its own.
TEST_F(AnimPlay, ABankLoadedAgainPlaysItsOwnKeyframes) {
    const auto pitch = [](int to) {
        Seq s;
        s.keys = {Key::make(20, 0), Key::make(20, 2).angle(3, 0, to)};
        return s;
    };
    load();
    ANIM_Part *p = player();
    for (const int to : {400, -800}) {
        const std::string name = "yp" + std::to_string(to + 1000) + ".mot";
        qvtest::writefile(dir / name, bytestring(pitcherbank({pitch(to)})));
        ASSERT_EQ(ANIM_LoadPitcherBankFile((dir / name).c_str(), to + 1000), 1);
        // The first keyframe's pose is tick 0's; the second's four ticks lead to tick 4.
        ANIM_StartSequence(p, ANIM_PITCHERBIT, 0, 0);
        stepto(p, 2);
        EXPECT_EQ(angle(p, 3, 0), to / 2) << to;
        stepto(p, 4);
        EXPECT_EQ(angle(p, 3, 0), to) << to;
    }
    for (const int to : {600, 200}) {
        bank.seq(30).keys = {Key::make(20, 0), Key::make(20, 1).angle(7, 2, to)};
        load();
        ANIM_StartSequence(p, 30, 0, 0);
        stepto(p, 1);
        EXPECT_EQ(angle(p, 7, 2), to / 2) << to;
        stepto(p, 2);
        EXPECT_EQ(angle(p, 7, 2), to) << to;
    }
}

// The step between two angles at the ends of the range and a turn or more beyond it: both
// are first taken into -4096..4096 (each end staying where it is), then the shorter way
// round is shifted by the exponent.
TEST(AnimAngleStep, WrapsAtTheEndsOfTheRangeAndBeyondATurn) {
    struct Case {
        int32_t from, to;
        int exponent;
        int16_t step;
    };
    const Case cases[] = {
        {4096, -4096, 0, 0},    // the two ends are one angle
        {-4096, 4096, 0, 0},    //
        {0, 4096, 0, 4096},     // half a turn is a tie: forward to the larger
        {0, -4096, 0, -4096},   // and backward to the smaller
        {12288, 0, 1, -2048},   // a turn and a half above comes down to 4096
        {-12288, 0, 1, 2048},   // and from below up to -4096
        {8192, -1, 0, -1},      // a whole turn is no angle
        {-8193, 8191, 2, 0},    // -1 and -1
        {32767, -32768, 0, 1},  // the int16 limits: -1 and 0
        {4097, -4097, 0, -2},   // just past each end: -4095 and 4095
    };
    for (const Case &c : cases)
        EXPECT_EQ(ANIM_AngleStep(c.from, c.to, c.exponent), c.step)
            << c.from << " to " << c.to << " >> " << c.exponent;
}

// Sequence 0's tag at tick 1 (the crowd's swing cue) fires once, reached step by step or
// jumped past in one evaluation; never during a replay.
TEST_F(AnimPlay, ATagFiresOnceAtItsTick) {
    bank.seq(0).keys = {Key::make(20, 0), Key::make(20, 0, true), Key::make(20, 3),
                        Key::make(20, 3)};
    load();
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 0, 0);
    ANIM_UpdateActor(p, where());
    EXPECT_EQ(cues, 0);
    ANIM_AdvanceFrame(p, where());
    ASSERT_EQ(p->frame, 1);
    EXPECT_EQ(cues, 1);
    EXPECT_EQ(lastcuetag, 1);
    stepto(p, 16);
    EXPECT_EQ(cues, 1);
    ANIM_UpdateActor(p, where());
    EXPECT_EQ(cues, 1);

    ANIM_StartSequence(p, 0, 0, 0);
    ANIM_UpdateActor(p, where());
    p->frame = 12; // gameplay sets a frame directly
    ANIM_UpdateActor(p, where());
    EXPECT_EQ(cues, 2);

    replaying = 1;
    ANIM_StartSequence(p, 0, 0, 0);
    stepto(p, 6);
    EXPECT_EQ(cues, 2);
}

// The tag at the end of a keyframe that is being stepped (sequence 0 at 5: event bit 1)
// fires when the keyframe's end is reached.
TEST_F(AnimPlay, ATagInsideASteppedKeyframeWaitsForItsEnd) {
    bank.seq(0).keys = {Key::make(20, 0), Key::make(20, 0), Key::make(20, 2, true),
                        Key::make(20, 2)};
    load();
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 0, 0, 0);
    stepto(p, 4);
    EXPECT_EQ(events, 0);
    stepto(p, 5);
    EXPECT_EQ(events, 2);
    events = 0;
    stepto(p, 9);
    EXPECT_EQ(events, 0);
}

int calls = 0;
int callframe = -1;
int restartwith = -1;
void callback(ANIM_Part *p) {
    calls++;
    callframe = p->frame;
    p->callback = 0;
    if (restartwith >= 0) ANIM_StartSequence(p, restartwith, 1024, 0);
}
void stayingcallback(ANIM_Part *p) {
    calls++;
    callframe = p->frame;
}

TEST_F(AnimPlay, CallbacksAtTheirFrameAndAtTheEnd) {
    bank.seq(30).keys = {Key::make(20, 0), Key::make(20, 4)}; // 17 ticks
    load();
    ANIM_Part *p = player();
    calls = 0;
    restartwith = -1;
    ANIM_StartSequence(p, 30, 0, 0);
    ANIM_SetCallback(p, callback, 9);
    stepto(p, 8);
    EXPECT_EQ(calls, 0);
    stepto(p, 9);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(callframe, 9);
    EXPECT_EQ(p->callback, 0u);

    // At the end: once, and holding the last frame does not call it again.
    calls = 0;
    ANIM_StartSequence(p, 30, 0, 0);
    ANIM_SetCallback(p, stayingcallback, 0);
    stepto(p, 16);
    EXPECT_EQ(calls, 0) << "the last frame is shown before the end is reached";
    ANIM_AdvanceFrame(p, where());
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(p->flags & ANIM_ENDED);
    for (int i = 0; i < 5; i++) ANIM_AdvanceFrame(p, where());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->frame, 16);

    // A frame callback that one step runs past together with the end still fires.
    calls = 0;
    ANIM_StartSequence(p, 30, 0, 0);
    ANIM_SetCallback(p, callback, 14);
    ticks = 10;
    ANIM_AdvanceFrame(p, where());
    ANIM_AdvanceFrame(p, where());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->frame, 16);
}

TEST_F(AnimPlay, AChainStartsAfterTheCallbackWhenStillEnded) {
    bank.seq(30).keys = {Key::make(20, 0), Key::make(20, 2)};
    bank.seq(31).keys = {Key::make(20, 0), Key::make(20, 3)};
    bank.seq(32).keys = {Key::make(20, 0), Key::make(20, 1)};
    load();
    ANIM_Part *p = player();
    calls = 0;
    restartwith = -1;
    ANIM_StartSequence(p, 30, 0, 0);
    ANIM_SetCallback(p, stayingcallback, 0);
    ANIM_ChainSequence(p, 31, 300, 0x20000);
    stepto(p, 4);
    ticks = 1;
    ANIM_AdvanceFrame(p, where());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->sequence, 31);
    EXPECT_EQ(p->facing, 300);
    EXPECT_EQ(p->frame, 0);
    EXPECT_EQ(p->strideScale, 2 * p->bodyScale);
    EXPECT_EQ(p->nextSequence, ANIM_NOSEQUENCE);

    // A callback that starts another sequence leaves the part unended: no chain.
    calls = 0;
    restartwith = 32;
    ANIM_StartSequence(p, 30, 0, 0);
    ANIM_SetCallback(p, callback, 0);
    ANIM_ChainSequence(p, 31, 300, ANIM_FACTORBASE);
    EXPECT_EQ(p->nextStride, p->bodyScale);
    stepto(p, 4);
    ANIM_AdvanceFrame(p, where());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(p->sequence, 32);
    EXPECT_EQ(p->nextSequence, 31);
    restartwith = -1;
}

TEST_F(AnimPlay, StartsClampTheirFrameKeepWhatTheyAreToldAndRespectTheLock) {
    bank.seq(40).keys = {Key::make(20, 0), Key::make(20, 3)}; // 9 ticks
    bank.seq(40).flags = static_cast<uint16_t>(ANIM_LOOP | ANIM_BAT);
    bank.seq(41).keys = {Key::make(20, 2)};
    load();
    ANIM_Part *p = player();
    p->flags = ANIM_MIRRORED | ANIM_ENDED | ANIM_LOCKED;
    ANIM_StartSequence(p, 40, 100, 0);
    EXPECT_EQ(p->sequence, -1) << "a locked part starts nothing";
    p->flags = ANIM_MIRRORED | ANIM_ENDED;
    ANIM_StartSequence(p, 40, 100, 9);
    EXPECT_EQ(p->frame, 8) << "the length clamps to length - 1";
    EXPECT_EQ(p->clock, 8 << 16);
    EXPECT_EQ(p->flags, ANIM_MIRRORED | ANIM_LOOP | ANIM_BAT);
    EXPECT_EQ(p->facing, 100);
    p->frame = 5;
    ANIM_StartSequenceFull(p, 41, 1024, -1, 0, 0);
    EXPECT_EQ(p->facing, 100);
    EXPECT_EQ(p->frame, 3) << "a kept frame is clamped too";
    EXPECT_EQ(p->speed, 0x10000);
    ANIM_StartSequenceScaled(p, 40, 0, 0, 0x18000);
    EXPECT_EQ(p->strideScale, p->bodyScale + p->bodyScale / 2);
    ANIM_StartSequence(p, ANIM_MAINSEQUENCES + 3, 0, 0);
    EXPECT_EQ(p->sequence, 40) << "an id no bank holds starts nothing";
}

TEST_F(AnimPlay, TheClockProductDoesNotOverflow) {
    bank.seq(40).keys = {Key::make(20, 0), Key::make(20, 4)}; // 17 ticks, a loop
    bank.seq(40).flags = static_cast<uint16_t>(ANIM_LOOP);
    bank.seq(40).rate = 65535;
    load();
    ANIM_Part *p = player();
    ANIM_StartSequenceSpeed(p, 40, 0, 0, 0x7FFF0000);
    ticks = 10;
    ANIM_AdvanceFrame(p, where());
    // 10 x 32767.0 x 65535 / 600 ticks: kept inside the lap, never negative.
    const int64_t expect = (int64_t{10} * 0x7FFF0000 * 65535 / 600) % (int64_t{17} << 16);
    EXPECT_EQ(p->clock, expect);
    EXPECT_EQ(p->frame, static_cast<int32_t>(expect >> 16));
}

TEST_F(AnimPlay, EvaluatingTheSameFrameTwiceOnlyTurnsTheHead) {
    bank.seq(0).keys = {Key::make(20, 0).angle(2, 0, 100), Key::make(20, 2).angle(2, 0, 400)};
    load();
    ANIM_Part *p = player();
    p->lookFlags = 4;
    ANIM_StartSequence(p, 0, 0, 2);
    ANIM_UpdateActor(p, where());
    const int16_t once = angle(p, 2, 0);
    p->bonesDirty = 0;
    heads = 0;
    ANIM_UpdateActor(p, where());
    EXPECT_EQ(angle(p, 2, 0), once);
    EXPECT_EQ(p->bonesDirty, 0);
    EXPECT_EQ(heads, 1);
}

TEST_F(AnimPlay, RootOffsetsFollowScaleMirrorAndFacing) {
    bank.seq(50).keys = {Key::make(20, 0).root(0, 200, 0), Key::make(20, 1).root(10, 0, 20)};
    load();
    ANIM_Part *p = player();
    p->strideScale = 0x20000;
    // Facing 0, a right-hander: x is mirrored into the world's x.
    ANIM_StartSequenceFull(p, 50, 0, 2, 0x10000, 0x20000);
    ANIM_UpdateActor(p, where());
    EXPECT_EQ(p->rootOffset[0], -10 * 32 * 2);
    EXPECT_EQ(p->rootOffset[1], 200 * 32);
    EXPECT_EQ(p->rootOffset[2], 20 * 32 * 2);
    // Facing 256 (toward -x): forward travel goes to -x.
    p->flags |= ANIM_MIRRORED;
    ANIM_StartSequenceFull(p, 50, 256, 2, 0x10000, 0x10000);
    ANIM_UpdateActor(p, where());
    EXPECT_EQ(p->rootOffset[0], -20 * 32);
    EXPECT_EQ(p->rootOffset[2], 10 * 32);
}

TEST_F(AnimPlay, RootTravelAndTicksRemaining) {
    bank.seq(60).keys = {Key::make(20, 0), Key::make(20, 5)}; // 33 ticks
    bank.seq(60).travelx = 40;
    bank.seq(60).travelz = 400;
    bank.seq(60).rate = 300;
    load();
    int32_t x, z, out[3];
    ANIM_GetRootTravel(60, &x, &z);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(z, 100);
    ANIM_ComputeRootTravel(60, 256, 0x20000, out, 1);
    EXPECT_EQ(out[0], -200);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], -20);
    ANIM_Part *p = player();
    ANIM_StartSequence(p, 60, 0, 13);
    EXPECT_EQ(ANIM_TicksRemaining(p), (33 - 13) * 600 / 300);
}

// An absolute root carries the actor; a wall in the way or a replay holds him.
TEST_F(AnimPlay, AnAbsoluteRootMovesTheActor) {
    bank.seq(70).keys = {Key::make(20, 0), Key::make(20, 2).root(0, 0, 64),
                         Key::make(20, 2).root(0, 0, 64)};
    bank.seq(70).flags = static_cast<uint16_t>(ANIM_ABSROOT);
    load();
    ANIM_Part *p = player();
    int32_t *at = where();
    at[0] = 100;
    at[2] = 500;
    ANIM_StartSequence(p, 70, 0, 0);
    ANIM_UpdateActor(p, at);
    stepto(p, 4);
    EXPECT_EQ(at[2], 516) << "64 quarter units are 16 world units";
    EXPECT_EQ(p->rootOffset[2], 0);
    wall = 1;
    stepto(p, 8);
    EXPECT_EQ(at[2], 516);
    wall = 0;
    ANIM_StartSequence(p, 70, 0, 0);
    replaying = 1;
    stepto(p, 8);
    EXPECT_EQ(at[2], 516);
    EXPECT_EQ(at[0], 100);
}

int rolechanges = 0;

TEST_F(AnimPlay, HandednessFollowsTheRolesAndReportsAChange) {
    load();
    rolechanges = 0;
    ANIM_link.roleBits = [](int) { return ANIM_MIRRORED | ANIM_FIELDING | ANIM_HOLDSBALL; };
    ANIM_link.rolesChanged = [](int) { rolechanges++; };
    ANIM_Part *p = player();
    ANIM_UpdateHandedness(p);
    EXPECT_EQ(p->flags & 0x780, ANIM_MIRRORED | ANIM_FIELDING | ANIM_HOLDSBALL);
    EXPECT_EQ(rolechanges, 1);
    ANIM_UpdateHandedness(p);
    EXPECT_EQ(rolechanges, 1);
    replaying = 1;
    ANIM_UpdateHandedness(player(1));
    EXPECT_EQ(player(1)->flags & 0x780, 0u);
}

} // namespace
