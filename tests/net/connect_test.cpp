// Packet connections: opening in two calls, defaults, the pump, sends and the lists.
#include "lib/memwalk.h"
#include "nettest.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace nettest;
using memnet::Line;

namespace {

// A layer that records what it is asked to do. Its close can be told to leave the
// connection listed, as a faulty layer would.
struct Fake {
    int opens = 0, sends = 0, processes = 0, closes = 0;
    int openresult = 1;
    bool closeunlists = true;
} fake;

int fakeopen(PKTCONN *conn, const PKTTRANSPORT *, int, int) {
    fake.opens++;
    if (!conn) return 100;
    if (!fake.openresult) return 0;
    static char buffer[16];
    conn->buffer = buffer;
    conn->activity.store(50);
    pktlistactive(conn);
    return 1;
}
int fakesend(PKTCONN *, const void *, int) { return ++fake.sends; }
int fakeprocess(PKTCONN *) { return ++fake.processes; }
int fakeclose(PKTCONN *conn) {
    fake.closes++;
    if (fake.closeunlists) {
        pktunlistactive(conn);
        pktunlistclosed(conn);
    }
    conn->activity.store(0);
    return 1;
}
const PKTLAYER fakelayer = {7, fakeopen, fakesend, fakeprocess, fakeclose};
const PKTLAYER fakenoprocess = {1, fakeopen, fakesend, nullptr, fakeclose};

class Connections : public NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        fake = {};
    }
};

struct HeapCount {
    size_t used = 0;
    int pktbuf = 0;
};
HeapCount walkheap() {
    memtest::HeapView view;
    EXPECT_EQ(memtest::checkheap(memtest::heap(0), view), "");
    HeapCount c;
    for (MEMBLOCK *b : view.blocks) {
        if (b->flags & (MEM_FREE | MEM_BOUNDARY)) continue;
        c.used++;
        const char *name = memblockname(b + 1);
        if (name && std::strcmp(name, "PKTBUF") == 0) c.pktbuf++;
    }
    return c;
}

// The size query changes nothing; an open with a buffer of that size allocates nothing.
TEST_F(Connections, TwoCallOpenAllocatesNothing) {
    for (memnet::Kind kind : {memnet::STREAM, memnet::DATAGRAM}) {
        Line line(kind);
        Peer a, b;
        arm(a);
        arm(b);
        line.bind(&a.conn, 0);
        line.bind(&b.conn, 1);
        const int size = openconnection(nullptr, &reliablelayer, line.transport(), 128, 7);
        ASSERT_GT(size, 0);
        EXPECT_EQ(line.opens(0), 0);
        EXPECT_EQ(connectioncount.load(), 0);
        void *abuf = reservememadr("packetdata", size, 0);
        void *bbuf = reservememadr("packetdata", size, 0);
        ASSERT_TRUE(abuf && bbuf);
        a.conn.buffer = abuf;
        b.conn.buffer = bbuf;
        const HeapCount before = walkheap();
        ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
        ASSERT_EQ(sendpacket(&a.conn, "hello", 5), 1);
        ticks(3);
        EXPECT_EQ(b.got, std::vector<std::string>{"hello"});
        const HeapCount during = walkheap();
        EXPECT_EQ(during.used, before.used) << kind;
        EXPECT_EQ(during.pktbuf, 0);
        EXPECT_EQ(closeconnection(&a.conn), 1);
        EXPECT_EQ(closeconnection(&b.conn), 1);
        EXPECT_EQ(a.conn.buffer, abuf); // the caller's, kept
        releasememadr(abuf);
        releasememadr(bbuf);
    }
    // Without a buffer the layer takes one of its own and gives it back on close.
    Line line(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    const HeapCount before = walkheap();
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    EXPECT_EQ(walkheap().pktbuf, 2);
    EXPECT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(closeconnection(&b.conn), 1);
    EXPECT_EQ(a.conn.buffer, nullptr);
    EXPECT_EQ(walkheap().used, before.used);
}

TEST_F(Connections, OnlyZeroTimeOutsGetDefaults) {
    struct Case {
        int32_t t1, t2, t3, w1, w2, w3;
    } cases[] = {{0, 0, 0, 2, 4, 6}, {5, 0, 9, 5, 4, 9}, {1, 1, 1, 1, 1, 1}};
    for (const Case &c : cases) {
        PKTCONN conn{};
        conn.timeout1 = c.t1;
        conn.timeout2 = c.t2;
        conn.timeout3 = c.t3;
        ASSERT_EQ(openconnection(&conn, &fakelayer, nullptr, 10, 7), 1);
        EXPECT_EQ(conn.timeout1, c.w1);
        EXPECT_EQ(conn.timeout2, c.w2);
        EXPECT_EQ(conn.timeout3, c.w3);
        EXPECT_EQ(conn.layer, &fakelayer);
        EXPECT_EQ(closeconnection(&conn), 1);
    }
}

// Null callbacks answer 0: nothing abandons the open, the first time-out ends the
// connection, and every packet stays queued because nobody takes it.
TEST_F(Connections, NullCallbacksBecomeReturnZero) {
    packetlayer_timeout.store(30);
    Line line(memnet::STREAM);
    PKTCONN bare{};
    Peer a;
    arm(a);
    line.bind(&a.conn, 0);
    line.bind(&bare, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &bare, &reliablelayer, line, 128, 7), 1);
    EXPECT_EQ(bare.abortpoll, static_cast<PKTPOLLFUNC>(returnzero));
    EXPECT_EQ(bare.disconnect, static_cast<PKTDISCFUNC>(returnzero));
    EXPECT_EQ(bare.timeout, static_cast<PKTTIMEOUTFUNC>(returnzero));
    EXPECT_EQ(bare.receive, static_cast<PKTRECVFUNC>(returnzero));
    for (const char *s : {"a", "b", "c"}) ASSERT_EQ(sendpacket(&a.conn, s, 1), 1);
    ticks(5);
    PKTCOUNTERS k{};
    ASSERT_EQ(packetcounters(&bare, &k), 1);
    EXPECT_EQ(k.numokay, 3u);
    EXPECT_EQ(k.nextrecv, 1u);
    line.faults(0).byteloss = 1000000; // a falls silent
    ticks(40);
    EXPECT_EQ(bare.activity.load(), 0);
    EXPECT_EQ(qlength(&pktclosedlist), 1u);
    EXPECT_NE(a.conn.activity.load(), 0);
    EXPECT_EQ(closeconnection(&bare), 1);
}

TEST_F(Connections, PumpRunsWhileProcessedConnectionsAreOpen) {
    PKTCONN one{}, two{}, tcp{};
    EXPECT_EQ(pumprunning(), 0);
    ASSERT_EQ(openconnection(&tcp, &fakenoprocess, nullptr, 10, 7), 1);
    EXPECT_EQ(pumprunning(), 0);
    EXPECT_EQ(connectioncount.load(), 0);
    ASSERT_EQ(openconnection(&one, &fakelayer, nullptr, 10, 7), 1);
    ASSERT_EQ(openconnection(&two, &fakelayer, nullptr, 10, 7), 1);
    EXPECT_EQ(pumprunning(), 1);
    EXPECT_EQ(connectioncount.load(), 2);
    ticks(3);
    EXPECT_EQ(fake.processes, 6); // both connections every tick; the TCP one has no step
    EXPECT_EQ(closeconnection(&one), 1);
    EXPECT_EQ(pumprunning(), 1);
    EXPECT_EQ(closeconnection(&two), 1);
    EXPECT_EQ(pumprunning(), 0);
    ticks(3);
    EXPECT_EQ(fake.processes, 6);
    fake.openresult = 0;
    EXPECT_EQ(openconnection(&one, &fakelayer, nullptr, 10, 7), 0);
    EXPECT_EQ(pumprunning(), 0);
    EXPECT_EQ(connectioncount.load(), 0);
    fake.openresult = 1;
    ASSERT_EQ(openconnection(&one, &fakelayer, nullptr, 10, 7), 1);
    EXPECT_EQ(pumprunning(), 1);
    ticks(1);
    EXPECT_EQ(fake.processes, 7);
    EXPECT_EQ(closeconnection(&one), 1);
    EXPECT_EQ(closeconnection(&tcp), 1);
}

TEST_F(Connections, SendNeedsAnActiveConnection) {
    PKTCONN conn{};
    EXPECT_EQ(connectionsend(nullptr, "x", 1), 0);
    EXPECT_EQ(connectionsend(&conn, "x", 1), 0);
    ASSERT_EQ(openconnection(&conn, &fakelayer, nullptr, 10, 7), 1);
    EXPECT_EQ(connectionsend(&conn, "x", 1), 1);
    conn.activity.store(0); // timed out
    EXPECT_EQ(connectionsend(&conn, "x", 1), 0);
    EXPECT_EQ(fake.sends, 1);
    EXPECT_EQ(closeconnection(nullptr), 0);
    EXPECT_EQ(closeconnection(&conn), 1);
}

// restorepacketlayer closes what both lists hold; a connection its close left listed is
// reported and taken off, so the loop ends.
TEST_F(Connections, RestoreEmptiesBothLists) {
    Line line(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    line.kill();
    ticks(1); // both shut down by the layer: on the closed list
    EXPECT_EQ(qlength(&pktclosedlist), 2u);
    PKTCONN stuck{};
    ASSERT_EQ(openconnection(&stuck, &fakelayer, nullptr, 10, 7), 1);
    fake.closeunlists = false;
    testing::internal::CaptureStderr();
    restorepacketlayer();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("restorepacketlayer -- CONNECTION"), std::string::npos) << log;
    EXPECT_NE(log.find("NOT REMOVED FROM LIST BY CLOSE."), std::string::npos);
    EXPECT_EQ(qlength(&pktactivelist), 0u);
    EXPECT_EQ(qlength(&pktclosedlist), 0u);
    EXPECT_EQ(a.conn.buffer, nullptr);
    EXPECT_EQ(b.conn.buffer, nullptr);
}

// A record its layer shut down is closed before it opens again: nothing is lost and the
// closed list stays whole.
TEST_F(Connections, ReopeningAShutDownRecordClosesItFirst) {
    Line first(memnet::STREAM), second(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    first.bind(&a.conn, 0);
    first.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, first, 128, 7), 1);
    first.kill();
    ticks(1);
    ASSERT_EQ(qlength(&pktclosedlist), 2u);
    second.bind(&a.conn, 0);
    second.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, second, 128, 7), 1);
    EXPECT_EQ(qlength(&pktclosedlist), 0u);
    EXPECT_EQ(qlength(&pktactivelist), 2u);
    EXPECT_EQ(walkheap().pktbuf, 2);
    EXPECT_EQ(connectioncount.load(), 2);
    ASSERT_EQ(sendpacket(&a.conn, "again", 5), 1);
    ticks(2);
    EXPECT_EQ(b.got, std::vector<std::string>{"again"});
}

// With no timer running no tick would come: the open fails at once instead of waiting.
TEST_F(Connections, OpenWithoutATimerFails) {
    Line line(memnet::STREAM);
    Peer p;
    arm(p);
    line.bind(&p.conn, 1);
    killtimer();
    EXPECT_EQ(openconnection(&p.conn, &reliablelayer, line.transport(), 128, 7), 0);
    EXPECT_EQ(line.closes(1), 1);
    EXPECT_EQ(p.conn.buffer, nullptr);
    EXPECT_EQ(connectioncount.load(), 0);
    inittimer(100);
}

} // namespace
