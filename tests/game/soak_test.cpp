// The soak: many seeded whole games, headless, each played to its end with the play checks
// and the watchdog on, under the sanitizers. No game may hang, fail a check or trip a
// sanitizer. QV_SOAK_GAMES sets the number of games (default 40, seeds 1 upward), and every
// failing game is listed with its message. It runs in the "soak" label (make soak), not in CI.
#include "gamefixture.h"

#include "playcheck.h"

#include <cstdlib>
#include <string>

using gametest::GameFixture;

namespace {

class Soak : public GameFixture {
  protected:
    void SetUp() override {
        GameFixture::SetUp();
        if (!useinstall()) GTEST_SKIP() << "no test install tree";
    }
    void TearDown() override {
        PLAYCHECK_Stop();
        GameFixture::TearDown();
    }
};

TEST_F(Soak, SeededGamesPlayToTheirEndWithEveryCheckPassing) {
    const char *env = std::getenv("QV_SOAK_GAMES");
    const int games = env ? std::max(1, std::atoi(env)) : 40;
    int failed = 0;
    std::string failures;
    for (int seed = 1; seed <= games; seed++) {
        // qvgame CPH VMB --seed N (with --dh 1 for odd N): CPH at home to VMB, game 1.
        gametest::seedgame(uint32_t(seed), 1);
        FE_StartGame(0, 1, -1, seed % 2, 9, -1, -1);
        for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
        GAME_state[GAME_HEADLESS] = 1;
        const std::string name = "seed " + std::to_string(seed) + (seed % 2 ? " (DH)" : "");
        PLAYCHECK_Begin(name);
        GAME_SetUpGame(0);
        int ticks = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && PLAYCHECK_Failure().empty()) {
            const int n = GAME_RunFrame();
            ticks += n;
            PLAYCHECK_Frame(n);
        }
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED) PLAYCHECK_End();
        if (!PLAYCHECK_Failure().empty()) {
            failed++;
            failures += "\n" + PLAYCHECK_Failure();
        }
        std::printf("soak: %s: %s after %d ticks, %d plays, %d-%d\n", name.c_str(),
                    PLAYCHECK_Failure().empty() ? "finished" : "FAILED", ticks, PLAYCHECK_Plays(),
                    GAME_score[4], GAME_score[0]);
        std::fflush(stdout);
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
    }
    EXPECT_EQ(failed, 0) << failed << " of " << games << " games failed:" << failures;
}

} // namespace
