// Whole plays on the field with runners: the ball, the fielders' chase, throws and catches
// and the runners' own decisions all run from the live tick's steps, and the test reads the
// outs, the credits, the play list and the runs at the end.
#include "runfixture.h"

#include "ball.h"
#include "fe.h"
#include "fieldplay.h"
#include "linescore.h"
#include "playstate.h"
#include "stats.h"
#include "tuning.h"

#include "fixmath.h"

#include <vector>

using namespace runtest;

namespace {

class RunPlay : public RunField {
  protected:
    void SetUp() override {
        RunField::SetUp();
        fieldplay::computerfield();
    }
    static GAME_Actor *f(int slot) { return &GAME_actors[slot]; }
    static int putouts(int actor) { return fieldplay::stat(actor, 26); }
    static int assists(int actor) { return fieldplay::stat(actor, 27); }
    // The fielding slots of the play list, in order, up to its end mark.
    static std::vector<int> playlist() {
        std::vector<int> slots;
        for (int i = 0; i < RUNNER_PLAYENTRIES; i++) {
            const uint16_t e = GAME_state.u16(RUNNER_PLAYLIST + 2 * i);
            if (e == 0xFFFF) break;
            slots.push_back(e & 0xFF);
        }
        return slots;
    }
    // The ball put in play from the plate: forces, start delays and the chase ranked.
    void hit(int kind, int32_t speed, int32_t spray, int32_t elevation) {
        GAME_state[GAME_HITKIND] = uint8_t(kind);
        const int32_t contact[3] = {0, 40, 0};
        BALL_LaunchHit(contact, speed, spray, elevation);
        RUNNER_SetForces();
        RUNNER_SetStartDelays();
        FIELDER_RankChasers();
        RUNNER_Advance(batter(), 0, 1, 2);
        GAME_playState = 17;
    }
    // Plays until the condition holds or the ticks run out; the ticks played.
    template <class Done> int playuntil(int limit, Done done) {
        int t = 0;
        for (; t < limit && !done(); t++) fieldplay::tick();
        return t;
    }
    static bool out(const GAME_Actor *r) { return (r->playFlags & RUNNER_PF_OUT) != 0; }
    // The runner from third caught between third and home on a ground ball, the batter safe
    // at first: the runner at a point of the line heading for base 4 (home) or 3, the third
    // baseman on his bag and the catcher holding the ball at a point of his own.
    GAME_Actor *rundown(const int32_t *at, int heading, const int32_t *catcher, int speed = 50) {
        setbases(4);
        setrating(13, SPEED, speed);
        fieldplay::readyplay();
        FIELDER_InitCovers();
        GAME_state[GAME_HITKIND] = 3;
        GAME_state[GAME_RUNPHASE] = 3;
        GAME_infieldFly = 1; // a ground ball: no infield fly
        GAME_Actor *r = runner(3);
        place(*r, at);
        GAME_Actor *b = batter();
        place(*b, RUNNER_BasePoint(1));
        b->base = b->targetBase = b->previousTarget = 1;
        if (heading == 4)
            RUNNER_Advance(r, 3, 4, 1);
        else
            RUNNER_SendOn(r, 3, 1);
        place(*f(5), RUNNER_BasePoint(3));
        FIELDER_Stand(f(5), 512);
        give(0);
        place(*f(0), catcher);
        std::memcpy(BALL_state.position, catcher, sizeof BALL_state.position);
        GAME_playState = 24;
        return r;
    }
    // Plays the rundown until the runner is out, scores or stands safe on a base; the ticks
    // played, and the times he turned between third and home.
    int playrundown(GAME_Actor *r, int limit, int *turns) {
        int heading = r->targetBase;
        return playuntil(limit, [&] {
            if (r->targetBase != heading && r->targetBase <= 4) {
                heading = r->targetBase;
                ++*turns;
            }
            return out(r) || (r->playFlags & RUNNER_PF_RUNSTATE) ||
                   (settled(r) && RUNNER_SafeOnBase(r));
        });
    }
    static bool settled(const GAME_Actor *r) {
        return out(r) || (r->actionWord == 0 && r->targetBase == r->base);
    }
};

} // namespace

// A grounder to the shortstop with a runner on first: he feeds the second baseman at the
// bag, who turns it to first.
TEST_F(RunPlay, SixFourThreeDoublePlay) {
    setbases(1);
    setrating(10, SPEED, 5);
    setrating(11, SPEED, 5);
    fieldplay::readyplay();
    FIELDER_InitCovers();
    hit(3, 44, fixatan2(-f(4)->position[0], f(4)->position[2]), -2 * 65536 / 360);
    GAME_Actor *first = runner(1);
    const int t = playuntil(1500, [&] { return out(batter()) && out(first); });
    SCOPED_TRACE(t);
    EXPECT_EQ(FIELDER_chaser, 4);
    EXPECT_TRUE(out(first));
    EXPECT_TRUE(out(batter()));
    EXPECT_EQ(GAME_state[GAME_OUTS], 2);
    EXPECT_EQ(putouts(3), 1); // the second baseman at second
    EXPECT_EQ(putouts(2), 1); // the first baseman
    EXPECT_EQ(assists(4), 1); // the shortstop's feed
    EXPECT_EQ(assists(3), 1); // the relay
    EXPECT_EQ(playlist(), (std::vector<int>{4, 3, 2}));
}

// A runner on first steals on the pitch and the catcher holds it: the play goes on from the
// state after the pitch, which picks the throw. A runner who goes with the pitch is thrown
// out at second; one who is well on his way when the catcher has the ball is safe.
TEST_F(RunPlay, StealOfSecondAgainstTheCatchersThrow) {
    const struct {
        const char *what;
        int speed, headstart;
        bool thrownout;
    } cases[] = {
        {"average runner going with the pitch", 50, 0, true},
        {"fast runner well on his way", 99, 140, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        setbases(1);
        setrating(11, SPEED, c.speed);
        fieldplay::readyplay();
        FIELDER_InitCovers();
        GAME_state[GAME_RUNPHASE] = 1;
        GAME_Actor *r = runner(1);
        RUNNER_Steal(r);
        EXPECT_EQ(r->targetBase, 2);
        ticks(c.headstart);
        give(0);
        std::memcpy(BALL_state.position, f(0)->position, sizeof BALL_state.position);
        GAME_StateAfterPitch();
        ASSERT_EQ(GAME_playState, 24);
        const int cover = FIELDER_baseCover[2];
        ASSERT_TRUE(cover == 3 || cover == 4) << cover;
        const int t = playuntil(900, [&] {
            return out(r) || (r->base == 2 && settled(r) && GAME_block.ballHolder == cover);
        });
        SCOPED_TRACE(t);
        ASSERT_LT(t, 900);
        EXPECT_EQ(out(r), c.thrownout);
        EXPECT_EQ(r->base, c.thrownout ? 1 : 2);
        EXPECT_EQ(GAME_state[GAME_OUTS], c.thrownout ? 1 : 0);
        EXPECT_EQ(putouts(cover), c.thrownout ? 1 : 0);
        EXPECT_EQ(assists(0), c.thrownout ? 1 : 0); // the catcher's throw
    }
}

// One out, a runner on third and a fly to centre: the runner goes back to tag, and after the
// catch the centre fielder sets himself before he throws. A runner who sees he beats the
// throw home leaves and scores; one who would not holds third.
TEST_F(RunPlay, SacrificeFlyScoresOrHoldsTheRunnerOnThird) {
    const struct {
        const char *what;
        int speed;
        int32_t ballspeed;
        bool scores;
    } cases[] = {
        {"a fast runner, a deep fly", 90, 38, true},
        {"an average runner, a medium fly", 50, 32, true}, // held while the throw came at once
        {"a slow runner, a deep fly", 10, 36, true},       // likewise
        {"a slow runner, a medium fly", 10, 30, false},
        {"a fast runner, a shallow fly", 90, 27, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        setbases(4);
        GAME_state[GAME_OUTS] = 1;
        setrating(13, SPEED, c.speed);
        fieldplay::readyplay();
        setrating(7, ARM, 40);
        FIELDER_InitCovers();
        GAME_Actor *third = runner(3);
        hit(1, c.ballspeed, 8192, 40 * 65536 / 360);
        bool tagged = false, caught = false;
        const int t = playuntil(1500, [&] {
            if (!caught && GAME_block.ballHolder == 7) {
                caught = true;
                tagged = RUNNER_NearBase(third->position, 3);
            }
            const bool held = caught && GAME_block.ballHolder != GAME_NONE &&
                              GAME_block.ballHolder != 7 && settled(third);
            return out(third) || held ||
                   (third->playFlags & RUNNER_PF_RUNSTATE) == (2u << RUNNER_PF_RUNSHIFT);
        });
        SCOPED_TRACE(t);
        ASSERT_LT(t, 1500);
        EXPECT_TRUE(caught);
        EXPECT_TRUE(tagged); // on his base when the fly came down
        EXPECT_TRUE(out(batter()));
        EXPECT_EQ(putouts(7), 1);
        EXPECT_FALSE(out(third));
        EXPECT_EQ(GAME_state[GAME_OUTS], 2);
        EXPECT_EQ(GAME_score[4], c.scores ? 1 : 0); // side 1 bats
        EXPECT_EQ(fieldplay::stat(13, 12), c.scores ? 1 : 0); // his run
        if (!c.scores) {
            EXPECT_EQ(third->base, 3);
        }
    }
}

// Two outs, a runner on second going on contact and a line drive that drops in centre: the
// centre fielder who picks the ball up sets himself before he throws home. The runner scores
// on the ball the fielder reaches after four seconds; the one he has half a second sooner
// holds him at third.
TEST_F(RunPlay, SingleToCentreScoresOrHoldsTheRunnerFromSecond) {
    const struct {
        const char *what;
        int32_t ballspeed, elevation;
        bool scores;
    } cases[] = {
        {"a soft liner to left-centre", 24, 8, true},
        {"a harder, lower liner to left-centre", 28, 4, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        setbases(2);
        GAME_state[GAME_OUTS] = 2;
        setrating(12, SPEED, 50);
        fieldplay::readyplay();
        FIELDER_InitCovers();
        GAME_Actor *second = runner(2);
        hit(2, c.ballspeed, 6000, c.elevation * 65536 / 360);
        int tick = 0, picked = -1, thrown = -1, holder = GAME_NONE;
        const int t = playuntil(1500, [&] {
            tick++;
            if (picked < 0 && GAME_block.ballHolder != GAME_NONE) {
                picked = tick;
                holder = GAME_block.ballHolder;
            }
            if (picked >= 0 && thrown < 0 && BALL_state.inFlight &&
                GAME_block.ballHolder == GAME_NONE)
                thrown = tick;
            return out(second) ||
                   (second->playFlags & RUNNER_PF_RUNSTATE) == (2u << RUNNER_PF_RUNSHIFT) ||
                   (picked >= 0 && tick > picked + 200 && settled(second));
        });
        SCOPED_TRACE(t);
        ASSERT_LT(t, 1500);
        EXPECT_EQ(holder, 7); // the centre fielder picked it up
        ASSERT_GT(thrown, 0);
        EXPECT_GE(thrown - picked, TUNE_OUTFIELD_PICKUP_SET); // set before the throw
        EXPECT_FALSE(out(second));
        EXPECT_EQ(GAME_score[4], c.scores ? 1 : 0); // side 1 bats
        EXPECT_EQ(second->base, c.scores ? 4 : 3);
    }
}

// The runner from third is caught between third and home with the third baseman on his bag
// and the catcher holding the ball: he turns back, turns again as the ball goes to third,
// and is tagged at the plate.
TEST_F(RunPlay, RundownBetweenThirdAndHome) {
    const int32_t *home = RUNNER_BasePoint(0), *bag = RUNNER_BasePoint(3);
    const int32_t midway[3] = {(home[0] + bag[0]) / 2, 0, (home[2] + bag[2]) / 2};
    GAME_Actor *r = rundown(midway, 4, home);
    int turns = 0;
    const int t = playrundown(r, 1200, &turns);
    SCOPED_TRACE(t);
    EXPECT_TRUE(out(r));
    EXPECT_GE(turns, 2); // back toward third, then home again
    EXPECT_FALSE(out(batter()));
    EXPECT_EQ(GAME_state[GAME_OUTS], 1);
    EXPECT_EQ(putouts(0), 1);
    EXPECT_EQ(assists(5), 1);
}

// The catcher, who has already run at the runner once, holds the ball up the line from the
// plate. Each step he takes toward the runner makes home the runner's better base, and each
// step back to the plate makes third his better one: the runner turned with every step and
// the catcher with him, for as long as ten seconds (and in a league game for ever). A runner
// turns back only so often; then he runs on, and the play ends in a tag or on a base.
TEST_F(RunPlay, RundownEndsAfterTheRunnersLastTurn) {
    const struct {
        const char *what;
        int runnerspeed, catcherspeed, arm;
        int32_t runnerx, catcherx;
        int heading;
    } cases[] = {
        {"heading home, the catcher 250 units up the line", 31, 35, 80, -790, -250, 4},
        {"heading back to third", 31, 35, 80, -790, -250, 3},
        {"a slow runner against a strong arm", 20, 20, 99, -900, -230, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const int32_t at[3] = {c.runnerx, 0, 11}, catcher[3] = {c.catcherx, 0, 10};
        GAME_Actor *r = rundown(at, c.heading, catcher, c.runnerspeed);
        setrating(0, SPEED, c.catcherspeed);
        setrating(0, ARM, c.arm);
        f(0)->fieldingWord |= FIELDER_FW_CHASING;
        int turns = 0;
        const int t = playrundown(r, 3000, &turns);
        SCOPED_TRACE(t);
        EXPECT_LT(t, 300); // five seconds
        EXPECT_LE(turns, RUNNER_RUNDOWNTURNS);
        EXPECT_TRUE(out(r) || (settled(r) && RUNNER_SafeOnBase(r)));
        EXPECT_EQ(GAME_state[GAME_OUTS], out(r) ? 1 : 0);
    }
}

