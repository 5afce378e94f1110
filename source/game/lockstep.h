// The lockstep exchange of link games: each machine builds numbered 8-byte frames of its
// two link controllers' buttons, sends them to the peer and keeps the peer's, and a game
// tick runs only when the frame it reads is held from both machines.
//
// The state is a record with the link calls it makes and its device reader, so that two
// machines can run in one process. The exchange runs on the timer thread; the game reads
// on the main thread. Counters are raised with release after the frame they expose is
// written and read with acquire.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The link's input-frame calls, safe to make from the timer thread.
struct CONTROLLER_LinkCalls {
    void *context;
    int (*sendInputFrames)(void *context, const void *data, int length);
    int (*receiveInputFrames)(void *context, void *buffer, int maximum);
    int (*isBroken)(void *context);
};

struct CONTROLLER_Frame {
    uint32_t number;
    uint16_t words[2]; // this machine's pair entries 0 and 1
};

enum : int {
    CONTROLLER_RINGFRAMES = 256,
    CONTROLLER_FRAMEBYTES = 8,
    CONTROLLER_MAXAHEAD = 4,      // frames built beyond those received from the peer
    CONTROLLER_MAXPENDING = 4,    // frames built and not yet taken by the link
    CONTROLLER_RECEIVEROOM = 248, // frames received beyond the game's current frame
    // Room kept for frames the peer may already have sent: it builds at most 6 beyond the
    // frames it received, and those are at most 7 beyond the frames this machine received.
    CONTROLLER_RECEIVEMARGIN = 16,
    CONTROLLER_TRANSFERBYTES = 64,
    CONTROLLER_NOFRAMEWORD = 0x0080, // the word read for a frame not held
    // Every this many frames (five seconds of play) the game's checkpoint runs.
    CONTROLLER_CHECKFRAMES = 150,
};

struct CONTROLLER_Lockstep {
    CONTROLLER_LinkCalls link;
    // The button word of this machine's pair entry k (0 or 1), read for a new frame.
    int (*readPair)(void *context, int k) = nullptr;
    void *readContext = nullptr;
    // Main thread: called when the current frame moves on to a multiple of
    // CONTROLLER_CHECKFRAMES, where both machines stand at the same point of the same game.
    void (*checkpoint)(uint32_t frame) = nullptr;

    std::array<CONTROLLER_Frame, CONTROLLER_RINGFRAMES> local{};
    std::array<CONTROLLER_Frame, CONTROLLER_RINGFRAMES> remote{};
    std::array<uint32_t, CONTROLLER_RINGFRAMES> held{}; // timer thread: remote number + 1
    // Written by the timer thread.
    std::atomic<uint32_t> framesSent{0};
    std::atomic<uint32_t> framesReceived{0};
    std::atomic<uint32_t> pending{0};
    std::atomic<uint32_t> agreed{0};
    std::atomic<uint32_t> refused{0}; // frames and packets dropped as repeats, out of the
                                      // window or of a bad length
    // Written by the main thread.
    std::atomic<uint32_t> currentFrame{0};
    std::atomic<uint32_t> halfCounter{0};
    std::atomic<int> running{0};
    std::atomic<uint32_t> timerTicks{0};
    std::atomic<int> guard{0};
    uint8_t transfer[CONTROLLER_TRANSFERBYTES]{};
};

// The game's own instance, over the session's link calls and the controller devices.
extern CONTROLLER_Lockstep CONTROLLER_lockstep;

// Every counter 0, both rings' words 0, not running.
void LOCKSTEP_Reset(CONTROLLER_Lockstep &ls);
// One exchange: receive what the peer sent, build at most one frame, send what is pending.
void LOCKSTEP_Exchange(CONTROLLER_Lockstep &ls);
// The timer callback's step: the exchange on every third call, guarded against re-entry.
void LOCKSTEP_TimerTick(CONTROLLER_Lockstep &ls);
// Main thread: 1 when the frame the game reads now is held from both machines.
int LOCKSTEP_FrameReady(const CONTROLLER_Lockstep &ls);
// Main thread: one game tick read; every second one moves to the next frame (and runs the
// checkpoint at its multiples).
void LOCKSTEP_Advance(CONTROLLER_Lockstep &ls);
// Main thread: the word of pair entry k (0 or 1) of the current frame, from this
// machine's ring or the peer's; 0x0080 when the frame is not held.
int LOCKSTEP_Word(const CONTROLLER_Lockstep &ls, int fromPeer, int k);
// 1 when the current frame of this machine's ring (fromPeer 0) or the peer's is held.
int LOCKSTEP_Held(const CONTROLLER_Lockstep &ls, int fromPeer);
