// The lobby's sessions without sockets: listing by type, selection, unlisting, the checked
// decoder that drops a client sending garbage, and idle clients.
#include "lobby.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace {

std::vector<uint8_t> message(uint8_t kind, const std::vector<uint8_t> &body = {}) {
    std::vector<uint8_t> m = {uint8_t((body.size() + 1) >> 8), uint8_t(body.size() + 1), kind};
    m.insert(m.end(), body.begin(), body.end());
    return m;
}

// A game record of a type (bytes 40..43), word 2 at 48 and a port at 52.
std::vector<uint8_t> record(const char *name, int type, int port) {
    std::vector<uint8_t> r(56, 0);
    std::strncpy(reinterpret_cast<char *>(r.data()), name, 31);
    r[40] = uint8_t(type);
    r[48] = 2;
    r[52] = uint8_t(port >> 8);
    r[53] = uint8_t(port);
    return r;
}

std::vector<uint8_t> init(const std::vector<uint8_t> &rec, int count = 1, int recordsize = 56) {
    std::vector<uint8_t> b(8 + 56 + 4 * 56, 0);
    b[3] = uint8_t(recordsize);
    b[5] = 0x03;
    b[6] = 0xE8 >> 0 & 0xFF;
    std::memcpy(b.data() + 8, rec.data(), 56);
    uint8_t *p = b.data() + 64;
    p[3] = 10;
    p[4 * 31 + 3] = uint8_t(count);
    return message(MSPROTO_INIT, b);
}

struct LobbySessions : testing::Test {
    std::map<int, std::vector<std::vector<uint8_t>>> out; // messages each client got
    std::vector<std::string> lines;
    Lobby lobby{[this](int id, const std::vector<uint8_t> &m) { out[id].push_back(m); },
                [this](const std::string &l) { lines.push_back(l); }};
    bool feed(int id, const std::vector<uint8_t> &m) {
        return lobby.received(id, m.data(), int(m.size()), 0);
    }
    void client(int id, uint8_t last) {
        const uint8_t ip[4] = {10, 0, 0, last};
        lobby.connected(id, ip, 0);
        ASSERT_TRUE(feed(id, message(MSPROTO_HELLO, {'k'})));
    }
    int32_t result(int id) {
        const auto &m = out[id].back();
        return int32_t(uint32_t(m[3]) << 24 | uint32_t(m[4]) << 16 | uint32_t(m[5]) << 8 | m[6]);
    }
    // A player (from 10.0.0.id, its port 5009) looking for games of type 4: the address of
    // the first one listed.
    std::vector<uint8_t> firstlisted(int id) {
        client(id, uint8_t(id));
        EXPECT_TRUE(feed(id, init(record("", 4, 5009))));
        EXPECT_TRUE(feed(id, message(MSPROTO_LOGINPLAYER)));
        EXPECT_TRUE(feed(id, message(MSPROTO_REQUEST)));
        return std::vector<uint8_t>(out[id].back().begin() + 7, out[id].back().begin() + 27);
    }
    void host(int id, const char *name, int type, int port) {
        client(id, uint8_t(id));
        ASSERT_TRUE(feed(id, init(record(name, type, port))));
        ASSERT_TRUE(feed(id, message(MSPROTO_LOGINHOST)));
        ASSERT_EQ(result(id), 1);
    }
};

TEST_F(LobbySessions, PlayersListTheGamesOfTheirTypeUntil1006) {
    host(1, "three", 3, 4001);
    host(2, "four", 4, 4002);
    host(3, "four again", 4, 4003);
    client(9, 9);
    ASSERT_TRUE(feed(9, init(record("", 4, 5000))));
    ASSERT_TRUE(feed(9, message(MSPROTO_LOGINPLAYER)));
    std::vector<std::string> names;
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(feed(9, message(MSPROTO_REQUEST)));
        const auto &m = out[9].back();
        ASSERT_EQ(m.size(), 2u + 5 + 20 + 56);
        if (result(9) == MSPROTO_NOMORE) break;
        ASSERT_EQ(result(9), 1);
        // The host's address as seen, with the port of its record.
        EXPECT_EQ(m[7 + 2] << 8 | m[7 + 3], 4000 + (names.empty() ? 2 : 3));
        EXPECT_EQ(m[7 + 7], names.empty() ? 2 : 3);
        names.emplace_back(reinterpret_cast<const char *>(m.data() + 27));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"four", "four again"}));
    EXPECT_EQ(result(9), MSPROTO_NOMORE);
    // A reset lists from the start again.
    ASSERT_TRUE(feed(9, message(MSPROTO_RESET)));
    ASSERT_TRUE(feed(9, message(MSPROTO_REQUEST)));
    EXPECT_EQ(result(9), 1);
}

TEST_F(LobbySessions, SelectionTellsTheHostAndUnlistsTheGame) {
    host(1, "four", 4, 4001);
    const std::vector<uint8_t> address = firstlisted(9);
    ASSERT_TRUE(feed(9, message(MSPROTO_FETCH, address)));
    EXPECT_EQ(result(9), 1);
    ASSERT_TRUE(feed(9, message(MSPROTO_SELECT, address)));
    EXPECT_EQ(result(9), 1);
    const auto &joined = out[1].back();
    ASSERT_EQ(joined.size(), 2u + 1 + 20 + 56);
    EXPECT_EQ(joined[2], MSPROTO_JOINED);
    EXPECT_EQ(joined[3 + 2] << 8 | joined[3 + 3], 5009); // the joiner's port from its record
    EXPECT_EQ(joined[3 + 7], 9);                        // and the address it was seen at
    EXPECT_EQ(lobby.hosted(), 0);
    ASSERT_TRUE(feed(9, message(MSPROTO_SELECT, address)));
    EXPECT_EQ(result(9), 0);
    // While logged in as a player a client cannot update a game.
    ASSERT_TRUE(feed(9, message(MSPROTO_UPDATE, record("x", 4, 1))));
    EXPECT_EQ(result(9), 0);
}

TEST_F(LobbySessions, AClosedSessionUnlistsItsGame) {
    host(1, "four", 4, 4001);
    EXPECT_EQ(lobby.hosted(), 1);
    lobby.closed(1, "test");
    EXPECT_EQ(lobby.hosted(), 0);
}

TEST_F(LobbySessions, GarbageDropsTheClientAndBadSizesAreRefused) {
    const std::vector<std::vector<uint8_t>> garbage = {
        {0, 0},                                   // length 0
        {0x02, 0x01, MSPROTO_HELLO},              // longer than a message may be
        message(0x55),                            // no such kind
        message(MSPROTO_REQUEST, {1}),            // a body where none belongs
        message(MSPROTO_SELECT, std::vector<uint8_t>(19)),
        message(MSPROTO_HELLO, std::vector<uint8_t>(32, 'k')),
        message(MSPROTO_INIT, std::vector<uint8_t>(100)),
    };
    int id = 100;
    for (const auto &g : garbage) {
        SCOPED_TRACE(testing::PrintToString(g));
        client(++id, 1);
        EXPECT_FALSE(feed(id, g));
    }
    // Sizes of the right length but bad values are refused, and the client stays.
    client(200, 1);
    EXPECT_TRUE(feed(200, init(record("x", 4, 1), 9)));
    EXPECT_EQ(result(200), 0);
    EXPECT_TRUE(feed(200, init(record("x", 4, 1), 1, 57)));
    EXPECT_EQ(result(200), 0);
    EXPECT_TRUE(feed(200, message(MSPROTO_LOGINHOST)));
    EXPECT_EQ(result(200), 0); // no record yet
    // Nothing before the greeting.
    const uint8_t ip[4] = {1, 1, 1, 1};
    lobby.connected(300, ip, 0);
    EXPECT_TRUE(feed(300, message(MSPROTO_LOGINPLAYER)));
    EXPECT_EQ(result(300), 0);
}

TEST_F(LobbySessions, MessagesMayArriveInPiecesAndTogether) {
    client(1, 1);
    std::vector<uint8_t> both = init(record("piece", 4, 7));
    const auto login = message(MSPROTO_LOGINHOST);
    both.insert(both.end(), login.begin(), login.end());
    for (uint8_t b : both) ASSERT_TRUE(lobby.received(1, &b, 1, 0));
    EXPECT_EQ(lobby.hosted(), 1);
}

TEST_F(LobbySessions, SilentClientsAreIdle) {
    const uint8_t ip[4] = {1, 2, 3, 4};
    lobby.connected(1, ip, 0);
    lobby.connected(2, ip, 0);
    const auto hello = message(MSPROTO_HELLO);
    lobby.received(2, hello.data(), int(hello.size()), 5000);
    EXPECT_EQ(lobby.idle(6000, 3000), std::vector<int>{1});
}

// A client's hello is logged as printable text only: no control bytes reach the log.
TEST_F(LobbySessions, HelloTextsAreFilteredBeforeTheyAreLogged) {
    const uint8_t ip[4] = {1, 2, 3, 4};
    lobby.connected(1, ip, 0);
    ASSERT_TRUE(feed(1, message(MSPROTO_HELLO, {'\x1b', '[', '2', 'J', 'h', '"', '\n', 'i', 0xC3})));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("says hello as \"?[2Jh??i?\""), std::string::npos) << lines.back();
}

TEST_F(LobbySessions, CallersThatSayNoHelloAreUnheard) {
    const uint8_t ip[4] = {1, 2, 3, 4};
    lobby.connected(1, ip, 0);
    lobby.connected(2, ip, 0);
    lobby.connected(3, ip, 4000);
    feed(2, message(MSPROTO_HELLO));
    EXPECT_EQ(lobby.unheard(5500, 5000), std::vector<int>{1});
}

// Room for a new caller: an address at its limit gives up its longest silent client, a
// full lobby its longest silent client of all, whatever each has logged in as: silent
// hosts and players cannot hold the lobby (here every one of them has been silent for
// longer than a live one may be).
TEST_F(LobbySessions, ANewCallerTakesTheRoomOfAnIdleOne) {
    const uint8_t a[4] = {10, 0, 0, 1}, b[4] = {10, 0, 0, 2}, c[4] = {10, 0, 0, 3};
    lobby.connected(1, a, 100); // greeted, silent longest
    lobby.connected(2, a, 200); // not greeted
    lobby.connected(3, a, 300); // not greeted, newer
    lobby.connected(4, b, 50);  // not greeted, another address
    const std::vector<uint8_t> hello = message(MSPROTO_HELLO);
    lobby.received(1, hello.data(), int(hello.size()), 100);
    struct Case {
        const char *what;
        const uint8_t *ip;
        int peraddress, most, answer;
    };
    const Case cases[] = {
        {"room everywhere", c, 8, 8, 0},
        {"the address at its limit", a, 3, 8, 1},
        {"the lobby full", c, 8, 4, 4},
        {"the lobby full, the address at its limit", b, 1, 4, 4},
    };
    const int64_t later = 1000 + LOBBY_LIVEMS;
    for (const Case &k : cases)
        EXPECT_EQ(lobby.makeroom(k.ip, k.peraddress, k.most, later).id, k.answer) << k.what;
    // Every client greeted: the longest silent goes, whatever it has logged in as.
    for (int id : {2, 3, 4}) lobby.received(id, hello.data(), int(hello.size()), 400 + id);
    EXPECT_EQ(lobby.makeroom(c, 8, 4, later).id, 1);
    const std::vector<uint8_t> rec = init(record("game", 4, 4001));
    const std::vector<uint8_t> hosts = message(MSPROTO_LOGINHOST), looks = message(MSPROTO_LOGINPLAYER);
    for (int id : {1, 2}) {
        lobby.received(id, rec.data(), int(rec.size()), 500);
        const std::vector<uint8_t> &login = id == 1 ? hosts : looks;
        lobby.received(id, login.data(), int(login.size()), 500);
    }
    EXPECT_EQ(lobby.makeroom(c, 8, 4, later).id, 3); // the longest silent
    for (int id : {3, 4}) {
        lobby.received(id, rec.data(), int(rec.size()), 600);
        lobby.received(id, looks.data(), int(looks.size()), 600);
    }
    // Every client hosts or looks: the longest silent of them goes, a host here.
    EXPECT_EQ(lobby.makeroom(c, 8, 4, later).id, 1);
    const std::vector<uint8_t> renew = message(MSPROTO_UPDATE, record("game", 4, 4001));
    lobby.received(1, renew.data(), int(renew.size()), 700); // the host renews its listing
    EXPECT_EQ(lobby.makeroom(c, 8, 4, later).id, 2);
    EXPECT_EQ(lobby.makeroom(a, 3, 8, later).id, 2); // the address's longest silent
}

// Floods of callers while a real host waits: the host renews its listing every five
// seconds, as the game's does; the callers come as the lobby takes them (a place made for
// each by makeroom); a real player comes last and must find the host's game and select it.
// The lobby's clock is in ms and runs only as the test moves it.
TEST_F(LobbySessions, AWaitingHostKeepsItsListingThroughEveryFlood) {
    enum Kind { BARE, HELLO, PLAYERS, HOSTS };
    struct Flood {
        const char *what;
        Kind kind;
        bool lively; // a request (players) or a renewal (hosts) every 2 s, calling again
                     // at once when closed
        bool own;    // 16 from the host's own address, else 16 from each of 127.0.0.2-17
    };
    const Flood floods[] = {
        {"bare connections", BARE, false, false},
        {"hello only", HELLO, false, false},
        {"silent players", PLAYERS, false, false},
        {"silent hosts", HOSTS, false, false},
        {"hosts renewing every 2 s", HOSTS, true, false},
        {"players repeating requests every 2 s", PLAYERS, true, false},
        {"bare connections from the host's own address", BARE, false, true},
    };
    const uint8_t home[4] = {127, 0, 0, 1};
    for (const Flood &f : floods) {
        SCOPED_TRACE(f.what);
        const bool lively = f.lively;
        Lobby lobby([this](int id, const std::vector<uint8_t> &m) { out[id].push_back(m); },
                    [this](const std::string &l) { lines.push_back(l); });
        out.clear();
        lines.clear();
        std::map<int, std::array<uint8_t, 4>> open; // the flood's connections
        int next = 1;
        bool hostclosed = false;
        auto say = [&](int id, const std::vector<uint8_t> &m, int64_t now) {
            if (!lobby.received(id, m.data(), int(m.size()), now)) lobby.closed(id, "garbage");
        };
        // A caller as the lobby takes it: a place made first, then the connection.
        auto call = [&](const uint8_t ip[4], int64_t now) {
            const LobbyRoom room = lobby.makeroom(ip, LOBBY_PERADDRESS, LOBBY_MOST, now);
            if (room.id == 1) hostclosed = true;
            if (room.id) {
                lobby.closed(room.id, room.why);
                open.erase(room.id);
            }
            const int id = next++;
            lobby.connected(id, ip, now);
            return id;
        };
        auto floodone = [&](const uint8_t ip[4], int64_t now) {
            const int id = call(ip, now);
            open[id] = {ip[0], ip[1], ip[2], ip[3]};
            if (f.kind == BARE) return;
            say(id, message(MSPROTO_HELLO, {'f'}), now);
            if (f.kind == HELLO) return;
            say(id, init(record("flood", 4, 6000 + id % 1000)), now);
            say(id, message(f.kind == PLAYERS ? MSPROTO_LOGINPLAYER : MSPROTO_LOGINHOST), now);
        };
        const int host = call(home, 0);
        say(host, message(MSPROTO_HELLO, {'k'}), 0);
        say(host, init(record("the real one", 4, 4001)), 0);
        say(host, message(MSPROTO_LOGINHOST), 0);
        ASSERT_EQ(lobby.hosted(), 1);
        int64_t now = 1000;
        for (int a = f.own ? 1 : 2; a < (f.own ? 2 : 18); a++)
            for (int k = 0; k < 16; k++) {
                const uint8_t ip[4] = {127, 0, 0, uint8_t(a)};
                floodone(ip, now++);
            }
        // Forty seconds: the host renews every 5 s, a lively flood every 2 s, closed ones
        // of it calling again at once.
        for (now = 2000; now <= 42000; now += 1000) {
            if (now % 5000 == 0 && !hostclosed)
                say(host, message(MSPROTO_UPDATE, record("the real one", 4, 4001)), now);
            if (!lively || now % 2000 != 0) continue;
            std::vector<std::array<uint8_t, 4>> gone;
            for (int a = f.own ? 1 : 2; a < (f.own ? 2 : 18); a++) {
                int held = 0;
                for (const auto &[id, ip] : open) held += ip[3] == a;
                for (int k = held; k < 16; k++) gone.push_back({127, 0, 0, uint8_t(a)});
            }
            for (const auto &[id, ip] : open)
                say(id,
                    f.kind == HOSTS ? message(MSPROTO_UPDATE, record("flood", 4, 6000))
                                    : message(MSPROTO_REQUEST),
                    now);
            for (const auto &ip : gone) floodone(ip.data(), now);
        }
        // The real player comes from the host's address and finds the game.
        const int player = call(home, now);
        EXPECT_FALSE(hostclosed) << "the flood closed the waiting host";
        if (hostclosed) continue;
        say(player, message(MSPROTO_HELLO, {'p'}), now);
        say(player, init(record("", 4, 5009)), now);
        say(player, message(MSPROTO_LOGINPLAYER), now);
        std::vector<uint8_t> address;
        for (int i = 0; i < 300 && address.empty(); i++) {
            say(player, message(MSPROTO_REQUEST), now);
            ASSERT_EQ(result(player) == 1 || result(player) == MSPROTO_NOMORE, true);
            if (result(player) != 1) break;
            const auto &m = out[player].back();
            if (std::string(reinterpret_cast<const char *>(m.data() + 27)) == "the real one")
                address.assign(m.begin() + 7, m.begin() + 27);
        }
        ASSERT_FALSE(address.empty()) << "the host's game is not listed";
        say(player, message(MSPROTO_SELECT, address), now);
        EXPECT_EQ(result(player), 1);
        ASSERT_FALSE(out[host].empty());
        EXPECT_EQ(out[host].back()[2], MSPROTO_JOINED);
    }
}

// The log names what the lobby closed and which rule chose it: a host whose game a player
// selected is named so, and a place made because the caller's address holds the most is
// not told as a full lobby.
TEST_F(LobbySessions, TheLogNamesWhatWasClosedAndWhy) {
    host(1, "four", 4, 4001);
    const std::vector<uint8_t> address = firstlisted(9);
    ASSERT_TRUE(feed(9, message(MSPROTO_SELECT, address)));
    lobby.closed(1, "the client closed");
    EXPECT_NE(lines.back().find("client 1 (10.0.0.1), a host whose game was selected, closed"),
              std::string::npos)
        << lines.back();
    const uint8_t ip[4] = {10, 0, 0, 9};
    const LobbyRoom byaddress = lobby.makeroom(ip, 1, 100, 0);
    EXPECT_EQ(byaddress.id, 9);
    EXPECT_NE(std::string(byaddress.why).find("its address holds the most"), std::string::npos);
    const uint8_t other[4] = {10, 0, 0, 7};
    const LobbyRoom byfull = lobby.makeroom(other, 1, 1, 0);
    EXPECT_EQ(byfull.id, 9);
    EXPECT_NE(std::string(byfull.why).find("the lobby is full"), std::string::npos);
}

} // namespace
