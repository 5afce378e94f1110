// The play-type screen (15): how the two machines are to be joined, and whether this one
// hosts or joins. Nothing is opened here; each choice leads to the screen that opens it.
#include "fenet.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "link.h"
#include "serial.h"
#include "userrec.h"

namespace {

// The null name ends the table, and the loop in FENET_PlayTypeScreen relies on it. The names are
// also the layout's button names, since that loop hides a button by its row's name.
const FE_FlowEntry flowTable[] = {{"MODEMDIAL", 16}, {"MODEMWAIT", 17}, {"IPHOST", 18},
                                  {"IPJOIN", 19},    {"IPXHOST", 20},   {"IPXJOIN", 21},
                                  {"SPORTNET", 22},  {"SETUP", 2},      {nullptr, 0}};

// A button's normal face is shown while the button is in its normal state.
int normalShown(const FELAYOUTSTRUCT *button) {
    return button && button->child && button->child->value >= 0 ? 1 : 0;
}

// Called on each pass of the screen loop, so an unchanged picture returns early and costs no
// redraw. An icon without a bank, or a frame the bank lacks, keeps what it shows.
void showFrame(FELAYOUTSTRUCT *icon, int frame) {
    const void *picture = icon->bank >= 0 ? FE_BankPicture(icon->bank, frame) : nullptr;
    if (!picture || picture == icon->shape) return;
    icon->shape = picture;
    icon->value = int16_t(frame);
    int x, y, w, h;
    FE_NodeBounds(icon, &x, &y, &w, &h);
    // The dirty area is 16 wider on each side: an icon at x 100 with width 40 gives 84 and width
    // 72.
    FE_AddDirtyRect(x - 16, y - 16, w + 32, h + 32);
    FE_InvalidateNode(icon);
}

} // namespace

namespace {
// The port is closed again whatever the answer, so a probe does not hold it when the link is
// opened later.
int serialAnswers(int port) {
    serialopen(port);
    const int valid = serialvalid(port);
    serialclose(port);
    return valid;
}
} // namespace

// The entries are matched by position, so their order must follow the members of FENET_LinkOps.
const FENET_LinkOps FENET_sessionOps = {LINK_Reset,
                                        LINK_HostTcp,
                                        LINK_JoinTcp,
                                        LINK_Close,
                                        LINK_WasCancelled,
                                        LINK_OpenCable,
                                        LINK_OpenModem,
                                        serialAnswers,
                                        LINK_HostIpx,
                                        LINK_BrowseIpx,
                                        LINK_RefreshGameList,
                                        LINK_JoinListedGame,
                                        LINK_HostMasterServer,
                                        LINK_BrowseMasterServer,
                                        LINK_HostTcpNext,
                                        LINK_ListedBeyond,
                                        LINK_ListFrom,
                                        LINK_ListedBefore,
                                        LINK_SetLobbyNews};
// The screens call through this writable copy; FENET_sessionOps stays constant and can be assigned
// back.
FENET_LinkOps FENET_link = FENET_sessionOps;

void FENET_UpdateIcons() {
    for (const FENET_IconRow &row : FENET_iconRows) {
        FELAYOUTSTRUCT *icon = FE_FindNode(FE_root, row.icon);
        if (!icon) continue;
        // Two rows can share one icon. With MODEMDIAL pressed and MODEMWAIT normal, the first row
        // gives frame 0 and the second -1, so the second does not undo the first.
        const int frame = FENET_IconFrame(row, normalShown(FE_FindNode(FE_root, row.button)),
                                          normalShown(FE_FindNode(FE_root, row.partner)));
        if (frame >= 0) showFrame(icon, frame);
    }
}

int FENET_PlayTypeScreen(int) {
    FE_SetFlow(3, 1);
    if (!FE_OpenScreen("zvxnet", "vxnet.fel")) return 0;
    FE_quitCheck = 0;
    for (const FE_ManifestEntry &e : FE_vxnetEntries) FE_FindNode(FE_root, e.name);
    // The way on is through the choice buttons, which the flow table handles, so forward is
    // disabled.
    FE_SetButtonStateByName("FORWARD", FE_FACE_DISABLED);
    // A kind of link whose screen this build lacks is not offered.
    for (const FE_FlowEntry *row = flowTable; row->name; row++)
        if (!FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);
    USERREC_ClearMode();
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_BACK) {
            FE_PrevScreenInFlow();
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        FENET_UpdateIcons();
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
