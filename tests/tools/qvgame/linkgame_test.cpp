// Two qvgame processes playing one game over a direct TCP/IP link on loopback: the same
// game on both (traces, event logs and box scores byte for byte), with split writes and
// held bytes on both sides; a joiner whose install differs in one rating of the home
// starter ends both games with the desync message; a joiner killed or frozen mid-game, a
// host nobody joins, strangers at a waiting host, and a host idling while its peer stops. Every process is bounded by
// its own give-up time and by the test's kill, with room for a machine under heavy load.
#include <gtest/gtest.h>

#include "heldport.h"
#include "spawnfixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "platsock.h"
#include "playerdb.h"
#include "tcpnet.h"

namespace {

using namespace spawntest;

// The first line of a box score: the teams, the seed, the innings and the park.
std::string gameline(const std::string &out) {
    const size_t at = out.find("Game 1: ");
    return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// The processor time a process has used so far (user and system), in clock ticks.
long cputicks(pid_t pid) {
    const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream fields(stat.substr(paren + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; i++) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return utime + stime;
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
    void play(const std::vector<std::string> &env, int ticks, const std::string &guestinstall = "",
              const std::vector<std::string> &hostextra = {},
              const std::vector<std::string> &guestextra = {}) {
        port = qvtest::heldport();
        for (const char *f :
             {"/host.trace", "/guest.trace", "/host-events.txt", "/guest-events.txt"})
            unlink((dir + f).c_str());
        const std::string p = std::to_string(port), t = std::to_string(ticks);
        std::vector<std::string> h = {"--link",
                                      "tcp-host",
                                      p,
                                      "--team",
                                      "CPH",
                                      "--innings",
                                      "3",
                                      "--seed",
                                      "11",
                                      "--rate",
                                      "1000",
                                      "--ticks",
                                      t,
                                      "--give-up",
                                      "240",
                                      "--trace",
                                      dir + "/host.trace",
                                      "--log",
                                      dir};
        h.insert(h.end(), hostextra.begin(), hostextra.end());
        host = start(h, dir + "/host.out", env);
        usleep(300000);
        std::vector<std::string> g = {"--link",    "tcp-join",
                                      "127.0.0.1", p,
                                      "--team",    "VMB",
                                      "--rate",    "1000",
                                      "--ticks",   t,
                                      "--give-up", "240",
                                      "--trace",   dir + "/guest.trace",
                                      "--log",     dir};
        g.insert(g.end(), guestextra.begin(), guestextra.end());
        guest = start(g, dir + "/guest.out", env, guestinstall);
    }
    // Waits (bounded) until the joiner's game runs: its trace has a line.
    bool playing() {
        for (int i = 0; i < 24000; i++) { // 240 s at most, for a machine under heavy load
            if (slurp(dir + "/guest.trace").find('\n') != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    // What both machines printed, for a failure that has them not playing.
    std::string said() const {
        std::string text;
        for (const char *f : {"/host.out", "/host.out.err", "/guest.out", "/guest.out.err"})
            text += std::string("--- ") + (f + 1) + "\n" + slurp(dir + f);
        return text;
    }
    std::string dir;
    int port = 0;
    Process host, guest;
};

TEST_F(LinkGame, BothMachinesPlayTheSameGame) {
    // Recorded words for the host's side; the joiner's side from a seed.
    std::ofstream(dir + "/host.script") << "# frame word0 word1\n0 0 0\n40 0x200 0\n44 0x204 0\n"
                                           "48 0 0\n90 0x20 0\n93 0 0\n";
    struct Case {
        const char *what;
        std::vector<std::string> env;
        bool scripted;
    };
    const Case cases[] = {
        {"clean", {}, false},
        {"split writes and held bytes", {"QV_SOCKFAULTS=5,3,4,2"}, false},
        {"scripted sides, split writes and held bytes", {"QV_SOCKFAULTS=5,3,4,2"}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> &env = c.env;
        play(env, 600, "",
             c.scripted ? std::vector<std::string>{"--script", dir + "/host.script"}
                        : std::vector<std::string>{},
             c.scripted ? std::vector<std::string>{"--script", "7"} : std::vector<std::string>{});
        EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace"), g = slurp(dir + "/guest.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, g);
        EXPECT_EQ(slurp(dir + "/host-events.txt"), slurp(dir + "/guest-events.txt"));
        const std::string box = slurp(dir + "/host.out");
        EXPECT_NE(box.find("CPH"), std::string::npos);
        // The joiner plays from the host's seed words and names the host's seed.
        const std::string guestbox = slurp(dir + "/guest.out");
        EXPECT_EQ(boxscore(box), boxscore(guestbox));
        EXPECT_NE(gameline(box).find(", seed 11,"), std::string::npos) << box;
        EXPECT_EQ(gameline(box), gameline(guestbox));
        // The game's end closes the link: neither machine takes that for a lost link.
        for (const std::string *out : {&box, &guestbox})
            EXPECT_EQ(out->find("was lost"), std::string::npos) << *out;
    }
}

// The home starter's name from a box score: the first line under "CPH pitching".
std::string homestarter(const std::string &box) {
    const size_t at = box.find("CPH pitching");
    if (at == std::string::npos) return "";
    const size_t from = box.find('\n', at) + 1, to = box.find('\n', from);
    std::string line = box.substr(from, to - from);
    const size_t digit = line.find_first_of("0123456789");
    line = line.substr(0, digit == std::string::npos ? line.size() : digit);
    const size_t first = line.find_first_not_of(' '), last = line.find_last_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

// A copy of the install tree whose player file gives the named pitcher another value of
// one rating (a 7-bit one of the pitcher record): the rest of the tree is linked, and
// install.dat points the data folder at the copy's. False when he is not in the file.
bool installwithrating(const std::string &copy, const std::string &pitcher) {
    const std::string from = install();
    if (std::system(
            ("mkdir -p " + copy + "/data && for f in " + from + "/*; do case $(basename $f) in " +
             "data|install.dat) ;; *) ln -s $f " + copy + "/ ;; esac; done && for f in " + from +
             "/data/*; do [ $(basename $f) = zplayers.att ] || ln -s $f " + copy + "/data/; done")
                .c_str()) != 0)
        return false;
    std::string paths = slurp(from + "/install.dat");
    const std::string datapath = "DATAPATH: " + from + "/data";
    const size_t at = paths.find(datapath);
    if (at == std::string::npos) return false;
    paths.replace(at, datapath.size(), "DATAPATH: " + copy + "/data");
    std::ofstream(copy + "/install.dat", std::ios::binary) << paths;

    std::string players = slurp(from + "/data/zplayers.att");
    if (players.size() < 4 + PLAYERDB_LONGRECORD) return false;
    int32_t pitchers = 0;
    std::memcpy(&pitchers, players.data(), 4);
    bool changed = false;
    for (int id = 0; id < pitchers && !changed; id++) {
        const size_t offset = 4 + size_t(id) * PLAYERDB_LONGRECORD;
        if (offset + PLAYERDB_LONGRECORD > players.size()) break;
        PLAYERDB_FileRecord r;
        std::memcpy(&r, players.data() + offset, sizeof r);
        const std::string name = std::string(r.firstName, strnlen(r.firstName, 16)) + " " +
                                 std::string(r.lastName, strnlen(r.lastName, 16));
        if (name != pitcher) continue;
        constexpr int RATING = 111; // a 7-bit rating of the packed pitcher record
        const int value = PLAYERDB_GetFileAttribute(&r, RATING, 0);
        PLAYERDB_SetFileAttribute(&r, RATING, 0, uint32_t(value ^ 1));
        std::memcpy(players.data() + offset, &r, sizeof r);
        changed = true;
    }
    std::ofstream(copy + "/data/zplayers.att", std::ios::binary) << players;
    return changed;
}

TEST_F(LinkGame, AJoinerWithAnotherRatingEndsBothGamesWithTheDesyncMessage) {
    // The home starter, from a short game of the same seed.
    play({}, 200);
    ASSERT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
    ASSERT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
    const std::string starter = homestarter(slurp(dir + "/host.out"));
    ASSERT_FALSE(starter.empty()) << slurp(dir + "/host.out");
    ASSERT_TRUE(installwithrating(dir + "/other", starter)) << starter;

    // A whole game asked for: both machines stop with the message instead, long before the
    // first half inning is over, and neither prints a box score.
    play({}, 200000, dir + "/other");
    EXPECT_EQ(reap(host, 300), 4) << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(guest, 300), 4) << slurp(dir + "/guest.out.err");
    for (const char *side : {"/host", "/guest"}) {
        SCOPED_TRACE(side);
        const std::string out = slurp(dir + side + ".out");
        int tick = -1, ran = -1;
        const size_t at = out.find("The two machines disagree at tick ");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at,
                              "The two machines disagree at tick %d; the game was ended after %d",
                              &tick, &ran),
                  2);
        std::printf("%s: %s\n", side, out.substr(at, out.find('\n', out.find('\n', at) + 1) - at).c_str());
        EXPECT_EQ(tick, 0); // their data sets differ: found before the first pitch
        EXPECT_LT(ran, 1000);
        EXPECT_NE(out.find("their data sets differ"), std::string::npos) << out;
        EXPECT_EQ(out.find("Final after"), std::string::npos) << out;
        EXPECT_EQ(slurp(dir + side + ".trace").find(" inning 2 "), std::string::npos);
    }
}

TEST_F(LinkGame, AHostLosesItsJoinerOrNeverGetsOne) {
    // The joiner killed mid-game: the host ends with the link lost.
    play({}, 200000);
    ASSERT_TRUE(playing()) << said();
    kill(guest.pid, SIGKILL);
    reap(guest, 5);
    EXPECT_EQ(reap(host, 120), 3);
    EXPECT_NE(slurp(dir + "/host.out").find("link to the other machine was lost"),
              std::string::npos);

    // The joiner frozen: nothing comes, not even its keep-alive; the host gives the link up
    // after its allowance (a minute, whatever the timer's rate).
    play({}, 200000);
    ASSERT_TRUE(playing()) << said();
    kill(guest.pid, SIGSTOP);
    EXPECT_EQ(reap(host, 180), 3);
    kill(guest.pid, SIGKILL);
    reap(guest, 5);

    // Nobody joins: the host gives up.
    Process alone = start({"--link", "tcp-host", std::to_string(qvtest::heldport()), "--team",
                           "CPH", "--rate", "1000", "--give-up", "1"},
                          dir + "/alone.out");
    EXPECT_EQ(reap(alone, 60), 3);
}

// A machine whose peer has stopped waits for its frames asleep: over two seconds of
// waiting it uses next to no processor time (the loop used to spin on a yield, about 80%
// of a core).
TEST_F(LinkGame, AMachineWaitingForItsPeerIdles) {
    // The game's own timer rate: a faster one costs its beats whatever the loop does.
    play({}, 200000, "", {"--rate", "100"}, {"--rate", "100"});
    ASSERT_TRUE(playing()) << said();
    kill(guest.pid, SIGSTOP);
    usleep(500000); // the host runs out of the joiner's frames
    const long before = cputicks(host.pid);
    usleep(2000000);
    const long used = cputicks(host.pid) - before;
    const long hz = sysconf(_SC_CLK_TCK);
    std::printf("the waiting host used %ld ms of processor time in 2000 ms\n", used * 1000 / hz);
    EXPECT_GE(before, 0);
    EXPECT_LT(used * 1000 / hz, 200); // under a tenth of a core
    kill(guest.pid, SIGCONT);
}

// Strangers at a waiting host: garbage, a caller that says nothing, a hello of another
// version, a hello followed by nothing, and a caller that opens as this program does and
// then answers nothing, are each closed and logged, the host goes on waiting, and the real
// joiner that comes after them plays the game with it.
TEST_F(LinkGame, StrangersAtAWaitingHostLeaveItWaitingForTheRealJoiner) {
    port = qvtest::heldport();
    host = start({"--link", "tcp-host", std::to_string(port), "--team", "CPH", "--innings", "1",
                  "--seed", "11", "--rate", "1000", "--ticks", "600", "--give-up", "240",
                  "--trace", dir + "/host.trace"},
                 dir + "/host.out");
    const uint8_t lo[4] = {127, 0, 0, 1};
    uint8_t wrong[TCP_HELLOBYTES];
    NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION + 1, wrong);
    uint8_t hello[TCP_HELLOBYTES];
    NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
    const std::string greeting = std::string(reinterpret_cast<char *>(hello), sizeof hello);
    const std::string says[] = {"GET / HTTP/1.0\r\n\r\n", "",
                                std::string(reinterpret_cast<char *>(wrong), sizeof wrong),
                                greeting, greeting + std::string(2, '\0')};
    std::vector<int> strangers;
    for (const std::string &text : says) {
        int s = -1;
        // The host may still be starting: a refused call is made again (bounded).
        for (int i = 0; i < 2400 && s < 0; i++) {
            s = plat_sockstream();
            if (plat_sockconnect(s, lo, uint16_t(port)) != 0) {
                plat_sockclose(s);
                s = -1;
                usleep(100000);
            }
        }
        ASSERT_GE(s, 0) << "the host never listened";
        if (!text.empty()) plat_socksend(s, text.data(), int(text.size()));
        strangers.push_back(s);
    }
    // Each is closed by the host (the silent ones after their hello time, the last once it
    // has been silent for the host's allowance).
    for (int s : strangers) {
        // Read to the end: the one the host took hears the host's messages first.
        int got = 1;
        char bytes[512];
        for (int i = 0; i < 1000 && got > 0; i++) {
            PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
            if (plat_sockpoll(&p, 1, 60000) != 1) break;
            got = plat_sockrecv(s, bytes, int(sizeof bytes), 0);
        }
        EXPECT_EQ(got, 0);
        plat_sockclose(s);
    }
    guest = start({"--link", "tcp-join", "127.0.0.1", std::to_string(port), "--team", "VMB",
                   "--rate", "1000", "--ticks", "600", "--give-up", "240", "--trace",
                   dir + "/guest.trace"},
                  dir + "/guest.out");
    EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out.err");
    const std::string h = slurp(dir + "/host.trace");
    EXPECT_GT(h.size(), 100u);
    EXPECT_EQ(h, slurp(dir + "/guest.trace"));
    const std::string out = slurp(dir + "/host.out");
    const std::string version = "link version " + std::to_string(TCP_LINKVERSION + 1);
    for (const char *why : {"bytes that are no hello", "no hello within", version.c_str(),
                            "silent after its hello",
                            "the caller did not finish the set-up; waiting for another"})
        EXPECT_NE(out.find(why), std::string::npos) << why << "\n" << out;
}

// A joiner whose give-up time comes while it calls again at a host whose line has no room for
// it gives up then, however its calling stands: waiting in the line for the host's first
// message (the host keeps it with a keep-alive a second), or turned away at each call (a
// keep-alive and the close). The host here is the test's own socket, which never takes it.
TEST_F(LinkGame, AJoinerGivesUpWhileItCallsAgain) {
    const struct {
        const char *what;
        bool placed; // the call waits in the line; else each call is turned away
    } cases[] = {{"waiting in the line", true}, {"turned away at each call", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        port = qvtest::heldport();
        const int listener = plat_sockstream();
        const uint8_t any[4] = {0, 0, 0, 0};
        ASSERT_EQ(plat_sockreuse(listener), 0);
        ASSERT_EQ(plat_sockbind(listener, any, uint16_t(port)), 0);
        ASSERT_EQ(plat_socklisten(listener, 5), 0);
        std::atomic<int> on{1}, calls{0};
        std::thread door([&] {
            std::vector<int> waiting;
            while (on.load()) {
                PLATSOCKPOLL p = {listener, PLATSOCK_READ, 0};
                if (plat_sockpoll(&p, 1, 200) == 1) {
                    uint8_t ip[4];
                    uint16_t from = 0;
                    const int s = plat_sockaccept(listener, ip, &from);
                    if (s >= 0) {
                        calls.fetch_add(1);
                        plat_socksend(s, "\0\0", 2);
                        if (c.placed)
                            waiting.push_back(s);
                        else
                            plat_sockclose(s);
                    }
                }
                for (int s : waiting) plat_socksend(s, "\0\0", 2);
            }
            for (int s : waiting) plat_sockclose(s);
        });
        guest = start({"--link", "tcp-join", "127.0.0.1", std::to_string(port), "--team", "VMB",
                       "--rate", "1000", "--give-up", "3"},
                      dir + "/guest.out");
        // Its calls meanwhile are the host's line's business; it gives up in a few seconds
        // (the wait in the line alone would be minutes).
        const int status = reap(guest, 40);
        on.store(0);
        door.join();
        plat_sockclose(listener);
        const std::string err = slurp(dir + "/guest.out.err");
        EXPECT_EQ(status, 3) << err;
        EXPECT_NE(err.find("(given up)"), std::string::npos) << err;
        EXPECT_EQ(err.find("stayed full"), std::string::npos) << err;
        EXPECT_GE(calls.load(), 1);
    }
}

// The joiner's calls go through a relay on loopback that flips one byte of the joiner's
// 300th packet of controller frames, well into the game (an input word's byte): the host
// finds the damaged message as it takes it, and both machines end their games within
// seconds (not at the link's minute of silence), each naming it.
TEST_F(LinkGame, AByteTheLineFlipsEndsBothGamesAtOnceNamingIt) {
    port = qvtest::heldport();
    const uint8_t lo[4] = {127, 0, 0, 1};
    const int listener = plat_sockstream();
    uint16_t relayport = 0;
    ASSERT_EQ(plat_sockbind(listener, lo, 0), 0);
    ASSERT_EQ(plat_socklisten(listener, 1), 0);
    ASSERT_EQ(plat_sockname(listener, nullptr, &relayport), 0);
    host = start({"--link", "tcp-host", std::to_string(port), "--team", "CPH", "--innings", "9",
                  "--seed", "11", "--rate", "1000", "--ticks", "200000", "--give-up", "240"},
                 dir + "/host.out");
    usleep(300000);
    guest = start({"--link", "tcp-join", "127.0.0.1", std::to_string(relayport), "--team", "VMB",
                   "--rate", "1000", "--ticks", "200000", "--give-up", "240"},
                  dir + "/guest.out");
    // The relay: the joiner's bytes are read as the stream's messages (after its hello: a
    // 16-bit length and the packet), the host's passed on as they come.
    std::atomic<int64_t> flippedAt{0};
    std::thread relay([&] {
        PLATSOCKPOLL wait = {listener, PLATSOCK_READ, 0};
        if (plat_sockpoll(&wait, 1, 240000) != 1) return;
        const int joiner = plat_sockaccept(listener, nullptr, nullptr);
        int tohost = -1;
        for (int i = 0; i < 2400 && tohost < 0; i++) {
            tohost = plat_sockstream();
            if (plat_sockconnect(tohost, lo, uint16_t(port)) != 0) {
                plat_sockclose(tohost);
                tohost = -1;
                usleep(100000);
            }
        }
        if (joiner < 0 || tohost < 0) return;
        std::string pending; // the joiner's bytes not yet passed on
        size_t hello = TCP_HELLOBYTES, frames = 0;
        const auto sendall = [](int s, const char *p, size_t n) {
            while (n > 0) {
                const int sent = plat_socksend(s, p, int(n));
                if (sent <= 0) return false;
                p += sent;
                n -= size_t(sent);
            }
            return true;
        };
        for (int rounds = 0; rounds < 1000000; rounds++) {
            PLATSOCKPOLL p[2] = {{joiner, PLATSOCK_READ, 0}, {tohost, PLATSOCK_READ, 0}};
            if (plat_sockpoll(p, 2, 60000) <= 0) return;
            char bytes[4096];
            if (p[1].revents) {
                const int n = plat_sockrecv(tohost, bytes, int(sizeof bytes), 0);
                if (n <= 0 || !sendall(joiner, bytes, size_t(n))) break;
            }
            if (p[0].revents) {
                const int n = plat_sockrecv(joiner, bytes, int(sizeof bytes), 0);
                if (n <= 0) break;
                pending.append(bytes, size_t(n));
                size_t at = 0;
                if (hello > 0) {
                    at = std::min(hello, pending.size());
                    hello -= at;
                }
                while (hello == 0 && pending.size() - at >= 2) {
                    const size_t length = size_t(uint8_t(pending[at])) << 8 | uint8_t(pending[at + 1]);
                    if (pending.size() - at < 2 + length) break;
                    if (length >= 2 && pending[at + 2] == 2 && ++frames == 300) {
                        pending[at + 2 + 6] ^= 0x5A; // the first frame's first input word
                        flippedAt.store(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
                    }
                    at += 2 + length;
                }
                if (!sendall(tohost, pending.data(), at)) break;
                pending.erase(0, at);
            }
        }
        plat_sockclose(joiner);
        plat_sockclose(tohost);
    });
    const int hostStatus = reap(host, 300), guestStatus = reap(guest, 300);
    const int64_t ended = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::steady_clock::now().time_since_epoch())
                              .count();
    relay.join();
    plat_sockclose(listener);
    const std::string h = slurp(dir + "/host.out") + slurp(dir + "/host.out.err"),
                      g = slurp(dir + "/guest.out") + slurp(dir + "/guest.out.err");
    ASSERT_GT(flippedAt.load(), 0) << said();
    EXPECT_EQ(hostStatus, 3) << h;
    EXPECT_EQ(guestStatus, 3) << g;
    // Well inside the minute a silent link is given; a bound on a failure only.
    EXPECT_LT(ended - flippedAt.load(), 30000);
    EXPECT_NE(h.find("A message from the other computer arrived damaged."), std::string::npos) << h;
    EXPECT_NE(g.find("A message to the other computer arrived damaged."), std::string::npos) << g;
}

// A script that cannot be played is a usage error, found before any link is opened.
// One machine stopped by its tick limit before the final has given the game up: it does not
// wait for the other machine, which plays no tick beyond it, learns so at once and ends too,
// saying that the game was given up (status 5). Both are gone well within the minute that
// a machine at its final waits for the other.
TEST_F(LinkGame, OneMachineStoppedByItsTickLimitEndsBothGamesAtOnce) {
    for (const bool hoststops : {true, false}) {
        SCOPED_TRACE(hoststops ? "the host stops" : "the joiner stops");
        const std::vector<std::string> stop = {"--ticks", "1500"};
        play({}, 200000, "", hoststops ? stop : std::vector<std::string>{},
             hoststops ? std::vector<std::string>{} : stop);
        Process &stopper = hoststops ? host : guest, &other = hoststops ? guest : host;
        const std::string side = hoststops ? "/host" : "/guest",
                          otherside = hoststops ? "/guest" : "/host";
        // The stopping machine reaches its limit (a machine under heavy load: 240 s at most).
        bool reached = false;
        for (int i = 0; i < 24000 && !reached; i++) {
            reached = slurp(dir + side + ".trace").find("tick 1500 ") != std::string::npos;
            if (!reached) usleep(10000);
        }
        ASSERT_TRUE(reached) << said();
        const auto at = std::chrono::steady_clock::now();
        EXPECT_EQ(reap(stopper, 120), 0) << said();
        EXPECT_EQ(reap(other, 120), 5) << said();
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - at).count();
        EXPECT_LT(took, 30.0) << said();
        const std::string stopped = slurp(dir + side + ".out"),
                          ended = slurp(dir + otherside + ".out");
        EXPECT_NE(stopped.find("Unfinished: stopped after 1500 "), std::string::npos) << stopped;
        EXPECT_EQ(stopped.find("waiting for the other machine"), std::string::npos) << stopped;
        EXPECT_NE(ended.find("The other machine gave the game up after "), std::string::npos)
            << ended;
        EXPECT_EQ(ended.find("was lost"), std::string::npos) << ended;
        // The other machine played no frame the stopped one never played.
        EXPECT_EQ(slurp(dir + otherside + ".trace").find("tick 1600 "), std::string::npos);
    }
}

// An events file of --log that something other than a file stands in for (a pipe, which
// would hold the write until something reads it; a folder) fails that machine's run with its
// message and status 1 once its game is over; the game itself plays out on both machines.
TEST_F(LinkGame, AnEventsFileThatCannotBeWrittenFailsTheRunNotTheGame) {
    for (const char *folder : {"/hostlog", "/guestlog"})
        ASSERT_EQ(mkdir((dir + folder).c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((dir + "/hostlog/host-events.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/guestlog/guest-events.txt").c_str(), 0700), 0);
    play({}, 300, "", {"--log", dir + "/hostlog"}, {"--log", dir + "/guestlog"});
    EXPECT_EQ(reap(host, 300), 1) << said();
    EXPECT_EQ(reap(guest, 300), 1) << said();
    EXPECT_NE(slurp(dir + "/host.out.err")
                  .find("qvgame: " + dir + "/hostlog/host-events.txt is a pipe, not a file"),
              std::string::npos)
        << said();
    EXPECT_NE(slurp(dir + "/guest.out.err")
                  .find("qvgame: " + dir + "/guestlog/guest-events.txt is a folder, not a file"),
              std::string::npos)
        << said();
    for (const char *out : {"/host.out", "/guest.out"})
        EXPECT_NE(slurp(dir + out).find("Unfinished: stopped after 300 "), std::string::npos)
            << said();
}

TEST_F(LinkGame, ABadScriptIsRefusedBeforeTheLink) {
    struct Case {
        const char *what, *text, *message;
    };
    const Case cases[] = {
        {"missing", nullptr, "cannot be read"},
        {"a word too wide", "0 0x10000 0\n", "FRAME WORD0 WORD1"},
        {"frames out of order", "5 1 0\n4 2 0\n", "ascending"},
        {"a field missing", "5 1\n", "FRAME WORD0 WORD1"},
        {"nothing but comments", "# nothing\n\n", "no frames"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir + "/bad.script";
        unlink(file.c_str());
        if (c.text) std::ofstream(file) << c.text;
        Process p = start({"--link", "tcp-host", std::to_string(qvtest::heldport()), "--team",
                           "CPH", "--script", file, "--give-up", "30"},
                          dir + "/bad.out");
        EXPECT_EQ(reap(p, 60), 2);
        EXPECT_NE(slurp(dir + "/bad.out.err").find(c.message), std::string::npos)
            << slurp(dir + "/bad.out.err");
    }
}

} // namespace
