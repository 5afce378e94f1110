// The lockstep exchange. A frame received from the peer is stored by its own number, so
// a packet lost, repeated or reordered on the way never shifts the ring: frames received
// is the end of the unbroken run of frames held, a gap stalls the game until it is
// filled, and a wrong word is never read.
#include "lockstep.h"

#include <cstring>

namespace {

void put16(uint8_t *p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint32_t get16(const uint8_t *p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t get32(const uint8_t *p) { return get16(p) | get16(p + 2) << 16; }

// Stores one received frame when it lies in the window; 0 when it is dropped.
bool store(CONTROLLER_Lockstep &ls, const uint8_t *bytes, uint32_t received, uint32_t current) {
    const uint32_t number = get32(bytes);
    // Frames already received are repeats; the window runs from the current frame.
    if (number - received >= uint32_t(CONTROLLER_RINGFRAMES) ||
        number - current > uint32_t(CONTROLLER_RECEIVEROOM))
        return false;
    const size_t at = number & (CONTROLLER_RINGFRAMES - 1);
    if (ls.held[at] == number + 1) return false; // a repeat of a frame still waiting
    CONTROLLER_Frame &f = ls.remote[at];
    f.number = number;
    f.words[0] = uint16_t(get16(bytes + 4));
    f.words[1] = uint16_t(get16(bytes + 6));
    ls.held[at] = number + 1;
    return true;
}

// Receives until the link has nothing more; false when the link is broken.
bool receive(CONTROLLER_Lockstep &ls) {
    const uint32_t current = ls.currentFrame.load(std::memory_order_acquire);
    uint32_t received = ls.framesReceived.load(std::memory_order_relaxed);
    for (;;) {
        // Receiving waits for the game while the window could not take every frame the
        // peer may have sent, so that no frame sent is ever dropped for want of room.
        if (received + CONTROLLER_RECEIVEMARGIN - current > uint32_t(CONTROLLER_RECEIVEROOM)) break;
        uint8_t packet[CONTROLLER_TRANSFERBYTES];
        const int n = ls.link.receiveInputFrames(ls.link.context, packet, sizeof packet);
        if (ls.link.isBroken(ls.link.context)) return false;
        if (n <= 0) break;
        if (n % CONTROLLER_FRAMEBYTES) {
            ls.refused.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        for (int at = 0; at < n; at += CONTROLLER_FRAMEBYTES)
            if (!store(ls, packet + at, received, current))
                ls.refused.fetch_add(1, std::memory_order_relaxed);
        while (ls.held[received & (CONTROLLER_RINGFRAMES - 1)] == received + 1) received++;
        ls.framesReceived.store(received, std::memory_order_release);
    }
    return true;
}

} // namespace

void LOCKSTEP_Reset(CONTROLLER_Lockstep &ls) {
    for (CONTROLLER_Frame &f : ls.local) f.words[0] = f.words[1] = 0;
    for (CONTROLLER_Frame &f : ls.remote) f.words[0] = f.words[1] = 0;
    ls.held.fill(0);
    ls.framesSent.store(0);
    ls.framesReceived.store(0);
    ls.pending.store(0);
    ls.agreed.store(0);
    ls.refused.store(0);
    ls.currentFrame.store(0);
    ls.halfCounter.store(0);
    ls.running.store(0);
    ls.timerTicks.store(0);
}

void LOCKSTEP_Exchange(CONTROLLER_Lockstep &ls) {
    if (!ls.running.load(std::memory_order_acquire)) {
        ls.local[0].words[0] = ls.local[0].words[1] = 0;
        ls.remote[0].words[0] = ls.remote[0].words[1] = 0;
        ls.held.fill(0);
        ls.framesSent.store(0);
        ls.framesReceived.store(0);
        ls.currentFrame.store(0);
        ls.halfCounter.store(0);
        ls.pending.store(0);
        ls.agreed.store(0);
        return;
    }
    if (!receive(ls)) return;

    const uint32_t sent = ls.framesSent.load(std::memory_order_relaxed);
    const uint32_t received = ls.framesReceived.load(std::memory_order_relaxed);
    uint32_t pending = ls.pending.load(std::memory_order_relaxed);
    // Signed: the peer may be ahead of this machine.
    if (int32_t(sent - received) < CONTROLLER_MAXAHEAD && pending < CONTROLLER_MAXPENDING) {
        CONTROLLER_Frame &f = ls.local[(sent + pending) & (CONTROLLER_RINGFRAMES - 1)];
        f.number = sent + pending;
        for (int k = 0; k < 2; k++)
            f.words[k] = uint16_t(ls.readPair ? ls.readPair(ls.readContext, k) : 0);
        pending++;
        ls.pending.store(pending, std::memory_order_release);
    }
    if (pending) {
        for (uint32_t i = 0; i < pending; i++) {
            const CONTROLLER_Frame &f = ls.local[(sent + i) & (CONTROLLER_RINGFRAMES - 1)];
            uint8_t *p = ls.transfer + CONTROLLER_FRAMEBYTES * i;
            put16(p, f.number);
            put16(p + 2, f.number >> 16);
            put16(p + 4, f.words[0]);
            put16(p + 6, f.words[1]);
        }
        const int length = int(pending) * CONTROLLER_FRAMEBYTES;
        if (ls.link.sendInputFrames(ls.link.context, ls.transfer, length) == length) {
            ls.framesSent.store(sent + pending, std::memory_order_release);
            ls.pending.store(0, std::memory_order_release);
        }
    }
    const uint32_t s = ls.framesSent.load(std::memory_order_relaxed);
    ls.agreed.store(s < received ? s : received, std::memory_order_release);
}

void LOCKSTEP_TimerTick(CONTROLLER_Lockstep &ls) {
    if (ls.guard.exchange(1, std::memory_order_acquire)) return;
    const uint32_t t = ls.timerTicks.load(std::memory_order_relaxed);
    if (t % 3 == 0) LOCKSTEP_Exchange(ls);
    ls.timerTicks.store(t + 1, std::memory_order_relaxed);
    ls.guard.store(0, std::memory_order_release);
}

int LOCKSTEP_FrameReady(const CONTROLLER_Lockstep &ls) {
    return ls.agreed.load(std::memory_order_acquire) >
                   ls.currentFrame.load(std::memory_order_relaxed)
               ? 1
               : 0;
}

void LOCKSTEP_Advance(CONTROLLER_Lockstep &ls) {
    const uint32_t half = ls.halfCounter.load(std::memory_order_relaxed) + 1;
    ls.halfCounter.store(half, std::memory_order_relaxed);
    if (half % 2 == 0) {
        const uint32_t frame = ls.currentFrame.load(std::memory_order_relaxed) + 1;
        ls.currentFrame.store(frame, std::memory_order_release);
        if (ls.checkpoint && frame % CONTROLLER_CHECKFRAMES == 0) ls.checkpoint(frame);
    }
}

int LOCKSTEP_Held(const CONTROLLER_Lockstep &ls, int fromPeer) {
    const uint32_t current = ls.currentFrame.load(std::memory_order_relaxed);
    // The frame is only read once the counter that exposes it has passed it.
    const uint32_t limit = fromPeer ? ls.framesReceived.load(std::memory_order_acquire)
                                    : ls.framesSent.load(std::memory_order_acquire) +
                                          ls.pending.load(std::memory_order_acquire);
    if (current - limit < 0x80000000u) return 0;
    return (fromPeer ? ls.remote : ls.local)[current & 255].number == current ? 1 : 0;
}

int LOCKSTEP_Word(const CONTROLLER_Lockstep &ls, int fromPeer, int k) {
    if (k < 0 || k > 1) return 0;
    if (!LOCKSTEP_Held(ls, fromPeer)) return CONTROLLER_NOFRAMEWORD;
    const uint32_t current = ls.currentFrame.load(std::memory_order_relaxed);
    return (fromPeer ? ls.remote : ls.local)[current & 255].words[k];
}
