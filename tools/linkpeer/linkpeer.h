// The link test peer's parts, shared with the link tests: its answers to the test's
// messages, and the lockstep run both machines make.
#pragma once

#include <cstdint>

// Answers messages until 'Q' (0), a lost link (3) or the tick limit (5).
int LINKPEER_Serve(uint32_t tickLimit);

// Runs the lockstep exchange on the timer for the given frames, each machine's two link
// controllers reading words from the seed, and folds every consumed frame (the host's
// words, then the guest's) into a stand-in game state. 1 and the state's hash when all
// frames were consumed, 0 when the link broke or the tick limit passed.
int LINKPEER_Lockstep(uint32_t seed, uint32_t frames, int host, uint32_t tickLimit,
                      uint64_t *hash);
