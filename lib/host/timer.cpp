// Stand-in for the timer module until the timer threads exist: one thread raises
// tickcount at the rate, and waits sleep between ticks.
#include "timer.h"

#include "systask.h"

#include <thread>
#include <time.h>

std::atomic<uint32_t> tickcount{0};

static std::atomic<int> rate{0};
static std::atomic<int> manual{0};
static std::atomic<uint32_t> tickmark{0};
static std::atomic<bool> threadstarted{false};

static void tickthread() {
    timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (;;) {
        const long period = 1000000000L / (rate.load() > 0 ? rate.load() : 100);
        next.tv_nsec += period;
        while (next.tv_nsec >= 1000000000L) next.tv_nsec -= 1000000000L, next.tv_sec++;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        if (!manual.load()) tickcount.fetch_add(1);
    }
}

void inittimer(int r) {
    rate.store(r > 0 ? r : 100);
    tickcount.store(0);
    if (!manual.load() && !threadstarted.exchange(true)) std::thread(tickthread).detach();
}

int timerrate() { return rate.load(); }

void timermanual(int on) { manual.store(on ? 1 : 0); }

// One step of waiting: the manual clock ticks, the real one sleeps a millisecond.
static void waitstep() {
    if (manual.load()) {
        tickcount.fetch_add(1);
        return;
    }
    if (!threadstarted.load()) inittimer(rate.load());
    timespec ms = {0, 1000000};
    nanosleep(&ms, nullptr);
}

void settickmark(int n) { tickmark.store(tickcount.load() + static_cast<uint32_t>(n)); }

void waittickmark() {
    while (static_cast<int32_t>(tickcount.load() - tickmark.load()) < 0) waitstep();
}

void waitticks(int n) {
    const uint32_t end = tickcount.load() + static_cast<uint32_t>(n);
    systemtasks(0);
    while (static_cast<int32_t>(tickcount.load() - end) < 0) {
        waitstep();
        systemtasks(0);
    }
}
