// Modal dialogs and confirmations.
#include "fedialog.h"

#include "link.h"

#include "fe.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamereset.h"
#include "save.h"

#include <cstdio>
#include <cstring>

namespace {

struct FE_Dialog {
    int32_t result;
    FELAYOUTSTRUCT *buttons[3];
};

void dialogPress(FELAYOUTSTRUCT *node) {
    auto *d = static_cast<FE_Dialog *>(node->userData);
    if (!d || d->result) return;
    for (int i = 0; i < 3; i++) {
        if (d->buttons[i] != node) continue;
        d->result = i + 1;
        int sound = FE_SND_ACCEPT;
        if (i == 1 && !d->buttons[2]) sound = FE_SND_CANCEL;
        if (i == 2) sound = FE_SND_CANCEL;
        FE_PlaySound(sound);
        return;
    }
}

FELAYOUTSTRUCT *inside(FELAYOUTSTRUCT *overlay, const char *name) {
    return name && overlay->child ? FE_FindNode(overlay->child, name) : nullptr;
}

// Shows the overlay and runs frames until the focus is one of the named buttons with its
// pressed face showing: the index of that name, or -1 when the overlay holds none of them.
int waitForPressedFace(FELAYOUTSTRUCT *overlay, const char *const *names, int count) {
    bool any = false;
    for (int i = 0; i < count; i++) any = any || inside(overlay, names[i]);
    if (!any) return -1;
    FE_ShowNode(overlay);
    FE_SetInputRoot(overlay);
    for (;;) {
        FE_DispatchInput(FE_PollInput());
        if (FE_focus && FE_focus->child && FE_focus->child->sibling &&
            FE_focus->child->sibling->value >= 0)
            for (int i = 0; i < count; i++)
                if (std::strcmp(FE_focus->name, names[i]) == 0) {
                    FE_ResetInputRoot();
                    FE_HideNode(overlay);
                    return i;
                }
        FE_Frame();
    }
}

} // namespace

int FE_ModalDialog(const char *overlayName, const char *button1, const char *button2,
                   const char *button3) {
    if (!overlayName || !FE_root) return 0;
    FELAYOUTSTRUCT *overlay = FE_FindNode(FE_root, overlayName);
    if (!overlay) return 0;
    FE_Dialog d{0, {inside(overlay, button1), inside(overlay, button2), inside(overlay, button3)}};
    if (!d.buttons[0] && !d.buttons[1] && !d.buttons[2]) return 0; // nothing could answer
    const int32_t quitCheck = FE_quitCheck;
    FE_quitCheck = 0;
    for (FELAYOUTSTRUCT *b : d.buttons)
        if (b) {
            b->onPress = dialogPress;
            b->userData = &d;
            b->pressed = 0;
        }
    FE_ShowNode(overlay);
    FE_SetInputRoot(overlay);
    while (!d.result) {
        FE_DispatchInput(FE_PollInput());
        if (d.result) break;
        FE_Frame();
    }
    for (FELAYOUTSTRUCT *b : d.buttons)
        if (b) {
            b->onPress = nullptr;
            b->userData = nullptr;
        }
    FE_ResetInputRoot();
    FE_HideNode(overlay);
    FE_quitCheck = quitCheck;
    return d.result;
}

int FE_ConfirmQuitMode() {
    return FE_ModalDialog("QUITMODE", "QUITMODENO", "QUITMODEYES", nullptr) == 1 ? 0 : 1;
}

namespace {
// Out of the mode, for the main menu.
int leavemode() {
    FE_settings.byte(FE_LEAGUEMODE) = 0;
    FE_settings.byte(FE_GAMEMODE) = 0;
    FE_SetFlow(1, 0);
    FE_GotoScreen(2);
    return 1;
}
} // namespace

int FE_QuitModeToMainMenu() {
    if (FE_ModalDialog("QUITMODE", "QUITMODENO", "QUITMODEYES", nullptr) != 2) return 0;
    return leavemode();
}

int FE_LeaveModeToMainMenu() {
    // Nothing changes until every question has been answered yes.
    if (!FE_ConfirmQuitMode() || !FE_ConfirmLeaveSuspendedGame()) return 0;
    return leavemode();
}

int FE_AskClearSuspendedGame() {
    if (GAME_linkGame || !SAVE_GetSuspendedGame()) return 1;
    const int r = FE_ModalDialog("OVCLEARGAME", "CLEARGAMEYES", "CLEARGAMENO", nullptr);
    if (r == 1) {
        SAVE_FreeSuspendedGame();
        return 1;
    }
    // No dialog to ask with: the suspended game is kept and no new game starts.
    return 0;
}

int FE_ConfirmClearSuspendedGame() {
    if (GAME_linkGame || !SAVE_GetSuspendedGame()) return 1;
    if (SAVE_IsSilentClear()) {
        SAVE_FreeSuspendedGame();
        return 1;
    }
    return FE_AskClearSuspendedGame();
}

int FE_ConfirmLeaveSuspendedGame() {
    if (GAME_linkGame || !SAVE_GetSuspendedGame()) return 1;
    // A game the last save or load holds is in that file: nothing to ask.
    if (SAVE_IsSilentClear()) {
        SAVE_FreeSuspendedGame();
        return 1;
    }
    if (!FE_root || !FE_FindNode(FE_root, "OVLEAVEGAME")) return FE_AskClearSuspendedGame();
    if (FE_ModalDialog("OVLEAVEGAME", "LEAVEGAMEYES", "LEAVEGAMENO", nullptr) != 1) return 0;
    SAVE_FreeSuspendedGame();
    return 1;
}

int FE_ConfirmPlaySuspendedGame() {
    const int r = FE_ModalDialog("OVPLAYGAME", "PLAYGAMEPLAY", "PLAYGAMECLEAR", "PLAYGAMECANCEL");
    if (r == 2) SAVE_FreeSuspendedGame();
    return r;
}

int FE_AskSaveSuspendedGame() {
    if (!SAVE_GetSuspendedGame() || !FE_root) return 0;
    FELAYOUTSTRUCT *overlay = FE_FindNode(FE_root, "OVSAVEGAME");
    if (!overlay) return 0;
    static const char *const names[] = {"SAVEGAMEYES", "SAVEGAMENO"};
    const int r = waitForPressedFace(overlay, names, 2);
    if (r == 0) {
        FE_GotoScreen(9);
        return 1;
    }
    if (r == 1) SAVE_FreeSuspendedGame();
    return 0;
}

void FE_ShowLinkError() {
    // The notice the link session left (a link game that failed), the front end's own, or
    // a game that could not start for a damaged or missing data file.
    const char *startnotice = GAME_StartNotice();
    if (!FE_linkErrorRaised && !LINK_GetErrorNotice() && !startnotice) return;
    FELAYOUTSTRUCT *overlay = FE_root ? FE_FindNode(FE_root, "OVLINKERROR") : nullptr;
    static const char *const names[] = {"LINKERROROK"};
    // A game ended for a reason the link knows (the data sets differ, a message arrived
    // damaged) says it in place of the lost link's sentence.
    FELAYOUTSTRUCT *text = overlay ? FE_FindNode(overlay->child, "DLGTEXT") : nullptr;
    char *const standing = text ? text->text : nullptr;
    char standingBuf[sizeof text->textBuf] = "";
    const char *why = startnotice ? startnotice : GAME_LinkEndNotice();
    if (text && why) {
        std::memcpy(standingBuf, text->textBuf, sizeof standingBuf);
        std::snprintf(text->textBuf, sizeof text->textBuf, "%s", why);
        text->text = text->textBuf;
    }
    if (overlay) waitForPressedFace(overlay, names, 1);
    if (text && why) {
        std::memcpy(text->textBuf, standingBuf, sizeof standingBuf);
        text->text = standing;
    }
    if (startnotice)
        GAME_ForgetStartNotice();
    else
        GAME_LinkForgetEndNotice();
    FE_linkErrorRaised = 0;
    LINK_ClearErrorNotice();
}
