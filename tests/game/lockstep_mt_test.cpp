// The lockstep exchange on the real clock: both machines' exchanges run on the timer
// thread while the main thread plays both games and sends game data over the same link.
#include "lockstep.h"
#include "loopback.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <vector>

namespace {

// Runs two linked exchanges in one process, each from its own timer callback, and checks that both
// games read identical controller words. The callbacks build frames through readpair and pass them
// over the loopback ends. Meanwhile the main thread consumes ready frames into reads and sends
// chat bytes over the same pair. The exchange state and the link are thus used from both threads,
// while built belongs to the callbacks and reads to the main thread.
struct Machine {
    CONTROLLER_Lockstep ls;
    LINK_Endpoint *end = nullptr;
    int id = 0;
    std::array<uint32_t, 2> built{};
    std::vector<std::array<uint16_t, 4>> reads;
};

// Global because timer callbacks take no argument and so cannot be handed their machine.
Machine machines[2];

// The mask clears bit 7, so no scripted word can equal 0x0080.
uint16_t scripted(int machine, int k, uint32_t i) {
    return uint16_t(((i + 1) * 2654435761u ^ uint32_t(machine * 7 + k) * 40503u) & 0x3F7F);
}
int sendframes(void *m, const void *d, int n) {
    return LINK_EndSendInputFrames(static_cast<Machine *>(m)->end, d, n);
}
int receiveframes(void *m, void *b, int n) {
    return LINK_EndReceiveInputFrames(static_cast<Machine *>(m)->end, b, n);
}
int broken(void *m) { return LINK_EndIsBroken(static_cast<Machine *>(m)->end); }
// Each pair entry counts its own calls, so the i-th call for k yields the word of frame i.
int readpair(void *m, int k) {
    Machine *machine = static_cast<Machine *>(m);
    return scripted(machine->id, k, machine->built[size_t(k)]++);
}
void hosttimer() { LOCKSTEP_TimerTick(machines[0].ls); }
void guesttimer() { LOCKSTEP_TimerTick(machines[1].ls); }

TEST(LockstepThreads, TheExchangeOnTheTimerThreadFeedsBothGames) {
    timermanual(0);
    inittimer(100);
    LINK_Loopback *pair = LINK_LoopbackCreate(0);
    LINK_Faults f;
    f.jitter = 2;
    f.reorderWindow = 3;
    f.duplicatePercent = 10;
    for (int s = 0; s < 2; s++) {
        f.seed = 3u + uint32_t(s);
        LINK_LoopbackSetFaults(pair, s, f);
        Machine &m = machines[s];
        m.id = s;
        m.end = LINK_LoopbackEnd(pair, s);
        m.ls.link = {&m, sendframes, receiveframes, broken};
        m.ls.readPair = readpair;
        m.ls.readContext = &m;
        LOCKSTEP_Reset(m.ls);
        // Set last: the exchange does nothing until running is set, and by then the link and
        // reader are in place.
        m.ls.running.store(1);
    }
    addtimer(hosttimer);
    addtimer(guesttimer);
    const size_t want = 120;
    int data = 0;
    const uint32_t start = readticks();
    // At 100 ticks a second the limit is 30 seconds, so a stalled exchange fails the size checks
    // below instead of hanging.
    while ((machines[0].reads.size() < want || machines[1].reads.size() < want) &&
           ticksince(start) < 3000) {
        for (Machine &m : machines)
            while (m.reads.size() < want && LOCKSTEP_FrameReady(m.ls)) {
                std::array<uint16_t, 4> w{};
                // Stores words in global order, host at 0 and 1, guest at 2 and 3. On the guest,
                // mine is 2, so its peer's words land at 2 - 2 + k.
                const int mine = m.id == 0 ? 0 : 2;
                for (int k = 0; k < 2; k++) {
                    w[size_t(mine + k)] = uint16_t(LOCKSTEP_Word(m.ls, 0, k));
                    w[size_t(2 - mine + k)] = uint16_t(LOCKSTEP_Word(m.ls, 1, k));
                }
                m.reads.push_back(w);
                LOCKSTEP_Advance(m.ls);
            }
        // Game data on the main thread while the timer thread moves frames.
        const uint8_t chat[4] = {1, 2, 3, uint8_t(data)};
        if (LINK_EndSendData(machines[0].end, chat, 4) == 4) data++;
        uint8_t in[8];
        LINK_EndReceiveData(machines[1].end, in, sizeof in);
        waitticks(1);
    }
    // Both callbacks use the loopback ends, so they must stop before the pair is destroyed.
    removetimer(hosttimer);
    removetimer(guesttimer);
    killtimer();
    ASSERT_GE(machines[0].reads.size(), want);
    ASSERT_GE(machines[1].reads.size(), want);
    for (size_t t = 0; t < want; t++) {
        ASSERT_EQ(machines[0].reads[t], machines[1].reads[t]) << t;
        // A frame lasts two ticks: ticks 0 and 1 read frame 0, tick 119 reads frame 59.
        EXPECT_EQ(machines[0].reads[t][0], scripted(0, 0, uint32_t(t / 2))) << t;
        EXPECT_EQ(machines[0].reads[t][3], scripted(1, 1, uint32_t(t / 2))) << t;
    }
    EXPECT_GT(data, 0);
    LINK_LoopbackDestroy(pair);
}

} // namespace
