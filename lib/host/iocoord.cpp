// The file I/O coordinator.
#include "iocoord.h"

#include "mutex.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <atomic>
#include <mutex>

namespace {

std::atomic<TOPUPFUNC> topuphook{nullptr};
std::atomic<int> topped{0};
std::atomic<EVENT> topevent{nullptr}; // auto-reset; made by the first request
std::mutex makelock;

EVENT makeevent() {
    if (EVENT ev = topevent.load()) return ev;
    std::lock_guard<std::mutex> hold(makelock);
    if (!topevent.load()) topevent.store(createevent());
    return topevent.load();
}

void answer() {
    topped.store(1);
    if (EVENT ev = topevent.load()) setevent(ev);
}

} // namespace

void settopuphook(TOPUPFUNC function) {
    topuphook.store(function);
    // A request the removed function can no longer answer is answered here.
    if (!function && topevent.load()) answer();
}

void requesttopup(int32_t estimate) {
    makeevent();
    TOPUPFUNC function = topuphook.load();
    if (!function) {
        answer();
        return;
    }
    topped.store(0);
    if (ismainthread(nullptr)) {
        function(estimate);
        return;
    }
    MUTEX *lock = liblock.load();
    lockmutex(lock);
    function(estimate);
    unlockmutex(lock);
}

void signaltopup() {
    if (topevent.load()) answer();
}

int toppedup() { return topped.load(); }

void beginfileio(int32_t estimate) {
    if (topuphook.load() && timerrate()) requesttopup(estimate);
}

void endfileio() {}

void waittopupstream() {
    EVENT ev = topevent.load();
    if (!ev) return;
    if (ismainthread(nullptr)) {
        while (!topped.load()) {
            tickpause();
            systemtasks(0);
        }
        return;
    }
    // The flag decides: a signal left over from an earlier answer only costs a turn.
    while (!topped.load()) waitevent(ev);
}
