// Two qvgame processes playing one game over IPX on loopback: the joiner finds the host's
// game by its name through service advertising and joins it; both play the same game
// (traces and event logs byte for byte), also with lost, duplicated, reordered and delayed
// datagrams on both sides; a joiner killed mid-game leaves the host to end on its time-out.
// Each run has an advertising port and a game name of its own.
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
    const int s = plat_sockdatagram();
    const uint8_t lo[4] = {127, 0, 0, 1};
    uint16_t port = 0;
    plat_sockbind(s, lo, 0);
    plat_sockname(s, nullptr, &port);
    plat_sockclose(s);
    return port;
}

class IpxGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvipxXXXXXX";
        dir = mkdtemp(pattern);
        name = "Game" + std::to_string(getpid());
        base = {"QV_IPXNET=127.0.0.1", "QV_IPXSAPPORT=" + std::to_string(freeport())};
    }
    void TearDown() override {
        for (const Process &p : {host, guest})
            if (p.pid > 0 && kill(p.pid, 0) == 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    void play(const std::vector<std::string> &extra, int ticks) {
        std::vector<std::string> env = base;
        env.insert(env.end(), extra.begin(), extra.end());
        for (const char *f :
             {"/host.trace", "/guest.trace", "/host-events.txt", "/guest-events.txt"})
            unlink((dir + f).c_str());
        const std::string t = std::to_string(ticks);
        host = start({"--link", "ipx-host", name, "--team", "CPH", "--innings", "3", "--seed", "11",
                      "--rate", "1000", "--ticks", t, "--give-up", "240", "--trace",
                      dir + "/host.trace", "--log", dir},
                     dir + "/host.out", env);
        guest = start({"--link", "ipx-join", name, "--team", "VMB", "--rate", "1000", "--ticks", t,
                       "--give-up", "240", "--trace", dir + "/guest.trace", "--log", dir},
                      dir + "/guest.out", env);
    }
    bool playing() {
        for (int i = 0; i < 24000; i++) { // 240 s at most, for a loaded machine
            if (slurp(dir + "/guest.trace").find('\n') != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    std::string dir, name;
    std::vector<std::string> base;
    Process host, guest;
};

TEST_F(IpxGame, BothMachinesPlayTheSameGame) {
    for (const auto &env :
         {std::vector<std::string>{}, std::vector<std::string>{"QV_DGRAMFAULTS=5,5,5,5,3"}}) {
        SCOPED_TRACE(env.empty() ? "clean" : "datagram faults");
        play(env, 600);
        EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace"), g = slurp(dir + "/guest.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, g);
        EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
        const std::string box = slurp(dir + "/host.out");
        EXPECT_NE(box.find("CPH"), std::string::npos);
        EXPECT_EQ(boxscore(box), boxscore(slurp(dir + "/guest.out")));
    }
}

TEST_F(IpxGame, AHostLosesItsJoinerOrNeverGetsOne) {
    // The joiner killed mid-game: the host ends once its allowance (30 s at any rate) has
    // passed.
    play({}, 200000);
    ASSERT_TRUE(playing());
    kill(guest.pid, SIGKILL);
    reap(guest, 5);
    EXPECT_EQ(reap(host, 150), 3);
    EXPECT_NE(slurp(dir + "/host.out").find("link to the other machine was lost"),
              std::string::npos);

    // Nobody joins: the host gives up; a joiner finding no such game gives up too.
    Process alone = start(
        {"--link", "ipx-host", name + "x", "--team", "CPH", "--rate", "1000", "--give-up", "1"},
        dir + "/alone.out", base);
    Process seeker = start(
        {"--link", "ipx-join", name + "y", "--team", "CPH", "--rate", "1000", "--give-up", "1"},
        dir + "/seeker.out", base);
    EXPECT_EQ(reap(alone, 60), 3);
    EXPECT_EQ(reap(seeker, 60), 3);
}

} // namespace
