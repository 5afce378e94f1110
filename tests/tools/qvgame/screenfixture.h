// The front-end screens walked by the scripted-input harness in the test's process, over
// the built layouts and the built league, with the user's files in a folder of the test's
// own: the saved games, and for the created-player list a data folder holding players.bin
// (the built files linked into it) with a stand-in for the create screen.
#pragma once

#include "fe.h"
#include "feflow.h"
#include "feharness.h"
#include "fecrelist.h"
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

namespace savescreens {

inline void sinkMouse(int x, int y, int buttons) { updatemouse(x, y, buttons, 1); }
inline void sinkKey(int scan, int down) {
    keystate[size_t(scan)].store(uint8_t(down));
    if (down && scan == 0x1C) queuekey(13, scan, 0);
    if (down && scan == 0x0E) queuekey(8, scan, 0);
}
inline void sinkCharacter(int c) { queuekey(c, 0, 0); }
inline const FEHARNESS_Sink testSink = {sinkMouse, sinkKey, sinkCharacter};

// Runs after each scripted frame when set (a test that moves the clock on by itself).
inline void (*afterFrame)() = nullptr;

inline void frame() {
    if (afterFrame) afterFrame();
    FEHARNESS_Frame();
    if (FEHARNESS_state.failed) {
        std::fprintf(stderr, "%s\n", FEHARNESS_state.error.c_str());
        std::_Exit(1);
    }
}

inline uint64_t plenty(const char *) { return uint64_t(1) << 40; }

// A suite whose screens draw in software at 640 x 480, with the keyboard and the mouse.
class HarnessDisplay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN |
                             DISPLAYSETUP_SOFTWARE);
        ASSERT_TRUE(initgraphics(640, 480, 16));
        initkey();
        initmouse();
        setmouselimits(0, 0, 639, 479);
    }
    static void TearDownTestSuite() { displaytest::finish(); }
};

class SaveScreens : public HarnessDisplay {
  protected:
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
        std::snprintf(INSTALL_paths.path[INSTALL_USER], INSTALL_PATHSIZE, "%s",
                      (dir / "user").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_SAVE], INSTALL_PATHSIZE, "%s",
                      (dir / "user" / "save").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_REPLAY], INSTALL_PATHSIZE, "%s",
                      (dir / "user" / "replay").c_str());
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
        if (savedCreate) FE_screenTable[49] = savedCreate;
        savedCreate = nullptr;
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
    // The created-player list's tests: players.bin in a data folder of the test's own (the
    // built files linked into it), every created slot free, and a stand-in for the create
    // screen that CREATE and EDIT choose; the team pick opened the list.
    void playerList() {
        const std::filesystem::path data = INSTALL_paths.path[INSTALL_DATA];
        std::filesystem::create_directories(dir / "data");
        for (const auto &e : std::filesystem::directory_iterator(data))
            if (e.is_regular_file() && e.path().filename() != "players.bin")
                std::filesystem::create_symlink(e.path(), dir / "data" / e.path().filename());
        std::snprintf(INSTALL_paths.path[INSTALL_DATA], INSTALL_PATHSIZE, "%s",
                      (dir / "data").c_str());
        LEAGUE_ResetRosters();
        for (int k = 0; k < FECREATE_PLAYERS; k++) setPlayer(k, nullptr);
        FECREATE_firstVisit = 1;
        FECREATE_SetListMode(1);
        savedCreate = FE_screenTable[49];
        FE_screenTable[49] = [](int) { return 0; };
        FE_screenLoop.returnScreen = 3;
    }
    // On the list: the players saved to players.bin, the first deleted and the file loaded
    // back, the first row showing his name again, and FORWARD.
    static std::string saveDeleteAndLoad(const std::string &first) {
        return "click SAVELIST\n"
               "idle 3\n"
               "click DELETEOPTION\n"
               "idle 2\n"
               "expect text PLAYERTEXT1 \n"
               "click LOADLIST\n"
               "wait node VERIFYLOAD\n"
               "click VLYES\n"
               "idle 3\n"
               "expect text PLAYERTEXT1 " +
               first + "\n"
               "click FORWARD\n";
    }
    static void setPlayer(int k, const char *name) {
        std::snprintf(LEAGUE_db->createdName(k), FECREATE_NAMEBYTES, "%s", name ? name : "");
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), name ? 0 : -1);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k),
                                name ? FECREATE_FIRSTID + k : -1);
        LEAGUE_GetCreatedPlayersTeam()->ids[k] = int16_t(name ? FECREATE_FIRSTID + k : -1);
    }
    FE_ScreenHandler savedCreate = nullptr;
    qvtest::TempDir dir;
};

} // namespace savescreens
