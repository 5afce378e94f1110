// A seeded game plays the same tick by tick whether the crowd runs (its handlers, its timed
// events between frames) or stays silent as in a headless game: the crowd draws only its
// own generator and never writes the game.
#include "crowd.h"
#include "fixmath.h"
#include "gamefixture.h"

#include <vector>

namespace {

uint32_t checksum() {
    const auto *p = reinterpret_cast<const uint8_t *>(&GAME_block);
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < GAME_CLEARBYTES; i++) h = (h ^ p[i]) * 16777619u;
    return h;
}

class CrowdGame : public gametest::GameFixture {
  protected:
    // The block's checksum after every frame, and the game generator's next number.
    std::vector<uint32_t> play(bool crowd, uint32_t *after) {
        gametest::seedgame(5, 0); // the set-up's library draws too, whatever ran before
        startgame(0, 1, 5, 1);
        if (crowd) {
            CROWD_Init();
            removesectimer(CROWD_TimerTick); // driven below, four timer ticks a frame
        }
        GAME_SetUpGame(0);
        std::vector<uint32_t> frames;
        int ticks = 0;
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < 8000) {
            ticks += GAME_RunFrame();
            if (crowd)
                for (int i = 0; i < 4; i++) CROWD_TimerTick();
            frames.push_back(checksum());
        }
        *after = randnext();
        if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
            GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        GAME_TearDownGame();
        if (crowd) CROWD_Shutdown();
        return frames;
    }
};

TEST_F(CrowdGame, TheSameGameWithTheCrowdRunningOrSilent) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    const int32_t events = CROWD_journal.events;
    uint32_t silentnext = 0, crowdnext = 0;
    // The first game of a process leaves flags in the statistics that the next ones find:
    // both compared games come after one.
    play(false, &silentnext);
    const std::vector<uint32_t> silent = play(false, &silentnext);
    const std::vector<uint32_t> loud = play(true, &crowdnext);
    EXPECT_GT(CROWD_journal.events - events, 100); // the handlers were reached
    ASSERT_GT(silent.size(), 100u);
    ASSERT_EQ(silent.size(), loud.size());
    for (size_t i = 0; i < silent.size(); i++) ASSERT_EQ(silent[i], loud[i]) << "frame " << i;
    EXPECT_EQ(silentnext, crowdnext);
}

} // namespace
