// A hundred thousand packets each way over a faulty line, on the manual clock: every one
// arrives once, in order (QV_NET_PACKETS sets another count).
#include "nettest.h"
#include "packet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace nettest;
using memnet::Line;

namespace {

int packetcount() {
    const char *n = std::getenv("QV_NET_PACKETS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 100000;
}

// Packet i: 1..128 bytes drawn from i, its first four bytes the index.
std::string packet(uint32_t i) {
    const size_t length = 1 + (i * 2654435761u >> 7) % 128;
    std::string s(length, '\0');
    for (size_t k = 0; k < length; k++) s[k] = static_cast<char>((i >> (8 * (k % 4))) + k * 31);
    return s;
}

struct Flow {
    Peer *to = nullptr;
    uint32_t sent = 0;     // packets accepted by sendpacket
    uint32_t received = 0; // packets delivered in order
    bool wrong = false;
};
Flow flows[2];

int checkreceive(PKTCONN *conn, const void *data, int length) {
    Flow &f = flows[0].to && &flows[0].to->conn == conn ? flows[0] : flows[1];
    const std::string want = packet(f.received);
    if (static_cast<size_t>(length) != want.size() || std::memcmp(data, want.data(), want.size()))
        f.wrong = true;
    f.received++;
    return 1;
}

struct StressCase {
    const char *name;
    memnet::Kind kind;
    memnet::Faults faults;
};

memnet::Faults streamfaults() {
    memnet::Faults f;
    f.byteloss = 150;
    f.biterror = 150;
    f.garbage = 150;
    f.burst = 20;
    f.burstlength = 12;
    f.delay = 2;
    f.room = 6000;
    return f;
}

memnet::Faults datagramfaults() {
    memnet::Faults f;
    f.loss = 15000;
    f.duplicate = 10000;
    f.reorder = 15000;
    // Datagrams overtake their neighbours but are never held back for ticks: seven-bit
    // sequence numbers cannot tell a frame from one sent 128 packets earlier.
    f.reorderticks = 0;
    f.garbage = 10000;
    f.biterror = 100;
    f.delay = 1;
    f.room = 9000;
    return f;
}

class ReliableStress : public NetTest, public testing::WithParamInterface<StressCase> {};

TEST_P(ReliableStress, EveryPacketArrivesOnceInOrder) {
    const StressCase &c = GetParam();
    const uint32_t total = static_cast<uint32_t>(packetcount());
    Line line(c.kind, c.kind == memnet::DATAGRAM ? 258 : 0);
    Peer a, b;
    arm(a, 6, 10, 10);
    arm(b, 6, 10, 10);
    a.conn.receive = b.conn.receive = checkreceive;
    line.bind(&a.conn, 0);
    line.bind(&b.conn, 1);
    ASSERT_EQ(memnet::openpair(&a.conn, &b.conn, &reliablelayer, line, 128, 7), 1);
    for (int d = 0; d < 2; d++) {
        line.faults(d) = c.faults;
        line.faults(d).seed = 7 + static_cast<uint64_t>(d);
    }
    flows[0] = {&b};
    flows[1] = {&a};
    Peer *from[2] = {&a, &b};

    uint32_t ticks = 0;
    const uint32_t limit = total * 4 + 100000;
    while ((flows[0].received < total || flows[1].received < total) && ticks < limit) {
        for (int d = 0; d < 2; d++) {
            Flow &f = flows[d];
            while (f.sent < total) {
                const std::string p = packet(f.sent);
                if (!sendpacket(&from[d]->conn, p.data(), static_cast<int>(p.size()))) break;
                f.sent++;
            }
        }
        plat_clockadvance(1);
        ticks++;
        ASSERT_EQ(a.disconnects + b.disconnects, 0) << "after " << ticks << " ticks";
    }
    for (int d = 0; d < 2; d++) {
        EXPECT_EQ(flows[d].received, total) << c.name << " direction " << d;
        EXPECT_FALSE(flows[d].wrong) << c.name << " direction " << d;
        EXPECT_GT(line.stats(d).damaged, 0u) << "the faults were on";
    }
    // Once the last acknowledgements are in, every send slot is free again.
    plat_clockadvance(40);
    for (Peer *p : from) {
        PKTCOUNTERS k{};
        ASSERT_EQ(packetcounters(&p->conn, &k), 1);
        EXPECT_EQ(k.numfree, 63u);
        EXPECT_EQ(k.numokay, 0u);
    }
    flows[0] = flows[1] = {};
}

INSTANTIATE_TEST_SUITE_P(
    Lines, ReliableStress,
    testing::Values(StressCase{"stream", memnet::STREAM, streamfaults()},
                    StressCase{"datagram", memnet::DATAGRAM, datagramfaults()}),
    [](const testing::TestParamInfo<StressCase> &i) { return std::string(i.param.name); });

} // namespace
