// The program as a user starts it: not installed, a second copy, a full start-up.
#include "platinstance.h"
#include "testutil.h"
#include "tools/qvgame/userinstall.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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
// not asked for, the program says so and ends, rather than playing unseen until killed. A real
// video driver named in SDL_VIDEODRIVER is no request to run without a screen. The line that
// says why is the last word: no report of a window call follows it.
TEST(Program, WithoutADisplaySaysSoAndFails) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
        GTEST_SKIP() << "no test install tree";
    TempDir dir;
    ASSERT_TRUE(qvtest::userinstall(install, dir.path(), false));
    TempDir runtime; // no Wayland socket in it
    const struct {
        const char *display;
        const char *driver;
        const char *says;
    } cases[] = {{"DISPLAY=", "SDL_VIDEODRIVER=", "quorvane: no display found"},
                 {"DISPLAY=:97531", "SDL_VIDEODRIVER=", "no display answered (DISPLAY=:97531)"},
                 {"DISPLAY=:97531", "SDL_VIDEODRIVER=x11", "no display answered (DISPLAY=:97531)"},
                 {"DISPLAY=", "SDL_VIDEODRIVER=x11", "quorvane: no display found"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.display) + " " + c.driver);
        const auto r = qvtest::runprogram(
            {"/usr/bin/timeout", "-k", "5", "60", program()}, dir.path(),
            {instancetag("nodisplay"), "QV_HEADLESS=0", c.display, "WAYLAND_DISPLAY=", c.driver,
             "XDG_RUNTIME_DIR=" + runtime.path().string()});
        EXPECT_EQ(r.status, 1) << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("initgraphics"), std::string::npos) << r.output;
    }
}

// The tools that only write pictures draw them where the display named does not answer.
TEST(Program, PictureToolsDrawWhereNoDisplayAnswers) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
        GTEST_SKIP() << "no test install tree";
    TempDir out, runtime;
    const std::string bin = qvtest::bindir().string();
    const struct {
        std::vector<std::string> argv;
        const char *picture;
    } cases[] = {
        {{bin + "/sceneshot", "--install", install, "--out", (out / "scene.png").string()},
         "scene.png"},
        {{bin + "/qvgame", "0", "1", "--seed", "5", "--innings", "1", "--shot", "4", "--ticks",
          "8", "--out", out.path().string()},
         "game1-tick4.png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.argv[0]);
        std::vector<std::string> argv = {"/usr/bin/timeout", "-k", "5", "300"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        const auto r = qvtest::runprogram(
            argv, install,
            {instancetag("pictures"), "QV_HEADLESS=", "DISPLAY=:97531", "WAYLAND_DISPLAY=",
             "SDL_VIDEODRIVER=", "XDG_RUNTIME_DIR=" + runtime.path().string(),
             // In a sanitizer tree: what SDL leaves in D-Bus, as in the window runs.
             "LSAN_OPTIONS=suppressions=" QV_SOURCE_DIR "/tests/xvfb/lsan.supp:print_suppressions=0"});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_TRUE(std::filesystem::exists(out / c.picture)) << r.output;
    }
}

// A second copy says that the game runs already and was brought forward (the copy that runs
// may be on another display, where the player does not see it come), and leaves without
// reading install.dat.
TEST(Program, SecondCopyLeavesAtOnceWithoutReadingInstallDat) {
    const std::string tag = instancetag("second");
    setenv("QV_INSTANCE_TAG", tag.substr(tag.find('=') + 1).c_str(), 1);
    ASSERT_EQ(plat_singleinstance("Quorvane"), 0); // this test holds the first copy's name
    TempDir dir; // no install.dat here: reading it would print the not-installed message
    const auto r = qvtest::runprogram({program()}, dir.path(), {tag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "Quorvane is already running: it was brought forward.\n");
}

// Two copies of the program: the first runs (without a screen here), and the second, started
// while it runs, says so and leaves; the first runs on.
TEST(Program, TwoCopiesTheSecondSaysTheFirstRuns) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
        GTEST_SKIP() << "no test install tree";
    TempDir dir, elsewhere;
    ASSERT_TRUE(qvtest::userinstall(install, dir.path(), false));
    const std::string tag = instancetag("twocopies");
    std::vector<std::string> env;
    for (char **e = environ; *e; e++)
        if (std::strncmp(*e, "QV_INSTANCE_TAG=", 16) != 0 && std::strncmp(*e, "QV_HEADLESS=", 12) != 0)
            env.push_back(*e);
    env.push_back(tag);
    env.push_back("QV_HEADLESS=1");
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string first = program();
    char *argv[] = {first.data(), nullptr};
    const std::string out = (dir / "first.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, first.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    // The first copy holds its name once the kernel lists its socket.
    const std::string name = "@quorvane-instance:Quorvane:" + std::to_string(getuid()) + ":" +
                             tag.substr(tag.find('=') + 1);
    bool held = false, ended = false;
    for (int i = 0; i < qvtest::wallbudget(30) * 100 && !held && !ended; i++) {
        std::ifstream sockets("/proc/net/unix");
        for (std::string line; std::getline(sockets, line) && !held;)
            held = line.size() >= name.size() &&
                   line.compare(line.size() - name.size(), name.size(), name) == 0;
        ended = waitpid(pid, nullptr, WNOHANG) == pid;
        if (!held && !ended) usleep(10000);
    }
    if (held) {
        const auto r = qvtest::runprogram({program()}, elsewhere.path(), {tag});
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(r.output, "Quorvane is already running: it was brought forward.\n");
        EXPECT_NE(waitpid(pid, nullptr, WNOHANG), pid) << "the first copy ended";
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(held) << "the first copy never held its name:\n" << qvtest::readfile(out);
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
