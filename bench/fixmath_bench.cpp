// Table trigonometry and the integer square root, in calls per second, against the C
// library's double-precision sin, atan2 and sqrt over the same inputs (the baselines).
#include "fixmath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Times the fixed-point functions and their C library counterparts over the same 4096 samples.
// inputs() builds the samples once from a fixed seed, holding integer and double forms side by
// side so that no conversion is timed. callsover() runs a lambda over every index, and each lambda
// passes its result to DoNotOptimize, without which the call could be removed.
constexpr size_t COUNT = 4096;

// Index i means the same sample in every vector, so all of them must grow together to COUNT
// entries.
struct Inputs {
    std::vector<int32_t> angles, xs, ys;
    std::vector<uint32_t> words;
    std::vector<double> radians, dxs, dys, dwords;
};

const Inputs &inputs() {
    static const Inputs in = [] {
        Inputs r;
        std::mt19937 gen(42);
        for (size_t i = 0; i < COUNT; i++) {
            const int32_t angle = static_cast<int32_t>(gen() & 0xFFFF);
            // The remainder runs from 0 to 131070, so x runs from -65535 to 65535. The cast comes
            // before the subtraction because the generator's value is unsigned and would wrap
            // instead of going negative.
            const int32_t x = static_cast<int32_t>(gen() % 131071) - 65535;
            const int32_t y = static_cast<int32_t>(gen() % 131071) - 65535;
            const uint32_t w = gen();
            r.angles.push_back(angle);
            r.xs.push_back(x);
            r.ys.push_back(y);
            r.words.push_back(w);
            // 65536 units make a full turn, so an angle of 16384 becomes pi/2.
            r.radians.push_back(angle * (2 * 3.14159265358979323846 / 65536));
            r.dxs.push_back(x);
            r.dys.push_back(y);
            // A double holds any 32-bit integer exactly, so both square roots see the same number.
            r.dwords.push_back(w);
        }
        return r;
    }();
    return in;
}

// Runs call(i) for every input index, counting calls.
template <typename F> void callsover(benchmark::State &state, F call) {
    for (auto _ : state)
        for (size_t i = 0; i < COUNT; i++) call(i);
    // One iteration makes 4096 calls, so the item rate is calls per second while the reported time
    // covers the whole pass.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * COUNT));
}

} // namespace

static void BM_LibmSinBaseline(benchmark::State &state) {
    callsover(state,
              [&in = inputs()](size_t i) { benchmark::DoNotOptimize(std::sin(in.radians[i])); });
}
BENCHMARK(BM_LibmSinBaseline);

static void BM_FixSin(benchmark::State &state) {
    callsover(state,
              [&in = inputs()](size_t i) { benchmark::DoNotOptimize(fixsin(in.angles[i])); });
}
BENCHMARK(BM_FixSin);

static void BM_FixSinCos(benchmark::State &state) {
    callsover(state, [&in = inputs()](size_t i) {
        int32_t s, c;
        // The shift turns the 16-bit angle into a 10-bit one, 0 to 1023: a quarter turn of 16384
        // becomes 256.
        fixsincos(in.angles[i] >> 6, &s, &c);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(c);
    });
}
BENCHMARK(BM_FixSinCos);

static void BM_LibmAtan2Baseline(benchmark::State &state) {
    callsover(state, [&in = inputs()](size_t i) {
        benchmark::DoNotOptimize(std::atan2(in.dys[i], in.dxs[i]));
    });
}
BENCHMARK(BM_LibmAtan2Baseline);

static void BM_FixAtan2(benchmark::State &state) {
    callsover(state, [&in = inputs()](size_t i) {
        benchmark::DoNotOptimize(fixatan2(in.ys[i], in.xs[i]));
    });
}
BENCHMARK(BM_FixAtan2);

static void BM_FixAtan2Coarse(benchmark::State &state) {
    callsover(state, [&in = inputs()](size_t i) {
        benchmark::DoNotOptimize(fixatan2coarse(in.ys[i], in.xs[i]));
    });
}
BENCHMARK(BM_FixAtan2Coarse);

static void BM_LibmHypotBaseline(benchmark::State &state) {
    callsover(state, [&in = inputs()](size_t i) {
        benchmark::DoNotOptimize(std::hypot(in.dxs[i], in.dys[i]));
    });
}
BENCHMARK(BM_LibmHypotBaseline);

static void BM_FixHypot(benchmark::State &state) {
    callsover(state, [&in = inputs()](size_t i) {
        // With both sides at 65535 the squares add up to 8589672450, more than 32 bits hold, so
        // the samples include large operands as well as negative ones.
        benchmark::DoNotOptimize(fixhypot(in.xs[i], in.ys[i]));
    });
}
BENCHMARK(BM_FixHypot);

static void BM_LibmSqrtBaseline(benchmark::State &state) {
    callsover(state,
              [&in = inputs()](size_t i) { benchmark::DoNotOptimize(std::sqrt(in.dwords[i])); });
}
BENCHMARK(BM_LibmSqrtBaseline);

static void BM_FixSqrt(benchmark::State &state) {
    callsover(state,
              [&in = inputs()](size_t i) { benchmark::DoNotOptimize(fixsqrt(in.words[i])); });
}
BENCHMARK(BM_FixSqrt);
