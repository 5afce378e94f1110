// IPX service advertising: a host makes its game findable under server type 0x08BE with the
// game's id text as server name. Its listener thread answers general service queries and
// broadcasts the advertisement once a minute; a client's query brings the advertisements
// back to its game socket, where the matching ones are answered with "srv".
//
// The listener waits in poll on the advertising socket and a wake pipe until its next
// advertisement is due, so a stop ends the wait at once (closing a socket does not wake a
// poll on this system), and the wake is all that ends it.
#include "ipx.h"

#include "capture.h"
#include "debugprint.h"
#include "platsock.h"
#include "thread.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint16_t SERVERTYPE = 0x08BE;
constexpr int ADVERTSIZE = 66;
constexpr int ENTRYSIZE = 64;
constexpr int PERIODMS = 60000;

std::atomic<int> running{0};
std::atomic<int> done{1};
std::atomic<int> broadcasts{0};
int advertsocket = -1;
int wake[2] = {-1, -1};
THREAD thread;
uint8_t advert[ADVERTSIZE];
std::atomic<uint16_t> sapportset{0};

struct LibLock {
    MUTEX *m;
    LibLock() : m(liblock.load()) { lockmutex(m); }
    ~LibLock() { unlockmutex(m); }
    LibLock(const LibLock &) = delete;
    LibLock &operator=(const LibLock &) = delete;
};

void put16(uint8_t *p, uint16_t v) {
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
uint16_t get16(const uint8_t *p) { return uint16_t(p[0] << 8 | p[1]); }

// The listener keeps the system's time: its waits are waits on a socket.
int64_t nowms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void broadcastadvert() {
    uint8_t own[4], broadcast[4];
    plat_sockinterface(own, broadcast);
    LibLock hold;
    if (plat_socksendto(advertsocket, advert, ADVERTSIZE, broadcast, ipxsapport()) ==
        ADVERTSIZE)
        broadcasts.fetch_add(1);
}

void sapthread() {
    int64_t due = nowms() + 4;
    bool advertised = false;
    running.store(1);
    while (running.load()) {
        PLATSOCKPOLL set[2] = {{advertsocket, PLATSOCK_READ, 0}, {wake[0], PLATSOCK_READ, 0}};
        int64_t wait = due - nowms();
        if (wait < 0) wait = 0;
        const int n = plat_sockpoll(set, 2, int(wait));
        if (n < 0 || (set[0].revents & PLATSOCK_EXCEPT) || (set[1].revents & PLATSOCK_READ)) {
            running.store(0);
            break;
        }
        if (set[0].revents & PLATSOCK_READ) {
            uint8_t query[512];
            uint8_t ip[4];
            uint16_t port = 0;
            int got;
            {
                LibLock hold;
                got = plat_sockrecvfrom(advertsocket, query, int(sizeof query), ip, &port);
            }
            // A general service query for our type or for every type.
            if (got == 4 && get16(query) == 1 &&
                (get16(query + 2) == SERVERTYPE || get16(query + 2) == 0xFFFF)) {
                LibLock hold;
                plat_socksendto(advertsocket, advert, ADVERTSIZE, ip, port);
            }
        }
        if (running.load() && nowms() >= due) {
            broadcastadvert();
            advertised = true;
            due = nowms() + PERIODMS;
        }
    }
    // The server is going down: the last advertisement says so with 16 hops.
    if (advertised) {
        put16(advert + 64, 16);
        broadcastadvert();
    }
    done.store(1);
}

int opensapsocket() {
    const uint8_t any[4] = {0, 0, 0, 0};
    const int s = plat_sockdatagram();
    if (s < 0) return -1;
    if (plat_sockbroadcast(s) != 0 || plat_sockoptions(s) != 0 ||
        plat_sockbind(s, any, ipxsapport()) != 0) {
        debugprintf(nullptr, 1, "ipx: cannot open the advertising socket: %s\n",
                    plat_sockerrorname(plat_sockerror()));
        plat_sockclose(s);
        return -1;
    }
    return s;
}

} // namespace

uint16_t ipxsapport() {
    if (const uint16_t p = sapportset.load()) return p;
    if (const char *text = std::getenv("QV_IPXSAPPORT")) {
        const long p = std::strtol(text, nullptr, 10);
        if (p > 0 && p < 65536) return uint16_t(p);
    }
    return IPX_SAPSOCKET;
}

void ipxsetsapport(uint16_t port) { sapportset.store(port); }

int ipxsapstart(IPXSOCKET *, const NETADDRESS *local, const char *name) {
    if (running.load() || !done.load()) return 1;
    if (!local) return 0;
    advertsocket = opensapsocket();
    if (advertsocket < 0) return 0;
    if (plat_sockwakepair(wake) != 0) {
        plat_sockclose(advertsocket);
        advertsocket = -1;
        return 0;
    }
    std::memset(advert, 0, sizeof advert);
    put16(advert, 2);
    put16(advert + 2, SERVERTYPE);
    if (name) std::strncpy(reinterpret_cast<char *>(advert + 4), name, 48);
    std::memcpy(advert + 52, local->bytes, 12);
    put16(advert + 64, 1);
    broadcasts.store(0);
    done.store(0);
    if (!createthread(sapthread, 0, 1, &thread)) done.store(1);
    while (!running.load() && !done.load()) threadsleep(1);
    if (!running.load()) {
        jointhread(&thread);
        plat_sockclose(advertsocket);
        plat_sockclose(wake[0]);
        plat_sockclose(wake[1]);
        advertsocket = wake[0] = wake[1] = -1;
        return 0;
    }
    return 1;
}

int ipxsapstop() {
    if (done.load()) return 1;
    running.store(0);
    plat_sockwake(wake[1]);
    while (!done.load()) threadsleep(1);
    jointhread(&thread);
    plat_sockclose(advertsocket);
    plat_sockclose(wake[0]);
    plat_sockclose(wake[1]);
    advertsocket = wake[0] = wake[1] = -1;
    return 1;
}

int ipxsapquery(int socket) {
    uint8_t query[4];
    put16(query, 1);
    put16(query + 2, SERVERTYPE);
    uint8_t own[4], broadcast[4];
    plat_sockinterface(own, broadcast);
    LibLock hold;
    return plat_socksendto(socket, query, 4, broadcast, ipxsapport()) == 4 ? 1 : 0;
}

int ipxsapadvertise(const NETADDRESS *address) {
    if (advertsocket < 0 || !address) return 0;
    uint8_t ip[4];
    uint16_t port;
    ipxsplitaddress(address, ip, &port);
    LibLock hold;
    return plat_socksendto(advertsocket, advert, ADVERTSIZE, ip, port) == ADVERTSIZE ? 1 : 0;
}

int ipxsapresponse(IPXSOCKET *e, const NETADDRESS *sender, const void *datagram, int length) {
    if (!e || !sender || !datagram || length < 2) return 0;
    // The name looked for, as the finder's thread last set it.
    char filter[sizeof e->filter];
    {
        LibLock hold;
        std::memcpy(filter, e->filter, sizeof filter);
    }
    uint16_t port;
    ipxsplitaddress(sender, nullptr, &port);
    const uint8_t *d = static_cast<const uint8_t *>(datagram);
    if (port != ipxsapport() || get16(d) != 2) return 0;
    for (int i = 0; i < (length - 2) / ENTRYSIZE; i++) {
        const uint8_t *entry = d + 2 + i * ENTRYSIZE;
        if (get16(entry) != SERVERTYPE) continue;
        // The name is read within its 48 bytes.
        char name[49];
        std::memcpy(name, entry + 2, 48);
        name[48] = 0;
        if (std::strncmp(name, filter, 48) != 0) continue;
        NETADDRESS host{};
        std::memcpy(host.bytes, entry + 50, 12);
        WINIPXSend(e, &host, ipxtag("srv"), name, int(std::strlen(name)) + 1);
    }
    return 1;
}

int ipxsaprunning() { return running.load(); }
int ipxsapbroadcasts() { return broadcasts.load(); }
