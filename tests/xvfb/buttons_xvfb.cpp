// The SDL window back end on a real X server (Xvfb, driven by xdotool): a mouse button held
// while the main window is made again (the menus giving way to a game, and back) is released
// in the new window and the next click there arrives whole.
//
// Run by buttons.sh, which starts the X server; skipped without a display or xdotool.
#include "mouse.h"
#include "platwindow.h"
#include "systask.h"
#include "timer.h"
#include "window.h"
#include "lib/wintest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using wintest::settled;
using wintest::waitfor;

bool xdotool(const std::string &args) { return std::system(("xdotool " + args).c_str()) == 0; }

int buttons() {
    int b = 0;
    readmouse(&b, nullptr, nullptr);
    return b;
}

int pointerx() {
    int x = 0;
    readmouse(nullptr, &x, nullptr);
    return x;
}

class XButtons : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "no X display or no xdotool";
        ASSERT_EQ(plat_windowstart(), PLATBACK_SDL);
        timermanual(1);
        inittimer(100);
        initmouse();
        setmouselimits(0, 0, 639, 479);
    }
    void TearDown() override {
        closemainwindow();
        killtimer();
    }
    // The main window made afresh, shown at the screen's corner with the pointer over it.
    static PLATWINDOW remake() {
        const PLATWINDOW w = openmainwindow(640, 480, 1);
        if (!w || !settled()) return 0;
        positionwindow(0, 0, 640, 480);
        return settled() ? w : 0;
    }
    // Moves the pointer until the window thread has seen it at x.
    static bool pointto(int x, int y) {
        return xdotool("mousemove " + std::to_string(x + 1) + " " + std::to_string(y)) &&
               xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y)) &&
               waitfor([x] { return pointerx() == x; });
    }
};

TEST_F(XButtons, AButtonHeldWhileTheWindowIsMadeAgainIsReleasedAndTheNextClickArrives) {
    ASSERT_NE(remake(), 0u);
    ASSERT_TRUE(pointto(100, 100));
    ASSERT_TRUE(xdotool("mousedown 1"));
    ASSERT_TRUE(waitfor([] { return buttons() == 1; }));

    // The window goes with the button down and the release happens before the next is up.
    closemainwindow();
    ASSERT_TRUE(xdotool("mouseup 1"));
    ASSERT_NE(remake(), 0u);
    ASSERT_TRUE(pointto(200, 150));
    EXPECT_TRUE(waitfor([] { return buttons() == 0; })) << "the button stays held";

    // A whole click in the new window: its press and its release.
    ASSERT_TRUE(xdotool("mousedown 1"));
    EXPECT_TRUE(waitfor([] { return buttons() == 1; })) << "the press was lost";
    ASSERT_TRUE(xdotool("mouseup 1"));
    EXPECT_TRUE(waitfor([] { return buttons() == 0; }));
    ASSERT_TRUE(settled());
}

} // namespace
