// The cameras over a real computer-against-computer game: frame by frame, as the renderer
// drives them, the director shows the batting view while the pre-pitch flag is set, the
// fielding view from 30 ticks after the pitch, and cuts once the play is over.
#include "camera.h"
#include "gamefixture.h"
#include "playstate.h"

#include <cstdio>
#include <string>

namespace {

using gametest::GameFixture;

class CameraTrace : public GameFixture {};

bool iscut(const std::string &name) {
    if (name == "NewCam0" || name == "NewCam1" || name.rfind("Home Run0", 0) == 0 ||
        name == "WSTeamCam" || name == "WSPlayerCam")
        return true;
    const int count = CAMERA_phaseTable.word[CAMERA_PHASE_CUTCOUNT];
    for (int i = 0; i < count; i++)
        if (CAMERA_Definition(CAMERA_phaseTable.word[CAMERA_PHASE_CUTS + i])->name == name)
            return true;
    return false;
}

TEST_F(CameraTrace, BattingViewBeforeThePitchFieldingViewAfterItCutsAfterThePlay) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    startgame(3, 7, 5);
    GAME_SetUpGame(0);
    // A headless game draws nothing; the cameras run here as the renderer runs them.
    CAMERA_StartForGame();
    ASSERT_GT(CAMERA_defCount, 0) << "the built camera files";
    int pitches = 0, fielding = 0, cuts = 0, batting = 0;
    int sincePitch = -1; // frames since the pre-pitch flag cleared without a play over
    bool wasPrePitch = false;
    for (int frame = 0; frame < 2000 && GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING; frame++) {
        const int ticks = GAME_RunFrame();
        GAME_ticksPending = ticks;
        CAMERA_AutoDirect();
        CAMERA_Update(ticks);
        const bool prePitch = GAME_state[259] != 0, playOver = GAME_state[260] != 0;
        const int mode = CAMERA_state.mode;
        if (mode == 10) continue; // the park's fly-in
        const std::string shown = CAMERA_Definition(CAMERA_state.lastDef)->name;
        if (prePitch) {
            EXPECT_EQ(mode, 0) << "frame " << frame;
            batting++;
            sincePitch = -1;
        } else if (playOver) {
            EXPECT_EQ(mode, 4) << "frame " << frame;
            if (CAMERA_state.shotState != 3) {
                EXPECT_TRUE(iscut(shown)) << "frame " << frame << ": " << shown;
                cuts++;
            }
            sincePitch = -1;
        } else {
            if (wasPrePitch) {
                sincePitch = 0;
                pitches++;
            } else if (sincePitch >= 0) {
                sincePitch++;
            }
            // Four ticks a frame: the at-bat timer of 30 runs out in the eighth frame.
            if (sincePitch >= 0 && sincePitch < 7) {
                EXPECT_EQ(mode, 0) << "frame " << frame;
            }
            if (sincePitch == 7) {
                EXPECT_GE(mode, 1) << "frame " << frame;
                EXPECT_LE(mode, 3) << "frame " << frame;
                fielding++;
            }
        }
        wasPrePitch = prePitch;
    }
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    CAMERA_FreeDefinitions();
    std::printf("%d frames of batting view, %d pitches, %d fielding views, %d cuts\n", batting,
                pitches, fielding, cuts);
    EXPECT_GT(batting, 0);
    EXPECT_GT(pitches, 0);
    EXPECT_GT(fielding, 0);
    EXPECT_GT(cuts, 0);
}

// The play states ask the director for its cuts: a home run for one of the home-run cameras,
// the game's end for a general one.
TEST_F(CameraTrace, HomeRunAndGameOverAskForTheirCuts) {
    if (!useinstall()) GTEST_SKIP() << "no install tree";
    startgame(3, 7, 5, 1);
    GAME_SetUpGame(0);
    CAMERA_StartForGame();
    CAMERA_state.cutRequest = 0;
    GAME_StateHomeRun();
    EXPECT_EQ(CAMERA_state.cutRequest, 2);
    CAMERA_state.cutRequest = 0;
    GAME_StateGameOver();
    EXPECT_EQ(CAMERA_state.cutRequest, 1);
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    CAMERA_FreeDefinitions();
}

} // namespace
