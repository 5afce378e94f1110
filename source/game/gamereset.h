// The reset before a game, the shut-down after it, the batting order and the field
// references of the half inning.
#pragma once

#include <cstdint>

// The per-game reset, which also loads what the game cannot be played without: the park's
// walls and art and the main motion bank; a game is not played either while the player
// file's last load failed. 1 when all of it loaded; 0 when one failed, the first such
// failure kept in GAME_startFailure (the game must then not be played).
int GAME_ResetForGame();

// The file that kept the last game from starting: its name without folders and what its
// loader found wrong (the whole message, which names the path). Both "" when the last reset
// loaded everything.
struct GAME_StartFailure {
    char file[64];
    char why[320];
};
extern GAME_StartFailure GAME_startFailure;
// 1 while the player file's last load succeeded. Otherwise 0, the file named as for a game
// that cannot start (GAME_startFailure and the notice): a game simulated from the menus is
// not played either, since its players would be blanks.
int GAME_CheckPlayerFile();
// The sentence the player reads for a game that could not start (its lines part at a
// backslash and an n, as the front end's dialog text does), null when none waits; forgotten
// once the player was told.
const char *GAME_StartNotice();
void GAME_ForgetStartNotice();
void GAME_Shutdown();
// Advances the index of the side at bat; 1 when the order wrapped to its first batter.
int GAME_NextBatter();
// The actor k places after the side's current batting-order index (an actor index).
int32_t GAME_BattingOrderActor(int side, int k);
void GAME_SetBatter();
void GAME_SetFieldPointers();
// Planar distance in feet between two world points (1/16 foot units).
int GAME_PointDistance(const int32_t *a, const int32_t *b);

// The wall block of a link game: the host sends its own, the guest takes the host's after
// checking it. 1 when both machines hold the same block.
int GAME_ShareWallBlock();
