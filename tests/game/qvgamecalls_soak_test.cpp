// Thirty seeded games between two computer sides: qvgame prints the computer manager's
// calls of every game, and over the run every kind of call is made at least once (the
// rare ones, intentional walks and pitch-outs, included). About four minutes.
#include "gamefixture.h"
#include "testutil.h"

#include <map>
#include <sstream>
#include <string>

namespace {

TEST(QvGameCallsSoak, EveryKindOfComputerCallOccursOverThirtyGames) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "0", "1", "--seed",
                                       "11", "--games", "30", "--no-checks"},
                                      gametest::installtree());
    ASSERT_EQ(r.status, 0) << r.output;
    std::map<std::string, int> totals;
    int games = 0;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Computer manager: ", 0) != 0) continue;
        games++;
        // "N kind, N kind, ...": each count and the words after it.
        std::istringstream calls(line.substr(18));
        for (std::string call; std::getline(calls, call, ',');) {
            std::istringstream words(call);
            int n = -1;
            std::string kind, word;
            ASSERT_TRUE(words >> n) << line;
            while (words >> word) kind += (kind.empty() ? "" : " ") + word;
            totals[kind] += n;
        }
    }
    EXPECT_EQ(games, 30) << r.output;
    const char *kinds[] = {"swings called", "takes",        "power",           "contact",
                           "bunts",         "hit-and-runs", "sacrifice flies", "steals",
                           "walks",         "pitch-outs",   "hooks",           "pinch hitters",
                           "replacements"};
    for (const char *kind : kinds) EXPECT_GT(totals[kind], 0) << kind;
}

} // namespace
