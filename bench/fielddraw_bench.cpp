// The wall tests that ball flight, fielders, runners and cameras make every tick, on a
// park-sized outline of 36 segments: a tick's short path that meets no wall (the common
// case) and a path that crosses it, against reading the outline's points once.
#include "fielddraw.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

struct Setup {
    Setup() {
        // Corners round a ring 330 to 400 feet out, as a fence and stands make them.
        constexpr int n = 36;
        FIELDDRAW_wallOutline.count = n;
        for (int i = 0; i < n; i++) {
            const double a = 2 * M_PI * i / n, r = 16 * (365 + 35 * std::sin(3 * a));
            FIELDDRAW_wallOutline.point[i] = {static_cast<int16_t>(std::lround(r * std::cos(a))),
                                              static_cast<int16_t>(std::lround(r * std::sin(a))),
                                              160, 0};
        }
        FIELDDRAW_MakeSegments();
    }
};
const Setup setup;

void BM_ReadOutline(benchmark::State &state) {
    for (auto _ : state) {
        int32_t sum = 0;
        for (int i = 0; i < 2 * FIELDDRAW_wallOutline.count; i++)
            sum += FIELDDRAW_wallOutline.point[i].x ^ FIELDDRAW_wallOutline.point[i].z;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadOutline);

void BM_TickInsideThePark(benchmark::State &state) {
    const int32_t a[3] = {-2000, 300, 2500}, b[3] = {-2030, 296, 2534};
    for (auto _ : state) benchmark::DoNotOptimize(FIELDDRAW_SegmentHitsWall(a, b));
}
BENCHMARK(BM_TickInsideThePark);

void BM_PathCrossingTheWall(benchmark::State &state) {
    const int32_t a[3] = {-3900, 100, 3900}, b[3] = {-4300, 90, 4300};
    int32_t crossing[3], normal[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(FIELDDRAW_SegmentWallCrossing(a, b, crossing, normal));
}
BENCHMARK(BM_PathCrossingTheWall);

} // namespace
