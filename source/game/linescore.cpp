// The line score: the runner bookkeeping adds each run to its side's byte of the inning.
#include "linescore.h"

#include "gamestate.h"

int GAME_GetLineScore(int side, int inning) {
    if (side < 0 || side > 1 || inning < 1 || inning > GAME_LINESCORE_INNINGS) return 0;
    return GAME_state[(side == 0 ? GAME_LINESCORE_HOME : GAME_LINESCORE_VISITORS) + inning];
}
