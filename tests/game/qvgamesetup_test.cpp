// The game player's set-up view: both fielded sides, batting orders, starters' energy and
// conditions; the same seed prints the same set-up, and bad arguments are refused.
#include "gamefixture.h"
#include "testutil.h"
#include "tools/qvgame/userinstall.h"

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

// The team list is the install tree's own: the data builder installs it beside install.dat,
// and a tree with a list of its own names its teams by it, wherever the sources are.
TEST(QvGameSetup, TeamsAreNamedByTheListOfTheInstallTreeItRunsIn) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::string sources =
        qvtest::readfile(std::filesystem::path(QV_SOURCE_DIR) / "data" / "teams.txt");
    EXPECT_EQ(qvtest::readfile(gametest::installtree() / "teams.txt"), sources);
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::userinstall(gametest::installtree(), dir.path()));
    const std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string(), "--setup", "ZZQ",
                                           "20"};
    std::string renamed = sources;
    const std::string gulls = "| Gulls        | DMF |";
    const size_t at = renamed.find(gulls);
    ASSERT_NE(at, std::string::npos);
    renamed.replace(at, gulls.size(), "| Testers | ZZQ |");
    qvtest::writefile(dir / "teams.txt", renamed);
    const auto own = qvtest::runprogram(argv, dir.path());
    EXPECT_EQ(own.status, 0) << own.output;
    EXPECT_NE(own.output.find("Home: Dunmarrow Flats Testers (ZZQ)"), std::string::npos)
        << own.output;
    // Without a list, the tree is named as what is missing.
    std::filesystem::remove(dir / "teams.txt");
    const auto none = qvtest::runprogram(argv, dir.path());
    EXPECT_EQ(none.status, 2) << none.output;
    EXPECT_NE(none.output.find("the team list teams.txt is not a file here"), std::string::npos)
        << none.output;
}

} // namespace
