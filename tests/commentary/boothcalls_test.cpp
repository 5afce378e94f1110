// What the booth says at the end of a play, on prepared plays: the play states choose the
// remark (the hit-and-run, the home run's runs and its distance, the sacrifice fly, the
// error) from what happened, and the remark read from the queue must match the play.
#include "../game/runfixture.h"

#include "audio.h"
#include "ball.h"
#include "blankbooth.h"
#include "batter.h"
#include "install.h"
#include "pbp.h"
#include "phrases.h"
#include "playstate.h"
#include "stats.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using runtest::RunField;

struct Sentence {
    std::string caption;
    std::vector<int32_t> clips;
};

class BoothCalls : public RunField {
  protected:
    void SetUp() override {
        RunField::SetUp();
        pbptest::startblankbooth(dir.path());
        ASSERT_NE(PBP_queue.offsets, nullptr);
        PBP_SeedRandom(std::array<uint32_t, 6>{1, 2, 3, 4, 5, 6}.data());
        STRATEGY_state.STRATEGY_offense = 0;
    }
    void TearDown() override { PBP_Shutdown(); }
    // A fresh play on the same booth.
    void fresh() {
        RunField::SetUp();
        PBP_Reset();
        STRATEGY_state.STRATEGY_offense = 0;
    }

    // The sentences waiting in the queue, with the caption each was fired under.
    static std::vector<Sentence> sentences() {
        std::vector<Sentence> out;
        const PBP_ClipQueue &q = PBP_queue;
        bool open = false;
        for (int32_t i = q.readIndex; i != q.writeIndex; i = (i + 1) % PBP_QUEUESLOTS) {
            if (q.value[i] == PBP_SENTENCEEND) {
                open = false;
                continue;
            }
            if (!open) out.push_back({q.caption[i], {}});
            open = true;
            out.back().clips.push_back(q.clip[i]);
        }
        return out;
    }
    // The clips of the first sentence fired under the caption (empty when none was).
    static std::vector<int32_t> said(const char *caption) {
        for (const Sentence &s : sentences())
            if (s.caption == caption) return s.clips;
        return {};
    }
    static bool inkey(int32_t clip, PBP_KeyId id, int first, int last) {
        return clip >= PBP_KeyFirst(id) + first && clip <= PBP_KeyFirst(id) + last;
    }
    // A runner of the play who crossed the plate and has walked off the field: he keeps his
    // slot of the play, but the bases no longer know him.
    static void gonehome(GAME_Actor *r) {
        r->base = r->targetBase = RUNNER_DUGOUT;
        r->teamBits &= ~GAME_TB_ONFIELD;
        r->playFlags |= 2u << RUNNER_PF_RUNSHIFT;
    }
    qvtest::TempDir dir;
};

// The remark on the hit-and-run is said only when the manager called it: the runner from
// first reaching second on a single through the air proves nothing by itself.
TEST_F(BoothCalls, TheHitAndRunRemarkNeedsTheCall) {
    for (const int call : {0, 8}) {
        int remarks = 0;
        for (int n = 0; n < 40; n++) {
            fresh();
            setbases(1);
            GAME_Actor *b = batter(), *r = runner(1);
            b->base = b->targetBase = 1;
            r->base = r->targetBase = 2;
            GAME_state[GAME_HITKIND] = BATTER_LINER;
            GAME_state[283] = 2; // the after-play remark, no hit remark
            STRATEGY_state.STRATEGY_offense = uint8_t(call);
            for (int skip = 0; skip < n; skip++) GAME_Random(); // another draw each time
            GAME_playState = 25;
            GAME_StatePlayComment();
            ASSERT_EQ(GAME_playState, 26);
            remarks += said("PostPlayHitNRun").empty() ? 0 : 1;
        }
        if (call == 8)
            EXPECT_GT(remarks, 0) << "a hit-and-run that worked";
        else
            EXPECT_EQ(remarks, 0) << "no hit-and-run was called";
    }
}

// The remark after a home run counts the runs it brought in, the runners who scored ahead
// of the batter and left the field among them; the call of the home run is a grand slam's
// when the bases were loaded at the crack of the bat.
TEST_F(BoothCalls, AHomeRunIsCalledWithTheRunsItBroughtIn) {
    const struct {
        int bases, gone; // runners on base, and those of them already off the field
        int first, last; // the remark list's entries for the runs (two-run .. grand slam)
    } cases[] = {
        {4, 1, 38, 39}, // two runs, the runner from third gone
        {3, 2, 40, 41}, // three runs, the runners from first and second both gone
        {7, 2, -1, -1}, // a grand slam with two of its runners gone: f 4 or 45
        {7, 0, -1, -1}, // and with all three still walking off
    };
    for (const auto &c : cases) {
        int runsremarks = 0, slamcalls = 0;
        for (int n = 0; n < 24; n++) {
            fresh();
            setbases(c.bases);
            int gone = 0;
            for (int k = 1; k <= 3; k++) {
                GAME_Actor *r = runner(k);
                if (!r) continue;
                if (gone++ < c.gone)
                    gonehome(r);
                else
                    r->base = r->targetBase = 4;
            }
            GAME_state[GAME_HITKIND] = BATTER_FLY;
            GAME_state[256] = 1; // the long-ball call was made
            BALL_state.overWall = 0;
            GAME_playState = 18;
            GAME_StateHomeRun();
            const std::vector<int32_t> call = said("Homerun");
            ASSERT_FALSE(call.empty());
            slamcalls += inkey(call[0], PBP_K_HITHOMER, 42, 43) ? 1 : 0;
            // the trot is over: the batter and the runners still on the field are home
            PBP_Reset();
            batter()->base = batter()->targetBase = 4;
            GAME_state[283] = 1;
            GAME_playState = 25;
            GAME_StatePlayComment();
            const std::vector<int32_t> hit = said("PlayHitComment");
            ASSERT_FALSE(hit.empty());
            const bool runs = c.first >= 0 ? inkey(hit[0], PBP_K_HITHOMER, c.first, c.last)
                                           : inkey(hit[0], PBP_K_HITHOMER, 4, 4) ||
                                                 inkey(hit[0], PBP_K_HITHOMER, 45, 45);
            runsremarks += runs ? 1 : 0;
        }
        EXPECT_GT(runsremarks, 0) << c.bases << " with " << c.gone << " gone";
        EXPECT_EQ(slamcalls, c.bases == 7 ? 24 : 0) << c.bases << " with " << c.gone << " gone";
    }
}

// The remark on a visitor's home run is chosen from where the ball comes down beyond the
// wall (the fielders' landing point stops at the wall): still carrying, the far list past
// 400 feet; coming down at once, the dropped-in list for a fly and the line-drive one for
// a liner.
TEST_F(BoothCalls, AHomeRunIsSaidFromWhereTheBallComesDown) {
    const int32_t diagonal = 11585; // 16.16 of 1/sqrt(2): points on the line to centre field
    auto put = [&](int32_t *p, int feet) {
        const int32_t u = int32_t(int64_t(feet) * 16 * diagonal >> 14);
        p[0] = -u;
        p[1] = 0;
        p[2] = u;
    };
    const struct {
        const char *what;
        int kind, landing;
        const char *key;
    } cases[] = {
        {"a fly still carrying to 440 feet", BATTER_FLY, 440, "homer.far"},
        {"a fly still carrying to 390 feet", BATTER_FLY, 390, "homer.long"},
        {"a fly dropping in", BATTER_FLY, 365, "homer.kind0.a"},
        {"a liner dropping in", BATTER_LINER, 365, "homer.kind0.b"},
    };
    for (const auto &c : cases) {
        fresh();
        setbases(0);
        GAME_state[GAME_HITKIND] = uint8_t(c.kind);
        GAME_state[256] = 1;
        BALL_state.overWall = 1;
        BALL_state.firstFlight = 1;
        put(BALL_state.position, 362);     // just over a wall of 355 feet
        put(BALL_state.landingPoint, 355); // the fielders' point, pulled back to the wall
        put(BALL_state.targetPoint, c.landing);
        GAME_playState = 18;
        GAME_StateHomeRun();
        const std::vector<int32_t> clips = said("PlayHomerComment");
        ASSERT_EQ(clips.size(), 1u) << c.what;
        const PBP_PhraseKey *k = PBP_FindPhraseKey(c.key);
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(clips[0] >= k->first && clips[0] < k->first + k->count)
            << c.what << ": clip " << clips[0] << ", not " << c.key;
    }
}

// The sacrifice-fly remarks follow the runner who stood on third: he tagged and scored on
// the catch (the scoring remark, even once he has left the field), he held on the catch
// (the held remark), or neither remark fits (he was thrown out, or the fly fell in).
TEST_F(BoothCalls, TheSacrificeFlyRemarkFollowsTheRunnerFromThird) {
    const struct {
        const char *what;
        int caught, third; // third: 0 held, 1 scored and gone, 2 out at the plate
        const char *caption;
        PBP_KeyId key;
    } cases[] = {
        {"tagged and scored", 1, 1, "PostPlaySacFlyScore", PBP_K_SACFLYSCOREOUT},
        {"held on the catch", 1, 0, "PostPlaySacFlyNoScore", PBP_K_SACFLYNOSCORE},
        {"thrown out at the plate", 1, 2, nullptr, PBP_K_SACFLYNOSCORE},
        {"held on a fly that fell in", 0, 0, nullptr, PBP_K_SACFLYNOSCORE},
    };
    for (const auto &c : cases) {
        fresh();
        setbases(4);
        GAME_Actor *b = batter(), *r = runner(3);
        GAME_state[GAME_HITKIND] = BATTER_FLY;
        GAME_state[FIELDER_GS_CAUGHTFLY] = uint8_t(c.caught);
        GAME_state[GAME_OUTS] = uint8_t(c.caught + (c.third == 2 ? 1 : 0));
        if (c.caught)
            b->playFlags |= RUNNER_PF_OUT;
        else
            b->base = b->targetBase = 1;
        if (c.third == 1) gonehome(r);
        if (c.third == 2) {
            r->base = r->targetBase = 4;
            r->playFlags |= RUNNER_PF_OUT;
        }
        GAME_playState = 27;
        GAME_StateRecordPlay();
        if (c.caption) {
            const std::vector<int32_t> clips = said(c.caption);
            ASSERT_FALSE(clips.empty()) << c.what;
            EXPECT_TRUE(inkey(clips[0], c.key, 0, 20)) << c.what;
        }
        for (const char *other : {"PostPlaySacFlyScore", "PostPlaySacFlyNoScore"}) {
            if (c.caption && std::string(other) == c.caption) continue;
            EXPECT_TRUE(said(other).empty()) << c.what << ": " << other;
        }
    }
}

// The error remark counts the fielder's errors of this game: his first today is said as a
// first error, however many he made in the season before.
TEST_F(BoothCalls, TheErrorRemarkCountsTheErrorsOfThisGame) {
    for (const int today : {0, 1}) {
        fresh();
        setbases(0);
        GAME_Actor *b = batter();
        b->base = b->targetBase = 1;
        GAME_state[GAME_HITKIND] = BATTER_GROUNDER;
        GAME_state[277] = 1; // an error on the play
        GAME_state[280] = 5; // by the third baseman
        STATS_SetBatterField(STATS_gameBatting[0][5].period[STATS_SEASON], STATS_ERRORS1, 6, 0);
        STATS_SetBatterField(STATS_gameBatting[0][5].period[STATS_THISGAME], STATS_ERRORS1, today,
                             0);
        GAME_playState = 25;
        GAME_StatePlayComment();
        const std::vector<int32_t> clips = said("PlayErrorComment");
        ASSERT_FALSE(clips.empty()) << today;
        // entries 11 and 12 are said of a fielder's second error and more
        EXPECT_EQ(inkey(clips[0], PBP_K_ERROR, 11, 12), today > 0) << today;
    }
}

// Before the pitch, with a runner to move late in the game, the remark that time is running
// out is for a side at bat that trails, whichever side that is.
TEST_F(BoothCalls, TheLateMoveTheRunnerRemarkIsForASideThatTrails) {
    const struct {
        int batting, home, visitors;
        bool late;
    } cases[] = {
        {1, 1, 5, false}, // the visitors bat and lead
        {1, 5, 1, true},  // the visitors bat and trail
        {0, 1, 5, true},  // the home side bats and trails
    };
    for (const auto &c : cases) {
        int remarks = 0, late = 0;
        for (int n = 0; n < 16; n++) {
            fresh();
            GAME_state[GAME_BATTINGSIDE] = uint8_t(c.batting);
            GAME_state[GAME_INNING] = 7;
            GAME_score[0] = uint8_t(c.home);
            GAME_score[4] = uint8_t(c.visitors);
            setbases(1);
            for (int skip = 0; skip < n; skip++) GAME_Random();
            GAME_playState = 9;
            GAME_stateTicks = 100000; // past the wait for the fielders
            GAME_StateStrategy();
            const std::vector<int32_t> clips = said("PrePitchMoveRunner");
            if (clips.empty()) continue;
            remarks++;
            late += inkey(clips[0], PBP_K_MOVERUNNERLATE, 0, 9) ? 1 : 0;
        }
        ASSERT_GT(remarks, 0) << c.batting << " " << c.home << "-" << c.visitors;
        EXPECT_EQ(late, c.late ? remarks : 0) << c.batting << " " << c.home << "-" << c.visitors;
    }
}

} // namespace
