// The window thread on SDL2's dummy video driver: SDL's key, mouse and window events as
// the window thread's messages, presenting, and a closed window ending the program.
#include "exitlist.h"
#include "keyboard.h"
#include "mouse.h"
#include "platwindow.h"
#include "systask.h"
#include "timer.h"
#include "window.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Before anything starts: the window back end takes SDL when SDL_VIDEODRIVER names a driver.
[[maybe_unused]] const int dummydriver = setenv("SDL_VIDEODRIVER", "dummy", 1);

using wintest::settled;
using wintest::waitfor;

class SdlWindow : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(plat_windowstart(), PLATBACK_SDL);
        timermanual(1);
        inittimer(100);
        initkey();
    }
    void TearDown() override {
        closemainwindow();
        killtimer();
        plat_setscreenmode(0, 0);
    }
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // A key event; mod: SDL's modifiers with it (a lock key's own press counted in).
    static void key(uint32_t id, SDL_Scancode scancode, bool down, uint16_t mod = 0) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        push(e);
    }
    static void windowevent(uint32_t id, SDL_WindowEventID event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = static_cast<Uint8>(event);
        push(e);
    }
};

TEST_F(SdlWindow, AnSdlKeyAArrivesAsScanCode1EAndKeyCode61) {
    const PLATWINDOW window = openmainwindow(640, 480, 0);
    ASSERT_NE(window, 0u);
    const uint32_t id = plat_windowhostid(window);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(settled());
    key(id, SDL_SCANCODE_A, true);
    ASSERT_TRUE(waitfor([] { return keyheld(0x1E) != 0; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(readkeyqueue(), 0x001E0061u);
    key(id, SDL_SCANCODE_RIGHT, true); // an extended key
    ASSERT_TRUE(waitfor([] { return keyheld(0x4D) != 0; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(readkeyqueue(), 0x004D4D00u);

    // Losing the focus clears the key-state table; getting it back makes the program active.
    windowevent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(waitfor([] { return isappactive() == 0; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x1E), 0);
    EXPECT_EQ(keyheld(0x4D), 0);
    windowevent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(waitfor([] { return isappactive() == 1; }));
}

// Letters come in the case of the Caps Lock that SDL reports: as the window gets the focus
// (the lock switched in another window meanwhile), and with each key, where SDL counts a
// Caps Lock key's own press already.
TEST_F(SdlWindow, LettersComeInTheCaseOfTheCapsLockSdlReports) {
    const PLATWINDOW window = openmainwindow(640, 480, 0);
    ASSERT_NE(window, 0u);
    const uint32_t id = plat_windowhostid(window);
    ASSERT_TRUE(settled());
    windowevent(id, SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(waitfor([] { return isappactive() == 0; }));
    SDL_SetModState(KMOD_CAPS);
    windowevent(id, SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(waitfor([] { return isappactive() == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(capslatch.load(), 1);
    SDL_SetModState(KMOD_NONE);

    const auto typed = [id](SDL_Scancode scancode, uint16_t mod) {
        key(id, scancode, true, mod);
        key(id, scancode, false, mod);
        if (!waitfor([] { return peekkeycode() != 0; })) return 0;
        return getkeycode();
    };
    EXPECT_EQ(typed(SDL_SCANCODE_A, KMOD_CAPS), 'A');
    key(id, SDL_SCANCODE_CAPSLOCK, true, 0); // switched off by this press
    key(id, SDL_SCANCODE_CAPSLOCK, false, 0);
    EXPECT_EQ(typed(SDL_SCANCODE_B, 0), 'b');
    EXPECT_EQ(plat_keytoggled(PLATVK_CAPITAL), 0);
    EXPECT_EQ(typed(SDL_SCANCODE_C, KMOD_CAPS), 'C'); // switched on where this program saw no key
    EXPECT_EQ(typed(SDL_SCANCODE_D, 0), 'd');
}

TEST_F(SdlWindow, FullScreenMousePositionsAreScaledToTheLogicalDisplay) {
    plat_setscreenmode(640, 480); // shown on the dummy desktop of 1024 x 768
    makewindowlock();
    initmouse();
    setmouselimits(0, 0, 639, 479);
    const PLATWINDOW window = openmainwindow(640, 480, 1);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(settled());
    int w = 0, h = 0;
    plat_getclientsize(window, &w, &h);
    EXPECT_EQ((std::vector<int>{w, h}), (std::vector<int>{640, 480}));

    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = plat_windowhostid(window);
    e.motion.x = 512;
    e.motion.y = 384;
    push(e);
    int x = -1, y = -1, b = -1;
    ASSERT_TRUE(waitfor([&] {
        readmouse(&b, &x, &y);
        return x == 320 && y == 240; // x and y are two words, written one after the other
    }));
    EXPECT_EQ((std::vector<int>{x, y, b}), (std::vector<int>{320, 240, 0}));

    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = plat_windowhostid(window);
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = SDL_PRESSED;
    e.button.clicks = 1;
    e.button.x = 1023;
    e.button.y = 767;
    push(e);
    ASSERT_TRUE(waitfor([&] {
        readmouse(&b, &x, &y);
        return b == 1 && x == 639 && y == 479;
    }));
    EXPECT_EQ((std::vector<int>{x, y}), (std::vector<int>{639, 479}));

    std::vector<uint32_t> picture(640 * 480, 0x00336699u);
    EXPECT_EQ(plat_present(window, picture.data(), 640, 480, 640 * 4), 1);
    EXPECT_EQ(plat_present(window, picture.data(), 640, 480, 100), 0); // rows too short
}

// A picture handed over is shown by the window thread in the window's own surface, scaled
// with its proportions kept and black above and below; of two handed over at once the
// newer is what the window shows.
TEST_F(SdlWindow, APictureIsShownScaledInTheWindowsSurface) {
    plat_setscreenmode(640, 480); // shown on the dummy desktop of 1024 x 768
    const PLATWINDOW window = openmainwindow(640, 480, 1);
    ASSERT_NE(window, 0u);
    const std::vector<uint32_t> older(640 * 400, 0x00112233u), newer(640 * 400, 0x00336699u);
    EXPECT_EQ(plat_present(window, older.data(), 640, 400, 640 * 4), 1);
    EXPECT_EQ(plat_present(window, newer.data(), 640, 400, 640 * 4), 1);
    // The window thread runs the calls handed to it in turn: once this one has run, so have
    // the pictures.
    plat_screensaveractive(0);
    SDL_Surface *surface = SDL_GetWindowSurface(SDL_GetWindowFromID(plat_windowhostid(window)));
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    ASSERT_EQ((std::vector<int>{surface->w, surface->h}), (std::vector<int>{1024, 768}));
    auto at = [&](int x, int y) {
        const uint32_t p = static_cast<const uint32_t *>(
            surface->pixels)[static_cast<size_t>(y) * static_cast<size_t>(surface->pitch / 4) +
                             static_cast<size_t>(x)];
        uint8_t r, g, b;
        SDL_GetRGB(p, surface->format, &r, &g, &b);
        return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    };
    // 640 x 400 fills the width (1024 x 640) with 64 rows of black above and below.
    for (const auto &[x, y] : {std::pair{0, 64}, {1023, 703}, {512, 384}})
        EXPECT_EQ(at(x, y), 0x336699u) << x << "," << y;
    for (const auto &[x, y] : {std::pair{0, 0}, {512, 63}, {512, 704}, {1023, 767}})
        EXPECT_EQ(at(x, y), 0u) << x << "," << y;
}

// ---- a closed window ends the program through the exit task

std::atomic<int> closeseen{0};
std::atomic<uint32_t> closedat{0};
WINHANDLER closehandler = nullptr;

// Counts from the close message's handling: what the window thread does before that
// (waiting for SDL's event) takes as long as the machine lets it, not a number of ticks.
int spyclose(WINDISPLAY *d, PLATWINDOW w, uint32_t m, uintptr_t first, intptr_t second,
             intptr_t *result) {
    closedat = tickcount.load();
    closeseen.store(1);
    return closehandler(d, w, m, first, second, result);
}

void reportexit() {
    std::fprintf(stderr, "close message %d, exit after %u ticks\n", closeseen.load(),
                 tickcount.load() - closedat.load());
}

[[noreturn]] void closeandpump() {
    killtimer();
    timermanual(0); // real ticks: the window thread answers within one
    inittimer(100);
    const PLATWINDOW window = openmainwindow(320, 240, 0);
    if (!window || !settled()) std::_Exit(3);
    closehandler = getwinhandler(PLATMSG_CLOSE);
    setwinhandler(PLATMSG_CLOSE, spyclose);
    registerexit(reportexit);
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = plat_windowhostid(window);
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    if (SDL_PushEvent(&e) != 1) std::_Exit(4);
    for (int i = 0; i < 500; i++) waitticks(1); // pumping the system tasks
    std::_Exit(5);
}

// The exit task is listed for ten ticks after the close: never sooner. How much later it
// runs depends on when the window thread and the pump get the processor on the real clock;
// the pump's 500 ticks bound it (status 5 when the exit never came).
TEST_F(SdlWindow, AClosedWindowEndsTheProgramAboutTenTicksLater) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(closeandpump(), testing::ExitedWithCode(0),
                "close message 1, exit after ([1-9][0-9]|[1-4][0-9][0-9]) ticks");
}

} // namespace
