// Keyboard input without a window: translation, the key queue's readers, key waits, hot
// keys, the lock keys and the keyboard type.
#include "keyboard.h"
#include "platwindow.h"
#include "systask.h"
#include "timer.h"
#include "typist.h"
#include "window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Keyboard : public testing::Test {
  protected:
    static void SetUpTestSuite() { plat_windowchoose(PLATBACK_NULL); }
    void SetUp() override {
        initkey();
        capslatch.store(0);
        setkeyqueuesize(KEYQUEUE_SIZE);
    }
    void TearDown() override {
        clearkeystate();
        flushkeys();
        capslatch.store(0);
    }
    static void hold(const std::vector<int> &scans) {
        clearkeystate();
        for (int s : scans) keystate[static_cast<size_t>(s)].store(1);
    }
};

TEST_F(Keyboard, TranslationFollowsTheModifiersHeld) {
    struct Case {
        std::vector<int> held;
        int scan;
        int code;
    };
    const Case cases[] = {
        {{}, 0x3B, 0x3B00},                 // F1
        {{0x2A}, 0x3B, 0x5400},             // Shift+F1
        {{0x1D}, 0x3B, 0x5E00},             // Ctrl+F1
        {{0x38}, 0x3B, 0x7800},             // Alt+F1
        {{}, 0x57, 0x8700},                 // F11
        {{0x36}, 0x0F, 0x8F00},             // Shift+Tab, right Shift
        {{0x38}, 0x10, 0x1000},             // Alt+Q
        {{}, 0x1E, 0x61},                   // a
        {{0x2A}, 0x1E, 0x41},               // A
        {{0x1D}, 0x1E, 0x01},               // Ctrl+A
        {{0x38, 0x1D, 0x2A}, 0x1E, 0x1E00}, // Alt comes before Ctrl and Shift
        {{0x1D, 0x2A}, 0x02, 0x21},         // Ctrl before Shift
        {{}, 0x48, 0x4800},                 // Up
        {{}, 0x2A, 0},                      // Shift itself
        {{}, 0x5A, 0},                      // the last scan code of the tables
        {{}, 0x5B, 0},                      // beyond them
        {{}, 0x7F, 0},
    };
    for (const Case &c : cases) {
        clearkeystate();
        for (int s : c.held) keystate[static_cast<size_t>(s)].store(1);
        EXPECT_EQ(translatekey(c.scan), c.code) << "scan " << c.scan;
    }
}

// Presses (P), releases (R) and readings (0 up, 1 held) of one key, in order: a tap that
// starts and ends between two readings reads held once; a key read while down is up as soon as
// it is let go; a repeat keeps the key's reading.
TEST_F(Keyboard, ATapBetweenTwoReadingsIsReadOnce) {
    const char *cases[] = {
        "PR10",    // a tap no reading saw
        "P1R0",    // held across a reading
        "P11R00",  // held across several
        "PRPR10",  // two taps before one reading count as one
        "PR1P1R0", // a tap, then the next press
        "P1PR0",   // a repeat after the reading, let go before the next
        "PRP1R0",  // pressed again before the tap was read
        "R0",      // a key-up of a key that was not down
        "0P1",
    };
    constexpr int scan = 0x1F; // S
    for (const char *c : cases) {
        clearkeystate();
        for (const char *e = c; *e; e++) {
            if (*e == 'P') {
                keypressed(scan);
            } else if (*e == 'R') {
                keyreleased(scan);
            } else {
                EXPECT_EQ(keyheld(scan), *e - '0') << c << " at " << (e - c);
            }
        }
    }
    keypressed(0x100);
    keyreleased(-1);
    EXPECT_EQ(keyheld(0x100), 0);
}

// keyunread: a press waits for its first reading (u) until a reading or the key's entry taken
// from the queue sees it; then, and with the key up, it is read (n). Asking reads nothing.
TEST_F(Keyboard, APressIsUnreadUntilItsFirstReading) {
    const char *cases[] = {
        "nPuu1nRn", // held: unread until read, read while down and after
        "PRuu1n0n", // a tap no reading saw waits for its reading, asked twice
        "PuTnRn",   // its entry taken from the queue is its reading
        "P1nRPu1n", // pressed again after a reading
    };
    constexpr int scan = 0x1C; // Enter
    for (const char *c : cases) {
        clearkeystate();
        for (const char *e = c; *e; e++) {
            if (*e == 'P') {
                keypressed(scan);
            } else if (*e == 'R') {
                keyreleased(scan);
            } else if (*e == 'T') {
                keytaken(scan);
            } else if (*e == 'u' || *e == 'n') {
                EXPECT_EQ(keyunread(scan), *e == 'u' ? 1 : 0) << c << " at " << (e - c);
            } else {
                EXPECT_EQ(keyheld(scan), *e - '0') << c << " at " << (e - c);
            }
        }
    }
    EXPECT_EQ(keyunread(-1), 0);
    EXPECT_EQ(keyunread(KEYSTATE_SIZE), 0);
}

TEST_F(Keyboard, ATapWaitingForItsReadingDoesNotShiftTheTranslation) {
    keypressed(0x2A);
    EXPECT_EQ(translatekey(0x1E), 0x41); // Shift down: A
    keyreleased(0x2A);
    EXPECT_EQ(translatekey(0x1E), 0x61); // let go, unread: a
    EXPECT_EQ(keyheld(0x2A), 1);         // its one reading
    EXPECT_EQ(keyheld(0x2A), 0);
}

TEST_F(Keyboard, CapsLockTogglesTheLatch) {
    EXPECT_EQ(translatekey(0x3A), 0);
    EXPECT_EQ(capslatch.load(), 1);
    EXPECT_EQ(translatekey(0x1E), 0x41);
    EXPECT_EQ(translatekey(0x0F), 0x8F00); // Tab
    EXPECT_EQ(translatekey(0x02), 0x31);   // digits stay digits
    hold({0x2A});
    EXPECT_EQ(translatekey(0x1E), 0x41); // Shift does not undo it: its table has capitals too
    clearkeystate();
    EXPECT_EQ(translatekey(0x3A), 0);
    EXPECT_EQ(translatekey(0x1E), 0x61);
}

TEST_F(Keyboard, ReadersSkipEntriesWithoutAKeyCode) {
    queuekey(0, 0x2A, 0);   // Shift: no key code, dropped
    queuekey(0, 0x1E, 0);   // a, translated as read
    queuekey('x', 0x2D, 0); // the character as given
    queuekey(0x4800, 0x48, KEYFLAG_EXTENDED);
    EXPECT_EQ(peekkeyqueue(), 0x001E0061u);
    EXPECT_EQ(peekkeycode(), 0x61);
    EXPECT_EQ(readkeyqueue(), 0x001E0061u);
    EXPECT_EQ(getkeycode(), 'x');
    EXPECT_EQ(getkeycode(), 0x4800);
    EXPECT_EQ(getkeycode(), 0);
    EXPECT_EQ(readkeyqueue(), 0u);
    queuekey(0, 0x2A, 0);
    queuekey(0, 0x3A, 0); // Caps Lock: gives nothing
    EXPECT_EQ(readkeyqueue(), 0u);
    EXPECT_EQ(capslatch.load(), 1);
}

// The keys' modifiers are those held when each key went down, however long the key waits in
// the queue and whatever is held when it is read.
TEST_F(Keyboard, AQueuedKeyKeepsTheModifiersItWentDownWith) {
    struct Case {
        std::vector<int> queued, read; // held as the key is queued, and as it is read
        int scan;
        int code;
    };
    const Case cases[] = {
        {{0x2A}, {}, 0x1E, 0x41}, // A, read after Shift was let go
        {{0x36}, {}, 0x27, ':'},  // right Shift
        {{0x2A}, {}, 0x0A, '('},
        {{}, {0x2A}, 0x1E, 0x61}, // a, read while Shift is down for the next key
        {{}, {0x2A}, 0x06, '5'},
        {{0x1D}, {}, 0x1E, 0x01},               // Ctrl+A
        {{0x38}, {0x1D}, 0x10, 0x1000},         // Alt+Q
        {{0x38, 0x1D, 0x2A}, {}, 0x1E, 0x1E00}, // Alt comes before Ctrl and Shift
    };
    for (const Case &c : cases) {
        hold(c.queued);
        queuekey(0, c.scan, 0);
        hold(c.read);
        EXPECT_EQ(getkeycode(), c.code) << "scan " << c.scan;
        EXPECT_EQ(getkeycode(), 0);
    }
    // A character given with the key is the key code whatever was held.
    hold({0x2A});
    queuekey('x', 0x2D, 0);
    EXPECT_EQ(getkeycode(), 'x');
}

// Caps Lock counts for the keys typed after it, even when they are all still waiting.
TEST_F(Keyboard, CapsLockCountsFromItsKeyDown) {
    const std::pair<int, int> keys[] = {{0, 0x1E}, {0, 0x3A}, {0, 0x1E}, {0, 0x02},
                                        {0, 0x3A}, {0, 0x1E}, {0, 0x3A}};
    for (auto [character, scan] : keys) queuekey(character, scan, 0);
    EXPECT_EQ(capslatch.load(), 1); // three Caps Locks queued
    std::string got;
    while (int k = getkeycode()) got += char(k);
    EXPECT_EQ(got, "aA1a");
    EXPECT_EQ(capslatch.load(), 1); // the reading leaves the latch as the keys left it
    queuekey(0, 0x1E, 0);
    EXPECT_EQ(getkeycode(), 'A');
}

// A typist's burst, Shift keys and all, reaches the reader whole and in order.
TEST_F(Keyboard, ABurstOfTypedKeysIsReadWhole) {
    const std::string text = "Run Two: Big Hitters 42, Jon-Paul O'Neil Jr. 3 (555) #7!";
    ASSERT_TRUE(typist::type(
        text.c_str(),
        [](int scan) {
            keypressed(scan);
            queuekey(0, scan, 0);
        },
        keyreleased));
    std::string got;
    while (int k = getkeycode()) got += char(k);
    EXPECT_EQ(got, text);
}

TEST_F(Keyboard, AFullQueueRefusesTheNewestKeyAndTheLengthIsClamped) {
    setkeyqueuesize(3);
    for (char c : {'a', 'b', 'c', 'd', 'e'}) queuekey(c, 0x1E, 0);
    std::vector<int> got;
    while (int k = getkeycode()) got.push_back(k);
    EXPECT_EQ(got, (std::vector<int>{'a', 'b', 'c'}));
    setkeyqueuesize(0); // clamped to 1
    queuekey('a', 0x1E, 0);
    queuekey('b', 0x30, 0);
    EXPECT_EQ(getkeycode(), 'a');
    EXPECT_EQ(getkeycode(), 0);
    setkeyqueuesize(KEYQUEUE_SIZE + 1000); // clamped
    for (int i = 0; i < KEYQUEUE_SIZE + 8; i++) queuekey('a' + i % 26, 0x1E, 0);
    int n = 0;
    while (const int k = getkeycode()) EXPECT_EQ(k, 'a' + n++ % 26);
    EXPECT_EQ(n, KEYQUEUE_SIZE);
    queuekey('z', 0x2C, 0);
    setkeyqueuesize(8); // empties the queue
    EXPECT_EQ(getkeycode(), 0);
    queuekey('a', 0x1E, 0);
    queuekey('b', 0x30, 0);
    flushkeys();
    EXPECT_EQ(getkeycode(), 0);
}

TEST(ExtendedKeyCode, KeysWithoutCharactersOnKeyDownOnly) {
    struct Case {
        uint32_t message;
        int vk;
        int code;
    };
    const Case cases[] = {
        {PLATMSG_KEYDOWN, PLATVK_UP, 0x4800},
        {PLATMSG_KEYDOWN, PLATVK_NUMPAD0 + 8, 0x4800},
        {PLATMSG_SYSKEYDOWN, PLATVK_F1 + 11, 0x8800},
        {PLATMSG_KEYDOWN, PLATVK_F10, 0x4400},
        {PLATMSG_KEYDOWN, PLATVK_NUMPAD0 + 5, 0x4C00},
        {PLATMSG_KEYDOWN, PLATVK_DELETE, 0x5300},
        {PLATMSG_KEYDOWN, PLATVK_NEXT, 0x5100},
        {PLATMSG_KEYDOWN, PLATVK_DECIMAL, 0},
        {PLATMSG_KEYDOWN, 'A', 0},
        {PLATMSG_KEYUP, PLATVK_UP, 0},
        {PLATMSG_CHAR, PLATVK_UP, 0},
    };
    for (const Case &c : cases) EXPECT_EQ(extendedkeycode(c.message, c.vk), c.code) << c.vk;
}

int queuelater(int, int32_t) {
    removesystemtask(queuelater);
    queuekey('k', 0x25, 0);
    return 0;
}

std::vector<int> hot;
void hotkey(int code) { hot.push_back(code); }

class KeyWaits : public Keyboard {
  protected:
    void SetUp() override {
        Keyboard::SetUp();
        timermanual(1);
        inittimer(100);
        setkeyfunc(keyhotfunc);
    }
    void TearDown() override {
        killtimer();
        setkeyfunc(nullptr);
        Keyboard::TearDown();
    }
};

TEST_F(KeyWaits, WaitsEndAtTheirTicksOrWithAKey) {
    uint32_t start = tickcount.load();
    EXPECT_EQ(waitkeyticks(0), 0);
    EXPECT_EQ(tickcount.load(), start);
    settickmark(0); // reached already
    EXPECT_EQ(keyticks(), 0);
    EXPECT_EQ(tickcount.load(), start);
    EXPECT_EQ(waitkeyticks(5), 0);
    EXPECT_GE(tickcount.load() - start, 5u);

    start = tickcount.load();
    addsystemtask(queuelater, 0, 3);
    EXPECT_EQ(inkey(), 'k'); // the key comes from a system task the wait pumps
    EXPECT_GE(tickcount.load() - start, 3u);
    addsystemtask(queuelater, 0, 3);
    settickmark(20);
    EXPECT_EQ(keyticks(), 'k');
    queuekey('q', 0x10, 0);
    EXPECT_EQ(waitkeyticks(100), 'q');
}

TEST_F(KeyWaits, HotKeysTakeTheirCodes) {
    hot.clear();
    ASSERT_EQ(sethotkey(0x3B00, hotkey), 1);
    queuekey(0, 0x3B, 0); // F1
    queuekey(0, 0x3C, 0); // F2
    EXPECT_EQ(getkey(), 0);
    EXPECT_EQ(hot, std::vector<int>{0x3B00});
    EXPECT_EQ(getkey(), 0x3C00);
    EXPECT_EQ(sethotkey(0x3B00, nullptr), 1);
    queuekey(0, 0x3B, 0);
    EXPECT_EQ(getkey(), 0x3B00);
    int taken = 0;
    while (sethotkey(0x100 + taken, hotkey)) taken++;
    EXPECT_EQ(taken, HOTKEY_SLOTS);
    for (int i = 0; i < taken; i++) sethotkey(0x100 + i, nullptr);
    setkeyfunc(nullptr);
    EXPECT_EQ(getkey(), 0);
}

std::vector<int> lockevents;
int seelocks(int vk, uint32_t data) {
    if (!(data & PLATKD_UP)) lockevents.push_back(vk);
    return 0;
}

TEST_F(Keyboard, LockKeysArePressedOnlyWhenTheirStateDiffers) {
    lockevents.clear();
    plat_setkeyhook(seelocks);
    numlockoff();
    ASSERT_EQ(plat_keytoggled(PLATVK_NUMLOCK), 0);
    lockevents.clear();
    numlockon();
    EXPECT_EQ(plat_keytoggled(PLATVK_NUMLOCK), 1);
    numlockon(); // on already: nothing
    setlockkey(0, 1);
    setlockkey(2, 0); // off already
    setlockkey(3, 1); // no such lock key
    EXPECT_EQ(lockevents, (std::vector<int>{PLATVK_NUMLOCK, PLATVK_CAPITAL}));
    setlockkey(0, 0);
    numlockoff();
    plat_setkeyhook(nullptr);
    EXPECT_EQ(plat_keytoggled(PLATVK_CAPITAL), 0);
    EXPECT_EQ(plat_keytoggled(PLATVK_NUMLOCK), 0);
}

TEST(KeyboardType, APc9800KeyboardSelectsItsScanCodeTable) {
    plat_setkeyboardtype(7, 0x0D02);
    EXPECT_EQ(initkeyboardtype(), 1);
    const uint8_t *table = altkeytable.load();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0x1D], 0x1E); // its A
    EXPECT_EQ(table[0x62], 0x3B); // its F1
    plat_setkeyboardtype(7, 0x0D05);
    EXPECT_EQ(initkeyboardtype(), 0);
    EXPECT_EQ(altkeytable.load(), nullptr);
    plat_setkeyboardtype(4, 0);
    EXPECT_EQ(initkeyboardtype(), 0);
}

TEST(UserBreak, CtrlEscEndsTheProgramOnlyWhileTheSwitchIsOn) {
    keystate[0x1D].store(1);
    userbreak.store(0);
    EXPECT_EQ(translatekey(0x01), 0x1B);
    userbreak.store(1);
    EXPECT_EXIT(translatekey(0x01), testing::ExitedWithCode(0), "");
    userbreak.store(0);
    keystate[0x1D].store(0);
}

} // namespace
