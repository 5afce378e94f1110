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
#include "fewidget.h"
#include "season.h"

#include <array>
#include <cstdint>

constexpr int FESERIES_FORMATS = 21;
constexpr int FESERIES_ENTRIES = 113;
constexpr int FESERIES_MAXTEAMS = 8;
constexpr uint8_t FESERIES_DAYOFF = 255;
constexpr uint32_t FESERIES_COMPUTER = 1u << 8; // in a game's result word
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
// user's club); the current day and game start again at 0. 0 when a slot has no club.
int FESERIES_AssignTeams();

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
// Fills the first free slot with a random club in no slot; the slot, or -1 when none is free.
int FESERIES_AddRandomTeam(FESERIES_Pick *pick, int teams);
// Copies the slots into the series team bytes and their user marks into the user bytes.
void FESERIES_StorePick(const FESERIES_Pick *pick, int teams);

// The 15-bit generator of the random fill.
void FESERIES_SeedRandom(uint32_t seed);
int FESERIES_Random();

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
