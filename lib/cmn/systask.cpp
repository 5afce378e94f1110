#include "systask.h"

#include "fatal.h"
#include "timer.h"

#include <atomic>
#include <mutex>

namespace {
struct SYSTASK {
    SYSTASKFUNC function; // null: free slot
    int32_t interval;     // ticks between runs
    uint32_t due;         // taskclock value of the next run (compared as signed)
    int32_t running;      // 1 while the function runs
};

// The table is locked; the pump takes a due task under the lock and runs it outside, so
// a task may add or remove tasks, itself included.
std::mutex tasklock;
SYSTASK systask[SYSTASK_SLOTS] = {};
std::atomic<uint32_t> lastpump{0}; // taskclock seen by the last pump
} // namespace

void addsystemtask(SYSTASKFUNC function, int32_t interval, int32_t delay) {
    if (!function) return;
    {
        std::lock_guard<std::mutex> hold(tasklock);
        SYSTASK *slot = nullptr;
        for (SYSTASK &t : systask) {
            if (t.function == function) {
                slot = &t;
                break;
            }
            if (!t.function && !slot) slot = &t;
        }
        if (slot) {
            if (slot->function != function) slot->running = 0;
            slot->function = function;
            slot->interval = interval;
            slot->due = taskclock.load() + static_cast<uint32_t>(delay);
            return;
        }
    }
    FATALERROR("addsystemtask - LIST FULL\n");
}

void removesystemtask(SYSTASKFUNC function) {
    if (!function) return;
    std::lock_guard<std::mutex> hold(tasklock);
    for (SYSTASK &t : systask) {
        if (t.function == function) {
            t.function = nullptr;
            t.running = 0;
        }
    }
}

int systemtasks(int argument) {
    const uint32_t now = taskclock.load();
    if (lastpump.exchange(now) == now) return 0;
    int result = 0;
    for (SYSTASK &t : systask) {
        SYSTASKFUNC function;
        int32_t late;
        {
            std::lock_guard<std::mutex> hold(tasklock);
            function = t.function;
            if (!function || t.running) continue;
            late = static_cast<int32_t>(taskclock.load() - t.due);
            if (late < 0) continue;
            t.running = 1;
        }
        result |= function(argument, late);
        std::lock_guard<std::mutex> hold(tasklock);
        if (t.function == function) { // not removed while it ran
            t.due = taskclock.load() + static_cast<uint32_t>(t.interval);
            t.running = 0;
        }
    }
    return result;
}

int waitsystemticks(int n) {
    if (n == 0) return 0;
    const uint32_t end = tickcount.load() + static_cast<uint32_t>(n);
    for (;;) {
        if (int r = systemtasks(0)) return r;
        if (static_cast<int32_t>(tickcount.load() - end) >= 0) return 0;
        tickpause();
    }
}
