// The runners and the per-tick mover of every player on the field.
#pragma once

struct GAME_Actor;

void RUNNER_ClearWork();             // the runner bookkeeping's work areas, once a game
void RUNNER_ResetAll();              // every actor's running state and the umpires' moving words
void RUNNER_Tick(GAME_Actor *actor); // one tick of the runner and mover step
int RUNNER_Evaluate();               // the runner evaluation of a fielding turn
// 1 when a runner of the side at bat stands on first, second or third.
int RUNNER_AnyOnBase();
// Puts a player out: the umpire's call, his out mark, the walk off and the outs. Stand-in
// until the runner bookkeeping is built: it counts the outs it was asked for.
void RUNNER_Out(GAME_Actor *actor);
extern int RUNNER_outCalls;
