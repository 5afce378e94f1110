// The trade screen; see fetrade.h.
#include "fetrade.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "feres.h"
#include "feroster.h"
#include "fescreen.h"
#include "feseason.h"
#include "festats.h"
#include "fewidget.h"
#include "fmt.h"
#include "league.h"
#include "matchsetup.h"
#include "season.h"
#include "trade.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs the trade screen: two player lists side by side, one selected entry in each, and dialogs
// that lead to a trade. FETRADE_sides and FETRADE_state hold the lists, selections and outcome;
// the code here draws them and passes choices to the FETRADE functions. Grid and button hooks just
// note in sc what was hit, and the loop in FETRADE_TradeScreen acts on it after the input is
// dispatched, whereas the scroll bars select at once. After a change to a list its bar is set
// again before refresh draws both sides.
const FETRADE_StatPair FETRADE_statPairs[11] = {
    {{"BA", "HR"}, {0, 3}},     {{"RBI", "AB"}, {4, 2}},    {{"HITS", "2B"}, {9, 6}},
    {{" 3B", "OBP"}, {7, 13}},  {{" R ", "SLG"}, {8, 14}},  {{" G ", "BoB"}, {1, 16}},
    {{"SB", "CS"}, {10, 11}},   {{" W ", " L "}, {31, 32}}, {{"SV", "BSV"}, {37, 38}},
    {{" IP", "ERA"}, {36, 34}}, {{"GP", " K "}, {35, 39}},
};

namespace {

constexpr int CUE_CLICK = 1005, CUE_STEP = 1006;
// Player rows shown per list; grid row 0 is the header, so entry top + r is drawn in row r + 1.
constexpr int ROWS = 13;
constexpr int SEASONFLOW = 15, SERIESFLOW = 23;
// These tables are indexed by side, and their numbers do not match it: side 0 uses DATAGRID2 with
// VERTSB1, side 1 DATAGRID1 with VERTSB2.
const char *const gridNames[2] = {"DATAGRID2", "DATAGRID1"};
const char *const barNames[2] = {"VERTSB1", "VERTSB2"};
const char *const headerNames[2] = {"TEXT1", "TEXT4"};
const char *const logoNames[2] = {"SHAPELIST2", "SHAPELIST5"};
const char *const nameNames[2] = {"SHAPELIST3", "SHAPELIST4"};
// Indexed by dialog state 1 to 5; the overlay numbers run in another order, and entry 0 means no
// dialog.
const char *const dialogs[6] = {nullptr, "OVERLAY1", "OVERLAY3", "OVERLAY2", "OVERLAY4", "OVERLAY5"};

// pressed, grid and row last for one turn of the loop; returnScreen and userTeams outlive a visit,
// since opening the screen does not always set them anew.
struct Screen {
    int32_t returnScreen = 0;
    int32_t offSeason = 0;
    int32_t toPlayerStats = 0;
    int32_t statsSource = 0; // 0 this season, 1 last year's real statistics
    uint8_t userTeams[30] = {};
    const char *pressed = nullptr; // the button pressed this frame
    int grid = -1, row = -1;
};
Screen sc;

void setText(const char *name, const char *text) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

// The labels come from the same pair that fillList takes its ids from, so a change of stats needs
// both this and a refresh.
void writeHeader(int side) {
    const FETRADE_StatPair &pair = FETRADE_statPairs[FETRADE_sides[side].stats % 11];
    char text[40];
    std::snprintf(text, sizeof text, "%s  %s  %s", "PTS", pair.labels[0], pair.labels[1]);
    setText(headerNames[side], text);
}

// Draws the 13 entries from top on, clearing old texts and fills first so that a short list leaves
// no rows behind. The selected entry is highlighted if it is within the window.
void fillList(int side) {
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, gridNames[side]);
    if (!grid) return;
    const FETRADE_Side &s = FETRADE_sides[side];
    const FETRADE_StatPair &pair = FETRADE_statPairs[s.stats % 11];
    FE_GridClearAllText(grid);
    FE_GridResetAllFills(grid);
    for (int r = 0; r < ROWS; r++) {
        const int at = s.top + r;
        if (at >= s.count) break;
        const FETRADE_Entry e = s.entries[at];
        char name[LEAGUE_NAMESIZE], text[16];
        const int position = LEAGUE_GetSlotPosition(e.team, e.slot);
        FE_GridSetCellText(grid, r + 1, 0,
                           position >= 0 && position <= 9 ? FEROSTER_positionLabels[position] : "");
        char fitted[LEAGUE_NAMESIZE];
        LEAGUE_GetSlotPlayerName(e.team, e.slot, name);
        FE_GridSetCellText(grid, r + 1, 1, FMT_FitText(fitted, name, 160));
        std::snprintf(text, sizeof text, "%i", FETRADE_Rating(e.team, e.slot));
        FE_GridSetCellText(grid, r + 1, 2, text);
        STATS_BatterBlock b{};
        STATS_PitcherBlock p{};
        PLAYERDB_PlayerRatings ratings{};
        LEAGUE_GetBatterStatsNoSplits(e.team, e.slot, &b, sc.statsSource);
        LEAGUE_GetPitcherStatsNoSplits(e.team, e.slot, &p, sc.statsSource);
        LEAGUE_GetPlayerRatings(e.team, e.slot, &ratings);
        // Only a player at position 1 has a pitching block passed on; the others are formatted
        // with null and 0.
        for (int c = 0; c < 2; c++) {
            int32_t value = 0;
            char stat[16];
            FESTATS_FormatStat(stat, pair.ids[c], &b, position == 1 ? &p : nullptr, &ratings,
                               &value, position == 1 ? 14 : 0);
            FE_GridSetCellText(grid, r + 1, 3 + c, stat);
        }
        if (at == s.selected) FE_GridSetRowFill(grid, r + 1, grid->highlightColour, 256);
    }
    grid->redrawMark = 1;
}

void refresh() {
    for (int side = 0; side < 2; side++) fillList(side);
    if (FETRADE_state.career)
        for (int side = 0; side < 2; side++) {
            char text[16];
            std::snprintf(text, sizeof text, "%i", LEAGUE_GetTradePoints(FETRADE_sides[side].team));
            setText(side ? "BANKPOINTS1" : "BANKPOINTS0", text);
        }
    FE_MarkAllDirty();
}

void showFrames() {
    for (int side = 0; side < 2; side++) {
        const int team = FETRADE_sides[side].team;
        for (const char *name : {logoNames[side], nameNames[side]}) {
            FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
            if (!n) continue;
            // The free agents' pool shows frame 33, the free agents' logo and name.
            const int frame = team == FETRADE_POOL ? 33 : team;
            if (frame < 0 || frame > 33) {
                FE_HideNode(n);
            } else {
                FE_ShowNode(n);
                FE_SetShapeListFrame(n, frame);
            }
        }
    }
}

void setBar(int side) {
    FE_SetScrollBar(barNames[side], std::max(1, int(FETRADE_sides[side].count)),
                    FETRADE_sides[side].selected);
}

void stepTeam(int side, int direction) {
    FETRADE_StepTeam(side, direction);
    FETRADE_state.activeSide = side;
    setBar(side);
    refresh();
    showFrames();
    FE_PlaySound(CUE_STEP);
}

// Scrolls no further than needed to bring the entry into view: with top 0, entry 20 gives top 8,
// so entries 8 to 20 are shown and the selected one is the last of them.
void select(int side, int entry) {
    FETRADE_Side &s = FETRADE_sides[side];
    s.selected = entry;
    FETRADE_state.activeSide = side;
    if (s.selected < s.top) s.top = s.selected;
    if (s.selected >= s.top + ROWS) s.top = s.selected - (ROWS - 1);
    refresh();
}

// The bar moves the selection, not the window; the window follows in select. An empty list has
// nothing to select, so the one position setBar still gives its bar is ignored.
void onScroll(FELAYOUTSTRUCT *bar) {
    const int side = std::strcmp(bar->name, barNames[1]) == 0 ? 1 : 0;
    if (FETRADE_sides[side].count > 0) select(side, bar->value);
}

// Keeps the first hit of a turn for clickRow, counting rows from 0 below the header.
void onGrid(FELAYOUTSTRUCT *n) {
    int row, column;
    if (sc.grid >= 0 || !FE_GridHitTest(n, &row, &column) || row < 1) return;
    sc.grid = std::strcmp(n->name, gridNames[1]) == 0 ? 1 : 0;
    sc.row = row - 1;
}

// The name is kept as a pointer taken from the node, so it has to be used while the layout is
// loaded; the first press of a turn wins.
void onButton(FELAYOUTSTRUCT *n) {
    if (!sc.pressed) sc.pressed = n->name;
}

// Shows the overlay of a state and makes it the input root until closeDialog resets that. The
// button that declines or just acknowledges starts highlighted, so Yes is not the starting choice.
void openDialog(int state) {
    if (state <= 0 || state > 5) return;
    FELAYOUTSTRUCT *overlay = FE_FindNode(FE_root, dialogs[state]);
    if (!overlay) return;
    FE_ShowNode(overlay);
    FE_SetInputRoot(overlay);
    const struct {
        int state;
        const char *normal, *highlight;
    } faces[] = {{FETRADE_ILLEGAL, nullptr, "OKAYBUTTON"},
                 {FETRADE_CONFIRM, "YESBUTT", "NOBUTT"},
                 {FETRADE_COST, "YESBUTTON", "NOBUTTON"},
                 {FETRADE_SHORT, nullptr, "CONCEDEBUTTON"},
                 {FETRADE_REEVAL, nullptr, "REEVALBUTTON"}};
    for (const auto &f : faces) {
        if (f.state != state) continue;
        if (f.normal) FE_SetButtonStateByName(f.normal, FE_FACE_NORMAL);
        FE_SetButtonStateByName(f.highlight, FE_FACE_HIGHLIGHT);
    }
    if (state == FETRADE_COST) {
        char text[FE_TEXTSIZE];
        std::snprintf(text, sizeof text, "%i", FETRADE_state.cost);
        setText("POINTSTEXT", text);
        const int payer = FETRADE_state.payer;
        std::snprintf(text, sizeof text, "the %s",
                      payer >= 0 && payer < FERES_NICKNAMES ? FERES_teamNicknames[payer]
                                                            : "Free Agents");
        setText("TEAMTEXT", text);
    }
}

// The input root is reset here, so a dialog that follows another is opened after this call; the
// other way round the new overlay would lose its input.
void closeDialog(int state) {
    if (state > 0 && state <= 5) FE_HideNodeByName(FE_root, dialogs[state]);
    FE_ResetInputRoot();
    FETRADE_state.dialog = FETRADE_NODIALOG;
    FE_MarkAllDirty();
}

void afterSwap() {
    for (int side = 0; side < 2; side++) setBar(side);
    refresh();
}

// FETRADE_NODIALOG means the proposal needed no question and the lists may have changed, so they
// are redrawn; a positive state is the dialog to open.
void propose() {
    const int state = FETRADE_ProposeTrade();
    if (state == FETRADE_NODIALOG) afterSwap();
    if (state > 0) openDialog(state);
}

// A click on another row selects it; a click on the row already selected proposes the trade, on
// side 1 alone. With top 8, row 3 is entry 11, and rows below the end of the list are ignored.
void clickRow(int side, int row) {
    FETRADE_Side &s = FETRADE_sides[side];
    const int entry = s.top + row;
    if (entry >= s.count) return;
    if (entry != s.selected) {
        FE_SetScrollBarPos(FE_FindNode(FE_root, barNames[side]), entry, 0);
        select(side, entry);
    } else if (side == 1) {
        propose();
    }
}

// 1 when the screen is to end.
int handleButton(const char *name) {
    auto is = [&](const char *n) { return std::strcmp(name, n) == 0; };
    if (is("BUTTON6") || is("BUTTON5") || is("BUTTON8") || is("BUTTON7")) {
        const int side = is("BUTTON8") || is("BUTTON7") ? 1 : 0;
        // Adding 10 steps back by one modulo 11 without going negative: pair 0 goes to 10, and 3
        // to 13 % 11 = 2.
        const int step = is("BUTTON6") || is("BUTTON8") ? 1 : 10;
        FETRADE_sides[side].stats = (FETRADE_sides[side].stats + step) % 11;
        writeHeader(side);
        refresh();
        FE_PlaySound(CUE_STEP);
    } else if (is("BUTTON1") || is("BUTTON2")) {
        stepTeam(0, is("BUTTON1") ? 1 : -1);
    } else if (is("BUTTON3") || is("BUTTON4")) {
        stepTeam(1, is("BUTTON3") ? 1 : -1);
    } else if (is("YESBUTT")) {
        const FETRADE_Entry a = FETRADE_sides[0].entries[FETRADE_sides[0].selected];
        const FETRADE_Entry b = FETRADE_sides[1].entries[FETRADE_sides[1].selected];
        closeDialog(FETRADE_CONFIRM);
        FETRADE_DoTrade(a.team, a.slot, b.team, b.slot);
        afterSwap();
    } else if (is("NOBUTT")) {
        closeDialog(FETRADE_CONFIRM);
    } else if (is("YESBUTTON")) {
        closeDialog(FETRADE_COST);
        if (FETRADE_Pay())
            afterSwap();
        else
            openDialog(FETRADE_SHORT);
    } else if (is("NOBUTTON")) {
        closeDialog(FETRADE_COST);
    } else if (is("CONCEDEBUTTON")) {
        closeDialog(FETRADE_SHORT);
    } else if (is("REEVALBUTTON")) {
        closeDialog(FETRADE_REEVAL);
    } else if (is("OKAYBUTTON")) {
        closeDialog(FETRADE_ILLEGAL);
    } else if (is("PLAYERINFO") && FE_ScreenAvailable(56)) {
        sc.toPlayerStats = 1;
        return 1;
    }
    return 0;
}

const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

void FETRADE_SetUpWidgets() {
    for (int side = 0; side < 2; side++) {
        if (FELAYOUTSTRUCT *g = FE_FindNode(FE_root, gridNames[side])) {
            const int widths[5] = {30, 130, 35, 35, 35};
            for (int c = 0; c < 5; c++) FE_GridSetColumnWidth(g, c, widths[c]);
            g->onPress = onGrid;
        }
        setBar(side);
        if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, barNames[side])) bar->onChange = onScroll;
        writeHeader(side);
    }
    FE_SetUpDataGrids();
    for (const char *name : {"BUTTON1", "BUTTON2", "BUTTON3", "BUTTON4", "BUTTON5", "BUTTON6",
                             "BUTTON7", "BUTTON8", "YESBUTT", "NOBUTT", "YESBUTTON", "NOBUTTON",
                             "CONCEDEBUTTON", "REEVALBUTTON", "OKAYBUTTON", "PLAYERINFO"})
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) n->onPress = onButton;
    if (!FETRADE_state.career)
        for (const char *name :
             {"BANKPOINTS0", "BANKPOINTS1", "BANKRECT0", "BANKRECT1", "BANK0", "BANK1"})
            FE_HideNodeByName(FE_root, name);
    if (!FE_ScreenAvailable(56)) FE_HideNodeByName(FE_root, "PLAYERINFO");
    FE_HideNodeByName(FE_root, "BACK");
    sc.statsSource = FE_screenLoop.flowList == SEASONFLOW ? 0 : 1;
}

} // namespace

int FETRADE_TradeScreen(int) {
    if (!FE_OpenScreen("ztrade", "trade.fel")) return 0;
    const int before = FE_GetReturnScreen();
    // A return from the player statistics screen (56) keeps the earlier return screen, so going
    // forward does not lead back there.
    if (before != 56) sc.returnScreen = before;
    sc.toPlayerStats = 0;
    FETRADE_state.career = FE_CareerMode();
    FETRADE_state.seriesFlow = FE_screenLoop.flowList == SERIESFLOW;
    FETRADE_state.dialog = FETRADE_NODIALOG;
    for (int side = 0; side < 2; side++) FETRADE_sides[side].selected = FETRADE_sides[side].top = 0;
    // The pool goes on side 1 before side 0 is chosen, because stepping side 0 to the first series
    // team has to pass over it.
    FETRADE_BuildList(1, FETRADE_POOL);
    int team = FE_selTeam;
    if (team < 0 || team >= 30) {
        team = 0;
        if (FETRADE_state.seriesFlow) {
            // From the club after 29 (past the pool on side 1) to the first series team.
            FETRADE_BuildList(0, 29);
            team = FETRADE_StepTeam(0, 1);
        }
    }
    FETRADE_BuildList(0, team);
    if (const SEASON_Record *r = SEASON_GetRecord()) std::memcpy(sc.userTeams, r->userTeams, 30);
    FETRADE_SetUpWidgets();
    sc.offSeason = 0;
    // Career mode entered from screen 52 is the off-season: side 0 shows the first user team if it
    // is a club, and going forward starts the next season.
    if (FETRADE_state.career && sc.returnScreen == 52) {
        FETRADE_state.dialog = FETRADE_REEVAL;
        FE_PlaySound(1007);
        openDialog(FETRADE_REEVAL);
        if (sc.userTeams[0] < 30) FETRADE_BuildList(0, sc.userTeams[0]);
        sc.offSeason = 1;
    }
    FETRADE_state.activeSide = 0;
    // Set again after FETRADE_SetUpWidgets, because the off-season branch may have replaced side
    // 0's list.
    for (int side = 0; side < 2; side++) setBar(side);
    refresh();
    showFrames();

    for (;;) {
        sc.pressed = nullptr;
        sc.grid = -1;
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            if (sc.offSeason) {
                FETRADE_StartNextSeason(sc.userTeams);
            } else {
                // Going back clears the selections and sets up the match anew, as trades may have
                // changed the rosters of its two teams; a return screen of 0 becomes screen 2.
                FE_GotoScreen(sc.returnScreen > 0 ? sc.returnScreen : 2);
                for (FETRADE_Side &s : FETRADE_sides) s.selected = s.top = 0;
                ROSTER_SetupMatch(FERES_GetSetupTeam(0), FERES_GetSetupTeam(1));
            }
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        if (sc.grid >= 0) clickRow(sc.grid, sc.row);
        if (sc.pressed && handleButton(sc.pressed)) break;
        FE_Frame();
    }
    if (sc.toPlayerStats) {
        const FETRADE_Side &s = FETRADE_sides[FETRADE_state.activeSide & 1];
        // An empty list leaves the player selected before; otherwise the active side's entry is
        // handed over through FE_selTeam and FE_selOther.
        if (s.selected >= 0 && s.selected < s.count) {
            FE_selTeam = s.entries[s.selected].team;
            FE_selOther = s.entries[s.selected].slot;
        }
        FE_GotoScreen(56);
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
