// The window stand-in on its null back end: queues, key and mouse events as messages,
// focus, the default window procedure, scaling, and the key table.
#include "platkeytable.h"
#include "platwindow.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_scancode.h>
#include <cerrno>
#include <set>
#include <thread>
#include <vector>

namespace {

std::vector<PLATMSG> seen; // what the test window's procedure was given

intptr_t recordproc(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second) {
    seen.push_back({window, message, first, second});
    return plat_defwindowproc(window, message, first, second);
}

class PlatWindow : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        ASSERT_EQ(plat_windowstart(), PLATBACK_NULL);
    }
    void SetUp() override {
        seen.clear();
        plat_setkeyhook(nullptr);
        plat_setscreenmode(0, 0);
        window = make(0);
        ASSERT_NE(window, 0u);
        plat_activatewindow(window);
        drain();
    }
    void TearDown() override {
        releasekeys();
        if (plat_iswindow(window)) plat_destroywindow(window);
    }
    static PLATWINDOW make(int fullscreen) {
        PLATWINDOWDESC desc{"test", 10, 20, 640, 480, fullscreen, 0, recordproc};
        return plat_createwindow(&desc);
    }
    // Every queued message, in order.
    std::vector<PLATMSG> drain() {
        std::vector<PLATMSG> got;
        PLATMSG msg;
        while (plat_peekmessage(window, &msg) > 0) got.push_back(msg);
        return got;
    }
    void key(int scan, int down, int extended = 0) { plat_eventkey(0, scan, extended, down, 0); }
    static void releasekeys() {
        for (int scan : {0x2A, 0x36, 0x1D, 0x38}) {
            plat_eventkey(0, scan, 0, 0, 0);
            plat_eventkey(0, scan, 1, 0, 0);
        }
    }
    // The characters the translation makes of the key-downs queued now.
    std::string typed() {
        std::string text;
        PLATMSG m;
        while (plat_peekmessage(window, &m) > 0) {
            plat_translatemessage(&m);
            if (m.message == PLATMSG_CHAR) text += static_cast<char>(m.first);
        }
        return text;
    }
    PLATWINDOW window = 0;
};

TEST_F(PlatWindow, QueueKeepsOrderQuitComesLastAndPaintAfterIt) {
    plat_eventexposed(window);
    plat_postquitmessage(window, 7);
    ASSERT_EQ(plat_postmessage(window, PLATMSG_USER + 1, 11, 12), 1);
    ASSERT_EQ(plat_postmessage(window, PLATMSG_USER + 2, 21, 22), 1);
    PLATMSG msg;
    ASSERT_EQ(plat_getmessage(window, &msg), 1);
    EXPECT_EQ(msg.message, PLATMSG_USER + 1);
    EXPECT_EQ(msg.first, 11u);
    EXPECT_EQ(msg.second, 12);
    ASSERT_EQ(plat_getmessage(window, &msg), 1);
    EXPECT_EQ(msg.message, PLATMSG_USER + 2);
    ASSERT_EQ(plat_getmessage(window, &msg), 0);
    EXPECT_EQ(msg.message, PLATMSG_QUIT);
    EXPECT_EQ(msg.first, 7u);
    ASSERT_EQ(plat_getmessage(window, &msg), 1);
    EXPECT_EQ(msg.message, PLATMSG_PAINT);
    EXPECT_EQ(plat_peekmessage(window, &msg), -1);
}

TEST_F(PlatWindow, MouseMovesMergeAndAFullQueueRefuses) {
    plat_eventmousemove(window, 1, 1);
    plat_eventmousemove(window, 2, 2);
    plat_eventmousebutton(window, 3, 3, 0, 1, 0);
    plat_eventmousemove(window, 4, 4);
    auto got = drain();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].message, PLATMSG_MOUSEMOVE);
    EXPECT_EQ(plat_pointx(got[0].second), 2);
    EXPECT_EQ(got[1].message, PLATMSG_LBUTTONDOWN);
    EXPECT_EQ(got[2].first, PLATMK_LBUTTON);
    plat_eventmousebutton(window, 3, 3, 0, 0, 0);
    drain();

    int posted = 0;
    while (plat_postmessage(window, PLATMSG_USER, 0, 0)) posted++;
    EXPECT_EQ(posted, PLAT_QUEUESIZE);
    EXPECT_EQ(errno, ENOBUFS);
    EXPECT_EQ(drain().size(), static_cast<size_t>(PLAT_QUEUESIZE));
}

TEST_F(PlatWindow, AGoneWindowRefusesEverything) {
    const PLATWINDOW other = make(0);
    ASSERT_NE(other, 0u);
    ASSERT_EQ(plat_destroywindow(other), 1);
    EXPECT_EQ(seen.back().message, PLATMSG_DESTROY);
    EXPECT_EQ(plat_postmessage(other, PLATMSG_USER, 0, 0), 0);
    EXPECT_EQ(errno, EBADF);
    PLATMSG msg;
    EXPECT_EQ(plat_getmessage(other, &msg), -1);
    // The slot is used again under a new handle; the old one stays dead.
    const PLATWINDOW again = make(0);
    EXPECT_NE(again, other);
    EXPECT_EQ(plat_postmessage(other, PLATMSG_USER, 0, 0), 0);
    plat_destroywindow(again);
}

TEST_F(PlatWindow, OnlyTheOwningThreadReadsAndDestroys) {
    int got = 0, destroyed = 0;
    std::thread([&] {
        PLATMSG msg;
        got = plat_peekmessage(window, &msg);
        destroyed = plat_destroywindow(window);
    }).join();
    EXPECT_EQ(got, -1);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(plat_iswindow(window), 1);
    // A notify message from another thread is posted; from the owner it runs at once.
    std::thread([&] { plat_sendnotifymessage(window, PLATMSG_USER + 5, 0, 0); }).join();
    EXPECT_TRUE(seen.empty());
    plat_sendnotifymessage(window, PLATMSG_USER + 6, 0, 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, PLATMSG_USER + 6);
    EXPECT_EQ(drain().at(0).message, PLATMSG_USER + 5);
}

TEST_F(PlatWindow, KeysBecomeMessagesWithScanCodesAndVirtualKeys) {
    key(0x1E, 1);
    key(0x1E, 1); // held: a repeat
    key(0x1E, 0);
    plat_eventkey(0, 0x4D, 1, 1, 0); // the grey Right arrow
    auto got = drain();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, PLATMSG_KEYDOWN);
    EXPECT_EQ(got[0].first, static_cast<uintptr_t>('A'));
    EXPECT_EQ(static_cast<uint32_t>(got[0].second), 0x001E0001u);
    EXPECT_EQ(static_cast<uint32_t>(got[1].second), 0x001E0001u | PLATKD_PREVIOUS);
    EXPECT_EQ(got[2].message, PLATMSG_KEYUP);
    EXPECT_EQ(static_cast<uint32_t>(got[2].second), 0x001E0001u | PLATKD_PREVIOUS | PLATKD_UP);
    EXPECT_EQ(got[3].first, static_cast<uintptr_t>(PLATVK_RIGHT));
    EXPECT_EQ(static_cast<uint32_t>(got[3].second), 0x004D0001u | PLATKD_EXTENDED);
    plat_eventkey(0, 0x4D, 1, 0, 0);
    drain();

    // Alt makes system keys with the Alt bit; the modifiers arrive as one code each.
    key(0x38, 1);
    key(0x10, 1);
    got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, PLATMSG_SYSKEYDOWN);
    EXPECT_EQ(got[0].first, static_cast<uintptr_t>(PLATVK_MENU));
    EXPECT_EQ(got[1].message, PLATMSG_SYSKEYDOWN);
    EXPECT_NE(static_cast<uint32_t>(got[1].second) & PLATKD_ALT, 0u);
    EXPECT_TRUE(plat_keyheld(PLATVK_MENU));
    EXPECT_TRUE(plat_keyheld(PLATVK_LMENU));
    EXPECT_FALSE(plat_keyheld(PLATVK_RMENU));
    key(0x10, 0);
    key(0x38, 0);
    EXPECT_EQ(drain().back().message, PLATMSG_SYSKEYUP);

    plat_eventkey(0, 0x7F, 0, 1, 0); // no key has this scan code
    EXPECT_TRUE(drain().empty());
}

TEST_F(PlatWindow, TranslationMakesCharactersUnderTheModifiers) {
    struct Case {
        std::vector<int> hold; // scan codes held around the key
        int scan;
        const char *text;
    };
    const Case cases[] = {
        {{}, 0x1E, "a"},          {{0x2A}, 0x1E, "A"}, {{}, 0x02, "1"}, {{0x36}, 0x02, "!"},
        {{}, 0x1C, "\r"},         {{}, 0x0E, "\b"},    {{}, 0x39, " "}, {{0x1D}, 0x1E, "\x01"},
        {{}, 0x35, "/"},          {{0x2A}, 0x35, "?"}, {{}, 0x48, ""},  {{}, 0x3B, ""},
        {{0x1D, 0x38}, 0x1E, ""},
    };
    for (const Case &c : cases) {
        for (int h : c.hold) key(h, 1);
        key(c.scan, 1);
        key(c.scan, 0);
        for (int h : c.hold) key(h, 0);
        EXPECT_EQ(typed(), c.text) << "scan " << c.scan;
    }
    // Caps Lock turns letters, not digits; with Alt the character is a system character.
    key(0x3A, 1);
    key(0x3A, 0);
    EXPECT_TRUE(plat_keytoggled(PLATVK_CAPITAL));
    key(0x1E, 1);
    key(0x02, 1);
    EXPECT_EQ(typed(), "A1");
    key(0x1E, 0);
    key(0x02, 0);
    key(0x3A, 1);
    key(0x3A, 0);
    EXPECT_FALSE(plat_keytoggled(PLATVK_CAPITAL));
    drain();
    // The character is read right after its key-down, ahead of the key-up behind it.
    key(0x1E, 1);
    key(0x1E, 0);
    PLATMSG msg;
    ASSERT_EQ(plat_getmessage(window, &msg), 1);
    plat_translatemessage(&msg);
    std::vector<uint32_t> order;
    for (const PLATMSG &m : drain()) order.push_back(m.message);
    EXPECT_EQ(order, (std::vector<uint32_t>{PLATMSG_CHAR, PLATMSG_KEYUP}));
    key(0x38, 1);
    key(0x10, 1);
    for (const PLATMSG &m : drain()) plat_translatemessage(&m);
    const auto chars = drain();
    ASSERT_EQ(chars.size(), 1u);
    EXPECT_EQ(chars[0].message, PLATMSG_SYSCHAR);
    EXPECT_EQ(chars[0].first, static_cast<uintptr_t>('q'));
}

TEST_F(PlatWindow, NumLockDecidesTheNumericPadsKeys) {
    ASSERT_FALSE(plat_keytoggled(PLATVK_NUMLOCK));
    key(0x48, 1);
    key(0x48, 0);
    plat_eventkey(0, 0x45, 1, 1, 0); // Num Lock is an extended key
    plat_eventkey(0, 0x45, 1, 0, 0);
    EXPECT_TRUE(plat_keytoggled(PLATVK_NUMLOCK));
    key(0x48, 1);
    key(0x48, 0);
    plat_eventkey(0, 0x45, 1, 1, 0);
    plat_eventkey(0, 0x45, 1, 0, 0);
    std::vector<uintptr_t> downs;
    for (const PLATMSG &m : drain())
        if (m.message == PLATMSG_KEYDOWN) downs.push_back(m.first);
    EXPECT_EQ(downs, (std::vector<uintptr_t>{PLATVK_UP, PLATVK_NUMLOCK, PLATVK_NUMPAD0 + 8,
                                             PLATVK_NUMLOCK}));
}

std::vector<std::pair<int, uint32_t>> hooked;
int swallowwin(int vk, uint32_t data) {
    hooked.push_back({vk, data});
    return vk == PLATVK_LWIN;
}

TEST_F(PlatWindow, TheKeyHookSeesKeysFirstAndMaySwallowThem) {
    hooked.clear();
    plat_setkeyhook(swallowwin);
    plat_eventkey(0, 0x5B, 1, 1, 0);
    key(0x1E, 1);
    plat_eventkey(0, 0x5B, 1, 0, 0);
    key(0x1E, 0);
    plat_setkeyhook(nullptr);
    ASSERT_EQ(hooked.size(), 4u);
    EXPECT_EQ(hooked[0].first, PLATVK_LWIN);
    EXPECT_EQ(hooked[0].second, 0x015B0001u);
    const auto got = drain();
    ASSERT_EQ(got.size(), 2u); // only A went through
    EXPECT_EQ(got[0].first, static_cast<uintptr_t>('A'));
    EXPECT_FALSE(plat_keyheld(PLATVK_LWIN)); // a swallowed key is never held
}

TEST_F(PlatWindow, FocusMovesWithActivationMessagesAndForgetsHeldKeys) {
    const PLATWINDOW other = make(0);
    key(0x2A, 1);
    drain();
    plat_activatewindow(other);
    EXPECT_EQ(plat_activewindow(), other);
    auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, PLATMSG_ACTIVATE);
    EXPECT_EQ(got[0].first, PLATWA_INACTIVE);
    PLATMSG msg;
    ASSERT_EQ(plat_getmessage(other, &msg), 1);
    EXPECT_EQ(msg.first, PLATWA_ACTIVE);
    plat_activatewindow(other); // has it already: nothing
    EXPECT_EQ(plat_peekmessage(other, &msg), -1);

    plat_eventfocus(other, 0);
    EXPECT_EQ(plat_activewindow(), 0u);
    EXPECT_FALSE(plat_keyheld(PLATVK_SHIFT));
    key(0x1E, 1); // nobody has the focus: no message
    key(0x1E, 0);
    plat_destroywindow(other);
    EXPECT_TRUE(drain().empty());

    // Minimising takes the focus away, the activation message saying so.
    plat_activatewindow(window);
    drain();
    plat_showwindow(window, PLATSHOW_MINIMISE);
    EXPECT_TRUE(plat_isminimised(window));
    got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, PLATWA_INACTIVE | (1u << 16));
    EXPECT_EQ(got[1].message, PLATMSG_SIZE);
    EXPECT_EQ(got[1].first, PLATSIZE_MINIMISED);
    plat_setforeground(window); // the null system leaves the focus to the user
    EXPECT_EQ(plat_activewindow(), 0u);
    plat_showwindow(window, PLATSHOW_RESTORE);
    EXPECT_FALSE(plat_isminimised(window));
}

TEST_F(PlatWindow, DefaultHandlingOfCloseCommandsAndAltF4) {
    plat_defwindowproc(window, PLATMSG_SYSCOMMAND, PLATSC_CLOSE, 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, PLATMSG_CLOSE); // which in turn destroys the window
    EXPECT_EQ(plat_iswindow(window), 0);
    window = make(0);
    seen.clear();
    plat_defwindowproc(window, PLATMSG_SYSKEYDOWN, PLATVK_F1 + 3, PLATKD_ALT | (0x3E << 16) | 1);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, PLATMSG_SYSCOMMAND);
    EXPECT_EQ(seen[1].message, PLATMSG_CLOSE);
    EXPECT_EQ(plat_defwindowproc(0, PLATMSG_POWERBROADCAST, PLATPBT_QUERYSUSPEND, 0), 1);
}

TEST_F(PlatWindow, WindowedPlacementComesBackAsMoveAndSize) {
    ASSERT_EQ(plat_setwindowpos(window, 100, 50, 320, 200), 1);
    const auto got = drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].message, PLATMSG_MOVE);
    EXPECT_EQ(got[0].second, plat_point(100, 50));
    EXPECT_EQ(got[1].message, PLATMSG_SIZE);
    EXPECT_EQ(got[1].second, plat_point(320, 200));
    int x, y, w, h;
    plat_getclientorigin(window, &x, &y);
    plat_getclientsize(window, &w, &h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{100, 50, 320, 200}));
}

TEST_F(PlatWindow, FullScreenMousePositionsScaleToTheLogicalScreen) {
    plat_setscreenmode(640, 480);
    int sw, sh;
    plat_screensize(&sw, &sh);
    ASSERT_EQ(sw, 640);
    const PLATWINDOW full = make(1); // the null desktop is 1024 x 768
    plat_eventmousemove(full, 512, 384);
    plat_eventmousebutton(full, 1023, 767, 1, 1, 1);
    plat_eventmousebutton(full, 1023, 767, 1, 0, 0);
    PLATMSG msg;
    ASSERT_EQ(plat_getmessage(full, &msg), 1);
    EXPECT_EQ(plat_pointx(msg.second), 320);
    EXPECT_EQ(plat_pointy(msg.second), 240);
    ASSERT_EQ(plat_getmessage(full, &msg), 1);
    EXPECT_EQ(msg.message, PLATMSG_RBUTTONDBLCLK);
    EXPECT_EQ(msg.first, PLATMK_RBUTTON);
    EXPECT_EQ(plat_pointx(msg.second), 639);
    EXPECT_EQ(plat_pointy(msg.second), 479);
    ASSERT_EQ(plat_getmessage(full, &msg), 1);
    EXPECT_EQ(msg.message, PLATMSG_RBUTTONUP);
    EXPECT_EQ(msg.first, 0u);
    // Warping goes the other way: a logical point lands on the real pixel that maps back.
    plat_warpmouse(full, 100, 50);
    PLATWINDOW w;
    int x, y;
    plat_lastwarp(&w, &x, &y, nullptr);
    EXPECT_EQ(w, full);
    EXPECT_EQ(x, 100);
    plat_destroywindow(full);
}

// Wherever the scaling of a window's pointer positions changes after the program put the
// pointer somewhere (the screen's mode set, a picture of another size, the window resized),
// and when the pointer was put while no window was there, a click where the pointer stands
// is reported at the point the program put it at.
TEST_F(PlatWindow, AClickWhereThePointerWasPutIsReportedAtThePointPut) {
    struct Case {
        const char *what;
        int fullscreen, warpfirst, modew, modeh, resizew, resizeh;
    } cases[] = {
        {"card: put before its mode", 1, 1, 640, 480, 0, 0},
        {"card: put after its mode, then resized", 1, 0, 640, 480, 1280, 1024},
        {"software: put before its mode", 1, 1, 800, 600, 1280, 1024},
        {"software: put after its mode", 1, 0, 1024, 768, 0, 0},
        {"window: put, then resized", 0, 1, 640, 480, 1024, 768},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        int sw = 0, sh = 0;
        plat_screensize(&sw, &sh); // a full-screen window is made the screen's size
        PLATWINDOWDESC desc{
            "test",       10, 20,        c.fullscreen ? sw : 640, c.fullscreen ? sh : 480,
            c.fullscreen, 0,  recordproc};
        const PLATWINDOW w = plat_createwindow(&desc);
        ASSERT_NE(w, 0u);
        const int x = c.modew / 2 + 7, y = c.modeh / 2 - 5;
        if (c.warpfirst) plat_warpmouse(w, x, y);
        if (c.fullscreen) plat_setscreenmode(c.modew, c.modeh);
        if (!c.warpfirst) plat_warpmouse(w, x, y);
        std::vector<uint32_t> picture(size_t(c.modew) * c.modeh, 0);
        ASSERT_EQ(plat_present(w, picture.data(), c.modew, c.modeh, c.modew * 4), 1);
        if (c.resizew) plat_eventresized(w, c.resizew, c.resizeh);
        int rx = 0, ry = 0;
        plat_lastwarpreal(&rx, &ry);
        PLATMSG msg;
        while (plat_peekmessage(w, &msg) > 0) {
        }
        plat_eventmousebutton(w, rx, ry, 0, 1, 0);
        plat_eventmousebutton(w, rx, ry, 0, 0, 0);
        ASSERT_EQ(plat_peekmessage(w, &msg), 1);
        EXPECT_EQ(msg.message, PLATMSG_LBUTTONDOWN);
        EXPECT_EQ(plat_pointx(msg.second), x);
        EXPECT_EQ(plat_pointy(msg.second), y);
        plat_destroywindow(w);
        plat_setscreenmode(0, 0);
    }

    // Put with no window there: the next window has the pointer there.
    plat_destroywindow(window);
    EXPECT_EQ(plat_warpmouse(0, 300, 200), 0);
    window = make(0);
    int rx = 0, ry = 0;
    plat_lastwarpreal(&rx, &ry);
    drain();
    plat_eventmousemove(window, rx, ry);
    const auto got = drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(plat_pointx(got[0].second), 300);
    EXPECT_EQ(plat_pointy(got[0].second), 200);

    // A move queued before the pointer is put (the pointer's place as the window appeared
    // under it) does not take the point put away; a button's message stays.
    plat_eventmousemove(window, 600, 20);
    plat_eventmousebutton(window, 600, 20, 1, 1, 0);
    plat_eventmousemove(window, 610, 30);
    plat_warpmouse(window, 320, 240);
    const auto left = drain();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].message, PLATMSG_RBUTTONDOWN);
    plat_eventmousebutton(window, 600, 20, 1, 0, 0);
}

// A window resized to any size shows the 640 x 480 picture scaled (and pillarboxed or
// letterboxed): the pointer's positions come in the picture's pixels, so a click lands on
// what is drawn under the pointer.
TEST_F(PlatWindow, WindowedMousePositionsScaleToThePicturePresented) {
    std::vector<uint32_t> picture(640 * 480, 0);
    ASSERT_EQ(plat_present(window, picture.data(), 640, 480, 640 * 4), 1);
    const struct {
        int rw, rh, x, y, gx, gy;
    } cases[] = {
        {1024, 768, 336, 216, 210, 135},  // scaled by 1.6
        {1024, 768, 1023, 767, 639, 479}, // the far corner stays inside
        {1280, 720, 640, 360, 320, 240},  // pillarboxed: 960 x 720 from x 160
        {1280, 720, 160, 0, 0, 0},
        {640, 480, 100, 50, 100, 50}, // the picture's own size: unscaled
    };
    for (const auto &c : cases) {
        plat_eventresized(window, c.rw, c.rh);
        drain();
        plat_eventmousemove(window, c.x, c.y);
        const auto got = drain();
        ASSERT_EQ(got.size(), 1u) << c.rw;
        EXPECT_EQ(plat_pointx(got[0].second), c.gx) << c.rw << " " << c.x;
        EXPECT_EQ(plat_pointy(got[0].second), c.gy) << c.rh << " " << c.y;
    }
}

TEST(PlatScale, PointsScaleWithProportionsKeptAndRoundTrip) {
    struct Case {
        int rw, rh, lw, lh, x, y, sx, sy;
    };
    const Case cases[] = {
        {640, 480, 640, 480, 17, 33, 17, 33},       // same size: unchanged
        {1280, 960, 640, 480, 1279, 959, 639, 479}, // twice as large
        {1024, 768, 640, 480, 512, 384, 320, 240},  // 1.6 times
        {1920, 1080, 640, 480, 240, 0, 0, 0},       // pillar-boxed: 240 px bars left and right
        {1920, 1080, 640, 480, 239, 540, -1, 240},  // in the left bar: outside the picture
        {640, 1000, 640, 480, 0, 280, 0, 20},       // letter-boxed: 260 px bars
    };
    for (const Case &c : cases) {
        int x = c.x, y = c.y;
        plat_scalepoint(c.rw, c.rh, c.lw, c.lh, &x, &y);
        EXPECT_EQ(x, c.sx) << c.rw << "x" << c.rh << " at " << c.x;
        EXPECT_EQ(y, c.sy) << c.rw << "x" << c.rh << " at " << c.y;
    }
    for (const Case &c : cases) {
        for (int lx : {0, 1, 319, c.lw - 1}) {
            int x = lx, y = c.lh - 1;
            plat_unscalepoint(c.rw, c.rh, c.lw, c.lh, &x, &y);
            plat_scalepoint(c.rw, c.rh, c.lw, c.lh, &x, &y);
            EXPECT_EQ(x, lx);
            EXPECT_EQ(y, c.lh - 1);
        }
    }
}

TEST(PlatKeys, TheTableIsConsistentBothWays) {
    const PLATKEY *a = plat_keybysdl(SDL_SCANCODE_A);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->scan, 0x1E);
    EXPECT_EQ(a->vk, 'A');
    std::set<int> scans;
    for (int sdl = 0; sdl < SDL_NUM_SCANCODES; sdl++) {
        const PLATKEY *k = plat_keybysdl(sdl);
        if (!k) continue;
        EXPECT_EQ(plat_keybyscan(k->scan, k->extended), k) << "SDL scancode " << sdl;
        EXPECT_TRUE(scans.insert(k->scan | (k->extended << 8)).second) << "scan twice: " << sdl;
    }
    EXPECT_GE(scans.size(), 100u);
    EXPECT_EQ(plat_keybyscan(0x45, 1)->vk, PLATVK_NUMLOCK);
    EXPECT_EQ(plat_keybyscan(0x45, 0)->vk, PLATVK_PAUSE);
    EXPECT_EQ(plat_keybyscan(0x80, 0), nullptr);
}

} // namespace
