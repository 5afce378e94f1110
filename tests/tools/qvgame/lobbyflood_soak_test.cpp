// Floods of callers on our lobby server (qvlobby) while a real host waits in it: two qvgame
// processes, the host posting its game before the flood and the joiner calling after it,
// meet and play to the end whatever the flood is. Loopback addresses only: the flood comes
// from 127.0.0.2-17 (sixteen each, the lobby's whole room) or from the host's own address.
// And strangers of other kinds: one who chooses every listed game, 200 games listed before
// the real one (met by name, and on the lobby screen's pages), and a flood that returns
// under new records while a slow joiner reads the list.
#include <gtest/gtest.h>

#include "spawnfixture.h"
#include "userinstall.h"

#include "platmsclient.h"
#include "platsock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace spawntest;

std::vector<uint8_t> message(uint8_t kind, const std::vector<uint8_t> &body = {}) {
    std::vector<uint8_t> m = {uint8_t((body.size() + 1) >> 8), uint8_t(body.size() + 1), kind};
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// A game record of type 4 with a name and a port.
std::vector<uint8_t> record(const std::string &name, int port) {
    std::vector<uint8_t> r(MSPROTO_RECORD, 0);
    std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 31));
    r[40] = 4;
    r[48] = 2;
    r[52] = uint8_t(port >> 8);
    r[53] = uint8_t(port);
    return r;
}

std::vector<uint8_t> initmessage(const std::vector<uint8_t> &rec) {
    std::vector<uint8_t> b(8 + MSPROTO_RECORD + 4 * 56, 0);
    b[3] = MSPROTO_RECORD;
    std::memcpy(b.data() + 8, rec.data(), MSPROTO_RECORD);
    b[64 + 3] = 10;
    b[64 + 4 * 31 + 3] = 1;
    return message(MSPROTO_INIT, b);
}

enum Kind { BARE, HELLO, PLAYERS, HOSTS };

struct Flood {
    const char *what;
    Kind kind;
    bool lively; // a renewal (hosts) or a request (players) every 2 s; a closed one calls again
    bool own;    // 16 from the host's own address, else 16 from each of 127.0.0.2-17
    bool before = false;   // the flood is there before the host
    bool changing = false; // a caller that calls again logs in under a record it never used
};

// The flood's connections, kept up by a thread of their own until stopped (or four minutes
// have passed, whichever is first).
struct Flooder {
    Flood flood;
    uint16_t port;
    std::atomic<bool> stop{false};
    std::atomic<int> opened{0};
    std::atomic<int> recalls{0};
    std::thread thread;
    struct Caller {
        int s = -1;
        uint8_t from[4];
        int n;
    };
    std::vector<Caller> callers;

    bool call(Caller &c) {
        c.s = plat_sockstream();
        const uint8_t lo[4] = {127, 0, 0, 1};
        if (c.s < 0 || plat_sockbind(c.s, c.from, 0) != 0 || plat_sockconnect(c.s, lo, port) != 0) {
            if (c.s >= 0) plat_sockclose(c.s);
            c.s = -1;
            return false;
        }
        std::vector<uint8_t> says;
        auto add = [&](const std::vector<uint8_t> &m) {
            says.insert(says.end(), m.begin(), m.end());
        };
        if (flood.kind != BARE) add(message(MSPROTO_HELLO, {'f'}));
        if (flood.kind == PLAYERS || flood.kind == HOSTS) {
            const std::string again = flood.changing ? "." + std::to_string(recalls.load()) : "";
            add(initmessage(record("flood" + std::to_string(c.n) + again, 6000 + c.n)));
            add(message(flood.kind == HOSTS ? MSPROTO_LOGINHOST : MSPROTO_LOGINPLAYER));
        }
        if (!says.empty()) plat_socksend(c.s, says.data(), int(says.size()));
        return true;
    }
    // Reads what came; false when the lobby closed the connection.
    static bool drain(int s) {
        for (;;) {
            PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
            if (plat_sockpoll(&p, 1, 0) <= 0) return true;
            char buffer[4096];
            const int n = plat_sockrecv(s, buffer, int(sizeof buffer), 0);
            if (n == 0) return false;
            if (n < 0) return plat_sockerror() == PLATSOCK_WOULDBLOCK;
        }
    }
    void run() {
        const int first = flood.own ? 1 : 2, last = flood.own ? 1 : 17;
        for (int a = first; a <= last; a++)
            for (int k = 0; k < 16; k++) {
                Caller c;
                c.from[0] = 127, c.from[1] = 0, c.from[2] = 0, c.from[3] = uint8_t(a);
                c.n = int(callers.size());
                opened += call(c);
                callers.push_back(c);
            }
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        auto due = std::chrono::steady_clock::now();
        while (!stop && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (Caller &c : callers)
                if (c.s >= 0 && !drain(c.s)) {
                    plat_sockclose(c.s);
                    c.s = -1;
                }
            if (!flood.lively || std::chrono::steady_clock::now() < due) continue;
            due = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            for (Caller &c : callers) {
                if (c.s < 0) {
                    recalls += call(c);
                    continue;
                }
                const auto m =
                    flood.kind == HOSTS
                        ? message(MSPROTO_UPDATE, record("flood" + std::to_string(c.n), 6000 + c.n))
                        : message(MSPROTO_REQUEST);
                plat_socksend(c.s, m.data(), int(m.size()));
            }
        }
        for (Caller &c : callers)
            if (c.s >= 0) plat_sockclose(c.s);
    }
    void start() {
        thread = std::thread([this] { run(); });
    }
    void finish() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

class LobbyFlood : public ::testing::TestWithParam<Flood> {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvfloodXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        for (Process *p : {&host, &guest, &lobby})
            if (p->pid > 0 && kill(p->pid, 0) == 0) {
                kill(p->pid, SIGKILL);
                waitpid(p->pid, nullptr, 0);
            }
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // Waits (bounded) until the lobby's log holds text.
    bool logged(const std::string &text, int seconds) {
        for (int i = 0; i < qvtest::wallbudget(seconds) * 100; i++) {
            if (slurp(dir + "/lobby.out").find(text) != std::string::npos) return true;
            usleep(10000);
        }
        return false;
    }
    std::string dir;
    Process host, guest, lobby;
};

TEST_P(LobbyFlood, AWaitingHostAndAJoinerAfterTheFloodPlayToTheEnd) {
    const Flood flood = GetParam();
    lobby.pid = spawn("qvlobby", {"--port", "0"}, dir + "/lobby.out", {}, dir);
    ASSERT_TRUE(logged("listening on port", 30));
    const std::string text = slurp(dir + "/lobby.out");
    const uint16_t port = uint16_t(std::atoi(text.c_str() + text.find("port ") + 5));
    ASSERT_GT(port, 0);
    const std::vector<std::string> env = {"QV_LOBBY=127.0.0.1:" + std::to_string(port),
                                          "XDG_CONFIG_HOME=" + dir};
    const std::string name = "Waits" + std::to_string(getpid());
    const std::vector<std::string> common = {"--rate", "1000",      "--ticks",
                                             "300",    "--give-up", "120"};
    std::vector<std::string> h = {
        "--link",    "ms-host", name,     "--type", "4",       "--team",           "CPH",
        "--innings", "1",       "--seed", "5",      "--trace", dir + "/host.trace"};
    h.insert(h.end(), common.begin(), common.end());
    Flooder flooder;
    flooder.flood = flood;
    flooder.port = port;
    auto flooding = [&] {
        flooder.start();
        for (int i = 0; i < qvtest::wallbudget(60) * 100 && flooder.opened < (flood.own ? 16 : 256);
             i++)
            usleep(10000);
    };
    if (flood.before) {
        flooding();
        ASSERT_EQ(flooder.opened.load(), flood.own ? 16 : 256);
        usleep(3000000); // the flood's first renewals
    }
    host = start(h, dir + "/host.out", env);
    ASSERT_TRUE(logged(" hosts \"" + name + "\"", 60)) << slurp(dir + "/host.out.err");
    if (!flood.before) flooding();
    ASSERT_EQ(flooder.opened.load(), flood.own ? 16 : 256);
    // A lively flood is given a few rounds of its renewals before the joiner calls.
    if (flood.lively) usleep(5000000);

    std::vector<std::string> g = {
        "--link", "ms-join", name, "--type", "4", "--team", "VMB", "--trace", dir + "/guest.trace"};
    g.insert(g.end(), common.begin(), common.end());
    guest = start(g, dir + "/guest.out", env);
    const int guestexit = reap(guest, 200), hostexit = reap(host, 200);
    flooder.finish();
    const std::string log = slurp(dir + "/lobby.out");
    EXPECT_EQ(hostexit, 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(guestexit, 0) << slurp(dir + "/guest.out.err");
    EXPECT_GT(slurp(dir + "/host.trace").size(), 100u);
    EXPECT_EQ(slurp(dir + "/host.trace"), slurp(dir + "/guest.trace"));
    EXPECT_NE(log.find("selects the game of"), std::string::npos);
    // The real host's client, as the lobby names it, was never closed.
    const size_t hosts = log.find(" (127.0.0.1) hosts \"" + name + "\"");
    ASSERT_NE(hosts, std::string::npos);
    const std::string client =
        log.substr(log.rfind("client ", hosts), hosts - log.rfind("client ", hosts));
    EXPECT_EQ(log.find(client + " (127.0.0.1), a host, closed"), std::string::npos) << log;
    if (flood.lively) {
        EXPECT_GT(flooder.recalls.load(), 0) << "the flood never called again";
    }
}

const Flood floods[] = {
    {"BareConnections", BARE, false, false},
    {"HelloOnly", HELLO, false, false},
    {"SilentPlayers", PLAYERS, false, false},
    {"SilentHosts", HOSTS, false, false},
    {"PlayersRequestingEvery2s", PLAYERS, true, false},
    {"HostsRenewingEvery2s", HOSTS, true, false},
    {"BareConnectionsFromTheHostsAddress", BARE, false, true},
    {"PlayersRequestingEvery2sFromTheHostsAddressBeforeIt", PLAYERS, true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Floods, LobbyFlood, ::testing::ValuesIn(floods),
                         [](const testing::TestParamInfo<Flood> &i) { return i.param.what; });

// A connection to the lobby from a loopback address, saying what it is given; -1 when it
// cannot connect.
int caller(const uint8_t from[4], uint16_t port, const std::vector<uint8_t> &says) {
    const int s = plat_sockstream();
    const uint8_t lo[4] = {127, 0, 0, 1};
    if (s < 0 || plat_sockbind(s, from, 0) != 0 || plat_sockconnect(s, lo, port) != 0) {
        if (s >= 0) plat_sockclose(s);
        return -1;
    }
    if (!says.empty()) plat_socksend(s, says.data(), int(says.size()));
    return s;
}

std::vector<uint8_t> logsin(const std::vector<uint8_t> &rec, uint8_t as) {
    std::vector<uint8_t> m = message(MSPROTO_HELLO, {'f'});
    const auto i = initmessage(rec), l = message(as);
    m.insert(m.end(), i.begin(), i.end());
    m.insert(m.end(), l.begin(), l.end());
    return m;
}

// 64 hosts from 127.0.0.2-17 list the real host's game name before it, each listing again
// when its game is selected: the lobby lists the name once; the real host is told that the
// name is taken, hosts under another, and the joiner finds it by that name: they play to
// the end.
TEST_F(LobbyFlood, ListingsOfTheRealHostsNameBeforeItLeaveItANameOfItsOwn) {
    lobby.pid = spawn("qvlobby", {"--port", "0"}, dir + "/lobby.out", {}, dir);
    ASSERT_TRUE(logged("listening on port", 30));
    const std::string text = slurp(dir + "/lobby.out");
    const uint16_t port = uint16_t(std::atoi(text.c_str() + text.find("port ") + 5));
    const std::vector<std::string> env = {"QV_LOBBY=127.0.0.1:" + std::to_string(port),
                                          "XDG_CONFIG_HOME=" + dir};
    const std::string name = "Real" + std::to_string(getpid());
    std::atomic<bool> stop{false};
    std::atomic<int> relisted{0};
    std::thread fakes([&] {
        std::vector<int> s;
        for (int a = 2; a <= 17; a++)
            for (int k = 0; k < 4; k++) {
                const uint8_t from[4] = {127, 0, 0, uint8_t(a)};
                s.push_back(
                    caller(from, port, logsin(record(name, 6100 + 4 * a + k), MSPROTO_LOGINHOST)));
            }
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(4);
        while (!stop && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            for (int c : s) {
                if (c < 0) continue;
                // A selection of its game: it lists again.
                PLATSOCKPOLL p = {c, PLATSOCK_READ, 0};
                if (plat_sockpoll(&p, 1, 0) <= 0) continue;
                uint8_t buffer[4096];
                const int n = plat_sockrecv(c, buffer, int(sizeof buffer), 0);
                for (int i = 0; i + 2 < n; i++)
                    if (buffer[i] == 0 && buffer[i + 1] == 1 + MSPROTO_ADDRESS + MSPROTO_RECORD &&
                        buffer[i + 2] == MSPROTO_JOINED) {
                        const auto again = message(MSPROTO_LOGINHOST);
                        plat_socksend(c, again.data(), int(again.size()));
                        relisted++;
                    }
            }
        }
        for (int c : s)
            if (c >= 0) plat_sockclose(c);
    });
    ASSERT_TRUE(logged(" hosts \"" + name + "\"", 60));
    for (int i = 0; i < qvtest::wallbudget(60) * 100; i++) {
        const std::string log = slurp(dir + "/lobby.out");
        size_t refused = 0;
        for (size_t at = log.find("may not list"); at != std::string::npos;
             at = log.find("may not list", at + 1))
            refused++;
        if (refused >= 63) break;
        usleep(10000);
    }
    const std::vector<std::string> common = {"--rate", "1000",      "--ticks",
                                             "300",    "--give-up", "120"};
    auto hostas = [&](const std::string &as, const std::string &out) {
        std::vector<std::string> h = {
            "--link",    "ms-host", as,       "--type", "4",       "--team",           "CPH",
            "--innings", "1",       "--seed", "5",      "--trace", dir + "/host.trace"};
        h.insert(h.end(), common.begin(), common.end());
        return start(h, out, env);
    };
    host = hostas(name, dir + "/taken.out");
    EXPECT_EQ(reap(host, 120), 3);
    EXPECT_NE(slurp(dir + "/taken.out.err").find("the lobby lists another game named"),
              std::string::npos)
        << slurp(dir + "/taken.out.err");
    const std::string own = name + " at home";
    host = hostas(own, dir + "/host.out");
    ASSERT_TRUE(logged(" hosts \"" + own + "\"", 60)) << slurp(dir + "/host.out.err");
    std::vector<std::string> g = {
        "--link", "ms-join", own, "--type", "4", "--team", "VMB", "--trace", dir + "/guest.trace"};
    g.insert(g.end(), common.begin(), common.end());
    guest = start(g, dir + "/guest.out", env);
    const int guestexit = reap(guest, 200), hostexit = reap(host, 200);
    stop = true;
    fakes.join();
    EXPECT_EQ(hostexit, 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(guestexit, 0) << slurp(dir + "/guest.out.err");
    EXPECT_GT(slurp(dir + "/host.trace").size(), 100u);
    EXPECT_EQ(slurp(dir + "/host.trace"), slurp(dir + "/guest.trace"));
    // The name was listed once throughout.
    const std::string log = slurp(dir + "/lobby.out");
    size_t listed = 0;
    for (size_t at = log.find(" hosts \"" + name + "\""); at != std::string::npos;
         at = log.find(" hosts \"" + name + "\"", at + 1))
        listed++;
    EXPECT_EQ(listed, 1u) << log;
}

// A flood that connects, logs in and closes as fast as it can for a minute, from
// 127.0.0.2-17: the lobby's log stays under 1 MiB (it writes at most 300 lines and a sum
// every five seconds), says what it did not write, and the lobby still answers.
TEST_F(LobbyFlood, AChurningFloodForAMinuteLeavesTheLogUnderItsBound) {
    lobby.pid = spawn("qvlobby", {"--port", "0"}, dir + "/lobby.out", {}, dir);
    ASSERT_TRUE(logged("listening on port", 30));
    const std::string text = slurp(dir + "/lobby.out");
    const uint16_t port = uint16_t(std::atoi(text.c_str() + text.find("port ") + 5));
    const std::vector<uint8_t> says = logsin(record("", 5000), MSPROTO_LOGINPLAYER);
    std::atomic<int64_t> cycles{0};
    std::vector<std::thread> churners;
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int t = 0; t < 4; t++)
        churners.emplace_back([&, t] {
            for (int n = 0; std::chrono::steady_clock::now() < end; n++) {
                const uint8_t from[4] = {127, 0, 0, uint8_t(2 + (4 * n + t) % 16)};
                const int s = caller(from, port, says);
                if (s < 0) continue;
                plat_sockclose(s);
                cycles++;
            }
        });
    for (std::thread &t : churners) t.join();
    // The lobby still answers a hello.
    const uint8_t home[4] = {127, 0, 0, 1};
    const int s = caller(home, port, message(MSPROTO_HELLO, {'k'}));
    ASSERT_GE(s, 0);
    bool answered = false;
    for (int i = 0; i < qvtest::wallbudget(30) * 100 && !answered; i++) {
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        answered = plat_sockpoll(&p, 1, 10) > 0;
    }
    plat_sockclose(s);
    EXPECT_TRUE(answered);
    usleep(6000000); // the last window's sum
    const std::string log = slurp(dir + "/lobby.out");
    std::printf("%lld cycles in a minute; the log holds %zu bytes\n",
                static_cast<long long>(cycles.load()), log.size());
    EXPECT_GT(cycles.load(), 0);
    EXPECT_LT(log.size(), 1u << 20);
    EXPECT_NE(log.find(" more lines not written: "), std::string::npos);
}

// Sends a message on a plain connection to the lobby and reads its answer (the message's
// bytes after its length); empty when none came within 30 s.
std::vector<uint8_t> ask(int s, const std::vector<uint8_t> &m) {
    plat_socksend(s, m.data(), int(m.size()));
    std::vector<uint8_t> in;
    for (int i = 0; i < qvtest::wallbudget(30) * 100; i++) {
        while (in.size() >= 2 && in.size() >= size_t(2 + (in[0] << 8 | in[1]))) {
            const size_t n = size_t(in[0] << 8 | in[1]);
            std::vector<uint8_t> one(in.begin() + 2, in.begin() + 2 + long(n));
            in.erase(in.begin(), in.begin() + 2 + long(n));
            if (!one.empty() && one[0] == MSPROTO_REPLY) return one;
        }
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        if (plat_sockpoll(&p, 1, 10) <= 0) continue;
        uint8_t buffer[4096];
        const int n = plat_sockrecv(s, buffer, int(sizeof buffer), 0);
        if (n <= 0) return {};
        in.insert(in.end(), buffer, buffer + n);
    }
    return {};
}

int32_t answer(const std::vector<uint8_t> &reply) {
    return reply.size() < 5 ? 0
                            : int32_t(uint32_t(reply[1]) << 24 | uint32_t(reply[2]) << 16 |
                                      uint32_t(reply[3]) << 8 | reply[4]);
}

// The lobby on a port of the system's choice: its port, 0 when it did not start.
uint16_t startlobby(Process &lobby, const std::string &dir) {
    lobby.pid = spawn("qvlobby", {"--port", "0"}, dir + "/lobby.out", {}, dir);
    for (int i = 0; i < qvtest::wallbudget(30) * 100; i++) {
        const std::string text = slurp(dir + "/lobby.out");
        const size_t at = text.find("port ");
        if (at != std::string::npos && text.find('\n', at) != std::string::npos)
            return uint16_t(std::atoi(text.c_str() + at + 5));
        usleep(10000);
    }
    return 0;
}

size_t count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// A stranger logs in as a player from 127.0.0.5 and chooses every listed game, the real
// host's among them: when nothing listens at the address it gave, or when something there
// takes the host's connection and then says nothing. No host ends: each lists its game
// again and waits on, and the real pair meets and plays to the end, the same game on both.
TEST_F(LobbyFlood, AStrangerWhoChoosesEveryGameEndsNoHost) {
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "its address takes the connection" : "nothing listens there");
        const std::string sub = dir + (answers ? "/takes" : "/nothing");
        ASSERT_EQ(mkdir(sub.c_str(), 0755), 0);
        Process lobbyhere;
        const uint16_t port = startlobby(lobbyhere, sub);
        ASSERT_GT(port, 0);
        lobby = lobbyhere;
        const std::vector<std::string> env = {"QV_LOBBY=127.0.0.1:" + std::to_string(port),
                                              "XDG_CONFIG_HOME=" + sub};
        const std::string name = "Chosen" + std::to_string(getpid());
        const std::vector<std::string> common = {"--rate", "1000",      "--ticks",
                                                 "300",    "--give-up", "200"};
        std::vector<std::string> h = {"--link", "ms-host", name,        "--type",  "4",
                                      "--team", "CPH",     "--innings", "1",       "--seed",
                                      "5",      "--trace", sub + "/host.trace"};
        h.insert(h.end(), common.begin(), common.end());
        host = start(h, sub + "/host.out", env);
        // Two more games from another address.
        std::vector<int> others;
        for (int k = 0; k < 2; k++) {
            const uint8_t from[4] = {127, 0, 0, 3};
            others.push_back(caller(from, port,
                                    logsin(record("other" + std::to_string(k), 6200 + k),
                                           MSPROTO_LOGINHOST)));
        }
        for (int i = 0; i < qvtest::wallbudget(60) * 100; i++) {
            const std::string log = slurp(sub + "/lobby.out");
            if (log.find(" hosts \"" + name + "\"") != std::string::npos &&
                count(log, " hosts \"other") == 2)
                break;
            usleep(10000);
        }
        ASSERT_NE(slurp(sub + "/lobby.out").find(" hosts \"" + name + "\""), std::string::npos)
            << slurp(sub + "/host.out.err");
        // The stranger's address: a port nothing listens at, or one that takes connections
        // (the system does, unaccepted) and never says a word.
        const uint8_t strange[4] = {127, 0, 0, 5};
        const int listener = plat_sockstream();
        ASSERT_GE(listener, 0);
        ASSERT_EQ(plat_sockbind(listener, strange, 0), 0);
        uint16_t at = 0;
        ASSERT_EQ(plat_sockname(listener, nullptr, &at), 0);
        if (answers) {
            ASSERT_EQ(plat_socklisten(listener, 4), 0);
        } else {
            plat_sockclose(listener);
        }
        const int stranger = caller(strange, port, {});
        ASSERT_GE(stranger, 0);
        ASSERT_EQ(answer(ask(stranger, message(MSPROTO_HELLO, {'s'}))), 1);
        ASSERT_EQ(answer(ask(stranger, initmessage(record("", at)))), 1);
        ASSERT_EQ(answer(ask(stranger, message(MSPROTO_LOGINPLAYER))), 1);
        std::vector<std::vector<uint8_t>> games;
        for (;;) {
            const std::vector<uint8_t> r = ask(stranger, message(MSPROTO_REQUEST));
            if (answer(r) != 1 || r.size() < 5 + MSPROTO_ADDRESS) break;
            games.emplace_back(r.begin() + 5, r.begin() + 5 + MSPROTO_ADDRESS);
        }
        ASSERT_EQ(games.size(), 3u);
        for (const auto &g : games) EXPECT_EQ(answer(ask(stranger, message(MSPROTO_SELECT, g))), 1);
        // The real host lists its game again.
        bool again = false;
        for (int i = 0; i < qvtest::wallbudget(90) * 100 && !again; i++) {
            again = count(slurp(sub + "/lobby.out"), " hosts \"" + name + "\"") >= 2;
            if (!again) usleep(10000);
        }
        EXPECT_TRUE(again) << slurp(sub + "/host.out") << slurp(sub + "/host.out.err");
        std::vector<std::string> g = {"--link", "ms-join", name,  "--type",  "4",
                                      "--team", "VMB",     "--trace", sub + "/guest.trace"};
        g.insert(g.end(), common.begin(), common.end());
        guest = start(g, sub + "/guest.out", env);
        const int guestexit = reap(guest, 200), hostexit = reap(host, 200);
        EXPECT_EQ(hostexit, 0) << slurp(sub + "/host.out.err");
        EXPECT_EQ(guestexit, 0) << slurp(sub + "/guest.out.err");
        EXPECT_GT(slurp(sub + "/host.trace").size(), 100u);
        EXPECT_EQ(slurp(sub + "/host.trace"), slurp(sub + "/guest.trace"));
        EXPECT_NE(slurp(sub + "/host.out").find("listed again"), std::string::npos)
            << slurp(sub + "/host.out");
        plat_sockclose(stranger);
        if (answers) plat_sockclose(listener);
        for (int o : others)
            if (o >= 0) plat_sockclose(o);
        kill(lobby.pid, SIGTERM);
        reap(lobby, 10);
    }
}

// 200 games from 50 addresses (127.0.0.2-51, four each) are listed before the real host's:
// its game is the 201st. The joiner who asks for it by name finds it, and they play.
TEST_F(LobbyFlood, TwoHundredGamesListedFirstLeaveTheRealOneReachableByName) {
    const uint16_t port = startlobby(lobby, dir);
    ASSERT_GT(port, 0);
    const std::vector<std::string> env = {"QV_LOBBY=127.0.0.1:" + std::to_string(port),
                                          "XDG_CONFIG_HOME=" + dir};
    std::vector<int> fakes;
    for (int a = 2; a <= 51; a++)
        for (int k = 0; k < 4; k++) {
            const uint8_t from[4] = {127, 0, 0, uint8_t(a)};
            fakes.push_back(caller(
                from, port,
                logsin(record("fake" + std::to_string(a) + "." + std::to_string(k), 7000 + k),
                       MSPROTO_LOGINHOST)));
        }
    // The games a player finds listed (asked of the lobby: its log writes a bounded number
    // of lines each few seconds).
    auto listed = [&] {
        const uint8_t from[4] = {127, 0, 0, 60};
        const int s = caller(from, port, {});
        int n = 0;
        if (answer(ask(s, message(MSPROTO_HELLO, {'c'}))) == 1 &&
            answer(ask(s, initmessage(record("", 5000)))) == 1 &&
            answer(ask(s, message(MSPROTO_LOGINPLAYER))) == 1)
            while (answer(ask(s, message(MSPROTO_REQUEST))) == 1) n++;
        if (s >= 0) plat_sockclose(s);
        return n;
    };
    for (int i = 0; i < qvtest::wallbudget(60) * 10 && listed() < 200; i++) usleep(100000);
    ASSERT_EQ(listed(), 200);
    const std::string name = "Last" + std::to_string(getpid());
    const std::vector<std::string> common = {"--rate", "1000",      "--ticks",
                                             "300",    "--give-up", "120"};
    std::vector<std::string> h = {"--link", "ms-host", name,        "--type", "4",
                                  "--team", "CPH",     "--innings", "1",      "--seed",
                                  "5",      "--trace", dir + "/host.trace"};
    h.insert(h.end(), common.begin(), common.end());
    host = start(h, dir + "/host.out", env);
    ASSERT_TRUE(logged(" hosts \"" + name + "\"", 60)) << slurp(dir + "/host.out.err");
    std::vector<std::string> g = {"--link", "ms-join", name,  "--type",  "4",
                                  "--team", "VMB",     "--trace", dir + "/guest.trace"};
    g.insert(g.end(), common.begin(), common.end());
    guest = start(g, dir + "/guest.out", env);
    const int guestexit = reap(guest, 200), hostexit = reap(host, 200);
    EXPECT_EQ(hostexit, 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(guestexit, 0) << slurp(dir + "/guest.out.err");
    EXPECT_GT(slurp(dir + "/host.trace").size(), 100u);
    EXPECT_EQ(slurp(dir + "/host.trace"), slurp(dir + "/guest.trace"));
    // On the lobby screen: the program's list shows the lobby's games 40 at a time, and Look
    // again five times brings another host's game, the 201st, which is chosen and met on the
    // set-up screen (the joiner then leaves it, and the host waits on).
    const std::string other = "Paged" + std::to_string(getpid());
    std::vector<std::string> h2 = {"--link", "ms-host", other,      "--type", "4",
                                   "--team", "CPH",     "--rate",   "1000",   "--give-up",
                                   "200"};
    host = start(h2, dir + "/paged.out", env);
    ASSERT_TRUE(logged(" hosts \"" + other + "\"", 60)) << slurp(dir + "/paged.out.err");
    const std::string menus = dir + "/menus";
    ASSERT_EQ(mkdir(menus.c_str(), 0755), 0);
    ASSERT_TRUE(qvtest::userinstall(install(), menus));
    std::string script = "wait screen 2\nclick VXNET\nwait screen 15\nclick SPORTNET\n"
                         "wait screen 22\nwait node GAMELIST 20000\nclick JOINPRO\nidle 100\n"
                         "expect text MOREGAMES Games 1 to 40 of 201.\\nLook again for more.\n";
    for (int page = 1; page <= 5; page++) script += "click POLLBUTTON\nidle 200\n";
    script += "expect text MOREGAMES Games 201 to 201 of 201.\\nLook again for more.\n"
              "click FORWARD\nwait screen 23 20000\nwait node FORWARD\nidle 100\nclick BACK\n"
              "wait node OVEXITPROMPT\nclick EXITCLOSE\nwait screen 15\nclick BACK\n"
              "wait screen 2\n";
    std::ofstream(menus + "/script.txt") << script;
    std::vector<std::string> menusenv = env;
    menusenv.push_back("QV_INSTANCE_TAG=lobbyflood-menus-" + std::to_string(getpid()));
    guest = start({"--menus", "--script", menus + "/script.txt", "--rate", "1000"},
                  menus + "/out.txt", menusenv, menus);
    EXPECT_EQ(reap(guest, 300), 0) << slurp(menus + "/out.txt") << slurp(menus + "/out.txt.err");
    const std::string log = slurp(dir + "/lobby.out");
    EXPECT_NE(log.find("selects the game of"), log.rfind("selects the game of")) << log;
    for (int f : fakes)
        if (f >= 0) plat_sockclose(f);
}

// A flood of 16 players from the joiner's own address (the host's too, on loopback), each
// logging in again under a record it never used whenever the lobby closes it. A joiner who
// reads the list for 20 s before he chooses keeps his place throughout (the lobby never
// closes him to make room), and the pair plays to the end.
TEST_F(LobbyFlood, AChangingFloodFromTheJoinersAddressLeavesASlowChooserHisPlace) {
    const uint16_t port = startlobby(lobby, dir);
    ASSERT_GT(port, 0);
    const std::vector<std::string> env = {"QV_LOBBY=127.0.0.1:" + std::to_string(port),
                                          "XDG_CONFIG_HOME=" + dir};
    const std::string name = "Slow" + std::to_string(getpid());
    const std::vector<std::string> common = {"--rate", "1000",      "--ticks",
                                             "300",    "--give-up", "240"};
    std::vector<std::string> h = {"--link", "ms-host", name,        "--type", "4",
                                  "--team", "CPH",     "--innings", "1",      "--seed",
                                  "5",      "--trace", dir + "/host.trace"};
    h.insert(h.end(), common.begin(), common.end());
    host = start(h, dir + "/host.out", env);
    ASSERT_TRUE(logged(" hosts \"" + name + "\"", 60)) << slurp(dir + "/host.out.err");
    Flooder flooder;
    flooder.flood = {"changing", PLAYERS, true, true, false, true};
    flooder.port = port;
    flooder.start();
    for (int i = 0; i < qvtest::wallbudget(60) * 100 && flooder.opened < 16; i++) usleep(10000);
    ASSERT_EQ(flooder.opened.load(), 16);
    usleep(5000000); // a few rounds of its returns
    std::vector<std::string> g = {"--link",   "ms-join", name, "--type",  "4", "--team",
                                  "VMB",      "--browse", "20", "--trace", dir + "/guest.trace"};
    g.insert(g.end(), common.begin(), common.end());
    guest = start(g, dir + "/guest.out", env);
    const int guestexit = reap(guest, 300), hostexit = reap(host, 300);
    flooder.finish();
    EXPECT_EQ(hostexit, 0) << slurp(dir + "/host.out.err");
    EXPECT_EQ(guestexit, 0) << slurp(dir + "/guest.out.err");
    EXPECT_GT(slurp(dir + "/host.trace").size(), 100u);
    EXPECT_EQ(slurp(dir + "/host.trace"), slurp(dir + "/guest.trace"));
    EXPECT_GT(flooder.recalls.load(), 0) << "the flood never called again";
    // The joiner's clients (greeted with the program's key, and not the host's) were never
    // closed as players to make room.
    const std::string log = slurp(dir + "/lobby.out");
    const size_t hosts = log.find(" (127.0.0.1) hosts \"" + name + "\"");
    ASSERT_NE(hosts, std::string::npos);
    const std::string hostclient =
        log.substr(log.rfind("client ", hosts), hosts - log.rfind("client ", hosts));
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const size_t says = line.find(" (127.0.0.1) says hello as \"Velmora");
        if (says == std::string::npos) continue;
        const std::string client = line.substr(line.find("client "), says - line.find("client "));
        if (client == hostclient) continue;
        EXPECT_EQ(log.find(client + " (127.0.0.1), a player, closed (its address"),
                  std::string::npos)
            << client << " was closed to make room:\n"
            << log;
    }
}

} // namespace
