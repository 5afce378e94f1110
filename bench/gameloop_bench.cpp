// The headless in-game loop: frames of four game ticks with a play state that draws one
// game number a tick, against copying the game block once a frame (the baseline, the cost
// of a snapshot).
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "mem.h"
#include "playstate.h"
#include "timer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void drawingstate() { GAME_score[4] = uint8_t(GAME_Rand15()); }

static void startheadless() {
    timermanual(1);
    if (!timerrate()) inittimer(100);
    if (!ramheapexists()) initram();
    for (int i = 0; i < 6; i++) FE_settings.setword(FE_SEEDWORDS + 4 * i, uint32_t(17 + i));
    FE_StartGame(3, 7, -1, 0, 9, -1, -1);
    GAME_state[GAME_HEADLESS] = 1;
    GAME_stateHandlers[0] = drawingstate;
    GAME_SetUpGame(0);
}

static void BM_BlockCopyBaseline(benchmark::State &state) {
    std::vector<uint8_t> copy(sizeof(GAME_Block));
    for (auto _ : state) {
        std::memcpy(copy.data(), &GAME_block, sizeof(GAME_Block));
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_BlockCopyBaseline);

static void BM_HeadlessFrame(benchmark::State &state) {
    startheadless();
    for (auto _ : state) benchmark::DoNotOptimize(GAME_RunFrame());
    state.SetItemsProcessed(int64_t(state.iterations()) * 4); // game ticks
    GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
}
BENCHMARK(BM_HeadlessFrame);
