// A game put away at a tick, written to a file, read back after another game and resumed
// plays on exactly as the game that was never put away: the same event log, statistics and
// game block, to its end. The carried state (the generators, the clock, the at-bat's and the
// pitchers' words, the batter's decision and the calls of the pitch, the runners' work, the
// fielders' decisions, the players' poses) is what this shows.
#include "gamefixture.h"

#include "save.h"
#include "testutil.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

// What a game has played by a tick; a restore marks every jersey to be drawn afresh, which
// nothing of the game reads, so the mark is left out.
gametest::Played played(int ticks) {
    gametest::Played p = gametest::played(ticks);
    for (int i = 0; i < GAME_ACTORS; i++)
        p.block[offsetof(GAME_Block, actors) + i * sizeof(GAME_Actor) +
                offsetof(GAME_Actor, flagWord) + 3] &= 0xfe;
    return p;
}
using gametest::firstdifference;

class GameResume : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        SAVE_CreateFolders();
        SAVE_FreeSuspendedGame();
    }
    void TearDown() override {
        SAVE_FreeSuspendedGame();
        GameFixture::TearDown();
    }
    bool running() const { return GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; }
    qvtest::TempDir dir;
    static constexpr int LIMIT = 300000;
    struct Game {
        int home, visitors;
        uint32_t seed;
    };
    void begin(const Game &g) {
        startgame(g.home, g.visitors, 0, 1);
        gametest::seedgame(g.seed, 1);
        GAME_SetUpGame(0);
    }
    void end() {
        if (running()) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
    }
};

TEST_F(GameResume, AGameSavedAtSeveralTicksPlaysOnAsTheUnsavedGame) {
    // Two seeded one-inning games, each put away at several ticks (between pitches, with the
    // pitch on its way, with a ball in play and runners going): each resumed game is the
    // unsaved one AFTER ticks on, and the last one plays on to the same end.
    constexpr int AFTER = 2500;
    const struct {
        Game game;
        std::vector<int> at; // in thousandths of the whole game
        // (the seed-12 game's 871 falls while a pitch is being delivered, after the batter's
        // call and aim are made and before the contact that reads them; its 900 while a ball
        // is fielded)
    } cases[] = {{{3, 8, 12}, {81, 500, 871, 900}}, {{0, 1, 2}, {35, 191, 209, 400}}};
    for (const auto &c : cases) {
        const Game &g = c.game;
        begin(g);
        const int whole = step(LIMIT, 1);
        end();
        ASSERT_LT(whole, LIMIT);
        // The unsaved game at each point of comparison, and at its end.
        std::vector<int> ats;
        for (const int k : c.at) ats.push_back(whole / 1000 * k + 7);
        std::vector<gametest::Played> unsaved;
        begin(g);
        int ran = 0;
        for (const int at : ats) {
            ran += step(std::min(at + AFTER, whole) - ran, 1);
            unsaved.push_back(played(ran));
        }
        ran += step(LIMIT, 1);
        const gametest::Played final = played(ran);
        end();
        for (size_t i = 0; i < ats.size(); i++) {
            const int at = ats[i];
            const bool last = i + 1 == ats.size();
            SCOPED_TRACE("seed " + std::to_string(g.seed) + ", saved at tick " +
                         std::to_string(at) + " of " + std::to_string(whole));
            begin(g);
            ASSERT_EQ(step(at, 1), at);
            GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
            GAME_TearDownGame();
            ASSERT_TRUE(SAVE_HasSuspendedGame());
            ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 6, "resume"), SAVE_OK) << SAVE_LastRefusal();
            SAVE_FreeSuspendedGame();
            // Another game in between leaves whatever it leaves.
            begin({g.visitors, g.home, g.seed + 100});
            step(1500, 4);
            end();
            ASSERT_EQ(SAVE_ReadGame(SAVE_EXHIBITION, 6), SAVE_OK) << SAVE_LastRefusal();
            startgame(g.home, g.visitors, g.seed + 200, 1);
            GAME_SetUpGame(0);
            const gametest::Played &want = last ? final : unsaved[i];
            const gametest::Played resumed = played(at + step(last ? LIMIT : want.ticks - at, 1));
            end();
            EXPECT_EQ(resumed.ticks, want.ticks);
            EXPECT_EQ(firstdifference(resumed.log, want.log), "") << "the event log";
            EXPECT_EQ(firstdifference(resumed.stats, want.stats), "") << "the statistics";
            EXPECT_EQ(firstdifference(resumed.block, want.block), "") << "the game block";
        }
    }
}

} // namespace
