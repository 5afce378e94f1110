// The net service layer over made-up services that record what reaches them.
#include "capture.h"
#include "connect.h"
#include "ddlayer.h"
#include "fatal.h"
#include "mem.h"
#include "net.h"
#include "platclock.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Shared by all the made-up services, so the order of entries shows the order of calls across
// services.
std::vector<std::string> calls;  // "service:operation"
std::vector<std::string> listed; // what getnetservices' callback saw

// Packs all arguments into one string, so a single comparison checks them: "IPX/224/250/0" is the
// name, the first id byte, the packet size and the last argument.
int listservice(const NETID *id, const char *name, int maxpacket, int zero) {
    listed.push_back(std::string(name) + "/" + std::to_string(id->bytes[0]) + "/" +
                     std::to_string(maxpacket) + "/" + std::to_string(zero));
    return 1;
}
int stoplisting(const NETID *, const char *name, int, int) {
    listed.push_back(name);
    return 0;
}

// A plain service (no enumerator) of the given name.
template <char N>
int plaininit(NETSERVICE *s, const NETID *, const NETID *, int port, const char *name,
              const char *) {
    // Logged before the outcome is known, so refused attempts show up in calls too.
    calls.push_back(std::string(1, N) + ":init");
    std::strncpy(s->name, name ? name : "", sizeof s->name - 1);
    // Set even when port -1 makes the answer 0, so a refused open leaves the flag up for the layer
    // to deal with.
    s->open = 1;
    return port == -1 ? 0 : 250;
}
// The 7 here and the 5 of plainend differ from the 0 and 1 that the layer gives for a closed
// context, so a test can tell who answered.
template <char N> int plainkill(NETSERVICE *) {
    calls.push_back(std::string(1, N) + ":kill");
    return 7;
}
template <char N> int plainend(NETSERVICE *) {
    calls.push_back(std::string(1, N) + ":end");
    return 5;
}
// Doubling shows that both the argument and the result pass through: 21 comes back as 42.
int shut(NETSERVICE *, int value) { return value * 2; }
int filter(NETSERVICE *, const void *f) { return *static_cast<const int *>(f); }
int readgame(NETSERVICE *, const NETADDRESS *a, NETGAMEDESC *d) {
    // Copies four bytes without a terminator, so the test compares exactly four.
    std::memcpy(d->name, a->bytes, 4);
    return 3;
}
PKTCONN *openedconn = nullptr;
// The sum proves that size and exponent both arrive: 128 and 7 give 135. A null connection gets
// its own answer, 1234.
int openconn(NETSERVICE *, PKTCONN *conn, int size, int exp) {
    openedconn = conn;
    return conn ? size + exp : 1234;
}

// The enumerating service: lists nothing, answers 1, and takes only its own id.
int tcpenumerate(NETSERVICEFUNC, int, int, uint32_t) {
    calls.push_back("T:enumerate");
    return 1;
}
// The layer offers this service ids that are not its own, so it has to compare the id itself and
// answer 0 to the rest.
int tcpinit(NETSERVICE *, const NETID *, const NETID *serviceid, int, const char *, const char *) {
    calls.push_back("T:init");
    return std::memcmp(serviceid, &NETID_TCPIP, sizeof(NETID)) == 0 ? 1000 : 0;
}

int sameaddress(NETENDPOINT, const NETADDRESS *a, const NETADDRESS *b) {
    return std::memcmp(a, b, sizeof *a) == 0;
}
uint32_t localport(NETENDPOINT) { return 0x4321; }

// Slots are filled by position and must follow NETSERVICEOPS. The null slots matter as much as the
// filled ones: they let the tests check what the layer answers when a service lacks an operation.
const NETSERVICEOPS ipxops = {
    0,       nullptr, plaininit<'I'>, plainkill<'I'>, nullptr, nullptr, readgame, nullptr,
    nullptr, shut,    nullptr,        plainend<'I'>,  nullptr, nullptr, openconn, nullptr};
const NETSERVICEOPS tcpops = {1,       tcpenumerate, tcpinit, plainkill<'T'>, nullptr, nullptr,
                              nullptr, nullptr,      nullptr, nullptr,        nullptr, nullptr,
                              nullptr, nullptr,      nullptr, nullptr};
const NETSERVICEOPS msops = {
    1,       nullptr, plaininit<'M'>, plainkill<'M'>, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr,        plainend<'M'>,  nullptr, nullptr, nullptr, filter};

NETTRANSPORT transport(const char *name, NETID id) {
    // Value initialization leaves the function pointers null, so the lobby transport has no
    // localport and its address key is expected to be 0.
    NETTRANSPORT t{};
    t.name = name;
    t.id = id;
    return t;
}
const NETTRANSPORT ipxtransport = [] {
    NETTRANSPORT t = transport("IPX", NETID_IPX);
    t.sameaddress = sameaddress;
    t.localport = localport;
    return t;
}();
const NETTRANSPORT tcptransport = transport("TCP/IP", NETID_TCPIP);
const NETTRANSPORT mstransport = transport("Lobby", NETID_MASTERSERVER);

// Gives each test a manual clock, an empty service registry and empty logs. The registry, lock
// flag and capture level are global, so TearDown puts them back even after a test has stopped at a
// failed assertion.
class NetServices : public testing::Test {
  protected:
    void SetUp() override {
        initthreads();
        initram();
        // With this at 0, misuse is reported and refused; the guard test raises it to 1 to see the
        // fatal form.
        fatalreports.store(0);
        timermanual(1);
        inittimer(100);
        clearnetservices();
        calls.clear();
        listed.clear();
    }
    void TearDown() override {
        // Open contexts are closed while their services are still registered and the timer still
        // runs.
        closenetservices();
        clearnetservices();
        driverdisplaylock.store(0);
        // CallsAreLoggedWhenAsked leaves the level at 1, and this is where it goes back to 0.
        netcapturelevel.store(0);
        killtimer();
        fatalreports.store(1);
    }
    // The order of registration decides the expected order in the listing. A failed assertion in
    // here leaves only this helper, not the test that called it.
    void registerall() {
        ASSERT_EQ(registernetservice(&ipxops, &ipxtransport), 1);
        ASSERT_EQ(registernetservice(&tcpops, &tcptransport), 1);
        ASSERT_EQ(registernetservice(&msops, &mstransport), 1);
        // Registering the same service again answers 1 as well, so only the count of 3 after four
        // calls shows that it was not added twice.
        ASSERT_EQ(registernetservice(&msops, &mstransport), 1); // once only
        ASSERT_EQ(countnetservices(), 3);
    }
    // Contexts outlive the test body, so that the exit hook in TearDown finds them.
    NETSERVICE svc[4] = {};
    // Port -1 makes a plain service refuse; the default 0 lets it open.
    int init(NETSERVICE *s, const NETID &id, int port = 0) {
        return initnetservice(s, nullptr, &NETID_APPLICATION, &id, port, "Game", "Prod");
    }
};

TEST_F(NetServices, IdsKeepTheStoredLayoutOfAGuid) {
    // {18FAA882-1D29-11D1-AE4A-0060970DEF67}: first field little-endian, last eight bytes
    // as written.
    const uint8_t want[16] = {0x82, 0xA8, 0xFA, 0x18, 0x29, 0x1D, 0xD1, 0x11,
                              0xAE, 0x4A, 0x00, 0x60, 0x97, 0x0D, 0xEF, 0x67};
    EXPECT_EQ(std::memcmp(NETID_APPLICATION.bytes, want, 16), 0);
    EXPECT_EQ(NETID_MASTERSERVER.bytes[0], 0xE0);
    EXPECT_EQ(NETID_MASTERSERVER.bytes[3], 0xBB);
    EXPECT_EQ(NETID_TCPIP.bytes[15], 0xB3);
}

TEST_F(NetServices, ListingFollowsTheCount) {
    EXPECT_EQ(getnetservices(listservice, 0, 0, 32), 1); // nothing registered
    EXPECT_TRUE(listed.empty());
    registerall();
    // Plain services are listed up to a count of 32 and not from 33 on, while the enumerating
    // service is called in every case. The count 0xFFFFFFFF catches a signed comparison, which
    // would see -1 and list them.
    struct Case {
        uint32_t count;
        std::vector<std::string> want;
    } cases[] = {
        {32, {"IPX/224/250/0", "Lobby/224/250/0"}},
        {33, {}},
        {0xFFFFFFFF, {}},
    };
    for (const Case &c : cases) {
        listed.clear();
        calls.clear();
        EXPECT_EQ(getnetservices(listservice, 0, 0, c.count), 1);
        EXPECT_EQ(listed, c.want) << c.count;
        EXPECT_EQ(calls, std::vector<std::string>{"T:enumerate"}) << c.count;
    }
    // A callback that answers 0 ends the listing.
    listed.clear();
    EXPECT_EQ(getnetservices(stoplisting, 0, 0, 0), 0);
    // The lobby is registered too, so its absence shows that the listing stopped after the first
    // answer of 0.
    EXPECT_EQ(listed, std::vector<std::string>{"IPX"});
}

// The enumerating service is tried for every id and must refuse the ones not its own.
TEST_F(NetServices, InitTriesServicesInOrder) {
    registerall();
    NETSERVICE &s = svc[0];
    EXPECT_EQ(init(&s, NETID_MASTERSERVER), 250);
    // IPX is registered first but has no entry, because a plain service is called only when its id
    // matches.
    EXPECT_EQ(calls, (std::vector<std::string>{"T:init", "M:init"}));
    EXPECT_EQ(s.ops, &msops);
    EXPECT_STREQ(s.name, "Game");
    // The +9 rounds a tenth of a second up to whole ticks: at 100 ticks per second, 109 / 10 gives
    // 10.
    EXPECT_EQ(requestresend.load(), (timerrate() + 9) / 10);
    calls.clear();
    NETSERVICE &t = svc[1];
    EXPECT_EQ(init(&t, NETID_TCPIP), 1000);
    EXPECT_EQ(calls, (std::vector<std::string>{"T:init"}));
    calls.clear();
    NETSERVICE &none = svc[2];
    const NETID unknown = {{1, 2, 3}};
    EXPECT_EQ(init(&none, unknown), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"T:init"}));
    EXPECT_EQ(killnetservice(&none), 0); // never listed
    // Opening an open context closes it first.
    calls.clear();
    EXPECT_EQ(init(&s, NETID_IPX), 250);
    // The old service must let go of the context before the new one fills it in.
    EXPECT_EQ(calls, (std::vector<std::string>{"M:kill", "I:init"}));
    // The contexts s and t are listed; s was opened twice but appears once, and the failed one is
    // missing.
    EXPECT_EQ(qlength(&netservicelist), 2u);
}

TEST_F(NetServices, ClosedContextAnswersEndAndKill) {
    registerall();
    NETSERVICE &s = svc[0];
    ASSERT_EQ(init(&s, NETID_IPX), 250);
    EXPECT_EQ(endnetgame(&s), 5);
    EXPECT_EQ(killnetservice(&s), 7);
    calls.clear();
    // Ending a closed game counts as success while killing a closed context answers 0, and neither
    // reaches the service.
    EXPECT_EQ(endnetgame(&s), 1);
    EXPECT_EQ(killnetservice(&s), 0);
    EXPECT_TRUE(calls.empty());
    NETSERVICE &failed = svc[1];
    EXPECT_EQ(init(&failed, NETID_IPX, -1), 0); // the service refused
    // An answer of 1 instead of plainend's 5 shows that the refused context is treated as closed.
    EXPECT_EQ(endnetgame(&failed), 1);
}

TEST_F(NetServices, ExitHookClosesEveryContext) {
    registerall();
    NETSERVICE &a = svc[0], &b = svc[1];
    ASSERT_EQ(init(&a, NETID_IPX), 250);
    ASSERT_EQ(init(&b, NETID_MASTERSERVER), 250);
    calls.clear();
    closenetservices();
    EXPECT_EQ(calls, (std::vector<std::string>{"M:kill", "I:kill"})); // newest first
    // The answer 0 shows that the hook closed the context for good, so its service is not killed a
    // second time.
    EXPECT_EQ(killnetservice(&a), 0);
    calls.clear();
    ASSERT_EQ(init(&a, NETID_IPX), 250);
    // The list must still work after the hook has emptied it, with no stale entries left behind.
    EXPECT_EQ(qlength(&netservicelist), 1u);
    EXPECT_EQ(killnetservice(&a), 7);
}

TEST_F(NetServices, CallsReachTheSlotsUnchanged) {
    registerall();
    NETSERVICE &s = svc[0];
    ASSERT_EQ(init(&s, NETID_IPX), 250);
    NETADDRESS addr{};
    std::memcpy(addr.bytes, "ABCD", 4);
    NETGAMEDESC desc{};
    EXPECT_EQ(readnetgame(&s, &addr, &desc), 3);
    EXPECT_EQ(std::string(desc.name, 4), "ABCD");
    EXPECT_EQ(shutnetgame(&s, 21), 42);
    EXPECT_EQ(getnetgames(&s, nullptr, 10, nullptr), 0); // no slot
    const int f = 9;
    // IPX has no filter slot, so the answer is 0; the lobby below has one and returns the 9.
    EXPECT_EQ(setnetfilter(&s, &f), 0);
    PKTCONN conn{};
    // A leftover value, to show that opening resets the network part of the record before it
    // stores the service.
    conn.net.socket = 77;
    EXPECT_EQ(opennetconnection(&conn, 128, 7, &s), 135);
    EXPECT_EQ(openedconn, &conn);
    EXPECT_EQ(conn.net.socket, 0);
    EXPECT_EQ(conn.net.service, &s);
    // A null connection is passed on to the service rather than refused by the layer.
    EXPECT_EQ(opennetconnection(nullptr, 128, 7, &s), 1234);
    NETADDRESS other = addr;
    EXPECT_EQ(netcompareaddress(&s, &addr, &other), 1);
    // Differs far behind the four bytes set above, so a comparison of only the leading bytes would
    // miss it.
    other.bytes[19] = 1;
    EXPECT_EQ(netcompareaddress(&s, &addr, &other), 0);
    EXPECT_EQ(netaddresskey(&s), 0x4321u);
    char text[32];
    int port;
    EXPECT_EQ(nettextfromaddress(&s, &addr, text, &port), 0);
    EXPECT_EQ(netaddressfromtext(&s, "1.2.3.4", 5, &addr), 0);
    NETSERVICE &m = svc[1];
    ASSERT_EQ(init(&m, NETID_MASTERSERVER), 250);
    EXPECT_EQ(setnetfilter(&m, &f), 9);
    EXPECT_EQ(netaddresskey(&m), 0u);
}

TEST_F(NetServices, GuardRefusesOtherThreadsAndALockedSurface) {
    registerall();
    testing::internal::CaptureStderr();
    int answer = -1;
    // The first guard: a call from a second thread must answer 0 without running the callback.
    std::thread other([&] { answer = getnetservices(listservice, 0, 0, 32); });
    other.join();
    EXPECT_EQ(answer, 0);
    driverdisplaylock.store(1);
    NETSERVICE &s = svc[0];
    EXPECT_EQ(init(&s, NETID_IPX), 0);
    driverdisplaylock.store(0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("cmn\\net:68: validtocallfunc - getnetservices MAY ONLY BE CALLED FROM "
                       "MAIN THREAD"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("cmn\\net:70: validtocallfunc - initnetservice CANNOT CALL WHILE "
                       "SURFACE LOCKED (CALL nullwindow)"),
              std::string::npos)
        << log;
    EXPECT_TRUE(listed.empty());
    // Both refusals came before any service was reached.
    EXPECT_TRUE(calls.empty());
    // During start-up the same misuse is fatal.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Set before the death test because the threadsafe style runs this test again from its start
    // in a child process, which then reaches the fatal call with the flag up.
    fatalreports.store(1);
    driverdisplaylock.store(1);
    // The pattern is a regular expression, so the dot in cmn.net stands for the backslash. The
    // context was never opened, so the guard must act before the usual answer of 1 for a closed
    // one.
    EXPECT_DEATH(endnetgame(&s), "cmn.net:70.*endnetgame CANNOT CALL WHILE SURFACE LOCKED");
    driverdisplaylock.store(0);
    fatalreports.store(0);
}

TEST_F(NetServices, CallsAreLoggedWhenAsked) {
    registerall();
    ASSERT_EQ(initcapture(16, 0), 1);
    // Raised after registerall, so only the calls below can add records.
    netcapturelevel.store(1);
    NETSERVICE &s = svc[0];
    ASSERT_EQ(init(&s, NETID_IPX), 250);
    EXPECT_EQ(netcompareaddress(&s, &s.ownaddress, &s.ownaddress), 1); // not logged
    // One record for two calls: the open is logged and the address comparison is not.
    ASSERT_EQ(capturecount(), 1);
    CAPTURERECORD r{};
    ASSERT_EQ(capturerecord(0, &r), 1);
    EXPECT_STREQ(r.text, "initnetservice");
    EXPECT_EQ(r.flags, CAPTURE_LABEL | CAPTURE_VALUE);
    EXPECT_EQ(r.value, 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(dumpcapture("con:"), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(" initnetservice "), std::string::npos);
}

} // namespace
