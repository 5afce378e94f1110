// The blit engine on the routes the game uses most (shape type to window depth), drawing a
// 256 x 256 shape into a window of the same size, against copying the window's bytes.
#include "blit.h"
#include "draw.h"
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "palette.h"
#include "rowspace.h"
#include "shape.h"
#include "shapedepth.h"
#include "text.h"
#include "font.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int SIDE = 256;

struct Setup {
    Setup() {
        initram();
        fatalreports.store(0);
        initrow();
        uint8_t rgb[768];
        for (int i = 0; i < 768; i++) rgb[i] = uint8_t(i * 7);
        setpalettergb(0, 256, rgb);
        makeinversepalette();
    }
};

// A shape of the type whose pixels are a fixed pseudo-random pattern, with some pixels
// transparent (the 8-bit value 255, zero otherwise).
std::vector<uint8_t> pattern(int type) {
    const int32_t rowbytes = shapetyperowbytes(type, SIDE);
    std::vector<uint8_t> b(16 + size_t(rowbytes) * SIDE);
    auto *h = reinterpret_cast<SHAPEHEADER *>(b.data());
    h->type = uint8_t(type);
    h->width = SIDE;
    h->height = SIDE;
    uint32_t seed = 7;
    for (size_t i = 16; i < b.size(); i++) {
        seed = seed * 1664525u + 1013904223u;
        b[i] = uint8_t(seed >> 24);
    }
    return b;
}

void route(benchmark::State &state, int type, int bpp) {
    static Setup setup;
    WINDOW *w = createwindow(SIDE, SIDE, bpp, 0);
    setwindow(w);
    const std::vector<uint8_t> shape = pattern(type);
    for (auto _ : state) {
        putshape(reinterpret_cast<const SHAPEHEADER *>(shape.data()), 0, 0);
        benchmark::DoNotOptimize(w->bitmap);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
    nullwindow();
    deletewindow(w);
}

void BM_CopyBaseline(benchmark::State &state) {
    // The bytes of a 16-bit window, copied: what the 16-bit routes write.
    std::vector<uint8_t> from(SIDE * SIDE * 2, 1), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * SIDE * SIDE);
}
BENCHMARK(BM_CopyBaseline);

BENCHMARK_CAPTURE(route, 8to16, SHAPE_8BIT, 16);
BENCHMARK_CAPTURE(route, 8to32, SHAPE_8BIT, 32);
BENCHMARK_CAPTURE(route, 32to16, SHAPE_32BIT, 16);
BENCHMARK_CAPTURE(route, 16to8, SHAPE_16BIT, 8);
BENCHMARK_CAPTURE(route, 16to32, SHAPE_16BIT, 32);
BENCHMARK_CAPTURE(route, 4to8, SHAPE_4BIT, 8);
BENCHMARK_CAPTURE(route, 16to16, SHAPE_16BIT, 16);

void BM_Text(benchmark::State &state) {
    static Setup setup;
    initfontdraw();
    setfont(systemfont());
    WINDOW *w = createwindow(SIDE, 16, 16, 0);
    setwindow(w);
    textcolour(0xFFFF, 0);
    for (auto _ : state) fortextat("The quick brown fox jumps over", 0, 0);
    state.SetItemsProcessed(int64_t(state.iterations()) * 30);
    nullwindow();
    deletewindow(w);
}
BENCHMARK(BM_Text);

// A front-end panel: a translucent 600 x 96 box blended over a 16-bit page, whole (a full
// redraw) and inside one 40 x 16 dirty zone of it (a cell of the panel redrawn).
void blendbox(benchmark::State &state, int zonex, int zoney, int zonew, int zoneh) {
    static Setup setup;
    WINDOW *w = createwindow(640, 480, 16, 0);
    setwindow(w);
    setcliprect(zonex, zoney, zonex + zonew, zoney + zoneh);
    for (auto _ : state) fillrectalpha(20, 296, 600, 96, 0xDC202830u);
    state.SetItemsProcessed(int64_t(state.iterations()) * zonew * zoneh);
    nullwindow();
    deletewindow(w);
}
BENCHMARK_CAPTURE(blendbox, whole, 20, 296, 600, 96);
BENCHMARK_CAPTURE(blendbox, zone, 300, 320, 40, 16);

} // namespace
