// The balance of played games, the CI run: thirty seeded three-inning computer-vs-computer
// games over the league's clubs, on two processes, held to wide bands of real play
// (realismcheck.h). Three innings keep it cheap under the sanitizers; a three-inning game is
// tied at its end more often than a nine-inning one, so its band for extra innings is wider
// than the nine-inning soak's. The play checks of each play are left to the tests of the
// checks and of whole games.
#include "realismcheck.h"

namespace {

TEST(Realism, ThirtyShortGamesStayWithinTheBandsOfRealPlay) { realismcheck::check(30, 3, 40.0); }

// The presets weigh the computer against a person: two computer sides play the same games at
// every preset, those held to the bands above (at PRO).
TEST(Realism, TwoComputerSidesPlayTheSameGamesAtEveryPreset) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    std::string pro;
    for (const char *preset : {"2", "0", "1", "3"}) {
        SCOPED_TRACE(preset);
        const auto r = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--stats",
                                           "--games", "2", "--innings", "1", "--seed", "11",
                                           "--jobs", "1", "--preset", preset},
                                          gametest::installtree());
        ASSERT_EQ(r.status, 0) << r.output;
        // Past the title line, which names the preset.
        const std::string report = r.output.substr(r.output.find('\n'));
        if (pro.empty())
            pro = report;
        else
            EXPECT_EQ(report, pro);
    }
}

} // namespace
