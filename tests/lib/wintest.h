// For tests that drive the window thread: wait until it has handled what was posted.
#pragma once

#include "thread.h"
#include "window.h"

#include <atomic>
#include <chrono>

namespace wintest {

constexpr uint32_t MARKER = PLATMSG_USER + 0x3F0;
inline std::atomic<uint32_t> marks{0};

inline int markhandler(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    marks.fetch_add(1);
    return 1;
}

// Waits (at most 20 seconds of real time) until cond holds.
template <class F> bool waitfor(F cond) {
    const auto giveup = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > giveup) return false;
        threadsleep(0);
    }
    return true;
}

// Posts a marker and waits until the window thread has handled it, and with it everything
// posted before.
inline bool settled() {
    setwinhandler(MARKER, markhandler);
    const uint32_t before = marks.load();
    if (!waitfor([] { return sendwinmessage(MARKER, 0, 0, 0) != 0; })) return false;
    return waitfor([before] { return marks.load() != before; });
}

} // namespace wintest
