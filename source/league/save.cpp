// Stand-in for saved games until they are built: nothing is pending, so a game starts
// fresh; a snapshot handed over is kept until it is freed or replaced.
#include "save.h"

#include "mem.h"

static uint8_t *suspended = nullptr;

static uint8_t *replay = nullptr;

uint8_t *SAVE_GetLoadedReplay() { return replay; }
void SAVE_SetLoadedReplay(uint8_t *image) {
    SAVE_FreeLoadedReplay();
    replay = image;
}
void SAVE_FreeLoadedReplay() {
    if (replay) releasememadr(replay);
    replay = nullptr;
}
int SAVE_SilentClearPending() { return 0; }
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
