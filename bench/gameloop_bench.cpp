// The headless in-game loop: frames of a seeded game between CPH and VMB through the real
// play states, with the park and the motion banks of the build's install tree loaded
// (QV_INSTALL, else the install folder beside the bin folder), against copying the game
// block once a frame (the baseline, the cost of a snapshot). A game that ends is set up
// again outside the timing.
#include "benchleague.h"
#include "gameblock.h"
#include "gameloop.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

void startheadless() {
    BENCH_StartGame(7);
    GAME_state[GAME_HEADLESS] = 1;
    GAME_SetUpGame(0);
}

void stopheadless() {
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}

void BM_BlockCopyBaseline(benchmark::State &state) {
    std::vector<uint8_t> copy(sizeof(GAME_Block));
    for (auto _ : state) {
        std::memcpy(copy.data(), &GAME_block, sizeof(GAME_Block));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BlockCopyBaseline);

void BM_HeadlessFrame(benchmark::State &state) {
    if (!BENCH_LoadLeague()) return state.SkipWithError("no install tree");
    startheadless();
    int64_t ticks = 0;
    for (auto _ : state) {
        ticks += GAME_RunFrame();
        if (GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING) {
            state.PauseTiming();
            stopheadless();
            startheadless();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(ticks); // game ticks
    stopheadless();
}
BENCHMARK(BM_HeadlessFrame);

} // namespace
