// The season calendar (screen 36): one team's season month by month; and the division
// standings (screen 39).
#include "feseason.h"

#include "fe.h"
#include "fedialog.h"
#include "fedraw.h"
#include "feflow.h"
#include "fegrid.h"
#include "fepointer.h"
#include "feres.h"
#include "fescreen.h"
#include "fewidget.h"
#include "fmt.h"
#include "hudpanels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// ---- Calendar ----
const int8_t FESEASON_weekRows[12] = {4, 3, 4, 4, 5, 4, 4, 5, 4, 4, 4, 4};

namespace {

// Months count from 0, as FESEASON_DateOf returns them, so April is 3 and June and September are 5
// and 8 further down.
constexpr int APRIL = 3;

// Counts the week rows that lie before a month's page, with April's page at row 0. By the table
// above May begins at row 4, June at 4 + 5 = 9 and September at 4 + 5 + 4 + 4 + 5 = 22. April and
// the months before it give 0.
int weekOffset(int month) {
    int rows = 0;
    for (int m = APRIL; m < month && m < 12; m++) rows += FESEASON_weekRows[m];
    return rows;
}

// The first slot of the day with the team, or null.
const SEASON_Game *gameOf(const SEASON_Record *r, int day, int team) {
    // The day indexes the schedule array in the loop below, so the range test has to come first.
    if (!FESEASON_InSchedule(r, day)) return nullptr;
    for (const SEASON_Game &g : r->schedule[day])
        if (!SEASON_GameEmpty(g) && (SEASON_GameHome(g) == team || SEASON_GameVisitors(g) == team))
            return &g;
    return nullptr;
}

// A game the user still has to play: the slot is in use and carries neither the played nor the
// computer flag.
bool userGame(const SEASON_Game &g) {
    return !SEASON_GameEmpty(g) && !(g.word0 & (SEASON_G_PLAYED | SEASON_G_COMPUTER));
}

} // namespace

// Turns a cell of a month's page into a season day. Day 0 stands in the column of the season's
// starting weekday, so that weekday is subtracted. With a start weekday of 2, April's row 0 gives
// -2 in column 0 and 0 in column 2, and May's first cell gives 7 * 4 + 0 - 2 = 26. The result may
// lie outside the season, which FESEASON_CalendarBlank has to judge.
int FESEASON_CalendarDay(int month, int row, int column) {
    return 7 * (weekOffset(month) + row) + column - SEASON_GetStartWeekday();
}

// Returns 1 for a cell that must stay empty. A page shows five week rows, but most months move the
// grid on by four, so neighbouring pages share a row and the days of the other month are blanked
// on both.
int FESEASON_CalendarBlank(int month, int seasonDay) {
    const SEASON_Record *r = SEASON_GetRecord();
    if (!FESEASON_InSchedule(r, seasonDay)) return 1;
    int m, d;
    FESEASON_DateOf(seasonDay, &m, &d);
    if (m > month) return 1;
    // May and August move the grid on by a full five rows, so June's and September's pages share
    // no row with the page before. Late days of May or August in their first row would appear
    // nowhere else, so they are kept here. April keeps earlier days too, because no page comes
    // before it.
    if (m < month && month != APRIL && month != 5 && month != 8) return 1;
    return 0;
}

// Chooses the day and team the calendar opens on. teamOut is read as well as written: the team
// passed in is kept if it has a game for the user on the chosen day.
void FESEASON_CalendarOpening(int *dayOut, int *teamOut) {
    const SEASON_Record *r = SEASON_GetRecord();
    int team = *teamOut, day = SEASON_GetToday();
    if (SEASON_IsInBracket()) {
        // With the bracket under way there is no coming regular day to look for, so the last day
        // of the season is taken, or 0 for an empty season.
        day = std::max(0, SEASON_GetDayCount() - 1);
        team = SEASON_GetLeagueStatus(0);
    } else if (r) {
        // Searches from today for the first day with a game the user still has to play. If there
        // is none, the day stays today and the team stays as passed in.
        bool found = false;
        for (int d = r->today; FESEASON_InSchedule(r, d) && !found; d++) {
            const SEASON_Game *first = nullptr;
            bool keep = false;
            int user = -1;
            for (const SEASON_Game &g : r->schedule[d]) {
                if (!userGame(g)) continue;
                if (!first) first = &g;
                const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
                if (h == team || v == team) keep = true;
                // The first user team found in slot order is remembered, the home side being
                // tested before the visitors. It is needed only when the wanted team does not play
                // that day.
                if (user < 0 && SEASON_IsUserTeam(r, h)) user = h;
                if (user < 0 && SEASON_IsUserTeam(r, v)) user = v;
            }
            if (!first) continue;
            found = true;
            day = d;
            if (!keep) team = user >= 0 ? user : SEASON_GameHome(*first);
        }
    }
    // Only teams 0 to 29 have a calendar. Anything else falls back to the first user team, and to
    // team 0 if that is out of range as well.
    if (team < 0 || team > 29) team = SEASON_GetUserTeam(0);
    if (team < 0 || team > 29) team = 0;
    *dayOut = day;
    *teamOut = team;
}

namespace {

// The selected and the merely focused cell share one HIGHLIGHT node, so the colour alone tells
// them apart.
constexpr uint32_t SELECTED = 0xFFFF00, HOVERED = 0xFF5050;

// State of the open calendar. cells holds nodes of the loaded layout, with null for a missing one;
// days and blank are refilled by fillCells for each page. selected and hovered are cell numbers
// from 0 to 34, or -1 for none, and do not refer to season days.
struct Calendar {
    int month = APRIL, lastMonth = APRIL, team = 0;
    uint32_t colours[4] = {}; // home, away, played, off
    FELAYOUTSTRUCT *cells[35] = {};
    int selected = -1, hovered = -1;
    int days[35] = {};
    bool blank[35] = {};
};
Calendar cal;

// The day cells hold children of the same names, so the search starts below the one cell and not
// at the root.
FELAYOUTSTRUCT *in(int cell, const char *name) {
    return cal.cells[cell] ? FE_FindNode(cal.cells[cell]->child, name) : nullptr;
}

// The text is copied into the node's own buffer, cut to its size, so callers may pass a local
// array that is gone before the node is drawn.
void setText(FELAYOUTSTRUCT *n, const char *text) {
    if (!n) return;
    std::snprintf(n->textBuf, sizeof n->textBuf, "%s", text);
    n->text = n->textBuf;
    n->redrawMark = 1;
}

// Picture names must be four characters long: the copy takes five bytes, the terminator included,
// which is why "cpu " is padded with a space. If the node's bank has no such picture, the old one
// stays.
void setShape(FELAYOUTSTRUCT *n, const char *picture) {
    if (!n) return;
    if (const void *pic = FE_BankPictureNamed(n->bank, picture)) {
        n->shape = pic;
        std::memcpy(n->shapeName, picture, 5);
        n->redrawMark = 1;
    }
}

void highlight(int cell, bool on, uint32_t colour) {
    if (FELAYOUTSTRUCT *h = in(cell, "HIGHLIGHT")) {
        if (on) {
            h->outlineColour = colour;
            h->colour = colour;
            FE_ShowNode(h);
        } else {
            FE_HideNode(h);
        }
    }
}

// Rebuilds the 35 cells for the current month and team. It runs after any change of month, team or
// computer flag, since the days and blank marks it stores are what select and hover work from.
void fillCells() {
    const SEASON_Record *r = SEASON_GetRecord();
    for (int c = 0; c < 35; c++) {
        const int day = FESEASON_CalendarDay(cal.month, c / 7, c % 7);
        cal.days[c] = day;
        cal.blank[c] = FESEASON_CalendarBlank(cal.month, day) != 0;
        FELAYOUTSTRUCT *num = in(c, "NUM1"), *icon = in(c, "USERCPUICON"), *box = in(c, "INFOBOX");
        if (cal.blank[c]) {
            // A blank cell must be emptied as well as skipped, because the same nodes showed
            // another month's day before.
            for (FELAYOUTSTRUCT *n : {num, icon, box})
                if (n) FE_HideNode(n);
            setText(num, "");
            setText(in(c, "TEXT2"), "");
            continue;
        }
        int m, d;
        FESEASON_DateOf(day, &m, &d);
        char text[12];
        FMT_Int(text, d);
        setText(num, text);
        if (num) FE_ShowNode(num);
        if (box) FE_ShowNode(box);
        const SEASON_Game *g = gameOf(r, day, cal.team);
        // A day without a game for the team keeps the off colour; the branches below replace it.
        uint32_t colour = cal.colours[3];
        if (!g) {
            if (icon) FE_HideNode(icon);
            setText(in(c, "TEXT2"), "");
        } else {
            const bool home = SEASON_GameHome(*g) == cal.team;
            const int opponent = home ? SEASON_GameVisitors(*g) : SEASON_GameHome(*g);
            setText(in(c, "TEXT2"), HUD_TeamAbbreviation(opponent));
            if (icon) FE_ShowNode(icon);
            if (g->word0 & SEASON_G_PLAYED) {
                // Runs are stored by home and visitors, so they are turned to the shown team's
                // side first. A visiting team in a game that ended 3 to 5 for the home side has
                // mine = 5 and theirs = 3.
                const int mine = home ? SEASON_GameHomeRuns(*g) : SEASON_GameVisitorRuns(*g);
                const int theirs = home ? SEASON_GameVisitorRuns(*g) : SEASON_GameHomeRuns(*g);
                setShape(icon, mine > theirs ? "NBwo" : "NBlo");
                colour = cal.colours[2];
            } else {
                setShape(icon, (g->word0 & SEASON_G_COMPUTER) ? "cpu " : "user");
                colour = home ? cal.colours[0] : cal.colours[1];
            }
        }
        if (box) {
            box->colour = colour;
            box->redrawMark = 1;
        }
    }
    // A highlighted cell that became blank loses its highlight.
    for (int *c : {&cal.selected, &cal.hovered})
        if (*c >= 0 && cal.blank[*c]) {
            highlight(*c, false, 0);
            // Selecting moved the cell by -8, -8, so it has to be moved back before the selection
            // is forgotten. Hovering moves nothing, hence the test for which of the two is being
            // cleared.
            if (c == &cal.selected) FE_MoveNode(cal.cells[*c], 8, 8);
            *c = -1;
        }
    FE_MarkAllDirty();
}

void openMonth() {
    char text[24];
    static const char *const names[12] = {"JANUARY", "FEBRUARY", "MARCH",     "APRIL",
                                          "MAY",     "JUNE",     "JULY",      "AUGUST",
                                          "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
    std::snprintf(text, sizeof text, "%s 1998", names[cal.month]);
    setText(FE_FindNode(FE_root, "TEXT1"), text);
    // A selected cell that is still filled on the new page stays selected by position, and its day
    // becomes the one fillCells stores for it.
    fillCells();
}

void showTeam() {
    FE_SelectFrameByName("LOGO2", cal.team);
    FE_SelectFrameByName("TEAMNAME", cal.team);
    fillCells();
}

// The first press on a cell selects it; a second press on the selected cell hands the team's game
// of that day to the computer or back to the user. Blank cells take no press.
void select(int c) {
    if (c < 0 || cal.blank[c]) return;
    if (c == cal.selected) {
        SEASON_Record *r = SEASON_GetRecord();
        if (!FESEASON_InSchedule(r, cal.days[c])) return;
        for (int s = 0; s < SEASON_SLOTS; s++) {
            const SEASON_Game &g = r->schedule[cal.days[c]][s];
            if (SEASON_GameEmpty(g) || (SEASON_GameHome(g) != cal.team && SEASON_GameVisitors(g) != cal.team))
                continue;
            // A played game can no longer change hands. The loop ends at the team's first game
            // either way.
            if (!(g.word0 & SEASON_G_PLAYED)) {
                FE_PlaySound(FE_SND_ACCEPT);
                SEASON_SetComputerGame(cal.days[c], s, (g.word0 & SEASON_G_COMPUTER) ? 0 : 1);
                fillCells();
            }
            break;
        }
        return;
    }
    // The old cell goes back by the same 8, 8 it was raised by, or repeated selections would leave
    // cells shifted.
    if (cal.selected >= 0) {
        highlight(cal.selected, false, 0);
        FE_MoveNode(cal.cells[cal.selected], 8, 8);
    }
    cal.selected = c;
    FE_MoveNode(cal.cells[c], -8, -8);
    highlight(c, true, SELECTED);
    FE_MarkAllDirty();
}

// The hook gets the node alone, so the cell number is found by comparing pointers.
void onCell(FELAYOUTSTRUCT *node) {
    for (int c = 0; c < 35; c++)
        if (cal.cells[c] == node) select(c);
}

void hover() {
    int c = -1;
    // Missing cells are null, so a null focus has to be ruled out or it would match one of them.
    for (int i = 0; i < 35; i++)
        if (FE_focus && cal.cells[i] == FE_focus) c = i;
    // When the focus goes to something other than a day cell, the last hover highlight stays where
    // it is.
    if (c < 0 || c == cal.hovered) return;
    // The selected cell keeps its highlight when the focus moves away from it.
    if (cal.hovered >= 0 && cal.hovered != cal.selected) highlight(cal.hovered, false, 0);
    cal.hovered = cal.blank[c] ? -1 : c;
    if (cal.hovered >= 0)
        highlight(c, true, c == cal.selected ? SELECTED : HOVERED);
}

void onMonthLeft(FELAYOUTSTRUCT *) {
    if (cal.month <= APRIL) return;
    cal.month--;
    openMonth();
}
void onMonthRight(FELAYOUTSTRUCT *) {
    if (cal.month >= cal.lastMonth) return;
    cal.month++;
    openMonth();
}
void onTeamBar(FELAYOUTSTRUCT *bar) {
    // The bar runs over the 30 league teams; a value outside them would be stored as the team and
    // used for frames and lookups.
    if (bar->value < 0 || bar->value > 29) return;
    cal.team = bar->value;
    showTeam();
}

// Puts the calendar on its opening day and team, both on entry and for GOTOTODAY. The old
// selection must be lowered and unlit first, while the cell numbers are still known.
void openOn() {
    if (cal.selected >= 0) {
        highlight(cal.selected, false, 0);
        FE_MoveNode(cal.cells[cal.selected], 8, 8);
    }
    if (cal.hovered >= 0) highlight(cal.hovered, false, 0);
    cal.selected = cal.hovered = -1;
    int day = 0, team = cal.team;
    FESEASON_CalendarOpening(&day, &team);
    cal.team = team;
    int m, d;
    FESEASON_DateOf(day, &m, &d);
    // lastMonth is at least April by the time this runs, which std::clamp needs for its bounds to
    // be in order.
    cal.month = std::clamp(m, APRIL, cal.lastMonth);
    FE_SetScrollBar("HORZSB1", 30, cal.team);
    FE_SelectFrameByName("LOGO2", cal.team);
    FE_SelectFrameByName("TEAMNAME", cal.team);
    openMonth();
    for (int c = 0; c < 35; c++)
        if (!cal.blank[c]) {
            // The first filled cell starts out selected. As the selection was reset above, this
            // call can only select and cannot toggle a game.
            select(c);
            break;
        }
}

const FE_FlowEntry calendarFlow[] = {
    {"VIEWDAY", 38}, {"GOTOTODAY", FE_FLOW_LEAVE}, {"PLAYBALL", FE_FLOW_LEAVE}, {nullptr, 0}};

} // namespace

int FESEASON_CalendarScreen(int) {
    if (!FE_OpenScreen("zseacal", "seacal.fel")) return 0;
    // The team outlives the reset, so the calendar reopens on the club last looked at if
    // CalendarOpening agrees. The rest, node pointers included, belongs to the layout just loaded.
    const int team = cal.team;
    cal = Calendar{};
    cal.team = team;
    for (int c = 0; c < 35; c++) {
        char name[24];
        std::snprintf(name, sizeof name, "DAY%d", c + 1);
        cal.cells[c] = FE_FindNode(FE_root, name);
        if (cal.cells[c]) {
            cal.cells[c]->focusable = 1;
            cal.cells[c]->navFlags = FE_NAV_PRESS;
            cal.cells[c]->onPress = onCell;
        }
    }
    int m, d;
    // The page buttons stop at the month of the last season day, or at April if that day falls
    // earlier.
    FESEASON_DateOf(std::max(0, SEASON_GetDayCount() - 1), &m, &d);
    cal.lastMonth = std::max(APRIL, m);
    // The layout's own legend nodes supply the colours, in the order of cal.colours: home, away,
    // played, off.
    const char *colours[4] = {"HOMECOLOR", "AWAYCOLOR", "PLAYEDCOLOR", "OFFCOLOR"};
    for (int i = 0; i < 4; i++)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, colours[i])) cal.colours[i] = n->colour;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "DATEBUTLEFT")) n->onPress = onMonthLeft;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "DATEBUTRIGHT")) n->onPress = onMonthRight;
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "HORZSB1")) {
        n->onChange = onTeamBar;
        FE_SetFocus(n);
    }
    FE_SetScrollBar("VERTSB1", 1, -1);
    openOn();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        hover();
        if (code == FE_NAV_FORWARD || code == FE_NAV_BACK) {
            // FE_selTeam carries a season day between these screens, so it is set to today before
            // the hub opens.
            FE_selTeam = SEASON_GetToday();
            FE_GotoScreen(37);
            break;
        }
        if (FE_CheckFlowTable(calendarFlow)) {
            // With nothing selected the buttons act on today.
            const int day = cal.selected >= 0 ? cal.days[cal.selected] : SEASON_GetToday();
            if (FE_FocusPressed("VIEWDAY")) {
                // The day view, screen 38, takes the day to show from here.
                FE_selTeam = day;
                break;
            }
            if (FE_FocusPressed("GOTOTODAY")) {
                openOn();
            } else if (FE_FocusPressed("PLAYBALL")) {
                // The calendar is closed before the simulation, which loads a layout of its own.
                // That is also why this branch returns at once: the closing calls at the end would
                // otherwise run a second time.
                FE_EndScreen();
                FE_UnloadLayout();
                FESEASON_SimGamesScreen(day);
                FE_selTeam = SEASON_GetToday();
                FE_GotoScreen(37);
                return 0;
            }
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}

// ---- Standings ----
const char *const FESEASON_standingHeaders[22] = {
    "TEAMS", "W",     "L",     "GB",    "WP",    "STRK",  "W HOME", "W ROAD",
    "LHOME", "L ROAD", "WvALW", "WvALC", "WvALE", "WvNLW", "WvNLC",  "WvNLE",
    "LvALW", "LvALC", "LvALE", "LvNLW", "LvNLC", "LvNLE"};

namespace {
// Teams are numbered by division, so a division is a range: entry 3 * league + division up to, but
// not including, the next. League 1, division 1 is entry 4, teams 19 to 24. The largest division
// has six teams, within the seven rows used below.
constexpr int divisionBounds[7] = {0, 4, 9, 14, 19, 25, 30};
}

// Fills rows in standing order and returns the number of teams, 0 for a bad league or division.
// Unused rows have team -1.
int FESEASON_RankDivision(int league, int division, FESEASON_StandingRow rows[7]) {
    for (int i = 0; i < 7; i++) rows[i] = {{}, -1, 0, 0, 0};
    if (league < 0 || league > 1 || division < 0 || division > 2) return 0;
    const int d = 3 * league + division;
    FESEASON_StandingRow all[7];
    int n = 0, best = -1000;
    for (int t = divisionBounds[d]; t < divisionBounds[d + 1]; t++, n++) {
        FESEASON_StandingRow &row = all[n];
        row = {};
        SEASON_GetStanding(t, &row.standing);
        row.team = t;
        const int decided = row.standing.wins + row.standing.losses;
        // The percentage is kept in thousandths: 10 wins and 5 losses divide 10000 by 15.
        row.percent = FMT_DivMod(row.standing.wins * 1000, decided);
        best = std::max(best, int(row.standing.wins) - int(row.standing.losses));
    }
    // The distance to the leader is in half games, the difference in wins minus losses. A leader
    // at 10-5 has +5 and a club at 8-6 has +2, so it is 3 half games, or 1.5 games, behind.
    for (int i = 0; i < n; i++)
        all[i].behind = best - (int(all[i].standing.wins) - int(all[i].standing.losses));
    bool taken[7] = {};
    for (int rank = 0; rank < n; rank++) {
        int pick = -1;
        for (int i = 0; i < n; i++) {
            if (taken[i]) continue;
            // Level clubs are split by percentage: 6-4 and 10-8 are both at +2, but 6-4 ranks
            // first. If that is equal too, the lower team number stays ahead, and ranks still run
            // on without a shared place.
            if (pick < 0 || all[i].behind < all[pick].behind ||
                (all[i].behind == all[pick].behind && all[i].percent > all[pick].percent))
                pick = i;
        }
        taken[pick] = true;
        rows[rank] = all[pick];
        rows[rank].rank = rank + 1;
    }
    return n;
}

// Takes half games, as RankDivision stores them: 4 gives "2" and 3 gives "1.5".
void FESEASON_GamesBehindText(int g, char *text, int size) {
    if (g % 2 == 0)
        std::snprintf(text, size_t(size), "%d", g / 2);
    else
        std::snprintf(text, size_t(size), "%d.%d", g / 2, 5);
}

// Takes thousandths: 600 gives ".600", 45 gives ".045" and 1000 gives "1.000". Negative values are
// shown as ".000".
void FESEASON_PercentText(int p, char *text, int size) {
    if (p >= 1000)
        std::snprintf(text, size_t(size), "1.000");
    else
        std::snprintf(text, size_t(size), ".%03d", std::max(0, p));
}

void FESEASON_StandingColumns(const FESEASON_StandingRow &row, char t[22][16]) {
    const int team = row.team;
    std::snprintf(t[0], 16, "%s", team >= 0 && team < FERES_NICKNAMES ? FERES_teamNicknames[team] : "");
    FMT_Int(t[1], row.standing.wins);
    FMT_Int(t[2], row.standing.losses);
    FESEASON_GamesBehindText(row.behind, t[3], 16);
    FESEASON_PercentText(row.percent, t[4], 16);
    FMT_Int(t[5], row.standing.streak);
    SEASON_TeamSummary s{};
    SEASON_GetTeamSummary(team, &s);
    // The summary's order: home wins, away wins, away losses, home losses; then by
    // divisions east to west: wins and losses against the first league, wins and losses
    // against the second. The columns go home before road and west to east.
    const int columns[16] = {0, 1, 3, 2, 6, 5, 4, 12, 11, 10, 9, 8, 7, 15, 14, 13};
    // For example, the column LHOME is t[8], so i is 2 and v[3] is read, the home losses. WvALW is
    // t[10], so i is 4 and v[6] is read.
    for (int i = 0; i < 16; i++) FMT_Int(t[6 + i], s.v[columns[i]]);
}

namespace {

struct Standings {
    int league = 0, division = 0;
};
Standings stand;

const char *const divisionLabels[3] = {"WEST", "CENTRAL", "EAST"};

void fillGrid() {
    FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "DATAGRID1");
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "LEAGUELOGO"))
        setShape(n, stand.league == 0 ? "Sal2" : "Snl2");
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "LEAGUE"))
        setShape(n, stand.league == 0 ? "TNam" : "TNna");
    setText(FE_FindNode(FE_root, "DIVISIONTEXT"), divisionLabels[stand.division]);
    if (!grid) return;
    // Divisions have four to six teams, so without clearing, the last rows and user fills of a
    // larger one would remain under a smaller one.
    FE_GridClearAllText(grid);
    FE_GridResetAllFills(grid);
    for (int c = 0; c < 22; c++) {
        FE_GridSetCellText(grid, 0, c, FESEASON_standingHeaders[c]);
        FE_GridSetColumnWidth(grid, c, c == 0 ? 146 : 79);
        FE_GridSetColumnJustify(grid, c, c == 0 ? 0 : 1);
    }
    FE_GridSetRowTextColour(grid, 0, 0xFFFFFFFFu, 0xFF000000u);
    FESEASON_StandingRow rows[7];
    const int n = FESEASON_RankDivision(stand.league, stand.division, rows);
    const SEASON_Record *r = SEASON_GetRecord();
    for (int i = 0; i < n; i++) {
        char texts[22][16];
        FESEASON_StandingColumns(rows[i], texts);
        // Row 0 holds the headings, so the club of rank 1 goes to row 1.
        for (int c = 0; c < 22; c++) FE_GridSetCellText(grid, 1 + i, c, texts[c]);
        if (SEASON_IsUserTeam(r, rows[i].team)) FE_GridSetRowFill(grid, 1 + i, 0xFFFF8000u, 256);
    }
    grid->redrawMark = 1;
    FE_MarkAllDirty();
}

void pickDivision(int league, int division) {
    FE_PlaySound(FE_SND_ACCEPT);
    stand.league = league;
    stand.division = division;
    fillGrid();
}

// A hook receives the node and nothing else, so each button has its own function to carry its
// league and division.
void onALWest(FELAYOUTSTRUCT *) { pickDivision(0, 0); }
void onALCentral(FELAYOUTSTRUCT *) { pickDivision(0, 1); }
void onALEast(FELAYOUTSTRUCT *) { pickDivision(0, 2); }
void onNLWest(FELAYOUTSTRUCT *) { pickDivision(1, 0); }
void onNLCentral(FELAYOUTSTRUCT *) { pickDivision(1, 1); }
void onNLEast(FELAYOUTSTRUCT *) { pickDivision(1, 2); }

void onColumns(FELAYOUTSTRUCT *bar) {
    if (FELAYOUTSTRUCT *grid = FE_FindNode(FE_root, "DATAGRID1")) FE_GridScrollTo(grid, bar->value, 1);
}

const FE_FlowEntry standingsFlow[] = {{"SEASONSTATS", 50}, {"SETUP", 2}, {nullptr, 0}};

} // namespace

int FESEASON_StandingsScreen(int) {
    if (!FE_OpenScreen("zseasta", "seastand.fel")) return 0;
    stand = Standings{};
    const SEASON_Record *r = SEASON_GetRecord();
    int user = -1;
    // Entries that are no team number are passed over. With several user teams the highest number
    // decides which division opens; with none it is the first league's west.
    if (r)
        for (uint8_t t : r->userTeams)
            if (t < SEASON_TEAMS) user = std::max(user, int(t));
    if (user >= 0) {
        // Teams 0 to 13 form the first league. Team 20 gives league 1, and the range 19 to 24 then
        // gives division 1.
        stand.league = user >= 14 ? 1 : 0;
        for (int d = 0; d < 3; d++)
            if (user >= divisionBounds[3 * stand.league + d] &&
                user < divisionBounds[3 * stand.league + d + 1])
                stand.division = d;
    }
    const struct {
        const char *name;
        FE_NodeHook hook;
    } buttons[] = {{"BUTTONALWEST", onALWest},   {"BUTTONALCNTRL", onALCentral},
                   {"BUTTONALEAST", onALEast},   {"BUTTONNLWEST", onNLWest},
                   {"BUTTONNLCNTRL", onNLCentral}, {"BUTTONNLEAST", onNLEast}};
    for (const auto &b : buttons)
        if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, b.name)) n->onPress = b.hook;
    FE_SetScrollBar("HORZSB1", 16, 0);
    if (FELAYOUTSTRUCT *n = FE_FindNode(FE_root, "HORZSB1")) n->onChange = onColumns;
    // Buttons that lead to a screen that is not available are hidden, so they cannot be pressed.
    for (const FE_FlowEntry *row = standingsFlow; row->name; row++)
        if (!FE_ScreenAvailable(row->next)) FE_HideNodeByName(FE_root, row->name);
    FE_SetUpDataGrids();
    fillGrid();
    // A day's game that could not start comes back here: the notice names the file.
    FE_ShowLinkError();

    for (;;) {
        const int32_t code = FE_PollInput();
        FE_DispatchInput(code);
        if (code == FE_NAV_FORWARD) {
            if (!SEASON_IsPlayoffTree()) {
                FE_GotoScreen(37);
                break;
            }
            // The season-end list from this screen on: the awards follow.
            FE_SetFlow(17, 1);
            // If the flow has no next screen, the loop simply goes on here.
            if (FE_NextScreenInFlow()) break;
        } else if (code == FE_NAV_BACK) {
            // Once the playoff tree stands, BACK is ignored: outside the playoff mode the hub
            // would send the player straight back to this screen.
            if (!SEASON_IsPlayoffTree()) {
                FE_GotoScreen(37);
                break;
            }
        } else if (FE_CheckFlowTable(standingsFlow)) {
            break;
        }
        FE_Frame();
    }
    FE_EndScreen();
    FE_UnloadLayout();
    return 0;
}
