// The unreliable packet layer over the in-memory line, on the manual clock.
#include "nettest.h"
#include "unrely.h"

#include <gtest/gtest.h>

using namespace nettest;
using memnet::Line;

namespace {

// Most tests here play one real connection against frames they write by hand. A test injects bytes
// as end 0, moves the clock with ticks(), then looks at what the layer wrote through writes() or
// at what the Peer received.
class Unreliable : public NetTest {
  protected:
    // The peer on end 1 with a scripted end 0 whose keep-alive is already waiting.
    int openscripted(Peer &p, Line &line, int t1 = 6) {
        arm(p, t1);
        line.bind(&p.conn, 1);
        line.record(true);
        // No code plays end 0, so this keep-alive has to be in the line before the open, as the
        // sign of life from the other side.
        line.inject(1, uframe(0));
        return openconnection(&p.conn, &unreliablelayer, line.transport(), 128, -1);
    }
    // Returns just the frames end 1 has written since the previous call, so a test can call it
    // once to discard the opening traffic. The position is kept per fixture, not per line: a
    // second Line in the same test would start at the wrong index.
    std::vector<std::vector<uint8_t>> writes(Line &line) {
        auto all = line.written(1);
        std::vector<std::vector<uint8_t>> out;
        for (size_t i = seen_; i < all.size(); i++) out.push_back(all[i].bytes);
        seen_ = all.size();
        return out;
    }
    size_t seen_ = 0;
};

// Frames byte for byte against values worked out by hand.
TEST_F(Unreliable, FramesOnTheWire) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line, 3), 1);
    ticks(3);
    auto out = writes(line);
    ASSERT_FALSE(out.empty());
    // Start byte 0xFE, a length byte, two check bytes, then the data. A keep-alive has length 0,
    // and a close puts 0xFF in the length byte.
    EXPECT_EQ(out[0], bytes({0xFE, 0x00, 0x5D, 0x7C})); // keep-alive
    EXPECT_EQ(unrelysendpacket(&p.conn, "\x10\x20", 2), 1);
    out = writes(line);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], bytes({0xFE, 0x02, 0xE1, 0x94, 0x10, 0x20}));
    ASSERT_EQ(closeconnection(&p.conn), 1);
    out = writes(line);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], bytes({0xFE, 0xFF, 0x6D, 0x4C})); // close
}

// Kept as the layer has always done it: once time-out 1 has passed, a keep-alive goes out
// on every tick.
TEST_F(Unreliable, KeepAliveEveryTickAfterTimeOutOne) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line, 4), 1);
    writes(line);
    ticks(3);
    EXPECT_EQ(writes(line).size(), 0u);
    ticks(5);
    // Ticks 4 to 8 each give one frame, so sending a keep-alive does not restart time-out 1.
    EXPECT_EQ(writes(line).size(), 5u);
}

TEST_F(Unreliable, FullOutputDropsThePacket) {
    Line line(memnet::STREAM);
    line.faults(1).room = 8;
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    // The four header bytes count against the room: 4 + 5 = 9 exceeds 8, while 4 + 4 = 8 just fits
    // below. The result is 1 even for a dropped packet, so it does not prove that anything was
    // sent.
    EXPECT_EQ(unrelysendpacket(&p.conn, "0123456789", 5), 1); // 9 bytes: no room
    EXPECT_TRUE(writes(line).empty());
    EXPECT_EQ(unrelysendpacket(&p.conn, "0123", 4), 1);
    EXPECT_EQ(writes(line).size(), 1u);
    p.conn.activity.store(0);
    // With activity at 0 the call itself is refused, unlike the silent drop above.
    EXPECT_EQ(unrelysendpacket(&p.conn, "0", 1), 0);
    p.conn.activity.store(100);
}

TEST_F(Unreliable, KeepAliveKeepsTheConnectionAndDeliversNothing) {
    packetlayer_timeout.store(20);
    Line line(memnet::DATAGRAM, 258);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    for (int i = 0; i < 5; i++) {
        // Each gap of 15 ticks stays under the time-out of 20. After the last keep-alive, 15 ticks
        // pass without a disconnect, and 10 more make 25.
        ticks(15);
        line.inject(1, uframe(0));
    }
    ticks(15);
    EXPECT_EQ(p.disconnects, 0);
    EXPECT_TRUE(p.got.empty());
    ticks(10);
    EXPECT_EQ(p.disconnects, 1); // silent now
}

TEST_F(Unreliable, PeerCloseShutsDown) {
    Line line(memnet::STREAM);
    Peer a, b;
    arm(a);
    arm(b);
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &unreliablelayer, line, 64, -1), 1);
    ASSERT_EQ(unrelysendpacket(&a.conn, "last", 4), 1);
    ASSERT_EQ(closeconnection(&a.conn), 1);
    // No ticks() is needed: both the data and the close have reached b by the time closeconnection
    // returns.
    EXPECT_EQ(b.got, std::vector<std::string>{"last"});
    EXPECT_EQ(b.disconnects, 1);
    EXPECT_EQ(b.conn.activity.load(), 0);
    EXPECT_EQ(closeconnection(&b.conn), 1);
}

// A whole stream read is parsed at once; what comes later waits for the next notification.
TEST_F(Unreliable, OneReadPerNotification) {
    Line line(memnet::STREAM);
    Peer p;
    ASSERT_EQ(openscripted(p, line), 1);
    // The three stray bytes between the frames are skipped, and parsing picks up again at the next
    // frame.
    line.inject(1, join({uframe(3, "one"), bytes({0x00, 0x17, 0x09}), uframe(3, "two")}));
    ticks(1);
    EXPECT_EQ(p.got, (std::vector<std::string>{"one", "two"}));
    auto damaged = uframe(5, "three");
    // Index 6 is the third data byte, after the four header bytes. The check then fails and
    // "three" is lost, but "four" behind it still arrives.
    damaged[6] ^= 0x40;
    line.inject(1, join({damaged, uframe(4, "four")}));
    line.inject(1, uframe(4, "five"));
    ticks(1);
    EXPECT_EQ(p.got, (std::vector<std::string>{"one", "two", "four", "five"}));
    // A datagram line reads one datagram a notification.
    Line dg(memnet::DATAGRAM, 258);
    Peer q;
    arm(q);
    dg.bind(&q.conn, 1);
    dg.inject(1, uframe(0));
    ASSERT_EQ(openconnection(&q.conn, &unreliablelayer, dg.transport(), 64, -1), 1);
    dg.inject(1, uframe(1, "a"));
    dg.inject(1, uframe(1, "b"));
    ticks(1);
    EXPECT_EQ(q.got, std::vector<std::string>{"a"});
    ticks(1);
    EXPECT_EQ(q.got, (std::vector<std::string>{"a", "b"}));
}

TEST_F(Unreliable, MisuseIsRefused) {
    Line line(memnet::DATAGRAM, 100);
    Peer p;
    arm(p);
    line.bind(&p.conn, 1);
    // A full frame must fit one datagram: 97 + 4 = 101 is over 100, while 96 + 4 = 100 fits. The
    // refusal comes before the transport is opened.
    EXPECT_EQ(openconnection(&p.conn, &unreliablelayer, line.transport(), 97, -1), 0);
    EXPECT_EQ(line.opens(1), 0);
    line.inject(1, uframe(0));
    ASSERT_EQ(openconnection(&p.conn, &unreliablelayer, line.transport(), 96, -1), 1);
    EXPECT_EQ(openconnection(&p.conn, &unreliablelayer, line.transport(), 96, -1), 0);
    const std::string big(97, 'x');
    // One byte over the agreed 96 is an error and returns 0.
    EXPECT_EQ(unrelysendpacket(&p.conn, big.data(), 97), 0);
}

} // namespace
