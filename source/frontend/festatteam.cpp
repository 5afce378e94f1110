// The team statistics screen (50) and its page builder.
#include "festatteam.h"

#include "feseries.h"

#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "festadium.h"
#include "festats.h"
#include "fetexttable.h"
#include "fewidget.h"
#include "fmt.h"
#include "league.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Builds a page of one club's players, with a display text and a raw value per statistic, ranks it
// by a column and shows a window of it in a grid. Data runs from FESTATTEAM_FillPage through
// FESTATTEAM_SortPage to drawPage; refill does the first two, and its callers draw afterwards. The
// hooks change scr and FESTATTEAM_page, and the loop in FESTATTEAM_TeamStatsScreen watches
// scr.state for a request to leave. Filling comes before sorting because it puts the entries back
// in roster-slot order, on which ties depend.
const int FESTATTEAM_ids[FESTATTEAM_COLUMNS] = {
    61, 66, 67, 1,  0,  19, 20, 13, 14, 8,  9,  6,  7,  3,  15, 4,  2,  26, 27, 16, 25, 18, 10,
    11, 12, 57, 22, 58, 21, 48, 49, 50, 41, 31, 32, 37, 38, 51, 33, 36, 45, 53, 54, 39, 34};
// Parallel to FESTATTEAM_ids: an index means the same column in both, so a column is added or
// moved in both at once. Index 44, for example, pairs formatter id 34 with text 140, "ERA".
const int FESTATTEAM_headers[FESTATTEAM_COLUMNS] = {
    166, 557, 558, 107, 443, 125, 126, 119, 120, 114, 115, 112, 113, 109, 121,
    110, 108, 132, 133, 122, 148, 124, 116, 117, 118, 162, 128, 163, 127, 155,
    156, 157, 131, 137, 138, 144, 145, 158, 139, 143, 152, 160, 161, 146, 140};

FESTATTEAM_Page FESTATTEAM_page{};

namespace {

// ERA is a formatter id, to be compared with FESTATTEAM_ids[column] and not with a column number;
// PITCHER is a value of rating attribute 9.
constexpr int ERA = 34, PITCHER = 1;
constexpr uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;
constexpr int64_t KEYTOP = 2147483647; // 2^31 - 1

} // namespace

const char *FESTATTEAM_ClubName(int team) {
    return team >= 0 && team < 30 ? FESTADIUM_stadiumInfo[team].club : "";
}

const char *FESTATTEAM_LeagueText(int team) {
    if (team < 0 || team > 29) return "";
    return team <= 13 ? "AL" : "NL";
}

// The tests rely on their order: 4..8 is Central because 0..3 has already returned. Clubs 0..3 and
// 14..18 are West, 4..8 and 19..24 Central, and what remains, 9..13 and 25..29, is East.
const char *FESTATTEAM_DivisionText(int team) {
    if (team < 0 || team > 29) return "";
    if (team <= 3 || (team >= 14 && team <= 18)) return "West";
    if (team <= 8 || (team >= 19 && team <= 24)) return "Central";
    return "East";
}

void FESTATTEAM_FillPage(FESTATTEAM_Page *page, int team, int source) {
    if (!page) return;
    team = std::clamp(team, 0, 35);
    FMT_CopyField(page->clubName, sizeof page->clubName, FESTATTEAM_ClubName(team));
    page->count = std::clamp(LEAGUE_GetRosterCount(team), 0, FESTATTEAM_ENTRIES);
    for (int slot = 0; slot < FESTATTEAM_ENTRIES; slot++) {
        FESTATTEAM_Entry &e = page->entries[slot];
        e = FESTATTEAM_Entry{};
        e.slot = slot;
        if (slot >= page->count) continue;
        char name[LEAGUE_NAMESIZE + 1] = {};
        LEAGUE_GetSlotPlayerName(team, slot, name);
        // The buffer has one byte more than LEAGUE_NAMESIZE, so a name that fills its whole field
        // still ends in a zero.
        name[LEAGUE_NAMESIZE] = 0;
        char fitted[sizeof name];
        FMT_FitText(fitted, name, 140);
        FMT_CopyField(e.name, sizeof e.name, fitted);
        PLAYERDB_PlayerRatings ratings{};
        LEAGUE_GetPlayerRatings(team, slot, &ratings);
        std::snprintf(e.jersey, sizeof e.jersey, "%i", LEAGUE_GetSlotJerseyNumber(team, slot));
        STATS_BatterBlock batter{};
        LEAGUE_GetBatterStats(team, slot, &batter, source);
        STATS_PitcherBlock pitcher{};
        // A player who is not a pitcher gets no pitching block: the formatter receives null and 0
        // in place of the block and 14.
        const bool pitches = PLAYERDB_GetAttribute(&ratings, 9) == PITCHER;
        if (pitches) LEAGUE_GetPitcherStats(team, slot, &pitcher, source);
        for (int c = 0; c < FESTATTEAM_COLUMNS; c++) {
            char text[32] = {};
            int32_t value = 0;
            FESTATS_FormatStat(text, FESTATTEAM_ids[c], &batter, pitches ? &pitcher : nullptr,
                               &ratings, &value, pitches ? 14 : 0);
            FMT_CopyField(e.texts[c], sizeof e.texts[c], text);
            e.values[c] = value;
        }
    }
}

// With raw averages 250 and 400 the keys are 2147483397 and 2147483247, so the lower average has
// the higher key and comes first. Values of 1 or more keep the difference within 32 bits.
int32_t FESTATTEAM_SortKey(int column, int32_t value) {
    if (column >= 0 && column < FESTATTEAM_COLUMNS && FESTATTEAM_ids[column] == ERA && value >= 1)
        return int32_t(KEYTOP - value);
    return value;
}

void FESTATTEAM_SortPage(FESTATTEAM_Page *page) {
    if (!page) return;
    const int n = std::clamp<int>(page->count, 0, FESTATTEAM_ENTRIES);
    const int column = std::clamp<int>(page->sortColumn, 0, FESTATTEAM_COLUMNS - 1);
    page->sortColumn = column;
    int32_t keys[FESTATTEAM_ENTRIES], ranks[FESTATTEAM_ENTRIES];
    for (int i = 0; i < n; i++) keys[i] = FESTATTEAM_SortKey(column, page->entries[i].values[column]);
    // ranks[i] is the place entry i moves to: keys 10, 30, 20 give ranks 2, 0, 1. Whole entries
    // are moved, so slot still leads back to the roster after the sort.
    FESTATS_SortLeagueValues(n, keys, ranks, 0);
    FESTATTEAM_Entry sorted[FESTATTEAM_ENTRIES];
    for (int i = 0; i < n; i++) sorted[std::clamp<int>(ranks[i], 0, n - 1)] = page->entries[i];
    std::copy(sorted, sorted + n, page->entries);
}

// Tries one team number at a time, so the nearest listed team in the direction wins: from 28
// upwards with 2 and 5 listed it passes 29, 0 and 1 and returns 2. Thirty steps end on the
// starting team again, and the -1 entries match nothing because t stays within 0..29. A null list
// leaves the team unchanged.
int FESTATTEAM_StepListedTeam(int team, int direction, const int8_t list[8]) {
    if (!list) return team;
    int t = team;
    for (int step = 0; step < 30; step++) {
        t = direction < 0 ? (t <= 0 ? 29 : t - 1) : (t >= 29 ? 0 : t + 1);
        for (int k = 0; k < 8; k++)
            if (list[k] == t) return t;
    }
    return team;
}

int FESTATTEAM_NextPlayoffTeam(int team, const int8_t list[8]) {
    return FESTATTEAM_StepListedTeam(team, 1, list);
}

namespace {

// ---- The screen ----

struct Screen {
    int32_t choice = 0; // 0 back to the caller, 1 the main menu
    // 1 while the screen runs, 2 to end it for the leaders' screen, 0 when the mode was left and
    // the next screen is already chosen.
    int32_t state = 0;
    int32_t team = 0;
    int32_t source = 0;
    int32_t caller = 2;
    bool toLeaders = false;
};
Screen scr;

FELAYOUTSTRUCT *grid() { return FE_FindNode(FE_root, "DATAGRID1"); }

// The names' column; a name in it is fitted to leave the cell's inset (5 pixels) free at
// both ends.
constexpr int NAMECOLUMN = 135, NAMEWIDTH = NAMECOLUMN - 10;

void setText(const char *name, const char *text) {
    FELAYOUTSTRUCT *n = FE_FindNode(FE_root, name);
    if (!n) return;
    FMT_CopyField(n->textBuf, sizeof n->textBuf, text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

// Redraws the whole grid from the page without asking the league again. Grid row 0 holds the
// headers, column 0 the rank, column 1 the name and columns 2 to 9 the statistics from firstColumn
// on. Texts and fills are cleared first, so rows without an entry stay blank and an old highlight
// disappears.
void drawPage() {
    FELAYOUTSTRUCT *g = grid();
    if (!g) return;
    const FESTATTEAM_Page &p = FESTATTEAM_page;
    FE_GridClearAllText(g);
    FE_GridResetAllFills(g);
    FE_GridSetRowFill(g, 0, g->headerColour, 256);
    FE_GridSetCellText(g, 0, 0, "RNK");
    // The club's name heads the names' column, fitted in the header's font to leave the
    // cell's inset free before the first statistic's column.
    if (g->headerFont >= 0) FE_SelectFont(g->headerFont & ~0x4000);
    char club[sizeof p.clubName];
    FMT_FitText(club, p.clubName, NAMEWIDTH);
    FE_GridSetCellText(g, 0, 1, club);
    for (int k = 0; k < FESTATTEAM_SHOWNCOLUMNS; k++) {
        const int column = p.firstColumn + k;
        if (column >= FESTATTEAM_COLUMNS) break;
        FE_GridSetCellText(g, 0, 2 + k, FE_Text(FESTATTEAM_headers[column]));
        if (column == p.sortColumn) {
            for (int r = 1; r <= FESTATTEAM_SHOWNROWS; r++)
                FE_GridSetCellFill(g, r, 2 + k, g->highlightColour, 256);
        }
    }
    for (int r = 0; r < FESTATTEAM_SHOWNROWS; r++) {
        const int entry = p.firstRow + r;
        if (entry < 0 || entry >= p.count) continue;
        const FESTATTEAM_Entry &e = p.entries[entry];
        char rank[16];
        std::snprintf(rank, sizeof rank, "%i", entry + 1);
        FE_GridSetCellText(g, 1 + r, 0, rank);
        FE_GridSetCellText(g, 1 + r, 1, e.name);
        for (int k = 0; k < FESTATTEAM_SHOWNCOLUMNS; k++) {
            const int column = p.firstColumn + k;
            if (column < FESTATTEAM_COLUMNS) FE_GridSetCellText(g, 1 + r, 2 + k, e.texts[column]);
        }
    }
    FE_GridSetColumnJustify(g, 0, 0);
    FE_GridSetColumnJustify(g, 1, 0);
    for (int c = 2; c < 10; c++) FE_GridSetColumnJustify(g, c, 1);
    FE_GridSetRowTextColour(g, 0, WHITE, BLACK);
    g->redrawMark = 1;
    FE_MarkAllDirty();
}

// Rereads the league and ranks the page again without drawing it. Sorting a page already ranked by
// another column would leave ties in that older order, hence the fresh fill each time.
void refill() {
    // Names are fitted in the grid's own font.
    if (FELAYOUTSTRUCT *g = grid(); g && g->bodyFont >= 0) FE_SelectFont(g->bodyFont & ~0x4000);
    FESTATTEAM_FillPage(&FESTATTEAM_page, scr.team, scr.source);
    FESTATTEAM_SortPage(&FESTATTEAM_page);
}

void showClub() {
    FE_SelectFrameByName("LOGOS", scr.team);
    FE_SelectFrameByName("TEAMNAMES", scr.team);
    // The node names are crossed: DIVISIONTEXT shows AL or NL and LEAGUETEXT the division,
    // matching their default texts in the manifest.
    setText("DIVISIONTEXT", FESTATTEAM_LeagueText(scr.team));
    setText("LEAGUETEXT", FESTATTEAM_DivisionText(scr.team));
}

void changeClub(int team) {
    scr.team = team;
    FESTATTEAM_page.firstRow = 0;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) FE_SetScrollBarPos(bar, 0, 0);
    showClub();
    refill();
    FE_PlaySound(FE_SND_ACCEPT);
    drawPage();
}

// In a series only its clubs are shown; null elsewhere.
const int8_t *seriesClubs() {
    const SEASON_Bracket *b = FE_screenLoop.flowList == 23 ? FESERIES_Bracket() : nullptr;
    return b ? b->teamList : nullptr;
}

void step(int direction) {
    if (const int8_t *clubs = seriesClubs())
        changeClub(FESTATTEAM_StepListedTeam(scr.team, direction, clubs));
    else
        changeClub(direction < 0 ? (scr.team == 0 ? 29 : scr.team - 1) : (scr.team == 29 ? 0 : scr.team + 1));
}

void onUp(FELAYOUTSTRUCT *) { step(-1); }
void onDown(FELAYOUTSTRUCT *) { step(1); }
void onHome(FELAYOUTSTRUCT *) { changeClub(FERES_GetSetupTeam(0) % 30); }
void onVisitors(FELAYOUTSTRUCT *) { changeClub(FERES_GetSetupTeam(1) % 30); }

void onLeaders(FELAYOUTSTRUCT *) {
    scr.toLeaders = true;
    FE_PlaySound(FE_SND_ACCEPT);
    scr.state = 2;
}

void setSource(int source) {
    scr.source = source;
    refill();
    drawPage();
    FE_PlaySound(FE_SND_ACCEPT);
}
void onSeason(FELAYOUTSTRUCT *) { setSource(0); }
void onReal(FELAYOUTSTRUCT *) { setSource(1); }

void onRows(FELAYOUTSTRUCT *bar) {
    FESTATTEAM_page.firstRow = std::clamp<int>(bar->value, 0, FESTATTEAM_ENTRIES - FESTATTEAM_SHOWNROWS);
    FE_PlaySound(1005);
    drawPage();
}

// No refill is needed, because the page holds the texts of all 45 columns and the ranking does not
// depend on the window.
void onColumns(FELAYOUTSTRUCT *bar) {
    FESTATTEAM_page.firstColumn =
        std::clamp<int>(bar->value, 0, FESTATTEAM_COLUMNS - FESTATTEAM_SHOWNCOLUMNS);
    FE_PlaySound(1005);
    drawPage();
}

// Turns a click into a column of the page: with firstColumn 10, grid column 5 gives 13, home runs.
// The row is not looked at, and clicks on the rank or name columns are ignored. A click on the
// column already ranked by changes nothing, so there is no reversed order.
void onGridClick(FELAYOUTSTRUCT *g) {
    int row = -1, column = -1;
    if (!FE_GridHitTest(g, &row, &column) || column < 2 || column > 9) return;
    FESTATTEAM_Page &p = FESTATTEAM_page;
    const int sort = p.firstColumn + (column - 2);
    if (sort == p.sortColumn || sort >= FESTATTEAM_COLUMNS) return;
    p.clickedColumn = column - 2;
    p.sortColumn = sort;
    p.firstRow = 0;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) FE_SetScrollBarPos(bar, 0, 0);
    refill();
    FE_PlaySound(FE_SND_ACCEPT);
    drawPage();
}

const FE_FlowEntry flowTable[] = {{"SETUP", FE_FLOW_LEAVE}, {nullptr, 0}};

bool seasonless() {
    const int list = FE_screenLoop.flowList;
    return list == 1 || list == 23;
}

} // namespace

int FESTATTEAM_TeamStatsScreen(int) {
    // Coming back from the leaders' screen (47) keeps the earlier caller; otherwise the two
    // screens would lead to each other without end.
    if (FE_GetReturnScreen() != 47) scr.caller = FE_GetReturnScreen();
    if (!FE_OpenScreen("ztmleadr", "statrost.fel")) return 0;
    FE_quitCheck = 0; // Main menu asks below, both questions before the mode is left
    scr.choice = 0;
    scr.state = 1;
    scr.toLeaders = false;
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    scr.source = league == 1 || league == 2 ? 0 : 1;
    // The bars take a number of positions, not a highest position: 25 - 14 + 1 = 12 for rows 0..11
    // and 45 - 8 + 1 = 38 for columns 0..37.
    FE_SetScrollBar("VERTSB1", FESTATTEAM_ENTRIES - FESTATTEAM_SHOWNROWS + 1, 0);
    FE_SetScrollBar("HORZSB1", FESTATTEAM_COLUMNS - FESTATTEAM_SHOWNCOLUMNS + 1, 0);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "VERTSB1")) n->onChange = onRows;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "HORZSB1")) n->onChange = onColumns;
    const struct {
        const char *name;
        FE_NodeHook hook;
    } buttons[] = {{"BUTTONUP", onUp},     {"BUTTONDOWN", onDown}, {"SOB1", onHome},
                   {"SOB2", onVisitors}, {"SOB3", onLeaders},    {"SOB4", onSeason},
                   {"SOB5", onReal}};
    for (const auto &b : buttons)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, b.name)) n->onPress = b.hook;
    if (seasonless()) {
        // No season statistics to switch to: the three other buttons close up.
        const int shifts[3] = {25, 100, 170};
        const char *names[3] = {"SOB1", "SOB2", "SOB3"};
        for (int k = 0; k < 3; k++)
            if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, names[k])) FE_MoveNode(n, shifts[k], 0);
        FE_HideNodeByName(FE_root, "SOB4");
        FE_HideNodeByName(FE_root, "SOB5");
    }
    if (!FE_ScreenAvailable(47)) FE_HideNodeByName(FE_root, "SOB3");
    FELAYOUTSTRUCT *g = grid();
    if (g) {
        static constexpr int widths[10] = {40, NAMECOLUMN, 51, 51, 51, 51, 51, 51, 51, 51};
        for (int c = 0; c < 10; c++) FE_GridSetColumnWidth(g, c, widths[c]);
        g->onPress = onGridClick;
    }
    FE_SetUpDataGrids();
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    FE_ShowModeTitle("SHAPELIST1");
    scr.team = std::clamp(FERES_GetSetupTeam(0), 0, 255) % 30;
    // In game mode 2 the screen moves on to the next playoff club, while a series keeps the setup
    // team when its own list has it.
    if (FE_settings.byte(FE_GAMEMODE) == 2)
        scr.team = FESTATTEAM_NextPlayoffTeam(scr.team, LEAGUE_GetPlayoffTeamList());
    if (const int8_t *clubs = seriesClubs(); clubs && std::find(clubs, clubs + 8, scr.team) == clubs + 8)
        scr.team = FESTATTEAM_StepListedTeam(scr.team, 1, clubs);
    FESTATTEAM_page.firstRow = 0;
    FESTATTEAM_page.firstColumn = 0;
    showClub();
    refill();
    drawPage();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_CODE_LEFTMODE) {
            scr.state = 0; // the quit question chose the main menu already
            break;
        }
        if (code == FE_NAV_FORWARD) {
            FE_SetButtonStateByName("FORWARD", FE_FACE_HIGHLIGHT);
            break;
        }
        if (FE_CheckFlowTable(flowTable)) {
            FE_PlaySound(FE_SND_ACCEPT);
            if (FE_LeaveModeToMainMenu()) {
                scr.state = 0;
                break;
            }
        }
        if (scr.state == 2) break;
        FE_Frame();
    }
    // Leaving the mode (state 0) has chosen the main menu already.
    if (scr.state != 0) {
        // FE_GotoScreen is called inside the condition, so a caller that can't be reached falls
        // through to screen 2, as does a caller of 1 or less.
        if (scr.toLeaders)
            FE_GotoScreen(47);
        else if (scr.choice == 1 || scr.caller <= 1 || !FE_GotoScreen(scr.caller))
            FE_GotoScreen(2);
        FE_PlaySound(FE_SND_SPIN);
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
