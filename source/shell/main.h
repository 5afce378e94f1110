// The program's entry and its mode loop: front end, game, attract sequence, front end.
#pragma once

#include <cstdint>

// What the mode loop hands the front end: 0 at start, 1 after a game that ran to its end,
// 2 after a game that was quit or an attract sequence that was interrupted, 3 after an
// attract sequence whose demo game ran to its end.
extern int MAIN_modeState;

// The neighbours the mode loop hands control to. They are the real front end, movie
// player and game; a test puts a script in their place.
struct MAIN_Hooks {
    int (*frontEnd)(int modeState);
    int (*playClip)(int index);
    void (*runGame)(int derby);
};
extern MAIN_Hooks MAIN_hooks;

// Start-up, then the mode loop for ever. Returns only for --help (0, after printing what the
// program takes), or when an argument is unknown (2), no display is found while running
// without one was not asked for, or a start-up check fails, with a non-zero status.
int MAIN_Main(int argc, char **argv);

void MAIN_InitLibrary();
void MAIN_ResetGameType();
// One turn of the mode loop.
void MAIN_ModeStep();
int MAIN_RunFrontEnd(int modeState);
int MAIN_RunGameMode();
int MAIN_RunAttract(int fromMenus);
int MAIN_AttractClip();
// The next game's six seed words (FE_SEEDWORDS): drawn from the library's generator, or made
// from QV_GAME_SEED when it is set (MAIN_GameSeed).
void MAIN_StirRandom();
int MAIN_KeyHookAccept(int modifier, int key);
void MAIN_SetKeyHook();
// Every controller slot plays for no side and has control mode 0.
void MAIN_ResetControllerSlots();

// Seams from the environment, so that two copies can play each other on one machine under
// a test (each also with its own QV_INSTANCE_TAG and its own install.dat naming its own
// user folder):
// QV_TIMER_RATE: the timer's ticks a second, a whole number 1..1000 (else 100, with a
// message when it was set to anything else).
int MAIN_TimerRate();
// QV_GAME_PACE: ordinary games run this many times their paced speed, a whole number 1..10
// (else 1, with a message when it was set to anything else). A frame still runs at most ten
// ticks, so a slow machine gets less of it; link games and manager mode keep their own pace.
int MAIN_GamePace();
// QV_FRAME_STATS: each game's frame timing (framestats.h) is printed every S seconds and at
// the game's end, S a whole number 1..3600; 0 or unset prints nothing.
int MAIN_FrameStatsSeconds();
// QV_TRACE_PAUSE_ROWS: 1 prints a "[PAUSE] row N" line for each row a key moves the pause
// menu's highlight (the window runs count them); 0 or unset prints nothing.
int MAIN_TracePauseRows();
// QV_TRACE_PLAY: 1 prints a "[PLAY]" line for each play state and pitch choice a frame of a
// game ends in (the window runs follow the game by them); 0 or unset prints nothing.
int MAIN_TracePlay();
// QV_EVENTLOG_DIR: after each game the mode loop writes the game's event log there, its
// bytes in use, as game<N>-log.bin (N counting this run's games from 1). False with a
// message when it could not be written; true when written or not asked for.
bool MAIN_WriteEventLog();
// QV_GAME_SEED: a whole number 0..2147483647 from which each game's seed words are made (as
// qvgame's --seed N makes them for its game G, G counting this run's games so seeded from
// 1), so that a window run plays the same game whatever the clock and the menus' frames
// left in the generator; -1 when unset or empty (the words are drawn from the generator),
// and also, with a message, when it is anything else.
int MAIN_GameSeed();
