// The speech step's two costs per second of speech: synthesis in the booth's play-by-play
// voice (trimmed and levelled) and coding a clip of the bank, against copying the same
// samples (the baseline). The counter "speech" is seconds of speech made per second of one
// core: synthesis should stay above 10, coding above 200.
#include "speech.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

SPEECH_Booth booth() {
    SPEECH_Booth b;
    b.voices = {{"pbp", "rms"}, {"colour", "slt"}, {"pa", "awb"}};
    return b;
}

const char *const TEXT = "Halloway takes a big lead off first, and here is the pitch.";

void BM_Synthesis(benchmark::State &state) {
    const SPEECH_Booth b = booth();
    std::vector<int16_t> pcm;
    std::string error;
    double seconds = 0;
    for (auto _ : state) {
        SPEECH_Render(b, "pbp", TEXT, pcm, error);
        seconds += static_cast<double>(pcm.size()) / b.rate;
    }
    state.counters["speech"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Synthesis)->Unit(benchmark::kMillisecond);

void BM_Coding(benchmark::State &state) {
    const SPEECH_Booth b = booth();
    std::vector<std::vector<int16_t>> pcm(1);
    std::string error;
    SPEECH_Render(b, "pbp", TEXT, pcm[0], error);
    const std::vector<SPEECH_Line> lines = {{1, "pbp", TEXT, "", 0}};
    double seconds = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SPEECH_BuildBank(lines, pcm).big.data());
        seconds += static_cast<double>(pcm[0].size()) / b.rate;
    }
    state.counters["speech"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Coding)->Unit(benchmark::kMillisecond);

void BM_CopyBaseline(benchmark::State &state) {
    const SPEECH_Booth b = booth();
    std::vector<int16_t> pcm, copy;
    std::string error;
    SPEECH_Render(b, "pbp", TEXT, pcm, error);
    copy.resize(pcm.size());
    double seconds = 0;
    for (auto _ : state) {
        std::memcpy(copy.data(), pcm.data(), 2 * pcm.size());
        benchmark::DoNotOptimize(copy.data());
        seconds += static_cast<double>(pcm.size()) / b.rate;
    }
    state.counters["speech"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CopyBaseline);

} // namespace
