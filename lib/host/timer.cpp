#include "timer.h"

#include "exitlist.h"
#include "fatal.h"
#include "mutex.h"
#include "platclock.h"
#include "systask.h"
#include "thread.h"

#include <array>
#include <mutex>

std::atomic<uint32_t> tickcount{0};
std::atomic<uint32_t> taskclock{0};
std::atomic<TIMERFUNC> timerclearhook{nullptr};

namespace {

// ---- main timer

std::atomic<int> rate{0};    // ticks a second while running
std::atomic<int> running{0}; // the rate again; 0 = stopped
std::atomic<int32_t> holdcount{0};
std::array<std::atomic<TIMERFUNC>, TIMERLIST_SIZE> timerlist{};
// Held while the list runs and while it is edited, so an edit waits out a running
// callback; recursive, so a callback may edit the list.
std::recursive_mutex listlock;
std::atomic<int> killregistered{0};

THREAD timerthread;
std::atomic<int> timerthreadexists{0};
// A beat signals the published events under this lock; a thread unpublishes its event
// under it before closing it.
std::mutex wakelock;
std::atomic<EVENT> timerevent{nullptr};
// Beats the timer thread has yet to run. A beat that comes while the thread is still busy
// with an earlier one is run when the thread gets to it, not merged into that one; at most
// a quarter of a second of them waits (latebound), and beats past that are dropped.
std::atomic<int32_t> latebeats{0};
int32_t latebound() {
    const int r = rate.load();
    return r / 4 > 1 ? r / 4 : 1;
}

// ---- timer hook

std::atomic<TIMERFUNC> hookfunc{nullptr};
THREAD hookthread;
std::atomic<int> hookrunning{0}; // the hook thread exists
std::atomic<EVENT> hookevent{nullptr};

// ---- secondary timer
// One record per run of the secondary thread. The thread holds a reference, so the lock
// and the event live as long as it does, even when the timer is stopped from one of its
// own callbacks.

struct SECTIMER {
    MUTEX *lock = nullptr;
    TIMERFUNC list[TIMERLIST_SIZE] = {}; // edited and run under lock
    THREAD thread;
    std::atomic<EVENT> event{nullptr};
    std::atomic<int> stop{0};
    std::atomic<int> released{0}; // the thread has been joined or marked for release
    bool threaded = false;
    int refs = 0; // under seclife
};

std::mutex seclife; // the current record and every reference count; held only briefly
SECTIMER *sectimer = nullptr;
std::atomic<SECTIMER *> secstarting{nullptr}; // handed from wininittimer to the new thread
std::atomic<int> secregistered{0};

void runtimerlist() {
    for (auto &slot : timerlist) {
        TIMERFUNC f = slot.load();
        if (!f) break;
        f();
    }
}

void timerthreadmain() {
    EVENT ev = timerevent.load();
    for (;;) {
        waitevent(ev);
        // Stopped, or stopped from a callback and started again with a new thread.
        if (!running.load() || timerevent.load() != ev) break;
        // Every beat since the last wake-up, each a tick of its own; a hold drops the rest.
        for (int32_t n = latebeats.exchange(0); n > 0; n--) {
            if (!running.load() || timerevent.load() != ev || holdcount.load() != 0) break;
            std::lock_guard<std::recursive_mutex> hold(listlock);
            tickcount.fetch_add(1);
            taskclock.fetch_add(1);
            runtimerlist();
        }
    }
    {
        // Unpublished unless a new start published its own (a copy: a failed exchange
        // would overwrite ev with the other one).
        std::lock_guard<std::mutex> hold(wakelock);
        EVENT mine = ev;
        timerevent.compare_exchange_strong(mine, nullptr);
    }
    closeevent(ev);
}

void hookthreadmain() {
    EVENT ev = hookevent.load();
    // Until the hook is cleared, or cleared from the hook and set again with a new thread.
    for (TIMERFUNC f; (f = hookfunc.load()) && hookevent.load() == ev;) {
        f();
        waitevent(ev);
    }
    {
        std::lock_guard<std::mutex> hold(wakelock);
        EVENT mine = ev;
        hookevent.compare_exchange_strong(mine, nullptr);
    }
    closeevent(ev);
}

SECTIMER *secacquire() {
    std::lock_guard<std::mutex> hold(seclife);
    if (sectimer) sectimer->refs++;
    return sectimer;
}

void secrelease(SECTIMER *p) {
    bool last;
    {
        std::lock_guard<std::mutex> hold(seclife);
        last = --p->refs == 0;
    }
    if (!last) return;
    if (EVENT ev = p->event.load()) closeevent(ev);
    freemutex(p->lock);
    delete p;
}

void runseclist(SECTIMER *p) {
    lockmutex(p->lock);
    // Indexed live: a callback may remove itself or others.
    for (int i = 0; i < TIMERLIST_SIZE && !p->stop.load(); i++) {
        TIMERFUNC f = p->list[i];
        if (!f) break;
        f();
    }
    unlockmutex(p->lock);
}

void secthreadmain() {
    SECTIMER *p = secstarting.exchange(nullptr);
    EVENT ev = p->event.load();
    for (;;) {
        waitevent(ev);
        if (p->stop.load()) break;
        runseclist(p);
    }
    secrelease(p);
}

// Marks the record stopped and takes it away as the current one; the caller holds a
// reference. Callbacks never run after this.
void secmarkstop(SECTIMER *p) {
    lockmutex(p->lock);
    {
        std::lock_guard<std::mutex> hold(seclife);
        if (sectimer == p) {
            sectimer = nullptr;
            p->refs--;
        }
    }
    p->stop.store(1);
    unlockmutex(p->lock);
}

// Ends the record's thread once it is marked stopped; called without its lock held. Only
// the first caller waits for the thread (on the thread itself: marks it to be released
// when it ends).
void secendthread(SECTIMER *p) {
    if (p->threaded && !p->released.exchange(1)) {
        setevent(p->event.load());
        jointhread(&p->thread);
    }
}

// The beat of the real clock: wake the threads.
void realbeat() {
    {
        std::lock_guard<std::mutex> hold(wakelock);
        EVENT ev = timerevent.load();
        if (ev && holdcount.load() == 0) {
            const int32_t bound = latebound();
            int32_t n = latebeats.load();
            while (n < bound && !latebeats.compare_exchange_weak(n, n + 1)) {
            }
            setevent(ev);
        }
        if (EVENT hook = hookevent.load()) setevent(hook);
    }
    wakesectimer();
}

// The beat of the manual clock: the same steps in the same order on this thread.
void manualbeat() {
    if (running.load() && holdcount.load() == 0) {
        std::lock_guard<std::recursive_mutex> hold(listlock);
        tickcount.fetch_add(1);
        taskclock.fetch_add(1);
        runtimerlist();
    }
    if (TIMERFUNC hook = hookfunc.load()) hook();
    if (SECTIMER *p = secacquire()) {
        if (!p->stop.load()) runseclist(p);
        secrelease(p);
    }
}

PLATBEAT beatfor(const PLATCLOCK *clk) { return clk->manual ? manualbeat : realbeat; }

// Starts the hook thread for the hook function set; 0 when it could not be started.
int starthookthread() {
    EVENT ev = createevent();
    if (ev) hookevent.store(ev);
    if (!ev || !createthread(hookthreadmain, 0, 3, &hookthread)) {
        hookevent.store(nullptr);
        closeevent(ev);
        return 0;
    }
    hookrunning.store(1);
    return 1;
}

// Ends the hook thread and waits for it, keeping the hook function: the thread leaves as
// soon as its event is no longer the published one.
void endhookthread() {
    if (!hookrunning.exchange(0)) return;
    {
        std::lock_guard<std::mutex> hold(wakelock);
        if (EVENT ev = hookevent.exchange(nullptr)) setevent(ev);
    }
    jointhread(&hookthread);
}

// Ends the timer thread once running is clear and no beat can come any more.
void endtimerthread() {
    if (!timerthreadexists.exchange(0)) return;
    {
        std::lock_guard<std::mutex> hold(wakelock);
        if (EVENT ev = timerevent.load()) setevent(ev);
    }
    jointhread(&timerthread);
}

} // namespace

int timerrate() { return rate.load(); }

void killtimer() {
    if (running.exchange(0)) {
        rate.store(0);
        plat_clock()->stop();
        endtimerthread();
    }
    // No hook runs once the timer is stopped; the next start starts it again.
    endhookthread();
    latebeats.store(0);
    holdcount.store(0);
    timerclearhook.store(nullptr);
}

void inittimer(int r) {
    killtimer();
    if (r == 0) r = 100;
    if (r < 1 || r > 10000) FATALERROR("inittimer - BAD TIMER FREQUENCY SPECIFIED %d\n", r);
    tickcount.store(0);
    if (r > 1000) FATALERROR("inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n");

    const PLATCLOCK *clk = plat_clock();
    if (!clk->manual) {
        // The event exists before the thread, so a stop right after the start still
        // reaches the thread.
        EVENT ev = createevent();
        if (ev) timerevent.store(ev);
        if (!ev || !createthread(timerthreadmain, 0, 2, &timerthread)) {
            timerevent.store(nullptr);
            closeevent(ev);
            FATALERROR("inittimer - FAILED TO CREATE TIMER THREAD.\n");
        }
        timerthreadexists.store(1);
    }
    if (!killregistered.exchange(1)) registerexit(killtimer);
    rate.store(r);
    running.store(r);

    // One beat run directly, without a tick: it wakes the hook and the secondary timer.
    const int32_t saved = holdcount.exchange(1);
    beatfor(clk)();
    holdcount.store(saved);
    if (!clk->start(r, beatfor(clk))) {
        rate.store(0);
        running.store(0);
        endtimerthread();
        FATALERROR("inittimer - FAILED TO INITIALIZE MULTIMEDIA TIMER.\n");
    }

    // Wait for the first tick. On a busy machine the metronome's and the timer thread's
    // first turns may come seconds late; a timer that has not ticked in half a minute (or
    // five periods of a slow rate) cannot run.
    const int waitms = TIMER_FIRSTTICKMS > 5000 / r ? TIMER_FIRSTTICKMS : 5000 / r;
    const uint32_t start = tickcount.load();
    const uint64_t giveup = clk->now() + static_cast<uint64_t>(waitms) * PLAT_MS;
    while (tickcount.load() == start && clk->now() < giveup) tickpause();
    if (tickcount.load() == start) killtimer();
    if (running.load())
        timerclearhook.store(cleartimers);
    else
        FATALERROR("inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
    // A hook set before the timer was stopped runs again.
    if (!clk->manual && hookfunc.load() && !hookrunning.load() && !starthookthread())
        hookfunc.store(nullptr);
}

void addtimer(TIMERFUNC function) {
    if (!function) return;
    holdtimers();
    int slot = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(listlock);
        for (; slot < TIMERLIST_SIZE; slot++) {
            TIMERFUNC f = timerlist[slot].load();
            if (f == function) break;
            if (!f) {
                timerlist[slot].store(function);
                break;
            }
        }
    }
    releasetimers();
    if (slot == TIMERLIST_SIZE)
        FATALERROR("addtimer - LIST FULL.  MAX %d ENTRIES\n", TIMERLIST_SIZE);
}

void removetimer(TIMERFUNC function) {
    if (!function) return;
    holdtimers();
    {
        std::lock_guard<std::recursive_mutex> hold(listlock);
        int slot = 0;
        while (slot < TIMERLIST_SIZE && timerlist[slot].load() != function) slot++;
        if (slot < TIMERLIST_SIZE) {
            for (; slot + 1 < TIMERLIST_SIZE; slot++)
                timerlist[slot].store(timerlist[slot + 1].load());
            timerlist[TIMERLIST_SIZE - 1].store(nullptr);
        }
    }
    releasetimers();
}

int counttimers() {
    int n = 0;
    while (n < TIMERLIST_SIZE && timerlist[n].load()) n++;
    return n;
}

void cleartimers() {
    std::lock_guard<std::recursive_mutex> hold(listlock);
    for (auto &slot : timerlist) slot.store(nullptr);
}

void holdtimers() { holdcount.fetch_add(1); }

void releasetimers() {
    int32_t n = holdcount.load();
    while (n != 0 && !holdcount.compare_exchange_weak(n, n - 1)) {
    }
}

void settimerhook(TIMERFUNC function) {
    if (plat_clock()->manual && !hookrunning.load()) {
        // No thread: the beats call the hook; a new hook runs once at once, as a new
        // hook thread would.
        const TIMERFUNC old = hookfunc.exchange(function);
        if (function && !old) function();
        return;
    }
    if (function) {
        hookfunc.store(function);
        if (!hookrunning.load() && !starthookthread()) hookfunc.store(nullptr);
        return;
    }
    hookfunc.store(nullptr);
    if (!hookrunning.exchange(0)) return;
    {
        std::lock_guard<std::mutex> hold(wakelock);
        if (EVENT ev = hookevent.load()) setevent(ev);
    }
    jointhread(&hookthread);
}

void wininittimer() {
    std::unique_lock<std::mutex> hold(seclife);
    if (sectimer) return;
    if (!secregistered.exchange(1)) registerexit(killsectimer);
    auto *p = new SECTIMER;
    p->lock = allocmutex();
    if (p->lock && !plat_clock()->manual) {
        EVENT ev = createevent();
        p->event.store(ev);
        p->refs = 1; // the thread's
        secstarting.store(p);
        p->threaded = ev && createthread(secthreadmain, 0, 2, &p->thread);
        // The new thread takes its record before the next start may hand over another one.
        while (p->threaded && secstarting.load()) threadsleep(0);
        if (!p->threaded) {
            secstarting.store(nullptr);
            closeevent(ev);
            freemutex(p->lock);
            p->lock = nullptr;
        }
    }
    if (!p->lock) {
        delete p;
        hold.unlock();
        FATALERROR("wininittimer - FAILED TO CREATE SECONDARY TIMER`S THREAD.\n");
    }
    p->refs++; // the current record's
    sectimer = p;
}

void addsectimer(TIMERFUNC function) {
    if (!function) return;
    for (;;) {
        SECTIMER *p = secacquire();
        if (!p) {
            wininittimer();
            continue;
        }
        lockmutex(p->lock);
        const bool stopped = p->stop.load();
        if (!stopped) {
            for (TIMERFUNC &slot : p->list) {
                if (slot == function) break;
                if (!slot) {
                    slot = function;
                    break;
                }
            }
        }
        unlockmutex(p->lock);
        secrelease(p);
        if (!stopped) return; // else it was being stopped: start a new one
    }
}

void removesectimer(TIMERFUNC function) {
    SECTIMER *p = secacquire();
    if (!p) return;
    lockmutex(p->lock);
    int slot = 0;
    while (slot < TIMERLIST_SIZE && p->list[slot] != function) slot++;
    if (function && slot < TIMERLIST_SIZE) {
        for (; slot + 1 < TIMERLIST_SIZE; slot++) p->list[slot] = p->list[slot + 1];
        p->list[TIMERLIST_SIZE - 1] = nullptr;
    }
    // Decided under the lock, so a function added meanwhile keeps the timer alive.
    const bool empty = !p->list[0];
    if (empty) secmarkstop(p);
    unlockmutex(p->lock);
    if (empty) secendthread(p);
    secrelease(p);
}

void killsectimer() {
    if (SECTIMER *p = secacquire()) {
        secmarkstop(p);
        secendthread(p);
        secrelease(p);
    }
}

void wakesectimer() {
    if (SECTIMER *p = secacquire()) {
        if (EVENT ev = p->event.load()) setevent(ev);
        secrelease(p);
    }
}

uint32_t readticks() { return tickcount.load(); }
uint32_t ticksince(uint32_t t) { return tickcount.load() - t; }

static std::atomic<uint32_t> deltamark{0};
static std::atomic<uint32_t> tickmark{0};

uint32_t tickdelta() {
    const uint32_t now = tickcount.load();
    return now - deltamark.exchange(now);
}

void resetticks() { tickcount.store(0); }

void settickmark(int n) { tickmark.store(tickcount.load() + static_cast<uint32_t>(n)); }

int tickmarkreached() {
    return static_cast<int32_t>(tickcount.load() - tickmark.load()) >= 0 ? 1 : 0;
}

void waittickmark() {
    while (!tickmarkreached()) tickpause();
}

void tickpause() {
    const PLATCLOCK *clk = plat_clock();
    clk->waitfds(nullptr, 0, clk->now() + PLAT_MS);
}

void waitticks(int n) {
    const uint32_t end = tickcount.load() + static_cast<uint32_t>(n);
    systemtasks(0);
    while (static_cast<int32_t>(tickcount.load() - end) < 0) {
        tickpause();
        systemtasks(0);
    }
}

void timermanual(int on) {
    if ((plat_clock()->manual != 0) == (on != 0)) {
        if (on) plat_clockmanual(1); // the caller drives it from now on
        return;
    }
    // Move what runs over to the other clock.
    const int r = timerrate();
    const TIMERFUNC hook = hookfunc.load();
    TIMERFUNC sec[TIMERLIST_SIZE] = {};
    if (SECTIMER *p = secacquire()) {
        lockmutex(p->lock);
        for (int i = 0; i < TIMERLIST_SIZE; i++) sec[i] = p->list[i];
        unlockmutex(p->lock);
        secrelease(p);
    }
    settimerhook(nullptr);
    killsectimer();
    killtimer();
    plat_clockmanual(on);
    if (r) inittimer(r);
    if (hook) settimerhook(hook);
    for (TIMERFUNC f : sec)
        if (f) addsectimer(f);
}
