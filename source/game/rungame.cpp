// Stand-in for the in-game loop until gameplay exists: the game ends at once, finished.
#include "gamestate.h"

void GAME_RunGame(int) { GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED; }
