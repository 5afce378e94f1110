// Strangers at a waiting TCP/IP host, and the real joiner who calls after them. A stranger
// taken first sends this program's hello and a keep-alive and then nothing; or answers the
// host's set-up once ("not ready") and then only holds the line; twenty more hold the line
// meanwhile with keep-alives for ever from the joiner's own address, more than the host has
// places for (an address holds two places, its earliest call's and its newest's: the
// joiner's call takes the newest's). Calls made after the joiner's, from one address or
// many, wait behind him. The host gives its strangers up once they stop answering the
// set-up, says so, goes back to waiting and takes the real joiner; and the two play: in
// qvgame, and through the game's own link screens. A stranger answering every message "not
// ready", with or without a byte no screen shows changed each time, is given up at the set-up
// bound from its host's player's confirmation (qvgame's host: its take), on a loaded machine
// too; one of another version is given up at once. Each waits
// out the host's set-up allowance (ten seconds, or the minutes of the bound) a time or two
// before the game: run through the soak label only.
#include "linkmenusfixture.h"

#include "link.h"
#include "linkmsg.h"

#include "heldport.h"
#include "platsock.h"
#include "tcpnet.h"

#include <atomic>
#include <sched.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace linkmenus;

// Strangers that hold a host's line: each calls as this program does (from a loopback
// address of its own, 127.0.0.x) and sends a keep-alive every half second until the test
// ends; what the host sends them is read and dropped, but for the one that answers: it
// answers the host's first set-up message once, as a joiner whose user is not ready, or as
// a copy of another version, and never again; or as a joiner whose user is ready (READY):
// "not ready" until a message of the host's says ready, that one "ready", and nothing after;
// or answers every one "not ready", or every one "not ready" with a byte no screen shows
// changed at each answer (UNSEEN). A thread of the test keeps them (bounded by the end of the
// test and 20,000 rounds of a tenth of a second, over half an hour: eight strangers given up
// at the set-up bound one after another take some 25 minutes).
enum Answer { SILENT, NOTREADY, READY, NEVERREADY, OTHERVERSION, PERSON, UNSEEN };
// A person's set-up (PERSON): answers every message, changes its team at the given seconds
// from the host's first message and confirms at confirmAt.
struct Pace {
    double confirmAt;
    std::vector<double> changesAt;
};
class LineHolders {
  public:
    ~LineHolders() {
        on.store(0);
        if (thread.joinable()) thread.join();
        for (const Line &l : lines)
            if (l.socket >= 0) plat_sockclose(l.socket);
    }
    // That call (numbered from 0) hangs up.
    void hangUp(size_t call) {
        std::lock_guard<std::mutex> hold(lock);
        if (call >= lines.size() || lines[call].socket < 0) return;
        plat_sockclose(lines[call].socket);
        lines[call].socket = -1;
        if (!lines[call].hungup) lines[call].hungupAt = std::chrono::steady_clock::now();
        lines[call].hungup = true;
    }
    // Calls; false when the port did not answer.
    bool call(int port, bool answersOnce, uint8_t from = 1) {
        return call(port, answersOnce ? NOTREADY : SILENT, from);
    }
    bool call(int port, Answer answer, uint8_t from, const Pace &pace = {}) {
        const int s = stranger(port, from);
        if (s < 0) return false;
        plat_socksend(s, "\0\0", 2);
        std::lock_guard<std::mutex> hold(lock);
        Line line;
        line.socket = s;
        line.answer = answer;
        line.pace = pace;
        lines.push_back(line);
        if (!thread.joinable()) thread = std::thread([this] { run(); });
        return true;
    }
    // Waits until the host has heard out every caller (it sends one a keep-alive a second
    // after it called) or hung up on it: false when that took more than 20 seconds.
    bool heard() {
        for (int i = 0; i < 2000; i++) {
            bool all = true;
            {
                std::lock_guard<std::mutex> hold(lock);
                for (const Line &l : lines) all = all && (l.heard || l.hungup);
            }
            if (all) return true;
            usleep(10000);
        }
        return false;
    }
    // Whether the one that answers has answered.
    bool answered() {
        std::lock_guard<std::mutex> hold(lock);
        for (const Line &l : lines)
            if (l.answer != SILENT && l.answered) return true;
        return false;
    }
    // Whether the host has taken the caller of that call (numbered from 0): it sent it a
    // message.
    bool taken(size_t call) {
        std::lock_guard<std::mutex> hold(lock);
        return call < lines.size() && lines[call].spokenTo;
    }
    // Seconds from the host's first message to the call to its close of it (-1: not both).
    double heldSeconds(size_t call) {
        std::lock_guard<std::mutex> hold(lock);
        if (call >= lines.size() || !lines[call].spokenTo || !lines[call].hungup) return -1;
        return std::chrono::duration<double>(lines[call].hungupAt - lines[call].spokenAt).count();
    }
    // Whether the host told that call (numbered from 0) it stopped waiting for its set-up.
    bool toldGivenUp(size_t call) {
        std::lock_guard<std::mutex> hold(lock);
        return call < lines.size() && lines[call].toldGivenUp;
    }
    // Seconds from the host's first message to that call to its first controller set-up
    // message (-1: none came).
    double controllersAfter(size_t call) {
        std::lock_guard<std::mutex> hold(lock);
        if (call >= lines.size() || !lines[call].controllers) return -1;
        return std::chrono::duration<double>(lines[call].controllersAt - lines[call].spokenAt)
            .count();
    }
    // The calls the host took.
    int takes() {
        std::lock_guard<std::mutex> hold(lock);
        int n = 0;
        for (const Line &l : lines) n += l.spokenTo;
        return n;
    }

  private:
    struct Line {
        int socket = -1;
        Answer answer = SILENT;
        bool heard = false, hungup = false, answered = false, spokenTo = false;
        bool toldGivenUp = false, controllers = false;
        bool saidReady = false; // a READY line's "ready" went out: it answers nothing more
        Pace pace;
        int32_t team = 26;
        int answers = 0;
        std::chrono::steady_clock::time_point spokenAt, hungupAt, controllersAt;
        std::string input;
    };
    void run() {
        for (int round = 0; on.load() && round < 20000; round++) {
            std::lock_guard<std::mutex> hold(lock);
            for (Line &l : lines) {
                if (l.hungup) continue;
                if (round % 5 == 0) plat_socksend(l.socket, "\0\0", 2);
                PLATSOCKPOLL p = {l.socket, PLATSOCK_READ, 0};
                while (plat_sockpoll(&p, 1, 0) == 1) {
                    char bytes[512];
                    const int n = plat_sockrecv(l.socket, bytes, int(sizeof bytes), 0);
                    if (n <= 0) {
                        l.hungup = true;
                        l.hungupAt = std::chrono::steady_clock::now();
                        break;
                    }
                    l.heard = true;
                    l.input.append(bytes, size_t(n));
                }
                read(l);
            }
            lock.unlock();
            usleep(100000);
            lock.lock();
        }
    }
    // The messages past the keep-alives: the first game set-up goes back as the guest's,
    // ready or not, from the one that answers.
    static void read(Line &l) {
        while (l.input.size() >= 2) {
            const size_t n = size_t(uint8_t(l.input[0]) << 8 | uint8_t(l.input[1]));
            if (n == 0) {
                l.input.erase(0, 2);
                continue;
            }
            if (l.input.size() < 2 + n) return;
            const std::string packet = l.input.substr(2, n);
            l.input.erase(0, 2 + n);
            if (!l.spokenTo) l.spokenAt = std::chrono::steady_clock::now();
            l.spokenTo = true;
            LINKMSG_GameSetup m;
            if (packet.size() >= 4 && packet[0] == LINK_PACKETDATA &&
                packet[2] == LINKMSG_CONTROLLERSETUP && !l.controllers) {
                l.controllers = true;
                l.controllersAt = std::chrono::steady_clock::now();
            }
            if (packet.size() != 2 + sizeof m + LINK_CHECKBYTES || packet[0] != LINK_PACKETDATA)
                continue;
            std::memcpy(&m, packet.data() + 2, sizeof m);
            if (m.kind == LINKMSG_GAMESETUP && m.ready == LINKMSG_GIVENUP) l.toldGivenUp = true;
            if (l.answer == SILENT || l.saidReady ||
                (l.answered && l.answer != NEVERREADY && l.answer != PERSON && l.answer != UNSEEN &&
                 l.answer != READY))
                continue;
            if (m.kind != LINKMSG_GAMESETUP || m.ready == LINKMSG_GIVENUP) continue;
            const std::chrono::duration<double> since =
                std::chrono::steady_clock::now() - l.spokenAt;
            for (; !l.pace.changesAt.empty() && since.count() >= l.pace.changesAt.front();
                 l.pace.changesAt.erase(l.pace.changesAt.begin()))
                l.team = l.team == 26 ? 27 : 26;
            const bool confirmed = l.answer == PERSON && since.count() >= l.pace.confirmAt;
            m.team = l.answer == PERSON ? l.team : m.team;
            // A joiner's "ready" answers only a host's that said so.
            m.ready = (l.answer == READY || confirmed) && m.ready == 1 ? 1 : 0;
            l.saidReady = l.answer == READY && m.ready == 1;
            m.hostVersion = 0;
            // The options and park words of a guest's message: a host shows none of them.
            if (l.answer == UNSEEN) {
                m.options[l.answers % 8] = (l.answers / 8) % 2;
                m.stadium = l.answers % 3;
            }
            l.answers++;
            m.guestVersion = l.answer == OTHERVERSION ? uint16_t(LINKMSG_VERSION - 2)
                                                      : uint16_t(LINKMSG_VERSION);
            uint8_t out[2 + LINK_PACKETBYTES];
            if (!LINK_BuildPacket(out + 2, LINK_PACKETDATA, &m, int(sizeof m))) continue;
            const int length = out[3];
            out[0] = uint8_t(length >> 8);
            out[1] = uint8_t(length);
            plat_socksend(l.socket, out, 2 + length);
            l.answered = true;
        }
    }
    std::mutex lock;
    std::vector<Line> lines;
    std::atomic<int> on{1};
    std::thread thread;
};

// Who waits at the host's door before the real joiner calls: the stranger it takes first
// (one that answers the set-up once, or one that never does), and twenty that hold the line.
struct Crowd {
    const char *what;
    bool firstAnswersOnce;
};
const Crowd crowds[] = {
    {"twenty keep-alive strangers after one that never answers", false},
    {"twenty keep-alive strangers after one that answers the set-up once", true},
};

// Calls the crowd at the port once the host listens: the first, which the waiting host takes
// (and, when it answers, its answer), then the twenty, each heard out.
bool callCrowd(LineHolders &holders, int port, bool firstAnswersOnce) {
    if (!holders.call(port, firstAnswersOnce)) return false;
    for (int i = 0; i < 400 && firstAnswersOnce && !holders.answered(); i++) usleep(50000);
    if (firstAnswersOnce && !holders.answered()) return false;
    for (int i = 0; i < 20; i++)
        if (!holders.call(port, false)) return false;
    return holders.heard();
}

// Both box scores, from the line score on, are of the same whole game.
void sameWholeGame(const std::string &hostOut, const std::string &guestOut) {
    const size_t hb = hostOut.find("Game 1: "), gb = guestOut.find("Game 1: ");
    ASSERT_NE(hb, std::string::npos) << hostOut;
    ASSERT_NE(gb, std::string::npos) << guestOut;
    const std::string hostBox = hostOut.substr(hb, hostOut.find("\n\n", hb) - hb);
    EXPECT_EQ(hostBox, guestOut.substr(gb, guestOut.find("\n\n", gb) - gb));
    EXPECT_EQ(hostBox.find("Unfinished"), std::string::npos) << hostBox;
}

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

template <typename F> bool waitUntil(F f, int seconds) {
    for (int i = 0; i < seconds * 20; i++) {
        if (f()) return true;
        usleep(50000);
    }
    return false;
}

class StrangerFirst : public ::testing::Test {
  protected:
    void SetUp() override {
        if (install().empty() || access((install() + "/install.dat").c_str(), R_OK) != 0)
            GTEST_SKIP() << "no install tree (QV_INSTALL)";
        char pattern[] = "/tmp/qvstrangerXXXXXX";
        dir = mkdtemp(pattern);
    }
    void TearDown() override {
        for (Process *p : {&host, &guest}) reap(p->pid, 0);
        if (!dir.empty()) std::system(("rm -rf " + dir).c_str());
    }
    // The qvgame host and joiner of a one-inning game that seed 7 decides in its inning, in
    // some 24,000 ticks.
    // Each gives up (as an Esc) after giveUp seconds without a game: a failure detector, longer
    // than the strangers ahead of the joiner can hold the two.
    void startHost(const std::string &port, int giveUp = 900) {
        host = start({"--link", "tcp-host", port, "--team", "CPH", "--innings", "1", "--seed", "7",
                      "--rate", "1000", "--ticks", "200000", "--give-up", std::to_string(giveUp),
                      "--trace", dir + "/host.trace"},
                     dir + "/host.out");
    }
    void startGuest(const std::string &port, int giveUp = 900) {
        guest = start({"--link", "tcp-join", "127.0.0.1", port, "--team", "VMB", "--rate", "1000",
                       "--ticks", "200000", "--give-up", std::to_string(giveUp), "--trace",
                       dir + "/guest.trace"},
                      dir + "/guest.out");
    }
    // Both play the same whole game to its end, the host (its exit status given) after
    // giving a caller up.
    void bothPlayTheGame(int hostStatus) {
        EXPECT_EQ(hostStatus, 0) << slurp(dir + "/host.out") << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 120), 0)
            << slurp(dir + "/guest.out") << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, slurp(dir + "/guest.trace"));
        const std::string out = slurp(dir + "/host.out");
        EXPECT_NE(out.find(wentBack), std::string::npos) << out;
        sameWholeGame(out, slurp(dir + "/guest.out"));
    }
    std::string dir;
    Process host, guest;
};

TEST_F(StrangerFirst, QvgameKeepsTheJoinerWhoCallsMeanwhileAndPlays) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    host =
        start({"--link", "tcp-host", p, "--team", "CPH", "--innings", "1", "--seed", "11", "--rate",
               "1000", "--ticks", "600", "--give-up", "240", "--trace", dir + "/host.trace"},
              dir + "/host.out");
    const int s = stranger(port);
    ASSERT_GE(s, 0) << "the host never listened";
    usleep(500000); // the host takes it and sends it the set-up
    guest = start({"--link", "tcp-join", "127.0.0.1", p, "--team", "VMB", "--rate", "1000",
                   "--ticks", "600", "--give-up", "240", "--trace", dir + "/guest.trace"},
                  dir + "/guest.out");
    EXPECT_EQ(reap(host, 300), 0) << slurp(dir + "/host.out") << slurp(dir + "/host.out.err");
    EXPECT_EQ(reap(guest, 300), 0) << slurp(dir + "/guest.out") << slurp(dir + "/guest.out.err");
    plat_sockclose(s);
    const std::string h = slurp(dir + "/host.trace");
    EXPECT_GT(h.size(), 100u);
    EXPECT_EQ(h, slurp(dir + "/guest.trace"));
    EXPECT_NE(slurp(dir + "/host.out").find(wentBack), std::string::npos);
}

// The crowds before the real joiner in qvgame: the joiner, whose call took the crowd's newest
// place, is taken once the host gives up its first stranger and the crowd's earliest call,
// and the two play to the same end.
TEST_F(StrangerFirst, QvgameTakesTheJoinerWhoCallsAfterACrowdOfStrangers) {
    for (const Crowd &crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        const int port = qvtest::heldport();
        ASSERT_GT(port, 0);
        const std::string p = std::to_string(port);
        // Seed 7's one-inning game is decided in its inning, in some 24,000 ticks.
        host = start({"--link", "tcp-host", p, "--team", "CPH", "--innings", "1", "--seed", "7",
                      "--rate", "1000", "--ticks", "200000", "--give-up", "900", "--trace",
                      dir + "/host.trace"},
                     dir + "/host.out");
        LineHolders holders;
        bool listened = false;
        for (int i = 0; i < 3000 && !listened; i++) {
            listened = linkmenus::listening(port);
            if (!listened) usleep(10000);
        }
        ASSERT_TRUE(listened) << "the host never listened";
        ASSERT_TRUE(callCrowd(holders, port, crowd.firstAnswersOnce));
        guest = start({"--link", "tcp-join", "127.0.0.1", p, "--team", "VMB", "--rate", "1000",
                       "--ticks", "200000", "--give-up", "900", "--trace", dir + "/guest.trace"},
                      dir + "/guest.out");
        EXPECT_EQ(reap(host, 900), 0) << slurp(dir + "/host.out") << slurp(dir + "/host.out.err");
        EXPECT_EQ(reap(guest, 120), 0)
            << slurp(dir + "/guest.out") << slurp(dir + "/guest.out.err");
        const std::string h = slurp(dir + "/host.trace");
        EXPECT_GT(h.size(), 100u);
        EXPECT_EQ(h, slurp(dir + "/guest.trace"));
        const std::string out = slurp(dir + "/host.out");
        EXPECT_NE(out.find(wentBack), std::string::npos) << out;
        // Both box scores, from the line score on, are of the same whole game.
        const std::string g = slurp(dir + "/guest.out");
        const size_t hb = out.find("Game 1: "), gb = g.find("Game 1: ");
        ASSERT_NE(hb, std::string::npos) << out;
        ASSERT_NE(gb, std::string::npos) << g;
        const std::string hostBox = out.substr(hb, out.find("\n\n", hb) - hb);
        EXPECT_EQ(hostBox, g.substr(gb, g.find("\n\n", gb) - gb));
        EXPECT_EQ(hostBox.find("Unfinished"), std::string::npos) << hostBox;
    }
}

// A stranger that answers the host's game set-up "ready" and then only holds the line: the
// host goes on to the controller set-up with it, gives it up there once it leaves the
// host's message unanswered, goes back to waiting, and takes the joiner that called
// meanwhile; the two play the same whole game.
TEST_F(StrangerFirst, QvgameGivesUpAStrangerThatFallsSilentInTheControllerSetUp) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    startHost(p);
    ASSERT_TRUE(waitUntil([&] { return listening(port); }, 30)) << "the host never listened";
    LineHolders holders;
    ASSERT_TRUE(holders.call(port, READY, 2));
    ASSERT_TRUE(waitUntil([&] { return holders.answered(); }, 20));
    startGuest(p);
    bothPlayTheGame(reap(host, 300));
}

// A caller whose player takes his time on the set-up at a qvgame host, reading, changing his
// team now and then and confirming 45 s or 150 s after the host's first message: the host
// waits on him and takes him to its controller set-up (where this caller, answering only the
// game set-up, falls silent and is given up), and the joiner that called then plays.
TEST_F(StrangerFirst, QvgameWaitsOnACallerWhoTakesHisTimeAtTheSetUp) {
    const Pace paces[] = {{45, {20}}, {150, {20, 90}}};
    for (const Pace &pace : paces) {
        SCOPED_TRACE(pace.confirmAt);
        const int port = qvtest::heldport();
        ASSERT_GT(port, 0);
        const std::string p = std::to_string(port);
        startHost(p);
        ASSERT_TRUE(waitUntil([&] { return listening(port); }, 30)) << "the host never listened";
        LineHolders holders;
        ASSERT_TRUE(holders.call(port, PERSON, 2, pace));
        ASSERT_TRUE(waitUntil(
            [&] { return holders.controllersAfter(0) >= 0 || holders.heldSeconds(0) >= 0; },
            int(pace.confirmAt) + 60));
        EXPECT_GE(holders.controllersAfter(0), pace.confirmAt) << "held " << holders.heldSeconds(0);
        EXPECT_FALSE(holders.toldGivenUp(0));
        startGuest(p);
        bothPlayTheGame(reap(host, 300));
    }
}

// A stranger taken first, then the joiner, then the stranger again, calling every three
// seconds from its own address as long as the joiner waits: once the host gives its first
// call up, the joiner is taken, not the stranger's last call, and plays.
TEST_F(StrangerFirst, QvgameTakesTheJoinerAheadOfAStrangerThatKeepsCallingAfterHim) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    startHost(p);
    ASSERT_TRUE(waitUntil([&] { return listening(port); }, 30)) << "the host never listened";
    LineHolders holders;
    ASSERT_TRUE(holders.call(port, SILENT, 2));
    ASSERT_TRUE(waitUntil([&] { return holders.taken(0); }, 20)) << "the stranger was not taken";
    startGuest(p);
    ASSERT_TRUE(waitUntil([&] { return connectedFrom(port, 1); }, 30)) << "the joiner never called";
    // The stranger calls again every three seconds while the host runs, fifty calls at most.
    std::atomic<int> calling{1};
    std::thread again([&] {
        for (int call = 0; call < 50 && calling.load(); call++) {
            for (int i = 0; i < 30 && calling.load(); i++) usleep(100000);
            if (calling.load()) holders.call(port, SILENT, 2);
        }
    });
    const int hostStatus = reap(host, 300);
    calling.store(0);
    again.join();
    bothPlayTheGame(hostStatus);
    EXPECT_EQ(holders.takes(), 1) << "the host took the stranger's later calls";
}

// A silent stranger holds the host, the joiner calls, and then calls come from one other
// address, or from many in turn: eight silent calls at once; seven that each answer every
// set-up message "not ready"; a call every three seconds from seventeen addresses in turn,
// while the host runs. None of them passes the joiner who waits or throws him out: the host
// gives its stranger up, takes the joiner and the two play the same whole game.
TEST_F(StrangerFirst, QvgameTakesTheWaitingJoinerAheadOfEveryCallAfterHim) {
    struct Case {
        const char *what;
        int calls; // 0: until the host ends
        Answer answer;
        int addresses; // 127.0.0.10 and on, in turn
        int gapms;
    };
    const Case cases[] = {
        {"eight silent calls from one address", 8, SILENT, 1, 100},
        {"seven calls from one address, each answering not ready", 7, NEVERREADY, 1, 100},
        {"a call every three seconds from seventeen addresses in turn", 0, SILENT, 17, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int port = qvtest::heldport();
        ASSERT_GT(port, 0);
        const std::string p = std::to_string(port);
        startHost(p);
        ASSERT_TRUE(waitUntil([&] { return listening(port); }, 30)) << "the host never listened";
        LineHolders holders;
        ASSERT_TRUE(holders.call(port, SILENT, 2));
        ASSERT_TRUE(waitUntil([&] { return holders.taken(0); }, 20))
            << "the stranger was not taken";
        startGuest(p);
        ASSERT_TRUE(waitUntil([&] { return connectedFrom(port, 1); }, 30))
            << "the joiner never called";
        std::atomic<int> calling{1};
        std::thread calls([&] {
            for (int call = 0; calling.load() && call < (c.calls ? c.calls : 100); call++) {
                if (call > 0)
                    for (int ms = 0; ms < c.gapms && calling.load(); ms += 50) usleep(50000);
                if (calling.load()) holders.call(port, c.answer, uint8_t(10 + call % c.addresses));
            }
        });
        const int hostStatus = reap(host, 300);
        calling.store(0);
        calls.join();
        bothPlayTheGame(hostStatus);
        EXPECT_EQ(holders.takes(), 1) << "the host took calls made after the joiner";
    }
}

// Busy threads sharing one processor with the test and everything it starts, as a machine
// loaded by other work: the host's timer ticks then fall behind the clock (its tick-counted
// bound ran 33-40 s where it was 30). They stop at the end of their scope.
class Load {
  public:
    explicit Load(int threads) {
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int c = 0; c < CPU_SETSIZE; c++)
            if (CPU_ISSET(c, &before)) {
                CPU_SET(c, &one);
                break;
            }
        sched_setaffinity(0, sizeof one, &one);
        for (int i = 0; i < threads; i++)
            spinners.emplace_back([this] {
                for (uint64_t n = 0; on.load(std::memory_order_relaxed) && n < (1ull << 40); n++) {
                }
            });
    }
    ~Load() {
        on.store(0);
        for (std::thread &t : spinners) t.join();
        sched_setaffinity(0, sizeof before, &before);
    }

  private:
    cpu_set_t before;
    std::atomic<int> on{1};
    std::vector<std::thread> spinners;
};

// A stranger answering every set-up message "not ready" at a qvgame host on a loaded machine
// (the host, the stranger and six busy threads on one processor): the host closes it
// LINK_CALLERSETUPSECONDS after taking it, on the clock however late its ticks run, telling it
// first that it stopped waiting for its set-up, takes the joiner that called meanwhile, and
// the two play the same whole game.
TEST_F(StrangerFirst, QvgameKeepsItsSetUpBoundUnderLoad) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    LineHolders holders;
    double held = -1;
    {
        Load load(6);
        startHost(p);
        ASSERT_TRUE(waitUntil([&] { return listening(port); }, 60)) << "the host never listened";
        ASSERT_TRUE(holders.call(port, NEVERREADY, 2));
        ASSERT_TRUE(waitUntil([&] { return holders.taken(0); }, 30)) << "not taken";
        startGuest(p);
        ASSERT_TRUE(
            waitUntil([&] { return holders.heldSeconds(0) >= 0; }, LINK_CALLERSETUPSECONDS + 90))
            << "the host never gave the stranger up";
        held = holders.heldSeconds(0);
    }
    // From the take to the close: the host's first message comes just after its take, and the
    // stranger reads its close within a tenth of a second.
    std::printf("the host held the stranger %.2f s\n", held);
    EXPECT_GE(held, double(LINK_CALLERSETUPSECONDS) - 1.0);
    EXPECT_LE(held, double(LINK_CALLERSETUPSECONDS) + 1.0);
    EXPECT_TRUE(holders.toldGivenUp(0)) << "the host closed it without saying why";
    bothPlayTheGame(reap(host, 300));
}

// A stranger at a qvgame host answering every set-up message "not ready" and changing, at
// every answer, a byte of its message that no screen shows: no sign of a player; the host
// gives it up at the bound from its take (its player, nobody, confirmed then), telling it
// why, and the joiner that called meanwhile plays.
TEST_F(StrangerFirst, QvgameGivesUpAStrangerChangingAnUnseenByteAtEveryAnswerAtTheBound) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    LineHolders holders;
    startHost(p);
    ASSERT_TRUE(waitUntil([&] { return listening(port); }, 60)) << "the host never listened";
    ASSERT_TRUE(holders.call(port, UNSEEN, 2));
    ASSERT_TRUE(waitUntil([&] { return holders.taken(0); }, 30)) << "not taken";
    startGuest(p);
    ASSERT_TRUE(
        waitUntil([&] { return holders.heldSeconds(0) >= 0; }, LINK_CALLERSETUPSECONDS + 90))
        << "the host never gave the stranger up";
    const double held = holders.heldSeconds(0);
    std::printf("the host held the stranger %.2f s\n", held);
    EXPECT_GE(held, double(LINK_CALLERSETUPSECONDS) - 1.0);
    EXPECT_LE(held, double(LINK_CALLERSETUPSECONDS) + 1.0);
    EXPECT_TRUE(holders.toldGivenUp(0)) << "the host closed it without saying why";
    bothPlayTheGame(reap(host, 300));
}

// The same load, and eight strangers answering every message "not ready", from eight
// addresses, all ahead of the joiner (the one taken and seven holding places): the host gives
// each up at the bound from its take, and the joiner, who waits LINK_JoinerWaitSeconds from
// his call, is taken after the eighth and plays.
TEST_F(StrangerFirst, QvgameJoinerBehindEightNotReadyStrangersIsTakenWithinHisWait) {
    const int port = qvtest::heldport();
    ASSERT_GT(port, 0);
    const std::string p = std::to_string(port);
    LineHolders holders;
    // The eight hold the two some 25 minutes: past the other tests' give-up of 900 s.
    const int giveUp = 8 * (int(LINK_CALLERSETUPSECONDS) + int(LINK_TAKESECONDS)) + 600;
    {
        Load load(3);
        startHost(p, giveUp);
        ASSERT_TRUE(waitUntil([&] { return listening(port); }, 60)) << "the host never listened";
        for (int i = 0; i < 8; i++) ASSERT_TRUE(holders.call(port, NEVERREADY, uint8_t(10 + i)));
        ASSERT_TRUE(waitUntil([&] { return holders.taken(0); }, 30)) << "not taken";
        startGuest(p, giveUp);
        ASSERT_TRUE(waitUntil([&] { return holders.heldSeconds(7) >= 0; },
                              8 * (LINK_CALLERSETUPSECONDS + 10)))
            << "the host never gave the eighth stranger up";
    }
    for (size_t call = 0; call < 8; call++) {
        const double held = holders.heldSeconds(call);
        std::printf("the host held stranger %zu %.2f s\n", call, held);
        EXPECT_LE(held, double(LINK_CALLERSETUPSECONDS) + 2.0) << call;
    }
    bothPlayTheGame(reap(host, 300));
    EXPECT_EQ(holders.takes(), 8);
}

// A joiner waiting in a qvgame host's line while the host is busy with a stranger (one that
// answers every set-up message "not ready" until it hangs up), through three 3-second stalls
// of one machine (SIGSTOP): the joiner's own, a third of a second apart, so that no keep-alive
// of his goes out between them; or the host's, a second apart. He keeps his place (the host
// closes nobody for silence, the joiner never calls again), is taken once the stranger hangs
// up, and the two play the same whole game.
TEST_F(StrangerFirst, QvgameJoinerKeepsHisPlaceInTheLineThroughThreeStallsOfEitherMachine) {
    const struct {
        const char *what;
        bool joinerStalls;
        int gapms;
    } cases[] = {{"the joiner stalls", true, 300}, {"the host stalls", false, 1000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int port = qvtest::heldport();
        ASSERT_GT(port, 0);
        const std::string p = std::to_string(port);
        startHost(p);
        ASSERT_TRUE(waitUntil([&] { return listening(port); }, 30)) << "the host never listened";
        LineHolders holders;
        ASSERT_TRUE(holders.call(port, NEVERREADY, 2));
        ASSERT_TRUE(waitUntil([&] { return holders.answered(); }, 20)) << "not taken";
        startGuest(p);
        ASSERT_TRUE(waitUntil([&] { return connectedFrom(port, 1); }, 30)) << "no call";
        sleep(2); // heard out, and in its place
        const pid_t stalled = c.joinerStalls ? guest.pid : host.pid;
        for (int i = 0; i < 3; i++) {
            kill(stalled, SIGSTOP);
            usleep(3000000);
            kill(stalled, SIGCONT);
            usleep(useconds_t(c.gapms) * 1000);
        }
        sleep(2);
        EXPECT_FALSE(holders.toldGivenUp(0));
        holders.hangUp(0);
        bothPlayTheGame(reap(host, 300));
        const std::string h = slurp(dir + "/host.out") + slurp(dir + "/host.out.err");
        const std::string g = slurp(dir + "/guest.out") + slurp(dir + "/guest.out.err");
        EXPECT_EQ(h.find("silent while it waited"), std::string::npos) << h;
        EXPECT_EQ(g.find("calling again"), std::string::npos) << g;
        reap(guest, 0);
        std::system(("rm -f " + dir + "/*").c_str());
    }
}

// A joiner waiting in a qvgame host's line when the host goes (it is killed, or ends): the
// joiner says the host went away and stops calling, rather than that its line is full.
TEST_F(StrangerFirst, QvgameJoinerSaysTheHostWentAwayWhenItGoesWhileHeWaits) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(signal);
        const int port = qvtest::heldport();
        ASSERT_GT(port, 0);
        const std::string p = std::to_string(port);
        startHost(p);
        ASSERT_TRUE(waitUntil([&] { return listening(port); }, 30)) << "the host never listened";
        LineHolders holders;
        ASSERT_TRUE(holders.call(port, NEVERREADY, 2));
        ASSERT_TRUE(waitUntil([&] { return holders.answered(); }, 20)) << "not taken";
        startGuest(p);
        ASSERT_TRUE(waitUntil([&] { return connectedFrom(port, 1); }, 30)) << "no call";
        sleep(2);
        kill(host.pid, signal);
        reap(host, 10);
        // Told at once, not after the minutes of a full line's calling.
        const int status = reap(guest, 30);
        const std::string g = slurp(dir + "/guest.out") + slurp(dir + "/guest.out.err");
        EXPECT_EQ(status, 3) << g;
        EXPECT_NE(g.find("The host stopped hosting or went away."), std::string::npos) << g;
        EXPECT_EQ(g.find("line of callers is full"), std::string::npos) << g;
    }
}

// The host's script through the menus: its address screen is taken to the set-up screen by
// the stranger, goes back to waiting on its own, and the joiner that called meanwhile sets
// up a one-inning managed game with it, played to the box score on both.
std::string hostThroughAStranger(int port, bool toTheControllerScreen = false,
                                 const std::string &onItsScreen = "", int givenUp = 1,
                                 const char *cameAndWent = "CALLERWENT") {
    // The stranger's set-up screen, or its controller screen after the host's player
    // confirmed the set-up at once and the stranger answered that "ready"; what the host's
    // player does there.
    std::string host = hostToSetUp(port);
    if (toTheControllerScreen) host += "click FORWARD\nwait screen 6 40000\n";
    host += onItsScreen;
    // Back at the connecting overlay, which says that a caller came and went, once for each
    // caller given up.
    for (int i = 0; i < givenUp; i++)
        host += std::string("wait screen 18 400000\n"
                            "wait node ") +
                cameAndWent +
                "\n"
                "wait screen 23 40000\n";
    host += "wait node GAMELENDOWN\n";
    for (int i = 0; i < 4; i++) host += "click GAMELENDOWN\nidle 1\n";
    host += "expect text GAMELENTEXT 1 INNING\n"
            "click CHATBUTTON\n"
            "type One inning\n"
            "click SENDBOTTOM\n"
            "click FORWARD\n"
            "wait screen 6 20000\n"
            "wait node RMOUSE\n"
            "click FORWARD\n";
    return host + boxScoreToTheMenu;
}
// The second copy once the host's player has set one inning and said so: his line goes out
// at once, the length with the host's next set-up message (after the answer to the one in
// flight), so the line may come first.
std::string guestAfterTheStrangers(int port, int frames = 40000) {
    return guestToSetUp(port) + "wait node CHATGRPBOTTOM " + std::to_string(frames) +
           "\n"
           "wait text 20000 GAMELENTEXT 1 INNING\n"
           "click FORWARD\n"
           "wait screen 6 20000\n"
           "wait node LMOUSE\n"
           "click FORWARD\n" +
           boxScoreToTheMenu;
}

TEST_F(TwoCopies, AStrangerTakenFirstSendsTheHostBackToWaitingForTheJoiner) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    int s = -1;
    play(
        hostThroughAStranger(port), guestAfterTheStrangers(port),
        [&] {
            if (!listening(port)) return false;
            s = stranger(port);
            usleep(500000);
            return true;
        },
        240);
    plat_sockclose(s);
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

// The same behind a crowd: a stranger that answers the set-up once, then twenty that hold
// the line from the second copy's address, all before it calls; the crowd's earliest call
// keeps its place ahead of it, so the host gives up two callers and then plays its game.
TEST_F(TwoCopies, TheJoinerWhoCallsAfterACrowdOfStrangersPlaysTheHost) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    LineHolders holders;
    bool called = false;
    play(
        hostThroughAStranger(port, false, "", 2), guestAfterTheStrangers(port),
        [&] {
            if (!listening(port)) return false;
            called = callCrowd(holders, port, true);
            return true;
        },
        240);
    EXPECT_TRUE(called);
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

// A caller whose set-up answer is another version's: the program's host gives it up as one
// that does not finish the set-up, its waiting box saying that a caller of another version
// came and went, listens on, and the second copy that called meanwhile plays.
TEST_F(TwoCopies, ACallerOfAnotherVersionLeavesTheHostListeningForTheJoiner) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    LineHolders holders;
    bool answered = false;
    play(
        hostThroughAStranger(port, false, "", 1, "CALLERVERSION"), guestAfterTheStrangers(port),
        [&] {
            if (!listening(port) || !holders.call(port, OTHERVERSION, 2)) return false;
            answered = waitUntil([&] { return holders.answered(); }, 20);
            return true;
        },
        240);
    EXPECT_TRUE(answered);
    EXPECT_NE(hostOut.find("the caller's set-up is another version's; waiting for another"),
              std::string::npos)
        << hostOut;
    EXPECT_EQ(hostOut.find("OVBADVERSION"), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

// A stranger that answers the host's set-up "ready" once its player has confirmed and then
// only holds the line: the host goes on to its controller screen with it, gives it up there
// once it leaves the host's message unanswered, waits again and plays the joiner that called
// meanwhile.
TEST_F(TwoCopies, AStrangerReadyInTheSetUpIsGivenUpAtTheControllerScreen) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    LineHolders holders;
    bool answered = false;
    play(
        hostThroughAStranger(port, true), guestAfterTheStrangers(port),
        [&] {
            if (!listening(port) || !holders.call(port, READY, 2)) return false;
            answered = waitUntil([&] { return holders.answered(); }, 20);
            return true;
        },
        240);
    EXPECT_TRUE(answered);
    EXPECT_GE(holders.controllersAfter(0), 0) << "the stranger never reached the controllers";
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

// The program's host with a stranger that answers every set-up message "not ready", its own
// player confirming at once or after a minute (he has not yet seen his friend's team; the
// time before he confirms is his): the host gives the stranger up LINK_CALLERSETUPSECONDS
// after its player confirmed, not before (Cancel, or Back and leaving, were its player's only
// ways out, and leaving ended hosting and the joiner waiting behind), says that a caller came
// and went, takes the second copy that called meanwhile, and the two play the same whole game.
class NotReadyStranger : public TwoCopies {
  protected:
    void givenUpWithinTheBound(int hostConfirmsAfter, Answer answer = NEVERREADY) {
        const int port = wholelink::freeport(false);
        ASSERT_GT(port, 0);
        LineHolders holders;
        const int bound = hostConfirmsAfter + int(LINK_CALLERSETUPSECONDS);
        play(
            hostThroughAStranger(port, false,
                                 (hostConfirmsAfter
                                      ? "sleep " + std::to_string(1000 * hostConfirmsAfter) + "\n"
                                      : std::string()) +
                                     "click FORWARD\nwait node OVWAITING\n"),
            guestAfterTheStrangers(port, 1000 * (bound + 220)),
            [&] {
                if (!listening(port) || !holders.call(port, answer, 2)) return false;
                EXPECT_TRUE(waitUntil([&] { return holders.answered(); }, 20));
                return true;
            },
            bound + 300);
        EXPECT_TRUE(holders.toldGivenUp(0)) << "the host closed it without saying why";
        EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
        // From the take to the close.
        const double held = holders.heldSeconds(0);
        std::printf("the host held the stranger %.2f s\n", held);
        EXPECT_GE(held, double(bound) - 1.0);
        EXPECT_LE(held, double(bound + int(LINK_TAKESECONDS)));
        for (const std::string *out : {&hostOut, &guestOut})
            EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
        const std::string hostLog = slurp(dir + "/host/game1-log.bin");
        EXPECT_TRUE(wholeGameLog(hostLog)) << hostLog.size() << " bytes";
        EXPECT_EQ(hostLog, slurp(dir + "/guest/game1-log.bin"));
    }
};

TEST_F(NotReadyStranger, IsGivenUpWithinTheBoundAtAHostThatConfirmedAndTheJoinerPlays) {
    givenUpWithinTheBound(0);
}

TEST_F(NotReadyStranger,
       IsGivenUpWithinTheBoundOfItsHostsConfirmationAMinuteLateAndTheJoinerPlays) {
    givenUpWithinTheBound(60);
}

// The same stranger changing, at every answer, a byte of its message that no screen shows:
// no sign of a player, given up at the bound all the same.
TEST_F(NotReadyStranger, ChangingAnUnseenByteAtEveryAnswerIsGivenUpWithinTheBound) {
    givenUpWithinTheBound(0, UNSEEN);
}

// When a copy's output first holds a text, in seconds from the watch's start (-1: not yet).
class OutputWatch {
  public:
    OutputWatch(std::vector<std::pair<std::string, std::string>> watched)
        : what(std::move(watched)), seen(what.size(), -1.0) {
        thread = std::thread([this] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; on.load() && i < 20000; i++) {
                for (size_t k = 0; k < what.size(); k++)
                    if (seen[k] < 0 &&
                        slurp(what[k].first).find(what[k].second) != std::string::npos)
                        seen[k] =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                .count();
                usleep(100000);
            }
        });
    }
    ~OutputWatch() { stop(); }
    void stop() {
        on.store(0);
        if (thread.joinable()) thread.join();
    }
    double at(size_t k) const { return seen[k]; }

  private:
    std::vector<std::pair<std::string, std::string>> what;
    std::vector<double> seen;
    std::atomic<int> on{1};
    std::thread thread;
};

// The host's player sees a stranger's team, not his friend's, for 30 s and turns it away at
// the exit prompt of BACK, which asks whether to turn the caller away and host on (before,
// it asked whether to leave the link game): the stranger, which answered every set-up
// message "not ready", is told the host stopped waiting for its set-up; its second call,
// made before the second copy's, waits behind him; the host's box says it waits again in
// its own words, and the second copy plays within a minute of the turn-away. Then the same
// on the controllers screen, a few seconds into it, after the host's player confirmed the
// set-up (15 s on, when the second copy waits in the line) and a stranger answered it
// "ready" as a person would. The second copy's set-up screen meanwhile says he waits in the
// host's line: his own team changes there and keeps its place, while his Go on does not
// confirm a set-up that is not his yet.
TEST_F(TwoCopies, TheHostsPlayerTurnsAStrangerAwayAndPlaysTheJoinerBehindIt) {
    const struct {
        const char *what;
        const char *look;
        Answer answer;
    } cases[] = {{"on the set-up screen", "sleep 30000\n", NEVERREADY},
                 {"on the controllers screen",
                  "sleep 15000\nclick FORWARD\nwait screen 6 40000\nwait node RMOUSE\nsleep 3000\n",
                  PERSON}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int port = wholelink::freeport(false);
        ASSERT_GT(port, 0);
        LineHolders holders;
        OutputWatch watch({{dir + "/host/out.txt", "the host's player turned the caller away"},
                           {dir + "/guest/out.txt", "qvgame: side 0 lineup"}});
        play(
            hostThroughAStranger(port, false,
                                 std::string(c.look) +
                                     "click BACK\n"
                                     "wait node OVEXITPROMPT\n"
                                     "expect text OVEXITPROMPT/TURNAWAY Turn this caller "
                                     "away?\\nYou go on hosting and take\\nthe next caller "
                                     "in line.\n"
                                     "click EXITCLOSE\n",
                                 1, "DLGTEXT"),
            guestToSetUp(port) +
                "wait node INLINEBOX 400000\n"
                "expect text INLINETEXT The host is setting up a game with\\nanother caller: "
                "you wait in its line.\n"
                "click SBRANKTOP/SB_RIGHT\n"
                "click FORWARD\n"
                "idle 30\n"
                "expect value OVWAITING -1\n"
                "expect text TEXTRANKTOP RANK 23rd\n"
                "wait node CHATGRPBOTTOM 400000\n"
                "expect value INLINEBOX -1\n"
                "expect text TEXTRANKTOP RANK 23rd\n"
                "wait text 20000 GAMELENTEXT 1 INNING\n"
                "click FORWARD\n"
                "wait screen 6 20000\n"
                "wait node LMOUSE\n"
                "click FORWARD\n" +
                boxScoreToTheMenu,
            [&] {
                if (!listening(port) || !holders.call(port, c.answer, 2, Pace{0, {}})) return false;
                EXPECT_TRUE(waitUntil([&] { return holders.answered(); }, 20));
                EXPECT_TRUE(holders.call(port, SILENT, 2));
                EXPECT_TRUE(holders.heard());
                return true;
            },
            300);
        watch.stop();
        EXPECT_TRUE(holders.toldGivenUp(0));
        EXPECT_FALSE(holders.taken(1)) << "the stranger's second call was taken first";
        EXPECT_EQ(hostOut.find(wentBack), std::string::npos) << hostOut;
        std::printf("turned away at %.1f s, the joiner in the game at %.1f s\n", watch.at(0),
                    watch.at(1));
        EXPECT_GE(watch.at(0), 0.0) << hostOut;
        EXPECT_GE(watch.at(1), watch.at(0));
        EXPECT_LE(watch.at(1) - watch.at(0), 60.0);
        for (const std::string *out : {&hostOut, &guestOut})
            EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
        for (Process *p : {&host, &guest}) reap(p->pid, 0);
        for (const char *machine : {"host", "guest"}) {
            std::system(("rm -rf " + dir + "/" + machine).c_str());
            machineFolder(machine);
        }
    }
}

// The program's join screens wait in the line of a host busy with a stranger; the host's
// player stops hosting (the main menu's exit prompt): the joiner's set-up screen, whose host
// never spoke, goes back to its join screen, calls the host again and says that it stopped
// hosting or went away (before: the lost link's notice on the set-up screen).
TEST_F(TwoCopies, AJoinerInTheLineIsToldTheHostStoppedHosting) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    LineHolders holders;
    play(
        hostToSetUp(port) + "sleep 20000\n"
                            "click SETUP\n"
                            "wait node OVEXITPROMPT\n"
                            "click EXITCLOSE\n"
                            "wait screen 2\n",
        guestToSetUp(port) +
            "wait screen 19 400000\n"
            "wait node OVCONNERRJOIN 400000\n"
            "expect text OVCONNERRJOIN/DLGTEXT The host stopped hosting or went away.\n"
            "click ERRCONNJOINOK\n"
            "click BACK\n"
            "wait screen 15\n"
            "click BACK\n"
            "wait screen 2\n",
        [&] {
            if (!listening(port) || !holders.call(port, NEVERREADY, 2)) return false;
            EXPECT_TRUE(waitUntil([&] { return holders.answered(); }, 20));
            return true;
        },
        120);
    EXPECT_NE(guestOut.find("calling again"), std::string::npos) << guestOut;
}

// The host's player opens the exit prompt on the stranger's set-up screen and stays (the
// screen then idles in its exit state): the stranger, which answered once "not ready" and
// then only holds the line, is still given up once the host's message goes unanswered, and
// the second copy that called meanwhile plays.
TEST_F(TwoCopies, AStrangerIsGivenUpAfterTheHostStayedAtItsExitPrompt) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    LineHolders holders;
    play(
        hostThroughAStranger(port, false,
                             "click BACK\nwait node OVEXITPROMPT\nclick EXITCANCEL\n"
                             "expect value OVEXITPROMPT -1\n"),
        guestAfterTheStrangers(port, 400000),
        [&] {
            if (!listening(port) || !holders.call(port, NOTREADY, 2)) return false;
            EXPECT_TRUE(waitUntil([&] { return holders.answered(); }, 20));
            return true;
        },
        300);
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    // It answered as soon as the host first spoke to it.
    const double held = holders.heldSeconds(0);
    std::printf("the host held the stranger %.2f s\n", held);
    EXPECT_GE(held, double(LINK_SETUPANSWERSECONDS) - 1.0);
    EXPECT_LE(held, double(int(LINK_SETUPANSWERSECONDS) + int(LINK_TAKESECONDS)));
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

// Through the menus: a stranger taken first, then the second copy, then the stranger again,
// calling every three seconds from its own address once the second copy has called: the
// host's game is the second copy's.
TEST_F(TwoCopies, TheJoinerPlaysAheadOfAStrangerThatKeepsCallingAfterHim) {
    const int port = wholelink::freeport(false);
    ASSERT_GT(port, 0);
    LineHolders holders;
    std::atomic<int> calling{1};
    std::thread again;
    play(
        hostThroughAStranger(port), guestAfterTheStrangers(port),
        [&] {
            if (!listening(port) || !holders.call(port, SILENT, 2)) return false;
            EXPECT_TRUE(waitUntil([&] { return holders.taken(0); }, 20));
            again = std::thread([&] {
                if (!waitUntil([&] { return !calling.load() || connectedFrom(port, 1); }, 120))
                    return;
                for (int call = 0; call < 50 && calling.load(); call++) {
                    for (int i = 0; i < 30 && calling.load(); i++) usleep(100000);
                    if (calling.load()) holders.call(port, SILENT, 2);
                }
            });
            return true;
        },
        240);
    calling.store(0);
    if (again.joinable()) again.join();
    EXPECT_NE(hostOut.find(wentBack), std::string::npos) << hostOut;
    EXPECT_EQ(holders.takes(), 1) << "the host took the stranger's later calls";
    for (const std::string *out : {&hostOut, &guestOut})
        EXPECT_NE(out->find(", 1 innings)"), std::string::npos) << *out;
}

} // namespace
