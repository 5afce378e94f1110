// A qvgame direct host's line of callers against strangers who hang up, call again as soon as
// they are closed, or call again and again from the joiner's own address; and the real
// joiner, who plays the whole game with the host in the end (both exit 0, the same box
// score and trace). Each waits out the host's set-up allowance for a stranger or more, and
// plays a whole game: run through the soak label only.
#include "linkmenusfixture.h"

#include "heldport.h"
#include "platsock.h"
#include "tcpnet.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace linkmenus;

// A stranger's line: it calls from 127.0.0.`from` as this program does (its hello and a
// keep-alive), sends a keep-alive every half second and never answers the set-up. What the
// host sends it is read: whether it heard a keep-alive (a place in the line), a message (the
// host took it), or the close.
struct Line {
    int socket = -1;
    uint8_t from = 1;
    bool heard = false, spokenTo = false, closed = false;
    std::string input;
};

int callfrom(int port, uint8_t from) {
    const int s = plat_sockstream();
    const uint8_t lo[4] = {127, 0, 0, 1};
    const uint8_t own[4] = {127, 0, 0, from};
    uint8_t hello[TCP_HELLOBYTES + 2] = {};
    NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
    if (plat_sockbind(s, own, 0) != 0 || plat_sockconnect(s, lo, uint16_t(port)) != 0) {
        plat_sockclose(s);
        return -1;
    }
    plat_socksend(s, hello, int(sizeof hello));
    return s;
}

// Reads what came on a line without waiting.
void readline(Line &l) {
    for (int i = 0; i < 64 && !l.closed; i++) {
        PLATSOCKPOLL p = {l.socket, PLATSOCK_READ, 0};
        if (plat_sockpoll(&p, 1, 0) != 1) return;
        char bytes[512];
        const int n = plat_sockrecv(l.socket, bytes, int(sizeof bytes), 0);
        if (n <= 0) {
            l.closed = true;
            return;
        }
        l.input.append(bytes, size_t(n));
        while (l.input.size() >= 2) {
            const size_t m = size_t(uint8_t(l.input[0]) << 8 | uint8_t(l.input[1]));
            if (l.input.size() < 2 + m) break;
            l.heard = true;
            l.spokenTo = l.spokenTo || m > 0;
            l.input.erase(0, 2 + m);
        }
    }
}

// Strangers kept by a thread of the test: each line sends its keep-alives, and a stranger
// that calls again does so `again` milliseconds after its line closed, or every `every`
// milliseconds whatever became of its earlier calls. All end with the test (bounded by ten
// minutes).
class Strangers {
  public:
    explicit Strangers(int port) : port(port) {}
    ~Strangers() { stop(); }
    void stop() {
        on.store(0);
        if (thread.joinable()) thread.join();
        for (const Line &l : lines) plat_sockclose(l.socket);
        lines.clear();
    }
    // One call now; false when the port did not answer.
    bool call(uint8_t from) {
        std::lock_guard<std::mutex> hold(lock);
        return add(from);
    }
    void callAgainWhenClosed(int ms) { again.store(ms); }
    void callEvery(uint8_t from, int ms) {
        everyFrom.store(from);
        every.store(ms);
    }
    void run() {
        thread = std::thread([this] {
            auto last = std::chrono::steady_clock::now();
            const auto end = last + std::chrono::minutes(10);
            while (on.load() && std::chrono::steady_clock::now() < end) {
                std::lock_guard<std::mutex> hold(lock);
                const auto now = std::chrono::steady_clock::now();
                const bool keep = now - kept >= std::chrono::milliseconds(500);
                if (keep) kept = now;
                std::vector<uint8_t> recall;
                for (Line &l : lines) {
                    if (l.closed) continue;
                    readline(l);
                    if (l.closed) {
                        calls++;
                        if (again.load() >= 0) recall.push_back(l.from);
                        continue;
                    }
                    if (keep) plat_socksend(l.socket, "\0\0", 2);
                }
                if (!recall.empty() && again.load() > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(again.load()));
                for (uint8_t from : recall) add(from);
                if (every.load() > 0 && now - last >= std::chrono::milliseconds(every.load())) {
                    last = now;
                    add(uint8_t(everyFrom.load()));
                }
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                lock.lock();
            }
        });
    }
    // Until every line was heard out or closed (twenty seconds at most).
    bool heard() {
        for (int i = 0; i < 2000; i++) {
            bool all = true;
            {
                std::lock_guard<std::mutex> hold(lock);
                for (Line &l : lines) {
                    if (!thread.joinable()) readline(l);
                    all = all && (l.heard || l.closed);
                }
            }
            if (all) return true;
            usleep(10000);
        }
        return false;
    }
    int spokenTo() {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (Line &l : lines) {
            if (!thread.joinable()) readline(l);
            n += l.spokenTo;
        }
        return n;
    }
    // The sockets of the lines from that address, for a test to close.
    int socketOf(size_t call) {
        std::lock_guard<std::mutex> hold(lock);
        return call < lines.size() ? lines[call].socket : -1;
    }
    int closedCalls() {
        std::lock_guard<std::mutex> hold(lock);
        return calls;
    }

  private:
    bool add(uint8_t from) {
        Line l;
        l.from = from;
        l.socket = callfrom(port, from);
        if (l.socket < 0) return false;
        plat_socksend(l.socket, "\0\0", 2);
        lines.push_back(l);
        return true;
    }
    int port;
    std::mutex lock;
    std::vector<Line> lines;
    std::atomic<int> on{1}, again{-1}, every{0}, everyFrom{1};
    int calls = 0;
    std::chrono::steady_clock::time_point kept{};
    std::thread thread;
};

// True once a connection from 127.0.0.`from` to the loopback port is established (read from
// the kernel's table).
bool connectedFrom(int port, uint8_t from) {
    char local[16], remote[16];
    std::snprintf(local, sizeof local, "%02X00007F:", from);
    std::snprintf(remote, sizeof remote, ":%04X", port);
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, here, there, state;
        if (fields >> slot >> here >> there >> state && here.rfind(local, 0) == 0 &&
            there.size() > 5 && there.substr(there.size() - 5) == remote && state == "01")
            return true;
    }
    return false;
}

// Whether a process runs (it has not exited).
bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line)) return false;
    const size_t at = line.rfind(')');
    return at != std::string::npos && at + 2 < line.size() && line[at + 2] != 'Z';
}

template <typename F> bool waitUntil(F f, int seconds) {
    for (int i = 0; i < seconds * 100; i++) {
        if (f()) return true;
        usleep(10000);
    }
    return false;
}

// The number of times a text occurs in another.
int count(const std::string &in, const std::string &what) {
    int n = 0;
    for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) n++;
    return n;
}

class HostLine : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvlineXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        for (Process *p : {&host, &guest}) reap(p->pid, 0);
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // The host of a one-inning game of seed 7, at that rate, both machines stopping at that
    // game tick at the latest; true once it listens.
    bool startHost(int port, const std::string &rate, const std::string &ticks = "200000") {
        host = start({"--link", "tcp-host", std::to_string(port), "--team", "CPH", "--innings",
                      "1", "--seed", "7", "--rate", rate, "--ticks", ticks, "--give-up", "900",
                      "--trace", dir + "/host.trace"},
                     dir + "/host.out");
        return waitUntil([&] { return listening(port); }, 30);
    }
    void startGuest(int port, const std::string &rate, const std::string &ticks = "200000") {
        guest = start({"--link", "tcp-join", "127.0.0.1", std::to_string(port), "--team", "VMB",
                       "--rate", rate, "--ticks", ticks, "--give-up", "900", "--trace",
                       dir + "/guest.trace"},
                      dir + "/guest.out");
    }
    // The joiner plays (its trace has lines), or is gone.
    bool guestPlays() { return slurp(dir + "/guest.trace").size() > 0 || !alive(guest.pid); }
    // What the real pair got: both exit 0, with the same trace and the same game, played to
    // its end unless both were stopped at their tick limit.
    void bothPlayTheGame(bool whole = true) {
        const int hostStatus = reap(host, 900);
        EXPECT_EQ(hostStatus, 0) << slurp(dir + "/host.out") << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 300), 0)
            << slurp(dir + "/guest.out") << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, slurp(dir + "/guest.trace"));
        const std::string out = slurp(dir + "/host.out"), g = slurp(dir + "/guest.out");
        const size_t hb = out.find("Game 1: "), gb = g.find("Game 1: ");
        ASSERT_NE(hb, std::string::npos) << out;
        ASSERT_NE(gb, std::string::npos) << g;
        const std::string hostBox = out.substr(hb, out.find("\n\n", hb) - hb);
        EXPECT_EQ(hostBox, g.substr(gb, g.find("\n\n", gb) - gb));
        if (whole) {
            EXPECT_EQ(hostBox.find("Unfinished"), std::string::npos) << hostBox;
        }
    }
    std::string dir;
    Process host, guest;
};

// The caller in the set-up and the one waiting behind it hang up, the second a moment after
// the first (as the host takes it in the first one's stead): the host gives both up, waits
// on, and plays the joiner who calls next; at the fast rate the whole game, at the program's
// the first 3,000 game ticks of it (the whole would take many minutes).
TEST_F(HostLine, TwoHangUpsAMomentApartNeverEndTheHost) {
    struct Case {
        const char *rate;
        int apart; // milliseconds between the two hang-ups
        const char *ticks;
    };
    for (const Case c : {Case{"1000", 50, "200000"}, Case{"100", 300, "3000"}}) {
        SCOPED_TRACE(std::string("rate ") + c.rate);
        const int port = qvtest::heldport();
        ASSERT_TRUE(startHost(port, c.rate, c.ticks)) << "the host never listened";
        Strangers strangers(port);
        ASSERT_TRUE(strangers.call(2));
        ASSERT_TRUE(waitUntil([&] { return strangers.spokenTo() == 1; }, 30))
            << "the host never took the first caller";
        ASSERT_TRUE(strangers.call(3));
        ASSERT_TRUE(strangers.heard()) << "the second caller was not heard out";
        plat_sockclose(strangers.socketOf(0));
        usleep(useconds_t(c.apart * 1000));
        plat_sockclose(strangers.socketOf(1));
        sleep(2);
        startGuest(port, c.rate, c.ticks);
        bothPlayTheGame(c.ticks == std::string("200000"));
        const std::string out = slurp(dir + "/host.out");
        EXPECT_NE(out.find(wentBack), std::string::npos) << out;
        TearDown();
        SetUp();
    }
}

// Nine addresses call before the joiner and call again as soon as they are closed; the host
// gives each up once it stops answering. The joiner is told the line was full, calls again,
// and is taken after the nine set-ups at most (and the one that was under way): the calls
// of addresses given up never keep him out.
TEST_F(HostLine, AddressesGivenUpCannotKeepTheJoinerOut) {
    const int port = qvtest::heldport();
    ASSERT_TRUE(startHost(port, "1000")) << "the host never listened";
    Strangers strangers(port);
    ASSERT_TRUE(strangers.call(10));
    ASSERT_TRUE(waitUntil([&] { return strangers.spokenTo() == 1; }, 30));
    for (uint8_t from = 11; from < 19; from++) ASSERT_TRUE(strangers.call(from));
    ASSERT_TRUE(strangers.heard());
    strangers.callAgainWhenClosed(10);
    strangers.run();
    startGuest(port, "1000");
    // The strangers call on until the joiner plays (ten minutes at most).
    waitUntil([&] { return guestPlays(); }, 600);
    strangers.stop();
    bothPlayTheGame();
    const std::string out = slurp(dir + "/host.out"), g = slurp(dir + "/guest.out");
    EXPECT_NE(g.find("the host's line of callers is full; calling again"), std::string::npos)
        << g;
    // Each stranger's address given up once at most before the joiner was taken.
    EXPECT_LE(count(out, wentBack), 9) << out;
}

// A stranger behind the joiner's own address calls every three seconds after him and holds
// each call open: the joiner keeps his place, is taken once the host gives up the caller
// it is busy with, and plays.
TEST_F(HostLine, AStrangerCallingAgainFromTheJoinersAddressNeverTakesHisPlace) {
    const int port = qvtest::heldport();
    ASSERT_TRUE(startHost(port, "1000")) << "the host never listened";
    Strangers strangers(port);
    ASSERT_TRUE(strangers.call(2));
    ASSERT_TRUE(waitUntil([&] { return strangers.spokenTo() == 1; }, 30));
    startGuest(port, "1000");
    ASSERT_TRUE(waitUntil([&] { return connectedFrom(port, 1); }, 60)) << "the joiner never called";
    sleep(1);
    strangers.callEvery(1, 3000);
    strangers.run();
    waitUntil([&] { return guestPlays(); }, 300);
    EXPECT_GT(strangers.closedCalls(), 0) << "the stranger's newer calls never took its own";
    strangers.stop();
    bothPlayTheGame();
}

} // namespace
