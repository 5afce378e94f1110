// The whole seeded game of pbpgame_test played with a booth that says nothing and only answers the
// game's decisions (nullbooth.cpp, linked in place of the commentary's builders). Given
// QV_OUTCOME_FILE it writes what the game was there, for pbpgame_test to hold against the game
// the real booth spoke over.
#include "../game/gamefixture.h"
#include "gameoutcome.h"
#include "testutil.h"

#include <cstdlib>

extern int nullbooth_decisions;

namespace {

class NullBooth : public gametest::GameFixture {};

TEST_F(NullBooth, AnswersTheDecisionsOfAGame) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    nullbooth_decisions = 0;
    gametest::seedgame(42, 0);
    startgame(3, 11, 42, 3);
    const pbptest::Outcome o = pbptest::playout(pbptest::WHOLEGAME);
    // the computer's decisions were asked of the booth
    EXPECT_GT(nullbooth_decisions, 0);
    if (const char *out = std::getenv("QV_OUTCOME_FILE")) qvtest::writefile(out, o.bytes());
}

} // namespace
