// Drawing a scenery model through the driver table: a 512-vertex grid of 480 quads in four
// texture slots, a third of it off the screen and a strip across the near plane, against
// the projection of its vertices alone (the baseline). The driver's entries do nothing, so
// the ratio is the renderer's own work per model: culling, grouping by slot, clipping.
#include "drv3d.h"
#include "mem.h"
#include "objfile.h"
#include "r3dobject.h"
#include "r3dview.h"
#include "vortik.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

extern "C" {
void noquad(const VORTIKVERTEX *, const VORTIKVERTEX *, const VORTIKVERTEX *,
            const VORTIKVERTEX *) {}
void notri(const VORTIKVERTEX *, const VORTIKVERTEX *, const VORTIKVERTEX *) {}
void nostate(int32_t, intptr_t) {}
void notexture(uint32_t) {}
}

// 32 x 16 vertices on the ground ahead of the eye, from 40 units behind it to 3000 ahead.
std::string grid() {
    constexpr int W = 32, H = 16;
    std::string s(size_t(R3D_OBJHEADER + 8 * W * H + 2 * R3D_OBJGAP + R3D_OBJFACE * (W - 1) * H),
                  '\0');
    auto put16 = [&](size_t at, int v) {
        s[at] = char(v & 0xff);
        s[at + 1] = char((v >> 8) & 0xff);
    };
    put16(R3D_OBJ_VERTEXCOUNT, W * H);
    const int faces = (W - 1) * (H - 1);
    put16(R3D_OBJ_FACECOUNT, faces);
    for (int j = 0; j < H; j++)
        for (int i = 0; i < W; i++) {
            const size_t at = size_t(R3D_OBJHEADER + 8 * (j * W + i));
            put16(at, -3000 + 200 * i);
            put16(at + 2, -100);
            put16(at + 4, -40 + 200 * j);
        }
    const size_t at = size_t(R3D_OBJHEADER + 8 * W * H + 2 * R3D_OBJGAP);
    int f = 0;
    for (int j = 0; j + 1 < H; j++)
        for (int i = 0; i + 1 < W; i++, f++) {
            const size_t p = at + size_t(f) * R3D_OBJFACE;
            put16(p + R3D_FACE_COUNT, 4);
            put16(p + R3D_FACE_SLOT, f % 4);
            const int v[4] = {j * W + i, j * W + i + 1, (j + 1) * W + i + 1, (j + 1) * W + i};
            for (int k = 0; k < 4; k++) put16(p + R3D_FACE_INDEX + 2 * size_t(k), v[k]);
        }
    s.resize(at + size_t(faces) * R3D_OBJFACE);
    return s;
}

struct Scene {
    R3D_TextureEntry entries[4] = {{1, 0}, {1, 0}, {2, 0}, {1, 0}};
    uint32_t handles[4] = {1, 2, 3, 4};
    R3D_TextureList list{4, entries, handles, 0};
    std::string image = grid();
    R3D_Object *object = nullptr;
    VIEW_Transform view{};
    Scene() {
        if (!ramheapexists()) initram();
        R3D_renderer = 1;
        object = R3D_LoadObject(image.data(), int32_t(image.size()), &list, "grid.3ob");
        VIEW_SetCamera(&view, -0.2f, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.6f, 0.47f);
        vortikdriver.drawquad = noquad;
        vortikdriver.drawtri = notri;
        vortikdriver.setstate = nostate;
        vortikdriver.settexture = notexture;
    }
};
Scene &scene() {
    static Scene s;
    return s;
}

void BM_ProjectionBaseline(benchmark::State &state) {
    Scene &s = scene();
    DRV3D_Vertex v[R3D_MAXOBJECTVERTICES];
    uint32_t codes[R3D_MAXOBJECTVERTICES];
    for (auto _ : state) {
        VIEW_ProjectVertexOutcodes(s.object->vertexCount, s.object->vertices, v, codes, &s.view);
        benchmark::DoNotOptimize(v);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ProjectionBaseline);

void BM_DrawModel(benchmark::State &state) {
    Scene &s = scene();
    for (auto _ : state) {
        R3D_DrawModel(s.object, &s.view);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawModel);

} // namespace
