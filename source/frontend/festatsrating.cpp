// Season-adjusted player ratings.
#include "festatsrating.h"

#include "fe.h"
#include "feflow.h"
#include "league.h"
#include "season.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Rates players by comparing their statistics with tables of limits, then blends the category
// ratings into one number. FESTATS_SeasonRating is the widest entry: it sends pitchers to
// FESTATS_PitchingRating and others to FESTATS_BattingRating, adds 50, and may average the result
// with a cached rating. Both of those call basisOf first, which settles the statistics source and
// the number of periods, and that number scales the limits for counting statistics. The FromBlock
// functions then do the blending from a statistics block alone.
constexpr int PITCHER = 1, FIRSTCREATEDID = 825;
constexpr uint32_t BATTING = 0, PITCHING = 14, OPPONENTS = 20;

// The first rating whose limit the measure passes, from 50 down in steps of 5; `otherwise`
// when it passes none.
int above(int64_t x, std::initializer_list<int64_t> limits, int otherwise) {
    int r = 50;
    for (int64_t l : limits) {
        if (x > l) return r;
        r -= 5;
    }
    return otherwise;
}
int atLeast(int64_t x, std::initializer_list<int64_t> limits, int otherwise) {
    int r = 50;
    for (int64_t l : limits) {
        if (x >= l) return r;
        r -= 5;
    }
    return otherwise;
}
// For measures where less is better, so its limits must run from low to high.
int atMost(int64_t x, std::initializer_list<int64_t> limits, int otherwise) {
    int r = 50;
    for (int64_t l : limits) {
        if (x <= l) return r;
        r -= 5;
    }
    return otherwise;
}

int bat(const STATS_BatterBlock &b, int id) { return STATS_GetBatterStat(b, id, BATTING); }
int pitch(const STATS_PitcherBlock &p, int id) { return STATS_GetPitcherStat(p, id, PITCHING); }
int opp(const STATS_PitcherBlock &p, int id) { return STATS_GetPitcherStat(p, id, OPPONENTS); }

int innings(const STATS_PitcherBlock &p) { return pitch(p, STATS_OUTS) / 3; }

// Few innings: the rate ratings are held to 20.
int lowInnings(int rating, const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis) {
    // The test amounts to fewer than 8 whole innings per period: with 6 periods, under 48 innings.
    // Ratings of 20 or less pass unchanged.
    if (basis.lowVolume && rating > 20 && 3 * int64_t(innings(p)) < 24 * int64_t(basis.periods))
        return 20;
    return rating;
}

struct Basis {
    FESTATS_RatingBasis rating{};
    bool created = false;
    int source = 0;
};

// Up to day 30, or in flow lists 1 and 23, ratings use source 1 and a fixed 6 periods. Otherwise
// they use source 0 and one period per 30 days begun, so day 75 gives 3. Created players are
// flagged only in the first case; later they are rated on their season statistics like others.
Basis basisOf(int team, int slot) {
    SEASON_Progress progress{};
    SEASON_GetProgress(&progress);
    const int list = FE_screenLoop.flowList;
    Basis b;
    if (progress.today <= 30 || list == 1 || list == 23) {
        b.created = LEAGUE_GetSlotPlayerId(team, slot) >= FIRSTCREATEDID;
        b.rating.periods = 6;
        b.rating.realLife = true;
        b.source = 1;
    } else {
        b.rating.periods = progress.today / 30 + 1;
        b.rating.realLife = false;
        b.source = 0;
    }
    const int inningsPerGame = int((progress.date >> 13) & 15);
    b.rating.lowVolume = (list == 15 || b.rating.realLife) && inningsPerGame > 7;
    return b;
}

// FESTATS_SeasonRating must check this before it reads a cached rating; teams 30..32 have no row.
bool hasCacheRow(int team) { return (team >= 0 && team <= 29) || (team >= 33 && team <= 35); }

} // namespace

// The count is multiplied by 10 so that limits can stay whole numbers. With 6 periods the top
// limit is 420, which takes 43 home runs to pass.
int FESTATS_PowerRating(const STATS_BatterBlock &b, int a) {
    const int64_t x = 10 * int64_t(bat(b, STATS_HOMERUNS));
    return above(x, {70 * a, 60 * a, 50 * a, 40 * a, 30 * a, 20 * a, 10 * a, 5 * a}, 10);
}

int FESTATS_RbiRating(const STATS_BatterBlock &b, int a) {
    const int64_t x = 10 * int64_t(bat(b, STATS_RBI));
    return above(x, {210 * a, 180 * a, 150 * a, 120 * a, 90 * a, 60 * a, 30 * a, 15 * a}, 10);
}

// The final limit of 0 separates one triple or steal, which rates at least 10, from none, which
// rates 5.
int FESTATS_SpeedRating(const STATS_BatterBlock &b, int a) {
    const int64_t x = 10 * (int64_t(bat(b, STATS_TRIPLES)) + bat(b, STATS_STOLENBASES));
    return above(x, {130 * a, 110 * a, 90 * a, 70 * a, 50 * a, 30 * a, 10 * a, 5 * a, 0}, 5);
}

int FESTATS_AverageRating(const STATS_BatterBlock &b, const FESTATS_RatingBasis &basis) {
    const int64_t atbats = bat(b, STATS_ATBATS), a = basis.periods;
    if (atbats <= 0) return 5;
    int64_t r = atLeast(1000 * int64_t(bat(b, STATS_HITS)) / atbats,
                        {340, 320, 300, 280, 260, 240, 220, 200, 180}, 5);
    // With few at-bats the rating shrinks in proportion and is rounded up to a multiple of 5. With
    // 6 periods, 66 hits in 220 at-bats rate 40; the factor 22000 / 390 is 56, giving 22 and then
    // 25.
    if (basis.lowVolume && atbats < 75 * a && a > 0) {
        r = r * (100 * atbats / (65 * a)) / 100;
        if (r == 0) r = 5;
        if (r % 5 != 0) r += 5 - r % 5;
    }
    return int(r);
}

int FESTATS_ContactRating(const STATS_BatterBlock &b, int a) {
    const int64_t atbats = bat(b, STATS_ATBATS), strikeouts = bat(b, STATS_STRIKEOUTS);
    // Guards the division below, so a batter without strikeouts gets the lowest rating.
    if (strikeouts <= 0) return 5;
    int64_t x = atbats / strikeouts;
    // A small sample lowers the ratio itself, whether or not lowVolume is set. With 6 periods, 150
    // at-bats and 30 strikeouts give 5; the factor 78 makes it 3, and the rating drops from 20 to
    // 15.
    if (atbats <= 37 * int64_t(a) && a > 0) x = x * (100 * atbats / (32 * int64_t(a))) / 100;
    return above(x, {20, 17, 14, 11, 8, 6, 4, 2, 1}, 5);
}

int FESTATS_WinsRating(const STATS_PitcherBlock &p, int a) {
    const int64_t x = 14 * int64_t(pitch(p, STATS_WINS));
    return above(x, {40 * a, 35 * a, 30 * a, 25 * a, 20 * a, 15 * a, 10 * a, 5 * a, 0}, 5);
}

// No saves still rates 10, not 5, and a single save already rates 15 or more.
int FESTATS_SavesRating(const STATS_PitcherBlock &p, int a) {
    const int64_t x = 12 * int64_t(pitch(p, STATS_SAVES));
    return above(x, {65 * a, 55 * a, 45 * a, 35 * a, 25 * a, 15 * a, 5 * a, 0}, 10);
}

int FESTATS_InningsRating(const STATS_PitcherBlock &p, int a) {
    const int64_t x = pitch(p, STATS_OUTS);
    return above(x, {115 * a, 100 * a, 85 * a, 76 * a, 67 * a, 58 * a, 49 * a, 40 * a}, 10);
}

// Walks and hits per 100 whole innings: 250 in 200 innings is 125, which rates 35. The check on ip
// also covers a pitcher with one or two outs, whose whole innings are 0.
int FESTATS_BaserunnersRating(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis) {
    const int64_t ip = innings(p);
    if (ip <= 0) return 5;
    const int64_t x = 100 * (int64_t(opp(p, STATS_WALKS)) + opp(p, STATS_HITS)) / ip;
    return lowInnings(atMost(x, {100, 110, 120, 130, 140, 150, 160, 170, 180}, 5), p, basis);
}

// Works on innings per free pass, so higher is better: 200 innings with 60 passes give 33 and rate
// 30. No free passes returns 5 before the division.
int FESTATS_ControlRating(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis) {
    const int64_t free = int64_t(opp(p, STATS_WALKS)) + opp(p, STATS_HITBYPITCH);
    if (free <= 0) return 5;
    const int64_t x = 10 * int64_t(innings(p)) / free;
    return lowInnings(above(x, {65, 55, 45, 35, 25, 15, 10, 5}, 10), p, basis);
}

int FESTATS_StrikeoutsRating(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis) {
    const int64_t ip = innings(p);
    if (ip <= 0) return 5;
    const int64_t x = 140 * int64_t(opp(p, STATS_STRIKEOUTS)) / ip;
    return lowInnings(above(x, {125, 120, 115, 110, 95, 80, 65, 55, 40}, 5), p, basis);
}

int FESTATS_BatterFromBlock(const STATS_BatterBlock &b, const FESTATS_RatingBasis &basis) {
    // At least one period keeps the scaled limits in descending order; with zero they would all
    // collapse to 0.
    const int a = std::max(basis.periods, 1);
    const int power = FESTATS_PowerRating(b, a), average = FESTATS_AverageRating(b, basis),
              rbi = FESTATS_RbiRating(b, a), speed = FESTATS_SpeedRating(b, a),
              contact = FESTATS_ContactRating(b, a);
    // Power counts twice, hence the division by 6. Ratings of 45, 30, 40, 10 and 25 for power,
    // average, runs batted in, speed and contact sum to 195 and give 32; the 45 then earns the
    // bonus, making 37.
    int r = (2 * power + average + rbi + speed + contact) / 6;
    if (std::max({power, average, rbi, speed, contact}) >= 45) r += 5;
    return r;
}

int FESTATS_PitcherFromBlock(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis) {
    const int a = std::max(basis.periods, 1);
    const int wins = FESTATS_WinsRating(p, a), saves = FESTATS_SavesRating(p, a),
              outs = FESTATS_InningsRating(p, a), runners = FESTATS_BaserunnersRating(p, basis),
              control = FESTATS_ControlRating(p, basis), strikeouts = FESTATS_StrikeoutsRating(p, basis);
    // Strikeouts count twice among six ratings, hence 7.
    int r = (wins + saves + outs + runners + control + 2 * strikeouts) / 7;
    if (std::max({wins, saves, outs, runners, control, strikeouts}) >= 45) r += 5;
    return r;
}

int FESTATS_BattingRating(int team, int slot) {
    const Basis b = basisOf(team, slot);
    if (b.created) {
        PLAYERDB_PlayerRatings r{};
        LEAGUE_GetPlayerRatings(team, slot, &r);
        int sum = 0;
        for (int id : {15, 16, 17, 19, 20, 21, 22, 23}) sum += PLAYERDB_GetAttribute(&r, id);
        // Eight attributes divided by 16 give half their average, so a sum of 560 becomes 35. The
        // pitching version divides ten attributes by 20 for the same scale.
        return sum / 16;
    }
    STATS_BatterBlock block{};
    LEAGUE_GetBatterStatsNoSplits(team, slot, &block, b.source);
    return FESTATS_BatterFromBlock(block, b.rating);
}

int FESTATS_PitchingRating(int team, int slot) {
    const Basis b = basisOf(team, slot);
    if (b.created) {
        PLAYERDB_PlayerRatings r{};
        LEAGUE_GetPlayerRatings(team, slot, &r);
        PLAYERDB_PitcherRatings p{};
        LEAGUE_GetPitcherRatings(team, slot, &p);
        int sum = PLAYERDB_GetAttribute(&r, 19) + PLAYERDB_GetAttribute(&r, 20);
        for (int id = 54; id <= 61; id++) sum += PLAYERDB_GetPitcherAttribute(&p, id);
        return sum / 20;
    }
    STATS_PitcherBlock block{};
    LEAGUE_GetPitcherStatsNoSplits(team, slot, &block, b.source);
    return FESTATS_PitcherFromBlock(block, b.rating);
}

int FESTATS_SeasonRating(int team, int slot) {
    // Must come first, as the calls below read the slot's player.
    if (LEAGUE_GetSlotPlayerId(team, slot) < 0) return 0; // an empty slot
    SEASON_Progress progress{};
    SEASON_GetProgress(&progress);
    // Only teams with a row in the cache carry last season's ratings.
    const bool carried = FE_settings.byte(FE_CARRIEDRATINGS) != 0 && hasCacheRow(team);
    // Up to day 30 and on the last day the cached rating is returned alone. Between them it is
    // averaged with the derived one, rounding down: 80 and 91 give 85.
    if (carried && (progress.today <= 30 || progress.today == progress.dayCount))
        return LEAGUE_GetCachedRating(team, slot);
    PLAYERDB_PlayerRatings r{};
    LEAGUE_GetPlayerRatings(team, slot, &r);
    const int derived =
        (PLAYERDB_GetAttribute(&r, 9) == PITCHER ? FESTATS_PitchingRating(team, slot)
                                                 : FESTATS_BattingRating(team, slot)) +
        50;
    return carried ? (LEAGUE_GetCachedRating(team, slot) + derived) / 2 : derived;
}
