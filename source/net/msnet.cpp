/*
 * Lists, hosts and joins games through a lobby server, while the game connections themselves run
 * over TCP. Registration offers the table of calls as a network service; opening that service
 * connects to the lobby and then opens a TCP endpoint. Hosting and listing both go through login,
 * which sends either the host's record or a search record along with the filter. For a host, a
 * system task polls the lobby, and a player's selection comes back through onjoin to the accept
 * callback. The state is file-wide, so there is one lobby session and one open service at a time.
 */
#include "msnet.h"

#include "tcpnet.h"

#include "connect.h"
#include "debugprint.h"
#include "platmsclient.h"
#include "platsock.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t WEIGHTS[10] = {1, 1, 1, 1, 2, 2, 4, 4, 4, 4};

// Kept so that login and NETDRV_MsLobbyAnswers can connect again later without being given the
// key.
char keytext[32] = {};
MSFILTER filter = {};
MSGAMERECORD hostrecord = {};
int lastresult = 0;
int connected = 0;
int loggedin = 0;
int hosting = 0;
NETACCEPTFUNC acceptcallback = nullptr;
NETSERVICE *openservice = nullptr;
int registered = 0;
NETTRANSPORT descriptor;
char displayname[64];

void defaultfilter() {
    std::memset(&filter, 0, sizeof filter);
    filter.search.maxplayers = 2;
    filter.count = 1;
    filter.counts[0] = 32;
    for (int i = 0; i < 10; i++) filter.list1[i] = 9 - i;
}

// Fills the filter during static initialization, so a login before any NETDRV_MsSetNetFilter call
// has the defaults.
struct FilterInit {
    FilterInit() { defaultfilter(); }
} filterinit;

// Writes the low 16 bits high byte first: 0x1234 becomes 12 34 00 00.
void setport(uint8_t out[4], NETSERVICE *service) {
    const uint32_t port = netaddresskey(service);
    out[0] = uint8_t(port >> 8);
    out[1] = uint8_t(port);
    out[2] = out[3] = 0;
}

// The selection of this host's game: the session learns the joiner's address (family 2:
// the host connects to it) and opens its connection.
int onjoin(const uint8_t address[MSPROTO_ADDRESS], const uint8_t record[MSPROTO_RECORD]) {
    if (!acceptcallback || !openservice) return 0;
    NETPLAYERINFO p{};
    // The lobby's address bytes are kept from byte 4 on; the first four are replaced by the family
    // and the port the joiner put in its record.
    std::memcpy(p.address.bytes, address, MSPROTO_ADDRESS);
    p.address.bytes[0] = 2;
    p.address.bytes[1] = 0;
    p.address.bytes[2] = record[52];
    p.address.bytes[3] = record[53];
    std::strcpy(p.name, "client");
    std::strcpy(p.productid, "client");
    return acceptcallback(openservice, &p, 1, 0);
}

// A session the lobby closed (or that failed) is no longer logged in: a listing logs in
// again, and a host's renewal fails at once.
void forgetclosed() {
    if (connected && !msclientopen()) connected = loggedin = 0;
}

// The system task that hands the lobby's news to the join callback on the main thread.
int pollclient(int, int32_t) {
    msclientpoll();
    forgetclosed();
    return 0;
}

int login(int ashost) {
    if (!connected) {
        lastresult = connectMS(keytext);
        if (lastresult != 1) return 0;
        connected = 1;
    }
    int32_t sum = 0;
    // The count is brought into 0..8 before it is used as an index.
    if (filter.count < 0 || filter.count > 8) filter.count = filter.count < 0 ? 0 : 8;
    for (int i = 0; i < filter.count; i++) sum += filter.counts[i];
    // Tops the counts up to 32 with one more entry: 10 and 12 make 22, so a third entry of 10 is
    // added. The filter itself is changed, so the next login finds 32 and adds nothing. With 8
    // entries in use there is no slot and the sum stays short.
    if (sum < 32 && filter.count < 8) {
        filter.counts[filter.count] = 32 - sum;
        filter.list2[filter.count] = 0;
        filter.list4[filter.count] = 0;
        filter.count++;
    }
    hosting = ashost;
    filter.list1[9] = 0;
    filter.list3[9] = 0;
    const MSLOGINPARAMS params = {10,           WEIGHTS,       filter.list1, filter.list3,
                                  filter.count, filter.counts, filter.list2, filter.list4};
    // Cleared before the attempt, so a failed new login does not leave the old one standing.
    loggedin = 0;
    if (ashost) {
        lastresult = initializeMS(reinterpret_cast<const uint8_t *>(&hostrecord), &params,
                                  MSPROTO_RECORD, 1000);
        if (lastresult == 1) {
            lastresult = loginMShost(onjoin);
            loggedin = lastresult == 1;
        }
    } else {
        MSGAMERECORD search{};
        search.desc = filter.search;
        setport(search.port, openservice);
        lastresult = initializeMS(reinterpret_cast<const uint8_t *>(&search), &params,
                                  MSPROTO_RECORD, 1000);
        if (lastresult == 1) {
            lastresult = loginMSPlayer();
            loggedin = lastresult == 1;
        }
    }
    // Only a host needs the polling task, since only a host waits for players to select it.
    if (loggedin && ashost) addsystemtask(pollclient, 1, 0);
    return loggedin;
}

void disconnect() {
    if (connected) closeMS();
    removesystemtask(pollclient);
    connected = 0;
    loggedin = 0;
}

} // namespace

// The initializers are positional, so their order must match the fields of NETSERVICEOPS. The two
// lambdas fill calls that have nothing to do here and answer 0.
const NETSERVICEOPS NETDRV_msservice = {
    1,
    nullptr,
    NETDRV_MsInitService,
    NETDRV_MsKillService,
    NETDRV_MsGetNetGames,
    NETDRV_MsSetNetGame,
    NETDRV_MsReadNetGame,
    NETDRV_MsNewNetGame,
    NETDRV_MsUpdateNetGame,
    NETDRV_MsShutNetGame,
    NETDRV_MsOpenNetGame,
    NETDRV_MsEndNetGame,
    [](NETSERVICE *, const NETADDRESS *, NETPLAYERFUNC) { return 0; },
    [](NETSERVICE *, const NETADDRESS *) { return 0; },
    NETDRV_MsOpenNetConnection,
    NETDRV_MsSetNetFilter,
};

const NETID *NETDRV_RegisterMasterServer(const char *name, const char *key) {
    // The key is replaced on every call, even when the service is already registered; it is cut to
    // 31 characters.
    std::snprintf(keytext, sizeof keytext, "%s", key ? key : "");
    if (!registered && plat_socknetwork() && NETDRV_TcpStartup()) {
        // Opening and closing a stream socket tests that TCP can be used before the service is
        // offered.
        const int s = plat_sockstream();
        if (s >= 0) {
            plat_sockclose(s);
            // A copy of the TCP transport under another id and name. displayname is static because
            // the descriptor keeps a pointer to it.
            descriptor = NETDRV_tcptransport;
            descriptor.id = NETID_MASTERSERVER;
            std::snprintf(displayname, sizeof displayname, "%s", name ? name : "VX MatchMaker");
            descriptor.name = displayname;
            if (registernetservice(&NETDRV_msservice, &descriptor)) registered = 1;
        }
        NETDRV_TcpCleanup();
    }
    return registered && NETDRV_LoadRas() ? &descriptor.id : nullptr;
}

int NETDRV_MsInitService(NETSERVICE *service, const NETID *appid, const NETID *serviceid,
                         int port, const char *name, const char *productid) {
    if (!service || !serviceid || std::memcmp(serviceid->bytes, NETID_MASTERSERVER.bytes, 16) != 0)
        return 0;
    initpacketlayer();
    // Stays null until the endpoint is up, so onjoin turns joiners away until then.
    openservice = nullptr;
    lastresult = connectMS(keytext);
    if (lastresult != 1) return 0;
    connected = 1;
    // Startup is paired with the cleanup in NETDRV_MsKillService, or with the one below if
    // listening fails. Each failure undoes what was opened before it.
    const int size = NETDRV_TcpStartup();
    if (!size) {
        disconnect();
        return 0;
    }
    // The host's hello is checked against the id from the moment the endpoint listens.
    if (appid) service->applicationid = *appid;
    NETENDPOINT e = NETDRV_TcpListen(port, service);
    if (!e) {
        NETDRV_TcpCleanup();
        disconnect();
        return 0;
    }
    service->endpoint = e;
    service->transport->localaddress(e, &service->ownaddress, sizeof(NETADDRESS));
    openservice = service;
    service->open = 1;
    service->hostedgame = nullptr;
    if (appid) service->applicationid = *appid;
    std::snprintf(service->name, sizeof service->name, "%s", name ? name : "");
    std::snprintf(service->productid, sizeof service->productid, "%s", productid ? productid : "");
    return size;
}

int NETDRV_MsKillService(NETSERVICE *service) {
    int result = 1;
    if (service && service->endpoint) {
        // The hosted game ends while its endpoint is still open.
        if (service->gamemark) endnetgame(service);
        NETDRV_TcpCloseEndpoint(service->endpoint);
        service->open = 0;
        service->endpoint = nullptr;
        result = NETDRV_TcpCleanup();
    }
    disconnect();
    openservice = nullptr;
    acceptcallback = nullptr;
    return result;
}

int NETDRV_MsGetNetGames(NETSERVICE *service, NETLISTFUNC callback, int ticks, const void *) {
    forgetclosed();
    // A host that is logged in lists under its own login and goes on hosting.
    if (!loggedin) login(0);
    const bool timed = ticks != 0;
    // A ticks value of 0 sets no limit. The signed difference in the loop keeps the deadline right
    // when the clock wraps.
    uint32_t deadline = taskclock.load() + uint32_t(ticks);
    lastresult = 0;
    resetMSfilter();
    int delivered = 0;
    bool last = false;
    // loggedin is tested on each round because the system tasks run below can include pollclient,
    // which clears it when the session has closed.
    while (loggedin && lastresult == 0 && !last &&
           (!timed || int32_t(taskclock.load() - deadline) < 0)) {
        uint8_t address[MSPROTO_ADDRESS];
        MSGAMERECORD record;
        lastresult = requestMSgame(address, reinterpret_cast<uint8_t *>(&record));
        if (lastresult == 1) {
            NETADDRESS listed{};
            std::memcpy(listed.bytes, address, MSPROTO_ADDRESS);
            listed.bytes[0] = listed.bytes[1] = 0;
            listed.bytes[2] = record.port[0];
            listed.bytes[3] = record.port[1];
            // The name comes from another machine, so it is ended here before the callback reads
            // it as a string.
            record.desc.name[sizeof record.desc.name - 1] = 0;
            delivered++;
            if (callback && !callback(service, &record.desc, 1, &listed)) last = true;
            // Back to 0 so that the loop goes on; MSPROTO_NOMORE ends it normally and other
            // results make the listing fail.
            lastresult = 0;
        } else if (lastresult == MSPROTO_NOMORE) {
            last = true;
        } else {
            return 0;
        }
        systemtasks(0);
        threadsleep(1);
    }
    // After a delivery the filter reset decides the result; with no games found, 1 still means the
    // lobby was reached.
    if (delivered) return resetMSfilter() == 1 ? 1 : 0;
    return loggedin;
}

int NETDRV_MsSetNetGame(NETSERVICE *, const NETADDRESS *address, const char *) {
    // Only a player can select a game; a host's login is refused.
    if (!loggedin || hosting || !address) return 0;
    lastresult = selectMSgame(address->bytes);
    return lastresult == 1 ? 1 : 0;
}

int NETDRV_MsReadNetGame(NETSERVICE *, const NETADDRESS *address, NETGAMEDESC *out) {
    if (!loggedin || !address) return 0;
    MSGAMERECORD record;
    lastresult = fetchMSgame(address->bytes, reinterpret_cast<uint8_t *>(&record));
    if (lastresult != 1) return 0;
    if (out) {
        *out = record.desc;
        out->name[sizeof out->name - 1] = 0;
    }
    return 1;
}

int NETDRV_MsNewNetGame(NETSERVICE *service, const NETGAMEDESC *desc, const char *,
                        NETACCEPTFUNC accept) {
    if (!desc) return 0;
    hostrecord.desc = *desc;
    setport(hostrecord.port, service);
    // The record and the callback are set before login, which sends the record and lets joiners in
    // through onjoin.
    acceptcallback = accept;
    login(1);
    return loggedin && hosting ? 1 : 0;
}

int NETDRV_MsUpdateNetGame(NETSERVICE *service, const NETGAMEDESC *desc) {
    // Does not log in again: once the lobby has closed the session, updates fail until
    // NETDRV_MsOpenNetGame or NETDRV_MsNewNetGame.
    forgetclosed();
    if (!connected || !loggedin || !hosting || !desc) return 0;
    hostrecord.desc = *desc;
    setport(hostrecord.port, service);
    lastresult = updateMSgame(reinterpret_cast<const uint8_t *>(&hostrecord));
    return lastresult == 1 ? 1 : 0;
}

int NETDRV_MsOpenNetGame(NETSERVICE *) {
    // Connects again after NETDRV_MsShutNetGame, using the record and the callback still stored.
    if (!(connected && loggedin && hosting)) login(1);
    return loggedin && hosting ? 1 : 0;
}

int NETDRV_MsShutNetGame(NETSERVICE *, int) {
    // Leaves the lobby altogether but keeps hostrecord, acceptcallback and the TCP endpoint.
    disconnect();
    return 1;
}

int NETDRV_MsEndNetGame(NETSERVICE *) {
    disconnect();
    return 1;
}

int NETDRV_MsOpenNetConnection(NETSERVICE *, PKTCONN *conn, int packetsize, int windowexp) {
    if (conn) conn->kind = PKTKIND_TCP;
    return openconnection(conn, &NETDRV_tcplayer, nullptr, packetsize, windowexp);
}

int NETDRV_MsSetNetFilter(NETSERVICE *, const void *f) {
    if (!f) return 1;
    // Copies a whole MSFILTER, so f must point to one. The lobby gets the filter only at login,
    // hence the new login in the same role.
    std::memcpy(&filter, f, sizeof filter);
    if (loggedin) login(hosting);
    return 1;
}

int NETDRV_MsLobbyAnswers() {
    forgetclosed();
    if (connected) return 1;
    // A trial connection, closed at once; connected and lastresult are left as they were.
    const int answers = connectMS(keytext) == 1;
    closeMS();
    return answers;
}

int NETDRV_MsListed() {
    forgetclosed();
    return connected && loggedin && hosting ? 1 : 0;
}

const MSFILTER *NETDRV_MsFilter() { return &filter; }
int NETDRV_MsLoggedIn() { return loggedin; }
int NETDRV_MsHosting() { return hosting; }
int NETDRV_MsLastResult() { return lastresult; }
// The next NETDRV_RegisterMasterServer registers again; a lobby session that is open stays open.
void NETDRV_MsForgetRegistration() {
    registered = 0;
    defaultfilter();
}
