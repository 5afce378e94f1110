#include "tcpnet.h"

#include "debugprint.h"
#include "fatal.h"
#include "mem.h"
#include "mutex.h"
#include "platclock.h"
#include "platmodule.h"
#include "platsock.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

std::atomic<int> started{0};    // services started on the socket interface
std::atomic<int> packetsize{0}; // the answer of the last start
std::atomic<int> registered{0};
std::atomic<TCPSOCKET *> current{nullptr};
MUTEX *tcplock = nullptr; // every receive, send and take of a caller

const char *rasname = "rasapi32.dll";
int rasanswer = -1; // -1 not asked yet

void lock() { lockmutex(tcplock); }
void unlock() { unlockmutex(tcplock); }
void makelock() {
    static std::atomic<int> made{0};
    if (made.exchange(1) == 0) tcplock = allocmutex();
}

int rate() { return timerrate() > 0 ? timerrate() : 100; }

TCPDATA *dataof(PKTCONN *conn) { return static_cast<TCPDATA *>(conn->buffer); }
// The input runs on past the record; the output follows it, to the end of the buffer.
uint8_t *in(TCPDATA *d) { return reinterpret_cast<uint8_t *>(d) + offsetof(TCPDATA, bytes); }
uint8_t *out(TCPDATA *d) { return in(d) + 2 + d->maximum; }
// The length of the message being read, once its two bytes are held; -1 before.
int heldlength(TCPDATA *d) { return d->held >= 2 ? in(d)[0] << 8 | in(d)[1] : -1; }
bool heldwhole(TCPDATA *d) { return d->held >= 2 && d->held >= heldlength(d) + 2; }

void putaddress(NETADDRESS *out, const uint8_t ip[4], uint16_t port, uint16_t family) {
    std::memset(out, 0, sizeof *out);
    out->bytes[0] = uint8_t(family);
    out->bytes[1] = uint8_t(family >> 8);
    out->bytes[2] = uint8_t(port >> 8); // network order
    out->bytes[3] = uint8_t(port);
    std::memcpy(out->bytes + 4, ip, 4);
}
uint16_t familyof(const NETADDRESS &a) { return uint16_t(a.bytes[0] | a.bytes[1] << 8); }
uint16_t portof(const NETADDRESS &a) { return uint16_t(a.bytes[2] << 8 | a.bytes[3]); }

bool onlist(QUEUE *list, PKTCONN *conn) {
    qlock(list);
    bool found = false;
    for (QNODE *n = list->head; n && !found; n = n->next) found = n == &conn->link;
    qunlock(list);
    return found;
}

void logline(const char *fmt, const char *what, int code) {
    debugprintf(nullptr, 0, fmt, what, plat_sockerrorname(code));
}

// What ended a connection: the other machine's close, or an error.
constexpr const char *PEERCLOSED = "the other machine closed it";

// Drops a connection after its peer's close or an error: its socket goes, it leaves the
// active list and its owner hears of it. Called under the lock.
void dropconnection(PKTCONN *conn, const char *why) {
    if (conn->net.socket >= 0) {
        plat_sockclose(conn->net.socket);
        conn->net.socket = -1;
    }
    if (why == PEERCLOSED)
        debugprintf(nullptr, 1, "tcpnet: connection ended: %s\n", why);
    else
        debugprintf(nullptr, 1, "tcpnet: connection dropped: %s\n", why);
    if (pktunlistactive(conn)) {
        conn->activity.store(0);
        conn->disconnect(conn, conn);
        pktlistclosed(conn);
    }
}

// The pending output: false when the connection failed.
bool sendpending(PKTCONN *conn) {
    TCPDATA *d = dataof(conn);
    if (d->pending == 0) return true;
    const int n = plat_socksend(conn->net.socket, out(d) + d->next, d->pending);
    if (n < 0) {
        const int e = plat_sockerror();
        if (e == PLATSOCK_WOULDBLOCK || e == PLATSOCK_NOBUFS) return true;
        d->pending = 0;
        return false;
    }
    d->next += uint32_t(n);
    d->pending = uint16_t(d->pending - n);
    d->lastout = readticks();
    return true;
}

// Every whole message waiting: null, or what ended the connection. The bytes of a message
// are read as they come; the next message's are not read before this one is taken.
const char *receive(PKTCONN *conn) {
    TCPDATA *d = dataof(conn);
    for (int taken = 0; taken < 64;) {
        const int length = heldlength(d);
        if (length > d->maximum) {
            debugprintf(nullptr, 0, "tcpnet: message of %d bytes exceeds %d; dropping the link\n",
                        length, d->maximum);
            return "a message too long";
        }
        if (heldwhole(d)) {
            // A keep-alive is taken at once; a refused packet stays for a later pass.
            if (length > 0 && !conn->receive(conn, in(d) + 2, length)) return nullptr;
            d->held = 0;
            taken++;
            continue;
        }
        const int want = length < 0 ? 2 - d->held : length + 2 - d->held;
        const int n = plat_sockrecv(conn->net.socket, in(d) + d->held, want, 0);
        if (n == 0) return PEERCLOSED;
        if (n < 0) {
            const int err = plat_sockerror();
            if (err == PLATSOCK_WOULDBLOCK) return nullptr;
            // A reset is the other machine's close too, made with our last bytes unread.
            return err == PLATSOCK_CONNRESET ? PEERCLOSED : plat_sockerrorname(err);
        }
        d->held = uint16_t(d->held + n);
        if (heldwhole(d)) {
            d->lastin = readticks();
            d->heard = std::max<uint16_t>(d->heard, heldlength(d) > 0 ? 2 : 1);
        }
    }
    return nullptr;
}

// An empty message after a second without output, so that a live peer is never taken
// for a silent one; and the time-out of a connection that heard nothing.
bool keepalive(PKTCONN *conn) {
    TCPDATA *d = dataof(conn);
    const uint32_t now = readticks();
    int32_t allowance = packetlayer_timeout.load();
    // A caller waiting in its host's line (it has heard nothing but keep-alives) keeps its
    // place through the silence of a host that stood still a few seconds, as the host keeps
    // it through its own.
    if (allowance > 0 && d->heard < 2 && familyof(conn->net.peer) != 0)
        allowance = std::max(allowance, int32_t(TCP_PLACESECONDS * rate()));
    if (allowance > 0 && int32_t(now - d->lastin) > allowance) {
        if (!conn->timeout(conn)) return false;
        d->lastin = now;
    }
    if (d->pending == 0 && int32_t(now - d->lastout) >= rate()) {
        out(d)[0] = out(d)[1] = 0;
        d->next = 0;
        d->pending = 2;
        return sendpending(conn);
    }
    return true;
}

void closepending(TCPSOCKET *e) {
    const int32_t s = e->pendingsocket.exchange(-1);
    if (s >= 0) plat_sockclose(s);
}

constexpr int MAXSOCKETS = 64;
constexpr uint8_t HELLOTAG[4] = {'Q', 'V', 'L', 'K'};

std::string addresstext(const NETADDRESS &a) {
    char ip[32];
    plat_sockformat(a.bytes + 4, ip);
    return std::string(ip) + ":" + std::to_string(portof(a));
}

// The memory of addresses given up (tcpnet.h), under the layer's lock.
void remember(TCPSOCKET *e, const NETADDRESS &address) {
    const uint8_t *ip = address.bytes + 4;
    const uint32_t now = readticks() | 1; // 0 marks a free entry
    lock();
    auto *entry = &e->givenup[0];
    for (auto &g : e->givenup) {
        if (g.tick && std::memcmp(g.ip, ip, 4) == 0) {
            entry = &g;
            break;
        }
        // Else a free entry, or the one given up longest ago.
        if (entry->tick && (!g.tick || int32_t(g.tick - entry->tick) < 0)) entry = &g;
    }
    std::memcpy(entry->ip, ip, 4);
    entry->tick = now;
    unlock();
}

bool givenupbefore(TCPSOCKET *e, const uint8_t ip[4]) {
    const uint32_t memory = uint32_t(TCP_GIVENUPSECONDS) * uint32_t(rate());
    bool found = false;
    lock();
    for (const auto &g : e->givenup)
        found = found ||
                (g.tick && std::memcmp(g.ip, ip, 4) == 0 && (readticks() | 1) - g.tick < memory);
    unlock();
    return found;
}

void closecaller(TCPSOCKET *e, TCPGREETER &g, const char *why, const char *after, bool say = true) {
    if (say)
        debugprintf(nullptr, 0, "tcpnet: caller %s closed: %s%s\n", addresstext(g.address).c_str(),
                    why, after);
    plat_sockclose(g.socket);
    g.socket = -1;
    e->refused.fetch_add(1);
}

// Closes a caller for what it did (no sound hello, junk, silence, a hang-up): its address is
// given up.
void refuse(TCPSOCKET *e, TCPGREETER &g, const char *why) {
    remember(e, g.address);
    closecaller(e, g, why, "; still waiting");
}

// Whether a turn-away of the address is told in a line of its own: the first of the
// address's while the log counts it; the later ones are counted for tellturnaways.
bool firstturnaway(TCPSOCKET *e, const NETADDRESS &address) {
    const uint8_t *ip = address.bytes + 4;
    TCPTURNEDAWAY *vacant = nullptr;
    for (TCPTURNEDAWAY &t : e->turnedlog) {
        if (t.used && std::memcmp(t.ip, ip, 4) == 0) {
            t.more++;
            return false;
        }
        if (!t.used && !vacant) vacant = &t;
    }
    if (vacant) {
        *vacant = TCPTURNEDAWAY{{ip[0], ip[1], ip[2], ip[3]}, readticks(), 0, 1};
        return true;
    }
    TCPTURNEDAWAY &others = e->turnedothers;
    if (!others.used) others = TCPTURNEDAWAY{{}, readticks(), 0, 1};
    others.more++;
    return false;
}

// Tells the turn-aways counted since an address's last line, every TCP_TURNAWAYSECONDS (all
// at once when the endpoint closes); an address with none to tell is forgotten.
void tellturnaways(TCPSOCKET *e, bool closing) {
    const uint32_t span = uint32_t(TCP_TURNAWAYSECONDS) * uint32_t(rate());
    const uint32_t now = readticks();
    auto tell = [&](TCPTURNEDAWAY &t, bool others) {
        if (!t.used || (!closing && now - t.since < span)) return;
        if (t.more == 0) {
            t.used = 0;
            return;
        }
        const int seconds = int((now - t.since + uint32_t(rate()) / 2) / uint32_t(rate()));
        char ip[32];
        if (!others) plat_sockformat(t.ip, ip);
        debugprintf(nullptr, 0, "tcpnet: %d more call%s from %s turned away in the last %d s\n",
                    int(t.more), t.more == 1 ? "" : "s", others ? "other addresses" : ip, seconds);
        t.more = 0;
        t.since = now;
        if (others) t.used = 0;
    };
    for (TCPTURNEDAWAY &t : e->turnedlog) tell(t, false);
    tell(e->turnedothers, true);
}

// Closes a caller the host had no place for, or that waited too long for the host, saying
// so with a keep-alive ahead of the close; its address is not given up.
void turnaway(TCPSOCKET *e, TCPGREETER &g, const char *why) {
    static const uint8_t keep[2] = {0, 0};
    plat_socksend(g.socket, keep, 2);
    e->turnedaway.fetch_add(1);
    closecaller(e, g, why, "; turned away", firstturnaway(e, g.address));
}

// Whether a waiting caller goes ahead of another: the one that called first, of those whose
// addresses were not given up, then of those whose were.
bool ahead(const TCPGREETER &a, const TCPGREETER &b) {
    if (a.givenup != b.givenup) return !a.givenup;
    return int32_t(a.order - b.order) < 0;
}
bool earlier(const TCPGREETER &a, const TCPGREETER &b) { return int32_t(a.order - b.order) < 0; }

bool sameaddress(const TCPGREETER &a, const TCPGREETER &b) {
    return std::memcmp(a.address.bytes + 4, b.address.bytes + 4, 4) == 0;
}

// A call that waited while the host gave its address up (the caller the host took from it
// did not finish, or its player turned it away) waits behind the others as a later call of
// that address would: the host's player never meets the caller he sent away first again.
void markgivenup(TCPSOCKET *e) {
    for (TCPGREETER &g : e->greeters)
        if (g.socket >= 0 && g.heard && !g.givenup && givenupbefore(e, g.address.bytes + 4))
            g.givenup = 1;
}

// A caller just heard out takes a waiting place by the line's rules (tcpnet.h): of its
// address's calls its earliest and its newest wait; with every place held it is turned
// away, or takes the place of the last call of an address given up. False when it was closed.
bool takeplace(TCPSOCKET *e, TCPGREETER &newcomer) {
    int waiting = 0;
    TCPGREETER *first = nullptr, *last = nullptr; // the address's calls that wait
    for (TCPGREETER &g : e->greeters) {
        if (&g == &newcomer || g.socket < 0 || !g.heard) continue;
        waiting++;
        if (!sameaddress(g, newcomer)) continue;
        if (!first || earlier(g, *first)) first = &g;
        if (!last || earlier(*last, g)) last = &g;
    }
    if (first && first != last) {
        // Its third call: the one between the earliest and the newest goes.
        TCPGREETER *between = earlier(newcomer, *first)  ? first
                              : earlier(*last, newcomer) ? last
                                                         : &newcomer;
        if (between == &newcomer) {
            turnaway(e, newcomer, "its address's earlier and newer calls wait");
            return false;
        }
        turnaway(e, *between, "its address called again: the newer call waits, behind the others");
        waiting--;
    }
    if (waiting >= TCP_GREETERS) {
        markgivenup(e);
        TCPGREETER *back = nullptr; // the last in the line of the calls of addresses given up
        for (TCPGREETER &g : e->greeters)
            if (&g != &newcomer && g.socket >= 0 && g.heard && g.givenup && !newcomer.givenup &&
                (!back || ahead(*back, g)))
                back = &g;
        if (!back) {
            turnaway(e, newcomer, "every waiting place was held by callers before it");
            return false;
        }
        turnaway(e, *back,
                 "its address was given up, and a caller's whose was not takes its place");
    }
    e->placed.fetch_add(1);
    return true;
}

// Reads what has come of a caller's hello and the length of its next message, and judges
// the hello once it is whole. A caller heard out is read on while it sends keep-alives.
void hear(TCPSOCKET *e, TCPGREETER &g) {
    constexpr int WHOLE = TCP_HELLOBYTES + 2;
    const int n = plat_sockrecv(g.socket, g.hello + g.got, WHOLE - g.got, 0);
    if (n == 0)
        return refuse(e, g,
                      g.heard ? "it hung up while it waited to be taken"
                              : "it hung up before its first message");
    if (n < 0) {
        const int err = plat_sockerror();
        if (err != PLATSOCK_WOULDBLOCK) refuse(e, g, plat_sockerrorname(err));
        return;
    }
    const bool hellobefore = g.got >= TCP_HELLOBYTES;
    g.got += n;
    if (std::memcmp(g.hello, HELLOTAG, size_t(std::min(g.got, 4))) != 0)
        return refuse(e, g, "it sent bytes that are no hello");
    if (g.got < TCP_HELLOBYTES) return;
    if (!hellobefore) {
        uint8_t want[TCP_HELLOBYTES];
        NETDRV_TcpMakeHello(e->service ? &e->service->applicationid : nullptr, TCP_LINKVERSION,
                            want);
        if (std::memcmp(g.hello + 4, want + 4, 16) != 0)
            return refuse(e, g, "its hello is another program's");
        const unsigned version = unsigned(g.hello[20] << 8 | g.hello[21]);
        if (version != TCP_LINKVERSION)
            return refuse(e, g,
                          ("it speaks link version " + std::to_string(version) + ", this machine " +
                           std::to_string(TCP_LINKVERSION))
                              .c_str());
        if (g.hello[22] || g.hello[23])
            return refuse(e, g, "its hello's reserved bytes are not zero");
    }
    if (g.got < WHOLE) return;
    const int length = g.hello[TCP_HELLOBYTES] << 8 | g.hello[TCP_HELLOBYTES + 1];
    if (length > TCP_MAXMESSAGE) return refuse(e, g, "its first message is too long");
    if (!g.heard) {
        if (!takeplace(e, g)) return;
        // Its first keep-alive goes at once: the caller knows it has a place.
        g.lastout = readticks() - uint32_t(rate());
    }
    g.heard = 1;
    if (length == 0) {
        // A keep-alive: the caller is alive; the next length is read in its place.
        g.deadline = readticks() + uint32_t(TCP_PLACESECONDS * rate());
        g.got = TCP_HELLOBYTES;
    } else {
        // A message waits unread behind its length until an open takes the caller.
        g.deadline = readticks() + uint32_t(TCP_WAITSECONDS * rate());
    }
}

// While an open waits for a caller, the caller heard out that called first is offered to
// the service's event callback and, taken, becomes the pending one: the open cannot take a
// caller the service has not yet judged.
void promote(TCPSOCKET *e) {
    if (e->pendingsocket.load() >= 0 || !e->wanted.load()) return;
    markgivenup(e);
    TCPGREETER *first = nullptr;
    for (TCPGREETER &g : e->greeters)
        if (g.socket >= 0 && g.heard && (!first || ahead(g, *first))) first = &g;
    if (!first) return;
    if (e->service && e->service->eventcallback &&
        !e->service->eventcallback(e->service, &first->address))
        return refuse(e, *first, "the service refused it");
    lock();
    e->pendingaddress = first->address;
    e->pendingheld = first->got - TCP_HELLOBYTES;
    std::memcpy(e->pendinghead, first->hello + TCP_HELLOBYTES, 2);
    e->pendingdeadline.store(int32_t(readticks() + uint32_t(TCP_PLACESECONDS * rate())));
    e->pendingsocket.store(first->socket);
    unlock();
    first->socket = -1;
}

void acceptthread() {
    TCPSOCKET *e = current.load();
    if (!e) return;
    e->running.store(1);
    while (!e->stop.load()) {
        // 1. A caller handed over and not taken in time.
        if (e->pendingsocket.load() >= 0 &&
            int32_t(readticks() - uint32_t(e->pendingdeadline.load())) > 0) {
            debugprintf(nullptr, 0, "tcpnet: caller %s closed: nobody took it within %d seconds\n",
                        addresstext(e->pendingaddress).c_str(), int(TCP_PLACESECONDS));
            lock();
            closepending(e);
            unlock();
        }
        // Callers whose time has run out: no hello, silence after it, or a wait too long.
        int hearing = 0;
        for (TCPGREETER &g : e->greeters) {
            // What came meanwhile is read first: a machine that stood still a while (this
            // one) finds its callers' words waiting, and they are not silent.
            if (g.socket >= 0 && int32_t(readticks() - g.deadline) > 0 &&
                g.got != TCP_HELLOBYTES + 2)
                hear(e, g);
            if (g.socket >= 0 && int32_t(readticks() - g.deadline) > 0) {
                const bool spoke = g.heard && g.got == TCP_HELLOBYTES + 2;
                char why[80];
                std::snprintf(why, sizeof why, "%s %d seconds",
                              g.got < TCP_HELLOBYTES ? "no hello within"
                              : spoke                ? "not taken within"
                              : g.heard              ? "silent while it waited to be taken for"
                                                     : "silent after its hello for",
                              spoke     ? int(TCP_WAITSECONDS)
                              : g.heard ? int(TCP_PLACESECONDS)
                                        : int(TCP_HELLOSECONDS));
                // A caller that spoke and waited on is the host's to answer for, not its own.
                if (spoke)
                    turnaway(e, g, why);
                else
                    refuse(e, g, why);
            }
            hearing += g.socket >= 0 && !g.heard;
        }
        for (TCPGREETER &g : e->greeters) {
            if (g.socket < 0 || !g.heard || readticks() - g.lastout < uint32_t(rate())) continue;
            static const uint8_t keep[2] = {0, 0};
            const int n = plat_socksend(g.socket, keep, 2);
            const int err = n < 0 ? plat_sockerror() : PLATSOCK_OK;
            if (n == 2)
                g.lastout = readticks();
            else if (n >= 0 || (err != PLATSOCK_WOULDBLOCK && err != PLATSOCK_NOBUFS))
                // Half a keep-alive would leave its stream out of step.
                refuse(e, g, n >= 0 ? "its line took half a keep-alive" : plat_sockerrorname(err));
        }
        promote(e);
        tellturnaways(e, false);

        // 2. The sockets to watch.
        PLATSOCKPOLL set[MAXSOCKETS];
        PKTCONN *owner[MAXSOCKETS];
        TCPGREETER *greeter[MAXSOCKETS];
        int count = 0;
        bool awaiting = false; // a refused message is held
        // Callers heard out never take more than their own places (takeplace), so a free
        // place waits for every caller accepted while fewer than TCP_HEARING are heard.
        const bool listening = e->listensocket >= 0 && hearing < TCP_HEARING;
        if (listening) {
            set[count] = {e->listensocket, PLATSOCK_READ, 0};
            greeter[count] = nullptr;
            owner[count++] = nullptr;
        }
        for (TCPGREETER &g : e->greeters) {
            // A caller whose message waits unread is left alone until it is taken.
            if (g.socket < 0 || g.got == TCP_HELLOBYTES + 2) continue;
            set[count] = {g.socket, PLATSOCK_READ, 0};
            greeter[count] = &g;
            owner[count++] = nullptr;
        }
        lock();
        PKTCONN *connecting = e->connecting.load();
        if (connecting && connecting->net.socket >= 0 && e->unanswered.load() == 0) {
            set[count] = {connecting->net.socket, PLATSOCK_WRITE, 0};
            greeter[count] = nullptr;
            owner[count++] = connecting;
        }
        qlock(&pktactivelist);
        for (QNODE *n = pktactivelist.head; n && count < MAXSOCKETS; n = n->next) {
            PKTCONN *conn = reinterpret_cast<PKTCONN *>(n);
            if (conn->kind != PKTKIND_TCP || conn->net.socket < 0 || conn == connecting ||
                conn->layer != &NETDRV_tcplayer || conn->net.service != e->service)
                continue;
            const int events = PLATSOCK_READ | (dataof(conn)->pending ? PLATSOCK_WRITE : 0);
            // A whole message the receiver refused is offered again on every pass.
            if (heldwhole(dataof(conn))) awaiting = true;
            set[count] = {conn->net.socket, events, 0};
            greeter[count] = nullptr;
            owner[count++] = conn;
        }
        qunlock(&pktactivelist);
        unlock();
        if (count == 0) threadsleep(1);

        // 3, 4. Let a holder of the library lock finish, then wait for the sockets.
        if (MUTEX *l = liblock.load()) {
            lockmutex(l);
            unlockmutex(l);
        }
        const int ready = plat_sockpoll(set, count, awaiting ? 5 : 25);
        if (ready < 0) continue;

        // 5. A caller, and what callers say.
        for (int i = 0; i < count; i++) {
            if (owner[i] || !set[i].revents) continue;
            if (greeter[i]) {
                // Not one another caller's place closed meanwhile in this pass.
                if (greeter[i]->socket == set[i].socket) hear(e, *greeter[i]);
                continue;
            }
            if (!(set[i].revents & PLATSOCK_READ)) continue;
            uint8_t ip[4];
            uint16_t port = 0;
            const int s = plat_sockaccept(e->listensocket, ip, &port);
            if (s < 0) {
                // Only a failure of the listener itself ends the thread; a caller that
                // went away before it was taken, or a shortage, is tried again.
                const int err = plat_sockerror();
                if (err == PLATSOCK_NOTSOCK || err == PLATSOCK_INVAL) {
                    logline("tcpnet: accept failed (%s: %s); no further callers\n", "listener",
                            err);
                    e->stop.store(1);
                }
                continue;
            }
            plat_sockoptions(s);
            bool placed = false;
            for (TCPGREETER &g : e->greeters) {
                if (g.socket >= 0) continue;
                g = TCPGREETER{};
                g.socket = s;
                g.order = e->callers++;
                g.deadline = g.lastout = readticks();
                g.deadline += uint32_t(TCP_HELLOSECONDS * rate());
                putaddress(&g.address, ip, port, 0);
                g.givenup = givenupbefore(e, ip) ? 1 : 0;
                placed = true;
                break;
            }
            if (!placed) plat_sockclose(s);
        }
        promote(e);

        lock();
        for (int i = 0; i < count; i++) {
            PKTCONN *conn = owner[i];
            if (!conn) continue;
            // 6. The connect in progress.
            if (conn == connecting) {
                if (e->connecting.load() != conn || conn->net.socket != set[i].socket) continue;
                if (set[i].revents & PLATSOCK_EXCEPT) {
                    conn->activity.store(0);
                    e->connecting.store(nullptr);
                } else if (set[i].revents & PLATSOCK_WRITE) {
                    const int result = plat_sockconnectresult(conn->net.socket);
                    conn->activity.store(result == PLATSOCK_OK ? 1 : 0);
                    e->connecting.store(nullptr);
                }
                continue;
            }
            // 7. A connection still listed with the same socket. The list is asked first:
            // a connection its owner closed during the wait may already be freed or reused.
            if (!onlist(&pktactivelist, conn) || conn->net.socket != set[i].socket) continue;
            bool ok = true;
            const char *why = "";
            // An error on the socket is read out: what came before it is taken, and the read
            // names the error (a reset by the other machine's close among them).
            const bool offer =
                (set[i].revents & (PLATSOCK_READ | PLATSOCK_EXCEPT)) || heldwhole(dataof(conn));
            if (offer) {
                why = receive(conn);
                ok = !why;
            }
            if (ok && (set[i].revents & PLATSOCK_EXCEPT)) ok = false, why = "socket error";
            if (ok && (set[i].revents & PLATSOCK_WRITE) && !sendpending(conn))
                ok = false, why = "send failed";
            if (ok && !keepalive(conn)) ok = false, why = "peer silent too long";
            if (!ok) dropconnection(conn, why);
        }
        unlock();
    }
    tellturnaways(e, true);
    e->running.store(0);
}

} // namespace

const NETTRANSPORT NETDRV_tcptransport = {
    "TCP/IP",
    NETID_TCPIP,
    NETDRV_TcpStartup,
    NETDRV_TcpCleanup,
    NETDRV_TcpListen,
    NETDRV_TcpCloseEndpoint,
    [](NETENDPOINT endpoint) -> uint32_t {
        return endpoint ? static_cast<TCPSOCKET *>(endpoint)->port : 0;
    },
    [](NETENDPOINT, const char *) { return 0; },
    [](NETENDPOINT) { return 0; },
    [](NETENDPOINT, const char *) { return 0; },
    [](NETENDPOINT) { return 0; },
    NETDRV_TcpParseAddress,
    NETDRV_TcpFormatAddress,
    NETDRV_TcpSameAddress,
    [](NETENDPOINT endpoint, NETADDRESS *out, int) -> int {
        TCPSOCKET *e = static_cast<TCPSOCKET *>(endpoint);
        uint8_t ip[4];
        uint16_t port = 0;
        if (!e || !out || e->listensocket < 0 || plat_sockname(e->listensocket, ip, &port) != 0)
            return 0;
        putaddress(out, ip, port, 2);
        return 1;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

namespace {
int notsupported() { return 0; }
} // namespace

const NETSERVICEOPS NETDRV_tcpservice = {
    1,
    [](NETSERVICEFUNC, int, int, uint32_t) { return 1; },
    NETDRV_TcpInitService,
    NETDRV_TcpKillService,
    [](NETSERVICE *, NETLISTFUNC, int, const void *) { return notsupported(); },
    [](NETSERVICE *, const NETADDRESS *, const char *) { return notsupported(); },
    [](NETSERVICE *, const NETADDRESS *, NETGAMEDESC *) { return notsupported(); },
    [](NETSERVICE *, const NETGAMEDESC *, const char *, NETACCEPTFUNC) { return notsupported(); },
    [](NETSERVICE *, const NETGAMEDESC *) { return notsupported(); },
    [](NETSERVICE *, int) { return notsupported(); },
    [](NETSERVICE *) { return notsupported(); },
    [](NETSERVICE *) { return notsupported(); },
    [](NETSERVICE *, const NETADDRESS *, NETPLAYERFUNC) { return notsupported(); },
    [](NETSERVICE *, const NETADDRESS *) { return notsupported(); },
    NETDRV_TcpOpenNetConnection,
    [](NETSERVICE *, const void *) { return notsupported(); },
};

const PKTLAYER NETDRV_tcplayer = {PKTLAYER_TCP, NETDRV_TcpOpenConnection, NETDRV_TcpSendPacket,
                                  nullptr, NETDRV_TcpCloseConnection};

int NETDRV_LoadRas() {
    if (rasanswer >= 0) return rasanswer;
    void *module = plat_loadmodule(rasname);
    rasanswer = module && plat_getsymbol(module, "RasEnumConnectionsA") &&
                        plat_getsymbol(module, "RasGetProjectionInfoA")
                    ? 1
                    : 0;
    if (!rasanswer)
        debugprintf(nullptr, 0, "tcpnet: dial-up library %s missing (%s)\n", rasname,
                    plat_moduleerror());
    return rasanswer;
}

const NETID *NETDRV_RegisterTcp(const char *name) {
    static char displayname[64];
    static NETTRANSPORT named;
    if (!registered.load()) {
        if (plat_socknetwork() && NETDRV_TcpStartup()) {
            const NETTRANSPORT *transport = &NETDRV_tcptransport;
            if (name) {
                named = NETDRV_tcptransport;
                std::snprintf(displayname, sizeof displayname, "%s", name);
                named.name = displayname;
                transport = &named;
            }
            if (registernetservice(&NETDRV_tcpservice, transport)) registered.store(1);
            NETDRV_TcpCleanup();
        }
    }
    return registered.load() && NETDRV_LoadRas() ? &NETDRV_tcptransport.id : nullptr;
}

int NETDRV_TcpStartup() {
    if (started.load() == 0) {
        const int s = plat_sockstream();
        if (s < 0) return 0;
        plat_sockclose(s);
    }
    makelock();
    started.fetch_add(1);
    packetsize.store(TCP_MAXMESSAGE);
    return TCP_MAXMESSAGE;
}

int NETDRV_TcpCleanup() {
    int n = started.load();
    if (n == 0) return 0;
    while (!started.compare_exchange_weak(n, n - 1))
        if (n == 0) return 0;
    return 1;
}

NETENDPOINT NETDRV_TcpListen(int port, NETSERVICE *service) {
    if (port < 0 || port > 65535) {
        debugprintf(nullptr, 0, "tcpnet: port %d is outside 0..65535\n", port);
        return nullptr;
    }
    if (current.load()) {
        debugprintf(nullptr, 0, "tcpnet: an endpoint is listening already\n");
        return nullptr;
    }
    void *block = reservememadr("socket", sizeof(TCPSOCKET), 1);
    if (!block) return nullptr;
    std::memset(block, 0, sizeof(TCPSOCKET));
    TCPSOCKET *e = new (block) TCPSOCKET{};
    e->pendingsocket.store(-1);
    for (TCPGREETER &g : e->greeters) g.socket = -1;
    e->service = service;
    e->listensocket = plat_sockstream();
    const uint8_t any[4] = {0, 0, 0, 0};
    if (e->listensocket >= 0) {
        plat_sockreuse(e->listensocket);
        if (plat_sockbind(e->listensocket, any, uint16_t(port)) != 0) {
            logline("tcpnet: cannot bind %s: %s\n", "the listening socket", plat_sockerror());
            plat_sockclose(e->listensocket);
            e->listensocket = -1;
        } else {
            plat_sockoptions(e->listensocket);
        }
    }
    uint16_t bound = uint16_t(port);
    if (e->listensocket >= 0 && port == 0) plat_sockname(e->listensocket, nullptr, &bound);
    e->port = bound;
    if (e->listensocket < 0 || plat_socklisten(e->listensocket, 5) != 0) {
        NETDRV_TcpCloseEndpoint(e);
        return nullptr;
    }
    current.store(e);
    if (!createthread(acceptthread, 0, 2, &e->thread)) {
        NETDRV_TcpCloseEndpoint(e);
        return nullptr;
    }
    while (!e->running.load() && !e->stop.load()) {
        systemtasks(0);
        threadsleep(1);
    }
    if (!e->running.load()) {
        NETDRV_TcpCloseEndpoint(e);
        return nullptr;
    }
    return e;
}

void NETDRV_TcpCloseEndpoint(NETENDPOINT endpoint) {
    TCPSOCKET *e = static_cast<TCPSOCKET *>(endpoint);
    if (!e) return;
    if (e->thread.attached.load()) {
        e->stop.store(1);
        while (e->running.load()) {
            systemtasks(0);
            threadsleep(1);
        }
        jointhread(&e->thread);
    }
    if (tcplock) lock();
    closepending(e);
    if (tcplock) unlock();
    for (TCPGREETER &g : e->greeters)
        if (g.socket >= 0) plat_sockclose(g.socket);
    if (e->listensocket >= 0) plat_sockclose(e->listensocket);
    TCPSOCKET *expected = e;
    current.compare_exchange_strong(expected, nullptr);
    e->~TCPSOCKET();
    releasememadr(e);
}

int NETDRV_TcpInitService(NETSERVICE *service, const NETID *appid, const NETID *serviceid, int port,
                          const char *gamename, const char *productid) {
    if (!serviceid || std::memcmp(serviceid->bytes, NETID_TCPIP.bytes, 16) != 0) return 0;
    initpacketlayer();
    const int size = NETDRV_TcpStartup();
    if (!size) return 0;
    // Callers' hellos are checked against the id from the moment the endpoint listens.
    if (appid) service->applicationid = *appid;
    NETENDPOINT e = NETDRV_TcpListen(port, service);
    if (!e) {
        NETDRV_TcpCleanup();
        return 0;
    }
    service->endpoint = e;
    service->transport->localaddress(e, &service->ownaddress, sizeof(NETADDRESS));
    service->open = 1;
    service->hostedgame = nullptr;
    std::snprintf(service->name, sizeof service->name, "%s", gamename ? gamename : "");
    std::snprintf(service->productid, sizeof service->productid, "%s", productid ? productid : "");
    return size;
}

int NETDRV_TcpKillService(NETSERVICE *service) {
    if (!service || !service->endpoint) return 1;
    if (service->gamemark) endnetgame(service);
    NETDRV_TcpCloseEndpoint(service->endpoint);
    service->open = 0;
    service->endpoint = nullptr;
    return NETDRV_TcpCleanup();
}

int NETDRV_TcpOpenNetConnection(NETSERVICE *, PKTCONN *conn, int size, int windowexp) {
    if (conn) conn->kind = PKTKIND_TCP;
    return openconnection(conn, &NETDRV_tcplayer, nullptr, size, windowexp);
}

int NETDRV_TcpParseAddress(NETENDPOINT endpoint, const char *text, int port, NETADDRESS *out) {
    if (!text || !*text || text[std::strlen(text) - 1] == '.' || !out) return 0;
    if (port < 0 || port > 65535) return 0;
    uint8_t ip[4];
    if (!plat_sockparse(text, ip) && !plat_socklookup(text, ip)) {
        debugprintf(nullptr, 0, "tcpnet: no address for \"%s\"\n", text);
        return 0;
    }
    const TCPSOCKET *e = static_cast<const TCPSOCKET *>(endpoint);
    const uint16_t p = port ? uint16_t(port) : e ? uint16_t(e->port) : 0;
    putaddress(out, ip, p, 2);
    return 1;
}

int NETDRV_TcpFormatAddress(NETENDPOINT, const NETADDRESS *address, char *text, int *port) {
    if (!address) return 0;
    if (text) plat_sockformat(address->bytes + 4, text);
    if (port) *port = portof(*address);
    return 1;
}

int NETDRV_TcpSameAddress(NETENDPOINT, const NETADDRESS *a, const NETADDRESS *b) {
    return a && b && std::memcmp(a->bytes, b->bytes, 16) == 0 ? 1 : 0;
}

TCPSOCKET *NETDRV_TcpEndpoint() { return current.load(); }

int NETDRV_TcpOpenConnection(PKTCONN *conn, const PKTTRANSPORT *, int size, int) {
    if (size <= 0 || size > TCP_MAXMESSAGE) return 0;
    const int need =
        int(sizeof(TCPDATA)) + 2 + TCP_MAXMESSAGE + std::max(size + 2, int(TCP_HELLOBYTES) + 2);
    if (!conn) return need;
    makelock();
    bool allocated = false;
    if (!conn->buffer) {
        conn->buffer = reservememadr("TCPDATA", need, defaultheapflags.load());
        if (!conn->buffer) return 0;
        allocated = true;
    }
    TCPDATA *d = dataof(conn);
    std::memset(d, 0, sizeof(TCPDATA));
    d->allocated = allocated ? 1 : 0;
    d->maximum = TCP_MAXMESSAGE;
    d->packetsize = uint16_t(size);
    conn->activity.store(0);
    conn->net.socket = -1;
    TCPSOCKET *e =
        conn->net.service ? static_cast<TCPSOCKET *>(conn->net.service->endpoint) : nullptr;
    auto giveup = [&]() {
        if (d->allocated) {
            releasememadr(conn->buffer);
            conn->buffer = nullptr;
        }
        conn->activity.store(0);
        return 0;
    };
    if (!e) return giveup();
    auto abandoned = [&]() { return systemtasks(0) < 0 || conn->abortpoll(conn) != 0; };

    if (familyof(conn->net.peer) == 0) {
        // Wait for a caller: the endpoint hands over the first one heard out.
        e->wanted.store(1);
        while (e->pendingsocket.load() < 0) {
            if (abandoned() || e->stop.load()) {
                e->wanted.store(0);
                return giveup();
            }
            sleepticks(1);
        }
        lock();
        e->wanted.store(0);
        conn->net.socket = e->pendingsocket.exchange(-1);
        conn->net.peer = e->pendingaddress;
        // What came of the length of its next message was read with its hello.
        std::memcpy(in(d), e->pendinghead, size_t(e->pendingheld));
        d->held = uint16_t(e->pendingheld);
        conn->activity.store(1);
        unlock();
    } else {
        e->connecting.store(conn);
        const uint8_t *ip = conn->net.peer.bytes + 4;
        const uint16_t port = portof(conn->net.peer);
        bool done = false;
        while (!done) {
            if (abandoned()) break;
            const int s = plat_sockstream();
            if (s < 0) break;
            plat_sockoptions(s);
            const bool unanswered = e->unanswered.load() > 0;
            const int r = unanswered ? -1 : plat_sockconnect(s, ip, port);
            const int err = unanswered ? PLATSOCK_WOULDBLOCK
                            : r == 0   ? PLATSOCK_OK
                                       : plat_sockerror();
            if (err == PLATSOCK_OK) {
                lock();
                conn->net.socket = s;
                conn->activity.store(1);
                unlock();
                done = true;
                break;
            }
            if (err == PLATSOCK_WOULDBLOCK) {
                lock();
                conn->net.socket = s;
                unlock();
                const uint64_t start = plat_clock()->now();
                bool quit = false;
                while (e->connecting.load() == conn &&
                       plat_clock()->now() - start < 1000 * PLAT_MS) {
                    if (abandoned()) {
                        quit = true;
                        break;
                    }
                    sleepticks(1);
                }
                if (unanswered) e->unanswered.fetch_sub(1);
                if (!quit && conn->activity.load() == 1) {
                    done = true;
                    break;
                }
                lock();
                conn->net.socket = -1;
                unlock();
                plat_sockclose(s);
                if (quit) break;
                if (e->connecting.load() != conn) break; // the connect failed
                debugprintf(nullptr, 1, "tcpnet: no answer to a connect; trying again\n");
                continue;
            }
            plat_sockclose(s);
            const bool final = err == PLATSOCK_FAULT || err == PLATSOCK_INVAL ||
                               err == PLATSOCK_AFNOSUPPORT || err == PLATSOCK_ADDRINUSE ||
                               err == PLATSOCK_ADDRNOTAVAIL || err == PLATSOCK_NETDOWN ||
                               err == PLATSOCK_NETUNREACH || err == PLATSOCK_ISCONN ||
                               err == PLATSOCK_CONNREFUSED || err == PLATSOCK_HOSTDOWN ||
                               err == PLATSOCK_HOSTUNREACH;
            if (final) {
                logline("tcpnet: connect failed (%s: %s)\n", "peer", err);
                break;
            }
        }
        e->connecting.store(nullptr);
        if (!done) {
            lock();
            if (conn->net.socket >= 0) plat_sockclose(conn->net.socket);
            conn->net.socket = -1;
            unlock();
            return giveup();
        }
    }
    if (conn->activity.load() != 1) return giveup();
    const uint32_t now = readticks();
    d->lastin = d->lastout = now;
    if (familyof(conn->net.peer) != 0) {
        // The caller's hello goes ahead of every message, and a keep-alive right behind it,
        // by which the endpoint knows its caller speaks; what the socket does not take at
        // once the I/O thread sends, and a send waits for it.
        lock();
        NETDRV_TcpMakeHello(conn->net.service ? &conn->net.service->applicationid : nullptr,
                            TCP_LINKVERSION, out(d));
        out(d)[TCP_HELLOBYTES] = out(d)[TCP_HELLOBYTES + 1] = 0;
        d->next = 0;
        d->pending = TCP_HELLOBYTES + 2;
        const bool sent = sendpending(conn);
        unlock();
        if (!sent) {
            lock();
            plat_sockclose(conn->net.socket);
            conn->net.socket = -1;
            unlock();
            return giveup();
        }
    }
    pktlistactive(conn);
    return 1;
}

int NETDRV_TcpSendPacket(PKTCONN *conn, const void *data, int length) {
    if (!conn || !conn->buffer || length <= 0) return 0;
    TCPDATA *d = dataof(conn);
    if (length > d->packetsize) return 0;
    lock();
    if (d->pending > 0 || conn->net.socket < 0) {
        unlock();
        return 0;
    }
    out(d)[0] = uint8_t(length >> 8);
    out(d)[1] = uint8_t(length);
    std::memcpy(out(d) + 2, data, size_t(length));
    d->next = 0;
    d->pending = uint16_t(length + 2);
    const int n = plat_socksend(conn->net.socket, out(d), d->pending);
    int result = 1;
    if (n > 0) {
        d->next = uint32_t(n);
        d->pending = uint16_t(d->pending - n);
        d->lastout = readticks();
    } else {
        const int e = plat_sockerror();
        if (e == PLATSOCK_WOULDBLOCK || e == PLATSOCK_NOBUFS) {
            d->pending = 0;
            result = 0;
        }
        // Another error keeps the output pending: the I/O thread finds the error.
    }
    unlock();
    return result;
}

int NETDRV_TcpCloseConnection(PKTCONN *conn) {
    if (!conn) return 0;
    if (tcplock) lock();
    if (pktunlistactive(conn)) {
        if (conn->net.socket >= 0) {
            plat_sockshutdown(conn->net.socket);
            threadsleep(1);
            plat_sockclose(conn->net.socket);
        }
        conn->net.socket = -1;
        conn->activity.store(0);
        pktlistclosed(conn);
    }
    const int wasclosed = pktunlistclosed(conn);
    if (tcplock) unlock();
    if (!wasclosed) return 0;
    if (conn->buffer && dataof(conn)->allocated) {
        releasememadr(conn->buffer);
        conn->buffer = nullptr;
    }
    return 1;
}

void NETDRV_TcpSetRasName(const char *name) {
    rasname = name ? name : "rasapi32.dll";
    rasanswer = -1;
}

void NETDRV_TcpForgetRegistration() { registered.store(0); }

int NETDRV_TcpReceive(PKTCONN *conn) { return receive(conn) ? 0 : 1; }

void NETDRV_TcpReadArrived(PKTCONN *conn) {
    if (!conn || !conn->buffer || conn->layer != &NETDRV_tcplayer || !tcplock) return;
    lock();
    // A failure is left to the I/O thread, which finds it on its next pass and drops the
    // connection as it drops any.
    if (conn->net.socket >= 0 && conn->activity.load()) receive(conn);
    unlock();
}

int NETDRV_TcpHeard(PKTCONN *conn) {
    if (!conn || !conn->buffer || conn->layer != &NETDRV_tcplayer) return 0;
    if (tcplock) lock();
    const int heard = dataof(conn)->heard;
    if (tcplock) unlock();
    return heard;
}

void NETDRV_TcpGiveUp(NETENDPOINT endpoint, const NETADDRESS *address) {
    static const uint8_t none[4] = {0, 0, 0, 0};
    if (endpoint && address && std::memcmp(address->bytes + 4, none, 4) != 0)
        remember(static_cast<TCPSOCKET *>(endpoint), *address);
}

void NETDRV_TcpMakeHello(const NETID *appid, uint16_t version, uint8_t out[TCP_HELLOBYTES]) {
    std::memcpy(out, HELLOTAG, 4);
    if (appid)
        std::memcpy(out + 4, appid->bytes, 16);
    else
        std::memset(out + 4, 0, 16);
    out[20] = uint8_t(version >> 8);
    out[21] = uint8_t(version);
    out[22] = out[23] = 0;
}
