// The master-server service and its client library against our lobby server (qvlobby) on
// loopback: the filter completed before each log-in, listing by type to its end, the
// join callback on the main thread, calls that may not reach the lobby, and a lobby that
// stops answering or dies during a call. Other hosts are plain sockets speaking the
// lobby's protocol.
#include "msnet.h"

#include "connect.h"
#include "fatal.h"
#include "mem.h"
#include "platmsclient.h"
#include "platsock.h"
#include "systask.h"
#include "tcpnet.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const uint8_t LOOPBACK[4] = {127, 0, 0, 1};

std::string slurp(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A host of the lobby's protocol on a plain socket.
struct RawHost {
    int s = -1;
    explicit RawHost(uint16_t port) {
        s = plat_sockstream();
        plat_sockconnect(s, LOOPBACK, port);
    }
    ~RawHost() { plat_sockclose(s); }
    void send(uint8_t kind, const std::vector<uint8_t> &body) {
        std::vector<uint8_t> m = {uint8_t((body.size() + 1) >> 8), uint8_t(body.size() + 1), kind};
        m.insert(m.end(), body.begin(), body.end());
        plat_socksend(s, m.data(), int(m.size()));
        uint8_t reply[256];
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        plat_sockpoll(&p, 1, 30000);
        plat_sockrecv(s, reply, 7, 0);
    }
    void host(const char *name, int32_t type, uint16_t port) {
        send(MSPROTO_HELLO, {'k'});
        std::vector<uint8_t> b(8 + 56 + 4 * 56, 0);
        b[3] = 56;
        MSGAMERECORD r{};
        std::strncpy(r.desc.name, name, 31);
        r.desc.value32[0] = type;
        r.desc.maxplayers = 2;
        r.port[0] = uint8_t(port >> 8);
        r.port[1] = uint8_t(port);
        std::memcpy(b.data() + 8, &r, 56);
        b[64 + 3] = 10;
        b[64 + 4 * 31 + 3] = 1;
        send(MSPROTO_INIT, b);
        send(MSPROTO_LOGINHOST, {});
    }
};

// A player on a socket of the protocol: logs in looking for games of a type, with the port
// 0x1234 in its record, and selects the first one listed.
// The body of the init message of a player searching for games of a type: the record's
// size, the record (the type, the word 2 and the player's port), the parameter block.
std::vector<uint8_t> initbody(uint8_t type, uint16_t port) {
    std::vector<uint8_t> b(8 + 56 + 4 * 56, 0);
    b[3] = 56;
    b[8 + 40] = type;
    b[8 + 48] = 2;
    b[8 + 52] = uint8_t(port >> 8);
    b[8 + 53] = uint8_t(port);
    b[64 + 3] = 10;
    b[64 + 4 * 31 + 3] = 1;
    return b;
}

void selectfirst(uint16_t lobbyport, uint8_t type) {
    RawHost p(lobbyport);
    p.send(MSPROTO_HELLO, {'p'});
    p.send(MSPROTO_INIT, initbody(type, 0x1234));
    p.send(MSPROTO_LOGINPLAYER, {});
    std::vector<uint8_t> m = {0, 1, MSPROTO_REQUEST};
    plat_socksend(p.s, m.data(), 3);
    uint8_t reply[2 + 5 + 76];
    PLATSOCKPOLL q = {p.s, PLATSOCK_READ, 0};
    plat_sockpoll(&q, 1, 30000);
    plat_sockrecv(p.s, reply, int(sizeof reply), 0);
    p.send(MSPROTO_SELECT, std::vector<uint8_t>(reply + 7, reply + 27));
}

MSFILTER filterof(int32_t type, int count, std::initializer_list<int32_t> counts) {
    MSFILTER f{};
    f.search.value32[0] = type;
    f.search.maxplayers = 2;
    f.count = count;
    int i = 0;
    for (int32_t c : counts) f.counts[i++] = c;
    for (int k = 0; k < 10; k++) f.list1[k] = f.list3[k] = 9 - k;
    return f;
}

std::vector<std::string> listed;
int onlisted(NETSERVICE *, const NETGAMEDESC *d, int, const NETADDRESS *a) {
    listed.push_back(std::string(d->name) + ":" + std::to_string(a->bytes[2] << 8 | a->bytes[3]) +
                     (a->bytes[0] == 0 ? "" : "!family"));
    return 1;
}

std::atomic<int> joins{0};
std::atomic<int> joinsonmain{0};
NETPLAYERINFO joiner{};
int onaccept(NETSERVICE *, const NETPLAYERINFO *p, int, int) {
    joins.fetch_add(1);
    if (ismainthread(nullptr)) joinsonmain.fetch_add(1);
    joiner = *p;
    return 1;
}

class MasterServer : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initthreads();
        initram();
        fatalreports.store(0);
        timermanual(0);
        inittimer(100);
        initpacketlayer();
        char pattern[] = "/tmp/qvmsXXXXXX";
        dir = mkdtemp(pattern);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        // A call's wait for the lobby's answer: a bound well above what a loaded machine
        // takes, that only ends a wait for a lobby that will not answer.
        msclientwait(30000);
    }
    static void TearDownTestSuite() {
        killtimer();
        std::system(("rm -rf " + dir).c_str());
    }
    void SetUp() override {
        startlobby();
        ASSERT_NE(NETDRV_RegisterMasterServer("TCPMS", "Velmora\\Quorvane"), nullptr);
        listed.clear();
        joins = 0;
        joinsonmain = 0;
    }
    void TearDown() override {
        killnetservice(&service);
        stoplobby(SIGKILL);
    }
    void startlobby() {
        const std::string program =
            std::string(std::getenv("QV_BIN") ? std::getenv("QV_BIN") : ".") + "/qvlobby";
        const std::string out = dir + "/lobby.out";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> args = {program, "--port", "0"};
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(posix_spawn(&lobby, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 3000 && port == 0; i++) { // (30 s: a loaded machine starts it late)
            const std::string text = slurp(out);
            const size_t at = text.find("port ");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                port = uint16_t(std::atoi(text.c_str() + at + 5));
            else
                usleep(10000);
        }
        ASSERT_NE(port, 0);
        setenv("QV_LOBBY", ("127.0.0.1:" + std::to_string(port)).c_str(), 1);
    }
    void stoplobby(int sig) {
        if (lobby > 0) {
            kill(lobby, SIGCONT);
            kill(lobby, sig);
            waitpid(lobby, nullptr, 0);
        }
        lobby = -1;
        port = 0;
    }
    std::string log() { return slurp(dir + "/lobby.out"); }
    void open() {
        ASSERT_GT(initnetservice(&service, nullptr, &NETID_APPLICATION, &NETID_MASTERSERVER, 0,
                                 "Quorvane", "QVRNPC"),
                  0);
    }
    static std::string dir;
    pid_t lobby = -1;
    uint16_t port = 0;
    NETSERVICE service{};
};
std::string MasterServer::dir;

TEST_F(MasterServer, FilterCountsAreCompletedToThirtyTwoBeforeEachLogIn) {
    open();
    // Before any log-in the filter is only kept.
    MSFILTER twenty = filterof(4, 3, {10, 5, 5});
    twenty.list1[9] = twenty.list3[9] = 77;
    EXPECT_EQ(setnetfilter(&service, &twenty), 1);
    EXPECT_EQ(NETDRV_MsLoggedIn(), 0);
    EXPECT_EQ(log().find("looks for games"), std::string::npos);
    EXPECT_EQ(NETDRV_MsFilter()->count, 3);
    EXPECT_EQ(getnetgames(&service, onlisted, 0, nullptr), 1);
    EXPECT_EQ(NETDRV_MsLoggedIn(), 1);
    const MSFILTER *f = NETDRV_MsFilter();
    EXPECT_EQ(f->count, 4);
    EXPECT_EQ(f->counts[3], 12);
    EXPECT_EQ(f->list1[9], 0);
    EXPECT_EQ(f->list3[9], 0);
    // Counts that already sum to 32 stay as they are.
    MSFILTER full = filterof(4, 2, {30, 2});
    EXPECT_EQ(setnetfilter(&service, &full), 1);
    EXPECT_EQ(NETDRV_MsFilter()->count, 2);
    EXPECT_EQ(std::memcmp(NETDRV_MsFilter()->counts, full.counts, sizeof full.counts), 0);
}

TEST_F(MasterServer, ListingByTypeRunsTo1006) {
    RawHost a(port), b(port), c(port);
    a.host("alpha", 4, 4001);
    b.host("beta", 3, 4002);
    c.host("gamma", 4, 4003);
    open();
    MSFILTER f = filterof(4, 1, {32});
    setnetfilter(&service, &f);
    EXPECT_EQ(getnetgames(&service, onlisted, 0, nullptr), 1);
    EXPECT_EQ(listed, (std::vector<std::string>{"alpha:4001", "gamma:4003"}));
    // The listed address says "wait for the host" (family 0) with the record's port;
    // reading a listed game fetches its record.
    NETGAMEDESC d{};
    NETADDRESS at{};
    at.bytes[2] = 4001 >> 8;
    at.bytes[3] = 4001 & 0xFF;
    std::memcpy(at.bytes + 4, LOOPBACK, 4);
    EXPECT_EQ(readnetgame(&service, &at, &d), 1);
    EXPECT_STREQ(d.name, "alpha");
}

TEST_F(MasterServer, SelectionReachesTheHostsJoinCallbackOnTheMainThread) {
    open();
    NETGAMEDESC d{};
    std::strcpy(d.name, "mine");
    d.value32[0] = 5;
    d.maxplayers = 2;
    ASSERT_EQ(newnetgame(&service, &d, nullptr, onaccept), 1);
    EXPECT_EQ(NETDRV_MsHosting(), 1);
    // While hosting, a selection is not this machine's to make: nothing reaches the lobby.
    NETADDRESS any{};
    EXPECT_EQ(setnetgame(&service, &any, nullptr), 0);
    EXPECT_EQ(log().find("selects"), std::string::npos);

    // A player on a thread of its own, through a socket of the protocol.
    std::thread player([&] { selectfirst(port, 5); });
    for (int i = 0; i < 3000 && joins.load() == 0; i++) {
        systemtasks(0);
        threadsleep(10);
    }
    player.join();
    EXPECT_EQ(joins.load(), 1);
    EXPECT_EQ(joinsonmain.load(), 1);
    // The host connects to the joiner: family 2, the port of the joiner's record.
    EXPECT_EQ(joiner.address.bytes[0], 2);
    EXPECT_EQ(joiner.address.bytes[2] << 8 | joiner.address.bytes[3], 0x1234);
    EXPECT_EQ(std::memcmp(joiner.address.bytes + 4, LOOPBACK, 4), 0);
    EXPECT_STREQ(joiner.name, "client");
    EXPECT_NE(log().find("no longer listed"), std::string::npos);
}

// Callers, sixteen from each of sixteen addresses, hold every place in the lobby: some only
// said hello, some logged in as players (just now: live as far as the lobby can tell). A
// host and a player still meet, each in the place of one of them: the longest silent of
// those not logged in, else the newest log-in of an address holding the most; the log
// names whom it closed.
TEST_F(MasterServer, AHostAndAPlayerMeetInALobbyFullOfSilentCallers) {
    const std::vector<uint8_t> hello = {0, 2, MSPROTO_HELLO, 'f'};
    const std::vector<uint8_t> login = {0, 1, MSPROTO_LOGINPLAYER};
    const std::vector<uint8_t> body = initbody(4, 5000);
    std::vector<uint8_t> init = {uint8_t((body.size() + 1) >> 8), uint8_t(body.size() + 1),
                                 MSPROTO_INIT};
    init.insert(init.end(), body.begin(), body.end());
    struct Crowd {
        const char *what;
        std::vector<std::vector<uint8_t>> says; // each answered before the next
        std::vector<std::string> closed;        // the two the log names closed
    };
    const Crowd crowds[] = {
        {"hellos",
         {hello},
         {"client 1 (127.0.0.2), neither host nor player",
          "client 2 (127.0.0.2), neither host nor player"}},
        {"players",
         {hello, init, login},
         {"client 256 (127.0.0.17), a player", "client 240 (127.0.0.16), a player"}},
    };
    for (const Crowd &crowd : crowds) {
        SCOPED_TRACE(crowd.what);
        if (&crowd != crowds) {
            killnetservice(&service);
            stoplobby(SIGKILL);
            startlobby();
            joins = 0;
        }
        std::vector<int> flood;
        for (uint8_t a = 2; a < 2 + 16; a++)
            for (int k = 0; k < 16; k++) {
                const uint8_t from[4] = {127, 0, 0, a};
                const int s = plat_sockstream();
                ASSERT_EQ(plat_sockbind(s, from, 0), 0);
                ASSERT_EQ(plat_sockconnect(s, LOOPBACK, port), 0);
                flood.push_back(s);
                for (const std::vector<uint8_t> &m : crowd.says) {
                    plat_socksend(s, m.data(), int(m.size()));
                    uint8_t reply[7];
                    PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
                    ASSERT_EQ(plat_sockpoll(&p, 1, 30000), 1);
                    ASSERT_EQ(plat_sockrecv(s, reply, 7, 0), 7);
                    ASSERT_EQ(reply[6], 1) << "the lobby refused a message of the crowd";
                }
            }
        open();
        NETGAMEDESC d{};
        std::strcpy(d.name, "through the crowd");
        d.value32[0] = 4;
        d.maxplayers = 2;
        ASSERT_EQ(newnetgame(&service, &d, nullptr, onaccept), 1) << log();
        std::thread player([&] { selectfirst(port, 4); });
        for (int i = 0; i < 3000 && joins.load() == 0; i++) {
            systemtasks(0);
            threadsleep(10);
        }
        player.join();
        EXPECT_EQ(joins.load(), 1) << log();
        EXPECT_EQ(joiner.address.bytes[2] << 8 | joiner.address.bytes[3], 0x1234);
        const std::string text = log();
        for (const std::string &client : crowd.closed)
            EXPECT_NE(text.find(client + ", closed (the lobby is full"), std::string::npos) << text;
        for (int s : flood) plat_sockclose(s);
    }
}

// A call to a lobby that stopped answering fails once its wait (a second here) has run out,
// not never; one to a lobby that is gone fails at once, not at the end of its wait (a minute
// here). The bounds of thirty seconds tell those apart on any machine.
TEST_F(MasterServer, ALobbyThatStopsAnsweringFailsTheCallInTime) {
    struct Wait {
        explicit Wait(int ms) { msclientwait(ms); }
        ~Wait() { msclientwait(30000); }
    };
    open();
    kill(lobby, SIGSTOP);
    {
        Wait wait(1000);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(getnetgames(&service, onlisted, 0, nullptr), 0);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, std::chrono::milliseconds(900));
        EXPECT_LT(took, std::chrono::seconds(30));
    }
    killnetservice(&service);
    stoplobby(SIGKILL);
    // A lobby that is gone fails the service's start at once.
    Wait wait(60000);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(initnetservice(&service, nullptr, &NETID_APPLICATION, &NETID_MASTERSERVER, 0,
                             "Quorvane", "QVRNPC"),
              0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(MasterServer, LobbyAddressComesFromTheSettingsFileFirst) {
    uint8_t ip[4];
    uint16_t p = 0;
    ASSERT_EQ(msclientaddress(ip, &p), 1);
    EXPECT_EQ(p, port);
    mkdir((dir + "/quorvane").c_str(), 0755);
    {
        std::ofstream f(dir + "/quorvane/lobby.txt");
        f << "127.0.0.2:999\n";
    }
    ASSERT_EQ(msclientaddress(ip, &p), 1);
    EXPECT_EQ(p, 999);
    EXPECT_EQ(ip[3], 2);
    {
        std::ofstream f(dir + "/quorvane/lobby.txt");
        f << "no port here\n";
    }
    EXPECT_EQ(msclientaddress(ip, &p), 0);
    unlink((dir + "/quorvane/lobby.txt").c_str());
}

} // namespace
