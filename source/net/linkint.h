// What the session's two files share: the in-process peer and double, the count of calls
// in progress that a close waits for, and the set-up state as the other threads read it.
#pragma once

#include "link.h"

#include <atomic>

namespace linkint {

extern const LINK_Peer *peer;
extern std::atomic<LINK_Endpoint *> attached;
extern std::atomic<int> calls;
extern std::atomic<int> closing;
extern std::atomic<int32_t> state;

// Held for the length of one send or receive: a close waits until none is held, and a
// call that starts while a close runs answers "down".
struct Call {
    bool open;
    Call() {
        calls.fetch_add(1);
        open = !closing.load();
    }
    ~Call() { calls.fetch_sub(1); }
    Call(const Call &) = delete;
    Call &operator=(const Call &) = delete;
};

} // namespace linkint
