// Two copies of the program on one machine, each walking the menus under its own key
// script on the real clock, play each other over TCP/IP on loopback: main menu, link play,
// the host's and the joiner's address screens, the network game set-up (the host picks one
// inning and a park; a chat line each way; both confirm), the controller set-up, a
// one-inning game played headless in lockstep, the box score and the main menu again. Both
// write the game's event log: the two logs are the same bytes. Each copy has its own
// instance tag and its own install.dat naming its own user folder (and no intro movies).
// The game plays on the real clock at 1,000 ticks a second: a soak, about a minute or two.
#include <gtest/gtest.h>

#include "spawnfixture.h"
#include "wholelinkgame.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace spawntest;

// Both scripts end on the main menu, with no link-error notice left by the game.
const char *const backToTheMenu = "wait games 1 200000\n"
                                  "wait screen 64 2000\n"
                                  "click FORWARD\n"
                                  "wait screen 2 2000\n"
                                  "idle 20\n"
                                  "expect value OVLINKERROR -1\n";

std::string clearField(int characters) {
    std::string keys;
    for (int i = 0; i < characters; i++) keys += "key BACKSPACE\n";
    return keys;
}

std::string hostScript(int port, const std::string &park) {
    std::string s = "wait screen 2\n"
                    "click VXNET\n"
                    "wait screen 15\n"
                    "click IPHOST\n"
                    "wait screen 18\n"
                    "click HOSTPORT\n" +
                    clearField(5) + "type " + std::to_string(port) +
                    "\n"
                    "click FORWARD\n"
                    // The host waits in the connecting overlay until the joiner calls.
                    "wait screen 23 20000\n"
                    "wait node GAMELENDOWN\n";
    for (int i = 0; i < 4; i++) s += "click GAMELENDOWN\nidle 1\n";
    s += "expect text GAMELENTEXT 1 INNING\n"
         "click STADIUMBUTTON\n"
         "wait screen 4\n"
         "click GROUP2\n"
         "click FORWARD\n"
         "wait screen 23\n"
         "wait node GAMELENDOWN\n"
         "expect text STADIUM " +
         park +
         "\n"
         "click CHATBUTTON\n"
         "type Ready when you are\n"
         "click SENDBOTTOM\n"
         "wait node CHATGRPTOP 20000\n"
         "expect text CHAT2TOP Play ball\n"
         "click FORWARD\n"
         "wait screen 6 20000\n"
         "wait node CONTROLLER1\n"
         "click FORWARD\n";
    return s + backToTheMenu;
}

std::string guestScript(int port, const std::string &park) {
    return "wait screen 2\n"
           "click VXNET\n"
           "wait screen 15\n"
           "click IPJOIN\n"
           "wait screen 19\n"
           "type 127.0.0.1\n"
           "click JOINPORT\n" +
           clearField(5) + "type " + std::to_string(port) +
           "\n"
           "click FORWARD\n"
           "wait screen 23 2000\n"
           // The host's line comes once it has chosen the length and the park.
           "wait node CHATGRPBOTTOM 20000\n"
           "expect text CHAT2BOTTOM Ready when you are\n"
           "expect text GAMELENTEXT 1 INNING\n"
           "expect text STADIUM " +
           park +
           "\n"
           "expect value GAMELENDOWN -1\n"
           "click CHATBUTTON\n"
           "type Play ball\n"
           "click SENDTOP\n"
           "click FORWARD\n"
           "wait screen 6 20000\n"
           "wait node CONTROLLER1\n"
           "click FORWARD\n" +
           backToTheMenu;
}

// True once a socket listens on the loopback port (read from the kernel's table, so that
// no test connection is taken for the joiner).
bool listening(int port) {
    char local[32];
    std::snprintf(local, sizeof local, ":%04X ", port);
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, here, there, state;
        if (fields >> slot >> here >> there >> state && (here + " ").find(local) != std::string::npos &&
            state == "0A")
            return true;
    }
    return false;
}

class LinkGameMenus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvlinkmenusXXXXXX";
        dir = mkdtemp(pattern);
        for (const char *machine : {"host", "guest"}) machineFolder(machine);
    }
    void TearDown() override {
        for (Process *p : {&host, &guest}) reap(p->pid, 0);
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // The machine's folder: an install.dat whose user, save and replay folders are its own
    // and which names no intro movies (they play in real time); its event logs go there.
    void machineFolder(const std::string &machine) {
        const std::string folder = dir + "/" + machine;
        mkdir(folder.c_str(), 0755);
        std::ifstream in(install() + "/install.dat");
        std::ofstream out(folder + "/install.dat");
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("USERPATH:", 0) == 0)
                line = "USERPATH: " + folder + "/user";
            else if (line.rfind("SAVEPATH:", 0) == 0)
                line = "SAVEPATH: " + folder + "/user/save";
            else if (line.rfind("REPLAYPATH:", 0) == 0)
                line = "REPLAYPATH: " + folder + "/user/replay";
            else if (line.rfind("INTROPATH:", 0) == 0)
                line = "INTROPATH: ";
            out << line << "\n";
        }
        for (const char *sub : {"/user", "/user/save", "/user/replay"})
            mkdir((folder + sub).c_str(), 0755);
    }
    Process run(const std::string &machine, const std::string &script) {
        const std::string folder = dir + "/" + machine;
        std::ofstream(folder + "/script.txt") << script;
        const std::vector<std::string> env = {
            "QV_INSTANCE_TAG=linkgamemenus-" + machine + "-" + std::to_string(getpid()),
            "QV_EVENTLOG_DIR=" + folder};
        return start({"--menus", "--script", folder + "/script.txt", "--rate", "1000"},
                     folder + "/out.txt", env, folder);
    }
    std::string dir;
    Process host, guest;
};

TEST_F(LinkGameMenus, TwoCopiesWalkTheMenusToTheSameGameAndBack) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    const std::string park = "Vellmar Bay"; // park 1, the second on the pick's first page
    host = run("host", hostScript(port, park));
    ASSERT_GT(host.pid, 0);
    bool heard = false;
    for (int i = 0; i < 3000 && !heard; i++) {
        heard = listening(port);
        if (!heard) usleep(10000);
    }
    ASSERT_TRUE(heard) << slurp(dir + "/host/out.txt") << slurp(dir + "/host/out.txt.err");
    guest = run("guest", guestScript(port, park));
    const int hostStatus = reap(host.pid, 300), guestStatus = reap(guest.pid, 60);
    const std::string hostOut = slurp(dir + "/host/out.txt") + slurp(dir + "/host/out.txt.err");
    const std::string guestOut =
        slurp(dir + "/guest/out.txt") + slurp(dir + "/guest/out.txt.err");
    EXPECT_EQ(hostStatus, 0) << hostOut;
    EXPECT_EQ(guestStatus, 0) << guestOut;
    for (const std::string *out : {&hostOut, &guestOut}) {
        EXPECT_NE(out->find("the script ran to its end"), std::string::npos) << *out;
        EXPECT_NE(out->find("the game ended after"), std::string::npos) << *out;
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
    }
    const std::string hostLog = slurp(dir + "/host/game1-log.bin");
    EXPECT_GT(hostLog.size(), 50u);
    EXPECT_EQ(hostLog, slurp(dir + "/guest/game1-log.bin"));
}

} // namespace
