// The controller set-up outside link games. Manager mode is not offered yet: its buttons
// stay hidden and the screen keeps standard play.
#include "fecontrol.h"

#include "controller.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "save.h"
#include "userrec.h"

#include <cstdio>
#include <cstring>

int32_t FECONTROL_controllerModes[8] = {};
int32_t FECONTROL_resetStadium = 1;

namespace {

constexpr int homeX = 390, awayX = 150, noneX = 278;
constexpr int sideY[FECONTROL_SLOTS] = {102, 182, 268, 347};

bool inUse[FECONTROL_SLOTS];

int (*const present)(int) = [](int device) { return FE_devicePresent ? FE_devicePresent(device) : 0; };

FELAYOUTSTRUCT *slotNode(const char *pattern, int slot) {
    char name[32];
    std::snprintf(name, sizeof name, pattern, slot + 1);
    return FE_FindNode(FE_root, name);
}

void showIf(FELAYOUTSTRUCT *n, bool on) {
    if (!n) return;
    if (on && n->value < 0) {
        FE_ShowNode(n);
        FE_SetButtonState(n, FE_FACE_NORMAL);
    } else if (!on && n->value >= 0) {
        FE_InvalidateNode(n);
        FE_HideNode(n);
    }
}

void moveTo(FELAYOUTSTRUCT *n, int x, int y) {
    if (!n || (n->x == x && n->y == y)) return;
    FE_InvalidateNode(n);
    FE_MoveNode(n, x - n->x, y - n->y);
    n->redrawMark = 1;
}

void labelMode(int slot) {
    const char *text = FECONTROL_controllerModes[slot] == 3 ? "COMPUTER" : "PLAYER";
    FE_SetButtonLabel(slotNode("JOY%dLMODE", slot), text);
    FE_SetButtonLabel(slotNode("JOY%dRMODE", slot), text);
}

void hideSlot(int slot) {
    for (const char *p : {"CONTROLLER%d", "JOY%dRPOS", "JOY%dLPOS", "JOY%dCPOS", "JOY%dLMODE",
                          "JOY%dRMODE"})
        showIf(slotNode(p, slot), false);
}

// SETUP (the main menu) asks about a suspended game first; the screen handles it itself.
const FE_FlowEntry flowTable[] = {
    {"SELECTSTADIUM", 4}, {"ROSTER", 30}, {"PREOPTIONS", 53}, {nullptr, 0}};

} // namespace

void FECONTROL_DrawSlot(int slot) {
    const int side = FERES_GetControllerSide(slot);
    FELAYOUTSTRUCT *icon = slotNode("CONTROLLER%d", slot);
    if (icon) {
        FE_SetShapeListFrame(icon, slot + 4 * slot);
        moveTo(icon, side == 0 ? homeX : side == 1 ? awayX : noneX,
               side == 2 ? 102 + 80 * slot : sideY[slot]);
        showIf(icon, true);
    }
    showIf(slotNode("JOY%dRPOS", slot), side != 0);
    showIf(slotNode("JOY%dLPOS", slot), side != 1);
    showIf(slotNode("JOY%dCPOS", slot), side != 2);
    showIf(slotNode("JOY%dLMODE", slot), side == 1);
    showIf(slotNode("JOY%dRMODE", slot), side == 0);
    labelMode(slot);
}

void FECONTROL_ApplyModes() {
    for (int n = 0; n < FECONTROL_SLOTS; n++)
        if (inUse[n]) CONTROLLER_SetMode(CONTROLLER_Record(n), FECONTROL_controllerModes[n]);
}

int FECONTROL_CheckUserRecord() {
    if (FE_userRecordMode == 0) return 1;
    int assigned = 0, which = -1;
    for (int n = 0; n < 8; n++)
        if (FERES_GetControllerSide(n) != 2) {
            assigned++;
            which = n;
        }
    bool counts = assigned == 1 && FECONTROL_controllerModes[which] == 0;
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    if (counts && (SAVE_HasSuspendedGame() || league == 1 || league == 2 || league == 3))
        counts = FERES_GetControllerSide(which) == USERREC_Field(FE_USERRECSIDE);
    if (counts) return 1;
    if (FE_ModalDialog("OVUSERWARN", "USERWARNYES", "USERWARNNO", nullptr) != 1) return 0;
    USERREC_ClearMode();
    return 1;
}

int FECONTROL_ControllerScreen(int) {
    const int cameFrom = FE_GetReturnScreen();
    const int home = FERES_GetSetupTeam(0), away = FERES_GetSetupTeam(1);
    CONTROLLER_AssignDefaultDevices();
    if (!FE_OpenScreen("zcontrol", "exhcontr.fel")) return 0;
    FE_ShowModeTitle("TREETITLE");
    if (FECONTROL_resetStadium || cameFrom == 60)
        FERES_SetSetupStadium(FERES_StadiumOfTeam(home));
    FECONTROL_resetStadium = 0;
    FE_SelectFrameByName("TEAMNAME1", away);
    FE_SelectFrameByName("TEAMNAME2", home);
    // Manager mode comes with its own screens; until then standard play only.
    FE_HideNodeByName(FE_root, "EMANAGER");
    FE_HideNodeByName(FE_root, "STANDARD");
    FE_settings.byte(FE_MANAGERSIDE) = 0;
    for (const FE_FlowEntry *row = flowTable; row->name; row++)
        if (!FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);
    if (SAVE_HasSuspendedGame()) {
        FE_HideNodeByName(FE_root, "SELECTSTADIUM");
        FE_HideNodeByName(FE_root, "ROSTER");
        FE_HideNodeByName(FE_root, "PREOPTIONS");
    }
    for (int n = 0; n < FECONTROL_SLOTS; n++) {
        inUse[n] = false;
        if (cameFrom == 60 && present(n)) FECONTROL_controllerModes[n] = 0;
        if (present(n))
            FECONTROL_DrawSlot(n);
        else
            hideSlot(n);
    }

    for (;;) {
        for (int n = 0; n < FECONTROL_SLOTS; n++) {
            if (present(n)) {
                if (!inUse[n]) FECONTROL_DrawSlot(n);
                inUse[n] = true;
            } else {
                if (inUse[n]) hideSlot(n);
                inUse[n] = false;
                FERES_SetControllerSide(n, 2);
                FECONTROL_controllerModes[n] = 0;
            }
        }
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FECONTROL_ApplyModes();
            if (FECONTROL_CheckUserRecord()) {
                FECONTROL_resetStadium = 1;
                FE_NextScreenInFlow();
                FE_SaveControllers();
                break;
            }
        } else if (code == FE_NAV_BACK) {
            if (FE_screenLoop.flowList != 4 || FE_ConfirmClearSuspendedGame()) {
                if (FE_screenLoop.flowList != 4 && SAVE_HasSuspendedGame()) FE_PrevScreenInFlow();
                FECONTROL_resetStadium = 1;
                FE_PrevScreenInFlow();
                break;
            }
        } else {
            const FELAYOUTSTRUCT *hit = FE_focus && FE_focus->pressed ? FE_focus : nullptr;
            const char *name = hit ? hit->name : "";
            if (std::strcmp(name, "PREOPTIONS") == 0) {
                FE_settings.byte(FE_RETURNFLOW) = uint8_t(FE_screenLoop.flowList);
                FE_settings.byte(FE_RETURNFLOWPOS) = uint8_t(FE_screenLoop.flowPos);
                FE_SetFlow(21, 0);
            } else if (std::strcmp(name, "SELECTSTADIUM") == 0) {
                FE_settings.byte(FE_RETURNFLOW) = uint8_t(FE_screenLoop.flowList);
                FE_settings.byte(FE_RETURNFLOWPOS) = uint8_t(FE_screenLoop.flowPos + 1);
            }
            if (std::strcmp(name, "SETUP") == 0) {
                if (FE_ConfirmClearSuspendedGame()) {
                    FECONTROL_resetStadium = 1;
                    FE_GotoScreen(2);
                    break;
                }
            } else if (FE_CheckFlowTable(flowTable)) {
                break;
            }
            for (int n = 0; hit && n < FECONTROL_SLOTS; n++) {
                if (!inUse[n]) continue;
                int want = -1;
                if (hit == slotNode("JOY%dRPOS", n)) want = 0;
                if (hit == slotNode("JOY%dLPOS", n)) want = 1;
                if (hit == slotNode("JOY%dCPOS", n)) want = 2;
                if (want >= 0 && want != FERES_GetControllerSide(n)) {
                    FERES_SetControllerSide(n, want);
                    FECONTROL_DrawSlot(n);
                    FE_PlaySound(FE_SND_STEP);
                }
                if (hit == slotNode("JOY%dLMODE", n) || hit == slotNode("JOY%dRMODE", n)) {
                    FECONTROL_controllerModes[n] = FECONTROL_controllerModes[n] ? 0 : 3;
                    labelMode(n);
                    FE_PlaySound(FE_SND_STEP);
                }
            }
        }
        FE_Frame();
    }
    FE_settings.byte(FE_MANAGERSIDE) = 0;
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
