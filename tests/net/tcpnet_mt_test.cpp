// The direct TCP/IP service on loopback, against a plain socket peer on a thread of the
// test: callers, connects, the message framing, refusals, time-outs and the address texts.
#include "tcpnet.h"

#include "connect.h"
#include "fatal.h"
#include "mem.h"
#include "platsock.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

const uint8_t LOOPBACK[4] = {127, 0, 0, 1};

struct Got {
    std::atomic<int> refuse{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> timeouts{0};
    std::vector<std::string> packets; // written on the I/O thread under the layer's lock
    std::atomic<int> count{0};
};
Got got;

int onreceive(PKTCONN *, const void *data, int length) {
    if (got.refuse.load()) return 0;
    got.packets.emplace_back(static_cast<const char *>(data), size_t(length));
    got.count.fetch_add(1);
    return 1;
}
int ondisconnect(PKTCONN *, PKTCONN *) { return got.disconnects.fetch_add(1), 0; }
int ontimeout(PKTCONN *) { return got.timeouts.fetch_add(1), 0; }
std::atomic<int> eventanswer{1};
std::atomic<int> events{0};
int onevent(NETSERVICE *, const NETADDRESS *) {
    events.fetch_add(1);
    return eventanswer.load();
}

// Ends an open's wait for a caller or a connect when set (the connection's abort poll).
std::atomic<int> abortopen{0};

// Waits on the real clock for a condition, at most ms milliseconds: a bound that only ends a
// wait that never comes, well above what a loaded machine takes.
template <typename F> bool waitfor(F f, int ms = 30000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!f()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::string frame(const std::string &packet) {
    std::string s(2, '\0');
    s[0] = char(packet.size() >> 8);
    s[1] = char(packet.size());
    return s + packet;
}

std::string hello(const NETID &appid = NETID_APPLICATION, uint16_t version = TCP_LINKVERSION) {
    uint8_t h[TCP_HELLOBYTES];
    NETDRV_TcpMakeHello(&appid, version, h);
    return std::string(reinterpret_cast<const char *>(h), TCP_HELLOBYTES);
}

// The library's clock moved on by hand (this thread's beats) for the scope's life: the
// service's times stand still while the test looks, however slowly a loaded machine runs.
struct ManualClock {
    ManualClock() { timermanual(1); }
    ~ManualClock() { timermanual(0); }
    ManualClock(const ManualClock &) = delete;
    ManualClock &operator=(const ManualClock &) = delete;
};

// What a caller of this program says first: its hello and a keep-alive.
std::string greeting() { return hello() + std::string(2, '\0'); }

// A caller on a plain socket that says what it is told (a hello, or anything else).
int call(uint16_t port, const std::string &says) {
    const int s = plat_sockstream();
    plat_sockconnect(s, LOOPBACK, port);
    if (!says.empty()) plat_socksend(s, says.data(), int(says.size()));
    return s;
}

// The same from the loopback address 127.0.0.last.
int callfrom(uint16_t port, uint8_t last, const std::string &says) {
    const int s = plat_sockstream();
    const uint8_t from[4] = {127, 0, 0, last};
    plat_sockbind(s, from, 0);
    plat_sockconnect(s, LOOPBACK, port);
    if (!says.empty()) plat_socksend(s, says.data(), int(says.size()));
    return s;
}

// Reads exactly n bytes from a blocking socket; fewer when it closes.
std::string readn(int s, size_t n) {
    std::string out;
    char buffer[2048];
    while (out.size() < n) {
        const int r = plat_sockrecv(s, buffer, int(std::min(sizeof buffer, n - out.size())), 0);
        if (r <= 0) break;
        out.append(buffer, size_t(r));
    }
    return out;
}

// The next message the host sent, with its length, past any keep-alives before it: a caller
// hears one each second it waits to be taken, and a link one after a second without output.
std::string readframe(int s) {
    for (;;) {
        const std::string head = readn(s, 2);
        if (head.size() < 2) return head;
        const size_t n = size_t(uint8_t(head[0]) << 8 | uint8_t(head[1]));
        if (n) return head + readn(s, n);
    }
}

class TcpNet : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        initthreads();
        initram();
        fatalreports.store(0);
        timermanual(0);
        inittimer(1000);
        initpacketlayer();
        ASSERT_NE(NETDRV_RegisterTcp(nullptr), nullptr);
    }
    static void TearDownTestSuite() { killtimer(); }

    void SetUp() override {
        got.refuse = 0;
        got.disconnects = 0;
        got.timeouts = 0;
        got.packets.clear();
        got.count = 0;
        eventanswer = 1;
        events = 0;
        packetlayer_timeout.store(6000);
        plat_sockfaults(nullptr);
    }
    void TearDown() override {
        closeconnection(&conn);
        killnetservice(&service);
        plat_sockfaults(nullptr);
    }

    // A service listening on a system-chosen port.
    uint16_t host(NETEVENTFUNC callback = nullptr) {
        EXPECT_EQ(initnetservice(&service, callback, &NETID_APPLICATION, &NETID_TCPIP, 0, "Quorvane",
                                 "QVRNPC"),
                  TCP_MAXMESSAGE);
        TCPSOCKET *e = NETDRV_TcpEndpoint();
        EXPECT_NE(e, nullptr);
        return e ? uint16_t(e->port) : 0;
    }
    void callbacks() {
        std::memset(static_cast<void *>(&conn), 0, sizeof conn);
        conn.receive = onreceive;
        conn.disconnect = ondisconnect;
        conn.timeout = ontimeout;
    }
    // The host's side: a raw caller connects while the service waits for it.
    int acceptcaller(uint16_t port, int *caller) {
        callbacks();
        std::thread t([&] { *caller = call(port, greeting()); });
        const int r = opennetconnection(&conn, 128, 7, &service);
        t.join();
        return r;
    }

    // What pacedopen saw.
    struct Paced {
        int opened;            // the open's answer
        bool ready;            // ready() came true on the standing clock
        uint32_t readyticks;   // the clock when it did
        int beats;             // the beats the open took after that
    };
    // An open on this thread (the main one, where opens run; on the manual clock) while a
    // thread of the test drives the library's clock: the clock stands still until ready()
    // (a bound of the real clock ends a wait that never comes), and then moves on a beat at a
    // time, a beat each 30 ms of the real clock, until the open returns. The beats stop at
    // most, and then the open is given up. This thread drives the clock again afterwards.
    Paced pacedopen(const std::function<bool()> &ready, int most) {
        Paced r{-1, false, 0, 0};
        std::atomic<int> opened{-1}, driving{0};
        conn.abortpoll = [](PKTCONN *) { return abortopen.load(); };
        abortopen = 0;
        std::thread driver([&] {
            timermanual(1); // its beats end the open's waits
            driving = 1;
            r.ready = waitfor([&] { return ready() || opened.load() >= 0; });
            r.readyticks = readticks();
            while (opened.load() < 0) {
                if (!r.ready || r.beats >= most) abortopen = 1;
                plat_clockadvance(1);
                r.beats++;
                waitfor([&] { return opened.load() >= 0; }, 30);
            }
        });
        while (!driving.load()) std::this_thread::yield();
        opened = opennetconnection(&conn, 128, 7, &service);
        driver.join();
        timermanual(1);
        abortopen = 0;
        r.opened = opened.load();
        return r;
    }

    NETSERVICE service{};
    PKTCONN conn{};
};

TEST_F(TcpNet, HostTakesACallerAndCarriesFramedMessagesBothWays) {
    const uint16_t port = host();
    ASSERT_NE(port, 0);
    // The record, the input (the longest message and its length), the output.
    EXPECT_EQ(opennetconnection(nullptr, 128, 7, &service),
              int(sizeof(TCPDATA)) + 2 + TCP_MAXMESSAGE + 130);
    int caller = -1;
    ASSERT_EQ(acceptcaller(port, &caller), 1);
    EXPECT_EQ(conn.activity.load(), 1);
    EXPECT_EQ(conn.kind, PKTKIND_TCP);
    // The peer address is the caller's, family word 0.
    EXPECT_EQ(conn.net.peer.bytes[0], 0);
    EXPECT_EQ(std::memcmp(conn.net.peer.bytes + 4, LOOPBACK, 4), 0);

    ASSERT_EQ(connectionsend(&conn, "hello", 5), 1);
    EXPECT_EQ(readframe(caller), frame("hello"));

    // Messages arriving in pieces, several in one write, and a keep-alive in between.
    const std::string stream = frame("one") + std::string(2, '\0') + frame(std::string(128, 'x')) +
                               frame("three");
    for (size_t at = 0; at < stream.size(); at += 7) {
        plat_socksend(caller, stream.data() + at, int(std::min<size_t>(7, stream.size() - at)));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(waitfor([] { return got.count.load() == 3; }));
    EXPECT_EQ(got.packets[0], "one");
    EXPECT_EQ(got.packets[1], std::string(128, 'x'));
    EXPECT_EQ(got.packets[2], "three");

    // After a second without output the host sends an empty message.
    EXPECT_EQ(readn(caller, 2), std::string(2, '\0'));
    EXPECT_EQ(got.disconnects.load(), 0);
    plat_sockclose(caller);
    ASSERT_TRUE(waitfor([] { return got.disconnects.load() == 1; }));
    EXPECT_EQ(conn.activity.load(), 0);
    EXPECT_EQ(closeconnection(&conn), 1);
}

TEST_F(TcpNet, BadLengthsRefusalsAndSilenceAreHandled) {
    const uint16_t port = host();
    int caller = -1;
    // A message up to 1024 bytes, longer than the packets sent, is read whole; a length
    // above the 1024 maximum drops the connection.
    ASSERT_EQ(acceptcaller(port, &caller), 1);
    const std::string longest = frame(std::string(1024, 'y'));
    plat_socksend(caller, longest.data(), int(longest.size()));
    ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
    EXPECT_EQ(got.packets[0], std::string(1024, 'y'));
    got.count = 0;
    const uint8_t toolong[2] = {0x04, 0x01}; // 1025
    plat_socksend(caller, toolong, 2);
    ASSERT_TRUE(waitfor([] { return got.disconnects.load() == 1; }));
    EXPECT_EQ(got.count.load(), 0);
    plat_sockclose(caller);
    EXPECT_EQ(closeconnection(&conn), 1);
    got.packets.clear();
    EXPECT_EQ(closeconnection(&conn), 0); // on neither list now

    // A refused packet is offered again until it is taken.
    got.disconnects = 0;
    ASSERT_EQ(acceptcaller(port, &caller), 1);
    got.refuse = 1;
    const std::string m = frame("again");
    plat_socksend(caller, m.data(), int(m.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(got.count.load(), 0);
    got.refuse = 0;
    ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
    EXPECT_EQ(got.packets[0], "again");

    // A peer that falls silent runs the time-out, whose answer 0 drops the link.
    packetlayer_timeout.store(150);
    ASSERT_TRUE(waitfor([] { return got.disconnects.load() == 1; }));
    EXPECT_GE(got.timeouts.load(), 1);
    plat_sockclose(caller);
}

// The line a connection's end leaves says what ended it: the other machine's close (as at
// the end of every game) is no drop and no bad message.
TEST_F(TcpNet, TheEndOfAConnectionIsToldAsItHappened) {
    const uint16_t port = host();
    struct Case {
        const char *what;
        std::string says; // before it hangs up
        const char *line, *notline;
    };
    const Case cases[] = {
        {"the other machine closes", "", "tcpnet: connection ended: the other machine closed it",
         "dropped"},
        {"a message too long", "\x04\x01", "tcpnet: connection dropped: a message too long",
         "ended"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        got.disconnects = 0;
        int caller = -1;
        ASSERT_EQ(acceptcaller(port, &caller), 1);
        testing::internal::CaptureStdout();
        if (!c.says.empty()) plat_socksend(caller, c.says.data(), int(c.says.size()));
        else plat_sockclose(caller);
        const bool dropped = waitfor([] { return got.disconnects.load() == 1; });
        const std::string said = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(dropped);
        EXPECT_NE(said.find(c.line), std::string::npos) << said;
        EXPECT_EQ(said.find(c.notline), std::string::npos) << said;
        EXPECT_EQ(said.find("bad message"), std::string::npos) << said;
        if (!c.says.empty()) plat_sockclose(caller);
        EXPECT_EQ(closeconnection(&conn), 1);
    }
}

TEST_F(TcpNet, ASendWhileOutputIsPendingIsRefused) {
    const uint16_t port = host();
    int caller = -1;
    ASSERT_EQ(acceptcaller(port, &caller), 1);
    const PLATSOCKFAULTS split = {7, 1, 0, 0};
    plat_sockfaults(&split);
    ASSERT_EQ(connectionsend(&conn, "abcdef", 6), 1); // one byte goes out
    const PLATSOCKFAULTS stall = {7, 0, 60000, 100};
    plat_sockfaults(&stall);
    EXPECT_EQ(connectionsend(&conn, "second", 6), 0);
    plat_sockfaults(nullptr);
    EXPECT_EQ(readframe(caller), frame("abcdef"));
    ASSERT_TRUE(waitfor([&] { return connectionsend(&conn, "second", 6) == 1; }));
    EXPECT_EQ(readframe(caller), frame("second"));
    plat_sockclose(caller);
}

// Everything a caller hears until its line closes, waiting at most ms milliseconds for each
// next byte; *closed is 1 when the close came (0: the bound ran out, -1: a socket error).
std::string readtoclose(int s, int *closed, int ms = 30000) {
    std::string out;
    *closed = 0;
    for (;;) {
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        if (plat_sockpoll(&p, 1, ms) != 1) return out;
        char buffer[64];
        const int n = plat_sockrecv(s, buffer, int(sizeof buffer), 0);
        if (n <= 0) {
            *closed = n == 0 ? 1 : -1;
            return out;
        }
        out.append(buffer, size_t(n));
    }
}

// A caller handed to a waiting open is offered to the service's event callback first: one
// it refuses is closed at once, and the open goes on waiting. A caller that comes while the
// open waits hears nothing before the close; one that took its waiting place before the open
// began to wait has heard the keep-alives of its place meanwhile, and nothing else.
TEST_F(TcpNet, ACallerRefusedByTheCallbackIsClosedAtOnce) {
    const uint16_t port = host(onevent);
    TCPSOCKET *e = NETDRV_TcpEndpoint();
    ASSERT_NE(e, nullptr);
    eventanswer = 0;
    for (const bool placedfirst : {false, true}) {
        SCOPED_TRACE(placedfirst ? "it took its place before the open waited"
                                 : "it called while the open waited");
        events = 0;
        callbacks();
        conn.abortpoll = [](PKTCONN *) { return abortopen.load(); };
        abortopen = 0;
        const int placedbefore = e->placed.load(), refusedbefore = e->refused.load(),
                  awaybefore = e->turnedaway.load();
        int caller = -1, closed = -1;
        std::string heard;
        std::atomic<int> called{0};
        std::thread t([&] {
            // The open's wait is the event this caller waits for (bounded: on a give-up
            // the open below fails the test).
            if (!placedfirst) waitfor([&] { return e->wanted.load() != 0; }, 30000);
            caller = call(port, greeting());
            called = 1;
            heard = readtoclose(caller, &closed);
            abortopen = 1;
        });
        testing::internal::CaptureStdout();
        if (placedfirst) {
            EXPECT_TRUE(waitfor([&] { return e->placed.load() > placedbefore; }, 30000));
        }
        EXPECT_EQ(opennetconnection(&conn, 128, 7, &service), 0); // given up: nobody was taken
        t.join();
        const std::string said = testing::internal::GetCapturedStdout();
        abortopen = 0;
        EXPECT_EQ(called.load(), 1);
        EXPECT_EQ(closed, 1);
        if (placedfirst) {
            // Keep-alives alone: whole ones, each two zero bytes.
            EXPECT_EQ(heard.size() % 2, 0u);
            EXPECT_EQ(heard.find_first_not_of('\0'), std::string::npos);
        } else {
            EXPECT_EQ(heard, "");
        }
        EXPECT_GE(events.load(), 1);
        // Closed for the refusal, not turned away for a full line nor for its silence.
        EXPECT_NE(said.find("closed: the service refused it"), std::string::npos) << said;
        // (Counted by the host's thread once the caller's line is closed.)
        EXPECT_TRUE(waitfor([&] { return e->refused.load() > refusedbefore; }, 30000));
        EXPECT_EQ(e->refused.load(), refusedbefore + 1);
        EXPECT_EQ(e->turnedaway.load(), awaybefore);
        EXPECT_LT(e->pendingsocket.load(), 0);
        plat_sockclose(caller);
    }
}

// A host busy with a caller that said hello and nothing more keeps the callers that come
// meanwhile: the ones that send their keep-alives wait past every hello time and the one
// that called first is taken by the next open; one that falls silent while it waits is
// closed once its hello time has passed.
TEST_F(TcpNet, CallersWaitWhileTheHostIsBusyAndTheNextOpenTakesTheFirst) {
    const uint16_t port = host();
    TCPSOCKET *e = NETDRV_TcpEndpoint();
    int stranger = -1;
    ASSERT_EQ(acceptcaller(port, &stranger), 1);
    const int joiner = callfrom(port, 2, greeting());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int later = callfrom(port, 3, greeting());
    const int silent = callfrom(port, 4, greeting());
    const int refusedbefore = e->refused.load();
    // Five seconds and on until the silent one is closed, the live ones sending a keep-alive
    // each half second (three minutes at most: the silence allowed is counted in the library's
    // ticks, which a loaded machine's timer thread raises late).
    for (int i = 0; i < 360 && (i < 10 || e->refused.load() == refusedbefore); i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int s : {joiner, later}) plat_socksend(s, "\0\0", 2);
    }
    EXPECT_EQ(e->refused.load(), refusedbefore + 1); // the silent one
    // Closed, after the keep-alives it heard while it waited.
    int last = 1;
    for (int i = 0; i < 64 && last > 0; i++) {
        char bytes[64];
        last = plat_sockrecv(silent, bytes, int(sizeof bytes), 0);
        for (int k = 0; k < last; k++) EXPECT_EQ(bytes[k], 0);
    }
    EXPECT_EQ(last, 0);
    plat_sockclose(silent);

    // The host gives up its stranger and waits again: the one of the two that called first is
    // taken, with no new caller (the bound only ends a wait that never takes it).
    closeconnection(&conn);
    plat_sockclose(stranger);
    callbacks();
    static std::chrono::steady_clock::time_point giveup;
    giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    conn.abortpoll = [](PKTCONN *) { return std::chrono::steady_clock::now() > giveup ? 1 : 0; };
    ASSERT_EQ(opennetconnection(&conn, 128, 7, &service), 1);
    const std::string m = frame("the joiner's");
    plat_socksend(joiner, m.data(), int(m.size()));
    ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
    EXPECT_EQ(got.packets[0], "the joiner's");
    ASSERT_EQ(connectionsend(&conn, "to the joiner", 13), 1);
    std::string heard;
    for (int i = 0; i < 20 && heard.find("to the joiner") == std::string::npos; i++) {
        char buffer[256];
        PLATSOCKPOLL p = {joiner, PLATSOCK_READ, 0};
        if (plat_sockpoll(&p, 1, 500) != 1) continue;
        const int n = plat_sockrecv(joiner, buffer, int(sizeof buffer), 0);
        if (n <= 0) break;
        heard.append(buffer, size_t(n));
    }
    EXPECT_NE(heard.find("to the joiner"), std::string::npos);
    EXPECT_EQ(e->refused.load(), refusedbefore + 1);
    plat_sockclose(joiner);
    plat_sockclose(later);
}

// A caller on a socket of its own (from 127.0.0.last) that says what it is told once its
// connect completes; -1 when the port did not answer within thirty seconds (a loaded host
// that has not yet accepted the callers before it). Its reads never wait.
int callnowait(uint16_t port, const std::string &says, uint8_t last = 1) {
    const int s = plat_sockstream();
    const uint8_t from[4] = {127, 0, 0, last};
    plat_sockbind(s, from, 0);
    plat_sockoptions(s);
    if (plat_sockconnect(s, LOOPBACK, port) != 0) {
        PLATSOCKPOLL p = {s, PLATSOCK_WRITE, 0};
        if (plat_sockpoll(&p, 1, 30000) != 1 || plat_sockconnectresult(s) != PLATSOCK_OK) {
            plat_sockclose(s);
            return -1;
        }
    }
    plat_socksend(s, says.data(), int(says.size()));
    return s;
}

// Reads what the host sent a caller: 1 when it hung up on it, 0 when the line is open (and
// has said something), -1 when nothing came within ms milliseconds.
int hungup(int s, int ms) {
    bool heard = false;
    for (int i = 0; i < 256; i++) {
        PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
        if (plat_sockpoll(&p, 1, heard ? 20 : ms) != 1) return heard ? 0 : -1;
        char bytes[64];
        const int n = plat_sockrecv(s, bytes, int(sizeof bytes), 0);
        if (n == 0 || (n < 0 && plat_sockerror() != PLATSOCK_WOULDBLOCK)) return 1;
        heard = true;
    }
    return 0;
}

// Strangers that hold the line (this program's hello, then keep-alives for ever) while the
// host is busy with a caller: twenty calls from one address, more than the waiting places,
// all heard before the real joiner calls from another. Each of its calls after its first
// takes the place of the one before, which is closed, so that the address holds two places
// and the joiner waits behind those two alone: the next opens take the stranger's first and
// last calls, the one after them the joiner.
TEST_F(TcpNet, StrangersFromOneAddressHoldTwoPlacesAheadOfTheJoiner) {
    const uint16_t port = host();
    TCPSOCKET *e = NETDRV_TcpEndpoint();
    int busy = -1;
    ASSERT_EQ(acceptcaller(port, &busy), 1);
    constexpr int STRANGERS = 20;
    // The callers, each sent a keep-alive every quarter second until the test ends.
    struct Holding {
        std::vector<int> callers;
        std::mutex held;
        std::atomic<int> on{1};
        std::thread keepalives{[this] {
            while (on.load()) {
                {
                    std::lock_guard<std::mutex> hold(held);
                    for (int s : callers) plat_socksend(s, "\0\0", 2);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(250));
            }
        }};
        void add(int s) {
            std::lock_guard<std::mutex> hold(held);
            callers.push_back(s);
        }
        ~Holding() {
            on.store(0);
            keepalives.join();
            for (int s : callers) plat_sockclose(s);
        }
    } holding;
    std::vector<int> &callers = holding.callers;
    for (int i = 0; i < STRANGERS; i++) {
        const int s = callnowait(port, greeting() + frame("stranger"), 2);
        ASSERT_GE(s, 0) << "stranger " << i;
        holding.add(s);
    }
    // Each stranger is heard out: it hears a keep-alive within its first second or so,
    // or is hung up on for a newer call.
    for (int i = 0; i < STRANGERS; i++) ASSERT_GE(hungup(callers[size_t(i)], 10000), 0) << i;
    const int joiner = callnowait(port, greeting());
    ASSERT_GE(joiner, 0);
    holding.add(joiner);
    ASSERT_EQ(hungup(joiner, 10000), 0) << "the joiner was not heard out";
    int closed = 0;
    for (int i = 0; i < STRANGERS; i++) closed += hungup(callers[size_t(i)], 0) == 1;
    EXPECT_EQ(closed, STRANGERS - 2);

    closeconnection(&conn);
    plat_sockclose(busy);
    static std::chrono::steady_clock::time_point giveup;
    for (const char *taken : {"stranger", "stranger", "the joiner's"}) {
        SCOPED_TRACE(taken);
        closeconnection(&conn);
        callbacks();
        got.packets.clear();
        got.count = 0;
        giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        conn.abortpoll = [](PKTCONN *) {
            return std::chrono::steady_clock::now() > giveup ? 1 : 0;
        };
        ASSERT_EQ(opennetconnection(&conn, 128, 7, &service), 1);
        if (taken != std::string("stranger")) {
            const std::string m = frame(taken);
            plat_socksend(joiner, m.data(), int(m.size()));
        }
        ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
        EXPECT_EQ(got.packets[0], taken);
    }
    EXPECT_GE(e->refused.load(), closed);
}

// The waiting order, with callers from loopback addresses of their own (127.0.0.x), each
// saying its name as its first message: the next open takes the caller who called first; an
// address holds two places at most, its earliest call's and its newest call's (the one
// between goes); a call when every place is held is turned away (a keep-alive, then the
// close), never one that waits; and a call from an address the host gave up waits behind the
// others' and gives its place up to one whose address was not. So a joiner already waiting
// is neither passed nor thrown out by later calls, nor kept out by addresses given up.
TEST_F(TcpNet, TheLineKeepsEachCallersPlaceByItsRules) {
    struct Step {
        char op;          // 'c' a call from 127.0.0.last, 't' the next open's take,
                          // 'x' turned away (a keep-alive and the close), 'g' the host gives
                          // up the address 127.0.0.last, 'j' junk from it (closed at once)
        const char *name; // who calls, who is taken, or who was closed
        uint8_t last;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
    };
    std::vector<Step> full, givenupfull, fullofgivenup;
    for (int i = 0; i < TCP_GREETERS; i++) {
        full.push_back({'c', i == 0 ? "place 1" : "another place", uint8_t(10 + i)});
        fullofgivenup.push_back({'g', "", uint8_t(10 + i)});
        fullofgivenup.push_back(
            {'c', i == 0 ? "given up 1" : i == TCP_GREETERS - 1 ? "given up last" : "given up",
             uint8_t(10 + i)});
    }
    givenupfull = full;
    full.insert(full.end(),
                {{'c', "one too many", 30}, {'x', "one too many", 0}, {'t', "place 1", 0}});
    givenupfull.insert(givenupfull.end(), {{'g', "", 30},
                                           {'c', "given up, one too many", 30},
                                           {'x', "given up, one too many", 0},
                                           {'t', "place 1", 0}});
    fullofgivenup.insert(fullofgivenup.end(), {{'c', "joiner", 1},
                                               {'x', "given up last", 0},
                                               {'t', "joiner", 0},
                                               {'t', "given up 1", 0}});
    const Case cases[] = {
        {"eight calls from one other address after the joiner",
         {{'c', "stranger", 2},
          {'t', "stranger", 0},
          {'c', "joiner", 1},
          {'c', "call 1", 3},
          {'c', "call 2", 3},
          {'c', "call 3", 3},
          {'c', "call 4", 3},
          {'c', "call 5", 3},
          {'c', "call 6", 3},
          {'c', "call 7", 3},
          {'c', "call 8", 3},
          {'x', "call 2", 0},
          {'x', "call 7", 0},
          {'t', "joiner", 0},
          {'t', "call 1", 0},
          {'t', "call 8", 0}}},
        {"a stranger's two calls around the joiner keep their places",
         {{'c', "stranger", 2},
          {'c', "joiner", 1},
          {'c', "stranger again", 2},
          {'t', "stranger", 0},
          {'t', "joiner", 0},
          {'t', "stranger again", 0}}},
        {"a stranger the host took calls again after the joiner",
         {{'c', "stranger", 2},
          {'t', "stranger", 0},
          {'c', "joiner", 1},
          {'c', "stranger again", 2},
          {'t', "joiner", 0}}},
        {"callers from addresses in turn after the joiner",
         {{'c', "joiner", 1},
          {'c', "a", 3},
          {'c', "b", 4},
          {'c', "c", 5},
          {'c', "a again", 3},
          {'c', "a once more", 3},
          {'x', "a again", 0},
          {'t', "joiner", 0},
          {'t', "a", 0},
          {'t', "b", 0},
          {'t', "c", 0},
          {'t', "a once more", 0}}},
        {"every place held: a newer caller is turned away, not one who waits", full},
        {"the calls of the joiner's own address after him never take his place",
         {{'c', "joiner", 1},
          {'c', "behind his address", 1},
          {'c', "behind again", 1},
          {'c', "behind once more", 1},
          {'x', "behind his address", 0},
          {'x', "behind again", 0},
          {'t', "joiner", 0},
          {'t', "behind once more", 0}}},
        {"an address given up waits behind a later caller whose was not",
         {{'g', "", 3},
          {'c', "given up", 3},
          {'j', "junk", 4},
          {'c', "after its junk", 4},
          {'c', "joiner", 1},
          {'t', "joiner", 0},
          {'t', "given up", 0},
          {'t', "after its junk", 0}}},
        {"a caller given up waits behind the joiner with the call it made before",
         {{'c', "stranger", 2},
          {'t', "stranger", 0},
          {'c', "stranger again", 2},
          {'c', "joiner", 1},
          {'g', "", 2},
          {'t', "joiner", 0},
          {'t', "stranger again", 0}}},
        {"a line full of addresses given up makes room for the joiner", fullofgivenup},
        {"an address given up is turned away from a full line", givenupfull},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t port = host();
        TCPSOCKET *e = NETDRV_TcpEndpoint();
        ASSERT_NE(e, nullptr);
        std::vector<std::pair<std::string, int>> sockets;
        auto socketof = [&](const char *name) {
            for (auto it = sockets.rbegin(); it != sockets.rend(); ++it)
                if (it->first == name) return it->second;
            return -1;
        };
        bool open = false;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.name);
            if (step.op == 'c') {
                const int s = plat_sockstream();
                sockets.emplace_back(step.name, s);
                const uint8_t from[4] = {127, 0, 0, step.last};
                ASSERT_EQ(plat_sockbind(s, from, 0), 0);
                ASSERT_EQ(plat_sockconnect(s, LOOPBACK, port), 0);
                const int before = e->placed.load() + e->refused.load();
                const std::string says = greeting() + frame(step.name);
                plat_socksend(s, says.data(), int(says.size()));
                // Heard out: it took a place, or was closed.
                ASSERT_TRUE(
                    waitfor([&] { return e->placed.load() + e->refused.load() > before; }, 10000));
                continue;
            }
            if (step.op == 'x') {
                // A keep-alive (two zero bytes) at least, then the close.
                const int s = socketof(step.name);
                std::string heard;
                for (int i = 0; i < 256; i++) {
                    PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
                    if (plat_sockpoll(&p, 1, 10000) != 1) break;
                    char bytes[256];
                    const int n = plat_sockrecv(s, bytes, int(sizeof bytes), 0);
                    if (n <= 0) break;
                    heard.append(bytes, size_t(n));
                }
                EXPECT_GE(heard.size(), 2u);
                EXPECT_EQ(heard.find_first_not_of('\0'), std::string::npos);
                EXPECT_EQ(hungup(s, 1000), 1);
                continue;
            }
            if (step.op == 'g') {
                NETADDRESS a{};
                a.bytes[4] = 127;
                a.bytes[7] = step.last;
                NETDRV_TcpGiveUp(e, &a);
                continue;
            }
            if (step.op == 'j') {
                const int before = e->refused.load();
                const int s = callfrom(port, step.last, "junk, not a hello");
                sockets.emplace_back(step.name, s);
                ASSERT_TRUE(waitfor([&] { return e->refused.load() > before; }, 10000));
                EXPECT_EQ(hungup(s, 10000), 1);
                continue;
            }
            if (open) closeconnection(&conn);
            callbacks();
            got.packets.clear();
            got.count = 0;
            static std::chrono::steady_clock::time_point giveup;
            giveup = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            conn.abortpoll = [](PKTCONN *) {
                return std::chrono::steady_clock::now() > giveup ? 1 : 0;
            };
            ASSERT_EQ(opennetconnection(&conn, 128, 7, &service), 1);
            open = true;
            ASSERT_TRUE(waitfor([] { return got.count.load() >= 1; }, 10000));
            EXPECT_EQ(got.packets[0], step.name);
        }
        closeconnection(&conn);
        killnetservice(&service);
        for (const auto &s : sockets) plat_sockclose(s.second);
    }
}

// A caller waiting in the host's line keeps its place through the silence a loaded machine
// makes (its own stall, or this one's: seconds without its keep-alives); only a silence past
// TCP_PLACESECONDS closes it, with a log line that says so. The library's clock is moved on
// by hand, a tenth of a second at a time.
TEST_F(TcpNet, AWaitingCallerKeepsItsPlaceThroughTheSilenceOfAStalledMachine) {
    ManualClock manual;
    const uint16_t port = host();
    TCPSOCKET *e = NETDRV_TcpEndpoint();
    ASSERT_NE(e, nullptr);
    const struct {
        int silentSeconds;
        bool kept;
    } cases[] = {{5, true}, {10, true}, {TCP_PLACESECONDS - 1, true}, {TCP_PLACESECONDS + 1, false}};
    uint8_t from = 40;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.silentSeconds);
        const int placed = e->placed.load(), refused = e->refused.load();
        const int s = callfrom(port, from++, greeting());
        ASSERT_TRUE(waitfor([&] { return e->placed.load() > placed; }, 10000));
        // Silent: the host's keep-alives are read and dropped.
        for (int t = 0; t < c.silentSeconds * 10; t++) {
            plat_clockadvance(100);
            PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
            char bytes[64];
            if (plat_sockpoll(&p, 1, 2) == 1) plat_sockrecv(s, bytes, int(sizeof bytes), 0);
        }
        if (c.kept) {
            // A pass or two of the I/O thread on the clock as it stands.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(e->refused.load(), refused);
            EXPECT_NE(hungup(s, 200), 1);
        } else {
            EXPECT_TRUE(waitfor([&] { return e->refused.load() == refused + 1; }, 10000));
            EXPECT_EQ(hungup(s, 10000), 1);
        }
        plat_sockclose(s);
        // Its hang-up, if it was still there, is heard before the next case counts from here.
        ASSERT_TRUE(waitfor([&] { return e->refused.load() == refused + 1; }));
    }
}

// Calls from many addresses at a full line, each calling again every second for a minute of
// the library's clock: the log names each address turned away once and then tells how many
// more of its calls were turned away every ten seconds, so that its lines stay few however
// often they call; the turn-aways of more addresses than it counts apart are told together.
// Every turn-away is accounted for, by its own line or in a count.
TEST_F(TcpNet, TurnAwaysOfAFullLineAreToldOncePerAddressAndThenCounted) {
    const struct { int addresses, seconds; } cases[] = {{20, 60}, {150, 30}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.addresses);
        ManualClock manual;
        const uint16_t port = host();
        TCPSOCKET *e = NETDRV_TcpEndpoint();
        ASSERT_NE(e, nullptr);
        testing::internal::CaptureStdout();
        std::vector<int> open;
        // The test's ends of the calls the host has closed are closed too.
        auto sweep = [&] {
            for (size_t i = 0; i < open.size();) {
                PLATSOCKPOLL p = {open[i], PLATSOCK_READ, 0};
                char bytes[64];
                int n = 1;
                while (n > 0 && plat_sockpoll(&p, 1, 0) == 1)
                    n = plat_sockrecv(open[i], bytes, int(sizeof bytes), 0);
                if (n > 0) {
                    i++;
                    continue;
                }
                plat_sockclose(open[i]);
                open.erase(open.begin() + std::ptrdiff_t(i));
            }
        };
        int calls = 0;
        for (int second = 0; second < c.seconds; second++) {
            for (int a = 0; a < c.addresses; a++) {
                const int before = e->placed.load() + e->refused.load();
                open.push_back(callfrom(port, uint8_t(100 + a), greeting() + frame("again")));
                calls++;
                ASSERT_TRUE(
                    waitfor([&] { return e->placed.load() + e->refused.load() > before; }, 10000));
                sweep();
            }
            plat_clockadvance(1000);
        }
        // The calls that held the places wait out their time and are turned away too.
        plat_clockadvance((TCP_WAITSECONDS + 1) * 1000);
        EXPECT_TRUE(waitfor([&] { return e->turnedaway.load() == calls; }, 10000))
            << e->turnedaway.load() << " of " << calls;
        EXPECT_EQ(e->refused.load(), calls);
        // The endpoint's close tells the counts not yet told.
        killnetservice(&service);
        const std::string said = testing::internal::GetCapturedStdout();
        for (int s : open) plat_sockclose(s);

        std::istringstream in(said);
        int lines = 0, told = 0;
        std::set<std::string> named;
        for (std::string line; std::getline(in, line);) {
            if (line.find("turned away") == std::string::npos) continue;
            lines++;
            int more = 0;
            if (std::sscanf(line.c_str(), "tcpnet: %d more call", &more) == 1) {
                told += more;
            } else if (line.find("; turned away") != std::string::npos) {
                told++;
                const size_t at = line.find("caller ") + 7;
                named.insert(line.substr(at, line.find(':', at) - at));
            }
        }
        const int apart = std::min(c.addresses, int(TCP_TURNAWAYADDRESSES));
        const int spans = c.seconds / TCP_TURNAWAYSECONDS + 3; // with the holders' wait
        EXPECT_LE(lines, (apart + 1) * (spans + 1)) << said.substr(0, 4000);
        EXPECT_EQ(told, calls);
        EXPECT_GE(int(named.size()), apart);
    }
}

// Strangers at a waiting host: garbage, silence, a hello cut short or not followed by a
// message, hellos of another program or version and a first message too long are each
// closed with a log line, and the host goes on waiting; a silent caller holds nobody up,
// and the real caller that comes meanwhile is taken. The library's clock stands still but
// where the test moves it: each stranger is closed for what it said, never for its time, and
// the real caller is heard out and handed over while the silent ones' hello time has not
// begun to run.
TEST_F(TcpNet, AWaitingHostTakesOnlyACallerWithASoundHello) {
    ManualClock manual;
    const uint16_t port = host();
    TCPSOCKET *e = NETDRV_TcpEndpoint();
    NETID other = NETID_APPLICATION;
    other.bytes[15] ^= 1;
    std::string reserved = hello();
    reserved[23] = 1;
    const std::string version = "it speaks link version " + std::to_string(TCP_LINKVERSION + 1) +
                                ", this machine " + std::to_string(TCP_LINKVERSION);
    struct Stranger {
        const char *what;
        std::string says;
        bool hangup;     // it goes away after saying it
        std::string why; // what the log says of it
    };
    const Stranger strangers[] = {
        {"garbage", "GET / HTTP/1.0\r\n\r\n", false, "bytes that are no hello"},
        {"a length-prefixed message and no hello", frame("hello"), false,
         "bytes that are no hello"},
        {"another program's hello", hello(other), false, "hello is another program's"},
        {"another version's hello", hello(NETID_APPLICATION, TCP_LINKVERSION + 1), false, version},
        {"a hello of this version with its reserved bytes set", reserved, false,
         "its hello's reserved bytes are not zero"},
        {"half a hello, then hung up", hello().substr(0, 10), true, "hung up before"},
        {"a hello, then hung up", hello(), true, "hung up before"},
        {"a hello and a first message too long", hello() + "\x04\x01", false,
         "first message is too long"},
    };
    testing::internal::CaptureStdout();
    std::vector<int> sockets;
    for (const Stranger &s : strangers) {
        sockets.push_back(call(port, s.says));
        if (s.hangup) plat_sockshutdown(sockets.back());
    }
    const bool allrefused =
        waitfor([&] { return e->refused.load() == int(std::size(strangers)); });
    const std::string said = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(allrefused) << said;
    for (const Stranger &s : strangers)
        EXPECT_NE(said.find(s.why), std::string::npos) << s.what << "\n" << said;
    // Only the hello of another version is told as one.
    EXPECT_EQ(said.find("link version"), said.rfind("link version")) << said;
    for (size_t i = 0; i < std::size(strangers); i++) {
        char byte;
        if (!strangers[i].hangup) {
            EXPECT_EQ(plat_sockrecv(sockets[i], &byte, 1, 0), 0) << strangers[i].what;
        }
        plat_sockclose(sockets[i]);
    }
    EXPECT_LT(e->pendingsocket.load(), 0);

    // A silent caller and one that falls silent after its hello first, then the real one,
    // while an open waits: it is heard out and handed over with the clock standing still, so
    // before the others' hello time has begun to run, and taken on the open's next tick.
    const uint32_t start = readticks();
    const int refusedbefore = e->refused.load();
    const int silent = call(port, "");
    const int hellothensilent = call(port, hello());
    const int caller = call(port, greeting());
    callbacks();
    const Paced open =
        pacedopen([&] { return e->pendingsocket.load() >= 0; }, TCP_HELLOSECONDS * timerrate() / 2);
    EXPECT_TRUE(open.ready) << "the real caller was not heard out while the clock stood still";
    EXPECT_EQ(open.readyticks, start);
    ASSERT_EQ(open.opened, 1);
    EXPECT_EQ(e->refused.load(), refusedbefore); // the silent ones still wait
    const std::string m = frame("after the hello");
    plat_socksend(caller, m.data(), int(m.size()));
    ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
    EXPECT_EQ(got.packets[0], "after the hello");
    // The silent callers are closed once their hello time has passed.
    plat_clockadvance(TCP_HELLOSECONDS * timerrate() + 1 - int(readticks() - start));
    ASSERT_TRUE(waitfor([&] { return e->refused.load() == refusedbefore + 2; }));
    for (int s : {silent, hellothensilent}) {
        char byte;
        EXPECT_EQ(plat_sockrecv(s, &byte, 1, 0), 0);
        plat_sockclose(s);
    }
    plat_sockclose(caller);
}

// The processor time this process has used so far (every thread), in microseconds.
long cpumicros() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000L + u.ru_utime.tv_usec +
           u.ru_stime.tv_usec;
}
// The processor time used over one second in which nothing is sent.
long idlesecond(const char *what) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const long before = cpumicros();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const long used = cpumicros() - before;
    std::printf("%s: %ld ms of processor time in 1000 ms\n", what, used / 1000);
    return used;
}

// Part of a message, and then nothing: a waiting host and a live link wait for the rest
// asleep (the I/O thread used to find the part readable on every poll and spin a core until
// the silence time-out: 970-1,055 ms a second), and the message is taken whole once the
// rest comes. The timer at 1,000 Hz and the open's wait for a caller, a round a
// millisecond, take 10-20% of a core under the sanitizers.
TEST_F(TcpNet, PartOfAMessageIsAwaitedAsleep) {
    const uint16_t port = host();
    // A waiting host whose caller sends its hello and one byte of a message's length.
    callbacks();
    conn.abortpoll = [](PKTCONN *) { return abortopen.load(); };
    abortopen = 0;
    int stranger = -1;
    long used = -1;
    std::thread t([&] {
        stranger = call(port, hello() + std::string(1, '\0'));
        used = idlesecond("a waiting host holding a hello and one byte");
        abortopen = 1;
    });
    EXPECT_EQ(opennetconnection(&conn, 128, 7, &service), 0); // given up: nobody was taken
    t.join();
    abortopen = 0;
    EXPECT_LT(used, 400000);
    plat_sockclose(stranger);

    // A live link whose peer sends half a message and stalls.
    int caller = -1;
    ASSERT_EQ(acceptcaller(port, &caller), 1);
    const std::string m = frame(std::string(100, 'h'));
    plat_socksend(caller, m.data(), 51);
    EXPECT_LT(idlesecond("a live link holding half a message"), 400000);
    EXPECT_EQ(got.count.load(), 0);
    plat_socksend(caller, m.data() + 51, int(m.size()) - 51);
    ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
    EXPECT_EQ(got.packets[0], std::string(100, 'h'));
    EXPECT_EQ(got.disconnects.load(), 0);
    plat_sockclose(caller);
}

TEST_F(TcpNet, JoinerConnectsRetriesUnansweredAndFailsAtOnceWhenRefused) {
    host();
    // A listener of the test's own on a system-chosen port.
    const int listener = plat_sockstream();
    const uint8_t any[4] = {0, 0, 0, 0};
    ASSERT_EQ(plat_sockbind(listener, any, 0), 0);
    ASSERT_EQ(plat_socklisten(listener, 5), 0);
    uint16_t port = 0;
    plat_sockname(listener, nullptr, &port);

    callbacks();
    ASSERT_EQ(netaddressfromtext(&service, "127.0.0.1", port, &conn.net.peer), 1);
    NETDRV_TcpEndpoint()->unanswered.store(1); // the first attempt hears nothing
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(opennetconnection(&conn, 128, 7, &service), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    const int peer = plat_sockaccept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    // The joiner's hello and a keep-alive go first, then its messages.
    EXPECT_EQ(readn(peer, TCP_HELLOBYTES + 2), greeting());
    ASSERT_EQ(connectionsend(&conn, "joined", 6), 1);
    EXPECT_EQ(readn(peer, 8), frame("joined"));
    plat_sockclose(peer);
    ASSERT_TRUE(waitfor([] { return got.disconnects.load() == 1; }));
    EXPECT_EQ(closeconnection(&conn), 1);

    // Nobody listening: refused, and the open fails at once: before the time of its next try
    // on a clock that moves on only when the test lets it, and with no try after the first.
    plat_sockclose(listener);
    callbacks();
    ASSERT_EQ(netaddressfromtext(&service, "127.0.0.1", port, &conn.net.peer), 1);
    ManualClock manual;
    testing::internal::CaptureStdout();
    const Paced open = pacedopen([] { return true; }, 2 * timerrate());
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(open.opened, 0);
    EXPECT_LT(open.beats, timerrate()) << said;
    EXPECT_EQ(said.find("trying again"), std::string::npos) << said;
    EXPECT_EQ(conn.buffer, nullptr);
}

// A joiner waiting in its host's line (it has heard nothing but keep-alives) keeps its call
// through a few seconds of the host's silence, however short the packet layers' allowance of a
// link: the host may stand still a while. Once the host has spoken, the link's allowance holds.
TEST_F(TcpNet, AJoinerInTheLineAllowsItsHostAFewSecondsOfSilence) {
    host();
    const int listener = plat_sockstream();
    const uint8_t any[4] = {0, 0, 0, 0};
    ASSERT_EQ(plat_sockbind(listener, any, 0), 0);
    ASSERT_EQ(plat_socklisten(listener, 5), 0);
    uint16_t port = 0;
    plat_sockname(listener, nullptr, &port);
    callbacks();
    ASSERT_EQ(netaddressfromtext(&service, "127.0.0.1", port, &conn.net.peer), 1);
    ASSERT_EQ(opennetconnection(&conn, 128, 7, &service), 1);
    const int peer = plat_sockaccept(listener, nullptr, nullptr);
    ASSERT_GE(peer, 0);
    EXPECT_EQ(readn(peer, TCP_HELLOBYTES + 2), greeting());
    // The host's place given: one keep-alive, then three seconds of nothing against an
    // allowance of half a second.
    packetlayer_timeout.store(500);
    plat_socksend(peer, "\0\0", 2);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(got.timeouts.load(), 0);
    // The host speaks: from now on half a second of silence is the end of it.
    const std::string m = frame("taken");
    plat_socksend(peer, m.data(), int(m.size()));
    ASSERT_TRUE(waitfor([] { return got.count.load() == 1; }));
    EXPECT_TRUE(waitfor([] { return got.timeouts.load() >= 1; }, 10000));
    plat_sockclose(peer);
    plat_sockclose(listener);
}

TEST_F(TcpNet, AddressTextsPortsAndServiceIds) {
    const uint16_t port = host();
    NETADDRESS a{}, b{};
    EXPECT_EQ(netaddressfromtext(&service, "", 5, &a), 0);
    EXPECT_EQ(netaddressfromtext(&service, "127.0.0.", 5, &a), 0);
    // (A name that no one knows is not asked for: the question would leave this machine for
    // its name server.)
    ASSERT_EQ(netaddressfromtext(&service, "127.0.0.1", 10003, &a), 1);
    char text[16];
    int p = 0;
    ASSERT_EQ(nettextfromaddress(&service, &a, text, &p), 1);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(p, 10003);
    EXPECT_EQ(a.bytes[0], 2); // connect to it
    ASSERT_EQ(netaddressfromtext(&service, "localhost", 0, &b), 1); // a name is looked up
    ASSERT_EQ(nettextfromaddress(&service, &b, text, &p), 1);
    EXPECT_EQ(p, port); // port 0: the endpoint's own
    EXPECT_EQ(netcompareaddress(&service, &a, &a), 1);
    EXPECT_EQ(netcompareaddress(&service, &a, &b), 0);
    EXPECT_EQ(netaddressfromtext(&service, "127.0.0.1", 70000, &a), 0);

    // Another id, and a port outside the range, open nothing.
    NETSERVICE other{};
    EXPECT_EQ(initnetservice(&other, nullptr, &NETID_APPLICATION, &NETID_IPX, 0, "Q", "Q"), 0);
    killnetservice(&service);
    EXPECT_EQ(initnetservice(&other, nullptr, &NETID_APPLICATION, &NETID_TCPIP, 70000, "Q", "Q"), 0);
    EXPECT_EQ(NETDRV_TcpEndpoint(), nullptr);
}

TEST_F(TcpNet, RegistrationNeedsSocketsAndTheDialUpLibrary) {
    NETDRV_TcpSetRasName("norasapi.dll");
    EXPECT_EQ(NETDRV_RegisterTcp(nullptr), nullptr);
    NETDRV_TcpSetRasName(nullptr);
    EXPECT_NE(NETDRV_RegisterTcp(nullptr), nullptr);
    plat_sockrefuse(1);
    EXPECT_EQ(plat_sockstream(), -1);
    EXPECT_EQ(NETDRV_TcpStartup(), 0);
    plat_sockrefuse(0);
}

} // namespace
