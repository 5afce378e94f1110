// The software ground of one 640 x 480 frame at both field details, from behind home plate
// and from high in the outfield, against clearing the window's bytes.
#include "camera.h"
#include "drawwindow.h"
#include "fatal.h"
#include "fielddraw.h"
#include "fieldsoft.h"
#include "mem.h"
#include "rowspace.h"
#include "shape.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Draws the ground into an 8-bit window from two fixed cameras and reports pixels per second, with
// a plain memset of the same pixels as the yardstick. ground() builds the heap, textures, wall
// outline and window on first use, and all the benchmarks share them. drawground() sets up the
// view before its loop, so only the field drawing is timed.
constexpr int WIDTH = 640, HEIGHT = 480;

struct Ground {
    // FIELDDRAW_SetTextures is given pointers into these vectors, so they must not be resized
    // while the ground is in use.
    std::vector<uint8_t> field, tile;
    WINDOW *window = nullptr;
    Ground() {
        initram();
        fatalreports.store(0);
        initrow();
        field = picture(1024);
        tile = picture(128);
        FIELDDRAW_SetTextures(reinterpret_cast<const SHAPEHEADER *>(field.data()),
                              reinterpret_cast<const SHAPEHEADER *>(tile.data()));
        FIELDDRAW_SetBackdropColour(3);
        std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
        // The fifth corner repeats the first, so the last segment, from (600, -600) to (0, 5200),
        // closes the outline without an index wrap.
        const int16_t corner[5][2] = {{0, 5200}, {-3700, 3700}, {-5200, 0}, {600, -600}, {0, 5200}};
        for (int i = 0; i < 4; i++) {
            // Each segment stores its own start and end, so a shared corner appears twice; count
            // is 4 segments, not 8 points.
            FIELDDRAW_wallOutline.point[2 * i] = {corner[i][0], corner[i][1], 200, 0};
            FIELDDRAW_wallOutline.point[2 * i + 1] = {corner[i + 1][0], corner[i + 1][1], 200, 0};
        }
        FIELDDRAW_wallOutline.count = 4;
        window = createwindow(WIDTH, HEIGHT, 8, defaultheapflags);
        setwindow(window);
    }
    static std::vector<uint8_t> picture(int side) {
        std::vector<uint8_t> s(16 + size_t(side) * size_t(side));
        SHAPEHEADER h{};
        h.type = SHAPE_8BIT;
        h.width = h.height = uint16_t(side);
        std::memcpy(s.data(), &h, sizeof h);
        // The remainder keeps every pixel between 70 and 94, and the pattern is the same on every
        // run.
        for (size_t i = 16; i < s.size(); i++) s[i] = uint8_t(70 + (i * 2654435761u >> 27) % 25);
        return s;
    }
};

Ground &ground() {
    static Ground g;
    return g;
}

void drawground(benchmark::State &state, const CAMERA_View &c) {
    Ground &g = ground();
    // Angles count 65536 to a full turn: 8192 is 45 degrees and 57344 is 315.
    const float turn = 6.28318530718f / 65536.0f;
    VIEW_Transform view;
    VIEW_SetCamera(&view, float(c.pitch) * turn, float(c.yaw) * turn, 0, float(c.x), float(c.y),
                   float(c.z), WIDTH, HEIGHT, 0, 0, float(c.horizontalAngle) * turn,
                   float(c.verticalAngle) * turn);
    const int detail = int(state.range(0));
    for (auto _ : state) {
        FIELDDRAW_DrawFieldFor(&view, c, detail);
        benchmark::DoNotOptimize(g.window->bitmap[16]);
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}

void BM_GroundBehindHome(benchmark::State &state) {
    drawground(state, {8192, -2600, 1100, 700, -1100, CAMERA_HANGLE, CAMERA_VANGLE});
}
BENCHMARK(BM_GroundBehindHome)->Arg(0)->Arg(1);

void BM_GroundFromTheOutfield(benchmark::State &state) {
    drawground(state, {57344, -5000, -3000, 1800, 3000, CAMERA_HANGLE, CAMERA_VANGLE});
}
BENCHMARK(BM_GroundFromTheOutfield)->Arg(0)->Arg(1);

void BM_ClearWindow(benchmark::State &state) {
    Ground &g = ground();
    for (auto _ : state) {
        // The pixels start 16 bytes into the bitmap, one byte each, so 307200 bytes are set.
        std::memset(g.window->bitmap + 16, int(state.iterations() & 0xff), size_t(WIDTH) * HEIGHT);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK(BM_ClearWindow);

} // namespace
