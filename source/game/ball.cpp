// The ball's entry points. Flight and launches are not built yet: every entry point is
// empty and the ball stays where it is.
#include "ball.h"

void BALL_PitchedTick() {}
void BALL_BattedTick() {}
void BALL_LoadSurface() {}
void BALL_Stop() {}
void BALL_LaunchHit(const int32_t *, int32_t, int32_t, int32_t) {}
