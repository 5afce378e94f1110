// The mover and the runner bookkeeping: speeds, sending and arriving, forces, outs, runs,
// tag plays, the home-plate collision and the play list.
#include "playstate.h"
#include "runfixture.h"

#include "ball.h"
#include "crowd.h"
#include "eventlog.h"
#include "fe.h"
#include "linescore.h"
#include "stats.h"

#include "fixmath.h"

#include <cstdlib>

using namespace runtest;

namespace {

int putouts(int actor) {
    return STATS_GetActorStat(GAME_ActorBits(&GAME_actors[actor]), STATS_THISGAME, 26, 0);
}
int assists(int actor) {
    return STATS_GetActorStat(GAME_ActorBits(&GAME_actors[actor]), STATS_THISGAME, 27, 0);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Speeds

TEST(RunnerSpeed, RatingProductIsSixtyFourBit) {
    // 255 x 1543 x 25631 passes 32 bits: the whole product must survive.
    EXPECT_EQ(RUNNER_SpeedFromRating(0), 333214);
    EXPECT_EQ(RUNNER_SpeedFromRating(255), 333214 + 153883);
    EXPECT_EQ(RUNNER_SpeedFromRating(100), 333214 + 60346);
}

TEST_F(RunField, RunSpeedByKindOfPlayer) {
    struct Case {
        const char *what;
        int actor, rating, injury;
        uint32_t mode;
        int32_t expected;
    } cases[] = {
        // 0.5 x (7.4325 + 5.8666): about 6.65 units a tick
        {"fast runner", 12, 99, 0, 0, 435787},
        // a human team's fielder at difficulty 2 with speed 0: 5.0844 exactly
        {"slow fielder", 3, 0, 0, 0, 333214},
        {"trotting runner", 12, 99, 0, 1, 0x4B17E},
        {"walking runner", 12, 99, 0, 2, 0x1F49F},
        {"runner, light injury", 12, 99, 11, 0, fixmul(0x8000, fixmul(487097 + 0x5DDDD, 0xC000))},
        {"runner, bad injury", 12, 99, 30, 0, fixmul(0x8000, fixmul(487097 + 0x5DDDD, 0x8000))},
    };
    GAME_state[GAME_CONTROLLERSIDES] = 0; // a human plays side 0
    CONTROLLER_slots[0].mode = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setrating(c.actor, SPEED, c.rating);
        setrating(c.actor, runtest::INJURY, c.injury);
        GAME_Actor &a = GAME_actors[c.actor];
        a.teamBits = (a.teamBits & ~RUNNER_TB_MODE) | (c.mode << RUNNER_TB_MODESHIFT);
        EXPECT_NEAR(RUNNER_RunSpeed(&a), c.expected, 1);
    }
}

// A computer team's fielders run faster the higher the computer skill, so a person meets the
// quickest fielders at ALL-STAR and the slowest at BEGINNER.
TEST_F(RunField, ComputerFieldersRunByTheComputerSkill) {
    for (int n = 0; n < 8; n++) GAME_state[GAME_CONTROLLERSIDES + n] = 2;
    GAME_state[GAME_CONTROLLERSIDES] = 1; // a person plays side 1; side 0 fields
    CONTROLLER_slots[0].mode = 0;
    setrating(3, SPEED, 0);
    setrating(3, runtest::INJURY, 0);
    const int32_t pace[4] = {0xCCCD, 0xCCCD, 0xD99A, 0xF333}; // EASY .. LEGENDARY
    const uint32_t saved = FE_settings.word(FE_OPTIONSWORD);
    for (int skill = 0; skill < 4; skill++) {
        FE_settings.setword(FE_OPTIONSWORD, uint32_t(skill) << 12);
        EXPECT_NEAR(RUNNER_RunSpeed(&GAME_actors[3]), fixmul(pace[skill], 333214), 1) << skill;
    }
    FE_settings.setword(FE_OPTIONSWORD, saved);
    GAME_state[GAME_CONTROLLERSIDES] = 2;
}

// A computer runner who started the play on a base runs on a batted ball as a driven runner
// (the driven bonus of his skill level, halved like all of a runner's speed); the batter-runner
// and a runner stealing on a pitch that was not hit run at their own speed.
TEST_F(RunField, ComputerRunnerOnBaseRunsDrivenOnABattedBall) {
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        GAME_state[GAME_CONTROLLERSIDES + n] = 2;
        CONTROLLER_slots[n].mode = 3;
    }
    FE_settings.setword(FE_OPTIONSWORD, 2u << 12); // computer skill 2: skill level 1
    setbases(2);
    const struct {
        const char *what;
        int actor, hitkind;
        int32_t extra; // over his speed on a pitch not hit
    } cases[] = {
        {"the runner from second on a ground ball", 12, 3, 0xC83F},
        {"the runner from second on a fly", 12, 1, 0xC83F},
        {"the batter-runner", 10, 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        setrating(c.actor, SPEED, 50);
        setrating(c.actor, runtest::INJURY, 0);
        GAME_Actor &a = GAME_actors[c.actor];
        GAME_state[GAME_HITKIND] = 0;
        const int32_t own = RUNNER_RunSpeed(&a);
        GAME_state[GAME_HITKIND] = uint8_t(c.hitkind);
        EXPECT_NEAR(RUNNER_RunSpeed(&a) - own, c.extra, 1);
    }
    // A person's runner runs driven only while his button is pressed.
    GAME_state[GAME_CONTROLLERSIDES] = 1; // a person plays side 1, the side at bat
    CONTROLLER_slots[0].mode = 0;
    GAME_state[GAME_HITKIND] = 0;
    const int32_t own = RUNNER_RunSpeed(&GAME_actors[12]);
    GAME_state[GAME_HITKIND] = 3;
    EXPECT_EQ(RUNNER_RunSpeed(&GAME_actors[12]), own);
    GAME_state[GAME_HITKIND] = 0;
}

TEST_F(RunField, SpeedClassFromRunningSpeed) {
    const struct {
        int rating, cls;
    } cases[] = {{0, 7}, {24, 7}, {25, 6}, {49, 6}, {50, 5}, {74, 5}, {75, 4}, {99, 4}};
    for (const auto &c : cases) {
        setrating(12, SPEED, c.rating);
        RUNNER_SetSpeedClass(&GAME_actors[12]);
        EXPECT_EQ((GAME_actors[12].teamBits & RUNNER_TB_SPEEDCLASS) >> 19, uint32_t(c.cls))
            << c.rating;
    }
}

TEST_F(RunField, ThrowTimeAddsTwentyBeyondTheThrowsRange) {
    GAME_Actor &f = GAME_actors[4];
    setrating(4, runtest::ARM, 99);
    const int32_t speed = FIELDER_ThrowSpeed(&f);
    const int64_t step = int64_t(speed) * 0xF851;
    const int32_t range = BALL_ThrowRange(speed);
    const int32_t here[3] = {0, 0, 0};
    place(f, here);
    EXPECT_EQ(RUNNER_ThrowTime(&f, here), 0);
    const int32_t near[3] = {0, 0, range + 160};
    EXPECT_EQ(RUNNER_ThrowTime(&f, near), int32_t(int64_t(range + 160) * 65536 / step));
    const int32_t far[3] = {0, 0, range + 161};
    EXPECT_EQ(RUNNER_ThrowTime(&f, far), int32_t(int64_t(range + 161) * 65536 / step) + 20);
}

TEST(RunnerBases, NearBaseIsFortyUnitsEachWay) {
    const int32_t *first = RUNNER_BasePoint(1);
    const int32_t at40[3] = {first[0] + 40, 0, first[2] - 40};
    const int32_t at41[3] = {first[0] + 41, 0, first[2]};
    EXPECT_TRUE(RUNNER_NearBase(at40, 1));
    EXPECT_FALSE(RUNNER_NearBase(at41, 1));
    EXPECT_FALSE(RUNNER_NearBase(at40, 5));
    EXPECT_TRUE(RUNNER_NearBase(RUNNER_BasePoint(0), 4)); // home again
}

// ---------------------------------------------------------------------------------------
// Sending and arriving

TEST_F(RunField, RunnerArrivesOnTheBasePointAndReachesIt) {
    setbases(0);
    GAME_Actor *b = batter();
    RUNNER_Advance(b, 0, 1, 1);
    EXPECT_EQ(b->targetBase, 1);
    EXPECT_NE(b->actionWord, 0);
    ticks(400);
    EXPECT_EQ(b->actionWord, 0);
    EXPECT_EQ(b->base, 1);
    EXPECT_EQ(b->position[0], RUNNER_BasePoint(1)[0]);
    EXPECT_EQ(b->position[2], RUNNER_BasePoint(1)[2]);
    EXPECT_TRUE(b->playFlags & RUNNER_PF_REACHED);
}

TEST_F(RunField, SendingToBaseFiveWalksHimOffTheField) {
    setbases(1);
    GAME_Actor *r = runner(1);
    RUNNER_Advance(r, 1, RUNNER_DUGOUT, 1);
    ticks(600);
    EXPECT_FALSE(r->teamBits & GAME_TB_ONFIELD);
    EXPECT_EQ(r->base, RUNNER_DUGOUT);
}

TEST_F(RunField, ForcedRunBurstRunsFasterThenNormal) {
    setbases(0);
    GAME_Actor *b = batter();
    RUNNER_Advance(b, 0, 1, 1);
    ticks(1);
    const int32_t normal = b->runSpeed;
    RUNNER_SetAdvance(b, 15);
    EXPECT_GT(b->runSpeed, normal);
    EXPECT_EQ(b->runKind, RUNNER_FORCEDRUN);
    ticks(15);
    EXPECT_EQ(b->advanceWord, 0);
    EXPECT_EQ(b->runSpeed, normal);
}

// ---------------------------------------------------------------------------------------
// Forces, outs and runs

TEST_F(RunField, ForcedChainForEveryOccupancy) {
    // Bases occupied (first, second, third) -> which of the runners on 1..3 are forced.
    const struct {
        int bases;
        bool forced1, forced2, forced3;
    } cases[] = {
        {0, false, false, false}, {1, true, false, false},  {2, false, false, false},
        {3, true, true, false},   {4, false, false, false}, {5, true, false, false},
        {6, false, false, false}, {7, true, true, true},
    };
    for (const auto &c : cases) {
        SetUp();
        setbases(c.bases);
        RUNNER_SetForces();
        SCOPED_TRACE(c.bases);
        EXPECT_TRUE(batter()->teamBits & GAME_TB_FORCED);
        const bool want[4] = {true, c.forced1, c.forced2, c.forced3};
        for (int k = 1; k <= 3; k++) {
            if (GAME_Actor *r = runner(k)) {
                EXPECT_EQ((r->teamBits & GAME_TB_FORCED) != 0, want[k]) << k;
            }
        }
        EXPECT_EQ(RUNNER_CountForced(), 1 + c.forced1 + c.forced2 + c.forced3);
    }
}

// Ball four with men on first and second: the batter's forced run to first pushes each man
// ahead on by one, whether he stands on his bag or is leading off it.
TEST_F(RunField, AWalkForcesOnEveryRunnerAheadEvenOffHisBag) {
    for (bool leading : {false, true}) {
        SCOPED_TRACE(leading);
        SetUp();
        setbases(3);
        GAME_Actor *onfirst = runner(1), *onsecond = runner(2);
        if (leading) { // both a few steps off toward the next base
            const int32_t *first = RUNNER_BasePoint(1), *second = RUNNER_BasePoint(2);
            const int32_t off1[3] = {first[0] - 160, 0, first[2]};
            const int32_t off2[3] = {second[0], 0, second[2] - 160};
            place(*onfirst, off1);
            place(*onsecond, off2);
        }
        RUNNER_SetForces();
        RUNNER_ForceOnWalk();
        RUNNER_Advance(batter(), 0, 1, 2);
        EXPECT_EQ(onfirst->targetBase, 2);
        EXPECT_EQ(onsecond->targetBase, 3);
        EXPECT_TRUE(onsecond->teamBits & GAME_TB_FORCED);
    }
}

TEST_F(RunField, OutLiftsTheForceAheadButCountsOnce) {
    setbases(3);
    RUNNER_SetForces();
    RUNNER_Out(batter());
    EXPECT_EQ(GAME_state[GAME_OUTS], 1);
    EXPECT_EQ(GAME_state[263], 1);
    EXPECT_FALSE(runner(1)->teamBits & GAME_TB_FORCED);
    EXPECT_FALSE(runner(2)->teamBits & GAME_TB_FORCED);
    // An out runner is not put out again.
    RUNNER_Out(batter());
    EXPECT_EQ(GAME_state[GAME_OUTS], 1);
    // A returning runner keeps his force (he must get back).
    SetUp();
    setbases(3);
    RUNNER_SetForces();
    runner(2)->runningFlags |= RUNNER_RF_RETURNING;
    RUNNER_Out(runner(1));
    EXPECT_TRUE(runner(2)->teamBits & GAME_TB_FORCED);
    EXPECT_TRUE(batter()->teamBits & GAME_TB_FORCED); // behind him: still forced
}

TEST_F(RunField, RunsCountOnlyWhenTheyMay) {
    enum Block { NONE, FORCEOUTS, FIRSTFLIGHT, FIRSTFLIGHTHOMER };
    const struct {
        const char *what;
        Block block;
        int scored;
    } cases[] = {
        {"plain run", NONE, 1},
        {"two outs and the batter still forced", FORCEOUTS, 0},
        {"fly still in its first flight", FIRSTFLIGHT, 0},
        {"home run in its first flight", FIRSTFLIGHTHOMER, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        setbases(4);
        GAME_Actor *r = runner(3);
        r->base = 4;
        r->playFlags |= 1u << RUNNER_PF_RUNSHIFT;
        if (c.block == FORCEOUTS) {
            GAME_state[GAME_OUTS] = 2;
            batter()->teamBits |= GAME_TB_FORCED;
        }
        if (c.block == FIRSTFLIGHT || c.block == FIRSTFLIGHTHOMER) {
            BALL_state.inFlight = 1;
            BALL_state.firstFlight = 1;
            BALL_state.flightKind = BALL_BATTED;
        }
        if (c.block == FIRSTFLIGHTHOMER) GAME_state[199] = 1;
        RUNNER_ScoreRuns();
        EXPECT_EQ(GAME_score[4], c.scored);
        EXPECT_EQ(GAME_state[264], c.scored);
        // counted once only
        RUNNER_ScoreRuns();
        EXPECT_EQ(GAME_score[4], c.scored);
    }
}

TEST_F(RunField, LineScoreKeepsTwentyFiveInnings) {
    for (int inning : {1, 24, 25, 26}) {
        for (int side : {0, 1}) {
            SCOPED_TRACE(inning * 10 + side);
            SetUp();
            GAME_state[GAME_BATTINGSIDE] = uint8_t(side);
            GAME_block.battingTeam = 10 * side;
            GAME_block.fieldingTeam = 10 * (side ^ 1);
            GAME_state[GAME_INNING] = uint8_t(inning);
            GAME_Actor &r = GAME_actors[10 * side + 3];
            r.teamBits |= GAME_TB_ONFIELD;
            r.base = 4;
            r.playFlags = 1u << RUNNER_PF_RUNSHIFT;
            GAME_block.runners[3] = 10 * side + 3;
            uint8_t before[352];
            std::memcpy(before, GAME_state.bytes.data(), sizeof before);
            RUNNER_ScoreRuns();
            EXPECT_EQ(GAME_score[4 * side], 1);
            EXPECT_EQ(GAME_GetLineScore(side, inning), inning <= 25 ? 1 : 0);
            const int at = (side == 0 ? 16 : 41) + inning;
            for (int b = 17; b < 67; b++) {
                const int grew = GAME_state[b] - before[b];
                EXPECT_EQ(grew, inning <= 25 && b == at ? 1 : 0) << "byte " << b;
            }
        }
    }
}

TEST_F(RunField, RunIsLoggedAndChargedToThePitcher) {
    setbases(4);
    GAME_Actor *r = runner(3);
    r->base = 4;
    r->playFlags |= (1u << RUNNER_PF_RUNSHIFT) | (1u << RUNNER_PF_PITCHERSHIFT);
    GAME_eventLog->length = 0;
    RUNNER_ScoreRuns();
    EXPECT_EQ(STATS_GetActorStat(GAME_ActorBits(r), STATS_THISGAME, 12, 0), 1);
    EXPECT_EQ(STATS_GetActorStat(0 << 5 | 1, STATS_THISGAME, 55, STATS_FIRSTPITCHING), 1);
    ASSERT_GE(GAME_eventLog->length, 2);
    EXPECT_EQ(GAME_eventLog->bytes[GAME_eventLog->length - 2], 34);
    EXPECT_EQ(GAME_eventLog->bytes[GAME_eventLog->length - 1], 0x80 | 3);
}

// ---------------------------------------------------------------------------------------
// Tag plays, forces and the play list

TEST_F(RunField, ForceAtSecondPutsTheRunnerOutAndCreditsTheFielders) {
    setbases(1);
    RUNNER_SetForces();
    GAME_Actor *r = runner(1);
    RUNNER_Advance(r, 1, 2, 2);
    GAME_Actor &ss = GAME_actors[4];
    place(ss, RUNNER_BasePoint(2));
    give(4);
    GAME_lastThrower = 5;
    RUNNER_ForceAtBase();
    EXPECT_TRUE(r->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(putouts(4), 1);
    EXPECT_EQ(assists(5), 1);
    EXPECT_EQ(GAME_state.u16(RUNNER_PLAYLIST), 0x100 | 4 | 0x1000);
    EXPECT_EQ(GAME_state.u16(RUNNER_PLAYLIST + 2), 0xFFFF);
    // A runner already safe on the base is not forced out.
    SetUp();
    setbases(1);
    RUNNER_SetForces();
    place(*runner(1), RUNNER_BasePoint(2));
    place(GAME_actors[4], RUNNER_BasePoint(2));
    give(4);
    RUNNER_ForceAtBase();
    EXPECT_FALSE(runner(1)->playFlags & RUNNER_PF_OUT);
}

// The third out ends the half: the force left standing at second when a fly caught there made
// the third out, a tag or the passing rule put nobody out after it.
TEST_F(RunField, NoOutAfterTheThird) {
    setbases(1);
    GAME_state[GAME_OUTS] = 2;
    GAME_state[GAME_HITKIND] = 1;
    RUNNER_SetForces();
    RUNNER_Out(batter()); // the fly is caught
    ASSERT_EQ(GAME_state[GAME_OUTS], 3);
    GAME_Actor *r = runner(1);
    place(GAME_actors[4], RUNNER_BasePoint(2));
    give(4);
    RUNNER_ForceAtBase();
    RUNNER_TagResult(r, 1);
    RUNNER_Out(r);
    EXPECT_FALSE(r->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(GAME_state[GAME_OUTS], 3);
    EXPECT_EQ(putouts(4), 0);
}

// A pickoff throw caught at first is no force play on the batter: a batter who steps back
// to his place at home during the play is not forced to first, since no ball is in play.
TEST_F(RunField, BatterIsNotForcedWithoutABallInPlay) {
    setbases(1);
    GAME_state[GAME_HITKIND] = 0;
    GAME_state[GAME_RUNPHASE] = 3; // the pickoff's throw is being fielded
    GAME_Actor *b = batter();
    b->targetBase = 0;
    RUNNER_ReachBase(b);
    EXPECT_FALSE(b->teamBits & GAME_TB_FORCED);
    place(GAME_actors[3], RUNNER_BasePoint(1));
    give(3);
    RUNNER_ForceAtBase();
    EXPECT_FALSE(b->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(GAME_state[GAME_OUTS], 0);
    // With the ball in play he is.
    GAME_state[GAME_HITKIND] = 3;
    RUNNER_ReachBase(b);
    EXPECT_TRUE(b->teamBits & GAME_TB_FORCED);
}

// A forced bit that outlived its play (a runner stranded at the end of a half keeps it until
// he bats again) is gone when he comes up and before every pitch: a pickoff caught at first
// does not put the batter out, nor one caught at second the runner who stands on first.
TEST_F(RunField, PitchStartsWithNobodyForced) {
    setbases(1);
    GAME_state[GAME_HITKIND] = 3;
    RUNNER_SetForces(); // the last play's force
    GAME_state[GAME_HITKIND] = 0;
    // The batter who comes up with the bit is cleared of it in the box.
    GAME_StateBatterUp();
    EXPECT_FALSE(batter()->teamBits & GAME_TB_FORCED);
    batter()->teamBits |= GAME_TB_FORCED;
    GAME_PrePitchReset();
    struct {
        int base, fielder, slot;
    } pickoffs[] = {{1, 3, 0}, {2, 4, 1}};
    for (const auto &p : pickoffs) {
        GAME_Actor *r = runner(p.slot);
        ASSERT_NE(r, nullptr);
        EXPECT_FALSE(r->teamBits & GAME_TB_FORCED) << "slot " << p.slot;
        place(GAME_actors[p.fielder], RUNNER_BasePoint(p.base));
        give(p.fielder);
        RUNNER_ForceAtBase();
        EXPECT_FALSE(r->playFlags & RUNNER_PF_OUT) << "pickoff at " << p.base;
        const int32_t away[3] = {-2000, 0, 2000};
        place(GAME_actors[p.fielder], away);
    }
    EXPECT_EQ(GAME_state[GAME_OUTS], 0);
}

TEST_F(RunField, TagOfARunnerOffTheBase) {
    setbases(2);
    GAME_Actor *r = runner(2);
    const int32_t between[3] = {-1430, 0, 700};
    place(*r, between);
    r->targetBase = 3;
    r->actionWord = 10;
    GAME_Actor &tb = GAME_actors[5];
    place(tb, between);
    give(5);
    RUNNER_TagCheck();
    EXPECT_TRUE(r->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(putouts(5), 1);
    // On the base he is safe, and the safe call is made once.
    SetUp();
    setbases(2);
    place(GAME_actors[3], RUNNER_BasePoint(2));
    give(3);
    const int crowd = CROWD_journal.events;
    RUNNER_TagCheck();
    RUNNER_TagCheck();
    EXPECT_FALSE(runner(2)->playFlags & RUNNER_PF_OUT);
    EXPECT_EQ(CROWD_journal.events - crowd, 1);
}

// The reached-base mark covers the base he reached: a runner who came back to first earlier
// in the at bat and now steals is tagged out short of second.
TEST_F(RunField, AStealingRunnerWhoReachedFirstBeforeCanBeTaggedOut) {
    setbases(1);
    GAME_Actor *r = runner(1);
    r->playFlags |= RUNNER_PF_REACHED;
    RUNNER_Advance(r, 1, 2, 1);
    EXPECT_FALSE(r->playFlags & RUNNER_PF_REACHED);
    const int32_t short2[3] = {-1400, 0, 1440};
    place(*r, short2);
    r->actionWord = 5;
    place(GAME_actors[4], RUNNER_BasePoint(2));
    give(4);
    RUNNER_TagCheck();
    EXPECT_TRUE(r->playFlags & RUNNER_PF_OUT);
}

TEST_F(RunField, TagOnArrivalNeedsTheSweep) {
    for (bool sweeping : {false, true}) {
        SetUp();
        setbases(1);
        GAME_Actor *r = runner(1);
        r->targetBase = 2;
        GAME_Actor &ss = GAME_actors[4];
        place(ss, RUNNER_BasePoint(2));
        give(4);
        if (sweeping) {
            ANIM_StartSequence(&ss.anim, RUNNER_SEQ_TAG, 0, 10);
            ss.anim.flags |= ANIM_LOCKED;
        }
        RUNNER_TagOnArrival(r);
        EXPECT_EQ((r->playFlags & RUNNER_PF_OUT) != 0, sweeping);
    }
}

TEST_F(RunField, PlayListKeepsNineAndMergesRepeats) {
    RUNNER_ClearPlayList();
    for (int i = 0; i < 10; i++) RUNNER_AddToPlayList(&GAME_actors[i % 9], nullptr, 0x100);
    // the tenth play pushed the first out
    EXPECT_EQ(GAME_state.u16(RUNNER_PLAYLIST) & 0xFF, 1);
    EXPECT_EQ(GAME_state.u16(RUNNER_PLAYLIST + 16) & 0xFF, 0);
    RUNNER_ClearPlayList();
    GAME_Actor runnerOnSecond{};
    runnerOnSecond.previousTarget = 2;
    RUNNER_AddToPlayList(&GAME_actors[4], nullptr, 0x200);
    RUNNER_AddToPlayList(&GAME_actors[4], &runnerOnSecond, 0x100);
    EXPECT_EQ(GAME_state.u16(RUNNER_PLAYLIST), 0x300 | 0x2000 | 4);
    EXPECT_EQ(GAME_state.u16(RUNNER_PLAYLIST + 2), 0xFFFF);
}

TEST_F(RunField, CollisionChanceStaysInPercent) {
    const struct {
        int acc, fieldWeight, runWeight, expected;
    } cases[] = {
        {60, 200, 200, 15}, // accuracy 154 and middling weights change nothing
        {99, 240, 160, 0},  // every term against the runner: 15 - 5 - 5 - 5
        {10, 160, 240, 30}, // every term for him: 15 + 5 + 5 + 5
    };
    for (const auto &c : cases) {
        setrating(0, FIELDACC, c.acc);
        setrating(0, WEIGHT, c.fieldWeight);
        setrating(13, WEIGHT, c.runWeight);
        EXPECT_EQ(RUNNER_CollisionChance(&GAME_actors[13], &GAME_actors[0]), c.expected);
    }
    // A catcher caught at the very start of a committed motion: 100 + 15 + 15, held to 100.
    ANIM_StartSequence(&GAME_actors[0].anim, RUNNER_SEQ_TAG, 0, 0);
    GAME_actors[0].anim.flags |= ANIM_LOCKED;
    setrating(0, FIELDACC, 10);
    setrating(0, WEIGHT, 160);
    setrating(13, WEIGHT, 240);
    EXPECT_EQ(RUNNER_CollisionChance(&GAME_actors[13], &GAME_actors[0]), 100);
}

TEST_F(RunField, HomeCollisionDecidesTheRunner) {
    int outs = 0, safe = 0;
    for (int trial = 0; trial < 40; trial++) {
        SetUp();
        const uint32_t seeds[6] = {uint32_t(trial * 7919 + 1), 2, 3, 4, 5, 6};
        GAME_SeedRandom(seeds);
        setbases(4);
        GAME_Actor *r = runner(3);
        r->targetBase = 4;
        place(GAME_actors[0], RUNNER_BasePoint(0));
        give(0);
        RUNNER_Collision(r, &GAME_actors[0]);
        if (r->playFlags & RUNNER_PF_OUT)
            outs++;
        else
            safe++;
    }
    EXPECT_GT(outs, safe); // 15% or so knock the ball loose
}
