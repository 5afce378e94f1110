// The master-server net service: games found through our lobby server (tools/qvlobby)
// with the master-server client (platmsclient.h). Hosts log in with their game record and
// are listed; joiners log in with a search filter, list the games and select one; the
// lobby tells the host, whose link session then connects to the joiner over an ordinary
// TCP connection of the direct TCP/IP service, while the joiner waits for it on its own
// listening endpoint.
#pragma once

#include "net.h"

#include <cstddef>
#include <cstdint>

// The record the lobby stores, lists and fetches: the description, then at byte 52 the
// port of the sender's TCP endpoint in network order.
struct MSGAMERECORD {
    NETGAMEDESC desc;
    uint8_t port[4];
};
static_assert(sizeof(MSGAMERECORD) == 56 && offsetof(MSGAMERECORD, port) == 52);

// The search filter a joiner's link session hands to setnetfilter.
struct MSFILTER {
    NETGAMEDESC search;
    int32_t count; // entries in use, at most 8
    int32_t counts[8];
    int32_t list1[10];
    int32_t list2[8];
    int32_t list3[10];
    int32_t list4[8];
};
static_assert(sizeof(MSFILTER) == 232 && offsetof(MSFILTER, count) == 52 &&
              offsetof(MSFILTER, counts) == 56 && offsetof(MSFILTER, list1) == 88 &&
              offsetof(MSFILTER, list2) == 128 && offsetof(MSFILTER, list3) == 160 &&
              offsetof(MSFILTER, list4) == 200);

extern const NETSERVICEOPS NETDRV_msservice;

// Registers the service ("VX MatchMaker" when the name is null) and keeps the key text
// for connectMS; the service's id, or null.
const NETID *NETDRV_RegisterMasterServer(const char *name, const char *key);

int NETDRV_MsInitService(NETSERVICE *service, const NETID *appid, const NETID *serviceid,
                         int port, const char *name, const char *productid);
int NETDRV_MsKillService(NETSERVICE *service);
int NETDRV_MsGetNetGames(NETSERVICE *service, NETLISTFUNC callback, int ticks,
                         const void *password);
int NETDRV_MsSetNetGame(NETSERVICE *service, const NETADDRESS *address, const char *password);
int NETDRV_MsReadNetGame(NETSERVICE *service, const NETADDRESS *address, NETGAMEDESC *out);
int NETDRV_MsNewNetGame(NETSERVICE *service, const NETGAMEDESC *desc, const char *password,
                        NETACCEPTFUNC accept);
int NETDRV_MsUpdateNetGame(NETSERVICE *service, const NETGAMEDESC *desc);
int NETDRV_MsShutNetGame(NETSERVICE *service, int value);
int NETDRV_MsOpenNetGame(NETSERVICE *service);
int NETDRV_MsEndNetGame(NETSERVICE *service);
int NETDRV_MsOpenNetConnection(NETSERVICE *service, PKTCONN *conn, int packetsize,
                               int windowexp);
int NETDRV_MsSetNetFilter(NETSERVICE *service, const void *filter);

// For tests: the filter record as the next log-in passes it, and whether the service is
// logged in (and as a host).
const MSFILTER *NETDRV_MsFilter();
int NETDRV_MsLoggedIn();
int NETDRV_MsHosting();
// The lobby's answer to the last call made of it (1 success; MSPROTO_NAMETAKEN or
// MSPROTO_ADDRESSLISTINGS when it refused a host's listing).
int NETDRV_MsLastResult();
// Whether the lobby answers: 1 while the session with it is open, or when a new one could
// be opened (and closed again) now; 0 when the lobby cannot be reached.
int NETDRV_MsLobbyAnswers();
// Whether this machine's game is listed as far as it can tell without asking the lobby: it
// logged in as a host and its session with the lobby is still open.
int NETDRV_MsListed();
// Test seam: forget the registration.
void NETDRV_MsForgetRegistration();
