// The league leaders screen (47): the 30 best players, or the teams, of the Aurora League,
// the Nimbus League or both in 19 categories, eight at a time, this season's statistics or
// last year's real ones.
#pragma once

#include "femanifest.h"

#include <cstdint>

constexpr int FELEADERS_SCREENCATS = 19;
constexpr int FELEADERS_LISTSIZE = 30;
constexpr int FELEADERS_SHOWNCATS = 8;
constexpr int FELEADERS_SHOWNROWS = 15;
constexpr int FELEADERS_VALUESTEPS = 60; // two steps a team

// Formatter ids and text-table headers of the categories, in column order.
extern const int FELEADERS_categoryIds[FELEADERS_SCREENCATS];
extern const int FELEADERS_categoryHeaders[FELEADERS_SCREENCATS];

struct FELEADERS_Row {
    char name[35];
    char team[50];
    char texts[FELEADERS_SHOWNCATS][10];
};

struct FELEADERS_Screen {
    int32_t sortCategory;  // 0..18
    int32_t firstCategory; // 0..11
    int32_t group = 2;     // 0 Aurora, 1 Nimbus, 2 both; kept between visits
    int32_t firstRow;      // 0..15
    int32_t mode;          // 0 players, 1 teams
    int32_t source;        // 0 this season, 1 last year's real statistics
    int32_t stepsDone;     // steps of the team value table computed, 0..60
    int32_t playerTeams[FELEADERS_LISTSIZE], playerSlots[FELEADERS_LISTSIZE],
        playerValues[FELEADERS_LISTSIZE];
    int32_t teams[FELEADERS_LISTSIZE];
    int32_t teamValues[FELEADERS_SCREENCATS][FELEADERS_LISTSIZE];
    FELEADERS_Row rows[FELEADERS_LISTSIZE];
};
extern FELEADERS_Screen FELEADERS_screen;

// One step of the team value table: team step / 2, categories 0..9 on an even step and
// 10..18 on an odd one, from the screen's source. Steps outside 0..59 do nothing.
void FELEADERS_TeamValueStep(int step);
// Runs the steps not done yet.
void FELEADERS_FinishTeamValues();
// A team figure as the screen prints it: averages in thousandths, the earned run average in
// hundredths, per-mille figures in tenths, innings as whole innings of the outs, counts as
// they are.
void FELEADERS_TeamFigureText(int id, int32_t value, char *text, int size);
// Fills the 30 rows of the current mode from the ranked lists, ranking them first when
// asked; unfilled entries show "-". Names are fitted in the font selected.
void FELEADERS_FillRows(int rerank);
// On the loaded screen: the grid's column widths of the current mode; the rows filled in
// the grid's own font and put into the grid from the first visible row and category.
void FELEADERS_SetColumnWidths();
void FELEADERS_ShowRows(int rerank);

int FELEADERS_LeadersScreen(int index);

inline constexpr FE_ManifestEntry FE_statLeLeEntries[] = {
    {"SHAPELIST1", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID1", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VERTSB1", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"BUTTON%d", FE_BUTTON, 1, 5, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SEASON97", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"CURRENT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestStatLeLe = FE_MakeManifest("statlele", FE_statLeLeEntries);
