// The league leaders screen (47).
#include "feleadscreen.h"

#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "feleaders.h"
#include "fepointer.h"
#include "fescreen.h"
#include "festats.h"
#include "festatteam.h"
#include "fetexttable.h"
#include "fewidget.h"
#include "fmt.h"
#include "hudpanels.h"
#include "league.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Runs the league leaders screen: a grid of ranked players or teams with a window of eight
// statistics. FELEADERS_screen holds the choices, the ranked lists and the finished row texts, and
// the handlers change it and then call refresh, which fills the rows and draws them. Ranking is
// repeated only when the order can change, not on scrolling. The team figures are slow to gather,
// so the main loop computes them one step per frame, and a switch to team mode finishes the
// remaining steps first.
const int FELEADERS_categoryIds[FELEADERS_SCREENCATS] = {0,  3,  4,  13, 10, 11, 6,  7,  9, 8,
                                                         16, 15, 34, 31, 37, 39, 36, 49, 50};
// Text table numbers, parallel to FELEADERS_categoryIds: the same index must name the same
// statistic in both arrays.
const int FELEADERS_categoryHeaders[FELEADERS_SCREENCATS] = {
    443, 109, 110, 119, 116, 117, 112, 113, 115, 114, 122, 121, 140, 137, 144, 146, 143, 156, 157};

// The league group starts at both leagues and is kept from visit to visit.
FELEADERS_Screen FELEADERS_screen{};

namespace {

constexpr int PITCHER = 1;
constexpr uint32_t WHITE = 0xFFFFFFFFu, BLACK = 0xFF000000u;

// The grid's column widths in each mode; a name column's text starts a few pixels in and
// is fitted to leave as much room again before the next column.
constexpr int playerWidths[11] = {35, 120, 55, 43, 43, 43, 43, 43, 43, 43, 43};
// Replaces just the first three widths in team mode; the columns after them keep the players' 43.
constexpr int teamWidths[3] = {35, 174, 42};
constexpr int NAMEMARGIN = 10;

void blankRow(FELEADERS_Row &row) {
    FMT_CopyField(row.name, sizeof row.name, "-");
    FMT_CopyField(row.team, sizeof row.team, "-");
    for (auto &t : row.texts) FMT_CopyField(t, sizeof t, "-");
}

// Formats the eight visible categories for one player. The blocks are read once and serve all
// eight.
void fillPlayerRow(FELEADERS_Row &row, int team, int slot) {
    const FELEADERS_Screen &s = FELEADERS_screen;
    char name[LEAGUE_NAMESIZE + 1] = {}, fitted[LEAGUE_NAMESIZE + 1];
    LEAGUE_GetSlotPlayerName(team, slot, name);
    // Ends the name at the buffer's last byte, whatever length was written before it.
    name[LEAGUE_NAMESIZE] = 0;
    FMT_CopyField(row.name, sizeof row.name,
                  FMT_FitText(fitted, name, playerWidths[1] - NAMEMARGIN));
    FMT_CopyField(row.team, sizeof row.team, HUD_TeamAbbreviation(team));
    PLAYERDB_PlayerRatings ratings{};
    LEAGUE_GetPlayerRatings(team, slot, &ratings);
    STATS_BatterBlock batter{};
    STATS_PitcherBlock pitcher{};
    LEAGUE_GetBatterStatsNoSplits(team, slot, &batter, s.source);
    // As in the ranking, a pitcher is formatted with his pitching block and 14, a batter with null
    // and 0, so that the shown figure agrees with the one ranked.
    const bool pitches = LEAGUE_GetSlotPosition(team, slot) == PITCHER;
    if (pitches) LEAGUE_GetPitcherStatsNoSplits(team, slot, &pitcher, s.source);
    for (int k = 0; k < FELEADERS_SHOWNCATS; k++) {
        const int cat = s.firstCategory + k;
        if (cat >= FELEADERS_SCREENCATS) {
            FMT_CopyField(row.texts[k], sizeof row.texts[k], "");
            continue;
        }
        char text[32] = {};
        int32_t value = 0;
        FESTATS_FormatStat(text, FELEADERS_categoryIds[cat], &batter, pitches ? &pitcher : nullptr,
                           &ratings, &value, pitches ? 14 : 0);
        FMT_CopyField(row.texts[k], sizeof row.texts[k], text);
    }
}

// Reads the figures from teamValues instead of computing them, so the table must be complete for
// the current source before team rows are filled.
void fillTeamRow(FELEADERS_Row &row, int team) {
    const FELEADERS_Screen &s = FELEADERS_screen;
    FMT_CopyField(row.name, sizeof row.name, "");
    char fitted[sizeof row.team];
    FMT_CopyField(fitted, sizeof fitted, FESTATTEAM_ClubName(team));
    // The club name is fitted in place, to 174 - 10 = 164 pixels.
    FMT_CopyField(row.team, sizeof row.team,
                  FMT_FitText(fitted, fitted, teamWidths[1] - NAMEMARGIN));
    for (int k = 0; k < FELEADERS_SHOWNCATS; k++) {
        const int cat = s.firstCategory + k;
        char text[32] = {};
        if (cat < FELEADERS_SCREENCATS)
            FELEADERS_TeamFigureText(FELEADERS_categoryIds[cat], s.teamValues[cat][team], text,
                                     sizeof text);
        FMT_CopyField(row.texts[k], sizeof row.texts[k], text);
    }
}

} // namespace

// Computes half a team's categories. Step 7, for example, is team 3 with categories 10 to 18.
void FELEADERS_TeamValueStep(int step) {
    if (step < 0 || step >= FELEADERS_VALUESTEPS) return;
    FELEADERS_Screen &s = FELEADERS_screen;
    const int team = step / 2;
    const int first = step % 2 == 0 ? 0 : 10, last = step % 2 == 0 ? 9 : 18;
    for (int cat = first; cat <= last; cat++)
        s.teamValues[cat][team] = FELEADERS_TeamValue(team, FELEADERS_categoryIds[cat], s.source);
}

// Goes on from stepsDone, so steps already run by the main loop are not repeated. After a change
// of source the count is 0 and the whole table is computed here.
void FELEADERS_FinishTeamValues() {
    FELEADERS_Screen &s = FELEADERS_screen;
    s.stepsDone = std::clamp<int>(s.stepsDone, 0, FELEADERS_VALUESTEPS);
    while (s.stepsDone < FELEADERS_VALUESTEPS) FELEADERS_TeamValueStep(s.stepsDone++);
}

// Expects the units FELEADERS_TeamValue returns, such as hundredths for id 34. Negative rates are
// shown as zero, and a size of 0 or less writes nothing.
void FELEADERS_TeamFigureText(int id, int32_t value, char *text, int size) {
    char buf[32];
    if (id == 0 || id == 13)
        FMT_Thousandths(buf, std::max(value, 0));
    else if (id == 34)
        FMT_Hundredths(buf, std::max(value, 0));
    else if (id == 12 || id == 33)
        FMT_Tenths(buf, std::max(value, 0));
    else if (id == 36)
        std::snprintf(buf, sizeof buf, "%i", value / 3);
    else
        std::snprintf(buf, sizeof buf, "%i", value);
    if (size > 0) FMT_CopyField(text, size_t(size), buf);
}

// Without rerank the stored lists keep their order and just the texts are made again, which is
// enough after scrolling rows or categories.
void FELEADERS_FillRows(int rerank) {
    FELEADERS_Screen &s = FELEADERS_screen;
    s.sortCategory = std::clamp<int>(s.sortCategory, 0, FELEADERS_SCREENCATS - 1);
    // The last start is 19 - 8 = 11, which keeps all eight columns on real categories.
    s.firstCategory =
        std::clamp<int>(s.firstCategory, 0, FELEADERS_SCREENCATS - FELEADERS_SHOWNCATS);
    const int id = FELEADERS_categoryIds[s.sortCategory];
    if (s.mode == 0) {
        if (rerank)
            FELEADERS_RankPlayers(s.playerTeams, s.playerSlots, s.playerValues, id, s.group,
                                  s.source, FELEADERS_LISTSIZE);
        for (int i = 0; i < FELEADERS_LISTSIZE; i++) {
            const int team = s.playerTeams[i], slot = s.playerSlots[i];
            // Unfilled places hold -1 for team and slot and must not reach the roster calls.
            if (team < 0 || team > 29 || slot < 0 || slot >= 25)
                blankRow(s.rows[i]);
            else
                fillPlayerRow(s.rows[i], team, slot);
        }
    } else {
        if (rerank) FELEADERS_RankTeams(s.teams, id, s.group, s.source, FELEADERS_LISTSIZE);
        for (int i = 0; i < FELEADERS_LISTSIZE; i++) {
            const int team = s.teams[i];
            if (team < 0 || team > 29)
                blankRow(s.rows[i]);
            else
                fillTeamRow(s.rows[i], team);
        }
    }
}

namespace {

// ---- The screen ----

FE_RadioGroup groupRadio, modeRadio;
int32_t shownGroup = 2, shownMode = 3; // the radios' values acted on
// Taken on entry, for the FORWARD button to go back to.
int32_t returnScreen = 2;

FELAYOUTSTRUCT *grid() { return FE_FindNode(FE_root, "DATAGRID1"); }

// The grid column of the first statistic: 3 with players, 2 with teams.
int firstStatColumn() { return FELEADERS_screen.mode == 0 ? 3 : 2; }

// Rebuilds the whole grid from the row texts, since old cells would otherwise remain when the mode
// or window changes. Row 0 is the header, so entry r of the window goes to row 1 + r.
void draw() {
    FELAYOUTSTRUCT *g = grid();
    if (!g) return;
    const FELEADERS_Screen &s = FELEADERS_screen;
    const int first = firstStatColumn();
    FE_GridClearAllText(g);
    FE_GridResetAllFills(g);
    FE_GridSetRowFill(g, 0, g->headerColour, 256);
    FE_GridSetCellText(g, 0, 0, "RNK");
    if (s.mode == 0) {
        FE_GridSetCellText(g, 0, 1, "PLAYER");
        FE_GridSetCellText(g, 0, 2, "TEAM");
    } else {
        FE_GridSetCellText(g, 0, 1, "TEAM");
    }
    for (int k = 0; k < FELEADERS_SHOWNCATS; k++) {
        const int cat = s.firstCategory + k;
        if (cat >= FELEADERS_SCREENCATS) break;
        FE_GridSetCellText(g, 0, first + k, FE_Text(FELEADERS_categoryHeaders[cat]));
        // Marks the column the list is ordered by. When that category is scrolled out of the
        // window no column is marked, though the order stays.
        if (cat == s.sortCategory)
            for (int r = 1; r <= FELEADERS_SHOWNROWS; r++)
                FE_GridSetCellFill(g, r, first + k, g->highlightColour, 256);
    }
    for (int r = 0; r < FELEADERS_SHOWNROWS; r++) {
        const int entry = s.firstRow + r;
        if (entry < 0 || entry >= FELEADERS_LISTSIZE) continue;
        const FELEADERS_Row &row = s.rows[entry];
        char rank[16];
        // The rank is the place in the list, so tied players show different numbers.
        std::snprintf(rank, sizeof rank, "%i", entry + 1);
        FE_GridSetCellText(g, 1 + r, 0, rank);
        if (s.mode == 0) {
            FE_GridSetCellText(g, 1 + r, 1, row.name);
            FE_GridSetCellText(g, 1 + r, 2, row.team);
        } else {
            FE_GridSetCellText(g, 1 + r, 1, row.team);
        }
        for (int k = 0; k < FELEADERS_SHOWNCATS; k++)
            FE_GridSetCellText(g, 1 + r, first + k, row.texts[k]);
    }
    // All eleven columns are set each time because column 2 is a team name with players and a
    // statistic with teams.
    for (int c = 0; c < 11; c++) FE_GridSetColumnJustify(g, c, c < first ? 0 : 1);
    FE_GridSetRowTextColour(g, 0, WHITE, BLACK);
    g->redrawMark = 1;
    FE_MarkAllDirty();
}

void refresh(int rerank) { FELEADERS_ShowRows(rerank); }
void setWidths() { FELEADERS_SetColumnWidths(); }

// Moves the window and the scroll bar together; setting one alone would leave the bar showing a
// different place from the rows.
void topRow() {
    FELEADERS_screen.firstRow = 0;
    if (FELAYOUTSTRUCT *bar = FE_FindNode(FE_root, "VERTSB1")) FE_SetScrollBarPos(bar, 0, 0);
}

void onRows(FELAYOUTSTRUCT *bar) {
    FELEADERS_Screen &s = FELEADERS_screen;
    if (s.mode == 1 && s.group == 0) {
        // Fourteen teams fit on one page: the bar stays where the rows are.
        FE_SetScrollBarPos(bar, s.firstRow, 0);
    } else {
        // The last window starts at 30 - 15 = 15 and shows entries 15 to 29.
        s.firstRow = std::clamp<int>(bar->value, 0, FELEADERS_LISTSIZE - FELEADERS_SHOWNROWS);
    }
    FE_PlaySound(1005);
    refresh(0);
}

void onCategories(FELAYOUTSTRUCT *bar) {
    FELEADERS_screen.firstCategory =
        std::clamp<int>(bar->value, 0, FELEADERS_SCREENCATS - FELEADERS_SHOWNCATS);
    FE_SetScrollBarRangeByName("HORZSB1", FELEADERS_SCREENCATS - FELEADERS_SHOWNCATS + 1);
    FE_PlaySound(1005);
    refresh(0);
}

// A click on any row of a statistic's column sorts by it. With players shown and firstCategory 5,
// column 4 gives category 5 + (4 - 3) = 6.
void onGridClick(FELAYOUTSTRUCT *g) {
    FELEADERS_Screen &s = FELEADERS_screen;
    int row = -1, column = -1;
    if (!FE_GridHitTest(g, &row, &column)) return;
    const int first = firstStatColumn();
    if (column < first || column >= first + FELEADERS_SHOWNCATS) return;
    const int cat = s.firstCategory + (column - first);
    // The current sort category is left alone, which saves reading every roster again for the same
    // order.
    if (cat == s.sortCategory || cat >= FELEADERS_SCREENCATS) return;
    s.sortCategory = cat;
    topRow();
    refresh(1);
    FE_PlaySound(FE_SND_ACCEPT);
}

// The team table is finished before the mode changes, because refresh fills the team rows from it
// straight away.
void setMode(int mode) {
    FELEADERS_Screen &s = FELEADERS_screen;
    if (mode == 1) FELEADERS_FinishTeamValues();
    s.mode = mode;
    setWidths();
    topRow();
    refresh(1);
}

// Always returns to the player list, which does not use the team table, so the old source's
// figures are not shown.
void setSource(int source) {
    FELEADERS_Screen &s = FELEADERS_screen;
    s.source = source;
    s.mode = 0;
    setWidths();
    topRow();
    refresh(1);
    // Both values are set together so that the main loop sees no change and does not call setMode
    // a second time.
    modeRadio.value = shownMode = 3;
    FE_RefreshRadioGroup(&modeRadio);
    FE_PlaySound(FE_SND_SPIN);
    // Makes the main loop compute the team table again from the new source.
    s.stepsDone = 0;
}
void onSeason97(FELAYOUTSTRUCT *n) {
    setSource(1);
    FE_SetButtonState(n, FE_FACE_NORMAL);
}
void onCurrent(FELAYOUTSTRUCT *n) {
    setSource(0);
    FE_SetButtonState(n, FE_FACE_NORMAL);
}

const FE_FlowEntry flowTable[] = {{"SETUP", FE_FLOW_LEAVE}, {nullptr, 0}};

} // namespace

// Sets the player widths first and then lays the team widths over them, so switching modes either
// way leaves no width from the other mode.
void FELEADERS_SetColumnWidths() {
    FELAYOUTSTRUCT *g = grid();
    if (!g) return;
    for (int c = 0; c < 11; c++) FE_GridSetColumnWidth(g, c, playerWidths[c]);
    if (FELEADERS_screen.mode == 1)
        for (int c = 0; c < 3; c++) FE_GridSetColumnWidth(g, c, teamWidths[c]);
}

void FELEADERS_ShowRows(int rerank) {
    // Names are fitted in the grid's own font.
    if (FELAYOUTSTRUCT *g = grid(); g && g->bodyFont >= 0) FE_SelectFont(g->bodyFont & ~0x4000);
    // The font must be selected by now, since the name fitting measures in it.
    FELEADERS_FillRows(rerank);
    draw();
}

// Resets the choices except the league group, sets up the controls and then polls until the user
// leaves. It returns 0 in every case; the next screen is chosen through FE_GotoScreen or the flow
// table.
int FELEADERS_LeadersScreen(int) {
    FELEADERS_Screen &s = FELEADERS_screen;
    const int league = FE_settings.byte(FE_LEAGUEMODE);
    // League modes 1 and 2 start with this season's statistics, other modes with last year's.
    s.source = league == 1 || league == 2 ? 0 : 1;
    s.sortCategory = s.firstCategory = s.mode = s.firstRow = 0;
    s.stepsDone = 0;
    s.group = std::clamp<int>(s.group, 0, 2);
    returnScreen = FE_GetReturnScreen();
    if (!FE_OpenScreen("zleaders", "statlele.fel")) return 0;
    FE_quitCheck = 0; // Main menu asks below, both questions before the mode is left
    // The range counts positions: 30 - 15 + 1 = 16 gives starts 0 to 15.
    FE_SetScrollBar("VERTSB1", FELEADERS_LISTSIZE - FELEADERS_SHOWNROWS + 1, 0);
    FE_SetScrollBar("HORZSB1", FELEADERS_SCREENCATS - FELEADERS_SHOWNCATS + 1, 0);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "VERTSB1")) n->onChange = onRows;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "HORZSB1")) n->onChange = onCategories;
    groupRadio = {};
    groupRadio.count = 3;
    groupRadio.value = s.group;
    const char *groupNames[3] = {"BUTTON1", "BUTTON2", "BUTTON3"};
    for (int i = 0; i < 3; i++) groupRadio.ids[i] = i, groupRadio.names[i] = groupNames[i];
    FE_BindRadioGroup(&groupRadio);
    modeRadio = {};
    modeRadio.count = 2;
    // The mode radio uses ids 3 and 4, so its values must be turned into modes 0 and 1 before use.
    modeRadio.value = 3;
    modeRadio.ids[0] = 3, modeRadio.names[0] = "BUTTON4";
    modeRadio.ids[1] = 4, modeRadio.names[1] = "BUTTON5";
    FE_BindRadioGroup(&modeRadio);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "SEASON97")) n->onPress = onSeason97;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "CURRENT")) n->onPress = onCurrent;
    const int list = FE_screenLoop.flowList;
    if (list == 1 || list == 23) {
        // No season statistics in an exhibition or a series.
        FE_HideNodeByName(FE_root, "SEASON97");
        FE_HideNodeByName(FE_root, "CURRENT");
    }
    FE_SetButtonStateByName("BACK", FE_FACE_DISABLED);
    if (FELAYOUTSTRUCT *g = grid()) g->onPress = onGridClick;
    setWidths();
    FE_SetUpDataGrids();
    FE_ShowModeTitle("SHAPELIST1");
    refresh(1);

    // Starting equal to the radios keeps the first pass of the loop from ranking everything again.
    shownGroup = groupRadio.value;
    shownMode = modeRadio.value;
    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_CODE_LEFTMODE) break;
        if (code == FE_NAV_FORWARD) {
            // Falls back to screen 2 when there was no usable opener or it cannot be opened.
            if (returnScreen <= 1 || !FE_GotoScreen(returnScreen)) FE_GotoScreen(2);
            FE_SetButtonStateByName("FORWARD", FE_FACE_PRESSED);
            FE_PlaySound(FE_SND_SPIN);
            break;
        }
        if (FE_CheckFlowTable(flowTable)) {
            FE_PlaySound(FE_SND_ACCEPT);
            // When the user declines, the loop simply goes on with this screen.
            if (FE_LeaveModeToMainMenu()) break;
        }
        // The league and mode radios have no handler of their own here; the loop notices their new
        // values after the input has been dispatched.
        if (groupRadio.value != shownGroup) {
            shownGroup = groupRadio.value;
            s.group = std::clamp<int>(shownGroup, 0, 2);
            topRow();
            refresh(1);
        }
        if (modeRadio.value != shownMode) {
            shownMode = modeRadio.value;
            setMode(shownMode == 4 ? 1 : 0);
        }
        FE_Frame();
        // One step after each frame spreads the 60 steps over 60 frames and keeps the screen
        // responsive meanwhile.
        if (s.stepsDone < FELEADERS_VALUESTEPS) FELEADERS_TeamValueStep(s.stepsDone++);
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
