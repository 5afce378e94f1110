// The software rasteriser's fills: a 256 x 256 texture mapped onto a turned quadrilateral
// covering most of a 512 x 384 window (by window depth and span kind), one long textured
// span, a scaled shape and a filtered quadrilateral, against clearing the window's bytes.
#include "bldtbl.h"
#include "drawwindow.h"
#include "fatal.h"
#include "linpoly.h"
#include "mem.h"
#include "palette.h"
#include "rowspace.h"
#include "scaleshp.h"
#include "shape.h"
#include "shapedepth.h"
#include "span.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Times the rasteriser's fills on a created window, with a memset of an 8-bit window's byte count
// for scale. Each fill benchmark builds a Window, whose first use also runs the one-time Setup and
// which makes itself the drawing target; those that need a texture then pass its header to the
// fill in the timed loop. Allocation and texture building stay outside that loop. Items are
// pixels, so rates compare across benchmarks.
constexpr int WIDTH = 512, HEIGHT = 384, SIDE = 256;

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

// A SIDE x SIDE shape of the type with pseudo-random pixels.
std::vector<uint8_t> texture(int type) {
    const int32_t rowbytes = shapetyperowbytes(type, SIDE);
    std::vector<uint8_t> b(16 + size_t(rowbytes) * SIDE);
    auto *h = reinterpret_cast<SHAPEHEADER *>(b.data());
    h->type = uint8_t(type);
    h->width = SIDE;
    h->height = SIDE;
    // The fixed seed gives the same pixels on each run. The top byte is taken because the low bits
    // of such a generator repeat after a short cycle.
    uint32_t seed = 11;
    for (size_t i = 16; i < b.size(); i++)
        b[i] = uint8_t((seed = seed * 1664525u + 1013904223u) >> 24);
    return b;
}

const SHAPEHEADER *header(const std::vector<uint8_t> &b) {
    return reinterpret_cast<const SHAPEHEADER *>(b.data());
}

// The corners run in order round the shape. Its area is 287,100 / 2 = 143,550, which QUADPIXELS
// rounds up; the benchmarks over QUAD share that figure, so their rates stay comparable with each
// other.
const POLYVERTEX QUAD[4] = {{40, 10}, {500, 60}, {450, 370}, {10, 330}};
// Pixels the quadrilateral covers, roughly.
constexpr int64_t QUADPIXELS = 150000;

struct Window {
    explicit Window(int bpp) {
        // A function-local static runs once, before the first window is created, however many
        // windows follow.
        static Setup setup;
        w = createwindow(WIDTH, HEIGHT, bpp, 0);
        setwindow(w);
    }
    ~Window() {
        // Deselects the window before freeing it, so that drawing does not keep a freed target.
        nullwindow();
        deletewindow(w);
    }
    WINDOW *w;
};

void BM_ClearBaseline(benchmark::State &state) {
    std::vector<uint8_t> to(WIDTH * HEIGHT);
    for (auto _ : state) {
        std::memset(to.data(), int(state.iterations() & 255), to.size());
        benchmark::DoNotOptimize(to.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * WIDTH * HEIGHT);
}
BENCHMARK(BM_ClearBaseline);

void polygon(benchmark::State &state, int bpp, int kind) {
    Window window(bpp);
    const std::vector<uint8_t> shape = texture(windowtype(bpp));
    for (auto _ : state) {
        quadshape(header(shape), QUAD, 0, kind);
        benchmark::DoNotOptimize(window.w->bitmap);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * QUADPIXELS);
}
BENCHMARK_CAPTURE(polygon, 8_opaque, 8, 0);
BENCHMARK_CAPTURE(polygon, 8_transparent, 8, 1);
BENCHMARK_CAPTURE(polygon, 8_shadow, 8, 2);
BENCHMARK_CAPTURE(polygon, 16_opaque, 16, 0);
BENCHMARK_CAPTURE(polygon, 16_filtered, 16, 3);
BENCHMARK_CAPTURE(polygon, 32_opaque, 32, 0);

void BM_FillPolygon(benchmark::State &state) {
    Window window(8);
    for (auto _ : state) {
        fillpoly(7, 4, QUAD, 0, 0);
        benchmark::DoNotOptimize(window.w->bitmap);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * QUADPIXELS);
}
BENCHMARK(BM_FillPolygon);

// One 8-bit span across the window, stepping diagonally through the texture.
void BM_LongSpan8(benchmark::State &state) {
    Window window(8);
    const std::vector<uint8_t> shape = texture(SHAPE_8BIT);
    // No polygon routine runs before spantex8 here, so the texture state is filled in by hand;
    // shape has to outlive the loop.
    spanstate.texture = shapepixels(header(shape));
    spanstate.texturewidth = SIDE;
    spanstate.textureheight = SIDE;
    spanstate.rowtablestart = texturerowtable(SIDE, SIDE);
    // In 16.16 fixed point these steps are 0.4375 and 0.3125 texel a pixel. From 0.5, pixel 511
    // lands near u 224.1 and v 160.2, inside the 256 x 256 texture.
    spanstate.du = 0x7000;
    spanstate.dv = 0x5000;
    for (auto _ : state) {
        spantex8(0x8000, 0x8000, window.w->bitmap + window.w->rowtable[0], WIDTH);
        benchmark::DoNotOptimize(window.w->bitmap);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * WIDTH);
}
BENCHMARK(BM_LongSpan8);

void BM_ScaleShape8(benchmark::State &state) {
    Window window(8);
    const std::vector<uint8_t> shape = texture(SHAPE_8BIT);
    for (auto _ : state) {
        scaleshape(header(shape), 0, 0, WIDTH, HEIGHT);
        benchmark::DoNotOptimize(window.w->bitmap);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * WIDTH * HEIGHT);
}
BENCHMARK(BM_ScaleShape8);

void BM_StretchShape16(benchmark::State &state) {
    Window window(16);
    const std::vector<uint8_t> shape = texture(SHAPE_32BIT);
    // 16.16 texture corners, paired in order with QUAD's; 255 is the index of the last texel, so
    // no corner lies past the edge.
    const POLYVERTEX tex[4] = {{0, 0}, {255 << 16, 0}, {255 << 16, 255 << 16}, {0, 255 << 16}};
    for (auto _ : state) {
        stretchshape(header(shape), QUAD, tex);
        benchmark::DoNotOptimize(window.w->bitmap);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * QUADPIXELS);
}
BENCHMARK(BM_StretchShape16);

} // namespace
