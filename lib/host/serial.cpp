// The serial port module: the rings, the calls on them and the serial thread.
#include "serial.h"

#include "exitlist.h"
#include "fatal.h"
#include "platclock.h"
#include "platserial.h"
#include "thread.h"
#include "timer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

// Moves bytes between serial devices and per-port ring buffers on one background thread, so that
// callers copy to and from memory and leave device reads and writes to the thread. serialstart
// puts a record in the table and, for the first port, creates the wake event, the thread and the
// tick timer; the last serialclose takes them down. Writers fill outring and readers empty inring
// under seriallock, then wake the thread, which runs portio on each port once per round. To close,
// the caller marks the record, the thread closes the device and clears the entry, and the caller
// then deletes the record.
const int serialspeeds[16] = {300,  600,   1200,  1800,  2000,  2400,   3600,   4800,
                              7200, 9600, 14400, 19200, 28800, 57600, 115200, 230400};

namespace {

struct SERIALPORT {
    int32_t closing;    // the close request: the thread closes the device and the entry
    PLATSERIAL *device;
    int32_t dead;       // a device error: no more I/O, no carrier, until closed
    // Index of the oldest unread byte. The next byte goes in at (instart + incount) % SERIAL_RING;
    // the count is kept because equal start and end positions could mean either empty or full.
    int32_t instart;
    int32_t incount;
    uint8_t inring[SERIAL_RING];
    int32_t outstart;
    int32_t outcount;
    uint8_t outring[SERIAL_RING];
};

// The serial lock guards the table, every record and every device call.
std::mutex seriallock;
SERIALPORT *ports[SERIAL_PORTS];
// Raised in serialstart before the thread exists and lowered in serialclose after the record has
// left the table, so the thread keeps running until it has closed the last device.
std::atomic<int> openports{0};
std::atomic<int> running{0};
std::atomic<int> starts{0};
THREAD serialthread;
int wakefd = -1;

// The round handshake of serialsync.
std::mutex roundlock;
std::condition_variable roundmoved;
// Number of the newest round asked for; roundsdone follows it, and a waiter goes on once
// roundsdone reaches its own number.
uint64_t roundwanted = 0; // under roundlock
uint64_t roundsdone = 0;  // under roundlock

void wake() {
    // The eventfd counter keeps the signal, so a wake sent while the thread is busy makes its next
    // wait return at once. Several wakes before that wait merge into one.
    if (wakefd < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t r = ::write(wakefd, &one, sizeof one);
}

bool portok(int port) { return port >= 0 && port < SERIAL_PORTS; }

SERIALPORT *openport(int port) { return portok(port) ? ports[port] : nullptr; }

// Moves bytes between one port's device and its rings. Under the lock.
void portio(SERIALPORT *p) {
    if (p->dead || p->closing) return;
    // Each pass reads one contiguous stretch, so a wrap takes two passes. With instart =
    // SERIAL_RING - 10 and incount = 4, the first read gets at most 6 bytes up to the end of the
    // array; if it gets them all, the next starts at index 0 and may fill up to instart. A result
    // of 0 means nothing more for now.
    while (p->incount < SERIAL_RING) {
        const int at = (p->instart + p->incount) % SERIAL_RING;
        const int free = at >= p->instart ? SERIAL_RING - at : p->instart - at;
        const int n = plat_serialread(p->device, p->inring + at, std::min(free, SERIAL_RING - p->incount));
        if (n < 0) p->dead = 1;
        if (n <= 0) break;
        p->incount += n;
    }
    // Sends from the oldest byte, again in contiguous stretches. A short write just advances
    // outstart, and what is left stays queued for a later round.
    while (!p->dead && p->outcount > 0) {
        const int n = plat_serialwrite(p->device, p->outring + p->outstart,
                                       std::min(p->outcount, SERIAL_RING - p->outstart));
        if (n < 0) p->dead = 1;
        if (n <= 0) break;
        p->outstart = (p->outstart + n) % SERIAL_RING;
        p->outcount -= n;
    }
}

void serialloop() {
    while (openports.load() > 0) {
        // Wait for the wake event, a device, a due byte of a virtual line or the read time-out.
        pollfd fds[SERIAL_PORTS + 1];
        int count = 0;
        fds[count++] = {wakefd, POLLIN, 0};
        // Upper bound of the wait; a device with a byte due sooner shortens it below.
        int timeout = SERIAL_READTIMEOUTMS;
        {
            std::lock_guard<std::mutex> hold(seriallock);
            for (SERIALPORT *p : ports) {
                if (!p || p->dead || p->closing) continue;
                short events = 0;
                // A full inring is not polled for input, since unread device data would end every
                // wait at once with no room to store it. The wake sent by a reader brings the port
                // back into the poll set.
                if (p->incount < SERIAL_RING) events |= POLLIN;
                if (p->outcount > 0 && plat_serialwritepoll(p->device)) events |= POLLOUT;
                if (events) fds[count++] = {plat_serialfd(p->device), events, 0};
                const int due = plat_serialdue(p->device);
                if (due >= 0) timeout = std::min(timeout, due);
            }
        }
        const PLATCLOCK *clk = plat_clock();
        clk->waitfds(fds, count, clk->now() + uint64_t(timeout) * PLAT_MS);
        uint64_t v;
        // Resets the event counter to 0. The descriptor is non-blocking, so this returns at once
        // when a device or the time-out ended the wait.
        [[maybe_unused]] ssize_t r = ::read(wakefd, &v, sizeof v);

        uint64_t want;
        {
            std::lock_guard<std::mutex> hold(roundlock);
            // Read before the device work, so a round satisfies just the requests made before it
            // began. If want is 4 and a request for 5 arrives during portio, roundsdone becomes 4
            // and the requester of 5 waits for the next round.
            want = roundwanted;
        }
        {
            std::lock_guard<std::mutex> hold(seriallock);
            for (SERIALPORT *&p : ports) {
                if (!p) continue;
                // Output still in outring is dropped here, not sent. Clearing p through the
                // reference empties the table entry, which is what serialclose waits to see.
                if (p->closing) {
                    plat_serialpurge(p->device, 1, 1);
                    plat_serialclose(p->device);
                    p->device = nullptr;
                    p = nullptr; // the closer frees the record
                    continue;
                }
                portio(p);
            }
        }
        {
            std::lock_guard<std::mutex> hold(roundlock);
            roundsdone = std::max(roundsdone, want);
        }
        roundmoved.notify_all();
    }
    // The last round: whoever waits on it goes on.
    {
        std::lock_guard<std::mutex> hold(roundlock);
        roundsdone = roundwanted;
    }
    roundmoved.notify_all();
}

// On the manual clock each tick runs one round of the thread, so that bytes move in step
// with the ticks whatever the system's scheduling.
void serialtick() {
    if (plat_clock()->manual) serialsync();
}

// Takes up to n bytes (peek: copies them). Under the lock.
int take(SERIALPORT *p, int n, void *buffer, bool peek) {
    // Clamps to what the ring holds and turns a negative n into 0, so callers may pass a maximum
    // unchecked.
    n = std::max(0, std::min(n, int(p->incount)));
    uint8_t *out = static_cast<uint8_t *>(buffer);
    for (int i = 0; i < n; i++) out[i] = p->inring[(p->instart + i) % SERIAL_RING];
    if (!peek) {
        // With instart = SERIAL_RING - 2 and n = 5, two bytes come from the end of the array and
        // three from its front, and instart becomes 3.
        p->instart = (p->instart + n) % SERIAL_RING;
        p->incount -= n;
    }
    return n;
}

// Call under the lock and with n no larger than the free room: nothing is checked here, and a
// larger n would overwrite bytes not yet sent.
int queue(SERIALPORT *p, int n, const void *data) {
    const uint8_t *in = static_cast<const uint8_t *>(data);
    for (int i = 0; i < n; i++) p->outring[(p->outstart + p->outcount + i) % SERIAL_RING] = in[i];
    p->outcount += n;
    return n;
}

} // namespace

int serialthreadrunning() { return running.load(); }
int serialthreadstarts() { return starts.load(); }

// Waits until the thread has completed a round that began after this call. The caller must not
// hold seriallock, because the round needs it.
void serialsync() {
    std::unique_lock<std::mutex> hold(roundlock);
    if (!running.load()) return;
    const uint64_t target = ++roundwanted;
    hold.unlock();
    wake();
    hold.lock();
    roundmoved.wait(hold, [target] { return roundsdone >= target || !running.load(); });
}

int serialopen(int port) {
    if (!portok(port)) {
        reporterror(__FILE__, __LINE__, "serialopen - INVALID PORT %d\n", port);
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(seriallock);
        // A port that is already open counts as success, and its device and settings stay as they
        // are.
        if (ports[port]) return 1;
    }
    PLATSERIAL *device = plat_serialopen(port);
    if (!device) return 0;
    // serialstart owns the device only when it succeeds; after a failure it is closed here.
    if (serialstart(port, device) < 0) {
        plat_serialclose(device);
        return 0;
    }
    return 1;
}

// Returns the port number, or -1 with the device still the caller's. A port of -1 asks for a free
// entry.
int serialstart(int port, PLATSERIAL *device) {
    if (!device || port < -1 || port >= SERIAL_PORTS) return -1;
    std::unique_lock<std::mutex> hold(seriallock);
    bool first = false;
    if (port < 0) {
        // Searches downwards, so the highest free entry is taken: when SERIAL_PORTS - 1 is in use,
        // SERIAL_PORTS - 2 is tried next.
        for (int i = SERIAL_PORTS - 1; i >= 0 && port < 0; i--)
            if (!ports[i]) port = i;
        if (port < 0) return -1;
    } else if (ports[port]) {
        return -1;
    }
    // The count goes up before createthread because serialloop ends as soon as it reads 0. If the
    // event or the thread can't be made, the count, running and wakefd all go back to their idle
    // values.
    if (openports.fetch_add(1) == 0) {
        static bool registered = false;
        if (!registered) registered = addexitfunc(closeallserial) != 0;
        // The previous thread has ended (the last close joins it).
        wakefd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        running.store(1);
        if (wakefd < 0 || !createthread(serialloop, 0, 2, &serialthread)) {
            running.store(0);
            if (wakefd >= 0) ::close(wakefd);
            wakefd = -1;
            openports.fetch_sub(1);
            return -1;
        }
        starts.fetch_add(1);
        first = true;
    }
    SERIALPORT *p = new SERIALPORT{};
    p->device = device;
    ports[port] = p;
    hold.unlock();
    // Done after the lock is released: a tick may call serialsync, which waits for a round that
    // needs seriallock.
    if (first) addtimer(serialtick);
    wake();
    return port;
}

void serialclose(int port) {
    SERIALPORT *p;
    {
        std::lock_guard<std::mutex> hold(seriallock);
        p = openport(port);
        // A second closer of the same port returns at once, without waiting for the first to
        // finish, so the record is deleted once.
        if (!p || p->closing) return;
        p->closing = 1;
    }
    wake();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(seriallock);
            // The record is freed after this loop, so if the port is reopened meanwhile the new
            // record has another address and the comparison still ends the wait.
            if (ports[port] != p) break;
        }
        threadsleep(1);
    }
    delete p;
    if (openports.fetch_sub(1) == 1) {
        removetimer(serialtick);
        wake(); // the thread sees no port and ends
        jointhread(&serialthread);
        running.store(0);
        roundmoved.notify_all();
        ::close(wakefd);
        wakefd = -1;
    }
}

void closeallserial() {
    for (int port = 0; port < SERIAL_PORTS; port++) serialclose(port);
}

int serialvalid(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    return openport(port) ? 1 : 0;
}

int serialset(int port, int speed, int parity, int stopbits, int databits) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    if (!p) {
        reporterror(__FILE__, __LINE__,
                    "serialset - WIN95 VERSION OF SERIALSET()\nMUST BE CALLED WITH AN OPEN PORT.\n");
        return 0;
    }
    // Values 0 to 15 index the speed table and others are taken as the rate itself: 9 gives 9600,
    // and so does 9600.
    const int baud = speed >= 0 && speed < 16 ? serialspeeds[speed] : speed;
    // The data bits are coded as an offset from 5, so 3 means 8 bits.
    const int bits = databits + 5;
    return plat_serialset(p->device, baud, bits, parity == 1 ? 1 : parity == 3 ? 2 : 0,
                          stopbits == 1 ? 2 : 1);
}

// All or nothing: when the whole block doesn't fit in the free room, nothing is queued and 0 is
// returned.
int serialwrite(int port, int length, const void *data) {
    int n = 0;
    {
        std::lock_guard<std::mutex> hold(seriallock);
        SERIALPORT *p = openport(port);
        if (!p || length <= 0 || !data || length > SERIAL_RING - p->outcount) return 0;
        n = queue(p, length, data);
    }
    wake();
    return n;
}

// Queues as much as fits and returns that count, which may be less than length or 0.
int serialput(int port, int length, const void *data) {
    int n = 0;
    {
        std::lock_guard<std::mutex> hold(seriallock);
        SERIALPORT *p = openport(port);
        if (!p || length <= 0 || !data) return 0;
        n = queue(p, std::min(length, SERIAL_RING - int(p->outcount)), data);
    }
    if (n) wake();
    return n;
}

int serialwritewait(int port, int length, const void *data, int ticks) {
    if (length <= 0 || length > SERIAL_RING) return 0;
    const uint32_t start = taskclock.load();
    // The unsigned difference stays right when taskclock wraps: from 0xFFFFFFF0 to 5 it gives 21.
    // After a time-out serialwrite still makes one attempt, which returns 0 if the room is still
    // too small.
    while (serialvalid(port) && serialroom(port) < length &&
           int32_t(taskclock.load() - start) < ticks)
        tickpause();
    return serialwrite(port, length, data);
}

int serialread(int port, int maximum, void *buffer) {
    int n = 0;
    {
        std::lock_guard<std::mutex> hold(seriallock);
        SERIALPORT *p = openport(port);
        if (!p || !buffer) return 0;
        n = take(p, maximum, buffer, false);
    }
    // Taking bytes makes room, so the thread may have to start polling a port whose ring was full.
    if (n) wake();
    return n;
}

int serialpeek(int port, int maximum, void *buffer) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    if (!p || !buffer) return 0;
    return take(p, maximum, buffer, true);
}

// Takes n bytes or none: with fewer in the ring it returns 0 and leaves them there.
int serialreadexact(int port, int n, void *buffer) {
    int got = 0;
    {
        std::lock_guard<std::mutex> hold(seriallock);
        SERIALPORT *p = openport(port);
        if (!p || !buffer || n <= 0 || p->incount < n) return 0;
        got = take(p, n, buffer, false);
    }
    wake();
    return got;
}

// Has no time limit: it ends with n bytes, or with 0 when the port is closed, closing or dead. A
// larger n than the ring holds is refused, as it could not be met.
int serialreadwait(int port, int n, void *buffer) {
    if (n <= 0 || n > SERIAL_RING || !buffer) return 0;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(seriallock);
            SERIALPORT *p = openport(port);
            if (!p || p->closing) return 0;
            if (p->incount >= n) {
                take(p, n, buffer, false);
                break;
            }
            // A dead device brings nothing more: the wait would never end.
            if (p->dead) return 0;
        }
        if (plat_clock()->manual) serialsync();
        tickpause();
    }
    wake();
    return n;
}

int waitserialin(int port, int n, void *buffer, int ticks) {
    if (n > SERIAL_RING) {
        reporterror(__FILE__, __LINE__,
                    "waitserialin - SORRY, READING MORE THAN %d BYTES AT ONCE IS NOT SUPPORTED\n",
                    SERIAL_RING);
        return 0;
    }
    if (n <= 0 || !buffer) return 0;
    const uint32_t start = taskclock.load();
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(seriallock);
            SERIALPORT *p = openport(port);
            if (!p) return 0;
            // At the time-out whatever has arrived is taken, so the result may be less than n;
            // with ticks at 0 this happens on the first pass.
            if (p->incount >= n || int32_t(taskclock.load() - start) >= ticks) {
                const int got = take(p, n, buffer, false);
                if (got) wake();
                return got;
            }
        }
        tickpause();
    }
}

int serialincount(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    return p ? p->incount : 0;
}

int serialoutcount(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    return p ? p->outcount : 0;
}

int serialroom(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    return p ? SERIAL_RING - p->outcount : 0;
}

// The discards happen at once under the lock (the thread does all its device work under it
// too), so that no byte the discard should have taken can come later.
void serialpurgein(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    if (!p) return;
    // A dead device is left alone, but its ring is still emptied.
    if (!p->dead) plat_serialpurge(p->device, 1, 0);
    p->instart = p->incount = 0;
}

void serialpurgeout(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    if (!p) return;
    if (!p->dead) plat_serialpurge(p->device, 0, 1);
    p->outstart = p->outcount = 0;
}

int serialcarrier(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    return p && !p->dead && !p->closing ? plat_serialcarrier(p->device) : 0;
}

void serialraisedtr(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    if (SERIALPORT *p = openport(port); p && !p->dead) plat_serialdtr(p->device, 1);
}

void serialdropdtr(int port) {
    std::lock_guard<std::mutex> hold(seriallock);
    if (SERIALPORT *p = openport(port); p && !p->dead) plat_serialdtr(p->device, 0);
}

void serialtestfill(int port, int n) {
    std::lock_guard<std::mutex> hold(seriallock);
    SERIALPORT *p = openport(port);
    if (!p) return;
    if (p->instart < 0 || p->instart >= SERIAL_RING) {
        reporterror(__FILE__, __LINE__, "serial thread - INVALID START VALUE %x\n",
                    unsigned(p->instart));
        return;
    }
    n = std::min(n, SERIAL_RING);
    // Writes a test pattern over the ring from instart on, replacing unread bytes there. With n =
    // 3 and instart = 0 the bytes are 2, 0, 2. The count grows to n if it was lower and does not
    // shrink.
    for (int i = n - 1; i >= 0; i--) {
        const int at = (p->instart + (n - 1 - i)) % SERIAL_RING;
        p->inring[at] = uint8_t((i ^ at) & 0xFF);
    }
    p->incount = std::max(int(p->incount), n);
}

void serialstate(int port, int32_t *instart, int32_t *incount, int32_t *readpending,
                 int32_t *outstart, int32_t *outcount, int32_t *writepending) {
    std::lock_guard<std::mutex> hold(seriallock);
    const SERIALPORT *p = openport(port);
    // Stands in for a port that isn't open, so all six values are reported as 0.
    const SERIALPORT none{};
    if (!p) p = &none;
    const bool live = p != &none && !p->dead;
    if (instart) *instart = p->instart;
    if (incount) *incount = p->incount;
    if (readpending) *readpending = live && p->incount < SERIAL_RING;
    if (outstart) *outstart = p->outstart;
    if (outcount) *outcount = p->outcount;
    if (writepending) *writepending = live && p->outcount > 0;
}
