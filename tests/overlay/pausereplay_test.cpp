// The replay save pages with the built fonts: scrolling the forty slots, empty and used
// slots, typing a name (its limits, backspace, keys that do nothing), start throwing the
// typed name away, saving with select or Green, a typist's burst reaching the name whole, a
// failed write keeping the name and the directory, and the saved replay read back by the
// saved-game module.
#include "hudfixture.h"

#include "audio.h"
#include "controller.h"
#include "font.h"
#include "golden.h"
#include "install.h"
#include "keyboard.h"
#include "loadfile.h"
#include "mouse.h"
#include "pause.h"
#include "pausemenu.h"
#include "pausepage.h"
#include "pausereplay.h"
#include "platclock.h"
#include "replay.h"
#include "save.h"
#include "typist.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>

namespace {

std::deque<int> typed;
int typedkey() {
    if (typed.empty()) return 0;
    const int k = typed.front();
    typed.pop_front();
    return k;
}
int failwrite(const char *, int step) { return step == SAVEFILE_WRITTEN; }

class ReplaySave : public hudtest::HudDrawFixture {
  protected:
    void prepareblock() override {
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_actors[i].teamBits = uint32_t(i % 10) | (i >= 10 ? uint32_t(GAME_TB_SIDE) : 0u);
            GAME_actors[i].fieldingSlot = uint8_t(i % 10);
            GAME_actors[i].controller = GAME_NONE;
        }
    }
    void SetUp() override {
        HudDrawFixture::SetUp();
        if (HasFatalFailure()) return;
        saved = INSTALL_paths;
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s", (dir.path() / "save").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_REPLAY], INSTALL_PATHSIZE, "%s",
                      (dir.path() / "replay").c_str());
        SAVE_freeSpace = [](const char *) { return uint64_t(1) << 40; };
        SAVE_CreateFolders();
        for (CONTROLLER_Slot &c : CONTROLLER_slots) {
            c.actor = GAME_NONE;
            c.heldButtons = 0;
        }
        for (int s = 0; s < 8; s++) GAME_state[GAME_CONTROLLERSIDES + s] = CONTROLLER_SIDENONE;
        GAME_state[GAME_CONTROLLERSIDES] = 0;
        GAME_state[GAME_RUNPHASE] = 4;
        GAME_state[GAME_PITCHKIND] = 13;
        REPLAY_Create();
        for (int t = 0; t < 60; t++) {
            for (int i = 0; i < GAME_ACTORS; i++) GAME_actors[i].position[0] = 100 * i + t;
            REPLAY_RecordTick(1);
        }
        initkey();
        initmouse();
        setmouselimits(0, 0, 639, 479);
        updatemouse(639, 479, 0, 0);
        setkeyfunc(typedkey);
        typed.clear();
        PAUSE_InitMenu();
    }
    void TearDown() override {
        PAUSE_ClearPages();
        PAUSE_menu = PAUSE_MenuState{};
        GAME_state[GAME_REPLAYVIEWER] = 0;
        savefilefault.store(nullptr);
        setkeyfunc(keyhotfunc);
        SAVE_FreeLoadedReplay();
        REPLAY_Destroy();
        INSTALL_paths = saved;
        HudDrawFixture::TearDown();
    }
    static void tick(int held) {
        CONTROLLER_slots[0].heldButtons = uint16_t(held);
        PAUSE_MenuFrame();
    }
    static void press(int button) {
        tick(button);
        tick(0);
    }
    // The menu opened, Save Replay chosen: the list shows.
    static void openlist() {
        PAUSE_OpenMenu(0);
        tick(0);
        PAUSE_mainPage.currentItem = PAUSE_MAINSAVEREPLAY;
        press(PAUSE_SELECT);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_replaySavePage);
    }
    // Down to slot n (counted from 1) of the first ten, then select: the editing page.
    static void edit(int n) {
        for (int k = 1; k < n; k++) press(PAUSE_DOWN);
        press(PAUSE_SELECT);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_replayEditPage);
    }
    static void type(const std::string &keys) {
        for (char c : keys) {
            typed.push_back(uint8_t(c));
            tick(0);
        }
    }
    static std::string row(int slot) { return PAUSE_replayRows[slot - PAUSE_replayOffset]; }
    std::string directoryfile() { return qvtest::readfile(dir.path() / "replay" / "REPLAY.DIR"); }
    qvtest::TempDir dir;
    INSTALL_Paths saved{};
};

TEST_F(ReplaySave, ScrollingShowsSlotsElevenToFortyOneAtATime) {
    openlist();
    EXPECT_STREQ(PAUSE_replayTitle, "REPLAY SAVE ( 1 )");
    press(PAUSE_UP);
    EXPECT_EQ(PAUSE_replaySavePage.currentItem, 1) << "up on the first row neither scrolls nor wraps";
    EXPECT_EQ(PAUSE_replayOffset, 0);
    for (int k = 0; k < 9; k++) press(PAUSE_DOWN);
    EXPECT_EQ(PAUSE_replaySavePage.currentItem, 10);
    for (int n = 11; n <= 40; n++) {
        press(PAUSE_DOWN);
        EXPECT_EQ(PAUSE_replayOffset, n - 10);
        EXPECT_EQ(PAUSE_replayTitle, "REPLAY SAVE ( " + std::to_string(n) + " )");
    }
    const int cues = AUDIO_journal.count;
    press(PAUSE_DOWN);
    EXPECT_EQ(PAUSE_replayOffset, 30);
    EXPECT_EQ(PAUSE_replaySavePage.currentItem, 10);
    EXPECT_STREQ(PAUSE_replayTitle, "REPLAY SAVE ( 40 )");
    EXPECT_EQ(AUDIO_journal.count, cues) << "no sound when the list cannot move";
    EXPECT_EQ(PAUSE_replaySlot, 39);
    // Reopening the menu starts from the top again.
    PAUSE_CloseMenu();
    openlist();
    EXPECT_EQ(PAUSE_replayOffset, 0);
}

TEST_F(ReplaySave, EditingStartsEmptyOrWithTheStoredNameAndStartDiscardsTheTyping) {
    ASSERT_EQ(SAVE_NameSlot(SAVE_REPLAY, 1, "Old Clip"), SAVE_OK);
    openlist();
    EXPECT_EQ(row(0), "\tEmpty Slot\t");
    EXPECT_EQ(row(1), "Old Clip");
    edit(1);
    EXPECT_EQ(row(0), "_");
    EXPECT_EQ(PAUSE_IsTextEntryActive(), 1);
    press(PAUSE_START);
    ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_replaySavePage);
    EXPECT_EQ(row(0), "\tEmpty Slot\t");
    press(PAUSE_DOWN);
    press(PAUSE_SELECT);
    EXPECT_EQ(row(1), "Old Clip_");
    type("xyz");
    EXPECT_EQ(row(1), "Old Clipxyz_");
    press(PAUSE_START);
    EXPECT_EQ(row(1), "Old Clip") << "start throws the typed name away";
    EXPECT_EQ(PAUSE_IsTextEntryActive(), 0);
}

TEST_F(ReplaySave, TypedNamesKeepToTheirLimits) {
    struct Case {
        const char *what;
        std::vector<int> keys;
        std::string name;
    };
    const Case cases[] = {
        {"letters and backspace", {'A', 'b', 'c', 8, 'd'}, "Abd"},
        {"backspace on an empty name", {8, 8, 'x'}, "x"},
        {"keys outside 0x20..0x7F, tab and enter", {0x1B, 0x80, 0xE9, 9, 13, 0x1F, ' ', '~'}, " ~"},
        {"one key a tick", {'a', 'b'}, "a"},
    };
    for (const Case &c : cases) {
        PAUSE_ClearPages();
        openlist();
        edit(1);
        if (std::string(c.what) == "one key a tick") {
            typed.assign(c.keys.begin(), c.keys.end());
            tick(0);
        } else {
            for (int k : c.keys) {
                typed.push_back(k);
                tick(0);
            }
        }
        EXPECT_EQ(row(0), c.name + "_") << c.what;
        typed.clear();
    }
    // The width and length limits: keys past them are dropped, backspace still works.
    PAUSE_ClearPages();
    openlist();
    edit(1);
    type(std::string(60, 'W'));
    std::string name = row(0);
    name.pop_back();
    EXPECT_LT(name.size(), 29u);
    EXPECT_GE(textpixels(name.c_str()), 90);
    EXPECT_LT(textpixels(name.substr(1).c_str()), 90);
    type("\b");
    EXPECT_EQ(row(0), name.substr(1) + "_");
    PAUSE_ClearPages();
    openlist();
    edit(1);
    type(std::string(40, '.'));
    name = row(0);
    name.pop_back();
    EXPECT_LE(name.size(), 29u);
    EXPECT_TRUE(name.size() == 29 || textpixels(name.c_str()) >= 90) << name;
}

TEST_F(ReplaySave, SelectOrGreenWritesTheSlotThatReadsBack) {
    for (int button : {PAUSE_SELECT, PAUSE_ALTERNATE}) {
        PAUSE_ClearPages();
        openlist();
        edit(3);
        // The second time the slot's stored name is there to type on.
        type(button == PAUSE_SELECT ? "Big Play" : "!");
        press(button);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_replaySavePage) << button;
        EXPECT_EQ(PAUSE_IsTextEntryActive(), 0);
        EXPECT_EQ(row(2), button == PAUSE_SELECT ? "Big Play" : "Big Play!");
        char names[SAVE_DIRECTORYBYTES];
        ASSERT_EQ(SAVE_LoadDirectory(SAVE_REPLAY, names), SAVE_OK);
        EXPECT_STREQ(names + 2 * SAVE_NAMEBYTES, row(2).c_str());
    }
    ASSERT_EQ(SAVE_ReadReplay(2), SAVE_OK) << SAVE_LastRefusal();
    EXPECT_NE(SAVE_GetLoadedReplay(), nullptr);
}

// Keys typed faster than a frame, with Shift, digits, punctuation and Backspace, reach the name
// whole and in order, whether the Enter comes after the name has taken them or in the same
// burst; keys typed after the Enter are no part of the name and act as no game key afterwards.
TEST_F(ReplaySave, ABurstTypedWithShiftReachesTheNameAsTyped) {
    setkeyfunc(keyhotfunc);
    const auto down = [](int scan) {
        keypressed(scan); // as the window thread has it
        queuekey(0, scan, 0);
    };
    const auto up = [](int scan) { keyreleased(scan); };
    struct Case {
        const char *what, *burst;
        int frames; // ticks before Enter is seen
        std::string name;
    };
    const Case cases[] = {
        {"taken a key a frame, then Enter", "Pop Ox\b 42!", 20, "Pop O 42!"},
        {"Enter in the same burst", "Pop O 42!\n", 0, "Pop O 42!"},
        {"Enter in the burst, keys after it", "K-9 #3\bx?\npq", 0, "K-9 #x?"},
    };
    int slot = 3; // an empty slot each time (counted from 1)
    for (const Case &c : cases) {
        PAUSE_ClearPages();
        openlist();
        edit(++slot);
        ASSERT_TRUE(typist::type(c.burst, down, up)) << c.what;
        for (int f = 0; f < c.frames; f++) tick(0);
        press(PAUSE_SELECT);
        ASSERT_EQ(PAUSE_CurrentPage(), &PAUSE_replaySavePage) << c.what;
        EXPECT_EQ(row(slot - 1), c.name) << c.what;
        char names[SAVE_DIRECTORYBYTES];
        ASSERT_EQ(SAVE_LoadDirectory(SAVE_REPLAY, names), SAVE_OK);
        EXPECT_EQ(std::string(names + (slot - 1) * SAVE_NAMEBYTES), c.name) << c.what;
        EXPECT_EQ(peekkeycode(), 0) << c.what;
        for (int scan : {0x19, 0x10, 0x1C}) EXPECT_EQ(keyheld(scan), 0) << c.what << " scan " << scan;
    }
}

// Enter saves the name once whenever in the game's tick its key comes: before the controllers
// are read, between their reading and the menu's tick (the page then meets it in the queue
// before the buttons have seen it), or after the menu's tick; tapped (let go at once, as
// xdotool types) or held for a few ticks; alone or behind keys typed in the same tick. The
// ticks run on the manual clock, which the menu's repeat reads.
int directorywrites = 0;
int countdirectory(const char *name, int step) {
    if (step == SAVEFILE_DURABLE && std::strstr(name, "REPLAY.DIR")) directorywrites++;
    return 0;
}

TEST_F(ReplaySave, AnEnterSavesTheNameOnceWhateverThePhaseOfTheTick) {
    setkeyfunc(keyhotfunc);
    plat_clockmanual(1);
    PAUSE_SetRepeatClock(PAUSE_RealSixtieths);
    const auto down = [](int scan) {
        keypressed(scan); // as the window thread has it
        queuekey(0, scan, 0);
    };
    const auto up = [](int scan) { keyreleased(scan); };
    constexpr int ENTER = 0x1C;
    enum Phase { BEFORE, BETWEEN, AFTER };
    // One tick as the game runs it, with keys typed at one phase of it.
    const auto gametick = [](Phase phase, const std::function<void()> &keys) {
        if (phase == BEFORE) keys();
        CONTROLLER_Update(&CONTROLLER_slots[0]); // the keyboard's keys into slot 0
        if (phase == BETWEEN) keys();
        PAUSE_MenuFrame();
        if (phase == AFTER) keys();
        plat_clockadvance(2);
    };
    struct Case {
        const char *what;
        Phase phase;
        const char *before; // typed in the same tick ahead of the Enter
        int held;           // ticks the Enter stays down after its tick (0: a tap)
    };
    const Case cases[] = {
        {"tapped before the reading", BEFORE, "", 0},
        {"tapped between the reading and the menu", BETWEEN, "", 0},
        {"tapped after the menu", AFTER, "", 0},
        {"tapped between, behind two keys", BETWEEN, "x!", 0},
        {"tapped before, behind two keys", BEFORE, "x!", 0},
        {"held between the reading and the menu", BETWEEN, "", 3},
        {"held after the menu", AFTER, "", 3},
        {"held between, behind two keys", BETWEEN, "x!", 3},
    };
    savefilefault.store(countdirectory);
    int slot = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PAUSE_ClearPages();
        openlist();
        edit(++slot);
        // The name so far, a key a tick.
        for (const char *k : {"G", "o"}) gametick(BETWEEN, [&] { ASSERT_TRUE(typist::type(k, down, up)); });
        directorywrites = 0;
        gametick(c.phase, [&] {
            ASSERT_TRUE(typist::type(c.before, down, up));
            down(ENTER);
            if (!c.held) up(ENTER);
        });
        for (int t = 0; t < 10; t++) gametick(BEFORE, [&] {
            if (c.held && t == c.held) up(ENTER);
        });
        EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_replaySavePage);
        EXPECT_EQ(PAUSE_IsTextEntryActive(), 0);
        EXPECT_EQ(directorywrites, 1);
        const std::string name = std::string("Go") + c.before;
        EXPECT_EQ(row(slot - 1), name);
        char names[SAVE_DIRECTORYBYTES];
        ASSERT_EQ(SAVE_LoadDirectory(SAVE_REPLAY, names), SAVE_OK);
        EXPECT_EQ(std::string(names + (slot - 1) * SAVE_NAMEBYTES), name);
        EXPECT_EQ(peekkeycode(), 0);
    }
    savefilefault.store(nullptr);
    PAUSE_SetRepeatClock(nullptr);
    plat_clockmanual(0);
}

TEST_F(ReplaySave, AFailedWriteKeepsTheNameAndTheDirectoryAndSaysSo) {
    ASSERT_EQ(SAVE_NameSlot(SAVE_REPLAY, 0, "Kept"), SAVE_OK);
    const std::string before = directoryfile();
    openlist();
    edit(1);
    type("!");
    savefilefault.store(failwrite);
    press(PAUSE_SELECT);
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_replayEditPage);
    EXPECT_EQ(row(0), "Kept!_");
    EXPECT_STREQ(PAUSE_replayEditTitle, "SAVE FAILED");
    EXPECT_EQ(directoryfile(), before);
    savefilefault.store(nullptr);
    type("?");
    EXPECT_STREQ(PAUSE_replayEditTitle, "SAVE REPLAY (EDITING)") << "until the next key";
    press(PAUSE_SELECT);
    EXPECT_EQ(PAUSE_CurrentPage(), &PAUSE_replaySavePage);
    EXPECT_EQ(row(0), "Kept!?");
}

TEST_F(ReplaySave, PagesMatchTheirGoldensAt800x600) {
    ASSERT_EQ(SAVE_NameSlot(SAVE_REPLAY, 1, "Old Clip"), SAVE_OK);
    resize(800, 600);
    openlist();
    press(PAUSE_DOWN);
    clear();
    PAUSE_DrawMenu();
    EXPECT_TRUE(qvtest::matchesgolden("replay_list", rgb().data(), 800, 600, 800 * 4));
    press(PAUSE_SELECT);
    type("New");
    clear();
    PAUSE_DrawMenu();
    EXPECT_TRUE(qvtest::matchesgolden("replay_edit", rgb().data(), 800, 600, 800 * 4));
}

} // namespace
