// Window-copy unpacking of 1 MB, against copying the same 1 MB (the baseline): text-like
// data with short copies and literals, and a block of long copies.
#include "pack.h"
#include "unpack.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Measures unpackref on two generated megabytes that stress it in different ways. Each generator's
// output goes to unpackrun, which packs it once, times only the unpacking and then compares the
// result with the input. Rates count unpacked bytes, so they read directly against the memcpy
// baseline.
constexpr size_t SIZE = 1 << 20;

std::vector<uint8_t> textlike() {
    static const char *const words[] = {"the ",    "pitcher ", "throws ",  "a ",    "curve ",
                                        "and ",    "batter ",  "swings; ", "ball ", "two\n",
                                        "strike ", "three!\n", "runner "};
    std::vector<uint8_t> b;
    uint32_t seed = 7;
    while (b.size() < SIZE) {
        seed = seed * 1664525u + 1013904223u;
        const char *w = words[(seed >> 16) % 13];
        b.insert(b.end(), w, w + std::strlen(w));
        // The generator's low eight bits run through all 256 values before repeating, so exactly
        // one word in 256 is followed by a stray byte.
        if ((seed & 0xFF) == 0)
            b.push_back(static_cast<uint8_t>(seed >> 8)); // now and then a stray byte
    }
    // The last word can run past SIZE; this cuts the excess.
    b.resize(SIZE);
    return b;
}

std::vector<uint8_t> longcopies() {
    std::vector<uint8_t> b(SIZE);
    uint32_t seed = 3;
    for (size_t i = 0; i < 4096; i++) {
        seed = seed * 1664525u + 1013904223u;
        b[i] = static_cast<uint8_t>(seed >> 24);
    }
    // Must run upwards, since each byte copies one already written 4096 earlier. The result is one
    // random block repeated 256 times.
    for (size_t i = 4096; i < SIZE; i++) b[i] = b[i - 4096];
    return b;
}

void unpackrun(benchmark::State &state, const std::vector<uint8_t> &plain) {
    std::vector<uint8_t> packed;
    packref(plain.data(), static_cast<int32_t>(plain.size()), packed);
    // Sized to the plain data beforehand, because unpackref is passed no output length.
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            unpackref(packed.data(), static_cast<int32_t>(packed.size()), out.data()));
        benchmark::ClobberMemory();
    }
    if (out != plain) state.SkipWithError("unpacked data differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(plain.size()));
    // Packed size as a share of the plain size: 262,144 bytes packed from 1,048,576 would show 25.
    state.counters["packed%"] =
        100.0 * static_cast<double>(packed.size()) / static_cast<double>(plain.size());
}

void BM_CopyBaseline(benchmark::State &state) {
    const std::vector<uint8_t> in(SIZE, 0x5A);
    std::vector<uint8_t> out(SIZE);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), SIZE);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(SIZE));
}
BENCHMARK(BM_CopyBaseline);

void BM_UnpackRefText(benchmark::State &state) { unpackrun(state, textlike()); }
BENCHMARK(BM_UnpackRefText);

void BM_UnpackRefLongCopies(benchmark::State &state) { unpackrun(state, longcopies()); }
BENCHMARK(BM_UnpackRefLongCopies);

} // namespace
