// The game's line score: runs of each side by inning 1..25 (later innings' runs count only
// in GAME_score). Filled by the running work as runs score.
#pragma once

// Runs of side (0 home, 1 visitors) in inning 1..25; 0 for anything else.
int GAME_GetLineScore(int side, int inning);
