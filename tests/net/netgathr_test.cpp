// The gathering protocol and service over the IPX transport on loopback: a host and its
// clients as services of this process on the manual clock, and plain UDP sockets playing
// misbehaving peers.
#include "ipxtest.h"

#include "netgathr.h"
#include "packet.h"
#include "systask.h"

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

using namespace ipxtest;

namespace {

// Plays one host service, up to three clients and raw UDP sockets against each other on one
// thread, then checks the return values, the host's slot mask and the datagrams the raw sockets
// receive. The fixture sets up the local net and the "IPX" service before a game can be opened,
// and closes the services while the timer still runs. Time moves through ticks() or inside the
// waiting calls. Callbacks record into globals, which SetUp or the test itself must reset before
// counting.
const char PASSWORD[] = "Bullpen-Kite-Long-Word";

// Each tick also lets a millisecond of real time pass, so the advertising thread and
// delayed datagrams keep up with the manual clock.
int realtime(int, int32_t) {
    threadsleep(1);
    return 0;
}

struct Accepts {
    int calls = 0;
    // What onaccept tells the host about a joiner: nonzero lets it in, zero makes its setnetgame
    // return -3.
    int answer = 1;
    NETPLAYERINFO last{};
    int number = 0;
} accepts;

int onaccept(NETSERVICE *, const NETPLAYERINFO *p, int number, int) {
    accepts.calls++;
    accepts.last = *p;
    accepts.number = number;
    return accepts.answer;
}

class Gather : public nettest::NetTest {
  protected:
    void SetUp() override {
        NetTest::SetUp();
        uselocalnet();
        ASSERT_NE(registeripxservice("IPX"), nullptr);
        addsystemtask(realtime, 1, 0);
        accepts = Accepts{};
    }
    void TearDown() override {
        // Every test comes through here, so services it never opened are passed too, still
        // zero-filled. They must go before the base TearDown kills the timer.
        for (NETSERVICE *s : {&host, &c1, &c2}) killnetservice(s);
        removesystemtask(realtime);
        // Clears faults that a test left on when a failed ASSERT ended it early, so they don't
        // reach the next test.
        plat_sockdgramfaults(nullptr);
        NetTest::TearDown();
    }
    // Returns void because ASSERT_EQ needs it; a failure here ends only this helper, and the
    // calling test runs on.
    static void open(NETSERVICE &s) {
        ASSERT_EQ(initnetservice(&s, nullptr, &NETID_APPLICATION, &NETID_IPX, 0, "player",
                                 "QVRNPC"),
                  PKT_MAXPACKET);
    }
    // maxplayers counts the host, so 3 leaves room for two joiners.
    void hostgame(int maxplayers, const char *password = PASSWORD) {
        open(host);
        NETGAMEDESC d{};
        std::strcpy(d.name, "Diamond");
        d.value32[1] = 2;
        d.maxplayers = maxplayers;
        ASSERT_EQ(newnetgame(&host, &d, password, onaccept), 1);
    }
    // Usable only once hostgame has run. It lets tests look straight at the slot mask, description
    // and game id.
    NETSRVR *game() { return static_cast<NETSRVR *>(host.hostedgame); }
    // The port is the last two address bytes, high byte first: 0x12 and 0x34 give 0x1234.
    uint16_t hostport() const { return uint16_t(host.ownaddress.bytes[10] << 8 | host.ownaddress.bytes[11]); }
    // An "add" from a raw peer, numbered n.
    GATHERADD add(const Raw &peer, uint32_t n, const char *password = PASSWORD) {
        GATHERADD a{};
        // The number is four bytes, high byte first, and only the lowest is filled, so n must stay
        // below 256.
        a.number[3] = uint8_t(n);
        a.host = host.ownaddress;
        // At most 16 characters go in, without a terminator when the password is that long:
        // PASSWORD has 22 and is sent as "Bullpen-Kite-Lon".
        std::memcpy(a.password, password, std::min<size_t>(16, std::strlen(password)));
        a.player.address = peer.address();
        std::strcpy(a.player.name, "raw");
        return a;
    }
    // The next message of the tag the raw peer gets, pumping the host's ticks meanwhile.
    std::vector<uint8_t> expect(const Raw &peer, uint32_t tag, int rounds = 40) {
        // Datagrams with other tags, such as the host's pulses, are thrown away while waiting, so
        // they can't be counted afterwards. An empty result means nothing came within the given
        // rounds, which is how tests check that the host stays silent.
        for (int i = 0; i < rounds; i++) {
            ticks(1);
            for (auto d = peer.next(2); !d.empty(); d = peer.next(2))
                if (tagof(d) == tag) return d;
        }
        return {};
    }
    NETSERVICE host{}, c1{}, c2{};
};

int32_t word(const std::vector<uint8_t> &d, int offset) {
    // Reads four bytes, high byte first, so 00 00 00 07 gives 7. They are widened to unsigned
    // before shifting, as a first byte of 0x80 or more would not fit a signed int. Offsets count
    // from the datagram's start, where the tag takes four bytes, and the caller must know the
    // datagram is long enough.
    return int32_t(uint32_t(d[size_t(offset)]) << 24 | uint32_t(d[size_t(offset) + 1]) << 16 |
                   uint32_t(d[size_t(offset) + 2]) << 8 | d[size_t(offset) + 3]);
}

TEST_F(Gather, JoinAnswersByRoomAndPassword) {
    hostgame(3);
    open(c1);
    open(c2);
    // TearDown knows only host, c1 and c2, so this local service has to be killed before the test
    // returns.
    NETSERVICE c3{};
    open(c3);
    // The password counts by case and only up to its 16th character.
    EXPECT_EQ(setnetgame(&c1, &host.ownaddress, "bullpen-Kite-Long-Word"), -1);
    // Differs from PASSWORD only after "Bullpen-Kite-Lon", its first 16 characters, so it still
    // matches.
    EXPECT_EQ(setnetgame(&c1, &host.ownaddress, "Bullpen-Kite-LonXXXXX"), 1);
    // One call after two attempts: a wrong password is turned away before the accept callback is
    // asked.
    EXPECT_EQ(accepts.calls, 1);
    EXPECT_EQ(accepts.number, 1);
    EXPECT_EQ(ipxsameaddress(&accepts.last.address, &c1.ownaddress), 1);
    EXPECT_STREQ(accepts.last.name, "player");
    // The host refusing a joiner frees the slot again.
    accepts.answer = 0;
    EXPECT_EQ(setnetgame(&c2, &host.ownaddress, PASSWORD), -3);
    accepts.answer = 1;
    EXPECT_EQ(setnetgame(&c2, &host.ownaddress, PASSWORD), 1);
    // Three players fill it.
    EXPECT_EQ(setnetgame(&c3, &host.ownaddress, PASSWORD), -2);
    // Each joiner has one bit, player 1 in bit 0 and player 2 in bit 1, giving 1 + 2 = 3. The host
    // has none.
    EXPECT_EQ(game()->mask, 3u);
    killnetservice(&c3);
}

TEST_F(Gather, SecondJoinerOfATwoPlayerGameIsRefusedAsFull) {
    hostgame(2);
    open(c1);
    open(c2);
    EXPECT_EQ(setnetgame(&c1, &host.ownaddress, PASSWORD), 1);
    // The host is one of the two players, so c1 took the only slot.
    EXPECT_EQ(setnetgame(&c2, &host.ownaddress, PASSWORD), -2);
}

TEST_F(Gather, RepeatedAddKeepsItsSlot) {
    hostgame(4);
    Raw other, peer;
    // Another peer takes slot 0 first, so the slot 1 expected below can't be mistaken for a
    // zero-filled field.
    GATHERADD first = add(other, 1);
    other.send(ipxtag("add"), &first, int(sizeof first), hostport());
    ASSERT_FALSE(expect(other, ipxtag("rsp")).empty());
    // The two requests carry different numbers but come from the same address, so the host has to
    // know the player by its address.
    for (uint32_t n : {7u, 8u}) {
        GATHERADD a = add(peer, n);
        peer.send(ipxtag("add"), &a, int(sizeof a), hostport());
        const auto r = expect(peer, ipxtag("rsp"));
        ASSERT_EQ(r.size(), 4 + sizeof(GATHERRSP));
        EXPECT_EQ(word(r, 4), int32_t(n)); // the number is echoed
        EXPECT_EQ(word(r, 4 + 24), 1);
        EXPECT_EQ(word(r, 4 + 28), 1); // the second slot, both times
    }
    // One call for each peer: the repeated request is answered without asking the callback again.
    EXPECT_EQ(accepts.calls, 2);
}

TEST_F(Gather, SilentPlayerIsDroppedAfterItsTimeOut) {
    hostgame(4);
    Raw peer;
    GATHERADD a = add(peer, 1);
    peer.send(ipxtag("add"), &a, int(sizeof a), hostport());
    // Real time for the datagram to cross loopback, so that the single tick below finds it and the
    // time-out is counted from there.
    sleepms(5);
    ticks(1); // the host takes the "add" in this tick
    ASSERT_EQ(game()->mask, 1u);
    // Stops just inside the limit; the two ticks further down step just past it.
    ticks(GATHER_PLAYERTIMEOUT - 1);
    EXPECT_EQ(game()->mask, 1u);
    // Meanwhile the host pulsed the player at least four times.
    int pulses = 0;
    for (const auto &d : peer.all(5)) pulses += tagof(d) == ipxtag("ola");
    EXPECT_GE(pulses, 4);
    ticks(2);
    EXPECT_EQ(game()->mask, 0u);
}

// At a test's 1000 ticks a second the silent player is kept the same 4.5 seconds, pulsed
// once a second.
TEST_F(Gather, ASilentPlayerIsKeptAsLongAtAFasterTimer) {
    inittimer(1000);
    // The constant is in ticks at 100 a second: 4.5 seconds are 450 ticks there and 4500 here.
    const int32_t timeout = GATHER_PLAYERTIMEOUT * 10;
    hostgame(4);
    Raw peer;
    GATHERADD a = add(peer, 1);
    peer.send(ipxtag("add"), &a, int(sizeof a), hostport());
    sleepms(5);
    ticks(1);
    ASSERT_EQ(game()->mask, 1u);
    ticks(timeout - 1);
    EXPECT_EQ(game()->mask, 1u);
    int pulses = 0;
    for (const auto &d : peer.all(5)) pulses += tagof(d) == ipxtag("ola");
    EXPECT_GE(pulses, 4);
    // Pulsing every 100 ticks regardless of the timer's rate would give about 45 here.
    EXPECT_LE(pulses, 6);
    ticks(2);
    EXPECT_EQ(game()->mask, 0u);
}

TEST_F(Gather, AnsweringPulsesKeepsAPlayer) {
    hostgame(2);
    open(c1);
    ASSERT_EQ(setnetgame(&c1, &host.ownaddress, PASSWORD), 1);
    // Three time-outs in a row would drop a silent player, so c1 must have been answering from its
    // own tick work.
    ticks(3 * GATHER_PLAYERTIMEOUT);
    EXPECT_EQ(game()->mask, 1u);
    EXPECT_GT(c1.joinedcountdown, 0);
    // A host that goes away stops the pulses: the client's countdown runs out.
    ASSERT_EQ(endnetgame(&host), 1);
    ticks(GATHER_PLAYERTIMEOUT + 1);
    EXPECT_EQ(c1.joinedcountdown, 0);
}

TEST_F(Gather, ServiceQueryMatchesTheFirst32CharactersOfTheGameId) {
    hostgame(2);
    Raw peer;
    std::string id = game()->gameid;
    // The id needs characters beyond the 32nd, or the changed tail below would prove nothing.
    ASSERT_GT(id.size(), 33u);
    std::string tail = id.substr(0, 32) + "-and-something-else";
    peer.send(ipxtag("srv"), tail.c_str(), int(tail.size()) + 1, hostport());
    const auto dec = expect(peer, ipxtag("dec"));
    ASSERT_EQ(dec.size(), 4 + sizeof(GATHERDEC));
    EXPECT_EQ(word(dec, 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char *>(dec.data() + 4 + 40), "Diamond");
    EXPECT_EQ(word(dec, 4 + 84), 2);
    EXPECT_EQ(word(dec, 4 + 88), 2);
    std::string wrong = id;
    // Index 31 is the 32nd character, the last one that counts, so the smallest change there must
    // stop the match.
    wrong[31] ^= 1;
    peer.send(ipxtag("srv"), wrong.c_str(), int(wrong.size()) + 1, hostport());
    EXPECT_TRUE(expect(peer, ipxtag("dec"), 10).empty());
    // An unterminated name filling the whole datagram is read within it.
    std::string full(280, 'V');
    peer.send(ipxtag("srv"), full.data(), 280, hostport());
    EXPECT_TRUE(expect(peer, ipxtag("dec"), 5).empty());
}

TEST_F(Gather, JoiningTheJoinedHostAgainSendsNothing) {
    hostgame(2);
    open(c1);
    ASSERT_EQ(setnetgame(&c1, &host.ownaddress, PASSWORD), 1);
    const uint32_t before = readticks();
    EXPECT_EQ(setnetgame(&c1, &host.ownaddress, PASSWORD), 1);
    // A call that waited for an answer would have moved the manual clock.
    EXPECT_EQ(readticks(), before);
}

TEST_F(Gather, MaximumZeroHostsThirtyTwo) {
    hostgame(0);
    EXPECT_EQ(game()->desc.maxplayers, 32);
}

std::vector<std::pair<int, int>> listed;
int onplayer(NETSERVICE *, const NETPLAYERINFO *, int number, int hostflag) {
    listed.emplace_back(number, hostflag);
    return 1;
}

TEST_F(Gather, PlayerListsStartWithTheHost) {
    hostgame(4);
    open(c1);
    open(c2);
    ASSERT_EQ(setnetgame(&c1, &host.ownaddress, PASSWORD), 1);
    ASSERT_EQ(setnetgame(&c2, &host.ownaddress, PASSWORD), 1);
    listed.clear();
    // A null address means the game the service itself hosts or, for c1 below, the one it has
    // joined.
    EXPECT_EQ(getnetplayers(&host, nullptr, onplayer), 1);
    EXPECT_EQ(listed, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}}));
    listed.clear();
    EXPECT_EQ(getnetplayers(&c1, nullptr, onplayer), 1);
    EXPECT_EQ(listed, (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {2, 0}}));
}

TEST_F(Gather, BadRequestsAreAnsweredBadOrDropped) {
    hostgame(4);
    Raw peer;
    // Slots outside -1..maximum-2 are empty, never read.
    for (int32_t slot : {3, 31, 1000000, -2}) {
        GATHERGET g{};
        g.slot[0] = uint8_t(uint32_t(slot) >> 24);
        g.slot[1] = uint8_t(uint32_t(slot) >> 16);
        g.slot[2] = uint8_t(uint32_t(slot) >> 8);
        g.slot[3] = uint8_t(slot);
        peer.send(ipxtag("get"), &g, int(sizeof g), hostport());
        SCOPED_TRACE(slot);
        EXPECT_EQ(expect(peer, ipxtag("bad")).size(), 4 + sizeof(GATHERGET));
    }
    // A message shorter than its kind's body is dropped unanswered.
    GATHERCOUNTS before;
    gathercounts(&before);
    GATHERADD a = add(peer, 3);
    // Three bad messages follow: an "add" one byte short, a "get" four bytes short, and a bare tag
    // without a body. Each must raise the count by one.
    peer.send(ipxtag("add"), &a, int(sizeof a) - 1, hostport());
    GATHERGET g{};
    peer.send(ipxtag("get"), &g, int(sizeof g) - 4, hostport());
    peer.send(0xC3787878u, "", 0, hostport());
    EXPECT_TRUE(expect(peer, ipxtag("rsp"), 10).empty());
    GATHERCOUNTS after;
    gathercounts(&after);
    EXPECT_EQ(after.badmessages - before.badmessages, 3);
    EXPECT_EQ(game()->mask, 0u);
}

std::vector<std::string> games;
int ongame(NETSERVICE *, const NETGAMEDESC *d, int players, const NETADDRESS *) {
    games.push_back(std::string(d->name) + "/" + std::to_string(players));
    return 1;
}

TEST_F(Gather, ListingFindsTheAdvertisedGame) {
    hostgame(2);
    open(c1);
    games.clear();
    EXPECT_EQ(getnetgames(&c1, ongame, 100, nullptr), 1);
    ASSERT_FALSE(games.empty());
    // The host alone already counts as one player.
    EXPECT_EQ(games[0], "Diamond/1");
    // Closed to newcomers, the game is no longer listed.
    ASSERT_EQ(shutnetgame(&host, 0), 1);
    games.clear();
    EXPECT_EQ(getnetgames(&c1, ongame, 50, nullptr), 1);
    EXPECT_TRUE(games.empty());
    ASSERT_EQ(opennetgame(&host), 1);
    EXPECT_EQ(getnetgames(&c1, ongame, 100, nullptr), 1);
    EXPECT_FALSE(games.empty());
}

TEST_F(Gather, UnansweredConnectionAsksWithEveryFourthFrame) {
    open(c1);
    Raw peer;
    PKTCONN conn{};
    conn.net.service = &c1;
    conn.net.peer = peer.address();
    ASSERT_NE(gathertransport.open(&conn, nullptr), 0);
    for (int i = 0; i < 8; i++) EXPECT_EQ(gathertransport.write(&conn, "frame", 5), 5);
    std::string order;
    for (const auto &d : peer.all(20)) order += tagof(d) == ipxtag("opn") ? 'o' : 'd';
    // The request goes out just ahead of the fourth and the eighth frame, so eight writes put ten
    // datagrams on the wire.
    EXPECT_EQ(order, "dddoddddod");
    // The peer's first "dat" ends the asking.
    peer.send(ipxtag("dat"), "x", 1, uint16_t(c1.ownaddress.bytes[10] << 8 | c1.ownaddress.bytes[11]));
    sleepms(5);
    char buffer[300];
    // The length excludes the tag, leaving the single "x".
    EXPECT_EQ(gathertransport.read(&conn, buffer, 300), 1);
    for (int i = 0; i < 8; i++) gathertransport.write(&conn, "frame", 5);
    for (const auto &d : peer.all(20)) EXPECT_EQ(tagof(d), ipxtag("dat"));
    EXPECT_EQ(gathertransport.close(&conn), 1);
    EXPECT_EQ(c1.openconnections, 0);
}

// Two connections over the gathering transport, the second opened from the first's
// abort poll so that both wait for each other on this one thread.
struct Pair {
    PKTCONN a{}, b{};
    std::vector<std::string> gota, gotb;
};
// The callbacks get only a connection, so they find the test's Pair through this pointer, which
// must be set before opening.
Pair *pair = nullptr;
// -1 means b's opening has not been tried, 0 that it is under way, and afterwards it holds the
// result.
int pairopened = -1;
int recva(PKTCONN *, const void *d, int n) {
    pair->gota.emplace_back(static_cast<const char *>(d), size_t(n));
    return 1;
}
int recvb(PKTCONN *, const void *d, int n) {
    pair->gotb.emplace_back(static_cast<const char *>(d), size_t(n));
    return 1;
}
int openb(PKTCONN *) {
    if (pairopened < 0) {
        // Set before the call, because b's opening waits too and a's poll may run again meanwhile;
        // it must not open b twice.
        pairopened = 0;
        pairopened = opennetconnection(&pair->b, 128, 7, pair->b.net.service);
    }
    return 0;
}

TEST_F(Gather, ReliableLayerDeliversEveryPacketOnceInOrderThroughDatagramFaults) {
    packetlayer_timeout.store(3000);
    open(c1);
    open(c2);
    Pair p;
    pair = &p;
    pairopened = -1;
    p.a.receive = recva;
    p.b.receive = recvb;
    p.a.abortpoll = openb;
    p.a.net.peer = c2.ownaddress;
    p.b.net.peer = c1.ownaddress;
    // openb takes b's service from here, while a's is passed to opennetconnection directly.
    p.b.net.service = &c2;
    const PLATDGRAMFAULTS faults = {11, 10, 10, 10, 4};
    // Switched on before opening, so the handshake has to survive the faults as well.
    plat_sockdgramfaults(&faults);
    ASSERT_EQ(opennetconnection(&p.a, 128, 7, &c1), 1);
    ASSERT_EQ(pairopened, 1);
    EXPECT_EQ(c1.openconnections, 1);
    constexpr int N = 150;
    int senta = 0, sentb = 0;
    for (int t = 0; t < 20000 && (int(p.gota.size()) < N || int(p.gotb.size()) < N); t++) {
        // A refused packet leaves the index alone, so the same one is offered again on the next
        // tick and none is skipped.
        if (senta < N && sendpacket(&p.a, ("a" + std::to_string(senta)).c_str(),
                                    int(("a" + std::to_string(senta)).size())))
            senta++;
        if (sentb < N && sendpacket(&p.b, ("b" + std::to_string(sentb)).c_str(),
                                    int(("b" + std::to_string(sentb)).size())))
            sentb++;
        ticks(1);
        threadsleep(t % 4 == 0 ? 1 : 0);
    }
    PLATDGRAMCOUNTS counts;
    plat_sockdgramcounts(&counts);
    // Without these checks the test could pass on a run where no fault ever struck.
    EXPECT_GT(counts.lost, 0);
    EXPECT_GT(counts.duplicated, 0);
    EXPECT_GT(counts.held, 0);
    ASSERT_EQ(int(p.gotb.size()), N);
    ASSERT_EQ(int(p.gota.size()), N);
    for (int i = 0; i < N; i++) {
        EXPECT_EQ(p.gotb[size_t(i)], "a" + std::to_string(i));
        EXPECT_EQ(p.gota[size_t(i)], "b" + std::to_string(i));
    }
    plat_sockdgramfaults(nullptr);
    // Both must close while p still exists, since the services count them as open until then.
    closeconnection(&p.a);
    closeconnection(&p.b);
    EXPECT_EQ(c1.openconnections, 0);
    EXPECT_EQ(c2.openconnections, 0);
    pair = nullptr;
}

TEST_F(Gather, GameIdSpellsTheApplicationId) {
    char id[GATHER_IDSIZE];
    makegameid(&NETID_APPLICATION, id);
    // The name, then four groups of eight hex digits, each after a dot: 42 characters plus the
    // terminator.
    EXPECT_STREQ(id, "VXGAME.18faa882.1d2911d1.ae4a0060.970def67");
}

} // namespace
