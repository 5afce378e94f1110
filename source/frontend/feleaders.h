// The league leaders: players ranked by one statistic, with the qualification of rate
// statistics by at-bats or innings for the games played, and the leader marks the in-game
// captions compare a player against (the values of the players ranked 1st, 10th and 20th
// in each league and category).
#pragma once

#include "playerdb.h"
#include "stats.h"

#include <cstdint>

// League groups: 0 teams 0..13, 1 teams 14..29, 2 both. Sources: 0 this season's
// statistics, 1 last year's real ones.
constexpr int FELEADERS_CATEGORIES = 16;
// The mark categories by formatter id: home runs, runs batted in, batting average, stolen
// bases, slugging, doubles, triples, hits, runs, on-base average, average with runners in
// scoring position, earned run average, wins, winning percentage, saves, strikeouts.
extern const int FELEADERS_markIds[FELEADERS_CATEGORIES];

struct FE_LeaderMarks {
    int16_t marks[2][FELEADERS_CATEGORIES][3]; // league, category: 1st, 10th, 20th (-1 none)
    uint8_t homeGames, visitorGames, seasonGames;
    uint8_t filled; // 1 once filled
};
extern FE_LeaderMarks FE_leaderMarks;

// 1 when the player may be ranked by the formatter id (rate statistics need at-bats or
// outs for the games his team has played; in the playoffs everyone may).
int FELEADERS_IsQualified(int team, const PLAYERDB_PlayerRatings *ratings,
                          const STATS_BatterBlock *batter, const STATS_PitcherBlock *pitcher,
                          int source, int id);
// Ranks the group's players by the formatter id into n entries of team, slot and value
// (-1 in all three unfilled); ties keep team order, then slot order.
void FELEADERS_RankPlayers(int32_t *teams, int32_t *slots, int32_t *values, int id, int group,
                           int source, int n);
// Ranks the group's teams by the formatter id into n team numbers, best first (-1 past the
// group's teams). Rate figures rank by the mean of the players' values, counts by their sum;
// an earned run average ranks by 2^31 - 1 - v, pitchers without an out taking no part. With
// source 1 a club none of whose players has a real-life line is left out.
void FELEADERS_RankTeams(int32_t *teams, int id, int group, int source, int n);
// The figure the leaders screen shows for a team: the batters' mean average (ids 0, 12,
// 13), the pitchers' mean winning percentage (33) or earned run average in hundredths (34,
// pitchers with an out), the pitchers' sum of other ids from 31, the batters' sum below.
// A side without players gives 0.
int32_t FELEADERS_TeamValue(int team, int id, int source);
// Fills FE_leaderMarks from the source.
void FELEADERS_FillLeaderMarks(int source);
