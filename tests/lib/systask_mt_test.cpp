// System tasks pumped on the manual clock.
#include "platclock.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

std::vector<std::string> runs; // "name@taskclock+late"
int answer = 0;                // what the tasks answer

template <char Name> int task(int, int32_t late) {
    runs.push_back(std::string(1, Name) + "@" + std::to_string(taskclock.load()) + "+" +
                   std::to_string(late));
    return answer;
}

class SystemTasks : public testing::Test {
  protected:
    void SetUp() override {
        timermanual(1);
        inittimer(100);
        runs.clear();
        answer = 0;
        t0 = taskclock.load();
    }
    void TearDown() override {
        for (SYSTASKFUNC f : {task<'a'>, task<'b'>, task<'c'>}) removesystemtask(f);
        killtimer();
    }
    std::string at(char name, uint32_t offset, int late = 0) {
        return std::string(1, name) + "@" + std::to_string(t0 + offset) + "+" +
               std::to_string(late);
    }
    uint32_t t0 = 0;
};

TEST_F(SystemTasks, PumpRunsDueTasksOncePerTick) {
    addsystemtask(task<'a'>, 0, 0);
    plat_clockadvance(1);
    systemtasks(0);
    systemtasks(0); // same tick: nothing
    plat_clockadvance(1);
    systemtasks(0);
    EXPECT_EQ(runs, (std::vector<std::string>{at('a', 1, 1), at('a', 2, 1)}));
}

TEST_F(SystemTasks, WaitTicksZeroStillPumpsOnce) {
    addsystemtask(task<'a'>, 0, 0);
    plat_clockadvance(1);
    waitticks(0);
    EXPECT_EQ(runs, (std::vector<std::string>{at('a', 1, 1)}));
}

TEST_F(SystemTasks, IntervalsDelaysAndLateness) {
    addsystemtask(task<'a'>, 4, 3); // at +3, then every 4 ticks
    addsystemtask(task<'b'>, 0, 1); // every pumped tick from +1
    for (int i = 0; i < 8; i++) {
        plat_clockadvance(1);
        systemtasks(0);
    }
    // The next run is due interval ticks after a run, so interval 0 is one tick late.
    EXPECT_EQ(runs, (std::vector<std::string>{at('b', 1), at('b', 2, 1), at('a', 3), at('b', 3, 1),
                                              at('b', 4, 1), at('b', 5, 1), at('b', 6, 1),
                                              at('a', 7), at('b', 7, 1), at('b', 8, 1)}));
    // Not pumped for a while: one late run each, not a burst.
    runs.clear();
    plat_clockadvance(10);
    systemtasks(0);
    EXPECT_EQ(runs, (std::vector<std::string>{at('a', 18, 7), at('b', 18, 10)}));
}

TEST_F(SystemTasks, ReAddingRetimesInTheSameSlot) {
    addsystemtask(task<'a'>, 0, 0);
    addsystemtask(task<'b'>, 0, 0);
    addsystemtask(task<'a'>, 0, 2); // keeps slot 0, due later
    plat_clockadvance(2);
    systemtasks(0);
    EXPECT_EQ(runs, (std::vector<std::string>{at('a', 2), at('b', 2, 2)}));
    // The table did not grow: 14 more distinct tasks still fit.
    const std::vector<SYSTASKFUNC> fillers = {task<'d'>, task<'e'>, task<'f'>, task<'g'>, task<'h'>,
                                              task<'i'>, task<'j'>, task<'k'>, task<'l'>, task<'m'>,
                                              task<'n'>, task<'o'>, task<'p'>, task<'q'>};
    for (SYSTASKFUNC f : fillers) addsystemtask(f, 100, 100);
    for (SYSTASKFUNC f : fillers) removesystemtask(f);
}

void addSeventeenTasks() {
    const std::vector<SYSTASKFUNC> tasks = {
        task<'a'>, task<'b'>, task<'c'>, task<'d'>, task<'e'>, task<'f'>, task<'g'>, task<'h'>,
        task<'i'>, task<'j'>, task<'k'>, task<'l'>, task<'m'>, task<'n'>, task<'o'>, task<'p'>};
    for (SYSTASKFUNC f : tasks) addsystemtask(f, 0, 0);
    addsystemtask(task<'a'>, 1, 1); // listed: re-timed
    addsystemtask(task<'q'>, 0, 0);
}

TEST_F(SystemTasks, SeventeenthTaskIsAFatalReport) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(addSeventeenTasks(), "addsystemtask - LIST FULL");
}

int removesItself(int, int32_t) {
    runs.push_back("self");
    removesystemtask(removesItself);
    return 0;
}

int removesB(int, int32_t) {
    runs.push_back("remover");
    removesystemtask(task<'b'>);
    return 0;
}

TEST_F(SystemTasks, TasksMayRemoveThemselvesAndOthers) {
    addsystemtask(removesItself, 0, 0);
    addsystemtask(removesB, 0, 0);
    addsystemtask(task<'b'>, 0, 0); // removed by the task before it, in the same pump
    for (int i = 0; i < 3; i++) {
        plat_clockadvance(1);
        systemtasks(0);
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"self", "remover", "remover", "remover"}));
    removesystemtask(removesB);
}

std::vector<int> nestedResults;
int pumpsAgain(int, int32_t) {
    runs.push_back("outer");
    nestedResults.push_back(systemtasks(0));
    plat_clockadvance(1); // a new tick inside the task: other tasks run, this one does not
    nestedResults.push_back(systemtasks(0));
    return 0;
}

TEST_F(SystemTasks, NestedPumpDoesNotRerunTheTask) {
    addsystemtask(pumpsAgain, 0, 0);
    addsystemtask(task<'a'>, 0, 0);
    answer = 4;
    plat_clockadvance(1);
    systemtasks(0);
    removesystemtask(pumpsAgain);
    // The nested pump on the new tick ran the other task; the outer pump then ran it
    // again, due at once with interval 0.
    EXPECT_EQ(nestedResults, (std::vector<int>{0, 4}));
    EXPECT_EQ(runs, (std::vector<std::string>{"outer", at('a', 2, 2), at('a', 2)}));
}

int thirdCalls = 0;
int thirdCallAnswers1(int, int32_t) { return ++thirdCalls == 3 ? 1 : 0; }

TEST_F(SystemTasks, ResultsAreOredAndEndWaitSystemTicks) {
    addsystemtask(task<'a'>, 0, 0);
    addsystemtask(task<'b'>, 0, 0);
    answer = 0;
    plat_clockadvance(1);
    EXPECT_EQ(systemtasks(7), 0);
    EXPECT_EQ(waitsystemticks(0), 0);
    EXPECT_EQ(runs.size(), 2u); // n = 0 pumped nothing
    const uint32_t before = tickcount.load();
    EXPECT_EQ(waitsystemticks(5), 0);
    EXPECT_EQ(tickcount.load() - before, 5u);

    addsystemtask(thirdCallAnswers1, 0, 0);
    const uint32_t start = tickcount.load();
    EXPECT_EQ(waitsystemticks(100), 1);
    EXPECT_EQ(tickcount.load() - start, 3u); // the start tick was pumped already
    removesystemtask(thirdCallAnswers1);
    answer = 2;
    plat_clockadvance(1);
    EXPECT_EQ(systemtasks(0), 2);
}

// Another thread adds and removes a task while this one pumps.
std::atomic<int> otherRuns{0};
int otherTask(int, int32_t) {
    otherRuns++;
    return 0;
}

TEST_F(SystemTasks, TableIsSharedSafelyWithAnotherThread) {
    addsystemtask(task<'a'>, 0, 0);
    THREAD worker;
    static std::atomic<int> done;
    done = 0;
    ASSERT_EQ(createthread(
                  [] {
                      for (int i = 0; i < 2000; i++) {
                          addsystemtask(otherTask, 0, 0);
                          removesystemtask(otherTask);
                      }
                      addsystemtask(otherTask, 0, 0);
                      done = 1;
                  },
                  0, 0, &worker),
              1);
    while (!done.load()) waitticks(1);
    jointhread(&worker);
    waitticks(1);
    EXPECT_GE(otherRuns.load(), 1);
    removesystemtask(otherTask);
}

} // namespace
