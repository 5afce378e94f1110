// The playoffs' own screens: the set-up (55), the team pick (27) that fills the bracket, and
// the bracket schedule (28) whose strip scrolls three screens wide.
#pragma once

#include "femanifest.h"
#include "fewidget.h"

#include <cstdint>

int FEPLAYOFF_SetupScreen(int index);
int FEPLAYOFF_TeamPickScreen(int index);
int FEPLAYOFF_ScheduleScreen(int index);
int FEPLAYOFF_SeriesViewScreen(int index);

// ---- Set-up ----
enum : int { FEPLAYOFF_OPTFORMAT, FEPLAYOFF_OPTINNINGS, FEPLAYOFF_OPTDH, FEPLAYOFF_OPTINJURIES,
             FEPLAYOFF_OPTUSER, FEPLAYOFF_OPTIONS };
extern FE_SpinnerDef FEPLAYOFF_setupSpinners[FEPLAYOFF_OPTIONS];
// While user records are on the innings are held at nine.
void FEPLAYOFF_HoldSetupOptions(FE_SpinnerDef spinners[FEPLAYOFF_OPTIONS]);

// ---- Team pick ----
// The eight slots' teams (slots 0..3 the first league, 4..7 the second) and user marks, kept
// between visits.
extern const int8_t FEPLAYOFF_defaultTeams[8];
extern int32_t FEPLAYOFF_slotTeams[8];
extern int32_t FEPLAYOFF_slotUser[8];
// The team the slot takes stepping by +1 or -1 from its own: within its league, wrapping, and
// never a team another slot holds.
int FEPLAYOFF_StepTeam(const int32_t teams[8], int slot, int step);
// Writes the bracket from the slots: seeds, user bytes and the first round's games (slot 2k's
// team as team B, 2k + 1's as team A of series k).
void FEPLAYOFF_WriteBracket(const int32_t teams[8], const int32_t user[8]);

// ---- Schedule ----
// Round and series of bracket series 0..6 (0..3 the first round, 4 and 5 the second, 6 the
// final), and the first slot of a bracket series.
int FEPLAYOFF_SeriesRound(int bracketSeries);
int FEPLAYOFF_SeriesFirstSlot(int bracketSeries);
// The team at a position 0..13 (2j team A, 2j + 1 team B of bracket series j); -1 none.
int FEPLAYOFF_PositionTeam(int position);
// 1 when the position can be selected: its round has been reached and both teams of its
// series are there.
int FEPLAYOFF_PositionSelectable(int position);
// The bracket's team-name pictures hold each team's name highlighted this many frames on.
constexpr int FEPLAYOFF_LITNAMES = 34;
// The league nodes' move for a strip offset and step (screen width w): which of the four
// nodes move (bits 0 ALLOGO, 1 ALTITLE, 2 NLLOGO, 3 NLTITLE) and by how much.
int FEPLAYOFF_StripMove(int offset, int step, int w, int *amount);
// One frame of the strip's scroll: moves the offset by the step (a negative step before the
// league nodes move, a positive one after), clears the step at every half screen, and
// answers the league nodes to move as FEPLAYOFF_StripMove does.
int FEPLAYOFF_AdvanceStrip(int *offset, int *step, int w, int *amount);

// ---- Series view ----
struct FEPLAYOFF_SeriesGame {
    int32_t yearDay, month, dayOfMonth; // month 0 January, day of the month from 1
    int32_t teamA, teamB, runsA, runsB;
    int32_t simulate, played;
    int32_t winsA, lossesA, winsB, lossesB; // the series score over its played games
    int32_t pitchers[2];                     // team A's and team B's; -1 none
    int32_t slot;
};
struct FEPLAYOFF_SeriesView {
    int32_t count, firstShown, lastScroll, allPlayed;
    int32_t round, series;
    FEPLAYOFF_SeriesGame games[7];
};
// The games of the series that holds a bracket position (0..13); empty for a position
// outside the bracket.
void FEPLAYOFF_BuildSeriesView(int position, FEPLAYOFF_SeriesView *view);
extern const char *const FEPLAYOFF_monthNames[8]; // "April" .. "November"

// ---- Manifests ----
inline constexpr FE_ManifestEntry FE_plySetupEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTBUTNUMGAME", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTNUMGAME", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTNUMBOFGAMES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "5-7-7"},
    {"LEFTBUTINNINGS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTINNINGS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTNUMOFINNING", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "9 INNINGS"},
    {"LEFTBUTDHRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTDHRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTDHRULE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "AURORA LEAGUE ONLY"},
    {"LEFTBUTINJURIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTINJURIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTINJURIES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"LEFTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTUSER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALL-STAR"},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestPlySetup = FE_MakeManifest("plysetup", FE_plySetupEntries);

inline constexpr FE_ManifestEntry FE_plyTeamEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMGROUP%d", FE_GROUP, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMLOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 30, nullptr},
    {"TEAMNAMEBOX", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 30, nullptr},
    {"LOGOBOX", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"HIGHLIGHTBOX", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SLOT", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VSGROUPALTOP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VSGROUPALBTM", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VSGROUPNLTOP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"VSGROUPNLBTM", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BUTTONGRPALTOP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BUTTONGRPALBTM", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BUTTONGRPNLTOP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BUTTONGRPNLBTM", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"BUTTONTOAMRL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BUTTONTONATL", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestPlyTeam = FE_MakeManifest("playteam", FE_plyTeamEntries);

inline constexpr FE_ManifestEntry FE_plySchedEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SCROLLGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMGROUP%d", FE_GROUP, 1, 14, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMLOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 30, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, -1, FE_PLAIN, {}, 32, nullptr},
    {"LOGOBOX", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMBOX", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SCORE%d", FE_GROUP, 1, 7, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEXT1", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "4"},
    {"TEXT2", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "4"},
    {"ALLOGO", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"ALTITLE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"NLLOGO", -1, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"NLTITLE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MATCHUPOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestPlySched = FE_MakeManifest("plysched", FE_plySchedEntries);

inline constexpr FE_ManifestEntry FE_plySeriesEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"SCROLLBAR", FE_VERTSB, 0, 0, -1, FE_SCROLLBAR, {}, 0, nullptr},
    {"DAYGROUP%d", FE_GROUP, 1, 2, -1, FE_PLAIN, {}, 0, nullptr},
    {"UPCOMINGGAMES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"PLAYEDGAMES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"MONTH", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "September"},
    {"DATE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "30th"},
    {"YEAR", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "1998"},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestPlySeries = FE_MakeManifest("seaview", FE_plySeriesEntries);
