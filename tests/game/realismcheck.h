// The balance check of played games shared by the CI run and the soak: a run of seeded
// computer-vs-computer games over the league's clubs (qvgame --stats) must stay within wide
// bands of real play, so that a change that breaks strikeouts, walks, extra-base hits or the
// length of games fails.
#pragma once

#include "gamefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace realismcheck {

// The figure printed after a report line's name, or NaN when the line is missing.
inline double figure(const std::string &report, const std::string &name) {
    const size_t at = report.find("  " + name + " ");
    if (at == std::string::npos) return std::nan("");
    return std::strtod(report.c_str() + at + 2 + name.size(), nullptr);
}

// Plays `games` games of `innings` innings on two processes and checks the bands. Runs and
// doubles are per nine innings, scaled by the innings actually played; a short game is tied
// at its end more often than a nine-inning one, so the caller gives its own band for the
// share of games that went to extra innings.
inline void check(int games, int innings, double extraInningsBelow) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--stats", "--games",
                                       std::to_string(games), "--innings", std::to_string(innings),
                                       "--seed", "11", "--jobs", "2"},
                                      gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string &s = r.output;
    EXPECT_NE(s.find("(0 unfinished)"), std::string::npos) << s;
    const double played = figure(s, "innings a game");
    ASSERT_GE(played, innings) << s;
    const double perNine = 9.0 / played;
    const double runs = figure(s, "runs a team a game") * perNine;
    EXPECT_GE(runs, 3.0) << s;
    EXPECT_LE(runs, 7.0) << s;
    EXPECT_GE(figure(s, "strikeouts, % of PA"), 10.0) << s;
    EXPECT_LE(figure(s, "strikeouts, % of PA"), 25.0) << s;
    EXPECT_GE(figure(s, "walks, % of PA"), 5.0) << s;
    EXPECT_LE(figure(s, "walks, % of PA"), 13.0) << s;
    // Real play has about 1.8; the played game makes about 2.0 over 500 games.
    EXPECT_GE(figure(s, "doubles a team a game") * perNine, 0.8) << s;
    EXPECT_LT(figure(s, "games to extra innings, %"), extraInningsBelow) << s;
    EXPECT_EQ(figure(s, "games past the 20th inning"), 0.0) << s;
}

} // namespace realismcheck
