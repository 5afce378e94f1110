// The SDL window back end on a real X server (Xvfb, driven by xdotool): a mouse button held
// while the main window is made again (the menus giving way to a game, and back) is released
// in the new window and the next click there arrives whole; and on a screen larger than the
// game's, where the game's pictures are shown scaled, a click made where the game put the
// pointer, without moving it, is read at the point the game put it at.
//
// Run by buttons.sh, which starts the X servers (640x480 for the buttons, larger screens for
// the pointer); skipped without a display or xdotool.
#include "mouse.h"
#include "platwindow.h"
#include "systask.h"
#include "timer.h"
#include "window.h"
#include "lib/wintest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

// A person's quick click of either button, no move first: the window thread counts its press
// though the release follows before anyone reads the buttons, and keeps where it was made.
TEST_F(XButtons, AQuickClickOfEitherButtonIsCountedWhereItWasMade) {
    ASSERT_NE(remake(), 0u);
    ASSERT_TRUE(pointto(120, 130));
    for (const int button : {1, 2}) {
        SCOPED_TRACE(button == 1 ? "left" : "right");
        const int presses = readmousepresses(nullptr, nullptr, button);
        ASSERT_TRUE(xdotool(button == 1 ? "click 1" : "click 3"));
        EXPECT_TRUE(waitfor([&] { return readmousepresses(nullptr, nullptr, button) == presses + 1; }));
        EXPECT_TRUE(waitfor([] { return buttons() == 0; }));
        int x = -1, y = -1;
        readmousepresses(&x, &y, button);
        EXPECT_EQ(x, 120);
        EXPECT_EQ(y, 130);
    }
    ASSERT_TRUE(settled());
}

// The X server's pointer, in screen pixels.
bool xpointer(int *x, int *y) {
    FILE *p = popen("xdotool getmouselocation", "r");
    if (!p) return false;
    const int got = std::fscanf(p, "x:%d y:%d", x, y);
    pclose(p);
    return got == 2;
}

class XPointer : public testing::Test {
  protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null") != 0)
            GTEST_SKIP() << "no X display or no xdotool";
        ASSERT_EQ(plat_windowstart(), PLATBACK_SDL);
        plat_screensize(&screenw, &screenh);
        if (screenw <= 640 || screenh <= 480) GTEST_SKIP() << "the screen is the game's own size";
        timermanual(1);
        inittimer(100);
        initmouse();
    }
    void TearDown() override {
        closemainwindow();
        plat_setscreenmode(0, 0);
        killtimer();
    }
    int screenw = 0, screenh = 0;
};

// The game's display on the card (its 640x480) and in software (1024x768), each on a new
// full-screen window over the X screen, as the game starts a game: the window made, the
// screen's mode set, the mouse put at the centre, the first picture shown.
TEST_F(XPointer, AClickWithoutMovingLandsWhereTheGamePutThePointer) {
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1024, 768}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " on " << screenw << "x" << screenh);
        // The pointer left off the centre by the menus.
        ASSERT_TRUE(xdotool("mousemove " + std::to_string(screenw - 3) + " 2"));
        const PLATWINDOW window = openmainwindow(w, h, 1);
        ASSERT_NE(window, 0u);
        plat_setscreenmode(w, h);
        setmouselimits(0, 0, w, h);
        movemouse(w / 2, h / 2);
        std::vector<uint32_t> picture(size_t(w) * h, 0);
        ASSERT_EQ(plat_present(window, picture.data(), w, h, w * 4), 1);
        ASSERT_TRUE(settled());

        int wantx = w / 2, wanty = h / 2, x = -1, y = -1;
        plat_unscalepoint(screenw, screenh, w, h, &wantx, &wanty);
        ASSERT_TRUE(xpointer(&x, &y));
        EXPECT_EQ(x, wantx);
        EXPECT_EQ(y, wanty);

        const int presses = readmousepresses(nullptr, nullptr);
        ASSERT_TRUE(xdotool("mousedown 1"));
        ASSERT_TRUE(xdotool("mouseup 1"));
        ASSERT_TRUE(waitfor([presses] { return readmousepresses(nullptr, nullptr) != presses; }));
        ASSERT_TRUE(readmousepresses(&x, &y));
        EXPECT_EQ(x, w / 2);
        EXPECT_EQ(y, h / 2);
        ASSERT_TRUE(settled());
        callmousefunc();
        EXPECT_EQ(mousex.load(), w / 2);
        EXPECT_EQ(mousey.load(), h / 2);
        closemainwindow();
        plat_setscreenmode(0, 0);
    }
}

} // namespace
