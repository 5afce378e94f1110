// A series: a small round robin of two to eight clubs in which every pair meets once, twice
// or four times, kept in the bracket at the start of the season record. The set-up (57) writes
// the settings word, the team pick (33) lays the schedule down and fills the slots, the day
// hub (37) and the simulated-games screen play the days, and the table (32) and the winner
// screen (59) close it.
//
// The bracket's words as a series reads them:
//   settings: bits 0-4 clubs, 5-9 games per pairing, 10-17 days (the bracket's last round),
//             18-20 injuries, 21-24 innings, 25-26 draft, 27-28 DH rule;
//   position: bits 0-4 the current day, 5-9 the current game of the day, 10-13 games a day;
//   teamList: the eight slots' clubs (-1 empty); wins, losses and user by club.
// A game is one SEASON_Series of the day's round: home and visitors (-1 no game), bit 8 of the
// result word the computer plays it, bit 9 played, the runs of both sides.
#pragma once

#include "femanifest.h"
#include "feseason.h"
#include "fewidget.h"
#include "season.h"

#include <array>
#include <cstdint>

constexpr int FESERIES_FORMATS = 21;
constexpr int FESERIES_ENTRIES = 113;
constexpr int FESERIES_MAXTEAMS = 8;
constexpr uint8_t FESERIES_DAYOFF = 255;
constexpr uint32_t FESERIES_COMPUTER = SEASON_SERIESCOMPUTER; // in a game's result word
constexpr uint32_t FESERIES_PLAYED = 1u << 9;

// One format of the round-robin table: its clubs, its games per pairing, and entries (day
// from 1, visiting slot, home slot 1..8 or 255 for the first slot's day off). An entry of
// day 0 is unused. A day's day-off entry follows its games.
struct FESERIES_Format {
    uint8_t teams;
    uint8_t games;
    uint8_t entries[FESERIES_ENTRIES][3];
};
static_assert(sizeof(FESERIES_Format) == 341);

extern const std::array<FESERIES_Format, FESERIES_FORMATS> FESERIES_roundRobin;

// The format of (clubs 2..8, games per pairing 1, 2 or 4), or -1.
int FESERIES_FormatIndex(int teams, int games);
// Days of a series: games per pairing x (clubs - 1), x clubs for an odd count.
int FESERIES_DaysOf(int teams, int games);
// Games a day: 1 for two or three clubs, 2 for four or five, 3 for six or seven, 4 for eight.
int FESERIES_GamesPerDay(int teams);

// The series' bracket (the one at the start of the season record), or null.
SEASON_Bracket *FESERIES_Bracket();
inline int FESERIES_Teams(const SEASON_Bracket *b) { return int(b->settings & 31); }
inline int FESERIES_GamesPerPairing(const SEASON_Bracket *b) { return int((b->settings >> 5) & 31); }
inline int FESERIES_Days(const SEASON_Bracket *b) { return int((b->settings >> 10) & 0xFF); }
inline int FESERIES_Today(const SEASON_Bracket *b) { return int(b->position & 31); }
inline int FESERIES_GameOfDay(const SEASON_Bracket *b) { return int((b->position >> 5) & 31); }
inline int FESERIES_Draft(const SEASON_Bracket *b) { return int((b->settings >> 25) & 3); }
inline int FESERIES_HomeRuns(const SEASON_Series &g) { return int((g.result >> 18) & 0xFF); }

// Clears the day records and lays down the format's pairings as slot numbers; writes the days
// into the settings and the games a day into the position word. The games a day, or 0 (with a
// message) when the settings name no format.
int FESERIES_LayDownSchedule();
// Turns the slot numbers into the slots' clubs and marks the computer's games (those of no
// user's club); the current day and game start again at 0. 0 when a slot has no club or the
// settings name no format.
int FESERIES_AssignTeams();

// ---- Screens ----
int FESERIES_SetupScreen(int index);
int FESERIES_TeamPickScreen(int index);
int FESERIES_StandingsScreen(int index);
int FESERIES_WinnerScreen(int index);
// Plays the current day's games up to the user's: 1 when the user's game has been set up,
// 0 when the day was finished (or STOP was pressed) and the series goes on, 2 when it is over.
int FESERIES_SimGamesScreen();
// The boxes of the series' current day: its games in order, each club's series record, the
// pitchers of a played game or the clubs' first starters.
void FESERIES_BuildDayView(FESEASON_DayView *view);

// ---- Set-up ----
enum : int {
    FESERIES_OPTTEAMS,
    FESERIES_OPTGAMES,
    FESERIES_OPTINNINGS,
    FESERIES_OPTDH,
    FESERIES_OPTINJURIES,
    FESERIES_OPTDRAFT,
    FESERIES_OPTUSER,
    FESERIES_OPTIONS
};
extern FE_SpinnerDef FESERIES_setupSpinners[FESERIES_OPTIONS];
// While user records are on the innings are held at nine and the draft at OFF.
void FESERIES_HoldSetupOptions(FE_SpinnerDef spinners[FESERIES_OPTIONS]);
// The settings word of the chosen options (the days are the schedule's to write).
uint32_t FESERIES_SettingsWord(const FE_SpinnerDef spinners[FESERIES_OPTIONS]);
// Clears the series part of the season record: every game without clubs, the slots empty.
void FESERIES_ClearSeries();

// ---- Team pick ----
struct FESERIES_Pick {
    int8_t slots[FESERIES_MAXTEAMS]; // -1 free
    int32_t user[SEASON_BRACKETTEAMS];
    int32_t shown;
    int32_t fresh; // set by BACK: the next visit starts with empty slots
};
extern FESERIES_Pick FESERIES_pick;
// Empty slots, no user clubs, the first club shown.
void FESERIES_ResetPick(FESERIES_Pick *pick);
// Takes the slots and user marks back from the series record. A saved club outside 0..29 or
// one already in an earlier slot frees its slot, with a message. The slots restored.
int FESERIES_RestorePick(FESERIES_Pick *pick, int teams);
// Puts the club into the first free slot of the first `teams`; the slot, or -1 when the club
// is in a slot already or none is free.
int FESERIES_AddTeam(FESERIES_Pick *pick, int team, int teams);
// Frees a filled slot: 1, or 0 when it was free.
int FESERIES_RemoveSlot(FESERIES_Pick *pick, int slot);
// Fills the first free slot with a random club (the front end's 15-bit generator) in no slot;
// the slot, or -1 when none is free.
int FESERIES_AddRandomTeam(FESERIES_Pick *pick, int teams);
// Copies the slots into the series team bytes and their user marks into the user bytes.
void FESERIES_StorePick(const FESERIES_Pick *pick, int teams);

// ---- The table ----
struct FESERIES_Row {
    int32_t team, slot;
    int32_t wins, losses, percent, behind; // percent in thousandths; behind in whole games
    int32_t runsFor, runsAgainst;
    int32_t user;
};
// The series' clubs in table order: percentage, then runs for, then fewer runs against, then
// slot; a single club without a decision last. The number of rows.
int FESERIES_FillTable(FESERIES_Row rows[FESERIES_MAXTEAMS]);
// The seven texts of a row: nickname, W, L, PCT, GB ("-" for the leader), runs for, against.
void FESERIES_RowTexts(const FESERIES_Row &row, bool leader, char texts[7][16]);
// The club at the top of the table when it was last filled (-1 before).
extern int32_t FESERIES_winner;
// 1 once every day of the series is played.
int FESERIES_IsOver();

// ---- Manifests ----
inline constexpr FE_ManifestEntry FE_serSetupEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTBUTNUMTEAMS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTNUMTEAMS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTNUMBOFTEAMS", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "8 TEAMS"},
    {"LEFTBUTNUMGAME", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTNUMGAME", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTNUMBOFGAMES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "4 GAMES"},
    {"LEFTBUTINNINGS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTINNINGS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTNUMOFINNING", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "9 INNINGS"},
    {"LEFTBUTDHRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTDHRULE", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTDHRULE", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "AURORA LEAGUE ONLY"},
    {"LEFTBUTINJURIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTINJURIES", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTINJURIES", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"DRAFTGROUP", FE_GROUP, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LEFTBUTDRAFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTDRAFT", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTDRAFT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "OFF"},
    {"LEFTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RGHTBUTUSER", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"TEXTUSER", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALL-STAR"},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSerSetup = FE_MakeManifest("setsetup", FE_serSetupEntries);

inline constexpr FE_ManifestEntry FE_serPickEntries[] = {
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"GROUP%d", FE_GROUP, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"SLOT%d", FE_BUTTON, 1, 8, -1, FE_PLAIN, {}, 0, nullptr},
    {"TEAMNAME%d", FE_SHAPELIST, 1, 8, 32, FE_PLAIN, {}, 32, nullptr},
    {"HORZSB1", FE_HORZSB, 0, 0, 30, FE_SCROLLBAR, {}, 0, nullptr},
    {"HORZSB2", FE_HORZSB, 0, 0, 7, FE_SCROLLBAR, {}, 0, nullptr},
    {"INPUTGROUP", FE_BUTTON, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"LEAGUESHAPE", FE_SHAPELIST, 0, 0, 2, FE_PLAIN, {}, 2, nullptr},
    {"USERSTAMP", FE_SHAPE, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"USERRECT", FE_RECT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"NAMETEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"CATEGORYTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "ALPHABETICAL"},
    {"RANKTEXT", FE_TEXT, 0, 0, -1, FE_PLAIN, {}, 0, "RANK 30th"},
    {"NAMEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"RELEASEBUTTON", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"STATSOPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"MANAGEROPTION", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSerPick = FE_MakeManifest("serteam8", FE_serPickEntries);

inline constexpr FE_ManifestEntry FE_serStandEntries[] = {
    {"MODE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"DATAGRID1", FE_DATAGRID, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"STATS", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSerStand = FE_MakeManifest("serstand", FE_serStandEntries);

inline constexpr FE_ManifestEntry FE_serWinnerEntries[] = {
    {"FLOWTITLE", FE_SHAPELIST, 0, 0, 13, FE_PLAIN, {}, 13, nullptr},
    {"SCREEN1", FE_SCREEN, 0, 0, -1, FE_PLAIN, {}, 0, nullptr},
    {"LOGO", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"TEAMNAME1", FE_SHAPELIST, 0, 0, 32, FE_PLAIN, {}, 32, nullptr},
    {"SETUP", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"BACK", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
    {"FORWARD", FE_BUTTON, 0, 0, -1, FE_BUTTONFACES, {}, 0, nullptr},
};
inline constexpr FE_Manifest FE_manifestSerWinner = FE_MakeManifest("serwiner", FE_serWinnerEntries);
