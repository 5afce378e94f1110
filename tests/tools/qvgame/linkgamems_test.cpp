// Two qvgame processes playing one game found through our lobby server (qvlobby) on
// loopback: the host posts its game of a type, the joiner finds it by name, the lobby tells
// the host, which connects to the joiner; the lobby is killed once the link is up and the
// game plays on; both machines' traces and event logs agree byte for byte. A host keeps its
// game listed through a lobby that closes it or goes away and comes back. And a lobby
// crowded with idle connections serves the real clients all the same.
#include <gtest/gtest.h>

#include "heldport.h"
#include "spawnfixture.h"

#include "platsock.h"

#include <algorithm>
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

namespace {

using namespace spawntest;

class MsGame : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvmsgXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        for (const Process &p : {host, guest, lobby})
            if (p.pid > 0 && kill(p.pid, 0) == 0) {
                kill(p.pid, SIGKILL);
                waitpid(p.pid, nullptr, 0);
            }
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // The lobby on a port of the system's choice, or the port given (with more options when
    // given), as the environment of both games.
    std::vector<std::string> startlobby(std::vector<std::string> options = {}, int at = 0) {
        std::vector<char *> argv;
        std::string program = bin() + "/qvlobby";
        options.insert(options.begin(), {program, "--port", std::to_string(at)});
        for (std::string &o : options) argv.push_back(o.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = dir + "/lobby.out";
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn(&lobby.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        int port = 0;
        for (int i = 0; i < 3000 && port == 0; i++) {
            const std::string text = slurp(out);
            const size_t at = text.find("port ");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                port = std::atoi(text.c_str() + at + 5);
            else
                usleep(10000);
        }
        return {"QV_LOBBY=127.0.0.1:" + std::to_string(port), "XDG_CONFIG_HOME=" + dir};
    }
    // True once the lobby's log has the text (bounded: for a loaded machine).
    bool logged(const std::string &text, int seconds) {
        for (int i = 0; i < seconds * 100; i++) {
            if (slurp(dir + "/lobby.out").find(text) != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    bool playing() {
        for (int i = 0; i < 24000; i++) { // 240 s at most, for a loaded machine
            if (slurp(dir + "/guest.trace").find('\n') != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    std::string dir;
    Process host, guest, lobby;
};

TEST_F(MsGame, BothMachinesPlayTheSameGameWithoutTheLobby) {
    const auto env = startlobby();
    const std::string name = "Lobby" + std::to_string(getpid());
    host = start({"--link",
                  "ms-host",
                  name,
                  "--type",
                  "4",
                  "--team",
                  "CPH",
                  "--innings",
                  "3",
                  "--seed",
                  "11",
                  "--rate",
                  "1000",
                  "--ticks",
                  "1500",
                  "--give-up",
                  "240",
                  "--trace",
                  dir + "/host.trace",
                  "--log",
                  dir},
                 dir + "/host.out", env);
    guest = start({"--link", "ms-join", name, "--team", "VMB", "--rate", "1000", "--ticks", "1500",
                   "--give-up", "240", "--trace", dir + "/guest.trace", "--log", dir},
                  dir + "/guest.out", env);
    ASSERT_TRUE(playing());
    kill(lobby.pid, SIGTERM);
    EXPECT_EQ(reap(lobby, 10), 0);
    EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
    const std::string h = slurp(dir + "/host.trace"), g = slurp(dir + "/guest.trace");
    EXPECT_GT(h.size(), 100u);
    EXPECT_EQ(h, g);
    EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
    EXPECT_EQ(boxscore(slurp(dir + "/host.out")), boxscore(slurp(dir + "/guest.out")));
    const std::string log = slurp(dir + "/lobby.out");
    EXPECT_NE(log.find("selects the game of"), std::string::npos) << log;
}

// A host the lobby closes (here as idle: the lobby keeps silent clients two seconds, less
// than the host's renewals are apart) lists its game again at once and waits on, saying so;
// it ends when its player stops it (its give-up time). The lobby's log says what it closed,
// and the host listed again.
TEST_F(MsGame, AHostTheLobbyClosesListsItsGameAgainAndWaitsOn) {
    const auto env = startlobby({"--idle", "2"});
    const std::string name = "Idle" + std::to_string(getpid());
    host = start({"--link", "ms-host", name, "--type", "4", "--team", "CPH", "--rate", "1000",
                  "--give-up", "12"},
                 dir + "/host.out", env);
    EXPECT_EQ(reap(host, 120), 3);
    const std::string err = slurp(dir + "/host.out.err"), out = slurp(dir + "/host.out");
    EXPECT_NE(err.find("the link could not be opened (given up)"), std::string::npos) << err;
    EXPECT_EQ(err.find("hosting ends"), std::string::npos) << err;
    EXPECT_NE(out.find("the lobby lost this game's listing (it restarted, or closed it); \"" +
                       name + "\" is listed again"),
              std::string::npos)
        << out;
    const std::string log = slurp(dir + "/lobby.out");
    const std::string listed = " hosts \"" + name + "\"";
    const size_t closed = log.find(", a host, closed (idle); its game is no longer listed");
    ASSERT_NE(closed, std::string::npos) << log;
    EXPECT_NE(log.find(listed, closed), std::string::npos) << log;
}

// A host whose lobby goes away (killed while the host waits) is told that the lobby cannot
// be reached and that it is tried again, not that the lobby closed its listing, which it did
// not; the game waits on until its player stops it.
TEST_F(MsGame, AHostWhoseLobbyGoesAwayIsToldSoAndWaitsOn) {
    const auto env = startlobby();
    const std::string name = "Gone" + std::to_string(getpid());
    host = start({"--link", "ms-host", name, "--type", "4", "--team", "CPH", "--rate", "1000",
                  "--give-up", "20"},
                 dir + "/host.out", env);
    ASSERT_TRUE(logged(" hosts \"" + name + "\"", 60)) << slurp(dir + "/lobby.out");
    kill(lobby.pid, SIGTERM);
    EXPECT_EQ(reap(lobby, 10), 0);
    bool told = false;
    for (int i = 0; i < 6000 && !told; i++) { // 60 s at most, for a loaded machine
        told = slurp(dir + "/host.out.err").find("the lobby cannot be reached") !=
               std::string::npos;
        if (!told) usleep(10000);
    }
    EXPECT_TRUE(told) << slurp(dir + "/host.out.err");
    EXPECT_EQ(kill(host.pid, 0), 0) << "the host ended with its lobby";
    EXPECT_EQ(reap(host, 120), 3);
    const std::string err = slurp(dir + "/host.out.err");
    EXPECT_NE(err.find("the link could not be opened (given up)"), std::string::npos) << err;
    EXPECT_EQ(err.find("closed this game's listing"), std::string::npos) << err;
    EXPECT_EQ(err.find("hosting ends"), std::string::npos) << err;
}

// The lobby restarted on its port while a host waits (killed, and started again 0.3 s
// later; 5 s in linkgamelobby_soak_test): the host lists its game on the new lobby (saying,
// when it could not reach it at once, that it tries it again and then that it lists the
// game again); a joiner finds the game there, and the pair plays a one-inning game to its
// end, the same game on both.
TEST_F(MsGame, AHostListsItsGameOnItsRestartedLobbyAndThePairPlaysThere) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    for (const int gap : {300}) {
        SCOPED_TRACE("the lobby restarted after " + std::to_string(gap) + " ms");
        for (const char *f : {"/host.trace", "/guest.trace", "/host-events.txt",
                              "/guest-events.txt", "/host.out.err", "/guest.out.err"})
            unlink((dir + f).c_str());
        const auto env = startlobby({}, port);
        const std::string name = "Back" + std::to_string(getpid()) + "x" + std::to_string(gap);
        const std::string listed = " hosts \"" + name + "\"";
        host = start({"--link", "ms-host", name, "--type", "4", "--team", "CPH", "--innings", "1",
                      "--seed", "11", "--rate", "1000", "--ticks", "200000", "--give-up", "600",
                      "--trace", dir + "/host.trace", "--log", dir},
                     dir + "/host.out", env);
        ASSERT_TRUE(logged(listed, 60)) << slurp(dir + "/lobby.out");
        kill(lobby.pid, SIGKILL);
        reap(lobby, 10);
        usleep(useconds_t(gap) * 1000);
        startlobby({}, port);
        ASSERT_TRUE(logged(listed, 60)) << slurp(dir + "/host.out.err") << slurp(dir + "/host.out");
        guest = start({"--link", "ms-join", name, "--team", "VMB", "--rate", "1000", "--ticks",
                       "200000", "--give-up", "600", "--trace", dir + "/guest.trace", "--log",
                       dir},
                      dir + "/guest.out", env);
        EXPECT_EQ(reap(host, 900), 0) << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 900), 0) << slurp(dir + "/guest.out.err");
        const std::string box = slurp(dir + "/host.out");
        EXPECT_NE(box.find("\nFinal after "), std::string::npos) << box;
        // The host's output opens with what it was told of its lobby.
        EXPECT_EQ(boxscore(box.substr(std::min(box.find("Game 1:"), box.size()))),
                  boxscore(slurp(dir + "/guest.out")));
        const std::string h = slurp(dir + "/host.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, slurp(dir + "/guest.trace"));
        EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
        const std::string err = slurp(dir + "/host.out.err");
        EXPECT_EQ(err.find("hosting ends"), std::string::npos) << err;
        if (gap >= 5000) {
            const size_t lost = err.find("qvgame: the lobby cannot be reached");
            EXPECT_NE(lost, std::string::npos) << err;
            EXPECT_NE(err.find("qvgame: the lobby answers again: this game is listed again", lost),
                      std::string::npos)
                << err;
        }
        EXPECT_NE(slurp(dir + "/lobby.out").find("selects the game of"), std::string::npos);
        kill(lobby.pid, SIGTERM);
        reap(lobby, 10);
    }
}

// A host that lists a name another host lists already is refused, told so (on its output
// and in its game's log), and stops: it may host under another name.
TEST_F(MsGame, AHostWhoseNameIsListedAlreadyIsToldSo) {
    const auto env = startlobby();
    const std::string name = "Taken" + std::to_string(getpid());
    host = start({"--link", "ms-host", name, "--type", "4", "--team", "CPH", "--rate", "1000"},
                 dir + "/host.out", env);
    bool listed = false;
    for (int i = 0; i < 6000 && !listed; i++) { // 60 s at most, for a loaded machine
        listed = slurp(dir + "/lobby.out").find(" hosts \"" + name + "\"") != std::string::npos;
        if (!listed) usleep(10000);
    }
    ASSERT_TRUE(listed) << slurp(dir + "/lobby.out");
    guest = start({"--link", "ms-host", name, "--type", "4", "--team", "VMB", "--rate", "1000"},
                  dir + "/second.out", env);
    EXPECT_EQ(reap(guest, 60), 3);
    EXPECT_NE(slurp(dir + "/second.out.err").find("the lobby lists another game named \"" + name),
              std::string::npos)
        << slurp(dir + "/second.out.err");
    EXPECT_NE(slurp(dir + "/second.out").find("the lobby lists another game named \"" + name),
              std::string::npos)
        << slurp(dir + "/second.out");
    EXPECT_NE(slurp(dir + "/lobby.out").find("another host lists a game of that name"),
              std::string::npos);
}

// A caller on a plain socket from a loopback address of its own choice, saying hello or
// nothing; -1 when it cannot connect.
int idlecaller(const uint8_t from[4], int port, bool hello) {
    const int s = plat_sockstream();
    const uint8_t lo[4] = {127, 0, 0, 1};
    if (plat_sockbind(s, from, 0) != 0 || plat_sockconnect(s, lo, uint16_t(port)) != 0) {
        plat_sockclose(s);
        return -1;
    }
    if (hello) {
        const uint8_t m[] = {0, 3, 1, 'h', 'i'};
        plat_socksend(s, m, int(sizeof m));
    }
    return s;
}

// Still open: nothing has come, not even the end of the stream (a greeted client has its
// answer to read, which is no end).
bool stillopen(int s) {
    PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
    if (plat_sockpoll(&p, 1, 0) <= 0) return true;
    char buffer[64];
    return plat_sockrecv(s, buffer, int(sizeof buffer), 0) > 0;
}

TEST_F(MsGame, TheLobbyServesRealClientsWhileAHundredIdleConnectionsAreOpen) {
    const auto env = startlobby();
    const int port = std::atoi(env[0].c_str() + env[0].find(':') + 1);
    ASSERT_GT(port, 0);
    // Sixty clients that said hello and then nothing, each from an address of its own (as
    // many as the lobby used to hold in all), and forty silent ones from the games' own
    // address.
    std::vector<int> greeted, silent;
    for (int i = 1; i <= 60; i++) {
        const uint8_t from[4] = {127, 0, 1, uint8_t(i)};
        greeted.push_back(idlecaller(from, port, true));
        ASSERT_GE(greeted.back(), 0) << i;
    }
    for (int i = 0; i < 40; i++) {
        const uint8_t from[4] = {127, 0, 0, 1};
        silent.push_back(idlecaller(from, port, false));
        ASSERT_GE(silent.back(), 0) << i;
    }
    const std::string name = "Crowd" + std::to_string(getpid());
    host = start({"--link", "ms-host", name, "--type", "4", "--team", "CPH", "--innings", "1",
                  "--seed", "11", "--rate", "1000", "--ticks", "300", "--give-up", "240",
                  "--trace", dir + "/host.trace"},
                 dir + "/host.out", env);
    guest = start({"--link", "ms-join", name, "--team", "VMB", "--rate", "1000", "--ticks", "300",
                   "--give-up", "240", "--trace", dir + "/guest.trace"},
                  dir + "/guest.out", env);
    EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
    const std::string h = slurp(dir + "/host.trace");
    EXPECT_GT(h.size(), 100u);
    EXPECT_EQ(h, slurp(dir + "/guest.trace"));
    const std::string log = slurp(dir + "/lobby.out");
    EXPECT_NE(log.find("selects the game of"), std::string::npos) << log;
    EXPECT_EQ(log.find("refused a caller"), std::string::npos) << log;
    // The greeted ones are still there; every silent one goes, within its hello time.
    int open = 0;
    for (int s : greeted) open += stillopen(s);
    EXPECT_EQ(open, 60);
    int closed = 0;
    for (int s : silent) {
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        char byte;
        closed += plat_sockpoll(&p, 1, 20000) == 1 && plat_sockrecv(s, &byte, 1, 0) == 0;
    }
    EXPECT_EQ(closed, 40);
    for (int s : greeted) plat_sockclose(s);
    for (int s : silent) plat_sockclose(s);
}

} // namespace
