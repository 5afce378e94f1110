// CRC-16 over a 64 KiB block, against copying the same block (the baseline).
#include "crc.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

// Both benchmarks walk the same 65536 bytes, filled once before main runs, and report bytes per
// second, so the checksum's rate reads directly against a plain copy's.
static std::vector<uint8_t> block(65536, 0x5A);

static void BM_CopyBaseline(benchmark::State &state) {
    std::vector<uint8_t> out(block.size());
    for (auto _ : state) {
        std::memcpy(out.data(), block.data(), block.size());
        // Marks the copy as used, so the optimiser cannot drop the memcpy.
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_CopyBaseline);

static void BM_Crc16(benchmark::State &state) {
    for (auto _ : state) benchmark::DoNotOptimize(crc16(block.data(), block.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_Crc16);
