// The team roster screen (30): the two set-up teams' rosters on four pages over one layout,
// the roster with statistics, the lineup card, the pitching rotation and the defence; the
// editing itself is lineupedit.h.
#pragma once

#include "femanifest.h"

#include <cstdint>

int FEROSTER_TeamRosterScreen(int index);

enum FEROSTER_Page : int32_t {
    FEROSTER_DEFENSE = 0,
    FEROSTER_PITCHING = 1,
    FEROSTER_LINEUP = 2,
    FEROSTER_ROSTER = 3,
};

// Labels of the fielding positions 0..9.
extern const char *const FEROSTER_positionLabels[10];

// One row of the team statistics table: the player's name, his number and the texts of the
// categories (category 0 his position).
constexpr int FEROSTER_CATEGORIES = 45;
struct FEROSTER_StatRow {
    char name[32];
    char number[4];
    char stat[FEROSTER_CATEGORIES][10];
};

// What the screen keeps beside the editing model.
struct FEROSTER_Screen {
    int32_t page;
    int32_t statStart;  // first category in the stat columns (0..41)
    int32_t statPeriod; // 0 season, 1 real life
    int32_t refresh;    // the statistics table is rebuilt before the next page is drawn
    int32_t caller;     // the screen BACK and FORWARD return to
    int32_t sideFlag;   // 1 while set-up team 0 is shown
    uint8_t positionCodes[25];
};
extern FEROSTER_Screen FEROSTER_screen;

inline constexpr FE_ManifestEntry FE_teamRostEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BGLIST", FE_SHAPELIST, 0, 0, 4, FE_PLAIN, {}, 4, nullptr},
    {"LOGOLIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAMELIST", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 32, nullptr},
    {"MODE", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 13, nullptr},
    {"TEAMSB", FE_HORZSB, 0, 0, 2, FE_SCROLLBAR, {}, 0, nullptr},
    {"STATSB", FE_HORZSB, 0, 0, 42, FE_SCROLLBAR, {}, 0, nullptr},
    {"USERNAMEBAR", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"USERNAMETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "Maximilian Oberholtzer"},
    {"ROSTERGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LINEUPGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PITCHGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DEFENSEGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"ROSTEROPTIONS", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LINEUPOPTIONS", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PITCHOPTIONS", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DEFENSEOPTIONS", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HITTERGRIDR", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PITCHERGRIDR", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DLGRIDR", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STARTGRIDL", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BENCHGRIDL", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"ROTATIONGRIDP", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PITCHERGRIDP", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STARTGRIDD", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HITUP", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HITDOWN", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PITCHUP", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PITCHDOWN", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DLUP", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DLDOWN", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BENCHUP", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BENCHDOWN", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LINEUPCARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PITROTATION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"DEFENSE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TRADES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ROSTERL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYERINFOL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"LOADSAVEL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ROSTERP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYERINFOP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"ROSTERD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"PLAYERINFOD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestTeamRost = FE_MakeManifest("teamrost", FE_teamRostEntries);
