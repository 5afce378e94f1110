// The credits screen.
#include "fecredits.h"

#include "debugprint.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "fedraw.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads the whole credits file into memory and plays it through a ring of 13 text nodes that climb
// one pixel a frame. A node that has left the window at the top goes back in at the bottom with
// the next line of the file, so the ring never needs more nodes than it starts with. The loop ends
// on a navigation code, on the flow table, or when the text is used up and the last line has
// scrolled away.
debugchannel creditschannel = {0};

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

int FECREDITS_CreditsScreen(int) {
    char path[INSTALL_RESULTSIZE];
    std::snprintf(path, sizeof path, "%s", INSTALL_DataPath("zcredits.dat"));
    char *file = static_cast<char *>(loadfilequiet(path, 0));
    if (!file) {
        debugprintf(&creditschannel, 0, "[FE] the credits file %s is missing\n", path);
        FE_GotoScreen(2);
        return 0;
    }
    const int32_t size = memblocksize(file);
    if (!FE_OpenScreen("zcredits", "credits.fel")) {
        releasememadr(file);
        return 0;
    }
    FELAYOUTSTRUCT *window = FE_FindNode(FE_root, "SCROLLWINDOW");
    FELAYOUTSTRUCT *groups = FE_FindNode(FE_root, "CREDITGROUPLIST");
    // The ring from top to bottom: 13 first, 1 last.
    FELAYOUTSTRUCT *ring[FECREDITS_LINES];
    // A node the layout lacks makes this false, and the loop then leaves in its first pass, before
    // window or a ring entry is used.
    bool complete = window != nullptr;
    for (int i = 0; i < FECREDITS_LINES; i++) {
        char name[FE_TOKENSIZE];
        std::snprintf(name, sizeof name, "TEXTRIGHT%d", FECREDITS_LINES - i);
        ring[i] = FE_FindNode(FE_root, name);
        if (ring[i]) ring[i]->textBuf[0] = 0;
        complete = complete && ring[i];
    }
    if (groups) FE_SetShapeListFrame(groups, FECREDITS_FIRSTGROUP);
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    // Group -1 matches no group digit, so the first credit line sets the picture.
    int top = 0, group = -1;
    int32_t at = 0;

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK || !complete) {
            FE_GotoScreen(2);
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        for (FELAYOUTSTRUCT *n : ring) FE_MoveNode(n, 0, -1);
        FELAYOUTSTRUCT *first = ring[top];
        if (first->y < window->y - first->h) {
            // The move is relative: adding the window's lower edge and subtracting the node's own
            // position lands it exactly on that edge.
            FE_MoveNode(first, 0, window->y + window->h - first->y);
            top = (top + 1) % FECREDITS_LINES;
            FECREDITS_Line line;
            const int kind = FECREDITS_ReadLine(file, size, &at, &line);
            first->textBuf[0] = 0;
            if (kind == FECREDITS_END) {
                // At the end of the file, recycled nodes stay blank, and the screen closes only
                // once all 13 are blank, so the last credits still rise out of view.
                bool empty = true;
                for (const FELAYOUTSTRUCT *n : ring) empty = empty && n->textBuf[0] == 0;
                if (empty) {
                    FE_GotoScreen(2);
                    break;
                }
            } else if (kind == FECREDITS_CREDIT) {
                if (line.group != group && groups) FE_SetShapeListFrame(groups, line.group);
                group = line.group;
                first->font = int8_t(line.style == 0 ? 0 : 1);
                first->colour = line.style == 0 ? FECREDITS_COLOUR0 : FECREDITS_COLOUR1;
                std::snprintf(first->textBuf, sizeof first->textBuf, "%s", line.text);
            }
        }
        FE_InvalidateNode(window);
        FE_Frame();
    }
    releasememadr(file);
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
