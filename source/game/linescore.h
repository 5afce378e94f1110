// The game's line score: runs of each side by inning 1..25 (later innings' runs count only
// in GAME_score), kept in the game block as the runs score.
#pragma once

// Inning n of the home side is game-state byte 16 + n, of the visitors 41 + n.
enum : int { GAME_LINESCORE_HOME = 16, GAME_LINESCORE_VISITORS = 41, GAME_LINESCORE_INNINGS = 25 };

// Runs of side (0 home, 1 visitors) in inning 1..25; 0 for anything else.
int GAME_GetLineScore(int side, int inning);
