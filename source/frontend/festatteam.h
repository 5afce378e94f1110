// The team statistics screen (50): the players of one club with 45 statistics each, ranked
// by the column whose header the user clicks, this season's figures or last year's real
// ones. Its page builder is shared with the roster screen, which shows a page unsorted.
#pragma once

#include "femanifest.h"

#include <cstdint>

constexpr int FESTATTEAM_COLUMNS = 45;
constexpr int FESTATTEAM_ENTRIES = 25;
constexpr int FESTATTEAM_SHOWNCOLUMNS = 8; // statistic columns the grid shows at once
constexpr int FESTATTEAM_SHOWNROWS = 14;   // entries the grid shows at once

// Formatter ids and text-table headers of the 45 columns, in column order.
extern const int FESTATTEAM_ids[FESTATTEAM_COLUMNS];
extern const int FESTATTEAM_headers[FESTATTEAM_COLUMNS];

struct FESTATTEAM_Entry {
    char name[50];   // fitted to 140 pixels
    char jersey[50]; // "%i"
    char texts[FESTATTEAM_COLUMNS][10];
    int32_t values[FESTATTEAM_COLUMNS];
    int32_t slot; // the roster slot the entry came from
};

struct FESTATTEAM_Page {
    char clubName[52];
    FESTATTEAM_Entry entries[FESTATTEAM_ENTRIES];
    int32_t firstColumn;   // 0..37
    int32_t clickedColumn; // 0..7
    int32_t firstRow;      // 0..11
    int32_t sortColumn;    // firstColumn + clickedColumn at the click
    int32_t count;         // the club's filled roster slots
};

// The club's full name ("" outside 0..29).
const char *FESTATTEAM_ClubName(int team);
// Fills the page for a club (clamped to 0..35) and a source (0 this season, 1 last year's
// real statistics) with its entries in roster-slot order; the view fields are kept.
void FESTATTEAM_FillPage(FESTATTEAM_Page *page, int team, int source);
// The key an entry ranks by in a column: its value, except that an earned run average of
// 1 or more becomes 2^31 - 1 - v, so that the lowest average ranks first and players
// without innings (0) or no pitching line (-1) rank after every pitcher with innings.
int32_t FESTATTEAM_SortKey(int column, int32_t value);
// Rearranges the entries by the sort column's keys, highest first, equal keys in slot order.
void FESTATTEAM_SortPage(FESTATTEAM_Page *page);
// The club the screen opens on in the playoffs: the next club after `team` (29 wraps to 0)
// that is in the playoff list, stepping at least once; `team` itself when no club of the
// list is found in one turn.
int FESTATTEAM_NextPlayoffTeam(int team, const int8_t list[8]);
// The next team of the list (8 entries, -1 none) from team in the direction (-1 down, else
// up), wrapping over 0..29; team itself when no other is listed.
int FESTATTEAM_StepListedTeam(int team, int direction, const int8_t list[8]);
// "AL" or "NL", and "West", "Central" or "East" of a club 0..29 ("" otherwise).
const char *FESTATTEAM_LeagueText(int team);
const char *FESTATTEAM_DivisionText(int team);

int FESTATTEAM_TeamStatsScreen(int index);

// The page shown, kept between visits.
extern FESTATTEAM_Page FESTATTEAM_page;

inline constexpr FE_ManifestEntry FE_statRostEntries[] = {
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID1", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"LOGOS", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMES", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"DIVISIONTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "NL"},
    {"LEAGUETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Central"},
    {"SOB%d", FE_BUTTON, 1, 5, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONDOWN", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestStatRost = FE_MakeManifest("statrost", FE_statRostEntries);
