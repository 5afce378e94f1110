// The pause menu's controller page: each controller moves between the two teams and no
// team with left and right, and start or back hands the players over.
#include "pausemenu.h"
#include "pause.h"

#include "audio.h"
#include "controller.h"
#include "display.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "hudscale.h"
#include "hudstyle.h"
#include "r3dtext.h"

#include <algorithm>

namespace {
// The side each controller gets when the players are handed over: 0, 1, or 2 for no team. It is
// filled when the page opens and reaches the game state only in apply. Input changes the first
// four entries; the others keep the side they had.
int32_t pending[8];
// Modes as they were when the page opened, so that apply also treats a changed mode on an
// unchanged side as a change to that team.
uint8_t modes[8];

const char *const rows[][4] = {{"\x84", "", "Start", "Resume Game"},
                               {"\x85", "", "Select", "Exit Menu"},
                               {"\x86 \x87", "", "", "Change Teams"},
                               {"\x80", "", "Triangle", "Help"}};
// Escape here is the page's own: it hands the controllers over and resumes the game.
const char *const strip[] = {"ESC", " - Resume Game", "ENTER", " - Choose Selection", "TAB", " - Help", nullptr};
const PAUSE_ButtonLegend legend = {4, rows, strip};

int modeof(int s) { return CONTROLLER_GetMode(CONTROLLER_Record(s)); }

// Runs at the press itself, ahead of apply: a controller moving off a team gives up its primary
// place there. Side 2 has none to clear.
void leave(int s, int side) {
    if (side == 0 || side == 1) CONTROLLER_ClearPrimary(side, s);
}

// Hands the players over; 1 when any team was touched.
int apply() {
    bool touched[2] = {false, false};
    for (int s = 0; s < 8; s++) {
        const int was = CONTROLLER_Side(s), now = pending[s];
        if (was == now && modeof(s) == modes[s]) continue;
        if (was < 2) touched[was] = true;
        if (now < 2) touched[now] = true;
    }
    if (!touched[0] && !touched[1]) return 0;
    // Every controller on a touched team is released, not just the one that moved: if controller 0
    // goes from side 1 to 2, controller 1 staying on side 1 is released too and can be bound again
    // below. This comes before the sides are written because it needs both the old side and the
    // new.
    for (int s = 0; s < 8; s++) {
        const int was = CONTROLLER_Side(s), now = pending[s];
        if ((was < 2 && touched[was]) || (now < 2 && touched[now])) CONTROLLER_Release(s);
    }
    for (int s = 0; s < 8; s++) GAME_state[GAME_CONTROLLERSIDES + s] = uint8_t(pending[s]);
    for (int s = 0; s < 8; s++) {
        CONTROLLER_Slot *record = CONTROLLER_Record(s);
        const int side = CONTROLLER_Side(s);
        // Skipping records that still hold an actor leaves untouched teams with the players they
        // had.
        if (side >= 2 || !record || record->actor != GAME_NONE) continue;
        GAME_Actor *actor = side == GAME_state[GAME_BATTINGSIDE] ? CONTROLLER_FindRunnerFor(s)
                                                                 : CONTROLLER_FindFielderFor(s);
        if (actor) CONTROLLER_BindActor(actor, record);
    }
    CONTROLLER_FindSideControllers();
    return 1;
}
} // namespace

void PAUSE_ControllersFrame(int first) {
    if (!first) return;
    for (int s = 0; s < 8; s++) {
        pending[s] = CONTROLLER_Side(s);
        modes[s] = uint8_t(modeof(s));
    }
}

// Takes the presses of each controller from PAUSE_menu, since each moves on its own. Returns -1
// while a page stays up, the confirmation included, and 0 once the menu is closed.
int PAUSE_ControllersInput(int) {
    CONTROLLER_SetKeyboardArrows(0);
    bool done = false;
    for (int s = 0; s < 4; s++) {
        if (!CONTROLLER_IsActive(s)) continue;
        int pressed = PAUSE_menu.pressed[s];
        // In a link game only the owner's controller can finish the page; the others can still
        // change team.
        if (GAME_linkGame && s != PAUSE_GetOwnerController()) pressed &= ~(PAUSE_START | PAUSE_BACK);
        int &p = pending[s];
        if (pressed & PAUSE_RIGHT) {
            // The screen shows side 1, none and side 0 from left to right, so right goes 1, 2, 0
            // and stops there. Left runs the other way.
            if (p == 2 || p == 1) {
                leave(s, p);
                p = p == 2 ? 0 : 2;
                AUDIO_Command(103, 0);
            }
        }
        if (pressed & PAUSE_LEFT) {
            if (p == 2 || p == 0) {
                leave(s, p);
                p = p == 2 ? 1 : 2;
                AUDIO_Command(103, 0);
            }
        }
        if (pressed & (PAUSE_START | PAUSE_BACK)) done = true;
    }
    if (!done) return -1;
    AUDIO_Command(102, 0);
    apply();
    const bool userrec = FE_settings.word(FE_USERRECMODE) != 0 && FE_settings.word(FE_USERRECGAMEVOID) == 0;
    if (userrec) {
        int count = 0, only = -1;
        for (int s = 0; s < 8; s++)
            if (CONTROLLER_Side(s) != CONTROLLER_SIDENONE) {
                count++;
                only = s;
            }
        // The count is tested first, so modeof is not called with the -1 that only starts from.
        const bool fine = count == 1 && modeof(only) == 0 &&
                          int32_t(FE_settings.word(FE_USERRECSIDE)) == CONTROLLER_Side(only);
        if (!fine) {
            PAUSE_PushPage(&PAUSE_userRecordPage);
            PAUSE_menu.firstFrame = 1;
            // Item 3 is Cancel, the first item below the three text lines.
            PAUSE_userRecordPage.currentItem = 3;
            return -1;
        }
    }
    PAUSE_CloseMenu();
    return 0;
}

void PAUSE_ControllersDraw() {
    const int W = screenwidth > 0 ? screenwidth : 640;
    // The scale is 16.16 fixed point, where 65536 is one and gives 125 pixels. The product is
    // formed in 64 bits so that a large scale cannot overflow it before the division.
    const int s125 = int((int64_t(125) * HUD_scaleX) / 65536);
    const int r = HUD_LineBox(), pad = (r - HUD_textHeight) / 2;
    static const char *const names[4] = {"CPU", "Pro", "All-Star", "Manager"};
    static const uint32_t colours[5] = {0xFFFFFF50u, 0xFFAA0000u, 0xFFAA0000u, 0xFF0000AAu, 0xFF00AA00u};
    const int top = int((int64_t(60) * HUD_scaleY) / 65536);
    const int centres[3] = {W / 2 + s125, W / 2 - s125, W / 2}; // side 0, side 1, none
    const int mid = HUD_TextWidth("ALL-STAR") + 16;
    // In software only the marked zones reach the screen and are cleaned after the frame:
    // the header is one, so that it shows whole and goes with the page.
    HUD_MarkZone(0, top - r - 4, W, r + 4);
    HUD_FillRect(0, top - r - 4, W, r + 4, 0xFF000000u);
    HUD_FillRect(0, top - r - 2, W, r, 0xFF0C1E7Eu);
    HUD_SetTextPalette(0);
    R3D_DrawShadowTextCentred("HOME", centres[0], top - r - 2 + pad);
    R3D_DrawShadowTextCentred("AWAY", centres[1], top - r - 2 + pad);
    int row = 0;
    for (int s = 0; s < 4; s++) {
        if (!CONTROLLER_IsActive(s)) continue;
        const int y = top + 8 + row++ * (r + 6);
        const int side = std::clamp<int>(pending[s], 0, 2);
        const int layout = std::clamp(CONTROLLER_GetButtonLayout(s), 0, 4);
        const char *device = CONTROLLER_GetDevice(s) == 0 ? "Keyboard" : "Gamepad";
        const int w = std::max(HUD_TextWidth(device) + 12, mid);
        HUD_FillRect(centres[side] - w / 2, y, w, r, colours[layout]);
        R3D_DrawShadowTextCentred(device, centres[side], y + pad);
        if (side < 2) R3D_DrawShadowTextCentred(names[std::clamp(modeof(s), 0, 3)], W / 2, y + pad);
        HUD_MarkZone(0, y, W, r);
    }
}

PAUSE_MenuPage PAUSE_controllersPage = {0, 0, 0, nullptr, PAUSE_ControllersInput,
                                        PAUSE_ControllersFrame, PAUSE_ControllersDraw, &legend, nullptr};
