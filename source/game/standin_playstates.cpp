// Stand-ins for the play states' entry points the running code calls, until the play-state
// work lands: a game is over once its run state has left 1; the pitch release is counted.
#include "gameblock.h"
#include "playstate.h"

__attribute__((weak)) int32_t GAME_releaseCalls = 0;
__attribute__((weak)) int GAME_IsGameOver() {
    return GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING ? 1 : 0;
}
__attribute__((weak)) void GAME_ReleasePitch() { GAME_releaseCalls++; }
