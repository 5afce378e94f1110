// The user-records screen after a Home Run Derby, walked by the scripted-input harness over
// the built layouts: one pass per batter with records of his own, the name typed in each pass
// kept with that pass's records only, the file's identity shown, and userrec.bin written and
// read back the same.
#include "derby.h"
#include "fe.h"
#include "feflow.h"
#include "feharness.h"
#include "femenu.h"
#include "fescreen.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "keyboard.h"
#include "loadfile.h"
#include "lib/displaytest.h"
#include "matchsetup.h"
#include "mouse.h"
#include "screenfixture.h"
#include "testutil.h"
#include "userrec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

using savescreens::frame;
using savescreens::testSink;

// Checks the user-records screen end to end against a file in a temporary folder. Each test stages
// a finished derby with derby(), which fills the global game, roster and derby state, and then
// lets run() drive the real screen by a script. To check what was saved, a test blanks
// USERREC_file and loads it again, so the values come from disk. The state is global to the
// process, so SetUp resets it and TearDown takes the hooks out.
class RecordsScreen : public savescreens::HarnessDisplay {
  protected:
    void SetUp() override {
        const char *root = std::getenv("QV_INSTALL");
        if (!root || !std::filesystem::exists(std::filesystem::path(root) / "install.dat") ||
            chdir(root) != 0 || !INSTALL_ReadPaths("install.dat"))
            GTEST_SKIP() << "no install tree";
        // Comes after INSTALL_ReadPaths, so that the test's own folder replaces the user folder
        // named by the install tree.
        std::snprintf(INSTALL_paths.path[INSTALL_USER], INSTALL_PATHSIZE, "%s",
                      (dir / "user").c_str());
        FE_InitMenuInput(&FE_menuInput);
        FE_menuInput.mousePresent = 1;
        updatemouse(630, 5, 0, 1);
        FE_settings = {};
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        USERREC_file = {};
    }
    // googletest calls this after a skipped SetUp or a failed assertion too, so a save fault or
    // frame hook cannot leak into the next test.
    void TearDown() override {
        savefilefault.store(nullptr);
        FEHARNESS_Stop();
        FE_frameHook = nullptr;
        USERREC_ClearMode();
    }
    // A derby of three batters under the Pro records: the first and third hit home runs.
    void derby() {
        USERREC_SetMode(1);
        FE_settings.byte(FE_GAMEMODE) = 5;
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
        for (int c = 0; c < 8; c++) GAME_state[GAME_CONTROLLERSIDES + c] = 2;
        GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
        USERREC_CheckGame(1);
        ROSTER_derbyRecord.count = 3;
        ROSTER_derbyRecord.turnLength = 10;
        // Zeroed first, so the batter at index 1 keeps no home runs. The figures split the
        // records: index 0 has the longest hit (410 against 402), index 2 the better streak (3
        // against 2) and count (6 against 4).
        DERBY_state = {};
        DERBY_state.homeRuns[0] = 4;
        DERBY_state.longest[0] = 410;
        DERBY_state.bestStreak[0] = 2;
        DERBY_state.homeRuns[2] = 6;
        DERBY_state.longest[2] = 402;
        DERBY_state.bestStreak[2] = 3;
    }
    int run(const std::string &script) {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        // An EXPECT, as the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(FEHARNESS_Parse(script, steps, error)) << error;
        FEHARNESS_Start(steps, &testSink, "");
        FE_frameHook = frame;
        const int r = USERREC_UserRecordsScreen(26);
        FE_frameHook = nullptr;
        FEHARNESS_Stop();
        return r;
    }
    qvtest::TempDir dir;
};

TEST_F(RecordsScreen, DerbyPassesWithNamesOfTheirOwn) {
    derby();
    // The file is made at once, so the first pass already shows its identity.
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    char gid[40];
    // Three numbers of eight hex digits and two dashes make 26 characters, which fit with the
    // terminator.
    std::snprintf(gid, sizeof gid, "%08x-%08x-%08x", USERREC_file.made, USERREC_file.random,
                  USERREC_file.ticks);
    // Both passes wait for the same node name, so the player number is what tells them apart: the
    // second must show PLAYER 3, with batter 2 passed over.
    const int r = run("wait node USERNAME\n"
                      "expect text PLAYERNUMBER PLAYER 1\n"
                      "expect text GID " +
                      std::string(gid) +
                      "\n"
                      "type Ann\n"
                      "click FORWARD\n"
                      "idle 3\n"
                      "wait node USERNAME\n"
                      "expect text PLAYERNUMBER PLAYER 3\n"
                      "type Bo\n"
                      "click FORWARD\n");
    EXPECT_EQ(r, 1);
    // Batter 2 hit no home run: no pass of his. Batter 3 beat the streak and the count.
    USERREC_file = {};
    // Loaded into a blanked struct, so the checks below cannot pass on what the screen left in
    // memory.
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    EXPECT_STREQ(USERREC_file.derby[0].holder, "Bo");
    EXPECT_EQ(USERREC_file.derby[0].value, 3);
    EXPECT_STREQ(USERREC_file.derby[1].holder, "Ann") << "410 feet stays his";
    EXPECT_EQ(USERREC_file.derby[1].value, 410);
    EXPECT_EQ(USERREC_file.derby[1].turnLength, 10);
    EXPECT_STREQ(USERREC_file.derby[2].holder, "Bo");
    EXPECT_EQ(USERREC_file.derby[2].value, 6);
    char again[40];
    std::snprintf(again, sizeof again, "%08x-%08x-%08x", USERREC_file.made, USERREC_file.random,
                  USERREC_file.ticks);
    EXPECT_STREQ(again, gid) << "the identity is kept";
}

TEST_F(RecordsScreen, SetupLeavesForTheMainMenu) {
    derby();
    // Leaves batter 1 as the only one with home runs, so there is a single pass and his 4 is the
    // count to beat.
    DERBY_state.homeRuns[2] = 0;
    EXPECT_EQ(run("wait node USERNAME\nclick SETUP\n"), 0);
    USERREC_file = {};
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    EXPECT_EQ(USERREC_file.derby[2].value, 4) << "the records are kept, with no name";
    EXPECT_STREQ(USERREC_file.derby[2].holder, "");
}

TEST_F(RecordsScreen, AFailingSaveIsToldOnTheScreenAndLogged) {
    derby();
    DERBY_state.homeRuns[2] = 0;
    ASSERT_EQ(USERREC_Load(), USERREC_OK);
    // Read after the load has made the file and before the fault is set, so there is an intact
    // file to compare with.
    const std::string before = qvtest::readfile(dir / "user" / "userrec.bin");
    // Only the SAVEFILE_WRITTEN step reports a fault; the other steps get 0.
    savefilefault.store([](const char *, int step) { return step == SAVEFILE_WRITTEN ? 1 : 0; });
    testing::internal::CaptureStdout();
    // A failed EXPECT does not return from the test, so the capture begun above is still ended
    // below. The screen returns 1 as after a good save, so the failure shows only in the message,
    // the log and USERREC_lastSaveResult.
    EXPECT_EQ(run("wait node USERNAME\n"
                  "type Ann\n"
                  "click FORWARD\n"
                  "wait node SAVEFAILED\n"
                  "click SAVEFAILEDOK\n"),
              1);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("userrec.bin"), std::string::npos) << log;
    EXPECT_EQ(USERREC_lastSaveResult, USERREC_WRITEFAILED);
    EXPECT_EQ(qvtest::readfile(dir / "user" / "userrec.bin"), before) << "the old file stays";
}

} // namespace
