// The crowd on the manual clock: the timed-event table, stamps, the level step and its
// pause, the targets and the importance table, the crowd's own generator, the cue names,
// and handler scripts checked against the recording of the crowd's sound calls. The
// sound system is not started: the calls are recorded and answered "not started".
#include "crowd.h"

#include "audio.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "mem.h"
#include "platclock.h"
#include "playerdb.h"
#include "testutil.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Both callbacks below append here, and the tests compare the whole vector, so a callback that
// runs too often, too early or out of order shows up. SetUp empties it, and some tests empty it
// again just before the step they measure.
std::vector<int32_t> fired; // the callbacks' journal: first argument per run

// Answering 0 ends the event, so its slot is free after one run.
int32_t once(int32_t first, int32_t) {
    fired.push_back(first);
    return 0;
}
// A nonzero answer re-arms the event with that many ticks, so this one keeps its slot until it is
// cancelled or the table is cleared.
int32_t everyten(int32_t first, int32_t) {
    fired.push_back(first);
    return 10;
}

// Puts the crowd in a known state on a clock that moves only when told to. Two kinds of time are
// kept apart: ticks() runs the crowd's own countdowns, while plat_clockadvance moves tickcount,
// from which the event stamps are taken. A test picks the one it needs, and reads the effects from
// the event table, from fired or from the recorded sound calls.
class Crowd : public testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        // The manual clock is chosen before the timer starts, so that no real tick can slip into a
        // test.
        timermanual(1);
        inittimer(100);
        for (int k : {INSTALL_SFX, INSTALL_PA})
            std::snprintf(INSTALL_paths.path[k], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        // 0x10000 is full scale for the sliders: recorded volumes then equal the ones the handlers
        // ask for.
        AUDIO_crowdVolume = AUDIO_sfxVolume = 0x10000;
        // A slot of -1 means that no bank is loaded.
        AUDIO_state.mainSlot = -1;
        AUDIO_state.cueSlot = -1;
        GAME_state = GAME_State{};
        GAME_state[GAME_INNING] = 1;
        GAME_state[GAME_REGULATION] = 9;
        // Side 1 puts the visitors at bat; a test that needs the home side batting sets 0 itself.
        GAME_state[GAME_BATTINGSIDE] = 1;
        for (int b = 0; b < 4; b++) GAME_block.runners[b] = GAME_NONE;
        GAME_block.batter = GAME_NONE;
        GAME_score[0] = GAME_score[4] = 0;
        FE_settings.byte(FE_GAMEMODE) = 1;
        fired.clear();
        CROWD_Init();
        // Driven tick by tick by the tests, not by the clock.
        removesectimer(CROWD_TimerTick);
        // Starting the recording also empties it. It comes after CROWD_Init so that a test begins
        // with an empty list, and tests call it again midway to drop what an earlier step
        // recorded.
        CROWD_RecordSounds(1);
    }
    // The crowd is shut down while the timer still exists, and the real clock is restored last
    // because the mode is global and outlives this fixture.
    void TearDown() override {
        CROWD_RecordSounds(0);
        CROWD_Shutdown();
        killtimer();
        timermanual(0);
    }
    // The calls go straight to the crowd's tick, so n counts countdown steps exactly. The tick
    // field of a recorded sound moves along with them.
    static void ticks(int n) {
        for (int i = 0; i < n; i++) CROWD_TimerTick();
    }
    // Returns copies, so a result already taken stays valid when the recording is restarted.
    static std::vector<CROWD_SoundCall> calls() {
        std::vector<CROWD_SoundCall> v;
        for (int32_t i = 0; i < CROWD_RecordedCount(); i++) v.push_back(CROWD_Recorded(i));
        return v;
    }
    // For a play call, a holds the patch and b the volume after the sliders.
    static std::vector<CROWD_SoundCall> plays(int patch) {
        std::vector<CROWD_SoundCall> v;
        for (const CROWD_SoundCall &c : calls())
            if (c.op == CROWD_SND_PLAY && c.a == patch) v.push_back(c);
        return v;
    }
    // Tests compare this with exact numbers, which relies on CROWD_Init leaving no event armed.
    static int armed() {
        int n = 0;
        for (const CROWD_TimedEvent &e : CROWD_timedEvents) n += e.armed != 0;
        return n;
    }
    // Stays empty in these tests, so a cue load finds no bank file, while the request itself is
    // still recorded.
    qvtest::TempDir dir;
};

TEST_F(Crowd, AFullTableGivesUpTheNonKeptSlotNearestToFiringOrRefuses) {
    struct Case {
        const char *name;
        int free;            // the slot left without keep, -1 none
        int32_t countdown;   // its countdown (the kept slots hold 100)
        int32_t expectstamp; // 0: refused
    };
    const Case cases[] = {
        {"slot 5 smallest of the non-kept", 5, 50, 1},
        {"slot 0 itself", 0, 200, 1},
        {"every slot kept", -1, 0, 0},
    };
    // In the slot 0 case the only slot without keep has 200 ticks left and the kept ones 100: keep
    // outranks the countdown, so slot 0 still gives way.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CROWD_ClearTimedEvents();
        fired.clear();
        // A cleared table fills from slot 0 upwards, so each event's first argument equals its
        // slot number. The later checks on c.free depend on that.
        for (int i = 0; i < CROWD_EVENTSLOTS; i++)
            CROWD_AddTimedEvent(i == c.free ? c.countdown : 100, once, i, 0, i == c.free ? 0 : 1);
        ASSERT_EQ(armed(), CROWD_EVENTSLOTS);
        const int32_t stamp = CROWD_AddTimedEvent(7, once, 99, 0, 0);
        // A refusal answers with stamp 0 and leaves the table alone: no callback was run to make
        // room.
        if (c.expectstamp == 0) {
            EXPECT_EQ(stamp, 0);
            EXPECT_TRUE(fired.empty());
            continue;
        }
        EXPECT_NE(stamp, 0);
        EXPECT_EQ(fired, std::vector<int32_t>{c.free}); // its callback ran at once
        // The new event moves into the very slot that was given up, with its own argument,
        // countdown and stamp.
        EXPECT_EQ(CROWD_timedEvents[c.free].first, 99);
        EXPECT_EQ(CROWD_timedEvents[c.free].countdown, 7);
        EXPECT_EQ(CROWD_timedEvents[c.free].stamp, stamp);
    }
    // With the slots 1..47 not kept and slot 0 the kept level step, the level step stays.
    CROWD_ClearTimedEvents();
    CROWD_AddTimedEvent(0, CROWD_LevelStep, 0, 0, 1);
    // The countdowns are 501, 502 and so on, so slot 1 is the nearest to firing among those that
    // may go. Slot 0 has countdown 0 and would be chosen first if keep were ignored.
    for (int i = 1; i < CROWD_EVENTSLOTS; i++) CROWD_AddTimedEvent(500 + i, once, i, 0, 0);
    fired.clear();
    CROWD_AddTimedEvent(3, once, 77, 0, 0);
    EXPECT_EQ(CROWD_timedEvents[0].callback, CROWD_LevelStep);
    EXPECT_EQ(fired, std::vector<int32_t>{1});
}

TEST_F(Crowd, StampsWithinATickStepBy6000AndAreNeverHandedOutTwice) {
    // Moves the clock off zero, because a stamp of 0 means refused and could not be told from a
    // real one.
    plat_clockadvance(5);
    const int32_t t = static_cast<int32_t>(tickcount.load());
    ASSERT_NE(t, 0);
    // The long countdowns keep all the events pending throughout. With t = 5 the stamps are 5 and
    // 6005; after 6000 more ticks the clock itself reads 6005, which is taken, so c must get
    // another value.
    const int32_t a = CROWD_AddTimedEvent(100000, once, 1, 0, 0);
    const int32_t b = CROWD_AddTimedEvent(100000, once, 2, 0, 0);
    EXPECT_EQ(a, t);
    EXPECT_EQ(b, t + 6000);
    // 6000 ticks later the tick's own stamp is the one b still holds.
    plat_clockadvance(6000);
    const int32_t c = CROWD_AddTimedEvent(100000, once, 3, 0, 0);
    EXPECT_NE(c, b);
    EXPECT_NE(c, a);
    // Cancelling goes by stamp. If c shared b's stamp, this call could remove the wrong event or
    // both, and the count would not be 2.
    CROWD_CancelEvent(c);
    EXPECT_EQ(armed(), 2); // b is still pending
    CROWD_CancelEvent(b);
    EXPECT_EQ(armed(), 1);
}

TEST_F(Crowd, CallbacksEndOrRepeatByTheirAnswer) {
    // A countdown of 3 fires on the third tick and a countdown of 0 on the first. The answer of 10
    // then gives ticks 1, 11 and 21 for the repeating event.
    CROWD_AddTimedEvent(3, once, 1, 0, 0);
    CROWD_AddTimedEvent(0, everyten, 2, 0, 0);
    std::vector<std::pair<int, int32_t>> when;
    for (int tick = 1; tick <= 25; tick++) {
        // Whatever was appended during this one tick is paired with the tick's number.
        const size_t before = fired.size();
        ticks(1);
        for (size_t i = before; i < fired.size(); i++) when.push_back({tick, fired[i]});
    }
    const std::vector<std::pair<int, int32_t>> expect = {{1, 2}, {3, 1}, {11, 2}, {21, 2}};
    EXPECT_EQ(when, expect);
    EXPECT_EQ(armed(), 1);
    // Cancels by function instead of by stamp; only the repeating event is left by now.
    CROWD_CancelCallback(everyten);
    EXPECT_EQ(armed(), 0);
}

TEST_F(Crowd, TheLevelStepsTowardItsTargetAndRunsAloneWhilePaused) {
    CROWD_targetLevel = 40;
    // Countdown 0 makes the first step on tick 1, and the step then repeats every 6 ticks. Upwards
    // it moves by 16: 16, 32, then 40 instead of 48, because it stops at the target.
    CROWD_AddTimedEvent(0, CROWD_LevelStep, 0, 0, 1);
    std::vector<int32_t> levels;
    ticks(1);
    levels.push_back(CROWD_level);
    for (int i = 0; i < 3; i++) {
        ticks(6);
        levels.push_back(CROWD_level);
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{16, 32, 40, 40}));
    CROWD_targetLevel = 10;
    ticks(6);
    EXPECT_EQ(CROWD_level, 28); // down by 12
    // Two more steps: 28 goes to 16, and the next stops at 10 rather than going on to 4.
    ticks(12);
    EXPECT_EQ(CROWD_level, 10); // never past the target

    // Paused: other countdowns stand, the level step goes on.
    CROWD_AddTimedEvent(5, once, 1, 0, 0);
    CROWDEVENT_PauseMenu();
    CROWD_targetLevel = 100;
    // Thirty ticks would have run the 5-tick event several times over if the pause did not hold
    // it.
    ticks(30);
    EXPECT_TRUE(fired.empty());
    EXPECT_GT(CROWD_level, 10);
    CROWD_Resume();
    // The countdown resumes where it stood: all 5 ticks are still to go, so 4 are not enough and
    // the fifth fires it.
    ticks(4);
    EXPECT_TRUE(fired.empty());
    ticks(1);
    EXPECT_EQ(fired, std::vector<int32_t>{1});
}

TEST_F(Crowd, TargetsFollowTheGameAndAreCapped) {
    struct Case {
        const char *name;
        int mode, inning, innings, side, first, second, third, strikes, outs;
        int32_t target;
    } const cases[] = {
        {"series, home bats, second and third, 2-1", 3, 9, 9, 0, 0, 1, 1, 2, 1, 511},
        {"season, first inning", 1, 1, 9, 1, 0, 0, 0, 0, 0, 17},
        {"season, runner on first, home bats", 1, 9, 9, 0, 1, 0, 0, 0, 0, 320},
        {"exhibition, fifth", 0, 5, 9, 1, 0, 0, 0, 1, 2, 204 + 48},
        {"no innings counts as one", 1, 1, 0, 1, 0, 0, 0, 0, 0, 160},
        {"derby", 5, 1, 1, 1, 0, 0, 0, 0, 0, 320},
    };
    // The inning's share is 160 * inning / innings in whole numbers: the first of nine gives 17.
    // Innings of 0 is taken as 1, which avoids a division by zero and gives 160. The first case
    // reaches the cap of 511.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FE_settings.byte(FE_GAMEMODE) = uint8_t(c.mode);
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_REGULATION] = uint8_t(c.innings);
        GAME_state[GAME_BATTINGSIDE] = uint8_t(c.side);
        // A base counts as occupied when it holds anything but GAME_NONE; 11 to 13 merely stand
        // for some runner.
        GAME_block.runners[1] = c.first ? 11 : GAME_NONE;
        GAME_block.runners[2] = c.second ? 12 : GAME_NONE;
        GAME_block.runners[3] = c.third ? 13 : GAME_NONE;
        GAME_state[GAME_STRIKES] = uint8_t(c.strikes);
        GAME_state[GAME_OUTS] = uint8_t(c.outs);
        CROWD_ComputeExcitementTarget();
        EXPECT_EQ(CROWD_targetLevel, c.target);
    }
    GAME_state[GAME_INNING] = 12;
    GAME_state[GAME_REGULATION] = 9;
    CROWDEVENT_PitchNoReaction(); // takes nothing of the game
    CROWD_ComputeExcitementTarget();
    CROWD_InningTarget();
    // 1920 / 9 is 213, so extra innings push the target above the 160 of the last regular inning.
    // Inning 40 would give 711 and is cut to 511.
    EXPECT_EQ(CROWD_targetLevel, 160 * 12 / 9);
    GAME_state[GAME_INNING] = 40;
    CROWD_ComputeExcitementTarget();
    CROWD_InningTarget();
    EXPECT_EQ(CROWD_targetLevel, 511);
}

TEST_F(Crowd, ImportanceByInningAndScore) {
    struct Case {
        int inning, innings, home, visitors, importance;
    } const cases[] = {
        {1, 9, 0, 0, 3}, {1, 9, 0, 7, 2},  {5, 9, 3, 4, 5},  {7, 9, 2, 2, 7},
        {8, 9, 5, 4, 9}, {9, 9, 4, 4, 10}, {9, 9, 0, 3, 7},  {12, 9, 6, 6, 10},
        {9, 9, 9, 2, 6}, {3, 3, 1, 0, 9},  {10, 9, 0, 5, 8}, {6, 9, 3, 0, 4},
    };
    // The rows show the rules at work: a seven-run gap in the first inning lowers 3 to 2, a
    // one-run lead in the last of three innings counts 9 just as in the eighth of nine, and a tie
    // in the twelfth stays at 10.
    for (const Case &c : cases) {
        GAME_state[GAME_INNING] = uint8_t(c.inning);
        GAME_state[GAME_REGULATION] = uint8_t(c.innings);
        // The home runs are at index 0 and the visitors' at index 4.
        GAME_score[0] = uint8_t(c.home);
        GAME_score[4] = uint8_t(c.visitors);
        EXPECT_EQ(CROWD_Importance(), c.importance)
            << "inning " << c.inning << " of " << c.innings << ", " << c.home << "-" << c.visitors;
    }
}

TEST_F(Crowd, TheCrowdsGeneratorIsItsOwnAndGuardsEmptyRanges) {
    const uint32_t words[6] = {1, 2, 3, 4, 5, 6};
    CROWD_SeedRandom(words);
    std::vector<int32_t> a;
    for (int i = 0; i < 50; i++) a.push_back(CROWD_Random(1000));
    // Seeding with the same six words must replay the same draws, which shows that they hold the
    // generator's whole state.
    CROWD_SeedRandom(words);
    for (int i = 0; i < 50; i++) EXPECT_EQ(CROWD_Random(1000), a[size_t(i)]);

    // An empty range answers with its low end and a message on stderr, so the capture has to start
    // before the two calls. The message texts are matched literally, numbers included.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CROWD_Random(0), 0);
    EXPECT_EQ(CROWD_RandomRange(7, 7), 7);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("This would have killed us before!!!  source\\common\\crowdai: 139\n"),
              std::string::npos);
    EXPECT_NE(err.find("crowdai: 153  low = 7, high = 7\n"), std::string::npos);

    for (int i = 0; i < 200; i++) {
        const int32_t r = CROWD_RandomRange(350, 450);
        EXPECT_GE(r, 350);
        EXPECT_LT(r, 450);
    }
    // Weights 2, 2, 6 of 10.
    const int32_t weights[] = {3, 2, 2, 6};
    // The leading 3 in weights is the number of entries, not a weight. Of 3000 draws 600, 600 and
    // 1800 are expected; the standard deviations are about 22 and 27, so the tolerances are over
    // five of them wide.
    int counts[3] = {};
    for (int i = 0; i < 3000; i++) counts[CROWD_PickWeighted(weights)]++;
    EXPECT_NEAR(counts[0], 600, 120);
    EXPECT_NEAR(counts[1], 600, 120);
    EXPECT_NEAR(counts[2], 1800, 150);

    // The handlers never draw the game's generator.
    const uint32_t game[6] = {11, 22, 33, 44, 55, 66};
    randsetwords(game);
    // Notes the game generator's next value, then rewinds it. If a handler or a timed callback
    // drew from it, the value drawn at the end would differ.
    const uint32_t expect = randnext();
    randsetwords(game);
    GAME_state[GAME_BATTINGSIDE] = 0;
    for (int i = 0; i < 20; i++) {
        CROWDEVENT_BatterUp();
        CROWDEVENT_BallInPlay();
        CROWDEVENT_Homerun();
        CROWDEVENT_Strike();
        // Lets the events the handlers have queued run too, so their callbacks are covered as
        // well.
        ticks(50);
    }
    EXPECT_EQ(randnext(), expect);
}

TEST_F(Crowd, CueNames) {
    struct Case {
        int n;
        const char *name;
        int announcement, patches;
    } const cases[] = {
        {0, "CNTRY01", 0, 1},   {17, "CNTRY16", 0, 1},  {18, "CNTRY17", 0, 1},
        {19, "DANCE01", 0, 1},  {50, "LATIN02", 0, 1},  {69, "ROCK15", 0, 1},
        {73, "ROCK16", 0, 1},   {74, "LOOP", 0, 1},     {93, "HOMER19", 0, 1},
        {94, "PAYAAW", 0, 1},   {100, "PATWANG", 0, 1}, {101, "VENDCLAM", 0, 4},
        {102, "VEND001", 0, 3}, {138, "VEND037", 0, 3}, {139, "GHECK01", 0, 6},
        {144, "HKLHERN", 0, 3}, {173, "HKLSENT", 0, 3}, {174, "RALLY00", 0, 1},
        {218, "RALLY44", 0, 1}, {219, "GENER01", 1, 1}, {242, "EVENT13", 1, 1},
        {243, "EVENT12", 1, 1}, {285, "PAGER42", 1, 1}, {312, "PRIZE27", 1, 1},
        {313, "PRIZE27", 1, 1}, {314, "PRIZE29", 1, 1}, {326, "PRIZE41", 1, 1},
        {327, "SPSHL02", 1, 1}, {328, "SPSHL01", 1, 1}, {336, "SPSHL10", 1, 1},
    };
    // The index is the cue's number, and the rows sit mostly at the edges of groups. The order is
    // not strictly numeric: EVENT13 precedes EVENT12 and SPSHL02 precedes SPSHL01, so a number
    // cannot be worked out from a name.
    for (const Case &c : cases) {
        EXPECT_STREQ(CROWD_cueNames[c.n], c.name) << c.n;
        EXPECT_EQ(CROWD_CueIsAnnouncement(c.n), c.announcement) << c.n;
        EXPECT_EQ(CROWD_CuePatchCount(c.n), c.patches) << c.n;
    }
    // The set holds strings, so equal names collapse into one: PRIZE27, at 312 and 313, counts
    // once.
    std::set<std::string> names;
    for (const auto &n : CROWD_cueNames) names.insert(n);
    EXPECT_EQ(names.size(), 333u);
}

TEST_F(Crowd, AnnouncementsComeFromFreshGroupsAndEntries) {
    std::set<int32_t> seen;
    int groups[4] = {};
    for (int i = 0; i < 4; i++) {
        const int32_t n = CROWD_PickAnnouncement();
        ASSERT_GE(n, CROWD_CUE_GENER);
        ASSERT_LT(n, CROWD_CUE_SPECIAL);
        const int rel = n - CROWD_CUE_GENER;
        // Group edges relative to the first announcement: 0 to 10, 11 to 24, 25 to 66, and the
        // rest up to the special cues.
        groups[rel <= 10 ? 0 : rel <= 24 ? 1 : rel <= 66 ? 2 : 3]++;
        seen.insert(n);
    }
    // The first four picks take each group once (8 draws rarely miss a fresh group).
    EXPECT_GE(std::count(groups, groups + 4, 1), 3);
    // With the first four this makes 44 picks, of which more than 35 must differ, so a repeat has
    // to be rare.
    for (int i = 0; i < 40; i++) seen.insert(CROWD_PickAnnouncement());
    EXPECT_GT(seen.size(), 35u);
}

TEST_F(Crowd, HandlerScripts) {
    // The firework: effect 59 at 100 now and at 72 eleven ticks later.
    CROWDEVENT_Firework();
    // Stops one tick short of the second burst, to show that it is not early.
    ticks(10);
    ASSERT_EQ(plays(59).size(), 1u);
    ticks(1);
    const auto fw = plays(59);
    ASSERT_EQ(fw.size(), 2u);
    EXPECT_EQ(fw[0].b, 100);
    EXPECT_EQ(fw[1].b, 72);
    EXPECT_EQ(fw[1].tick - fw[0].tick, 11u);

    // The bat's hit: the ring's bend steps on three successive ticks from 45 ticks on,
    // then both voices fade out.
    CROWD_RecordSounds(1);
    BALL_state.launchSpeed = 1000;
    CROWDEVENT_BatHit();
    ticks(80);
    std::vector<std::pair<uint32_t, int32_t>> bends;
    int fadeouts = 0;
    for (const CROWD_SoundCall &c : calls()) {
        if (c.op == CROWD_SND_BEND) bends.push_back({c.tick, c.b});
        // For this call b is the length of the fade and c the volume to reach, or SND_AUTO_STOP to
        // end the voice.
        if (c.op == CROWD_SND_AUTOVOL && c.c == SND_AUTO_STOP && c.b == 10) fadeouts++;
    }
    // The recording was restarted just before the hit, so its first call marks the moment of
    // contact.
    const uint32_t t0 = calls().front().tick;
    EXPECT_EQ(bends, (std::vector<std::pair<uint32_t, int32_t>>{
                         {t0 + 45, 56}, {t0 + 46, 48}, {t0 + 47, 40}}));
    EXPECT_EQ(fadeouts, 2);
    // a = 5 + (5000 - 1000) / 1571 = 7: the crack fades to 56, the ring to 17.
    bool crack = false, ring = false;
    for (const CROWD_SoundCall &c : calls()) {
        // The division drops its fraction: 4000 / 1571 gives 2, hence 7.
        if (c.op == CROWD_SND_AUTOVOL && c.b == 40 && c.c == 56) crack = true;
        if (c.op == CROWD_SND_AUTOVOL && c.b == 60 && c.c == 17) ring = true;
    }
    EXPECT_TRUE(crack);
    EXPECT_TRUE(ring);

    // Two base outs 30 ticks apart play one out cue; a third 60 ticks later plays another.
    CROWD_RecordSounds(1);
    ticks(60);
    CROWDEVENT_BaseOut();
    ticks(30);
    CROWDEVENT_BaseOut();
    // Long enough for a delayed cue to have played, so a count of one means the second out was
    // swallowed and not merely late.
    ticks(200);
    EXPECT_EQ(plays(41).size(), 1u);
    CROWDEVENT_BaseOut();
    ticks(200);
    EXPECT_EQ(plays(41).size(), 2u);

    // The pause menu runs pending fade-outs at once and fades the ambience.
    CROWD_RecordSounds(1);
    BALL_state.launchSpeed = 1000;
    CROWDEVENT_BatHit();
    // No tick passes between the hit and the menu, so the two stops found below can only come from
    // the pause running them early.
    CROWDEVENT_PauseMenu();
    int stops = 0;
    bool ambience = false;
    for (const CROWD_SoundCall &c : calls()) {
        if (c.op == CROWD_SND_AUTOVOL && c.c == SND_AUTO_STOP) stops++;
        if (c.op == CROWD_SND_FADEOUT && c.a == 1) ambience = true;
    }
    EXPECT_EQ(stops, 2);
    EXPECT_TRUE(ambience);
    ASSERT_EQ(plays(33).size(), 1u);
    EXPECT_EQ(plays(33)[0].b, 96);
    CROWD_Resume();
    ticks(25);
    ASSERT_EQ(plays(32).size(), 1u);
}

TEST_F(Crowd, SlidersScaleVolumesButTheLevelVolumeStaysForMinusOne) {
    AUDIO_crowdVolume = 0x4000;
    AUDIO_sfxVolume = 0x4000;
    CROWDEVENT_FoulDrop(); // effect 47 at 96
    GAME_state[GAME_BATTINGSIDE] = 0;
    CROWDEVENT_HitByPitch(); // effect 42 at the level's volume
    ASSERT_EQ(plays(47).size(), 1u);
    // 0x4000 is a quarter of full scale, so 96 becomes 24.
    EXPECT_EQ(plays(47)[0].b, 24);
    ASSERT_EQ(plays(42).size(), 1u);
    EXPECT_GE(plays(42)[0].b, 20); // (90 - 0..11) / 4
    EXPECT_LE(plays(42)[0].b, 23);
}

TEST_F(Crowd, WalkUpMusicAndHecklesPickFromTheirGroups) {
    GAME_block.batter = 10;
    // A player's number is side * 25 + place: 28 leads to side 1, place 3, the roster entry used
    // below.
    GAME_actors[10].ratings = 25 + 3;
    PLAYERDB_PlayerRatings &r = ROSTER_gamePlayers[1][3];
    std::set<int32_t> loads;
    auto cueloads = [] {
        std::vector<int32_t> v;
        for (const CROWD_SoundCall &c : calls())
            if (c.op == CROWD_SND_CUELOAD) v.push_back(c.a);
        return v;
    };
    GAME_state[GAME_BATTINGSIDE] = 0;
    struct Case {
        int genre, first, last;
    } const genres[] = {{0, 0, 18}, {1, 58, 73}, {4, 50, 51}, {7, 0, 73}}; // 7: no genre
    for (const Case &g : genres) {
        PLAYERDB_SetAttribute(&r, 13, g.genre);
        // Reads the value back, since a genre that did not fit its field would make the ranges
        // below test something else.
        ASSERT_EQ(PLAYERDB_GetAttribute(&r, 13), g.genre);
        std::set<int32_t> got;
        for (int i = 0; i < 300; i++) {
            // Restarting the recording for each batter makes the first cue load in it this
            // batter's walk-up.
            CROWD_RecordSounds(1);
            CROWDEVENT_BatterUp();
            const auto v = cueloads();
            ASSERT_FALSE(v.empty());
            got.insert(v.front()); // the walk-up comes first
        }
        // The set is sorted, so its first and last elements are the lowest and highest cue drawn.
        // Without a genre the draws must also reach both the low group below 19 and the high one
        // above 57.
        EXPECT_GE(*got.begin(), g.first) << g.genre;
        EXPECT_LE(*got.rbegin(), g.last) << g.genre;
        if (g.genre == 7) {
            EXPECT_LT(*got.begin(), 19);
            EXPECT_GT(*got.rbegin(), 57);
        }
        // Three hundred batters without a tick leave events queued; they must not carry over into
        // the next genre.
        CROWD_ClearTimedEvents();
    }

    // Heckles for a club without one (team 30) load only the generic heckles.
    for (int team : {30, 4}) {
        GAME_state[GAME_HOMETEAM] = uint8_t(team);
        GAME_state[GAME_BATTINGSIDE] = 1;
        CROWD_RecordSounds(1);
        for (int i = 0; i < 100; i++) {
            CROWDEVENT_CatchDecided();
            // Gives whatever the handler has queued time to run, so that delayed heckle loads are
            // recorded too.
            ticks(300);
        }
        const auto v = cueloads();
        const long teamheckles = std::count(v.begin(), v.end(), CROWD_CUE_HECKLE + 4);
        const long generic = std::count_if(v.begin(), v.end(), [](int32_t n) {
            return n >= CROWD_CUE_GHECK && n < CROWD_CUE_HECKLE;
        });
        for (int32_t n : v) {
            // Club heckles lie from CROWD_CUE_HECKLE up to CROWD_CUE_RALLY, indexed by the home
            // team. No other club's may load; for team 30 the count below also rules out club 4's.
            if (n >= CROWD_CUE_HECKLE && n < CROWD_CUE_RALLY) {
                EXPECT_EQ(n, CROWD_CUE_HECKLE + 4);
            }
        }
        EXPECT_GT(generic, 0) << team;
        if (team == 30) {
            EXPECT_EQ(teamheckles, 0);
        } else {
            EXPECT_GT(teamheckles, generic);
        }
    }
}

// Runs without the fixture, so it first brings the crowd down itself and clears the table.
// CROWD_EVENTS lists the handlers and is expanded twice, once to call them and once to count them,
// so a handler added to the list is covered without a change here.
TEST(CrowdIdle, UntilInitEveryHandlerReturnsAtOnce) {
    CROWD_Shutdown();
    CROWD_RecordSounds(1);
    CROWD_ClearTimedEvents();
    // The counter is shared with the other tests, so only its growth is compared.
    const int32_t before = CROWD_journal.events;
#define CROWD_CALL(name) name();
    CROWD_EVENTS(CROWD_CALL)
#undef CROWD_CALL
    CROWD_StartAmbience();
    CROWD_ComputeExcitementTarget();
    CROWD_TimerTick();
#define CROWD_COUNT(name) +1
    // Expands to 0 +1 +1 and so on, one for each handler in the list.
    constexpr int handlers = 0 CROWD_EVENTS(CROWD_COUNT);
#undef CROWD_COUNT
    // An idle handler still counts its call in the journal, but records no sound and arms no
    // event.
    EXPECT_EQ(CROWD_journal.events - before, handlers);
    EXPECT_EQ(CROWD_RecordedCount(), 0);
    for (const CROWD_TimedEvent &e : CROWD_timedEvents) EXPECT_EQ(e.armed, 0);
    CROWD_RecordSounds(0);
}

} // namespace
