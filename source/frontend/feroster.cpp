// The team roster screen; see feroster.h.
#include "feroster.h"

#include "fe.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "feloadsave.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "feseason.h"
#include "festatteam.h"
#include "fetexttable.h"
#include "fmt.h"
#include "fewidget.h"
#include "league.h"
#include "lineupedit.h"
#include "playerdb.h"
#include "userrec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs one screen with four pages (roster, lineup, pitching, defence) over one team at a time.
// Input handlers only note what was pressed; the loop in FEROSTER_TeamRosterScreen then acts on
// one request a frame. Lists and selections live in FEROSTER_state, the page and the scrolled
// columns in FEROSTER_screen, and the texts of every roster slot in rows. The grids hold copies of
// these, so a change shows only after FEROSTER_RefreshPage. The lineup is committed before the
// team changes and when the screen is left.
const char *const FEROSTER_positionLabels[10] = {"C",  "P",  "1B", "2B", "SS",
                                                  "3B", "LF", "CF", "RF", "DH"};
// Not cleared on opening, unlike FEROSTER_state, because caller has to outlast a visit to one of
// the screens reached from here.
FEROSTER_Screen FEROSTER_screen;

namespace {

constexpr int CUE_CLICK = 1005;
constexpr int PLAYOFFSETUPFLOW = 13; // [2, 55, 27, 37, 60, 6]
constexpr uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;

FEROSTER_Screen &sc = FEROSTER_screen;
FEROSTER_State &ed = FEROSTER_state;

// Indexed by roster slot, not by place on the screen; the lists, lineup and rotation hold slots
// that lead here.
FEROSTER_StatRow rows[25];
const char *labels[FEROSTER_CATEGORIES];

// The eight grids in grid order, with the rows each shows below its header and its title.
struct GridDef {
    const char *name;
    int rows;
    const char *title;
};
// The position in this table is the grid number used throughout: category, the fill functions and
// gridOnPage all rely on this order.
constexpr GridDef gridDefs[8] = {
    {"HITTERGRIDR", 9, "Hitters"},          {"PITCHERGRIDR", 5, "Pitchers"},
    {"DLGRIDR", 3, "Injured Players"},      {"STARTGRIDL", 10, "Batting Order"},
    {"BENCHGRIDL", 6, "Bench"},             {"ROTATIONGRIDP", 4, "Pitching Rotation"},
    {"PITCHERGRIDP", 12, "Pitchers"},       {"STARTGRIDD", 10, "Batting Order"},
};
// Looked up again at each set-up; an entry is null when the layout has no such grid, so each use
// checks it.
FELAYOUTSTRUCT *grids[8];

// Indexed by page number, as panels is; the order must match the FEROSTER_ page values and the
// ranges in gridOnPage.
const char *const groups[4] = {"DEFENSEGROUP", "PITCHGROUP", "LINEUPGROUP", "ROSTERGROUP"};
const char *const panels[4] = {"DEFENSEOPTIONS", "PITCHOPTIONS", "LINEUPOPTIONS", "ROSTEROPTIONS"};
// The first six belong to the roster page and the last two to the lineup page, which arrowOnPage
// tests by index.
const char *const arrows[8] = {"HITUP",  "HITDOWN", "PITCHUP",  "PITCHDOWN",
                               "DLUP",   "DLDOWN",  "BENCHUP",  "BENCHDOWN"};

// What a press asked for this frame; handled in the loop, the first one only.
struct Pending {
    int button = -1; // index into buttons
    int arrow = -1;
    int grid = -1, row = -1;
};
Pending pending;

// The order carries meaning: buttonOnPage tests ranges of it, the set-up moves the first three,
// and buttonNames follows it.
enum Button : int {
    B_LINEUPCARD, B_PITROTATION, B_DEFENSE, B_TRADES,
    B_ROSTERL, B_PLAYERINFOL, B_LOADSAVEL,
    B_ROSTERP, B_PLAYERINFOP,
    B_ROSTERD, B_PLAYERINFOD,
    B_COUNT
};
const char *const buttonNames[B_COUNT] = {"LINEUPCARD", "PITROTATION", "DEFENSE",  "TRADES",
                                          "ROSTERL",    "PLAYERINFOL", "LOADSAVEL", "ROSTERP",
                                          "PLAYERINFOP", "ROSTERD",    "PLAYERINFOD"};

// Copies into the node's own buffer, cut to fit, so the caller's text may be a local one.
void setText(FELAYOUTSTRUCT *n, const char *text) {
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

int setupTeam(int index) { return FERES_GetSetupTeam(index); }

// ---------------------------------------------------------------- the statistics table

// The team statistics screen's page of the club, in roster-slot order.
void FEROSTER_LoadStatTable() {
    static_assert(FEROSTER_CATEGORIES == FESTATTEAM_COLUMNS);
    // Static, so this page does not take up stack; each call fills it again.
    static FESTATTEAM_Page page;
    FESTATTEAM_FillPage(&page, ed.team, sc.statPeriod);
    for (int c = 0; c < FEROSTER_CATEGORIES; c++) labels[c] = FE_Text(FESTATTEAM_headers[c]);
    for (int slot = 0; slot < 25; slot++) {
        FEROSTER_StatRow &r = rows[slot];
        r = {};
        // Slots past the end of the club's page keep the empty texts just set, so no earlier
        // team's player stays behind.
        if (slot >= page.count) continue;
        const FESTATTEAM_Entry &e = page.entries[slot];
        FMT_CopyField(r.name, sizeof r.name, e.name);
        FMT_CopyField(r.number, sizeof r.number, e.jersey);
        for (int c = 0; c < FEROSTER_CATEGORIES; c++)
            FMT_CopyField(r.stat[c], sizeof r.stat[c], e.texts[c]);
    }
    for (int slot = 0; slot < 25; slot++) {
        const int p = LEAGUE_GetSlotPosition(ed.team, slot);
        // The code is an unsigned byte, so a slot whose position comes back negative is stored as
        // 0.
        sc.positionCodes[slot] = uint8_t(p < 0 ? 0 : p);
    }
    // Marks the table as current; whoever makes it out of date sets refresh to 1 again.
    sc.refresh = 0;
}

// Gives an empty text for a category out of range or a label not yet loaded, so the result can be
// passed on without a check.
const char *label(int category) {
    return category >= 0 && category < FEROSTER_CATEGORIES && labels[category] ? labels[category]
                                                                               : "";
}

// ---------------------------------------------------------------- drawing

// The categories of the four stat columns (grid columns 2..5); a lineup or defence grid
// shows the entry's position first.
int category(int grid, int column) {
    const bool withPos = grid == 3 || grid == 4 || grid == 7;
    return withPos && column == 0 ? -1 : std::min(sc.statStart + column, FEROSTER_CATEGORIES - 1);
}

void FEROSTER_FillHeaders() {
    // All eight headers take their colour from the lineup grid, so that they look alike.
    const uint32_t fill = grids[3] ? grids[3]->highlightColour : 0;
    for (int g = 0; g < 8; g++) {
        FELAYOUTSTRUCT *grid = grids[g];
        if (!grid) continue;
        FE_GridSetRowFill(grid, 0, fill, 256);
        FE_GridSetRowTextColour(grid, 0, WHITE, BLACK);
        FE_GridSetCellText(grid, 0, 0, "#");
        FE_GridSetCellText(grid, 0, 1, gridDefs[g].title);
        for (int c = 0; c < 4; c++) {
            const int k = category(g, c);
            FE_GridSetCellText(grid, 0, 2 + c, k < 0 ? "Pos" : label(k));
        }
    }
}

// One body row: a roster slot (or -1 for a blank row), the text of column 2 when the row
// shows a lineup position, and whether it is selected.
void fillRow(int g, int row, int slot, const char *position, bool selected) {
    FELAYOUTSTRUCT *grid = grids[g];
    if (!grid) return;
    // Grid row 0 is the header, so body row 0 is grid row 1.
    const int r = row + 1;
    if (slot < 0 || slot >= 25) {
        for (int c = 0; c < 6; c++) FE_GridSetCellText(grid, r, c, " ");
        FE_GridResetRowFill(grid, r);
        return;
    }
    FE_GridSetCellText(grid, r, 0, rows[slot].number);
    FE_GridSetCellText(grid, r, 1, rows[slot].name);
    for (int c = 0; c < 4; c++) {
        const int k = category(g, c);
        // A lineup row shows the position it plays, a bench row the player's own.
        FE_GridSetCellText(grid, r, 2 + c,
                           k >= 0 ? rows[slot].stat[k] : position ? position : rows[slot].stat[0]);
    }
    // The other branch matters as well: without the reset a row would keep its highlight after the
    // selection moved on.
    if (selected)
        FE_GridSetRowFill(grid, r, grid->highlightColour2, 256);
    else
        FE_GridResetRowFill(grid, r);
}

// The selection is an index into the list, not a row, so the highlight moves with its player when
// the list scrolls. With top 3, row 2 shows entry 5, or stays blank if the list holds only five.
void fillList(int g, const FEROSTER_List &list, int selected) {
    for (int row = 0; row < gridDefs[g].rows; row++) {
        const int at = list.top + row;
        fillRow(g, row, at < list.count ? list.slots[at] : -1, nullptr, at == selected);
    }
}

void fillBatting(int g, int rowsShown) {
    const bool defense = g == 7;
    for (int row = 0; row < gridDefs[g].rows; row++) {
        // The defence page passes 9 for its ten-row grid, so the tenth row is always blanked.
        if (row >= rowsShown || row >= ed.lineup.count || ed.lineup.id[row] < 0) {
            fillRow(g, row, -1, nullptr, false);
            continue;
        }
        // Two rows can be selected at once, and each of the two pages has its own pair.
        const bool sel = defense ? (row == ed.firstDef || row == ed.secondDef)
                                 : (row == ed.firstBat || row == ed.secondBat);
        fillRow(g, row, ed.lineup.slot[row],
                FEROSTER_positionLabels[std::min<int>(ed.lineup.position[row], 9)], sel);
        // The name as the lineup holds it (the player's name on the shown team), fitted to
        // its column.
        char fitted[sizeof ed.lineup.name[row]];
        if (grids[g]) FE_GridSetCellText(grids[g], row + 1, 1, FMT_FitText(fitted, ed.lineup.name[row], 160));
    }
}

void fillRotation() {
    for (int row = 0; row < gridDefs[5].rows; row++) {
        // Places past rotationSize become blank rows, as do places that hold no slot.
        const int slot = row < ed.rotationSize ? ed.rotationSlots[row] : -1;
        fillRow(5, row, slot, nullptr, row == ed.firstRot || row == ed.secondRot);
    }
}

// Fills the body rows of the current page only, but the headers of all eight grids. The table is
// reloaded first when out of date, because the rows are copied from it.
void FEROSTER_RefreshPage() {
    if (sc.refresh) FEROSTER_LoadStatTable();
    switch (sc.page) {
    case FEROSTER_ROSTER:
        fillList(0, ed.hitters, -1);
        fillList(1, ed.pitchers, -1);
        fillList(2, ed.injured, -1);
        break;
    case FEROSTER_LINEUP:
        fillBatting(3, 10);
        fillList(4, ed.bench, ed.benchSel);
        break;
    case FEROSTER_PITCHING:
        fillRotation();
        fillList(6, ed.spare, ed.spareSel);
        break;
    case FEROSTER_DEFENSE: fillBatting(7, 9); break;
    }
    FEROSTER_FillHeaders();
    for (FELAYOUTSTRUCT *g : grids)
        if (g) g->redrawMark = 1;
    FE_MarkAllDirty();
}

// ---------------------------------------------------------------- set-up

// Trades change the league's rosters: none is offered while the player file's last load
// failed (the players it would list are blanks).
bool tradesHidden() {
    // Screen 48 is the one the TRADES button leads to, so the button goes when that screen is not
    // available.
    return ed.team >= 30 || (FE_userRecordMode != 0 && !FE_CareerMode()) ||
           FE_settings.byte(FE_GAMEMODE) == 2 || !FE_ScreenAvailable(48) || PLAYERDB_LoadFailure();
}

void showUserName() {
    // In this flow the name and its bar are hidden whatever the manager's name is.
    if (FE_screenLoop.flowList == PLAYOFFSETUPFLOW) {
        FE_HideNodeByName(FE_root, "USERNAMETEXT");
        FE_HideNodeByName(FE_root, "USERNAMEBAR");
        return;
    }
    const char *name = LEAGUE_GetManagerName(ed.team);
    if (name && name[0]) {
        char text[33] = {};
        std::memcpy(text, name, 32);
        setText(FE_FindNode(FE_root, "USERNAMETEXT"), text);
        FE_ShowNodeByName(FE_root, "USERNAMEBAR");
        FE_ShowNodeByName(FE_root, "USERNAMETEXT");
    } else {
        FE_HideNodeByName(FE_root, "USERNAMETEXT");
        FE_HideNodeByName(FE_root, "USERNAMEBAR");
    }
}

void showTeam() {
    // The team number picks the frame directly; a number outside 0..31 shows the nearest end.
    FE_SelectFrameByName("LOGOLIST", std::clamp<int>(ed.team, 0, 31));
    FE_SelectFrameByName("TEAMNAMELIST", std::clamp<int>(ed.team, 0, 31));
}

// Switches what is visible and sets sc.page, which the press filters and FEROSTER_RefreshPage go
// by. It fills no grid, so a refresh has to follow.
void showPage(int page) {
    for (int p = 0; p < 4; p++) {
        if (p == page) continue;
        FE_HideNodeByName(FE_root, groups[p]);
        FE_HideNodeByName(FE_root, panels[p]);
    }
    FE_ShowNodeByName(FE_root, groups[page]);
    FE_ShowNodeByName(FE_root, panels[page]);
    FE_SelectFrameByName("BGLIST", page);
    sc.page = page;
}

// Selections are indices into these lists, so after a rebuild an old index may stand for another
// player.
void rebuildLists() {
    FEROSTER_ListPitchers();
    FEROSTER_ListHitters();
    FEROSTER_BuildLineup();
    FEROSTER_ListBench();
    FEROSTER_ListInjured();
    FEROSTER_LoadRotation();
    FEROSTER_ListSparePitchers();
}

// Shared by all the buttons, which it tells apart by node name; the page change itself waits for
// the loop.
void onButton(FELAYOUTSTRUCT *n) {
    for (int b = 0; b < B_COUNT; b++)
        if (pending.button < 0 && std::strcmp(n->name, buttonNames[b]) == 0) pending.button = b;
}
void onArrow(FELAYOUTSTRUCT *n) {
    for (int a = 0; a < 8; a++)
        if (pending.arrow < 0 && std::strcmp(n->name, arrows[a]) == 0) pending.arrow = a;
}
void onGrid(FELAYOUTSTRUCT *n) {
    int row, column;
    if (pending.grid >= 0 || !FE_GridHitTest(n, &row, &column)) return;
    // A press on the header is ignored. The row is stored without it, so grid row 1 becomes body
    // row 0.
    for (int g = 0; g < 8; g++)
        if (grids[g] == n && row >= 1) pending.grid = g, pending.row = row - 1;
}

void FEROSTER_SwitchTeam(FELAYOUTSTRUCT *bar) {
    // Must come first: ed.team and the lineup still belong to the team being left.
    FEROSTER_CommitLineup(ed.team);
    // A sideFlag of 1 stands for the first set-up team. Testing the flag as well lets the switch
    // work when both set-up teams are the same club.
    if (ed.team == setupTeam(0) && sc.sideFlag == 1) {
        ed.team = setupTeam(1);
    } else {
        ed.team = setupTeam(0);
    }
    sc.sideFlag ^= 1;
    // The side is the flag turned round: from flag 1, side 0 the first switch gives flag 0, side
    // 1, and the next one goes back.
    ed.side = sc.sideFlag ? 0 : 1;
    FE_SetScrollBarPos(bar, sc.sideFlag, 0);
    sc.refresh = 1;
    showTeam();
    // Loads the new team's rows at once and clears refresh, so the FEROSTER_RefreshPage below does
    // not load them a second time.
    FEROSTER_LoadStatTable();
    rebuildLists();
    switch (sc.page) {
    case FEROSTER_DEFENSE: ed.firstDef = ed.secondDef = -1, sc.statStart = 2; break;
    // The pitching page starts its columns at category 33, the others at 2.
    case FEROSTER_PITCHING: sc.statStart = 33; break;
    case FEROSTER_LINEUP: ed.firstBat = ed.secondBat = -1, sc.statStart = 2; break;
    default: sc.statStart = 2, ed.hitters.top = ed.pitchers.top = 0; break;
    }
    FE_SetScrollBar("STATSB", 42, sc.statStart);
    FEROSTER_RefreshPage();
    showUserName();
    FE_PlaySound(CUE_CLICK);
}

void FEROSTER_StatColumnsScrolled(FELAYOUTSTRUCT *bar) {
    // The bar has 42 positions, hence 0..41. No reload is needed, as rows holds every category and
    // only the columns shown change.
    sc.statStart = std::clamp<int>(bar->value, 0, 41);
    FE_SetScrollBar("STATSB", 42, sc.statStart);
    FE_PlaySound(CUE_CLICK);
    FEROSTER_RefreshPage();
}

// Needs sc.sideFlag and ed.team set beforehand, since the team bar, the logo and the trade button
// depend on them.
void FEROSTER_SetUpWidgets() {
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    // League modes 1 and 2 use statistics period 0, all other modes period 1.
    sc.statPeriod = league == 1 || league == 2 ? 0 : 1;
    sc.refresh = 1;
    sc.statStart = 2;
    showPage(FEROSTER_ROSTER);
    FE_ShowModeTitle("MODE");
    FE_SetScrollBar("TEAMSB", 2, sc.sideFlag);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "TEAMSB")) n->onChange = FEROSTER_SwitchTeam;
    FE_SetScrollBar("STATSB", 42, sc.statStart);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "STATSB")) n->onChange = FEROSTER_StatColumnsScrolled;
    showTeam();
    for (int b = 0; b < B_COUNT; b++)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, buttonNames[b])) n->onPress = onButton;
    // With TRADES gone, the three buttons before it in the enum are moved by 25, 50 and 90.
    if (tradesHidden()) {
        FE_HideNodeByName(FE_root, "TRADES");
        const int shift[3] = {25, 50, 90};
        for (int b = 0; b < 3; b++)
            if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, buttonNames[b])) FE_MoveNode(n, shift[b], 0);
    }
    // Buttons that lead to a screen not there are not offered.
    for (int b : {B_PLAYERINFOL, B_PLAYERINFOP, B_PLAYERINFOD})
        if (!FE_ScreenAvailable(56)) FE_HideNodeByName(FE_root, buttonNames[b]);
    if (!FE_ScreenAvailable(14)) FE_HideNodeByName(FE_root, buttonNames[B_LOADSAVEL]);
    for (int g = 0; g < 8; g++) {
        grids[g] = FE_FindNode(FE_root, gridDefs[g].name);
        if (!grids[g]) continue;
        grids[g]->onPress = onGrid;
        FE_GridClearAllText(grids[g]);
        // The columns add up to 25 + 140 + 4 * 60 = 405: number, name, and the four that category
        // assigns.
        FE_GridSetColumnWidth(grids[g], 0, 25);
        FE_GridSetColumnWidth(grids[g], 1, 140);
        for (int c = 2; c < 6; c++) FE_GridSetColumnWidth(grids[g], c, 60);
    }
    FE_SetUpDataGrids();
    for (const char *name : arrows)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name)) n->onPress = onArrow;
    showUserName();
}

// ---------------------------------------------------------------- pages and leaving

// The roster slot handed to the player statistics screen.
int infoSlot() {
    if (sc.page == FEROSTER_PITCHING) {
        if (ed.firstRot >= 0 && ed.firstRot < ed.rotationSize && ed.rotationSlots[ed.firstRot] >= 0)
            return ed.rotationSlots[ed.firstRot];
        if (ed.spareSel >= 0 && ed.spareSel < ed.spare.count) return ed.spare.slots[ed.spareSel];
        return 0;
    }
    const int32_t first = sc.page == FEROSTER_DEFENSE ? ed.firstDef : ed.firstBat;
    const int32_t second = sc.page == FEROSTER_DEFENSE ? ed.secondDef : ed.secondBat;
    if (first >= 0 && first < 10) return ed.lineup.slot[first];
    if (second >= 0 && second < 10) return ed.lineup.slot[second];
    return 0;
}

void switchPage(int page) {
    // Comes first, because the refresh at the end draws whichever page sc.page names.
    showPage(page);
    if (sc.refresh) FEROSTER_LoadStatTable();
    rebuildLists();
    switch (page) {
    // Only the selections of the page being opened are cleared; -1 means none.
    case FEROSTER_DEFENSE: ed.firstDef = ed.secondDef = -1; break;
    case FEROSTER_PITCHING: ed.firstRot = ed.secondRot = ed.spareSel = -1; break;
    case FEROSTER_LINEUP:
        ed.firstBat = ed.secondBat = ed.benchSel = -1;
        ed.bench.top = 0;
        break;
    default: break;
    }
    FEROSTER_RefreshPage();
}

// 1 when another screen was asked for.
int FEROSTER_PageButtonPressed(int b) {
    FE_PlaySound(CUE_CLICK);
    switch (b) {
    case B_LINEUPCARD: switchPage(FEROSTER_LINEUP); return 0;
    case B_PITROTATION: switchPage(FEROSTER_PITCHING); return 0;
    case B_DEFENSE: switchPage(FEROSTER_DEFENSE); return 0;
    case B_ROSTERL:
    case B_ROSTERD: switchPage(FEROSTER_ROSTER); return 0;
    case B_ROSTERP:
        // The pitching page may have its columns at 33 after a team change, so going back to the
        // roster returns them to 2.
        sc.statStart = 2;
        FE_SetScrollBar("STATSB", 42, sc.statStart);
        switchPage(FEROSTER_ROSTER);
        return 0;
    case B_TRADES:
        FE_selTeam = ed.team;
        // The result goes back to the loop, so the screen is left only when the change was
        // accepted.
        return FE_GotoScreen(48);
    case B_LOADSAVEL:
        FE_lineupTeam = ed.team;
        return FE_GotoScreen(14);
    case B_PLAYERINFOL:
    case B_PLAYERINFOP:
    case B_PLAYERINFOD:
        FE_selTeam = ed.team;
        // Read while this page's selections still stand; the team and the slot are set before the
        // change of screen.
        FE_selOther = infoSlot();
        return FE_GotoScreen(56);
    default: return 0;
    }
}

// Which buttons, arrows and grids belong to a page.
bool buttonOnPage(int b) {
    switch (sc.page) {
    case FEROSTER_ROSTER: return b <= B_TRADES;
    case FEROSTER_LINEUP: return b >= B_ROSTERL && b <= B_LOADSAVEL;
    case FEROSTER_PITCHING: return b == B_ROSTERP || b == B_PLAYERINFOP;
    default: return b == B_ROSTERD || b == B_PLAYERINFOD;
    }
}
bool arrowOnPage(int a) { return sc.page == FEROSTER_ROSTER ? a < 6 : sc.page == FEROSTER_LINEUP && a >= 6; }
bool gridOnPage(int g) {
    // Indexed by page: page 3, the roster, owns grids 0 to 2, and page 0, the defence, owns grid 7
    // alone.
    constexpr int first[4] = {7, 5, 3, 0}, last[4] = {7, 6, 4, 2};
    return g >= first[sc.page] && g <= last[sc.page];
}

// The null name ends the table.
const FE_FlowEntry flowTable[] = {{"SETUP", 2}, {nullptr, 0}};

} // namespace

int FEROSTER_TeamRosterScreen(int) {
    if (!FE_OpenScreen("ztmrost", "teamrost.fel")) return 0;
    const int before = FE_GetReturnScreen();
    // Screens 14, 48 and 56 are opened from here, so coming back from one must not replace the
    // real caller: entered from 27, then 56 and back, the caller is still 27.
    if (before != 14 && before != 48 && before != 56) sc.caller = before;
    sc.sideFlag = 1;
    ed = {};
    ed.team = setupTeam(0);
    ed.side = 0;
    FEROSTER_redraw = FEROSTER_RefreshPage;
    FEROSTER_SetUpWidgets();
    FEROSTER_LoadStatTable();
    rebuildLists();
    // Row 0 is a real row, so "nothing selected" has to be -1 and the zeroed state is not enough.
    ed.firstRot = ed.secondRot = ed.spareSel = ed.firstDef = ed.secondDef = -1;
    FEROSTER_RefreshPage();

    for (;;) {
        // Cleared before each poll; the handlers note a press only while its field is still -1.
        pending = {};
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK) {
            FE_SetButtonStateByName(code == FE_NAV_FORWARD ? "FORWARD" : "BACK", FE_FACE_PRESSED);
            // Forward and back both return to the caller, or to screen 2 when none is known.
            FE_GotoScreen(sc.caller > 0 ? sc.caller : 2);
            break;
        }
        if (FE_CheckFlowTable(flowTable)) break;
        int leave = 0;
        // A button goes before an arrow and an arrow before a grid; a press that belongs to
        // another page lets the next kind be tried.
        if (pending.button >= 0 && buttonOnPage(pending.button)) {
            leave = FEROSTER_PageButtonPressed(pending.button);
        } else if (pending.arrow >= 0 && arrowOnPage(pending.arrow)) {
            FEROSTER_ScrollButtonPressed(pending.arrow);
        } else if (pending.grid >= 0 && gridOnPage(pending.grid)) {
            FEROSTER_GridCellClicked(pending.grid, pending.row);
        }
        if (leave) break;
        FE_Frame();
    }
    // Every way out of the loop passes here, so the shown team's lineup is committed however the
    // screen is left.
    FEROSTER_CommitLineup(ed.team);
    // FEROSTER_RefreshPage writes to the grid nodes, so the hook is taken away before the layout
    // is unloaded.
    FEROSTER_redraw = nullptr;
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
