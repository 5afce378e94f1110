// Decoding one 320 x 240 key frame and drawing it at scaling type 3 into a 640 x 480
// 16-bit window, against copying the frame (the baseline).
#include "drawwindow.h"
#include "fatal.h"
#include "maddec.h"
#include "mem.h"
#include "rowspace.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// Builds one synthetic key frame in memory, then decodes and draws that same chunk in each timed
// iteration. keyframe() writes random but seeded blocks through MadBitWriter and puts a header in
// front of them. The decoder fills a buffer of 32-bit words, one for two pixels, which
// drawyuvframe() then scales into the current window. The row pool and the window have to be set
// up before the loop and are taken down after it.
constexpr int kWidth = 320, kHeight = 240;

// A key frame whose blocks carry a DC and a handful of AC codes each, as a moving picture's do.
std::vector<uint8_t> keyframe() {
    std::vector<uint8_t> bits(1 << 20);
    MadBitWriter w{bits.data(), bits.size()};
    std::mt19937 rng(3);
    // 20 x 15 = 300 macroblocks of six blocks each make 1800 blocks.
    for (int mb = 0; mb < (kWidth / 16) * (kHeight / 16); ++mb)
        for (int b = 0; b < 6; ++b) {
            // The DC runs from -100 to 99 and is cut to eight bits in two's complement, so -100 is
            // written as 0x9C.
            w.put(uint32_t(rng() % 200 - 100) & 0xff, 8);
            // Zero to seven codes a block; the | 1 makes each level odd (-3, -1, 1 or 3), so a
            // zero level is never written.
            for (int c = int(rng() % 8); c > 0; --c)
                w.putac(int(rng() % 4), (int(rng() % 7) - 3) | 1);
            w.puteob();
        }
    const size_t n = w.finish();
    std::vector<uint8_t> chunk(MAD_HEADSIZE + n);
    std::memcpy(chunk.data(), "MADk", 4);
    // The length counts the header as well as the bit data.
    const uint32_t len = uint32_t(chunk.size());
    std::memcpy(chunk.data() + 4, &len, 4);
    const uint32_t duration = 66u << 16;
    std::memcpy(chunk.data() + 12, &duration, 4);
    // The width goes in low byte first: 320 is 64 and 1. The height of 240 fits one byte, and the
    // byte after it stays zero from the vector.
    chunk[16] = kWidth & 0xff;
    chunk[17] = kWidth >> 8;
    chunk[18] = kHeight;
    chunk[21] = 6;
    std::memcpy(chunk.data() + MAD_HEADSIZE, bits.data(), n);
    return chunk;
}

void BM_CopyFrameBaseline(benchmark::State &state) {
    std::vector<uint32_t> a(size_t(kWidth / 2) * kHeight, 0x40404040u), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_CopyFrameBaseline);

void BM_DecodeAndDrawType3(benchmark::State &state) {
    static std::vector<int32_t> pool(4096);
    initram();
    fatalreports.store(0);
    initrowadr(pool.data(), int(pool.size()));
    WINDOW *win = createwindow(2 * kWidth, 2 * kHeight, 16, 0);
    setwindow(win);
    const auto chunk = keyframe();
    std::vector<uint32_t> frame(size_t(kWidth / 2) * kHeight);
    for (auto _ : state) {
        maddecodeframe(chunk.data(), chunk.size(), nullptr, frame.data(), kWidth, kHeight);
        drawyuvframe(0, 0, frame.data(), kWidth, kHeight, 3);
        benchmark::DoNotOptimize(frame.data());
    }
    // The window is still the current one here, so it is unset before it is deleted.
    nullwindow();
    deletewindow(win);
    closerow();
}
BENCHMARK(BM_DecodeAndDrawType3);

} // namespace
