// The controller set-up: which device plays for which team, or manager mode (the user only
// makes the manager's calls; slot 0 manages one team, the computer plays both). In a link
// game this machine's two devices are slots 0 and 1 and the other machine's appear as slots
// 2 and 3, kept up to date by the set-up exchange; the host's manager choice reaches the
// guest as its own message.
#include "fecontrol.h"

#include "controller.h"
#include "debugprint.h"
#include "fe.h"
#include "fechat.h"
#include "fedialog.h"
#include "fenet.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "hudother.h"
#include "install.h"
#include "loadfile.h"
#include "big.h"
#include "mem.h"
#include "shape.h"
#include "link.h"
#include "linkmsg.h"
#include "strategy.h"
#include "save.h"
#include "season.h"
#include "userrec.h"
#include "emanager.h"
#include "feusermode.h"
#include "keyboard.h"

#include <cstdio>
#include <cstring>

int32_t FECONTROL_controllerModes[8] = {};
int32_t FECONTROL_resetStadium = 1;

namespace {

constexpr int homeX = 390, awayX = 150, noneX = 278;
constexpr int sideY[FECONTROL_SLOTS] = {102, 182, 268, 347};

bool inUse[FECONTROL_SLOTS];

// The two teams' backgrounds behind their devices, away first: banks loaded from the
// backgrounds archive for the screen's life.
void *backgrounds[2] = {};

void loadBackgrounds(int away, int home) {
    char archive[INSTALL_RESULTSIZE];
    std::snprintf(archive, sizeof archive, "%s", INSTALL_FrontEndPath("zbglogos.big"));
    if (!fileexists(archive)) {
        std::printf("Quorvane: %s is missing; the teams' backgrounds are not shown\n", archive);
        return;
    }
    setbig(archive);
    const int teams[2] = {away, home};
    for (int side = 0; side < 2; side++) {
        char file[16];
        std::snprintf(file, sizeof file, "%d.fsh", teams[side]);
        backgrounds[side] = loadfilequiet(file, 0);
        const void *picture = backgrounds[side] ? getshapename(backgrounds[side], "shap") : nullptr;
        if (!picture) std::printf("Quorvane: zbglogos.big has no background %s (shap)\n", file);
        FE_ShowPhotograph(side ? "BACKGROUND2" : "BACKGROUND1", picture);
    }
}

void freeBackgrounds() {
    for (void *&bank : backgrounds) {
        if (bank) releasememadr(bank);
        bank = nullptr;
    }
}

int (*const present)(int) = [](int device) {
    return FE_devicePresent ? FE_devicePresent(device) : 0;
};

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
    for (const char *p :
         {"CONTROLLER%d", "JOY%dRPOS", "JOY%dLPOS", "JOY%dCPOS", "JOY%dLMODE", "JOY%dRMODE"})
        showIf(slotNode(p, slot), false);
}

// A link game's visit.
struct Link {
    bool on = false;
    int host = 0;
    bool internet = false; // an internet game is played managed ...
    bool unlocked = false; // ... unless its host held the unlock chord as the screen opened
    int state = 0; // 0 normal, 1 waiting, 2 no controller, 3 exit prompt, 4 link error, 5 leaving
    bool exitToMenu = false, cancelPending = false;
    int32_t peerDevices[2] = {}; // the peer has more than k devices: slot 2 + k shows
    LINK_SetupExchange x{};
    // A direct TCP/IP host watches its caller through this set-up as through the game's: one
    // that stops answering is given up and the host waits for the next.
    bool watched = false;
    LINK_CallerWatch watch{};
    FE_LinkChat chat{};
    FELAYOUTSTRUCT *overlay = nullptr;
};
Link L;

bool slotPresent(int n) {
    if (L.on) return n < 2 ? present(n) != 0 : n < 4 && L.peerDevices[n - 2] != 0;
    return present(n) != 0;
}

// The icon colours: the host's devices 0 and 1, the guest's 2 and 3, on both machines.
int colourOf(int slot) {
    if (!L.on) return slot;
    const bool own = slot < 2;
    return own == (L.host != 0) ? (slot & 1) : 2 + (slot & 1);
}

void showOverlay(const char *name) {
    if (L.overlay) {
        FE_HideNode(L.overlay);
        FE_ResetInputRoot();
        FE_MarkAllDirty();
    }
    L.overlay = name ? FE_FindNode(FE_root, name) : nullptr;
    if (L.overlay) {
        FE_ShowNode(L.overlay);
        FE_SetInputRoot(L.overlay);
    }
}

// Manager mode on this screen: whether the mode's choice is this machine's (outside link
// games, and on the host of a game that is not an internet one or was unlocked), and the
// markers of who manages which team.
bool managerChooser() { return !L.on || (L.host && (!L.internet || L.unlocked)); }
bool swapShown() { return !L.on || L.host; }

void managerLayout() {
    const bool on = EMANAGER_IsOn() != 0;
    showIf(FE_FindNode(FE_root, "EMANAGER"), managerChooser() && !on);
    showIf(FE_FindNode(FE_root, "STANDARD"), managerChooser() && on);
    showIf(FE_FindNode(FE_root, "SWAP"), on && swapShown());
    const int side = FERES_GetControllerSide(0); // the manager's team: 0 home, 1 away
    const char *const other = L.on ? "NETMANAGER" : "COMPUTER";
    for (const char *marker : {"COMPUTER", "MOUSE", "NETMANAGER"})
        for (const char *team : {"L", "R"}) {
            char name[24];
            std::snprintf(name, sizeof name, "%s%s", team, marker);
            const bool home = team[0] == 'R';
            const bool mine = std::strcmp(marker, "MOUSE") == 0;
            const bool shown =
                on && (mine ? (home == (side == 0))
                            : std::strcmp(marker, other) == 0 && home != (side == 0));
            showIf(FE_FindNode(FE_root, name), shown);
        }
    FE_MarkAllDirty();
}

// The host tells the guest the mode and its manager's side.
void sendManagerChoice(bool swapped) {
    if (!L.on || !L.host) return;
    LINKMSG_ManagerChoice m{};
    m.kind = LINKMSG_MANAGERCHOICE;
    m.swap = swapped ? 1 : 0;
    m.side = FERES_GetControllerSide(0);
    m.manager = EMANAGER_IsOn();
    LINK_SendData(&m, int(sizeof m));
}

// Manager mode on: every side none and the four modes the computer's before slot 0 takes
// the manager's side. Off: the four modes back to the player's.
void setManager(bool on, int side) {
    if (on) {
        for (int n = 0; n < 8; n++) FERES_SetControllerSide(n, 2);
        for (int n = 0; n < FECONTROL_SLOTS; n++) {
            FECONTROL_controllerModes[n] = 3;
            hideSlot(n);
        }
        FERES_SetControllerSide(0, side);
        EMANAGER_TurnOn();
        if (L.on) {
            CONTROLLER_ResetLinkMap();
            CONTROLLER_UpdateLinkSlot(0);
        }
    } else {
        for (int n = 0; n < FECONTROL_SLOTS; n++) FECONTROL_controllerModes[n] = 0;
        EMANAGER_TurnOff();
        for (int n = 0; n < FECONTROL_SLOTS; n++)
            if (inUse[n]) FECONTROL_DrawSlot(n);
    }
    managerLayout();
}

void onPeerChat(void *, const char *line) { FECHAT_ShowRemote(&L.chat, line); }

void onPeerSetup(void *, const LINK_SetupExchange &x) {
    FECONTROL_ApplySetup(x.theirs.controllers);
}

// The guest: the host turned manager mode on or off, or swapped the sides of the managers.
int onManagerChoice(void *, const LINKMSG_ManagerChoice &m) {
    if (m.swap && EMANAGER_IsOn()) {
        FERES_SetControllerSide(0, 1 - m.side);
        CONTROLLER_UpdateLinkSlot(0);
        managerLayout();
    } else if (m.swap) {
        FERES_SetControllerSide(0, 1 - m.side);
        FERES_SetControllerSide(2, m.side);
        CONTROLLER_UpdateLinkSlot(0);
        FECONTROL_DrawSlot(0);
        FECONTROL_DrawSlot(2);
    }
    // This machine's manager takes the team the host's does not.
    if ((m.manager != 0) != (EMANAGER_IsOn() != 0)) setManager(m.manager != 0, 1 - m.side);
    return 1;
}

// The message at the head of the link, checked before the exchange takes it: a known kind
// of the wrong length is dropped; a set-up or manager message with a field out of range is
// refused and fails the link. -1 refused.
int checkHead() {
    uint8_t bytes[LINK_MAXDATA];
    const int n = LINK_PeekData(bytes, int(sizeof bytes));
    if (n < 2) return 0;
    const uint16_t kind = uint16_t(bytes[0] | bytes[1] << 8);
    const int size = LINKMSG_Size(kind);
    if (size > 0 && n != size) {
        LINK_DiscardData();
        return 0;
    }
    bool refused = false;
    if (kind == LINKMSG_CONTROLLERSETUP) {
        LINKMSG_ControllerSetup m;
        refused = !LINKMSG_DecodeControllerSetup(bytes, n, &m);
        for (int k = 0; k < 2 && !refused; k++) refused = m.device[k] < 0 || m.device[k] > 7;
    } else if (kind == LINKMSG_MANAGERCHOICE && !L.host) {
        LINKMSG_ManagerChoice m;
        refused = !LINKMSG_DecodeManagerChoice(bytes, n, &m);
    }
    if (!refused) return 0;
    std::printf("[FE] a set-up message from the other machine was refused; the link is failed\n");
    std::fflush(stdout);
    LINK_MarkFailed();
    return -1;
}

// A managed game is played under the PRO preset.
void managedPreset() {
    FE_settings.byte(FE_CONTROLPRESET) = 2;
    FECONTROL_ApplyControlPreset(2);
}

// SETUP (the main menu) asks about a suspended game first; the screen handles it itself.
const FE_FlowEntry flowTable[] = {
    {"SELECTSTADIUM", 4}, {"ROSTER", 30}, {"PREOPTIONS", 53}, {nullptr, 0}};

} // namespace

void FECONTROL_SendSetup(LINKMSG_ControllerSetup &m) {
    for (int k = 0; k < 2; k++) {
        const int slot = CONTROLLER_LinkSideSlot(k);
        const bool placed = slot >= 0 && slot < 2 && FERES_GetControllerSide(slot) != 2;
        m.side[k] = placed ? FERES_GetControllerSide(slot) : 2;
        m.mode[k] = placed ? FECONTROL_controllerModes[slot] : 0;
        m.device[k] = placed ? slot : 0;
        m.devices[k] = present(k) ? 1 : 0;
    }
}

void FECONTROL_ApplySetup(const LINKMSG_ControllerSetup &m) {
    for (int k = 0; k < 2; k++) {
        const int n = 2 + k;
        L.peerDevices[k] = m.devices[k];
        FERES_SetControllerSide(n, m.side[k]);
        FECONTROL_controllerModes[n] = m.mode[k];
        if (slotPresent(n)) {
            inUse[n] = true;
            // Manager mode shows no controller icons.
            if (!EMANAGER_IsOn()) FECONTROL_DrawSlot(n);
        } else {
            if (inUse[n]) hideSlot(n);
            inUse[n] = false;
        }
    }
}

void FECONTROL_DrawSlot(int slot) {
    const int side = FERES_GetControllerSide(slot);
    const bool peer = L.on && slot >= 2;
    FELAYOUTSTRUCT *icon = slotNode("CONTROLLER%d", slot);
    if (icon) {
        FE_SetShapeListFrame(icon, colourOf(slot) + (peer ? 16 : 4 * slot));
        moveTo(icon,
               side == 0   ? homeX
               : side == 1 ? awayX
                           : noneX,
               side == 2 ? 102 + 80 * slot : sideY[slot]);
        showIf(icon, true);
    }
    // The other machine's controllers show no buttons here.
    showIf(slotNode("JOY%dRPOS", slot), !peer && side != 0);
    showIf(slotNode("JOY%dLPOS", slot), !peer && side != 1);
    showIf(slotNode("JOY%dCPOS", slot), !peer && side != 2);
    showIf(slotNode("JOY%dLMODE", slot), !peer && side == 1);
    showIf(slotNode("JOY%dRMODE", slot), !peer && side == 0);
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

void FECONTROL_CopyDayResults() {
    if (FE_settings.byte(FE_GAMEMODE) != 1) return;
    HUD_otherGames[0] = HUD_OTHERGAMESEND;
    const SEASON_Record *r = SEASON_GetRecord();
    if (!r || (r->flags & (SEASON_F_PLAYOFFS | SEASON_F_BRACKET)) || r->today >= r->dayCount ||
        r->today >= SEASON_MAXDAYS)
        return;
    // The finished games of today in schedule order, up to the first empty slot. A game not
    // played yet (the user's own among them) takes no slot, so the list never holds a result
    // left from an earlier day.
    int n = 0;
    for (const SEASON_Game &g : r->schedule[r->today]) {
        if (n == HUD_OTHERGAMES || SEASON_GameEmpty(g)) break;
        if (!(g.word0 & SEASON_G_PLAYED)) continue;
        uint8_t *slot = &HUD_otherGames[4 * n++];
        slot[0] = uint8_t(SEASON_GameHome(g));
        slot[1] = uint8_t(SEASON_GameVisitors(g));
        slot[2] = uint8_t(SEASON_GameHomeRuns(g));
        slot[3] = uint8_t(SEASON_GameVisitorRuns(g));
    }
    HUD_otherGames[4 * n] = HUD_OTHERGAMESEND;
}

int FECONTROL_ControllerScreen(int) {
    FECONTROL_CopyDayResults();
    const int cameFrom = FE_GetReturnScreen();
    const int home = FERES_GetSetupTeam(0), away = FERES_GetSetupTeam(1);
    L = Link{};
    L.on = FE_linkOption != 0;
    L.host = CONTROLLER_GetLinkRole() == 1 ? 1 : 0;
    L.internet = L.on && LINK_IsInternetLink() != 0;
    // The host's unlock chord: F11 and F12 both held as the screen opens.
    constexpr int scanF11 = 0x57, scanF12 = 0x58;
    L.unlocked = L.internet && L.host && keyheld(scanF11) && keyheld(scanF12);
    // A fresh visit of an internet game starts managed.
    const bool forcedManager = L.internet && (FECONTROL_resetStadium || cameFrom == 60);
    CONTROLLER_AssignDefaultDevices();
    if (!FE_OpenScreen("zcontrol", "exhcontr.fel")) return 0;
    FE_ShowModeTitle("TREETITLE");
    if (L.on) FE_SelectFrameByName("TREETITLE", 4); // a link game's own title
    if ((FECONTROL_resetStadium || cameFrom == 60) && !L.on)
        FERES_SetSetupStadium(FERES_StadiumOfTeam(home));
    FECONTROL_resetStadium = 0;
    FE_SelectFrameByName("TEAMNAME1", away);
    FE_SelectFrameByName("TEAMNAME2", home);
    // A suspended managed game comes back managed, by the side it names. Manager mode chosen
    // here stays on over a visit to the pre-game options, the stadium or the rosters (the
    // flows that lead elsewhere clear it); otherwise the screen starts in standard play.
    const int resumedManager = SAVE_HasSuspendedGame() ? FE_settings.byte(FE_MANAGERSIDE) : 0;
    if (!EMANAGER_IsOn()) EMANAGER_Reset();
    if (resumedManager != 1 && resumedManager != 2) FE_settings.byte(FE_MANAGERSIDE) = 0;
    for (const FE_FlowEntry *row = flowTable; row->name; row++)
        if (!FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);
    if (SAVE_HasSuspendedGame() || L.on) {
        FE_HideNodeByName(FE_root, "SELECTSTADIUM");
        FE_HideNodeByName(FE_root, "ROSTER");
        FE_HideNodeByName(FE_root, "PREOPTIONS");
    }
    L.chat.openCue = FE_SND_ACCEPT;
    L.chat.cancelCue = FE_SND_ACCEPT;
    FECHAT_Bind(&L.chat, L.on);
    if (L.on) {
        FE_ShowNode(L.chat.chatButton);
        // The link controller list holds this machine's controllers on a team.
        CONTROLLER_ResetLinkMap();
        for (int n = 0; n < 2; n++) CONTROLLER_UpdateLinkSlot(n);
        for (int n = 2; n < FECONTROL_SLOTS; n++) {
            FERES_SetControllerSide(n, 2);
            FECONTROL_controllerModes[n] = 0;
        }
        LINK_SetupStart(&L.x, LINKMSG_CONTROLLERSETUP, L.host);
        L.x.ownReady = 0;
        L.x.chat = onPeerChat;
        L.x.applied = onPeerSetup;
        L.x.manager = onManagerChoice;
        L.x.context = nullptr;
        L.watched =
            L.host && (LINK_session.type == LINK_TCP || LINK_session.type == LINK_MASTERSERVER);
        LINK_WatchCaller(&L.watch);
        // The manager buttons stand clear of the chat button (the stadium pick's place is
        // free in link games); where they are not offered the chat button moves over.
        for (const char *button : {"EMANAGER", "STANDARD"})
            FE_MoveNode(FE_FindNode(FE_root, button), 140, 0);
        if (!managerChooser()) FE_MoveNode(L.chat.chatButton, 106, 0);
    } else {
        FE_HideNode(L.chat.chatButton);
    }
    const bool freshModes = cameFrom == 60 || (cameFrom >= 22 && cameFrom <= 25);
    for (int n = 0; n < FECONTROL_SLOTS; n++) {
        inUse[n] = false;
        if (freshModes && slotPresent(n)) FECONTROL_controllerModes[n] = 0;
        if (slotPresent(n) && !EMANAGER_IsOn())
            FECONTROL_DrawSlot(n);
        else
            hideSlot(n);
    }
    if (resumedManager == 1 || resumedManager == 2)
        setManager(true, resumedManager == 2 ? 1 : 0);
    else if (forcedManager)
        // The host manages the home team, the guest the away team.
        setManager(true, L.host ? 0 : 1);
    else if (EMANAGER_IsOn())
        setManager(true, FERES_GetControllerSide(0) == 1 ? 1 : 0);
    else
        managerLayout();
    loadBackgrounds(away, home);

    for (;;) {
        for (int n = 0; n < FECONTROL_SLOTS; n++) {
            if (slotPresent(n)) {
                if (!inUse[n] && !EMANAGER_IsOn()) FECONTROL_DrawSlot(n);
                inUse[n] = true;
            } else {
                if (inUse[n]) hideSlot(n);
                inUse[n] = false;
                FERES_SetControllerSide(n, 2);
                FECONTROL_controllerModes[n] = 0;
                if (L.on && n < 2) CONTROLLER_UpdateLinkSlot(n);
            }
        }
        const int32_t code = L.state == 5 ? 0 : FE_PollInput();
        if (code != FE_CODE_TEXTENTER && L.state != 5) FE_DispatchInput(code);
        if (L.state == 5) {
            // The link game ends here.
            FE_linkOption = 0;
            LINK_Close();
            EMANAGER_TurnOff();
            FE_RestoreControllers();
            FECONTROL_resetStadium = 1;
            FE_GotoScreen(L.exitToMenu ? 2 : 15);
            break;
        }
        if (L.on && code == FE_CODE_TEXTENTER) {
            FECHAT_Send(&L.chat);
        } else if (code == FE_NAV_FORWARD && L.on) {
            FE_PlaySound(FE_SND_UNLOAD);
            if (FERES_GetControllerSide(0) != 2 || FERES_GetControllerSide(1) != 2) {
                L.state = 1;
                L.cancelPending = false;
                L.x.ownReady = 1;
                showOverlay("OVWAITING");
            } else {
                L.state = 2;
                showOverlay("OVNOCONTROL");
            }
        } else if (code == FE_NAV_FORWARD) {
            FECONTROL_ApplyModes();
            if (FECONTROL_CheckUserRecord()) {
                FECONTROL_resetStadium = 1;
                FE_NextScreenInFlow();
                if (EMANAGER_IsOn())
                    managedPreset();
                else
                    FE_SaveControllers();
                break;
            }
        } else if (code == FE_NAV_BACK && L.on) {
            FE_PlaySound(FE_SND_UNLOAD);
            L.state = 3;
            L.exitToMenu = false;
            showOverlay("OVEXITPROMPT");
            // A direct host's Yes turns its caller away and hosts on (below).
            FENET_SayExitPrompt(L.overlay, L.watched && LINK_session.type == LINK_TCP);
        } else if (code == FE_NAV_BACK) {
            if (FE_screenLoop.flowList != 4 || FE_ConfirmLeaveSuspendedGame()) {
                if (FE_screenLoop.flowList != 4 && SAVE_HasSuspendedGame()) FE_PrevScreenInFlow();
                FECONTROL_resetStadium = 1;
                FE_PrevScreenInFlow();
                EMANAGER_Reset();
                break;
            }
        } else if (L.overlay) {
            // The link's questions and notices.
            if (FE_FocusPressed("WAITINGCANCEL")) {
                if (L.host && L.x.sent) {
                    L.cancelPending = true;
                } else {
                    L.state = 0;
                    L.x.ownReady = 0;
                    showOverlay(nullptr);
                }
            } else if (FE_FocusPressed("NOCONTROLOK")) {
                L.state = 0;
                showOverlay(nullptr);
                FE_PlaySound(FE_SND_ACCEPT);
            } else if (FE_FocusPressed("EXITCLOSE") && L.watched && !L.exitToMenu &&
                       LINK_session.type == LINK_TCP) {
                // A direct host's player leaves this caller's game and goes on hosting: the
                // caller is told the host stopped waiting for its set-up and waits behind
                // every other caller of the line, and the host waits for the next.
                debugprintf(nullptr, 0,
                            "link: the host's player turned the caller away; waiting for "
                            "another\n");
                FE_PlaySound(FE_SND_ACCEPT);
                EMANAGER_TurnOff();
                FE_RestoreControllers();
                FECONTROL_resetStadium = 1;
                FENET_waitNextCaller = LINK_IsBroken() ? FENET_CALLERWENT : FENET_CALLERTURNEDAWAY;
                FE_GotoScreen(18);
                break;
            } else if (FE_FocusPressed("EXITCLOSE") || FE_FocusPressed("LINKERROROK")) {
                L.state = 5;
                FE_PlaySound(FE_SND_ACCEPT);
            } else if (FE_FocusPressed("EXITCANCEL")) {
                L.state = 0;
                L.exitToMenu = false;
                showOverlay(nullptr);
                FE_PlaySound(FE_SND_CANCEL);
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
            if (std::strcmp(name, "EMANAGER") == 0 && managerChooser() && !EMANAGER_IsOn()) {
                // The manager takes the away team when a device plays for it, else home.
                int side = 0;
                for (int n = 0; n < FECONTROL_SLOTS; n++)
                    if (inUse[n] && FERES_GetControllerSide(n) == 1) side = 1;
                FE_SaveControllers(); // the player's sides, for STANDARD to bring back
                setManager(true, side);
                sendManagerChoice(false);
                FE_PlaySound(FE_SND_STEP);
            } else if (std::strcmp(name, "STANDARD") == 0 && managerChooser() && EMANAGER_IsOn()) {
                FE_RestoreControllers();
                setManager(false, 0);
                sendManagerChoice(false);
                FE_PlaySound(FE_SND_STEP);
            } else if (std::strcmp(name, "SWAP") == 0 && swapShown() && EMANAGER_IsOn()) {
                FERES_SetControllerSide(0, 1 - FERES_GetControllerSide(0));
                if (L.on) CONTROLLER_UpdateLinkSlot(0);
                managerLayout();
                sendManagerChoice(true);
                FE_PlaySound(FE_SND_STEP);
            }
            if (std::strcmp(name, "SETUP") == 0 && L.on) {
                FE_PlaySound(FE_SND_UNLOAD);
                L.state = 3;
                L.exitToMenu = true;
                showOverlay("OVEXITPROMPT");
                FENET_SayExitPrompt(L.overlay, false);
            } else if (std::strcmp(name, "SETUP") == 0) {
                if (FE_ConfirmLeaveSuspendedGame()) {
                    FECONTROL_resetStadium = 1;
                    EMANAGER_Reset();
                    FE_GotoScreen(2);
                    break;
                }
            } else if (FE_CheckFlowTable(flowTable)) {
                break;
            }
            const int slots = EMANAGER_IsOn() ? 0 : L.on ? 2 : FECONTROL_SLOTS;
            for (int n = 0; hit && !FECHAT_IsOpen(&L.chat) && n < slots; n++) {
                if (!inUse[n]) continue;
                int want = -1;
                if (hit == slotNode("JOY%dRPOS", n)) want = 0;
                if (hit == slotNode("JOY%dLPOS", n)) want = 1;
                if (hit == slotNode("JOY%dCPOS", n)) want = 2;
                if (want >= 0 && want != FERES_GetControllerSide(n)) {
                    FERES_SetControllerSide(n, want);
                    if (L.on) CONTROLLER_UpdateLinkSlot(n);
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
        if (L.on) {
            if (L.state == 4) {
                if (!L.overlay || std::strcmp(L.overlay->name, "OVLINKERROR") != 0) {
                    FECHAT_Close(&L.chat);
                    showOverlay("OVLINKERROR");
                    FENET_SayLinkEnd(L.overlay);
                }
            } else if (L.state != 5) {
                int r = checkHead();
                if (r == 0) {
                    FECONTROL_SendSetup(L.x.mine.controllers);
                    r = LINK_SetupStep(&L.x);
                }
                if (r == 1) {
                    FECONTROL_ApplyModes();
                    FECONTROL_resetStadium = 1;
                    FE_NextScreenInFlow();
                    // Both machines start a managed link game alike.
                    if (EMANAGER_IsOn()) managedPreset();
                    break;
                }
                // Asked every frame, whether or not this host's player has confirmed, so that
                // the answers during the host's own exit prompt count; a caller that does not
                // finish the set-up (LINK_CallerFailed) sends the host back to waiting,
                // keeping the callers who wait.
                const bool callerFailed = L.watched && r != -2 && LINK_CallerFailed(&L.watch, &L.x);
                if (callerFailed && L.state != 3) {
                    debugprintf(
                        nullptr, 0,
                        "link: the caller did not finish the set-up; waiting for another\n");
                    EMANAGER_TurnOff();
                    FE_RestoreControllers();
                    FECONTROL_resetStadium = 1;
                    FENET_waitNextCaller = FENET_CALLERWENT;
                    // The TCP/IP host's address screen, or the lobby, waiting again.
                    FE_GotoScreen(LINK_session.type == LINK_MASTERSERVER ? 22 : 18);
                    break;
                }
                if (r < 0 || LINK_IsBroken()) {
                    L.state = 4;
                } else if (L.state == 1 && L.cancelPending && !L.x.sent) {
                    L.state = 0;
                    L.cancelPending = false;
                    L.x.ownReady = 0;
                    showOverlay(nullptr);
                }
                FECHAT_Tick(&L.chat);
            }
        }
        FE_Frame();
    }
    // The game reads who manages which team from here (and a save keeps it).
    FE_settings.byte(FE_MANAGERSIDE) = uint8_t(!EMANAGER_IsOn()                  ? 0
                                               : FERES_GetControllerSide(0) == 1 ? 2
                                                                                 : 1);
    FE_EndScreen();
    FE_UnloadLayout();
    freeBackgrounds();
    return 0;
}
