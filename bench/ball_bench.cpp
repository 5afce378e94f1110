// A batted ball's tick with its path extension, in a park-sized outline of 36 wall
// segments: the first tick after the launch (90 path steps), a later tick (a few path
// steps), and the launch's landing prediction, against one bare contact step as the
// baseline.
#include "ball.h"
#include "fielddraw.h"
#include "gameblock.h"
#include "gameloop.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

struct Setup {
    Setup() {
        constexpr int n = 36;
        FIELDDRAW_wallOutline.count = n;
        for (int i = 0; i < n; i++) {
            const double a = 2 * M_PI * i / n, r = 16 * (365 + 35 * std::sin(3 * a));
            FIELDDRAW_wallOutline.point[i] = {static_cast<int16_t>(std::lround(r * std::cos(a))),
                                              static_cast<int16_t>(std::lround(r * std::sin(a))),
                                              160, 0};
        }
        FIELDDRAW_MakeSegments();
        std::memcpy(BALL_surface, BALL_surfaceTable[4], sizeof BALL_surface);
        GAME_ticksPending = 1;
    }
};
const Setup setup;

void launch() {
    std::memset(static_cast<void *>(&GAME_block.ball), 0, sizeof GAME_block.ball);
    GAME_block.ballHolder = GAME_NONE;
    for (int32_t &r : GAME_block.runners) r = GAME_NONE;
    const int32_t contact[3] = {0, 48, 0};
    BALL_LaunchHit(contact, 40, 9000, 5000); // about 100 mph at 27 degrees
}

void BM_ContactStep(benchmark::State &state) {
    launch();
    for (auto _ : state) {
        int32_t p[3] = {-2000 << 16, 300 << 16, 2500 << 16}, v[3] = {-30 << 16, 1 << 16, 34 << 16};
        benchmark::DoNotOptimize(BALL_PhysicsStep(p, v, nullptr, 1));
    }
}
BENCHMARK(BM_ContactStep);

void BM_FirstBattedTick(benchmark::State &state) {
    for (auto _ : state) {
        state.PauseTiming();
        launch();
        state.ResumeTiming();
        BALL_BattedTick();
    }
}
BENCHMARK(BM_FirstBattedTick);

void BM_LaterBattedTick(benchmark::State &state) {
    launch();
    for (int t = 0; t < 5; t++) BALL_BattedTick();
    BALL_State saved = BALL_state;
    BALL_Work work = BALL_work;
    int n = 0;
    for (auto _ : state) {
        BALL_BattedTick();
        if (++n == 60) {
            state.PauseTiming();
            BALL_state = saved;
            BALL_work = work;
            n = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_LaterBattedTick);

void BM_LaunchHit(benchmark::State &state) {
    for (auto _ : state) launch();
}
BENCHMARK(BM_LaunchHit);

} // namespace
