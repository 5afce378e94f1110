// The link session's threads together on a real TCP/IP link: the lockstep sends and takes
// frames on the timer thread, the service's I/O thread fills the rings, the main thread
// sends and takes game data, and a close comes while the timer still runs. The other
// machine is a plain socket on a thread of the test that sends every message back, so
// this machine's frames return as the peer's.
#include "link.h"
#include "lockstep.h"
#include "tcpnet.h"

#include "fatal.h"
#include "keyboard.h"
#include "window.h"
#include "mem.h"
#include "heldport.h"
#include "platsock.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

const uint8_t LOOPBACK[4] = {127, 0, 0, 1};

bool readall(int s, uint8_t *p, int n) {
    for (int at = 0; at < n;) {
        const int r = plat_sockrecv(s, p + at, n - at, 0);
        if (r <= 0) return false;
        at += r;
    }
    return true;
}

void echo(int s) {
    uint8_t m[2 + 1024];
    while (readall(s, m, 2)) {
        const int n = m[0] << 8 | m[1];
        if (n > 1024 || !readall(s, m + 2, n)) break;
        if (plat_socksend(s, m, n + 2) != n + 2) break;
    }
    plat_sockclose(s);
}

CONTROLLER_Lockstep lockstep;
std::atomic<uint32_t> words{1};
int sendframes(void *, const void *data, int length) { return LINK_SendInputFrames(data, length); }
int receiveframes(void *, void *buffer, int maximum) { return LINK_ReceiveInputFrames(buffer, maximum); }
int broken(void *) { return LINK_IsBroken(); }
int readpair(void *, int) { return int(words.fetch_add(1) & 0xFFFF); }
void tick() { LOCKSTEP_TimerTick(lockstep); }

TEST(LinkSessionThreads, LockstepAndDataOnTheirThreadsThenACloseWhileTheTimerRuns) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(1000);
    const int port = qvtest::heldport();

    std::thread peer([port] {
        for (int tries = 0; tries < 400; tries++) {
            const int s = plat_sockstream();
            if (plat_sockconnect(s, LOOPBACK, port) == 0) {
                // The hello and a keep-alive, as a caller of this program opens.
                uint8_t hello[TCP_HELLOBYTES + 2] = {};
                NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
                plat_socksend(s, hello, TCP_HELLOBYTES + 2);
                return echo(s);
            }
            plat_sockclose(s);
            threadsleep(5);
        }
    });
    ASSERT_EQ(LINK_HostTcp(port), 1);

    lockstep.link = {nullptr, sendframes, receiveframes, broken};
    lockstep.readPair = readpair;
    LOCKSTEP_Reset(lockstep);
    lockstep.running.store(1);
    addtimer(tick);
    // Frames go round while the main thread's data goes round.
    int back = 0;
    // Until the data is back and frames have gone round for a while (bounded: a loaded
    // machine may serve the timer late).
    for (int i = 0; i < 3000 && (back < 100 || lockstep.framesReceived.load() <= 20); i++) {
        uint8_t m[40] = {uint8_t(i)};
        if (i < 100) {
            ASSERT_EQ(LINK_SendData(m, sizeof m), int(sizeof m));
        }
        uint8_t in[126];
        while (LINK_ReceiveData(in, sizeof in) > 0) back++;
        if (LOCKSTEP_FrameReady(lockstep)) {
            LOCKSTEP_Advance(lockstep);
            LOCKSTEP_Advance(lockstep);
        }
        threadsleep(1);
    }
    EXPECT_EQ(back, 100);
    EXPECT_GT(lockstep.framesReceived.load(), 20u);
    EXPECT_FALSE(LINK_IsBroken());
    // The close waits for a lockstep call in progress; later calls answer "down".
    LINK_Close();
    EXPECT_EQ(LINK_SendInputFrames("12345678", 8), -1);
    removetimer(tick);
    peer.join();
    killtimer();
}

// A caller of this program: its hello and a keep-alive, then whatever it is told.
int caller(int port) {
    for (int tries = 0; tries < 400; tries++) {
        const int s = plat_sockstream();
        if (plat_sockconnect(s, LOOPBACK, uint16_t(port)) == 0) {
            uint8_t hello[TCP_HELLOBYTES + 2] = {};
            NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
            plat_socksend(s, hello, TCP_HELLOBYTES + 2);
            return s;
        }
        plat_sockclose(s);
        threadsleep(5);
    }
    return -1;
}

// A host whose first caller says nothing more goes back to waiting on its endpoint and
// takes the caller that called meanwhile; the link then carries the game's data both ways.
// Only a connected direct TCP/IP host can go back to waiting.
TEST(LinkSessionThreads, AHostGoesBackToWaitingAndTakesTheCallerThatCameMeanwhile) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(1000);
    LINK_Close();
    EXPECT_EQ(LINK_HostTcpNext(), 0);
    const int port = qvtest::heldport();
    int stranger = -1, joiner = -1;
    std::thread callers([&] {
        stranger = caller(port);
        threadsleep(100);
        joiner = caller(port);
    });
    ASSERT_EQ(LINK_HostTcp(port), 1);
    callers.join();
    ASSERT_GE(joiner, 0);
    std::thread echoing([&] { echo(joiner); });
    ASSERT_EQ(LINK_HostTcpNext(), 1);
    plat_sockclose(stranger);
    const uint8_t m[3] = {'a', 'b', 'c'};
    ASSERT_EQ(LINK_SendData(m, 3), 3);
    uint8_t in[126] = {};
    int n = 0;
    for (int i = 0; i < 3000 && n == 0; i++) {
        n = LINK_ReceiveData(in, sizeof in);
        if (n == 0) threadsleep(1);
    }
    EXPECT_EQ(n, 3);
    EXPECT_EQ(std::memcmp(in, m, 3), 0);
    EXPECT_FALSE(LINK_IsBroken());
    LINK_Close();
    echoing.join();
    killtimer();
}

// A caller of this program from the loopback address 127.0.0.last.
int callerfrom(int port, uint8_t last) {
    for (int tries = 0; tries < 400; tries++) {
        const int s = plat_sockstream();
        const uint8_t from[4] = {127, 0, 0, last};
        plat_sockbind(s, from, 0);
        if (plat_sockconnect(s, LOOPBACK, uint16_t(port)) == 0) {
            uint8_t hello[TCP_HELLOBYTES + 2] = {};
            NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
            plat_socksend(s, hello, TCP_HELLOBYTES + 2);
            return s;
        }
        plat_sockclose(s);
        threadsleep(5);
    }
    return -1;
}

// Whether the host said anything to a caller within ten seconds.
bool spokento(int s) {
    PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
    uint8_t b[2];
    return plat_sockpoll(&p, 1, 10000) == 1 && plat_sockrecv(s, b, 1, 0) == 1;
}

bool givenup(uint8_t last) {
    const TCPSOCKET *e = NETDRV_TcpEndpoint();
    const uint8_t ip[4] = {127, 0, 0, last};
    for (int i = 0; e && i < TCP_GIVENUPADDRESSES; i++)
        if (e->givenup[i].tick && std::memcmp(e->givenup[i].ip, ip, 4) == 0) return true;
    return false;
}

// The caller in the set-up and the one waiting behind it both hang up: the first as the host
// sees its link go, the second once the host has taken it in the first one's stead, inside
// the take, before any set-up. Neither ends the host: it gives both up and takes the joiner
// who calls next, or, with nobody calling, waits until its player stops it (Esc).
TEST(LinkSessionThreads, CallersThatHangUpNeverEndAHost) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(1000);
    for (const bool joins : {true, false}) {
        SCOPED_TRACE(joins ? "a joiner calls after the hang-ups" : "nobody calls after them");
        LINK_Close();
        const int port = qvtest::heldport();
        int first = -1;
        std::thread calling([&] { first = callerfrom(port, 2); });
        ASSERT_EQ(LINK_HostTcp(port), 1);
        calling.join();
        ASSERT_GE(first, 0);
        const int second = callerfrom(port, 3);
        ASSERT_TRUE(spokento(second)) << "the second caller was not heard out";
        TCPSOCKET *e = NETDRV_TcpEndpoint();
        ASSERT_NE(e, nullptr);
        std::atomic<int> next{0};
        int joiner = -1;
        std::thread hangups([&] {
            plat_sockclose(first);
            for (int i = 0; i < 10000 && !next.load(); i++) threadsleep(1);
            // The host waits again, and takes the second.
            for (int i = 0; i < 10000 && !e->wanted.load(); i++) threadsleep(1);
            for (int i = 0; i < 10000 && e->wanted.load(); i++) threadsleep(1);
            plat_sockclose(second);
            threadsleep(300);
            if (joins)
                joiner = callerfrom(port, 4);
            else
                queuekey(27, 1, 0);
        });
        for (int i = 0; i < 10000 && !LINK_IsBroken(); i++) threadsleep(1);
        ASSERT_TRUE(LINK_IsBroken());
        next.store(1);
        const int r = LINK_HostTcpNext();
        hangups.join();
        EXPECT_TRUE(givenup(2));
        EXPECT_TRUE(givenup(3));
        EXPECT_FALSE(givenup(4));
        if (!joins) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(LINK_WasCancelled(), 1) << "the host ended before its player stopped it";
            LINK_Close();
            continue;
        }
        ASSERT_EQ(r, 1);
        ASSERT_GE(joiner, 0);
        std::thread echoing([&] { echo(joiner); });
        const uint8_t m[3] = {'x', 'y', 'z'};
        ASSERT_EQ(LINK_SendData(m, 3), 3);
        uint8_t in[126] = {};
        int n = 0;
        for (int i = 0; i < 3000 && n == 0; i++) {
            n = LINK_ReceiveData(in, sizeof in);
            if (n == 0) threadsleep(1);
        }
        EXPECT_EQ(n, 3);
        EXPECT_FALSE(LINK_IsBroken());
        LINK_Close();
        echoing.join();
    }
    killtimer();
}

// A joiner's call at a host that answers it: a keep-alive and the close (its line of
// callers is full) is LINK_LINEFULL, and the joiner knows it was turned away; the close
// alone is a failure of the opening; a keep-alive on an open line is a place in the line.
TEST(LinkSessionThreads, AJoinerKnowsItsCallWasTurnedAwayForAFullLine) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(1000);
    struct Case {
        const char *what;
        bool keepalive; // the host sends one after the caller's hello
        bool closes;
        int opened;
    };
    const Case cases[] = {
        {"a keep-alive and the close", true, true, LINK_LINEFULL},
        {"the close alone", false, true, 0},
        {"a keep-alive on a line kept open", true, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int port = qvtest::heldport();
        const int listener = plat_sockstream();
        const uint8_t any[4] = {0, 0, 0, 0};
        ASSERT_EQ(plat_sockreuse(listener), 0);
        ASSERT_EQ(plat_sockbind(listener, any, uint16_t(port)), 0);
        ASSERT_EQ(plat_socklisten(listener, 5), 0);
        std::atomic<int> done{0};
        std::thread host([&] {
            PLATSOCKPOLL p = {listener, PLATSOCK_READ, 0};
            if (plat_sockpoll(&p, 1, 10000) != 1) return;
            uint8_t ip[4];
            uint16_t from = 0;
            const int s = plat_sockaccept(listener, ip, &from);
            if (s < 0) return;
            // The caller's hello, read whole before the host answers.
            uint8_t hello[TCP_HELLOBYTES + 2];
            for (int got = 0, i = 0; got < int(sizeof hello) && i < 1000; i++) {
                PLATSOCKPOLL in = {s, PLATSOCK_READ, 0};
                if (plat_sockpoll(&in, 1, 10) != 1) continue;
                const int n = plat_sockrecv(s, hello + got, int(sizeof hello) - got, 0);
                if (n <= 0) break;
                got += n;
            }
            if (c.keepalive) plat_socksend(s, "\0\0", 2);
            for (int i = 0; i < 10000 && !c.closes && !done.load(); i++) threadsleep(1);
            plat_sockclose(s);
        });
        const int opened = LINK_JoinTcp("127.0.0.1", port);
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(LINK_TurnedAway(), c.opened == LINK_LINEFULL ? 1 : 0);
        done.store(1);
        host.join();
        LINK_Close();
        plat_sockclose(listener);
    }
    killtimer();
}

// An Esc while a joiner calls again at a host whose line is full (a keep-alive and the close
// for each call) ends the calling with the call it comes in, cancelled, whenever it comes:
// pressed after the caller last looked and before the next call began, or during a call,
// after the host's keep-alive and before its close.
TEST(LinkSessionThreads, AnEscWhileAJoinerCallsAgainEndsTheCall) {
    initthreads();
    initram();
    fatalreports.store(0);
    timermanual(0);
    inittimer(100); // the joiner's half second for the close: 50 ticks
    enum When { BEFORE, AFTERKEEPALIVE };
    const struct {
        const char *what;
        When when;
    } cases[] = {{"pressed between two calls", BEFORE},
                 {"pressed between the host's keep-alive and its close", AFTERKEEPALIVE}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const int port = qvtest::heldport();
        const int listener = plat_sockstream();
        const uint8_t any[4] = {0, 0, 0, 0};
        ASSERT_EQ(plat_sockreuse(listener), 0);
        ASSERT_EQ(plat_sockbind(listener, any, uint16_t(port)), 0);
        ASSERT_EQ(plat_socklisten(listener, 5), 0);
        std::atomic<int> on{1}, calls{0};
        std::thread host([&] {
            while (on.load()) {
                PLATSOCKPOLL p = {listener, PLATSOCK_READ, 0};
                if (plat_sockpoll(&p, 1, 20) != 1) continue;
                uint8_t ip[4];
                uint16_t from = 0;
                const int s = plat_sockaccept(listener, ip, &from);
                if (s < 0) continue;
                plat_socksend(s, "\0\0", 2);
                // The second call hears the Esc come between the keep-alive and the close,
                // which waits (bounded) until the joiner has read it.
                if (calls.fetch_add(1) == 1 && c.when == AFTERKEEPALIVE) {
                    threadsleep(150);
                    queuekey(27, 1, 0);
                    for (int i = 0; i < 2000 && peekkeycode(); i++) threadsleep(1);
                }
                plat_sockclose(s);
            }
        });
        EXPECT_EQ(LINK_JoinTcp("127.0.0.1", port), LINK_LINEFULL);
        LINK_Close();
        if (c.when == BEFORE) queuekey(27, 1, 0);
        EXPECT_EQ(LINK_JoinTcp("127.0.0.1", port), 0);
        EXPECT_EQ(LINK_WasCancelled(), 1);
        on.store(0);
        host.join();
        LINK_Reset();
        plat_sockclose(listener);
        // An Esc before the call ends it before it connects.
        EXPECT_EQ(calls.load(), c.when == BEFORE ? 1 : 2);
    }
    killtimer();
}

} // namespace
