// Threads, priorities, events and the library lock.
#include "platclock.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// What a started thread saw of itself.
struct Seen {
    // The started thread writes these and the test reads them, hence the atomics. The start values
    // of the answers, -1 and -9, match no expected result, so a field that was never written shows
    // up.
    std::atomic<int> ran{0};
    std::atomic<int> mainthread{-1}; // ismainthread(null)
    std::atomic<int> self{-1};       // ismainthread(THISTHREAD)
    std::atomic<int> own{-1};        // ismainthread(its record)
    std::atomic<int> priority{-9};   // getthreadpriority(THISTHREAD)
    std::atomic<int32_t> id{0};      // the record's id as the thread saw it
};
Seen seen;
// It is global because observer takes no argument, yet has to look at its own record.
THREAD observed;

void observer() {
    seen.mainthread = ismainthread(nullptr);
    seen.self = ismainthread(THISTHREAD);
    seen.own = ismainthread(&observed);
    seen.priority = getthreadpriority(THISTHREAD);
    // Reading the id here, inside the new thread, is what shows that createthread stored it before
    // the function began.
    seen.id = observed.id.load();
    seen.ran = 1;
}

TEST(Threads, RecordIsFilledBeforeTheFunctionRuns) {
    initthreads();
    EXPECT_NE(liblock.load(), nullptr);
    ASSERT_EQ(createthread(observer, 256 * 1024, 2, &observed), 1);
    jointhread(&observed);
    EXPECT_EQ(seen.ran.load(), 1);
    EXPECT_EQ(seen.mainthread.load(), 0);
    EXPECT_EQ(seen.self.load(), 1);
    EXPECT_EQ(seen.own.load(), 1);
    EXPECT_EQ(seen.priority.load(), 2);
    EXPECT_NE(seen.id.load(), 0);
    // The record still holds its id and stack size after the join, so they can be compared here.
    EXPECT_EQ(seen.id.load(), observed.id.load());
    EXPECT_EQ(observed.stacksize, 256 * 1024);
    EXPECT_EQ(observed.reserved, 0);
    // Null asks about the calling thread, so the same call that gave 0 inside observer gives 1
    // here.
    EXPECT_EQ(ismainthread(nullptr), 1);
    EXPECT_EQ(ismainthread(THISTHREAD), 1);
    EXPECT_EQ(ismainthread(&observed), 0);
    EXPECT_EQ(createthread(nullptr, 0, 0, &observed), 0);
}

// A thread that waits until told, so its priority can be looked at from outside.
EVENT release = nullptr;
// The event has to exist before the thread starts and may be closed only after the join, as the
// thread reads this global when it runs.
void waitsForRelease() { waitevent(release); }

TEST(Threads, PrioritiesOnTheLibraryScale) {
    release = createevent();
    THREAD t;
    ASSERT_EQ(createthread(waitsForRelease, 0, 0, &t), 1);
    struct Case {
        int set;
        int reads; // getthreadpriority afterwards
        int nice;  // the system's nice value afterwards (3: the real-time class instead)
    };
    // The falling priorities come first, so their nice values can be checked even without the
    // right to raise. The 7 is outside the scale and reads back as 0.
    const Case cases[] = {{-1, -1, 5}, {-2, -2, 10}, {-3, -3, 19}, {7, 0, 0},
                          {2, 2, -10}, {3, 3, 0},    {0, 0, 0}};
    // Lowering a priority is always allowed; raising one only with the right to.
    const bool mayRaise = [] {
        // On Linux a thread id given to PRIO_PROCESS selects that one thread, so the probe below
        // does not touch the others.
        const id_t me = static_cast<id_t>(gettid());
        const int now = getpriority(PRIO_PROCESS, me);
        // The right is tested by trying it: one step lower in nice value means a higher priority,
        // and success is undone at once.
        if (setpriority(PRIO_PROCESS, me, now - 1) != 0) return false;
        setpriority(PRIO_PROCESS, me, now);
        return true;
    }();
    const id_t tid = static_cast<id_t>(t.id.load());
    // Holds the last nice value known to be in force, against which the next case is judged a
    // raise or not.
    int nice = getpriority(PRIO_PROCESS, tid);
    for (const Case &c : cases) {
        setthreadpriority(&t, c.set);
        // This must hold even where the system refuses the change, since the library reports the
        // priority asked for.
        EXPECT_EQ(getthreadpriority(&t), c.reads) << c.set;
        if (c.set == 3) {
            if (mayRaise) {
                EXPECT_EQ(sched_getscheduler(static_cast<pid_t>(tid)), SCHED_RR);
            }
            // The real-time class is not described by a nice value, so the remembered one is left
            // alone.
            continue;
        }
        // After -3 the nice value is 19. Without the right to raise, the later cases want 0 or
        // -10, which are below 19, so their system checks are skipped.
        if (c.nice >= nice || mayRaise) {
            EXPECT_EQ(getpriority(PRIO_PROCESS, tid), c.nice) << c.set;
            EXPECT_EQ(sched_getscheduler(static_cast<pid_t>(tid)), SCHED_OTHER) << c.set;
            nice = c.nice;
        }
    }
    setthreadpriority(THISTHREAD, 7);
    EXPECT_EQ(getthreadpriority(THISTHREAD), 0);
    EXPECT_EQ(getthreadpriority(nullptr), 0); // this is the main thread
    // The thread sleeps until this signal; joining first would hang.
    setevent(release);
    jointhread(&t);
    jointhread(&t); // released already: nothing
    closeevent(release);
}

TEST(Threads, CriticalSectionRunsAtTimeCriticalAndRestores) {
    // A start value of 1 tells a true restore from a mere reset to 0.
    setthreadpriority(THISTHREAD, 1);
    startcriticalsection();
    EXPECT_EQ(getthreadpriority(THISTHREAD), 3);
    endcriticalsection();
    EXPECT_EQ(getthreadpriority(THISTHREAD), 1);
    setthreadpriority(THISTHREAD, 0);
}

std::atomic<int> unwound{0};
EVENT never = nullptr;
void waitsForever() {
    // The destructor runs only if the thread's stack is unwound, as nothing ever signals the event
    // and the wait cannot return normally.
    struct Guard {
        ~Guard() { unwound = 1; }
    } guard;
    waitevent(never);
}

TEST(Threads, RemovedThreadEndsAtItsWaitAndUnwinds) {
#ifdef QV_ASAN
    // This AddressSanitizer stops the process when a cancelled thread unwinds through
    // cleanup code; the ThreadSanitizer build runs this test.
    GTEST_SKIP() << "cancellation unwinding is not supported by this AddressSanitizer";
#endif
    never = createevent();
    THREAD t;
    ASSERT_EQ(createthread(waitsForever, 0, 0, &t), 1);
    removethread(&t);
    // Read with no further waiting, so removethread must not return before the thread has finished
    // unwinding.
    EXPECT_EQ(unwound.load(), 1);
    removethread(&t); // released already: nothing
    closeevent(never);
}

TEST(Threads, ErrorWrappers) {
    char text[32];
    // The answer is 0 although the buffer is filled, and a null buffer is accepted too.
    EXPECT_EQ(geterrorstring(text), 0);
    EXPECT_STREQ(text, "[    0] sorry, not implemented");
    EXPECT_EQ(geterrorstring(nullptr), 0);
    setlasterror(42);
    EXPECT_EQ(getlasterror(), 42);
}

TEST(ThreadReports, RefusedCalls) {
    // This style starts the test program afresh for the child process, which is more reliable than
    // a bare fork once threads have been used.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(removethread(nullptr), "removethread - CANNOT REMOVE THE MAIN THREAD");
    EXPECT_DEATH(createstackthread(observer, nullptr, 0, 0, &observed),
                 "createstackthread - NOT SUPPORTED ON THIS PLATFORM, USE CREATETHREAD");
    EXPECT_DEATH(endcriticalsection(),
                 "endcriticalsection - CALLED WITHOUT A STARTCRITICALSECTION CALL");
}

// ---- events

TEST(Events, SignalStatesByCase) {
    // s: set, r: reset, p: pulse, 1/0: testevent expected to answer that.
    struct Case {
        const char *name;
        bool manual;
        const char *script;
    };
    const Case cases[] = {
        {"auto: a test takes the signal", false, "s10"},
        {"auto: signals do not add up", false, "ss10"},
        {"auto: reset clears", false, "sr0"},
        {"auto: pulse with nobody waiting is lost", false, "p0"},
        {"auto: nothing set", false, "00"},
        {"manual: stays set until reset", true, "s111r0"},
        {"manual: pulse leaves it clear", true, "p0"},
        {"manual: set after reset", true, "srs1"},
    };
    for (const Case &c : cases) {
        // Each case gets a fresh event, so no signal left by one script reaches the next.
        EVENT ev = c.manual ? createmanualevent() : createevent();
        ASSERT_NE(ev, nullptr);
        std::string answers, expected;
        for (const char *p = c.script; *p; p++) {
            switch (*p) {
                case 's': setevent(ev); break;
                case 'r': resetevent(ev); break;
                case 'p': pulseevent(ev); break;
                // A digit is both a step and its expected answer. For "ss10" the two sets leave
                // one signal, so the tests answer 1 then 0 and the strings match.
                default: expected += *p; answers += static_cast<char>('0' + testevent(ev));
            }
        }
        EXPECT_EQ(answers, expected) << c.name;
        closeevent(ev);
    }
    EXPECT_EQ(testevent(nullptr), 0);
}

std::atomic<int> woken{0};
EVENT shared = nullptr;
void wakesOnce() {
    waitevent(shared);
    woken++;
}

TEST(Events, AutoResetWakesOneWaiterPerSignal) {
    shared = createevent();
    std::vector<THREAD> waiters(2);
    for (THREAD &t : waiters) ASSERT_EQ(createthread(wakesOnce, 0, 0, &t), 1);
    setevent(&waiters[0], shared);
    // Polls for up to about two seconds, so a slow machine does not fail the test.
    for (int i = 0; i < 2000 && woken.load() < 1; i++) threadsleep(1);
    // Gives a second waiter, woken by mistake, time to count itself before the check.
    threadsleep(20);
    EXPECT_EQ(woken.load(), 1);
    // The remaining waiter needs its own signal, or the joins below would never end.
    setevent(shared);
    for (THREAD &t : waiters) jointhread(&t);
    EXPECT_EQ(woken.load(), 2);
    EXPECT_EQ(testevent(shared), 0); // both signals taken
    closeevent(shared);
}

TEST(Events, WaitForAnyAndTimeOuts) {
    std::vector<EVENT> evs = {createevent(), createmanualevent(), createevent()};
    setevent(evs[2]);
    // Only the third event is set, and being auto-reset it is cleared by this wait, so the next
    // one finds nothing.
    EXPECT_EQ(waitevents(3, evs.data()), evs[2]);
    EXPECT_EQ(waitobjects(3, evs.data(), 10), nullptr); // taken: times out
    setevent(evs[1]);
    EXPECT_EQ(waitobjects(3, evs.data(), 0), evs[1]);
    EXPECT_EQ(waitobjects(3, evs.data(), -1), evs[1]); // manual: still set
    resetevent(evs[1]);
    EXPECT_EQ(waitobjects(0, evs.data(), 0), nullptr);
    EXPECT_EQ(waiteventticks(evs[0], 2), 0); // 20 ms at the stopped timer's 100 a second
    setevent(evs[0]);
    EXPECT_EQ(waiteventticks(evs[0], 2), 1);
    for (EVENT ev : evs) closeevent(ev);
    setcloseevent(createevent());
}

TEST(Events, WaitsOnTheManualClockTakeNoRealTime) {
    timermanual(1);
    EVENT ev = createmanualevent();
    const uint64_t t0 = plat_clock()->now();
    // Nobody sets the event, so the wait itself has to move the manual clock on by the full 60000
    // ms.
    EXPECT_EQ(waitobjects(1, &ev, 60000), nullptr); // a minute on the manual clock
    EXPECT_EQ(plat_clock()->now() - t0, 60000 * PLAT_MS);
    closeevent(ev);
    // The clock mode is shared by the whole process, so it is put back for the tests that follow.
    timermanual(0);
}

// ---- the library lock

std::atomic<int> holders{0};
std::atomic<int> overlap{0};
void useLibLock() {
    for (int i = 0; i < 200; i++) {
        // Taking the lock twice would block the thread on itself if the lock were not recursive.
        // Each lock needs its own unlock, and other threads stay out until the second one.
        lockmutex(liblock);
        lockmutex(liblock);
        // fetch_add returns the old count, so anything but 0 means another thread is inside as
        // well. The flag is never cleared, so one overlap is enough to fail.
        if (holders.fetch_add(1) != 0) overlap = 1;
        holders.fetch_sub(1);
        unlockmutex(liblock);
        unlockmutex(liblock);
    }
}

TEST(LibLock, RecursiveAndExclusive) {
    // The lock has to exist before the first thread uses it.
    initthreads();
    std::vector<THREAD> threads(3);
    for (THREAD &t : threads) ASSERT_EQ(createthread(useLibLock, 0, 1, &t), 1);
    // The main thread joins in, making four contenders and 800 passes through the lock.
    useLibLock();
    for (THREAD &t : threads) jointhread(&t);
    EXPECT_EQ(overlap.load(), 0);
}

} // namespace
