// A displayed game frame: a seeded game between CPH and VMB is played on the null presenter
// up to a pitch (the park, the eighteen players, the umpires, the ball and the heads-up
// display in view), and that frame is drawn again and again through the frame renderer:
// on the software 3D driver (its one mode, 640 x 480), and through the 8-bit software
// renderer at 640 x 480 and at 1024 x 768; against copying the frame's bytes (the baseline).
// budget_ratio is the 16.7 ms of a frame at 60 frames a second over the time a frame takes:
// 1 or more holds 60 frames a second. vs_soft1024 is the driver's frame over the software
// renderer's 1024 x 768 frame of the same run. It plays the league of the
// build's install tree (QV_INSTALL, else the install folder beside the bin folder), whose
// VORTIK folder holds the driver.
#include "benchleague.h"
#include "camera.h"
#include "ddx.h"
#include "display.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "font.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "platclock.h"
#include "platpng.h"
#include "r3dframe.h"
#include "text.h"
#include "windisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double BUDGETMS = 1000.0 / 60.0;
constexpr int WARMUPTICKS = 3000; // a little into the first inning, then the next pitch

struct Drawn {
    bool ready = false;
    std::string error;
};

// Opens the display at the size, plays the game to the frame drawn, and leaves it there.
Drawn open(bool driver, int width, int height) {
    Drawn d;
    if (!BENCH_LoadLeague()) {
        d.error = "no install tree";
        return d;
    }
    ddx_reset();
    ddx_setpresenter(&ddxnullpresenter);
    displaysetup.store(DISPLAYSETUP_FULLSCREEN | DISPLAYSETUP_SYSCHAIN | DISPLAYSETUP_SOFTWARE);
    displaypages = 2;
    if (!initgraphics(width, height, 16)) {
        d.error = "the display could not be set up";
        return d;
    }
    initfontdraw();
    setfont(systemfont());
    FE_settings.byte(FE_USE3DCARD) = driver ? 1 : 0;
    if (DRV3D_OpenDriver() != (driver ? 1 : 0)) {
        d.error = "no 3D driver in the install tree";
        return d;
    }
    DRV3D_InitDisplay();
    if (!driver && (width != screenwidth || height != screenheight)) {
        // The software renderer's display mode, as a mode of the modes table sets it.
        if (!initgraphics(width, height, 8)) {
            d.error = "the display mode could not be set";
            return d;
        }
        nullwindow();
        screenwidth = width;
        screenheight = height;
        FE_settings.setword(FE_DISPLAYMODE + 4, uint32_t(width));
        FE_settings.setword(FE_DISPLAYMODE + 8, uint32_t(height));
        FE_settings.setword(FE_DISPLAYMODE + 12, 8);
    }
    BENCH_StartGame(7);
    GAME_state[GAME_HEADLESS] = 0;
    GAME_SetUpGame(0);
    int ticks = 0;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING &&
           (ticks < WARMUPTICKS || GAME_playState < 11 || GAME_playState > 13)) {
        for (int beats = 0;
             GAME_ticksProduced.load() - GAME_ticksConsumed.load() < 4 && beats < 100; beats++)
            plat_clockadvance(1);
        ticks += GAME_RunFrame();
    }
    if (GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING) {
        d.error = "the game ended before the frame";
        return d;
    }
    d.ready = true;
    return d;
}

void close() {
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
        GAME_state[GAME_RUNSTATE] = GAME_RUN_FINISHED;
    GAME_TearDownGame();
    DRV3D_CloseDriver();
    restoregraphics();
}

double softframe = 0.0; // seconds of the software renderer's 1024 x 768 frame, once measured

// Arguments: 1 the 3D driver, 0 the software renderer; width; height.
void BM_GameFrame(benchmark::State &state) {
    const bool driver = state.range(0) != 0;
    const int width = int(state.range(1)), height = int(state.range(2));
    const Drawn d = open(driver, width, height);
    if (!d.ready) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    const CAMERA_View camera = CAMERA_live;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        // The whole frame every time: nothing is kept from the frame before.
        R3D_stillFrames = 0;
        R3D_fullFlip = 1;
        R3D_frameDrawn = 0;
        CAMERA_live = camera;
        R3D_cameraCopy[0] = ~CAMERA_live.yaw;
        R3D_RenderFrame();
    }
    // QV_FRAMESHOT=DIR writes the frame measured, to look at.
    if (const char *dir = std::getenv("QV_FRAMESHOT")) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        const std::string file = std::string(dir) + "/gameframe" + (driver ? "3d" : "soft") +
                                 std::to_string(width) + ".png";
        if (ddx_lastframe(pixels, &w, &h)) plat_writepng(file.c_str(), pixels.data(), w, h, w * 4);
    }
    state.counters["ms_per_frame"] = benchmark::Counter(
        double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The software renderer's 1024 x 768 frame runs first; the driver's frame is given as a
    // ratio to it as well, both measured in one run on one machine however loaded.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double perframe = state.iterations() ? seconds / double(state.iterations()) : 0.0;
    if (!driver && width == 1024) softframe = perframe;
    if (driver && softframe > 0.0) state.counters["vs_soft1024"] = perframe / softframe;
    state.counters["budget_ratio"] = benchmark::Counter(
        BUDGETMS / 1000.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    close();
}
BENCHMARK(BM_GameFrame)
    ->ArgNames({"driver", "width", "height"})
    ->Args({0, 1024, 768})
    ->Args({0, 640, 480})
    ->Args({1, 640, 480})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The baseline: copying a frame's 16-bit pixels once.
void BM_CopyFrameBaseline(benchmark::State &state) {
    const size_t bytes = size_t(state.range(0)) * size_t(state.range(1)) * 2;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_CopyFrameBaseline)->Args({640, 480})->Args({1024, 768})->Unit(benchmark::kMicrosecond);

} // namespace
