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
// Why the last link failed, when a damaged message was the reason (kept past the close, for
// the notice the player reads): LINK_DAMAGEDHERE or LINK_DAMAGEDTHERE, else 0. Every
// opening clears it.
extern std::atomic<int32_t> damage;
// Why the last opening failed, when the line said (LINK_OPENBUSY), else 0. Every opening
// clears it.
extern std::atomic<int32_t> openfailure;
// The host of the last link said it gave this machine's set-up up, and why (kept past the
// close, for the notice the player reads): LINK_GIVENUPSETUP or LINK_GIVENUPSILENT, else 0.
// Every opening clears it.
extern std::atomic<int32_t> givenup;
// Whether a game-data message is a host's word that it gave its caller's set-up up: why, or 0.
int givesup(const uint8_t *message, int length);
// The host's word came: noted once, with a log line.
void noticegivenup(int why);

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
