/*
 * Plays the far end of a link. LINKPEER_Serve polls for messages, whose first byte picks an
 * action: echo the message, send a block back, run a lockstep session or quit. LINKPEER_Lockstep
 * feeds generated inputs in from the timer and folds both machines' words into a hash, which goes
 * back in the answer for comparison. The session and its generators are file-wide, so only one run
 * can be active at a time.
 */
#include "linkpeer.h"

#include "link.h"
#include "lockstep.h"

#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

namespace {

CONTROLLER_Lockstep lockstep;
uint32_t inputs[2]; // the generator of each machine's inputs, host's or guest's

int sendframes(void *, const void *data, int length) { return LINK_SendInputFrames(data, length); }
int receiveframes(void *, void *buffer, int maximum) { return LINK_ReceiveInputFrames(buffer, maximum); }
int broken(void *) { return LINK_IsBroken(); }

// Timer thread: the next word of this machine's controller k.
int readpair(void *, int k) {
    // A xorshift step; the low bit of k picks the generator, and the low 16 bits of the new state
    // are the word.
    uint32_t &x = inputs[k & 1];
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return int(x & 0xFFFF);
}

void tick() { LOCKSTEP_TimerTick(lockstep); }

// Little-endian: bytes 01 02 00 00 give 513. The top byte is widened before its shift, which could
// otherwise reach an int's sign bit.
uint32_t get32(const uint8_t *p) { return uint32_t(p[0]) | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

} // namespace

int LINKPEER_Lockstep(uint32_t seed, uint32_t frames, int host, uint32_t tickLimit,
                      uint64_t *hash) {
    lockstep.link = {nullptr, sendframes, receiveframes, broken};
    lockstep.readPair = readpair;
    lockstep.readContext = nullptr;
    LOCKSTEP_Reset(lockstep);
    // Host and guest start from different offsets, so the same seed gives each its own inputs.
    // Both are set before the timer can step them.
    inputs[0] = seed * 2654435761u + (host ? 1u : 7u);
    inputs[1] = seed * 40503u + (host ? 3u : 11u);
    lockstep.running.store(1);
    addtimer(tick);
    // The stand-in game state: a generator both machines step alike, stirred by the
    // frames in the same order on both.
    uint64_t state = 0x9E3779B97F4A7C15ull ^ seed;
    const uint32_t start = readticks();
    uint32_t frame = 0;
    int ok = 1;
    while (frame < frames) {
        // Checked on waiting passes too, so a silent peer cannot hold the loop past the limit; the
        // hash then covers only the frames done.
        if (LINK_IsBroken() || ticksince(start) > tickLimit) {
            ok = 0;
            break;
        }
        if (!LOCKSTEP_FrameReady(lockstep)) {
            threadsleep(0);
            continue;
        }
        for (int machine = 0; machine < 2; machine++) {
            // The host's controllers are this machine's own on the host, the peer's on
            // the guest.
            const int fromPeer = host ? machine : 1 - machine;
            for (int k = 0; k < 2; k++) {
                const uint32_t w = uint32_t(LOCKSTEP_Word(lockstep, fromPeer, k));
                state = (state ^ w) * 0x100000001B3ull;
                state ^= state >> 29;
            }
        }
        // Each counted frame takes two advances: 10 frames make 20.
        LOCKSTEP_Advance(lockstep);
        LOCKSTEP_Advance(lockstep);
        frame++;
    }
    removetimer(tick);
    lockstep.running.store(0);
    *hash = state;
    return ok;
}

// Returns 0 when told to quit, 3 when the link fails and 5 when time runs out.
int LINKPEER_Serve(uint32_t tickLimit) {
    const uint32_t start = readticks();
    while (ticksince(start) < tickLimit) {
        if (LINK_IsBroken()) return 3;
        uint8_t m[LINK_MAXDATA];
        const int n = LINK_ReceiveData(m, sizeof m);
        if (n < 0) return 3;
        if (n == 0) {
            sleepticks(1);
            continue;
        }
        switch (m[0]) {
        case 'E': LINK_SendData(m, n); break;
        case 'B': {
            if (n < 3) break;
            // Two bytes give at most 65535, which fits the buffer.
            const int length = m[1] | m[2] << 8;
            static uint8_t block[65536];
            if (LINK_ReceiveBlock(block, length) != length) return 3;
            LINK_SendBlock(block, length);
            break;
        }
        case 'L': {
            // The tag, a four-byte seed, a four-byte frame count and the host flag make 10 bytes;
            // shorter requests get no answer.
            if (n < 10) break;
            uint64_t hash = 0;
            uint8_t answer[10] = {'H', 0};
            answer[1] = uint8_t(LINKPEER_Lockstep(get32(m + 1), get32(m + 5), m[9],
                                                  tickLimit - ticksince(start), &hash));
            std::memcpy(answer + 2, &hash, 8);
            LINK_SendData(answer, sizeof answer);
            break;
        }
        case 'Q': return 0;
        default: break;
        }
    }
    std::fprintf(stderr, "linkpeer: time limit passed\n");
    return 5;
}
