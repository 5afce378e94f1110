// One seeded headless game from the set-up to the last out, through the real play states,
// against the same game's set-up and tear-down alone (the baseline). It plays the league of
// the build's install tree (QV_INSTALL, else the install folder beside the bin folder).
#include "benchleague.h"
#include "fe.h"
#include "fileio.h"
#include "gameblock.h"
#include "gameloop.h"
#include "install.h"
#include "league.h"
#include "mem.h"
#include "playerdb.h"
#include "timer.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int MAXTICKS = 1000000;

// qvgame's game 1 of CPH against VMB seeded with 5: nine innings, 242,024 ticks.
void setup() {
    BENCH_StartGame(5);
    GAME_state[GAME_HEADLESS] = 1;
    GAME_SetUpGame(0);
}

void teardown() {
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING) GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

void BM_GameSetupBaseline(benchmark::State &state) {
    if (!BENCH_LoadLeague()) return state.SkipWithError("no install tree");
    for (auto _ : state) {
        setup();
        teardown();
    }
}
BENCHMARK(BM_GameSetupBaseline)->Unit(benchmark::kMillisecond);

void BM_WholeHeadlessGame(benchmark::State &state) {
    if (!BENCH_LoadLeague()) return state.SkipWithError("no install tree");
    int64_t ticks = 0;
    for (auto _ : state) {
        setup();
        int run = 0;
        // The limit only stops a game that would not end; the game ends well before it.
        while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && run < MAXTICKS) run += GAME_RunFrame();
        const bool ended = GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING;
        ticks += run;
        teardown();
        if (!ended) {
            state.SkipWithError("the game did not end");
            break;
        }
    }
    state.SetItemsProcessed(ticks); // game ticks
    state.counters["ticks"] = benchmark::Counter(double(ticks) / double(state.iterations()));
}
BENCHMARK(BM_WholeHeadlessGame)->Unit(benchmark::kMillisecond);

} // namespace
