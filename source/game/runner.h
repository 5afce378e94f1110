// The runners and the per-tick mover of every player on the field.
#pragma once

#include <cstdint>

struct GAME_Actor;

void RUNNER_ClearWork();             // the runner bookkeeping's work areas, once a game
void RUNNER_ResetAll();              // every actor's running state and the umpires' moving words
void RUNNER_Tick(GAME_Actor *actor); // one tick of the runner and mover step
int RUNNER_Evaluate();               // the runner evaluation of a fielding turn

// Puts a runner (the batter included) out. An empty entry point until the runner
// bookkeeping is built; it remembers the last runner and counts its calls.
void RUNNER_Out(GAME_Actor *runner);
extern int32_t RUNNER_outCalls;
extern GAME_Actor *RUNNER_lastOut;
// 1 when a runner of the side at bat stands on first, second or third.
int RUNNER_AnyOnBase();

// ---------------------------------------------------------------------------------------
// Filled by the running work; until it lands, source/game/standin_running2.cpp answers.

// Sends an actor walking from a point to a point with a chained sequence at a 16.16 rate.
void RUNNER_WalkTo(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base,
                   int sequence, int32_t rate);
