// The hidden cave game: a text console over the whole screen and a turn-based hunt through
// a cave of twenty rooms for the Morlug, between pits, bats and five crooked arrows. A
// button code of the game starts it; it returns when the player quits.
#pragma once

#include <cstdint>

constexpr int CAVEGAME_ROOMS = 20;
constexpr int CAVEGAME_LINES = 150;
constexpr int CAVEGAME_COLUMNS = 96;

// Each room's three tunnels (rooms 0..19), in their order.
extern const uint8_t CAVEGAME_cave[CAVEGAME_ROOMS][3];

struct CAVEGAME_Console {
    char lines[CAVEGAME_LINES][CAVEGAME_COLUMNS + 1];
    int row, column, count; // the cursor and the lines the screen shows
    uint8_t cursor;         // the block cursor is shown while a key is awaited
};
extern CAVEGAME_Console CAVEGAME_console;

// The hunt: the six rooms (player, Morlug, two pits, two bat rooms), their saved set-up,
// the arrow, its path, the arrows left and the state (0 playing, 1 won, -1 lost).
struct CAVEGAME_Hunt {
    int rooms[6], saved[6];
    int arrow, path[5], arrows, state;
};
extern CAVEGAME_Hunt CAVEGAME_hunt;

void CAVEGAME_Play();
void CAVEGAME_OpenConsole();
void CAVEGAME_CloseConsole();
void CAVEGAME_Print(const char *text);
void CAVEGAME_DrawConsole();
int CAVEGAME_WaitKey();
int CAVEGAME_ReadNumber();

// Every text the game prints, as it prints it (null: none); for transcripts.
extern void (*CAVEGAME_echo)(const char *text);
// Calls of CAVEGAME_Play.
extern int32_t CAVEGAME_plays;
