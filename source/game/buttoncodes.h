// Button-sequence codes typed on the controllers during a game.
#pragma once

void GAME_ButtonCodes();

#include <cstdint>
// The last button-sequence code typed, 0 none; the hit reads and clears code 3.
extern int32_t GAME_lastButtonCode;
