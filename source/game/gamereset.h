// The reset before a game, the shut-down after it, the batting order and the field
// references of the half inning.
#pragma once

#include <cstdint>

void GAME_ResetForGame();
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
