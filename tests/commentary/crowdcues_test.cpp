// The crowd over the built install tree: its bank and definition start the ambience, and
// the cue banks the handlers ask for load in the background through the audio front and
// play once they are in (walk-up music, a home run's music, an idle announcement).
#include "crowd.h"

#include "audio.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "install.h"
#include "lib/sndfixture.h"
#include "mem.h"
#include "playerdb.h"
#include "sndcrowd.h"

#include <cstring>
#include <strings.h>

namespace {

std::filesystem::path installed() {
    const char *root = std::getenv("QV_INSTALL");
    return root ? std::filesystem::path(root) : std::filesystem::path();
}

class CrowdCues : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        plat_windowchoose(PLATBACK_NULL);
        initthreads();
    }
    void SetUp() override {
        if (installed().empty() || !std::filesystem::exists(installed() / "sfx" / "ZLOOP.GEN"))
            GTEST_SKIP() << "no built install tree with the cue banks";
        if (!ramheapexists()) initram();
        timermanual(1);
        inittimer(100);
        window = openmainwindow(640, 480, 0);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(wintest::settled());
        setenv("QV_SOUND_WAV", (dir.path() / "out.wav").c_str(), 1);
        std::snprintf(INSTALL_paths.path[INSTALL_SFX], INSTALL_PATHSIZE, "%s",
                      (installed() / "sfx").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_PA], INSTALL_PATHSIZE, "%s",
                      (installed() / "pa").c_str());
        AUDIO_crowdVolume = AUDIO_sfxVolume = 0x10000;
        AUDIO_Command(AUDIO_START, 200000);
        AUDIO_Command(AUDIO_LOADSFX, 0);
        ASSERT_GE(AUDIO_state.mainSlot, 0);
        GAME_state = GAME_State{};
        GAME_state[GAME_INNING] = 1;
        GAME_state[GAME_REGULATION] = 9;
        for (int b = 0; b < 4; b++) GAME_block.runners[b] = GAME_NONE;
        FE_settings.byte(FE_GAMEMODE) = 1;
        CROWD_Init();
    }
    void TearDown() override {
        if (!window) return;
        CROWD_Shutdown();
        AUDIO_Command(AUDIO_STOPALL, 0);
        AUDIO_Command(AUDIO_STOP, 0);
        closemainwindow();
        killtimer();
        unsetenv("QV_SOUND_WAV");
    }
    // Runs the clock (the crowd's timer among it) and the audio front's service until the
    // crowd has a cue voice playing, or the ticks run out.
    static bool cueplays(int ticks) {
        for (int t = 0; t < ticks; t++) {
            plat_clockadvance(1);
            AUDIO_Service();
            threadsleep(1);
            const SNDHANDLE h = CROWD_CueVoice();
            if (h >= 0 && !SNDfinished(h)) return true;
        }
        return false;
    }
    PLATWINDOW window = 0;
    qvtest::TempDir dir;
};

TEST_F(CrowdCues, TheAmbienceStartsAndCuesLoadAndPlay) {
    CROWD_StartAmbience();
    EXPECT_EQ(iSNDcrowdinfo().state, SNDCROWD_PLAYING);

    // A home batter of the country genre walks up to a country tune.
    GAME_state[GAME_BATTINGSIDE] = 0;
    GAME_block.batter = 3;
    GAME_actors[3].ratings = 3;
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][3], 13, 0);
    CROWDEVENT_BatterUp();
    ASSERT_TRUE(cueplays(600));
    EXPECT_NE(std::strstr(AUDIO_state.cueName, "ZCNTRY"), nullptr) << AUDIO_state.cueName;

    // While it plays no other cue bank loads.
    EXPECT_EQ(CROWD_LoadCueFile("HOMER01", 0), -1);
    SNDstop(CROWD_CueVoice());
    EXPECT_EQ(CROWD_LoadCueFile("HOMER01", 0), 1);
    for (int t = 0; t < 2000 && (AUDIO_state.cuePending || AUDIO_state.cueSlot < 0); t++) {
        AUDIO_Service();
        threadsleep(1);
    }
    EXPECT_EQ(strcasecmp(std::strrchr(AUDIO_state.cueName, '/'), "/ZHOMER01.GEN"), 0);
    EXPECT_GE(AUDIO_PlayCueBankPatch(0, 90), 0);
}

} // namespace
