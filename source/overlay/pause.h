// The pause menu and the stat captions as the game drives them.
#pragma once

#include <cstdint>

void PAUSE_InitMenu();
void PAUSE_OpenMenu(int controller);
void PAUSE_MenuFrame();
int PAUSE_IsMenuOpen();
void PAUSE_DrawMenu();         // every frame, whether or not a menu is open
int PAUSE_IsTextEntryActive(); // a text entry of the menu takes the keys
const void *PAUSE_GetCurrentPage();
int PAUSE_GetOwnerController();
int PAUSE_IsOwnerLocal();
int PAUSE_PageInputMode();
void PAUSE_SetRepeatMask(int mask);
void PAUSE_OpenRosterMenu(int team);
extern char PAUSE_helpText[64];

void CAPTION_PlayerCaption();
void CAPTION_BatterCaption();
void CAPTION_PitcherCaption();
void CAPTION_FrameHook();

// What the stand-ins were asked, for tests.
struct PAUSE_Journal {
    int32_t inits;
    int32_t frames;
    int32_t opens;
    int32_t repeatMask;
    int32_t captions;
    int32_t draws;
    int32_t menuOpen; // a test opens the menu by setting it
};
extern PAUSE_Journal PAUSE_journal;
