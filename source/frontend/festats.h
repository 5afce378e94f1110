// The statistic formatter of every statistics column, leader list, box score and trade
// card, the league rankings built on it, and the selection of the all-star squads.
#pragma once

#include "playerdb.h"
#include "stats.h"

#include <cstdint>

constexpr int FESTATS_LASTID = 68;
constexpr int FESTATS_LEAGUESLOTS = 400; // 16 teams x 25 slots, the larger league

// Formats statistic id 0..68 into text (at least 10 bytes; null uses one shared static
// buffer) and sets *value to the figure screens sort by (the unrounded thousandths, per
// mille, outs or 16.16 ratio). Ids 0..30 read the batter block with a batter split (bit 31
// the complement), 31..55 the pitcher block with a pitcher split, 57..60 fielding figures
// and constants, 61..68 the player's ratings record. Any block may be null. Returns text.
char *FESTATS_FormatStat(char *text, int id, const STATS_BatterBlock *batter,
                         const STATS_PitcherBlock *pitcher, const PLAYERDB_PlayerRatings *player,
                         int32_t *value, uint32_t split);

// Ranks n values (capped at 350 for a league code below 14, else 400): ranks[i] is the place
// 0.. of values[i], best first; equal values take consecutive places in index order. The
// values are consumed: left sorted, each place used marked -10000.
void FESTATS_SortLeagueValues(int n, int32_t *values, int32_t *ranks, int leagueCode);
// Ranks every filled roster slot of a league (code 30 teams 0..13, any other 14..29) by a
// formatter id on its season statistics; ranks[team index x 25 + slot], -1 for empty slots.
void FESTATS_RankLeague(int32_t ranks[FESTATS_LEAGUESLOTS], int id, int leagueCode);
// The player ids of the count best-scoring filled slots of a position code (a pick with no
// slot scoring above 0 takes the league's first slot).
void FESTATS_TopOfPosition(int count, int position, int32_t *ids,
                           const int32_t points[FESTATS_LEAGUESLOTS], int leagueCode);
// The 25 all-stars of a league (code 30 league 0, any other league 1): 0-6 starting
// pitchers by strikeouts, 7-8 relievers by saves, 9-10 catchers, 11-12 first basemen,
// 19-20 left and 23-24 right fielders by home runs, 13-14 second basemen and 21-22 centre
// fielders by stolen bases, 15-16 shortstops and 17-18 third basemen by runs batted in.
void FESTATS_SelectAllStars(int32_t ids[25], int leagueCode);
