// The IPX transport over UDP: endpoints, tagged datagrams, the receive records and the
// registration of the gathering service.
#include "ipx.h"

#include "capture.h"
#include "debugprint.h"
#include "mem.h"
#include "memfill.h"
#include "netgathr.h"
#include "platsock.h"
#include "thread.h"
#include "timer.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Counts startups not yet undone by ipxcleanup; only a startup that finds it at 0 tests for a
// working socket.
std::atomic<int> started{0};
std::atomic<int> registered{0};

void record(const char *label, uint32_t value, const void *data = nullptr, int length = 0) {
    if (netcapturelevel.load() >= 4) capturepacket(label, &value, data, length, 0, 0);
}

// Socket calls are made under the library lock.
struct LibLock {
    // Kept from construction, so the destructor unlocks the very mutex that was locked.
    MUTEX *m;
    LibLock() : m(liblock.load()) { lockmutex(m); }
    ~LibLock() { unlockmutex(m); }
    LibLock(const LibLock &) = delete;
    LibLock &operator=(const LibLock &) = delete;
};

// Reads the tag most significant byte first, as WINIPXSend writes it: bytes 01 02 03 04 give
// 0x01020304.
uint32_t get32(const uint8_t *p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Tests the six node bytes, 4 to 9. An address built by ipxmakeaddress has zeros in bytes 8 and 9,
// so it never counts as broadcast.
bool isbroadcast(const NETADDRESS *a) {
    for (int i = 4; i < 10; i++)
        if (a->bytes[i] != 0xFF) return false;
    return true;
}

// KEPT filled the record, DROPPED used up a datagram that is not for the caller, and NONE means
// the socket gave nothing.
enum class Read { KEPT, DROPPED, NONE };

// Reads one datagram into the record.
Read readone(IPXSOCKET *e, IPXPACKET *r) {
    // Sized so that the payload after the four tag bytes is never longer than IPX_RECORDDATA.
    uint8_t buffer[4 + IPX_RECORDDATA];
    uint8_t ip[4];
    uint16_t port = 0;
    int n;
    bool finding;
    {
        // The name looked for changes on the caller's thread, under the same lock.
        LibLock hold;
        n = plat_sockrecvfrom(e->handle, buffer, int(sizeof buffer), ip, &port);
        finding = e->filter[0] != 0;
    }
    if (n < 0) return Read::NONE;
    NETADDRESS sender;
    ipxmakeaddress(&sender, ip, port);
    // Advertisements must be tried before the tag test: one starting 00 02 08 BE would otherwise
    // be kept as a message with tag 0x000208BE. The lock is already released here, and
    // ipxsapresponse takes it itself.
    if (finding && ipxsapresponse(e, &sender, buffer, n)) return Read::DROPPED;
    const uint32_t tag = n >= 4 ? get32(buffer) : 0;
    // Tag 0 cannot be delivered, because WINIPXRecv uses it to report that nothing was found.
    if (n < 4 || tag == 0) return Read::DROPPED;
    r->time = taskclock.load();
    r->flushed = 0;
    // The stored length still includes the four tag bytes; WINIPXRecv takes them off.
    r->length = n;
    r->sender = sender;
    r->tag = tag;
    std::memcpy(r->data, buffer + 4, size_t(n - 4));
    record("recvfrom", tag);
    return Read::KEPT;
}

// Moves waiting datagrams from the socket into free records, while records are free. A
// dropped datagram does not end the draining, so a burst of garbage cannot hold the good
// datagrams behind it back for a tick each.
void drain(IPXSOCKET *e) {
    while (QNODE *n = qpop(&e->freelist)) {
        // The cast from node to record holds only while link is the first member of IPXPACKET.
        IPXPACKET *r = reinterpret_cast<IPXPACKET *>(n);
        Read got;
        do got = readone(e, r);
        while (got == Read::DROPPED);
        if (got == Read::NONE) {
            // The record was taken before the read, so an unused one must go back or the free list
            // would shrink with each empty read.
            qpush(&e->freelist, n);
            return;
        }
        qbottom(&e->received, n);
    }
}

// A flushed record is stale at once; otherwise one exactly IPX_STALETICKS old is still good.
bool stale(const IPXPACKET *r) {
    return r->flushed || int32_t(taskclock.load() - r->time) > IPX_STALETICKS;
}

} // namespace

// The address goes into bytes 4 to 7 and the port into 10 and 11, high byte first: port 0x1234 is
// stored as 12 34. The other bytes stay zero.
void ipxmakeaddress(NETADDRESS *out, const uint8_t ip[4], uint16_t port) {
    std::memset(out, 0, sizeof *out);
    std::memcpy(out->bytes + 4, ip, 4);
    out->bytes[10] = uint8_t(port >> 8);
    out->bytes[11] = uint8_t(port);
}

// Either output may be null. An all-FF node is replaced by the broadcast address of the local
// interface, while the port is taken as it stands.
void ipxsplitaddress(const NETADDRESS *in, uint8_t ip[4], uint16_t *port) {
    if (ip) {
        if (isbroadcast(in)) {
            uint8_t own[4];
            plat_sockinterface(own, ip);
        } else {
            std::memcpy(ip, in->bytes + 4, 4);
        }
    }
    if (port) *port = uint16_t(in->bytes[10] << 8 | in->bytes[11]);
}

// Returns 0, without counting the startup, if no datagram socket can be made.
int ipxstartup() {
    if (started.load() == 0) {
        const int s = plat_sockdatagram();
        if (s < 0) return 0;
        plat_sockclose(s);
    }
    initthreads();
    started.fetch_add(1);
    return IPX_STARTSIZE;
}

int ipxcleanup() {
    int n = started.load();
    // The exchange reloads n when another thread changed the count, so the count never drops below
    // zero. The result is 1 only if a startup was really undone.
    while (n > 0 && !started.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0 ? 1 : 0;
}

// Socket number 0 lets the system choose a port, which is then read back from the bound socket.
// Returns null on failure, with everything acquired so far released.
IPXSOCKET *ipxopensocket(int socketnumber) {
    if (socketnumber < 0 || socketnumber > 65535) return nullptr;
    void *block = reservememadr("socket", int(sizeof(IPXSOCKET)), 1);
    if (!block) return nullptr;
    std::memset(block, 0, sizeof(IPXSOCKET));
    IPXSOCKET *e = new (block) IPXSOCKET{};
    qinit(&e->freelist, nullptr, 0);
    qinit(&e->received, nullptr, 0);
    for (IPXPACKET &r : e->records) qpush(&e->freelist, &r.link);
    const uint8_t any[4] = {0, 0, 0, 0};
    uint8_t own[4], broadcast[4];
    plat_sockinterface(own, broadcast);
    uint16_t bound = 0;
    e->handle = plat_sockdatagram();
    // The chain stops at the first step that fails, so the error read below belongs to that step.
    const bool ok = e->handle >= 0 && plat_sockbroadcast(e->handle) == 0 &&
                    plat_sockoptions(e->handle) == 0 &&
                    plat_sockbind(e->handle, any, uint16_t(socketnumber)) == 0 &&
                    plat_sockname(e->handle, nullptr, &bound) == 0;
    if (!ok) {
        // Fetched before the close, which could replace it.
        const int err = plat_sockerror();
        if (e->handle >= 0 && plat_sockclose(e->handle) != 0) record("aborterr", 0);
        debugprintf(nullptr, 1, "ipx: cannot open socket %d: %s\n", socketnumber,
                    plat_sockerrorname(err));
        record("openfailed", uint32_t(socketnumber));
        qfree(&e->freelist);
        qfree(&e->received);
        e->~IPXSOCKET();
        releasememadr(e);
        return nullptr;
    }
    // Peers answer to this address, so it names the interface, never 0.0.0.0.
    ipxmakeaddress(&e->local, own, bound);
    // Kept with its bytes swapped, so that on a little-endian machine they lie in memory high byte
    // first: 0x1234 becomes 0x3412, stored as 12 34, and ipxlocalport reads 0x1234 again.
    e->socketnumber = uint16_t(bound >> 8 | bound << 8);
    record("ipxopensocket", bound);
    return e;
}

// Frees the endpoint together with its records, so no other thread may still be using it. Null is
// accepted and counts as closed.
int ipxclosesocket(IPXSOCKET *e) {
    if (!e) return 1;
    record("ipxclosesocket", ipxlocalport(e));
    {
        LibLock hold;
        if (plat_sockclose(e->handle) != 0) record("closeerr", 0);
    }
    qfree(&e->freelist);
    qfree(&e->received);
    e->~IPXSOCKET();
    releasememadr(e);
    return 1;
}

uint32_t ipxlocalport(IPXSOCKET *e) {
    if (!e) return 0;
    const uint8_t *p = reinterpret_cast<const uint8_t *>(&e->socketnumber);
    return uint32_t(p[0]) << 8 | p[1];
}

int ipxfindservers(IPXSOCKET *e, const char *name) {
    if (!e) return 0;
    {
        // The pulse thread reads the name as datagrams arrive.
        LibLock hold;
        // Clearing first leaves no tail of a longer earlier name. A null name leaves the filter
        // empty, which makes readone stop looking for advertisements.
        std::memset(e->filter, 0, sizeof e->filter);
        if (name) std::memcpy(e->filter, name, strnlen(name, sizeof e->filter));
    }
    return ipxsapquery(e->handle);
}

int ipxstopfinding(IPXSOCKET *e) {
    if (!e) return 1;
    LibLock hold;
    std::memset(e->filter, 0, sizeof e->filter);
    return 1;
}

// Compares node and port, bytes 4 to 11, and ignores the first four. A null on either side gives
// 0.
int ipxsameaddress(const NETADDRESS *a, const NETADDRESS *b) {
    return a && b && std::memcmp(a->bytes + 4, b->bytes + 4, 8) == 0 ? 1 : 0;
}

int ipxlocaladdress(IPXSOCKET *e, NETADDRESS *out) {
    if (!e || !out) return 0;
    *out = e->local;
    return 1;
}

// Looks at the queued records first and then polls the socket without waiting. A 1 is only a hint:
// the record may be stale, or the datagram one that readone drops, so WINIPXRecv can still come
// back with nothing.
int ipxready(IPXSOCKET *e) {
    if (!e) return 0;
    if (qlength(&e->received) > 0) return 1;
    PLATSOCKPOLL p = {e->handle, PLATSOCK_READ, 0};
    int n;
    {
        LibLock hold;
        n = plat_sockpoll(&p, 1, 0);
    }
    if (n < 0 || (p.revents & PLATSOCK_EXCEPT)) {
        record("ipxfailready", uint32_t(plat_sockerror()));
        return 0;
    }
    return (p.revents & PLATSOCK_READ) ? 1 : 0;
}

// Sends the tag and up to IPX_MAXDATA bytes; longer data is cut and still reported as sent. Null
// data sends the tag alone, and a null address broadcasts to the endpoint's own port number.
int WINIPXSend(IPXSOCKET *e, const NETADDRESS *address, uint32_t tag, const void *data,
               int length) {
    if (!e) return 0;
    if (length < 0 || !data) length = 0;
    if (length > IPX_MAXDATA) length = IPX_MAXDATA;
    uint8_t datagram[4 + IPX_MAXDATA];
    datagram[0] = uint8_t(tag >> 24);
    datagram[1] = uint8_t(tag >> 16);
    datagram[2] = uint8_t(tag >> 8);
    datagram[3] = uint8_t(tag);
    if (length) std::memcpy(datagram + 4, data, size_t(length));
    uint8_t ip[4];
    uint16_t port;
    if (address) {
        ipxsplitaddress(address, ip, &port);
    } else {
        uint8_t own[4];
        plat_sockinterface(own, ip);
        port = uint16_t(ipxlocalport(e));
    }
    int n;
    {
        LibLock hold;
        n = plat_socksendto(e->handle, datagram, length + 4, ip, port);
    }
    // The count includes the tag, so a partly sent datagram is a failure too.
    if (n != length + 4) {
        record("ipxfailsend", uint32_t(plat_sockerror()));
        return 0;
    }
    record("WINIPXSend", tag, data, length);
    return 1;
}

int WINIPXRecv(IPXSOCKET *e, NETADDRESS *address, uint32_t *tag, void *buffer, int maximum) {
    if (!e || !tag) return 0;
    // Fetches what the socket holds, so the search below sees the newest datagrams as well.
    drain(e);
    IPXPACKET *found = nullptr;
    qlock(&e->received);
    for (QNODE *n = e->received.head; n && !found;) {
        IPXPACKET *r = reinterpret_cast<IPXPACKET *>(n);
        // Step on before the record is unlinked, because moving it to the free list changes its
        // links.
        n = n->next;
        if (stale(r)) {
            // Stale records are recycled only during this walk, which is also where records marked
            // by WINIPXFlush become free.
            qremove(&e->received, &r->link);
            qpush(&e->freelist, &r->link);
            record("Turf Buffer", r->tag);
            continue;
        }
        if (r->tag != *tag || (address && ipxsameaddress(&r->sender, address))) {
            qremove(&e->received, &r->link);
            found = r;
        }
    }
    qunlock(&e->received);
    if (!found) {
        *tag = 0;
        return 0;
    }
    // With a stored length of 20 the data is 16 bytes; a maximum of 10 copies 10, and the rest is
    // lost.
    int length = found->length - 4;
    if (length > maximum) length = maximum;
    if (length < 0) length = 0;
    if (address) *address = found->sender;
    *tag = found->tag;
    if (length && buffer) std::memcpy(buffer, found->data, size_t(length));
    record("WINIPXRecv", found->tag, found->data, length);
    // Only after the copy, since a free record may be refilled by the next drain.
    qpush(&e->freelist, &found->link);
    return length;
}

// Discards what has arrived with this tag, from one sender or, with a null address, from anyone.
// It drains first, so datagrams still in the socket are covered as far as free records allow.
// Records are only marked here, which spares unlinking them during the walk.
int WINIPXFlush(IPXSOCKET *e, const NETADDRESS *address, uint32_t tag) {
    if (!e) return 1;
    drain(e);
    qlock(&e->received);
    for (QNODE *n = e->received.head; n; n = n->next) {
        IPXPACKET *r = reinterpret_cast<IPXPACKET *>(n);
        if (r->tag == tag && (!address || ipxsameaddress(&r->sender, address))) r->flushed = 1;
    }
    qunlock(&e->received);
    return 1;
}

namespace {

// The cast is unchecked: an endpoint must come from this transport's own open function.
IPXSOCKET *ep(NETENDPOINT e) { return static_cast<IPXSOCKET *>(e); }

} // namespace

// The entries are matched by position, so they must follow the member order of NETTRANSPORT;
// nullptr marks an operation this transport does not supply.
const NETTRANSPORT ipxtransport = {
    "DOS IPX compatible",
    NETID_IPX,
    ipxstartup,
    ipxcleanup,
    [](int port, NETSERVICE *) -> NETENDPOINT { return ipxopensocket(port); },
    [](NETENDPOINT e) { ipxclosesocket(ep(e)); },
    [](NETENDPOINT e) { return ipxlocalport(ep(e)); },
    [](NETENDPOINT e, const char *name) {
        // Tested here because the address of a member is taken before ipxsapstart could check
        // anything.
        return e ? ipxsapstart(ep(e), &ep(e)->local, name) : 0;
    },
    [](NETENDPOINT) { return ipxsapstop(); },
    [](NETENDPOINT e, const char *name) { return ipxfindservers(ep(e), name); },
    [](NETENDPOINT e) { return ipxstopfinding(ep(e)); },
    nullptr,
    nullptr,
    [](NETENDPOINT, const NETADDRESS *a, const NETADDRESS *b) { return ipxsameaddress(a, b); },
    [](NETENDPOINT e, NETADDRESS *out, int) { return ipxlocaladdress(ep(e), out); },
    nullptr,
    [](NETENDPOINT) { return 1; },
    [](NETENDPOINT e) { return ipxready(ep(e)); },
    [](NETENDPOINT e, const NETADDRESS *a, uint32_t tag, const void *data, int length) {
        return WINIPXSend(ep(e), a, tag, data, length);
    },
    [](NETENDPOINT e, NETADDRESS *a, uint32_t *tag, void *buffer, int maximum) {
        return WINIPXRecv(ep(e), a, tag, buffer, maximum);
    },
    [](NETENDPOINT e, const NETADDRESS *a, uint32_t tag) { return WINIPXFlush(ep(e), a, tag); },
};

// Registers the service only after a trial socket has opened. A failed attempt leaves the flag
// clear, so a later call tries again; after success, a different name has no effect until
// ipxforgetregistration is called. The result is null or the id of ipxtransport, which the named
// copy shares.
const NETID *registeripxservice(const char *name) {
    static char displayname[64];
    // Static, so the pointer given to registernetservice stays valid after the return. A name is
    // cut to 63 characters.
    static NETTRANSPORT named;
    static const NETTRANSPORT *chosen = &ipxtransport;
    if (!registered.load()) {
        if (ipxstartup()) {
            if (IPXSOCKET *test = ipxopensocket(0)) {
                ipxclosesocket(test);
                if (name) {
                    named = ipxtransport;
                    std::snprintf(displayname, sizeof displayname, "%s", name);
                    named.name = displayname;
                    chosen = &named;
                }
                if (registernetservice(&gatherservice, chosen)) registered.store(1);
            }
            // Undoes the trial startup whether or not the registration succeeded.
            ipxcleanup();
        }
    }
    return registered.load() ? &ipxtransport.id : nullptr;
}

// Clears only the flag, so the next registeripxservice call probes and registers again.
void ipxforgetregistration() { registered.store(0); }
