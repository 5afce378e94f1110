#include "thread.h"

#include "fatal.h"
#include "platclock.h"
#include "timer.h"
#include "windisplay.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

std::atomic<MUTEX *> liblock{nullptr};

namespace {

// The main-thread record: written once by initthreads before threadsready is published.
std::mutex initlock;
std::atomic<int> threadsready{0};
pthread_t mainhandle{};
int32_t mainid = 0;
std::atomic<int32_t> mainpriority{0};

// The calling thread's own record when createthread started it, and the priority word of
// threads that have no record.
thread_local THREAD *selfrecord = nullptr;
thread_local std::atomic<int32_t> selfpriority{0};

std::mutex criticalmake;
std::atomic<MUTEX *> criticalsection{nullptr};
std::atomic<int32_t> savedpriority{0};

int32_t currenttid() { return static_cast<int32_t>(gettid()); }

int clamppriority(int priority) { return priority < -3 || priority > 3 ? 0 : priority; }

// The system side of a library priority, as far as the system allows: nice 19, 10, 5, 0,
// -5, -10 for -3..2; for 3 the round-robin real-time class, else nice -15.
void applypriority(int32_t tid, int priority) {
    static constexpr int nicevalue[7] = {19, 10, 5, 0, -5, -10, -15};
    if (tid <= 0) return;
    sched_param param{};
    if (priority == 3) {
        param.sched_priority = 1;
        if (sched_setscheduler(tid, SCHED_RR, &param) == 0) return;
    } else if (sched_getscheduler(tid) == SCHED_RR) {
        param.sched_priority = 0;
        sched_setscheduler(tid, SCHED_OTHER, &param);
    }
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nicevalue[priority + 3]);
}

std::atomic<int32_t> *priorityword(THREAD *target, int32_t *tid) {
    initthreads();
    if (!target) {
        *tid = mainid;
        return &mainpriority;
    }
    if (target == THISTHREAD) {
        *tid = currenttid();
        if (pthread_equal(pthread_self(), mainhandle)) return &mainpriority;
        if (selfrecord) return &selfrecord->priority;
        return &selfpriority;
    }
    *tid = target->id.load();
    return &target->priority;
}

// The hand-over between createthread and the new thread: the thread publishes its id and
// waits until its record is filled and its priority set. Both sides hold a reference.
struct THREADSTART {
    THREADFUNC function;
    THREAD *record;
    std::atomic<int32_t> tid{0};
    std::atomic<int> go{0};
    std::atomic<int> refs{2};
};

void dropstart(THREADSTART *start) {
    if (start->refs.fetch_sub(1) == 1) delete start;
}

void *threadentry(void *arg) {
    auto *start = static_cast<THREADSTART *>(arg);
    start->tid.store(currenttid());
    start->tid.notify_one();
    start->go.wait(0);
    const THREADFUNC function = start->function;
    selfrecord = start->record;
    dropstart(start);
    function();
    return nullptr;
}

} // namespace

void initthreads() {
    if (threadsready.load()) return;
    std::lock_guard<std::mutex> hold(initlock);
    if (threadsready.load()) return;
    mainhandle = pthread_self();
    mainid = currenttid();
    liblock.store(newmutex());
    threadsready.store(1);
}

int createthread(THREADFUNC function, int stacksize, int priority, THREAD *record) {
    initthreads();
    // The new thread's start-up may need the display lock the caller holds: the main
    // thread, which locks the display surface, must unlock it first.
    if (const auto locked = windisplayhooks.surfacelocked.load();
        locked && locked() && ismainthread(nullptr))
        FATALERROR("createthread - UNLOCK DDRAW SURFACE BEFORE CALLING.\n");
    if (!function || !record) return 0;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    if (stacksize > 0) {
        const size_t least = static_cast<size_t>(PTHREAD_STACK_MIN);
        const size_t asked = static_cast<size_t>(stacksize);
        pthread_attr_setstacksize(&attr, asked < least ? least : asked);
    }
    auto *start = new THREADSTART{function, record};
    pthread_t handle;
    const int failed = pthread_create(&handle, &attr, threadentry, start);
    pthread_attr_destroy(&attr);
    if (failed) {
        delete start;
        return 0;
    }
    start->tid.wait(0);
    const int32_t tid = start->tid.load();
    priority = clamppriority(priority);
    record->handle = handle;
    record->stacksize = stacksize;
    record->priority.store(priority);
    record->reserved = 0;
    record->id.store(tid);
    record->attached.store(1);
    applypriority(tid, priority);
    start->go.store(1);
    start->go.notify_one();
    dropstart(start);
    sched_yield();
    return 1;
}

int createstackthread(THREADFUNC, void *, int, int, THREAD *) {
    FATALERROR("createstackthread - NOT SUPPORTED ON THIS PLATFORM, USE CREATETHREAD.\n");
}

void removethread(THREAD *record) {
    if (!record) FATALERROR("removethread - CANNOT REMOVE THE MAIN THREAD.\n");
    if (record == THISTHREAD) record = selfrecord;
    if (!record || pthread_equal(pthread_self(), record->handle)) {
        if (record && record->attached.exchange(0)) pthread_detach(record->handle);
        pthread_exit(nullptr);
    }
    if (!record->attached.exchange(0)) return;
    // Cancellation ends the thread at its next wait or sleep and unwinds its stack, so
    // locks it holds through guards are given back; it has ended when this returns.
    pthread_cancel(record->handle);
    pthread_join(record->handle, nullptr);
}

void jointhread(THREAD *record) {
    if (!record || record == THISTHREAD || !record->attached.exchange(0)) return;
    if (pthread_equal(pthread_self(), record->handle))
        pthread_detach(record->handle);
    else
        pthread_join(record->handle, nullptr);
}

void exitthread() { pthread_exit(nullptr); }

void threadsleep(int milliseconds) {
    if (milliseconds <= 0) {
        sched_yield();
        return;
    }
    timespec t{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

static uint64_t tickdeadline(int ticks) {
    const int rate = timerrate() > 0 ? timerrate() : 100;
    const int64_t ms = ticks > 0 ? static_cast<int64_t>(ticks) * 1000 / rate : 0;
    return plat_clock()->now() + static_cast<uint64_t>(ms) * PLAT_MS;
}

void sleepticks(int ticks) { plat_clock()->waitfds(nullptr, 0, tickdeadline(ticks)); }

int ismainthread(THREAD *target) {
    initthreads();
    if (target == THISTHREAD) return 1;
    if (!target) return pthread_equal(pthread_self(), mainhandle) ? 1 : 0;
    return pthread_equal(pthread_self(), target->handle) ? 1 : 0;
}

int getthreadpriority(THREAD *target) {
    int32_t tid;
    return priorityword(target, &tid)->load();
}

void setthreadpriority(THREAD *target, int priority) {
    int32_t tid;
    std::atomic<int32_t> *word = priorityword(target, &tid);
    priority = clamppriority(priority);
    word->store(priority);
    applypriority(tid, priority);
}

void startcriticalsection() {
    MUTEX *section = criticalsection.load();
    if (!section) {
        std::lock_guard<std::mutex> hold(criticalmake);
        section = criticalsection.load();
        if (!section) {
            section = allocmutex();
            criticalsection.store(section);
        }
    }
    lockmutex(section);
    const int priority = getthreadpriority(THISTHREAD);
    if (priority != 3) {
        savedpriority.store(priority);
        setthreadpriority(THISTHREAD, 3);
    }
}

void endcriticalsection() {
    MUTEX *section = criticalsection.load();
    if (!section) FATALERROR("endcriticalsection - CALLED WITHOUT A STARTCRITICALSECTION CALL.\n");
    setthreadpriority(THISTHREAD, savedpriority.load());
    unlockmutex(section);
}

// ---- events: an eventfd each. Its counter is the signal: an auto-reset wait reads it
// back to 0, a manual-reset wait only looks at it.

struct EVENTREC {
    int fd;
    int manual;
    std::atomic<int> waiters{0};
};

namespace {

constexpr int MAXWAITEVENTS = 64;

EVENT makeevent(int manual) {
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0) return nullptr;
    return new EVENTREC{fd, manual};
}

void signalevent(EVENT event) {
    const uint64_t one = 1;
    while (write(event->fd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

void drainevent(EVENT event) {
    uint64_t value;
    while (read(event->fd, &value, sizeof value) < 0 && errno == EINTR) {
    }
}

// Takes the signal when there is one: 1 if the event was signalled.
int takeevent(EVENT event) {
    if (event->manual) {
        pollfd p{event->fd, POLLIN, 0};
        return poll(&p, 1, 0) > 0 ? 1 : 0;
    }
    uint64_t value;
    ssize_t got;
    while ((got = read(event->fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return got == sizeof value ? 1 : 0;
}

// Index of the event that was signalled, -1 at the deadline or on failure.
int waitany(int count, const EVENT *events, uint64_t deadline) {
    if (count <= 0 || count > MAXWAITEVENTS || !events) return -1;
    for (int i = 0; i < count; i++)
        if (!events[i]) return -1;
    pollfd fds[MAXWAITEVENTS];
    // Counted as a waiter until the wait ends, also when the thread is cancelled in it.
    struct Waiting {
        int count;
        const EVENT *events;
        Waiting(int n, const EVENT *e) : count(n), events(e) {
            for (int i = 0; i < count; i++) events[i]->waiters.fetch_add(1);
        }
        ~Waiting() {
            for (int i = 0; i < count; i++) events[i]->waiters.fetch_sub(1);
        }
        Waiting(const Waiting &) = delete;
        Waiting &operator=(const Waiting &) = delete;
    } waiting(count, events);
    int result = -1;
    while (result < 0) {
        for (int i = 0; i < count; i++) fds[i] = {events[i]->fd, POLLIN, 0};
        if (plat_clock()->waitfds(fds, count, deadline) <= 0) break;
        // Another waiter may have taken an auto-reset signal first: then wait again.
        for (int i = 0; i < count && result < 0; i++)
            if ((fds[i].revents & POLLIN) && takeevent(events[i])) result = i;
    }
    return result;
}

} // namespace

EVENT createevent() { return makeevent(0); }
EVENT createmanualevent() { return makeevent(1); }

void setevent(THREAD *, EVENT event) { setevent(event); }

void setevent(EVENT event) {
    if (event) signalevent(event);
}

void resetevent(EVENT event) {
    if (event) drainevent(event);
}

void pulseevent(EVENT event) {
    if (!event) return;
    if (event->manual) {
        signalevent(event);
        sched_yield();
        drainevent(event);
    } else if (event->waiters.load() > 0) {
        signalevent(event);
    }
}

int testevent(EVENT event) { return event ? takeevent(event) : 0; }

void waitevent(EVENT event) { waitany(1, &event, PLAT_FOREVER); }

int waiteventticks(EVENT event, int ticks) {
    return waitany(1, &event, tickdeadline(ticks)) == 0 ? 1 : 0;
}

EVENT waitevents(int count, const EVENT *events) {
    const int i = waitany(count, events, PLAT_FOREVER);
    return i < 0 ? nullptr : events[i];
}

EVENT waitobjects(int count, const EVENT *events, int milliseconds) {
    const uint64_t deadline =
        milliseconds < 0 ? PLAT_FOREVER
                         : plat_clock()->now() + static_cast<uint64_t>(milliseconds) * PLAT_MS;
    const int i = waitany(count, events, deadline);
    return i < 0 ? nullptr : events[i];
}

void closeevent(EVENT event) {
    if (!event) return;
    close(event->fd);
    delete event;
}

void setcloseevent(EVENT event) {
    setevent(event);
    closeevent(event);
}

void setlasterror(int code) { errno = code; }
int getlasterror() { return errno; }

int geterrorstring(char *buffer) {
    const int code = 0;
    if (buffer) std::snprintf(buffer, 32, "[%5d] sorry, not implemented", code);
    return code;
}
