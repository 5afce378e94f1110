// A managed game whose test manager makes every kind of move by clicking grid rows: pinch
// hitters (for the pitcher too, with and without a reliever warming), relievers warmed and
// brought in, the next half-inning's pitcher, fielders swapped. The game plays to its end
// with its checks, the box score lists the substitutes and relievers, and the same seeds
// play the same game.
#include "game/gamefixture.h"
#include "testutil.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

// The player lines of a box score section: from its heading to its "Totals".
int sectionlines(const std::string &out, const std::string &heading) {
    std::istringstream in(out.substr(std::min(out.size(), out.find(heading))));
    std::string line;
    std::getline(in, line);
    int n = 0;
    while (std::getline(in, line) && line.find("Totals") == std::string::npos &&
           line.rfind("  ", 0) == 0)
        n++;
    return n;
}

TEST(ManagerMoves, ATestManagerMakesEveryMoveByClicksAndTheGameEnds) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    // Bot seed 2: in this game its random moves include every kind the checks below ask for.
    const std::vector<std::string> args = {"CPH", "VMB", "--seed", "2", "--manage", "CPH",
                                           "--bot", "2"};
    const auto r = qvgame(args);
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("Final after"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Check failed"), std::string::npos) << r.output;
    const std::string moves = gametest::lineafter(r.output, "Manager moves: ");
    int pinch = 0, forPitcher = 0, refused = 0, warmed = 0, relievers = 0, next = 0, swaps = 0;
    ASSERT_EQ(std::sscanf(moves.c_str(),
                          "%d pinch hitters (%d for the pitcher, %d refused with nobody warming), "
                          "%d relievers warmed, %d brought in, %d next-half pitchers, %d swaps",
                          &pinch, &forPitcher, &refused, &warmed, &relievers, &next, &swaps),
              7)
        << r.output;
    EXPECT_GT(pinch, forPitcher);
    EXPECT_GT(forPitcher, 0) << "a pinch hitter with a reliever warming";
    EXPECT_GT(refused, 0) << "none warming: the notice, no pinch hitter";
    EXPECT_GT(warmed, 0);
    EXPECT_GT(relievers, 0);
    EXPECT_GT(next, 0);
    EXPECT_GT(swaps, 0);
    // The managed team's box score: more than nine batters, more than one pitcher.
    EXPECT_GT(sectionlines(r.output, "CPH batting"), 9) << r.output;
    EXPECT_GT(sectionlines(r.output, "CPH pitching"), relievers) << r.output;
    EXPECT_EQ(qvgame(args).output, r.output) << "the same seeds play the same game";
}

} // namespace
