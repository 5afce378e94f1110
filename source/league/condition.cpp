// Stand-in for the condition answers until the match set-up work fills them.
#include "condition.h"

int ROSTER_pitchFatigueCalls = 0;

int ROSTER_GetInjurySeverity(int) { return 0; }
void ROSTER_ApplyPitchFatigue(GAME_Actor *, int) { ROSTER_pitchFatigueCalls++; }
