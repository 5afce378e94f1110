// The created players' file and the state the list and create screens share.
#include "fecrelist.h"

#include "debugprint.h"
#include "install.h"
#include "league.h"
#include "loadfile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Keeps the created players in step between the league database, players.bin and the list screen.
// Saving gathers the league's slots into one file record; loading decodes the whole file before it
// touches the league. On the list screen, button hooks only note what was pressed and the frame
// loop carries it out, while the scroll bar and row hooks move a 14-row view over the 25 slots.
// The list mode and the edit context are globals, set before the create screen is entered. The
// name decides whether a slot is listed or can be taken, while the state decides whether the list
// counts as full.
int32_t FECREATE_listMode = 0;
int32_t FECREATE_editMode = 0;
int32_t FECREATE_editSlot = 0;
char FECREATE_editName[FECREATE_NAMEBYTES] = {};

namespace {

debugchannel createchannel = {0};

void datapath(char *out, size_t size) {
    std::snprintf(out, size, "%s", INSTALL_DataPath(FECREATE_FILENAME));
}

} // namespace

void FECREATE_SetListMode(int mode) { FECREATE_listMode = mode; }

int FECREATE_IsListFull() {
    // With no league there is nowhere to put a player, so the list counts as full.
    if (!LEAGUE_db) return 1;
    for (int k = 0; k < FECREATE_PLAYERS; k++)
        if (LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k)) == -1) return 0;
    return 1;
}

void FECREATE_GatherPlayers(FECREATE_PlayersFile *out) {
    *out = {};
    if (!LEAGUE_db) return;
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        out->ratings[k] = LEAGUE_db->createdRatings(k);
        out->pitchers[k] = LEAGUE_db->createdPitcher(k);
        std::memcpy(out->names[k], LEAGUE_db->createdName(k), FECREATE_NAMEBYTES);
        // Ends the name inside its 32 bytes even if the league's copy fills them all.
        out->names[k][FECREATE_NAMEBYTES - 1] = 0;
        out->states[k] = LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k));
        out->ids[k] = LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k));
    }
}

int FECREATE_SavePlayers() {
    FECREATE_PlayersFile f;
    FECREATE_GatherPlayers(&f);
    char path[INSTALL_RESULTSIZE];
    datapath(path, sizeof path);
    // A short write counts as a failure too, since the returned size must match the whole record.
    if (savefileadrquiet(path, &f, FECREATE_FILESIZE) == FECREATE_FILESIZE) return 1;
    debugprintf(&createchannel, 0, "[FE] the created players could not be written to %s\n", path);
    return 0;
}

int FECREATE_PlayersFileReady() {
    char path[INSTALL_RESULTSIZE];
    datapath(path, sizeof path);
    return fileexists(path) && getfilesize(path) == FECREATE_FILESIZE;
}

int FECREATE_LoadPlayers() {
    if (!LEAGUE_db) return 0;
    char path[INSTALL_RESULTSIZE];
    datapath(path, sizeof path);
    // One byte more than the file may hold, so that a longer file is seen as one.
    static uint8_t buffer[FECREATE_FILESIZE + 1];
    const bool read = loadfileadrquiet(path, buffer, sizeof buffer) != nullptr;
    // The size comes from the file itself, not from the buffer, so the decoder can refuse a file
    // that is too short or too long.
    const int32_t size = read ? getfilesize(path) : 0;
    FECREATE_PlayersFile f;
    char why[96];
    if (!read || !FECREATE_DecodePlayers(buffer, size, &f, why, sizeof why)) {
        debugprintf(&createchannel, 0, "[FE] %s is refused: %s\n", path, read ? why : "unreadable");
        return 0;
    }
    // Nothing in the league changes before this point, so a refused file leaves it as it was. The
    // resets must come before the copying, or they could undo what the loop writes.
    LEAGUE_ResetRosters();
    LEAGUE_LoadDefaultLineupCards();
    LEAGUE_TeamRoster *team = LEAGUE_GetCreatedPlayersTeam();
    for (int k = 0; k < FECREATE_PLAYERS; k++) {
        LEAGUE_db->createdRatings(k) = f.ratings[k];
        LEAGUE_db->createdPitcher(k) = f.pitchers[k];
        std::memcpy(LEAGUE_db->createdName(k), f.names[k], FECREATE_NAMEBYTES);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), f.states[k]);
        LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, k), f.ids[k]);
        // Created slot k takes roster slot k, and a free slot writes its id of -1 there. The bound
        // keeps k inside the roster.
        if (team && k < LEAGUE_SLOTS) team->ids[k] = int16_t(f.ids[k]);
    }
    // A successful load turns deleting on; the list screen compares this mode with the one it
    // shows and moves its buttons to suit.
    if (FECREATE_listMode == 0) FECREATE_listMode = 1;
    return 1;
}

// ---- The created-player list (screen 58) ----

#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fepointer.h"
#include "fescreen.h"
#include "fewidget.h"
#include "timer.h"

FECREATE_ListState FECREATE_list;
int32_t FECREATE_listReturnScreen = 0;
int32_t FECREATE_firstVisit = 1;

namespace {

constexpr int CREATESCREEN = 49, LISTSCREEN = 58;
constexpr int CUE_SCROLL = 1005;
constexpr uint32_t ROWCLICKTICKS = 20;
const FE_FlowEntry listFlow[] = {{"SETUP", 2}, {nullptr, 0}};

FECREATE_ListState &L = FECREATE_list;

// The button pressed this frame, taken once by the frame loop.
enum Pressed { NOTHING, SAVE, LOAD, CREATE, EDIT, DELETE };
// One value, not a queue: if two hooks run before the loop looks, the later press wins.
Pressed pressed = NOTHING;
void onSave(FELAYOUTSTRUCT *) { pressed = SAVE; }
void onLoad(FELAYOUTSTRUCT *) { pressed = LOAD; }
void onCreate(FELAYOUTSTRUCT *) { pressed = CREATE; }
void onEdit(FELAYOUTSTRUCT *) { pressed = EDIT; }
void onDelete(FELAYOUTSTRUCT *) { pressed = DELETE; }

// Rows count from 0 in the code and from 1 in the layout, so row 0 with "RECT%d" finds "RECT1".
// The pattern must hold exactly one %d.
FELAYOUTSTRUCT *rowNode(const char *pattern, int r) {
    char name[FE_TOKENSIZE];
    std::snprintf(name, sizeof name, pattern, r + 1);
    return FE_FindNode(FE_root, name);
}

// Uses the league without a check, so callers must know that it is there.
void setSlotState(int k, int32_t v) { LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDSTATES, k), v); }

void showCursor() {
    for (int r = 0; r < FECREATE_ROWS; r++) {
        FELAYOUTSTRUCT *mark = rowNode("PLAYERRECT%d", r);
        if (r == L.cursor)
            FE_ShowNode(mark);
        else
            FE_HideNode(mark);
    }
    FE_InvalidateNode(FE_FindNode(FE_root, "PLAYERSGROUP"));
}

// In list mode 0 the create and edit buttons stand 70 pixels to the right of where they
// stand beside the delete button.
void placeOptions(int mode, int was) {
    // The moves are relative, so a repeated call for the same mode would push the buttons another
    // 70 pixels. The caller must pass the mode the buttons stand in now as was; both values are
    // expected to be 0 or 1.
    if (mode == was) return;
    const int dx = mode == 0 ? 70 : -70;
    FE_MoveNode(FE_FindNode(FE_root, "CREATEOPTION"), dx, 0);
    FE_MoveNode(FE_FindNode(FE_root, "EDITOPTION"), dx, 0);
    if (mode == 0)
        FE_HideNodeByName(FE_root, "DELETEOPTION");
    else
        FE_ShowNodeByName(FE_root, "DELETEOPTION");
    FE_MarkAllDirty();
}

// Turns a new bar position into top and cursor so that their sum is the chosen slot. A single step
// moves the cursor and scrolls only at the edge of the view: from top 0 and cursor 13, a step to
// 14 gives top 1 and cursor 13. A longer jump puts the slot on the first row while a full page
// still follows it; position 20 is past the last full page, so it gives top 11 and cursor 9.
void onBar(FELAYOUTSTRUCT *bar) {
    const int p = bar->value;
    if (p == L.lastBar) return;
    if (p == L.lastBar + 1 && L.top + L.cursor < FECREATE_PLAYERS) {
        FE_PlaySound(CUE_SCROLL);
        if (L.cursor == FECREATE_ROWS - 1 && L.top + FECREATE_ROWS < FECREATE_PLAYERS)
            L.top++;
        else
            L.cursor++;
    } else if (p == L.lastBar - 1) {
        FE_PlaySound(CUE_SCROLL);
        if (L.cursor == 0 && L.top > 0)
            L.top--;
        else
            L.cursor--;
    } else if (p <= FECREATE_PLAYERS - FECREATE_ROWS) {
        L.top = p;
        L.cursor = 0;
    } else {
        L.top = FECREATE_PLAYERS - FECREATE_ROWS;
        L.cursor = p - L.top;
    }
    // Keeps the cursor on a real row when a step would carry it past the first or last slot.
    L.cursor = std::clamp(int(L.cursor), 0, FECREATE_ROWS - 1);
    FECREATE_FillNameRows(L.top);
    showCursor();
    L.lastBar = p;
}

void onRow(FELAYOUTSTRUCT *node) {
    int r = -1;
    for (int i = 0; i < FECREATE_ROWS; i++)
        if (rowNode("RECT%d", i) == node) r = i;
    // The unsigned difference stays right when the tick counter wraps. Only an accepted click
    // renews lastClick, so ignored clicks do not lengthen the wait.
    const uint32_t now = readticks();
    // Rows past the last slot (none while 14 rows show 25 slots) choose nothing.
    if (r < 0 || r == L.cursor || L.top + r >= FECREATE_PLAYERS || now - L.lastClick <= ROWCLICKTICKS)
        return;
    L.lastClick = now;
    L.cursor = r;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) {
        FE_SetScrollBarPos(bar, L.top + r, 0);
        // Taking the bar's new value as already seen keeps onBar from later counting this click as
        // a scroll.
        L.lastBar = bar->value;
    }
    showCursor();
}

// The edit context is written before the screen change because the create screen works from it. It
// stays written even when the change is refused, and the result tells the caller whether to leave
// the list.
bool enterCreateScreen(int mode, int slot) {
    FECREATE_editMode = mode;
    FECREATE_editSlot = slot;
    std::snprintf(FECREATE_editName, sizeof FECREATE_editName, "%s",
                  mode == 1 ? LEAGUE_db->createdName(slot) : "");
    return FE_GotoScreen(CREATESCREEN) != 0;
}

void deletePlayer(int slot) {
    int team = 0, rosterSlot = 0;
    const int32_t id = LEAGUE_db->get<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, slot));
    LEAGUE_FindInCreatedTeam(id, &team, &rosterSlot);
    // A player who plays for a club now is not deleted.
    if (id < 0 || team != LEAGUE_CREATEDTEAM) return;
    // All the marks of a used slot are cleared together: the name for the list, the state for the
    // full check, the id and the roster entry for the team. The ratings stay behind, as an empty
    // name is enough to free the slot.
    LEAGUE_db->createdName(slot)[0] = 0;
    setSlotState(slot, -1);
    LEAGUE_db->set<int32_t>(LEAGUE_Offset(LEAGUE_CREATEDIDS, slot), -1);
    if (LEAGUE_TeamRoster *created = LEAGUE_GetCreatedPlayersTeam())
        if (rosterSlot >= 0 && rosterSlot < LEAGUE_SLOTS) created->ids[rosterSlot] = -1;
    FECREATE_FillNameRows(L.top);
}

} // namespace

void FECREATE_FillNameRows(int top) {
    for (int r = 0; r < FECREATE_ROWS; r++) {
        FELAYOUTSTRUCT *text = rowNode("PLAYERTEXT%d", r);
        if (!text) continue;
        const int k = top + r;
        // A slot outside 0..24 or a lack of league gives an empty name, which hides the row
        // instead of reading past the slots.
        const char *name = LEAGUE_db && k >= 0 && k < FECREATE_PLAYERS ? LEAGUE_db->createdName(k) : "";
        std::snprintf(text->textBuf, sizeof text->textBuf, "%.31s", name);
        text->text = text->textBuf;
        if (name[0])
            FE_ShowNode(text);
        else
            FE_HideNode(text);
    }
    FE_InvalidateNode(FE_FindNode(FE_root, "PLAYERSGROUP"));
}

int FECREATE_SlotForNewPlayer(int cursorSlot) {
    if (!LEAGUE_db) return -1;
    // Free here means an empty name, not a state of -1.
    auto empty = [](int k) { return LEAGUE_db->createdName(k)[0] == 0; };
    if (cursorSlot >= 0 && cursorSlot < FECREATE_PLAYERS && empty(cursorSlot)) return cursorSlot;
    // A cursor below 0 starts the search at slot 0. If slots 5..24 are taken and slot 2 is free, a
    // cursor on 5 finds nothing here, and the loop below then returns 2.
    for (int k = std::max(cursorSlot + 1, 0); k < FECREATE_PLAYERS; k++)
        if (empty(k)) return k;
    for (int k = 0; k < FECREATE_PLAYERS; k++)
        if (empty(k)) return k;
    return -1;
}

int FECREATE_PlayerListScreen(int) {
    const int back = FE_GetReturnScreen();
    // Coming back from the create screen, or from the list itself, must not replace the remembered
    // screen, or FORWARD would lead back there instead of to where the player first came from.
    if (back != CREATESCREEN && back != LISTSCREEN) FECREATE_listReturnScreen = back;
    if (!LEAGUE_db || !FE_OpenScreen("zcrelist", "crelist.fel")) {
        FE_GotoScreen(FECREATE_listReturnScreen > 0 ? FECREATE_listReturnScreen : 2);
        return 0;
    }
    FE_ShowModeTitle("TREEFLOW");
    if (FECREATE_firstVisit) {
        // Brings the states into line with the names once per run, so that FECREATE_IsListFull
        // sees nameless slots as free.
        for (int k = 0; k < FECREATE_PLAYERS; k++)
            if (LEAGUE_db->createdName(k)[0] == 0) setSlotState(k, -1);
        FECREATE_firstVisit = 0;
    }
    const int32_t shownMode = FECREATE_listMode;
    // The freshly opened layout has its buttons placed for mode 1, hence the 1 as the mode they
    // stand in.
    placeOptions(shownMode, 1);
    // Clears done as well as the view. Without this, a visit after one that ended through create
    // or edit would skip the loop at once.
    L = {};
    FECREATE_FillNameRows(0);
    for (int r = 0; r < FECREATE_ROWS; r++)
        if (FELAYOUTSTRUCT *row = rowNode("RECT%d", r)) row->onPress = onRow;
    FE_SetScrollBar("VERTSB1", FECREATE_PLAYERS, 0);
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) bar->onChange = onBar;
    showCursor();
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    FE_HideNodeByName(FE_root, "HELP");
    int32_t mode = shownMode;
    // Drops a press left over from an earlier visit.
    pressed = NOTHING;
    const struct {
        const char *name;
        FE_NodeHook hook;
    } buttons[] = {{"SAVELIST", onSave},     {"LOADLIST", onLoad},     {"CREATEOPTION", onCreate},
                   {"EDITOPTION", onEdit},   {"DELETEOPTION", onDelete}};
    for (const auto &b : buttons)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, b.name)) n->onPress = b.hook;

    while (!L.done) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            if (!FE_GotoScreen(FECREATE_listReturnScreen > 0 ? FECREATE_listReturnScreen : 2))
                FE_GotoScreen(2);
            break;
        }
        if (FE_CheckFlowTable(listFlow)) break;
        const int slot = L.top + L.cursor;
        // The press is taken and cleared before it is handled, so it acts once.
        const Pressed now = pressed;
        pressed = NOTHING;
        if (now == SAVE) {
            FE_PlaySound(FE_SND_ACCEPT);
            char path[INSTALL_RESULTSIZE];
            std::snprintf(path, sizeof path, "%s", INSTALL_DataPath(FECREATE_FILENAME));
            // A file that is there but cannot be read is asked about as any other.
            const int status = filestatus(path);
            if (status == FILE_UNREADABLE)
                debugprintf(&createchannel, 0, "[FE] %s cannot be read; the save asks before writing over it\n", path);
            // With no file to lose, the test stops at its first half and the save goes ahead
            // without asking.
            if (status == FILE_MISSING || FE_ModalDialog("VERIFYSAVE", "VSYES", "VSNO", nullptr) == 1)
                FECREATE_SavePlayers();
        } else if (now == LOAD) {
            if (FECREATE_PlayersFileReady()) {
                FE_PlaySound(FE_SND_ACCEPT);
                if (FE_ModalDialog("VERIFYLOAD", "VLYES", "VLNO", nullptr) == 1 && FECREATE_LoadPlayers()) {
                    // The load may have changed mode 0 to 1; the delete button then appears and
                    // its neighbours move back. The local mode must follow, or the next load would
                    // move them again.
                    placeOptions(FECREATE_listMode, mode);
                    mode = FECREATE_listMode;
                    FECREATE_FillNameRows(L.top);
                    FE_MarkAllDirty();
                }
            }
        } else if (now == CREATE) {
            if (FECREATE_IsListFull()) {
                FE_PlaySound(FE_SND_ACCEPT);
                FE_ModalDialog("NOROOMWARNING", "NOROOMBUT", nullptr, nullptr);
                FE_PlaySound(FE_SND_ACCEPT);
                FE_MarkAllDirty();
            } else {
                const int k = FECREATE_SlotForNewPlayer(slot);
                // The full check goes by states and this search by names, so it can still find
                // nothing when a slot marked free holds a name.
                if (k < 0)
                    FE_PlaySound(FE_SND_CANCEL);
                else if (enterCreateScreen(0, k))
                    L.done = 1;
            }
        } else if (now == EDIT) {
            // The name is tested first, so an empty slot never changes the edit context.
            if (LEAGUE_db->createdName(slot)[0] && enterCreateScreen(1, slot))
                L.done = 1;
            else
                FE_PlaySound(FE_SND_CANCEL);
        } else if (now == DELETE) {
            // Deleting needs mode 1 here as well as a visible button, and an empty slot is turned
            // down with the same sound.
            if (!LEAGUE_db->createdName(slot)[0] || FECREATE_listMode != 1) {
                FE_PlaySound(FE_SND_CANCEL);
            } else {
                FE_PlaySound(FE_SND_ACCEPT);
                deletePlayer(slot);
            }
        }
        // Leaves before another frame is drawn once the create screen has been chosen.
        if (L.done) break;
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
