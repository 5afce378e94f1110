// The quick simulation: one game set up and simulated against the same set-up alone, and a
// whole 162-game season of the 30 clubs (2,430 games simulated and recorded) against the
// same season's set-ups and recordings without simulation. They play the league of the
// build's install tree (QV_INSTALL, else the install folder beside the bin folder).
#include "benchleague.h"
#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "season.h"
#include "seasonrun.h"
#include "sim.h"
#include "timer.h"

#include <benchmark/benchmark.h>

namespace {

bool loadleague() {
    static const bool loaded = [] {
        if (!BENCH_LoadLeague()) return false;
        GAME_InstallLinks();
        return true;
    }();
    return loaded;
}

void startgame(uint32_t n) {
    for (int i = 0; i < 6; i++) FE_settings.setword(FE_SEEDWORDS + 4 * i, n * 7919u + uint32_t(i));
    FE_settings.byte(FE_GAMEMODE) = 1;
    FE_StartGame(int(n % 14), 14 + int(n % 16), -1, 2, 9, 4, -1);
    GAME_state[GAME_HEADLESS] = 1;
    for (int k = 0; k < GAME_CONTROLLERS; k++) GAME_state[GAME_CONTROLLERSIDES + k] = 2;
}

void BM_GameSetupBaseline(benchmark::State &state) {
    if (!loadleague()) return state.SkipWithError("no install tree");
    uint32_t n = 0;
    for (auto _ : state) {
        startgame(n++);
        benchmark::DoNotOptimize(GAME_score[0]);
    }
}
BENCHMARK(BM_GameSetupBaseline);

void BM_SimulateOneGame(benchmark::State &state) {
    if (!loadleague()) return state.SkipWithError("no install tree");
    uint32_t n = 0;
    for (auto _ : state) {
        startgame(n++);
        SIM_PlayGame();
        benchmark::DoNotOptimize(GAME_score[0]);
    }
}
BENCHMARK(BM_SimulateOneGame);

void season(benchmark::State &state, bool simulate) {
    if (!loadleague()) return state.SkipWithError("no install tree");
    QVSEASON_Options o;
    uint32_t seed = 1;
    int64_t games = 0;
    for (auto _ : state) {
        o.seed = seed++;
        if (!QVSEASON_Setup(o)) return state.SkipWithError("no season");
        QVSEASON_Tally tally;
        while (QVSEASON_PlayDay(o.seed, tally, simulate) != 3)
            if (SEASON_GetRecord()->today >= SEASON_MAXDAYS) break;
        games += tally.games;
    }
    state.SetItemsProcessed(games);
}

void BM_SeasonSetupsBaseline(benchmark::State &state) { season(state, false); }
BENCHMARK(BM_SeasonSetupsBaseline)->Unit(benchmark::kMillisecond);

void BM_SimulatedSeason(benchmark::State &state) { season(state, true); }
BENCHMARK(BM_SimulatedSeason)->Unit(benchmark::kMillisecond);

} // namespace
