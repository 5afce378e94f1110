// The crowd on the real clock: the secondary timer thread runs the timed events while the
// main thread fires handlers, loads cue banks through the async loader and polls them,
// pauses and resumes, and finally shuts the crowd down with events still pending.
#include "crowd.h"

#include "async.h"
#include "audio.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "mem.h"
#include "testutil.h"
#include "thread.h"
#include "timer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CrowdThreads, TimedEventsRunBesideTheHandlersCueLoadsAndShutdown) {
    if (!ramheapexists()) initram();
    initthreads();
    timermanual(0);
    inittimer(1000);
    qvtest::TempDir dir;
    for (int k : {INSTALL_SFX, INSTALL_PA})
        std::snprintf(INSTALL_paths.path[k], INSTALL_PATHSIZE, "%s", dir.path().c_str());
    // Cue banks that load but that a sound system not started refuses.
    for (const char *name : {"ZHOMER01.GEN", "ZPAYAAW.GEN", "ZGHECK01.GEN", "ZGENER01.GEN"})
        qvtest::writefile(dir.path() / name, std::string(64, 'x'));
    initasync(20, 8192);
    AUDIO_state.mainSlot = -1;
    AUDIO_state.cueSlot = -1;
    GAME_state[GAME_INNING] = 3;
    GAME_state[GAME_REGULATION] = 9;
    FE_settings.byte(FE_GAMEMODE) = 1;

    for (int round = 0; round < 2; round++) {
        CROWD_Init();
        ASSERT_EQ(CROWD_Running(), 1);
        CROWD_StartAmbience();
        const uint32_t start = tickcount.load();
        int i = 0;
        while (tickcount.load() - start < 300) {
            GAME_state[GAME_BATTINGSIDE] = uint8_t(i & 1);
            GAME_state[GAME_STRIKES] = uint8_t(i % 3);
            switch (i % 9) {
                case 0: CROWDEVENT_BatterUp(); break;
                case 1: CROWDEVENT_BallInPlay(); break;
                case 2: CROWDEVENT_Homerun(); break;
                case 3: CROWDEVENT_Strike(); break;
                case 4: CROWDEVENT_RunScores(); break;
                case 5: CROWDEVENT_DerbyHit(); break;
                case 6: CROWDEVENT_PauseMenu(); break;
                case 7: CROWD_Resume(); break;
                default:
                    CROWD_LoadCueFile("HOMER01", 0);
                    CROWD_LoadCueFile("GENER01", 1);
                    break;
            }
            AUDIO_PollCueBank();
            i++;
            threadsleep(1);
        }
        EXPECT_GT(CROWD_level.load(), 0);
        CROWD_Shutdown();
        EXPECT_EQ(CROWD_Running(), 0);
    }
    for (int waits = 0; waits < 1000 && AUDIO_state.cuePending; waits++) {
        AUDIO_PollCueBank();
        threadsleep(1);
    }
    if (AUDIO_state.cueImage) releasememadr(AUDIO_state.cueImage);
    AUDIO_state.cueImage = nullptr;
    delasync();
    killtimer();
}

} // namespace
