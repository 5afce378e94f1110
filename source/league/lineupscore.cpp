// Lineup scores of a player for a position.
#include "lineupscore.h"

#include "festats.h"

#include <algorithm>
#include <span>

namespace {

// Fielding weights by position index: throwing speed, arm accuracy, fielding accuracy,
// running speed, reaction time.
constexpr int8_t fieldingweights[10][5] = {
    {7, 6, 3, 6, 4}, {2, 2, 2, 0, 1}, {0, 2, 3, 4, 3}, {2, 2, 2, 3, 3}, {3, 1, 5, 3, 5},
    {4, 3, 2, 1, 6}, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 1}, {0, 0, 0, 0, 0},
};
// The order must match the columns of fieldingweights.
constexpr int fieldingattributes[5] = {19, 20, 21, 22, 23};

// Yields 0..7, which bounds each weighted term below at seven times its weight.
int s(const PLAYERDB_PlayerRatings *r, int id) {
    return ROSTER_ScaledRating(PLAYERDB_GetAttribute(r, id));
}
int sp(const PLAYERDB_PitcherRatings *p, int id) {
    return ROSTER_ScaledRating(PLAYERDB_GetPitcherAttribute(p, id));
}

// Home runs, runs batted in and batting average, each capped and worth up to 100, as the
// statistics screens count them.
int designatedhitterscore(const STATS_BatterBlock *b) {
    if (!b) return 0;
    int32_t homeruns = 0, rbi = 0, average = 0;
    char text[10];
    // The number is wanted, not the text: each call leaves its value in the integer passed by
    // address, and the buffer is not read.
    FESTATS_FormatStat(text, 3, b, nullptr, nullptr, &homeruns, 0);
    FESTATS_FormatStat(text, 4, b, nullptr, nullptr, &rbi, 0);
    FESTATS_FormatStat(text, 0, b, nullptr, nullptr, &average, 0);
    // 26 home runs, 75 batted in and an average of 250 give 50 + 50 + 70 = 170; the caps hold the
    // total to 300.
    return std::min(homeruns, 52) * 100 / 52 + std::min(rbi, 150) * 100 / 150 +
           std::min(average, 357) * 100 / 357;
}

int pitchingscore(const PLAYERDB_PitcherRatings *p) {
    if (!p) return 0;
    const int energy = PLAYERDB_GetPitcherAttribute(p, 46) / 2;
    const int f = sp(p, 54);
    // A scaled 5 needs a rating of 63 or more. Such a pitcher is weighed more heavily on fewer
    // attributes, with 58, 59 and 60 left out.
    if (f >= 5)
        return energy + 6 * f + 6 * sp(p, 55) + 5 * sp(p, 56) + 6 * sp(p, 57) + 5 * sp(p, 61);
    return energy + 3 * f + 4 * sp(p, 55) + 3 * sp(p, 56) + 3 * sp(p, 57) + 3 * sp(p, 58) +
           2 * sp(p, 59) + 2 * sp(p, 60) + 5 * sp(p, 61);
}

} // namespace

// The ratings pointer must be valid, as it is read before any check.
int ROSTER_ScoreRatings(const ROSTER_ScoreFacts &facts, int position) {
    const PLAYERDB_PlayerRatings *r = facts.ratings;
    const int own = PLAYERDB_GetAttribute(r, 9);
    if (position < 0 || position > 9 || (own == 1) != (position == 1)) return -1;
    // The designated hitter returns here, so own position, group bonus and fielding do not touch
    // his score.
    if (position == 9) return designatedhitterscore(facts.reallife);

    int score = 0;
    if (position != 1 || !facts.designatedHitter) {
        // At most 16 * 7 = 112, of which a pitcher gets a third, 37.
        const int batting = 5 * s(r, 15) + 4 * s(r, 16) + 5 * s(r, 17) + 2 * s(r, 22);
        score += position == 1 ? batting / 3 : batting;
    }
    if (own == position) score += 70;
    if (facts.leadsGroup) score += 20;
    for (int i = 0; i < 5; i++) score += fieldingweights[position][i] * s(r, fieldingattributes[i]);
    // A missing pitcher record adds 0 rather than rejecting the player; ROSTER_ScoreForPosition
    // turns that case away beforehand.
    if (position == 1) score += pitchingscore(facts.pitcher);
    return score;
}
