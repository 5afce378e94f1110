// The season-adjusted rating of a roster slot: the stored or real-life basis early in a
// season, the season's statistics as it goes on, blended with last season's cached rating
// while carried ratings are on. The league reads it through LEAGUE_seasonRating.
#pragma once

#include "fe.h"
#include "stats.h"

#include <cstdint>

// About 55 to 105 when derived; the cached byte when cached.
int FESTATS_SeasonRating(int team, int slot);
// The batting and pitching ratings before the 50 is added.
int FESTATS_BattingRating(int team, int slot);
int FESTATS_PitchingRating(int team, int slot);

// The sub-ratings over a statistics block and its periods a (a 30-day period each; 6 for
// real-life figures).
struct FESTATS_RatingBasis {
    int periods;       // a
    bool realLife;     // the block is last year's real figures
    bool lowVolume;    // the low-volume adjustments apply
};
int FESTATS_PowerRating(const STATS_BatterBlock &b, int a);
int FESTATS_RbiRating(const STATS_BatterBlock &b, int a);
int FESTATS_SpeedRating(const STATS_BatterBlock &b, int a);
int FESTATS_AverageRating(const STATS_BatterBlock &b, const FESTATS_RatingBasis &basis);
int FESTATS_ContactRating(const STATS_BatterBlock &b, int a);
int FESTATS_WinsRating(const STATS_PitcherBlock &p, int a);
int FESTATS_SavesRating(const STATS_PitcherBlock &p, int a);
int FESTATS_InningsRating(const STATS_PitcherBlock &p, int a);
int FESTATS_BaserunnersRating(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis);
int FESTATS_ControlRating(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis);
int FESTATS_StrikeoutsRating(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis);
// The two combinations: (2 x power + average + RBI + speed + contact) / 6 and (wins +
// saves + innings + baserunners + control + 2 x strikeouts) / 7, each plus 5 when any
// sub-rating is 45 or more.
int FESTATS_BatterFromBlock(const STATS_BatterBlock &b, const FESTATS_RatingBasis &basis);
int FESTATS_PitcherFromBlock(const STATS_PitcherBlock &p, const FESTATS_RatingBasis &basis);
