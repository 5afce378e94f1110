/*
 * Wraps IPv4 TCP and UDP sockets; calls that fail with -1 leave a platform-neutral code in a
 * thread-local for plat_sockerror. Addresses are four bytes in network order and ports are in host
 * order. Test seams under one mutex sit in front of the kernel: creation can be refused, stream
 * sends shortened or made to look busy, and datagrams lost, doubled or held back. Fault settings
 * come from a call or, on first use, from the environment. Held datagrams have no timer of their
 * own; they leave during a later datagram send, receive or change of faults.
 */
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
#include <vector>

namespace {

// Kept per thread, so one thread's failure does not hide another's. A success leaves the old code
// in place, so read it only after a failure.
thread_local int lasterror = PLATSOCK_OK;

int fail(int code) {
    lasterror = code;
    return -1;
}
// Call it straight after the failing system call, before anything else can change errno.
int failerrno() { return fail(plat_sockmaperrno(errno)); }

sockaddr_in makeaddress(const uint8_t address[4], uint16_t port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    std::memcpy(&sa.sin_addr, address, 4);
    return sa;
}

// Either output may be null when the caller does not need it.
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
// Shared by the stream sends of all sockets, so one stall makes every one of them look busy.
int64_t busyuntil = 0; // monotonic ms until which sends find the socket busy
bool envread = false;

// The monotonic clock keeps a change of the wall clock from stretching or cutting short a hold.
int64_t nowms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Xorshift giving 0..n-1, or 0 for n 0. The state must not be 0, so a seed of 0 is replaced by 1.
uint32_t roll(uint32_t n) {
    faultrandom ^= faultrandom << 13;
    faultrandom ^= faultrandom >> 17;
    faultrandom ^= faultrandom << 5;
    return n ? faultrandom % n : 0;
}

// Runs under seamlock and looks at the variable once, even if it is unset. At least two numbers
// are needed: "7,100" sets seed 7 and split 100, with hold and stall 0.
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
        // A stall lasts the full holdms. With stallpercent 10 about one send in ten starts one.
        if (faults.stallpercent > 0 && int(roll(100)) < faults.stallpercent) {
            busyuntil = now + faults.holdms;
            return 0;
        }
        // Otherwise a hold of 0 to holdms is drawn, and about a quarter of the nonzero ones take
        // effect.
        const int held = int(roll(uint32_t(faults.holdms) + 1));
        if (held > 0 && roll(4) == 0) {
            busyuntil = now + held;
            return 0;
        }
    }
    if (faults.split > 0 && length > 1) {
        // With split 100 a send of 1000 bytes passes 1 to 100 of them. The 1 + matters: a piece of
        // 0 would be taken as busy.
        const int piece = 1 + int(roll(uint32_t(faults.split)));
        if (piece < length) return piece;
    }
    return length;
}

// The datagram faults: their own generator and the datagrams held back.
struct HELD {
    int socket;
    uint8_t address[4];
    uint16_t port;
    int64_t due; // monotonic ms
    std::vector<uint8_t> data;
};
// Beyond this many, datagrams go out at once instead of being held.
constexpr size_t MAXHELD = 512;
PLATDGRAMFAULTS dgram{};
bool dgramon = false;
bool dgramenvread = false;
uint32_t dgramrandom = 1;
PLATDGRAMCOUNTS dgramcounts{};
std::vector<HELD> held;

// Separate from roll, so stream traffic does not change which datagrams a given seed drops.
uint32_t dgramroll(uint32_t n) {
    dgramrandom ^= dgramrandom << 13;
    dgramrandom ^= dgramrandom >> 17;
    dgramrandom ^= dgramrandom << 5;
    return n ? dgramrandom % n : 0;
}

// Restarts the generator and the counts but leaves the held datagrams alone. The caller holds
// seamlock.
void setdgram(const PLATDGRAMFAULTS *f) {
    dgramon = f != nullptr;
    dgram = f ? *f : PLATDGRAMFAULTS{};
    dgramrandom = f && f->seed ? f->seed : 1;
    dgramcounts = {};
}

// Read once, like the stream setting: "5,10" gives seed 5 and a loss of 10 percent.
void readdgramenv() {
    if (dgramenvread) return;
    dgramenvread = true;
    const char *text = std::getenv("QV_DGRAMFAULTS");
    if (!text || !*text) return;
    PLATDGRAMFAULTS f{};
    unsigned seed = 0;
    if (std::sscanf(text, "%u,%d,%d,%d,%d", &seed, &f.losspercent, &f.duppercent,
                    &f.reorderpercent, &f.delayms) >= 2) {
        f.seed = seed;
        setdgram(&f);
    }
}

ssize_t rawsendto(int s, const void *data, size_t length, const uint8_t address[4],
                  uint16_t port) {
    const sockaddr_in sa = makeaddress(address, port);
    return sendto(s, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&sa),
                  sizeof sa);
}

// Sends the held datagrams that are due, oldest first. Called under seamlock.
void sendheld() {
    if (held.empty()) return;
    const int64_t now = nowms();
    // The index moves on only when nothing was erased, since an erase shifts the next datagram
    // into place i.
    for (size_t i = 0; i < held.size();) {
        if (held[i].due <= now) {
            // The result is ignored: the sender was already told that this datagram went out.
            rawsendto(held[i].socket, held[i].data.data(), held[i].data.size(), held[i].address,
                      held[i].port);
            held.erase(held.begin() + long(i));
        } else {
            i++;
        }
    }
}

bool refused() {
    std::lock_guard<std::mutex> hold(seamlock);
    return refusing;
}

} // namespace

int plat_sockerror() { return lasterror; }

// Folds errno values into the codes callers test. A connect in progress or an interrupted call
// counts as would-block, meaning try again later; an aborted, broken or missing connection counts
// as reset.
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

// Indexed by code, so the order of the names must follow the PLATSOCK_ values. Codes out of range
// get the general name.
const char *plat_sockerrorname(int code) {
    static const char *const names[] = {
        "ok",           "would block",    "no buffers",      "bad address",  "invalid argument",
        "no IPv4",      "address in use", "address missing", "network down", "network unreachable",
        "connected",    "refused",        "host down",       "host unreachable",
        "reset",        "timed out",      "not a socket",    "socket error"};
    return code >= 0 && code <= PLATSOCK_OTHER ? names[code] : "socket error";
}

// Asks only for an interface that is up and has an IPv4 address, so loopback alone is enough.
int plat_socknetwork() {
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int found = 0;
    for (ifaddrs *i = list; i && !found; i = i->ifa_next)
        found = i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP);
    freeifaddrs(list);
    return found;
}

// The new socket blocks until plat_sockoptions is called on it.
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

int plat_sockclose(int s) {
    {
        // Held datagrams go first: the system may give the same number to a new socket, and they
        // would then leave through that one.
        std::lock_guard<std::mutex> hold(seamlock);
        for (size_t i = 0; i < held.size();)
            if (held[i].socket == s)
                held.erase(held.begin() + long(i));
            else
                i++;
    }
    return s >= 0 && close(s) == 0 ? 0 : failerrno();
}

// Makes the socket non-blocking and, on a stream, turns on keep-alive and turns off the gathering
// of small writes. The type is asked first because a datagram socket would refuse the TCP option.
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

// Lets a listener bind its port again while old connections on it are still in TIME_WAIT.
int plat_sockreuse(int s) {
    const int one = 1;
    return setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 ? 0 : failerrno();
}

int plat_sockbind(int s, const uint8_t address[4], uint16_t port) {
    const sockaddr_in sa = makeaddress(address, port);
    return bind(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0 ? 0 : failerrno();
}

int plat_socklisten(int s, int backlog) { return listen(s, backlog) == 0 ? 0 : failerrno(); }

// On Linux the accepted socket does not inherit the listener's non-blocking mode, so it needs its
// own plat_sockoptions call.
int plat_sockaccept(int s, uint8_t address[4], uint16_t *port) {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    const int c = accept4(s, reinterpret_cast<sockaddr *>(&sa), &size, SOCK_CLOEXEC);
    if (c < 0) return failerrno();
    splitaddress(sa, address, port);
    return c;
}

// On a non-blocking socket this normally returns -1 with PLATSOCK_WOULDBLOCK. Wait until the
// socket is writable, then ask plat_sockconnectresult.
int plat_sockconnect(int s, const uint8_t address[4], uint16_t port) {
    const sockaddr_in sa = makeaddress(address, port);
    return connect(s, reinterpret_cast<const sockaddr *>(&sa), sizeof sa) == 0 ? 0 : failerrno();
}

// Returns the code itself and leaves lasterror alone. Reading SO_ERROR clears it, so a second call
// reports PLATSOCK_OK, as does one made while the connect is still under way.
int plat_sockconnectresult(int s) {
    int e = 0;
    socklen_t size = sizeof e;
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &e, &size) != 0) return plat_sockmaperrno(errno);
    return plat_sockmaperrno(e);
}

// May send fewer bytes than asked, by the kernel's choice or a split fault; the caller sends the
// rest.
int plat_socksend(int s, const void *data, int length) {
    if (length <= 0) return 0;
    const int n = allowed(length);
    if (n == 0) return fail(PLATSOCK_WOULDBLOCK);
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; without it SIGPIPE
    // would end the process by default.
    const ssize_t sent = send(s, data, size_t(n), MSG_NOSIGNAL);
    return sent < 0 ? failerrno() : int(sent);
}

// On a stream, 0 for a positive length means the peer has closed. With peek the data stays queued
// for the next call.
int plat_sockrecv(int s, void *buffer, int length, int peek) {
    if (length <= 0) return 0;
    const ssize_t got = recv(s, buffer, size_t(length), peek ? MSG_PEEK : 0);
    return got < 0 ? failerrno() : int(got);
}

// SO_BROADCAST is required before the kernel accepts a broadcast address; SO_REUSEADDR lets
// several sockets on this machine share the port.
int plat_sockbroadcast(int s) {
    const int one = 1;
    if (setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        setsockopt(s, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0)
        return failerrno();
    return 0;
}

// Sends one whole datagram, which may be empty. A lost or held one still returns length, so the
// caller cannot tell it from one that went out.
int plat_socksendto(int s, const void *data, int length, const uint8_t address[4],
                    uint16_t port) {
    if (length < 0) return fail(PLATSOCK_INVAL);
    std::lock_guard<std::mutex> hold(seamlock);
    readdgramenv();
    sendheld();
    if (dgramon) {
        // The loss is drawn before duplication, so a lost datagram loses both copies.
        if (dgram.losspercent > 0 && int(dgramroll(100)) < dgram.losspercent) {
            dgramcounts.lost++;
            return length;
        }
        const int copies =
            dgram.duppercent > 0 && int(dgramroll(100)) < dgram.duppercent ? 2 : 1;
        if (copies == 2) dgramcounts.duplicated++;
        const int64_t now = nowms();
        for (int c = 0; c < copies; c++) {
            int64_t due = now;
            if (dgram.delayms > 0) due += dgramroll(uint32_t(dgram.delayms) + 1);
            // The extra 2 + delayms exceeds the largest random delay, so later datagrams can
            // overtake this one. With delayms 20 ordinary ones are due after 0 to 20 ms, reordered
            // ones after 22 to 42.
            if (dgram.reorderpercent > 0 && int(dgramroll(100)) < dgram.reorderpercent)
                due += 2 + dgram.delayms;
            if (due > now && held.size() < MAXHELD) {
                HELD h{s, {}, port, due, {}};
                // Address and data are copied, as the caller's buffers may be gone by the time the
                // datagram leaves.
                std::memcpy(h.address, address, 4);
                h.data.assign(static_cast<const uint8_t *>(data),
                              static_cast<const uint8_t *>(data) + length);
                held.push_back(std::move(h));
                dgramcounts.held++;
                continue;
            }
            const ssize_t sent = rawsendto(s, data, size_t(length), address, port);
            // Only the first copy can fail the call; an error on the duplicate is dropped.
            if (sent < 0 && c == 0) return failerrno();
        }
        return length;
    }
    const ssize_t sent = rawsendto(s, data, size_t(length), address, port);
    return sent < 0 ? failerrno() : int(sent);
}

int plat_sockrecvfrom(int s, void *buffer, int length, uint8_t address[4], uint16_t *port) {
    {
        // The lock is released before recvfrom, so a blocking receive does not stop other threads
        // from sending.
        std::lock_guard<std::mutex> hold(seamlock);
        readdgramenv();
        sendheld();
    }
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    // MSG_TRUNC returns the datagram's real size even when the buffer is smaller. The return below
    // cuts it back: 1500 bytes into a buffer of 576 gives 576, and the rest is discarded.
    const ssize_t got = recvfrom(s, buffer, size_t(length > 0 ? length : 0), MSG_TRUNC,
                                 reinterpret_cast<sockaddr *>(&sa), &size);
    if (got < 0) return failerrno();
    splitaddress(sa, address, port);
    return int(got < length ? got : length);
}

// Both outputs are filled first with loopback, which stays if nothing better is found. QV_IPXNET,
// an address with an optional broadcast address after a comma, wins over the interface list; if
// set but unreadable it still ends the search. Otherwise the first IPv4 interface that is up and
// not loopback is taken.
void plat_sockinterface(uint8_t address[4], uint8_t broadcast[4]) {
    const uint8_t loop[4] = {127, 0, 0, 1}, loopcast[4] = {127, 255, 255, 255};
    std::memcpy(address, loop, 4);
    std::memcpy(broadcast, loopcast, 4);
    if (const char *text = std::getenv("QV_IPXNET"); text && *text) {
        char first[64] = {};
        std::snprintf(first, sizeof first, "%s", text);
        char *comma = std::strchr(first, ',');
        if (comma) *comma = 0;
        uint8_t a[4], b[4];
        if (plat_sockparse(first, a)) {
            std::memcpy(address, a, 4);
            // Without a broadcast address: the /8 broadcast on loopback, else the /24 one.
            if (comma && plat_sockparse(comma + 1, b)) {
                std::memcpy(broadcast, b, 4);
            } else if (a[0] == 127) {
                std::memcpy(broadcast, loopcast, 4);
            } else {
                std::memcpy(broadcast, a, 3);
                broadcast[3] = 255;
            }
        }
        return;
    }
    ifaddrs *list = nullptr;
    if (getifaddrs(&list) != 0) return;
    for (ifaddrs *i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP) ||
            (i->ifa_flags & IFF_LOOPBACK))
            continue;
        splitaddress(*reinterpret_cast<const sockaddr_in *>(i->ifa_addr), address, nullptr);
        // An interface without a broadcast address, such as a point-to-point link, gets all 255s.
        if ((i->ifa_flags & IFF_BROADCAST) && i->ifa_broadaddr)
            splitaddress(*reinterpret_cast<const sockaddr_in *>(i->ifa_broadaddr), broadcast,
                         nullptr);
        else
            std::memset(broadcast, 255, 4);
        break;
    }
    freeifaddrs(list);
}

// fds[0] is the end to poll and read, fds[1] the end for plat_sockwake.
int plat_sockwakepair(int fds[2]) {
    return pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0 ? 0 : failerrno();
}

// If the pipe is full the write fails harmlessly: bytes already waiting in it keep the poller
// awake.
void plat_sockwake(int fd) {
    const uint8_t one = 1;
    [[maybe_unused]] const ssize_t n = write(fd, &one, 1);
}

// Takes at most 64 * 64 = 4096 bytes, so a steady waker cannot keep the reader here. Anything left
// makes the next poll return again.
void plat_sockwaketake(int fd) {
    uint8_t drain[64];
    for (int i = 0; i < 64 && read(fd, drain, sizeof drain) > 0; i++) {
    }
}

// Ends both directions but keeps the descriptor, which still has to go through plat_sockclose.
int plat_sockshutdown(int s) { return shutdown(s, SHUT_RDWR) == 0 ? 0 : failerrno(); }

// After a bind to port 0 this tells which port the system picked.
int plat_sockname(int s, uint8_t address[4], uint16_t *port) {
    sockaddr_in sa{};
    socklen_t size = sizeof sa;
    if (getsockname(s, reinterpret_cast<sockaddr *>(&sa), &size) != 0) return failerrno();
    splitaddress(sa, address, port);
    return 0;
}

// Returns the number of ready sockets, or 0 on a timeout or an interrupting signal. After an
// interruption the revents fields are not written, so use them only when the result is positive.
int plat_sockpoll(PLATSOCKPOLL *sockets, int count, int ms) {
    constexpr int ONSTACK = 64;
    if (count < 0) return fail(PLATSOCK_INVAL);
    // A lobby watches hundreds of clients; the game's threads a few sockets.
    pollfd stackfds[ONSTACK];
    // Up to 64 sockets use the stack array, and the empty vector then allocates nothing.
    std::vector<pollfd> heapfds(count > ONSTACK ? size_t(count) : 0);
    pollfd *fds = count > ONSTACK ? heapfds.data() : stackfds;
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

// Accepts only the full dotted form with four numbers, and leaves address untouched on failure.
int plat_sockparse(const char *text, uint8_t address[4]) {
    in_addr a{};
    if (!text || inet_pton(AF_INET, text, &a) != 1) return 0;
    std::memcpy(address, &a, 4);
    return 1;
}

// Takes the first IPv4 result. The resolver call can block for a long time, so keep it off threads
// that must not wait.
int plat_socklookup(const char *name, uint8_t address[4]) {
    if (!name || !*name) return 0;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing the same address once for each type.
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

// text needs room for 16 characters: four three-digit numbers, three dots and the closing zero.
void plat_sockformat(const uint8_t address[4], char *text) {
    std::snprintf(text, 16, "%u.%u.%u.%u", address[0], address[1], address[2], address[3]);
}

// Affects only the creation of sockets; those already open go on working.
void plat_sockrefuse(int on) {
    std::lock_guard<std::mutex> hold(seamlock);
    refusing = on != 0;
}

void plat_sockfaults(const PLATSOCKFAULTS *f) {
    std::lock_guard<std::mutex> hold(seamlock);
    // Marks the environment as read, so that it cannot later replace what is set here, even when f
    // is null and turns the faults off.
    envread = true;
    faultson = f != nullptr;
    faults = f ? *f : PLATSOCKFAULTS{};
    faultrandom = f && f->seed ? f->seed : 1;
    busyuntil = 0;
}

void plat_sockdgramfaults(const PLATDGRAMFAULTS *f) {
    std::lock_guard<std::mutex> hold(seamlock);
    // As with the stream faults, a call here wins over the environment. With new faults the
    // datagrams already held keep their due times; with null they get 0, which lies in the past,
    // and sendheld sends them.
    dgramenvread = true;
    setdgram(f);
    // Held datagrams go out at once when the faults end.
    if (!f)
        for (HELD &h : held) h.due = 0;
    sendheld();
}

// The counts run from the last time datagram faults were set or cleared.
void plat_sockdgramcounts(PLATDGRAMCOUNTS *out) {
    std::lock_guard<std::mutex> hold(seamlock);
    if (out) *out = dgramcounts;
}
