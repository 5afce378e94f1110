// A game quit part-way and saved to a file resumes, after the file is read back, from the
// same inning, count, score, runners and statistics; the real play states run it headless
// on the test install tree.
#include "gamefixture.h"

#include "playcheck.h"
#include "save.h"
#include "snapshot.h"
#include "testutil.h"

#include <cstring>
#include <vector>

using gametest::GameFixture;

namespace {

class GameSave : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_REPLAY], INSTALL_PATHSIZE, "%s", dir.path().c_str());
        SAVE_CreateFolders();
        SAVE_FreeSuspendedGame();
    }
    void TearDown() override {
        SAVE_FreeSuspendedGame();
        GameFixture::TearDown();
    }
    qvtest::TempDir dir;
};

struct Position {
    uint8_t inning, half, strikes, balls, outs, battingSide;
    int32_t batter, pitcher;
    std::vector<uint8_t> score, stats, lineups;
    std::vector<int32_t> runners;
    bool operator==(const Position &) const = default;
};
Position position() {
    Position p{GAME_state[GAME_INNING], GAME_state[GAME_INNING + 1], GAME_state[GAME_STRIKES],
               GAME_state[GAME_BALLS],  GAME_state[GAME_OUTS],  GAME_state[GAME_BATTINGSIDE],
               GAME_block.batter,       GAME_block.pitcher,     {},
               {},                      {},                     {}};
    p.score.assign(GAME_score, GAME_score + 8);
    const auto *s = reinterpret_cast<const uint8_t *>(&GAME_block.statsBatting);
    p.stats.assign(s, s + sizeof GAME_block.statsBatting + sizeof GAME_block.statsPitching);
    const auto *order = &GAME_block.battingOrder[0][0];
    p.lineups.assign(order, order + sizeof GAME_block.battingOrder);
    p.lineups.insert(p.lineups.end(), &GAME_block.positionSlot[0][0],
                     &GAME_block.positionSlot[0][0] + sizeof GAME_block.positionSlot);
    p.lineups.insert(p.lineups.end(), &GAME_state[GAME_ORDERINDEX], &GAME_state[GAME_ORDERINDEX] + 2);
    p.runners.assign(GAME_block.runners, GAME_block.runners + 4);
    return p;
}
bool running() { return GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; }

TEST_F(GameSave, AGameQuitAndSavedResumesWhereItWasLeft) {
    startgame(2, 5, 8);
    GAME_SetUpGame(0);
    for (int f = 0; f < 400 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; f++) GAME_RunFrame();
    ASSERT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_RUNNING);
    GAME_state[GAME_INNING] = 5; // as if it had gone on to the fifth
    GAME_score[0] = 2;
    const Position left = position();
    GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    GAME_TearDownGame();
    ASSERT_TRUE(SAVE_HasSuspendedGame());
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 4, "fifth inning"), SAVE_OK) << SAVE_LastRefusal();

    // Another game in between, then the file read back as a later run would.
    SAVE_FreeSuspendedGame();
    startgame(7, 9, 3);
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    ASSERT_EQ(SAVE_ReadGame(SAVE_EXHIBITION, 4), SAVE_OK) << SAVE_LastRefusal();
    ASSERT_TRUE(SAVE_HasSuspendedGame());
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 2);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 5);

    startgame(2, 5, 9);
    GAME_SetUpGame(0);
    EXPECT_FALSE(SAVE_HasSuspendedGame()) << "the game took it";
    EXPECT_TRUE(position() == left);
    EXPECT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_RUNNING);
    for (int f = 0; f < 20 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; f++) GAME_RunFrame();
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

// A computer-against-computer game quit in its fifth inning, with a count on the batter,
// resumes in the same run from its snapshot at the same place, and plays on to its end
// with every play checked, as the same game: its event log and statistics are those of the
// game played through without a break. A finished game leaves no suspended game behind.
TEST_F(GameSave, AComputerGameQuitInTheFifthResumesAndPlaysToItsEnd) {
    // The set-up draws the sky from the library generator: started from the seed, it is
    // the same game whichever test ran before in the process. Played through once, it
    // gives what the resumed game must come to.
    const auto setup = [this] {
        gametest::seedgame(6, 0);
        startgame(0, 1, 6);
        GAME_SetUpGame(0);
    };
    setup();
    int ticks = 0;
    while (running() && ticks < 432000) ticks += GAME_RunFrame();
    ASSERT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED);
    const gametest::Played whole = gametest::played(ticks);
    GAME_TearDownGame();

    setup();
    ticks = 0;
    while (running() && GAME_state[GAME_INNING] < 5 && ticks < 216000) ticks += GAME_RunFrame();
    while (running() && GAME_state[GAME_BALLS] + GAME_state[GAME_STRIKES] == 0 && ticks < 216000)
        ticks += GAME_RunFrame();
    ASSERT_TRUE(running());
    ASSERT_EQ(GAME_state[GAME_INNING], 5);
    const Position left = position();
    GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    GAME_TearDownGame();
    ASSERT_TRUE(SAVE_HasSuspendedGame());

    // The front end sets a game up again; the set-up resumes the suspended one.
    startgame(4, 6, 9);
    PLAYCHECK_Begin("resumed game");
    GAME_SetUpGame(0);
    EXPECT_FALSE(SAVE_HasSuspendedGame());
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 0);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 1);
    EXPECT_TRUE(position() == left);
    // At most two hours of game time: a resumed game that goes deep into extra innings
    // still plays to its end.
    ticks = 0;
    while (running() && ticks < 432000 && PLAYCHECK_Failure().empty()) {
        const int n = GAME_RunFrame();
        ticks += n;
        PLAYCHECK_Frame(n);
    }
    ASSERT_EQ(GAME_state[GAME_RUNSTATE], GAME_RUN_FINISHED) << PLAYCHECK_Failure();
    PLAYCHECK_End();
    EXPECT_EQ(PLAYCHECK_Failure(), "");
    PLAYCHECK_Stop();
    EXPECT_GE(GAME_state[GAME_INNING], 9);
    const gametest::Played resumed = gametest::played(ticks);
    EXPECT_EQ(gametest::firstdifference(resumed.log, whole.log), "") << "event log";
    EXPECT_EQ(gametest::firstdifference(resumed.stats, whole.stats), "") << "statistics";
    GAME_TearDownGame();
    EXPECT_FALSE(SAVE_HasSuspendedGame());
}

} // namespace
