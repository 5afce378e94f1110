// The online lobby (screen 22): games found through the master server for one skill level,
// joined from a list; or a game of a chosen skill level hosted under a name until someone
// joins it. On success the flow goes on to the game set-up.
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
#include "link.h"
#include "systask.h"
#include "timer.h"

#include <cstdio>
#include <cstring>

namespace {

struct LobbyState {
    int32_t state; // 0 idle, 1 connect, 2 host failed, 3 join failed, 4 connected, 5 contacting,
                   // 6 no master server, 7 host: no service, 8 join: no service, 9 no TCP/IP,
                   // 10 leaving, 11 host: the lobby answers but would not list the game
                   // again, 12 host: the lobby lists another game of that name, 13 host:
                   // the address lists its share of games, 14 host: the lobby went away and
                   // did not come back
    int32_t host;
    FENET_LobbyList list;
    int32_t extraFrame;
    int32_t gameType;
    int32_t pollCountdown;
    FENET_NameList gameNames;
    uint8_t filter[FENET_FILTERBYTES];
    FELAYOUTSTRUCT *hostPanel, *joinPanel, *name, *grid, *bar, *subList, *hostButton, *joinButton;
    FELAYOUTSTRUCT *serverConnect, *connecting, *errHost, *errJoin, *noRas, *noTcp, *closedHost;
    FELAYOUTSTRUCT *nameTaken, *addressListings, *moreGames;
    char moreText[96]; // the text of moreGames as the layout gives it, '#' for each number
    // The lobby's games a page at a time: the first listed game the list shows, and the
    // games the last refresh found beyond the list's rows.
    int32_t listFirst;
    int32_t shown; // the games the list shows
    int32_t beyond;
    int32_t resume; // a host sent back by the set-up: its game is listed again at once
} L;

// The name of the game hosted last, for a host sent back to waiting.
char hostedName[FENET_NAMEBYTES];

// The skill levels of a hosted game and of the search: 3 rookie, 4 pro, 5 all-star.
FE_RadioGroup hostLevels = {3, 3, {3, 4, 5}, {"HOSTROOKIE", "HOSTPRO", "HOSTALLSTAR"}, {}};
FE_RadioGroup joinLevels = {3, 3, {3, 4, 5}, {"JOINROOKIE", "JOINPRO", "JOINALLSTAR"}, {}};

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

int rows() { return L.grid ? L.grid->gridRows - L.grid->gridHeaderRows : 0; }

int subFrame() { return L.pollCountdown ? 0 : L.host ? 2 : 3; }

void drawList() {
    if (!L.grid) return;
    FE_GridResetAllFills(L.grid);
    const int header = L.grid->gridHeaderRows;
    for (int i = 0; i < rows(); i++) FE_GridSetCellText(L.grid, header + i, 0, "");
    for (int i = 0; i < rows() && L.list.listTop + i < FENET_LISTNAMES; i++) {
        FE_GridSetCellText(L.grid, header + i, 0, L.gameNames[L.list.listTop + i]);
        if (L.list.listTop + i == L.list.selected)
            FE_GridSetRowFill(L.grid, header + i, L.grid->highlightColour, 256);
    }
    int32_t count, position;
    FENET_LobbyBar(L.list, &count, &position);
    if (L.bar) {
        if (count == 0) FE_SetScrollBar(L.bar->name, 3, 1);
        FE_SetScrollBar(L.bar->name, count, position);
    }
    L.grid->redrawMark = 1;
}

// The session gathers the master server's answers for five seconds.
void refreshList() {
    FENET_LobbyBeforeRefresh(L.gameNames, &L.list);
    std::memset(L.gameNames, 0, sizeof L.gameNames);
    const int rate = timerrate() > 0 ? timerrate() : 100;
    if (FENET_link.listFrom) FENET_link.listFrom(L.listFirst);
    FENET_link.refreshGameList(L.gameNames, 5 * rate);
    for (auto &name : L.gameNames) name[FENET_NAMEBYTES - 1] = 0;
    FENET_LobbyAfterRefresh(L.gameNames, rows(), &L.list);
    L.beyond = FENET_link.listedBeyond ? FENET_link.listedBeyond() : 0;
    L.shown = 0;
    for (const auto &name : L.gameNames) L.shown += name[0] ? 1 : 0;
    // A page the lobby no longer lists games for: the list starts again from the first.
    if (L.listFirst > 0 && L.shown == 0 && L.beyond == 0) {
        L.listFirst = 0;
        refreshList();
        return;
    }
    drawList();
    // More games than the list holds: it says which of them it shows, of how many, and
    // Look again shows the next ones.
    if (L.moreGames && (L.beyond > 0 || L.listFirst > 0)) {
        const int shown = L.shown;
        const int numbers[3] = {L.listFirst + (shown > 0 ? 1 : 0), L.listFirst + shown,
                                L.listFirst + shown + L.beyond};
        char text[sizeof L.moreText + 48] = {};
        size_t n = 0;
        int next = 0;
        for (const char *c = L.moreText; *c && n + 12 < sizeof text; c++) {
            if (*c == '#')
                n += size_t(std::snprintf(text + n, sizeof text - n, "%d",
                                          numbers[next < 2 ? next++ : 2]));
            else
                text[n++] = *c;
        }
        FENET_SetNodeText(L.moreGames, text);
        FE_ShowNode(L.moreGames);
    } else if (L.moreGames) {
        FE_HideNode(L.moreGames);
    }
}

// The host panel, with the name of the game to host in its entry field.
void showHostPanel() {
    FE_HideNode(L.joinPanel);
    FE_ShowNode(L.hostPanel);
    FE_SetShapeListFrame(L.subList, subFrame());
    FE_EndTextEdit(0);
    FE_BeginTextEdit(L.name);
    FE_HideNode(L.hostButton);
    FE_ShowNode(L.joinButton);
    FE_MarkAllDirty();
}

void setUpMode() {
    FENET_link.close();
    if (L.host) {
        showHostPanel();
        return;
    }
    FENET_BuildLobbyFilter(L.gameType, L.filter);
    L.list.selected = -1;
    L.list.listTop = 0;
    L.listFirst = 0;
    FENET_link.reset();
    const int r = FENET_link.browseMasterServer(L.filter);
    if (L.state == 5) {
        L.state = 0;
        FE_HideNode(L.serverConnect);
    }
    if (r == -1)
        L.state = 8;
    else if (r == -2)
        L.state = 9;
    else if (r == 0)
        L.state = 6;
    FE_ResetInputRoot();
    FE_HideNode(L.hostPanel);
    FE_ShowNode(L.joinPanel);
    FE_SetShapeListFrame(L.subList, subFrame());
    refreshList();
    FE_HideNode(L.joinButton);
    // Hosting is offered once the list is up.
    FE_ShowNode(L.hostButton);
    FE_SetButtonState(L.hostButton, FE_FACE_NORMAL);
    FE_MarkAllDirty();
}

void onList(FELAYOUTSTRUCT *) {
    int row, column;
    if (!L.grid || !FE_GridHitTest(L.grid, &row, &column)) return;
    const int at = L.list.listTop + row - L.grid->gridHeaderRows;
    if (at < 0 || at >= L.list.gameCount || at == (L.bar ? L.bar->value : -1)) return;
    FE_PlaySound(1005);
    L.list.selected = at;
    drawList();
}

void onBar(FELAYOUTSTRUCT *bar) {
    const int p = bar->value;
    if (p < L.list.listTop) L.list.listTop = p;
    if (p >= L.list.listTop + rows()) L.list.listTop = p + 1 - rows();
    if (L.list.gameCount >= 2 && p != L.list.selected) {
        L.list.selected = p;
        FE_PlaySound(1005);
        drawList();
    }
}

// Look again: the list is refreshed; when the lobby lists more games than the list holds,
// with the next of them (after the last, from the first again).
void onPoll(FELAYOUTSTRUCT *) {
    if (!FENET_LobbySchedulePoll(&L.pollCountdown)) return;
    FE_PlaySound(FE_SND_ACCEPT);
    const int32_t first = L.beyond > 0 ? L.listFirst + L.shown : 0;
    if (first != L.listFirst) {
        L.listFirst = first;
        L.list.selected = -1;
        L.list.listTop = 0;
    }
}

void onHostButton(FELAYOUTSTRUCT *) {
    L.host = 1;
    FE_PlaySound(FE_SND_ACCEPT);
    setUpMode();
}

void onJoinButton(FELAYOUTSTRUCT *) {
    L.host = 0;
    FE_PlaySound(FE_SND_ACCEPT);
    setUpMode();
}

void onErrHostOk(FELAYOUTSTRUCT *) {
    FENET_HideOverlay(L.errHost);
    L.state = L.state == 6 ? 10 : 0;
    FE_PlaySound(FE_SND_ACCEPT);
}

// The lobby would not list the hosted game again, or refused it: back to the host panel, to
// host it again (under another name when the name was another's).
void onClosedHostOk(FELAYOUTSTRUCT *) {
    FENET_HideOverlay(L.closedHost);
    L.state = 0;
    FE_PlaySound(FE_SND_ACCEPT);
}
void onNameTakenOk(FELAYOUTSTRUCT *) {
    FENET_HideOverlay(L.nameTaken);
    L.state = 0;
    FE_PlaySound(FE_SND_ACCEPT);
    FE_BeginTextEdit(L.name);
}
void onAddressListingsOk(FELAYOUTSTRUCT *) {
    FENET_HideOverlay(L.addressListings);
    L.state = 0;
    FE_PlaySound(FE_SND_ACCEPT);
}

void onErrJoinOk(FELAYOUTSTRUCT *) {
    L.state = 0;
    FENET_HideOverlay(L.errJoin);
    FE_PlaySound(FE_SND_ACCEPT);
    setUpMode();
}

void fatalOk(FELAYOUTSTRUCT *overlay) {
    FENET_HideOverlay(overlay);
    FE_PlaySound(FE_SND_ACCEPT);
    if (!L.host) {
        L.state = 10;
        return;
    }
    L.state = 0;
    setUpMode();
}
void onNoRasOk(FELAYOUTSTRUCT *) { fatalOk(L.noRas); }
void onNoTcpOk(FELAYOUTSTRUCT *) { fatalOk(L.noTcp); }

void showAttemptError(FELAYOUTSTRUCT *overlay, bool join) {
    if (FENET_NodeShown(overlay)) return;
    if (FENET_NodeShown(L.connecting)) {
        if (join) FENET_link.close();
        FENET_HideOverlay(L.connecting);
    }
    if (FENET_link.wasCancelled()) {
        L.state = 0;
        if (join) setUpMode();
        FE_PlaySound(FE_SND_ACCEPT);
        return;
    }
    L.extraFrame = 1;
    FENET_ShowOverlay(overlay);
}

// What the session tells a waiting host of its lobby: the connecting overlay says that the
// lobby cannot be reached and is tried again, or (lost false) that the game waits for a
// player again. The session holds the screen's loop while it waits, so the frame is drawn
// here.
void showLobbyLost(bool lost) {
    if (lost)
        FENET_SwapOverlayText(L.connecting, "LOBBYLOST", "DLGTEXT");
    else
        FENET_SwapOverlayText(L.connecting, "DLGTEXT", "LOBBYLOST");
}
void onLobbyNews(int what) {
    showLobbyLost(what == LINK_LOBBYLOST);
    FE_Frame();
}

// The attempt: the session blocks until it connects, fails or the player presses Esc. A
// host sent back by the set-up (the player who chose its game did not finish it) has its
// game listed again and waits for the next player.
void connect() {
    CONTROLLER_SetLinkRole(L.host);
    if (L.host) {
        const bool next = L.resume && FENET_link.hostTcpNext;
        L.resume = 0;
        if (FENET_link.setLobbyNews) FENET_link.setLobbyNews(onLobbyNews);
        int r;
        if (next) {
            r = FENET_link.hostTcpNext();
        } else {
            FENET_BuildLobbyFilter(L.gameType, L.filter);
            FENET_link.reset();
            std::snprintf(hostedName, sizeof hostedName, "%s", FENET_NodeText(L.name));
            r = FENET_link.hostMasterServer(FENET_NodeText(L.name), L.gameType, L.filter);
        }
        if (FENET_link.setLobbyNews) FENET_link.setLobbyNews(nullptr);
        showLobbyLost(false);
        L.state = r > 0                       ? 4
                  : r == -1                   ? 7
                  : r == -2                   ? 9
                  : r == LINK_LOBBYGONE       ? 14
                  : r == LINK_LISTINGCLOSED   ? (L.closedHost ? 11 : 2)
                  : r == LINK_NAMETAKEN       ? (L.nameTaken ? 12 : 2)
                  : r == LINK_ADDRESSLISTINGS ? (L.addressListings ? 13 : 2)
                                              : 2;
    } else {
        L.state = FENET_link.joinListedGame(L.list.selected) > 0 ? 4 : 3;
    }
    if (L.state == 4) {
        FE_linkOption = 1;
        return;
    }
    FE_PollMenuInput(&FE_menuInput);
    FE_ClearMenuCodeAndClick(&FE_menuInput);
}

} // namespace

int FENET_OnlineLobbyScreen(int) {
    FE_SetFlow(11, 2);
    L = {};
    L.state = 5;
    L.list.selected = -1;
    L.gameType = -1;
    L.pollCountdown = 2;
    if (!FE_OpenScreen("zvxnsprt", "vxnsport.fel")) return 0;
    FE_SetUpDataGrids(); // row heights from the bound fonts
    FE_quitCheck = 0;
    auto find = [](const char *name) {
        FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
        if (n) n->userData = &L;
        return n;
    };
    L.hostPanel = find("HOST");
    L.joinPanel = find("JOIN");
    L.name = find("GAMENAME");
    L.grid = find("GAMELIST");
    L.bar = find("GAMELISTSB");
    L.subList = find("SUBSUBLIST");
    L.hostButton = find("HOSTBUTTON");
    L.joinButton = find("JOINBUTTON");
    L.serverConnect = find("OVSERVERCONNECT");
    L.connecting = find("OVCONNECTING");
    L.errHost = find("OVCONNERRHOST");
    L.errJoin = find("OVCONNERRJOIN");
    L.noRas = find("OVNORAS");
    L.noTcp = find("OVNOTCP");
    L.closedHost = find("OVLISTINGCLOSED");
    L.nameTaken = find("OVNAMETAKEN");
    L.addressListings = find("OVMANYGAMES");
    L.moreGames = find("MOREGAMES");
    if (L.moreGames) {
        std::snprintf(L.moreText, sizeof L.moreText, "%s", FENET_NodeText(L.moreGames));
        FE_HideNode(L.moreGames);
    }
    const struct {
        const char *name;
        FE_NodeHook hook;
    } hooks[] = {{"POLLBUTTON", onPoll},         {"HOSTBUTTON", onHostButton},
                 {"JOINBUTTON", onJoinButton},   {"ERRCONNHOSTOK", onErrHostOk},
                 {"ERRCONNJOINOK", onErrJoinOk}, {"NORASOK", onNoRasOk},
                 {"NOTCPOK", onNoTcpOk},         {"LISTINGCLOSEDOK", onClosedHostOk},
                 {"NAMETAKENOK", onNameTakenOk}, {"MANYGAMESOK", onAddressListingsOk}};
    for (const auto &h : hooks)
        if (FELAYOUTSTRUCT *n = find(h.name)) n->onPress = h.hook;
    if (L.grid) L.grid->onPress = onList;
    if (L.bar) L.bar->onChange = onBar;
    // A host the set-up sent back keeps its session: its game is listed again.
    L.resume = FENET_waitNextCaller && FENET_link.hostTcpNext ? 1 : 0;
    FENET_waitNextCaller = 0;
    if (!L.resume) FENET_link.reset();
    if (L.grid) FE_GridSetColumnWidth(L.grid, 0, L.grid->w);
    FE_SetTextEditMaxLen(FENET_NAMEBYTES - 1);
    hostLevels.value = joinLevels.value = 3;
    FE_BindRadioGroup(&hostLevels);
    FE_BindRadioGroup(&joinLevels);
    CONTROLLER_ResetLockstep();
    if (L.resume) {
        L.host = 1;
        L.state = 1;
        FENET_HideOverlay(L.serverConnect);
        FENET_SetNodeText(L.name, hostedName);
        showHostPanel();
        FE_EndTextEdit(0);
    } else {
        FE_SetButtonState(L.hostButton, FE_FACE_DISABLED);
        FE_ShowNode(L.serverConnect);
        FE_Frame();
        FE_Frame();
        // A moment for the overlay to be read while the session starts (no timer: no wait).
        for (int i = 0; i < 20 && timerrate() > 0; i++) {
            waitticks(5);
            systemtasks(0);
        }
    }

    for (bool done = false; !done;) {
        if (!L.host) {
            if (joinLevels.value != L.gameType) {
                L.gameType = joinLevels.value;
                setUpMode();
            }
        } else {
            L.gameType = hostLevels.value;
        }
        if (L.state == 1 && FENET_NodeShown(L.connecting)) connect();
        if (L.state != 4 && L.state != 5) {
            const int32_t code = FE_PollInput();
            FE_DispatchInput(code);
            if (code == FE_NAV_FORWARD && L.state == 0) {
                FE_PlaySound(FE_SND_UNLOAD);
                FE_EndTextEdit(0);
                if (L.host && !*FENET_NodeText(L.name)) {
                    FE_ModalDialog("OVNOGAME", "NOGAMEOK", nullptr, nullptr);
                    FE_BeginTextEdit(L.name);
                } else if (!L.host && L.list.selected < 0) {
                    FE_ModalDialog("OVINVALID", "INVALIDOK", nullptr, nullptr);
                } else {
                    L.state = 1;
                }
            } else if (code == FE_NAV_BACK) {
                FE_linkOption = 0;
                FENET_link.close();
                FE_PrevScreenInFlow();
                done = true;
            }
        }
        if (!done) {
            switch (L.state) {
                case 1:
                    if (!FENET_NodeShown(L.connecting)) {
                        FENET_ShowOverlay(L.connecting);
                        L.extraFrame = 1;
                    }
                    break;
                case 2: showAttemptError(L.errHost, false); break;
                case 7: showAttemptError(L.noRas, false); break;
                case 11: showAttemptError(L.closedHost, false); break;
                case 14: showAttemptError(L.errHost, false); break;
                case 3: showAttemptError(L.errJoin, true); break;
                case 12: showAttemptError(L.nameTaken, false); break;
                case 13: showAttemptError(L.addressListings, false); break;
                case 8: showAttemptError(L.noRas, true); break;
                case 4:
                    FE_NextScreenInFlow();
                    done = true;
                    break;
                case 6:
                    if (!FENET_NodeShown(L.errHost)) FENET_ShowOverlay(L.errHost);
                    break;
                case 9:
                    if (!FENET_NodeShown(L.noTcp)) {
                        FENET_link.close();
                        FENET_HideOverlay(L.connecting);
                        L.extraFrame = 1;
                        FENET_ShowOverlay(L.noTcp);
                    }
                    break;
                case 10:
                    FE_linkOption = 0;
                    FENET_link.close();
                    FE_PrevScreenInFlow();
                    done = true;
                    break;
                default: break;
            }
        }
        if (!done && L.state == 0 && FE_CheckFlowTable(flowTable)) {
            FE_linkOption = 0;
            FENET_link.close();
            done = true;
        }
        if (!done && FENET_LobbyPollTick(&L.pollCountdown)) refreshList();
        if (L.extraFrame) {
            L.extraFrame = 0;
            FE_Frame();
        }
        FE_SetShapeListFrame(L.subList, subFrame());
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
