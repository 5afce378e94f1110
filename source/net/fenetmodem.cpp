// The modem and cable screens: 16 dials (the guest), 17 waits for the call (the host). The
// player picks the port, the speed, the modem ("Null modem" is a cable), the dialling mode
// and the call-waiting prefix, and the number to dial; the choices can be kept in
// "modem.bin" in the user folder.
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
#include "install.h"
#include "link.h"
#include "loadfile.h"

#include <cstdio>
#include <cstring>

// Runs one screen for both ends of a modem or cable link as a small state machine stepped by its
// frame loop. Pressing forward records a request and shows a busy overlay; the next pass of the
// loop opens the link through FENET_link, which leads to the next screen or to an error overlay
// that returns to idle. The press handlers hang on layout nodes and share the state in M, which is
// rebuilt at each entry. The list position, the chosen modem and the spinner values live outside
// M, so they last from one visit to the next.
int32_t FEMODEM_listTop = 0, FEMODEM_selectedModem = 0;
// The helpers below pick these by index, so the order of the rows is fixed. A value is an index
// into the row's texts: speed 2 is "57600".
FE_SpinnerDef FEMODEM_spinners[4] = {
    {"COMDOWN",
     "COMUP",
     "COMTEXT",
     0,
     0,
     1,
     nullptr,
     {"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8"}},
    {"BAUDDOWN", "BAUDUP", "BAUDTEXT", 0, 0, 2, nullptr, {"9600", "19200", "57600"}},
    {"CALLDOWN", "CALLUP", "CALLTEXT", 0, 0, 2, nullptr, {"NONE", "*70", "#70"}},
    {"PHONEDOWN", "PHONEUP", "PHONETEXT", 0, 0, 1, nullptr, {"TONE", "PULSE"}},
};

namespace {

struct ModemState {
    int32_t state; // 0 idle, 1 dial requested, 2 wait requested, 3 error to show, 4 connected
    int32_t host;
    int32_t extraFrame;
    FELAYOUTSTRUCT *busyOverlay;
    FELAYOUTSTRUCT *init, *number, *list, *bar, *dialing, *waiting, *error, *phoneGroup, *ok,
        *subList, *load, *save;
} M;

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

FE_SpinnerDef &port() { return FEMODEM_spinners[0]; }
FE_SpinnerDef &speed() { return FEMODEM_spinners[1]; }
FE_SpinnerDef &call() { return FEMODEM_spinners[2]; }
FE_SpinnerDef &dialling() { return FEMODEM_spinners[3]; }

// Rows left under the header, or 0 without a list; FEMODEM_FollowTop then skips its lower-edge
// rule.
int bodyRows() { return M.list ? M.list->gridRows - M.list->gridHeaderRows : 0; }

void drawList(int top, int chosen) {
    if (!M.list) return;
    FE_GridResetAllFills(M.list);
    const int header = M.list->gridHeaderRows;
    // Every body row is blanked first, because near the end of the table fewer names than rows are
    // written: with 22 modems and top 20, two rows are filled and the others would keep old names.
    for (int i = 0; i < bodyRows(); i++) FE_GridSetCellText(M.list, header + i, 0, "");
    for (int i = 0; i < LINK_MODEMS - top && i < bodyRows(); i++) {
        FE_GridSetCellText(M.list, header + i, 0, LINK_GetModemEntry(top + i).name);
        if (top + i == chosen) FE_GridSetRowFill(M.list, header + i, M.list->highlightColour, 256);
    }
    M.list->redrawMark = 1;
}

int barPosition() { return M.bar ? M.bar->value : 0; }

void setBar(int position) {
    if (M.bar) FE_SetScrollBar(M.bar->name, LINK_MODEMS, position);
}

// State 0 lets forward ask for another attempt; in state 3 the main loop ignores it.
void onOk(FELAYOUTSTRUCT *) {
    FE_PlaySound(FE_SND_ACCEPT);
    FENET_HideOverlay(M.error);
    M.state = 0;
}

void onPickRow(FELAYOUTSTRUCT *) {
    int row, column;
    if (!FE_GridHitTest(M.list, &row, &column)) return;
    // The hit row counts the header rows, so they are taken off: top 5, one header row and row 3
    // give modem 7. Blank rows past the last modem fall out in the range test below.
    const int modem = FEMODEM_listTop + row - M.list->gridHeaderRows;
    if (modem < 0 || modem >= LINK_MODEMS || modem == barPosition()) return;
    FE_PlaySound(1005);
    setBar(modem);
    drawList(FEMODEM_listTop, modem);
    FENET_SetNodeText(M.init, LINK_GetModemEntry(modem).init);
    FEMODEM_selectedModem = modem;
}

void onBar(FELAYOUTSTRUCT *bar) {
    const int p = bar->value;
    // The window moves before the selection is compared, so the list is redrawn at its new top
    // even when the chosen modem is the same.
    FEMODEM_listTop = FEMODEM_FollowTop(FEMODEM_listTop, p, bodyRows());
    if (p == FEMODEM_selectedModem) {
        drawList(FEMODEM_listTop, FEMODEM_selectedModem);
        return;
    }
    FE_PlaySound(1005);
    drawList(FEMODEM_listTop, p);
    FENET_SetNodeText(M.init, LINK_GetModemEntry(p).init);
    FEMODEM_selectedModem = p;
}

void userFile(char *path, size_t size) {
    std::snprintf(path, size, "%s", INSTALL_UserPath(FEMODEM_FILENAME));
}

void onSave(FELAYOUTSTRUCT *) {
    FE_PlaySound(FE_SND_ACCEPT);
    // Zeroed first, so the bytes after each text's terminator are written as zeros. The struct
    // goes to disk as it lies in memory, which is why its offsets are asserted in the header.
    FEMODEM_File f{};
    f.listTop = FEMODEM_listTop;
    f.selectedModem = FEMODEM_selectedModem;
    f.port = port().value;
    f.baud = speed().value;
    f.call = call().value;
    f.phone = dialling().value;
    std::snprintf(f.number, sizeof f.number, "%s", FENET_NodeText(M.number));
    std::snprintf(f.init, sizeof f.init, "%s", FENET_NodeText(M.init));
    char path[INSTALL_RESULTSIZE];
    userFile(path, sizeof path);
    if (savefileadrquiet(path, &f, FEMODEM_FILESIZE) != FEMODEM_FILESIZE)
        FE_ModalDialog("OVSAVEFAIL", "SAVEFAILOK", nullptr, nullptr);
}

// A file this screen did not write is checked whole before anything is taken from it.
void onLoad(FELAYOUTSTRUCT *) {
    FE_PlaySound(FE_SND_ACCEPT);
    char path[INSTALL_RESULTSIZE];
    userFile(path, sizeof path);
    if (!fileexists(path)) {
        FE_ModalDialog("OVNOFILE", "NOFILEOK", nullptr, nullptr);
        return;
    }
    uint8_t bytes[FEMODEM_FILESIZE];
    FEMODEM_File f;
    // The size is tested before the read, so the file fits the buffer exactly. Decoding goes to a
    // local record, and a refusal at any of the three steps leaves the current choices as they
    // were.
    if (getfilesize(path) != FEMODEM_FILESIZE || !loadfileadrquiet(path, bytes, FEMODEM_FILESIZE) ||
        !FEMODEM_DecodeFile(bytes, FEMODEM_FILESIZE, port().maximum, &f)) {
        FE_ModalDialog("OVLOADFAIL", "LOADFAILOK", nullptr, nullptr);
        return;
    }
    FEMODEM_listTop = f.listTop;
    FEMODEM_selectedModem = f.selectedModem;
    port().value = f.port;
    speed().value = f.baud;
    call().value = f.call;
    dialling().value = f.phone;
    FENET_SetNodeText(M.number, f.number);
    drawList(FEMODEM_listTop, FEMODEM_selectedModem);
    // The file's own init text is shown, not the table entry of the selected modem, as the two can
    // differ.
    FENET_SetNodeText(M.init, f.init);
    // The spinner values were changed directly, so the spinners are bound again and their texts
    // marked for redrawing.
    FE_BindSpinners(FEMODEM_spinners, 4);
    setBar(FEMODEM_selectedModem);
    for (FE_SpinnerDef &s : FEMODEM_spinners)
        if (s.textNode) s.textNode->redrawMark = 1;
    FE_MarkAllDirty();
}

// Runs while the busy overlay is up and leaves state 4 on success or 3 on failure. The scroll-bar
// position decides the kind of link: entry 0 takes the cable path, which needs no init text,
// prefix or number.
void connect() {
    FENET_link.reset();
    CONTROLLER_SetLinkRole(M.host);
    const int baud = FEMODEM_BaudIndex(speed().value);
    const int r = barPosition() == 0
                      ? FENET_link.openCable(M.host, port().value, baud)
                      : FENET_link.openModem(M.host, port().value, baud, FENET_NodeText(M.init),
                                             FEMODEM_CallPrefix(call().value), FENET_NodeText(M.number),
                                             dialling().value == 0 ? 1 : 0);
    if (r) {
        FE_linkOption = 1;
        M.state = 4;
        return;
    }
    M.state = 3;
    // Input that arrived during the attempt is read and dropped here, so that it does not act on
    // what is shown next.
    FE_PollMenuInput(&FE_menuInput);
    FE_ClearMenuCodeAndClick(&FE_menuInput);
}

void showError() {
    // State 3 lasts until OK is pressed, so this is called on each pass; once the overlay is up
    // there is nothing left to do.
    if (FENET_NodeShown(M.error)) return;
    if (FENET_NodeShown(M.busyOverlay)) {
        FENET_link.close();
        FENET_HideOverlay(M.busyOverlay);
    }
    // An attempt the player cancelled goes straight back to idle without an error message.
    if (FENET_link.wasCancelled()) {
        M.state = 0;
        FE_PlaySound(FE_SND_ACCEPT);
        return;
    }
    M.extraFrame = 1;
    // The line's own answer, when it gave one (a busy number), in place of "could not be
    // reached"; the layout's sentence otherwise.
    if (FELAYOUTSTRUCT *text = M.error ? FE_FindNode(M.error->child, "DLGTEXT") : nullptr) {
        static char standing[FE_TEXTSIZE] = "";
        // The layout's sentence is copied once, before the node is first overwritten. Without the
        // copy, a failure that has no text of its own would repeat the reason of an earlier one.
        if (!standing[0]) std::snprintf(standing, sizeof standing, "%s", FENET_NodeText(text));
        const char *why = LINK_OpenFailureText();
        FENET_SetNodeText(text, why ? why : standing);
    }
    FENET_ShowOverlay(M.error);
}

} // namespace

// The flow is set before the screen runs, because the screen leaves by stepping forward or back in
// it.
int FEMODEM_HostEntry(int) {
    FE_SetFlow(6, 2);
    return FEMODEM_ModemScreen(1);
}

int FEMODEM_JoinEntry(int) {
    FE_SetFlow(5, 2);
    return FEMODEM_ModemScreen(0);
}

int FEMODEM_ModemScreen(int host) {
    // The node pointers of an earlier visit belong to a layout that was unloaded on leaving, so
    // all are cleared before the new lookups.
    M = {};
    M.host = host ? 1 : 0;
    if (!FE_OpenScreen("zmodem", "modem.fel")) return 0;
    FE_SetUpDataGrids(); // row heights from the bound fonts
    FE_quitCheck = 0;
    if (FENET_link.portAnswers)
        port().maximum = FEMODEM_ProbePorts(FENET_link.portAnswers, port().maximum);
    // A port kept from an earlier visit may lie above the newly probed maximum; it falls back to
    // COM1.
    if (port().value > port().maximum) port().value = 0;
    FE_BindSpinners(FEMODEM_spinners, 4);
    // A name the layout lacks gives null, which is why later uses test the node or pass it to
    // helpers that accept null.
    auto find = [](const char *name) {
        FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
        if (n) n->userData = &M;
        return n;
    };
    M.init = find("INITSTRING");
    M.number = find("PHONENUMBER");
    M.list = find("MODEMLIST");
    M.bar = find("MODEMLISTSB");
    M.dialing = find("OVDIALING");
    M.waiting = find("OVWAITING");
    M.error = find("OVCONNERR");
    M.phoneGroup = find("PHONEGROUP");
    M.ok = find("OK");
    M.subList = find("SUBSUBLIST");
    M.load = find("LOADBUTTON");
    M.save = find("SAVEBUTTON");
    if (M.ok) M.ok->onPress = onOk;
    if (M.save) M.save->onPress = onSave;
    if (M.load) M.load->onPress = onLoad;
    if (M.list) M.list->onPress = onPickRow;
    if (M.bar) M.bar->onChange = onBar;
    // The bar is set before barPosition is read for the init text two lines down.
    setBar(FEMODEM_selectedModem);
    drawList(FEMODEM_listTop, FEMODEM_selectedModem);
    FENET_SetNodeText(M.init, LINK_GetModemEntry(barPosition()).init);
    if (M.list) FE_GridSetColumnWidth(M.list, 0, M.list->w);
    if (M.host) {
        FE_HideNode(M.phoneGroup);
        FE_SetShapeListFrame(M.subList, 0);
    } else {
        FE_SetShapeListFrame(M.subList, 1);
        FE_BeginTextEdit(M.number);
    }
    CONTROLLER_ResetLockstep();
    FE_linkOption = 0;

    for (bool done = false; !done;) {
        // The overlay test holds the open back until a pass after the one that took the request,
        // when the overlay has had its frames on screen.
        if ((M.state == 1 || M.state == 2) && FENET_NodeShown(M.busyOverlay)) connect();
        if (M.state != 4) {
            const int32_t code = FE_PollInput();
            FE_DispatchInput(code);
            if (code == FE_NAV_FORWARD && M.state == 0) {
                FE_PlaySound(FE_SND_UNLOAD);
                // Editing ends before the number is tested and used for dialling.
                FE_EndTextEdit(0);
                if (M.host) {
                    M.busyOverlay = M.waiting;
                    M.state = 2;
                } else if (barPosition() == 0 || *FENET_NodeText(M.number)) {
                    M.busyOverlay = M.dialing;
                    M.state = 1;
                } else {
                    FE_ModalDialog("OVNOPHONE", "NOPHONEOK", nullptr, nullptr);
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
            // First pass after a request: the overlay goes up and an extra frame is asked for,
            // then connect runs on the next pass.
            if ((M.state == 1 || M.state == 2) && !FENET_NodeShown(M.busyOverlay)) {
                FENET_ShowOverlay(M.busyOverlay);
                M.extraFrame = 1;
            } else if (M.state == 3) {
                showError();
            } else if (M.state == 4) {
                FE_NextScreenInFlow();
                done = true;
            }
        }
        FE_Frame();
        if (M.extraFrame) {
            M.extraFrame = 0;
            FE_Frame();
        }
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
