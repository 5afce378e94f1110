// The season engine: the season record inside the league database (schedule, standings,
// user teams, the end-of-season decisions, the season's own bracket, the day, date and
// settings words), building the schedule from the schedule files, playing and recording
// the scheduled games, moving from day to day with the tie-break games at the end of the
// regular season, and the bracket that runs the season's playoffs and the series mode.
//
// Teams 0..29: league 0 is 0..13 (divisions 0-3, 4-8, 9-13), league 1 is 14..29 (divisions
// 14-18, 19-24, 25-29); 30 and 31 are the all-star squads. Everything read from the record
// (a loaded save may hold any bytes) is checked before it indexes a table: an operation that
// meets a day, slot, team, round or series out of range records nothing and says so.
#pragma once

#include "playerdb.h"

#include <cstddef>
#include <cstdint>

// ---- Records ----

constexpr int SEASON_MAXDAYS = 210;
constexpr int SEASON_SLOTS = 15;
constexpr int SEASON_TEAMS = 30;
constexpr int SEASON_STANDINGS = 32;
constexpr int SEASON_ROUNDS = 29;
constexpr int SEASON_SERIESPERROUND = 4;
constexpr int SEASON_BRACKETTEAMS = 35;
constexpr int SEASON_EMPTYTEAM = 127;

// One schedule slot: two little-endian words.
//  word 0: bits 0-6 home team (127 empty; bit 6 set = empty), 7-13 visitors, 14 computer
//          game, 15 played, 16 league of the game, 17 all-star game, 18-24 home runs scored,
//          25-31 visitors' runs scored;
//  word 1: bits 0-9 winning pitcher's player id, 10-19 losing pitcher's player id.
struct SEASON_Game {
    uint32_t word0;
    uint32_t word1;
};
static_assert(sizeof(SEASON_Game) == 8);

enum : uint32_t {
    SEASON_G_COMPUTER = 1u << 14,
    SEASON_G_PLAYED = 1u << 15,
    SEASON_G_LEAGUE1 = 1u << 16,
    SEASON_G_ALLSTAR = 1u << 17,
    SEASON_G_EMPTY = 0x3FFFu, // both team fields 127
};

struct SEASON_Standing {
    uint8_t wins;
    uint8_t losses;
    uint16_t runsScored;
    uint16_t runsAllowed;
    uint8_t played;
    uint8_t streak;
};
static_assert(sizeof(SEASON_Standing) == 8);

// One series of a bracket round.
struct SEASON_Series {
    int32_t home;
    int32_t visitors;
    uint8_t homeByInning[25];
    uint8_t visitorsByInning[25];
    uint8_t pad58[2];
    uint32_t result;     // bits 0-6 innings, 7 home batted last, 8 a series game the
                         // computer plays, 9 played, 18-25 home runs
    uint8_t visitorRuns; //
    uint8_t homeErrors;
    uint8_t visitorErrors;
    uint8_t homeHits;
    uint32_t pitchers; // bits 0-7 visitors' hits, 8-17 winning pitcher, 18-27 losing pitcher
};
static_assert(sizeof(SEASON_Series) == 72 && offsetof(SEASON_Series, homeByInning) == 8 &&
              offsetof(SEASON_Series, visitorsByInning) == 33 &&
              offsetof(SEASON_Series, result) == 60 && offsetof(SEASON_Series, visitorRuns) == 64 &&
              offsetof(SEASON_Series, homeHits) == 67 && offsetof(SEASON_Series, pitchers) == 68);

constexpr uint32_t SEASON_SERIESCOMPUTER = 1u << 8;

// A bracket: the season's playoffs (inside the season record) or the series mode's (at the
// start of the record). Slot-state words: bits 0-8 injury end date, 16-23 pitcher energy,
// 24-29 injury type.
struct SEASON_Bracket {
    SEASON_Series rounds[SEASON_ROUNDS][SEASON_SERIESPERROUND];
    uint32_t homeSlots[25];
    uint32_t visitorSlots[25];
    uint32_t settings;  // bits 5-9 shown round, 10-17 last round, 18-20 setting, 21-24
                        // innings, 27-28 designated-hitter setting (signed)
    uint32_t position;  // bits 0-4 round, 5-9 series, 10-13 series per round
    int8_t teamList[8]; // the series team list (-1 ends it)
    uint8_t wins[SEASON_BRACKETTEAMS];
    uint8_t losses[SEASON_BRACKETTEAMS];
    uint8_t user[SEASON_BRACKETTEAMS];
    uint8_t pad8673[3];
};
static_assert(sizeof(SEASON_Bracket) == 8676 && offsetof(SEASON_Bracket, homeSlots) == 8352 &&
              offsetof(SEASON_Bracket, visitorSlots) == 8452 &&
              offsetof(SEASON_Bracket, settings) == 8552 &&
              offsetof(SEASON_Bracket, position) == 8556 &&
              offsetof(SEASON_Bracket, teamList) == 8560 &&
              offsetof(SEASON_Bracket, wins) == 8568 && offsetof(SEASON_Bracket, losses) == 8603 &&
              offsetof(SEASON_Bracket, user) == 8638);

struct SEASON_Record {
    SEASON_Game schedule[SEASON_MAXDAYS][SEASON_SLOTS];
    SEASON_Standing standings[SEASON_STANDINGS];
    uint8_t userTeams[30];  // team numbers; 0xFF none
    uint8_t bestRecord[2];  // bit 7 undecided, else the league's best-record team
    uint8_t leagueFlags[2]; // tie-break games scheduled, 0x40 division winners final
    uint8_t ties[2][46];    // 0, 1 the pending tie-break pair; 45 the number tied
    SEASON_Bracket bracket; // the season's own playoffs
    uint8_t dayCount;       // day word: days in the schedule
    uint8_t gamesPerTeam;   // 15, 30, 60 or 162
    uint8_t today;          // current day
    uint8_t makeupFrom;     // first day on which make-up games may go
    uint32_t date;          // bits 0-8 first day's calendar day, 9-12 game setting, 13-16 innings,
        // 17-18 designated-hitter setting (signed), 23-30 day of the game played
    uint32_t flags; // bits 0-3 slot of the game played, 4-6 schedule file index, 7 bracket
                    // running, 8 the regular season is over
    uint8_t unused[36];
};
static_assert(sizeof(SEASON_Record) == 34308);
static_assert(offsetof(SEASON_Record, standings) == 25200 &&
              offsetof(SEASON_Record, userTeams) == 25456 &&
              offsetof(SEASON_Record, bestRecord) == 25486 &&
              offsetof(SEASON_Record, leagueFlags) == 25488 &&
              offsetof(SEASON_Record, ties) == 25490 && offsetof(SEASON_Record, bracket) == 25584 &&
              offsetof(SEASON_Record, dayCount) == 34260 &&
              offsetof(SEASON_Record, date) == 34264 && offsetof(SEASON_Record, flags) == 34268);

enum : uint32_t {
    SEASON_F_SLOTMASK = 0xFu,
    SEASON_F_INDEXSHIFT = 4,
    SEASON_F_BRACKET = 1u << 7,
    SEASON_F_PLAYOFFS = 1u << 8,
};

// Schedule file names by the record's index (league 0's file i, league 1's file i + 4).
extern const char *const SEASON_scheduleFiles[8];
// Games per team, days and first calendar day by schedule index 0..3.
extern const int SEASON_gamesByIndex[4];
extern const int SEASON_daysByIndex[4];
extern const int SEASON_firstDayByIndex[4];

// Field helpers of a schedule slot.
inline int SEASON_GameHome(const SEASON_Game &g) { return int(g.word0 & 0x7F); }
inline int SEASON_GameVisitors(const SEASON_Game &g) { return int((g.word0 >> 7) & 0x7F); }
inline bool SEASON_GameEmpty(const SEASON_Game &g) {
    return (g.word0 & 0x40) != 0 || (g.word0 & SEASON_G_EMPTY) == SEASON_G_EMPTY;
}
inline int SEASON_GameHomeRuns(const SEASON_Game &g) { return int((g.word0 >> 18) & 0x7F); }
inline int SEASON_GameVisitorRuns(const SEASON_Game &g) { return int(g.word0 >> 25); }

// ---- Record and schedule ----

SEASON_Record *SEASON_GetRecord();
void SEASON_ClearRecord();
// Fills the schedule from the record's settings (index, days, games per team, user teams).
// 1 when built; 0 after a message naming the file, day and slot when the settings or a
// schedule file are refused, in which case nothing has been reset or changed.
int SEASON_BuildSchedule();
void SEASON_SetComputerGame(int day, int slot, int on);
void SEASON_GetDay(int day, SEASON_Game out[SEASON_SLOTS]);
void SEASON_GetTodaySchedule(SEASON_Game out[SEASON_SLOTS]);
int SEASON_GetDayCount();
int SEASON_GetToday();
int SEASON_GetStartWeekday();
int SEASON_GetTodayWeekday();
void SEASON_FormatDate(char *text, int offset);
void SEASON_FormatDayOfMonth(char *text, int offset);
int SEASON_GetInnings();
int SEASON_IsUserTeam(const SEASON_Record *record, int team);
int SEASON_GetUserTeam(int index);
int SEASON_PlaysOnDay(const SEASON_Record *record, int day, int team);
void SEASON_GetStanding(int team, SEASON_Standing *out);
int SEASON_GetLeagueStatus(int league);
int SEASON_IsInBracket();
int SEASON_IsPlayoffTree();

struct SEASON_Progress {
    uint8_t dayCount, gamesPerTeam, today, makeupFrom;
    uint32_t date;  // the day-of-game, innings and game-setting fields of the date word
    uint32_t flags; // bits 0-3, 7 and 8 of the flags word
};
void SEASON_GetProgress(SEASON_Progress *out);

// Home wins, away wins, away losses, home losses; wins against divisions 9-13, 4-8, 0-3;
// losses against 9-13, 4-8, 0-3; wins against 25-29, 19-24, 14-18; losses against 25-29,
// 19-24, 14-18; 1 for a user team.
struct SEASON_TeamSummary {
    int32_t v[17];
};
void SEASON_GetTeamSummary(int team, SEASON_TeamSummary *out);

// ---- Games, results and the end of the season ----

void SEASON_PlayScheduledGame(int day, int slot, int computer);
// The designated-hitter rule the season keeps for its games (the date word's signed 2-bit
// field) and a bracket for its series (its settings word's): 0 never, 1 always, other values
// by the home team's league.
inline int SEASON_DHRule(const SEASON_Record *r) { return int(int32_t(r->date << 13) >> 30); }
inline int SEASON_BracketDHRule(const SEASON_Bracket *b) {
    return int(int32_t(b->settings << 3) >> 30);
}
void SEASON_SwapLineupCards(int home, int visitors, int out);
// 0, or 3 + league when the game settled that league's best-record team.
int SEASON_RecordGameResult();
// Stores both sides' statistics of a period (0 the season, 2 the playoffs) with the
// injuries and pitcher conditions.
void SEASON_StoreGameStats(int period = 0);
int SEASON_AddMakeupGame(SEASON_Record *record, int home, int visitors);
// 0 a new day; 1 tie-break games were added; 3 the regular season is over.
int SEASON_AdvanceDay();
void SEASON_DecideDivisions(SEASON_Record *record, int league);
int SEASON_PickBestRecord(SEASON_Record *record, int league);
int SEASON_BestRecordClinched(int league, const SEASON_Record *record);
int SEASON_DaysOfRest(int team);

// ---- Season awards ----

// The batter's and the pitcher's award score of a slot's season figures; -1 when the player
// does not qualify (the pitcher score also for a player who is no pitcher).
int SEASON_BatterScore(int slot, int team);
int SEASON_PitcherScore(int slot, int team);
// The team and slot of league 0's or 1's best score, the first of equal scores in team and
// slot order; -1, -1 when the league has no filled slot.
void SEASON_PickBatterAward(int league, int *team, int *slot);
void SEASON_PickPitcherAward(int league, int *team, int *slot);

// ---- Brackets ----

void SEASON_PlayBracketGame(SEASON_Bracket *bracket);
void SEASON_RecordBracketGame(SEASON_Bracket *bracket);
void SEASON_SeedSlotStates(SEASON_Bracket *bracket, int home, int visitors);
void SEASON_StoreSlotStates(SEASON_Bracket *bracket);
// Gives the slot player's ratings the condition the season or the bracket keeps.
void SEASON_GetSlotInjury(int team, int slot, PLAYERDB_PlayerRatings *ratings);
// Overwrites *energy with the energy the season or its bracket keeps for the slot's pitcher.
void SEASON_GetPitcherEnergy(int team, int slot, uint8_t *energy);
int SEASON_GetBracketTeam(const SEASON_Bracket *bracket, int visitors);
int SEASON_GetBracketHome();
int SEASON_GetBracketVisitors();
int SEASON_GetBracketSeries();
int SEASON_GetBracketRound();
void SEASON_GetSeriesRecord(int round, SEASON_Series *out);
void SEASON_FormatBracketDate(char *text, int day);
// Moves slot-state word fromSlot of team's array to toSlot (the words between shift by
// one) and refreshes a pitcher's energy from the league.
void SEASON_MoveSlotState(SEASON_Bracket *bracket, int team, int fromSlot, int toSlot);
// The bracket of the current league mode: the season's own in the season mode, else the
// one at the start of the record.
SEASON_Bracket *SEASON_CurrentBracket();

// Messages of refused record contents go here (stderr by default); tests may watch them.
extern void (*SEASON_report)(const char *message);
