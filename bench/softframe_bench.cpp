// A whole software frame at 800 x 600 from the build's install tree (QV_INSTALL, else the
// install folder beside the bin folder): sky, ground, park, chalk, the 24 posed players and
// umpires with their shadows, through the frame renderer; the players' layers alone; against
// copying the scene window's bytes.
#include "benchinstall.h"
#include "drawwindow.h"
#include "fe.h"
#include "r3dframe.h"
#include "r3dlayers.h"
#include "r3dview.h"
#include "scene.h"
#include "timer.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Frame {
    bool ready = false;
    std::string error;
    Frame() {
        if (!BENCH_OpenInstall()) {
            error = "no install tree (set QV_INSTALL)";
            return;
        }
        timermanual(1);
        inittimer(100);
        FE_settings.setword(FE_SHADOWQUALITY, 0);
        ready = SCENE_OpenSoftware(800, 600, error) && SCENE_LoadParkSoftware(0, error) &&
                SCENE_PoseAllActors(error);
    }
};

Frame &frame() {
    static Frame f;
    return f;
}

void BM_SoftwareFrame(benchmark::State &state) {
    Frame &f = frame();
    if (!f.ready) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    SCENE_Options options;
    options.camera = CAMERA_View{8192, -3000, 1500, 1300, -1500, 5461, 4187};
    for (auto _ : state) {
        R3D_stillFrames = 0;
        R3D_fullFlip = 1;
        R3D_frameDrawn = 0;
        CAMERA_live = options.camera;
        R3D_cameraCopy[0] = ~CAMERA_live.yaw;
        R3D_RenderFrame();
        benchmark::DoNotOptimize(R3D_sceneWindow->bitmap[16]);
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond);

void BM_SoftwarePlayersAndShadows(benchmark::State &state) {
    Frame &f = frame();
    if (!f.ready) {
        state.SkipWithError(f.error.c_str());
        return;
    }
    setwindow(R3D_sceneWindow);
    R3D_BuildPlayerModels(&R3D_view);
    for (auto _ : state) {
        R3D_DrawShadows(&R3D_view, 0);
        R3D_DrawPlayersAndBall(&R3D_view, 0);
        benchmark::DoNotOptimize(R3D_sceneWindow->bitmap[16]);
    }
}
BENCHMARK(BM_SoftwarePlayersAndShadows)->Unit(benchmark::kMillisecond);

void BM_CopySceneWindow(benchmark::State &state) {
    std::vector<uint8_t> from(800 * 600, 7), to(800 * 600);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to[0]);
    }
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}
BENCHMARK(BM_CopySceneWindow)->Unit(benchmark::kMillisecond);

} // namespace
