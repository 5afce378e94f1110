// The play-state table: the handler of each play-state number. The game block keeps the
// number of the current state; the loop calls its handler once a game tick.
#pragma once

#include <cstdint>

using GAME_StateHandler = void (*)();

enum : int { GAME_STATES = 84, GAME_STATE_MANAGERWAIT = 83 };

// Handlers by state number; a number without one (53..82) runs nothing. Tests may put a
// scripted handler in an entry.
extern GAME_StateHandler GAME_stateHandlers[GAME_STATES];

// Stores the next state: its number in GAME_playState and in the block's handler word.
void GAME_SetState(int state);
// Runs the current state's handler once.
void GAME_CallStateHandler();

// States 0..37 and 83 of a game.
void GAME_StateStart();
void GAME_StateHalfInning();
void GAME_StateWaitIntro();
void GAME_StateNewBatter();
void GAME_StateBatterWait();
void GAME_StateBatterUp();
void GAME_StateSettle();
void GAME_StatePrePitch();
void GAME_StateBuntComment();
void GAME_StateStrategy();
void GAME_StatePitch();
void GAME_StatePickoff();
void GAME_StatePitchFlight();
void GAME_StateStrike();
void GAME_StateBall();
void GAME_StateAfterPitch();
void GAME_StateBallInPlay();
void GAME_StatePlay();
void GAME_StateHomeRun();
void GAME_StateHomeRunTrot();
void GAME_StateAwardBases();
void GAME_StateAdvance();
void GAME_StateWalk();
void GAME_StateTakeFirst();
void GAME_StateFielding();
void GAME_StatePlayComment();
void GAME_StatePostPlay();
void GAME_StateRecordPlay();
void GAME_StateStep28();
void GAME_StateWaitNotice();
void GAME_StateNextPitch();
void GAME_StateHalfEnd();
void GAME_StateBetweenHalves();
void GAME_StateSeventhInning();
void GAME_StateGameOver();
void GAME_StateGameOverWait();
void GAME_StateCelebration();
void GAME_StateFinish();
void GAME_StateManagerWait();

// The computer's pitch-out and intentional walk for a side no human fields.
void GAME_CpuDefenseCall();
// The zone of a ball in play at (x, z); with cached non-zero the zone computed last (below
// 0: foul or out of the park). The play states fill the zones; until then the stand-in
// answers the cached value, which tests may set.
int GAME_BattedBallZone(int32_t x, int32_t z, int cached);
extern int32_t GAME_battedBallZone;

// The game's momentum: positive favours side 0. The play states move it after each pitch.
extern int16_t GAME_momentum;

// Filled by the play-state work; until it lands, source/game/standin_playstates.cpp answers.
int GAME_IsGameOver();    // 1 when the game has ended
void GAME_ReleasePitch(); // the pitch leaves the pitcher's hand
