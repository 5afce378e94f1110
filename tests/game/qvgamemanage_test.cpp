// Managed games in the game player: the test manager makes the calls before every pitch
// through the overlay's widgets, the game plays to its end with its checks, and the same
// seeds print the same game; a managed game nobody could click in is refused.
#include "gamefixture.h"
#include "testutil.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

qvtest::RunResult qvgame(const std::vector<std::string> &args) {
    std::vector<std::string> argv = {(qvtest::bindir() / "qvgame").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    return qvtest::runprogram(argv, gametest::installtree());
}

TEST(QvGameManage, ATestManagerPlaysEitherTeamToTheEndTheSameWayTwice) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    for (const char *team : {"CPH", "VMB"}) {
        // Three innings: some seventy menus or more, each side at bat and in the field.
        const std::vector<std::string> args = {"CPH", "VMB", "--seed", "3", "--innings", "3",
                                               "--manage", team, "--bot", "3"};
        const auto first = qvgame(args);
        ASSERT_EQ(first.status, 0) << first.output;
        EXPECT_NE(first.output.find("Final after"), std::string::npos) << first.output;
        EXPECT_EQ(first.output.find("Check failed"), std::string::npos) << first.output;
        const std::string head = std::string("Manager mode: ") + team + " managed, ";
        const size_t at = first.output.find(head);
        ASSERT_NE(at, std::string::npos) << first.output;
        int opened = 0, closed = 0, clicks = 0, panels = 0, starts = 0;
        ASSERT_EQ(std::sscanf(first.output.c_str() + at + head.size(),
                              "%d menus opened, %d closed; the test manager clicked %d calls and "
                              "%d panels and pressed START %d",
                              &opened, &closed, &clicks, &panels, &starts),
                  5)
            << first.output;
        EXPECT_GT(opened, 50) << "a menu before every pitch";
        EXPECT_EQ(closed, opened);
        EXPECT_EQ(starts, opened) << "each menu closed by its START";
        EXPECT_GT(clicks, 0);
        const auto again = qvgame(args);
        EXPECT_EQ(again.output, first.output) << team;
    }
}

TEST(QvGameManage, ADrawnManagedGameDrawsThePageOfEveryMenu) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    // Drawn frames are slow: the game stops once the managed side has had menus at bat and
    // in the field (its first in the field comes after some 12,500 ticks), ended or not.
    const auto r = qvgame({"CPH", "VMB", "--seed", "3", "--manage", "VMB", "--bot", "3",
                           "--frame-ticks", "4", "--innings", "1", "--software", "--ticks", "14000"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" offence\n"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" defence\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Check failed"), std::string::npos) << r.output;
    int opened = 0, pages = 0, boxes = 0;
    const size_t at = r.output.find("Manager mode: VMB managed, ");
    const size_t drawn = r.output.find("Manager overlay: ");
    ASSERT_NE(at, std::string::npos) << r.output;
    ASSERT_NE(drawn, std::string::npos) << r.output;
    ASSERT_EQ(std::sscanf(r.output.c_str() + at, "Manager mode: VMB managed, %d menus opened", &opened), 1);
    ASSERT_EQ(std::sscanf(r.output.c_str() + drawn,
                          "Manager overlay: %d pages drawn, %d boxes marked in the game's zones",
                          &pages, &boxes),
              2)
        << r.output;
    EXPECT_GT(opened, 0);
    EXPECT_GE(pages, opened) << "each open menu is drawn";
    // A still camera's software frame shows only its zones: the page's boxes must be among
    // them, or the window shows the overlay only where players moved.
    EXPECT_GT(boxes, pages) << "the overlay's boxes are marked for redraw";
}

// A harness script clicks in the overlay as a person would, through the pointer: the calls
// panel slides into view, a call is taken and still stands in the next menu, and the script's
// expectations stop the game when the overlay shows otherwise.
TEST(QvGameManage, AScriptClicksTheOverlaysWidgets) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    const std::string calls = "wait node OFFSTART 3000\n"
                              "click OFFCONTROLREST\n"
                              "idle 2\n"
                              "click OFFSWINGCONTACT\n"
                              "idle 2\n"
                              "expect value OFFSWINGCONTACT 1\n"
                              "expect value OFFSWINGPOWER 0\n"
                              "click OFFSTART\n"
                              "idle 3\n"
                              "wait node OFFSTART 3000\n"
                              "expect value OFFSWINGCONTACT 1\n"
                              "click OFFSWINGPOWER\n"
                              "idle 2\n"
                              "expect value OFFSWINGPOWER 1\n"
                              "expect value OFFSWINGCONTACT 0\n"
                              "click OFFSTART\n"
                              "idle 3\n";
    struct Case {
        std::string script;
        int status;
        const char *says;
    } const cases[] = {
        {calls, 0, "the script ran to its end"},
        // The button lies below the screen until its panel slides up: the click misses it.
        {"wait node OFFSTART 3000\nclick OFFSWINGCONTACT\nidle 2\nexpect value OFFSWINGCONTACT 1\n",
         1, "script line 4 (expect): value of OFFSWINGCONTACT is 0, not 1"},
    };
    for (const Case &c : cases) {
        qvtest::TempDir dir;
        const std::string file = (dir.path() / "manager.txt").string();
        std::ofstream(file) << c.script;
        // Seed 1: the offence menu's panel is still sliding up when the first click comes.
        const auto r = qvgame({"CPH", "VMB", "--seed", "1", "--innings", "1", "--manage", "VMB",
                               "--script", file});
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        if (c.status == 0) {
            EXPECT_NE(r.output.find("Manager mode: VMB managed by the script, "), std::string::npos)
                << r.output;
            EXPECT_NE(r.output.find("Final after"), std::string::npos) << r.output;
        }
    }
    EXPECT_EQ(qvgame({"CPH", "VMB", "--manage", "VMB", "--bot", "1", "--script", "x"}).status, 2)
        << "one manager at a time";
}

// A managed game quit and saved resumes managed in another run: the same half inning, the
// same team managed, each menu closed by its START; without a manager to click it is refused.
TEST(QvGameManage, ASavedManagedGameResumesManaged) {
    const std::filesystem::path root = gametest::installtree();
    if (root.empty()) GTEST_SKIP() << "no test install tree";
    std::string folder = gametest::lineafter(qvtest::readfile(root / "install.dat"), "SAVEPATH: ");
    while (!folder.empty() && (folder.back() == '\r' || folder.back() == ' ')) folder.pop_back();
    ASSERT_FALSE(folder.empty());
    std::filesystem::remove(std::filesystem::path(folder) / "EXHI34.SAV");

    const auto quit = qvgame({"CPH", "VMB", "--seed", "5", "--innings", "3", "--manage", "VMB",
                              "--bot", "2", "--save-at", "2", "0", "34"});
    ASSERT_EQ(quit.status, 0) << quit.output;
    EXPECT_NE(quit.output.find("Saved as "), std::string::npos) << quit.output;
    const std::string left = gametest::lineafter(quit.output, "Quit: ");
    ASSERT_FALSE(left.empty()) << quit.output;

    EXPECT_EQ(qvgame({"--load", "0", "34"}).status, 2) << "nobody to make the calls";
    const auto resumed = qvgame({"--load", "0", "34", "--bot", "4"});
    ASSERT_EQ(resumed.status, 0) << resumed.output;
    EXPECT_EQ(gametest::lineafter(resumed.output, "Resumed: "), left) << resumed.output;
    EXPECT_NE(resumed.output.find("Final after"), std::string::npos) << resumed.output;
    int opened = 0, closed = 0, clicks = 0, panels = 0, starts = 0;
    ASSERT_EQ(std::sscanf(gametest::lineafter(resumed.output, "Manager mode: VMB managed, ").c_str(),
                          "%d menus opened, %d closed; the test manager clicked %d calls and "
                          "%d panels and pressed START %d",
                          &opened, &closed, &clicks, &panels, &starts),
              5)
        << resumed.output;
    EXPECT_GT(opened, 0);
    EXPECT_EQ(starts, opened);
    std::filesystem::remove(std::filesystem::path(folder) / "EXHI34.SAV");
}

TEST(QvGameManage, AManagedGameNeedsSomeoneToClick) {
    if (gametest::installtree().empty()) GTEST_SKIP() << "no test install tree";
    for (const std::vector<std::string> &bad :
         {std::vector<std::string>{"CPH", "VMB", "--seed", "3", "--manage", "CPH"},
          std::vector<std::string>{"CPH", "VMB", "--seed", "3", "--manage", "XYZ", "--bot", "1"},
          std::vector<std::string>{"CPH", "VMB", "--seed", "3", "--bot", "1"},
          std::vector<std::string>{"CPH", "VMB", "--seed", "3", "--manage", "CPH", "--bot", "1",
                                   "--play", "CPH"}})
        EXPECT_EQ(qvgame(bad).status, 2) << bad[4] << " " << bad[5];
}

} // namespace
