// The balance of played games: a run of seeded computer-vs-computer games over the league's
// clubs (qvgame --stats) must stay within wide bands of real play, so that a change that
// breaks strikeouts, walks, extra-base hits or the length of games fails here.
//
// To stay cheap under the sanitizers the run is 30 three-inning games; the per-game counts
// (runs, doubles) are scaled to nine innings by the innings actually played. A three-inning
// game is tied at its end more often than a nine-inning one, so its band for extra innings
// is wider than the nine-inning game's (under 25%): under 40%.
#include "gamefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// The figure printed after a report line's name, or NaN when the line is missing.
double figure(const std::string &report, const std::string &name) {
    const size_t at = report.find("  " + name + " ");
    if (at == std::string::npos) return std::nan("");
    return std::strtod(report.c_str() + at + 2 + name.size(), nullptr);
}

TEST(Realism, ThirtyShortGamesStayWithinTheBandsOfRealPlay) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--stats",
                                       "--games", "30", "--innings", "3", "--seed", "11",
                                       "--jobs", "4", "--checks"},
                                      gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string &s = r.output;
    const double innings = figure(s, "innings a game");
    ASSERT_GE(innings, 3.0) << s;
    const double perNine = 9.0 / innings;
    const double runs = figure(s, "runs a team a game") * perNine;
    const double doubles = figure(s, "doubles a team a game") * perNine;
    EXPECT_GE(runs, 3.0) << s;
    EXPECT_LE(runs, 7.0) << s;
    EXPECT_GE(figure(s, "strikeouts, % of PA"), 10.0) << s;
    EXPECT_LE(figure(s, "strikeouts, % of PA"), 25.0) << s;
    EXPECT_GE(figure(s, "walks, % of PA"), 5.0) << s;
    EXPECT_LE(figure(s, "walks, % of PA"), 13.0) << s;
    // Real play has about 1.8; the played game does not reach 0.8 yet (a batter seldom takes
    // second on a ball in the gap), so this holds only that doubles are still made.
    EXPECT_GE(doubles, 0.15) << s;
    EXPECT_LT(figure(s, "games to extra innings, %"), 40.0) << s;
    EXPECT_EQ(figure(s, "games past the 20th inning"), 0.0) << s;
}

} // namespace
