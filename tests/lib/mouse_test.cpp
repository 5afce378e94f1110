// Mouse input without a window: limits, clamping, the published copy, and the pointer
// moves of other threads under the library lock.
#include "mouse.h"
#include "platwindow.h"
#include "thread.h"
#include "window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

int saves = 0, deselects = 0, restores = 0;
void savestate(void *) { saves++; }
void deselect() { deselects++; }
void restorestate(const void *) { restores++; }

uint32_t warpcount() {
    uint32_t n = 0;
    plat_lastwarp(nullptr, nullptr, nullptr, &n);
    return n;
}

std::vector<int> current() {
    int b = -1, x = -1, y = -1;
    readmouse(&b, &x, &y);
    return {x, y, b};
}

TEST(Mouse, MessagesAreClampedAndPublishedOnlyByTheMouseFunction) {
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    updatemouse(5, 5, 1, 0); // before initmouse: ignored
    EXPECT_EQ(current(), (std::vector<int>{0, 0, 0}));
    makewindowlock();
    ASSERT_EQ(initmouse(), 1); // limits: the screen, 640 x 480 inclusive

    uint32_t warps = warpcount();
    updatemouse(300, 200, 1, 1);
    EXPECT_EQ(current(), (std::vector<int>{300, 200, 1}));
    EXPECT_EQ(warpcount(), warps); // inside: the pointer stays where it is
    EXPECT_EQ(mousex.load(), 0);
    EXPECT_EQ(callmousefunc(), 1);
    EXPECT_EQ((std::vector<int>{mousex.load(), mousey.load(), mousebuttons.load()}),
              (std::vector<int>{300, 200, 1}));

    updatemouse(700, -3, 0, 0);
    EXPECT_EQ(current(), (std::vector<int>{640, 0, 0}));
    int x = 0, y = 0;
    plat_lastwarp(nullptr, &x, &y, nullptr);
    EXPECT_EQ(warpcount(), warps + 1);
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{640, 0}));
    EXPECT_EQ(plat_cursorvisible(), 0);

    setmouselimits(10, 20, 100, 50); // the current point is clamped again
    EXPECT_EQ(current(), (std::vector<int>{100, 20, 0}));
    readmouse(nullptr, nullptr, nullptr);
}

// Each of the left and right buttons counts its own presses (a press is the button going
// down), and keeps where its last one was made, whatever the other button does.
TEST(Mouse, TheLeftAndRightButtonsCountTheirPressesAndKeepTheirPlaces) {
    plat_windowchoose(PLATBACK_NULL);
    initthreads();
    makewindowlock();
    ASSERT_EQ(initmouse(), 1);
    updatemouse(0, 0, 0, 0);
    const int left = readmousepresses(nullptr, nullptr), right = readmousepresses(nullptr, nullptr, 2);
    EXPECT_EQ(readmousepresses(nullptr, nullptr, 1), left);
    updatemouse(10, 11, 1, 1);  // left down
    updatemouse(12, 13, 1, 0);  // held: no press
    updatemouse(14, 15, 3, 1);  // right down, left still held
    updatemouse(16, 17, 2, 1);  // left up
    updatemouse(18, 19, 0, 1);  // right up
    updatemouse(20, 21, 2, 1);  // right down again
    updatemouse(22, 23, 0, 1);
    int x = -1, y = -1;
    EXPECT_EQ(readmousepresses(&x, &y), left + 1);
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{10, 11}));
    EXPECT_EQ(readmousepresses(&x, &y, 2), right + 2);
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{20, 21}));
    updatemouse(30, 31, 4, 1); // the middle button counts for neither
    updatemouse(30, 31, 0, 1);
    EXPECT_EQ(readmousepresses(nullptr, nullptr, 1), left + 1);
    EXPECT_EQ(readmousepresses(nullptr, nullptr, 2), right + 2);
}

TEST(Mouse, MovesFreeTheDisplayOnTheMainThreadAndTakeTheLibraryLockElsewhere) {
    initthreads();
    makewindowlock();
    initmouse();
    windisplayhooks.savewindowstate.store(savestate);
    windisplayhooks.nullwindow.store(deselect);
    windisplayhooks.restorewindowstate.store(restorestate);
    movemouse(1000, 100);
    EXPECT_EQ((std::vector<int>{mousex.load(), mousey.load()}), (std::vector<int>{640, 100}));
    EXPECT_EQ(current(), (std::vector<int>{640, 100, 0}));
    EXPECT_EQ((std::vector<int>{saves, deselects, restores}), (std::vector<int>{1, 1, 1}));

    lockmutex(liblock.load());
    std::atomic<int> moved{0};
    std::thread other([&] {
        movemouse(50, 60);
        moved.store(1);
    });
    threadsleep(20);
    EXPECT_EQ(moved.load(), 0); // waiting for the library lock
    EXPECT_EQ(mousex.load(), 640);
    unlockmutex(liblock.load());
    other.join();
    EXPECT_EQ((std::vector<int>{mousex.load(), mousey.load()}), (std::vector<int>{50, 60}));
    EXPECT_EQ(saves, 1); // the other thread leaves the window state alone
    windisplayhooks.savewindowstate.store(nullptr);
    windisplayhooks.nullwindow.store(nullptr);
    windisplayhooks.restorewindowstate.store(nullptr);
}

} // namespace
