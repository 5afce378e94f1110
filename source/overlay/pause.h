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
// The clock a held button's auto-repeat is timed by, in sixtieths of a second. Without one
// (the default) each reading of the buttons is one sixtieth, as a scripted or stepped game
// wants. The program's window sets the real clock: its game ticks come faster than 60 a
// second at a raised game speed or pace, and several at once after a slow frame, all
// reading the same held key, so that a short press would repeat by the count of its ticks.
using PAUSE_Clock = uint32_t (*)();
void PAUSE_SetRepeatClock(PAUSE_Clock clock);
uint32_t PAUSE_RealSixtieths(); // the monotonic clock in sixtieths of a second
// When on, each row the highlight moves by a key is printed ("[PAUSE] row N") for the window
// runs that count them; off by default.
extern int PAUSE_traceRows;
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
// The next key a page's text entry takes from the key queue, 0 when none. Enter (select)
// and Escape (start), when among the page's buttons, are left queued while the buttons have
// yet to read their press: the next tick's reading presses the button, and the page's own
// handling of it takes the key. So the key acts as the button whenever in the frame it came
// (taking it here would be its reading, and a tap would be lost to the buttons).
int PAUSE_TakeTypedKey(int buttons);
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
// Where the main page puts the matchup panel drawn with it: its box with its frame, and its
// line pitch.
PAUSE_Box PAUSE_GetMatchupPanelBox(int *line);
int PAUSE_RowHeight();
void PAUSE_DrawPage();
void PAUSE_DrawHelp(const PAUSE_ButtonLegend *legend);
constexpr int PAUSE_STRIPTEXTS = 16;
// The help strip's texts for a legend, key and action in turn ("ESC", " - Resume Game", ...):
// only "TAB" " - Help" while a replay plays, else the legend's own strip or the menu's.
// Answers the count of texts (even, at most max).
int PAUSE_HelpStrip(const PAUSE_ButtonLegend *legend, const char **out, int max);

// Where the game stands for the menu.
int PAUSE_BallInMotion();   // a pitch or a ball in play is moving: a link game's menu waits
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

// The replay panel: twelve buttons along a transport bar drawn while a replay is played back
// (HUD_DrawReplayPanel). Each drawn frame writes the rectangles the pointer then tests; the
// pause menu keeps each button's state, the clicked button and the highlighted one.
//   0 stop, 1 play, 2 play backward, 3 frame advance, 4 frame back, 5 to the newest image,
//   6 to the oldest, 7 save the replay, 8 help, 9 the knob (next camera), 10 the menu;
//   11 never takes part.
constexpr int PAUSE_PANELBUTTONS = 12;
enum : int32_t { PAUSE_PANELABSENT = -1, PAUSE_PANELIDLE = 0, PAUSE_PANELHOVER = 1, PAUSE_PANELPRESSED = 2 };
struct PAUSE_PanelButton {
    int32_t x, y, width, height;
    int32_t state;
    int32_t countdown; // ticks a pressed button stays lit
};
struct PAUSE_ReplayPanel {
    PAUSE_PanelButton buttons[PAUSE_PANELBUTTONS];
    int32_t x, y, width, height; // the whole panel
    int32_t clicked;             // the button clicked this tick, -1 none
    int32_t highlight;           // the button the player lights, -1 none
};
extern PAUSE_ReplayPanel PAUSE_replayPanel;

// Every tick while a replay is played back: hover, clicks and the countdowns; the save and
// menu buttons act a few ticks after they were lit.
void PAUSE_ReplayPanelPointer();
void PAUSE_ResetReplayPanel();
// The clicked button as menu button bits for the player (the answer) and a player command
// in *command (-1 none); the highlight is cleared for the player's frame.
int PAUSE_ReplayPanelInput(int *command);
// The player's result code lights a button; -1 lets the light follow the player's state.
void PAUSE_ReplayPanelHighlight(int button);
// The panel's key legends: the normal one, and the manual camera's.
extern const PAUSE_ButtonLegend PAUSE_replayLegend;
extern const PAUSE_ButtonLegend PAUSE_replayManualLegend;
