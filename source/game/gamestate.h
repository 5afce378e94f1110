// The game-state byte record. Every field is named by its byte place in the record.
#pragma once

#include <array>
#include <cstdint>

struct GAME_State {
    std::array<uint8_t, 320> bytes;
    uint8_t &operator[](int at) { return bytes[at]; }
};

enum : int {
    GAME_CONTROLLERSIDES = 67, // 67..74: the side each controller slot plays for, 2 none
    GAME_DEMO = 196,           // a demo game: no human players
    GAME_RUNSTATE = 227,       // 1 running, 4 abandoned, 5 finished
    GAME_HEADLESS = 236,       // no drawing, sound or pause menu
};

enum : uint8_t { GAME_RUN_RUNNING = 1, GAME_RUN_ABANDONED = 4, GAME_RUN_FINISHED = 5 };

extern GAME_State GAME_state;

// Plays one game (derby 1 for a Home Run Derby) until it ends or is abandoned.
void GAME_RunGame(int derby);
