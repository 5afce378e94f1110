// The draft screen (51); see fedraft.h. The screen walks the turn from board to board: a
// computer board picks by itself, a user's board waits for a double click in the pick list,
// and an automatic board (every board after "SOB2") is picked for.
#include "fedraft.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "hudpanels.h"
#include "fescreen.h"
#include "feseason.h"
#include "feseries.h"
#include "festats.h"
#include "fetexttable.h"
#include "fewidget.h"
#include "fmt.h"
#include "mem.h"
#include "season.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs the draft itself, one board's pick after another, until all boards are done, and then
// commits it. Each pass of FEDRAFT_DraftScreen gathers input, lets turnStep make or await a pick,
// moves the turn on, and lets stateStep open and answer the overlays. The shared draft state holds
// the boards and whose turn it is, while the screen's own record holds the overlay state and
// display choices. Two heap lists, the whole pool and the subset that fits a slot, must be taken
// before the draft is reset or a list is built.
FEDRAFT_Pool *FEDRAFT_pool = nullptr, *FEDRAFT_subset = nullptr;

// Takes only the lists not yet held, so calling it again during a draft keeps their contents. If
// either cannot be had, both are released and 0 is returned; the caller gets both or none.
int FEDRAFT_TakePool() {
    static_assert(sizeof(FEDRAFT_Pool) == 9604);
    if (!FEDRAFT_pool) FEDRAFT_pool = static_cast<FEDRAFT_Pool *>(reservememadr("pool", sizeof(FEDRAFT_Pool), 0));
    if (!FEDRAFT_subset)
        FEDRAFT_subset = static_cast<FEDRAFT_Pool *>(reservememadr("poolsubset", sizeof(FEDRAFT_Pool), 0));
    if (FEDRAFT_pool && FEDRAFT_subset) return 1;
    FEDRAFT_FreePool();
    return 0;
}

void FEDRAFT_FreePool() {
    if (FEDRAFT_pool) releasememadr(FEDRAFT_pool);
    if (FEDRAFT_subset) releasememadr(FEDRAFT_subset);
    // Cleared so that the next FEDRAFT_TakePool reserves them afresh and a second release does
    // nothing.
    FEDRAFT_pool = FEDRAFT_subset = nullptr;
}

namespace {

constexpr int ROWS = 15;
constexpr int CUE_LEAVE = 1001, CUE_SCROLL = 1005, CUE_STEP = 1006, CUE_NOTICE = 1007, CUE_REFUSE = 1008;
constexpr int SERIESFLOW = 23;

const char *const statLabels[23] = {"BA", "HR",  "RBI", "AB",  "HITS", "2B", " 3B", "OBP",
                                    " R ", "SLG", " G ", "BoB", "SB",   "CS", " W ", " L ",
                                    "SV", "BSV", " IP", "ERA", "GP",   " K ", "Wks"};
// Runs parallel to statLabels. A category shows its own entry and the next one, so valid
// categories end at 21, which shows entries 21 and 22.
const int statIds[23] = {0, 3, 4, 2, 9, 6, 7, 13, 8, 14, 1, 16, 10, 11, 31, 32, 37, 38, 36, 34, 35, 39, 41};

// The screen's record; it outlives a visit to the player statistics screen.
struct Screen {
    int32_t done = 0;
    int32_t boardCategory = 0, listCategory = 0;
    // The board slot for which the pick list was last built; -1 makes the next user turn build it
    // again.
    int32_t lastSlot = -1;
    // The overlay step. At 0 the turns run freely, and 10 runs them with the live overlay up.
    // States 1, 3, 7, 9, 11, 15, 17 and 19 open an overlay and move to the next number, which
    // waits or runs with it open; 14 and 13 close the live one.
    int32_t state = 0;
    int32_t picked = 0;
    int32_t leave = 0, back = 0, setup = 0, info = 0;
    // Counts the computer picks since the last user turn and gives the row of the next live line.
    int32_t live = 0, livePending = 0;
    char name[LEAGUE_NAMESIZE] = {};
    int32_t held = 0; // boards and lists belong to a draft in progress
};
Screen sc;
uint8_t userTeams[30]; // the season's user teams, or a series' user flags

struct Input {
    const char *pressed = nullptr;
    int grid = -1, row = -1;
    int bar = -1, value = 0;
};
Input in;

FEDRAFT_State &st = FEDRAFT_state;
FEDRAFT_Board &turn() { return st.boards[std::clamp(int(st.current), 0, FEDRAFT_BOARDS - 1)]; }
int count() { return std::clamp(int(st.teamCount), 0, FEDRAFT_BOARDS); }
// A draft without boards doesn't count as done, so an empty setup can't be taken for a finished
// draft.
bool allDone() {
    for (int i = 0; i < count(); i++)
        if (!st.boards[i].done) return false;
    return count() > 0;
}

void setText(const char *name, const char *text) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

void frame(const char *name, int n) {
    if (FELAYOUTSTRUCT *node = FE_FindNode(FE_root, name)) FE_SetShapeListFrame(node, n);
}

void showTurnTeam() {
    frame("SHAPELIST2", turn().team);
    frame("SHAPELIST3", turn().team);
}

void header(const char *name, int category) {
    char text[40];
    std::snprintf(text, sizeof text, "%s  %s  %s", "PTS", statLabels[category], statLabels[category + 1]);
    setText(name, text);
}

// One player's row: name fitted to 160 pixels, season rating and the category's two
// real-life statistics.
void playerRow(FELAYOUTSTRUCT *grid, int row, int team, int slot, int category) {
    FE_GridSetRowTextColour(grid, row, 0xFFFFFFFFu, 0);
    char full[LEAGUE_NAMESIZE], fitted[LEAGUE_NAMESIZE], text[16];
    LEAGUE_GetSlotPlayerName(team, slot, full);
    FE_GridSetCellText(grid, row, 1, FMT_FitText(fitted, full, 160));
    std::snprintf(text, sizeof text, "%i", FEDRAFT_Rating(team, slot));
    FE_GridSetCellText(grid, row, 2, text);
    const int position = LEAGUE_GetSlotPosition(team, slot);
    // Only the block that fits the position is filled, pitchers being position 1. The formatter
    // gets a null pitcher block for the others.
    STATS_BatterBlock b{};
    STATS_PitcherBlock p{};
    PLAYERDB_PlayerRatings ratings{};
    if (position == 1)
        LEAGUE_GetPitcherStatsNoSplits(team, slot, &p, 1);
    else
        LEAGUE_GetSlotBatterStats(team, slot, &b, 1);
    LEAGUE_GetPlayerRatings(team, slot, &ratings);
    for (int c = 0; c < 2; c++) {
        int32_t value = 0;
        char stat[16];
        FESTATS_FormatStat(stat, statIds[category + c], &b, position == 1 ? &p : nullptr, &ratings,
                           &value, position == 1 ? 14 : 0);
        FE_GridSetCellText(grid, row, 3 + c, stat);
    }
}

const char *positionText(int team, int slot) {
    const int position = LEAGUE_GetSlotPosition(team, slot);
    return FE_Text(210 + std::clamp(position, 0, 9));
}

void fillGrids() {
    FEDRAFT_Board &b = turn();
    if (FELAYOUTSTRUCT *g = FE_FindNode(FE_root, "DATAGRID2")) {
        FE_GridClearAllText(g);
        FE_GridResetAllFills(g);
        // While a normal board is still drafting, each row names the kind of slot to fill. On an
        // automatic board, or once all are done, filled slots show the player's own position
        // instead.
        const bool labels = b.kind == FEDRAFT_NORMAL && !allDone();
        for (int r = 0; r < ROWS; r++) {
            const int s = b.boardTop + r;
            if (s >= FEDRAFT_SLOTS) break;
            // Grid row 0 lies above the player rows, so list row r is drawn in grid row r + 1;
            // onGrid subtracts the one again.
            if (r == b.boardRow) FE_GridSetRowFill(g, r + 1, g->highlightColour2, 256);
            const bool filled = b.draftedTeam[s] != FEDRAFT_EMPTY;
            FE_GridSetCellText(g, r + 1, 0,
                               labels || !filled ? FEDRAFT_slotKinds[s].label
                                                 : positionText(b.draftedTeam[s], b.draftedSlot[s]));
            if (filled) playerRow(g, r + 1, b.draftedTeam[s], b.draftedSlot[s], sc.boardCategory);
        }
        g->redrawMark = 1;
    }
    if (st.career) {
        char text[16];
        std::snprintf(text, sizeof text, "%i", b.points);
        setText("SALARYCAPNUM", text);
    }
    const FEDRAFT_Pool *list = FEDRAFT_subset;
    if (FELAYOUTSTRUCT *g = FE_FindNode(FE_root, "DATAGRID1"); g && list) {
        FE_GridClearAllText(g);
        FE_GridResetAllFills(g);
        const int n = std::clamp(list->count, 0, LEAGUE_PLAYERLISTSIZE);
        for (int r = 0; r < std::min(n, ROWS); r++) {
            const int e = b.listTop + r;
            if (e >= n) break;
            if (r == b.listRow) FE_GridSetRowFill(g, r + 1, g->highlightColour2, 256);
            FE_GridSetCellText(g, r + 1, 0, positionText(list->team[e], list->slot[e]));
            playerRow(g, r + 1, list->team[e], list->slot[e], sc.listCategory);
        }
        g->redrawMark = 1;
    }
    frame("SHAPELIST4", st.frame);
    frame("SHAPELIST5", st.frame);
    FE_MarkAllDirty();
}

void resetPoolColumns() {
    sc.listCategory = 0;
    header("TEXT4", 0);
}

void setBars() {
    FEDRAFT_Board &b = turn();
    FE_SetScrollBar("VERTSB1", FEDRAFT_SLOTS, b.boardTop + b.boardRow);
    const int n = FEDRAFT_subset ? FEDRAFT_subset->count : 0;
    // The list may be empty or not yet taken, so the range is kept at 1 or more and the position
    // at 0 or more.
    FE_SetScrollBar("VERTSB2", std::max(1, n - 1), std::min(b.listTop + b.listRow, std::max(0, n - 1)));
}

// Moves the input to the overlay's own buttons until closeOverlay gives it back. A name missing
// from the layout is ignored.
void openOverlay(const char *name, const char *highlight = nullptr) {
    FELAYOUTSTRUCT *overlay = FE_FindNode(FE_root, name);
    if (!overlay) return;
    FE_ShowNode(overlay);
    FE_SetInputRoot(overlay);
    if (highlight)
        if (FELAYOUTSTRUCT *button = FE_FindNode(overlay->child, highlight))
            FE_SetButtonState(button, FE_FACE_HIGHLIGHT);
    FE_PlaySound(CUE_NOTICE);
    FE_MarkAllDirty();
}

void closeOverlay(const char *name) {
    FE_HideNodeByName(FE_root, name);
    FE_ResetInputRoot();
    FE_PlaySound(CUE_NOTICE);
    FE_MarkAllDirty();
}

// The salary-cap display, shown while the cap is on.
void showCap() {
    for (const char *name : {"RECT4", "SALARYCAP", "SALARYCAPNUM"})
        st.career ? FE_ShowNodeByName(FE_root, name) : FE_HideNodeByName(FE_root, name);
}

// The live line of the pick just made by the board before the turn board.
void addLiveLine() {
    // The turn has already moved on when the line is written, so the pick belongs to the board
    // before it; from board 0 that is the last board.
    const int before = st.current > 0 ? st.current - 1 : count() - 1;
    const int team = st.boards[std::max(before, 0)].team;
    char line[FE_TEXTSIZE], text[16];
    std::snprintf(line, sizeof line, "%s draft %s %s",
                  HUD_TeamAbbreviation(team),
                  FE_Text(st.lastCode), sc.name);
    // The last board in the order closes a round, so its number of picks plus one is the round now
    // being drafted.
    std::snprintf(text, sizeof text, "%i", st.boards[std::max(count() - 1, 0)].picks + 1);
    setText("ROUND", text);
    FELAYOUTSTRUCT *g = FE_FindNode(FE_root, "DATAGRID3");
    if (!g || sc.live <= 0) return;
    // The first ten picks fill rows 0 to 9. From the eleventh on, each row takes the text of the
    // one below and the new line goes in the last row.
    if (sc.live <= 10) {
        FE_GridSetCellText(g, sc.live - 1, 0, line);
    } else {
        for (int r = 0; r < 9; r++)
            if (const FE_GridCell *below = FE_GridCellAt(g, r + 1, 0)) {
                char text[FE_CELLTEXTSIZE];
                std::memcpy(text, below->text, sizeof text);
                FE_GridSetCellText(g, r, 0, text);
            }
        FE_GridSetCellText(g, 9, 0, line);
    }
    g->redrawMark = 1;
}

void blankLive() {
    if (FELAYOUTSTRUCT *g = FE_FindNode(FE_root, "DATAGRID3"))
        for (int r = 0; r < 10; r++) FE_GridSetCellText(g, r, 0, " ");
}

void buildFor(int slot) {
    FEDRAFT_BuildSubset(slot, FEDRAFT_pool, FEDRAFT_subset);
    FEDRAFT_Board &b = turn();
    // A new list starts at its top, since the old row could lie past the end of a shorter one.
    b.listRow = b.listTop = 0;
    sc.lastSlot = slot;
    resetPoolColumns();
    setBars();
}

// Tries to put the selected list player on the turn board. Only a pick that is taken sets
// sc.picked, which lets the main loop pass the turn; the refusals choose an overlay state and
// leave the turn where it is.
void userPick() {
    FEDRAFT_Board &b = turn();
    // Read before the pick, so the search for the next empty slot starts from the slot just used.
    const int slot = b.boardRow + b.boardTop;
    switch (FEDRAFT_TakePick(&b, FEDRAFT_pool, FEDRAFT_subset)) {
    case FEDRAFT_TAKEN:
        FEDRAFT_NextEmptySlot(&b, slot, 1);
        b.focus = 1;
        sc.picked = 1;
        break;
    case FEDRAFT_NOTYET: sc.state = 15; break;
    case FEDRAFT_OVERCAP: {
        char text[16];
        std::snprintf(text, sizeof text, "%i", st.pointsText);
        setText("POINTSTEXT", text);
        sc.state = 17;
        break;
    }
    default: sc.state = 11; break;
    }
    if (b.picks >= FEDRAFT_SLOTS) b.done = 1;
    // A pick changes what can still be chosen, so the list must be built again even if the slot
    // number stays the same.
    sc.lastSlot = -1;
}

// Places value v in a 15-row window.
void place(int v, int32_t &row, int32_t &top) {
    // With top 6, value 3 scrolls up to top 3, row 0; value 10 stays in the window as row 4; value
    // 25 scrolls down to top 11, row 14.
    if (v < top) {
        top = v;
        row = 0;
    } else if (v < top + ROWS) {
        row = v - top;
    } else {
        row = ROWS - 1;
        top = v - (ROWS - 1);
    }
}

void scrolled(int bar, int v) {
    FEDRAFT_Board &b = turn();
    FE_PlaySound(CUE_SCROLL);
    b.focus = bar;
    if (bar == 0) {
        place(std::clamp(v, 0, FEDRAFT_SLOTS - 1), b.boardRow, b.boardTop);
        resetPoolColumns();
    } else {
        place(std::max(v, 0), b.listRow, b.listTop);
    }
    fillGrids();
}

void optionPressed(int option) {
    if (option == 0) {
        sc.info = 1;
        return;
    }
    if (option == 1) {
        if (st.complete) return;
        // Turns every board automatic, including the user's, so the remaining picks are made
        // without waiting. The overlay opened here stays up until state 19 hides it.
        for (int i = 0; i < count(); i++) st.boards[i].kind = FEDRAFT_AUTOMATIC;
        FEDRAFT_NextEmptySlot(&turn(), turn().boardRow + turn().boardTop, 0);
        openOverlay("OVERLAY9");
        return;
    }
    FEDRAFT_ResetDraft(FEDRAFT_pool, FEDRAFT_subset, userTeams);
    sc.done = 0;
    st.current = 0;
    sc.lastSlot = -1;
    fillGrids();
    showTurnTeam();
}

void stepCategory(int32_t &category, int step, const char *text) {
    // Adding 22 keeps the sum from going negative: one step back from 0 gives 21, and one step on
    // from 21 gives 0.
    category = (category + step + 22) % 22;
    header(text, category);
    fillGrids();
    FE_PlaySound(CUE_STEP);
}

// One input pass.
void handleInput() {
    if (in.bar >= 0) scrolled(in.bar, in.value);
    FEDRAFT_Board &b = turn();
    // A click on the slot already selected changes nothing. A new slot only moves the selection
    // here; turnStep sees that it differs from lastSlot and builds the matching list.
    if (in.grid == 0 && in.row >= 0 && b.boardTop + in.row != FE_GetScrollBarValue("VERTSB1")) {
        b.boardRow = in.row;
        FE_SetScrollBarPos(FE_FindNode(FE_root, "VERTSB1"), b.boardTop + in.row, 0);
        resetPoolColumns();
        fillGrids();
    }
    if (in.grid == 1 && in.row >= 0) {
        const int n = FEDRAFT_subset ? FEDRAFT_subset->count : 0;
        if (b.listTop + in.row < n) {
            // The first click on a row selects it and a click on the selected row makes the pick.
            // Rows past the end of the list were refused just above.
            if (b.listTop + in.row == b.listTop + b.listRow) {
                userPick();
            } else {
                b.listRow = in.row;
                FE_SetScrollBarPos(FE_FindNode(FE_root, "VERTSB2"), b.listTop + in.row, 0);
            }
            fillGrids();
        }
    }
    // The name is kept and the input emptied, so stateStep doesn't answer the same press again in
    // this pass.
    const char *name = in.pressed;
    in = {};
    if (!name) return;
    auto is = [&](const char *n) { return std::strcmp(name, n) == 0; };
    if (is("SOB1") || is("SOB2") || is("SOB3")) optionPressed(name[3] - '1');
    else if (is("HELP")) {
        if (FELAYOUTSTRUCT *o = FE_FindNode(FE_root, "HELPOVERLAY")) FE_ShowNode(o), FE_SetInputRoot(o);
        FE_PlaySound(CUE_LEAVE);
    } else if (is("OKBUTTON")) {
        FE_HideNodeByName(FE_root, "HELPOVERLAY");
        FE_ResetInputRoot();
        FE_PlaySound(CUE_LEAVE);
    } else if (is("SETUP")) {
        // Leaving for the setup goes through the question of state 7; a no there clears both flags
        // again.
        sc.leave = sc.setup = 1;
        sc.state = 7;
        FE_PlaySound(CUE_LEAVE);
    } else if (is("BUTTON6")) stepCategory(sc.boardCategory, 1, "TEXT1");
    else if (is("BUTTON5")) stepCategory(sc.boardCategory, -1, "TEXT1");
    else if (is("BUTTON8")) stepCategory(sc.listCategory, 1, "TEXT4");
    else if (is("BUTTON7")) stepCategory(sc.listCategory, -1, "TEXT4");
}

// Turns to the first board not run by the computer, so a user's team is on show at the end. The
// first call opens the closing notice through state 19, which sets complete; later calls only
// handle input.
void completion() {
    for (int i = 0; i < count(); i++)
        if (!st.boards[i].computer) {
            st.current = i;
            break;
        }
    showTurnTeam();
    if (!st.complete) {
        sc.state = 19;
        buildFor(24);
        fillGrids();
    } else {
        handleInput();
    }
}

void turnStep() {
    FEDRAFT_Board &b = turn();
    // A pick is still waiting for the main loop to pass the turn, so no second one may be made.
    if (sc.picked) return;
    if (b.kind == FEDRAFT_NORMAL && !b.computer) {
        const int slot = b.boardRow + b.boardTop;
        // The list is built again when the slot has changed, or when computer picks since the last
        // user turn have taken players from it.
        if ((slot != sc.lastSlot || sc.live > 0) && !allDone()) {
            buildFor(slot);
            fillGrids();
            showTurnTeam();
        }
        FE_SetScrollBarPos(FE_FindNode(FE_root, "VERTSB1"), slot, 0);
        handleInput();
        // The user has the turn, so the next run of computer picks starts again at the first live
        // row.
        sc.live = 0;
        blankLive();
        // Sends the live overlay on its way to being closed now that a user has to pick.
        if (sc.state == 10) sc.state = 14;
        return;
    }
    if (allDone()) {
        completion();
        return;
    }
    showTurnTeam();
    FEDRAFT_CpuPick(&b, FEDRAFT_pool, FEDRAFT_subset, &sc.picked, sc.name);
    if (sc.picked) {
        char fitted[LEAGUE_NAMESIZE];
        // The name is cut to the 160 pixels used in the lists, by way of a separate buffer because
        // it is both source and target.
        std::snprintf(sc.name, sizeof sc.name, "%s", FMT_FitText(fitted, sc.name, 160));
    }
    if (b.kind == FEDRAFT_AUTOMATIC) {
        b.listRow = 0;
        fillGrids();
    } else {
        sc.live++;
    }
}

// The overlay steps; 1 when the screen is to end (sc.leave says how).
int stateStep() {
    switch (sc.state) {
    case 1: openOverlay("OVERLAY1", "YESBUTTON"); sc.state = 2; break;
    case 3: openOverlay("OVERLAY2", "YESBUTTON"); sc.state = 4; break;
    case 7: openOverlay("OVERLAY5", "NOBUTTON"); sc.state = 8; break;
    case 9:
        openOverlay("OVERLAY3");
        addLiveLine();
        sc.state = 10;
        break;
    case 10:
        if (sc.livePending) addLiveLine(), sc.livePending = 0;
        break;
    case 11: openOverlay("OVERLAY4", "OKAYBUTTON"); FE_PlaySound(CUE_REFUSE); sc.state = 12; break;
    case 15: openOverlay("OVERLAY6", "OKAYBUTT"); sc.state = 16; break;
    case 17: openOverlay("OVERLAY7", "OKBUTT"); sc.state = 18; break;
    case 13:
        closeOverlay("OVERLAY3");
        sc.state = 0;
        // The last pick may have come from a computer board with the live overlay up; the closing
        // notice can be opened only after that overlay is gone.
        if (allDone() && !st.complete) {
            sc.state = 19;
            buildFor(24);
            fillGrids();
        }
        break;
    // One extra step, so the live overlay with its last line is drawn for at least one more frame
    // before state 13 closes it.
    case 14: sc.state = 13; break;
    case 19:
        FE_HideNodeByName(FE_root, "OVERLAY9");
        FE_ResetInputRoot();
        openOverlay("OVERLAY8", "DONEBUTT");
        // Keeps completion from opening the closing notice a second time.
        st.complete = 1;
        sc.state = 20;
        break;
    default: break;
    }
    const char *name = in.pressed;
    if (!name) return 0;
    auto is = [&](const char *n) { return std::strcmp(name, n) == 0; };
    switch (sc.state) {
    case 2:
        if (is("YESBUTTON") || is("NOBUTTON")) {
            // Answering no hands every board to the automatic pick; yes leaves the board kinds as
            // they are.
            if (is("NOBUTTON"))
                for (int i = 0; i < count(); i++) st.boards[i].kind = FEDRAFT_AUTOMATIC;
            closeOverlay("OVERLAY1");
            showCap();
            sc.state = 0;
            in = {};
        }
        break;
    case 4:
        if (is("YESBUTTON") || is("NOBUTTON")) {
            st.career = FE_settings.byte(FE_CAREERMODE) = is("YESBUTTON") ? 1 : 0;
            closeOverlay("OVERLAY2");
            showCap();
            // The question about taking part follows only when a user's team is in the draft;
            // otherwise the picks start at once.
            sc.state = st.userTakesPart ? 1 : 0;
            fillGrids();
            in = {};
        }
        break;
    case 8:
        if (is("YESBUTTON")) {
            closeOverlay("OVERLAY5");
            FEDRAFT_ResetDraft(FEDRAFT_pool, FEDRAFT_subset, userTeams);
            // Giving up the draft drops the committed order too, so setUpBoards won't use it on
            // the next visit.
            FE_settings.byte(FE_DRAFTORDERSET) = 0;
            st.complete = 0;
            sc.leave = 1;
            sc.done = 0;
            sc.held = 0;
            return 1;
        }
        if (is("NOBUTTON")) {
            closeOverlay("OVERLAY5");
            sc.leave = sc.setup = 0;
            sc.state = 0;
            in = {};
        }
        break;
    case 12:
        if (is("OKAYBUTTON")) closeOverlay("OVERLAY4"), sc.state = 0, in = {};
        break;
    case 16:
        if (is("OKAYBUTT")) closeOverlay("OVERLAY6"), sc.state = 0, in = {};
        break;
    case 18:
        if (is("OKBUTT")) closeOverlay("OVERLAY7"), sc.state = 0, in = {};
        break;
    case 20:
        if (is("DONEBUTT")) {
            closeOverlay("OVERLAY8");
            sc.state = 0;
            in = {};
            fillGrids();
        }
        break;
    default: break;
    }
    return 0;
}

void onButton(FELAYOUTSTRUCT *n) {
    if (!in.pressed) in.pressed = n->name;
}
void onGrid(FELAYOUTSTRUCT *n) {
    int row, column;
    // The first hit of a pass is kept, and grid row 0 is refused because no player stands in it.
    if (in.grid >= 0 || !FE_GridHitTest(n, &row, &column) || row < 1) return;
    in.grid = std::strcmp(n->name, "DATAGRID1") == 0 ? 1 : 0;
    in.row = row - 1;
}
void onBar(FELAYOUTSTRUCT *bar) {
    in.bar = std::strcmp(bar->name, "VERTSB2") == 0 ? 1 : 0;
    in.value = bar->value;
}

void setUpWidgets() {
    const int widths[2][5] = {{40, 120, 30, 37, 37}, {30, 125, 35, 37, 37}};
    const char *const grids[2] = {"DATAGRID2", "DATAGRID1"};
    for (int k = 0; k < 2; k++)
        if (FELAYOUTSTRUCT *g = FE_FindNode(FE_root, grids[k])) {
            for (int c = 0; c < 5; c++) FE_GridSetColumnWidth(g, c, widths[k][c]);
            g->onPress = onGrid;
        }
    FE_SetUpDataGrids();
    for (const char *name : {"VERTSB1", "VERTSB2"})
        if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, name)) bar->onChange = onBar;
    static const char *const buttons[] = {"SOB1", "SOB2", "SOB3", "HELP", "OKBUTTON", "SETUP", "BUTTON5",
                                          "BUTTON6", "BUTTON7", "BUTTON8", "OKAYBUTTON", "OKAYBUTT",
                                          "OKBUTT", "DONEBUTT"};
    for (const char *name : buttons)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) n->onPress = onButton;
    // The three overlays that ask yes or no have buttons of the same names.
    for (const char *overlay : {"OVERLAY1", "OVERLAY2", "OVERLAY5"})
        if (FELAYOUTSTRUCT *o = FE_FindNode(FE_root, overlay))
            for (const char *name : {"YESBUTTON", "NOBUTTON"})
                if (FELAYOUTSTRUCT *n = FE_FindNode(o->child, name)) n->onPress = onButton;
    setBars();
    char round[16];
    // The same count as in addLiveLine, needed here so that the round is right when the screen is
    // opened again in mid-draft.
    std::snprintf(round, sizeof round, "%i", st.boards[std::max(count() - 1, 0)].picks + 1);
    setText("ROUND", round);
    header("TEXT1", sc.boardCategory);
    header("TEXT4", sc.listCategory);
    fillGrids();
    FE_ShowModeTitle("SHAPELIST1");
}

// The teams that draft and the user flags of the season or the series.
void setUpBoards() {
    int32_t teams[30];
    int n = 0;
    const bool series = FE_screenLoop.flowList == SERIESFLOW;
    st.series = series;
    // The two modes mark users differently: a series holds 1 for a user's team and 0 for the
    // others, while a season holds 0xFF where no user has the team.
    std::fill(userTeams, userTeams + 30, uint8_t(series ? 0 : 0xFF));
    if (series) {
        if (const SEASON_Bracket *b = FESERIES_Bracket()) {
            n = FEDRAFT_SeriesDraftTeams(b->teamList, teams);
            for (int t = 0; t < 30; t++) userTeams[t] = b->user[t] == 1;
        }
    } else {
        for (int t = 0; t < 30; t++) teams[n++] = t;
        if (const SEASON_Record *r = SEASON_GetRecord()) std::memcpy(userTeams, r->userTeams, 30);
    }
    if (FE_settings.byte(FE_DRAFTORDERSET)) {
        // The committed order, keeping only the drafting teams, each once.
        int32_t order[30];
        int m = 0;
        // The unused tail of the final order is -1, which ends the walk for a series with fewer
        // teams.
        for (int p = 0; p < 30 && FEDRAFT_order.finalOrder[p] >= 0; p++) {
            const int team = FEDRAFT_order.finalOrder[p];
            if (std::find(teams, teams + n, team) != teams + n && std::find(order, order + m, team) == order + m)
                order[m++] = team;
        }
        // The committed order counts only if it names every drafting team. With four teams
        // drafting and three of them found in it, the default order stands, so no team can lose
        // its board.
        if (m == n) std::copy(order, order + m, teams);
    }
    FEDRAFT_SetOrder(teams, n);
}

} // namespace

int FEDRAFT_DraftScreen(int) {
    if (!FE_OpenScreen("zdraft", "draft.fel")) return 0;
    sc.leave = sc.info = sc.setup = 0;
    // True only when coming back from the player statistics with the draft still held and both
    // lists in memory. The boards, lists and selections are then used as they stand instead of
    // being reset.
    const bool returning = FE_GetReturnScreen() == 56 && sc.held && FEDRAFT_pool && FEDRAFT_subset;
    if (!FEDRAFT_TakePool()) {
        std::fprintf(stderr, "[FE] the draft's player lists cannot be had: no room in the heap\n");
        FE_PrevScreenInFlow();
        FE_EndScreen();
        FE_UnloadLayout();
        return 0;
    }
    st.career = FE_CareerMode();
    if (returning) {
        sc.state = 0;
        showTurnTeam();
        showCap();
    } else {
        // The boards and user flags must be set before the reset, which is given the user flags.
        setUpBoards();
        st.complete = 0;
        FEDRAFT_ResetDraft(FEDRAFT_pool, FEDRAFT_subset, userTeams);
        sc = {};
        sc.held = 1;
        // A series asks about the salary cap first and goes on to the next question from there; a
        // season starts with the question about taking part.
        sc.state = st.series ? 3 : st.userTakesPart ? 1 : 0;
        showCap();
        showTurnTeam();
    }
    setUpWidgets();
    int ended = 0;
    for (;;) {
        in = {};
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        // Turns run only with no overlay up or with the live one; while a question or notice is
        // open the draft stands still.
        if (sc.state == 0 || sc.state == 10) turnStep();
        if (sc.info) break;
        // Forward leaves at once only when all boards are done. Before that it asks first, as
        // going back does in either case, and sc.back remembers the direction for the answer.
        if (sc.state == 0 && code == FE_NAV_FORWARD) {
            FE_PlaySound(CUE_NOTICE);
            if (allDone()) {
                ended = 1;
                break;
            }
            sc.back = 0;
            sc.state = 7;
        } else if (sc.state == 0 && code == FE_NAV_BACK) {
            FE_PlaySound(CUE_NOTICE);
            sc.back = 1;
            sc.state = 7;
        }
        if (sc.picked) {
            // The board that picked must be looked at before the turn moves on, since it decides
            // whether the live overlay is opened or gets another line.
            const FEDRAFT_Board &b = turn();
            if (b.kind == FEDRAFT_NORMAL && b.computer) {
                if (sc.state != 10) sc.state = 9;
                if (!allDone()) sc.livePending = 1;
            }
            st.current = st.current + 1 >= count() ? 0 : st.current + 1;
            showTurnTeam();
            sc.picked = 0;
        }
        if (stateStep()) {
            ended = 2;
            break;
        }
        // After the last pick no user turn follows to close the live overlay, so it is closed from
        // here.
        if (allDone() && sc.state == 10) {
            fillGrids();
            sc.state = 14;
        }
        FE_Frame();
    }
    if (ended == 1) {
        // The only place where the drafted teams are committed; clearing held makes the next visit
        // start a new draft.
        FEDRAFT_CommitDraft();
        sc.held = 0;
        FE_NextScreenInFlow();
    } else if (ended == 2) {
        if (sc.setup)
            FE_GotoScreen(2);
        else if (sc.back)
            FE_PrevScreenInFlow();
        else
            FE_NextScreenInFlow();
    }
    // The selected player's team and slot are handed to the statistics screen. The lists are not
    // freed on this way out, because the return to the draft depends on them.
    if (sc.info) {
        const FEDRAFT_Board &b = turn();
        const int e = b.listTop + b.listRow;
        if (FEDRAFT_subset && e >= 0 && e < FEDRAFT_subset->count) {
            FE_selTeam = FEDRAFT_subset->team[e];
            FE_selOther = FEDRAFT_subset->slot[e];
        }
        FE_selFrom = 51;
        FE_GotoScreen(56);
    } else {
        // Every other way out gives the lists back to the heap, so a later visit has to take them
        // and set up the draft again.
        FEDRAFT_FreePool();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
