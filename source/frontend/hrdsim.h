// The Home Run Derby's rules behind its screens: the set-up record and the batter choice,
// the controllers' defaults, the tournament bracket (next match, winners, best lines), the
// results order, the simulated derby of computer batters, the after-game entry in the top
// ten and the top ten's file. Nothing here draws: the screens call it, and so do tests.
#pragma once

#include "matchsetup.h"

#include <cstdint>

constexpr int FEDERBY_ENTRIES = 8;
constexpr int FEDERBY_CANDIDATES = 60;
constexpr int FEDERBY_NONE = -1;

// The front end's derby state, kept across the derby's screens and games.
struct FEDERBY_State {
    DERBY_Record setup;     // filled by the set-up, pick and controller screens
    DERBY_Record standings; // the derby as the results and bracket screens show it
    uint8_t regular;        // copy of the set-up's format byte
    uint8_t allComputer;    // no batter of the coming derby game has a controller
    uint8_t used[FEDERBY_ENTRIES]; // the pick screen's entries in use
    int32_t team;                  // the pick screen's shown team
    int32_t category;              // its ranking category
    int32_t row;                   // its highlighted roster row
    uint32_t candidates[FEDERBY_CANDIDATES]; // tournament candidates: team << 16 | slot
    int32_t candidateCount;
};
extern FEDERBY_State FEDERBY_state;

// One batter's line: home runs, longest, streak and total distance (feet).
struct FEDERBY_Line {
    int32_t homeRuns, longest, streak, total;
};

// ---- Choosing batters ----

// The pick screen entered from the set-up: no batter, every controller the computer.
void FEDERBY_ClearSetup();
// The used flags from the set-up's bracket bytes (non-zero = used).
void FEDERBY_UsedFromBracket();
// Adds a batter to the first free entry; the entry, or FEDERBY_NONE when all are used.
int FEDERBY_AddChosenBatter(int team, int slot);
// Takes the batter of a used entry out: a regular derby closes the gap, a tournament leaves
// it for the next pick. 0 when the entry was not in use.
int FEDERBY_RemoveChosenBatter(int entry);
// The 60 tournament candidates: the ten best home-run hitters of each division.
void FEDERBY_BuildCandidates();
// Fills the tournament's free entries with random candidates. Each missing batter spins
// five draws; show (may be null) is told the team of every draw as it is shown.
void FEDERBY_RandomFill(void (*show)(int team, int slot));

// ---- Controllers ----

// Moves the used entries to the front (entries 0..count-1 are the batters).
void FEDERBY_CompactEntries(DERBY_Record *record);
// Gives the first present controller (FEDERBY_NONE: none) to every batter without one in a
// regular derby, to entry 0 alone in a tournament.
void FEDERBY_DefaultControllers(DERBY_Record *record, int firstPresent);
// 1 when no batter 0..count-1 has a controller.
int FEDERBY_AllComputer(const DERBY_Record &record);
// A menu code's controller (0..7) taken for a batter: only 0..3 fit the record; another
// value leaves the batter as he is. 1 when he took it.
int FEDERBY_TakeController(DERBY_Record *record, int entry, int controller);

// ---- Tournament ----

// The first match of a tournament: best lines cleared, entry i at bracket position i.
void FEDERBY_ResetBracket(DERBY_Record *record);
// Copies the game record's limit, length, format and every entry's team, slot,
// controller, bracket byte (and best line when lines is set) into record.
void FEDERBY_TakeFromGame(DERBY_Record *record, const DERBY_Record &game, int count, int lines);
// The bracket from the bracket bytes: the entry at each position, the winners of the four
// quarter-finals, two semi-finals and the final (FEDERBY_NONE while undecided).
struct FEDERBY_Bracket {
    int8_t atPosition[8];
    int8_t quarter[4];
    int8_t semi[2];
    int8_t champion;
};
void FEDERBY_EvaluateBracket(const DERBY_Record &record, FEDERBY_Bracket *out);
// The two entries of the next match to play (quarter-finals, then semi-finals, then the
// final): 1, or 0 when the champion is decided or nothing can be played.
int FEDERBY_NextMatch(const DERBY_Record &record, int *a, int *b);
// Exchanges every field of two entries.
void FEDERBY_SwapEntries(DERBY_Record *record, int a, int b);
// Brings the next match's batters into entries 0 and 1; 0 when there is no match.
int FEDERBY_PrepareNextMatch(DERBY_Record *record);
// A line beats another when greater in the order home runs, longest, streak, total.
int FEDERBY_LineBeats(const FEDERBY_Line &a, const FEDERBY_Line &b);
FEDERBY_Line FEDERBY_BestLine(const DERBY_Record &record, int entry);
void FEDERBY_SetBestLine(DERBY_Record *record, int entry, const FEDERBY_Line &line);
// A batter's line in the last derby game.
FEDERBY_Line FEDERBY_GameLine(int entry);
// The match's winner, 0 or 1: more home runs, a longer longest, a longer streak, then the
// name that sorts first.
int FEDERBY_MatchWinner(const DERBY_Record &record, const FEDERBY_Line &left,
                        const FEDERBY_Line &right);
// The match just played (entries 0 and 1 of the game record) entered in the standings copy
// and the game record: the copy refreshed from the game record, best lines kept, the
// winner's round raised. Answers the winner.
int FEDERBY_RecordMatch();
// The bracket screen's entry: after a load (screen 8) or a derby save (13) the standings
// copy and the game record come back from the league, made safe; after any other screen
// the standings copy is stored in the league, so that a save carries it.
void FEDERBY_StandingsEntry(int before);
// A derby record restored from a saved league made safe: a batter count above 8, a team,
// slot or controller out of range, and a bracket position held twice are cleared, the
// valid batters closed up and their bracket rebuilt. 1 when anything had to change.
int FEDERBY_RepairRecord(DERBY_Record *record);

// 1 when the game's derby record is a tournament's match (its two batters play it): after
// it the menus go on to the match's result, not to the results of a regular derby.
int FEDERBY_TournamentMatch();

// ---- Results ----

// The order of the results table: order[0..count-1] are entries, best first.
void FEDERBY_ResultsOrder(const FEDERBY_Line *lines, int count, int *order);
// The average shown: total / home runs, or the total without home runs.
int FEDERBY_Average(const FEDERBY_Line &line);

// ---- Simulation and the top ten ----

// 16.16 interpolation from lo to hi, t clamped to 0..1, rounded to nearest.
int32_t FEDERBY_Lerp(int32_t t, int32_t lo, int32_t hi);
// Plays every batter of the game's derby record from his ratings, without a game.
void FEDERBY_SimulateCpuBatters();
// Writes the league's ten entries to topten.bin in the data directory; 1 written, 0 failed
// or, when the file was there but could not be read as the league was built, not written
// over it (both reported; the table stays in memory).
int FEDERBY_WriteTopTen();
