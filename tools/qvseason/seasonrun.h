// A season of the generated league played out by the quick simulation, with no user team,
// and what a fan reads of it: standings, leaders, awards and the league's rates.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct QVSEASON_Options {
    uint32_t seed = 1;
    int games = 162;    // games per team: 15, 30, 60 or 162
    int innings = 9;    // 1, 3, 5, 7 or 9
    int dh = 2;         // 0 off, 1 on, 2 league 0 alone (by the home team's league)
    int injuries = 1;   // 0 off, 1 on
    int stopAfter = -1; // stop once this day has been played (-1: play the season out)
};

// What the runner counted of the games it simulated (the all-star game apart).
struct QVSEASON_Tally {
    int64_t games = 0;    // league games simulated
    int64_t runs = 0;     // runs of both sides
    int64_t extra = 0;    // games past the regulation innings
    int64_t ties = 0;     // games that ended level (played again later)
    int allStarGames = 0; // all-star games simulated
    int tiebreakDays = 0; // days of tie-break games added
};

// The league's batting totals over every rostered player of teams 0..29.
struct QVSEASON_Rates {
    int64_t atBats = 0, hits = 0, doubles = 0, triples = 0, homeRuns = 0, walks = 0, hitByPitch = 0,
            sacFlies = 0, sacBunts = 0, strikeouts = 0, stolenBases = 0, caughtStealing = 0,
            runs = 0, teamGames = 0;
    double average() const;
    double onBase() const;
    double slugging() const;
    int64_t plateAppearances() const;
};

// The six seed words of a day of a season seeded with seed.
void QVSEASON_DayWords(uint32_t seed, int day, uint32_t words[6]);

// Checks the options; an empty text when they are sound, else what is wrong.
std::string QVSEASON_CheckOptions(const QVSEASON_Options &options);
// Clears the season record of the loaded league and builds the season the options choose,
// as the season team pick builds it with no user team. 1 when built.
int QVSEASON_Setup(const QVSEASON_Options &options);
// Reads the settings of the season in the record (a loaded one) into options, the seed
// apart. 1 when the record holds a season of the command's lengths.
int QVSEASON_ReadOptions(QVSEASON_Options &options);
// Plays every unplayed game of the current day (simulated, after reseeding both generators
// from the seed and the day) and moves to the next day; returns SEASON_AdvanceDay's answer.
// Without simulate the games are only set up and recorded with a fixed score (4-3 to the
// home side), the measure the benchmark sets the simulation against.
int QVSEASON_PlayDay(uint32_t seed, QVSEASON_Tally &tally, bool simulate = true);
// Plays days until the regular season is over (or the options' last day); a line per month
// to progress (null: none). Returns 1 when the regular season is over.
int QVSEASON_Run(const QVSEASON_Options &options, QVSEASON_Tally &tally, FILE *progress);

QVSEASON_Rates QVSEASON_LeagueRates(int league); // 0, 1, or 2 for both

// The report: standings by division, each league's leaders, the awards with their scores
// and the league rates. Team names by id (fewer names: "Team n").
void QVSEASON_Report(FILE *out, const std::vector<std::string> &teamNames,
                     const QVSEASON_Tally &tally);
