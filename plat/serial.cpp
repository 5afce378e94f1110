/*
 * Offers one byte-stream interface over real ttys, ptys and in-process virtual pairs. On a virtual
 * pair a write applies the line's faults and stamps each surviving byte with a due time, and the
 * far end's read takes the bytes whose time has come. An eventfd per open end tells a poller that
 * bytes were sent. A device attached to end 1 is driven by the read, write, carrier, DTR and close
 * calls made on end 0, with the pair's lock released. On ttys and ptys the calls go to a
 * non-blocking descriptor, and a failed read or write marks the handle dead.
 */
#include "platserial.h"

#include "platclock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <linux/serial.h>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

int plat_serialfdsetspeed(int fd, int baud);
int plat_serialfdspeed(int fd);

namespace {

constexpr char VIRTUALPREFIX[] = "virtual:";
constexpr uint64_t SLOTNS = 10 * PLAT_MS;
constexpr size_t LINEMAX = 1 << 16; // bytes a virtual direction holds before refusing more

uint64_t now() { return plat_clock()->now(); }

// A byte in flight and the clock time from which a read may take it.
struct Byte {
    uint8_t value;
    uint64_t due;
};

// One direction of a virtual pair.
struct Line {
    std::deque<Byte> bytes;
    PLATSERIALFAULTS faults{};
    // Must not be 0: the xorshift steps in roll would then yield 0 forever.
    uint32_t random = 1;
    int burstleft = 0;
    uint64_t wirefree = 0; // a rate-limited line: when the wire takes its next byte

    // One xorshift step, reduced to 0..n-1. The fault checks use roll(1000), so their rates are
    // per thousand.
    uint32_t roll(uint32_t n) {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return n ? random % n : 0;
    }
    // A rate-limited line holds at most one slot of bytes on the wire, like a UART: the
    // sender keeps the rest.
    bool full(uint64_t t) const { return faults.bytesperslot > 0 && wirefree >= t + SLOTNS; }
};

// State shared by both ends, guarded by lock. End e writes line[e] and reads line[1 - e].
struct Pair {
    std::mutex lock;
    Line line[2]; // line[e]: from end e to the other
    int open[2] = {0, 0};
    int dtr[2] = {0, 0};
    int baud[2] = {0, 0};
    int event[2] = {-1, -1}; // each end's event: readable when bytes were sent toward it
    PLATSERIALDEVICE device{};
    // The handle given to the device's service call; cleared when that handle closes.
    PLATSERIAL *deviceend = nullptr;
};

std::mutex pairslock;
// Owns the pairs. Handles keep plain pointers into it, so a pair may be erased only when both its
// ends are closed.
std::map<std::string, std::unique_ptr<Pair>> pairs;

// Creates the pair on first mention, so faults can be set before either end is opened.
Pair *findpair(const std::string &name) {
    std::lock_guard<std::mutex> hold(pairslock);
    std::unique_ptr<Pair> &p = pairs[name];
    if (!p) p = std::make_unique<Pair>();
    return p.get();
}

// Adds one to the eventfd, which stays readable until drained. A closed end has -1 here and is
// skipped.
void signal(int fd) {
    if (fd < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(fd, &one, sizeof one);
}

// One read takes the whole counter back to zero, however many signals were added.
void drain(int fd) {
    if (fd < 0) return;
    uint64_t v;
    [[maybe_unused]] ssize_t r = ::read(fd, &v, sizeof v);
}

} // namespace

struct PLATSERIAL {
    int kind = 0;
    int fd = -1; // tty or pty; the end's event on a virtual pair
    int dead = 0;
    Pair *pair = nullptr;
    int end = 0;
    PLATSERIAL *other = nullptr; // virtual: the handle of the other end while it is open
};

namespace {

// Runs the device of a pair on behalf of end 0.
void service(PLATSERIAL *s) {
    // Calls the device makes on its own end 1 stop here, so a service callback that reads or
    // writes does not run itself again.
    if (s->kind != PLATSERIAL_VIRTUAL || s->end != 0) return;
    PLATSERIALDEVICE d;
    PLATSERIAL *end;
    {
        // The callback is copied out under the lock and called after it is released: the device's
        // own reads and writes take the same mutex, which is not recursive.
        std::lock_guard<std::mutex> hold(s->pair->lock);
        d = s->pair->device;
        end = s->pair->deviceend;
    }
    if (d.service && end) d.service(d.context, end);
}

// Asks without waiting. poll reports hang-up and error bits whether or not they were requested.
bool hungup(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

PLATSERIAL *openvirtual(const std::string &name, int want) {
    Pair *p = findpair(name);
    std::lock_guard<std::mutex> hold(p->lock);
    int end = want;
    // With want -1 the first opener gets end 0 and the second end 1, unless a device serves end 1.
    // If neither is to be had, the open fails.
    if (end < 0) end = !p->open[0] ? 0 : (!p->open[1] && !p->device.service ? 1 : -1);
    if (end < 0 || p->open[end]) return nullptr;
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return nullptr;
    PLATSERIAL *s = new PLATSERIAL;
    s->kind = PLATSERIAL_VIRTUAL;
    s->fd = fd;
    s->pair = p;
    s->end = end;
    p->open[end] = 1;
    p->dtr[end] = 1; // an open raises DTR
    p->event[end] = fd;
    // line[1 - end] runs toward this end, so the new handle starts with nothing to read.
    p->line[1 - end].bytes.clear();
    return s;
}

PLATSERIAL *opendevice(const char *path) {
    // O_NOCTTY keeps the tty from becoming the controlling terminal, and O_NONBLOCK keeps the open
    // from waiting for a carrier.
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // TIOCEXCL makes later opens of the same tty fail for ordinary users.
    if (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0) {
        ::close(fd);
        return nullptr;
    }
    PLATSERIAL *s = new PLATSERIAL;
    int lines = 0;
    // A pty has no modem lines, so the failing TIOCMGET is what tells it from a real tty.
    s->kind = ioctl(fd, TIOCMGET, &lines) == 0 ? PLATSERIAL_TTY : PLATSERIAL_PTY;
    s->fd = fd;
    termios t;
    if (tcgetattr(fd, &t) == 0) {
        // Raw bytes; the carrier is read as a status and never hangs the line up.
        t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON |
                               IXOFF | IXANY | INPCK);
        t.c_oflag &= ~tcflag_t(OPOST);
        t.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag |= CLOCAL | CREAD;
        // With both at 0 a read returns at once even with no data, so plat_serialread has to tell
        // an idle line from a hung-up one itself.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        tcsetattr(fd, TCSANOW, &t);
    }
    if (s->kind == PLATSERIAL_TTY) plat_serialdtr(s, 1);
    return s;
}

} // namespace

// Port 0 looks at QV_COM1 first, then at /dev/ttyS0, and so on up to port 15. The variable's value
// is copied without being opened, so it may also name a virtual pair. On failure a usable out
// holds an empty string.
int plat_serialpath(int port, char *out, int size) {
    if (!out || size <= 0) return 0;
    out[0] = 0;
    if (port < 0 || port > 15) return 0;
    char var[16];
    std::snprintf(var, sizeof var, "QV_COM%d", port + 1);
    if (const char *e = std::getenv(var); e && *e) {
        std::snprintf(out, size_t(size), "%s", e);
        return 1;
    }
    char dev[32];
    std::snprintf(dev, sizeof dev, "/dev/ttyS%d", port);
    const int fd = ::open(dev, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    // The /dev/ttyS nodes can exist without hardware behind them; the driver then reports
    // PORT_UNKNOWN.
    serial_struct info{};
    const bool known = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
    ::close(fd);
    if (!known) return 0;
    std::snprintf(out, size_t(size), "%s", dev);
    return 1;
}

PLATSERIAL *plat_serialopen(int port) {
    char path[256];
    if (!plat_serialpath(port, path, sizeof path)) return nullptr;
    return plat_serialopenpath(path);
}

PLATSERIAL *plat_serialopenpath(const char *path) {
    if (!path || !*path) return nullptr;
    // sizeof counts the closing zero, hence the - 1: "virtual:a" matches on eight characters and
    // opens the pair "a".
    if (std::strncmp(path, VIRTUALPREFIX, sizeof VIRTUALPREFIX - 1) == 0)
        return openvirtual(path + sizeof VIRTUALPREFIX - 1, -1);
    return opendevice(path);
}

// Takes end 1 and fails if it is already open. The device structure is copied, so the caller's own
// may go away; the context pointer inside it is passed on as it was given.
PLATSERIAL *plat_serialattach(const char *name, const PLATSERIALDEVICE *device) {
    if (!name || !device || !device->service) return nullptr;
    PLATSERIAL *s = openvirtual(name, 1);
    if (!s) return nullptr;
    std::lock_guard<std::mutex> hold(s->pair->lock);
    s->pair->device = *device;
    s->pair->deviceend = s;
    return s;
}

void plat_serialclose(PLATSERIAL *s) {
    if (!s) return;
    if (s->kind == PLATSERIAL_VIRTUAL) {
        // The lock's scope ends before service, which takes the lock itself, and service comes
        // before the delete because it still reads s->pair.
        Pair *p = s->pair;
        {
            std::lock_guard<std::mutex> hold(p->lock);
            p->open[s->end] = 0;
            p->dtr[s->end] = 0;
            p->event[s->end] = -1;
            p->line[1 - s->end].bytes.clear();
            // Once its end is closed the device is forgotten, so later calls on end 0 no longer
            // run it.
            if (p->deviceend == s) {
                p->deviceend = nullptr;
                p->device = {};
            }
        }
        // The device sees the DTE's DTR go.
        service(s);
    } else if (s->kind == PLATSERIAL_TTY && !s->dead) {
        plat_serialdtr(s, 0);
    }
    if (s->fd >= 0) ::close(s->fd);
    delete s;
}

int plat_serialkind(const PLATSERIAL *s) { return s ? s->kind : 0; }
int plat_serialfd(const PLATSERIAL *s) { return s ? s->fd : -1; }
// The eventfd of a virtual end tells only of incoming bytes, so polling it for writing says
// nothing about room; plat_serialdue covers that.
int plat_serialwritepoll(const PLATSERIAL *s) { return s && s->kind != PLATSERIAL_VIRTUAL; }

// Milliseconds until a virtual end has a byte to read or room to write again: 0 for now, -1 for
// nothing pending or another kind. A poller needs it because the event fires when bytes are sent,
// not when they fall due.
int plat_serialdue(PLATSERIAL *s) {
    if (!s || s->kind != PLATSERIAL_VIRTUAL) return -1;
    std::lock_guard<std::mutex> hold(s->pair->lock);
    const uint64_t t = now();
    uint64_t due = UINT64_MAX;
    const Line &in = s->pair->line[1 - s->end];
    if (!in.bytes.empty()) due = in.bytes.front().due;
    // When the outgoing wire has room again.
    const Line &out = s->pair->line[s->end];
    // full holds while wirefree >= t + SLOTNS, so this is the first moment it turns false.
    if (out.full(t)) due = std::min(due, out.wirefree - SLOTNS + 1);
    if (due == UINT64_MAX) return -1;
    // Rounded up, so that a waiter does not wake just before the time: any remainder below a
    // millisecond gives 1, not 0.
    return due <= t ? 0 : int((due - t + PLAT_MS - 1) / PLAT_MS);
}

// Returns the bytes read, 0 when there are none yet, or -1 once when a tty or pty has gone; after
// that the dead handle returns 0.
int plat_serialread(PLATSERIAL *s, void *buffer, int length) {
    if (!s || s->dead || length <= 0) return 0;
    uint8_t *out = static_cast<uint8_t *>(buffer);
    if (s->kind == PLATSERIAL_VIRTUAL) {
        // The device runs first, so what it sends without delay can be read in this same call.
        service(s);
        std::lock_guard<std::mutex> hold(s->pair->lock);
        // Clears the event even if bytes that are not yet due stay queued; the caller learns of
        // those from plat_serialdue. Signals are sent under this lock too, so none is lost in
        // between.
        drain(s->fd);
        Line &l = s->pair->line[1 - s->end];
        const uint64_t t = now();
        int n = 0;
        // Stops at the first byte not yet due, which keeps the order even if the delay was lowered
        // between writes.
        while (n < length && !l.bytes.empty() && l.bytes.front().due <= t) {
            out[n++] = l.bytes.front().value;
            l.bytes.pop_front();
        }
        return n;
    }
    for (;;) {
        const ssize_t n = ::read(s->fd, out, size_t(length));
        if (n > 0) return int(n);
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes or EAGAIN means idle unless poll sees a hang-up. Other errors end the line.
        if ((n == 0 || errno == EAGAIN) && !hungup(s->fd)) return 0;
        s->dead = 1;
        return -1;
    }
}

// Returns how many bytes were taken, possibly fewer than length; the caller keeps the rest. Bytes
// lost to a fault count as taken, as the sender on a real wire would not know.
int plat_serialwrite(PLATSERIAL *s, const void *data, int length) {
    if (!s || s->dead || length <= 0) return 0;
    const uint8_t *in = static_cast<const uint8_t *>(data);
    if (s->kind == PLATSERIAL_VIRTUAL) {
        int n = 0;
        {
            std::lock_guard<std::mutex> hold(s->pair->lock);
            Pair *p = s->pair;
            Line &l = p->line[s->end];
            const PLATSERIALFAULTS &f = l.faults;
            const uint64_t t = now();
            const uint64_t delay = uint64_t(f.delayms > 0 ? f.delayms : 0) * PLAT_MS;
            // An idle wire starts from now, so unused time does not build up into a later burst.
            if (l.wirefree < t) l.wirefree = t;
            // With bytesperslot 10 and no delay, an idle wire takes ten bytes due 1 ms apart, at t
            // to t + 9 ms; then wirefree is t + 10 ms, full turns true and the eleventh waits for
            // a later call.
            for (; !f.hold && n < length && l.bytes.size() < LINEMAX && !l.full(t); n++) {
                uint8_t b = in[n];
                uint64_t due = t + delay;
                if (f.bytesperslot > 0) {
                    due = l.wirefree + delay;
                    l.wirefree += SLOTNS / uint64_t(f.bytesperslot);
                }
                // Nobody on the far end: the bytes go nowhere.
                if (!p->open[1 - s->end] || f.cut) continue;
                if (l.burstleft > 0) {
                    l.burstleft--;
                    continue;
                }
                // The byte that starts a burst is lost too: a burstlength of 5 leaves burstleft at
                // 4 for the bytes after it.
                if (f.burst > 0 && int(l.roll(1000)) < f.burst) {
                    l.burstleft = f.burstlength > 0 ? f.burstlength - 1 : 0;
                    continue;
                }
                if (f.loss > 0 && int(l.roll(1000)) < f.loss) continue;
                // Flips one randomly chosen bit.
                if (f.biterror > 0 && int(l.roll(1000)) < f.biterror) b ^= uint8_t(1u << l.roll(8));
                l.bytes.push_back({b, due});
            }
            if (!l.bytes.empty()) signal(p->event[1 - s->end]);
        }
        service(s);
        return n;
    }
    for (;;) {
        const ssize_t n = ::write(s->fd, in, size_t(length));
        if (n >= 0) return int(n);
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return 0;
        s->dead = 1;
        return -1;
    }
}

// On a virtual pair only the input side acts: bytes already sent belong to the far end's input.
void plat_serialpurge(PLATSERIAL *s, int input, int output) {
    if (!s || s->dead) return;
    if (s->kind == PLATSERIAL_VIRTUAL) {
        std::lock_guard<std::mutex> hold(s->pair->lock);
        if (input) {
            s->pair->line[1 - s->end].bytes.clear();
            drain(s->fd);
        }
        return;
    }
    if (input && output) tcflush(s->fd, TCIOFLUSH);
    else if (input) tcflush(s->fd, TCIFLUSH);
    else if (output) tcflush(s->fd, TCOFLUSH);
}

// Parity 1 is odd, 2 is even and others none; a stopbits of 2 sets two stop bits, other values
// one. A virtual end just remembers the rate, which does not pace its bytes.
int plat_serialset(PLATSERIAL *s, int baud, int databits, int parity, int stopbits) {
    if (!s || baud <= 0 || databits < 5 || databits > 8) return 0;
    if (s->kind == PLATSERIAL_VIRTUAL) {
        std::lock_guard<std::mutex> hold(s->pair->lock);
        s->pair->baud[s->end] = baud;
        return 1;
    }
    termios t;
    if (tcgetattr(s->fd, &t) != 0) return 0;
    // Hardware flow control (CRTSCTS) stays as the system has it.
    t.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR | ISTRIP);
    t.c_cflag &= ~tcflag_t(CSIZE | PARENB | PARODD | CSTOPB);
    static constexpr tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[databits - 5] | CLOCAL | CREAD;
    if (parity == 1) t.c_cflag |= PARENB | PARODD;
    if (parity == 2) t.c_cflag |= PARENB;
    if (stopbits == 2) t.c_cflag |= CSTOPB;
    if (tcsetattr(s->fd, TCSANOW, &t) != 0) return 0;
    // The rate goes last, because tcsetattr above writes the speed bits along with the framing.
    return plat_serialfdsetspeed(s->fd, baud);
}

int plat_serialspeed(PLATSERIAL *s) {
    if (!s) return 0;
    if (s->kind == PLATSERIAL_VIRTUAL) {
        std::lock_guard<std::mutex> hold(s->pair->lock);
        return s->pair->baud[s->end];
    }
    return plat_serialfdspeed(s->fd);
}

// On a virtual pair the carrier is the far end being open with DTR raised and its line toward this
// end not cut. A tty reports its carrier line; a pty counts as connected until it hangs up.
int plat_serialcarrier(PLATSERIAL *s) {
    if (!s || s->dead) return 0;
    switch (s->kind) {
    case PLATSERIAL_VIRTUAL: {
        service(s);
        std::lock_guard<std::mutex> hold(s->pair->lock);
        const Pair *p = s->pair;
        const int o = 1 - s->end;
        return p->open[o] && p->dtr[o] && !p->line[o].faults.cut ? 1 : 0;
    }
    case PLATSERIAL_TTY: {
        int lines = 0;
        return ioctl(s->fd, TIOCMGET, &lines) == 0 && (lines & TIOCM_CAR) ? 1 : 0;
    }
    default: return hungup(s->fd) ? 0 : 1;
    }
}

int plat_serialdtr(PLATSERIAL *s, int on) {
    if (!s || s->dead) return 0;
    if (s->kind == PLATSERIAL_VIRTUAL) {
        {
            std::lock_guard<std::mutex> hold(s->pair->lock);
            s->pair->dtr[s->end] = on ? 1 : 0;
        }
        service(s);
        return 1;
    }
    if (s->kind != PLATSERIAL_TTY) return 0;
    // TIOCMBIS and TIOCMBIC change only the bits given, so RTS stays as it was.
    int bit = TIOCM_DTR;
    return ioctl(s->fd, on ? TIOCMBIS : TIOCMBIC, &bit) == 0 ? 1 : 0;
}

// Sets the faults of the bytes sent by end from; null clears them. The generator restarts, with
// seed 0 taken as 1, while bytes already queued keep their due times.
void plat_serialfaults(const char *name, int from, const PLATSERIALFAULTS *faults) {
    if (!name || from < 0 || from > 1) return;
    Pair *p = findpair(name);
    std::lock_guard<std::mutex> hold(p->lock);
    Line &l = p->line[from];
    l.faults = faults ? *faults : PLATSERIALFAULTS{};
    l.random = l.faults.seed ? l.faults.seed : 1;
    l.burstleft = 0;
}

// Reads up to nine comma-separated numbers from 0 to 1000000; those left out are 0. "7,100" sets
// the first two fields, a trailing comma is accepted, and a tenth number or an empty text is
// refused with faults untouched.
int plat_serialparsefaults(const char *text, PLATSERIALFAULTS *faults) {
    if (!text || !faults) return 0;
    int v[9] = {};
    int n = 0;
    const char *at = text;
    while (*at && n < 9) {
        char *end = nullptr;
        // strtol reports overflow only through errno, which it does not clear on success.
        errno = 0;
        const long x = std::strtol(at, &end, 10);
        if (end == at || errno || x < 0 || x > 1000000) return 0;
        v[n++] = int(x);
        at = end;
        if (*at == ',') at++;
        else if (*at) return 0;
    }
    if (n == 0 || *at) return 0;
    *faults = {uint32_t(v[0]), v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]};
    return 1;
}

void plat_serialvirtualreset() {
    std::lock_guard<std::mutex> hold(pairslock);
    for (auto it = pairs.begin(); it != pairs.end();) {
        Pair *p = it->second.get();
        if (!p->open[0] && !p->open[1]) it = pairs.erase(it);
        else ++it;
    }
}
