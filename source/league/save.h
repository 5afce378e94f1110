// The saved-game calls the in-game loop makes: a loaded replay, a suspended game.
#pragma once

#include <cstdint>

uint8_t *SAVE_GetLoadedReplay(); // a replay image loaded from a file (played in place), or null
const uint8_t *SAVE_GetSuspendedGame();        // the snapshot of a suspended game, or null
void SAVE_SetSuspendedGame(uint8_t *snapshot); // takes the snapshot of a game left early
void SAVE_FreeSuspendedGame();
void SAVE_ResetSilentClear();
// The saved-games work fills these: a suspended game marked for clearing without asking,
// and the replay loaded from a file.
int SAVE_SilentClearPending();
void SAVE_SetLoadedReplay(uint8_t *image);
void SAVE_FreeLoadedReplay();
