// The pause menu and the stat captions as the game drives them.
#pragma once

#include "caption.h"

#include <cstdint>

void PAUSE_InitMenu();
void PAUSE_OpenMenu(int controller);
void PAUSE_MenuFrame();
int PAUSE_IsMenuOpen();
void PAUSE_DrawMenu();         // every frame, whether or not a menu is open
int PAUSE_IsTextEntryActive(); // a text entry of the menu takes the keys
const void *PAUSE_GetCurrentPage();
int PAUSE_GetOwnerController();
int PAUSE_GetHeldButtons(); // the menu owner's held buttons (the pad's bits)
int PAUSE_IsOwnerLocal();
int PAUSE_PageInputMode();
void PAUSE_SetRepeatMask(int mask);
void PAUSE_OpenRosterMenu(int team);
extern char PAUSE_helpText[64];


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

// The replay panel as the replay player reads it: the command clicked this tick (0 none) and
// its bits (PAUSE_PANELHELP while the help view is shown); the player's result code lights
// the panel's buttons (-1: follow the player's state). Filled by the pause-menu pages; the
// stand-in answers what a test put in PAUSE_replayPanel.
enum : int { PAUSE_PANELHELP = 1 };
int PAUSE_ReplayPanelInput(int *bits);
void PAUSE_ReplayPanelHighlight(int code);
void PAUSE_ReplayPanelToggleHelp();
struct PAUSE_ReplayPanel {
    int32_t command;   // answered once, then 0
    int32_t help;      // the help view is shown
    int32_t highlight; // the last highlight set
};
extern PAUSE_ReplayPanel PAUSE_replayPanel;
