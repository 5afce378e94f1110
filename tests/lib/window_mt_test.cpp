// The window thread on the null window back end: keys and mouse through its handlers,
// the handler table, activation, full-screen behaviour, display requests, and a stress of
// locking, drawing and painting.
#include "grfrequest.h"
#include "keyboard.h"
#include "mouse.h"
#include "platinstance.h"
#include "platclock.h"
#include "platwindow.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"
#include "typist.h"
#include "window.h"
#include "wintest.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using wintest::settled;
using wintest::waitfor;

namespace {

class WindowThread : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    void SetUp() override {
        timermanual(1);
        inittimer(100);
        initkey();
        window = openmainwindow(640, 480, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(settled());
        ASSERT_EQ(isappactive(), 1);
        flushkeys();
    }
    void TearDown() override {
        for (int scan : {0x1E, 0x2A, 0x1D, 0x38, 0x01, 0x0F}) plat_eventkey(0, scan, 0, 0, 0);
        closemainwindow();
        EXPECT_EQ(getmainhwnd(), 0u);
        killtimer();
        flushkeys();
    }
    static void press(int scan, int extended = 0) {
        plat_eventkey(0, scan, extended, 1, 0);
        plat_eventkey(0, scan, extended, 0, 0);
    }
    PLATWINDOW window = 0;
};

TEST_F(WindowThread, KeyAArrivesAsItsScanCodeAndKeyCode) {
    plat_eventkey(0, 0x1E, 0, 1, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keystate[0x1E].load(), 1);
    EXPECT_EQ(keyheld(0x1E), 1);
    EXPECT_EQ(peekkeyqueue(), 0x001E0061u);
    EXPECT_EQ(readkeyqueue(), 0x001E0061u);
    EXPECT_EQ(readkeyqueue(), 0u);
    plat_eventkey(0, 0x1E, 0, 0, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x1E), 0);

    // Raw input: the modifiers count as the key went down; Shift's own entry gives nothing.
    plat_eventkey(0, 0x2A, 0, 1, 0);
    press(0x1E);
    ASSERT_TRUE(settled());
    EXPECT_EQ(getkeycode(), 0x41);
    EXPECT_EQ(getkeycode(), 0);
    plat_eventkey(0, 0x2A, 0, 0, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x2A), 0); // taken from the queue with the A: no tap left behind
    plat_eventkey(0, 0x2A, 0, 1, 0);
    plat_eventkey(0, 0x2A, 0, 0, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x2A), 1); // let go before anything read it: held for one reading
    EXPECT_EQ(keyheld(0x2A), 0);
    flushkeys();

    // Alt with scan code 0x45 would break into a debugger: here it is only a key.
    ASSERT_EQ(userbreak.load(), 1);
    plat_eventkey(0, 0x38, 0, 1, 0);
    plat_eventkey(0, 0x45, 0, 1, 0); // Pause
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x45), 1);
    EXPECT_EQ(readkeyqueue(), 0u); // neither key has a code under Alt
    plat_eventkey(0, 0x45, 0, 0, 0);
    plat_eventkey(0, 0x38, 0, 0, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x45), 0); // read while down
    EXPECT_EQ(keyheld(0x38), 0); // and so was Alt, its entry taken with the queue's reading
}

// A key taken from the key queue has had its reading. The keys typed into a text field (or
// flushed with the queue as a field opens) leave nothing for the readers of held keys once
// they are up, whether they went up before the field took them or after: no game button,
// camera key, screenshot or pause key acts on them when the field has gone. A key nobody
// took from the queue is still read once, however short its tap.
TEST_F(WindowThread, KeysTakenFromTheQueueLeaveNoTapBehind) {
    struct Key {
        int scan, extended;
    };
    const Key keys[] = {
        {0x19, 0}, {0x18, 0}, {0x1F, 0}, {0x1E, 0}, {0x20, 0}, {0x11, 0}, // P O S A D W
        {0x02, 0}, {0x03, 0}, {0x04, 0}, {0x05, 0}, {0x06, 0}, {0x07, 0}, // 1 to 6
        {0x3B, 0}, {0x3C, 0}, {0x3F, 0}, {0x40, 0}, {0x43, 0},            // F1 F2 F5 F6 F9
        {0x1C, 0}, {0x01, 0}, {0x0F, 0}, {0x39, 0}, {0x0E, 0},            // Enter Esc Tab space BS
        {0x2A, 0}, {0x36, 0}, {0x1D, 0}, {0x38, 0},                       // the modifiers
        {0x48, 1}, {0x50, 1}, {0x4B, 1}, {0x4D, 1}, {0x53, 1}, {0x4F, 1}, // arrows Delete End
    };
    enum { UPTHENTAKEN, TAKENTHENUP, FLUSHED, NOTTAKEN };
    for (int way : {UPTHENTAKEN, TAKENTHENUP, FLUSHED, NOTTAKEN}) {
        for (const Key &k : keys) {
            plat_eventkey(0, k.scan, k.extended, 1, 0);
            if (way != TAKENTHENUP) plat_eventkey(0, k.scan, k.extended, 0, 0);
            ASSERT_TRUE(settled());
            if (way == FLUSHED) {
                flushkeys();
            } else if (way != NOTTAKEN) {
                while (getkeycode()) {
                }
            }
            if (way == TAKENTHENUP) {
                plat_eventkey(0, k.scan, k.extended, 0, 0);
                ASSERT_TRUE(settled());
            }
            EXPECT_EQ(keyheld(k.scan), way == NOTTAKEN ? 1 : 0)
                << "way " << way << " scan " << k.scan;
            EXPECT_EQ(keyheld(k.scan), 0);
            flushkeys();
        }
    }
    // A key still down when a field took it reads as held until it is let go.
    plat_eventkey(0, 0x1F, 0, 1, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(getkeycode(), 's');
    EXPECT_EQ(keyheld(0x1F), 1);
    plat_eventkey(0, 0x1F, 0, 0, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x1F), 0);
}

// The letters come out in the case the keyboard's Caps Lock shows: with the lock on as the
// window is made, after it was switched while another window had the keys, and when the
// system reports it switched with a key; the lock keys themselves are left as they are.
TEST_F(WindowThread, LettersFollowTheKeyboardsCapsLock) {
    const auto typed = [](const std::string &text) {
        for (char c : text) {
            const typist::STROKE k = typist::strokeof(c);
            plat_eventkey(0, k.scan, 0, 1, 0);
            plat_eventkey(0, k.scan, 0, 0, 0);
        }
        std::string got;
        if (!settled()) return got;
        while (const int k = getkeycode()) got += char(k);
        return got;
    };
    closemainwindow();
    plat_eventlocks(PLATLOCK_CAPS | PLATLOCK_NUM);
    window = openmainwindow(640, 480, 0);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(settled());
    EXPECT_EQ(plat_keytoggled(PLATVK_CAPITAL), 1) << "the window's start leaves the lock on";
    EXPECT_EQ(plat_keytoggled(PLATVK_NUMLOCK), 1);
    EXPECT_EQ(typed("abc 12"), "ABC 12");
    press(0x3A); // the player switches it off
    EXPECT_EQ(typed("abc"), "abc");

    // Switched on in another program's window: on again when the focus comes back.
    plat_eventfocus(window, 0);
    ASSERT_TRUE(settled());
    plat_eventlocks(PLATLOCK_CAPS);
    plat_activatewindow(window);
    ASSERT_TRUE(settled());
    EXPECT_EQ(capslatch.load(), 1);
    EXPECT_EQ(typed("de"), "DE");

    // The system says the lock is off as the next key goes down.
    plat_eventlocks(0);
    EXPECT_EQ(typed("fg"), "fg");
    plat_eventlocks(0);
}

TEST_F(WindowThread, APc9800KeyboardsScanCodesAreMappedToThePcs) {
    plat_setkeyboardtype(7, 0x0D01);
    ASSERT_EQ(initkeyboardtype(), 1);
    plat_eventkey(0, 0x1D, 0, 1, 0); // the PC-9800's A
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x1E), 1);
    EXPECT_EQ(keyheld(0x1D), 0);
    EXPECT_EQ(readkeyqueue(), 0x001E0061u);
    plat_eventkey(0, 0x1D, 0, 0, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x1E), 0);
    plat_setkeyboardtype(4, 0);
    EXPECT_EQ(initkeyboardtype(), 0);
}

TEST_F(WindowThread, WithoutRawInputCharactersAndExtendedCodesArrive) {
    closekey();
    struct Case {
        int scan, extended;
        uint32_t entry; // what readkeyqueue gives
    };
    const Case cases[] = {
        {0x1E, 0, 0x001E0061}, // "a" by its character message
        {0x48, 1, 0x00484800}, // Up: an extended code and no character
        {0x3B, 0, 0x003B3B00}, // F1
        {0x57, 0, 0x00578700}, // F11
        {0x39, 0, 0x00390020}, // space
    };
    for (const Case &c : cases) {
        press(c.scan, c.extended);
        ASSERT_TRUE(settled());
        EXPECT_EQ(readkeyqueue(), c.entry) << "scan " << c.scan;
        EXPECT_EQ(readkeyqueue(), 0u) << "scan " << c.scan;
    }
    initkey();
}

TEST_F(WindowThread, ARepeatCountQueuesNoMoreThanTheRingHolds) {
    for (const auto &[count, entries] : {std::pair{50, 50}, {KEYQUEUE_SIZE + 50, KEYQUEUE_SIZE}}) {
        ASSERT_EQ(sendwinmessage(PLATMSG_KEYDOWN, 'A', 0x001E0000 | count, 0), 1);
        ASSERT_EQ(sendwinmessage(PLATMSG_KEYUP, 'A', 0xC01E0001, 0), 1);
        ASSERT_TRUE(settled());
        int read = 0;
        while (readkeyqueue() == 0x001E0061u) read++;
        EXPECT_EQ(read, entries) << "repeat count " << count;
    }
}

// Keys typed faster than they are read, and read after Shift (and the keys) went up, come out
// as typed: capitals, shifted punctuation, Caps Lock, and the whole burst.
TEST_F(WindowThread, TypedKeysReadLaterComeOutAsTyped) {
    const auto down = [](int scan) { plat_eventkey(0, scan, 0, 1, 0); };
    const auto up = [](int scan) { plat_eventkey(0, scan, 0, 0, 0); };
    const std::string text = "Run Two: Big Hitters 42 & Jon-Paul O'Neil Jr. 3 (555) #7!";
    ASSERT_TRUE(typist::type(text.c_str(), down, up));
    ASSERT_TRUE(settled());
    std::string got;
    while (const int k = getkeycode()) got += char(k);
    EXPECT_EQ(got, text);

    // Caps Lock on for "ab", off again for "c".
    for (int scan : {0x3A, 0x1E, 0x30, 0x3A, 0x2E}) {
        down(scan);
        up(scan);
    }
    ASSERT_TRUE(settled());
    got.clear();
    while (const int k = getkeycode()) got += char(k);
    EXPECT_EQ(got, "ABc");
}

int spyhandled = -1;
intptr_t spyresult = 0;
std::pair<uint32_t, WINHANDLER> spied{0, nullptr};
int spy(WINDISPLAY *d, PLATWINDOW w, uint32_t m, uintptr_t first, intptr_t second,
        intptr_t *result) {
    spyhandled = spied.second(d, w, m, first, second, result);
    spyresult = *result;
    return spyhandled;
}
// Puts the spy in front of a message's handler; undone by unspy.
void spyon(uint32_t message) {
    spied = {message, getwinhandler(message)};
    ASSERT_NE(spied.second, nullptr);
    setwinhandler(message, spy);
}
void unspy() { setwinhandler(spied.first, spied.second); }

int tablehandler(WINDISPLAY *, PLATWINDOW, uint32_t message, uintptr_t, intptr_t, intptr_t *) {
    spyresult = message;
    return 1;
}

TEST_F(WindowThread, TheHandlerTableRefusesTheEntryPastItsCapacity) {
    // In use: the window thread's 26 handlers and the tests' marker.
    std::vector<uint32_t> added;
    for (uint32_t i = 0; i < 200; i++) {
        const uint32_t message = 0x9000 + ((i * 37) % 200); // out of order
        if (!setwinhandler(message, tablehandler)) break;
        added.push_back(message);
    }
    EXPECT_EQ(added.size(), static_cast<size_t>(WINHANDLER_SIZE - 27));
    const uint32_t refused = 0x9000 + ((added.size() * 37) % 200);
    EXPECT_EQ(getwinhandler(refused), nullptr);
    EXPECT_EQ(setwinhandler(refused, nullptr), 0); // unlisted, no handler

    // Take one out, put the refused one in: every entry is still found.
    EXPECT_EQ(setwinhandler(added[5], nullptr), 1);
    EXPECT_EQ(setwinhandler(refused, tablehandler), 1);
    added[5] = refused;
    for (uint32_t m : added) EXPECT_EQ(getwinhandler(m), tablehandler) << m;
    EXPECT_NE(getwinhandler(PLATMSG_PAINT), nullptr);
    EXPECT_NE(getwinhandler(WINMSG_STOPTHREAD), nullptr);
    ASSERT_EQ(sendwinmessage(refused, 0, 0, 0), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(spyresult, static_cast<intptr_t>(refused));
    for (uint32_t m : added) EXPECT_EQ(setwinhandler(m, nullptr), 1);
}

std::vector<std::pair<int, int>> trapped;
int trap(int modifier, int key) {
    trapped.push_back({modifier, key});
    return 1;
}
std::vector<int> activations;
void activated(int active) { activations.push_back(active); }

TEST_F(WindowThread, DeactivationClearsTheKeysShowsTheCursorAndLiftsTheHook) {
    trapped.clear();
    activations.clear();
    setactivatefunc(activated);
    setkeyhook(1, trap);
    plat_eventkey(0, 0x1E, 0, 1, 0);
    press(0x5B, 1); // left Windows key
    plat_eventkey(0, 0x1D, 0, 1, 0);
    press(0x01); // Ctrl+Esc
    plat_eventkey(0, 0x1D, 0, 0, 0);
    plat_eventkey(0, 0x38, 0, 1, 0);
    press(0x0F); // Alt+Tab
    plat_eventkey(0, 0x38, 0, 0, 0);
    ASSERT_TRUE(settled());
    using P = std::pair<int, int>;
    // Each trapped key is offered on its press and its release.
    EXPECT_EQ(trapped,
              (std::vector<P>{
                  {0, 0x5B}, {0, 0x5B}, {0x1D, 0x01}, {0x1D, 0x01}, {0x38, 0x0F}, {0x38, 0x0F}}));
    EXPECT_EQ(keyheld(0x1E), 1);
    EXPECT_EQ(keyheld(0x5B), 0); // swallowed before the window saw it
    plat_showcursor(0);

    plat_eventfocus(window, 0);
    ASSERT_TRUE(settled());
    EXPECT_EQ(isappactive(), 0);
    EXPECT_EQ(keyheld(0x1E), 0);
    EXPECT_EQ(plat_cursorvisible(), 1);
    trapped.clear();
    press(0x5B, 1);
    EXPECT_TRUE(trapped.empty()); // the hook is lifted while the program is inactive

    plat_activatewindow(window);
    ASSERT_TRUE(settled());
    press(0x5B, 1);
    EXPECT_EQ(trapped.size(), 2u);
    EXPECT_EQ(activations, (std::vector<int>{0, 1}));
    setactivatefunc(nullptr);
    setkeyhook(1, nullptr);
}

// Going from the menus to a game makes the main window again; a key held across that (the
// one that ended the demo) is released to no window and must not stay held in the new one.
TEST_F(WindowThread, AKeyHeldWhileTheWindowIsMadeAgainIsUpInTheNewOne) {
    plat_eventkey(0, 0x1C, 0, 1, 0);
    ASSERT_TRUE(settled());
    ASSERT_EQ(keyheld(0x1C), 1);
    const PLATWINDOW again = openmainwindow(640, 480, 0);
    ASSERT_NE(again, 0u);
    EXPECT_NE(again, window);
    window = again;
    ASSERT_TRUE(settled());
    EXPECT_EQ(keyheld(0x1C), 0);
    plat_eventkey(0, 0x1C, 0, 0, 0);
}

TEST_F(WindowThread, FullScreenKeepsTheSaverOffSwallowsCommandsAndRefusesSuspension) {
    closemainwindow();
    plat_setscreensaveractive(0, 1);
    plat_setscreensaveractive(1, 1);
    window = openmainwindow(640, 480, 1);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(settled());
    EXPECT_EQ(plat_screensaveractive(0), 0);
    EXPECT_EQ(plat_screensaveractive(1), 0);
    EXPECT_EQ(plat_cursorvisible(), 0);

    spyon(PLATMSG_SYSCOMMAND);
    struct Case {
        uint32_t command;
        int handled;
    };
    for (const Case &c : {Case{PLATSC_MOVE, 1}, Case{PLATSC_SCREENSAVE, 1}, Case{PLATSC_SIZE, 1},
                          Case{PLATSC_MINIMISE, 0}, Case{PLATSC_RESTORE, 0}}) {
        ASSERT_EQ(sendwinmessage(PLATMSG_SYSCOMMAND, c.command, 0, 0), 1);
        ASSERT_TRUE(settled());
        EXPECT_EQ(spyhandled, c.handled) << std::hex << c.command;
    }
    unspy();
    spyon(PLATMSG_POWERBROADCAST);
    ASSERT_EQ(sendwinmessage(PLATMSG_POWERBROADCAST, PLATPBT_QUERYSUSPEND, 0, 0), 1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(spyresult, WINPOWER_DENY);
    unspy();

    // Something switched the saver on again: a setting change switches it off.
    plat_setscreensaveractive(0, 1);
    ASSERT_EQ(sendwinmessage(PLATMSG_SETTINGCHANGE, 0, reinterpret_cast<intptr_t>("Desktop"), 0),
              1);
    ASSERT_TRUE(settled());
    EXPECT_EQ(plat_screensaveractive(0), 0);

    // Asked for a window while a full-screen one is open: the same window, only re-placed.
    EXPECT_EQ(openmainwindow(320, 240, 0), window);
    int w = 0, h = 0;
    plat_getclientsize(window, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(windisplay.fullscreen.load(), 1);

    closemainwindow();
    EXPECT_EQ(plat_screensaveractive(0), 1);
    EXPECT_EQ(plat_screensaveractive(1), 1);
    plat_showcursor(1);
}

TEST_F(WindowThread, ASecondCopyBringsTheMinimisedWindowBack) {
    const std::string name = "window-forward-" + std::to_string(getpid());
    ASSERT_EQ(plat_singleinstance(name.c_str()), 0); // this process is the first copy
    plat_showwindow(window, PLATSHOW_MINIMISE);
    ASSERT_TRUE(settled());
    ASSERT_EQ(plat_isminimised(window), 1);
    EXPECT_EQ(isappactive(), 0);
    EXPECT_EQ(plat_singleinstance(name.c_str()), 1); // a later copy asks it forward
    EXPECT_TRUE(wintest::waitfor([this] { return plat_isminimised(window) == 0; }));
}

std::atomic<int> pumped{0};
int counttask(int, int32_t) {
    pumped.fetch_add(1);
    return 0;
}
std::atomic<int> servedonmain{-1};
std::atomic<intptr_t> servedargument{0};
int servewhilepumped(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t second, intptr_t *) {
    servedonmain.store(ismainthread(nullptr));
    servedargument.store(second);
    // The main thread must go on pumping its system tasks meanwhile.
    const int start = pumped.load();
    while (pumped.load() < start + 3) sleepticks(1);
    grfanswer(nullptr);
    return 1;
}

TEST_F(WindowThread, ARequestIsServedOnTheWindowThreadWhileMainPumps) {
    addsystemtask(counttask, 0, 0);
    setwinhandler(GRFOP_INITGRAPHICS, servewhilepumped);
    pumped.store(0);
    EXPECT_EQ(sendgrfrequest(GRFOP_INITGRAPHICS, 7), nullptr);
    EXPECT_EQ(servedonmain.load(), 0);
    EXPECT_EQ(servedargument.load(), 7);
    EXPECT_GE(pumped.load(), 3);
    EXPECT_EQ(grfop_pending.load(), 0);
    setwinhandler(GRFOP_INITGRAPHICS, nullptr);
    removesystemtask(counttask);
}

std::atomic<int> postponed{0}, served{0};
int serveactive(WINDISPLAY *display, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    if (!display->appactive.load()) {
        postponed.fetch_add(1);
        bringtofront(display);
        grfpostpone("RETRY");
    } else {
        served.fetch_add(1);
        grfanswer("MODE");
    }
    return 1;
}
int activatelater(int, int32_t) {
    removesystemtask(activatelater);
    plat_activatewindow(getmainhwnd());
    return 0;
}

TEST_F(WindowThread, ARequestWhileInactiveWaitsForActivation) {
    plat_eventfocus(window, 0);
    ASSERT_TRUE(settled());
    ASSERT_EQ(isappactive(), 0);
    setwinhandler(GRFOP_SETDISPLAYMODE, serveactive);
    addsystemtask(activatelater, 0, 30);
    const uint32_t start = tickcount.load();
    const char *answer = sendgrfrequest(GRFOP_SETDISPLAYMODE, -1);
    ASSERT_NE(answer, nullptr);
    EXPECT_STREQ(answer, "MODE");
    EXPECT_GE(postponed.load(), 1);
    EXPECT_EQ(served.load(), 1);
    EXPECT_GE(tickcount.load() - start, 30u); // not served before the activation
    EXPECT_EQ(isappactive(), 1);
    setwinhandler(GRFOP_SETDISPLAYMODE, nullptr);
}

TEST_F(WindowThread, SendwinmessageAnswersZeroWhenItCannotPost) {
    enterwindowlock(); // the window thread stops at its next message
    int sent = 0;
    while (sent <= PLAT_QUEUESIZE + 1 && sendwinmessage(PLATMSG_USER + 7, 0, 0, 0)) sent++;
    leavewindowlock();
    EXPECT_GE(sent, PLAT_QUEUESIZE);     // the full queue,
    EXPECT_LE(sent, PLAT_QUEUESIZE + 1); // and the one the thread may have taken
    ASSERT_TRUE(settled());
    closemainwindow();
    EXPECT_EQ(sendwinmessage(PLATMSG_USER + 7, 0, 0, 0), 0);
    EXPECT_EQ(sendwinmessage(PLATMSG_USER + 7, 0, 0, 1), 0);
}

std::atomic<int> waitedfull{0};
int notewaitedfull(int, int32_t) {
    removesystemtask(notewaitedfull);
    waitedfull.store(1);
    return 0;
}
int answermode(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    grfanswer("MODE");
    return 1;
}
// Holds the window thread inside a message until the gate opens.
constexpr uint32_t GATE = PLATMSG_USER + 9;
std::atomic<int> gateentered{0}, gateopen{0};
int gatehandler(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    gateentered.store(1);
    while (!gateopen.load()) threadsleep(1);
    return 1;
}

// A busy machine can leave the window thread behind a full queue: a request waits for room
// and is served, where a failed post would end the program.
TEST_F(WindowThread, ARequestMadeWhileTheQueueIsFullWaitsForRoom) {
    setwinhandler(GRFOP_SETDISPLAYMODE, answermode);
    setwinhandler(GATE, gatehandler);
    waitedfull.store(0);
    gateentered.store(0);
    gateopen.store(0);
    // The window thread held in a message, and every place of its queue taken behind it.
    ASSERT_EQ(sendwinmessage(GATE, 0, 0, 0), 1);
    ASSERT_TRUE(waitfor([] { return gateentered.load() != 0; }));
    int queued = 0;
    while (sendwinmessage(PLATMSG_USER + 7, 0, 0, 0)) queued++;
    EXPECT_EQ(queued, PLAT_QUEUESIZE);
    std::thread gatekeeper([] {
        // The gate opens once the request has been seen waiting for room: the clock moves on
        // a beat at a time, so that the main thread's pump (once a tick) runs its task.
        EXPECT_TRUE(waitfor([] {
            plat_clockadvance(1);
            return waitedfull.load() != 0;
        }));
        gateopen.store(1);
    });
    addsystemtask(notewaitedfull, 1, 0);
    const char *answer = sendgrfrequest(GRFOP_SETDISPLAYMODE, 0);
    gatekeeper.join();
    removesystemtask(notewaitedfull);
    EXPECT_EQ(waitedfull.load(), 1);
    EXPECT_STREQ(answer, "MODE");
    ASSERT_TRUE(settled());
    setwinhandler(GRFOP_SETDISPLAYMODE, nullptr);
    setwinhandler(GATE, nullptr);
}

TEST_F(WindowThread, MousePositionsAreClampedToTheLimits) {
    initmouse();
    setmouselimits(0, 0, 640, 480);
    mousemoved();
    uint32_t warps = 0, now = 0;
    plat_lastwarp(nullptr, nullptr, nullptr, &warps);
    const int published = mousex.load();

    plat_eventmousemove(window, 100, 200);
    ASSERT_TRUE(settled());
    int b = -1, x = -1, y = -1;
    readmouse(&b, &x, &y);
    EXPECT_EQ((std::vector<int>{b, x, y}), (std::vector<int>{0, 100, 200}));
    plat_lastwarp(nullptr, nullptr, nullptr, &now);
    EXPECT_EQ(now, warps);               // inside the limits: the pointer is left alone
    EXPECT_EQ(mousex.load(), published); // published only by the mouse function

    plat_eventmousemove(window, 700, 200);
    ASSERT_TRUE(settled());
    readmouse(nullptr, &x, nullptr);
    EXPECT_EQ(x, 640);
    PLATWINDOW warped = 0;
    int wx = 0, wy = 0;
    plat_lastwarp(&warped, &wx, &wy, &now);
    EXPECT_EQ(now, warps + 1);
    EXPECT_EQ((std::vector<int>{static_cast<int>(warped == window), wx, wy}),
              (std::vector<int>{1, 640, 200}));

    plat_eventmousebutton(window, 10, 20, 1, 1, 0); // right button
    plat_eventmousebutton(window, 10, 20, 2, 1, 0); // middle button
    ASSERT_TRUE(settled());
    EXPECT_EQ(callmousefunc(), 6);
    EXPECT_EQ((std::vector<int>{mousex.load(), mousey.load(), mousebuttons.load()}),
              (std::vector<int>{10, 20, 6}));
    plat_eventmousebutton(window, 10, 20, 1, 0, 0);
    plat_eventmousebutton(window, 10, 20, 2, 0, 0);
    ASSERT_TRUE(settled());
    readmouse(nullptr, nullptr, nullptr); // all null: nothing to fill
    EXPECT_EQ(mousemoved(), 0);

    movemouse(-5, 900); // the main thread's own move, clamped
    EXPECT_EQ((std::vector<int>{mousex.load(), mousey.load()}), (std::vector<int>{0, 480}));
}

// ---- stress: the main thread locks and draws, other threads post paints, keys and mouse
// moves, the window thread paints under windowlock and liblock.

std::array<uint32_t, 64 * 48> frame{};
std::atomic<uint32_t> painted{0};
std::atomic<uint32_t> checksum{0};

void repaintframe() {
    MUTEX *lock = liblock.load();
    lockmutex(lock);
    uint32_t sum = 0;
    for (uint32_t p : frame) sum += p;
    checksum.store(sum);
    painted.fetch_add(1);
    unlockmutex(lock);
}

int quickanswer(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    grfanswer(nullptr);
    return 1;
}

TEST(WindowStress, LockingDrawingAndPaintingForTwoSecondsEndsWithoutDeadlock) {
    plat_windowchoose(PLATBACK_NULL);
    timermanual(0);
    inittimer(100);
    initkey();
    initmouse();
    const PLATWINDOW window = openmainwindow(64, 48, 0);
    ASSERT_NE(window, 0u);
    windisplayhooks.repaint.store(repaintframe);
    setwinhandler(GRFOP_INITGRAPHICS, quickanswer);

    std::atomic<int> stop{0}, finished{0};
    std::thread watchdog([&] {
        for (int i = 0; i < 600 && !finished.load(); i++) threadsleep(100);
        if (!finished.load()) {
            std::fprintf(stderr, "window stress: deadlocked\n");
            std::abort();
        }
    });
    std::thread poster([&] {
        for (int i = 0; !stop.load(); i++) {
            sendwinmessage(PLATMSG_PAINT, 0, 0, 0);
            plat_eventmousemove(window, i % 80, i % 60);
            movemouse(i % 64, i % 48); // off the main thread: under liblock
            getwinhandler(PLATMSG_PAINT);
            threadsleep(1); // a flood would only fill the queue
        }
    });
    std::thread typist([&] {
        for (int i = 0; !stop.load(); i++) {
            plat_eventkey(0, 0x1E + i % 10, 0, 1, 0);
            plat_eventkey(0, 0x1E + i % 10, 0, 0, 0);
            threadsleep(1);
        }
    });

    const PLATCLOCK *clock = plat_clock();
    // Two seconds, and on a busy machine until each thread has done some of its work (the
    // watchdog's minute ends a run that has stopped).
    const uint64_t end = clock->now() + 2000 * PLAT_MS;
    uint32_t frames = 0, keys = 0;
    for (uint32_t i = 0; clock->now() < end || !frames || !keys || !painted.load(); i++) {
        enterwindowlock();
        lockmutex(liblock.load());
        for (uint32_t &p : frame) p = i;
        unlockmutex(liblock.load());
        leavewindowlock();
        lockmutex(liblock.load());
        frames += static_cast<uint32_t>(plat_present(window, frame.data(), 64, 48, 64 * 4));
        unlockmutex(liblock.load());
        if (i % 16 == 0) sendwinmessage(PLATMSG_PAINT, 0, 0, 0);
        systemtasks(0);
        while (getkeycode()) keys++;
        callmousefunc();
        if (i % 64 == 0) {
            EXPECT_EQ(sendgrfrequest(GRFOP_INITGRAPHICS, 0), nullptr);
        }
    }
    stop.store(1);
    poster.join();
    typist.join();
    closemainwindow();
    finished.store(1);
    watchdog.join();
    windisplayhooks.repaint.store(nullptr);
    setwinhandler(GRFOP_INITGRAPHICS, nullptr);
    killtimer();
    EXPECT_GT(painted.load(), 0u);
    EXPECT_GT(frames, 0u);
    EXPECT_GT(keys, 0u);
}

} // namespace
