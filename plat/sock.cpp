#include "platsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <fcntl.h>

namespace {

thread_local int lasterror = PLATSOCK_OK;

int fail(int code) {
    lasterror = code;
    return -1;
}
int failerrno() { return fail(plat_sockmaperrno(errno)); }

sockaddr_in makeaddress(const uint8_t address[4], uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    std::memcpy(&sa.sin_addr, address, 4);
    return sa;
}

void splitaddress(const sockaddr_in &sa, uint8_t address[4], uint16_t *port) {
    if (address) std::memcpy(address, &sa.sin_addr, 4);
    if (port) *port = ntohs(sa.sin_port);
}

// The seams. The fault state is shared by every sending thread.
std::mutex seamlock;
bool refusing = false;
PLATSOCKFAULTS faults{};
bool faultson = false;
uint32_t faultrandom = 1;
int64_t busyuntil = 0; // monotonic ms until which sends find the socket busy
bool envread = false;

int64_t nowms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

uint32_t roll(uint32_t n) {
    faultrandom ^= faultrandom << 13;
    faultrandom ^= faultrandom >> 17;
    faultrandom ^= faultrandom << 5;
    return n ? faultrandom % n : 0;
}

void readenv() {
    if (envread) return;
    envread = true;
    const char *text = std::getenv("QV_SOCKFAULTS");
    if (!text || !*text) return;
    unsigned seed = 0;
    int split = 0, hold = 0, stall = 0;
    if (std::sscanf(text, "%u,%d,%d,%d", &seed, &split, &hold, &stall) >= 2) {
        faults = {seed, split, hold, stall};
        faultrandom = seed ? seed : 1;
        faultson = true;
    }
}

// How many of length bytes a send may pass now: 0 when the socket is to look busy.
int allowed(int length) {
    std::lock_guard<std::mutex> hold(seamlock);
    readenv();
    if (!faultson) return length;
    const int64_t now = nowms();
    if (now < busyuntil) return 0;
    if (faults.holdms > 0) {
        if (faults.stallpercent > 0 && int(roll(100)) < faults.stallpercent) {
            busyuntil = now + faults.holdms;
            return 0;
        }
        const int held = int(roll(uint32_t(faults.holdms) + 1));
        if (held > 0 && roll(4) == 0) {
            busyuntil = now + held;
            return 0;
        }
    }
    if (faults.split > 0 && length > 1) {
        const int piece = 1 + int(roll(uint32_t(faults.split)));
        if (piece < length) return piece;
    }
    return length;
}

bool refused() {
    std::lock_guard<std::mutex> hold(seamlock);
    return refusing;
}

} // namespace

int plat_sockerror() { return lasterror; }

int plat_sockmaperrno(int e) {
    switch (e) {
    case 0: return PLATSOCK_OK;
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case EINPROGRESS:
    case EALREADY:
    case EINTR: return PLATSOCK_WOULDBLOCK;
    case ENOBUFS:
    case ENOMEM: return PLATSOCK_NOBUFS;
    case EFAULT: return PLATSOCK_FAULT;
    case EINVAL: return PLATSOCK_INVAL;
    case EAFNOSUPPORT: return PLATSOCK_AFNOSUPPORT;
    case EADDRINUSE: return PLATSOCK_ADDRINUSE;
    case EADDRNOTAVAIL: return PLATSOCK_ADDRNOTAVAIL;
    case ENETDOWN: return PLATSOCK_NETDOWN;
    case ENETUNREACH: return PLATSOCK_NETUNREACH;
    case EISCONN: return PLATSOCK_ISCONN;
    case ECONNREFUSED: return PLATSOCK_CONNREFUSED;
    case EHOSTDOWN: return PLATSOCK_HOSTDOWN;
    case EHOSTUNREACH: return PLATSOCK_HOSTUNREACH;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
    case ENOTCONN: return PLATSOCK_CONNRESET;
    case ETIMEDOUT: return PLATSOCK_TIMEDOUT;
    case ENOTSOCK:
    case EBADF: return PLATSOCK_NOTSOCK;
    default: return PLATSOCK_OTHER;
    }
}

const char *plat_sockerrorname(int code) {
    static const char *const names[] = {
        "ok",           "would block",    "no buffers",      "bad address",  "invalid argument",
        "no IPv4",      "address in use", "address missing", "network down", "network unreachable",
        "connected",    "refused",        "host down",       "host unreachable",
        "reset",        "timed out",      "not a socket",    "socket error"};
    return code >= 0 && code <= PLATSOCK_OTHER ? names[code] : "socket error";
}

int plat_socknetwork() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int found = 0;
    for (ifaddrs *i = list; i && !found; i = i->ifa_next)
        found = i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP);
    freeifaddrs(list);
    return found;
}

int plat_sockstream() {
    if (refused()) return fail(PLATSOCK_AFNOSUPPORT);
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return s < 0 ? failerrno() : s;
}

int plat_sockdatagram() {
    if (refused()) return fail(PLATSOCK_AFNOSUPPORT);
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return s < 0 ? failerrno() : s;
}

int plat_sockclose(int s) { return s >= 0 && close(s) == 0 ? 0 : failerrno(); }

int plat_sockoptions(int s) {
    const int flags = fcntl(s, F_GETFL);
    if (flags < 0 || fcntl(s, F_SETFL, flags | O_NONBLOCK) != 0) return failerrno();
    int type = 0;
    socklen_t size = sizeof type;
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_STREAM) {
        const int one = 1;
        if (setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) != 0 ||
            setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) != 0)
            return failerrno();
    }
    return 0;
}

int plat_sockreuse(int s) {
    const int one = 1;
    return setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 ? 0 : failerrno();
}

int plat_sockbind(int s, const uint8_t address[4], uint16_t port) {
    const sockaddr_in sa = makeaddress(address, port);
    return bind(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0 ? 0 : failerrno();
}

int plat_socklisten(int s, int backlog) { return listen(s, backlog) == 0 ? 0 : failerrno(); }

int plat_sockaccept(int s, uint8_t address[4], uint16_t *port) {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    const int c = accept4(s, reinterpret_cast<sockaddr *>(&sa), &size, SOCK_CLOEXEC);
    if (c < 0) return failerrno();
    splitaddress(sa, address, port);
    return c;
}

int plat_sockconnect(int s, const uint8_t address[4], uint16_t port) {
    const sockaddr_in sa = makeaddress(address, port);
    return connect(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0 ? 0 : failerrno();
}

int plat_sockconnectresult(int s) {
    int e = 0;
    socklen_t size = sizeof e;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &e, &size) != 0) return plat_sockmaperrno(errno);
    return plat_sockmaperrno(e);
}

int plat_socksend(int s, const void *data, int length) {
    if (length <= 0) return 0;
    const int n = allowed(length);
    if (n == 0) return fail(PLATSOCK_WOULDBLOCK);
    const ssize_t sent = send(s, data, size_t(n), MSG_NOSIGNAL);
    return sent < 0 ? failerrno() : int(sent);
}

int plat_sockrecv(int s, void *buffer, int length, int peek) {
    if (length <= 0) return 0;
    const ssize_t got = recv(s, buffer, size_t(length), peek ? MSG_PEEK : 0);
    return got < 0 ? failerrno() : int(got);
}

int plat_sockshutdown(int s) { return shutdown(s, SHUT_RDWR) == 0 ? 0 : failerrno(); }

int plat_sockname(int s, uint8_t address[4], uint16_t *port) {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    if (getsockname(s, reinterpret_cast<sockaddr *>(&sa), &size) != 0) return failerrno();
    splitaddress(sa, address, port);
    return 0;
}

int plat_sockpoll(PLATSOCKPOLL *sockets, int count, int ms) {
    constexpr int MAXPOLL = 64;
    if (count < 0 || count > MAXPOLL) return fail(PLATSOCK_INVAL);
    pollfd fds[MAXPOLL];
    for (int i = 0; i < count; i++) {
        fds[i].fd = sockets[i].socket;
        fds[i].events = short(((sockets[i].events & PLATSOCK_READ) ? POLLIN : 0) |
                              ((sockets[i].events & PLATSOCK_WRITE) ? POLLOUT : 0));
        fds[i].revents = 0;
    }
    const int n = poll(fds, nfds_t(count), ms);
    if (n < 0) return errno == EINTR ? 0 : failerrno();
    for (int i = 0; i < count; i++) {
        const short r = fds[i].revents;
        sockets[i].revents = ((r & POLLIN) ? PLATSOCK_READ : 0) |
                             ((r & POLLOUT) ? PLATSOCK_WRITE : 0) |
                             ((r & (POLLERR | POLLNVAL)) ? PLATSOCK_EXCEPT : 0);
        // A hang-up with nothing left to read shows as readable: the read finds the close.
        if ((r & POLLHUP) && !(r & POLLIN)) sockets[i].revents |= PLATSOCK_READ;
    }
    return n;
}

int plat_sockparse(const char *text, uint8_t address[4]) {
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return 0;
    std::memcpy(address, &a, 4);
    return 1;
}

int plat_socklookup(const char *name, uint8_t address[4]) {
    if (!name || !*name) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return 0;
    int ok = 0;
    for (addrinfo *i = found; i && !ok; i = i->ai_next) {
        if (i->ai_family != AF_INET || i->ai_addrlen < sizeof(sockaddr_in)) continue;
        splitaddress(*reinterpret_cast<const sockaddr_in *>(i->ai_addr), address, nullptr);
        ok = 1;
    }
    freeaddrinfo(found);
    return ok;
}

void plat_sockformat(const uint8_t address[4], char *text) {
    std::snprintf(text, 16, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
}

void plat_sockrefuse(int on) {
    std::lock_guard<std::mutex> hold(seamlock);
    refusing = on != 0;
}

void plat_sockfaults(const PLATSOCKFAULTS *f) {
    std::lock_guard<std::mutex> hold(seamlock);
    envread = true;
    faultson = f != nullptr;
    faults = f ? *f : PLATSOCKFAULTS{};
    faultrandom = f && f->seed ? f->seed : 1;
    busyuntil = 0;
}
