#include "lobby.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int INITBODY = 8 + MSPROTO_RECORD + 4 * (1 + 10 + 10 + 10 + 1 + 8 + 8 + 8);

void put32(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// A client's address as the lobby lists it: the address it was seen at, and the port its
// record gives at byte 52 (network order).
void listedaddress(const LobbyClient &c, uint8_t out[MSPROTO_ADDRESS]) {
    std::memset(out, 0, MSPROTO_ADDRESS);
    out[0] = 2;
    out[2] = c.record[52];
    out[3] = c.record[53];
    std::memcpy(out + 4, c.ip, 4);
}

// A game's name as a joiner's list shows it: its printable characters, at most 31. One
// listing holds a name.
std::string listedname(const uint8_t *record) {
    std::string out;
    for (int i = 0; i < 32 && record[i] && out.size() < 31; i++)
        if (record[i] >= 0x20 && record[i] < 0x7F) out += char(record[i]);
    return out;
}

bool loggedin(const LobbyClient &c) { return c.hosting || c.selected || c.player; }

// The answer body of each request kind: what follows the result word.
int answerlength(uint8_t kind) {
    if (kind == MSPROTO_REQUEST) return MSPROTO_ADDRESS + MSPROTO_RECORD;
    if (kind == MSPROTO_FETCH) return MSPROTO_RECORD;
    return 0;
}

} // namespace

Lobby::Lobby(std::function<void(int, const std::vector<uint8_t> &)> s,
             std::function<void(const std::string &)> l)
    : send(std::move(s)), log(std::move(l)) {}

std::string Lobby::name(const LobbyClient &c) const {
    char text[48];
    std::snprintf(text, sizeof text, "client %d (%u.%u.%u.%u)", c.id, c.ip[0], c.ip[1], c.ip[2],
                  c.ip[3]);
    return text;
}

std::string Lobby::shown(const uint8_t *text, size_t length) {
    std::string out;
    for (size_t i = 0; i < length && text[i] && out.size() < 40; i++)
        out += text[i] >= 0x20 && text[i] < 0x7F && text[i] != '"' && text[i] != '\\'
                   ? char(text[i])
                   : '?';
    return out;
}

void Lobby::connected(int id, const uint8_t ip[4], int64_t now) {
    tick(now);
    LobbyClient &c = clients[id];
    c = LobbyClient{};
    c.id = id;
    std::memcpy(c.ip, ip, 4);
    c.lastheard = now;
    c.since = now;
    note(CALLERS, "connected", name(c) + " connected");
}

void Lobby::write(const std::string &line) {
    if (full) return;
    const int64_t size = int64_t(line.size()) + 10; // the program's prefix and the line's end
    if (written + size + 200 > logmost) {
        full = true;
        const std::string last = "the log has reached its bound of " + std::to_string(logmost) +
                                 " bytes: nothing more is written";
        written += int64_t(last.size()) + 10;
        log(last);
        return;
    }
    written += size;
    log(line);
}

void Lobby::note(Kind kind, const std::string &what, const std::string &line) {
    if (clock - windowstart >= LOBBY_LOGWINDOWMS) summary();
    if (windowlines[kind] < LOBBY_LOGLINES) {
        windowlines[kind]++;
        write(line);
    } else {
        unwritten[what]++;
    }
}

void Lobby::summary() {
    if (!unwritten.empty()) {
        int64_t total = 0;
        std::string parts;
        for (const auto &[what, n] : unwritten) {
            total += n;
            parts += (parts.empty() ? "" : ", ") + std::to_string(n) + " " + what;
        }
        write("in the last " + std::to_string((clock - windowstart + 500) / 1000) + " s, " +
              std::to_string(total) + " more lines not written: " + parts);
        unwritten.clear();
    }
    windowstart = clock;
    windowlines[CALLERS] = windowlines[GAMES] = windowlines[ROOMS] = 0;
}

void Lobby::tick(int64_t now) {
    if (now > clock) clock = now;
    if (clock - windowstart >= LOBBY_LOGWINDOWMS) summary();
}

std::vector<LobbyRoom> Lobby::closing() {
    std::vector<LobbyRoom> out;
    out.swap(toclose);
    return out;
}

void Lobby::goes(LobbyClient &c, const char *why) {
    if (c.going) return;
    c.going = true;
    toclose.push_back({c.id, why});
}

bool Lobby::admitted(LobbyClient &c, bool ashost) {
    if (loggedin(c)) return true; // its place is held already
    int held = 0;
    for (const auto &[id, o] : clients)
        held += id != c.id && !o.going && std::memcmp(o.ip, c.ip, 4) == 0;
    if (held < LOBBY_PERADDRESS) return true;
    // A client closed for its address's room that comes back with its record: a flood that
    // calls again when closed. It takes no live client's place.
    while (!displaced.empty() && clock - displaced.front().at > LOBBY_RETURNMS)
        displaced.erase(displaced.begin());
    bool returned = false;
    for (const Displaced &d : displaced)
        returned = returned || (std::memcmp(d.ip, c.ip, 4) == 0 &&
                                std::memcmp(d.record, c.record, MSPROTO_RECORD) == 0);
    // Lower goes first: not logged in, logged in but silent (the longest silent first of
    // both), then a live player, then a host whose game was selected (the newest log-in
    // first of both). A listed host never goes for a newcomer from its own address, nor a
    // live player still choosing a game for a newcomer player: a flood of players that
    // returns under ever new records could otherwise close him as the newest log-in each
    // time it comes back. A newcomer host (an address lists few games) may take a choosing
    // player's place, when no other can go before a selected host.
    auto rank = [&](const LobbyClient &o) {
        if (!loggedin(o)) return 0;
        if (clock - o.lastheard > LOBBY_LIVEMS) return 1;
        if (o.player) return clock - o.loggedat < LOBBY_CHOOSEMS ? 3 : 2;
        return o.selected ? 4 : 5;
    };
    LobbyClient *pick = nullptr;
    for (auto &[id, o] : clients) {
        if (id == c.id || o.going || std::memcmp(o.ip, c.ip, 4) != 0) continue;
        const int r = rank(o);
        if (r == 5 || (returned && r >= 2) || (r == 3 && !ashost)) continue;
        if (!pick) {
            pick = &o;
            continue;
        }
        const int rp = rank(*pick);
        if (r != rp ? r < rp
            : r < 2 ? o.lastheard < pick->lastheard
                    : (o.loggedat != pick->loggedat ? o.loggedat > pick->loggedat : id > pick->id))
            pick = &o;
    }
    if (!pick) {
        goes(c, returned ? "refused: it came back to an address holding the most, after its "
                           "place went to a newcomer from that address"
                         : "refused: its address holds the most, all of them waiting hosts "
                           "and players still choosing a game");
        note(ROOMS, "refused log-ins", name(c) + " may not log in: its address holds the most");
        return false;
    }
    if (loggedin(*pick) && pick->hasrecord) {
        if (displaced.size() >= 1024) displaced.erase(displaced.begin());
        Displaced d;
        std::memcpy(d.ip, pick->ip, 4);
        std::memcpy(d.record, pick->record, MSPROTO_RECORD);
        d.at = clock;
        displaced.push_back(d);
    }
    goes(*pick, "its address holds the most: its place goes to a newcomer from that address");
    return true;
}

int Lobby::listingrefused(const LobbyClient &c) const {
    const std::string mine = listedname(c.record);
    int listings = 0;
    for (const auto &[id, o] : clients) {
        if (id == c.id || !o.hosting || o.going) continue;
        if (listedname(o.record) == mine) return MSPROTO_NAMETAKEN;
        listings += std::memcmp(o.ip, c.ip, 4) == 0;
    }
    return listings >= LOBBY_LISTINGS ? MSPROTO_ADDRESSLISTINGS : 0;
}

void Lobby::closed(int id, const char *why) {
    auto it = clients.find(id);
    if (it == clients.end()) return;
    const LobbyClient &c = it->second;
    // Who it was, so that a log shows whom the lobby closed to make room.
    const char *was = c.hosting    ? "a host"
                      : c.selected ? "a host whose game was selected"
                      : c.player   ? "a player"
                      : c.greeted  ? "neither host nor player"
                                   : "no hello yet";
    // The lobby's own choices to make room say why they were made (LobbyRoom).
    const bool room = std::strncmp(why, "its address holds", 17) == 0 ||
                      std::strncmp(why, "the lobby is full", 17) == 0 ||
                      std::strncmp(why, "refused", 7) == 0;
    note(c.hosting || c.selected ? GAMES
         : room                  ? ROOMS
                                 : CALLERS,
         std::string("closed (") + why + ")",
         name(c) + ", " + was + ", closed (" + why + ")" +
             (c.hosting ? "; its game is no longer listed" : ""));
    clients.erase(it);
}

std::vector<int> Lobby::idle(int64_t now, int64_t idlems) const {
    std::vector<int> out;
    for (const auto &[id, c] : clients)
        if (now - c.lastheard > idlems) out.push_back(id);
    return out;
}

std::vector<int> Lobby::unheard(int64_t now, int64_t hellims) const {
    std::vector<int> out;
    for (const auto &[id, c] : clients)
        if (!c.greeted && now - c.since > hellims) out.push_back(id);
    return out;
}

LobbyRoom Lobby::makeroom(const uint8_t ip[4], int peraddress, int most, int64_t now) const {
    std::map<uint32_t, int> held; // connections per address
    for (const auto &[id, c] : clients) held[get32(c.ip)]++;
    const bool addressfull = held[get32(ip)] >= peraddress;
    if (!addressfull && int(clients.size()) < most) return {};
    // Lower goes first: not logged in, then logged in but silent, then live; among the
    // first two the longest silent, among the live the address holding the most, then the
    // newest log-in (a host that has waited longest keeps its listing).
    auto rank = [&](const LobbyClient &c) {
        if (!c.hosting && !c.selected && !c.player) return 0;
        return now - c.lastheard > LOBBY_LIVEMS ? 1 : 2;
    };
    auto before = [&](const LobbyClient &a, const LobbyClient &b) {
        const int ra = rank(a), rb = rank(b);
        if (ra != rb) return ra < rb;
        if (ra < 2) return a.lastheard < b.lastheard;
        const int ha = held[get32(a.ip)], hb = held[get32(b.ip)];
        if (ha != hb) return ha > hb;
        return a.loggedat != b.loggedat ? a.loggedat > b.loggedat : a.id > b.id;
    };
    const LobbyClient *pick = nullptr;
    for (const auto &[id, c] : clients) {
        if (c.going || (addressfull && std::memcmp(c.ip, ip, 4) != 0)) continue;
        if (!pick || before(c, *pick)) pick = &c;
    }
    if (!pick) return {};
    // An address of waiting hosts and players: the caller comes in on trial, and its log-in
    // decides who goes.
    if (rank(*pick) == 2 && addressfull && int(clients.size()) < most) return {};
    return {pick->id, addressfull ? "its address holds the most: its place goes to a new caller "
                                    "from that address"
                                  : "the lobby is full: its place goes to a new caller"};
}

int Lobby::hosted() const {
    int n = 0;
    for (const auto &[id, c] : clients) n += c.hosting && !c.going;
    return n;
}

bool Lobby::received(int id, const uint8_t *data, int length, int64_t now) {
    auto it = clients.find(id);
    if (it == clients.end()) return false;
    LobbyClient &c = it->second;
    tick(now);
    c.lastheard = now;
    if (c.going) return true; // it is closed as soon as the caller asks
    if (int(c.input.size()) + length > 4 * (2 + MSPROTO_MAXMESSAGE)) return false;
    c.input.insert(c.input.end(), data, data + length);
    while (c.input.size() >= 2) {
        const int n = c.input[0] << 8 | c.input[1];
        if (n < 1 || n > MSPROTO_MAXMESSAGE) return false;
        if (int(c.input.size()) < 2 + n) break;
        std::vector<uint8_t> m(c.input.begin() + 2, c.input.begin() + 2 + n);
        c.input.erase(c.input.begin(), c.input.begin() + 2 + n);
        if (!message(c, m.data(), n)) return false;
        if (c.going) return true;
    }
    return true;
}

void Lobby::reply(LobbyClient &c, int32_t result, const uint8_t *body, int length) {
    std::vector<uint8_t> m(size_t(2 + 5 + length));
    m[0] = uint8_t((5 + length) >> 8);
    m[1] = uint8_t(5 + length);
    m[2] = MSPROTO_REPLY;
    put32(m.data() + 3, uint32_t(result));
    if (length) {
        if (body)
            std::memcpy(m.data() + 7, body, size_t(length));
        else
            std::memset(m.data() + 7, 0, size_t(length));
    }
    send(c.id, m);
}

LobbyClient *Lobby::hostat(const uint8_t address[MSPROTO_ADDRESS]) {
    for (auto &[id, c] : clients) {
        if (!c.hosting || c.going) continue;
        uint8_t a[MSPROTO_ADDRESS];
        listedaddress(c, a);
        if (std::memcmp(a + 2, address + 2, 6) == 0) return &c;
    }
    return nullptr;
}

bool Lobby::message(LobbyClient &c, const uint8_t *m, int n) {
    const uint8_t kind = m[0];
    const uint8_t *body = m + 1;
    const int length = n - 1;
    // Sizes are checked before anything is read; a wrong size is garbage.
    switch (kind) {
        case MSPROTO_HELLO:
            if (length > 31) return false;
            break;
        case MSPROTO_INIT:
            if (length != INITBODY) return false;
            break;
        case MSPROTO_SELECT:
        case MSPROTO_FETCH:
            if (length != MSPROTO_ADDRESS) return false;
            break;
        case MSPROTO_UPDATE:
            if (length != MSPROTO_RECORD) return false;
            break;
        case MSPROTO_LOGINHOST:
        case MSPROTO_LOGINPLAYER:
        case MSPROTO_RESET:
        case MSPROTO_REQUEST:
            if (length != 0) return false;
            break;
        default: return false;
    }
    const int answer = answerlength(kind);
    if (kind == MSPROTO_HELLO) {
        c.greeted = true;
        note(CALLERS, "greeted",
             name(c) + " says hello as \"" + shown(body, size_t(length)) + "\"");
        reply(c, 1);
        return true;
    }
    if (!c.greeted) {
        reply(c, 0, nullptr, answer);
        return true;
    }
    switch (kind) {
        case MSPROTO_INIT: {
            const int32_t recordsize = int32_t(get32(body));
            const uint8_t *params = body + 8 + MSPROTO_RECORD;
            const int32_t size = int32_t(get32(params));
            const int32_t count = int32_t(get32(params + 4 * 31));
            // The counts, lists and weights are carried, not read; only their sizes must hold.
            if (recordsize != MSPROTO_RECORD || size != 10 || count < 0 || count > 8) {
                note(CALLERS, "bad log-in parameters",
                     name(c) + " sent log-in parameters of bad sizes");
                reply(c, 0);
                return true;
            }
            std::memcpy(c.record, body + 8, MSPROTO_RECORD);
            c.hasrecord = true;
            c.hosting = c.selected = c.player = false;
            reply(c, 1);
            return true;
        }
        case MSPROTO_LOGINHOST: {
            if (!c.hasrecord) return reply(c, 0), true;
            if (const int refused = listingrefused(c)) {
                c.hosting = c.selected = c.player = false;
                note(GAMES, "listings refused",
                     name(c) + " may not list \"" + shown(c.record, 40) + "\": " +
                         (refused == MSPROTO_NAMETAKEN
                              ? "another host lists a game of that name"
                              : "its address lists " + std::to_string(LOBBY_LISTINGS) +
                                    " games already"));
                reply(c, refused);
                return true;
            }
            if (!admitted(c, true)) return reply(c, 0), true;
            c.hosting = true;
            c.selected = false;
            c.player = false;
            c.loggedat = c.lastheard;
            note(GAMES, "listed",
                 name(c) + " hosts \"" + shown(c.record, 40) + "\" of type " +
                     std::to_string(int32_t(uint32_t(c.record[40]) | uint32_t(c.record[41]) << 8 |
                                            uint32_t(c.record[42]) << 16 |
                                            uint32_t(c.record[43]) << 24)));
            reply(c, 1);
            return true;
        }
        case MSPROTO_LOGINPLAYER:
            if (!c.hasrecord) return reply(c, 0), true;
            if (!admitted(c, false)) return reply(c, 0), true;
            c.player = true;
            c.hosting = c.selected = false;
            c.cursor = 0;
            c.loggedat = c.lastheard;
            note(CALLERS, "logged in as players", name(c) + " looks for games");
            reply(c, 1);
            return true;
        case MSPROTO_RESET:
            c.cursor = 0;
            reply(c, c.player ? 1 : 0);
            return true;
        case MSPROTO_REQUEST: {
            if (!c.player) return reply(c, 0, nullptr, answer), true;
            for (auto &[id, h] : clients) {
                if (id <= c.cursor || !h.hosting || h.going || id == c.id) continue;
                // Bytes 40..43 (the game type) and 48..51 must match the search record, and
                // so must the name when the search names one: a player who asks for a game
                // by name finds it however many other games are listed.
                if (std::memcmp(h.record + 40, c.record + 40, 4) != 0 ||
                    std::memcmp(h.record + 48, c.record + 48, 4) != 0)
                    continue;
                if (c.record[0] && listedname(h.record) != listedname(c.record)) continue;
                c.cursor = id;
                uint8_t out[MSPROTO_ADDRESS + MSPROTO_RECORD];
                listedaddress(h, out);
                std::memcpy(out + MSPROTO_ADDRESS, h.record, MSPROTO_RECORD);
                reply(c, 1, out, int(sizeof out));
                return true;
            }
            reply(c, MSPROTO_NOMORE, nullptr, answer);
            return true;
        }
        case MSPROTO_SELECT: {
            LobbyClient *h = c.player ? hostat(body) : nullptr;
            if (!h) return reply(c, 0), true;
            std::vector<uint8_t> j(size_t(2 + 1 + MSPROTO_ADDRESS + MSPROTO_RECORD));
            j[0] = 0;
            j[1] = uint8_t(1 + MSPROTO_ADDRESS + MSPROTO_RECORD);
            j[2] = MSPROTO_JOINED;
            listedaddress(c, j.data() + 3);
            std::memcpy(j.data() + 3 + MSPROTO_ADDRESS, c.record, MSPROTO_RECORD);
            send(h->id, j);
            h->hosting = false;
            h->selected = true;
            note(GAMES, "selections",
                 name(c) + " selects the game of " + name(*h) + "; no longer listed");
            reply(c, 1);
            return true;
        }
        case MSPROTO_FETCH: {
            LobbyClient *h = hostat(body);
            if (!h) return reply(c, 0, nullptr, answer), true;
            reply(c, 1, h->record, MSPROTO_RECORD);
            return true;
        }
        case MSPROTO_UPDATE:
            if (!c.hosting) return reply(c, 0), true;
            // A host renews its listing with its record as it stands: only a change is logged. A
            // new name another host lists already ends its listing.
            if (std::memcmp(c.record, body, MSPROTO_RECORD) != 0) {
                uint8_t was[MSPROTO_RECORD];
                std::memcpy(was, c.record, MSPROTO_RECORD);
                std::memcpy(c.record, body, MSPROTO_RECORD);
                if (listedname(was) != listedname(body) && listingrefused(c) == MSPROTO_NAMETAKEN) {
                    c.hosting = false;
                    note(GAMES, "listings refused",
                         name(c) + " may not list \"" + shown(body, 40) +
                             "\": another host lists a game of that name; its game is no longer "
                             "listed");
                    reply(c, MSPROTO_NAMETAKEN);
                    return true;
                }
                note(GAMES, "renewals with changes", name(c) + " updates its game");
            }
            reply(c, 1);
            return true;
        default: return false;
    }
}
