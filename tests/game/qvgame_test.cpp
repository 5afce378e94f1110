// The game player: the same command prints the same games, and bad arguments are refused
// with a message.
#include "gamefixture.h"
#include "save.h"
#include "platpng.h"
#include "testutil.h"
#include "tools/qvgame/userinstall.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include <string>
#include <sys/stat.h>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

TEST(QvGame, TheSameSeedPrintsTheSameGames) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto first = qvgame({"CPH", "VMB", "--games", "2", "--seed", "3", "--ticks", "2000"});
    ASSERT_EQ(first.status, 0) << first.output;
    const auto again = qvgame({"CPH", "VMB", "--games", "2", "--seed", "3", "--ticks", "2000"});
    EXPECT_EQ(first.output, again.output);
    EXPECT_NE(first.output.find("Game 2: Vellmar Bay Kestrels (VMB) at Calder Point Herons (CPH)"),
              std::string::npos)
        << first.output;
    EXPECT_NE(first.output.find("Seed words: "), std::string::npos);
    EXPECT_NE(first.output.find("VMB batting"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("CPH pitching"), std::string::npos) << first.output;
    // Teams by number, code and nickname in either case, and a shorter game.
    for (const std::vector<std::string> &teams : {std::vector<std::string>{"0", "1"},
                                                 {"HERN", "kestrels"},
                                                 {"herons", "KEST"}}) {
        const auto named =
            qvgame({teams[0], teams[1], "--seed", "3", "--innings", "3", "--ticks", "100"});
        ASSERT_EQ(named.status, 0) << named.output;
        EXPECT_NE(named.output.find("Vellmar Bay Kestrels (VMB) at Calder Point Herons (CPH), "
                                    "seed 3, 3 innings"),
                  std::string::npos)
            << named.output;
    }
}

TEST(QvGame, TheLogIsWrittenDecodedAndRaw) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    const std::string logs = (dir.path() / "logs").string();
    const auto r = qvgame({"CPH", "VMB", "--games", "2", "--seed", "5", "--ticks", "3000",
                           "--log", logs});
    ASSERT_EQ(r.status, 0) << r.output;
    for (const char *game : {"game1", "game2"}) {
        const std::string text = qvtest::readfile(dir.path() / "logs" / (std::string(game) + "-log.txt"));
        const std::string raw = qvtest::readfile(dir.path() / "logs" / (std::string(game) + "-log.bin"));
        EXPECT_EQ(text.find("0  game start\n"), 3u) << text;
        EXPECT_NE(text.find("batter up: "), std::string::npos) << text;
        ASSERT_EQ(raw.size(), 4096u);
        EXPECT_EQ(uint8_t(raw[0]), 160) << "the game start record";
    }
}

// A log file that cannot be written, because a pipe or a folder stands in its place or the
// file-size limit (ulimit -f) stops it, ends the run with its message and status 1, at once:
// nothing waits on the pipe and the limit kills nothing. What stood there is left as it was,
// and no half-written file or temporary is left beside it. A time-out stops a run that hangs.
TEST(QvGame, ALogThatCannotBeWrittenIsRefusedWithItsReason) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const struct {
        const char *what, *file;
        bool limited;
        const char *says;
    } cases[] = {
        {"a pipe for the text", "game1-log.txt", false, "game1-log.txt is a pipe, not a file"},
        {"a pipe for the bytes", "game1-log.bin", false, "game1-log.bin is a pipe, not a file"},
        {"a folder for the bytes", "game1-log.bin", false, "game1-log.bin is a folder, not a file"},
        {"the file-size limit", "game1-log.bin", true,
         "game1-log.bin could not be written: File too large"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        qvtest::TempDir dir;
        const std::filesystem::path file = dir / c.file;
        if (c.limited)
            qvtest::writefile(file, "the earlier log");
        else if (std::string(c.what).find("pipe") != std::string::npos)
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
        else
            ASSERT_TRUE(std::filesystem::create_directory(file));
        const auto before = std::filesystem::status(file).type();
        // Under the limit (a kilobyte or two) every file the run writes stops short; the
        // log's 4,096 bytes do not fit.
        std::vector<std::string> argv = {"/usr/bin/timeout",
                                         "-k",
                                         "5",
                                         std::to_string(qvtest::wallbudget(120)),
                                         "/bin/sh",
                                         "-c",
                                         std::string(c.limited ? "ulimit -f 2; " : "") +
                                             "exec \"$0\" \"$@\" >/dev/null",
                                         (qvtest::bindir() / "qvgame").string()};
        argv.insert(argv.end(),
                    {"CPH", "VMB", "--seed", "5", "--ticks", "300", "--log", dir.path().string()});
        const auto r = qvtest::runprogram(argv, gametest::installtree());
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find("qvgame: " + (dir / c.says).string()), std::string::npos)
            << r.output;
        EXPECT_EQ(std::filesystem::status(file).type(), before);
        if (c.limited) EXPECT_EQ(qvtest::readfile(file), "the earlier log");
        for (const auto &e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST(QvGame, TheDisplayedLoopKeepsTheLogWhateverTheFrameLength) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir dir;
    std::string logs[2];
    for (int k : {0, 1}) {
        const std::string out = (dir.path() / ("frames" + std::to_string(k))).string();
        const auto r = qvgame({"CPH", "VMB", "--seed", "5", "--frame-ticks", k ? "7" : "3",
                               "--ticks", "840", "--log", out});
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("Unfinished: stopped after 840 game ticks"), std::string::npos)
            << r.output;
        logs[k] = qvtest::readfile(std::filesystem::path(out) / "game1-log.bin");
    }
    ASSERT_EQ(logs[0].size(), 4096u);
    EXPECT_TRUE(logs[0] == logs[1]) << "frames of 3 and of 7 game ticks";
}

// A drawn game says what draws it: the 3D driver, the software renderer because --software
// asked for it, or the software renderer because no driver could be opened (here a tree
// whose target folder holds none).
TEST(QvGame, ADrawnGameSaysWhyItIsDrawnInSoftware) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    qvtest::TempDir nodriver, out;
    ASSERT_TRUE(qvtest::userinstall(gametest::installtree(), nodriver.path()));
    {
        std::ifstream in(nodriver / "install.dat");
        std::string text;
        for (std::string line; std::getline(in, line);)
            text += (line.rfind("TARGETPATH:", 0) == 0 ? "TARGETPATH: " + nodriver.path().string()
                                                       : line) +
                    "\n";
        in.close();
        std::ofstream(nodriver / "install.dat") << text;
    }
    const struct {
        bool software;
        std::filesystem::path tree;
        const char *line;
    } cases[] = {
        {false, gametest::installtree(), "qvgame: drawn through the 3D driver\n"},
        {true, gametest::installtree(), "qvgame: drawn through the software renderer, as asked\n"},
        {false, nodriver.path(),
         "qvgame: drawn through the software renderer (no 3D driver could be opened)\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const std::string program = (qvtest::bindir() / "qvgame").string();
        std::vector<std::string> argv = {program, "CPH", "VMB", "--seed", "5", "--shot", "4"};
        argv.insert(argv.end(), {"--ticks", "8", "--out", out.path().string()});
        if (c.software) argv.push_back("--software");
        const auto r = qvtest::runprogram(argv, c.tree);
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find(c.line), std::string::npos) << r.output;
    }
}

// The figure after a label in the output, -1 when the label is missing.
int figure(const std::string &out, const std::string &label) {
    const size_t at = out.find(label);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + label.size());
}

// A difficulty preset weighs the computer against a person: a person at the plate meets
// another game at EASY than at LEGENDARY (and the same game again at the same preset), while
// two computer sides play the same game at every preset.
TEST(QvGame, APresetChangesThePlayOfAPerson) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::vector<std::string> game = {"CPH", "VMB", "--seed", "5", "--ticks", "20000"};
    auto with = [&](std::vector<std::string> args, const char *preset) {
        args.insert(args.end(), {"--preset", preset});
        return qvgame(args);
    };
    const auto none = qvgame(game);
    ASSERT_EQ(none.status, 0) << none.output;
    for (const char *preset : {"0", "1", "2", "3"}) EXPECT_EQ(with(game, preset).output, none.output);
    // A person at the plate pressing the contact swing in time meets most pitches at every
    // preset.
    const std::vector<std::string> person = {"--atbat", "CPH", "VMB", "--pitches", "60",
                                             "--seed", "1", "--person", "140"};
    std::string outputs[4];
    for (int preset = 0; preset < 4; preset++) {
        SCOPED_TRACE(preset);
        const auto r = with(person, std::to_string(preset).c_str());
        ASSERT_EQ(r.status, 0) << r.output;
        outputs[preset] = r.output;
        EXPECT_EQ(figure(r.output, "Swings "), 100) << r.output;
        EXPECT_GE(figure(r.output, "contact "), 75) << r.output;
    }
    EXPECT_NE(outputs[0], outputs[3]);
    EXPECT_EQ(with(person, "3").output, outputs[3]);
}

// The pitching lines follow the order the pitchers took the mound: the starter, whom the
// set-up names, heads his side's lines, and the pitchers of a game quit in the eighth come
// first in the same order in the box of the whole game, the later relievers after them.
// Seed 10's home side has used three relievers by the eighth and two more after it.
TEST(QvGame, PitchingLinesFollowTheOrderOfTheMound) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no test install tree";
    const auto setup = qvgame({"--setup", "CPH", "VMB", "--seed", "10"});
    ASSERT_EQ(setup.status, 0) << setup.output;
    const auto game = qvgame({"CPH", "VMB", "--seed", "10"});
    ASSERT_EQ(game.status, 0) << game.output;
    const auto part = qvgame({"CPH", "VMB", "--seed", "10", "--save-at", "8", "0", "38"});
    ASSERT_EQ(part.status, 0) << part.output;
    const std::string paths = qvtest::readfile(root / "install.dat");
    std::string folder = gametest::lineafter(paths, "SAVEPATH: ");
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
    if (!folder.empty()) std::filesystem::remove(std::filesystem::path(folder) / "EXHI38.SAV");

    auto trimmed = [](std::string s) {
        const size_t first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
        return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
    };
    auto pitchers = [&](const std::string &box, const char *heading) {
        std::vector<std::string> names;
        const size_t at = box.find(heading);
        if (at == std::string::npos) return names;
        for (size_t from = box.find('\n', at) + 1;
             from < box.size() && box.compare(from, 2, "  ") == 0; from = box.find('\n', from) + 1)
            names.push_back(trimmed(box.substr(from, 28)));
        return names;
    };
    const size_t p = setup.output.find("  P  slot "); // the home side's starter comes first
    ASSERT_NE(p, std::string::npos) << setup.output;
    const std::string starter = trimmed(setup.output.substr(p + 13, 29));

    const std::vector<std::string> whole = pitchers(game.output, "CPH pitching");
    const std::vector<std::string> early = pitchers(part.output, "CPH pitching");
    ASSERT_GE(early.size(), 3u) << "two relievers by the eighth: " << part.output;
    ASSERT_GT(whole.size(), early.size()) << "relievers after the eighth: " << game.output;
    EXPECT_EQ(whole.front(), starter) << game.output;
    EXPECT_TRUE(std::equal(early.begin(), early.end(), whole.begin()))
        << part.output << "\n" << game.output;
}

TEST(QvGame, BadArgumentsAreRefused) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::vector<std::vector<std::string>> bad = {
        {"CPH", "VMB"},                // no seed
        {"CPH", "--seed", "1"},        // one team
        {"CPH", "XYZ", "--seed", "1"}, // unknown team
        {"CPH", "VMB", "--seed", "1", "--innings", "4"},
        {"CPH", "VMB", "--seed", "1", "--games", "0"},
        {"CPH", "VMB", "--seed"},
        {"CPH", "VMB", "--seed", "1", "--dh", "2"},
        {"CPH", "VMB", "--seed", "1", "--frame-ticks", "0"},
        {"CPH", "VMB", "--seed", "1", "--frame-ticks", "11"},
        {"CPH", "VMB", "--seed", "1", "--frame-ticks", "2", "--wav", "x.wav"}, // 4 is its own
        {"CPH", "VMB", "--seed", "1", "--replay-at", "-5"},
        {"CPH", "VMB", "--seed", "1", "--bogus"},
        {"CPH", "VMB", "--seed", "1", "--preset", "4"},
        {"CPH", "VMB", "--seed", "1", "--preset", "1x"},
        {"--atbat", "CPH", "VMB", "--preset", "9"},
        {"CPH", "VMB", "--seed", "1", "--save-at", "0", "0", "1"},
        {"CPH", "VMB", "--seed", "1", "--save-at", "5", "0"},
        {"CPH", "VMB", "--seed", "1", "--save-at", "5", "0", "1", "--games", "2"},
        {"CPH", "VMB", "--seed", "1", "--save-at", "5", "0", "1", "--frame-ticks", "2"},
        {"CPH", "VMB", "--load", "0", "1"},
        {"CPH", "VMB", "--seed", "1", "--save-at", "5", "4", "1"},
        {"--load", "6", "1"},
        {"--load", "0", "1", "--save-at", "5", "0", "1"},
        // numbers that are not whole numbers in range
        {"CPH", "VMB", "--seed", "7x"},
        {"CPH", "VMB", "--seed", "-1"},
        {"CPH", "VMB", "--seed", "4294967296"},
        {"CPH", "VMB", "--seed", "1", "--games", "3x"},
        {"CPH", "VMB", "--seed", "1", "--innings", "9x"},
        {"CPH", "VMB", "--seed", "1", "--frame-ticks", "2x"},
        {"CPH", "VMB", "--seed", "1", "--ticks", ""},
        {"CPH", "VMB", "--seed", "1", "--save-at", "5", "0", "1x"},
        {"--load", "x", "1"},
    };
    for (const auto &args : bad) {
        const auto r = qvgame(args);
        EXPECT_EQ(r.status, 2) << args.back() << ": " << r.output;
        EXPECT_FALSE(r.output.empty());
    }
    // A team it does not know is answered with the teams it does.
    const auto unknown = qvgame({"CPH", "Nowhere", "--seed", "1"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.output.find("unknown team Nowhere"), std::string::npos) << unknown.output;
    EXPECT_NE(unknown.output.find("1 VMB KEST Kestrels"), std::string::npos) << unknown.output;
    // An unknown option is named, with the usage listing the accepted ones.
    const auto option = qvgame({"CPH", "VMB", "--seed", "1", "--bogus"});
    EXPECT_NE(option.output.find("unknown option --bogus"), std::string::npos) << option.output;
    EXPECT_NE(option.output.find("--frame-ticks"), std::string::npos) << option.output;
}

TEST(QvGame, AtBatsRunPitchesThroughToTheBattedBall) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto first = qvgame({"--atbat", "CPH", "VMB", "--pitches", "150", "--seed", "7"});
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(qvgame({"--atbat", "CPH", "VMB", "--pitches", "150", "--seed", "7"}).output,
              first.output);
    EXPECT_NE(qvgame({"--atbat", "CPH", "VMB", "--pitches", "150", "--seed", "8"}).output,
              first.output);
    const std::string &out = first.output;
    EXPECT_EQ(figure(out, "Pitches: "), 150) << out;
    EXPECT_EQ(out.find("never delivered"), std::string::npos) << out;
    // The mix adds up to the pitches, and every batted ball has a kind.
    int mix = 0, kinds = 0;
    for (const char *type : {"fastball ", "change-up ", "sinker ", "knuckleball ", "slider ",
                             "curve ", "screwball ", "splitter ", "type 1 ", "pitch-out "})
        mix += std::max(0, figure(out, std::string("\n  ") + type));
    for (const char *kind : {"fly ball ", "line drive ", "ground ball ", "pop-up ", "bunt "})
        kinds += std::max(0, figure(out, std::string("  ") + kind));
    EXPECT_EQ(mix, 150) << out;
    const int inplay = figure(out, "balls in play ");
    EXPECT_GT(inplay, 0) << out;
    EXPECT_EQ(kinds, inplay) << out;
    EXPECT_GT(figure(out, "Swings "), 0);
    for (const std::vector<std::string> &bad : {std::vector<std::string>{"--atbat", "CPH"},
                                                {"--atbat", "CPH", "XYZ"},
                                                {"--atbat", "CPH", "VMB", "--pitches", "0"},
                                                {"--atbat", "CPH", "VMB", "--pitches"}})
        EXPECT_EQ(qvgame(bad).status, 2) << bad.back();
}

TEST(QvGame, DerbyPrintsEachHittersFigures) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::vector<std::string> args = {
        "--derby", "CPH:0,CPH:2,VMB:4", "--pitches", "--length", "5", "--seed", "4"};
    const auto first = qvgame(args);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(qvgame(args).output, first.output);
    EXPECT_NE(first.output.find("turns of 5 pitches"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("(VMB)"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("Finished after"), std::string::npos) << first.output;
    for (const std::vector<std::string> &bad :
         {std::vector<std::string>{"--derby"},
          {"--derby", "CPH"},
          {"--derby", "CPH:40"},
          {"--derby", "XYZ:1"},
          {"--derby", "CPH:1", "--length", "11"},
          {"--derby", "CPH:0,CPH:1,CPH:2,CPH:3,CPH:4,CPH:5,CPH:6,CPH:7,CPH:8"}})
        EXPECT_EQ(qvgame(bad).status, 2) << bad.back();
}

TEST(QvGame, PadsShowsEveryControllersWord) {
    const auto r = qvgame({"--pads", "--seconds", "0.2"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("controller 0: keyboard"), std::string::npos) << r.output;
    // Nothing is pressed: every controller reads 0.
    EXPECT_NE(r.output.find("0:0000 1:0000 2:0000 3:0000 4:0000 5:0000 6:0000 7:0000"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(qvgame({"--pads", "--seconds"}).status, 2);
}

TEST(QvGame, CarryTablesAndParkPlans) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto table = qvgame({"--carry", "cald"});
    ASSERT_EQ(table.status, 0) << table.output;
    EXPECT_NE(table.output.find("park 0 (cald), day, no wind: left"), std::string::npos)
        << table.output;
    EXPECT_NE(table.output.find("HOME RUN"), std::string::npos) << "110 mph at 28 degrees";
    EXPECT_NE(table.output.find("in play"), std::string::npos);
    EXPECT_EQ(qvgame({"--carry", "nowhere"}).status, 2);
    qvtest::TempDir dir;
    const auto plans = qvgame({"--carry", "all", "--plans", dir.path().string()});
    ASSERT_EQ(plans.status, 0) << plans.output;
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    ASSERT_EQ(plat_readpng((dir.path() / "mesa.png").c_str(), px, &w, &h), 1);
    EXPECT_EQ(w, 512);
    EXPECT_NE(std::count(px.begin(), px.end(), 0xffffffu), 0) << "the wall is drawn";
}

// A game quit in its fifth inning and saved, then loaded by a second run: it resumes in the
// same half inning with the same count, score, runners, batter, lineups and statistics
// (the "Quit:" and "Resumed:" lines), keeps the first four innings of its line score and
// plays on to its end. A save that is missing, damaged or of another kind is refused.
TEST(QvGame, AGameSavedInTheFifthResumesInAnotherRunAndPlaysToItsEnd) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no test install tree";
    const std::string paths = qvtest::readfile(root / "install.dat");
    std::string folder = gametest::lineafter(paths, "SAVEPATH: ");
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
    const std::filesystem::path saves = folder;
    ASSERT_FALSE(saves.empty()) << paths;
    const std::filesystem::path file = saves / "EXHI37.SAV";
    std::filesystem::remove(file);

    const auto quit = qvgame({"CPH", "VMB", "--seed", "5", "--save-at", "5", "0", "37"});
    ASSERT_EQ(quit.status, 0) << quit.output;
    const std::string left = gametest::lineafter(quit.output, "Quit: ");
    EXPECT_EQ(left.rfind("top of inning 5, ", 0), 0u) << quit.output;
    EXPECT_NE(quit.output.find("Unfinished: stopped after"), std::string::npos) << quit.output;
    EXPECT_NE(quit.output.find("Saved as \"VMB at CPH, inning 5\" in slot 37 of kind 0."),
              std::string::npos)
        << quit.output;
    ASSERT_EQ(std::filesystem::file_size(file), size_t(595448 + SAVE_POSEEXTRABYTES));

    const auto resumed = qvgame({"--load", "0", "37"});
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(gametest::lineafter(resumed.output, "Resumed: "), left) << resumed.output;
    EXPECT_NE(resumed.output.find("at Calder Point Herons (CPH), resumed from kind 0 slot 37"),
              std::string::npos)
        << resumed.output;
    EXPECT_NE(resumed.output.find("Final after"), std::string::npos) << resumed.output;
    EXPECT_EQ(resumed.output.find("Check failed"), std::string::npos) << resumed.output;
    for (const char *team : {"\nVMB   ", "\nCPH   "}) {
        const std::string before = gametest::lineafter(quit.output, team);
        const std::string after = gametest::lineafter(resumed.output, team);
        ASSERT_GE(before.size(), 12u) << quit.output;
        EXPECT_EQ(after.substr(0, 12), before.substr(0, 12)) << "innings 1-4 of " << team;
    }
    // Loading leaves the save as it was.
    std::string bytes = qvtest::readfile(file);
    ASSERT_EQ(bytes.size(), size_t(595448 + SAVE_POSEEXTRABYTES));
    bytes[300000] = char(bytes[300000] ^ 1);
    qvtest::writefile(file, bytes);
    for (const auto &[args, answer] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--load", "0", "37"}, "answered -8"},
             {{"--load", "1", "37"}, "answered -7"},
             {{"--load", "0", "41"}, "answered -4"},
             {{"--load", "0", "0"}, "answered -4"}}) {
        const auto r = qvgame(args);
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(answer), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("Final after"), std::string::npos) << r.output;
    }
    std::filesystem::remove(file);
    // A game stopped before the inning asked for is not saved.
    const auto early = qvgame({"CPH", "VMB", "--seed", "5", "--ticks", "3000", "--save-at", "5", "0", "37"});
    EXPECT_EQ(early.status, 1) << early.output;
    EXPECT_NE(early.output.find("did not reach inning 5"), std::string::npos) << early.output;
    EXPECT_FALSE(std::filesystem::exists(file));
}

// --replay-at: the recorded play is played back from its oldest image to its newest, one
// image each two game ticks as recorded, and then the game goes on with every play
// checked; in the displayed loop too, with pictures drawn K game ticks a frame.
TEST(QvGame, AnInstantReplayAtATickPlaysThePlayBackAndTheGameGoesOn) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto r = qvgame({"CPH", "VMB", "--seed", "5", "--replay-at", "3000", "--ticks", "9000"});
    ASSERT_EQ(r.status, 0) << r.output;
    const int start = figure(r.output, "instant replay started at tick ");
    const int images = figure(r.output, std::to_string(start) + ", ");
    const int end = figure(r.output, "instant replay ended at tick ");
    EXPECT_GE(start, 3000) << r.output;
    EXPECT_GT(images, 10) << r.output;
    EXPECT_GE(end - start, 2 * (images - 2)) << r.output;
    EXPECT_LE(end - start, 2 * images + 8) << r.output;
    EXPECT_NE(r.output.find("Unfinished: stopped after 9000 game ticks"), std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("Check failed"), std::string::npos) << r.output;

    qvtest::TempDir dir;
    const auto drawn = qvgame({"CPH", "VMB", "--seed", "5", "--frame-ticks", "10", "--replay-at",
                               "1500", "--ticks", "2500", "--shot", "2400", "--out",
                               dir.path().string()});
    ASSERT_EQ(drawn.status, 0) << drawn.output;
    EXPECT_GE(figure(drawn.output, "instant replay started at tick "), 1500) << drawn.output;
    EXPECT_NE(drawn.output.find("instant replay ended at tick "), std::string::npos) << drawn.output;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "game1-tick2400.png")) << drawn.output;
}

} // namespace
