// Modal dialogs: an overlay of the current layout shown with its own frame loop until one
// of its buttons is pressed, and the shared confirmations built on it.
#pragma once

// 1, 2 or 3, the number of the button pressed; 0 when the overlay is missing or holds none
// of the buttons.
int FE_ModalDialog(const char *overlay, const char *button1, const char *button2,
                   const char *button3);
int FE_ConfirmQuitMode();
int FE_QuitModeToMainMenu();
int FE_ConfirmClearSuspendedGame();
int FE_AskClearSuspendedGame();
// Leaving a screen (and with it the game it would resume) drops the suspended game: 1 when
// the player may leave. As FE_ConfirmClearSuspendedGame, but the question says that
// leaving drops a game no save holds (the layout's OVLEAVEGAME; OVCLEARGAME without it).
int FE_ConfirmLeaveSuspendedGame();
// Leaving the mode for the main menu from a screen that would resume a suspended game: the
// quit question, then the suspended game's (FE_ConfirmLeaveSuspendedGame); only when both say
// yes are the modes cleared, the exhibition flow set and the main menu chosen. 1 when left.
int FE_LeaveModeToMainMenu();
int FE_ConfirmPlaySuspendedGame();
int FE_AskSaveSuspendedGame();
// The front end's notice, on the main menu and on the league's day hub and standings (where a
// league game that could not start comes back): why the last link game was ended, or which
// data file kept the last game from starting; shown once, until its OK is pressed.
void FE_ShowLinkError();
