// A game put away at a tick, written to a file, read back after other games and resumed
// plays on exactly as the game that was never put away: the same event log, statistics and
// game block to its end. The carried state (the generators, the clock, the at-bat's and the
// pitchers' words, the batter's decision, the runners' work, the players' poses) is what
// this shows.
#include "gamefixture.h"

#include "save.h"
#include "testutil.h"

#include <cstring>
#include <string>
#include <vector>

using gametest::GameFixture;

namespace {

// What a game has played: its event log and statistics, and the game block beside them.
struct Played {
    std::vector<uint8_t> log, stats, block;
    int ticks = 0;
};
Played played(int ticks) {
    Played p;
    p.ticks = ticks;
    const auto *log = reinterpret_cast<const uint8_t *>(&GAME_block.eventLog);
    p.log.assign(log, log + sizeof GAME_block.eventLog);
    const auto *s = reinterpret_cast<const uint8_t *>(&GAME_block.statsBatting);
    p.stats.assign(s, s + sizeof GAME_block.statsBatting + sizeof GAME_block.statsPitching);
    const auto *b = reinterpret_cast<const uint8_t *>(&GAME_block);
    p.block.assign(b, b + GAME_CLEARBYTES);
    // A restore marks every jersey to be drawn afresh; nothing of the game reads the mark.
    for (int i = 0; i < GAME_ACTORS; i++)
        p.block[offsetof(GAME_Block, actors) + i * sizeof(GAME_Actor) +
                offsetof(GAME_Actor, flagWord) + 3] &= 0xfe;
    return p;
}
std::string firstdifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b) {
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        if (a[i] != b[i]) return "byte " + std::to_string(i);
    return a.size() == b.size() ? "" : "sizes";
}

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
        gametest::seedgame(g.seed, 1);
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
    // Three seeded one-inning games, each put away at three ticks: between pitches, with
    // the pitch on its way, with runners going.
    const struct {
        Game game;
        int at[3]; // in hundredths of the whole game
    } cases[] = {
        {{3, 8, 11}, {20, 50, 80}}, {{0, 1, 2}, {20, 35, 80}}, {{14, 27, 5}, {20, 50, 80}}};
    for (const auto &c : cases) {
        const Game &g = c.game;
        begin(g);
        const Played whole = played(step(LIMIT, 1));
        end();
        ASSERT_LT(whole.ticks, LIMIT);
        for (const int hundredths : c.at) {
            const int at = whole.ticks / 100 * hundredths + 7;
            SCOPED_TRACE("seed " + std::to_string(g.seed) + ", saved at tick " +
                         std::to_string(at));
            begin(g);
            ASSERT_EQ(step(at, 1), at);
            GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
            GAME_TearDownGame();
            ASSERT_TRUE(SAVE_HasSuspendedGame());
            ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 6, "resume"), SAVE_OK) << SAVE_LastRefusal();
            SAVE_FreeSuspendedGame();
            // Another game in between leaves whatever it leaves.
            begin({g.visitors, g.home, g.seed + 100});
            step(at / 2 + 1000, 4);
            end();
            ASSERT_EQ(SAVE_ReadGame(SAVE_EXHIBITION, 6), SAVE_OK) << SAVE_LastRefusal();
            startgame(g.home, g.visitors, g.seed + 200, 1);
            GAME_SetUpGame(0);
            const Played resumed = played(at + step(LIMIT, 1));
            end();
            EXPECT_EQ(resumed.ticks, whole.ticks);
            EXPECT_EQ(firstdifference(resumed.log, whole.log), "") << "the event log";
            EXPECT_EQ(firstdifference(resumed.stats, whole.stats), "") << "the statistics";
            EXPECT_EQ(firstdifference(resumed.block, whole.block), "") << "the game block";
        }
    }
}

} // namespace
