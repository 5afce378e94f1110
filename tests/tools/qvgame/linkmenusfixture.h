// Two copies of the program on one machine, each walking the menus under its own key
// script on the real clock (1,000 ticks a second), linked over TCP/IP on loopback: each copy
// has its own instance tag, its own install.dat naming its own user folder (and no intro
// movies, which play in real time) and writes each game's event log into its own folder.
#pragma once

#include <gtest/gtest.h>

#include "eventlog.h"
#include "userinstall.h"
#include "spawnfixture.h"
#include "wholelinkgame.h"

#include "platsock.h"
#include "tcpnet.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace linkmenus {

using namespace spawntest;

// True when an event log written at a game's end holds the whole game: it opens with the
// game's start record and its records, walked by their lengths, end with the game's end.
inline bool wholeGameLog(const std::string &log) {
    if (log.empty() || uint8_t(log[0]) != GAMELOG_GAMESTART) return false;
    int last = -1;
    for (size_t at = 0; at < log.size(); at += 1 + GAMELOG_ExtraBytes(last)) last = uint8_t(log[at]);
    return last == GAMELOG_GAMEEND;
}

inline std::string clearField(int characters) {
    std::string keys;
    for (int i = 0; i < characters; i++) keys += "key BACKSPACE\n";
    return keys;
}

// Main menu, link play and the address screen of each side, to the network game set-up.
inline std::string hostToSetUp(int port) {
    return "wait screen 2\n"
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
}
inline std::string guestToSetUp(int port) {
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
           "wait node FORWARD\n";
}

// After the game: the box score, then the main menu, with no link-error notice left by the
// game.
const char *const boxScoreToTheMenu = "wait games 1 200000\n"
                                      "wait screen 64 2000\n"
                                      "click FORWARD\n"
                                      "wait screen 2 2000\n"
                                      "idle 20\n"
                                      "expect value OVLINKERROR -1\n";

// The host's controller screen to the game: in standard play (the host holds F11 and F12
// as the screen opens and picks it), or managed as an internet game opens.
inline std::string hostControllers(bool standard) {
    if (standard)
        return "hold F11\n"
               "hold F12\n"
               "click FORWARD\n"
               "wait screen 6 20000\n"
               "release F11\n"
               "release F12\n"
               "wait node RMOUSE\n"
               "click STANDARD\n"
               "wait node CONTROLLER1\n"
               "click FORWARD\n";
    return "click FORWARD\n"
           "wait screen 6 20000\n"
           "wait node RMOUSE\n"
           "expect value STANDARD -1\n"
           "click FORWARD\n";
}

// boxScoreToTheMenu once the copy has played `games` games.
inline std::string boxScoreToTheMenuAfter(int games) {
    std::string s = boxScoreToTheMenu;
    s.replace(s.find("games 1 "), 8, "games " + std::to_string(games) + " ");
    return s;
}

// True once a socket listens on the loopback port (read from the kernel's table, so that
// no test connection is taken for the joiner).
inline bool listening(int port) {
    char local[32];
    std::snprintf(local, sizeof local, ":%04X ", port);
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, here, there, state;
        if (fields >> slot >> here >> there >> state &&
            (here + " ").find(local) != std::string::npos && state == "0A")
            return true;
    }
    return false;
}

// True once the process holds a UDP socket (an IPX host's, from its first advertisement).
inline bool holdsUdpSocket(pid_t pid) {
    std::vector<std::string> inodes;
    std::ifstream table("/proc/net/udp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string field;
        for (int i = 0; i < 10 && fields >> field; i++) {
        }
        if (fields) inodes.push_back("socket:[" + field + "]");
    }
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    for (int fd = 0; fd < 256; fd++) {
        char target[64] = {};
        const std::string path = fds + "/" + std::to_string(fd);
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        for (const std::string &inode : inodes)
            if (inode == target) return true;
    }
    return false;
}

// What a direct TCP/IP host logs when it gives up a caller and waits for another.
inline const char *const wentBack = "the caller did not finish the set-up; waiting for another";

// A stranger that calls the port as this program does and then says nothing; -1 when the
// port never answered (bounded). It calls from the loopback address 127.0.0.`from`.
inline int stranger(int port, uint8_t from = 1) {
    const uint8_t lo[4] = {127, 0, 0, 1};
    const uint8_t own[4] = {127, 0, 0, from};
    uint8_t hello[TCP_HELLOBYTES + 2] = {};
    NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
    for (int i = 0; i < 2400; i++) {
        const int s = plat_sockstream();
        if ((from == 1 || plat_sockbind(s, own, 0) == 0) &&
            plat_sockconnect(s, lo, uint16_t(port)) == 0) {
            plat_socksend(s, hello, int(sizeof hello));
            return s;
        }
        plat_sockclose(s);
        usleep(100000);
    }
    return -1;
}

class TwoCopies : public ::testing::Test {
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
    // and which names no intro movies; its event logs go there.
    void machineFolder(const std::string &machine) {
        const std::string folder = dir + "/" + machine;
        mkdir(folder.c_str(), 0755);
        ASSERT_TRUE(qvtest::userinstall(install(), folder, false)) << folder;
    }
    Process run(const std::string &machine, const std::string &script) {
        const std::string folder = dir + "/" + machine;
        std::ofstream(folder + "/script.txt") << script;
        std::vector<std::string> env = {"QV_INSTANCE_TAG=linkgamemenus-" + machine + "-" +
                                            std::to_string(getpid()),
                                        "QV_EVENTLOG_DIR=" + folder};
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        const std::vector<std::string> &own = machine == "host" ? hostEnv : guestEnv;
        env.insert(env.end(), own.begin(), own.end());
        return start({"--menus", "--script", folder + "/script.txt", "--rate", "1000"},
                     folder + "/out.txt", env, folder);
    }
    std::string output(const std::string &machine) {
        return slurp(dir + "/" + machine + "/out.txt") +
               slurp(dir + "/" + machine + "/out.txt.err");
    }
    // Starts the host, and the joiner once the host is ready for it (bounded); then waits
    // for both (bounded) and expects both scripts to have run to their ends.
    void play(const std::string &hostScript, const std::string &guestScript,
              const std::function<bool()> &hostReady, int seconds) {
        host = run("host", hostScript);
        ASSERT_GT(host.pid, 0);
        // How soon the host is ready is the machine's business: a sanitizer build on a busy
        // machine takes far longer to reach its hosting screen than an idle one.
        bool heard = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!heard && std::chrono::steady_clock::now() < until) {
            heard = hostReady();
            if (!heard) usleep(10000);
        }
        ASSERT_TRUE(heard) << output("host");
        guest = run("guest", guestScript);
        const int hostStatus = reap(host.pid, seconds), guestStatus = reap(guest.pid, 60);
        hostOut = output("host");
        guestOut = output("guest");
        EXPECT_EQ(hostStatus, 0) << hostOut;
        EXPECT_EQ(guestStatus, 0) << guestOut;
        for (const std::string *out : {&hostOut, &guestOut})
            EXPECT_NE(out->find("the script ran to its end"), std::string::npos) << *out;
    }
    std::string dir, hostOut, guestOut;
    std::vector<std::string> extraEnv;          // for both copies
    std::vector<std::string> hostEnv, guestEnv; // for one
    Process host, guest;
};

} // namespace linkmenus
