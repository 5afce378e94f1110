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

// The team list is the install tree's own: the data builder installs it in the data folder,
// and a tree whose data folder has a list of its own names its teams by it, wherever the
// sources are.
TEST(QvGameSetup, TeamsAreNamedByTheListOfTheInstallTreeItRunsIn) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    namespace fs = std::filesystem;
    const fs::path data = gametest::installtree() / "data";
    const std::string sources = qvtest::readfile(fs::path(QV_SOURCE_DIR) / "data" / "teams.txt");
    EXPECT_EQ(qvtest::readfile(data / "teams.txt"), sources);
    // A tree of its own: the test tree's install.dat but for the data folder, whose files are
    // the test tree's but for the team list.
    qvtest::TempDir dir;
    ASSERT_TRUE(qvtest::userinstall(gametest::installtree(), dir.path()));
    fs::create_directory(dir / "data");
    for (const fs::directory_entry &e : fs::directory_iterator(data))
        if (e.path().filename() != "teams.txt")
            fs::create_symlink(e.path(), dir / "data" / e.path().filename());
    std::string paths, line;
    for (std::ifstream in(dir / "install.dat"); std::getline(in, line);)
        paths += (line.rfind("DATAPATH:", 0) == 0 ? "DATAPATH: " + (dir / "data").string() : line) +
                 "\n";
    qvtest::writefile(dir / "install.dat", paths);
    std::string renamed = sources;
    const std::string gulls = "| Gulls        | DMF |";
    const size_t at = renamed.find(gulls);
    ASSERT_NE(at, std::string::npos);
    renamed.replace(at, gulls.size(), "| Testers | ZZQ |");
    qvtest::writefile(dir / "data" / "teams.txt", renamed);
    const std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string(), "--setup", "ZZQ",
                                           "20"};
    const auto own = qvtest::runprogram(argv, dir.path());
    EXPECT_EQ(own.status, 0) << own.output;
    EXPECT_NE(own.output.find("Home: Dunmarrow Flats Testers (ZZQ)"), std::string::npos)
        << own.output;
    // Without a list, the list is named as what is missing.
    fs::remove(dir / "data" / "teams.txt");
    const auto none = qvtest::runprogram(argv, dir.path());
    EXPECT_EQ(none.status, 2) << none.output;
    EXPECT_NE(none.output.find("/data/teams.txt is not a file here"), std::string::npos)
        << none.output;
}

} // namespace
