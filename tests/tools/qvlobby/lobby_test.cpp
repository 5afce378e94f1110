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
    EXPECT_EQ(joined[3 + 7], 9);                         // and the address it was seen at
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
        {0, 0},                        // length 0
        {0x02, 0x01, MSPROTO_HELLO},   // longer than a message may be
        message(0x55),                 // no such kind
        message(MSPROTO_REQUEST, {1}), // a body where none belongs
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
    ASSERT_TRUE(
        feed(1, message(MSPROTO_HELLO, {'\x1b', '[', '2', 'J', 'h', '"', '\n', 'i', 0xC3})));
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
    const std::vector<uint8_t> hosts = message(MSPROTO_LOGINHOST),
                               looks = message(MSPROTO_LOGINPLAYER);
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
        bool lively;         // a request (players) or a renewal (hosts) every 2 s, calling again
                             // at once when closed
        bool own;            // 16 from the host's own address, else 16 from each of 127.0.0.2-17
        bool before = false; // the flood is there before the host
    };
    const Flood floods[] = {
        {"bare connections", BARE, false, false},
        {"hello only", HELLO, false, false},
        {"silent players", PLAYERS, false, false},
        {"silent hosts", HOSTS, false, false},
        {"hosts renewing every 2 s", HOSTS, true, false},
        {"players repeating requests every 2 s", PLAYERS, true, false},
        {"bare connections from the host's own address", BARE, false, true},
        {"players requesting every 2 s from the host's own address, there before it", PLAYERS, true,
         true, true},
    };
    const uint8_t home[4] = {127, 0, 0, 1};
    for (const Flood &f : floods) {
        SCOPED_TRACE(f.what);
        const bool lively = f.lively;
        Lobby lobby([this](int id, const std::vector<uint8_t> &m) { out[id].push_back(m); },
                    [this](const std::string &l) { lines.push_back(l); });
        out.clear();
        lines.clear();
        // The flood's connections and which of its callers each is: caller k of 127.0.0.a is
        // 16 a + k, and logs in with a record of its own each time.
        std::map<int, int> open;
        int next = 1;
        int host = 0; // the real host's client once it calls
        bool hostclosed = false;
        auto say = [&](int id, const std::vector<uint8_t> &m, int64_t now) {
            if (!lobby.received(id, m.data(), int(m.size()), now)) lobby.closed(id, "garbage");
            for (const LobbyRoom &r : lobby.closing()) {
                if (r.id == host) hostclosed = true;
                lobby.closed(r.id, r.why);
                open.erase(r.id);
            }
        };
        // A caller as the lobby takes it: a place made first, then the connection.
        auto call = [&](const uint8_t ip[4], int64_t now) {
            const LobbyRoom room = lobby.makeroom(ip, LOBBY_PERADDRESS, LOBBY_MOST, now);
            if (room.id && room.id == host) hostclosed = true;
            if (room.id) {
                lobby.closed(room.id, room.why);
                open.erase(room.id);
            }
            const int id = next++;
            lobby.connected(id, ip, now);
            return id;
        };
        auto floodone = [&](int caller, int64_t now) {
            const uint8_t ip[4] = {127, 0, 0, uint8_t(caller / 16)};
            const int id = call(ip, now);
            open[id] = caller;
            if (f.kind == BARE) return;
            say(id, message(MSPROTO_HELLO, {'f'}), now);
            if (f.kind == HELLO) return;
            say(id, init(record(("flood" + std::to_string(caller)).c_str(), 4, 6000 + caller)),
                now);
            say(id, message(f.kind == PLAYERS ? MSPROTO_LOGINPLAYER : MSPROTO_LOGINHOST), now);
        };
        auto flood = [&] {
            int64_t now = f.before ? 0 : 1000;
            for (int a = f.own ? 1 : 2; a < (f.own ? 2 : 18); a++)
                for (int k = 0; k < 16; k++) floodone(16 * a + k, now++);
        };
        if (f.before) flood();
        const int64_t hostcomes = f.before ? 1500 : 0;
        host = call(home, hostcomes);
        say(host, message(MSPROTO_HELLO, {'k'}), hostcomes);
        say(host, init(record("the real one", 4, 4001)), hostcomes);
        say(host, message(MSPROTO_LOGINHOST), hostcomes);
        ASSERT_FALSE(hostclosed);
        ASSERT_EQ(out[host].back()[2], MSPROTO_REPLY);
        ASSERT_EQ(result(host), 1);
        if (!f.before) flood();
        int64_t now = 2000;
        // Forty seconds: the host renews every 5 s, a lively flood every 2 s, closed ones
        // of it calling again at once.
        for (now = 2000; now <= 42000; now += 1000) {
            if (now % 5000 == 0 && !hostclosed)
                say(host, message(MSPROTO_UPDATE, record("the real one", 4, 4001)), now);
            if (!lively || now % 2000 != 0) continue;
            std::vector<int> gone;
            for (int caller = f.own ? 16 : 32; caller < (f.own ? 32 : 18 * 16); caller++) {
                bool held = false;
                for (const auto &[id, c] : open) held = held || c == caller;
                if (!held) gone.push_back(caller);
            }
            const std::map<int, int> renewing = open; // a renewal may close another
            for (const auto &[id, caller] : renewing) {
                if (!open.count(id)) continue;
                const std::string name = "flood" + std::to_string(caller);
                say(id,
                    f.kind == HOSTS
                        ? message(MSPROTO_UPDATE, record(name.c_str(), 4, 6000 + caller))
                        : message(MSPROTO_REQUEST),
                    now);
            }
            for (int caller : gone) floodone(caller, now);
        }
        // The real player comes from the host's address and finds the game. Where the
        // flood's players there are all still within their minute to choose a game, he is
        // refused and calls again, as a client does, once a second, until one has had it.
        int player = 0;
        for (int64_t tries = 0; tries < 30; tries++, now += 1000) {
            player = call(home, now);
            say(player, message(MSPROTO_HELLO, {'p'}), now);
            say(player, init(record("", 4, 5009)), now);
            say(player, message(MSPROTO_LOGINPLAYER), now);
            if (result(player) == 1) break;
        }
        EXPECT_FALSE(hostclosed) << "the flood closed the waiting host";
        if (hostclosed) continue;
        ASSERT_EQ(result(player), 1);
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

// A player choosing a game keeps his place for a minute after his log-in, however a flood
// of players from his own address returns: under the same record each time (recognised,
// and refused) or under a new one each time (let in on trial, and then refused while every
// player it could displace is still choosing). A newcomer to an address full of players
// who are all choosing waits for one of them to have had his minute.
TEST_F(LobbySessions, APlayerChoosingAGameKeepsHisPlaceWhateverAFloodReturnsUnder) {
    for (const bool changing : {false, true}) {
        SCOPED_TRACE(changing ? "a new record on every return" : "the same record");
        Lobby lobby([this](int id, const std::vector<uint8_t> &m) { out[id].push_back(m); },
                    [this](const std::string &l) { lines.push_back(l); });
        out.clear();
        const uint8_t ip[4] = {10, 0, 0, 1};
        std::map<int, int> open; // the flood's connections: id -> its caller
        int next = 1, returns = 0, joiner = 0;
        bool joinerclosed = false;
        auto login = [&](int id, const std::vector<uint8_t> &rec, int64_t now) {
            const LobbyRoom room = lobby.makeroom(ip, LOBBY_PERADDRESS, LOBBY_MOST, now);
            if (room.id) {
                joinerclosed = joinerclosed || room.id == joiner;
                lobby.closed(room.id, room.why);
                open.erase(room.id);
            }
            lobby.connected(id, ip, now);
            for (const auto &m : {message(MSPROTO_HELLO, {'f'}), init(rec),
                                  message(MSPROTO_LOGINPLAYER)})
                lobby.received(id, m.data(), int(m.size()), now);
            for (const LobbyRoom &r : lobby.closing()) {
                joinerclosed = joinerclosed || r.id == joiner;
                lobby.closed(r.id, r.why);
                open.erase(r.id);
            }
            return result(id) == 1;
        };
        auto floodrecord = [&](int caller) {
            const std::string name =
                "f" + std::to_string(caller) + "." + std::to_string(changing ? returns : 0);
            return record(name.c_str(), 4, 6000 + caller);
        };
        for (int k = 0; k < 16; k++) {
            const int id = next++;
            ASSERT_TRUE(login(id, floodrecord(k), k));
            open[id] = k;
        }
        // The joiner comes while the flood's players are all choosing: refused, and let in
        // once one of them has had his minute.
        int64_t now = 30000;
        joiner = next++;
        bool in = login(joiner, record("", 4, 5009), now);
        EXPECT_FALSE(in);
        while (!in && now < 62000) {
            now += 1000;
            joiner = next++;
            in = login(joiner, record("", 4, 5009), now);
        }
        EXPECT_LE(now, LOBBY_CHOOSEMS + 1000);
        ASSERT_EQ(result(joiner), 1);
        joinerclosed = false; // his refused calls were closed, not he
        const int64_t joinedat = now;
        // For his minute the flood returns every second, each closed caller calling again
        // (renewing every 2 s, so that all are live).
        for (; now < joinedat + LOBBY_CHOOSEMS; now += 1000) {
            for (const auto &[id, caller] : std::map<int, int>(open))
                if (now % 2000 == 0) {
                    const auto m = message(MSPROTO_REQUEST);
                    lobby.received(id, m.data(), int(m.size()), now);
                }
            std::vector<int> gone;
            for (int k = 0; k < 16; k++) {
                bool held = false;
                for (const auto &[id, caller] : open) held = held || caller == k;
                if (!held) gone.push_back(k);
            }
            for (int k : gone) {
                returns++;
                const int id = next++;
                if (login(id, floodrecord(k), now)) open[id] = k;
            }
            if (now % 10000 == 0) {
                const auto m = message(MSPROTO_REQUEST);
                lobby.received(joiner, m.data(), int(m.size()), now);
            }
            ASSERT_FALSE(joinerclosed) << "closed " << (now - joinedat) << " ms after his log-in";
        }
        EXPECT_GT(returns, 0);
    }
}

// A player whose search record names a game is listed the games of that name only: one
// listed after 200 others from 50 addresses is the first he is given. A search without a
// name lists them all.
TEST_F(LobbySessions, APlayerAskingForAGameByNameFindsItBehindAnyNumberOfOthers) {
    int id = 1;
    for (int a = 0; a < 50; a++)
        for (int k = 0; k < 4; k++, id++) {
            const uint8_t ip[4] = {10, 0, 1, uint8_t(a)};
            lobby.connected(id, ip, 0);
            ASSERT_TRUE(feed(id, message(MSPROTO_HELLO, {'k'})));
            ASSERT_TRUE(feed(id, init(record(("fake " + std::to_string(id)).c_str(), 4, 7000))));
            ASSERT_TRUE(feed(id, message(MSPROTO_LOGINHOST)));
            ASSERT_EQ(result(id), 1);
        }
    host(250, "the real one", 4, 4001);
    auto listed = [&](int player, const char *name) {
        client(player, 251);
        EXPECT_TRUE(feed(player, init(record(name, 4, 5009))));
        EXPECT_TRUE(feed(player, message(MSPROTO_LOGINPLAYER)));
        std::vector<std::string> names;
        for (int i = 0; i < 300; i++) {
            EXPECT_TRUE(feed(player, message(MSPROTO_REQUEST)));
            if (result(player) != 1) break;
            names.emplace_back(reinterpret_cast<const char *>(out[player].back().data() + 27));
        }
        return names;
    };
    EXPECT_EQ(listed(260, "the real one"), std::vector<std::string>{"the real one"});
    const auto all = listed(261, "");
    ASSERT_EQ(all.size(), 201u);
    EXPECT_EQ(all.back(), "the real one");
    EXPECT_TRUE(listed(262, "nobody's").empty());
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
    // (An address of live hosts and players lets a caller in on trial: the player here has
    // been silent for long.)
    const uint8_t ip[4] = {10, 0, 0, 9};
    const LobbyRoom byaddress = lobby.makeroom(ip, 1, 100, LOBBY_LIVEMS + 1);
    EXPECT_EQ(byaddress.id, 9);
    EXPECT_NE(std::string(byaddress.why).find("its address holds the most"), std::string::npos);
    const uint8_t other[4] = {10, 0, 0, 7};
    const LobbyRoom byfull = lobby.makeroom(other, 1, 1, 0);
    EXPECT_EQ(byfull.id, 9);
    EXPECT_NE(std::string(byfull.why).find("the lobby is full"), std::string::npos);
}

// One listing holds a game's name (as a joiner's list shows it) while its host is there,
// and one address holds a few listings: a later listing of a listed name, or one more from
// an address at its bound, is refused with its own answer and not listed; the log says so.
TEST_F(LobbySessions, ANameIsListedOnceAndAnAddressListsAFew) {
    struct Try {
        const char *what;
        int id;
        uint8_t address;
        const char *name;
        int32_t answer;
    };
    const Try tries[] = {
        {"the first of a name", 1, 1, "Owls", 1},
        {"the same name from another address", 2, 2, "Owls", MSPROTO_NAMETAKEN},
        {"a name that shows the same", 3, 3, "Ow\x01ls", MSPROTO_NAMETAKEN},
        {"another name", 4, 4, "Owls 2", 1},
        {"a second from one address", 5, 4, "Hawks", 1},
        {"a third", 6, 4, "Larks", 1},
        {"a fourth", 7, 4, "Wrens", 1},
        {"a fifth from that address", 8, 4, "Kites", MSPROTO_ADDRESSLISTINGS},
    };
    for (const Try &t : tries) {
        SCOPED_TRACE(t.what);
        const uint8_t ip[4] = {10, 0, 0, t.address};
        lobby.connected(t.id, ip, 0);
        ASSERT_TRUE(feed(t.id, message(MSPROTO_HELLO, {'k'})));
        ASSERT_TRUE(feed(t.id, init(record(t.name, 4, 4000 + t.id))));
        ASSERT_TRUE(feed(t.id, message(MSPROTO_LOGINHOST)));
        EXPECT_EQ(result(t.id), t.answer);
        if (t.answer != 1) {
            EXPECT_NE(lines.back().find("may not list"), std::string::npos) << lines.back();
        }
    }
    EXPECT_EQ(lobby.hosted(), 5);
    // A player's list holds each listed game once.
    client(9, 9);
    ASSERT_TRUE(feed(9, init(record("", 4, 5009))));
    ASSERT_TRUE(feed(9, message(MSPROTO_LOGINPLAYER)));
    std::vector<std::string> names;
    for (int i = 0; i < 20; i++) {
        ASSERT_TRUE(feed(9, message(MSPROTO_REQUEST)));
        if (result(9) != 1) break;
        names.emplace_back(reinterpret_cast<const char *>(out[9].back().data() + 27));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Owls", "Owls 2", "Hawks", "Larks", "Wrens"}));
    // The name is free again once its host is gone, and so is the address's place.
    lobby.closed(1, "the client closed");
    ASSERT_TRUE(feed(2, message(MSPROTO_LOGINHOST)));
    EXPECT_EQ(result(2), 1);
    lobby.closed(5, "the client closed");
    ASSERT_TRUE(feed(8, message(MSPROTO_LOGINHOST)));
    EXPECT_EQ(result(8), 1);
    // A renewal under a listed name ends the renewing host's listing.
    ASSERT_TRUE(feed(4, message(MSPROTO_UPDATE, record("Owls", 4, 4004))));
    EXPECT_EQ(result(4), MSPROTO_NAMETAKEN);
    EXPECT_EQ(lobby.hosted(), 4);
    ASSERT_TRUE(feed(4, message(MSPROTO_UPDATE, record("Owls 2", 4, 4004))));
    EXPECT_EQ(result(4), 0);
}

// A flood that connects, logs in and closes 2,600 times a second for a minute, on the
// lobby's own clock: the log writes its first lines of each five seconds and sums up the
// rest, so that it stays small; the sums count every line not written; a real host's
// listing among the flood is written all the same.
TEST_F(LobbySessions, AChurningFloodWritesABoundedLog) {
    int64_t bytes = 0;
    std::vector<std::string> written;
    Lobby churned([](int, const std::vector<uint8_t> &) {},
                  [&](const std::string &l) {
                      bytes += int64_t(l.size()) + 10;
                      written.push_back(l);
                  });
    auto say = [&](int id, const std::vector<uint8_t> &m, int64_t now) {
        ASSERT_TRUE(churned.received(id, m.data(), int(m.size()), now));
    };
    const std::vector<uint8_t> hello = message(MSPROTO_HELLO, {'f'});
    const std::vector<uint8_t> rec = init(record("", 4, 5000));
    const std::vector<uint8_t> looks = message(MSPROTO_LOGINPLAYER);
    int id = 0;
    int64_t events = 0; // the lines the flood's doings would make, one each
    for (int64_t us = 0; us < 60000000; us += 1000000 / 2600) {
        const int64_t now = us / 1000;
        const uint8_t ip[4] = {127, 0, 0, uint8_t(2 + id % 16)};
        churned.connected(++id, ip, now);
        say(id, hello, now);
        say(id, rec, now);
        say(id, looks, now);
        churned.closed(id, "the client closed");
        events += 4;
        if (id == 2600 * 30) {
            const uint8_t home[4] = {127, 0, 0, 1};
            churned.connected(++id, home, now);
            say(id, hello, now);
            say(id, init(record("the real one", 4, 4001)), now);
            say(id, message(MSPROTO_LOGINHOST), now);
            events += 3;
        }
        churned.tick(now);
    }
    churned.tick(61000);
    // 13 windows of at most 100 lines of each of three kinds and a sum each.
    EXPECT_LT(bytes, 512 * 1024);
    EXPECT_LE(written.size(), 13u * (3 * LOBBY_LOGLINES + 1));
    int64_t summed = 0, sums = 0;
    bool hostlisted = false;
    for (const std::string &l : written) {
        hostlisted = hostlisted || l.find("hosts \"the real one\"") != std::string::npos;
        const size_t at = l.find(" more lines not written: ");
        if (at == std::string::npos) continue;
        sums++;
        summed += std::atoll(l.c_str() + l.rfind(' ', at - 1) + 1);
    }
    EXPECT_TRUE(hostlisted);
    EXPECT_EQ(summed + int64_t(written.size()) - sums, events);
    EXPECT_EQ(churned.logbytes(), bytes);
}

// However long a flood lasts, the log stops at its bound, and says so.
TEST_F(LobbySessions, TheLogStopsAtItsBound) {
    int64_t bytes = 0;
    std::string last;
    Lobby bounded([](int, const std::vector<uint8_t> &) {},
                  [&](const std::string &l) {
                      bytes += int64_t(l.size()) + 10;
                      last = l;
                  });
    bounded.boundlog(64 * 1024);
    const uint8_t ip[4] = {127, 0, 0, 2};
    int id = 0;
    for (int64_t now = 0; now < 3600000; now += 100) { // an hour, ten callers a second
        bounded.connected(++id, ip, now);
        bounded.closed(id, "the client closed");
    }
    EXPECT_LE(bytes, 64 * 1024);
    EXPECT_EQ(bounded.logbytes(), bytes);
    EXPECT_NE(last.find("the log has reached its bound of 65536 bytes"), std::string::npos) << last;
}

} // namespace
