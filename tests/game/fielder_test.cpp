// The fielding: the interception solver, the reach and the grab box, the catch roll, job
// priorities and matching, the throw choice, the hand-over, the human throw timer, the
// collision, head turns and the field points.
#include "fieldplay.h"
#include "runfixture.h"

#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "control.h"
#include "fe.h"
#include "pbp.h"
#include "platpng.h"
#include "playstate.h"
#include "stats.h"
#include "tuning.h"

#include "fixmath.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace runtest;

namespace {

constexpr int32_t ONE = 65536;

// The fielding side played by the computer: no controller plays either side.
class Field : public RunField {
  protected:
    void SetUp() override {
        RunField::SetUp();
        fieldplay::computerfield(); // computer skill 2: level 1
    }
    // A ball in play being fielded (state 24), the batter gone and runners on the bases
    // given (bit b-1 for base b).
    void fieldingwith(int bases) {
        GAME_playState = 24;
        setbases(bases);
        GAME_block.runners[0] = GAME_NONE;
        batter()->base = RUNNER_NOBASE;
    }
    // A ball rolling on the ground at a point with a velocity in whole units a tick.
    static void rolling(int32_t x, int32_t z, int32_t vx, int32_t vz, uint8_t kind = BALL_LOOSE) {
        BALL_State &b = BALL_state;
        const int32_t p[3] = {x, 0, z};
        std::memcpy(b.position, p, sizeof p);
        std::memcpy(b.previous, p, sizeof p);
        for (int i = 0; i < 3; i++) b.fine[i] = p[i] * ONE;
        b.velocity[0] = vx * ONE;
        b.velocity[1] = 0;
        b.velocity[2] = vz * ONE;
        b.inFlight = 1;
        b.flightKind = kind;
        b.firstFlight = 0;
        b.ticksFlown = 200;
        GAME_block.ballHolder = GAME_NONE;
    }
    static GAME_Actor *f(int slot) { return &GAME_actors[slot]; }
};

int putouts(int actor) {
    return STATS_GetActorStat(GAME_ActorBits(&GAME_actors[actor]), STATS_THISGAME, 26, 0);
}
int assists(int actor) {
    return STATS_GetActorStat(GAME_ActorBits(&GAME_actors[actor]), STATS_THISGAME, 27, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The solver

TEST(FielderSolve, InterceptTable) {
    struct Case {
        const char *what;
        int32_t bx, bz, vx, vz, fx, fz, speed;
        int32_t ticks; // 16.16, -1 none
    } cases[] = {
        {"standing on the ball's point", 100 * ONE, 200 * ONE, 3 * ONE, 0, 100 * ONE, 200 * ONE,
         2 * ONE, 0},
        {"a slower fielder behind a ball running away", 1000 * ONE, 0, 3 * ONE, 0, 0, 0, 2 * ONE,
         -1},
        {"equal speeds, the ball running away", 1000 * ONE, 0, 2 * ONE, 0, 0, 0, 2 * ONE, -1},
        {"equal speeds, the ball coming on", 1000 * ONE, 0, -2 * ONE, 0, 0, 0, 2 * ONE, 250 * ONE},
        {"dx 0: the axes exchanged", 0, 1000 * ONE, 0, 0, 0, 0, 2 * ONE, 500 * ONE},
        {"a meeting past 32,767 ticks is none", 1000 * ONE, 0, 2 * ONE - 1, 0, 0, 0, 2 * ONE, -1},
        {"a zero speed never meets a ball away", 500 * ONE, 0, 0, 0, 0, 0, 0, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int32_t x = 12345, z = 12345;
        EXPECT_EQ(FIELDER_SolveIntercept(c.bx, c.bz, c.vx, c.vz, c.fx, c.fz, c.speed, &x, &z),
                  c.ticks);
        if (c.ticks == 0) {
            EXPECT_EQ(x, c.bx);
            EXPECT_EQ(z, c.bz);
        }
    }
    // Across the ball's path: the ball crosses at 1 unit a tick, the fielder runs 2, so
    // 4 t^2 = t^2 + 1000^2 and the meeting lies on the ball's line.
    int32_t x = 0, z = 0;
    const int32_t t = FIELDER_SolveIntercept(0, 1000 * ONE, ONE, 0, 0, 0, 2 * ONE, &x, &z);
    EXPECT_NEAR(t / 65536.0, 1000.0 / std::sqrt(3.0), 0.01);
    EXPECT_NEAR(z / 65536.0, 1000.0, 0.01);
    EXPECT_NEAR(x / 65536.0, t / 65536.0, 0.01);
    // Null out points are allowed.
    EXPECT_EQ(FIELDER_SolveIntercept(0, 1000 * ONE, 0, 0, 0, 0, 2 * ONE, nullptr, nullptr),
              500 * ONE);
}

// ---------------------------------------------------------------------------------------
// Reach, grab and the catch roll

TEST_F(Field, ReachTableAndTheStrictEdgeOfTheGrabBox) {
    const int32_t reach[4] = {70, 64, 51, 45};
    for (int level = 0; level < 4; level++)
        EXPECT_EQ((fixmul(FIELDER_reachTable[level], 64 << 16) + 0x8000) >> 16, reach[level]);
    // The computer at skill level 1: reach 64. A slow ball is always caught cleanly.
    GAME_playState = 17;
    GAME_Actor *ss = f(4);
    for (int d : {64, 63}) {
        SCOPED_TRACE(d);
        RUNNER_ClearPlayList();
        rolling(ss->position[0] + d, ss->position[2], 1, 0);
        ss->reactionDelay = 0;
        FIELDER_GrabBall(ss);
        EXPECT_EQ(GAME_block.ballHolder, d == 64 ? GAME_NONE : 4);
    }
    // Too high is out of reach; a running reaction delay grabs nothing.
    rolling(ss->position[0], ss->position[2], 1, 0);
    BALL_state.position[1] = 128;
    FIELDER_GrabBall(ss);
    EXPECT_EQ(GAME_block.ballHolder, GAME_NONE);
    BALL_state.position[1] = 10;
    ss->reactionDelay = 5;
    FIELDER_GrabBall(ss);
    EXPECT_EQ(GAME_block.ballHolder, GAME_NONE);
}

TEST_F(Field, CatchRoll) {
    GAME_Actor *ss = f(4);
    setbases(1); // a runner on first
    // A ball slower than 20 units a tick is caught cleanly whatever the draw.
    FE_settings.bytes[FE_ERRORSOPTION] = 1;
    setrating(4, FIELDACC, 0);
    for (uint32_t seed = 1; seed < 60; seed++) {
        const uint32_t words[6] = {seed, seed * 7, 3, 4, 5, 6};
        GAME_SeedRandom(words);
        rolling(ss->position[0], ss->position[2], 19, 0);
        ASSERT_EQ(FIELDER_ComputeCatch(ss, 1), 1);
    }
    // A fielder of skill 1.0 never misses outright: a failed roll is a drop or a bobble
    // (the error kind is set) and a fast ball from him is never left alone.
    setrating(4, FIELDACC, 99);
    int failed = 0;
    for (uint32_t seed = 1; seed < 400; seed++) {
        const uint32_t words[6] = {seed, seed * 13, 9, 8, 7, 6};
        GAME_SeedRandom(words);
        rolling(ss->position[0], ss->position[2], 45, 10, BALL_BATTED);
        BALL_state.ticksFlown = 5; // early in the flight: q below 1
        ss->reactionDelay = 0;
        if (!FIELDER_ComputeCatch(ss, 1)) {
            failed++;
            EXPECT_NE(GAME_state[FIELDER_GS_ERRORKIND], 0) << "seed " << seed;
        }
    }
    EXPECT_GT(failed, 0);
    // Errors off, or nobody on base: a failed roll still ends in a catch.
    setrating(4, FIELDACC, 0);
    for (int variant = 0; variant < 2; variant++) {
        FE_settings.bytes[FE_ERRORSOPTION] = uint8_t(variant);
        if (variant) {
            GAME_block.runners[1] = GAME_NONE;
            GAME_actors[11].base = RUNNER_NOBASE;
        }
        for (uint32_t seed = 1; seed < 100; seed++) {
            const uint32_t words[6] = {seed, 1, 2, 3, 4, seed};
            GAME_SeedRandom(words);
            rolling(ss->position[0], ss->position[2], 45, 0, BALL_BATTED);
            BALL_state.ticksFlown = 3;
            ASSERT_EQ(FIELDER_ComputeCatch(ss, 1), 1) << variant << " " << seed;
        }
    }
    // Forced outcomes, with errors on and a runner on first.
    setbases(1);
    FE_settings.bytes[FE_ERRORSOPTION] = 1;
    setrating(4, FIELDACC, 99);
    rolling(ss->position[0], ss->position[2], 30, 0); // a thrown ball: q is 1
    FIELDER_forcedCatch = 11;
    EXPECT_EQ(FIELDER_ComputeCatch(ss, 1), 0);
    EXPECT_EQ(GAME_state[FIELDER_GS_ERRORKIND], 4);
    EXPECT_EQ(FIELDER_forcedCatch, 0);
    rolling(ss->position[0], ss->position[2], 30, 0, BALL_BATTED); // late in the flight
    FIELDER_forcedCatch = 12;
    EXPECT_EQ(FIELDER_ComputeCatch(ss, 1), 0);
    EXPECT_EQ(GAME_state[FIELDER_GS_ERRORKIND], 3);
    // The cannot-catch bit: no catch at all, the throw's references cleared.
    rolling(ss->position[0], ss->position[2], 5, 0);
    GAME_block.ballReceiver = 4;
    GAME_thrower = 3;
    ss->fieldingWord |= FIELDER_FW_NOCATCH;
    EXPECT_EQ(FIELDER_ComputeCatch(ss, 1), 0);
    EXPECT_EQ(GAME_block.ballReceiver, GAME_NONE);
    EXPECT_EQ(GAME_thrower, GAME_NONE);
    EXPECT_EQ(FIELDER_ComputeCatch(nullptr, 1), 0);
}

// A failed catch: the error kind it leaves, and on a drop the draws it takes: the roll,
// then the fielder's new reaction delay, half his start delay plus a random part of that
// half (a bobble's bounce draws in between).
TEST_F(Field, FailedCatchErrorKindAndDraws) {
    GAME_Actor *ss = f(4);
    setbases(1);
    FE_settings.bytes[FE_ERRORSOPTION] = 1;
    setrating(4, REACTION, 0); // start delay 50, or 3 on a bunt
    struct Case {
        const char *what;
        uint8_t flight;
        bool first;
        int hit, flown, forced;
        int kind;  // the error kind left in byte 244
        int delay; // half of the start delay
        bool drop;
    } cases[] = {
        {"a dropped fly", BALL_BATTED, true, 1, 200, 11, 1, 25, true},
        {"a bobbled pop-up early in its flight", BALL_BATTED, true, 4, 5, 12, 1, 25, false},
        {"a bobbled line drive early in its flight", BALL_BATTED, true, 2, 5, 12, 2, 25, false},
        {"a dropped line drive", BALL_BATTED, true, 2, 200, 11, 4, 25, true},
        {"a bobbled grounder late in its run", BALL_BATTED, false, 3, 200, 12, 3, 25, false},
        {"a dropped throw", BALL_LOOSE, false, 3, 200, 11, 4, 25, true},
        {"a dropped bunt", BALL_BATTED, false, 5, 200, 11, 4, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t words[6] = {11, 22, 33, 44, 55, 66};
        GAME_SeedRandom(words);
        int ref[3];
        for (int &r : ref) r = GAME_Rand15();
        GAME_SeedRandom(words);
        // A slow ball: no catch injury is rolled, the forced outcome decides.
        rolling(ss->position[0], ss->position[2], 3, 0, c.flight);
        BALL_state.firstFlight = c.first;
        BALL_state.ticksFlown = int16_t(c.flown);
        GAME_state[GAME_HITKIND] = uint8_t(c.hit);
        FIELDER_forcedCatch = c.forced;
        ASSERT_EQ(FIELDER_ComputeCatch(ss, 1), 0);
        EXPECT_EQ(GAME_state[FIELDER_GS_ERRORKIND], c.kind);
        if (!c.drop) continue;
        EXPECT_EQ(ss->reactionDelay, c.delay + ref[1] % c.delay);
        EXPECT_EQ(GAME_Rand15(), ref[2]) << "a draw too many or too few";
    }
}

TEST_F(Field, FieldingSkillPenaltyOutOfPosition) {
    setrating(4, FIELDACC, 99);
    EXPECT_EQ(FIELDER_FieldingSkill(f(4)), 255);
    setrating(4, POSITION, 6); // an outfielder at short
    EXPECT_EQ(FIELDER_FieldingSkill(f(4)), 255 - 64);
    setrating(0, FIELDACC, 30);
    setrating(0, POSITION, 2); // a first baseman catching: floored at 0
    EXPECT_EQ(FIELDER_FieldingSkill(f(0)), 0);
}

// ---------------------------------------------------------------------------------------
// Jobs

TEST_F(Field, JobPrioritiesAndOrders) {
    struct Case {
        const char *what;
        int bases;
        int priorities[FIELDER_JOBS];
        int order[FIELDER_JOBS];
    } cases[] = {
        {"bases empty, batter running",
         0,
         {100, 55, 10, 80, 10, 10, 0, 30, 0, 0, 0},
         {0, 3, 1, 7, 2, 4, 5, 6, 8, 9, 10}},
        {"runner on first",
         1,
         {100, 55, 10, 80, 80, 10, 0, 30, 30, 0, 0},
         {0, 3, 4, 1, 7, 8, 2, 5, 6, 9, 10}},
        {"runners on first and second",
         3,
         {100, 55, 10, 80, 80, 80, 0, 30, 30, 30, 0},
         {0, 5, 3, 4, 1, 7, 8, 9, 2, 6, 10}},
        {"bases loaded",
         7,
         {100, 55, 80, 80, 80, 80, 30, 30, 30, 30, 0},
         {0, 5, 2, 3, 4, 1, 6, 7, 8, 9, 10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        GAME_playState = 17;
        GAME_state[GAME_HITKIND] = 3;
        setbases(c.bases);
        batter()->position[2] += 200; // the batter is on his way
        int p[FIELDER_JOBS], o[FIELDER_JOBS];
        EXPECT_EQ(FIELDER_JobPriorities(p, o), 0);
        for (int j = 0; j < FIELDER_JOBS; j++) {
            EXPECT_EQ(p[j], c.priorities[j]) << "job " << j;
            EXPECT_EQ(o[j], c.order[j]) << "place " << j;
        }
    }
    // A home run (or no runner): nobody covers or backs up, and the answer is 1.
    SetUp();
    GAME_playState = 17;
    setbases(1);
    GAME_state[199] = 1;
    int p[FIELDER_JOBS], o[FIELDER_JOBS];
    EXPECT_EQ(FIELDER_JobPriorities(p, o), 1);
    for (int j = 2; j < FIELDER_JOBS; j++) EXPECT_EQ(p[j], 0);
}

TEST_F(Field, LowPriorityCoversGoOnlyToNaturalCoverers) {
    // A runner on second alone, nobody running to first: first base has priority 10.
    GAME_playState = 24;
    GAME_Actor &r = GAME_actors[12];
    r.base = 2;
    r.targetBase = 2;
    r.teamBits |= GAME_TB_ONFIELD;
    place(r, RUNNER_BasePoint(2));
    GAME_block.runners[2] = 12;
    // The shortstop stands on first base, the first baseman deep in right.
    place(*f(4), RUNNER_BasePoint(1));
    const int32_t deep[3] = {-2000, 0, 4000};
    place(*f(2), deep);
    int p[FIELDER_JOBS], o[FIELDER_JOBS], jobs[9];
    int32_t chase[3] = {}, trail[3] = {};
    FIELDER_JobPriorities(p, o);
    ASSERT_EQ(p[3], 10);
    FIELDER_AssignJobs(p, o, jobs, chase, trail, 1);
    EXPECT_NE(jobs[4], 3);
    int coverer = -1;
    for (int s = 0; s < 9; s++)
        if (jobs[s] == 3) coverer = s;
    EXPECT_TRUE(coverer == 1 || coverer == 2 || coverer >= 6) << coverer;
    // With a runner heading for first the cover has priority 80: the nearest man takes it.
    setbases(0);
    batter()->position[2] += 200;
    GAME_state[GAME_HITKIND] = 3;
    FIELDER_JobPriorities(p, o);
    ASSERT_EQ(p[3], 80);
    FIELDER_AssignJobs(p, o, jobs, chase, trail, 1);
    EXPECT_EQ(jobs[4], 3);
}

// ---------------------------------------------------------------------------------------
// Throws

TEST_F(Field, ComputerThrowChoice) {
    GAME_playState = 24;
    GAME_state[GAME_HITKIND] = 3;
    // The double play: the shortstop holds the ball, a runner on first, the batter running.
    setbases(1);
    setrating(10, SPEED, 10);
    RUNNER_Advance(batter(), 0, 1, 2);
    RUNNER_Advance(runner(1), 1, 2, 2);
    place(*f(3), RUNNER_BasePoint(2));
    FIELDER_baseCover[2] = 3;
    give(4);
    FIELDER_DecideThrow();
    EXPECT_EQ(GAME_state[FIELDER_GS_THROWBASE], 2);

    // The lead runner: no force, a runner from second running for third and one from first
    // running for second; the third baseman holds the ball on third base.
    SetUp();
    fieldingwith(3);
    RUNNER_Advance(runner(2), 2, 3, 1);
    RUNNER_Advance(runner(1), 1, 2, 1);
    ticks(20);
    place(*f(5), RUNNER_BasePoint(3));
    give(5);
    FIELDER_DecideThrow();
    EXPECT_EQ(GAME_state[FIELDER_GS_THROWBASE], 3);

    // The cut-off man: the ball deep in left centre, the runner safe at second already.
    SetUp();
    fieldingwith(1);
    RUNNER_Advance(runner(1), 1, 2, 1);
    ticks(400);
    ASSERT_EQ(runner(1)->base, 2);
    setrating(7, ARM, 99); // a strong arm: the runner cannot take third either
    const int32_t deep[3] = {-4400, 0, 2800};
    place(*f(7), deep);
    give(7);
    BALL_state.position[0] = deep[0];
    BALL_state.position[2] = deep[2];
    GAME_state[FIELDER_GS_HARDTHROW] = 0;
    FIELDER_DecideThrow();
    EXPECT_EQ(GAME_state[FIELDER_GS_THROWBASE], 10);
    EXPECT_EQ(GAME_state[FIELDER_GS_HARDTHROW], 1);

    // The cut-off man only past both distances: 2400 from the rubber and 3200 from home.
    struct Deep {
        int32_t x, z;
        int base;
    } deeps[] = {
        {-100, 3100, RUNNER_NOBASE}, // 2494 from the rubber, within 3200 of home
        {-2298, 2298, RUNNER_NOBASE}, // 3236 from home, within 2400 of the rubber
        {-4400, 2800, 10},
    };
    for (const Deep &d : deeps) {
        SCOPED_TRACE(d.x);
        const int32_t at[3] = {d.x, 0, d.z};
        place(*f(7), at);
        BALL_state.position[0] = d.x;
        BALL_state.position[2] = d.z;
        FIELDER_DecideThrow();
        EXPECT_EQ(GAME_state[FIELDER_GS_THROWBASE], d.base);
    }

    // No holder: no throw.
    GAME_block.ballHolder = GAME_NONE;
    FIELDER_DecideThrow();
    EXPECT_EQ(GAME_state[FIELDER_GS_THROWBASE], RUNNER_NOBASE);
}

TEST_F(Field, NoThrowWithThreeOuts) {
    GAME_playState = 24;
    give(4);
    GAME_state[GAME_OUTS] = 3;
    FIELDER_ChooseThrow();
    EXPECT_EQ(GAME_block.ballReceiver, GAME_NONE);
    EXPECT_EQ(GAME_thrower, GAME_NONE);
    GAME_state[GAME_OUTS] = 0;
    FIELDER_ChooseThrow(); // bases empty: back to the pitcher
    EXPECT_EQ(GAME_block.ballReceiver, 1);
    EXPECT_EQ(GAME_thrower, 4);
}

// A throw is remarked on when a runner stands on its base or on the base before it: a
// throw home for the runner coming from third is one.
TEST_F(Field, ThrowHomeIsRemarkedForTheRunnerFromThird) {
    fieldingwith(4);
    RUNNER_Advance(runner(3), 3, 4, 1);
    ticks(10);
    ASSERT_EQ(runner(3)->base, 3);
    ASSERT_EQ(runner(3)->targetBase, 4);
    give(4);
    PBP_journal.lastSituation = 0;
    FIELDER_ChooseThrow();
    ASSERT_EQ(GAME_thrower, 4);
    EXPECT_EQ(GAME_block.ballReceiver, GAME_block.catcher);
    EXPECT_EQ(PBP_journal.lastSituation, 8);
}

TEST_F(Field, HandOverWithinEightyUnits) {
    GAME_playState = 24;
    const int32_t near[3] = {-672 - 40, 0, 672 + 40};
    place(*f(3), near);
    give(3);
    FIELDER_ChooseThrow();
    EXPECT_EQ(GAME_block.ballHolder, 1); // the pitcher has it, no flight
    EXPECT_EQ(BALL_state.inFlight, 0);
    EXPECT_EQ(GAME_thrower, GAME_NONE);
    EXPECT_EQ(GAME_state[FIELDER_GS_THROWOUTCOME], 0);
}

TEST_F(Field, HumanHolderOverruledAfter180Ticks) {
    GAME_playState = 24;
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    CONTROLLER_slots[0].mode = 0;
    CONTROLLER_slots[0].actor = 4;
    f(4)->controller = 0;
    give(4);
    for (int t = 0; t <= 180; t++) {
        FIELDER_ChooseThrow();
        ASSERT_EQ(GAME_block.ballReceiver, GAME_NONE) << "tick " << t;
    }
    FIELDER_ChooseThrow();
    EXPECT_EQ(GAME_block.ballReceiver, 1);
    EXPECT_EQ(GAME_thrower, 4);
}

TEST_F(Field, ThrowSectorsAndSpeed) {
    GAME_Actor *a = f(4);
    a->anim.facing = 0; // facing +z
    const int32_t ahead[3] = {a->position[0], 0, a->position[2] + 500};
    const int32_t behind[3] = {a->position[0], 0, a->position[2] - 500};
    const int32_t left[3] = {a->position[0] - 500, 0, a->position[2]};  // 256: a quarter turn
    const int32_t right[3] = {a->position[0] + 500, 0, a->position[2]}; // 768
    EXPECT_EQ(FIELDER_ThrowSector(a, ahead, 1), 4);
    EXPECT_EQ(FIELDER_ThrowSector(a, behind, 1), 1);
    EXPECT_EQ(FIELDER_ThrowSector(a, left, 1), 3);
    EXPECT_EQ(FIELDER_ThrowSector(a, right, 1), 2);
    // A negative difference lands in its sector all the same.
    a->anim.facing = 1000;
    EXPECT_EQ(FIELDER_ThrowSector(a, ahead, 1), 4);
    setrating(4, 11, 1); // a left-hander
    a->anim.facing = 0;
    EXPECT_EQ(FIELDER_ThrowSector(a, left, 1), 2);
    setrating(4, ARM, 0);
    EXPECT_EQ(FIELDER_ThrowSpeed(a), 20);
    setrating(4, ARM, 99);
    EXPECT_EQ(FIELDER_ThrowSpeed(a), 28);
    EXPECT_EQ(FIELDER_ThrowSpeed(nullptr), 25);
}

// ---------------------------------------------------------------------------------------
// Collisions

TEST_F(Field, NoCollisionNearABase) {
    GAME_playState = 17;
    FIELDER_fastest[0] = 3;
    FIELDER_fastest[1] = 4;
    const int32_t nearsecond[3] = {-1440 + 100, 0, 1440};
    place(*f(3), nearsecond);
    place(*f(4), nearsecond);
    f(3)->anim.sequence = f(4)->anim.sequence = FIELDER_SEQ_STANCE;
    FIELDER_CheckCollision();
    EXPECT_EQ(f(3)->actionFlags & FIELDER_AF_KNOCKED, 0);
    const int32_t shallow[3] = {-2400, 0, 2400};
    const int32_t beside[3] = {-2400 + 20, 0, 2400 - 20};
    place(*f(3), shallow);
    place(*f(4), beside);
    FIELDER_CheckCollision();
    EXPECT_EQ(f(3)->actionFlags, FIELDER_AF_KNOCKED);
    EXPECT_EQ(f(4)->actionFlags, FIELDER_AF_KNOCKED);
    EXPECT_EQ(f(3)->anim.sequence, 151);
    EXPECT_GE(f(4)->anim.sequence, 149);
    EXPECT_LE(f(4)->anim.sequence, 151);
    // Lying together, they do not knock each other down again: the falls play on.
    f(3)->anim.frame = f(4)->anim.frame = 10;
    FIELDER_CheckCollision();
    EXPECT_EQ(f(3)->anim.frame, 10);
    EXPECT_EQ(f(4)->anim.frame, 10);
}

// ---------------------------------------------------------------------------------------
// Field points and team moves

TEST_F(Field, BaseLookups) {
    EXPECT_EQ(FIELDER_BaseAtPoint(RUNNER_BasePoint(0)), 4); // home is reported as 4
    EXPECT_EQ(FIELDER_BaseAtPoint(RUNNER_BasePoint(2)), 2);
    EXPECT_EQ(FIELDER_BaseAtPoint(nullptr), RUNNER_NOBASE);
    EXPECT_EQ(FIELDER_SlotOnBase(2), 11);
    place(*f(3), RUNNER_BasePoint(2));
    EXPECT_EQ(FIELDER_SlotOnBase(2), 3);
    place(*f(0), RUNNER_BasePoint(0));
    EXPECT_EQ(FIELDER_SlotOnBase(0), 0); // the catcher stands at home
    EXPECT_EQ(FIELDER_SlotOnBase(4), 0);
}

TEST_F(Field, HoldingRunners) {
    // Kind 1 with the bases empty: everybody to his standard position in mode 7.
    const int32_t away[3] = {-1000, 0, 1000};
    for (int s = 2; s < 9; s++) place(*f(s), away);
    FIELDER_HoldRunnerPositions(1);
    for (int s = 2; s < 9; s++) {
        EXPECT_EQ(f(s)->targetBase, RUNNER_OFFFIELD) << s;
        EXPECT_EQ(f(s)->runTarget[0], FIELDER_fieldPoints[s][0]) << s;
    }
    // Kind 1 with a runner on first: the first baseman holds him on the bag.
    setbases(1);
    place(*f(2), away);
    FIELDER_HoldRunnerPositions(1);
    EXPECT_EQ(f(2)->runTarget[2], RUNNER_BasePoint(1)[2]);
    EXPECT_EQ(f(2)->targetBase, 9);
}

TEST_F(Field, InitialCovers) {
    setbases(2);
    FIELDER_InitCovers();
    EXPECT_EQ(FIELDER_baseCover[1], 2);
    EXPECT_EQ(FIELDER_baseCover[2], 3);
    EXPECT_EQ(FIELDER_baseCover[3], 5);
    EXPECT_EQ(FIELDER_baseCover[0], GAME_NONE);
}

// ---------------------------------------------------------------------------------------
// Head turns and the derby pitcher

TEST_F(Field, LookKindsAndHeadSteps) {
    GAME_Actor *a = f(4);
    for (int kind : {10, 18, 11}) {
        ATBAT_SetLookTarget(a, 12);
        EXPECT_TRUE(a->anim.lookFlags & 4);
        ATBAT_SetLookTarget(a, kind);
        EXPECT_EQ(a->anim.lookKind, 11);
        EXPECT_FALSE(a->anim.lookFlags & 4);
    }
    ATBAT_SetLookTarget(a, 14); // second base
    EXPECT_EQ(a->anim.lookPoint[0], RUNNER_BasePoint(2)[0]);
    // A point straight behind: the head steps at most 455 units a frame, and stops at the
    // limit of the neck once turned that far.
    a->anim.facing = 0;
    a->anim.headYaw = 0;
    const int32_t behind[3] = {a->position[0] + 30, 96, a->position[2] - 2000};
    int previous = 0;
    for (int frame = 0; frame < 8; frame++) {
        ATBAT_AimHead(&a->anim, behind);
        EXPECT_LE(std::abs(a->anim.headYaw - previous), 455);
        previous = a->anim.headYaw;
        EXPECT_GE(a->anim.headTilt, 0x14E3);
        EXPECT_LE(a->anim.headTilt, 0x1B8E);
    }
    EXPECT_EQ(std::abs(a->anim.headYaw), 1024);
    EXPECT_EQ(ATBAT_WrapAngle(8192 + 10), 10);
    EXPECT_EQ(ATBAT_AngleDiff(8000, 100), 292);
}

namespace {

// Leaves no actor or umpire on the pose buffers a head test made.
void forgetposes() {
    for (GAME_Actor &a : GAME_actors) {
        a.anim.jointAngles = a.anim.jointPositions = a.anim.boneMatrices = 0;
        a.anim.poseJoints = 0;
    }
    for (GAME_Umpire &u : GAME_umpires) {
        u.anim.jointAngles = u.anim.jointPositions = u.anim.boneMatrices = 0;
        u.anim.poseJoints = 0;
    }
}

} // namespace

// The head turns from where the pose puts it: a left fielder looking far straight ahead
// keeps his head straight, though the pose's joint positions were never worked out for
// where he stands.
TEST_F(Field, HeadAimsFromWhereHeStands) {
    ANIM_InitActors(); // pose buffers, all joints at the origin
    GAME_Actor *lf = f(6);
    FIELDER_Stand(lf, 0);
    ticks(3);
    int16_t *angles = ANIM_JointAngles(&lf->anim);
    ASSERT_NE(angles, nullptr);
    ASSERT_GT(lf->anim.poseJoints, ANIM_J_HEAD);
    angles[4 * ANIM_J_CHEST + 2] = 0; // the body points where he faces
    lf->anim.bonesDirty = 1;
    lf->anim.headYaw = 0;
    const int32_t ahead[3] = {lf->position[0], 96, lf->position[2] + 8000};
    ATBAT_AimHead(&lf->anim, ahead);
    EXPECT_LE(std::abs(lf->anim.headYaw), 16);
    forgetposes();
}

// The head's bearing and tilt toward a target are worked out again whenever the target is
// elsewhere from the head along any axis: a fielder who looked at one point and then at
// another turns his head as one who looked only at the other.
TEST_F(Field, TheHeadAimsAfreshAtATargetMovedAlongAnyAxis) {
    ANIM_InitActors();
    GAME_Actor *lf = f(6), *twin = f(7);
    FIELDER_Stand(lf, 0);
    ticks(3);
    int16_t *angles = ANIM_JointAngles(&lf->anim);
    ASSERT_NE(angles, nullptr);
    ASSERT_GT(lf->anim.poseJoints, ANIM_J_HEAD);
    angles[4 * ANIM_J_CHEST + 2] = 0; // the body points where he faces
    // High enough that the tilt is not at the neck's limit.
    const int32_t at[3] = {lf->position[0] + 300, 6000, lf->position[2] + 3000};
    for (int axis = 0; axis < 3; axis++) {
        int32_t moved[3] = {at[0], at[1], at[2]};
        moved[axis] += axis == 0 ? 400 : axis == 1 ? 3000 : -1500;
        lf->anim.headYaw = 0;
        for (int frame = 0; frame < 8; frame++) {
            lf->anim.bonesDirty = 1;
            ATBAT_AimHead(&lf->anim, at);
        }
        int16_t neck[4];
        std::memcpy(neck, angles + 4 * ANIM_J_NECK, sizeof neck);
        const ANIM_Part settled = lf->anim;
        lf->anim.bonesDirty = 1;
        ATBAT_AimHead(&lf->anim, moved);
        const int16_t yaw = lf->anim.headYaw, tilt = lf->anim.headTilt;
        EXPECT_TRUE(yaw != settled.headYaw || tilt != settled.headTilt) << axis;
        // The twin stands where he stands, in the same pose (the same pose buffers), and
        // looks at the moved point only.
        std::memcpy(angles + 4 * ANIM_J_NECK, neck, sizeof neck);
        twin->anim = settled;
        std::memcpy(twin->position, lf->position, sizeof twin->position);
        twin->anim.bonesDirty = 1;
        ATBAT_AimHead(&twin->anim, moved);
        EXPECT_EQ(twin->anim.headYaw, yaw) << axis;
        EXPECT_EQ(twin->anim.headTilt, tilt) << axis;
    }
    forgetposes();
}

// ---------------------------------------------------------------------------------------
// A play on the field: the ball launched by the ball code, the live tick's three steps and a
// scripted loose-ball and fielding state.

namespace {

// With QV_TRACE set, a play draws a top-down picture of the ball's and the players' paths
// into the folder it names (the ball white, the fielders by slot in colour, the batting
// side grey), for a person to look at.
// A drive that comes down beyond the centre fielder, farther than he can run before it lands:
// while it is in the air he runs for where it comes down, not for a point on its roll beyond
// (a drive over his head gets past him), and once it has landed he cuts it off on its roll.
TEST_F(Field, AFielderWhoCannotReachADriveInTheAirRunsForWhereItLands) {
    setbases(0);
    fieldplay::readyplay();
    GAME_state[GAME_HITKIND] = 2;
    const int32_t contact[3] = {0, 30, 0};
    BALL_LaunchHit(contact, 41, fixatan2(1400, 1400), 14 * 65536 / 360);
    GAME_playState = 17;
    for (int t = 0; t < 4; t++) {
        GAME_ticksPending = 1;
        GAME_BallTick();
    }
    ASSERT_TRUE(BALL_state.firstFlight);
    ASSERT_LT(BALL_state.ticksFlown, BALL_work.pathBase); // the path starts where it lands
    const int32_t land[3] = {BALL_state.path[0][0] >> 16, 0, BALL_state.path[0][2] >> 16};
    const int64_t landed = BALL_Planar(land[0], land[2]);
    GAME_Actor *cf = f(7);
    const int32_t stand[3] = {land[0] * 3 / 4 - 600, 0, land[2] * 3 / 4 - 600};
    place(*cf, stand);
    int32_t roll[3];
    FIELDER_PathIntercept(cf, roll, 0, 0);
    ASSERT_GT(BALL_Planar(roll[0], roll[2]), landed) << "he cannot be there before it lands";
    auto pointof = [](int slot, int32_t *out) {
        FIELDER_RefreshChase();
        int order[9];
        int32_t points[9][3], times[9];
        FIELDER_ChaseCandidates(order, points, times);
        for (int i = 0; i < 9; i++)
            if (order[i] == slot) std::memcpy(out, points[i], 3 * sizeof(int32_t));
    };
    int32_t p[3];
    pointof(7, p);
    EXPECT_EQ(p[0], land[0]);
    EXPECT_EQ(p[2], land[2]);
    while (BALL_state.firstFlight) {
        GAME_ticksPending = 1;
        GAME_BallTick();
    }
    pointof(7, p);
    EXPECT_GT(BALL_Planar(p[0], p[2]), landed);
}

class Trace {
  public:
    explicit Trace(const char *name) : name_(name) {}
    ~Trace() {
        const char *dir = std::getenv("QV_TRACE");
        if (!dir || !*dir) return;
        constexpr int W = 640;
        std::vector<uint32_t> px(size_t(W) * W, 0x103010);
        auto plot = [&](const int32_t *p, uint32_t colour) {
            // First-base line to the right, third-base line up: z from -800 to 5600 across,
            // x from +800 to -5600 up.
            const int u = (p[2] + 800) * W / 6400, v = W - 1 - (800 - p[0]) * W / 6400;
            if (u >= 0 && u < W && v >= 0 && v < W) px[size_t(v) * W + u] = colour;
        };
        static const uint32_t colours[9] = {0xff4040, 0xffa040, 0xffff40, 0x40ff40, 0x40ffff,
                                            0x4080ff, 0xa040ff, 0xff40ff, 0xffffff};
        for (int b = 0; b < 4; b++)
            for (int d = -4; d <= 4; d++) {
                const int32_t *bp = RUNNER_BasePoint(b);
                const int32_t q[3] = {bp[0] + d * 8, 0, bp[2]}, r[3] = {bp[0], 0, bp[2] + d * 8};
                plot(q, 0x808080);
                plot(r, 0x808080);
            }
        for (const Tick &t : ticks_) {
            for (int i = 0; i < 20; i++) plot(t.actor[i], i < 9 ? colours[i] : 0x909090);
            plot(t.ball, 0xffffff);
        }
        const std::string file = std::string(dir) + "/" + name_ + ".png";
        plat_writepng(file.c_str(), px.data(), W, W, W * 4);
    }
    void record() {
        Tick t{};
        for (int i = 0; i < 20; i++) std::memcpy(t.actor[i], GAME_actors[i].position, 12);
        std::memcpy(t.ball, BALL_state.position, 12);
        ticks_.push_back(t);
    }

  private:
    struct Tick {
        int32_t actor[20][3];
        int32_t ball[3];
    };
    std::string name_;
    std::vector<Tick> ticks_;
};

// One tick of the scripted play (fieldplay.h), recorded for the trace.
void playtick(Trace &trace) {
    fieldplay::tick();
    trace.record();
}

} // namespace

// The fielders' start delays count from the contact, so that they are still running
// while the ball is in the air: a delay set before the pitch has run out by then.
TEST_F(Field, FieldersStartLateFromTheContact) {
    setbases(0);
    fieldplay::readyplay();
    for (GAME_Actor &a : GAME_actors) a.reactionDelay = 0;
    BATTER_contact.timing = 0;
    BATTER_contact.batFraction = ONE / 2;
    GAME_state[BATTER_KINDBYTE] = BATTER_CONTACT;
    BALL_state.position[1] = 40;
    GAME_StateBallInPlay();
    ASSERT_NE(GAME_state[GAME_HITKIND], 0);
    // Reaction 80: (12 - 6) x 4.2 = 25, on a ground ball its share of that, on a bunt a
    // sixteenth of it.
    auto expected = [](int kind) {
        return kind == BATTER_BUNTED    ? 25 / 16
               : kind == BATTER_GROUNDER ? (25 * TUNE_GROUNDER_START_SHARE + 0x8000) >> 16
                                         : 25;
    };
    for (int s = 0; s < 9; s++)
        EXPECT_EQ(f(s)->reactionDelay, expected(GAME_state[GAME_HITKIND])) << s;
    // Every kind of ball: an infielder gets a ground ball off the bat sooner than a fly.
    for (int kind = BATTER_FLY; kind <= BATTER_BUNTED; kind++) {
        GAME_state[GAME_HITKIND] = uint8_t(kind);
        RUNNER_SetStartDelays();
        for (int s = 0; s < 9; s++) EXPECT_EQ(f(s)->reactionDelay, expected(kind)) << kind;
    }
}

TEST_F(Field, GrounderToShortThrownToFirstBeatsASlowRunner) {
    setbases(0);
    setrating(10, SPEED, 5); // a slow runner
    GAME_state[GAME_HITKIND] = 3;
    fieldplay::readyplay();
    Trace trace("grounder");
    // A hard grounder toward the shortstop.
    const GAME_Actor *ss = f(4);
    const int32_t spray = fixatan2(-ss->position[0], ss->position[2]);
    const int32_t contact[3] = {0, 30, 0};
    BALL_LaunchHit(contact, 44, spray, -2 * 65536 / 360);
    RUNNER_SetStartDelays();
    FIELDER_RankChasers();
    RUNNER_Advance(batter(), 0, 1, 2);
    GAME_playState = 17;
    int t = 0;
    for (; t < 1200; t++) {
        playtick(trace);
        if (batter()->playFlags & RUNNER_PF_OUT) break;
        if (batter()->base == 1 && RUNNER_SafeOnBase(batter())) break;
    }
    SCOPED_TRACE(t);
    EXPECT_EQ(FIELDER_chaser, 4); // the shortstop chased it
    EXPECT_TRUE(batter()->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(putouts(2), 1); // the first baseman
    EXPECT_EQ(assists(4), 1); // the shortstop
    EXPECT_EQ(GAME_block.ballHolder, 2);
}

TEST_F(Field, FlyToCentreCaughtOnTheRunWithTheRunnerTaggingUp) {
    setbases(1);
    fieldplay::readyplay();
    GAME_state[GAME_HITKIND] = 1;
    Trace trace("flytocentre");
    // A fly to shallow centre, short of the centre fielder.
    const int32_t contact[3] = {0, 48, 0};
    BALL_LaunchHit(contact, 30, 8192, 45 * 65536 / 360);
    RUNNER_SetStartDelays();
    FIELDER_RankChasers();
    RUNNER_Advance(batter(), 0, 1, 2);
    RUNNER_Advance(runner(1), 1, 2, 1); // running on the hit
    GAME_playState = 17;
    const int32_t start[3] = {f(7)->position[0], 0, f(7)->position[2]};
    for (int t = 0; t < 600 && GAME_block.ballHolder == GAME_NONE; t++) playtick(trace);
    ASSERT_EQ(GAME_block.ballHolder, 7);
    // He ran in to make the catch.
    EXPECT_GT(BALL_Planar(f(7)->position[0] - start[0], f(7)->position[2] - start[2]), 400);
    EXPECT_TRUE(batter()->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(putouts(7), 1);
    EXPECT_EQ(GAME_state[FIELDER_GS_CAUGHTFLY], 1);
    EXPECT_EQ(GAME_state[FIELDER_GS_CATCHABLE], 0);
    EXPECT_TRUE(f(7)->teamBits & GAME_TB_CAUGHT);
    // The runner off first tags up: he must go back.
    EXPECT_TRUE(runner(1)->teamBits & RUNNER_TB_TAGUP);
    EXPECT_TRUE(runner(1)->runningFlags & RUNNER_RF_RETURNING);
}

TEST_F(Field, BallInTheGapChasedAndTrailedWithTheBasesCovered) {
    setbases(1);
    fieldplay::readyplay();
    GAME_state[GAME_HITKIND] = 2;
    Trace trace("gap");
    // A line drive into the left-centre gap, over the infield.
    const int32_t contact[3] = {0, 48, 0};
    BALL_LaunchHit(contact, 45, 11100, 15 * 65536 / 360);
    RUNNER_SetStartDelays();
    FIELDER_RankChasers();
    RUNNER_Advance(batter(), 0, 1, 2);
    RUNNER_Advance(runner(1), 1, 2, 2);
    GAME_playState = 17;
    for (int t = 0; t < 90; t++) playtick(trace);
    // The nearest outfielder chases, his neighbour trails him.
    const int chaser = FIELDER_chaser, trailer = FIELDER_backupChaser;
    EXPECT_TRUE(chaser == 6 || chaser == 7) << chaser;
    EXPECT_TRUE(trailer == 6 || trailer == 7) << trailer;
    EXPECT_NE(chaser, trailer);
    // Runner on first, batter running: first and second are covered (80), the first
    // baseman at first and a middle infielder at second; the right fielder backs up first.
    EXPECT_EQ(FIELDER_baseCover[1], 2);
    EXPECT_TRUE(FIELDER_baseCover[2] == 3 || FIELDER_baseCover[2] == 4) << FIELDER_baseCover[2];
    EXPECT_EQ(f(8)->runTarget[0], FIELDER_fieldPoints[FIELDER_PT_BACKUP + 1][0]);
    EXPECT_EQ(f(8)->runTarget[2], FIELDER_fieldPoints[FIELDER_PT_BACKUP + 1][2]);
    EXPECT_EQ(f(2)->runTarget[2], RUNNER_BasePoint(1)[2]);
}

TEST_F(Field, WildThrowMarksTheErrorAndTheBallPlaysOn) {
    // A hard throw from short to first with errors on and a runner on base goes astray one
    // time in a hundred: find a seed where it does.
    bool astray = false;
    for (uint32_t seed = 1; seed < 2000 && !astray; seed++) {
        SetUp();
        fieldplay::readyplay();
        FE_settings.bytes[FE_ERRORSOPTION] = 1;
        setbases(1);
        GAME_state[GAME_HITKIND] = 3;
        RUNNER_Advance(batter(), 0, 1, 2);
        RUNNER_Advance(runner(1), 1, 2, 2);
        ticks(100);
        const uint32_t words[6] = {seed, 2 * seed, 3, 4, 5, 6};
        GAME_SeedRandom(words);
        GAME_playState = 24;
        const int32_t deep[3] = {-2400, 0, 1200};
        place(*f(4), deep);
        f(4)->anim.facing = FIELDER_AngleTo(deep, RUNNER_BasePoint(1));
        give(4);
        FIELDER_ChooseThrow();
        astray = GAME_state[FIELDER_GS_THROWOUTCOME] == 1 && GAME_state[FIELDER_GS_ERRORMARK] == 2;
    }
    ASSERT_TRUE(astray);
    EXPECT_EQ(GAME_state[FIELDER_GS_ERRORSLOT], 4);
    EXPECT_EQ(GAME_thrower, 4);
    Trace trace("wildthrow");
    bool released = false;
    for (int t = 0; t < 900; t++) {
        playtick(trace);
        if (BALL_state.inFlight && GAME_block.ballHolder == GAME_NONE) released = true;
        if (released && GAME_block.ballHolder != GAME_NONE) break;
    }
    EXPECT_TRUE(released);
    EXPECT_NE(GAME_block.ballHolder, GAME_NONE); // somebody picked the loose ball up
    EXPECT_EQ(GAME_state[FIELDER_GS_ERRORMARK], 2);
}

// A runner who runs over the receiver of a throw home makes the throw astray: it goes by
// him and the ball is loose again. He is then no longer waiting for a throw, so the chase may
// send him after the ball like anyone else; while he stayed the receiver nobody went for a
// ball rolling behind the plate and the play never ended.
TEST_F(Field, AThrowPastItsRunOverReceiverIsChasedDown) {
    fieldplay::readyplay();
    GAME_Actor *catcher = GAME_ActorAt(GAME_block.catcher), *third = f(5);
    ASSERT_NE(catcher, nullptr);
    const int32_t home[3] = {-10, 0, 10}, bag[3] = {-1420, 0, 20};
    place(*catcher, home);
    place(*third, bag);
    GAME_playState = 24;
    GAME_block.ballHolder = GAME_NONE;
    GAME_thrower = GAME_ActorIndex(third);
    GAME_block.ballReceiver = GAME_block.catcher;
    // Thrown high and hard toward the plate, as the third baseman's throw home.
    const int32_t from[3] = {-1403, 85, 13}, to[3] = {-10, 80, 10};
    BALL_ThrowTo(from, to, 27, 0);
    GAME_thrower = GAME_ActorIndex(third);
    GAME_state[FIELDER_GS_THROWOUTCOME] = 1; // the runner has run the catcher over
    Trace trace("runoverreceiver");
    bool loose = false;
    for (int t = 0; t < 1200 && GAME_block.ballHolder == GAME_NONE; t++) {
        playtick(trace);
        if (GAME_playState == 17) {
            loose = true;
            EXPECT_EQ(GAME_block.ballReceiver, GAME_NONE);
            EXPECT_EQ(GAME_thrower, GAME_NONE);
        }
    }
    EXPECT_TRUE(loose);
    EXPECT_NE(GAME_block.ballHolder, GAME_NONE) << "nobody went for the loose ball";
}

TEST_F(Field, DerbyPitcherRatesEveryPitch99AtOneSpeed) {
    PLAYERDB_PitcherRatings *r = ATBAT_PitcherRecord();
    ASSERT_NE(r, nullptr);
    // The rest of the record stays as it was: the arm warmth and the warming flag.
    PLAYERDB_SetPitcherAttribute(r, 50, 5);
    PLAYERDB_SetPitcherAttribute(r, 49, 1);
    ATBAT_SetDerbyPitcher(255);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(r, 50), 5);
    EXPECT_EQ(PLAYERDB_GetPitcherAttribute(r, 49), 1);
    const int speeds[ATBAT_RATEDTYPES] = {95, 92, 82, 85, 68, 90, 78, 75, 90};
    for (int type = 0; type < ATBAT_RATEDTYPES; type++) {
        SCOPED_TRACE(type);
        EXPECT_EQ(ATBAT_RatingField(r, type), 99);
        int a = 0, b = 0;
        ATBAT_SpeedFields(r, type, &a, &b);
        EXPECT_EQ(a, speeds[type]);
        EXPECT_EQ(b, speeds[type]);
    }
}

TEST_F(Field, DivesJumpsAndWallLeaps) {
    GAME_Actor *cf = f(7);
    // The jump: its catch window, the jumping flag, the dive bits; not twice.
    FIELDER_Jump(cf);
    EXPECT_EQ(cf->anim.sequence, FIELDER_SEQ_JUMP);
    EXPECT_EQ(cf->spare[FIELDER_SP_DIVE], 2);
    EXPECT_EQ(cf->spare[FIELDER_SP_WINDOWFIRST], 12);
    EXPECT_EQ(cf->spare[FIELDER_SP_WINDOWLAST], 20);
    EXPECT_EQ(cf->actionFlags, FIELDER_AF_JUMPING);
    FIELDER_Dive(cf, cf->position);
    EXPECT_EQ(cf->anim.sequence, FIELDER_SEQ_JUMP);
    // Standing again he dives, faster the faster he runs; the dive limits come from the
    // dive's travel in the loaded bank, the far one beyond the near one.
    FIELDER_Stand(cf, 0);
    EXPECT_EQ(cf->spare[FIELDER_SP_DIVE], 0);
    cf->runSpeed = RUNNER_SpeedFromRating(255);
    FIELDER_Dive(cf, cf->position);
    EXPECT_EQ(cf->anim.sequence, FIELDER_SEQ_DIVE);
    EXPECT_EQ(cf->spare[FIELDER_SP_DIVE], 1);
    EXPECT_EQ(cf->anim.speed, 0xE666 + 0xB333);
    FIELDER_UpdateDiveLimits();
    EXPECT_EQ(FIELDER_diveFar, 140);
    EXPECT_EQ(FIELDER_diveNear, 100);
}

TEST_F(Field, TakingAndLeavingTheFieldAndCelebrating) {
    GAME_state[GAME_BATTINGSIDE] = 1; // side 0 fields from its own dugout
    FIELDER_baseCover[2] = 3;
    FIELDER_TakeField();
    for (int s = 0; s < 9; s++) {
        SCOPED_TRACE(s);
        const GAME_Actor *a = f(s);
        EXPECT_EQ(a->runTarget[0], FIELDER_fieldPoints[s][0]);
        EXPECT_EQ(a->runTarget[2], FIELDER_fieldPoints[s][2]);
        EXPECT_EQ(a->base, RUNNER_DUGOUT);
        EXPECT_EQ((a->playFlags >> 3) & 7, 4u);
    }
    EXPECT_EQ(FIELDER_baseCover[2], GAME_NONE);
    EXPECT_EQ(FIELDER_AllSettled(), 0);
    ticks(2000);
    EXPECT_EQ(FIELDER_AllSettled(), 1);
    // Leaving: every fielder heads for the dugout of his side.
    EXPECT_EQ(FIELDER_LeaveField(0), 1);
    for (int s = 0; s < 9; s++) {
        EXPECT_EQ(f(s)->targetBase, RUNNER_DUGOUT);
        EXPECT_EQ(f(s)->base, RUNNER_OFFFIELD);
    }
    ticks(3000);
    for (int s = 0; s < 9; s++) EXPECT_FALSE(f(s)->teamBits & GAME_TB_ONFIELD) << s;
    // Gathering round the celebration point, then the celebration itself.
    const int32_t centre[3] = {-1440, 0, 1440};
    std::memcpy(FIELDER_celebrationPoint, centre, sizeof centre);
    EXPECT_EQ(FIELDER_GatherToCelebrate(1), 1);
    for (int i = 10; i < 20; i++) {
        const GAME_Actor &a = GAME_actors[i];
        const int32_t r = BALL_Planar(a.runTarget[0] - centre[0], a.runTarget[2] - centre[2]);
        EXPECT_GE(r, 62) << i;
        EXPECT_LE(r, 112) << i;
    }
    ticks(3000);
    FIELDER_Celebrate(1);
    for (int i = 10; i < 20; i++) EXPECT_EQ(GAME_actors[i].anim.sequence, RUNNER_SEQ_CELEBRATE);
}

TEST_F(Field, HumanPadMovesTheFielder) {
    GAME_linkGame = 1; // the pad as it is, not turned by the camera
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    CONTROLLER_slots[0].mode = 0;
    CONTROLLER_slots[0].actor = 3;
    GAME_Actor *second = f(3);
    second->controller = 0;
    // The pad value of each compass direction.
    int padfor[8];
    for (int &p : padfor) p = -1;
    for (int pad = 0; pad < 16; pad++) {
        CONTROLLER_slots[0].heldButtons = uint16_t(pad);
        const int d = CONTROL_ViewCompass(&CONTROLLER_slots[0]);
        if (d < 8 && padfor[d] < 0) padfor[d] = pad;
    }
    // Without the ball: 1024 units along the pad's direction, run mode 11.
    static const int steps[8][2] = {{-1, 1}, {0, 1},  {1, 1},   {1, 0},
                                    {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
    for (int d = 0; d < 8; d++) {
        if (padfor[d] < 0) continue;
        SCOPED_TRACE(d);
        place(*second, FIELDER_fieldPoints[3]);
        FIELDER_Stand(second, 0);
        CONTROLLER_slots[0].heldButtons = uint16_t(padfor[d]);
        FIELDER_StickMove(second);
        EXPECT_EQ(second->runTarget[0], FIELDER_fieldPoints[3][0] + 1024 * steps[d][0]);
        EXPECT_EQ(second->runTarget[2], FIELDER_fieldPoints[3][2] + 1024 * steps[d][1]);
        EXPECT_EQ(second->targetBase, 11);
    }
    // Holding the ball with fielding help on, the pad toward a base runs him at that base.
    FE_settings.setword(FE_OPTIONSWORD, (2u << 12) | 1u);
    place(*second, FIELDER_fieldPoints[3]);
    FIELDER_Stand(second, 0);
    give(3);
    const int32_t *first = RUNNER_BasePoint(1);
    const int32_t A = fixatan2(-(first[0] - second->position[0]), first[2] - second->position[2]);
    const int d = (((8192 - A) >> 13) % 8 + 8) % 8;
    ASSERT_GE(padfor[d], 0);
    CONTROLLER_slots[0].heldButtons = uint16_t(padfor[d]);
    FIELDER_StickMove(second);
    const int32_t before =
        BALL_Planar(first[0] - second->position[0], first[2] - second->position[2]);
    const int32_t after =
        BALL_Planar(first[0] - second->runTarget[0], first[2] - second->runTarget[2]);
    EXPECT_NEAR(before - after, 1024, 4);
    // A pad pointing nowhere moves nobody.
    const int32_t target[3] = {second->runTarget[0], 0, second->runTarget[2]};
    FIELDER_Stand(second, 0);
    CONTROLLER_slots[0].heldButtons = 0;
    second->runTarget[0] = target[0] + 7;
    FIELDER_StickMove(second);
    EXPECT_EQ(second->runTarget[0], target[0] + 7);
    GAME_linkGame = 0;
}

// The human fielder's buttons while the ball is loose: the pad near the way to the ball runs
// him to where he cuts it off (with fielding help), any other way or without help moves him
// along the pad; the run-to-base button runs him to the pad's base; the dive button dives a
// running fielder and jumps a standing one. Once the ball is held, letting go of the pad
// stops his pursuit.
TEST_F(Field, HumanFielderButtonsWhileTheBallIsLoose) {
    GAME_linkGame = 1; // the pad as it is, not turned by the camera
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
    CONTROLLER_Slot &pad = CONTROLLER_slots[0];
    pad.mode = 0;
    pad.actor = 3;
    GAME_Actor *second = f(3);
    second->controller = 0;
    int padfor[8];
    for (int &p : padfor) p = -1;
    for (int bits = 0; bits < 16; bits++) {
        pad.heldButtons = uint16_t(bits);
        const int d = CONTROL_ViewCompass(&pad);
        if (d < 8 && padfor[d] < 0) padfor[d] = bits;
    }
    static const int steps[8][2] = {{-1, 1}, {0, 1},  {1, 1},   {1, 0},
                                    {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
    // A grounder up the middle.
    setbases(0);
    fieldplay::readyplay();
    GAME_state[GAME_HITKIND] = 3;
    const int32_t contact[3] = {0, 30, 0};
    BALL_LaunchHit(contact, 40, fixatan2(1400, 1400), -2 * 65536 / 360);
    GAME_playState = 17;
    const int32_t *home = FIELDER_fieldPoints[3];
    auto ready = [&] {
        place(*second, home);
        FIELDER_Stand(second, 0);
        second->anim.flags &= ~ANIM_LOCKED;
        second->fieldingWord = 0;
        pad.newButtons = 0;
        pad.heldButtons = 0;
    };
    ready();
    int32_t P[3];
    FIELDER_PathIntercept(second, P, 0, 0);
    ASSERT_FALSE(P[0] == home[0] && P[2] == home[2]);
    const int s = FIELDER_AngleTo(home, P) / 128;
    struct Case {
        const char *what;
        int help, d;
        bool toball;
    } cases[] = {
        {"help on, the pad on the way", 1, s, true},
        {"help on, the pad an eighth left of the way", 1, (s + 7) % 8, true},
        {"help on, the pad an eighth right of the way", 1, (s + 1) % 8, true},
        {"help on, the pad away", 1, (s + 4) % 8, false},
        {"help off", 0, s, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GE(padfor[c.d], 0);
        FE_settings.setword(FE_OPTIONSWORD, (2u << 12) | uint32_t(c.help));
        ready();
        pad.heldButtons = uint16_t(padfor[c.d]);
        FIELDER_HumanFielding();
        EXPECT_EQ(second->targetBase, 11);
        EXPECT_TRUE(second->fieldingWord & FIELDER_FW_PURSUING);
        if (c.toball) {
            EXPECT_EQ(second->runTarget[0], P[0]);
            EXPECT_EQ(second->runTarget[2], P[2]);
        } else {
            EXPECT_EQ(second->runTarget[0], home[0] + 1024 * steps[c.d][0]);
            EXPECT_EQ(second->runTarget[2], home[2] + 1024 * steps[c.d][1]);
        }
    }
    // The run-to-base button with the pad up: second base.
    FE_settings.setword(FE_OPTIONSWORD, (2u << 12) | 1u);
    ready();
    pad.newButtons = uint16_t(CONTROLLER_UP | CONTROL_standard[7]);
    pad.heldButtons = pad.newButtons;
    FIELDER_HumanFielding();
    EXPECT_EQ(second->targetBase, RUNNER_FIELDERBASE);
    EXPECT_EQ(second->runTarget[0], RUNNER_BasePoint(2)[0]);
    EXPECT_EQ(second->runTarget[2], RUNNER_BasePoint(2)[2]);
    // The dive button: standing he jumps; running he dives.
    ready();
    pad.newButtons = uint16_t(CONTROL_standard[8]);
    FIELDER_HumanFielding();
    EXPECT_EQ(second->spare[FIELDER_SP_DIVE], 2);
    EXPECT_EQ(second->anim.sequence, FIELDER_SEQ_JUMP);
    ready();
    RUNNER_SendFielderTo(second, second->position, P, 11);
    pad.newButtons = uint16_t(CONTROL_standard[8]);
    FIELDER_HumanFielding();
    EXPECT_EQ(second->spare[FIELDER_SP_DIVE], 1);
    EXPECT_EQ(second->anim.sequence, FIELDER_SEQ_DIVE);
    // The ball held by another: with the pad let go his pursuit stops, facing the ball.
    ready();
    RUNNER_SendFielderTo(second, second->position, P, 11);
    second->fieldingWord |= FIELDER_FW_CHASING;
    GAME_playState = 24;
    give(4);
    FIELDER_HumanFielding();
    EXPECT_EQ(second->actionWord, 0);
    EXPECT_FALSE(second->fieldingWord & FIELDER_FW_CHASING);
    EXPECT_EQ(second->anim.facing, FIELDER_AngleTo(second->position, BALL_state.position));
    GAME_linkGame = 0;
}

// On a steal the catcher who has the pitch in his mitt throws to second with his snap throw
// (sequence 99), though the runners' phase has moved on to the play by then; with a ball put
// in play he makes an ordinary throw.
TEST_F(Field, TheCatchersSnapThrowOnASteal) {
    for (int inplay : {0, 3}) {
        SCOPED_TRACE(inplay);
        SetUp();
        GAME_playState = 24;
        GAME_state[GAME_RUNPHASE] = 3;
        GAME_state[GAME_HITKIND] = uint8_t(inplay);
        setbases(1);
        RUNNER_Advance(runner(1), 1, 2, 1);
        ticks(20);
        GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
        ASSERT_NE(c, nullptr);
        place(*c, RUNNER_BasePoint(0));
        place(*f(4), RUNNER_BasePoint(2));
        FIELDER_baseCover[2] = 4;
        give(GAME_block.catcher);
        FIELDER_ChooseThrow();
        EXPECT_EQ(GAME_state[FIELDER_GS_THROWBASE], 2);
        if (inplay)
            EXPECT_NE(c->anim.sequence, 99);
        else
            EXPECT_EQ(c->anim.sequence, 99);
    }
}
