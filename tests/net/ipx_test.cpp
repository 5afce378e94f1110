// The IPX transport over UDP on loopback: tagged datagrams, the selective reader, the
// 256 receive records, flushing and staleness, addresses, and the sockets' datagram faults.
#include "ipxtest.h"

#include "capture.h"

#include <algorithm>

using namespace ipxtest;

namespace {

class Ipx : public nettest::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        uselocalnet();
        ASSERT_EQ(ipxstartup(), IPX_STARTSIZE);
        e = ipxopensocket(0);
        ASSERT_NE(e, nullptr);
        port = uint16_t(ipxlocalport(e));
    }
    void TearDown() override {
        plat_sockdgramfaults(nullptr);
        ipxclosesocket(e);
        ipxcleanup();
        NetTest::TearDown();
    }
    // One selective read: the data (empty when none), with the tag and sender.
    std::string recv(uint32_t &tag, NETADDRESS &from) {
        char buffer[400];
        const int n = WINIPXRecv(e, &from, &tag, buffer, int(sizeof buffer));
        return std::string(buffer, size_t(n));
    }
    IPXSOCKET *e = nullptr;
    uint16_t port = 0;
};

const uint32_t DAT = ipxtag("dat"), RSP = ipxtag("rsp");

TEST_F(Ipx, LocalAddressNamesTheInterfaceAndThePort) {
    NETADDRESS a;
    ASSERT_EQ(ipxlocaladdress(e, &a), 1);
    const uint8_t expect[12] = {0, 0, 0, 0, 127, 0, 0, 1, 0, 0, uint8_t(port >> 8), uint8_t(port)};
    EXPECT_EQ(std::memcmp(a.bytes, expect, 12), 0);
    EXPECT_NE(port, 0);
    // IPX socket 0x452 is UDP port 1106.
    EXPECT_EQ(ipxport(IPX_SAPSOCKET), 1106);
}

TEST_F(Ipx, ShortAndUntaggedDatagramsAreDropped) {
    Raw peer;
    peer.send({0xC3, 'd', 'a'}, port);         // 3 bytes
    peer.send({0, 0, 0, 0, 1, 2, 3}, port);    // tag 0
    peer.send(RSP, "ok", 2, port);             // kept
    sleepms(20);
    uint32_t tag = DAT;
    NETADDRESS from = peer.address();
    EXPECT_EQ(recv(tag, from), "ok");
    EXPECT_EQ(tag, RSP);
    tag = DAT;
    EXPECT_EQ(recv(tag, from), "");
    EXPECT_EQ(tag, 0u);
}

TEST_F(Ipx, SendCapsTheDataAt280BytesAfterTheTag) {
    Raw peer;
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i);
    const NETADDRESS to = peer.address();
    ASSERT_EQ(WINIPXSend(e, &to, DAT, data.data(), 300), 1);
    const auto got = peer.next();
    ASSERT_EQ(got.size(), 284u);
    EXPECT_EQ(tagof(got), DAT);
    EXPECT_TRUE(std::equal(got.begin() + 4, got.end(), data.begin()));
}

TEST_F(Ipx, ReaderTakesOtherTagsInArrivalOrderAndOnlyThePeersData) {
    Raw p, q;
    q.send(DAT, "q1", 2, port);  // "dat" of another sender: stays
    q.send(RSP, "r1", 2, port);  // another tag from anyone: taken
    p.send(DAT, "p1", 2, port);
    sleepms(20);
    const NETADDRESS peer = p.address();
    std::vector<std::string> order;
    for (;;) {
        uint32_t tag = DAT;
        NETADDRESS from = peer;
        const std::string d = recv(tag, from);
        if (!tag) break;
        order.push_back(d);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"r1", "p1"}));
    // The other sender's "dat" is still there for its own reader.
    uint32_t tag = DAT;
    NETADDRESS from = q.address();
    EXPECT_EQ(recv(tag, from), "q1");
}

TEST_F(Ipx, AddressesDifferingOnlyInNetworkAreTheSame) {
    NETADDRESS a, b;
    ipxmakeaddress(&a, LOOPBACK, 4000);
    b = a;
    b.bytes[0] = 0x12;
    b.bytes[3] = 0x34;
    EXPECT_EQ(ipxsameaddress(&a, &b), 1);
    b.bytes[11] ^= 1;
    EXPECT_EQ(ipxsameaddress(&a, &b), 0);
    b = a;
    b.bytes[7] = 9;
    EXPECT_EQ(ipxsameaddress(&a, &b), 0);
}

TEST_F(Ipx, FullRecordsPauseReadingUntilReadersFreeThem) {
    Raw q, p;
    auto sendrange = [&](int from, int to) {
        for (int i = from; i < to; i++) {
            uint8_t n[2] = {uint8_t(i >> 8), uint8_t(i)};
            q.send(DAT, n, 2, port);
        }
        sleepms(20);
    };
    // A reader of another peer's "dat" finds none, and the records fill up; what comes
    // after waits in the socket.
    sendrange(0, 200);
    uint32_t tag = DAT;
    NETADDRESS from = p.address();
    EXPECT_EQ(recv(tag, from), "");
    sendrange(200, 300);
    tag = DAT;
    EXPECT_EQ(recv(tag, from), "");
    EXPECT_EQ(qlength(&e->received), uint32_t(IPX_RECORDS));
    EXPECT_EQ(qlength(&e->freelist), 0u);
    EXPECT_EQ(ipxready(e), 1);
    // Reading them frees records, and the rest come in order.
    int next = 0;
    for (;;) {
        tag = DAT;
        from = q.address();
        const std::string d = recv(tag, from);
        if (!tag) break;
        ASSERT_EQ(d.size(), 2u);
        EXPECT_EQ(uint8_t(d[0]) << 8 | uint8_t(d[1]), next);
        next++;
    }
    EXPECT_EQ(next, 300);
}

TEST_F(Ipx, FlushedAndStaleRecordsAreDropped) {
    Raw p, q;
    p.send(DAT, "p1", 2, port);
    q.send(DAT, "q1", 2, port);
    sleepms(20);
    // Flushing P's "dat" leaves Q's.
    const NETADDRESS pa = p.address(), qa = q.address();
    EXPECT_EQ(WINIPXFlush(e, &pa, DAT), 1);
    uint32_t tag = DAT;
    NETADDRESS from = pa;
    EXPECT_EQ(recv(tag, from), "");
    tag = DAT;
    from = qa;
    EXPECT_EQ(recv(tag, from), "q1");

    // A record 16 ticks old is still read; one 17 ticks old is not.
    p.send(DAT, "p2", 2, port);
    p.send(DAT, "p3", 2, port);
    sleepms(20);
    tag = DAT;
    from = qa;
    EXPECT_EQ(recv(tag, from), ""); // drains both into records, takes neither
    ticks(16);
    tag = DAT;
    from = pa;
    EXPECT_EQ(recv(tag, from), "p2");
    ticks(1);
    tag = DAT;
    from = pa;
    EXPECT_EQ(recv(tag, from), "");
    EXPECT_EQ(qlength(&e->received), 0u);
}

TEST_F(Ipx, BroadcastReachesEveryEndpointOnTheSharedPort) {
    IPXSOCKET *a = ipxopensocket(0);
    ASSERT_NE(a, nullptr);
    const uint16_t shared = uint16_t(ipxlocalport(a));
    Raw other(shared, true); // a second endpoint of the same port on this machine
    ASSERT_EQ(WINIPXSend(a, nullptr, RSP, "all", 3), 1);
    const auto got = other.next();
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(tagof(got), RSP);
    ipxclosesocket(a);
}

TEST_F(Ipx, ReadyAnswersForBufferedAndWaitingDatagrams) {
    EXPECT_EQ(ipxready(e), 0);
    Raw p;
    p.send(RSP, "x", 1, port);
    sleepms(20);
    EXPECT_EQ(ipxready(e), 1);
    uint32_t tag = RSP;
    NETADDRESS from = p.address();
    EXPECT_EQ(recv(tag, from), "x");
    EXPECT_EQ(ipxready(e), 0);
}

// The datagram faults of the socket layer, by what a receiver sees of 200 numbered sends.
struct FaultCase {
    PLATDGRAMFAULTS faults;
    bool lost, duplicated, reordered;
};

TEST_F(Ipx, DatagramFaultsLoseDuplicateAndReorder) {
    const FaultCase cases[] = {
        {{7, 20, 0, 0, 0}, true, false, false},
        {{7, 0, 20, 0, 0}, false, true, false},
        {{7, 0, 0, 20, 0}, false, false, true},
        {{7, 0, 0, 0, 5}, false, false, true},
        {{7, 10, 10, 10, 3}, true, true, true},
    };
    for (const FaultCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "loss " << c.faults.losspercent << " dup "
                                        << c.faults.duppercent << " reorder "
                                        << c.faults.reorderpercent << " delay "
                                        << c.faults.delayms);
        Raw sink;
        plat_sockdgramfaults(&c.faults);
        const int s = plat_sockdatagram();
        for (int i = 0; i < 200; i++) {
            const uint8_t n[2] = {uint8_t(i >> 8), uint8_t(i)};
            EXPECT_EQ(plat_socksendto(s, n, 2, LOOPBACK, sink.port), 2);
            if (i % 20 == 0) sleepms(1);
        }
        sleepms(c.faults.delayms + 20);
        plat_sockdgramfaults(nullptr); // what was held goes out now
        plat_sockclose(s);
        std::vector<int> got;
        for (const auto &d : sink.all(50)) got.push_back(d[0] << 8 | d[1]);
        std::vector<int> sorted = got;
        std::sort(sorted.begin(), sorted.end());
        const bool dup = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_EQ(sorted.size() < 200, c.lost);
        EXPECT_EQ(dup, c.duplicated);
        EXPECT_EQ(!std::is_sorted(got.begin(), got.end()), c.reordered);
    }
}

} // namespace
