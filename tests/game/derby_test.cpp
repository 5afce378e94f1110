// The Home Run Derby: the simulated turn, the scoring of each swing, the results screen's
// wait, the set-up's checks, whole headless derbies, and a hitter at the controls.
#include "anim.h"
#include "audio.h"
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "camera.h"
#include "control.h"
#include "derby.h"
#include "fielder.h"
#include "gamefixture.h"
#include "hud.h"
#include "matchsetup.h"
#include "pbp.h"
#include "random.h"
#include "testutil.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <iterator>

namespace {

constexpr int CONTACTID = 15, EYEID = 16, POWERID = 17;
constexpr uint16_t CONTACTBUTTON = 0x800;

class DerbyTest : public gametest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        std::memset(&GAME_block, 0, sizeof GAME_block);
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        ROSTER_derbyRecord = DERBY_Record{};
        ROSTER_derbyRecord.count = 1;
        ROSTER_derbyRecord.turnLength = 10;
        ROSTER_derbyRecord.controller[0] = -1;
        uint32_t w[6] = {1, 2, 3, 4, 5, 6};
        GAME_SeedRandom(w);
    }
    static void ratings(int h, int v) {
        for (int id : {CONTACTID, EYEID, POWERID})
            PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][size_t(h)], id, v);
    }
    static void mode(int kind, int length) {
        ROSTER_derbyRecord.limitKind = uint8_t(kind);
        ROSTER_derbyRecord.turnLength = uint8_t(length);
    }
    // Home runs and attempts of many simulated turns.
    static void simulate(int turns, int *homers, int *attempts) {
        *homers = *attempts = 0;
        for (int t = 0; t < turns; t++) {
            std::memset(&DERBY_state, 0, sizeof DERBY_state);
            DERBY_SimulateTurn(0);
            *homers += DERBY_state.homeRuns[0];
            *attempts += DERBY_state.count;
        }
    }
};

TEST_F(DerbyTest, SimulatedHittersByTheirRatings) {
    int homers = 0, attempts = 0;
    // Every rating below 25: s stays at 61 or less, and no home run ever comes.
    ratings(0, 24);
    mode(1, 10);
    simulate(2000, &homers, &attempts);
    EXPECT_EQ(homers, 0);
    EXPECT_EQ(attempts, 20000);
    // At 99 a home run comes on about 60 % of the attempts.
    ratings(0, 99);
    simulate(2000, &homers, &attempts);
    EXPECT_NEAR(double(homers) / attempts, 0.6, 0.02);
    // Its distances: 330 feet and up to p / 2 + 19 more.
    for (int t = 0; t < 200; t++) {
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        DERBY_SimulateTurn(0);
        if (DERBY_state.homeRuns[0] == 0) continue;
        EXPECT_GE(DERBY_state.longest[0], 330);
        EXPECT_LE(DERBY_state.longest[0], 330 + 255 / 2 + 19);
        EXPECT_GE(DERBY_state.total[0], 330u * DERBY_state.homeRuns[0]);
        EXPECT_LE(DERBY_state.bestStreak[0], DERBY_state.homeRuns[0]);
    }
}

TEST_F(DerbyTest, OutsModeCountsOnlyTheMisses) {
    ratings(0, 99);
    mode(0, 3);
    for (int t = 0; t < 50; t++) {
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        DERBY_SimulateTurn(0);
        EXPECT_EQ(DERBY_state.count, 3); // three outs, however many homers came between
    }
    int homers = 0, attempts = 0;
    simulate(300, &homers, &attempts);
    EXPECT_GT(homers, attempts); // 0.6 a pitch: 1.5 homers an out
}

// The scoring of one pitch (state 49): what it uses of the turn.
TEST_F(DerbyTest, ScoringASwing) {
    struct Case {
        int kind;    // 0 outs, 1 pitches
        int homerun; // the ball went out
        int counts;  // the batter offered at a missed pitch, or put the ball in play
        int used, homers;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 1}, // outs: a home run uses nothing
        {0, 0, 1, 1, 0}, // a swing or bunt that misses, or an out in play, uses one
        {0, 0, 0, 0, 0}, // a taken pitch uses none
        {1, 1, 0, 1, 1}, // pitches: every pitch counts
        {1, 0, 1, 1, 0}, {1, 0, 0, 1, 0},
    };
    for (const Case &c : cases) {
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        mode(c.kind, 5);
        DERBY_state.homeRunMark = uint8_t(c.homerun);
        DERBY_state.countsMark = uint8_t(c.counts);
        DERBY_state.distance = 400;
        DERBY_StateResult();
        EXPECT_EQ(DERBY_state.count, c.used) << c.kind << c.homerun << c.counts;
        EXPECT_EQ(DERBY_state.homeRuns[0], c.homers);
        EXPECT_EQ(GAME_playState, 41);
    }
    // The last one of the turn ends it.
    std::memset(&DERBY_state, 0, sizeof DERBY_state);
    mode(1, 1);
    DERBY_StateResult();
    EXPECT_EQ(GAME_playState, 52);
}

// The ball's distance, shown at contact, goes when the swing is scored, so that it stands
// neither over the next pitch nor over the turn's results.
TEST_F(DerbyTest, TheDistanceGoesWhenTheSwingIsScored) {
    GAME_state[GAME_RUNSTATE] = GAME_RUN_RUNNING;
    GAME_state[GAME_HEADLESS] = 0;
    for (int length : {5, 1}) { // the turn goes on; the turn ends
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        HUD_overlayCount = 0;
        mode(1, length);
        HUD_Show(HUD_HITDISTANCE);
        ASSERT_TRUE(HUD_IsShown(HUD_HITDISTANCE));
        DERBY_StateResult();
        EXPECT_FALSE(HUD_IsShown(HUD_HITDISTANCE)) << "state " << int(GAME_playState);
    }
}

TEST_F(DerbyTest, TheFirstHomeRunResetsTheLongest) {
    mode(1, 10);
    DERBY_state.distance = 420; // a long ball that stayed in
    DERBY_StateResult();
    EXPECT_EQ(DERBY_state.longest[0], 420);
    int longest = 0;
    DERBY_LongestHomeRun(&longest);
    EXPECT_EQ(longest, -1);
    DERBY_state.homeRunMark = 1;
    DERBY_state.distance = 360;
    DERBY_StateResult();
    EXPECT_EQ(DERBY_state.longest[0], 360);
    DERBY_state.distance = 120; // no longer counts once he has one
    DERBY_StateResult();
    EXPECT_EQ(DERBY_state.longest[0], 360);
    EXPECT_EQ(DERBY_LongestHomeRun(&longest), 360);
    EXPECT_EQ(longest, 360);
    EXPECT_EQ(DERBY_state.streak, 0);
    EXPECT_EQ(DERBY_state.bestStreak[0], 1);
}

TEST_F(DerbyTest, ResultsWaitBetween60And600Ticks) {
    ROSTER_derbyRecord.count = 2;
    for (bool press : {false, true}) {
        std::memset(&DERBY_state, 0, sizeof DERBY_state);
        for (int n = 0; n < GAME_CONTROLLERS; n++) {
            GAME_state[GAME_CONTROLLERSIDES + n] = 0;
            CONTROLLER_slots[n].newButtons = 0;
        }
        CONTROLLER_slots[0].deviceClass = 0;
        GAME_SetState(50);
        int ticks = 0;
        while (GAME_playState == 50 && ticks < 1000) {
            // A fresh press of the continue button on every tick.
            CONTROLLER_slots[0].newButtons = CONTROLLER_slots[0].heldButtons =
                press ? uint16_t(CONTROL_RecordConfig(&CONTROLLER_slots[0])[0]) : 0;
            DERBY_StateResults();
            ticks++;
        }
        EXPECT_EQ(ticks, press ? 60 : 600);
        EXPECT_EQ(GAME_playState, 39);
        EXPECT_EQ(DERBY_state.hitter, 1);
    }
    // After the last hitter the derby finishes.
    GAME_SetState(50);
    DERBY_state.resultsTimer = 599;
    DERBY_StateResults();
    EXPECT_EQ(GAME_playState, 51);
}

TEST_F(DerbyTest, StartBringsASavedSetUpIntoRange) {
    struct Case {
        int kind, length, controller;
        int wantKind, wantLength, wantController;
    };
    const Case cases[] = {{7, 0, 9, 0, 1, -1}, {1, 15, -2, 1, 10, -1}, {0, 4, 7, 0, 4, 7}};
    for (const Case &c : cases) {
        ROSTER_derbyRecord.limitKind = uint8_t(c.kind);
        ROSTER_derbyRecord.turnLength = uint8_t(c.length);
        ROSTER_derbyRecord.controller[0] = int8_t(c.controller);
        GAME_block.runners[2] = 3; // a runner left over from a game
        DERBY_Start();
        for (int32_t r : GAME_block.runners) EXPECT_EQ(r, GAME_NONE);
        EXPECT_EQ(ROSTER_derbyRecord.limitKind, c.wantKind);
        EXPECT_EQ(ROSTER_derbyRecord.turnLength, c.wantLength);
        EXPECT_EQ(ROSTER_derbyRecord.controller[0], c.wantController);
        EXPECT_EQ(GAME_playState, 38);
    }
    // The options come back at the end.
    DERBY_handOption = 1;
    DERBY_pitchOption = 15;
    DERBY_Start();
    DERBY_handOption = 0;
    DERBY_pitchOption = 3;
    DERBY_End();
    EXPECT_EQ(DERBY_handOption, 1);
    EXPECT_EQ(DERBY_pitchOption, 15);
}

TEST_F(DerbyTest, TheHandOptionTurnsThePitcherAndTheSwitchHitterFollows) {
    GAME_state[GAME_DERBY] = 1;
    GAME_block.pitcher = 11;
    GAME_block.batter = 0;
    ROSTER_BindActor(11, 1, 1);
    ROSTER_BindActor(0, 0, 0);
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][0], 7, 2); // he bats from either side
    DERBY_state.lastHand = 255;
    DERBY_handOption = 0;
    DERBY_SetPitcherHand();
    BATTER_EnterBox(); // a right-hander: the switch-hitter takes box 1
    EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], 1);
    DERBY_handOption = 1;
    DERBY_SetPitcherHand(); // the hand changed: he crosses over
    EXPECT_EQ(PLAYERDB_GetAttribute(ROSTER_ActorRatings(11), 11), 1);
    EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], 0);
    GAME_state[BATTER_OTHERSIDE] = 1;
    DERBY_SetPitcherHand(); // the same hand: he is left where he is
    EXPECT_EQ(GAME_state[BATTER_OTHERSIDE], 1);
    // A random hand each pitch: both hands come up.
    DERBY_handOption = 2;
    int left = 0;
    for (int i = 0; i < 200; i++) {
        DERBY_SetPitcherHand();
        left += PLAYERDB_GetAttribute(ROSTER_ActorRatings(11), 11);
    }
    EXPECT_GT(left, 50);
    EXPECT_LT(left, 150);
    DERBY_handOption = 2;
    GAME_state[GAME_DERBY] = 0;
}

// A whole derby through the game loop, set up as the front end does.
class DerbyGameTest : public gametest::GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no install tree";
    }
    void TearDown() override {
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        DERBY_pitchOption = 15;
        GameFixture::TearDown();
    }
    void start(int hitters, int kind, int length, int human) {
        gametest::seedwords(9);
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        FE_DefaultControllers();
        FE_settings.byte(FE_GAMEMODE) = 5;
        DERBY_Record d{};
        d.limitKind = uint8_t(kind);
        d.turnLength = uint8_t(length);
        d.count = uint8_t(hitters);
        for (int h = 0; h < hitters; h++) {
            d.team[h] = uint8_t(h % 4);
            d.slot[h] = uint8_t(h);
            d.controller[h] = int8_t(h == 0 ? human : -1);
        }
        ROSTER_SetupDerbyMatch(&d, 0);
        GAME_state[GAME_HEADLESS] = 1;
        GAME_SetUpGame(1);
    }
};

// The set-up chains the fielding side's idle stances: the catcher's crouch facing the
// plate, the pitcher's idle, and one of the two idles for each other fielder.
TEST_F(DerbyGameTest, TheSetUpChainsTheFieldersIdleStances) {
    start(1, 0, 3, -1);
    ASSERT_EQ(GAME_playState, 38);
    GAME_CallStateHandler();
    EXPECT_EQ(GAME_actors[10].anim.nextSequence, FIELDER_SEQ_CATCHERSTANCE);
    EXPECT_EQ(GAME_actors[10].anim.nextFacing, 128);
    EXPECT_EQ(GAME_actors[11].anim.nextSequence, FIELDER_SEQ_IDLE1);
    bool both[2] = {};
    for (int slot = 2; slot < 9; slot++) {
        const ANIM_Part &a = GAME_actors[10 + slot].anim;
        ASSERT_TRUE(a.nextSequence == FIELDER_SEQ_IDLE1 || a.nextSequence == FIELDER_SEQ_IDLE2)
            << slot;
        EXPECT_EQ(a.nextFacing, 640) << slot;
        both[a.nextSequence == FIELDER_SEQ_IDLE2] = true;
    }
    EXPECT_TRUE(both[0] && both[1]) << "each fielder draws his own idle";
}

TEST_F(DerbyGameTest, EightComputerHittersPlayToTheEnd) {
    start(8, 0, 3, -1);
    int ticks = 0;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 20000) ticks += GAME_RunFrame();
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
    EXPECT_GE(ticks, 8 * 600); // each results screen waits its 600 ticks
    for (int h = 0; h < 8; h++) {
        const int power = PLAYERDB_GetAttribute(&ROSTER_gamePlayers[0][size_t(h)], POWERID);
        const int p = std::max(5, power * 255 / 99);
        const int hr = DERBY_state.homeRuns[h];
        if (hr) {
            EXPECT_GE(DERBY_state.longest[h], 330) << h;
            EXPECT_LE(DERBY_state.longest[h], 330 + p / 2 + 19) << h;
            EXPECT_GE(DERBY_state.total[h], 330u * hr) << h;
            EXPECT_LE(DERBY_state.total[h], uint32_t(330 + p / 2 + 19) * hr) << h;
            EXPECT_LE(DERBY_state.bestStreak[h], hr);
        } else {
            EXPECT_LE(DERBY_state.longest[h], 10 + p / 2 + 19) << h;
            EXPECT_EQ(DERBY_state.total[h], 0u);
        }
    }
}

// The booth never moves the derby: speaking to a transcript, silenced or without a bank, the
// same derby ends with the same figures, state and generator; the transcript has its welcome
// (the computer's turns are worked out without a pitch to call).
TEST_F(DerbyGameTest, TheBoothNeverMovesTheDerby) {
    const int streams = AUDIO_streamsEnabled;
    const auto run = [&](int enabled, int32_t announcer, FILE *sink) {
        AUDIO_streamsEnabled = enabled;
        AUDIO_announcerVolume = announcer;
        PBP_SetTranscript(sink);
        start(4, 0, 3, -1);
        int ticks = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 20000)
            ticks += GAME_RunFrame();
        std::vector<uint8_t> out(sizeof(DERBY_State) + sizeof(GAME_State));
        std::memcpy(out.data(), &DERBY_state, sizeof(DERBY_State));
        std::memcpy(out.data() + sizeof(DERBY_State), &GAME_block.state, sizeof(GAME_State));
        const uint32_t next = randnext();
        out.insert(out.end(), {uint8_t(next), uint8_t(next >> 8), uint8_t(next >> 16)});
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        PBP_SetTranscript(nullptr);
        return out;
    };
    qvtest::TempDir dir;
    const std::string path = (dir.path() / "derby.txt").string();
    FILE *sink = std::fopen(path.c_str(), "w");
    ASSERT_NE(sink, nullptr);
    // a first derby in the process leaves the next one another start (the same with the
    // booth silent), so the comparison is between the later ones
    run(0, 0, nullptr);
    const std::vector<uint8_t> spoken = run(1, 0x10000, sink);
    std::fclose(sink);
    EXPECT_TRUE(run(1, 0x10000, nullptr) == spoken);
    EXPECT_TRUE(run(1, 0, nullptr) == spoken);
    EXPECT_TRUE(run(0, 0x10000, nullptr) == spoken);
    AUDIO_streamsEnabled = streams;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("caption \"DerbyIntroPlay\""), std::string::npos);
}

// Where the game has no release routine yet, the pitch leaves at the tag toward the middle
// of the zone.
void testrelease(ANIM_Part *) {
    ATBAT_SetPitchSpeedAndSpot();
    const int32_t from[3] = {-640, 96, 640};
    int32_t to[3] = {0, 50 + ATBAT_aimOffset[1], 0};
    GAME_state[GAME_BALLISPITCH] = 1;
    GAME_block.ballHolder = GAME_NONE;
    BALL_LaunchPitch(from, to);
    GAME_block.ballReceiver = GAME_block.catcher;
}

TEST_F(DerbyGameTest, AHitterAtTheControlsSwingsAndHisBallIsMeasured) {
    start(1, 1, 3, 0);
    DERBY_pitchOption = 0; // fastballs down the middle
    DERBY_handOption = 0;
    void (*const saved)(ANIM_Part *) = ANIM_link.pitchRelease;
    if (!saved) ANIM_link.pitchRelease = testrelease;
    CONTROLLER_slots[0].deviceClass = 0;
    bool seen[53] = {};
    int cue[53]; // the batter camera's cue as each state last left it
    std::fill(std::begin(cue), std::end(cue), -1);
    int swings = 0;
    for (int t = 0; t < 20000 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; t++) {
        // He swings when the pitch is about three ticks from the plate.
        const int32_t depth = BALL_PlateDepth(BALL_state.position[0], BALL_state.position[2]);
        const bool near = BALL_state.inFlight && BALL_state.flightKind == BALL_PITCHED &&
                          depth < 80 && depth > -40;
        if (near && !CONTROLLER_slots[0].heldButtons) swings++;
        CONTROLLER_slots[0].heldButtons = near ? CONTACTBUTTON : 0;
        GAME_ticksPending = 1;
        GAME_tickClock.fetch_add(1);
        GAME_BallTick();
        GAME_MoveActors();
        if (GAME_playState < 53) seen[GAME_playState] = true;
        const int state = GAME_playState;
        GAME_CallStateHandler();
        if (state < 53) cue[state] = CAMERA_GetCueFlag(9);
        if (GAME_playState < 53) seen[GAME_playState] = true;
    }
    ANIM_link.pitchRelease = saved;
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
    EXPECT_GE(swings, 3);
    for (int s : {38, 39, 41, 42, 43, 44, 47, 48, 49, 52, 50, 51}) EXPECT_TRUE(seen[s]) << s;
    EXPECT_FALSE(seen[40]) << "he is not worked out by the computer";
    EXPECT_GT(DERBY_state.longest[0], 0) << "his longest ball in play is kept";
    // The batter camera watches him come up and follow his ball, frames his stance before
    // each pitch, and lets him go when he leaves.
    EXPECT_EQ(cue[39], 2);
    EXPECT_EQ(cue[42], 1);
    EXPECT_EQ(cue[47], 2);
    EXPECT_EQ(cue[48], 2);
    EXPECT_EQ(cue[52], 0);
}

} // namespace
