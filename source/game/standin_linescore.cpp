// Stand-in for the line score until the running work keeps it: every inning reads 0.
#include "linescore.h"

int GAME_GetLineScore(int, int) { return 0; }
