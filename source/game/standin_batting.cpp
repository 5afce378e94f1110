// Stand-in for the batter's command entry until the pitch and swing work fills it: the
// commands are counted.
#include "batter.h"

int32_t BATTER_commandCalls = 0;
void BATTER_Command(int) { BATTER_commandCalls++; }
