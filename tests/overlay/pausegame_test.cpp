// The pause menu in a played game on the null presenter, driven by key scripts: Esc holds
// the game and Esc lets it go on; Esc, the arrows and Enter quit it.
#include "../game/gamefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The game ticks a --play game ran before it stopped, -1 when the output says none.
int ticksRun(const std::string &out) {
    const std::string mark = "stopped after ";
    const size_t at = out.find(mark);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + mark.size());
}

qvtest::RunResult play(const std::string &keys) {
    qvtest::TempDir dir;
    qvtest::writefile(dir / "keys.txt", keys);
    return qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "CPH", "VMB", "--play", "CPH",
                               "--frame-ticks", "4", "--seed", "7", "--ticks", "1600", "--keys",
                               (dir / "keys.txt").string()},
                              gametest::installtree());
}

TEST(PauseGame, EscHoldsAndResumesAndTheQuitPageEndsTheGame) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto held = play("600 ESCAPE down\n608 ESCAPE up\n"
                           "1000 ESCAPE down\n1008 ESCAPE up\n");
    EXPECT_EQ(ticksRun(held.output), 1600) << held.output;
    // Up twice wraps past Exit to Desktop to Quit; Enter, then Down to Yes and Enter.
    const auto quit = play("600 ESCAPE down\n608 ESCAPE up\n640 UP down\n648 UP up\n"
                           "680 UP down\n688 UP up\n720 ENTER down\n728 ENTER up\n"
                           "760 DOWN down\n768 DOWN up\n800 ENTER down\n808 ENTER up\n");
    const int ticks = ticksRun(quit.output);
    EXPECT_GE(ticks, 800) << quit.output;
    EXPECT_LE(ticks, 812) << quit.output;
}

} // namespace
