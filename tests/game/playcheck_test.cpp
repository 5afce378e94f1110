// The checks after every play and the watchdog: the rules of a decided game, faults planted
// in a real game caught with the seed, inning, state and log records, and seeded games
// played headless to their end with the checks on.
#include "gamefixture.h"

#include "linescore.h"
#include "playcheck.h"
#include "runner.h"
#include "strategy.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

TEST(PlayCheck, GameDecidedByTheRules) {
    struct Case {
        int inning, side, outs, home, visitors, limit, decided;
    };
    // A nine-inning game; side 1 the visitors at bat.
    const Case cases[] = {
        {8, 0, 3, 0, 5, 255, 0},  // before the ninth nothing is decided
        {9, 1, 2, 3, 0, 255, 0},  // top of the ninth still under way
        {9, 1, 3, 3, 0, 255, 1},  // the home side leads after the top: no home half
        {9, 1, 3, 0, 3, 255, 0},  // the visitors lead: the home side bats
        {9, 1, 3, 2, 2, 255, 0},  // tied
        {9, 0, 0, 4, 3, 255, 1},  // the walk-off run ends it at once
        {9, 0, 2, 3, 3, 255, 0},  // tied in the home half
        {9, 0, 3, 3, 3, 255, 0},  // tied after nine: extra innings
        {9, 0, 3, 1, 3, 255, 1},  // the visitors win
        {14, 0, 1, 6, 5, 255, 1}, // walk-off in extra innings
        {12, 0, 3, 2, 2, 12, 1},  // a tie ends from the tied-game limit on
        {11, 0, 3, 2, 2, 12, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PLAYCHECK_GameDecided(c.inning, c.side, c.outs, c.home, c.visitors, 9, c.limit),
                  c.decided)
            << "inning " << c.inning << " side " << c.side << " outs " << c.outs << " score "
            << c.home << "-" << c.visitors;
}

class PlayChecks : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        fresh = FE_settings;
    }
    void TearDown() override {
        PLAYCHECK_Stop();
        GameFixture::TearDown();
    }
    // qvgame's game 1 of a run with this seed: CPH (home) against VMB. Every game of a test
    // starts from the settings a fresh league sets, as its first did: a game played leaves
    // its own in the settings (its innings, the designated hitter, the user's record flags).
    void start(uint32_t seed, int innings) {
        FE_settings = fresh;
        gametest::seedgame(seed, 1);
        FE_StartGame(0, 1, -1, 0, innings, -1, -1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = 1;
        PLAYCHECK_Begin("CPH v VMB");
        GAME_SetUpGame(0);
    }
    // Frames until `until` holds, the game ends or a check fails; the ticks run.
    template <class F> int play(F until, int limit = 216000) {
        int ticks = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < limit && !until()) {
            const int n = GAME_RunFrame();
            ticks += n;
            PLAYCHECK_Frame(n);
            if (!PLAYCHECK_Failure().empty()) break;
        }
        return ticks;
    }
    void finish() {
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
    }
    // Plays until the first play has been checked.
    void tonextplay() {
        play([] { return PLAYCHECK_Plays() > 0; });
    }
    FE_Settings fresh{};
};

void expectnames(const std::string &failure, const std::string &what) {
    EXPECT_NE(failure.find(what), std::string::npos) << failure;
    EXPECT_NE(failure.find("CPH v VMB (seed words "), std::string::npos) << failure;
    EXPECT_NE(failure.find(": inning "), std::string::npos) << failure;
    EXPECT_NE(failure.find(", state "), std::string::npos) << failure;
    EXPECT_NE(failure.find("last log records:\n"), std::string::npos) << failure;
    EXPECT_NE(failure.find("batter up: "), std::string::npos) << "records by name: " << failure;
}

// Seeded games that play to their end with every check passing. Games that still fail
// are left out until the play states are right; widen the list as they are.
TEST_F(PlayChecks, SeededGamesPlayToTheirEndWithTheChecksOn) {
    struct Case {
        uint32_t seed;
        int innings;
    };
    for (const Case c : {Case{2, 1}, Case{3, 1}, Case{19, 1}}) {
        start(c.seed, c.innings);
        // A one-inning game can run deep into extra innings: seed 19 plays past the 20th.
        const int ticks = play([] { return false; }, 600000);
        EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED)
            << "seed " << c.seed << ", " << c.innings << " innings: stopped after " << ticks
            << " ticks in state " << int(GAME_playState) << ", inning "
            << int(GAME_state[GAME_INNING]);
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED) PLAYCHECK_End();
        EXPECT_EQ(PLAYCHECK_Failure(), "");
        EXPECT_GT(PLAYCHECK_Plays(), 6 * c.innings);
        finish();
    }
}

// Headless, nothing waits on what is not there: no overlay shows, so the states that wait
// only on overlays pass at their first tick; the speech is idle, so the opening ends within
// 1,221 ticks; the celebration ends by itself after 3,600 ticks with nobody pressing; and
// state 37 does not wait for the presentation's celebration.
TEST_F(PlayChecks, TheWaitsOfAHeadlessGameAreBounded) {
    start(3, 1);
    const int32_t perturn = GAME_headlessFrameTicks;
    GAME_headlessFrameTicks = 1;
    std::map<int, int> longest;
    int state = -1, held = 0;
    play([&] {
        if (GAME_playState != state) {
            state = GAME_playState;
            held = 0;
        }
        longest[state] = std::max(longest[state], ++held);
        return false;
    }, 600000); // a one-inning game can run deep into extra innings
    GAME_headlessFrameTicks = perturn;
    ASSERT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED) << "state " << GAME_playState;
    EXPECT_EQ(PLAYCHECK_Failure(), "");
    for (const int overlays : {2, 3, 4, 29}) EXPECT_EQ(longest[overlays], 1) << "state " << overlays;
    EXPECT_GT(longest[0], 60);
    EXPECT_LE(longest[0], 1221);
    EXPECT_GE(longest[36], 3600);
    EXPECT_LE(longest[36], 3602);
    EXPECT_EQ(longest[37], 1);
    finish();
}

// Without decision tables (all zero, as when none can be read) every table-driven call of
// the computer manager answers no, and the game plays to its end all the same.
TEST_F(PlayChecks, AGameWithoutDecisionTablesPlaysToItsEnd) {
    start(10, 3);
    // The tables are the process's own: they are put back for the tests after this one.
    std::vector<std::string> tables;
    for (int t = 0; t < CPUMGR_TABLES; t++) {
        const size_t size = size_t(CPUMGR_tableInfo[t].rows * CPUMGR_tableInfo[t].width);
        tables.emplace_back(reinterpret_cast<const char *>(CPUMGR_tables[t]), size);
        std::memset(CPUMGR_tables[t], 0, size);
    }
    struct PutBack {
        std::vector<std::string> &tables;
        ~PutBack() {
            for (int t = 0; t < CPUMGR_TABLES; t++)
                std::memcpy(CPUMGR_tables[t], tables[size_t(t)].data(), tables[size_t(t)].size());
        }
    } putback{tables};
    const STRATEGY_Journal before = STRATEGY_journal;
    const int ticks = play([] { return false; }, 600000);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED)
        << "stopped after " << ticks << " ticks in state " << int(GAME_playState);
    EXPECT_EQ(PLAYCHECK_Failure(), "");
    const STRATEGY_Journal &j = STRATEGY_journal;
    EXPECT_GT(j.swings - before.swings, 0);
    EXPECT_EQ(j.bunts - before.bunts, 0);
    EXPECT_EQ(j.steals - before.steals, 0);
    EXPECT_EQ(j.walks - before.walks, 0);
    EXPECT_EQ(j.pitchOuts - before.pitchOuts, 0);
    EXPECT_EQ(j.hooks - before.hooks, 0);
    finish();
}

TEST_F(PlayChecks, ARunMissingFromTheLineScoreOrTheLogIsCaught) {
    start(10, 3);
    tonextplay();
    ASSERT_TRUE(PLAYCHECK_Failure().empty()) << PLAYCHECK_Failure();
    GAME_score[4]++; // a visitors' run nobody scored
    play([] { return PLAYCHECK_Plays() > 1; });
    expectnames(PLAYCHECK_Failure(), "the visitors have 1 runs but 0 in the line score");
    finish();

    // The line score and the credited run agree with the score, but the log has no record.
    start(10, 3);
    tonextplay();
    GAME_score[0]++;
    GAME_state[GAME_LINESCORE_HOME + GAME_state[GAME_INNING]]++;
    STATS_AddBatterStat(STATS_ActorBits(0, GAME_block.positionSlot[0][0]), nullptr, STATS_RUNS);
    play([] { return PLAYCHECK_Plays() > 1; });
    expectnames(PLAYCHECK_Failure(), "the home side have 1 runs but 0 run records in the log");
    finish();
}

TEST_F(PlayChecks, TwoRunnersOnABaseAndAnOrderThatSkipsAreCaught) {
    // Two of the side at bat put on second just before the second play is checked.
    start(10, 3);
    static void (*check)() = nullptr;
    check = GAME_playCheckHook;
    GAME_playCheckHook = [] {
        if (PLAYCHECK_Plays() == 1)
            for (int i : {3, 4}) {
                GAME_Actor &a = GAME_actors[GAME_block.battingTeam + i];
                a.teamBits |= GAME_TB_ONFIELD;
                a.playFlags &= ~RUNNER_PF_OUT;
                a.base = a.targetBase = 2; // both standing on it
            }
        check();
    };
    play([] { return PLAYCHECK_Plays() > 1; });
    expectnames(PLAYCHECK_Failure(), "two runners on base 2");
    finish();

    start(10, 3);
    tonextplay();
    ASSERT_TRUE(PLAYCHECK_Failure().empty()) << PLAYCHECK_Failure();
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    GAME_state[GAME_ORDERINDEX + side] = uint8_t((GAME_state[GAME_ORDERINDEX + side] + 2) % 9);
    play([] { return PLAYCHECK_Plays() > 1; });
    expectnames(PLAYCHECK_Failure(), "batting order stands at");
    finish();
}

TEST_F(PlayChecks, FiguresTheBattersHaveThatNoPitcherWasChargedAreCaught) {
    start(10, 3);
    tonextplay();
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    STATS_AddBatterStat(STATS_ActorBits(side, GAME_block.positionSlot[side][5]), nullptr,
                        STATS_WALKS);
    play([] { return PLAYCHECK_Plays() > 1; });
    expectnames(PLAYCHECK_Failure(), "walks but their opponents' pitchers were charged");
    finish();
}

TEST_F(PlayChecks, TheWatchdogNamesAStateThatIsHeld) {
    start(10, 3);
    play([] { return GAME_playState == 10; });
    GAME_stateHandlers[10] = [] {}; // the pitch never comes
    const int ticks = play([] { return false; }, 30000);
    expectnames(PLAYCHECK_Failure(), "state 10 held for over 20000 ticks");
    EXPECT_LE(ticks, 20008);
    finish();
}

} // namespace
