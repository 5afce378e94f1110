// The ball: launches, flight and the rules per tick. The record is BALL_state in the game
// block (gameblock.h).
#pragma once

void BALL_PitchedTick(); // one tick of a pitch in flight
void BALL_BattedTick();  // one tick of any other flight
void BALL_LoadSurface(); // the stadium's bounce and drag values
void BALL_Stop();        // the ball comes to rest
