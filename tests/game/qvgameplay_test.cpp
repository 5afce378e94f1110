// A person playing in qvgame: the keyboard on one team's side, a key script pressing keys
// at their game ticks through the window layer, and the options refused when they cannot
// go together.
#include "gamefixture.h"
#include "testutil.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The home side fields first: its pitcher waits for the person, who picks the first pitch
// (S) and throws it for a strike (S held), pitch after pitch; the computer fields for him.
std::string pitcherscript() {
    std::string s = "# the first pitch, thrown for a strike, again and again\n";
    for (int t = 900; t < 3600; t += 60)
        s += std::to_string(t) + " S down\n" + std::to_string(t + 12) + " S up\n";
    return s;
}

// The person's games are drawn through the software renderer, which plays the same game as
// the 3D driver at a fraction of its cost. The second run also writes a frame (--shot): the
// script presses its keys there as in any other.
TEST(QvGamePlay, TheKeysOfAScriptPitchForThePersonsSideAndPlayTheSameTwice) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string keys = (dir.path() / "keys.txt").string();
    std::ofstream(keys) << pitcherscript();
    std::string logs[2];
    for (int k : {0, 1}) {
        const std::string out = (dir.path() / ("run" + std::to_string(k))).string();
        std::vector<std::string> args = {"CPH", "VMB", "--seed", "1", "--play", "CPH"};
        args.insert(args.end(), {"--frame-ticks", "10", "--software", "--ticks", "3600"});
        args.insert(args.end(), {"--keys", keys, "--log", out});
        if (k == 1) args.insert(args.end(), {"--shot", "3500", "--out", out});
        const auto r = qvgame(args);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output.find("events of the key script"), std::string::npos) << r.output;
        logs[k] = qvtest::readfile(std::filesystem::path(out) / "game1-log.txt");
    }
    // The batter put the person's pitch in play, the fielders (Automatic) made the play and
    // the next batter came up.
    EXPECT_GE(count(logs[0], "pitch kind 0"), 1) << logs[0];
    EXPECT_GE(count(logs[0], "batter up"), 2) << logs[0];
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "run1" / "game1-tick3500.png"));

    // Without the keys the person's pitcher never throws: the game waits for him where the
    // computer's pitcher has pitched and the play has been made.
    const std::string out = (dir.path() / "idle").string();
    const auto idle = qvgame({"CPH", "VMB", "--seed", "1", "--play", "HERN", "--frame-ticks",
                              "10", "--software", "--ticks", "2400", "--log", out});
    ASSERT_EQ(idle.status, 0) << idle.output;
    const std::string log = qvtest::readfile(std::filesystem::path(out) / "game1-log.txt");
    EXPECT_EQ(count(log, "pitch kind"), 0) << log;
    EXPECT_NE(log.find("batter up"), std::string::npos) << log;
}

// Captions come and go between plays of a computer game drawn through the 3D driver, and the
// game never feels them: without them, and drawn through the software renderer (at a fraction
// of the cost), it plays the same.
TEST(QvGamePlay, CaptionsLeaveTheGameAsItIs) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    std::string logs[2];
    for (int k : {0, 1}) {
        const std::string out = (dir.path() / ("run" + std::to_string(k))).string();
        std::vector<std::string> args = {"CPH", "VMB", "--seed", "3", "--frame-ticks", "10",
                                         "--ticks", "5000", "--log", out};
        if (k) args.insert(args.end(), {"--no-captions", "--software"});
        const auto r = qvgame(args);
        ASSERT_EQ(r.status, 0) << r.output;
        const size_t at = r.output.find("Stat captions: ");
        ASSERT_NE(at, std::string::npos) << r.output;
        const int shown = std::atoi(r.output.c_str() + at + 15);
        if (k)
            EXPECT_EQ(shown, 0);
        else
            EXPECT_GT(shown, 0) << r.output;
        logs[k] = qvtest::readfile(std::filesystem::path(out) / "game1-log.bin");
    }
    ASSERT_EQ(logs[0].size(), 4096u);
    EXPECT_TRUE(logs[0] == logs[1]);
}

TEST(QvGamePlay, OptionsThatCannotGoTogetherAreRefused) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string keys = (dir.path() / "keys.txt").string();
    std::ofstream(keys) << "10 A down\n5 A up\n";
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"--play", "OSG"}, "--play OSG is neither team of the game"},
        {{"--keys", keys}, "--keys plays a game on the null presenter"},
        {{"--play", "CPH", "--keys", keys}, "--keys plays a game on the null presenter"},
        {{"--play", "CPH", "--keys", keys, "--frame-ticks", "4"}, "line 2: the tick 5 is before"},
        {{"--play", "VMB", "--shot", "100"}, "--shot only with --frame-ticks"},
        {{"--overlay", "maybe"}, "--overlay is help or stats"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"CPH", "VMB", "--seed", "1"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = qvgame(args);
        EXPECT_EQ(r.status, 2) << c.message << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    // Playing in the window needs a display (the tests run without one).
    const auto window = qvgame({"CPH", "VMB", "--seed", "1", "--play", "CPH"});
    EXPECT_EQ(window.status, 1) << window.output;
    EXPECT_NE(window.output.find("there is no display here"), std::string::npos) << window.output;
}

} // namespace
