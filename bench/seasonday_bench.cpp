// One day of a 15-game season (15 games simulated and recorded) played through the
// simulated-games screen, its line score drawn half an inning at a time on the null
// display, against the same day's games played without the screen. They play the league of
// the build's install tree (QV_INSTALL, else the install folder beside the bin folder).
#include "benchleague.h"
#include "ddx.h"
#include "display.h"
#include "fatal.h"
#include "fe.h"
#include "feres.h"
#include "feseason.h"
#include "gameblock.h"
#include "season.h"
#include "seasonrun.h"
#include "windisplay.h"

#include <benchmark/benchmark.h>

namespace {

bool ready() {
    static const bool loaded = [] {
        if (!BENCH_LoadLeague()) return false;
        GAME_InstallLinks();
        ddx_reset();
        ddx_setpresenter(&ddxnullpresenter);
        displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
        displaypages = 2;
        if (!initgraphics(640, 480, 16)) return false;
        FERES_LoadCommonResources();
        FE_InitMenuInput(&FE_menuInput);
        return true;
    }();
    return loaded;
}

void day(benchmark::State &state, bool screen) {
    if (!ready()) return state.SkipWithError("no install tree");
    QVSEASON_Options o;
    o.games = 15;
    int64_t games = 0;
    for (auto _ : state) {
        state.PauseTiming();
        o.seed++;
        if (!QVSEASON_Setup(o)) return state.SkipWithError("no season");
        state.ResumeTiming();
        if (screen) {
            FESEASON_simJournal = {};
            FESEASON_SimGamesScreen(0);
            games += FESEASON_simJournal.simulated;
        } else {
            QVSEASON_Tally tally;
            QVSEASON_PlayDay(o.seed, tally);
            games += tally.games;
        }
    }
    state.SetItemsProcessed(games);
}

void BM_SeasonDayWithoutScreen(benchmark::State &state) { day(state, false); }
BENCHMARK(BM_SeasonDayWithoutScreen)->Unit(benchmark::kMillisecond);

void BM_SeasonDayThroughScreen(benchmark::State &state) { day(state, true); }
BENCHMARK(BM_SeasonDayThroughScreen)->Unit(benchmark::kMillisecond);

} // namespace
