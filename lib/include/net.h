// The net service layer: the one door to every networked kind of play that is not a
// serial line. A service is a pair of tables, its operations (NETSERVICEOPS) and the
// transport under it (NETTRANSPORT); the layer keeps a registry of such pairs, lists them,
// opens a service context (NETSERVICE) on the one a caller names by id, and forwards each
// call to the context's table. Every entry point but the four address operations runs on
// the main thread only and never while the display surface is locked.
#pragma once

#include "queue.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A 16-byte id in the stored layout of a GUID: 32-bit, 16-bit and 16-bit fields
// little-endian, then eight bytes.
struct NETID {
    uint8_t bytes[16];
};
static_assert(sizeof(NETID) == 16);

// {18FAA882-1D29-11D1-AE4A-0060970DEF67}: the game's application id.
constexpr NETID NETID_APPLICATION = {{0x82, 0xA8, 0xFA, 0x18, 0x29, 0x1D, 0xD1, 0x11, 0xAE, 0x4A,
                                      0x00, 0x60, 0x97, 0x0D, 0xEF, 0x67}};
// {121EC2E0-499E-11CF-AD1C-0020AFD3BD3F}: the IPX transport of the gathering service.
constexpr NETID NETID_IPX = {{0xE0, 0xC2, 0x1E, 0x12, 0x9E, 0x49, 0xCF, 0x11, 0xAD, 0x1C, 0x00,
                              0x20, 0xAF, 0xD3, 0xBD, 0x3F}};
// {F784E080-575D-11D0-9E56-00A024CE2BB3}: the direct TCP/IP transport.
constexpr NETID NETID_TCPIP = {{0x80, 0xE0, 0x84, 0xF7, 0x5D, 0x57, 0xD0, 0x11, 0x9E, 0x56, 0x00,
                                0xA0, 0x24, 0xCE, 0x2B, 0xB3}};
// {BBCACBE0-4956-11D1-8E1B-00A024CE2BB3}: the master-server transport.
constexpr NETID NETID_MASTERSERVER = {{0xE0, 0xCB, 0xCA, 0xBB, 0x56, 0x49, 0xD1, 0x11, 0x8E, 0x1B,
                                       0x00, 0xA0, 0x24, 0xCE, 0x2B, 0xB3}};

// A peer's address; each transport defines the bytes.
struct NETADDRESS {
    uint8_t bytes[20];
};
static_assert(sizeof(NETADDRESS) == 20);

// A game's description as a host publishes it (host byte order in memory).
struct NETGAMEDESC {
    char name[32];
    uint8_t value8[4];
    uint16_t value16[2];
    int32_t value32[2];
    int32_t maxplayers;
};
static_assert(sizeof(NETGAMEDESC) == 52);
static_assert(offsetof(NETGAMEDESC, value8) == 32 && offsetof(NETGAMEDESC, value16) == 36);
static_assert(offsetof(NETGAMEDESC, value32) == 40 && offsetof(NETGAMEDESC, maxplayers) == 48);

// A player of a game as the player announces itself.
struct NETPLAYERINFO {
    NETADDRESS address;
    char name[52];
    char productid[20];
};
static_assert(sizeof(NETPLAYERINFO) == 92);
static_assert(offsetof(NETPLAYERINFO, name) == 20 && offsetof(NETPLAYERINFO, productid) == 72);

struct NETSERVICE;
struct PKTCONN;

// getnetservices' callback: (transport id, display name, largest packet, 0); nonzero to
// go on.
using NETSERVICEFUNC = int (*)(const NETID *id, const char *name, int maxpacket, int zero);
// A service's connection event: a client asks for a packet connection, a caller connects.
using NETEVENTFUNC = int (*)(NETSERVICE *service, const NETADDRESS *address);
// A listed game: (service, description, players, host address); nonzero to go on.
using NETLISTFUNC = int (*)(NETSERVICE *service, const NETGAMEDESC *desc, int players,
                            const NETADDRESS *address);
// A player asking to join: (service, player, player number, 0); nonzero admits.
using NETACCEPTFUNC = int (*)(NETSERVICE *service, const NETPLAYERINFO *player, int number,
                              int zero);
// A listed player: (service, player, player number, host flag).
using NETPLAYERFUNC = int (*)(NETSERVICE *service, const NETPLAYERINFO *player, int number,
                              int host);

// A service's operations, in their fixed order.
struct NETSERVICEOPS {
    uint32_t flags; // 0 gathering; 1 the TCP/IP services (the gathering pulse skips them)
    int (*enumerate)(NETSERVICEFUNC callback, int value1, int value2, uint32_t count);
    int (*init)(NETSERVICE *service, const NETID *appid, const NETID *serviceid, int port,
                const char *gamename, const char *productid); // largest packet, or 0
    int (*kill)(NETSERVICE *service);
    int (*getnetgames)(NETSERVICE *service, NETLISTFUNC callback, int ticks, const void *user);
    int (*setnetgame)(NETSERVICE *service, const NETADDRESS *address, const char *password);
    int (*readnetgame)(NETSERVICE *service, const NETADDRESS *address, NETGAMEDESC *desc);
    int (*newnetgame)(NETSERVICE *service, const NETGAMEDESC *desc, const char *password,
                      NETACCEPTFUNC accept);
    int (*updatenetgame)(NETSERVICE *service, const NETGAMEDESC *desc);
    int (*shutnetgame)(NETSERVICE *service, int value);
    int (*opennetgame)(NETSERVICE *service);
    int (*endnetgame)(NETSERVICE *service);
    int (*getnetplayers)(NETSERVICE *service, const NETADDRESS *address, NETPLAYERFUNC callback);
    int (*killnetplayer)(NETSERVICE *service, const NETADDRESS *address);
    int (*opennetconnection)(NETSERVICE *service, PKTCONN *conn, int packetsize, int windowexp);
    int (*setnetfilter)(NETSERVICE *service, const void *filter);
};

// A transport endpoint, opened by a service's init.
using NETENDPOINT = void *;

// A transport's descriptor; a null slot is an operation the transport lacks.
struct NETTRANSPORT {
    const char *name; // display name
    NETID id;
    int (*start)(); // largest packet, or 0
    int (*stop)();
    NETENDPOINT (*openendpoint)(int port, NETSERVICE *service);
    void (*closeendpoint)(NETENDPOINT endpoint);
    uint32_t (*localport)(NETENDPOINT endpoint);
    int (*startadvertising)(NETENDPOINT endpoint, const char *name);
    int (*stopadvertising)(NETENDPOINT endpoint);
    int (*findservers)(NETENDPOINT endpoint, const char *name);
    int (*stopfinding)(NETENDPOINT endpoint);
    int (*addressfromtext)(NETENDPOINT endpoint, const char *text, int port, NETADDRESS *out);
    int (*textfromaddress)(NETENDPOINT endpoint, const NETADDRESS *address, char *text, int *port);
    int (*sameaddress)(NETENDPOINT endpoint, const NETADDRESS *a, const NETADDRESS *b);
    int (*localaddress)(NETENDPOINT endpoint, NETADDRESS *out, int size);
    int (*connect)(NETENDPOINT endpoint, const NETADDRESS *address);
    int (*cansend)(NETENDPOINT endpoint);
    int (*ready)(NETENDPOINT endpoint);
    int (*send)(NETENDPOINT endpoint, const NETADDRESS *address, uint32_t tag, const void *data,
                int length);
    int (*receive)(NETENDPOINT endpoint, NETADDRESS *address, uint32_t *tag, void *buffer,
                   int maximum);
    int (*flush)(NETENDPOINT endpoint, const NETADDRESS *address, uint32_t tag);
};

// A service context; the caller owns it and initnetservice zeroes it whole.
struct NETSERVICE {
    QNODE link; // in the open-context list
    const NETSERVICEOPS *ops;
    const NETTRANSPORT *transport;
    NETENDPOINT endpoint;
    NETEVENTFUNC eventcallback;
    void *hostedgame;     // the gathering service's hosted game; null on TCP/IP
    void *currentrequest; // gathering only
    NETADDRESS hostaddress;
    NETADDRESS ownaddress;
    char name[52];      // the game name given to init
    char productid[20]; // the product id given to init
    NETID applicationid;
    int32_t open;            // 1 while the service is open
    int32_t gamemark;        // nonzero while the service hosts or is joined
    int32_t joinedcountdown; // gathering only
    int32_t openconnections; // gathering only
};

constexpr int NETSERVICE_SLOTS = 8;       // services the registry holds
constexpr int NETSERVICE_MAXPACKET = 250; // what getnetservices lists for a plain service

// The open-context list and the resend interval of the gathering requests, fixed when
// the first service opens.
extern QUEUE netservicelist;
extern std::atomic<int32_t> requestresend;

// Enters a service in the registry (once per pair); 0 when the registry is full.
int registernetservice(const NETSERVICEOPS *ops, const NETTRANSPORT *transport);
// The number of registered services.
int countnetservices();

int getnetservices(NETSERVICEFUNC callback, int value1, int value2, uint32_t count);
int initnetservice(NETSERVICE *service, NETEVENTFUNC callback, const NETID *appid,
                   const NETID *serviceid, int port, const char *gamename, const char *productid);
int killnetservice(NETSERVICE *service);
int getnetgames(NETSERVICE *service, NETLISTFUNC callback, int ticks, const void *user);
int setnetgame(NETSERVICE *service, const NETADDRESS *address, const char *password);
int readnetgame(NETSERVICE *service, const NETADDRESS *address, NETGAMEDESC *desc);
int newnetgame(NETSERVICE *service, const NETGAMEDESC *desc, const char *password,
               NETACCEPTFUNC accept);
int updatenetgame(NETSERVICE *service, const NETGAMEDESC *desc);
int shutnetgame(NETSERVICE *service, int value);
int opennetgame(NETSERVICE *service);
int endnetgame(NETSERVICE *service);
int getnetplayers(NETSERVICE *service, const NETADDRESS *address, NETPLAYERFUNC callback);
int killnetplayer(NETSERVICE *service, const NETADDRESS *address);
int opennetconnection(PKTCONN *conn, int packetsize, int windowexp, NETSERVICE *service);
int setnetfilter(NETSERVICE *service, const void *filter);
int netcompareaddress(NETSERVICE *service, const NETADDRESS *a, const NETADDRESS *b);
int netaddressfromtext(NETSERVICE *service, const char *text, int port, NETADDRESS *out);
int nettextfromaddress(NETSERVICE *service, const NETADDRESS *address, char *text, int *port);
uint32_t netaddresskey(NETSERVICE *service);
// The guard of every entry point: 1 when the call may go on. Off the main thread or with
// the display surface locked it reports the misuse and answers 0.
int validtocallfunc(const char *name);
// The exit hook: kills every open context, then frees the list.
void closenetservices();
// Test seam: empties the registry (services are otherwise registered for the whole run).
void clearnetservices();
