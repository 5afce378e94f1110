// Stand-in for the pause menu and the stat captions until they are built: the menu never
// opens by itself and no caption is shown; the calls are counted for tests. Pages pushed
// onto the page stack (pausepage.h) count as an open menu.
#include "pause.h"

#include "controller.h"
#include "pausepage.h"
#include "r3dmodes.h"

#include <cstring>

char PAUSE_helpText[64] = "";
PAUSE_Journal PAUSE_journal{};

void PAUSE_InitMenu() {
    std::strcpy(PAUSE_helpText, "Press Escape to Resume Game");
    PAUSE_ClearPages();
    PAUSE_journal.inits++;
}
// The render options' items are set for this game as the menu is prepared.
void PAUSE_OpenMenu(int) {
    R3D_SetupGraphicsMenu();
    PAUSE_journal.opens++;
}
void PAUSE_MenuFrame() { PAUSE_journal.frames++; }
int PAUSE_IsMenuOpen() { return PAUSE_journal.menuOpen || PAUSE_CurrentPage() ? 1 : 0; }
void PAUSE_DrawMenu() { PAUSE_journal.draws++; }
int PAUSE_IsTextEntryActive() { return 0; }
const void *PAUSE_GetCurrentPage() { return PAUSE_CurrentPage(); }
int PAUSE_GetOwnerController() { return 0; }
// The held buttons of the menu owner's controller, keyboard keys included.
int PAUSE_GetHeldButtons() { return CONTROLLER_GetHeldButtons(PAUSE_GetOwnerController()); }
int PAUSE_IsOwnerLocal() { return 1; }
int PAUSE_PageInputMode() { return 0; }
void PAUSE_SetRepeatMask(int mask) { PAUSE_journal.repeatMask = mask; }
void PAUSE_OpenRosterMenu(int) { PAUSE_journal.opens++; }

void CAPTION_PlayerCaption() { PAUSE_journal.captions++; }
void CAPTION_BatterCaption() { PAUSE_journal.captions++; }
void CAPTION_PitcherCaption() { PAUSE_journal.captions++; }
void CAPTION_FrameHook() {}

PAUSE_ReplayPanel PAUSE_replayPanel{0, 0, -1};
int PAUSE_ReplayPanelInput(int *bits) {
    if (bits) *bits = PAUSE_replayPanel.help ? PAUSE_PANELHELP : 0;
    const int command = PAUSE_replayPanel.command;
    PAUSE_replayPanel.command = 0;
    return command;
}
void PAUSE_ReplayPanelHighlight(int code) { PAUSE_replayPanel.highlight = code; }
void PAUSE_ReplayPanelToggleHelp() { PAUSE_replayPanel.help = !PAUSE_replayPanel.help; }
