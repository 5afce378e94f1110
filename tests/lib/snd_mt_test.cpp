// The sound system under its real threads: the timer-hook thread serving on the real
// clock, the main thread playing, stopping, ramping and bending at random, the window
// thread starting and stopping the driver and toggling activation, and SNDrestore while
// sounds play. Banks are made in memory.
#include "exitlist.h"
#include "platclock.h"
#include "platwindow.h"
#include "snd.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A tagged patch in memory: one section, a 512-frame 16-bit sample, looped when asked, a
// bend range of 2 semitones.
std::vector<uint8_t> makepatch(bool looped) {
    std::vector<uint8_t> p = {'P', 'T', 0,    0,    253, 129, 1,
                              16,  130, 1,    1,    131, 1,   0,
                              132, 2,   0x56, 0x22, 133, 2,   2,
                              0,   134, 1,    0,    135, 2,   static_cast<uint8_t>(looped ? 2 : 0),
                              0,   136, 1,    0,    138, 4,   0,
                              0,   0,   0,    10,   1,   2,   6,
                              1,   10,  255};
    return p;
}

TEST(SoundThreads, PlayingFromTheMainThreadWhileTheHookServesAndTheWindowToggles) {
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(0);
    inittimer(100);
    const PLATWINDOW window = openmainwindow(640, 480, 0);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(wintest::settled());
    unsetenv("QV_SOUND_WAV");
    std::vector<int16_t> samples(512);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = static_cast<int16_t>((i * 97) % 2000 - 1000);
    std::vector<uint8_t> looped = makepatch(true), once = makepatch(false);
    std::vector<uint8_t> bank(64);

    uint32_t x = 99;
    auto rnd = [&x](uint32_t n) {
        x = x * 1664525u + 1013904223u;
        return (x >> 8) % n;
    };
    for (int round = 0; round < 3; round++) {
        ASSERT_EQ(SNDinit(-1, SND_DRIVER_WAVEOUT), 0);
        const int32_t slot = SNDbankcreate(bank.data(), 2);
        ASSERT_GE(slot, 0);
        looped = makepatch(true);
        once = makepatch(false);
        int32_t entry = -1;
        ASSERT_EQ(SNDbankpatchadd(slot, looped.data(), static_cast<int32_t>(looped.size()),
                                  samples.data(), 1024, &entry),
                  0);
        ASSERT_EQ(SNDbankpatchadd(slot, once.data(), static_cast<int32_t>(once.size()),
                                  samples.data(), 1024, &entry),
                  0);
        std::atomic<bool> stop{false};
        std::thread toggler([&stop, window] {
            int active = 0;
            while (!stop.load()) {
                plat_eventfocus(window, active);
                active ^= 1;
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
            plat_eventfocus(window, 1);
        });
        std::vector<SNDHANDLE> handles;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        const uint64_t t0 = iSNDtickcount();
        while (std::chrono::steady_clock::now() < until) {
            SNDPLAY p;
            SNDplaysetdef(&p);
            p.bank = static_cast<int8_t>(slot);
            switch (rnd(6)) {
                case 0:
                case 1:
                    p.patch = static_cast<int32_t>(rnd(2));
                    p.pan = static_cast<int8_t>(rnd(128));
                    if (const SNDHANDLE h = SNDplay(&p); h >= 0) handles.push_back(h);
                    break;
                case 2:
                    if (!handles.empty())
                        SNDstop(handles[rnd(static_cast<uint32_t>(handles.size()))]);
                    break;
                case 3:
                    if (!handles.empty())
                        SNDautovol(handles[rnd(static_cast<uint32_t>(handles.size()))],
                                   static_cast<int32_t>(rnd(20)),
                                   static_cast<int32_t>(rnd(129)) - 1);
                    break;
                case 4:
                    if (!handles.empty())
                        SNDpitchbend(handles[rnd(static_cast<uint32_t>(handles.size()))],
                                     static_cast<int32_t>(rnd(128)));
                    break;
                default:
                    iSNDlock();
                    std::this_thread::sleep_for(std::chrono::milliseconds(rnd(4)));
                    iSNDunlock();
                    EXPECT_EQ(iSNDdeferredcount(), 0);
                    break;
            }
            if (handles.size() > 64) handles.erase(handles.begin(), handles.begin() + 32);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        // The hook thread served: on a busy machine it may not have run inside the 400 ms of
        // calls, so it is given its time (bounded) rather than held to theirs.
        const auto served = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (iSNDtickcount() == t0 && std::chrono::steady_clock::now() < served)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_GT(iSNDtickcount(), t0);
        stop.store(true);
        toggler.join();
        ASSERT_TRUE(wintest::settled());
        EXPECT_EQ(SNDrestore(), 0); // sounds still playing
        EXPECT_EQ(iSNDlocknesting(), 0);
        EXPECT_EQ(iSNDdeferredcount(), 0);
    }
    closemainwindow();
    killtimer();
}

// Run at exit after the driver library's own exit work and before the library's exit list:
// holds the process there until the hook thread has served a few more ticks, as a slow
// exit function would under load. Leaves with status 3 when the hook stopped serving
// while the timer still counted 500 ticks.
void servewhileleaving() {
    const uint64_t served = iSNDtickcount();
    const uint32_t start = readticks();
    while (iSNDtickcount() < served + 3) {
        if (ticksince(start) > 500) _exit(3);
        tickpause();
    }
}

// A child's run: the sound system started and stopped on the null back end with sounds
// playing, started again, and the process left through the standard exit with the hook
// serving.
[[noreturn]] void startstopandleave(int cycles) {
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    timermanual(0);
    inittimer(100); // hooks the exit list before the driver library is loaded
    if (openmainwindow(640, 480, 0) == 0 || !wintest::settled()) _exit(4);
    unsetenv("QV_SOUND_WAV");
    std::atexit(servewhileleaving);
    std::vector<int16_t> samples(512, 1000);
    std::vector<uint8_t> looped = makepatch(true), bank(64);
    for (int i = 0; i <= cycles; i++) {
        if (SNDinit(-1, SND_DRIVER_WAVEOUT) != 0) _exit(5);
        const int32_t slot = SNDbankcreate(bank.data(), 2);
        int32_t entry = -1;
        looped = makepatch(true);
        if (slot < 0 || SNDbankpatchadd(slot, looped.data(), static_cast<int32_t>(looped.size()),
                                        samples.data(), 1024, &entry) != 0)
            _exit(6);
        SNDPLAY p;
        SNDplaysetdef(&p);
        p.bank = static_cast<int8_t>(slot);
        p.patch = 0;
        if (SNDplay(&p) < 0) _exit(7);
        const uint64_t t = iSNDtickcount();
        while (iSNDtickcount() < t + 2) tickpause();
        if (i < cycles && SNDrestore() != 0) _exit(8);
    }
    exitprogram();
}

// The process leaving while the hook thread mixes into the null back end's buffer: the
// sound system's exit stops and joins the hook thread, and nothing the hook writes into
// goes away before that, whatever exit work runs first and however long it takes.
TEST(SoundThreads, LeavingTheProgramWhileTheHookServesTouchesNothingFreed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startstopandleave(2), testing::ExitedWithCode(0), "");
}

} // namespace
