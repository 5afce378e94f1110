// Stand-ins for the play states' entry points the running code calls, until the play-state
// work lands. They are weak, so its own definitions take their place when linked together.
// A game is over once its run state has left 1; the pitch release launches the chosen pitch
// from the pitcher's hand toward the plate and counts the releases.
#include "atbat.h"
#include "ball.h"
#include "gameblock.h"
#include "playstate.h"

__attribute__((weak)) int32_t GAME_releaseCalls = 0;

__attribute__((weak)) int GAME_IsGameOver() {
    return GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING ? 1 : 0;
}

__attribute__((weak)) void GAME_ReleasePitch() {
    GAME_releaseCalls++;
    ATBAT_SetPitchSpeedAndSpot();
    const int32_t from[3] = {-640, 96, 640};
    int32_t to[3] = {0, 50 + ATBAT_aimOffset[1], 0};
    GAME_state[GAME_BALLISPITCH] = 1;
    GAME_block.ballHolder = GAME_NONE;
    BALL_LaunchPitch(from, to);
    GAME_block.ballReceiver = GAME_block.catcher;
}
