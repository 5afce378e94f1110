// Stand-in for saved games until they are built: nothing is pending, so a game starts
// fresh; a snapshot handed over is kept until it is freed or replaced.
#include "save.h"

#include "mem.h"

static uint8_t *suspended = nullptr;

const uint8_t *SAVE_GetLoadedReplay() { return nullptr; }
const uint8_t *SAVE_GetSuspendedGame() { return suspended; }
void SAVE_SetSuspendedGame(uint8_t *snapshot) {
    SAVE_FreeSuspendedGame();
    suspended = snapshot;
}
void SAVE_FreeSuspendedGame() {
    if (suspended) releasememadr(suspended);
    suspended = nullptr;
}
void SAVE_ResetSilentClear() {}
