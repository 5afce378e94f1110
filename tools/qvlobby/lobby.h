// The lobby's sessions and its side of the protocol (platmsclient.h), apart from the
// sockets: bytes from a client go in, whole messages are checked and answered, and what
// goes out to any client leaves through the send function.
#pragma once

#include "platmsclient.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct LobbyClient {
    int id = 0;
    uint8_t ip[4] = {};
    std::vector<uint8_t> input;
    bool greeted = false;
    bool hasrecord = false;
    bool hosting = false;  // logged in as a host and listed
    bool selected = false; // a host whose game a player selected: no longer listed
    bool player = false;   // logged in as a player
    uint8_t record[MSPROTO_RECORD] = {};
    int cursor = 0;        // the last host id this player was given
    int64_t lastheard = 0; // ms
    int64_t since = 0;     // ms: when it connected
    int64_t loggedat = 0;  // ms: its last log-in as a host or player
    bool going = false;    // the lobby has chosen to close it (see Lobby::closing)
};

// A client logged in and heard within this long is live: a waiting host renews its listing
// well within it. The lobby holds LOBBY_MOST clients, at most LOBBY_PERADDRESS from one
// address.
constexpr int64_t LOBBY_LIVEMS = 30000;
constexpr int LOBBY_MOST = 256;
constexpr int LOBBY_PERADDRESS = 16;
// One address lists at most LOBBY_LISTINGS games; one name is listed once.
constexpr int LOBBY_LISTINGS = 4;
// A client closed to make room for a newcomer from its own address that logs in again with
// the same record within LOBBY_RETURNMS, while its address is still full, is refused.
constexpr int64_t LOBBY_RETURNMS = 120000;
// A player keeps his place for LOBBY_CHOOSEMS after his log-in, long enough to choose a
// game: no newcomer from his address takes it meanwhile, however it returns.
constexpr int64_t LOBBY_CHOOSEMS = 60000;
// The log: within each LOBBY_LOGWINDOWMS, at most LOBBY_LOGLINES lines about callers
// (connections, greetings, log-ins as players, closes), as many about games (listings,
// renewals, selections, hosts closed) and as many about clients closed to make room are
// written; the rest are counted and summed up in one line at the window's end. Past
// LOBBY_LOGMOST bytes nothing more is written.
constexpr int64_t LOBBY_LOGWINDOWMS = 5000;
constexpr int LOBBY_LOGLINES = 100;
constexpr int64_t LOBBY_LOGMOST = int64_t(32) << 20;

// The client makeroom chose to close for a new caller, and why (a log text); id 0: none.
struct LobbyRoom {
    int id = 0;
    const char *why = "";
};

class Lobby {
  public:
    // send(client id, bytes): the bytes go to that client; log(line) writes one log line.
    Lobby(std::function<void(int, const std::vector<uint8_t> &)> send,
          std::function<void(const std::string &)> log);
    void connected(int id, const uint8_t ip[4], int64_t now);
    // Bytes from the client: false when the client sent garbage and must be dropped.
    bool received(int id, const uint8_t *data, int length, int64_t now);
    // The client is gone (closed, dropped or idle): its game is no longer listed.
    void closed(int id, const char *why);
    // Clients silent for longer than idlems.
    std::vector<int> idle(int64_t now, int64_t idlems) const;
    // Clients that have not said hello within hellims of connecting.
    std::vector<int> unheard(int64_t now, int64_t hellims) const;
    // Room for a caller from ip: id 0 when there is room; else the client to close for it,
    // of the caller's address when that holds peraddress already, else of all when the
    // lobby holds most. The first of those to go: one that has not logged in (the longest
    // silent first), then one logged in but silent for LOBBY_LIVEMS (the longest silent
    // first), and only then a live host or player: of the address that holds the most, the
    // newest log-in. So a flood, however lively, takes its places from itself and never
    // from a waiting host or player who logged in before it from an address of its own.
    // A caller from an address whose clients are all live and logged in is let in on trial
    // (id 0): its log-in decides, see closing().
    LobbyRoom makeroom(const uint8_t ip[4], int peraddress, int most, int64_t now) const;
    // The clients the lobby chose to close since last asked (the caller closes each and
    // then calls closed): a log-in from a full address takes the place of a player of that
    // address (the longest silent, else the newest log-in of those who have had their
    // LOBBY_CHOOSEMS; a newcomer host, else, of those who have not), never of a listed host;
    // with none to go, or when the newcomer is one closed for its address's room that came
    // back, the newcomer itself goes.
    std::vector<LobbyRoom> closing();
    // The clock moves on: a summary of the lines not written is due at each window's end.
    void tick(int64_t now);
    int hosted() const;                               // games listed now
    int64_t logbytes() const { return written; }      // bytes handed to the log so far
    void boundlog(int64_t bytes) { logmost = bytes; } // LOBBY_LOGMOST unless set

  private:
    // A log line of a kind (callers, games, rooms), counted under what when it is not
    // written.
    enum Kind { CALLERS, GAMES, ROOMS };
    void note(Kind kind, const std::string &what, const std::string &line);
    void summary();
    void write(const std::string &line); // through log, while the log is under its bound
    // Whether c may log in as a host (ashost) or player from its address: false when it
    // goes.
    bool admitted(LobbyClient &c, bool ashost);
    // Why a listing of c's record is refused (an MSPROTO_ result), or 0.
    int listingrefused(const LobbyClient &c) const;
    void goes(LobbyClient &c, const char *why);
    bool message(LobbyClient &c, const uint8_t *m, int length);
    void reply(LobbyClient &c, int32_t result, const uint8_t *body = nullptr, int length = 0);
    LobbyClient *hostat(const uint8_t address[MSPROTO_ADDRESS]);
    std::string name(const LobbyClient &c) const;
    // A client's text as a log line may show it: printable characters, at most 40.
    static std::string shown(const uint8_t *text, size_t length);
    std::map<int, LobbyClient> clients;
    std::vector<LobbyRoom> toclose;
    struct Displaced {
        uint8_t ip[4];
        uint8_t record[MSPROTO_RECORD];
        int64_t at;
    };
    std::vector<Displaced> displaced; // the newest last, at most a bounded number
    int64_t clock = 0;                // ms: the latest time the lobby was given
    int64_t windowstart = 0;
    int windowlines[3] = {};
    std::map<std::string, int64_t> unwritten; // this window's lines not written, by kind
    int64_t written = 0;
    int64_t logmost = LOBBY_LOGMOST;
    bool full = false; // the log reached LOBBY_LOGMOST
    std::function<void(int, const std::vector<uint8_t> &)> send;
    std::function<void(const std::string &)> log;
};
