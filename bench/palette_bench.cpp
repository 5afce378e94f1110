// The inverse table of the default palette, against the plain search of every cell for
// its nearest entry (the baseline); and a conversion through the table against a
// nearest-colour search.
#include "drawwindow.h"
#include "mem.h"
#include "palette.h"

#include <benchmark/benchmark.h>

#include <array>
#include <climits>

namespace {

// Compares two ways of mapping colours to palette entries, each against a direct search. The
// packed default colours feed both the cell-by-cell search and buildinversetable(), while the
// single-colour benchmarks install the same palette globally and run through one fixed
// pseudo-random colour sequence, so their times can be compared.
std::array<uint32_t, 256> defaultcolours() {
    std::array<uint32_t, 256> c{};
    for (size_t i = 0; i < 256; i++)
        c[i] = 0xFF000000u | (uint32_t{defaultpalette[i * 3]} << 16) |
               (uint32_t{defaultpalette[i * 3 + 1]} << 8) | defaultpalette[i * 3 + 2];
    return c;
}

void BM_SearchEveryCellBaseline(benchmark::State &state) {
    const auto colours = defaultcolours();
    std::array<uint8_t, 32768> table{};
    for (auto _ : state) {
        for (int cell = 0; cell < 32768; cell++) {
            // A cell holds five bits a channel and is judged by the centre of its 8-wide range: 0
            // stands for 4 and 31 for 252. Cell 33 is thus red 4, green 12, blue 12.
            const int r = ((cell >> 10) & 31) * 8 + 4, g = ((cell >> 5) & 31) * 8 + 4,
                      b = (cell & 31) * 8 + 4;
            int best = INT_MAX, found = 0;
            // Entries 254 and 255 are left out, so the table never names them.
            for (int i = 0; i < 254; i++) {
                const int dr = static_cast<int>((colours[static_cast<size_t>(i)] >> 16) & 0xFF) - r;
                const int dg = static_cast<int>((colours[static_cast<size_t>(i)] >> 8) & 0xFF) - g;
                const int db = static_cast<int>(colours[static_cast<size_t>(i)] & 0xFF) - b;
                const int d = dr * dr + dg * dg + db * db;
                // The strict comparison keeps the lowest index when two entries are equally near.
                if (d < best) best = d, found = i;
            }
            table[static_cast<size_t>(cell)] = static_cast<uint8_t>(found);
        }
        benchmark::DoNotOptimize(table.data());
    }
}
BENCHMARK(BM_SearchEveryCellBaseline)->Unit(benchmark::kMillisecond);

void BM_BuildInverseTable(benchmark::State &state) {
    initram();
    const auto colours = defaultcolours();
    for (auto _ : state) {
        uint8_t *table = buildinversetable(colours.data());
        benchmark::DoNotOptimize(table);
        // The table belongs to the caller and goes back to the heap each time, so the measured
        // time includes the release.
        releasememadr(table);
    }
}
BENCHMARK(BM_BuildInverseTable)->Unit(benchmark::kMillisecond);

void BM_NearestColourBaseline(benchmark::State &state) {
    setpalettergb(0, 256, defaultpalette.data());
    uint32_t colour = 0x123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(nearestcolour(colour));
        // Unsigned wrap-around is intended here; it gives a new colour each step without a random
        // generator's cost.
        colour = colour * 1664525u + 1013904223u;
    }
}
BENCHMARK(BM_NearestColourBaseline);

void BM_ArgbToColour8(benchmark::State &state) {
    initram();
    setpalettergb(0, 256, defaultpalette.data());
    // The palette has to be installed first, because the inverse table is made from its colours.
    makeinversepalette();
    // Setting the depth by hand selects the 8-bit conversion without creating a window.
    currentwindow.bpp = 8;
    uint32_t colour = 0x123456;
    for (auto _ : state) {
        benchmark::DoNotOptimize(argbtocolour(colour));
        colour = colour * 1664525u + 1013904223u;
    }
    freeinversepalette();
}
BENCHMARK(BM_ArgbToColour8);

} // namespace
