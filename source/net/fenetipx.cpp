// The IPX game screens: 20 names and hosts a game on the local network, 21 lists the games
// announced there and joins the one picked. On success the flow goes on to the game set-up.
#include "fenet.h"

#include "controller.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "femenu.h"
#include "fepointer.h"
#include "fescreen.h"
#include "timer.h"

#include <cstring>

namespace {

// One instance is shared by the button hooks, the error functions and the screen loop. FORWARD
// moves state from 0 to 1, the loop puts up the connecting overlay, and connect() runs on the next
// pass, leaving 4, 2 or 3. States 2 and 3 last until the error's OK button, or a cancelled
// attempt, brings back 0.
struct NewGameState {
    int32_t state; // 0 idle, 1 connect requested, 2 host error, 3 join error, 4 connected
    int32_t host;
    // Index into gameNames, or -1 when no game is picked; a joiner cannot go forward while it is
    // negative.
    int32_t selected;
    int32_t extraFrame;
    FELAYOUTSTRUCT *hostPanel, *joinPanel, *name, *list, *subList, *connecting, *errHost, *errJoin;
    FENET_NameList gameNames;
} N;

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

void drawList() {
    if (!N.list) return;
    FE_GridResetAllFills(N.list);
    const int header = N.list->gridHeaderRows;
    const int rows = N.list->gridRows - header;
    // Every row is blanked first, because the next loop stops at FENET_LISTNAMES and a taller grid
    // would keep old text below it.
    for (int i = 0; i < rows; i++) FE_GridSetCellText(N.list, header + i, 0, "");
    for (int i = 0; i < rows && i < FENET_LISTNAMES; i++) {
        FE_GridSetCellText(N.list, header + i, 0, N.gameNames[i]);
        if (i == N.selected) FE_GridSetRowFill(N.list, header + i, N.list->highlightColour, 256);
    }
    N.list->redrawMark = 1;
}

// The session gathers the announcements for a third of a second.
void refreshList() {
    std::memset(N.gameNames, 0, sizeof N.gameNames);
    // A timer rate of zero or less counts as 100, which gives a wait of 33 ticks. A rate of 1 or 2
    // would divide down to 0, so the wait is held to at least 1.
    const int rate = timerrate() > 0 ? timerrate() : 100;
    FENET_link.refreshGameList(N.gameNames, rate / 3 > 0 ? rate / 3 : 1);
    for (auto &name : N.gameNames) name[FENET_NAMEBYTES - 1] = 0;
    // The old index belongs to the list just replaced, so the selection is settled against the new
    // names before anything is drawn.
    N.selected = FENET_KeepSelection(N.gameNames, N.selected);
    drawList();
}

void onListClick(FELAYOUTSTRUCT *) {
    int row, column;
    if (!N.list || !FE_GridHitTest(N.list, &row, &column)) return;
    // The hit row counts the header: with one header row, grid row 3 is game 2, and a click on the
    // header itself goes negative and is rejected below.
    row -= N.list->gridHeaderRows;
    if (row < 0 || row >= FENET_LISTNAMES || !N.gameNames[row][0] || row == N.selected) return;
    FE_PlaySound(1005);
    N.selected = row;
    drawList();
}

void onPoll(FELAYOUTSTRUCT *) {
    FE_PlaySound(FE_SND_ACCEPT);
    refreshList();
}

void onErrHostOk(FELAYOUTSTRUCT *) {
    FENET_HideOverlay(N.errHost);
    N.state = 0;
    FE_PlaySound(FE_SND_ACCEPT);
}

void onErrJoinOk(FELAYOUTSTRUCT *) {
    FENET_HideOverlay(N.errJoin);
    N.state = 0;
    FE_PlaySound(FE_SND_ACCEPT);
    refreshList();
}

// Called on each pass while state is 2, so it does nothing once the overlay is up. A cancelled
// attempt goes straight back to idle without an error.
void hostError() {
    if (FENET_NodeShown(N.errHost)) return;
    if (FENET_NodeShown(N.connecting)) FENET_HideOverlay(N.connecting); // the session has closed itself
    if (FENET_link.wasCancelled()) {
        N.state = 0;
        FE_PlaySound(FE_SND_ACCEPT);
        return;
    }
    N.extraFrame = 1;
    FENET_ShowOverlay(N.errHost);
}

void joinError() {
    if (FENET_NodeShown(N.errJoin)) return;
    // The connecting overlay is still up only on the first pass after a failure, so the session is
    // closed and reopened once per failed join.
    if (FENET_NodeShown(N.connecting)) {
        FENET_link.close();
        FENET_link.browseIpx(); // browsing again, so that the list can be refreshed
        FENET_HideOverlay(N.connecting);
    }
    // After a cancel the list is not gathered again; the names and the selection already shown
    // stay.
    if (FENET_link.wasCancelled()) {
        N.state = 0;
        return;
    }
    N.extraFrame = 1;
    FENET_ShowOverlay(N.errJoin);
}

void connect() {
    CONTROLLER_SetLinkRole(N.host);
    int r;
    if (N.host) {
        FENET_link.reset();
        r = FENET_link.hostIpx(FENET_NodeText(N.name));
        N.state = r ? 4 : 2;
    } else {
        // No reset on this side: the selected index refers to the list gathered by the session
        // that is browsing.
        r = FENET_link.joinListedGame(N.selected);
        N.state = r > 0 ? 4 : 3;
    }
    if (N.state == 4) {
        FE_linkOption = 1;
        return;
    }
    // Input from during the failed attempt is read and dropped, so that it does not act on the
    // error overlay.
    FE_PollMenuInput(&FE_menuInput);
    FE_ClearMenuCodeAndClick(&FE_menuInput);
}

} // namespace

int FENET_IpxHostEntry(int) {
    FE_SetFlow(9, 2);
    return FENET_NewGameScreen(1);
}

int FENET_IpxJoinEntry(int) {
    FE_SetFlow(10, 2);
    return FENET_NewGameScreen(0);
}

int FENET_NewGameScreen(int host) {
    N = {};
    N.host = host ? 1 : 0;
    N.selected = -1;
    // The joiner's session must be browsing before refreshList() is first called below; if the
    // screen cannot open, it is closed again.
    if (!N.host) {
        FENET_link.reset();
        FENET_link.browseIpx(); // a failed browse shows as an empty list
    }
    if (!FE_OpenScreen("zvxnnew", "vxnnew.fel")) {
        FENET_link.close();
        return 0;
    }
    FE_SetUpDataGrids(); // row heights from the bound fonts
    FE_quitCheck = 0;
    auto find = [](const char *name) {
        FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
        if (n) n->userData = &N;
        return n;
    };
    N.hostPanel = find("HOST");
    N.joinPanel = find("JOIN");
    N.name = find("GAMENAME");
    N.list = find("GAMELIST");
    N.subList = find("SUBSUBLIST");
    N.connecting = find("OVCONNECTING");
    N.errHost = find("OVCONNERRHOST");
    N.errJoin = find("OVCONNERRJOIN");
    const struct {
        const char *name;
        FE_NodeHook hook;
    } hooks[] = {
        {"ERRCONNHOSTOK", onErrHostOk}, {"ERRCONNJOINOK", onErrJoinOk}, {"POLLSERVER", onPoll}};
    // A button the layout lacks is skipped and simply gets no hook.
    for (const auto &h : hooks)
        if (FELAYOUTSTRUCT *n = find(h.name)) n->onPress = h.hook;
    if (N.list) N.list->onPress = onListClick;
    FE_SetTextEditMaxLen(FENET_NAMEBYTES - 1);
    if (N.list) FE_GridSetColumnWidth(N.list, 0, N.list->w);
    if (N.host) {
        FE_ShowNode(N.hostPanel);
        FE_HideNode(N.joinPanel);
        FE_SetShapeListFrame(N.subList, 2);
        FE_BeginTextEdit(N.name);
    } else {
        FE_HideNode(N.hostPanel);
        FE_ShowNode(N.joinPanel);
        FE_SetShapeListFrame(N.subList, 3);
        refreshList();
    }
    CONTROLLER_ResetLockstep();

    for (bool done = false; !done;) {
        // Waiting for the overlay to be shown means the player sees it before the attempt starts.
        if (N.state == 1 && FENET_NodeShown(N.connecting)) connect();
        if (N.state != 4) {
            const int32_t code = FE_PollInput();
            FE_DispatchInput(code);
            if (code == FE_NAV_FORWARD && N.state == 0) {
                FE_PlaySound(FE_SND_UNLOAD);
                FE_EndTextEdit(0);
                if (N.host && !*FENET_NodeText(N.name)) {
                    FE_ModalDialog("OVNOGAME", "NOGAMEOK", nullptr, nullptr);
                    FE_BeginTextEdit(N.name);
                } else if (!N.host && N.selected < 0) {
                    FE_ModalDialog("OVINVALID", "INVALIDOK", nullptr, nullptr);
                } else {
                    N.state = 1;
                }
            } else if (code == FE_NAV_BACK) {
                FE_linkOption = 0;
                FENET_link.close();
                FE_PrevScreenInFlow();
                done = true;
            } else if (FE_CheckFlowTable(flowTable)) {
                FE_linkOption = 0;
                FENET_link.close();
                done = true;
            }
        }
        if (!done) {
            if (N.state == 1 && !FENET_NodeShown(N.connecting)) {
                FENET_ShowOverlay(N.connecting);
                N.extraFrame = 1;
            } else if (N.state == 2) {
                hostError();
            } else if (N.state == 3) {
                joinError();
            } else if (N.state == 4) {
                // The session is left open here for the set-up; only the two ways out above close
                // it.
                FE_NextScreenInFlow();
                done = true;
            }
        }
        FE_Frame();
        if (N.extraFrame) {
            N.extraFrame = 0;
            FE_Frame();
        }
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
