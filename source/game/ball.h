// The ball: launches, flight and the rules per tick. The record is BALL_state in the game
// block (gameblock.h).
#pragma once

#include <cstdint>

void BALL_PitchedTick(); // one tick of a pitch in flight
void BALL_BattedTick();  // one tick of any other flight
void BALL_LoadSurface(); // the stadium's bounce and drag values
void BALL_Stop();        // the ball comes to rest
// A batted ball leaves the bat: speed in whole units a tick, spray and elevation in 65536
// units a turn. Empty until the ball's flight is built.
void BALL_LaunchHit(const int32_t point[3], int32_t speed, int32_t spray, int32_t elevation);
