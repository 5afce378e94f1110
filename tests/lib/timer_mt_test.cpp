// The tick counter, the timer list, the hook and the secondary timer: on the manual clock
// tick by tick, and on the real clock for the rate and the threads.
#include "platclock.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> tickLog;
std::atomic<int> listCalls{0}, hookCalls{0}, secCalls{0};

void listLogger() { tickLog.push_back("T" + std::to_string(tickcount.load())); }
void hookLogger() { tickLog.push_back("H"); }
void secLogger() { tickLog.push_back("S"); }
void listCounter() { listCalls++; }
void hookCounter() { hookCalls++; }
void secCounter() { secCalls++; }

// Distinct functions for filling lists.
template <int N> void slotFunc() { tickLog.push_back("F" + std::to_string(N)); }

void stopEverything() {
    cleartimers();
    settimerhook(nullptr);
    killsectimer();
    killtimer();
}

class ManualTimer : public testing::Test {
  protected:
    void SetUp() override {
        timermanual(1);
        inittimer(100);
        cleartimers();
        tickLog.clear();
        listCalls = hookCalls = secCalls = 0;
    }
    void TearDown() override { stopEverything(); }
};

TEST_F(ManualTimer, EachTickRunsCountersListHookAndSecondaryInThatOrder) {
    EXPECT_EQ(tickcount.load(), 1u); // inittimer waited for the first tick
    EXPECT_EQ(timerrate(), 100);
    const uint32_t task0 = taskclock.load();
    addtimer(listLogger);
    settimerhook(hookLogger); // a new hook runs once at once
    addsectimer(secLogger);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"H"}));
    tickLog.clear();
    plat_clockadvance(2);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"T2", "H", "S", "T3", "H", "S"}));
    EXPECT_EQ(taskclock.load() - task0, 2u);
}

TEST_F(ManualTimer, HoldStopsTheTickButNotTheHookOrSecondary) {
    addtimer(listCounter);
    settimerhook(hookCounter);
    addsectimer(secCounter);
    hookCalls = 0;
    const uint32_t before = tickcount.load();
    holdtimers();
    holdtimers();
    plat_clockadvance(5);
    EXPECT_EQ(tickcount.load(), before);
    EXPECT_EQ(listCalls.load(), 0);
    EXPECT_EQ(hookCalls.load(), 5);
    EXPECT_EQ(secCalls.load(), 5);
    releasetimers();
    plat_clockadvance(1);
    EXPECT_EQ(tickcount.load(), before); // still held once
    releasetimers();
    releasetimers(); // already 0: stays 0
    plat_clockadvance(1);
    EXPECT_EQ(tickcount.load(), before + 1);
    holdtimers(); // one hold is enough again: the count did not go below 0
    plat_clockadvance(1);
    EXPECT_EQ(tickcount.load(), before + 1);
    releasetimers();
}

TEST_F(ManualTimer, ListStaysPackedAfterRemovals) {
    addtimer(slotFunc<0>);
    addtimer(slotFunc<1>);
    addtimer(slotFunc<2>);
    addtimer(slotFunc<0>); // listed already
    EXPECT_EQ(counttimers(), 3);
    removetimer(slotFunc<0>);
    removetimer(listCounter); // not listed
    EXPECT_EQ(counttimers(), 2);
    plat_clockadvance(1);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"F1", "F2"}));
    addtimer(slotFunc<3>); // goes after the others
    tickLog.clear();
    plat_clockadvance(1);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"F1", "F2", "F3"}));
    cleartimers();
    EXPECT_EQ(counttimers(), 0);
}

void removesItself() {
    listCalls++;
    removetimer(removesItself);
}

TEST_F(ManualTimer, CallbackMayRemoveItself) {
    addtimer(removesItself);
    plat_clockadvance(3);
    EXPECT_EQ(listCalls.load(), 1);
    EXPECT_EQ(counttimers(), 0);
}

TEST_F(ManualTimer, KillKeepsTheListAndClearHookFollowsTheTimer) {
    addtimer(listCounter);
    EXPECT_EQ(timerclearhook.load(), cleartimers);
    killtimer();
    EXPECT_EQ(timerrate(), 0);
    EXPECT_EQ(timerclearhook.load(), nullptr);
    plat_clockadvance(3); // no timer: nothing runs
    EXPECT_EQ(listCalls.load(), 0);
    inittimer(0);
    EXPECT_EQ(timerrate(), 100);
    EXPECT_EQ(counttimers(), 1);
    EXPECT_EQ(listCalls.load(), 1); // the first tick
    inittimer(1000);
    EXPECT_EQ(timerrate(), 1000);
}

TEST_F(ManualTimer, WaitsRunMinutesOfTicksAtOnce) {
    addtimer(listCounter);
    const uint32_t start = tickcount.load();
    waitticks(6000); // a minute
    EXPECT_EQ(tickcount.load() - start, 6000u);
    EXPECT_EQ(listCalls.load(), 6000);

    settickmark(250);
    EXPECT_EQ(tickmarkreached(), 0);
    waittickmark();
    EXPECT_EQ(tickmarkreached(), 1);
    EXPECT_EQ(tickcount.load() - start, 6250u);
    settickmark(-5);
    EXPECT_EQ(tickmarkreached(), 1);

    EXPECT_EQ(ticksince(start), 6250u);
    resetticks();
    EXPECT_EQ(readticks(), 0u);
    tickdelta();
    waitticks(7);
    EXPECT_EQ(tickdelta(), 7u);
    EXPECT_EQ(tickdelta(), 0u);
}

// The hook runs on the tick after the hold began, so the event is set on tick + 5.
std::atomic<EVENT> tickEvent{nullptr};
std::atomic<uint32_t> signalAt{0};
void signalOnTick() {
    if (tickcount.load() == signalAt.load()) setevent(tickEvent.load());
}

TEST_F(ManualTimer, EventWaitsAndSleepsCountOnTheClock) {
    const PLATCLOCK *clk = plat_clock();
    EVENT ev = createevent();
    ASSERT_NE(ev, nullptr);
    tickEvent = ev;

    uint64_t t0 = clk->now();
    EXPECT_EQ(waiteventticks(ev, 100), 0);
    EXPECT_EQ(clk->now() - t0, 1000 * PLAT_MS);

    signalAt = tickcount.load() + 5;
    addtimer(signalOnTick);
    const uint32_t before = tickcount.load();
    EXPECT_EQ(waiteventticks(ev, 100), 1);
    EXPECT_EQ(tickcount.load() - before, 5u);
    removetimer(signalOnTick);

    inittimer(50);
    t0 = clk->now();
    const uint32_t ticks0 = tickcount.load();
    sleepticks(10);
    EXPECT_EQ(clk->now() - t0, 200 * PLAT_MS);
    EXPECT_EQ(tickcount.load() - ticks0, 10u);

    killtimer(); // stopped: the wait still counts 100 ticks a second
    t0 = clk->now();
    EXPECT_EQ(waiteventticks(ev, 100), 0);
    EXPECT_EQ(clk->now() - t0, 1000 * PLAT_MS);
    closeevent(ev);
}

TEST_F(ManualTimer, WaitOnAnotherThreadWaitsForTheDrivingThread) {
    std::atomic<int> woke{0};
    THREAD sleeper;
    static std::atomic<int> *wokeflag;
    wokeflag = &woke;
    ASSERT_EQ(createthread(
                  [] {
                      sleepticks(10);
                      wokeflag->store(1);
                  },
                  0, 0, &sleeper),
              1);
    plat_clockadvance(9);
    threadsleep(5);
    EXPECT_EQ(woke.load(), 0); // its deadline has not come on this clock
    // Ten beats from when it started to wait (it may have started late).
    for (int i = 0; i < 1000 && !woke.load(); i++) {
        plat_clockadvance(1);
        threadsleep(1);
    }
    EXPECT_EQ(woke.load(), 1);
    jointhread(&sleeper);
}

TEST_F(ManualTimer, SecondaryTimerStartsAndStopsWithItsList) {
    addsectimer(slotFunc<0>);
    addsectimer(slotFunc<1>);
    addsectimer(slotFunc<0>);                            // listed: nothing
    for (int i = 0; i < 8; i++) addsectimer(secCounter); // one slot only
    plat_clockadvance(1);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"F0", "F1"}));
    EXPECT_EQ(secCalls.load(), 1);
    // Full list: the ninth is left out without a report.
    addsectimer(slotFunc<2>);
    addsectimer(slotFunc<3>);
    addsectimer(slotFunc<4>);
    addsectimer(slotFunc<5>);
    addsectimer(slotFunc<6>);
    addsectimer(slotFunc<7>);
    tickLog.clear();
    plat_clockadvance(1);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"F0", "F1", "F2", "F3", "F4", "F5", "F6"}));
    removesectimer(secCounter);
    for (TIMERFUNC f :
         {slotFunc<0>, slotFunc<1>, slotFunc<2>, slotFunc<3>, slotFunc<4>, slotFunc<5>})
        removesectimer(f);
    tickLog.clear();
    plat_clockadvance(1);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"F6"}));
    removesectimer(slotFunc<6>); // the last: the secondary timer stops
    addsectimer(slotFunc<7>);    // and a new one starts
    tickLog.clear();
    plat_clockadvance(1);
    EXPECT_EQ(tickLog, (std::vector<std::string>{"F7"}));
}

void secRemovesItself() {
    secCalls++;
    removesectimer(secRemovesItself);
}

TEST_F(ManualTimer, SecondaryCallbackMayStopItsOwnTimer) {
    addsectimer(secRemovesItself);
    plat_clockadvance(3);
    EXPECT_EQ(secCalls.load(), 1);
    addsectimer(secCounter);
    plat_clockadvance(2);
    EXPECT_EQ(secCalls.load(), 3);
}

TEST_F(ManualTimer, SwitchingClocksCarriesTheTimerOver) {
    addtimer(listCounter);
    settimerhook(hookCounter);
    addsectimer(secCounter);
    timermanual(0);
    EXPECT_EQ(timerrate(), 100);
    EXPECT_GE(tickcount.load(), 1u);
    for (int i = 0; i < 2000 && (hookCalls.load() < 5 || secCalls.load() < 3); i++) threadsleep(1);
    EXPECT_GE(hookCalls.load(), 5);
    EXPECT_GE(secCalls.load(), 3);
    timermanual(1);
    EXPECT_EQ(plat_clock()->manual, 1);
    const int lists = listCalls.load(), hooks = hookCalls.load(), secs = secCalls.load();
    plat_clockadvance(4);
    EXPECT_EQ(listCalls.load() - lists, 4);
    EXPECT_EQ(hookCalls.load() - hooks, 4);
    EXPECT_EQ(secCalls.load() - secs, 4);
}

TEST(TimerReports, BadRatesAndAFullList) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        int rate;
        const char *report;
    };
    const Case cases[] = {
        {1001, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY"},
        {10000, "inittimer - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY"},
        {10001, "inittimer - BAD TIMER FREQUENCY SPECIFIED 10001"},
        {-5, "inittimer - BAD TIMER FREQUENCY SPECIFIED -5"},
    };
    for (const Case &c : cases) {
        EXPECT_DEATH(
            {
                timermanual(1);
                inittimer(c.rate);
            },
            c.report)
            << c.rate;
    }
    EXPECT_DEATH(
        {
            addtimer(slotFunc<0>);
            addtimer(slotFunc<1>);
            addtimer(slotFunc<2>);
            addtimer(slotFunc<3>);
            addtimer(slotFunc<4>);
            addtimer(slotFunc<5>);
            addtimer(slotFunc<6>);
            addtimer(slotFunc<7>);
            addtimer(slotFunc<7>); // listed: fine
            addtimer(slotFunc<8>);
        },
        "addtimer - LIST FULL.  MAX 8 ENTRIES");
}

// A busy machine may give the metronome its first turn seconds late: the timer waits for its
// first tick and starts. Only a timer that never ticks is a fatal report.
TEST(TimerFirstTick, StartsWhenItComesLateAndReportsOnlyWhenItNeverComes) {
    for (const int late : {100, 1000, 2500}) { // 1, 10 and 25 seconds at 100 a second
        timermanual(1);
        const uint64_t start = plat_clock()->now();
        plat_clocklate(late);
        inittimer(100);
        EXPECT_EQ(timerrate(), 100) << late;
        EXPECT_EQ(tickcount.load(), 1u) << late;
        EXPECT_GE(plat_clock()->now() - start, static_cast<uint64_t>(late) * 10 * PLAT_MS)
            << late;
        stopEverything();
    }
    plat_clocklate(0);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            timermanual(1);
            plat_clocklate(1 << 30);
            inittimer(100);
        },
        "inittimer - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING");
}

// The metronome's schedule, fed with made-up system times.
TEST(MetronomeSchedule, KeepsTheRateCatchesUpAndDropsAfterASecond) {
    struct Case {
        const char *name;
        int rate;
        int64_t now;  // system milliseconds at the beat being booked
        int64_t wake; // expected sleep end
        int64_t due;  // expected due time after booking
    };
    // Each case books one beat of a schedule started at 1000.
    const Case cases[] = {
        {"on time: wakes 1 ms before the due time", 100, 1000, 1009, 1010},
        {"half a period late", 100, 1005, 1009, 1010},
        {"less than 2 ms to go: 1 ms from now", 100, 1009, 1010, 1010},
        {"behind: caught up 1 ms apart", 100, 1900, 1901, 1010},
        {"999 ms behind: still caught up", 100, 2009, 2010, 1010},
        {"a second behind: missed beats dropped", 100, 2010, 2011, 2011},
        {"1000 a second: 1 ms period", 1000, 1000, 1001, 1001},
    };
    for (const Case &c : cases) {
        PLATSCHEDULE s;
        plat_schedulestart(&s, c.rate, 1000);
        EXPECT_EQ(plat_schedulenext(&s, c.now), c.wake) << c.name;
        EXPECT_EQ(s.due, c.due) << c.name;
    }
    // A stalled process: after the drop the schedule goes on from the new time, one beat
    // per period, instead of running the missed beats in a burst.
    PLATSCHEDULE s;
    plat_schedulestart(&s, 100, 0);
    plat_schedulenext(&s, 0);
    plat_schedulenext(&s, 5000);
    EXPECT_EQ(s.due, 5001);
    EXPECT_EQ(plat_schedulenext(&s, 5001), 5010);
    EXPECT_EQ(s.due, 5011);
    // 60 a second keeps its average through the fraction: 60 beats take 1000 ms, +-1.
    plat_schedulestart(&s, 60, 0);
    for (int i = 0; i < 60; i++) plat_schedulenext(&s, 0);
    EXPECT_NEAR(static_cast<double>(s.due), 1000.0, 1.0);
}

// ---- the real clock

class RealTimer : public testing::Test {
  protected:
    void SetUp() override {
        timermanual(0);
        listCalls = hookCalls = secCalls = 0;
    }
    void TearDown() override { stopEverything(); }
    // Polls in 1 ms sleeps until the condition holds, for at most ten seconds of the clock
    // (a loaded machine may take many polls to give a thread its turn).
    template <class Pred> static bool eventually(Pred pred) {
        const PLATCLOCK *clk = plat_clock();
        const uint64_t giveup = clk->now() + 10000 * PLAT_MS;
        while (clk->now() < giveup) {
            if (pred()) return true;
            threadsleep(1);
        }
        return pred();
    }
};

int threadcount() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
    return -1;
}

// The metronome never beats ahead of its schedule (a late one catches up, but only to the
// beats that were due), so the ticks counted since the timer started are at most the
// periods of the clock that passed, plus the beat under way. A loaded machine only makes
// them fewer: their lower side is checked as progress, not as a rate.
TEST_F(RealTimer, NeverTicksFasterThanItsRate) {
    const PLATCLOCK *clk = plat_clock();
    const uint64_t start = clk->now();
    inittimer(100); // counts from 0
    uint32_t last = 0;
    while (clk->now() - start < 500 * PLAT_MS || tickcount.load() < 10) {
        ASSERT_LT(clk->now() - start, 20000 * PLAT_MS) << "the timer stopped ticking";
        threadsleep(1);
        const uint32_t now = tickcount.load();
        ASSERT_GE(now, last); // only grows
        last = now;
    }
    const uint32_t ticks = tickcount.load();
    const uint64_t elapsed = clk->now() - start;
    EXPECT_LE(ticks, elapsed / (10 * PLAT_MS) + 1) << ticks << " ticks in " << elapsed / PLAT_MS
                                                    << " ms";
}

TEST_F(RealTimer, SlowRatesGetTheirFirstTick) {
    inittimer(10); // first tick after 100 ms, later than 5 x rate ms
    EXPECT_EQ(timerrate(), 10);
    EXPECT_GE(tickcount.load(), 1u);
}

TEST_F(RealTimer, HookAndSecondaryThreadsRunWhileTheTimerIsHeld) {
    inittimer(100);
    addtimer(listCounter);
    settimerhook(hookCounter);
    addsectimer(secCounter);
    ASSERT_TRUE(eventually(
        [] { return listCalls.load() >= 3 && hookCalls.load() >= 3 && secCalls.load() >= 3; }));
    holdtimers();
    // A beat that woke the timer thread before the hold may still make its one tick, however
    // late the thread gets to it; no beat after the hold makes one.
    const uint32_t held = tickcount.load();
    const int lists = listCalls.load(), hooks = hookCalls.load(), secs = secCalls.load();
    ASSERT_TRUE(
        eventually([&] { return hookCalls.load() >= hooks + 5 && secCalls.load() >= secs + 5; }));
    EXPECT_LE(tickcount.load() - held, 1u);
    EXPECT_LE(listCalls.load() - lists, 1);
    const uint32_t settled = tickcount.load();
    const int hooks2 = hookCalls.load();
    ASSERT_TRUE(eventually([&] { return hookCalls.load() >= hooks2 + 5; }));
    EXPECT_LE(tickcount.load() - held, 1u);
    EXPECT_GE(tickcount.load(), settled);
    releasetimers();
    EXPECT_TRUE(eventually([&] { return tickcount.load() > held + 1; }));

    // Stopping the hook waits for its thread: no call after settimerhook(null).
    settimerhook(nullptr);
    const int stopped = hookCalls.load();
    threadsleep(30);
    EXPECT_EQ(hookCalls.load(), stopped);
}

std::atomic<int> inside{0};
void slowCallback() {
    inside = 1;
    threadsleep(30);
    listCalls++;
    inside = 0;
}

TEST_F(RealTimer, RemoveWaitsOutARunningCallback) {
    inittimer(100);
    addtimer(slowCallback);
    ASSERT_TRUE(eventually([] { return inside.load() == 1; }));
    removetimer(slowCallback);
    EXPECT_EQ(inside.load(), 0); // it had returned before removetimer did
    const int calls = listCalls.load();
    threadsleep(50);
    EXPECT_EQ(listCalls.load(), calls);
}

// A beat that comes while a tick's callbacks still run is a tick of its own once they
// return: a first tick of 150 ms leaves the count short by no more than the clock's jitter,
// where merged beats would leave it some 14 ticks behind for good.
std::atomic<int> slowDone{0};
void slowFirstTick() {
    if (!slowDone.load()) {
        threadsleep(150);
        slowDone = 1;
    }
    listCalls++;
}

TEST_F(RealTimer, BeatsThatComeDuringALongTickAreRunAfterIt) {
    const PLATCLOCK *clk = plat_clock();
    slowDone = 0;
    inittimer(100);
    const uint64_t start = clk->now();
    const uint32_t from = tickcount.load();
    addtimer(slowFirstTick);
    ASSERT_TRUE(eventually([] { return slowDone.load() == 1; }));
    EXPECT_TRUE(eventually([&] {
        const uint64_t ms = (clk->now() - start) / PLAT_MS;
        return ms > 250 && tickcount.load() - from + 6 >= ms / 10;
    })) << tickcount.load() - from << " ticks in " << (clk->now() - start) / PLAT_MS << " ms";
}

// killtimer waits for a hook that is running and no hook call comes after it; the next
// start runs the hook again.
std::atomic<int> hookInside{0};
void slowHook() {
    hookInside = 1;
    threadsleep(20);
    hookCalls++;
    hookInside = 0;
}

TEST_F(RealTimer, KillWaitsForTheHookAndTheNextStartRunsItAgain) {
    inittimer(100);
    settimerhook(slowHook);
    ASSERT_TRUE(eventually([] { return hookInside.load() == 1; }));
    killtimer();
    EXPECT_EQ(hookInside.load(), 0);
    const int calls = hookCalls.load();
    threadsleep(50);
    EXPECT_EQ(hookCalls.load(), calls);
    inittimer(100);
    EXPECT_TRUE(eventually([&] { return hookCalls.load() >= calls + 3; }));
}

TEST_F(RealTimer, CallbacksMayRemoveThemselvesOnTheirThreads) {
    inittimer(100);
    addtimer(removesItself);
    EXPECT_TRUE(eventually([] { return counttimers() == 0; }));
    EXPECT_EQ(listCalls.load(), 1);

    addsectimer(secRemovesItself); // stops the secondary timer from its own thread
    EXPECT_TRUE(eventually([] { return secCalls.load() == 1; }));
    addsectimer(secCounter); // a new secondary thread
    EXPECT_TRUE(eventually([] { return secCalls.load() >= 3; }));
}

TEST_F(RealTimer, SecondaryThreadComesAndGoesWithItsList) {
    inittimer(100);
    // A joined thread may linger in the system's list for a moment.
    const int base = threadcount();
    addsectimer(secCounter);
    EXPECT_EQ(threadcount(), base + 1);
    EXPECT_TRUE(eventually([] { return secCalls.load() >= 2; }));
    removesectimer(secCounter);
    const int calls = secCalls.load(); // joined: no call after this
    EXPECT_TRUE(eventually([&] { return threadcount() == base; }));
    threadsleep(30);
    EXPECT_EQ(secCalls.load(), calls);
    addsectimer(secCounter);
    EXPECT_EQ(threadcount(), base + 1);
    killtimer(); // the timer thread and the metronome end; the secondary thread stays
    EXPECT_TRUE(eventually([&] { return threadcount() == base - 1; }));
}

} // namespace

namespace {

void secFirst() { secCalls++; }
void secSecond() { secCalls++; }

// Two threads start and stop the secondary timer over and over: every new secondary
// thread must get its own record, also when a stopped one has not yet begun to run.
TEST_F(RealTimer, SecondaryTimerStartedAndStoppedFromTwoThreads) {
    auto churn = [](TIMERFUNC f) {
        for (int i = 0; i < 300; i++) {
            addsectimer(f);
            removesectimer(f);
        }
    };
    std::thread first(churn, secFirst), second(churn, secSecond);
    first.join();
    second.join();
    inittimer(100); // the beats wake the secondary thread
    addsectimer(secCounter);
    EXPECT_TRUE(eventually([] { return secCalls.load() > 0; }));
}

} // namespace
