// Whole plays on the field with runners: the ball, the fielders' chase, throws and catches
// and the runners' own decisions all run from the live tick's steps, and the test reads the
// outs, the credits, the play list and the runs at the end.
#include "runfixture.h"

#include "../commentary/blankbooth.h"

#include "ball.h"
#include "batter.h"
#include "fe.h"
#include "fieldplay.h"
#include "phrases.h"
#include "linescore.h"
#include "playstate.h"
#include "stats.h"
#include "tuning.h"

#include "fixmath.h"

#include <cmath>
#include <cstdio>
#include <string>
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

// A slow roller that kicks foul down the third-base line while the runner from third goes
// for the plate: with the bases loaded, every runner forced, he crosses it before the ball is
// called foul; alone on third and stealing, he crosses during the wait before the foul ends
// the play. Either way a foul ball scores nobody: the loose-ball state calls the foul and
// ends the play, and the foul's return walk puts each runner back on the base he held at
// the pitch, the runner from third back out of the dugout, with no run left to count when
// the play is recorded.
TEST_F(RunPlay, NoRunScoresOnAFoulBall) {
    const int32_t *home = RUNNER_BasePoint(0), *bag = RUNNER_BasePoint(3);
    const struct {
        const char *what;
        int bases;
        int32_t start; // his distance from the plate at contact
        bool steal;
    } cases[] = {
        {"bases loaded, near the plate", 7, 80, false},
        {"alone on third, stealing home", 4, 300, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        setbases(c.bases);
        fieldplay::readyplay();
        FIELDER_InitCovers();
        GAME_Actor *third = runner(3);
        const double length = std::hypot(double(bag[0] - home[0]), double(bag[2] - home[2]));
        const int32_t at[3] = {home[0] + int32_t((bag[0] - home[0]) * c.start / length), 0,
                               home[2] + int32_t((bag[2] - home[2]) * c.start / length)};
        if (c.steal) RUNNER_Steal(third);
        place(*third, at);
        hit(3, 14, 16384 + 1500, -3 * 65536 / 360);
        bool crossed = false;
        int t = 0, scoredat = -1;
        for (; t < 900 && GAME_playState == 17; t++) {
            GAME_ticksPending = 1;
            GAME_BallTick();
            GAME_MoveActors();
            GAME_FieldingTick();
            GAME_StatePlay();
            crossed = crossed || third->base == 4;
            if (scoredat < 0 && GAME_score[4]) scoredat = t;
        }
        SCOPED_TRACE(t);
        EXPECT_EQ(scoredat, -1); // the tick a run counted
        ASSERT_EQ(GAME_playState, 25);
        EXPECT_TRUE(BALL_state.foulDecided);
        EXPECT_EQ(GAME_state[212], 1);
        EXPECT_TRUE(crossed);
        // The return walk of the state after the play, then the runs of the play's record.
        int walk = 0;
        for (; walk < 1200 && !RUNNER_ReturnAfterPlay(); walk++) ticks(1);
        EXPECT_LT(walk, 1200);
        RUNNER_ScoreRuns();
        EXPECT_EQ(GAME_score[4], 0);
        EXPECT_EQ(GAME_state[264], 0);
        EXPECT_EQ(fieldplay::stat(13, 12), 0);
        for (int k = 1; k <= 3; k++) {
            if (!(c.bases & (1 << (k - 1)))) continue;
            SCOPED_TRACE(k);
            ASSERT_NE(runner(k), nullptr); // on the field
            EXPECT_EQ(runner(k)->base, k);
            EXPECT_TRUE(RUNNER_NearBase(runner(k)->position, k));
            EXPECT_EQ(runner(k)->playFlags & RUNNER_PF_RUNSTATE, 0u);
        }
    }
}

// A shallow fly and a pop-up, each taken standing by an infielder: the booth called the fly a
// fly ball at contact, and the catch call keeps it one; only the pop-up is said as an
// infielder's pop-up.
TEST_F(RunPlay, AnInfieldersCatchIsCalledByTheKindOfBall) {
    const int32_t popups = PBP_KeyFirst(PBP_K_PLAYLIST) + 36; // the six infield pop-up calls
    const struct {
        const char *what;
        int kind;
        bool popupcall;
    } cases[] = {{"a fly ball", BATTER_FLY, false}, {"a pop-up", BATTER_POPUP, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // a few plays, since the booth now and then calls any catch by the catcher's name alone
        bool popupcall = false;
        for (int elevation = 58; elevation <= 66; elevation += 2) {
            SCOPED_TRACE(elevation);
            SetUp();
            // the booth on a blank bank, for this play only
            const int streams = AUDIO_streamsEnabled, headless = GAME_state[GAME_HEADLESS];
            std::string pbyp = INSTALL_paths.path[INSTALL_PBYP];
            qvtest::TempDir booth;
            pbptest::startblankbooth(booth.path());
            setbases(0);
            fieldplay::readyplay();
            FIELDER_InitCovers();
            // high, to where the shortstop stands
            hit(c.kind, 22, fixatan2(-f(4)->position[0], f(4)->position[2]),
                elevation * 65536 / 360);
            std::vector<int32_t> said;
            const int t = playuntil(600, [&] {
                const PBP_ClipQueue &q = PBP_queue;
                for (int32_t i = q.readIndex; i != q.writeIndex; i = (i + 1) % PBP_QUEUESLOTS)
                    if (q.value[i] != PBP_SENTENCEEND) said.push_back(q.clip[i]);
                PBP_Reset();
                return out(batter());
            });
            PBP_Shutdown();
            AUDIO_streamsEnabled = streams;
            GAME_state[GAME_HEADLESS] = uint8_t(headless);
            std::snprintf(INSTALL_paths.path[INSTALL_PBYP], INSTALL_PATHSIZE, "%s", pbyp.c_str());
            SCOPED_TRACE(t);
            ASSERT_TRUE(out(batter()));
            EXPECT_EQ(GAME_state[203], 1); // caught in the air
            const int catcher = GAME_block.ballHolder;
            ASSERT_GE(catcher, 2);
            ASSERT_LE(catcher, 5);
            for (int32_t clip : said)
                popupcall = popupcall || (clip >= popups && clip < popups + 6);
            EXPECT_FALSE(said.empty());
        }
        EXPECT_EQ(popupcall, c.popupcall);
    }
}

// The pitch after a foul into the seats: the runner going on it is out for the third out
// while the catcher holds the ball. The fielding state ends the play; the foul's flight over
// the wall is no ball of this pitch to wait on.
TEST_F(RunPlay, APitchAfterAFoulIntoTheSeatsIsNoBallOutOfThePark) {
    setbases(1);
    fieldplay::readyplay();
    BALL_state.overWall = 1; // where the last ball went
    const int32_t release[3] = {-640, 96, 640};
    int32_t target[3] = {0, 40, 0};
    BALL_LaunchPitch(release, target);
    give(0);
    std::memcpy(BALL_state.position, f(0)->position, sizeof BALL_state.position);
    GAME_state[GAME_OUTS] = 3;
    GAME_playState = 24;
    for (int t = 0; t < 10 && GAME_playState == 24; t++) GAME_StateFielding();
    EXPECT_EQ(GAME_playState, 25);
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

