// The load and save screen walked by the scripted-input harness over the built layout and
// the built league, with the saved games in a folder of the test's own: slots named, saved
// (asking before a used slot is overwritten), refused without a slot or a name, deleted,
// the load screen's file kind kept between visits, the exhibition save screen asking before
// an unsaved game is dropped, and a loaded game leaving the front end to be played.
#include "fe.h"
#include "feflow.h"
#include "feharness.h"
#include "feloadsave.h"
#include "femenu.h"
#include "fescreen.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "keyboard.h"
#include "league.h"
#include "lib/displaytest.h"
#include "mem.h"
#include "mouse.h"
#include "save.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void sinkMouse(int x, int y, int buttons) { updatemouse(x, y, buttons, 1); }
void sinkKey(int scan, int down) {
    keystate[size_t(scan)].store(uint8_t(down));
    if (down && scan == 0x1C) queuekey(13, scan, 0);
    if (down && scan == 0x0E) queuekey(8, scan, 0);
}
void sinkCharacter(int c) { queuekey(c, 0, 0); }
const FEHARNESS_Sink testSink = {sinkMouse, sinkKey, sinkCharacter};

void frame() {
    FEHARNESS_Frame();
    if (FEHARNESS_state.failed) {
        std::fprintf(stderr, "%s\n", FEHARNESS_state.error.c_str());
        std::_Exit(1);
    }
}

uint64_t plenty(const char *) { return uint64_t(1) << 40; }

class LoadSaveScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
        initkey();
        initmouse();
        setmouselimits(0, 0, 639, 479);
    }
    static void TearDownTestSuite() { displaytest::finish(); }
    void SetUp() override {
        const char *root = std::getenv("QV_INSTALL");
        if (!root || !std::filesystem::exists(std::filesystem::path(root) / "install.dat") ||
            chdir(root) != 0 || !INSTALL_ReadPaths("install.dat"))
            GTEST_SKIP() << "no install tree";
        if (!ramheapexists()) initram();
        FE_settings = {};
        if (!LEAGUE_db) {
            ASSERT_TRUE(PLAYERDB_Load());
            LEAGUE_Init();
        }
        ASSERT_NE(LEAGUE_db, nullptr);
        std::filesystem::create_directories(dir / "user");
        std::snprintf(INSTALL_paths.path[INSTALL_USER], INSTALL_PATHSIZE, "%s", (dir / "user").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s", (dir / "user" / "save").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_REPLAY], INSTALL_PATHSIZE, "%s", (dir / "user" / "replay").c_str());
        SAVE_freeSpace = plenty;
        SAVE_CreateFolders();
        SAVE_FreeSuspendedGame();
        SAVE_ResetSilentClear();
        FE_InitMenuInput(&FE_menuInput);
        FE_menuInput.mousePresent = 1;
        updatemouse(630, 5, 0, 1);
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        FE_screenLoop = {};
        FE_SetFlow(1, 0);
        FE_screenLoop.returnScreen = 2;
    }
    void TearDown() override {
        FEHARNESS_Stop();
        FE_frameHook = nullptr;
        SAVE_FreeSuspendedGame();
        SAVE_ResetSilentClear();
    }
    // Runs screen `index` under the script; the screen chosen to follow it.
    int run(int index, const std::string &script) {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        EXPECT_TRUE(FEHARNESS_Parse(script, steps, error)) << error;
        FEHARNESS_Start(steps, &testSink, "");
        FE_frameHook = frame;
        FE_screenLoop.running = index;
        FE_screenTable[index](index);
        FE_frameHook = nullptr;
        // The screen ends on the last click's press, before its release.
        EXPECT_GE(FEHARNESS_state.at + 1, FEHARNESS_state.steps.size())
            << "the screen ended before the script";
        FEHARNESS_Stop();
        return FE_screenLoop.chosen;
    }
    std::string slotName(int kind, int slot) {
        char names[SAVE_SLOTS][SAVE_NAMEBYTES];
        EXPECT_EQ(SAVE_LoadDirectory(kind, &names[0][0]), SAVE_OK);
        return names[slot];
    }
    // Moves the selection down to slot n with the bar's arrow.
    static std::string toSlot(int n) {
        std::string s;
        for (int i = 0; i < n; i++) s += "click SAVELISTSB/SB_DOWN\nidle 1\n";
        return s;
    }
    qvtest::TempDir dir;
};

TEST(LoadSaveMessages, EachFailureCodeInWords) {
    const struct {
        int code;
        const char *text;
    } cases[] = {
        {-11, "LOAD/SAVE: Invalid file version."}, {-9, "LOAD/SAVE: Error deleting file."},
        {-8, "LOAD: Error loading file."},         {-7, "LOAD: Error loading file."},
        {-1, "LOAD: Error loading file."},         {-6, "LOAD: Out of memory error."},
        {-5, "SAVE FAILED: Low free disk space."}, {-3, "SAVE: Error saving file."},
        {-2, "SAVE: Error creating file."},        {-4, "Unknown file error (-4)."},
        {-10, "Unknown file error (-10)."},        {0, "Unknown file error (0)."},
    };
    for (const auto &c : cases) {
        char text[80];
        FELOADSAVE_ErrorMessage(c.code, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.code;
    }
}

TEST_F(LoadSaveScreen, AnEmptySlotIsSavedAtOnceAndAUsedOneAsksFirst) {
    run(9, "wait node LOADSAVEDG\n" + toSlot(2) +
               "expect value SAVELISTSB 2\n"
               "click LOADSAVEDG\n"
               "expect value SAVELISTSB 8\n"
               "type Opening day\n"
               "click LSSAVEBUTTON\n"
               "idle 3\n"
               // The same slot again: the question, and No keeps the file's name.
               "click LOADSAVEDG\n"
               "type Late\n"
               "click LSSAVEBUTTON\n"
               "wait node OVOVERWRITEFILE\n"
               "click OVERWRITECANCEL\n"
               "idle 3\n"
               "click SETUP\n");
    EXPECT_TRUE(SAVE_IsSlotValid(SAVE_EXHIBITION, 8)) << "the grid's middle row is slot 8";
    EXPECT_EQ(slotName(SAVE_EXHIBITION, 8), "Opening day");
    EXPECT_FALSE(SAVE_IsSlotValid(SAVE_EXHIBITION, 2));
    EXPECT_EQ(FE_screenLoop.chosen, 2) << "a save leaves without the unsaved-game question";
}

TEST_F(LoadSaveScreen, MissingSlotFileOrNameIsRefusedWithItsQuestion) {
    const struct {
        const char *button, *overlay, *ok;
    } cases[] = {
        {"LSRENAMEBUTTON", "OVINVALID", "INVALIDOK"},
        {"LSDELBUTTON", "OVINVALID", "INVALIDOK"},
        {"LSSAVEBUTTON", "OVNONAME", "NONAMEOK"},
        {"LSLOADBUTTON", "OVINVALID", "INVALIDOK"}, // an empty slot: nothing is read
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        SAVE_ResetSilentClear();
        run(9, std::string("wait node LOADSAVEDG\n") + "click " + c.button + "\n" +
                   "wait node " + c.overlay + "\n"
                   "click " + c.ok + "\n"
                   "idle 2\n"
                   "click SETUP\n"
                   "wait node OVNOSAVEFILE\n"
                   "click NOSAVEOK\n");
        EXPECT_EQ(slotName(SAVE_EXHIBITION, 0), "");
        EXPECT_FALSE(SAVE_IsSlotValid(SAVE_EXHIBITION, 0));
        EXPECT_EQ(FE_screenLoop.chosen, 2);
        EXPECT_EQ(FE_screenLoop.leave, 0);
    }
}

TEST_F(LoadSaveScreen, LeavingTheExhibitionSaveScreenUnsavedAsksAndNoStays) {
    run(9, "wait node LOADSAVEDG\n"
           "click SETUP\n"
           "wait node OVNOSAVEFILE\n"
           "click NOSAVECANCEL\n"
           "idle 3\n"
           "expect screen 9\n"
           "click SETUP\n"
           "wait node OVNOSAVEFILE\n"
           "click NOSAVEOK\n");
    EXPECT_EQ(FE_screenLoop.chosen, 2);
}

TEST_F(LoadSaveScreen, RenameAndDeleteAUsedSlot) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 8, "First"), SAVE_OK);
    run(9, "wait node LOADSAVEDG\n"
           "click LOADSAVEDG\n"
           "key BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\nkey BACKSPACE\n"
           "type Renamed\n"
           "click LSRENAMEBUTTON\n"
           "idle 3\n"
           "expect text NEWNAME Renamed\n"
           "click LSDELBUTTON\n"
           "wait node OVDELETEFILE\n"
           "click DELETEOK\n"
           "idle 3\n"
           "expect text NEWNAME \n"
           "click SETUP\n"
           "wait node OVNOSAVEFILE\n"
           "click NOSAVEOK\n");
    EXPECT_EQ(slotName(SAVE_EXHIBITION, 8), "");
    EXPECT_FALSE(SAVE_IsSlotValid(SAVE_EXHIBITION, 8));
}

TEST_F(LoadSaveScreen, TheLoadScreenReopensOnTheKindChosenLast) {
    FELOADSAVE_loadKind = 0;
    run(8, "wait node LOADSAVEDG\n"
           "expect frame HEADERLIST 0\n"
           "expect frame SUBSUBLIST 2\n"
           "click SEASONBUTTON\n"
           "idle 3\n"
           "expect frame HEADERLIST 7\n"
           "click SETUP\n");
    EXPECT_EQ(FE_screenLoop.chosen, 2);
    run(8, "wait node LOADSAVEDG\n"
           "expect frame HEADERLIST 7\n"
           "click REPLAYBUTTON\n"
           "idle 3\n"
           "expect frame HEADERLIST 11\n"
           "click SETUP\n");
    EXPECT_EQ(FELOADSAVE_loadKind, SAVE_REPLAY);
}

TEST_F(LoadSaveScreen, AGameLoadedFromTheLoadScreenIsPlayed) {
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_settings.byte(FE_INNINGS) = 3;
    ASSERT_EQ(SAVE_WriteGame(SAVE_EXHIBITION, 3, "Slot three"), SAVE_OK);
    FE_settings.byte(FE_INNINGS) = 9;
    FELOADSAVE_loadKind = 0;
    run(8, "wait node LOADSAVEDG\n" + toSlot(3) +
               "expect text NEWNAME Slot three\n"
               "click LDLOADBUTTON\n");
    EXPECT_EQ(FE_settings.byte(FE_INNINGS), 3) << "the league and settings come from the file";
    EXPECT_EQ(FE_screenLoop.leave, 1) << "the exhibition flow ends and the game is played";
    EXPECT_EQ(FE_screenLoop.flowList, 4);
    EXPECT_TRUE(SAVE_IsSilentClear());
}

} // namespace
