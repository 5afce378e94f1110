// Two qvgame processes playing one game over a direct TCP/IP link on loopback: the same
// game on both (traces and event logs byte for byte), with split writes and held bytes on
// both sides, a joiner killed or frozen mid-game, and a host nobody joins. Every process
// is bounded by its own give-up time and by the test's kill.
#include <gtest/gtest.h>

#include "spawnfixture.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platsock.h"

namespace {

using namespace spawntest;

int freeport() {
    const int s = plat_sockstream();
    const uint8_t lo[4] = {127, 0, 0, 1};
    uint16_t port = 0;
    plat_sockbind(s, lo, 0);
    plat_sockname(s, nullptr, &port);
    plat_sockclose(s);
    return port;
}

class LinkGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvlinkXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        // Nothing outlives the test, whatever failed.
        for (const Process &p : {host, guest})
            if (p.pid > 0 && kill(p.pid, 0) == 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // Host and joiner; the joiner starts once the host is on its way (a refused join fails
    // at once, so it is given a moment).
    void play(const std::vector<std::string> &env, int ticks) {
        port = freeport();
        for (const char *f : {"/host.trace", "/guest.trace", "/host-events.txt", "/guest-events.txt"})
            unlink((dir + f).c_str());
        const std::string p = std::to_string(port), t = std::to_string(ticks);
        host = start({"--link", "tcp-host", p, "--team", "CPH", "--innings", "3", "--seed", "11",
                      "--rate", "1000", "--ticks", t, "--give-up", "90", "--trace", dir + "/host.trace",
                      "--log", dir},
                     dir + "/host.out", env);
        usleep(300000);
        guest = start({"--link", "tcp-join", "127.0.0.1", p, "--team", "VMB", "--rate", "1000",
                       "--ticks", t, "--give-up", "90", "--trace", dir + "/guest.trace", "--log", dir},
                      dir + "/guest.out", env);
    }
    // Waits (bounded) until the joiner's game runs: its trace has a line.
    bool playing() {
        for (int i = 0; i < 9000; i++) { // 90 s at most, for a machine under heavy load
            if (slurp(dir + "/guest.trace").find('\n') != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    std::string dir;
    int port = 0;
    Process host, guest;
};

TEST_F(LinkGame, BothMachinesPlayTheSameGame) {
    for (const auto &env : {std::vector<std::string>{},
                            std::vector<std::string>{"QV_SOCKFAULTS=5,3,4,2"}}) {
        SCOPED_TRACE(env.empty() ? "clean" : "split writes and held bytes");
        play(env, 600);
        EXPECT_EQ(reap(host, 120), 0) << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 120), 0) << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace"), g = slurp(dir + "/guest.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, g);
        EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
        EXPECT_NE(slurp(dir + "/host.out").find("CPH"), std::string::npos);
    }
}

TEST_F(LinkGame, AHostLosesItsJoinerOrNeverGetsOne) {
    // The joiner killed mid-game: the host ends with the link lost.
    play({}, 200000);
    ASSERT_TRUE(playing());
    kill(guest.pid, SIGKILL);
    reap(guest, 5);
    EXPECT_EQ(reap(host, 60), 3);
    EXPECT_NE(slurp(dir + "/host.out").find("link to the other machine was lost"), std::string::npos);

    // The joiner frozen: nothing comes, not even its keep-alive; the host gives the link up
    // after its allowance (6000 ticks).
    play({}, 200000);
    ASSERT_TRUE(playing());
    kill(guest.pid, SIGSTOP);
    EXPECT_EQ(reap(host, 60), 3);
    kill(guest.pid, SIGKILL);
    reap(guest, 5);

    // Nobody joins: the host gives up.
    Process alone = start({"--link", "tcp-host", std::to_string(freeport()), "--team", "CPH",
                             "--rate", "1000", "--give-up", "1"},
                            dir + "/alone.out");
    EXPECT_EQ(reap(alone, 20), 3);
}

} // namespace
