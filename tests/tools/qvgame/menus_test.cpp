// The menus as a player walks them, on the null back ends under the manual clock: qvgame
// --menus runs the program's own start-up and mode loop, a script clicks through the screens,
// and each game the menus start is played headless (bounded: a stopped game is left as
// finished) before the menus come back.
#include "golden.h"
#include "leaguedb.h"
#include "season.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

std::string install() { return std::getenv("QV_INSTALL") ? std::getenv("QV_INSTALL") : ""; }
std::string bin() { return std::getenv("QV_BIN") ? std::getenv("QV_BIN") : "."; }

struct MenuRun {
    int status = -1; // -1 when it had to be killed
    std::string output;
};

// qvgame --menus with the script, in the install tree, killed after `seconds`. A peer
// script, when given, is written beside it and named by %PEER% in the extra arguments.
MenuRun menus(const std::string &script, const std::vector<std::string> &extra, int seconds = 120,
              const std::string &peer = "") {
    char folder[] = "/tmp/qvmenus.XXXXXX";
    if (!mkdtemp(folder)) return {};
    const std::string dir = folder, scriptFile = dir + "/script.txt", out = dir + "/out.txt";
    const std::string peerFile = dir + "/peer.txt";
    std::ofstream(scriptFile) << script;
    if (!peer.empty()) std::ofstream(peerFile) << peer;
    std::vector<std::string> args = {bin() + "/qvgame", "--menus", "--script", scriptFile};
    for (std::string a : extra) {
        if (const size_t at = a.find("%PEER%"); at != std::string::npos) a.replace(at, 6, peerFile);
        args.push_back(a);
    }
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, install().c_str());
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    MenuRun r;
    if (posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        bool ended = false;
        for (int i = 0; i < seconds * 100 && !ended; i++) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                ended = true;
            else
                usleep(10000);
        }
        if (!ended) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        } else if (WIFEXITED(status)) {
            r.status = WEXITSTATUS(status);
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream f(out);
    std::stringstream s;
    s << f.rdbuf();
    r.output = s.str();
    std::remove(scriptFile.c_str());
    std::remove(peerFile.c_str());
    std::remove(out.c_str());
    rmdir(folder);
    return r;
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

class Menus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
    }
};

TEST_F(Menus, QuickStartPlaysAGameAndTheMenuComesBackThenBackQuits) {
    const MenuRun r = menus("wait screen 2\n"
                        "click QUICKSTART\n"
                        "wait games 1 10\n"
                        "wait screen 64\n"
                        "click FORWARD\n"
                        "wait screen 2\n"
                        "click BACK\n"
                        "wait node SETUPOVERLAY\n"
                        "click NOBUTTON\n"
                        "idle 2\n"
                        "expect screen 2\n"
                        "click BACK\n"
                        "wait node SETUPOVERLAY\n"
                        "click YESBUTTON\n"
                        "idle 5\n",
                        {"--ticks", "3000"});
    // Quitting from the question ends the program with status 0 before the script's end.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game "), 1u) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 2\n"), 2u) << r.output;
    EXPECT_EQ(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("cannot open"), std::string::npos) << r.output;
    // The start-up pictures, the loading picture and the mouse pointer are all there.
    EXPECT_EQ(r.output.find("is missing"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("has no"), std::string::npos) << r.output;
}

// The exhibition road: the team pick walked by its bars in the POWER order, the Pro preset,
// the keyboard on no team, three innings in the pre-game options, the computer on both
// sides, and back to the main menu.
TEST_F(Menus, AnExhibitionIsSetUpScreenByScreenAndPlayed) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "expect text SBTEXT3 ALPHABETICAL\n"
                            "click HORZSB3/SB_LEFT\n"
                            "click HORZSB3/SB_LEFT\n"
                            "click HORZSB4/SB_LEFT\n"
                            "click HORZSB4/SB_LEFT\n"
                            "expect text SBTEXT3 POWER\n"
                            "expect value HORZSB3 2\n"
                            "expect value HORZSB4 2\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click HORZSB2/SB_LEFT\n"
                            "click HORZSB2/SB_LEFT\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "click PROMODE\n"
                            "expect text TITLETEXT Pro Mode\n"
                            "expect text OPTIONTEXT5 NORMAL\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click JOY1CPOS\n"
                            "click PREOPTIONS\n"
                            "wait screen 53\n"
                            "expect text TEXTINNINGS 9 INNINGS\n"
                            "click LINNINGS\n"
                            "click LINNINGS\n"
                            "click LINNINGS\n"
                            "expect text TEXTINNINGS 3 INNINGS\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click FORWARD\n"
                            "wait games 1 10\n"
                            "wait screen 64\n"
                            "click FORWARD\n"
                            "wait screen 2\n",
                            {"--ticks", "20000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(", 3 innings)"), std::string::npos) << r.output;
    // Each screen of the road ran in its order, the controller set-up twice (around the
    // pre-game options), then the game, its summary, then the menu again.
    const std::vector<std::string> order = {"[FE] screen 2\n",  "[FE] screen 3\n",
                                            "[FE] screen 60\n", "[FE] screen 6\n",
                                            "[FE] screen 53\n", "[FE] screen 6\n",
                                            "qvgame: the game ", "[FE] screen 64\n",
                                            "[FE] screen 2\n"};
    size_t at = 0;
    for (const std::string &line : order) {
        at = r.output.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << " missing in order in\n" << r.output;
        at += line.size();
    }
}

// Left alone, the main menu starts a demo game between two clubs; a key ends the demo and
// the menus come back.
TEST_F(Menus, AnIdleMenuStartsADemoGameAndAKeyBringsTheMenusBack) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click SETUP\n"
                            "wait screen 2\n"
                            "idle 3000\n"
                            "expect screen 2\n",
                            {"--ticks", "2000"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the demo game "), 1u) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 2\n"), 3u) << r.output;
}

// The road to the stadium pick: the default exhibition (home team 0) to the controller
// set-up, then SELECTSTADIUM.
const std::string toStadiumPick = "wait screen 2\n"
                                  "click EXHIBITION\n"
                                  "wait screen 3\n"
                                  "click FORWARD\n"
                                  "wait screen 60\n"
                                  "click FORWARD\n"
                                  "wait screen 6\n"
                                  "click SELECTSTADIUM\n"
                                  "wait screen 4\n";

// Paging to the end of the league's parks, a fact sheet, a pick the controller set-up keeps
// while its screens are visited, and the home team's park again on a fresh entry. Each frame
// with the pointer at an edge slides the list one column.
TEST_F(Menus, TheStadiumPickPagesShowsFactsAndTheControllerScreenKeepsThePick) {
    const MenuRun r = menus(toStadiumPick +
                                "expect frame GROUP1/STADPHOTO 0\n"
                                "expect value GROUP1/HIGHLIGHT 0\n"
                                "click GROUP4\n"
                                "click GROUP5\n"
                                "expect cue 1007\n"
                                "expect value GROUP5/HIGHLIGHT 0\n"
                                "expect value GROUP1/HIGHLIGHT -1\n"
                                // The selected park again: no cue.
                                "click GROUP5\n"
                                "expect cue none\n"
                                // Paging stops with 21..29 in view while the extra parks
                                // are closed, and goes back from the left edge.
                                "point 639 200\n"
                                "idle 80\n"
                                "expect frame GROUP1/STADPHOTO 21\n"
                                "expect frame GROUP9/STADPHOTO 29\n"
                                "point 0 200\n"
                                "point 320 200\n"
                                "idle 2\n"
                                "expect frame GROUP1/STADPHOTO 18\n"
                                "click GROUP6\n"
                                "click STADINFO\n"
                                "wait node STADINFOGROUP\n"
                                "expect frame STADINFOPHOTO 23\n"
                                "expect text TEXTSTADIUM Tarpon Bay Stadium\n"
                                "expect text TEXTCITY Port Adelin\n"
                                "expect text TEXTCLUB Port Adelin Tarpons\n"
                                "expect text TEXTFIELD Artificial\n"
                                "expect text TEXTFIELD2 Turf\n"
                                "expect text TEXTLEFT 331\n"
                                "expect text TEXTCENTER 403\n"
                                "click INFOBUTT\n"
                                "wait node STADIUMGROUP\n"
                                "click FORWARD\n"
                                "wait screen 6\n"
                                "click PREOPTIONS\n"
                                "wait screen 53\n"
                                "click FORWARD\n"
                                "wait screen 6\n"
                                "click SELECTSTADIUM\n"
                                "wait screen 4\n"
                                "expect frame GROUP1/STADPHOTO 18\n"
                                "expect value GROUP6/HIGHLIGHT 0\n"
                                "click FORWARD\n"
                                "wait screen 6\n"
                                "click BACK\n"
                                "wait screen 60\n"
                                "click FORWARD\n"
                                "wait screen 6\n"
                                "click SELECTSTADIUM\n"
                                "wait screen 4\n"
                                "expect frame GROUP1/STADPHOTO 0\n"
                                "expect value GROUP1/HIGHLIGHT 0\n"
                                "expect value GROUP6/HIGHLIGHT -1\n",
                            {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// Six picks in order open parks 30..32 with cue 1019; a click on the selected park between
// them is no step. A park of the three then opens the list on them the next time.
TEST_F(Menus, TheHiddenRunOfPicksOpensTheExtraParks) {
    const MenuRun r = menus(toStadiumPick +
                                "click GROUP5\n"
                                "click GROUP3\n"
                                "click GROUP7\n"
                                "click GROUP2\n"
                                "click GROUP9\n"
                                "click GROUP1\n"
                                "click GROUP1\n"
                                "expect cue 1007\n"
                                "click GROUP8\n"
                                "expect cue 1019\n"
                                "point 639 200\n"
                                "idle 80\n"
                                "point 320 200\n"
                                "expect frame GROUP1/STADPHOTO 24\n"
                                "expect frame GROUP9/STADPHOTO 32\n"
                                "click GROUP8\n"
                                "click FORWARD\n"
                                "wait screen 6\n"
                                "click SELECTSTADIUM\n"
                                "wait screen 4\n"
                                "expect frame GROUP1/STADPHOTO 24\n"
                                "expect value GROUP8/HIGHLIGHT 0\n"
                                "point 639 200\n"
                                "idle 20\n"
                                "expect frame GROUP1/STADPHOTO 24\n",
                            {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// With user records on, the same six picks open nothing: no cue 1019, and paging stops at
// 21..29.
TEST_F(Menus, UserRecordsKeepTheExtraParksClosed) {
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click FORWARD\n"
                            "wait screen 60\n"
                            "click USEROPT\n"
                            "wait node OVUSER\n"
                            "click RUSER\n"
                            "expect text USERTEXT ON\n"
                            "click USEROK\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click SELECTSTADIUM\n"
                            "wait screen 4\n"
                            "click GROUP5\n"
                            "click GROUP3\n"
                            "click GROUP7\n"
                            "click GROUP2\n"
                            "click GROUP9\n"
                            "click GROUP1\n"
                            "expect cue 1007\n"
                            "click GROUP8\n"
                            "expect cue 1007\n"
                            "point 639 200\n"
                            "idle 80\n"
                            "expect frame GROUP9/STADPHOTO 29\n",
                            {});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// ---- Link games: this machine's screens against the scripted peer over the in-process
// link. Icons stand at x 390 for the home team, 150 for the away team, 278 for none; the
// peer's first controller is slot 3's icon (CONTROLLER3).

const std::string toLinkControllers = "wait screen 2\n"
                                      "click VXNET\n"
                                      "wait screen 6\n";

std::vector<std::string> linkArgs(const std::string &spec) {
    return {"--menus-link", spec + ",peer=%PEER%"};
}

// The screens run, in order.
std::vector<int> screensRun(const std::string &output) {
    std::vector<int> out;
    for (size_t at = output.find("[FE] screen "); at != std::string::npos;
         at = output.find("[FE] screen ", at + 1))
        out.push_back(std::atoi(output.c_str() + at + 12));
    return out;
}

// Both users confirm, in both roles and with the link's packets jittered: the peer hears
// this machine's controller and ready word, and the game starts on this machine.
TEST_F(Menus, LinkControllerSetUpEndsReadyOnBothSidesInEitherRole) {
    const char *const specs[] = {"role=host,jitter=4", "role=guest,jitter=4"};
    for (const char *spec : specs) {
        const MenuRun r = menus(toLinkControllers + "click JOY1RPOS\n"
                                                    "wait node CONTROLLER3\n"
                                                    "expect x CONTROLLER3 150\n"
                                                    "expect x CONTROLLER1 390\n"
                                                    "click FORWARD\n"
                                                    "wait node OVWAITING\n"
                                                    "wait games 1 1200\n"
                                                    "wait screen 2\n",
                                linkArgs(spec), 120, "side 0 1\nwait setup\nidle 30\nready 1\n");
        EXPECT_EQ(r.status, 0) << spec << "\n" << r.output;
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << spec << "\n"
                                                                                 << r.output;
        const bool host = std::string(spec).find("host") != std::string::npos;
        EXPECT_NE(r.output.find(host ? "the link game starts (this machine the host)"
                                     : "the link game starts (this machine the guest)"),
                  std::string::npos)
            << spec << "\n"
            << r.output;
        // The guest leaves with its answer; the host hears it before it does.
        EXPECT_NE(r.output.find(host ? "[peer] the other machine: ready 1, sides 0 2"
                                     : "[peer] the other machine: ready 0, sides 0 2"),
                  std::string::npos)
            << spec << "\n"
            << r.output;
    }
}

// Confirming with neither own controller on a team asks for one and sends no ready word.
TEST_F(Menus, LinkConfirmWithoutAnOwnControllerShowsNoControlAndSendsNothing) {
    const MenuRun r = menus(toLinkControllers + "wait node CONTROLLER3\n"
                                                "click FORWARD\n"
                                                "wait node OVNOCONTROL\n"
                                                "idle 30\n"
                                                "click NOCONTROLOK\n"
                                                "idle 30\n"
                                                "expect screen 6\n",
                            linkArgs("role=host"), 120, "side 0 1\nready 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[peer] the other machine: ready 0"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[peer] the other machine: ready 1"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("the link game starts"), std::string::npos) << r.output;
}

// Chat both ways: a typed line reaches the peer; the peer's lines show without their control
// characters, the older one moving up; a 100-character line shows what the line holds; they
// hide again five seconds after the last one came.
TEST_F(Menus, LinkChatBothWays) {
    const MenuRun r =
        menus(toLinkControllers +
                  "click CHATBUTTON\n"
                  "wait node CHATGRPLOCAL\n"
                  "type Good luck\n"
                  "key ENTER\n"
                  "wait node CHATGRPREMOTE 600\n"
                  "expect text CHAT2REMOTE Hello there\n"
                  "idle 40\n"
                  "expect text CHAT1REMOTE Hello there\n"
                  "expect text CHAT2REMOTE " +
                  std::string(79, 'x') +
                  "\n"
                  // The peer's lines hide five seconds after the last.
                  "idle 200\n"
                  "expect value CHATGRPREMOTE 0\n"
                  "idle 400\n"
                  "expect value CHATGRPREMOTE -1\n",
              linkArgs("role=guest"), 120,
              "wait chat Good luck\nchat Hel\\x01lo th\\x7f\\x1bere\nidle 10\nchatfill 100 120\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[peer] chat: Good luck\n"), std::string::npos) << r.output;
}

// The guest: the host's manager choice with a swap puts this machine's manager on the other
// side and the host's controller on the host's side.
TEST_F(Menus, LinkManagerSwapMovesBothManagersOnTheGuest) {
    const MenuRun r = menus(toLinkControllers + "click JOY1RPOS\n"
                                                "wait node CONTROLLER3\n"
                                                "idle 20\n"
                                                "expect x CONTROLLER1 150\n"
                                                "expect x CONTROLLER3 390\n",
                            linkArgs("role=guest"), 120,
                            "side 0 1\nwait setup\nidle 5\nmanager 1 0 1\nside 0 0\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// A peer that falls silent fails the link: OVLINKERROR, whose OK ends the link game and
// goes to the link screens (screen 15), or to the main menu when the exit was asked by
// SETUP. SETUP's question can also be cancelled, and answered by leaving; so can BACK's.
// Each case opens a new link from the main menu.
TEST_F(Menus, LinkLostOrLeftEndsTheLinkGame) {
    const MenuRun r = menus(
        // The peer falls silent.
        toLinkControllers + "wait node CONTROLLER3\n"
                            "wait node OVLINKERROR 3000\n"
                            "click LINKERROROK\n"
                            "wait screen 2\n"
                            // The peer falls silent while SETUP's question is open.
                            "click VXNET\n"
                            "wait screen 6\n"
                            "wait node CONTROLLER3\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "wait node OVLINKERROR 3000\n"
                            "click LINKERROROK\n"
                            "wait screen 2\n"
                            // SETUP's question cancelled, then answered.
                            "click VXNET\n"
                            "wait screen 6\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCANCEL\n"
                            "idle 10\n"
                            "expect screen 6\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCLOSE\n"
                            "wait screen 2\n"
                            // BACK's question answered.
                            "click VXNET\n"
                            "wait screen 6\n"
                            "click BACK\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCLOSE\n"
                            "wait screen 2\n",
        linkArgs("role=host,timeout=200"), 120,
        "side 0 1\nwait setup\nidle 5\nsilent\nsession\n"
        "side 0 1\nwait setup\nidle 5\nsilent\nsession\n"
        "side 0 1\nsession\n"
        "side 0 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    const std::vector<int> want = {2, 15, 6, 15, 2, 15, 6, 2, 15, 6, 2, 15, 6, 15, 2};
    EXPECT_EQ(screensRun(r.output), want) << r.output;
    EXPECT_EQ(r.output.find("the link game starts"), std::string::npos) << r.output;
}

// Messages a hostile peer might send the guest: each is refused whole, the link is failed
// and nothing of it is applied (the peer's controller stays on the away side).
TEST_F(Menus, LinkHostileSetUpMessagesAreRefusedAndFailTheLink) {
    const char *const hostile[] = {
        "setup 3 2 0 0 1 0 0 0 0", // a side outside 0..2
        "setup 0 2 1 0 1 0 0 0 0", // a mode other than 0 or 3
        "setup 0 2 0 0 1 0 8 0 0", // a device outside 0..7
        "setup 0 2 0 0 1 0 0 0 2", // a ready word other than 0 or 1
        "manager 2 0 1",           // a swap other than 0 or 1
        "manager 1 2 1",           // a side other than 0 or 1
        "manager 1 0 5",           // a mode other than 0 or 1
    };
    // Each on a link of its own, opened from the main menu.
    std::string script = "wait screen 2\n", peer;
    for (const char *h : hostile) {
        script += "click VXNET\n"
                  "wait screen 6\n"
                  "wait node CONTROLLER3\n"
                  "expect x CONTROLLER3 150\n"
                  "wait node OVLINKERROR 600\n"
                  "expect x CONTROLLER3 150\n"
                  "click LINKERROROK\n"
                  "wait screen 2\n";
        peer += std::string("side 0 1\nwait setup\nidle 10\n") + h + "\nsession\n";
    }
    // A known kind of the wrong length is dropped, and the link goes on.
    script += "click VXNET\n"
              "wait screen 6\n"
              "wait node CONTROLLER3\n"
              "idle 60\n"
              "expect screen 6\n";
    peer += "side 0 1\nwait setup\nshort 3 30\nidle 5\nshort 2 40\n";
    const MenuRun r = menus(script, linkArgs("role=guest"), 120, peer);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "was refused; the link is failed"), std::size(hostile)) << r.output;
}

// The stadium pick in a link game: the chat in place of the fact sheet, SETUP asking first,
// and a lost link moving the flow on to the link screens.
TEST_F(Menus, LinkStadiumPickChatsAsksAndHandlesALostLink) {
    const MenuRun r = menus("wait screen 2\n"
                            "click VXNET\n"
                            "wait screen 4\n"
                            "expect value STADINFO -1\n"
                            "click CHATBUTTON\n"
                            "wait node CHATGRPLOCAL\n"
                            "type Park 31?\n"
                            "key ENTER\n"
                            "wait node CHATGRPREMOTE 600\n"
                            "expect text CHAT2REMOTE Fine by me\n"
                            "click CANCELLOCAL\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCANCEL\n"
                            "idle 5\n"
                            "expect screen 4\n"
                            "wait node OVLINKERROR 3000\n"
                            "click LINKERROROK\n"
                            "wait screen 2\n",
                            linkArgs("role=host,start=stadium,timeout=300"), 120,
                            "wait chat Park 31?\nchat Fine by me\nsilent\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("[peer] chat: Park 31?\n"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "[FE] screen 15\n"), 2u) << r.output;
}

// A link game that lost its link leaves a notice the main menu shows.
TEST_F(Menus, ALinkErrorLeftByAGameIsShownOnTheMainMenu) {
    const MenuRun r = menus(toLinkControllers + "click JOY1RPOS\n"
                                                "click FORWARD\n"
                                                "wait games 1 1200\n"
                                                "wait node OVLINKERROR 600\n"
                                                "click LINKERROROK\n"
                                                "idle 5\n"
                                                "expect screen 2\n",
                            linkArgs("role=host,gamefails=1"), 120, "side 0 1\nready 1\n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

TEST_F(Menus, AScriptStuckOnAScreenNamesItsLine) {
    const MenuRun r = menus("wait screen 2\nwait screen 3 20\n", {});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("script line 2"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("screen 2 running"), std::string::npos) << r.output;
}

} // namespace

// A season of 15 games from the title: SEASON, no user team, a look at the calendar and a
// day on it, then the days played one after another through the daily standings; the
// all-star game is handed to the computer with its icon box. Once the regular season is over
// the hub leads to the standings, and the standings stay there while the awards are not
// built.
TEST_F(Menus, ASeasonIsSetUpAndPlayedToTheEndOfTheRegularSeason) {
    setenv("QV_INSTANCE_TAG", "season-road", 1);
    const std::string day = "click FORWARD\nwait screen 39 5000\nclick FORWARD\nwait screen 37\n";
    std::string script = "wait screen 2\n"
                         "click SEASON\n"
                         "wait screen 34\n"
                         "expect text TEXTNUMGAMES 162\n"
                         "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                         "expect text TEXTNUMGAMES 15\n"
                         "expect text TEXTINNINGS 9 INNINGS\n"
                         "expect text TEXTDRAFT OFF\n"
                         "click FORWARD\n"
                         "wait screen 35\n"
                         "click FORWARD\n"
                         "wait node NONAME\n"
                         "click NONAMENO\n"
                         "wait screen 37\n"
                         "expect text SEAMONTH April\n"
                         "expect text SEADATE 1st\n"
                         "click SEASONCALENDAR\n"
                         "wait screen 36\n"
                         "expect text TEXT1 APRIL 1998\n"
                         "click VIEWDAY\n"
                         "wait screen 38\n"
                         "click BACK\n"
                         "wait screen 36\n"
                         "click BACK\n"
                         "wait screen 37\n";
    for (int i = 0; i < 10; i++) script += day;
    script += "click DAYGROUP1/ICONBOXBLACK\nidle 2\n";
    // To the end: once the season is over FORWARD keeps the standings.
    for (int i = 0; i < 10; i++)
        script += "click FORWARD\nwait screen 39 5000\nidle 3\nclick FORWARD\nidle 30\n";
    script += "expect screen 39\n";
    char path[] = "/tmp/qvleague.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    const MenuRun r = menus(script, {"--ticks", "200000", "--league-out", path}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    std::ifstream f(path, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    std::remove(path);
    const std::string db = bytes.str();
    const size_t at = size_t(LEAGUE_Offset(LEAGUE_SEASON));
    ASSERT_GE(db.size(), at + sizeof(SEASON_Record));
    SEASON_Record season;
    std::memcpy(&season, db.data() + at, sizeof season);
    // Every scheduled game was played, the standings are the schedule's results, both
    // leagues' divisions were decided and the regular season is over.
    EXPECT_TRUE(season.flags & SEASON_F_PLAYOFFS);
    EXPECT_EQ(season.leagueFlags[0] & 0x40, 0x40);
    EXPECT_EQ(season.leagueFlags[1] & 0x40, 0x40);
    int wins[30] = {}, losses[30] = {}, played = 0;
    for (int d = 0; d < season.dayCount; d++)
        for (const SEASON_Game &g : season.schedule[d]) {
            if (SEASON_GameEmpty(g)) continue;
            EXPECT_TRUE(g.word0 & SEASON_G_PLAYED) << "day " << d;
            const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
            if (h >= 30 || v >= 30) continue;
            played++;
            const int hr = SEASON_GameHomeRuns(g), vr = SEASON_GameVisitorRuns(g);
            if (hr > vr) wins[h]++, losses[v]++;
            if (vr > hr) wins[v]++, losses[h]++;
        }
    EXPECT_GE(played, 15 * 15);
    for (int t = 0; t < 30; t++) {
        EXPECT_EQ(season.standings[t].wins, wins[t]) << "team " << t;
        EXPECT_EQ(season.standings[t].losses, losses[t]) << "team " << t;
    }
    // Every day was played, the all-star day with its one game, and the season ended.
    EXPECT_GE(count(r.output, " games simulated\n"), 18u) << r.output;
    EXPECT_NE(r.output.find("season day 1: 15 games simulated"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("games simulated\n[FE] the regular season is over"), std::string::npos)
        << r.output;
    EXPECT_EQ(count(r.output, "[FE] the regular season is over"), 1u) << r.output;
    EXPECT_EQ(r.output.find("[FE] screen 60"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game "), 0u) << r.output;
}

// With a team of the user's the first day stops at its game, which goes on to the pre-game
// screens.
TEST_F(Menus, AUsersSeasonTeamStopsTheDayAtItsGame) {
    setenv("QV_INSTANCE_TAG", "season-user", 1);
    const MenuRun r = menus("wait screen 2\n"
                            "click SEASON\n"
                            "wait screen 34\n"
                            "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                            "click FORWARD\n"
                            "wait screen 35\n"
                            "click NAMEBUTTON\n"
                            "wait node USERSTAMP\n"
                            "type Ada\n"
                            "key ENTER\n"
                            "click FORWARD\n"
                            "wait screen 37\n"
                            "click FORWARD\n"
                            "wait screen 60 5000\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[FE] season day 1:"), std::string::npos) << r.output;
}

// The user's team plays its first game on the field, the computer on both sides: after it
// the game summary, the batting and pitching boxes and back; the summary's FORWARD returns
// to the hub, which plays the rest of the day. The game is recorded once, with its score,
// and the standings hold it.
TEST_F(Menus, AUsersSeasonGameIsRecordedAndTheBoxScoresLeadBackToTheHub) {
    setenv("QV_INSTANCE_TAG", "stats-usergame", 1);
    char path[] = "/tmp/qvleague.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    char folder[] = "/tmp/qvboxshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus("wait screen 2\n"
                            "click SEASON\n"
                            "wait screen 34\n"
                            "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                            "click FORWARD\n"
                            "wait screen 35\n"
                            "click NAMEBUTTON\n"
                            "wait node USERSTAMP\n"
                            "type Ada\n"
                            "key ENTER\n"
                            "click FORWARD\n"
                            "wait screen 37\n"
                            "click FORWARD\n"
                            "wait screen 60 5000\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click JOY1CPOS\n"
                            "click FORWARD\n"
                            "wait games 1 10\n"
                            "wait screen 64\n"
                            "idle 40\n"
                            "shot fe_box_summary\n"
                            "click BATTINGBUT\n"
                            "wait screen 62\n"
                            "idle 40\n"
                            "shot fe_box_batting\n"
                            "click FORWARD\n"
                            "wait screen 64\n"
                            "click PITCHINGBUT\n"
                            "wait screen 63\n"
                            "idle 40\n"
                            "shot fe_box_pitching\n"
                            "click FORWARD\n"
                            "wait screen 64\n"
                            "click FORWARD\n"
                            "wait screen 37\n"
                            "click FORWARD\n"
                            "wait screen 39 5000\n",
                            {"--ticks", "200000", "--league-out", path, "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    // The three boxes as the player sees them, with the game's line score and figures.
    for (const char *name : {"fe_box_summary", "fe_box_batting", "fe_box_pitching"}) {
        qvtest::Picture p;
        ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name;
        EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4))
            << name;
        std::remove((shots + "/" + name + ".png").c_str());
    }
    rmdir(folder);
    std::ifstream f(path, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    std::remove(path);
    const std::string db = bytes.str();
    const size_t at = size_t(LEAGUE_Offset(LEAGUE_SEASON));
    ASSERT_GE(db.size(), at + sizeof(SEASON_Record));
    SEASON_Record season;
    std::memcpy(&season, db.data() + at, sizeof season);
    const int user = season.userTeams[0];
    ASSERT_LT(user, 30);
    // Every game of the first day was played; the user's has its score, and every team's
    // standing is the day's results, the user's team with one game.
    int wins[30] = {}, losses[30] = {}, userGames = 0;
    for (const SEASON_Game &g : season.schedule[0]) {
        if (SEASON_GameEmpty(g)) continue;
        EXPECT_TRUE(g.word0 & SEASON_G_PLAYED);
        const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
        const int hr = SEASON_GameHomeRuns(g), vr = SEASON_GameVisitorRuns(g);
        if (h == user || v == user) {
            userGames++;
            EXPECT_FALSE(g.word0 & SEASON_G_COMPUTER) << "the user's game was played, not simulated";
            EXPECT_NE(hr, vr);
        }
        if (hr > vr) wins[h]++, losses[v]++;
        if (vr > hr) wins[v]++, losses[h]++;
    }
    EXPECT_EQ(userGames, 1);
    for (int t = 0; t < 30; t++) {
        EXPECT_EQ(season.standings[t].wins, wins[t]) << "team " << t;
        EXPECT_EQ(season.standings[t].losses, losses[t]) << "team " << t;
    }
    EXPECT_EQ(season.standings[user].played, 1);
    EXPECT_EQ(season.today, 1) << "the hub moved on to the second day";
    // The boxes came after the game and before the rest of the day.
    const std::vector<std::string> order = {"qvgame: the game ",  "[FE] screen 64\n",
                                            "[FE] screen 62\n",  "[FE] screen 64\n",
                                            "[FE] screen 63\n",  "[FE] screen 64\n",
                                            "[FE] screen 37\n",  "[FE] season day 1: ",
                                            "[FE] screen 39\n"};
    size_t pos = 0;
    for (const std::string &line : order) {
        pos = r.output.find(line, pos);
        ASSERT_NE(pos, std::string::npos) << line << " missing in order in\n" << r.output;
        pos += line.size();
    }
}

// PLAYBALL on the calendar plays every game up to the chosen day (9 April, the ninth day),
// VIEWDAY opens that day; the same script run twice leaves the same league database.
TEST_F(Menus, PlayBallPlaysToTheChosenDayAndViewDayOpensIt) {
    const std::string script = "wait screen 2\n"
                               "click SEASON\n"
                               "wait screen 34\n"
                               "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                               "click FORWARD\n"
                               "wait screen 35\n"
                               "click FORWARD\n"
                               "wait node NONAME\n"
                               "click NONAMENO\n"
                               "wait screen 37\n"
                               "click SEASONCALENDAR\n"
                               "wait screen 36\n"
                               "expect text DAY4/NUM1 1\n"
                               "expect text DAY3/NUM1 \n"
                               "expect text DAY12/NUM1 9\n"
                               "click DAY12\n"
                               "click PLAYBALL\n"
                               "wait screen 37 5000\n"
                               "expect text SEADATE 10th\n"
                               "click SEASONCALENDAR\n"
                               "wait screen 36\n"
                               "click DAY12\n"
                               "click VIEWDAY\n"
                               "wait screen 38\n"
                               "expect text SEAMONTH April\n"
                               "expect text SEADATE 9th\n"
                               "click FORWARD\n"
                               "wait screen 36\n";
    std::string databases[2];
    for (std::string &db : databases) {
        setenv("QV_INSTANCE_TAG", "season-playball", 1);
        char path[] = "/tmp/qvleague.XXXXXX";
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        const MenuRun r = menus(script, {"--ticks", "200000", "--league-out", path}, 300);
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("season day 9: 15 games simulated"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("season day 10:"), std::string::npos) << r.output;
        std::ifstream f(path, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        db = s.str();
        std::remove(path);
    }
    EXPECT_GT(databases[0].size(), 400000u);
    EXPECT_TRUE(databases[0] == databases[1]) << "two runs of one script left different leagues";
}

// The hub's edges: a later day asks before playing up to it and NO stays; the date buttons
// stop at the first and the last day; STOP leaves the day unplayed; a played game's icon
// box does nothing.
TEST_F(Menus, TheDayHubAsksBeforeLaterDaysStopLeavesTheDayAndPlayedGamesStay) {
    setenv("QV_INSTANCE_TAG", "season-hub", 1);
    const MenuRun r = menus("wait screen 2\n"
                            "click SEASON\n"
                            "wait screen 34\n"
                            "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                            "click FORWARD\n"
                            "wait screen 35\n"
                            "click FORWARD\n"
                            "wait node NONAME\n"
                            "click NONAMENO\n"
                            "wait screen 37\n"
                            "expect text SEADATE 1st\n"
                            "click DATEBUTTONRIGT\n"
                            "expect cue 1006\n"
                            "expect text SEADATE 2nd\n"
                            "click FORWARD\n"
                            "wait node OVERLAY2\n"
                            "click NOBUTTON\n"
                            "idle 2\n"
                            "expect text SEADATE 2nd\n"
                            "click DATEBUTTONLEFT\n"
                            "expect text SEADATE 1st\n"
                            "expect cue 1006\n"
                            // The first day: neither back button moves.
                            "click MNTHBUTTONLEFT\n"
                            "click DATEBUTTONLEFT\n"
                            "idle 2\n"
                            "expect cue none\n"
                            "expect text SEADATE 1st\n"
                            // A month on is past the 18 days: the last day.
                            "click MNTHBUTTONRIGT\n"
                            "expect text SEADATE 18th\n"
                            "click MNTHBUTTONRIGT\n"
                            "click DATEBUTTONRIGT\n"
                            "expect text SEADATE 18th\n"
                            "click MNTHBUTTONLEFT\n"
                            "expect text SEADATE 1st\n"
                            "click FORWARD\n"
                            "wait node STOP\n"
                            "click STOP\n"
                            "wait node SEADATE 3000\n"
                            "expect text SEADATE 1st\n"
                            "click FORWARD\n"
                            "wait screen 39 5000\n"
                            "click FORWARD\n"
                            "wait screen 37\n"
                            "expect text SEADATE 2nd\n"
                            "click DATEBUTTONLEFT\n"
                            "expect text SEADATE 1st\n"
                            "expect cue 1006\n"
                            "click DAYGROUP1/ICONBOXBLACK\n"
                            "idle 2\n"
                            "expect cue none\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    // The stopped day recorded nothing; played again, all its games count once.
    EXPECT_EQ(count(r.output, "season day 1: 15 games simulated"), 1u) << r.output;
    EXPECT_EQ(count(r.output, "season day "), 1u) << r.output;
}

// Every season screen as a player first sees it, on the null presenter, against its golden
// image: the set-up, the team pick with a user's team, the day hub, the simulated games
// midway through the first game, the calendar, a day on the calendar and the standings.
TEST_F(Menus, TheSeasonScreensMatchTheirGoldens) {
    setenv("QV_INSTANCE_TAG", "season-goldens", 1);
    char folder[] = "/tmp/qvseashots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus("wait screen 2\n"
                            "click SEASON\n"
                            "wait screen 34\n"
                            "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                            "idle 40\n"
                            "shot fe_season_setup\n"
                            "click FORWARD\n"
                            "wait screen 35\n"
                            "click NAMEBUTTON\n"
                            "type Ada\n"
                            "key ENTER\n"
                            "idle 40\n"
                            "shot fe_season_teampick\n"
                            "click RELEASEBUTTON\n"
                            "click FORWARD\n"
                            "wait node NONAME\n"
                            "click NONAMENO\n"
                            "wait screen 37\n"
                            "idle 40\n"
                            "shot fe_season_hub\n"
                            "click FORWARD\n"
                            "wait node STOP\n"
                            "idle 12\n"
                            "shot fe_season_simgames\n"
                            "wait screen 39 5000\n"
                            "idle 40\n"
                            "shot fe_season_standings\n"
                            "click FORWARD\n"
                            "wait screen 37\n"
                            "click SEASONCALENDAR\n"
                            "wait screen 36\n"
                            "idle 40\n"
                            "shot fe_season_calendar\n"
                            "click VIEWDAY\n"
                            "wait screen 38\n"
                            "idle 40\n"
                            "shot fe_season_viewday\n",
                            {"--ticks", "200000", "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    for (const char *name : {"fe_season_setup", "fe_season_teampick", "fe_season_hub",
                             "fe_season_simgames", "fe_season_standings", "fe_season_calendar",
                             "fe_season_viewday"}) {
        qvtest::Picture p;
        ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name;
        EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4))
            << name;
        std::remove((shots + "/" + name + ".png").c_str());
    }
    rmdir(folder);
}

// A 162-game season's calendar runs from April to September and stops at both ends, and
// opens on the month of the first game the computer does not play; the
// hub's SETUP asks before leaving the season, NO stays, and YES goes to the main menu.
TEST_F(Menus, TheCalendarsMonthsStopAtTheSeasonsEndsAndTheHubLeavesOnlyWhenAsked) {
    setenv("QV_INSTANCE_TAG", "season-calendar", 1);
    std::string script = "wait screen 2\n"
                         "click SEASON\n"
                         "wait screen 34\n"
                         "click FORWARD\n"
                         "wait screen 35\n"
                         "click FORWARD\n"
                         "wait node NONAME\n"
                         "click NONAMENO\n"
                         "wait screen 37\n"
                         "click SEASONCALENDAR\n"
                         "wait screen 36\n"
                         // The all-star game is the first game no one handed to the
                         // computer: the calendar opens on its month.
                         "expect text TEXT1 JULY 1998\n";
    for (int i = 0; i < 4; i++) script += "click DATEBUTLEFT\n";
    script += "expect text TEXT1 APRIL 1998\n";
    for (int i = 0; i < 6; i++) script += "click DATEBUTRIGHT\n";
    script += "expect text TEXT1 SEPTEMBER 1998\n"
              // 27 September is the last day: the cells after it are blank.
              "expect text DAY29/NUM1 27\n"
              "expect text DAY30/NUM1 \n"
              "click DATEBUTRIGHT\n"
              "expect text TEXT1 SEPTEMBER 1998\n"
              "click GOTOTODAY\n"
              "expect text TEXT1 JULY 1998\n"
              "click BACK\n"
              "wait screen 37\n"
              "click SETUP\n"
              "wait node QUITMODE\n"
              "click QUITMODENO\n"
              "idle 5\n"
              "expect screen 37\n"
              "click BACK\n"
              "wait node QUITMODE\n"
              "click QUITMODEYES\n"
              "wait screen 2\n";
    const MenuRun r = menus(script, {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("games simulated"), std::string::npos) << r.output;
}

// User records in the set-up hold the innings at nine; two user teams under Pro records are
// warned about, and going on drops the records.
TEST_F(Menus, UserRecordsHoldNineInningsAndTwoUserTeamsAreWarnedAbout) {
    setenv("QV_INSTANCE_TAG", "season-records", 1);
    const MenuRun r = menus("wait screen 2\n"
                            "click SEASON\n"
                            "wait screen 34\n"
                            "click LEFTBUTINNINGS\n"
                            "expect text TEXTINNINGS 7 INNINGS\n"
                            "click RGHTBUTUSER\n"
                            "idle 2\n"
                            "expect text TEXTUSER PRO\n"
                            "expect text TEXTINNINGS 9 INNINGS\n"
                            "click LEFTBUTINNINGS\n"
                            "idle 2\n"
                            "expect text TEXTINNINGS 9 INNINGS\n"
                            "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                            "click FORWARD\n"
                            "wait screen 35\n"
                            "click NAMEBUTTON\n"
                            "type Ada\n"
                            "key ENTER\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click NAMEBUTTON\n"
                            "type Bo\n"
                            "key ENTER\n"
                            "click FORWARD\n"
                            "wait node OVUSERWARN\n"
                            "click USERWARNNO\n"
                            "idle 2\n"
                            "expect screen 35\n"
                            "click FORWARD\n"
                            "wait node OVUSERWARN\n"
                            "click USERWARNYES\n"
                            "wait screen 37\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}
