// The statistics screens' heavy work over the league of the build's install tree (QV_INSTALL,
// else the install folder beside the bin folder): the leaders' whole team value table (60
// steps), a ranking of all 750 players by one statistic, and the season-adjusted rating of
// every player, against the baseline of reading every player's statistics blocks once.
#include "benchleague.h"
#include "fe.h"
#include "feleaders.h"
#include "feleadscreen.h"
#include "festatsrating.h"
#include "league.h"
#include "season.h"

#include <benchmark/benchmark.h>

namespace {

bool ready() {
    static const bool loaded = [] {
        if (!BENCH_LoadLeague()) return false;
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        FE_settings.byte(FE_GAMEMODE) = 1;
        // Midway through a season, so the ratings read the season's ladders.
        if (SEASON_Record *r = LEAGUE_GetSeasonRecord()) {
            r->today = 100;
            r->dayCount = 180;
        }
        return true;
    }();
    return loaded;
}

void BM_ReadEveryPlayersBlocks(benchmark::State &state) {
    if (!ready()) return state.SkipWithError("no install tree");
    for (auto _ : state) {
        int64_t sum = 0;
        for (int team = 0; team < 30; team++)
            for (int slot = 0; slot < LEAGUE_GetRosterCount(team); slot++) {
                STATS_BatterBlock b{};
                STATS_PitcherBlock p{};
                LEAGUE_GetBatterStatsNoSplits(team, slot, &b, 0);
                LEAGUE_GetPitcherStatsNoSplits(team, slot, &p, 0);
                sum += STATS_GetBatterStat(b, STATS_ATBATS, 0) + STATS_GetPitcherStat(p, STATS_OUTS, 14);
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEveryPlayersBlocks);

void BM_LeadersTeamValueTable(benchmark::State &state) {
    if (!ready()) return state.SkipWithError("no install tree");
    for (auto _ : state) {
        FELEADERS_screen.stepsDone = 0;
        FELEADERS_FinishTeamValues();
        benchmark::DoNotOptimize(FELEADERS_screen.teamValues[0][0]);
    }
}
BENCHMARK(BM_LeadersTeamValueTable);

void BM_RankAllPlayers(benchmark::State &state) {
    if (!ready()) return state.SkipWithError("no install tree");
    static int32_t teams[750], slots[750], values[750];
    for (auto _ : state) {
        FELEADERS_RankPlayers(teams, slots, values, 3, 2, 0, 750);
        benchmark::DoNotOptimize(values[0]);
    }
}
BENCHMARK(BM_RankAllPlayers);

void BM_SeasonRatingOfTheLeague(benchmark::State &state) {
    if (!ready()) return state.SkipWithError("no install tree");
    for (auto _ : state) {
        int64_t sum = 0;
        for (int team = 0; team < 30; team++)
            for (int slot = 0; slot < LEAGUE_GetRosterCount(team); slot++)
                sum += FESTATS_SeasonRating(team, slot);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SeasonRatingOfTheLeague);

} // namespace
