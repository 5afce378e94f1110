// The net game gathering protocol and service: one machine hosts a net game over IPX and
// others find it, read its description, join it with the session password, list its
// players and keep in touch, all with single tagged datagrams. The link game's packet
// connection then runs over the same socket as "dat" datagrams (gathertransport).
//
// Message handling runs from the per-tick pulse on the secondary timer thread; the service
// operations send numbered requests from the main thread and wait for the answers that the
// pulse fills in. The pulse's walk of the open services, and every install or removal of a
// service or of a request, hold the lock of the open-service list.
#pragma once

#include "connect.h"
#include "net.h"

#include <cstddef>
#include <cstdint>

// A silent player is kept 4.5 seconds and the host pulses once a second: these are their
// ticks at 100 ticks a second, and the service counts them in ticks of the running timer
// (GATHER_PLAYERTIMEOUT x rate / 100), so that they keep their length whatever its rate.
constexpr int32_t GATHER_PLAYERTIMEOUT = 450; // ticks a silent player is kept
constexpr int32_t GATHER_PULSEINTERVAL = 100; // ticks between the host's pulses
constexpr int GATHER_MAXPLAYERS = 32;
constexpr int GATHER_MAXBODY = 172;
constexpr int GATHER_IDSIZE = 48;

// Message bodies as they go on the wire: every integer big-endian, addresses and texts as
// they are.
struct GATHERDEC {
    uint8_t number[4];
    NETADDRESS host;
    uint8_t appid[16]; // 32-bit, 16-bit, 16-bit big-endian, then 8 bytes
    char name[32];
    uint8_t value8[4];
    uint8_t value16[2][2];
    uint8_t value32[2][4];
    uint8_t maxplayers[4];
    uint8_t zero1[16];
    uint8_t mask[4];
    uint8_t zero2[60];
};
static_assert(sizeof(GATHERDEC) == 172);
static_assert(offsetof(GATHERDEC, host) == 4 && offsetof(GATHERDEC, appid) == 24 &&
              offsetof(GATHERDEC, name) == 40 && offsetof(GATHERDEC, value8) == 72 &&
              offsetof(GATHERDEC, value16) == 76 && offsetof(GATHERDEC, value32) == 80 &&
              offsetof(GATHERDEC, maxplayers) == 88 && offsetof(GATHERDEC, mask) == 108);

struct GATHERADD {
    uint8_t number[4];
    NETADDRESS host;
    char password[16];
    NETPLAYERINFO player;
    uint8_t zero[4];
};
static_assert(sizeof(GATHERADD) == 136 && offsetof(GATHERADD, password) == 24 &&
              offsetof(GATHERADD, player) == 40);

struct GATHERRSP {
    uint8_t number[4];
    NETADDRESS host;
    uint8_t answer[4]; // 1 joined, -1 wrong password, -2 full, -3 refused
    uint8_t slot[4];
};
static_assert(sizeof(GATHERRSP) == 32 && offsetof(GATHERRSP, answer) == 24);

struct GATHERGET {
    uint8_t number[4];
    NETADDRESS host;
    uint8_t slot[4]; // -1: the host's own record
};
static_assert(sizeof(GATHERGET) == 28 && offsetof(GATHERGET, slot) == 24);

struct GATHERPLY {
    GATHERGET get;
    NETPLAYERINFO player;
};
static_assert(sizeof(GATHERPLY) == 120 && offsetof(GATHERPLY, player) == 28);

struct GATHERBYE {
    uint8_t number[4];
    NETADDRESS host;
};
static_assert(sizeof(GATHERBYE) == 24);

// One slot of a hosted game.
struct GATHERSLOT {
    NETPLAYERINFO player;
    int32_t timeout;
    int32_t index;
};

// A hosted game ("NETSRVR" block, sized for maximum - 1 slots).
struct NETSRVR {
    int32_t reserved;
    NETSERVICE *service;
    int32_t closed;
    char gameid[GATHER_IDSIZE];
    char password[16];
    NETACCEPTFUNC accept;
    uint32_t mask;
    NETGAMEDESC desc;
    GATHERSLOT slots[1]; // maximum - 1 of them
};

// A running request or listing, held by the waiting operation.
struct NETREQUEST {
    int32_t number; // 0 accepts unsolicited game information
    std::atomic<int32_t> answer;
    uint32_t mask;
    const void *user;
    NETSERVICE *service;
    NETLISTFUNC listing;
    NETPLAYERFUNC players;
    NETGAMEDESC desc;
    int32_t ended; // the listing callback answered 0
};

extern const NETSERVICEOPS gatherservice;
extern const PKTTRANSPORT gathertransport;

// "VXGAME.%08x.%04x%04x.%02x%02x%02x%02x.%02x%02x%02x%02x" of the application id.
void makegameid(const NETID *appid, char out[GATHER_IDSIZE]);
void netgamepulseall();
void netgamepulse(NETSERVICE *service);
void netgamereceive(NETSERVICE *service, NETREQUEST *request);
// Handles one message for the request's service.
void netgamemessage(NETREQUEST *request, const NETADDRESS *sender, uint32_t tag,
                    const void *body, int length);
int sendgameinfo(NETSRVR *game, const NETADDRESS *address, int32_t number);
int addnewplayer(NETSRVR *game, const NETPLAYERINFO *player);
GATHERSLOT *findplayer(NETSRVR *game, const NETADDRESS *address);

int gathrinitnetservice(NETSERVICE *service, const NETID *appid, const NETID *serviceid,
                        int port, const char *name, const char *productid);
int gathrkillnetservice(NETSERVICE *service);
int gathrgetnetgames(NETSERVICE *service, NETLISTFUNC callback, int ticks, const void *user);
int gathrsetnetgame(NETSERVICE *service, const NETADDRESS *address, const char *password);
int gathrreadnetgame(NETSERVICE *service, const NETADDRESS *address, NETGAMEDESC *out);
int gathrnewnetgame(NETSERVICE *service, const NETGAMEDESC *desc, const char *password,
                    NETACCEPTFUNC accept);
int gathrupdatenetgame(NETSERVICE *service, const NETGAMEDESC *desc);
int gathrshutnetgame(NETSERVICE *service, int free);
int gathropennetgame(NETSERVICE *service);
int gathrendnetgame(NETSERVICE *service);
int gathrgetnetplayers(NETSERVICE *service, const NETADDRESS *address, NETPLAYERFUNC callback);
int gathrkillnetplayer(NETSERVICE *service, const NETADDRESS *address);
int gathropennetconnection(NETSERVICE *service, PKTCONN *conn, int packetsize, int windowexp);
int gathrsetnetfilter(NETSERVICE *service, const void *filter);

// Test seam: the counters of what the protocol saw and did ("BadMessage" drops, and the
// "opn" requests sent by the packet transport).
struct GATHERCOUNTS {
    int badmessages;
    int opnsent;
};
void gathercounts(GATHERCOUNTS *out);
