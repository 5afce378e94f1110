// The link session: opening for each kind, the callbacks the net layer calls, the rings
// and closing. Sending and receiving are in linkmsg.cpp.
#include "link.h"

#include "linkint.h"
#include "linkmsg.h"
#include "loopback.h"
#include "msnet.h"
#include "tcpnet.h"

#include "debugprint.h"
#include "ipx.h"
#include "keyboard.h"
#include "mem.h"
#include "platclock.h"
#include "platmsclient.h"
#include "platsock.h"
#include "serial.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstring>
#include <mutex>

LINK_Session LINK_session;
std::atomic<int32_t> LINK_cancelled{0};
std::atomic<int32_t> LINK_errorNotice{0};

namespace {
// The games the last refresh found that the browse list could not hold.
int listedbeyond = 0;
// The first listed game a refresh takes into the list (those before it are passed over),
// and the games the last refresh passed over so.
int listfrom = 0;
int listedbefore = 0;
// The master-server host's game, listed again after a selection that came to nothing.
NETGAMEDESC hosted;
// The other machine is still to be told that a message of its arrived damaged: the packet
// layer's thread finds some damage, and tells nothing itself.
std::atomic<int32_t> noticeDue{0};
} // namespace

const char LINK_gameName[] = "Quorvane";
const char LINK_productId[] = "QVRNPC";
const char LINK_password[] = "bullpenkite";
const char LINK_registryKey[] = "Velmora\\Quorvane";

const LINK_Modem LINK_modemList[LINK_MODEMS] = {
    {"Null modem", ""},
    {"Generic 1", "AT&F"},
    {"Generic 2", "ATZ"},
    {"Boca SE1440", "AT&F\\G0\\N0\\Q3"},
    {"Boca Online", "AT&F\\N0%C0"},
    {"Boca 28.8 v.34", "AT&F&K3&Q6\\N0%C0"},
    {"Cardinal 28.8", "AT&F&K3&Q6\\N0"},
    {"Creative Labs", "AT&F&K3&Q6%C0"},
    {"Diamond Supra", "AT&F\\N&K3&Q6%C"},
    {"GVC 28.8 V.34", "AT&F&M0%C0\\N0"},
    {"Hayes Optima", "AT&F&K3&Q6S46=136"},
    {"Hayes Accura ", "AT&F&K3&Q6"},
    {"Intel SatisFAX", "AT&F&M0\\G0\\C0\\N0\\Q3%C0\"H03"},
    {"Logicode", "AT&F&K3&Q6&M0\\N0"},
    {"Microcom Desk", "AT&F%C0\\C0-K3\\N0Q3"},
    {"Motorola", "AT&F\\Q3%C0\\N0"},
    {"Multitech 28.8", "AT&F&E0&E4&E10&E14"},
    {"Supra 28.8 V.34", "AT&F%C0\\N&K3&Q6"},
    {"Practical 28.8", "AT&F&K3&Q6"},
    {"USR Sportster", "AT&F1&M0&I0&H1"},
    {"Zoom 14.4", "AT&F&K3&Q6"},
    {"Zoom 28.8", "AT&F&K3&Q6%C0"},
};

int LINK_GetModemCount() { return LINK_MODEMS; }
const LINK_Modem &LINK_GetModemEntry(int n) {
    return LINK_modemList[n >= 0 && n < LINK_MODEMS ? n : 0];
}

namespace linkint {

const LINK_Peer *peer = nullptr;
std::atomic<LINK_Endpoint *> attached{nullptr};
std::atomic<int> calls{0};
std::atomic<int> closing{0};
std::atomic<int32_t> state{0};
std::atomic<int32_t> ending{0}; // LINK_MarkEnding
std::atomic<int32_t> damage{0};
// 1 after a joiner's call the host's full line turned away: the joiner's next call is the
// same attempt, and the keys pressed since the last (an Esc among them) are kept for it.
std::atomic<int32_t> callingAgain{0};
// The opening under way calls again a host that answered this machine's last call.
std::atomic<int32_t> againCall{0};
std::atomic<int32_t> openfailure{0};
std::atomic<int32_t> givenup{0};

void noticegivenup(int why) {
    int32_t none = 0;
    if (!givenup.compare_exchange_strong(none, why)) return;
    debugprintf(nullptr, 0,
                why == LINK_GIVENUPSILENT
                    ? "link: the host heard nothing from this machine for too long and gave its "
                      "set-up up\n"
                    : "link: the host stopped waiting for this machine's set-up\n");
}

} // namespace linkint

using namespace linkint;

namespace {

constexpr int ESCCODE = 27;

// The joiner's address reaches the session from the I/O thread of the TCP/IP service.
std::mutex peerlock;

int (*registration[5])() = {};

// Zero-fills the record around its failure word, which the lockstep on the timer thread
// may still read (LINK_IsBroken) while a close runs; that word is cleared atomically.
void zerofill() {
    uint8_t *record = reinterpret_cast<uint8_t *>(&LINK_session);
    uint8_t *failed = reinterpret_cast<uint8_t *>(&LINK_session.failed);
    const size_t before = size_t(failed - record), after = before + sizeof LINK_session.failed;
    std::memset(record, 0, before);
    std::memset(record + after, 0, sizeof LINK_session - after);
    LINK_session.failed.store(0);
    state.store(0);
    ending.store(0);
}

int rate() { return timerrate() > 0 ? timerrate() : 100; }

bool escnext() {
    const int code = getkeycode();
    return code && (code & 0xFF) == ESCCODE;
}

// Tells the other machine, once, that a message of its arrived damaged (one try: the line
// is bad, and the link is given up whatever comes of it).
void tellpeer() {
    if (!noticeDue.exchange(0)) return;
    const uint8_t packet[2] = {LINK_PACKETDAMAGED, 2};
    LINK_SendPacket(packet, 2);
}

void toldofdamage() {
    debugprintf(nullptr, 0,
                "link: the other machine says a message from this machine arrived damaged; the "
                "link is given up\n");
}

void setstate(int32_t s) {
    LINK_session.state = s;
    state.store(s, std::memory_order_release);
}

// The common start of every opening operation.
void startsession() {
    LINK_Close();
    damage.store(0);
    openfailure.store(0);
    givenup.store(0);
    LINK_cancelled.store(0);
    const int32_t again = callingAgain.exchange(0);
    againCall.store(again);
    if (!again) flushkeys();
    LINK_SetLinkOptions();
}

// Frees the connection buffers the session allocated.
void freebuffers() {
    for (PKTCONN *c : {&LINK_session.cableConn, &LINK_session.modemConn, &LINK_session.netConn}) {
        if (c->buffer) releasememadr(c->buffer);
        c->buffer = nullptr;
    }
}

// The two-call open of the net connection: the size, the "packetdata" buffer, the open.
int opennet() {
    PKTCONN &c = LINK_session.netConn;
    const int size =
        opennetconnection(nullptr, LINK_PACKETSIZE, LINK_WINDOW, &LINK_session.service);
    if (size <= 0) return 0;
    c.buffer = reservememadr("packetdata", size, 0);
    if (!c.buffer) return 0;
    {
        std::lock_guard<std::mutex> hold(peerlock);
        c.net.peer = LINK_session.peerAddress;
    }
    const int r = opennetconnection(&c, LINK_PACKETSIZE, LINK_WINDOW, &LINK_session.service);
    if (r) LINK_CallerTaken(); // a waiting host's take of its caller (a joiner's too: unused)
    return r;
}

// The end of an opening: 1 in state 8, else the session is failed.
int finish() {
    LINK_session.deadline = 0;
    LINK_session.connecting = 0;
    if (state.load() == 8 && !LINK_session.failed.load()) return 1;
    LINK_session.failed.store(1);
    return 0;
}

int failclosed() {
    LINK_Close();
    LINK_session.failed.store(1);
    return 0;
}

// A listed game name as the browse list shows it: printable characters only, at most 31.
void browsename(char *out, const char *in) {
    int n = 0;
    for (int i = 0; i < 40 && in[i] && n < 31; i++)
        if (uint8_t(in[i]) >= 0x20 && uint8_t(in[i]) < 0x7F) out[n++] = in[i];
    std::memset(out + n, 0, size_t(32 - n));
}

bool browsematches(const LINK_Browsed &b, const LINK_Listed &l) {
    char name[32];
    browsename(name, l.desc.name);
    return l.valid && b.name[0] && std::strcmp(b.name, name) == 0 &&
           netcompareaddress(&LINK_session.service, &b.address, &l.address);
}

} // namespace

void LINK_SetKindRegistration(int32_t kind, int (*registerservice)()) {
    if (kind >= 0 && kind < 5) registration[kind] = registerservice;
}

// ---------------------------------------------------------------------------------------
// Direct TCP/IP

namespace {

// The part of host and join up to the open service. 1 on, 0 failed, -1 or -2 at once.
int starttcp(int port, bool join) {
    startsession();
    LINK_session.serviceId = NETID_TCPIP;
    LINK_session.internet = 1;
    if (!LINK_HasTcpIp()) return -2;
    if (!NETDRV_RegisterTcp(nullptr)) return -1;
    if (port < 1 || port > 65535) {
        debugprintf(nullptr, 0, "link: port %d is outside 1..65535\n", port);
        LINK_session.failed.store(1);
        return 0;
    }
    packetlayer_timeout.store(LINK_NETSILENCESECONDS * rate());
    initpacketlayer();
    setstate(1);
    LINK_session.type = LINK_TCP;
    PKTCONN &c = LINK_session.netConn;
    c.abortpoll = LINK_PollAbort;
    c.disconnect = LINK_OnDisconnect;
    c.receive = LINK_OnPacket;
    if (join) {
        c.timeout = LINK_OnTimeout;
        LINK_session.deadline = int32_t(readticks() + uint32_t(30 * rate()));
    }
    LINK_session.connecting = 1;
    // The joiner's endpoint takes a port of the system's choice: nobody calls it, and two
    // copies on one machine must not fight for the host's port.
    if (!initnetservice(&LINK_session.service, LINK_OnDirectPeer, &NETID_APPLICATION,
                        &LINK_session.serviceId, join ? 0 : port, LINK_gameName, LINK_productId))
        return 0;
    setstate(3);
    return 1;
}

} // namespace

namespace {

// The host's connection to the caller it took goes, as a close takes it (calls in progress
// first), and the caller's address is given up; the service, its endpoint and the callers
// waiting there stay, and the session waits for the next (state 5).
void dropcaller() {
    LINK_Session &s = LINK_session;
    closing.store(1);
    while (calls.load() > 0) threadsleep(0);
    NETDRV_TcpGiveUp(s.service.endpoint, &s.netConn.net.peer);
    closeconnection(&s.netConn);
    if (s.netConn.buffer) releasememadr(s.netConn.buffer);
    s.netConn.buffer = nullptr;
    s.dataRing.readCount.store(s.dataRing.writeCount.load());
    s.inputRing.readCount.store(s.inputRing.writeCount.load());
    LINK_cancelled.store(0);
    {
        std::lock_guard<std::mutex> hold(peerlock);
        std::memset(&s.peerAddress, 0, sizeof(NETADDRESS));
    }
    s.failed.store(0);
    s.connecting = 1;
    setstate(5);
    closing.store(0);
}

// The caller the host took last: its take on the library's clock, and what the host, in
// giving it up, tells it: that it stopped waiting for its set-up (LINK_GIVENUPSETUP), that
// its link went silent (LINK_GIVENUPSILENT), or nothing but the close (0: given up at the
// ceiling while the host's own player had not confirmed).
struct TakenCaller {
    uint64_t taken;
    int tell;
};
TakenCaller caller{};

uint64_t clocknow() { return plat_clock()->now(); }
uint64_t seconds(int n) { return uint64_t(n) * 1000 * PLAT_MS; }

// A direct host takes the first caller of its endpoint's line. Nothing a caller does ends a
// host or costs the callers behind it their places: one that goes before the set-up could
// begin (it hung up inside the take, alone or with others, or its line failed) is given up
// and the next is taken, and one that does not finish the set-up is given up by the host's
// set-up (LINK_HostTcpNext) likewise. A host ends only when its player stops it (Esc), its
// own port fails for good (the endpoint stops), or its game ends. 1 taken, 0 the wait ended.
int takecaller() {
    for (;;) {
        if (!opennet()) return 0;
        waitticks(50);
        if (!LINK_session.failed.load()) return 1;
        debugprintf(nullptr, 0,
                    "link: the caller went before the set-up began; waiting for the next\n");
        dropcaller();
    }
}

} // namespace

int LINK_HostTcp(int port) {
    const int r = starttcp(port, false);
    if (r < 0) return r;
    if (r > 0) {
        {
            std::lock_guard<std::mutex> hold(peerlock);
            std::memset(&LINK_session.peerAddress, 0, sizeof(NETADDRESS));
        }
        setstate(5);
        if (takecaller()) {
            endnetgame(&LINK_session.service);
            setstate(8);
        }
    }
    return finish();
}

namespace {
int waitandconnect(int32_t kind, NETSERVICE *s, const NETGAMEDESC *desc, bool relist);
} // namespace

int LINK_HostTcpNext() {
    LINK_Session &s = LINK_session;
    const bool waits = s.peerAddress.bytes[0] == 0 && s.peerAddress.bytes[1] == 0;
    const bool internet = s.type == LINK_MASTERSERVER;
    if ((s.type != LINK_TCP && !internet) || state.load() != 8 || !s.service.endpoint ||
        (!internet && !waits)) {
        LINK_session.failed.store(1);
        return 0;
    }
    // The caller hears why before the close.
    if (!LINK_session.failed.load() && caller.tell) LINK_SetupGiveUp(caller.tell);
    caller.tell = LINK_GIVENUPSETUP;
    dropcaller();
    if (internet) {
        // The game is listed again, and the host waits for the next player to choose it.
        debugprintf(nullptr, 0,
                    "link: the player who chose this game did not finish the set-up; it is "
                    "listed again\n");
        const int r = waitandconnect(LINK_MASTERSERVER, &s.service, &hosted, true);
        if (r != 1) {
            failclosed();
            return r;
        }
        endnetgame(&s.service);
        setstate(8);
        return finish();
    }
    if (takecaller()) setstate(8);
    return finish();
}

int LINK_JoinerWaitSeconds() {
    return int(TCP_GREETERS) * (int(LINK_CALLERSETUPSECONDS) + int(LINK_TAKESECONDS));
}

void LINK_CallerTaken() { caller = TakenCaller{clocknow(), LINK_GIVENUPSETUP}; }

void LINK_WatchCaller(LINK_CallerWatch *watch) {
    watch->received = 0;
    watch->changes = 0;
    watch->waits = 0;
    watch->drained = 0;
    watch->heard = clocknow();
    watch->since = watch->heard;
    watch->looked = watch->heard;
}

namespace {

// What the other machine sent that this one's connection holds and has not handed on yet is
// read now: after this machine stood still, its transport's thread may not have run since.
void readarrived() {
    LINK_Session &s = LINK_session;
    if ((s.type == LINK_TCP || s.type == LINK_MASTERSERVER) && state.load() == 8 &&
        !attached.load())
        NETDRV_TcpReadArrived(&s.netConn);
}

} // namespace

int LINK_CallerFailed(LINK_CallerWatch *watch, const LINK_SetupExchange *x) {
    const uint64_t now = clocknow();
    // A look that comes long after the last is this machine's own standstill (a stop, or a
    // load that held its main thread up): the time beyond LINK_LOOKSECONDS is not the
    // caller's, and none of the bounds count it.
    const uint64_t gap = now - watch->looked;
    if (gap > seconds(LINK_LOOKSECONDS)) {
        const uint64_t stood = gap - seconds(LINK_LOOKSECONDS);
        watch->heard += stood;
        watch->since += stood;
        caller.taken += stood;
    }
    watch->looked = now;
    if (x->received != watch->received) {
        watch->received = x->received;
        watch->heard = now;
        watch->drained = 0;
    }
    if (x->changes != watch->changes) {
        watch->changes = x->changes;
        watch->since = now;
    }
    // The host's player has confirmed and the caller was told so: from then on the host
    // waits on the caller. A withdrawal stops the count; the next confirmation starts it.
    const bool waits = x->ownReady && x->sentReady;
    if (waits && !watch->waits) watch->since = now;
    watch->waits = waits ? 1 : 0;
    // A caller is silent only once everything its machine sent has been read: the first
    // look that finds the silence long enough reads what arrived, and the caller's answer
    // among it counts at the next step; only a look after that gives it up.
    bool silent = LINK_IsBroken();
    if (!silent && now - watch->heard >= seconds(LINK_CALLERSILENCESECONDS)) {
        silent = watch->drained != 0;
        if (!silent) readarrived();
        watch->drained = 1;
    }
    int r = 0;
    if (silent)
        r = LINK_CALLERSILENT;
    else if (waits && now - watch->since >= seconds(LINK_CALLERSETUPSECONDS))
        r = LINK_CALLERGIVENUP;
    else if (now - caller.taken >= seconds(LINK_CALLERSETUPMOSTSECONDS))
        r = waits ? LINK_CALLERGIVENUP : LINK_CALLERCEILING;
    if (r)
        caller.tell = r == LINK_CALLERSILENT    ? LINK_GIVENUPSILENT
                      : r == LINK_CALLERGIVENUP ? LINK_GIVENUPSETUP
                                                : 0;
    return r;
}

int LINK_JoinTcp(const char *addressText, int port) {
    const int r = starttcp(port, true);
    if (r < 0) return r;
    if (r > 0) {
        NETADDRESS address{};
        if (netaddressfromtext(&LINK_session.service, addressText, port, &address)) {
            {
                std::lock_guard<std::mutex> hold(peerlock);
                LINK_session.peerAddress = address;
            }
            setstate(5);
            if (opennet()) {
                // The host's first word: a keep-alive at once when it has a place for this
                // call, or a keep-alive and the close when its line is full; an older host
                // speaks within a second. Then half a second for the close. An Esc at any
                // moment of it ends the call.
                const uint32_t start = readticks();
                bool abandoned = false;
                auto abandon = [] {
                    return systemtasks(0) < 0 || LINK_PollAbort(&LINK_session.netConn) != 0;
                };
                while (!NETDRV_TcpHeard(&LINK_session.netConn) && !LINK_session.failed.load() &&
                       ticksince(start) < uint32_t(3 * rate()) && !abandoned) {
                    abandoned = abandon();
                    if (!abandoned) sleepticks(1);
                }
                for (const uint32_t heard = readticks(); !abandoned && ticksince(heard) < 50u;) {
                    abandoned = abandon();
                    if (!abandoned) sleepticks(1);
                }
                if (!abandoned && LINK_TurnedAway()) {
                    debugprintf(nullptr, 0,
                                "link: the host's line of callers is full: it turned this call "
                                "away\n");
                    finish();
                    callingAgain.store(1);
                    return LINK_LINEFULL;
                }
                if (!abandoned) setstate(8);
            } else if (againCall.load() && !LINK_cancelled.load()) {
                // The host that answered the last call a moment ago answers no more.
                debugprintf(nullptr, 0,
                            "link: the host that answered this machine's last call does not "
                            "answer: it stopped hosting or went away\n");
                openfailure.store(LINK_OPENHOSTGONE);
            }
        }
    }
    return finish();
}

void LINK_CallAgain() { callingAgain.store(1); }

int LINK_InHostsLine() {
    const LINK_Session &s = LINK_session;
    if (s.type != LINK_TCP || state.load() != 8 || s.failed.load() || attached.load()) return 0;
    {
        std::lock_guard<std::mutex> hold(peerlock);
        if (!s.peerAddress.bytes[0] && !s.peerAddress.bytes[1]) return 0; // a host
    }
    return NETDRV_TcpHeard(&LINK_session.netConn) == 1 ? 1 : 0;
}

int LINK_TurnedAway() {
    const LINK_Session &s = LINK_session;
    if (s.type != LINK_TCP) return 0;
    bool joiner;
    {
        std::lock_guard<std::mutex> hold(peerlock);
        joiner = s.peerAddress.bytes[0] || s.peerAddress.bytes[1];
    }
    return joiner && s.failed.load() && s.netConn.buffer &&
                   NETDRV_TcpHeard(&LINK_session.netConn) == 1
               ? 1
               : 0;
}

// ---------------------------------------------------------------------------------------
// IPX

namespace {

// The description a host publishes: the name (cut to 31 characters, since the gathering
// messages carry 32 bytes of it as text), the caller's value and the value 2.
NETGAMEDESC linkdesc(const char *name, int32_t value) {
    NETGAMEDESC d{};
    if (name) std::strncpy(d.name, name, sizeof d.name - 1);
    d.value32[0] = value;
    d.maxplayers = 2;
    return d;
}

} // namespace

int LINK_HostIpx(const char *name) {
    if (!registeripxservice("IPX")) {
        startsession();
        LINK_session.failed.store(1);
        return 0;
    }
    const NETGAMEDESC desc = linkdesc(name, 0);
    return LINK_HostGame(LINK_IPX, &desc, nullptr);
}

int LINK_BrowseIpx() {
    // A missing service shows as a failed listing of the services.
    registeripxservice("IPX");
    return LINK_StartBrowsing(LINK_IPX, nullptr);
}

// ---------------------------------------------------------------------------------------
// Master server

namespace {

int registermasterserver() {
    return NETDRV_RegisterMasterServer("TCPMS", LINK_registryKey) ? 1 : 0;
}

} // namespace

int LINK_HostMasterServer(const char *name, int32_t gameType, const void *filter) {
    startsession();
    if (!LINK_HasTcpIp()) return -2;
    if (!(registration[LINK_MASTERSERVER] ? registration[LINK_MASTERSERVER]()
                                          : registermasterserver()))
        return -1;
    const NETGAMEDESC desc = linkdesc(name, gameType);
    const int r = LINK_HostGame(LINK_MASTERSERVER, &desc, filter);
    // A listing the lobby refused, said as such: the name is another host's, or this
    // address lists its share of games already.
    if (r == 0 && NETDRV_MsLastResult() == MSPROTO_NAMETAKEN) {
        debugprintf(nullptr, 0,
                    "link: the lobby lists another game named \"%.31s\"; host under "
                    "another name\n",
                    desc.name);
        return LINK_NAMETAKEN;
    }
    if (r == 0 && NETDRV_MsLastResult() == MSPROTO_ADDRESSLISTINGS) {
        debugprintf(nullptr, 0,
                    "link: the lobby lists as many games from this address as it "
                    "lets one address list\n");
        return LINK_ADDRESSLISTINGS;
    }
    return r;
}

int LINK_BrowseMasterServer(const void *filter) {
    if (!registration[LINK_MASTERSERVER])
        LINK_SetKindRegistration(LINK_MASTERSERVER, registermasterserver);
    return LINK_StartBrowsing(LINK_MASTERSERVER, filter);
}

// ---------------------------------------------------------------------------------------
// The gathering kinds: host, browse, list, join

namespace {

// A master-server host that has not listed its game again within LINK_LOBBYRETRYSECONDS
// of losing the listing, said as such: the lobby cannot be reached, or it answers and would
// not list the game.
int lobbygaveup(const NETGAMEDESC *desc) {
    if (!NETDRV_MsLobbyAnswers()) {
        debugprintf(nullptr, 0,
                    "link: the lobby went away and could not be reached again within %d s; "
                    "hosting \"%.31s\" ends\n",
                    int(LINK_LOBBYRETRYSECONDS), desc->name);
        return LINK_LOBBYGONE;
    }
    debugprintf(nullptr, 0,
                "link: the lobby answers but did not list this game \"%.31s\" again within %d "
                "s; hosting ends\n",
                desc->name, int(LINK_LOBBYRETRYSECONDS));
    return LINK_LISTINGCLOSED;
}

// Lists a master-server host's game again, on a new session with the lobby: 1; a refusal
// the lobby gave its reason for (LINK_NAMETAKEN, LINK_ADDRESSLISTINGS); or 0, not now.
int listagain(NETSERVICE *s, const NETGAMEDESC *desc) {
    shutnetgame(s, 0);
    if (opennetgame(s)) return 1;
    if (NETDRV_MsLastResult() == MSPROTO_NAMETAKEN) {
        debugprintf(nullptr, 0, "link: the lobby lists another game named \"%.31s\" meanwhile\n",
                    desc->name);
        return LINK_NAMETAKEN;
    }
    if (NETDRV_MsLastResult() == MSPROTO_ADDRESSLISTINGS) {
        debugprintf(nullptr, 0,
                    "link: the lobby lists as many games from this address as it lets one "
                    "address list, meanwhile\n");
        return LINK_ADDRESSLISTINGS;
    }
    return 0;
}

// Whether the lobby still lists a master-server host's game as far as this machine can
// tell without asking it: its session with the lobby is open (the lobby closed it, or went
// away, when not). Another service of kind 4 (a test's) is taken at its renewals' word.
bool stilllisted(NETSERVICE *s) { return s->ops != &NETDRV_msservice || NETDRV_MsListed(); }

void (*lobbynews)(int) = nullptr;

void tellnews(int what) {
    if (lobbynews) lobbynews(what);
}

// A posted game's wait for a joiner and the connection to it: 1 connected (state 7), or the
// failure (0, or why the listing ended); the caller closes the session. A master-server
// host (relist: its game to be listed again first) keeps its game listed while it waits:
// it renews the listing every LINK_RENEWSECONDS, so that the lobby knows it waits, and the
// player who chose the game may be anyone: when he does not take its connection within
// LINK_SETUPANSWERSECONDS, the game is listed again and the host waits on.
//
// A master-server host ends only when its player stops it (Esc), its own endpoint fails,
// or the lobby fails for good: a lobby that stops listing the game (gone, restarted, or
// closing the listing), or refuses to list it again for a reason it gives (its name or this
// address's allowance of listings taken meanwhile, by others behind the same address), is
// tried again as LINK_LobbyWatch says, and only when it has not listed the game again within
// LINK_LOBBYRETRYSECONDS of the loss does hosting end, with the lobby's last reason. (The
// first listing's refusal ends hosting at once: the player chooses another name.) Meanwhile
// the player is told (LINK_SetLobbyNews), and the wait for a joiner goes on.
int waitandconnect(int32_t kind, NETSERVICE *s, const NETGAMEDESC *desc, bool relist) {
    const bool internet = LINK_session.internet != 0;
    LINK_LobbyWatch lobby{};
    if (relist) LINK_LobbyLost(&lobby);
    bool told = false; // the player was told that the lobby does not list the game
    int refused = 0;   // the reason the lobby gave when it last refused to list it again
    for (;;) {
        setstate(5);
        const uint32_t renewal = uint32_t(LINK_RENEWSECONDS * rate());
        uint32_t renewed = readticks();
        while (state.load(std::memory_order_acquire) != 6) {
            if (escnext()) {
                LINK_cancelled.store(1);
                return 0;
            }
            systemtasks(0);
            if (state.load(std::memory_order_acquire) == 6) break;
            if (!internet) {
                sleepticks(1);
                continue;
            }
            bool lost = false;
            if (!lobby.lost && !stilllisted(s)) {
                lost = true;
            } else if (!lobby.lost && ticksince(renewed) >= renewal) {
                renewed = readticks();
                lost = !updatenetgame(s, desc);
            }
            if (lost) {
                // A selection that came before the lobby went unlists the game: the system
                // tasks hand it over first (they run once a tick).
                for (int t = 0; t < 3 && state.load(std::memory_order_acquire) != 6; t++) {
                    sleepticks(1);
                    systemtasks(0);
                }
                if (state.load(std::memory_order_acquire) == 6) break;
                LINK_LobbyLost(&lobby);
            }
            const int due = LINK_LobbyTry(&lobby);
            if (due < 0) return refused ? refused : lobbygaveup(desc);
            if (due > 0) {
                const int again = listagain(s, desc);
                if (again == 1) {
                    LINK_LobbyListed(&lobby);
                    renewed = readticks();
                    if (told) {
                        debugprintf(nullptr, 0,
                                    "link: the lobby answers again: \"%.31s\" is listed "
                                    "again\n",
                                    desc->name);
                        tellnews(LINK_LOBBYBACK);
                    } else if (!relist) {
                        debugprintf(nullptr, 0,
                                    "link: the lobby lost this game's listing (it restarted, or "
                                    "closed it); \"%.31s\" is listed again\n",
                                    desc->name);
                    }
                    told = relist = false;
                    refused = 0;
                } else {
                    // A refusal for a reason the lobby gives (another game took the name, or
                    // this address's allowance of listings, meanwhile) may pass as those
                    // listings go: it is tried again as a lost listing is.
                    if (again != 0) refused = again;
                    if (!told) {
                        told = true;
                        debugprintf(nullptr, 0,
                                    "link: the lobby cannot be reached or does not list "
                                    "\"%.31s\"; it is tried again for up to %d s, and the game "
                                    "waits on\n",
                                    desc->name, int(LINK_LOBBYRETRYSECONDS));
                        tellnews(LINK_LOBBYLOST);
                    }
                }
            }
            sleepticks(1);
        }
        setstate(7);
        if (kind == LINK_MASTERSERVER)
            LINK_session.deadline =
                int32_t(readticks() + uint32_t(LINK_SETUPANSWERSECONDS * rate()));
        if (opennet()) return 1;
        LINK_session.deadline = 0;
        if (kind != LINK_MASTERSERVER || LINK_cancelled.load()) return 0;
        debugprintf(nullptr, 0,
                    "link: the player who chose this game did not take its connection; it is "
                    "listed again\n");
        freebuffers();
        {
            std::lock_guard<std::mutex> hold(peerlock);
            std::memset(&LINK_session.peerAddress, 0, sizeof(NETADDRESS));
        }
        relist = true;
        LINK_LobbyListed(&lobby);
        LINK_LobbyLost(&lobby);
    }
}

} // namespace

void LINK_LobbyListed(LINK_LobbyWatch *watch) { *watch = LINK_LobbyWatch{}; }

void LINK_LobbyLost(LINK_LobbyWatch *watch) {
    if (watch->lost) return;
    watch->lost = 1;
    watch->tried = 0;
    watch->lostAt = readticks();
}

int LINK_LobbyTry(LINK_LobbyWatch *watch) {
    if (!watch->lost) return 0;
    const uint32_t now = readticks();
    if (now - watch->lostAt >= uint32_t(LINK_LOBBYRETRYSECONDS * rate())) return -1;
    if (watch->tried && now - watch->triedAt < uint32_t(LINK_LOBBYTRYSECONDS * rate())) return 0;
    watch->tried = 1;
    watch->triedAt = now;
    return 1;
}

void LINK_SetLobbyNews(void (*news)(int what)) { lobbynews = news; }

int LINK_HostGame(int32_t kind, const NETGAMEDESC *desc, const void *filter) {
    startsession();
    waitticks(50);
    if (kind == LINK_MASTERSERVER) LINK_session.internet = 1;
    packetlayer_timeout.store(LINK_HOSTSILENCESECONDS * rate());
    initpacketlayer();
    setstate(1);
    LINK_session.connecting = 1;
    LINK_session.type = kind;
    if (!getnetservices(LINK_OnServiceFound, 0, 0, 0) || state.load() != 2) return failclosed();
    NETSERVICE *s = &LINK_session.service;
    if (!initnetservice(s, nullptr, &NETID_APPLICATION, &LINK_session.serviceId, 0, LINK_gameName,
                        LINK_productId) &&
        !initnetservice(s, nullptr, &NETID_APPLICATION, &LINK_session.serviceId, 0, LINK_gameName,
                        LINK_productId))
        return failclosed();
    setstate(3);
    if (filter) setnetfilter(s, filter);
    setstate(4);
    if (!newnetgame(s, desc, LINK_password, LINK_OnPlayerJoined)) return failclosed();
    hosted = *desc;
    PKTCONN &c = LINK_session.netConn;
    c.abortpoll = LINK_PollAbort;
    c.disconnect = LINK_OnDisconnect;
    c.receive = LINK_OnPacket;
    const int r = waitandconnect(kind, s, desc, false);
    if (r != 1) {
        failclosed();
        return r;
    }
    endnetgame(s);
    setstate(8);
    return finish();
}

int LINK_StartBrowsing(int32_t kind, const void *filter) {
    startsession();
    listfrom = 0;
    if (kind == LINK_MASTERSERVER) {
        if (!LINK_HasTcpIp()) return -2;
        if (!registration[kind] || !registration[kind]()) return -1;
    } else if (registration[kind]) {
        registration[kind](); // a missing service shows as a failed listing
    }
    waitticks(50);
    if (kind == LINK_MASTERSERVER) LINK_session.internet = 1;
    packetlayer_timeout.store(LINK_NETSILENCESECONDS * rate());
    initpacketlayer();
    LINK_session.type = kind;
    setstate(1);
    if (!getnetservices(LINK_OnServiceFound, 0, 0, 0) || state.load() != 2) return failclosed();
    if (!initnetservice(&LINK_session.service, nullptr, &NETID_APPLICATION, &LINK_session.serviceId,
                        0, LINK_gameName, LINK_productId))
        return failclosed();
    if (filter) setnetfilter(&LINK_session.service, filter);
    setstate(3);
    return 1;
}

int LINK_RefreshGameList(char (*names)[32], int listTicks) {
    const int32_t s = state.load();
    if ((s != 3 && s != 7) || LINK_session.failed.load() || !names) return -1;
    std::memset(names, 0, LINK_BROWSESIZE * 32);
    for (LINK_Listed &l : LINK_session.listing) l.valid = 0;
    LINK_session.listCount = 0;
    listedbeyond = 0;
    listedbefore = 0;
    if (getnetgames(&LINK_session.service, LINK_OnGameListed, listTicks, LINK_password)) {
        // Rows of games no longer listed are emptied; the others keep their rows.
        for (LINK_Browsed &b : LINK_session.browseList) {
            if (!b.name[0]) continue;
            bool found = false;
            for (const LINK_Listed &l : LINK_session.listing) found = found || browsematches(b, l);
            if (!found) b.name[0] = 0;
        }
        for (const LINK_Listed &l : LINK_session.listing) {
            if (!l.valid) continue;
            bool shown = false;
            for (const LINK_Browsed &b : LINK_session.browseList)
                shown = shown || browsematches(b, l);
            if (shown) continue;
            for (LINK_Browsed &b : LINK_session.browseList) {
                if (b.name[0]) continue;
                browsename(b.name, l.desc.name);
                if (!b.name[0]) b.name[0] = '?'; // a name of nothing printable still shows
                b.address = l.address;
                shown = true;
                break;
            }
            listedbeyond += !shown;
        }
        setstate(7);
    }
    for (int i = 0; i < LINK_BROWSESIZE; i++)
        std::memcpy(names[i], LINK_session.browseList[i].name, 32);
    if (state.load() == 7) return 1;
    LINK_session.failed.store(1);
    return 0;
}

int LINK_ListedBeyond() { return listedbeyond; }

void LINK_ListFrom(int first) { listfrom = first > 0 ? first : 0; }
int LINK_ListedBefore() { return listedbefore; }

int LINK_ListedAddress(int row, NETADDRESS *address) {
    if (row < 0 || row >= LINK_BROWSESIZE || !address || !LINK_session.browseList[row].name[0])
        return 0;
    *address = LINK_session.browseList[row].address;
    return 1;
}

int LINK_JoinListedGame(int row) {
    if (state.load() != 7 || LINK_session.failed.load()) return -1;
    if (row < 0 || row >= LINK_BROWSESIZE) return 0;
    const LINK_Browsed &b = LINK_session.browseList[row];
    bool listed = false;
    for (const LINK_Listed &l : LINK_session.listing) listed = listed || browsematches(b, l);
    if (!listed) return 0;
    if (!setnetgame(&LINK_session.service, &b.address, LINK_password)) {
        LINK_session.failed.store(1);
        return 0;
    }
    setstate(7);
    {
        std::lock_guard<std::mutex> hold(peerlock);
        LINK_session.peerAddress = b.address;
    }
    PKTCONN &c = LINK_session.netConn;
    c.abortpoll = LINK_PollAbort;
    c.disconnect = LINK_OnDisconnect;
    c.timeout = LINK_OnTimeout;
    c.receive = LINK_OnPacket;
    LINK_session.connecting = 1;
    LINK_session.deadline = int32_t(readticks() + uint32_t(30 * rate()));
    if (opennet()) {
        setstate(8);
        endnetgame(&LINK_session.service);
    }
    return finish();
}

// ---------------------------------------------------------------------------------------
// Ending and state

int LINK_Reset() {
    LINK_Close();
    LINK_cancelled.store(0);
    callingAgain.store(0);
    flushkeys();
    return 1;
}

void LINK_Close() {
    if (LINK_Endpoint *e = attached.exchange(nullptr)) {
        LINK_EndClose(e);
        return;
    }
    tellpeer();
    // Calls in progress on other threads (the lockstep on the timer) finish first; later
    // ones answer "down" until the record is clear.
    closing.store(1);
    while (calls.load() > 0) threadsleep(0);
    LINK_Session &s = LINK_session;
    const int32_t st = state.load();
    switch (s.type) {
        case LINK_CABLE:
        case LINK_TCP:
            if (st == 8) closeconnection(s.type == LINK_CABLE ? &s.cableConn : &s.netConn);
            // The cable's port (and its thread) is the link's, whatever stage its opening reached:
            // the cable's own close only drops the line.
            if (s.type == LINK_CABLE && st >= 1 && serialvalid(s.cableConn.serial.port))
                serialclose(s.cableConn.serial.port);
            break;
        case LINK_MODEM:
            if (st == 8)
                closeconnection(&s.modemConn);
            else if (st >= 1)
                LINK_ResetModemPort(s.modemConn.serial.port);
            break;
        case LINK_IPX:
        case LINK_MASTERSERVER:
            if (st >= 5 && st <= 7) endnetgame(&s.service);
            if (st == 8) closeconnection(&s.netConn);
            break;
        default: break;
    }
    if ((s.type == LINK_IPX || s.type == LINK_MASTERSERVER || s.type == LINK_TCP) && st >= 3)
        killnetservice(&s.service);
    if (st >= 1 && s.type != LINK_PEER) {
        // Every connection still listed is closed before its buffer goes.
        restorepacketlayer();
        freebuffers();
    }
    zerofill();
    peer = nullptr;
    closing.store(0);
}

int LINK_IsBroken() {
    if (LINK_Endpoint *e = attached.load()) {
        // The double finds damage itself (and says so); the other end hears of it at once.
        const int failed = LINK_EndFailure(e);
        if (failed == LINK_DAMAGEDTHERE && damage.exchange(failed) != failed) toldofdamage();
        return failed ? 1 : 0;
    }
    tellpeer();
    return LINK_session.failed.load() ? 1 : 0;
}

void LINK_SayDamage(int type, int kind, int bytes) {
    char what[64];
    if (type == LINK_PACKETFRAMES)
        std::snprintf(what, sizeof what, "controller frames, %d bytes", bytes);
    else if (type == LINK_PACKETDATA && kind >= 0)
        std::snprintf(what, sizeof what, "a message of kind %d, %d bytes", kind, bytes);
    else
        std::snprintf(what, sizeof what, "a packet of type %d, %d bytes", type, bytes);
    debugprintf(nullptr, 0,
                "link: a message from the other machine arrived damaged (%s: its check does not "
                "hold); the link is given up\n",
                what);
    damage.store(LINK_DAMAGEDHERE);
}

void LINK_ReportDamage(int type, int kind, int bytes) {
    LINK_SayDamage(type, kind, bytes);
    int32_t healthy = 0;
    if (LINK_session.failed.compare_exchange_strong(healthy, LINK_DAMAGEDHERE)) noticeDue.store(1);
}

int LINK_LastDamage() { return damage.load(); }

int LINK_OpenFailure() { return openfailure.load(); }

const char *LINK_OpenFailureText() {
    switch (openfailure.load()) {
        case LINK_OPENBUSY: return "The number dialled is busy.";
        case LINK_OPENHOSTGONE: return "The host stopped hosting or went away.";
        default: return nullptr;
    }
}

int LINK_SetupGivenUp() { return givenup.load(); }

const char *LINK_GivenUpText() {
    switch (givenup.load()) {
        case LINK_GIVENUPSETUP: return "The host stopped waiting for your set-up.";
        case LINK_GIVENUPSILENT: return "The link to the host went silent; the host gave it up.";
        default: return nullptr;
    }
}

const char *LINK_DamageText() {
    switch (damage.load()) {
        case LINK_DAMAGEDHERE: return "A message from the other computer arrived damaged.";
        case LINK_DAMAGEDTHERE: return "A message to the other computer arrived damaged.";
        default: return nullptr;
    }
}

void LINK_MarkEnding() { ending.store(1); }

void LINK_MarkFailed() {
    if (LINK_Endpoint *e = attached.load()) return LINK_EndMarkFailed(e);
    LINK_session.failed.store(2);
}

int LINK_WasCancelled() { return LINK_cancelled.load(); }
int LINK_IsInternetLink() { return LINK_session.internet; }
void LINK_SetErrorNotice() { LINK_errorNotice.store(1); }
int LINK_GetErrorNotice() { return LINK_errorNotice.load(); }
void LINK_ClearErrorNotice() { LINK_errorNotice.store(0); }
int LINK_IsConnected() { return state.load() == 8 ? 1 : 0; }

int LINK_HasTcpIp() {
    const int s = plat_sockstream();
    if (s < 0) return 0;
    plat_sockclose(s);
    return 1;
}

int LINK_EscPressed() {
    const int code = peekkeycode();
    if (!code || (code & 0xFF) != ESCCODE) return 0;
    getkeycode();
    return 1;
}

uint16_t LINK_Checksum16(const void *data, int n) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    uint8_t sum = 0, x = 0;
    for (int i = 0; i < n; i++) {
        sum = uint8_t(sum + p[i]);
        x ^= p[i];
    }
    return uint16_t(sum << 8 | x);
}

// ---------------------------------------------------------------------------------------
// Callbacks

int LINK_PollAbort(PKTCONN *) {
    if (!LINK_session.connecting) return 0;
    if (LINK_session.deadline && int32_t(readticks() - uint32_t(LINK_session.deadline)) > 0) {
        LINK_session.deadline = 0;
        return 1;
    }
    if (escnext()) {
        LINK_cancelled.store(1);
        return 1;
    }
    LINK_cancelled.store(0);
    return 0;
}

int LINK_OnDisconnect(PKTCONN *, PKTCONN *) {
    // A time-out's 2 stays: it tells why the link went.
    int32_t healthy = 0;
    LINK_session.failed.compare_exchange_strong(healthy, 1);
    if (ending.load())
        debugprintf(nullptr, 0, "link: the other machine closed the link; the game is over\n");
    else
        debugprintf(nullptr, 0, "link: the connection to the other machine was lost\n");
    return 0;
}

int LINK_OnTimeout(PKTCONN *) {
    LINK_session.failed.store(2);
    debugprintf(nullptr, 0, "link: nothing heard from the other machine; giving up\n");
    return 0;
}

namespace {

template <int N> int store(LINK_Ring<N> &ring, const uint8_t *packet, int length) {
    const uint32_t w = ring.writeCount.load(std::memory_order_relaxed);
    const uint32_t r = ring.readCount.load(std::memory_order_acquire);
    if ((w + 1) % N == r % N) return 0; // full: offered again later
    std::memcpy(ring.slot[w % N], packet, size_t(length));
    ring.writeCount.store(w + 1, std::memory_order_release);
    return length;
}

} // namespace

int LINK_OnPacket(PKTCONN *, const void *data, int length) {
    const uint8_t *p = static_cast<const uint8_t *>(data);
    if (LINK_session.failed.load()) return length > 0 ? length : 1;
    // Until this machine is connected too, packets wait in the layer: the other machine
    // may finish its opening first and speak at once.
    if (state.load(std::memory_order_acquire) != 8) return 0;
    // A packet whose length byte or type the line damaged: its check is not even looked at.
    if (!p || length < 2 || p[1] < 2 || p[1] > LINK_PACKETBYTES || p[1] != length) {
        debugprintf(nullptr, 0, "link: bad packet (%d bytes, length byte %d)\n", length,
                    p && length >= 2 ? p[1] : -1);
        LINK_ReportDamage(p && length > 0 ? p[0] : -1, -1, length);
        return length > 0 ? length : 1;
    }
    switch (p[0]) {
        case LINK_PACKETDATA:
            // The host's word that it gave this set-up up is noted as it comes: its close may
            // follow before the set-up screen reads the message.
            if (const int why = givesup(p + 2, length - 2 - LINK_CHECKBYTES)) noticegivenup(why);
            return store(LINK_session.dataRing, p, length);
        case LINK_PACKETFRAMES: return store(LINK_session.inputRing, p, length);
        case LINK_PACKETPING: return length;
        case LINK_PACKETDAMAGED: {
            int32_t healthy = 0;
            if (LINK_session.failed.compare_exchange_strong(healthy, LINK_DAMAGEDTHERE)) {
                damage.store(LINK_DAMAGEDTHERE);
                toldofdamage();
            }
            return length;
        }
        default:
            debugprintf(nullptr, 0, "link: packet of unknown type %d\n", p[0]);
            LINK_ReportDamage(p[0], -1, length);
            return length;
    }
}

int LINK_OnServiceFound(const NETID *id, const char *name, int, int) {
    if (!id || !name) return 1;
    if ((LINK_session.type == LINK_MASTERSERVER && std::strcmp(name, "TCPMS") == 0) ||
        (LINK_session.type == LINK_IPX && std::strcmp(name, "IPX") == 0)) {
        LINK_session.serviceId = *id;
        setstate(2);
    }
    return 1;
}

int LINK_OnGameListed(NETSERVICE *context, const NETGAMEDESC *desc, int players,
                      const NETADDRESS *address) {
    LINK_Session &s = LINK_session;
    if (!desc || !address || players >= 2) return 1;
    if (context && context->hostedgame) return 1;
    for (int i = 0; i < s.listCount; i++)
        if (s.listing[i].valid && netcompareaddress(&s.service, &s.listing[i].address, address))
            return 1;
    if (listedbefore < listfrom) {
        listedbefore++; // an earlier page's
        return 1;
    }
    if (s.listCount >= LINK_LISTSIZE) {
        listedbeyond++; // counted, for the list to say how many it cannot hold
        return 1;
    }
    LINK_Listed &l = s.listing[s.listCount++];
    l.desc = *desc;
    l.desc.name[sizeof l.desc.name - 1] = 0;
    l.address = *address;
    l.valid = 1;
    return 1;
}

int LINK_OnPlayerJoined(NETSERVICE *, const NETPLAYERINFO *player, int, int) {
    const int32_t s = state.load();
    if ((s != 4 && s != 5) || !player) return 0;
    {
        std::lock_guard<std::mutex> hold(peerlock);
        LINK_session.peerAddress = player->address;
    }
    LINK_session.state = 6;
    state.store(6, std::memory_order_release);
    return 1;
}

int LINK_OnDirectPeer(NETSERVICE *context, const NETADDRESS *address) {
    if (context == &LINK_session.service && address) {
        std::lock_guard<std::mutex> hold(peerlock);
        LINK_session.peerAddress = *address;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// The in-process double and peer

void LINK_Attach(LINK_Endpoint *end) {
    if (end && end != attached.load()) givenup.store(0);
    attached.store(end);
}
LINK_Endpoint *LINK_Attached() { return attached.load(); }

void LINK_Connect(const LINK_Peer *p) {
    LINK_Close();
    givenup.store(0);
    if (!p) return;
    peer = p;
    LINK_session.type = LINK_PEER;
    setstate(8);
}

int LINK_Deliver(const void *data, int length) {
    uint8_t packet[LINK_PACKETBYTES];
    if (!LINK_BuildPacket(packet, LINK_PACKETDATA, data, length)) return 0;
    return LINK_OnPacket(nullptr, packet, packet[1]) > 0 ? 1 : 0;
}
