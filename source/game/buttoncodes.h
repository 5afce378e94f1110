// Button-sequence codes typed on the controllers during a game: while a chord of four
// buttons is held, each symbol of a sequence is pressed and let go, each within a second
// of the one before. A finished sequence sets GAME_lastButtonCode and acts.
#pragma once

#include "gameblock.h"

#include <array>
#include <cstdint>

struct GAME_ButtonCode {
    int32_t code;
    uint16_t symbols[10]; // ended by 0xFFFF
};
static_assert(sizeof(GAME_ButtonCode) == 24);

enum : int {
    GAME_BUTTONCODES = 53,    // entries before the ending entry of code 0
    GAME_CODECHORD = 0x3600,  // the four chord buttons
    GAME_CODESYMBOLS = 0xC9FF // the rest of a button word
};
enum : uint16_t { GAME_CODEEND = 0xFFFF };
extern const std::array<GAME_ButtonCode, GAME_BUTTONCODES + 1> GAME_buttonCodeTable;

// One tick: every controller's progress through every sequence, then the code's effect.
void GAME_ButtonCodes();

// The last code entered, 0 none; codes 2 and 3 wait for the play code (a forced strike-out
// and a forced hit), which clears them.
extern int32_t GAME_lastButtonCode;
// Set when any code was completed in this game (cleared at each game reset): such a game
// does not count for the user records.
inline uint8_t &GAME_codeUsed = GAME_block.codeUsed;

// Per controller, kept between games: the ticks left before its progress is dropped, and
// per table entry the symbols matched (bit 31 while the matched symbol is still held).
extern int32_t GAME_codeCountdown[8];
extern uint32_t GAME_codeProgress[8][72];
