// A game quit part-way and saved to a file resumes, after the file is read back, from the
// same inning, count, score, runners and statistics; the real play states run it headless
// on the test install tree.
#include "gamefixture.h"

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
    uint8_t inning, half, strikes, balls, outs;
    std::vector<uint8_t> score, stats;
    std::vector<int32_t> runners;
    bool operator==(const Position &) const = default;
};
Position position() {
    Position p{GAME_state[GAME_INNING], GAME_state[GAME_INNING + 1], GAME_state[GAME_STRIKES],
               GAME_state[GAME_BALLS],  GAME_state[GAME_OUTS],       {},
               {},                      {}};
    p.score.assign(GAME_score, GAME_score + 8);
    const auto *s = reinterpret_cast<const uint8_t *>(&GAME_block.statsBatting);
    p.stats.assign(s, s + sizeof GAME_block.statsBatting + sizeof GAME_block.statsPitching);
    p.runners.assign(GAME_block.runners, GAME_block.runners + 4);
    return p;
}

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

} // namespace
