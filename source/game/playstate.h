// The play-state table: the handler of each play-state number. The game block keeps the
// number of the current state; the loop calls its handler once a game tick.
#pragma once

#include "gameblock.h"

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
// Before the menu of a manager who fields: the computer's pitch proposed and put in force.
void GAME_ProposePitch();

// The computer's pitch-out and intentional walk for a side no human fields.
void GAME_CpuDefenseCall();

// The reset before every pitch, the pickoff of each tick of state 10 and the computer's
// choice of a pickoff base (game-state byte 204, 15 none).
void GAME_PrePitchReset();
void GAME_Pickoff();
void GAME_CpuPickoffChoice();

// The pitch: its release from the pitcher's hand, the reactions to a pitch not put in play
// (the caption "Strike" or none), the hit-by-pitch follow-up, the pitch-speed overlay, the
// foul call, the cell of the plate crossing (column x 16 + row) and the commentary of a
// ball put in play.
void GAME_ReleasePitch();
void GAME_PitchResultReaction(const char *caption);
void GAME_CheckHitByPitch();
void GAME_ShowPitchSpeed();
void GAME_CallFoul();
int GAME_PitchLocationCell();
void GAME_HitComment();
// The speed figure of the last pitch, taken at its release: miles per hour plus 30.
int GAME_PitchSpeedFigure();
extern int32_t GAME_pitchSpeedFigure;
// Its value before a game's first pitch.
constexpr int32_t GAME_STARTPITCHSPEEDFIGURE = 30;

// The zone of a ball in play at (x, z): 0..10 in the park (9 in front of the plate, 10 out
// of it), below 0 foul; with cached non-zero the zone computed last.
int GAME_BattedBallZone(int32_t x, int32_t z, int cached);
extern int32_t GAME_battedBallZone;

// The game's momentum: positive favours side 0; the last term the computer manager gave.
inline int16_t &GAME_momentum = GAME_block.momentum;
inline int8_t &GAME_lastMomentumTerm = GAME_block.lastMomentumTerm;
// Moves the momentum by the computer manager's term of the play.
void GAME_MomentumStep();

// 1 when the game has ended; the side with more runs (1 on a tie).
int GAME_IsGameOver();
int GAME_WinningSide();
// The users of a side (2 every side) calling on the crowd.
void GAME_UserCrowdCalls(int side);

// A routine of the front end told of the game's progress: 4 batter up, 5 after a play,
// 1 change of sides, 0 new inning, 2 game over. None by default.
extern void (*GAME_progressHook)(int stage);
void GAME_CallProgressHook(int stage);

// Run after every pass through state 30 when set (the play checks of the tools and tests).
extern void (*GAME_playCheckHook)();

// Counters of the play states, kept in the game block.
inline int32_t &GAME_stateTicks = GAME_block.gameStartTicks;
inline uint8_t &GAME_skipCountdown = GAME_block.gameStartFlag;
