// The fielding decisions of a fielding turn with a fly ball in the air: the chase candidates
// (nine path searches over the predicted path) and the job matching (priorities, the cover
// rankings and the assignment), against one fielder's path search as the baseline.
#include "ball.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "runner.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

struct Setup {
    Setup() {
        std::memset(static_cast<void *>(&GAME_block), 0, GAME_CLEARBYTES);
        GAME_InstallLinks();
        FIELDER_InitFieldPoints();
        std::memcpy(BALL_surface, BALL_surfaceTable[4], sizeof BALL_surface);
        GAME_ticksPending = 1;
        GAME_block.fieldingTeam = 0;
        GAME_block.battingTeam = 10;
        GAME_block.ballHolder = GAME_block.ballReceiver = GAME_NONE;
        GAME_block.batter = 10;
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            a.teamBits = uint32_t(i % 10) | (i >= 10 ? GAME_TB_SIDE : 0u) | GAME_TB_ONFIELD;
            a.ratings = (i / 10) * GAME_ROSTERSLOTS + i % 10;
            a.controller = GAME_NONE;
            a.runSequence = RUNNER_NOCLOCK;
            a.anim.sequence = -1;
            const int32_t *p = FIELDER_fieldPoints[FIELDER_PT_STANDARD + i % 9];
            for (int k = 0; k < 3; k++) {
                a.position[k] = i < 9 ? p[k] : 0;
                a.finePosition[k] = a.position[k] * 65536;
            }
        }
        // A batter-runner and a runner on first: four cover jobs to match.
        GAME_block.runners[0] = 10;
        GAME_actors[10].base = 0;
        GAME_actors[10].targetBase = 1;
        GAME_actors[10].position[2] = 300;
        GAME_block.runners[1] = 11;
        GAME_actors[11].base = 1;
        GAME_actors[11].targetBase = 2;
        GAME_playState = 17;
        GAME_state[GAME_HITKIND] = 1;
        const int32_t contact[3] = {0, 48, 0};
        BALL_LaunchHit(contact, 32, 9000, 6000); // a fly to left centre
        for (int t = 0; t < 20; t++) BALL_BattedTick();
    }
};

void BM_OnePathSearch(benchmark::State &state) {
    static const Setup setup;
    int32_t point[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(FIELDER_PathIntercept(&GAME_actors[7], point, 10, 7));
}
BENCHMARK(BM_OnePathSearch);

void BM_ChaseCandidates(benchmark::State &state) {
    static const Setup setup;
    int order[9];
    int32_t points[9][3], times[9];
    for (auto _ : state) {
        FIELDER_RefreshChase();
        FIELDER_ChaseCandidates(order, points, times);
        benchmark::DoNotOptimize(times);
    }
}
BENCHMARK(BM_ChaseCandidates);

void BM_JobMatching(benchmark::State &state) {
    static const Setup setup;
    int priorities[FIELDER_JOBS], order[FIELDER_JOBS], jobs[9];
    int32_t chase[3], trail[3];
    for (auto _ : state) {
        FIELDER_RefreshChase();
        FIELDER_JobPriorities(priorities, order);
        FIELDER_AssignJobs(priorities, order, jobs, chase, trail, 0);
        benchmark::DoNotOptimize(jobs);
    }
}
BENCHMARK(BM_JobMatching);

} // namespace
