// The reliable packet layer over the in-memory line, on the manual clock.
#include "nettest.h"
#include "capture.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace nettest;
using memnet::Line;

namespace {

class Reliable : public NetTest {
  protected:
    // Opens the peer on the given end of the line, with a scripted other end: a keep-alive
    // waits for it, so it connects on its first tick.
    int openscripted(Peer &p, Line &line, int end = 1, int size = 128, int exp = 7) {
        arm(p);
        line.bind(&p.conn, end);
        line.record(true);
        line.inject(end, frame(0xFB, 0));
        return openconnection(&p.conn, &reliablelayer, line.transport(), size, exp);
    }
    // The frames the end wrote since the last call.
    std::vector<std::vector<uint8_t>> writes(Line &line, int end) {
        auto all = line.written(end);
        std::vector<std::vector<uint8_t>> out;
        for (size_t i = seen_[end]; i < all.size(); i++) out.push_back(all[i].bytes);
        seen_[end] = all.size();
        return out;
    }
    PKTCOUNTERS counters(Peer &p) {
        PKTCOUNTERS c{};
        EXPECT_EQ(packetcounters(&p.conn, &c), 1);
        return c;
    }
    size_t seen_[2] = {0, 0};
};

TEST(ReliableSequence, WidensAgainstTheBase) {
    struct Case {
        uint32_t base;
        uint8_t b;
        uint32_t want;
    } cases[] = {
        {0, 0, 0},
        {1, 0, 128},
        {1, 1, 1},
        {127, 127, 127},
        {127, 0, 128},
        {128, 0, 128},
        {130, 1, 257},
        {200, 72, 200},
        {200, 71, 327},
        {0x12345680, 5, 0x12345685},
        {0x123456FF, 0x7F, 0x123456FF},
        {5, 0x85, 5},
    };
    for (const Case &c : cases)
        EXPECT_EQ(nearestsequence(c.base, c.b), c.want) << c.base << " " << int(c.b);
}

// Frames checked byte for byte against values worked out by hand (CRC-16/ARC table from
// 0xFBC3, high byte first).
TEST_F(Reliable, FramesOnTheWire) {
    Line line(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    line.record(true);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    auto first = writes(line, 0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0], bytes({0xFE, 0x00, 0xFB, 0x00, 0x1D, 0xD0})); // keep-alive, ack 0

    ASSERT_EQ(connectionsend(&a.conn, "abc", 3), 1);
    auto sent = writes(line, 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], bytes({0xFE, 0x03, 0x01, 0x00, 0x24, 0x2A, 'a', 'b', 'c'}));

    writes(line, 1);
    ASSERT_EQ(closeconnection(&a.conn), 1);
    auto closing = writes(line, 0);
    ASSERT_FALSE(closing.empty());
    EXPECT_EQ(closing.back(), bytes({0xFE, 0x00, 0xFF, 0x00, 0x2D, 0xD1})); // close, ack 0
    EXPECT_EQ(b.got, std::vector<std::string>{"abc"});
    EXPECT_EQ(b.disconnects, 1);
}

// Bytes 3.. of a frame whose CRC fails are parsed again: a frame starting there is found.
TEST_F(Reliable, BadCrcSkipsThreeBytesAndBringsANak) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    writes(line, 1);
    // A would-be frame of 10 data bytes whose header runs into a real frame of sequence 2.
    auto inner = frame(2, 0, "xy");
    auto bad = join({bytes({0xFE, 10, 1}), inner, bytes({0, 0, 0, 0, 0, 0})});
    line.inject(1, bad);
    ticks(1);
    EXPECT_TRUE(p.got.empty()); // 2 waits for 1
    EXPECT_EQ(counters(p).numokay, 1u);
    auto out = writes(line, 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], frame(1, 0)); // NAK of 1, nothing acknowledged yet
    line.inject(1, frame(1, 0, "w"));
    ticks(1);
    EXPECT_EQ(p.got, (std::vector<std::string>{"w", "xy"}));
}

TEST_F(Reliable, DuplicateIsDroppedButItsAcknowledgementCounts) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    ASSERT_EQ(sendpacket(&p.conn, "out", 3), 1);
    line.inject(1, frame(1, 0, "in"));
    ticks(1);
    EXPECT_EQ(counters(p).numsent, 1u);
    line.inject(1, frame(1, 1, "in")); // the same packet again, now acknowledging ours
    ticks(1);
    EXPECT_EQ(p.got, std::vector<std::string>{"in"});
    const PKTCOUNTERS c = counters(p);
    EXPECT_EQ(c.numsent, 0u);
    EXPECT_EQ(c.lastack, 1u);
    EXPECT_EQ(c.numfree, 63u);
}

TEST_F(Reliable, SixtyFourthUnacknowledgedSendIsRefused) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    for (int i = 0; i < 63; i++) ASSERT_EQ(sendpacket(&p.conn, "x", 1), 1) << i;
    EXPECT_EQ(sendpacket(&p.conn, "x", 1), 0);
    EXPECT_EQ(counters(p).numfree, 0u);
    line.inject(1, frame(0xFB, 40)); // acknowledges 1..40
    ticks(1);
    EXPECT_EQ(counters(p).numfree, 40u);
    EXPECT_EQ(counters(p).lastack, 40u);
    EXPECT_EQ(sendpacket(&p.conn, "x", 1), 1);
}

TEST_F(Reliable, WindowAndPacketSizeAreClamped) {
    Line line(memnet::STREAM);
    const PKTTRANSPORT *t = line.transport();
    EXPECT_EQ(openconnection(nullptr, &reliablelayer, t, 128, 1),
              openconnection(nullptr, &reliablelayer, t, 128, 2));
    EXPECT_EQ(openconnection(nullptr, &reliablelayer, t, 128, 9),
              openconnection(nullptr, &reliablelayer, t, 128, 7));
    EXPECT_EQ(openconnection(nullptr, &reliablelayer, t, 5, 7),
              openconnection(nullptr, &reliablelayer, t, 6, 7));

    struct Case {
        int exp, size;
        uint32_t slots;
        int largest;
    } cases[] = {{1, 5, 1, 6}, {9, 128, 63, 128}, {3, 250, 3, 250}};
    for (const Case &c : cases) {
        Line l(memnet::STREAM);
        Peer p;
        ASSERT_EQ(openscripted(p, l, 1, c.size, c.exp), 1);
        const PKTCOUNTERS k = counters(p);
        EXPECT_EQ(k.numfree, c.slots) << c.exp;
        EXPECT_EQ(k.numwait, c.slots) << c.exp;
        EXPECT_EQ(k.nextwait, c.slots + 1) << c.exp;
        const std::string big(static_cast<size_t>(c.largest), 'q');
        EXPECT_EQ(sendpacket(&p.conn, big.data(), c.largest), 1) << c.exp;
        EXPECT_EQ(sendpacket(&p.conn, big.data(), c.largest + 1), 0) << c.exp; // reported
        EXPECT_EQ(closeconnection(&p.conn), 1);
    }
}

// A packet the callback refuses holds back the later ones; the acknowledgement still
// covers them all, so the sender's window empties.
TEST_F(Reliable, RefusedPacketHoldsTheLaterOnes) {
    Line line(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    b.refuse = 1;
    for (std::string s : {"one", "two", "three"})
        ASSERT_EQ(sendpacket(&a.conn, s.data(), static_cast<int>(s.size())), 1);
    ticks(20);
    EXPECT_TRUE(b.got.empty());
    EXPECT_EQ(counters(b).numokay, 3u);
    EXPECT_EQ(counters(a).numsent, 0u);
    b.refuse = 0;
    ticks(10); // the next keep-alive brings a notification
    ASSERT_EQ(b.got.size(), 3u);
    EXPECT_EQ(b.got, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(counters(b).numokay, 0u);
    EXPECT_EQ(counters(b).numwait, 63u);
}

// Data full of frame markers, even a whole valid close frame, arrives as data.
TEST_F(Reliable, MarkersInsideDataAreData) {
    Line line(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    auto close = frame(0xFF, 0);
    const std::string inner(close.begin(), close.end());
    const std::string packets[] = {std::string(128, '\xFE'), inner, "\xFE\x06" + inner,
                                   inner + inner + "\xFE"};
    for (const std::string &s : packets)
        ASSERT_EQ(sendpacket(&a.conn, s.data(), static_cast<int>(s.size())), 1);
    ticks(5);
    EXPECT_EQ(b.got, std::vector<std::string>(std::begin(packets), std::end(packets)));
    EXPECT_EQ(b.disconnects, 0);
    EXPECT_NE(b.conn.activity.load(), 0);
}

// Both ends connect on the other's first keep-alive, which each sends time-out 1 + 1 ticks
// after its line opened.
TEST_F(Reliable, BothEndsConnectOnTheFirstKeepAlive) {
    for (int t1 : {2, 6}) {
        Line line(memnet::STREAM);
        Peer a, b;
        arm(a, t1);
        arm(b, t1);
        line.bind(&a.conn, 0);
        line.bind(&b.conn, 1);
        ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
        const uint32_t aup = tickcount.load();
        EXPECT_EQ(line.stats(0).firstwritetick, line.opentick(0) + t1 + 1) << t1;
        EXPECT_EQ(line.stats(1).firstwritetick, line.opentick(1) + t1 + 1) << t1;
        // a is up within the tick that b's keep-alive arrived in.
        EXPECT_EQ(aup, line.stats(1).firstwritetick + 1) << t1;
        closeconnection(&a.conn);
        closeconnection(&b.conn);
    }
}

TEST_F(Reliable, SilentPeerTimesOutUnlessExtended) {
    packetlayer_timeout.store(50);
    for (int32_t extend : {0, 30}) {
        Line line(memnet::STREAM);
        Peer p;
        p.extend = extend;
        ASSERT_EQ(openscripted(p, line), 1);
        const uint32_t up = tickcount.load();
        ticks(49);
        EXPECT_EQ(p.disconnects, 0);
        ticks(1 + extend + 1);
        EXPECT_EQ(p.disconnects, 1) << extend;
        EXPECT_EQ(p.disconnecttick - up, static_cast<uint32_t>(50 + extend)) << extend;
        EXPECT_EQ(p.timeouts, extend ? 2 : 1);
        EXPECT_EQ(p.conn.activity.load(), 0);
        EXPECT_EQ(connectionsend(&p.conn, "x", 1), 0);
        EXPECT_EQ(line.closes(1), 1);
        EXPECT_EQ(qlength(&pktclosedlist), 1u);
        EXPECT_EQ(closeconnection(&p.conn), 1);
        EXPECT_EQ(qlength(&pktclosedlist), 0u);
    }
}

TEST_F(Reliable, DeadLineEndsTheConnectionAtOnce) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    line.kill();
    const uint32_t dead = tickcount.load();
    ticks(1);
    EXPECT_EQ(p.disconnects, 1);
    EXPECT_EQ(p.disconnecttick, dead + 1);
    EXPECT_EQ(qlength(&pktactivelist), 0u);
    EXPECT_EQ(closeconnection(&p.conn), 1);
    EXPECT_EQ(closeconnection(&p.conn), 0); // closed already
}

TEST_F(Reliable, PeerCloseShutsTheConnectionDown) {
    Line line(memnet::DATAGRAM, 258);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    ASSERT_EQ(sendpacket(&a.conn, "bye", 3), 1);
    ASSERT_EQ(closeconnection(&a.conn), 1);
    EXPECT_EQ(b.got, std::vector<std::string>{"bye"});
    EXPECT_EQ(b.disconnects, 1);
    EXPECT_EQ(a.disconnects, 0); // the owner's close runs no callback
    EXPECT_EQ(line.closes(0), 1);
    EXPECT_EQ(line.closes(1), 1);
    EXPECT_EQ(closeconnection(&b.conn), 1);
}

// Misuse is refused with a report and changes nothing.
TEST_F(Reliable, MisuseIsRefused) {
    Line line(memnet::DATAGRAM, 100);
    Peer p;
    arm(p);
    line.bind(&p.conn, 1);
    EXPECT_EQ(openconnection(&p.conn, &reliablelayer, line.transport(), 251, 7), 0);
    EXPECT_EQ(openconnection(&p.conn, &reliablelayer, line.transport(), 95, 7), 0); // 101
    EXPECT_EQ(line.opens(1), 0);
    packetlayer_timeout.store(0);
    EXPECT_EQ(openconnection(&p.conn, &reliablelayer, line.transport(), 94, 7), 0);
    EXPECT_EQ(line.opens(1), 0);
    EXPECT_EQ(p.conn.buffer, nullptr);
    packetlayer_timeout.store(400);
    line.inject(1, frame(0xFB, 0));
    ASSERT_EQ(openconnection(&p.conn, &reliablelayer, line.transport(), 94, 7), 1);
    EXPECT_EQ(openconnection(&p.conn, &reliablelayer, line.transport(), 94, 7), 0); // active
    EXPECT_EQ(line.opens(1), 1);
    EXPECT_EQ(sendpacket(&p.conn, "", 0), 0);
    EXPECT_EQ(counters(p).numfree, 63u);
    // The last of 2^32 sequences goes out with a report; nothing more after it.
    ASSERT_EQ(packetseekwindow(&p.conn, 0xFFFFFFFF), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(sendpacket(&p.conn, "z", 1), 1);
    EXPECT_EQ(sendpacket(&p.conn, "z", 1), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("TOO MANY PACKETS HAVE BEEN SENT DURING THIS CONNECTION. (WOW)"),
              std::string::npos);
    EXPECT_EQ(counters(p).numsent, 1u);
}

// A NAK while nothing is outstanding, or for a sequence no sent slot holds, is ignored.
TEST_F(Reliable, StrayNaksAreIgnored) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    line.inject(1, frame(5, 0));
    ticks(1);
    writes(line, 1);
    ASSERT_EQ(sendpacket(&p.conn, "a", 1), 1);
    ASSERT_EQ(sendpacket(&p.conn, "b", 1), 1);
    writes(line, 1);
    line.inject(1, frame(9, 0)); // neither 1 nor 2
    ticks(1);
    for (auto &f : writes(line, 1)) EXPECT_EQ(f[1], 0) << "nothing resent";
    line.inject(1, frame(2, 1)); // acknowledges 1, asks for 2 again
    ticks(2);
    auto out = writes(line, 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0][1], 1);
    EXPECT_EQ(out[0][2], 2);
    EXPECT_EQ(counters(p).numsent, 1u);
}

// Resends come time-out 3 ticks after a frame went unanswered, in sequence order.
TEST_F(Reliable, UnacknowledgedFramesAreResent) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    writes(line, 1);
    ASSERT_EQ(sendpacket(&p.conn, "a", 1), 1);
    ASSERT_EQ(sendpacket(&p.conn, "b", 1), 1);
    writes(line, 1);
    ticks(9);
    for (auto &f : writes(line, 1)) EXPECT_EQ(f[1], 0);
    ticks(1);
    auto out = writes(line, 1);
    std::vector<int> resent;
    for (auto &f : out)
        if (f[1]) resent.push_back(f[2]);
    // Only the oldest frame's timer runs; the next one's starts when it has run out.
    EXPECT_EQ(resent, (std::vector<int>{1}));
}

// No room on the line: the frame goes out on a later tick.
TEST_F(Reliable, FullLineDefersTheFrame) {
    Line line(memnet::STREAM);
    line.faults(1).room = 20;
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    ticks(8); // a keep-alive nobody reads fills most of the room
    writes(line, 1);
    ASSERT_EQ(sendpacket(&p.conn, "0123456789", 10), 1);
    EXPECT_TRUE(writes(line, 1).empty());
    line.drain(0);
    ticks(1);
    auto out = writes(line, 1);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].size(), 16u);
    EXPECT_EQ(out[0][2], 1);
}

TEST_F(Reliable, DumpsCountersAndLists) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line, 1, 128, 3), 1);
    ASSERT_EQ(sendpacket(&p.conn, "a", 1), 1);
    ASSERT_EQ(sendpacket(&p.conn, "b", 1), 1);
    char text[1024] = "x\n";
    dumppacketconnection(&p.conn, text);
    EXPECT_STREQ(text, "x\nnextsend 00000003\nlastack  00000000\nnumfree  00000001\n"
                       "numsent  00000002\nnextrecv 00000001\nnextwait 00000004\n"
                       "numwait  00000003\nnumokay  00000000\n");
    text[0] = 0;
    dumppacketqueue(&p.conn, 0, text);
    dumppacketqueue(&p.conn, 1, text);
    EXPECT_STREQ(text, "00000001\n00000002\n00000001\n00000002\n00000003\n");
}

// What the layer notes in the event log at level 3, tagged with its connection number.
TEST_F(Reliable, EventsReachTheLog) {
    ASSERT_EQ(initcapture(64, 0), 1);
    packetcapturelevel.store(3);
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    ASSERT_EQ(sendpacket(&p.conn, "hi", 2), 1);
    line.inject(1, frame(1, 1, "yo"));
    ticks(1);
    packetcapturelevel.store(0);
    PKTCOUNTERS k = counters(p);
    std::vector<std::string> labels;
    for (int i = 0; i < capturecount(); i++) {
        CAPTURERECORD r{};
        ASSERT_EQ(capturerecord(i, &r), 1);
        EXPECT_EQ(r.connection, k.number);
        labels.emplace_back(r.text + r.datalength);
    }
    auto has = [&](const char *l) {
        return std::find(labels.begin(), labels.end(), l) != labels.end();
    };
    for (const char *l : {"OpenPktConn", "OpenPktConn Success", "qdat", "sent", "ackr", "recv"})
        EXPECT_TRUE(has(l)) << l;
    EXPECT_FALSE(has("processconn")); // level 5
    testing::internal::CaptureStderr();
    EXPECT_EQ(dumpcapture("con:"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("OpenPktConn Success"),
              std::string::npos);
}

} // namespace
