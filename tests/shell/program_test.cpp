// The program as a user starts it: not installed, a second copy, a full start-up.
#include "platinstance.h"
#include "testutil.h"
#include "tools/qvgame/userinstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using qvtest::TempDir;

static std::string program() { return (qvtest::bindir() / "quorvane").string(); }

static std::string instancetag(const char *what) {
    return std::string("QV_INSTANCE_TAG=") + what + "-" + std::to_string(getpid());
}

TEST(Program, WithoutInstallDatSaysSoAndFails) {
    TempDir dir;
    const auto r = qvtest::runprogram({program()}, dir.path(), {instancetag("notinstalled")});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("Quorvane has not been properly installed."), std::string::npos)
        << r.output;
}

// --help prints what the program takes and ends; an argument it does not know is refused.
TEST(Program, HelpSaysWhatItTakesAndAnUnknownArgumentIsRefused) {
    TempDir dir;
    const struct {
        const char *argument;
        int status;
        const char *says;
    } cases[] = {{"--help", 0, "Usage: quorvane [--help]"},
                 {"-h", 0, "install.dat"},
                 {"--fullscreen", 2, "quorvane: unknown argument '--fullscreen'"}};
    for (const auto &c : cases) {
        const auto r = qvtest::runprogram({"/usr/bin/timeout", "-k", "5", "60", program(), c.argument},
                                          dir.path(), {instancetag("help")});
        EXPECT_EQ(r.status, c.status) << c.argument << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.argument << "\n" << r.output;
        EXPECT_EQ(r.output.find("has not been properly installed"), std::string::npos) << r.output;
    }
}

// Where no display is named, or the one named does not answer, and running without one was
// not asked for, the program says so and ends, rather than playing unseen until killed.
TEST(Program, WithoutADisplaySaysSoAndFails) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
        GTEST_SKIP() << "no test install tree";
    TempDir dir;
    ASSERT_TRUE(qvtest::userinstall(install, dir.path(), false));
    TempDir runtime; // no Wayland socket in it
    const struct {
        const char *display;
        const char *says;
    } cases[] = {{"DISPLAY=", "quorvane: no display found"},
                 {"DISPLAY=:97531", "no display answered (DISPLAY=:97531)"}};
    for (const auto &c : cases) {
        const auto r = qvtest::runprogram(
            {"/usr/bin/timeout", "-k", "5", "60", program()}, dir.path(),
            {instancetag("nodisplay"), "QV_HEADLESS=0", c.display, "WAYLAND_DISPLAY=",
             "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=" + runtime.path().string()});
        EXPECT_EQ(r.status, 1) << c.display << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.display << "\n" << r.output;
    }
}

TEST(Program, SecondCopyLeavesAtOnceWithoutReadingInstallDat) {
    const std::string tag = instancetag("second");
    putenv(const_cast<char *>(tag.c_str()));
    ASSERT_EQ(plat_singleinstance("Quorvane"), 0); // this test holds the first copy's name
    TempDir dir; // no install.dat here: reading it would print the not-installed message
    const auto r = qvtest::runprogram({program()}, dir.path(), {tag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "");
}

TEST(Program, StartsUpAndReachesTheFrontEnd) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
        GTEST_SKIP() << "no test install tree";
    // The test install tree's data, with a user folder of this test's own.
    TempDir dir;
    ASSERT_TRUE(qvtest::userinstall(install, dir.path()));
    // The program's own start-up (qvgame --menus runs it) reaches the main menu, whose quit
    // question ends the program with status 0.
    std::ofstream(dir / "quit.txt") << "wait screen 2\nclick BACK\nwait node SETUPOVERLAY\n"
                                       "click YESBUTTON\nidle 5\n";
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvgame").string(), "--menus",
                                       "--script", (dir / "quit.txt").string()},
                                      dir.path(), {instancetag("startup")});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("[FE] screen 2"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}
