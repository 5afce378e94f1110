// The game player's set-up view: both fielded sides, batting orders, starters' energy and
// conditions; the same seed prints the same set-up, and bad arguments are refused.
#include "gamefixture.h"
#include "testutil.h"

#include <string>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string(), "--setup"};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

TEST(QvGameSetup, PrintsBothSides) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto first = qvgame({"3", "20", "--seed", "5", "--dh", "1"});
    ASSERT_EQ(first.status, 0) << first.output;
    for (const char *text : {"Home:", "Visitors:", "  C  slot", "  P  slot", "  DH slot",
                             "Batting order:", "Starter energy:", "Conditions"})
        EXPECT_NE(first.output.find(text), std::string::npos) << text << "\n" << first.output;
    EXPECT_EQ(qvgame({"3", "20", "--seed", "5", "--dh", "1"}).output, first.output);
    const auto nodh = qvgame({"3", "20"});
    ASSERT_EQ(nodh.status, 0) << nodh.output;
    EXPECT_EQ(nodh.output.find("  DH slot"), std::string::npos);
}

TEST(QvGameSetup, BadArgumentsAreRefused) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::vector<std::vector<std::string>> bad = {
        {"3"}, {"3", "XYZ"}, {"3", "20", "--dh", "2"}, {"3", "20", "--bogus"}, {"3", "33"}};
    for (const auto &args : bad) {
        const auto r = qvgame(args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.output;
        EXPECT_FALSE(r.output.empty());
    }
}

} // namespace
