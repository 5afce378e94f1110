// The master-server client: our own small client library for the lobby server in
// tools/qvlobby. Hosts log in with their 56-byte game record and are listed; players log
// in with a search record, list the hosted games and select one, and the lobby tells the
// host who selected its game.
//
// Every call but closeMS answers 1 for success; requestMSgame answers 1006 when no further
// game is listed for now. Every call waits a bounded time for the lobby's answer, then
// fails (0). The host's join callback is called only from msclientpoll, which the caller
// runs on its main thread (from a system task), never from another thread.
//
// The wire: each message is a 16-bit big-endian length N (1..MSPROTO_MAXMESSAGE), then N
// bytes: a kind byte and its body. Integers are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>

enum : uint8_t {
    MSPROTO_HELLO = 1,     // key text (at most 31 bytes)
    MSPROTO_INIT = 2,      // record size, value, record, parameter block
    MSPROTO_LOGINHOST = 3, //
    MSPROTO_LOGINPLAYER = 4,
    MSPROTO_RESET = 5,
    MSPROTO_REQUEST = 6,
    MSPROTO_SELECT = 7,    // address (20)
    MSPROTO_FETCH = 8,     // address (20)
    MSPROTO_UPDATE = 9,    // record (56)
    MSPROTO_REPLY = 0x80,  // result (32-bit), then the kind's answer
    MSPROTO_JOINED = 0x81, // to a host: the joiner's address (20) and record (56)
};

constexpr int MSPROTO_MAXMESSAGE = 512;
constexpr int MSPROTO_RECORD = 56;
constexpr int MSPROTO_ADDRESS = 20;
constexpr int MSPROTO_NOMORE = 1006;
// A host's log-in or renewal the lobby refuses: another live host lists a game of that name
// already; or the host's address holds as many listings as one address may.
constexpr int MSPROTO_NAMETAKEN = 1007;
constexpr int MSPROTO_ADDRESSLISTINGS = 1008;
constexpr uint16_t MSPROTO_PORT = 7468; // the lobby's port when nothing else is set

// The log-in parameters as the client hands them to initializeMS: eight words, the second
// to eighth of them pointers in the caller's memory (weights, list 1, list 3, the count,
// counts, list 2, list 4).
struct MSLOGINPARAMS {
    int32_t size;           // 10
    const int32_t *weights; // 10 entries
    const int32_t *list1;   // 10
    const int32_t *list3;   // 10
    int32_t count;          // entries of counts, lists 2 and 4 in use (at most 8)
    const int32_t *counts;  // 8
    const int32_t *list2;   // 8
    const int32_t *list4;   // 8
};

// The host's join callback: (the joiner's address as the lobby saw it, its game record);
// the answer goes back to the library.
using MSJOINFUNC = int (*)(const uint8_t address[MSPROTO_ADDRESS],
                           const uint8_t record[MSPROTO_RECORD]);

// Opens a session with the lobby named by the settings (the key text is sent as it
// stands): the file lobby.txt ("HOST:PORT") in the user's settings folder
// ($XDG_CONFIG_HOME/quorvane, else ~/.config/quorvane), else QV_LOBBY, else
// 127.0.0.1:7468.
int connectMS(const char *key);
int closeMS();
int initializeMS(const uint8_t *record, const MSLOGINPARAMS *params, int recordsize, int value);
int loginMShost(MSJOINFUNC join);
int loginMSPlayer();
int resetMSfilter();
int requestMSgame(uint8_t address[MSPROTO_ADDRESS], uint8_t record[MSPROTO_RECORD]);
int selectMSgame(const uint8_t address[MSPROTO_ADDRESS]);
int fetchMSgame(const uint8_t address[MSPROTO_ADDRESS], uint8_t record[MSPROTO_RECORD]);
int updateMSgame(const uint8_t record[MSPROTO_RECORD]);

// Reads what the lobby sent unasked and calls the join callback for each selection; the
// number of callbacks made. Call on the main thread.
int msclientpoll();
// 1 while a session with the lobby is open: 0 once the lobby closed it (or it failed).
int msclientopen();
// The lobby address connectMS would use: 1 and the parts, 0 when the setting is bad.
int msclientaddress(uint8_t address[4], uint16_t *port);
// A setting's text ("host:port", the first line of lobby.txt or QV_LOBBY) split into the
// host (cut to MSCLIENT_HOSTSIZE - 1 bytes, without the line's end) and a port of 1..65535:
// 1, or 0 when it is not of that form.
constexpr size_t MSCLIENT_HOSTSIZE = 128;
int msclientsplitaddress(const char *text, char host[MSCLIENT_HOSTSIZE], uint16_t *port);
// Test seams: how long a call waits for its answer, in ms (0: the default, 3000); and bytes
// taken as if the lobby had sent them unasked (1, or 0 when they are not its messages,
// which ends a session).
void msclientwait(int ms);
int msclientfeed(const uint8_t *data, int length);
