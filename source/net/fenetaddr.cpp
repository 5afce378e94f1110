// The TCP/IP address screens: 18 hosts on a port, 19 joins a host's address and port. The
// link opens here, blocking while it connects (Esc aborts); on success the flow goes on to
// the game set-up.
#include "fenet.h"

#include "controller.h"
#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "femenu.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "link.h"

#include <cstdio>
#include <cstring>

int32_t FENET_waitNextCaller = 0;
int32_t FENET_callAgain = 0;

namespace {

FENET_AddressState A;
int32_t hostedPort = 0; // the port the host last waited on
// The address and port the joiner last called.
char calledAddress[FE_TEXTSIZE] = "";
int32_t calledPort = 0;

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

// The OK buttons of the three error overlays.
void dismiss(FELAYOUTSTRUCT *overlay) {
    A.state = 0;
    FENET_HideOverlay(overlay);
    FE_PlaySound(FE_SND_ACCEPT);
}
void onErrHostOk(FELAYOUTSTRUCT *) { dismiss(A.errHost); }
void onErrJoinOk(FELAYOUTSTRUCT *) { dismiss(A.errJoin); }
void onNoRasOk(FELAYOUTSTRUCT *) { dismiss(A.noRas); }

void showError() {
    FELAYOUTSTRUCT *overlay = A.state == 3 ? A.errJoin : A.state >= 4 ? A.noRas : A.errHost;
    if (FENET_NodeShown(overlay)) return;
    if (FENET_NodeShown(A.connecting)) {
        FENET_link.close();
        FENET_HideOverlay(A.connecting);
    }
    if (FENET_link.wasCancelled()) {
        A.state = 0;
        FE_PlaySound(FE_SND_ACCEPT);
        return;
    }
    A.extraFrame = 1;
    // A join says why when the session knows (the host it reached a moment ago went away),
    // the layout's sentence otherwise.
    if (FELAYOUTSTRUCT *text = A.state == 3 && A.errJoin ? FE_FindNode(A.errJoin->child, "DLGTEXT")
                                                         : nullptr) {
        static char standing[FE_TEXTSIZE] = "";
        if (!standing[0]) std::snprintf(standing, sizeof standing, "%s", FENET_NodeText(text));
        const char *why = LINK_OpenFailureText();
        FENET_SetNodeText(text, why ? why : standing);
    }
    FENET_ShowOverlay(overlay);
}

void ask(const char *overlay, const char *button, FELAYOUTSTRUCT *field) {
    FE_ModalDialog(overlay, button, nullptr, nullptr);
    if (field) FE_BeginTextEdit(field);
}

// The connecting box shows one of its texts: its own (DLGTEXT), or what the last wait came
// to (a caller who came and went, a caller of another version, a full line).
void connectingText(const char *shown) {
    for (const char *text : {"DLGTEXT", "CALLERWENT", "CALLERVERSION", "LINEFULL"})
        if (std::strcmp(text, shown) != 0) FENET_SwapOverlayText(A.connecting, shown, text);
}

// FORWARD: the host needs a port, the joiner an address and then a port. A port is a
// whole number 1..65535; any other text (empty included) asks for the port again.
void checkFields() {
    FE_EndTextEdit(0); // the fields without the entry cursor
    FELAYOUTSTRUCT *portField = A.host ? A.hostPort : A.joinPort;
    if (!A.host && !*FENET_NodeText(A.address))
        ask("OVNOADDRESS", "NOADDRESSOK", A.address);
    else if (!FENET_ParsePort(FENET_NodeText(portField), &A.port))
        ask("OVNOPORT", "NOPORTOK", portField);
    else {
        connectingText("DLGTEXT"); // an attempt started anew
        A.state = 1;
    }
}

// The attempt: the session blocks until it connects, fails or the player presses Esc.
// A host sent back by the set-up screen waits again on the endpoint it has, where the
// callers who called meanwhile wait.
void connect() {
    const bool next = A.host && FENET_waitNextCaller && FENET_link.hostTcpNext;
    FENET_waitNextCaller = 0;
    // A call again after a full line goes on with the same attempt: the keys pressed since
    // the last call are the player's (an Esc stops it).
    const bool again = !A.host && A.calledAgain;
    A.calledAgain = 0;
    if (!next && !again) FENET_link.reset();
    CONTROLLER_SetLinkRole(A.host ? 1 : 0);
    if (A.host) {
        hostedPort = A.port;
    } else {
        std::snprintf(calledAddress, sizeof calledAddress, "%s", FENET_NodeText(A.address));
        calledPort = A.port;
    }
    const int r = next     ? FENET_link.hostTcpNext()
                  : A.host ? FENET_link.hostTcp(A.port)
                           : FENET_link.joinTcp(FENET_NodeText(A.address), A.port);
    if (r > 0) {
        FE_linkOption = 1;
        A.state = 6;
        return;
    }
    if (!A.host && r == LINK_LINEFULL) {
        // The host's line of callers is full: the overlay says so, and the joiner calls again
        // a second later, and on until there is room or the player stops it (Esc).
        connectingText("LINEFULL");
        A.callAgain = FE_FRAMERATE;
        A.calledAgain = 1;
        return;
    }
    if (A.host)
        A.state = r == -1 ? 4 : 2;
    else
        A.state = r == -1 ? 5 : r == -2 ? 2 : 3;
    FE_PollMenuInput(&FE_menuInput);
    FE_ClearMenuCodeAndClick(&FE_menuInput);
}

} // namespace

int FENET_TcpHostEntry(int) {
    FE_SetFlow(7, 2);
    return FENET_AddressScreen(1);
}

int FENET_TcpJoinEntry(int) {
    FE_SetFlow(8, 2);
    return FENET_AddressScreen(0);
}

int FENET_AddressScreen(int host) {
    A = {};
    A.host = host ? 1 : 0;
    if (!FE_OpenScreen("zvxnadd", "vxnadd.fel")) return 0;
    FE_quitCheck = 0;
    auto find = [](const char *name) {
        FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
        if (n) n->userData = &A;
        return n;
    };
    A.hostPanel = find("HOST");
    A.joinPanel = find("JOIN");
    A.address = find("IPADDRESS");
    A.hostPort = find("HOSTPORT");
    A.joinPort = find("JOINPORT");
    A.subList = find("SUBSUBLIST");
    A.connecting = find("OVCONNECTING");
    A.errHost = find("OVCONNERRHOST");
    A.errJoin = find("OVCONNERRJOIN");
    A.errHostOk = find("ERRCONNHOSTOK");
    A.errJoinOk = find("ERRCONNJOINOK");
    A.noRas = find("OVNORAS");
    A.noRasOk = find("NORASOK");
    char port[8];
    std::snprintf(port, sizeof port, "%d", FENET_DEFAULTPORT);
    FENET_SetNodeText(A.hostPort, port);
    FENET_SetNodeText(A.joinPort, port);
    A.port = FENET_DEFAULTPORT;
    if (A.errHostOk) A.errHostOk->onPress = onErrHostOk;
    if (A.errJoinOk) A.errJoinOk->onPress = onErrJoinOk;
    if (A.noRasOk) A.noRasOk->onPress = onNoRasOk;
    const bool callAgain = !A.host && FENET_callAgain && calledPort > 0;
    FENET_callAgain = 0;
    if (A.host && FENET_waitNextCaller && hostedPort > 0) {
        // Back to waiting at once, on the port of the last wait, saying that the caller who
        // took the host to the set-up came and went (the box's own words when the host's
        // player turned it away).
        connectingText(FENET_waitNextCaller == FENET_CALLEROTHERVERSION ? "CALLERVERSION"
                       : FENET_waitNextCaller == FENET_CALLERTURNEDAWAY ? "DLGTEXT"
                                                                        : "CALLERWENT");
        A.port = hostedPort;
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(hostedPort));
        FENET_SetNodeText(A.hostPort, text);
        A.state = 1;
    } else if (callAgain) {
        // The joiner's place in the host's line went before the host spoke: it calls the
        // same host again at once, keeping the keys pressed since (an Esc stops it).
        FENET_SetNodeText(A.address, calledAddress);
        char text[16];
        std::snprintf(text, sizeof text, "%d", int(calledPort));
        FENET_SetNodeText(A.joinPort, text);
        A.port = calledPort;
        A.calledAgain = 1;
        connectingText("DLGTEXT");
        A.state = 1;
    } else {
        FENET_waitNextCaller = 0;
    }
    if (A.host) {
        FE_ShowNode(A.hostPanel);
        FE_HideNode(A.joinPanel);
        FE_SetShapeListFrame(A.subList, 2);
    } else {
        FE_HideNode(A.hostPanel);
        FE_ShowNode(A.joinPanel);
        FE_SetShapeListFrame(A.subList, 3);
        if (!callAgain) FE_BeginTextEdit(A.address);
    }
    FE_SetTextEditMaxLen(FENET_PORTCHARS);
    CONTROLLER_ResetLockstep();

    for (bool done = false; !done;) {
        FE_SetTextEditMaxLen(
            FENET_AddressEditLimit(A.host, FE_GetEditNode() && FE_GetEditNode() == A.address));
        if (A.callAgain > 0 && LINK_EscPressed()) {
            // Esc while it waits to call again stops calling, as Esc during an attempt does.
            A.callAgain = 0;
            A.calledAgain = 0;
            A.state = 0;
            connectingText("DLGTEXT");
            FENET_HideOverlay(A.connecting);
            FE_PlaySound(FE_SND_ACCEPT);
        }
        if (A.callAgain > 0) A.callAgain--;
        if (A.state == 1 && A.extraFrame == 0 && FENET_NodeShown(A.connecting) && !A.callAgain)
            connect();
        if (A.state != 6) {
            const int32_t code = FE_PollInput();
            FE_DispatchInput(code);
            if (code == FE_NAV_FORWARD && A.state == 0) {
                FE_PlaySound(FE_SND_UNLOAD);
                checkFields();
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
            if (A.state == 1 && !FENET_NodeShown(A.connecting)) {
                FENET_ShowOverlay(A.connecting);
                A.extraFrame = 1;
            } else if (A.state >= 2 && A.state <= 5) {
                showError();
            } else if (A.state == 6) {
                FE_NextScreenInFlow();
                done = true;
            }
        }
        FE_Frame();
        if (A.extraFrame) {
            A.extraFrame = 0;
            FE_Frame();
        }
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
