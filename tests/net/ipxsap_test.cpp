// IPX service advertising over UDP on loopback: which queries the listener answers, the
// periodic and the final advertisement, the reading of service responses, and two hosts of
// one machine sharing the advertising port.
#include "ipxtest.h"

#include "mem.h"

#include <sys/wait.h>

using namespace ipxtest;

namespace {

constexpr uint16_t SERVERTYPE = 0x08BE;

std::vector<uint8_t> query(uint16_t kind, uint16_t type) {
    return {uint8_t(kind >> 8), uint8_t(kind), uint8_t(type >> 8), uint8_t(type)};
}

// An advertising host on an endpoint of this process.
class Sap : public testing::Test {
  protected:
    void SetUp() override {
        initthreads();
        initram();
        uselocalnet();
        ASSERT_EQ(ipxstartup(), IPX_STARTSIZE);
        e = ipxopensocket(0);
        ASSERT_NE(e, nullptr);
    }
    void TearDown() override {
        ipxsapstop();
        ipxclosesocket(e);
        ipxcleanup();
    }
    void advertise(const char *name) { ASSERT_EQ(ipxsapstart(e, &e->local, name), 1); }
    IPXSOCKET *e = nullptr;
};

TEST_F(Sap, AnswersGeneralQueriesForItsTypeOrAllTypes) {
    advertise("VXGAME.test");
    struct Case {
        std::vector<uint8_t> datagram;
        bool answered;
    };
    const Case cases[] = {
        {query(1, SERVERTYPE), true},
        {query(1, 0xFFFF), true},
        {query(1, 0x1234), false},
        {query(3, SERVERTYPE), false}, // a nearest-service query
        {{0, 1, 0x08, 0xBE, 0}, false},
        {{0, 1, 0x08}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.datagram));
        Raw client;
        client.send(c.datagram, ipxsapport());
        // An answer is awaited well past what a loaded machine takes; a query left
        // unanswered, for a tenth of a second (a late answer to it would fail the next case).
        const auto got = client.next(c.answered ? 30000 : 100);
        if (!c.answered) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 66u);
        EXPECT_EQ(got[0] << 8 | got[1], 2);
        EXPECT_EQ(got[2] << 8 | got[3], SERVERTYPE);
        EXPECT_STREQ(reinterpret_cast<const char *>(got.data() + 4), "VXGAME.test");
        EXPECT_EQ(std::memcmp(got.data() + 52, e->local.bytes, 12), 0);
        EXPECT_EQ(got[64] << 8 | got[65], 1);
    }
}

TEST_F(Sap, StoppingBroadcastsAFinalAdvertisementWithSixteenHops) {
    Raw listener(ipxsapport(), true);
    advertise("VXGAME.final");
    std::vector<uint8_t> first;
    const auto due = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (first.size() != 66 && std::chrono::steady_clock::now() < due) first = listener.next(100);
    ASSERT_EQ(first.size(), 66u);
    EXPECT_EQ(first[65], 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ipxsapstop(), 1);
    // The listener's wait ends at once, not at its next due advertisement a minute on (the
    // bound tells the two apart on any machine).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(ipxsaprunning(), 0);
    std::vector<uint8_t> last;
    for (auto d = listener.next(50); !d.empty(); d = listener.next(50)) last = d;
    ASSERT_EQ(last.size(), 66u);
    EXPECT_EQ(last[64] << 8 | last[65], 16);
    // Stopping again is harmless; starting again works.
    EXPECT_EQ(ipxsapstop(), 1);
    advertise("VXGAME.again");
}

TEST_F(Sap, ResponseIsAnsweredForEachMatchingServerOfOurType) {
    Raw a, b, c, d;
    std::strcpy(e->filter, "VXGAME.wanted");
    auto entry = [](std::vector<uint8_t> &r, uint16_t type, const char *name, const Raw &at) {
        r.push_back(uint8_t(type >> 8));
        r.push_back(uint8_t(type));
        char field[48] = {};
        std::memcpy(field, name, strnlen(name, sizeof field));
        r.insert(r.end(), field, field + 48);
        const NETADDRESS addr = at.address();
        r.insert(r.end(), addr.bytes, addr.bytes + 12);
        r.push_back(0);
        r.push_back(1);
    };
    std::vector<uint8_t> response = {0, 2};
    entry(response, SERVERTYPE, "VXGAME.wanted", a);
    entry(response, 0x1234, "VXGAME.wanted", b);
    entry(response, SERVERTYPE, "VXGAME.other", c);
    entry(response, SERVERTYPE, "VXGAME.wanted", d);
    response.push_back(7); // a partial entry is not read
    NETADDRESS sap;
    ipxmakeaddress(&sap, LOOPBACK, ipxsapport());
    EXPECT_EQ(ipxsapresponse(e, &sap, response.data(), int(response.size())), 1);
    for (const Raw *r : {&a, &d}) {
        const auto srv = r->next();
        ASSERT_EQ(srv.size(), 4 + 14u);
        EXPECT_EQ(tagof(srv), ipxtag("srv"));
        EXPECT_EQ(std::string(reinterpret_cast<const char *>(srv.data() + 4)), "VXGAME.wanted");
        EXPECT_EQ(srv.back(), 0);
    }
    EXPECT_TRUE(b.next(50).empty());
    EXPECT_TRUE(c.next(50).empty());
    // Only a general service response from the advertising port is taken.
    NETADDRESS elsewhere;
    ipxmakeaddress(&elsewhere, LOOPBACK, uint16_t(ipxsapport() + 1));
    EXPECT_EQ(ipxsapresponse(e, &elsewhere, response.data(), int(response.size())), 0);
    response[1] = 4;
    EXPECT_EQ(ipxsapresponse(e, &sap, response.data(), int(response.size())), 0);
    EXPECT_TRUE(a.next(50).empty());
}

TEST_F(Sap, TwoHostsOfOneMachineAreBothFound) {
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other host: advertises until the test closes its pipe.
        close(ready[0]);
        close(hold[1]);
        IPXSOCKET *other = ipxopensocket(0);
        const char ok = other && ipxsapstart(other, &other->local, "VXGAME.twin") ? 1 : 0;
        [[maybe_unused]] ssize_t n = write(ready[1], &ok, 1);
        char c;
        n = read(hold[0], &c, 1);
        ipxsapstop();
        _exit(0);
    }
    close(ready[1]);
    close(hold[0]);
    char ok = 0;
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    advertise("VXGAME.twin");
    // The query goes out as a broadcast, which every socket on the shared port hears.
    Raw client(0, true);
    ASSERT_EQ(ipxsapquery(client.s), 1);
    // Both answers, however late a loaded machine sends the second (a bound of the real clock
    // only ends a wait for one that never comes), and no third.
    std::vector<std::string> found;
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (found.size() < 2 && std::chrono::steady_clock::now() < giveup)
        if (const auto d = client.next(100); d.size() == 66)
            found.emplace_back(reinterpret_cast<const char *>(d.data() + 52), 12);
    for (auto d = client.next(200); !d.empty(); d = client.next(200))
        if (d.size() == 66) found.emplace_back(reinterpret_cast<const char *>(d.data() + 52), 12);
    close(hold[1]);
    close(ready[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NE(found[0], found[1]);
}

} // namespace
