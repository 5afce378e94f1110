// The day's other games of a season, shown under the score bug one after another.
#pragma once

#include <cstdint>

enum : int { HUD_OTHERGAMES = 10, HUD_OTHERGAMESEND = 255 };

// Up to ten four-byte slots (first team, second team, first team's runs, second team's runs)
// ended by the byte 255; the controller set-up screen fills it before a season game.
extern uint8_t HUD_otherGames[4 * HUD_OTHERGAMES + 1];

// Game ticks each of the other games stays on the scoreboard.
constexpr int HUD_OTHERGAMETICKS = 240;

// The number of games in the list (the slots before the end byte, at most ten).
int HUD_OtherGameCount();
// Draws the game of the list whose turn it is by the game clock, in a strip under the score
// bug; nothing outside a season game or with an empty list.
void HUD_DrawOtherGames();
