/*
 * Supplies time and a periodic beat through a table of functions, from a real source or a manual
 * one. The real source reads the monotonic clock and calls the beat from its own thread, paced by
 * the two schedule functions. The manual source keeps its own time, which moves one beat at a time
 * in manualbeat, and calls the beat on the advancing thread. plat_clockmanual swaps the table in
 * use, then stops the source it left.
 */
#include "platclock.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <time.h>

// The period is in milliseconds with 16 fraction bits: rate 60 gives 65536000 / 60 = 1092266,
// which is 16 ms and 43690/65536.
void plat_schedulestart(PLATSCHEDULE *s, int rate, int64_t nowms) {
    s->period = (1000u << 16) / static_cast<uint32_t>(rate > 0 ? rate : 1);
    s->fraction = 0;
    s->due = nowms;
}

int64_t plat_schedulenext(PLATSCHEDULE *s, int64_t nowms) {
    // The fraction carries over between beats, so a period that is no whole number of milliseconds
    // does not drift: at rate 60 the first steps are 16, 17, 16 and 17 ms.
    s->fraction += s->period;
    s->due += s->fraction >> 16;
    s->fraction &= 0xFFFF;
    int64_t delay = s->due - nowms - 1;
    if (delay < 1) {
        // Small delays are caught up by beats 1 ms apart; beyond about a second the missed beats
        // are dropped, since due restarts from now.
        if (delay < -1000) s->due = nowms + 1;
        delay = 1;
    }
    return nowms + delay;
}

namespace {

uint64_t monotonicns() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

timespec totimespec(uint64_t ns) {
    timespec t;
    t.tv_sec = static_cast<time_t>(ns / 1000000000u);
    t.tv_nsec = static_cast<long>(ns % 1000000000u);
    return t;
}

// ---- real clock

struct Metronome {
    std::mutex lock; // start and stop
    pthread_t thread{};
    bool running = false; // a thread exists that nobody has joined
    // Plain because realstart writes it before pthread_create; the two atomics below may change
    // while the thread runs.
    int rate = 100;
    std::atomic<int> stopping{0};
    std::atomic<PLATBEAT> beat{nullptr};
};
Metronome metro;

void *metronomemain(void *) {
    PLATSCHEDULE s;
    int64_t nowms = static_cast<int64_t>(monotonicns() / PLAT_MS);
    plat_schedulestart(&s, metro.rate, nowms);
    int64_t wake = plat_schedulenext(&s, nowms);
    while (!metro.stopping.load()) {
        const timespec at = totimespec(static_cast<uint64_t>(wake) * PLAT_MS);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        // A stop may arrive during the sleep, which it does not cut short, so realstop can wait
        // about a period for this test.
        if (metro.stopping.load()) break;
        wake = plat_schedulenext(&s, static_cast<int64_t>(monotonicns() / PLAT_MS));
        if (PLATBEAT beat = metro.beat.load()) beat();
    }
    return nullptr;
}

void realstop() {
    std::lock_guard<std::mutex> hold(metro.lock);
    if (!metro.running) return;
    metro.stopping.store(1);
    metro.beat.store(nullptr);
    if (pthread_equal(pthread_self(), metro.thread))
        pthread_detach(metro.thread); // the beat itself
    else
        pthread_join(metro.thread, nullptr);
    metro.running = false;
}

int realstart(int rate, PLATBEAT beat) {
    if (rate < 1 || rate > 1000 || !beat) return 0;
    // Must come before the lock below: realstop takes the same mutex, which is not recursive.
    realstop();
    std::lock_guard<std::mutex> hold(metro.lock);
    metro.rate = rate;
    // Both are set before the thread exists, or it could see the old stop and end at once.
    metro.stopping.store(0);
    metro.beat.store(beat);
    if (pthread_create(&metro.thread, nullptr, metronomemain, nullptr) != 0) {
        metro.beat.store(nullptr);
        return 0;
    }
    metro.running = true;
    return 1;
}

int realwaitfds(pollfd *fds, int count, uint64_t deadline) {
    for (;;) {
        if (count == 0) {
            if (deadline == PLAT_FOREVER) {
                pause();
                continue;
            }
            const timespec at = totimespec(deadline);
            const int r = clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr);
            if (r == EINTR) continue;
            return r == 0 ? 0 : -1;
        }
        int timeout = -1;
        if (deadline != PLAT_FOREVER) {
            const uint64_t now = monotonicns();
            // Round up: a wait never ends before its deadline.
            timeout =
                now >= deadline ? 0 : static_cast<int>((deadline - now + PLAT_MS - 1) / PLAT_MS);
        }
        const int r = poll(fds, static_cast<nfds_t>(count), timeout);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// ---- manual clock

struct Manual {
    std::recursive_mutex run; // beats never overlap; a beat may advance the clock again
    std::mutex timelock;      // base, beats, rate
    std::condition_variable moved;
    std::atomic<uint64_t> ns{0};
    // Time is base plus beats / rate, not a running sum, so rounding does not build up: at rate 60
    // the beats fall at 16666666, 33333333 and 50000000 ns.
    uint64_t base = 0;
    uint64_t beats = 0;
    int rate = 100; // the beat rate while no metronome is started
    std::atomic<PLATBEAT> beat{nullptr};
    std::atomic<std::thread::id> driver{};
    std::atomic<int> late{0}; // beats still to come late (plat_clocklate)
};
Manual manual;

uint64_t manualnow() { return manual.ns.load(); }

// Restarts the count at the present time, since the old beats reckoned at a new rate would make
// time jump.
void manualrebase(int rate) {
    std::lock_guard<std::mutex> hold(manual.timelock);
    manual.base = manual.ns.load();
    manual.beats = 0;
    manual.rate = rate;
}

int manualstart(int rate, PLATBEAT beat) {
    if (rate < 1 || rate > 1000 || !beat) return 0;
    manualrebase(rate);
    manual.beat.store(beat);
    return 1;
}

void manualstop() {
    manual.beat.store(nullptr);
    manualrebase(100);
}

void manualbeat() {
    std::lock_guard<std::recursive_mutex> running(manual.run);
    {
        std::lock_guard<std::mutex> hold(manual.timelock);
        manual.beats++;
        manual.ns.store(manual.base +
                        manual.beats * 1000000000u / static_cast<uint64_t>(manual.rate));
    }
    manual.moved.notify_all();
    int late = manual.late.load();
    // Takes one late beat off the count without going below zero; such a beat moves time but does
    // not call the beat function.
    while (late > 0 && !manual.late.compare_exchange_weak(late, late - 1)) {
    }
    if (late > 0) return;
    if (PLATBEAT beat = manual.beat.load()) beat();
}

int manualwaitfds(pollfd *fds, int count, uint64_t deadline) {
    // The driving thread would wait for itself, so its wait advances the clock, polling the
    // descriptors before each beat.
    if (std::this_thread::get_id() == manual.driver.load()) {
        for (;;) {
            if (count > 0) {
                const int r = poll(fds, static_cast<nfds_t>(count), 0);
                if (r < 0 && errno == EINTR) continue;
                if (r != 0) return r;
            }
            if (manualnow() >= deadline) return 0;
            manualbeat();
        }
    }
    // Another thread: time moves only when the driving thread advances it.
    if (count == 0) {
        std::unique_lock<std::mutex> hold(manual.timelock);
        // The time is stored under timelock, so a step between the test and the sleep cannot be
        // missed.
        manual.moved.wait(hold, [deadline] { return manual.ns.load() >= deadline; });
        return 0;
    }
    for (;;) {
        const int r = poll(fds, static_cast<nfds_t>(count), deadline == PLAT_FOREVER ? -1 : 1);
        if (r < 0 && errno == EINTR) continue;
        if (r != 0) return r;
        if (manualnow() >= deadline) return 0;
    }
}

const PLATCLOCK realclock = {0, monotonicns, realstart, realstop, realwaitfds};
const PLATCLOCK manualclock = {1, manualnow, manualstart, manualstop, manualwaitfds};
std::atomic<const PLATCLOCK *> current{&realclock};

} // namespace

const PLATCLOCK *plat_clock() { return current.load(); }

void plat_clockmanual(int on) {
    const PLATCLOCK *want = on ? &manualclock : &realclock;
    if (on) manual.driver.store(std::this_thread::get_id());
    const PLATCLOCK *old = current.exchange(want);
    if (old != want) old->stop();
}

void plat_clocklate(int beats) { manual.late.store(beats > 0 ? beats : 0); }

void plat_clockadvance(int beats) {
    if (!current.load()->manual) return;
    for (int i = 0; i < beats; i++) manualbeat();
}
