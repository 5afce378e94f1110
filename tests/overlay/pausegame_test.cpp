// The pause menu in a played game on the null presenter, driven by key scripts: Esc holds
// the game and Esc lets it go on; Esc, the arrows and Enter quit it; a substitution made on
// the roster page reaches the box score.
#include "../game/gamefixture.h"
#include "../tools/qvgame/userinstall.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The game ticks a --play game ran before it stopped, -1 when the output says none.
int ticksRun(const std::string &out) {
    const std::string mark = "stopped after ";
    const size_t at = out.find(mark);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + mark.size());
}

// Each run is as long as its check needs: the pause menu answers from tick 100, the home
// team waits to pitch from about 1,600 and the visitors' first batter stands in by 2,000.
// The run starts in `folder` (its install.dat), the test install tree when none is given.
// The walk through the menu's pages to Quit is drawn through the 3D driver; the other runs,
// whose checks read the ticks played, the box score and the saved replay, through the
// software renderer, which plays the same game at a fraction of the driver's cost.
enum class Drawn { card, software };
qvtest::RunResult play(const std::string &keys, int ticks, Drawn drawn,
                       const std::string &team = "CPH", const std::filesystem::path &folder = {}) {
    qvtest::TempDir dir;
    qvtest::writefile(dir / "keys.txt", keys);
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string(), "CPH", "VMB", "--play",
                                     team, "--frame-ticks", "4", "--seed", "7", "--ticks",
                                     std::to_string(ticks), "--keys", (dir / "keys.txt").string()};
    if (drawn == Drawn::software) argv.push_back("--software");
    return qvtest::runprogram(argv, folder.empty() ? gametest::installtree() : folder);
}

TEST(PauseGame, EscHoldsAndResumesAndTheQuitPageEndsTheGame) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const auto held = play("100 ESCAPE down\n108 ESCAPE up\n"
                           "500 ESCAPE down\n508 ESCAPE up\n",
                           800, Drawn::software);
    EXPECT_EQ(ticksRun(held.output), 800) << held.output;
    // Up twice wraps past Exit to Desktop to Quit; Enter, then Down to Yes and Enter.
    const auto quit = play("100 ESCAPE down\n108 ESCAPE up\n140 UP down\n148 UP up\n"
                           "180 UP down\n188 UP up\n220 ENTER down\n228 ENTER up\n"
                           "260 DOWN down\n268 DOWN up\n300 ENTER down\n308 ENTER up\n",
                           800, Drawn::card);
    const int ticks = ticksRun(quit.output);
    EXPECT_GE(ticks, 300) << quit.output;
    EXPECT_LE(ticks, 312) << quit.output;
}

// The names in the home team's batting box, in order.
std::vector<std::string> homeBatters(const std::string &out) {
    std::vector<std::string> names;
    size_t at = out.find("CPH batting");
    if (at == std::string::npos) return names;
    at = out.find('\n', at);
    while (at != std::string::npos && out.compare(at + 1, 2, "  ") == 0) {
        const size_t end = out.find('\n', at + 1);
        std::string line = out.substr(at + 3, 26);
        line.erase(line.find_last_not_of(' ') + 1);
        if (line != "Totals") names.push_back(line);
        at = end;
    }
    return names;
}

TEST(PauseGame, SubstituteMadeOnTheRosterPageAppearsInTheBoxScore) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    // The home team waits to pitch: Esc, Up three times wraps to Roster, Enter; down to the
    // shortstop's row, S (Yellow) for the bench, S on its first player, Esc.
    std::string keys;
    int tick = 1600;
    for (const char *key : {"ESCAPE", "UP", "UP", "UP", "ENTER", "DOWN", "DOWN", "DOWN", "DOWN", "S",
                            "S", "ESCAPE"}) {
        keys += std::to_string(tick) + " " + key + " down\n" + std::to_string(tick + 8) + " " + key + " up\n";
        tick += 40;
    }
    // The lineup as the game starts it: the computer makes no change before the first pitch,
    // so the box score of the first tick names the nine that the home team bats at 2,100.
    const auto before = play("", 1, Drawn::software);
    const auto after = play(keys, 2100, Drawn::software);
    const std::vector<std::string> was = homeBatters(before.output), now = homeBatters(after.output);
    ASSERT_EQ(was.size(), 9u) << before.output;
    ASSERT_EQ(now.size(), 10u) << after.output;
    EXPECT_EQ(std::vector<std::string>(now.begin(), now.begin() + 9), was);
    EXPECT_EQ(std::find(was.begin(), was.end(), now[9]), was.end()) << "a player from the bench";
}

// Each key pressed for 8 ticks, one every 40 from `tick`.
std::string presses(int tick, const std::vector<std::string> &keys) {
    std::string script;
    for (const std::string &key : keys) {
        script += std::to_string(tick) + " " + key + " down\n" + std::to_string(tick + 8) + " " + key + " up\n";
        tick += 40;
    }
    return script;
}

TEST(PauseGame, ReplaySavedUnderATypedNameIsPlayedBackFromItsSlot) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    // The replay folder is the test's own, so an empty slot: the editing page starts from the
    // stored name.
    qvtest::TempDir user;
    ASSERT_TRUE(qvtest::userinstall(gametest::installtree(), user.path(), false));
    const std::filesystem::path file = user.path() / "user" / "replay" / "REPL03.SRP";
    // The visitors bat: between pitches Esc, Down to Save Replay, Enter; Down twice to slot
    // 3, Enter; "run", Enter writes it; Esc leaves the list and the menu.
    const auto saved = play(presses(2100, {"ESCAPE", "DOWN", "ENTER", "DOWN", "DOWN", "ENTER", "R",
                                           "U", "N", "ENTER", "ESCAPE"}),
                            2600, Drawn::software, "VMB", user.path());
    ASSERT_TRUE(std::filesystem::exists(file)) << saved.output;
    EXPECT_EQ(ticksRun(saved.output), 2600) << "the game went on: " << saved.output;

    const auto back = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--load", "replay", "3"},
                                         user.path());
    EXPECT_EQ(back.status, 0) << back.output;
    int images = 0, shown = 0;
    const size_t at = back.output.find("Replay \"run\" in slot 3: ");
    ASSERT_NE(at, std::string::npos) << back.output;
    ASSERT_EQ(std::sscanf(back.output.c_str() + at, "Replay \"run\" in slot 3: %d images, %d shown", &images, &shown), 2);
    EXPECT_GT(images, 10) << back.output;
    EXPECT_EQ(shown, images) << "from the oldest image to the newest";
    EXPECT_NE(back.output.find("Played back to its newest image."), std::string::npos) << back.output;
    // A slot without a replay is refused.
    const auto none = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--load", "replay", "39"},
                                         user.path());
    EXPECT_EQ(none.status, 1) << none.output;
    EXPECT_NE(none.output.find("replay slot 39 could not be played"), std::string::npos) << none.output;
}

} // namespace
