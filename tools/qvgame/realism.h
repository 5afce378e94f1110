// The realism report of qvgame --stats: a run of seeded computer-vs-computer games over the
// league's clubs, read the way a fan reads a season's averages, each figure beside the band
// of late-1990s major-league play, with how hard, how high and how far the batted balls went
// and what became of them by where they came down.
//
// REALISM_Watch hooks the event log and the batted-ball launch for the games that follow;
// REALISM_AddGame adds a finished game's box score and the watched records to the counts;
// REALISM_Print prints the report. The counts are one plain record, so processes that each
// play a share of the games can hand theirs over as bytes and REALISM_Merge adds them up.
#pragma once

#include <cstdint>

constexpr int REALISM_SPEEDBINS = 9;   // exit speed: under 60 mph, 60-69, ..., 120 and over
constexpr int REALISM_ANGLEBINS = 8;   // launch angle: under -10, -10..0, ..., 50 and over
constexpr int REALISM_CARRYBINS = 10;  // carry: 0-49 ft, 50-99, ..., 450 and over
constexpr int REALISM_ENDS = 8;        // foul, out, single, double, triple, home run, error, other

struct REALISM_Counts {
    int64_t games, unfinished, failedChecks, innings, extraInningGames, longestGame, pastTwentieth;
    int64_t runs, hits, doubles, triples, homeRuns, walks, hitByPitch, strikeouts, atBats,
        sacFlies, sacBunts, errors, stolenBases, caughtStealing;
    int64_t plateAppearances, pitches, balls, strikes, fouls, inPlay;
    int64_t starterOuts, starters;
    int64_t caughtLiners, doubledOff; // line drives and fly balls caught; of them, double plays
    int64_t batted, exitSpeedSum, carrySum;
    int64_t speedBins[REALISM_SPEEDBINS], angleBins[REALISM_ANGLEBINS];
    int64_t carryEnds[REALISM_CARRYBINS][REALISM_ENDS];
    int64_t kinds[6]; // batted balls by kind 1..5 (0 unknown)
    int64_t longest;  // the longest carry in feet
    // Runners on base when the ball is put in play: chances and how many took the extra base
    // (the kinds are listed in realism.cpp) or were put out trying, and runners put out on the
    // bases on hits.
    int64_t advanceChances[8], advanceTaken[8], advanceOut[8];
    int64_t outsOnHits;
};

// Starts watching the games played from now on into `counts` (cleared first).
void REALISM_Watch(REALISM_Counts *counts);
// After each game: its box score (both sides) and whether it reached its end.
void REALISM_AddGame(bool finished);
void REALISM_Merge(REALISM_Counts &into, const REALISM_Counts &from);
// The report; `carry100at28` is how far a 100 mph ball at 28 degrees carries to centre, in
// feet, and `preset` names the options preset the games were played at.
void REALISM_Print(const REALISM_Counts &counts, double carry100at28, int preset);
