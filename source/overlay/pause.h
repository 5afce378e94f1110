// The pause menu: a stack of pages (pausepage.h) drawn over the game while it is held. The
// engine owns the stack and its owner, turns the eight controllers and the mouse into menu
// presses with auto-repeat, moves the highlight, edits values, shows the help view and
// draws the open page; the pages themselves are in pausemenu.cpp.
#pragma once

#include "caption.h"

#include <cstdint>

struct PAUSE_MenuPage;
struct PAUSE_ButtonLegend;

// Life cycle: once per game before its first tick, the menu's tick (also while closed),
// the frame's drawing, opening for a controller slot (-1 reopens for the owner) and closing.
void PAUSE_InitMenu();
void PAUSE_OpenMenu(int controller);
void PAUSE_CloseMenu();
void PAUSE_MenuFrame();
void PAUSE_DrawMenu(); // every frame, whether or not a menu is open

int PAUSE_IsMenuOpen();
int PAUSE_IsTextEntryActive(); // a text entry of the menu takes the keys
const void *PAUSE_GetCurrentPage();
int PAUSE_GetOwnerController();
int PAUSE_IsOwnerLocal();
int PAUSE_PageInputMode(); // the current page's owner-only byte, 0 with no menu
int PAUSE_IsHelpShown();
void PAUSE_ToggleHelp();
void PAUSE_SetRepeatMask(int mask);
// The roster page for a forced pitching change of a team: 1 when it opened, 0 when it
// cannot (headless, a demo game, no pitcher left to bring in).
int PAUSE_OpenRosterMenu(int team);

// Whose buttons drive the menu: during a local replay every slot's, else the owner's.
int PAUSE_GetHeldButtons();
int PAUSE_GetPressedButtons();
// The buttons of the controller that drives a page open to any controller; it becomes the
// owner. Both words 0 when nothing is held.
void PAUSE_ReadAnyController(int *held, int *pressed);
// Each slot's held and pressed words with the repeat (first thing of the menu's tick).
void PAUSE_ReadButtons();
// The mouse: position, clicks on release, and the buttons it adds to the menu word.
void PAUSE_ReadPointer();
int PAUSE_PointerButtons();
// The generic navigation of the current page for one tick's pressed and held words.
void PAUSE_Navigate(int pressed, int held);

// The open page's box on the screen (zero height when no item is shown) and the row height.
struct PAUSE_Box {
    int x, y, width, height;
};
PAUSE_Box PAUSE_GetMenuBox();
int PAUSE_RowHeight();
void PAUSE_DrawPage();
void PAUSE_DrawHelp(const PAUSE_ButtonLegend *legend);

// Where the game stands for the menu.
int PAUSE_BallInMotion();   // a pitch or a ball in play is moving: the menu waits
int PAUSE_BetweenPlays();   // no pitch is on its way and no play runs
int PAUSE_ReplayFileShown(); // a replay file is being played instead of a game

extern char PAUSE_helpText[64];

// Calls counted for tests.
struct PAUSE_Journal {
    int32_t inits;
    int32_t frames;
    int32_t opens; // menus opened, and roster menus asked for
    int32_t repeatMask;
    int32_t captions;
    int32_t draws;
    int32_t menuOpen; // a test counts the menu as open by setting it
    int32_t exits;    // Exit to Desktop taken through the test seam
};
extern PAUSE_Journal PAUSE_journal;
// Exit to Desktop ends the process through exitprogram; a test puts its own here.
extern void (*PAUSE_exitProgram)();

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
