// The software 3D driver drawing a full 640x480 game-like frame on one core: sky, a
// textured ground in perspective with dirt and markings over it, stadium pieces, 24 skinned
// bodies, their shadows, HUD pictures, text and the field map, then the page flip. The
// frame is recorded once as a stream of driver calls and replayed. budget_ratio is the
// budget of a frame at 120 frames a second (8.3 ms) over the time a frame takes: 1 or more
// meets the goal of twice 60 frames a second.
#include "ddx.h"
#include "display.h"
#include "fatal.h"
#include "mem.h"
#include "vortik.h"
#include "window.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

// Builds one synthetic frame as a list of commands over shared vertex and index pools, then times
// sending that list to the driver table. Open prepares the display and driver once, has record()
// compute the geometry and maketextures() fill in the texture handles. After that BM_GameFrame
// only calls replay(), so projection and trigonometry stay out of the measured time. Commands name
// vertices, indices and textures by number, and replay() turns these into pointers and handles.
enum OP { STATE, WINDOW, CLEAR, TEXTURE, QUAD, TRI, TRIMESH, TRIFAN, QUADMESH, LINESTRIP, FLIP };

// Positions in the pools are stored instead of pointers because the vectors may move their
// contents while recording goes on. For meshes, fans and strips, a counts primitives, not
// vertices: the map's outline has five points and a count of 4.
struct CMD {
    OP op;
    int32_t a = 0;  // state code, page, texture slot, count
    intptr_t b = 0; // state value
    uint32_t v = 0; // first vertex in the pool
    uint32_t i = 0; // first index in the pool
};

struct STREAM {
    std::vector<CMD> cmds;
    std::vector<VORTIKVERTEX> verts;
    std::vector<uint32_t> indices;
    // Driver handles by slot. They stay zero while recording, as commands carry only the slot
    // number, and maketextures() fills them in later.
    uint32_t textures[6] = {};

    void state(int32_t code, intptr_t value) { cmds.push_back({STATE, code, value}); }
    void texture(int slot) { cmds.push_back({TEXTURE, slot}); }
    uint32_t add(const VORTIKVERTEX &v) {
        verts.push_back(v);
        return static_cast<uint32_t>(verts.size() - 1);
    }
    void quad(const VORTIKVERTEX &a, const VORTIKVERTEX &b, const VORTIKVERTEX &c,
              const VORTIKVERTEX &d) {
        // The four vertices must lie next to each other in this order, since replay() reads the
        // other three at first + 1 to first + 3.
        const uint32_t first = add(a);
        add(b), add(c), add(d);
        cmds.push_back({QUAD, 0, 0, first});
    }
};

// Scales distance to depth: z = 80000 gives about 0.98998, and the sky at 70000 gives about 0.866.
const double K = 0.9899848935683224 / 80000.0;

// Takes pixel coordinates as they are. Depth and the reciprocal value after it are the same for
// each vertex, so textures on these pictures are mapped without perspective.
VORTIKVERTEX v2d(float x, float y, uint32_t colour, float u, float v) {
    return VORTIKVERTEX{x, y, 0.9999847412109375f, 1.0f / 65535, colour, 0, u, v};
}

// A point of the world seen from a camera 60 units up, looking along z.
VORTIKVERTEX world(double x, double y, double z, uint32_t colour, float u, float v) {
    // Projection scale in pixels, about a centre of (320, 180). The point x 100, y 0, z 540 lands
    // at 320 + 100 = 420 across and 180 + 60 = 240 down. z must be above zero because it is a
    // divisor, so the scene's geometry starts in front of the eye.
    const double f = 540;
    return VORTIKVERTEX{static_cast<float>(320 + f * x / z),
                        static_cast<float>(180 - f * (y - 60) / z),
                        static_cast<float>(K * z),
                        static_cast<float>((1 / 65535.0) / (K * z)),
                        colour,
                        0,
                        u,
                        v};
}

STREAM record() {
    STREAM s;
    s.cmds.push_back({WINDOW, VORTIK_BACK});
    s.state(VORTIK_STATE_CLEARCOLOUR, static_cast<intptr_t>(0xff0000aa));
    s.cmds.push_back({CLEAR});
    // Naming std::pair on the first entry fixes the element type, which the bare braces after it
    // then take.
    for (auto [code, value] : {std::pair{4, 1}, {5, 0}, {6, 1}, {7, 1}, {9, 0}, {11, 0}, {21, 0}})
        s.state(code, value);
    s.cmds.push_back({CLEAR});

    // Sky.
    s.state(VORTIK_STATE_BLEND, 1);
    s.texture(0);
    // Projected, this spans about -143 to 783 across and -51 to 180 down, so it fills the full
    // width from the top of the screen to the horizon. The texture repeats four times across.
    s.quad(world(-60000, 30000, 70000, 0xffffffff, 0, 0),
           world(60000, 30000, 70000, 0xffffffff, 4, 0), world(60000, 0, 70000, 0xffffffff, 4, 1),
           world(-60000, 0, 70000, 0xffffffff, 0, 1));
    // Ground: a grid of textured quads, then the dirt and the markings over it.
    s.texture(1);
    // Splits a rectangle on the ground into n x n quads under one depth bias. Texture coordinates
    // come from world position, one repeat per 64 units, so the pattern's scale does not depend on
    // n.
    auto grid = [&](double x0, double x1, double z0, double z1, int n, int bias, uint32_t colour) {
        s.state(VORTIK_STATE_DEPTHBIAS, bias);
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) {
                // A cell's far edge uses the same expression as the next cell's near edge, so
                // neighbours get identical coordinates and leave no gap.
                const double xa = x0 + (x1 - x0) * i / n, xb = x0 + (x1 - x0) * (i + 1) / n;
                const double za = z0 + (z1 - z0) * j / n, zb = z0 + (z1 - z0) * (j + 1) / n;
                s.quad(world(xa, 0, za, colour, float(xa / 64), float(za / 64)),
                       world(xa, 0, zb, colour, float(xa / 64), float(zb / 64)),
                       world(xb, 0, zb, colour, float(xb / 64), float(zb / 64)),
                       world(xb, 0, za, colour, float(xb / 64), float(za / 64)));
            }
    };
    // Ground, dirt and markings all lie in the plane y = 0, so only their biases, 1700, 1600 and
    // 1400, set their depths apart. They come to 256 + 64 + 6 = 326 quads.
    grid(-6000, 6000, 80, 7000, 16, 1700, 0xffffffff);
    grid(-900, 900, 300, 2200, 8, 1600, 0xffd0b090);
    for (int k = 0; k < 6; k++)
        grid(-400 + 160 * k, -396 + 160 * k, 200, 3000, 1, 1400, 0xffffffff);
    // Stadium pieces: wall and stand panels round the outfield.
    s.texture(2);
    const int pieces = 40;
    // Each piece covers 0.06 radian of an arc from -1.2 to 1.2. The wall rises to 160, and the
    // stand continues from its top edge to 900 while leaning outwards by a tenth. The bias falls
    // from 2000 to 50 along the arc.
    for (int k = 0; k < pieces; k++) {
        s.state(VORTIK_STATE_DEPTHBIAS, 50 * (pieces - k));
        const double a0 = -1.2 + 2.4 * k / pieces, a1 = -1.2 + 2.4 * (k + 1) / pieces;
        const double r = 6500;
        const double xa = r * std::sin(a0), za = r * std::cos(a0) + 500;
        const double xb = r * std::sin(a1), zb = r * std::cos(a1) + 500;
        s.quad(world(xa, 160, za, 0xffffffff, 0, 0), world(xb, 160, zb, 0xffffffff, 1, 0),
               world(xb, 0, zb, 0xffffffff, 1, 1), world(xa, 0, za, 0xffffffff, 0, 1));
        s.quad(world(xa * 1.1, 900, za * 1.1, 0xffc0c0c0, 0, 0),
               world(xb * 1.1, 900, zb * 1.1, 0xffc0c0c0, 1, 0),
               world(xb, 160, zb, 0xffc0c0c0, 1, 1), world(xa, 160, za, 0xffc0c0c0, 0, 1));
    }
    s.state(VORTIK_STATE_DEPTHBIAS, 0);
    // Shadows, then 24 bodies of about 380 triangles each.
    s.state(VORTIK_STATE_DEPTH, 0);
    s.state(VORTIK_STATE_BLEND, 2);
    s.texture(4);
    // Since 7 and 5 share no factor with 24, the 24 bodies take 24 different x values and 24
    // different z values. Body 1 gets x = -1800 + 3600 * 7 / 24 = -750 and z of about 1229.
    // Shadows and bodies both call this, so each shadow falls under its body.
    auto place = [](int n, double *x, double *z) {
        *x = -1800 + 3600 * ((n * 7) % 24) / 24.0;
        *z = 500 + 3500 * ((n * 5) % 24) / 24.0;
    };
    for (int n = 0; n < 24; n++) {
        double x, z;
        place(n, &x, &z);
        s.quad(
            world(x - 30, 0, z - 20, 0x60ffffff, 0, 0), world(x + 40, 0, z - 20, 0x60ffffff, 1, 0),
            world(x + 40, 0, z + 20, 0x60ffffff, 1, 1), world(x - 30, 0, z + 20, 0x60ffffff, 0, 1));
    }
    s.state(VORTIK_STATE_DEPTH, 1);
    s.state(VORTIK_STATE_BLEND, 1);
    s.texture(3);
    // Gives 12 * 16 * 2 = 384 triangles on 17 * 12 = 204 vertices for each body.
    constexpr int SEG = 12, RINGS = 16;
    for (int n = 0; n < 24; n++) {
        double x, z;
        place(n, &x, &z);
        s.state(VORTIK_STATE_DEPTHBIAS, -20 * n);
        s.state(VORTIK_STATE_CULL, 2);
        const uint32_t first = static_cast<uint32_t>(s.verts.size());
        // Runs to RINGS inclusive: 16 bands need 17 rings, and the index loop below reaches one
        // ring ahead through a + SEG.
        for (int r = 0; r <= RINGS; r++)
            for (int k = 0; k < SEG; k++) {
                const double a = 2 * 3.14159265358979 * k / SEG;
                const double h = 96.0 * r / RINGS;
                // The radius is 10 at both ends and 16 at half height.
                const double rad = 10 + 6 * std::sin(3.14159265358979 * r / RINGS);
                s.add(world(x + rad * std::cos(a), h, z + rad * std::sin(a), 0xffffffff,
                            float(k) / SEG, float(r) / RINGS));
            }
        const uint32_t at = static_cast<uint32_t>(s.indices.size());
        int count = 0;
        for (int r = 0; r < RINGS; r++)
            for (int k = 0; k < SEG; k++) {
                // The remainder closes the ring: for k = 11, b is the ring's first vertex again.
                const uint32_t a = first + r * SEG + k, b = first + r * SEG + (k + 1) % SEG;
                const uint32_t c = a + SEG, d = b + SEG;
                // Indices are relative to the body's first vertex, because replay() passes that
                // vertex as the base of the mesh.
                s.indices.insert(s.indices.end(), {a - first, b - first, d - first, a - first,
                                                   d - first, c - first});
                count += 2;
            }
        s.cmds.push_back({TRIMESH, count, 0, first, at});
    }
    // States last until changed, so culling and bias are put back before the HUD, whose quads were
    // not built with either in mind.
    s.state(VORTIK_STATE_CULL, 0);
    s.state(VORTIK_STATE_DEPTHBIAS, 0);
    // HUD: pictures, text and the field map, over everything.
    s.state(VORTIK_STATE_DEPTH, 0);
    s.state(VORTIK_STATE_BLEND, 1);
    s.texture(0);
    // The twelve pictures start at x = 16 and the last ends at 636, just inside the 640-pixel
    // width.
    for (int k = 0; k < 12; k++) {
        const float x = 16.0f + 52 * k, y = 420;
        s.quad(v2d(x, y, 0xffffffff, 0, 0), v2d(x + 48, y, 0xffffffff, 1, 0),
               v2d(x + 48, y + 40, 0xffffffff, 1, 1), v2d(x, y + 40, 0xffffffff, 0, 1));
    }
    s.state(VORTIK_STATE_BLEND, 2);
    s.texture(5);
    // Two rows of 40 characters, taken from a 16 x 16 grid of font cells. Character 41 stands at
    // (27, 34) and uses column 9, row 2, so u = 0.5625 and v = 0.125.
    for (int k = 0; k < 80; k++) {
        const float x = 20.0f + 7 * (k % 40), y = 20.0f + 14 * (k / 40);
        const float u = (k % 16) / 16.0f, v = (k / 16 % 16) / 16.0f;
        s.quad(v2d(x, y, 0xffffffff, u, v), v2d(x + 7, y, 0xffffffff, u + 0.03f, v),
               v2d(x + 7, y + 12, 0xffffffff, u + 0.03f, v + 0.05f),
               v2d(x, y + 12, 0xffffffff, u, v + 0.05f));
    }
    // Slot -1 becomes handle 0 in replay(), for the untextured map.
    s.cmds.push_back({TEXTURE, -1});
    const uint32_t fan = s.add(v2d(560, 80, 0x7fcc6010, 0, 0));
    // The seventeenth rim point repeats the first to close the disc, so the hub and rim make 16
    // triangles.
    for (int k = 0; k <= 16; k++) {
        const double a = 2 * 3.14159265358979 * k / 16;
        s.add(v2d(float(560 + 57 * std::cos(a)), float(80 + 57 * std::sin(a)), 0x6f00aa00, 0, 0));
    }
    s.cmds.push_back({TRIFAN, 16, 0, fan});
    // A diamond round the disc; its first corner is added again at the end so that four segments
    // close it.
    const uint32_t frame = s.add(v2d(496, 80, 0xff000000, 0, 0));
    s.add(v2d(560, 16, 0xff000000, 0, 0));
    s.add(v2d(624, 80, 0xff000000, 0, 0));
    s.add(v2d(560, 144, 0xff000000, 0, 0));
    s.add(v2d(496, 80, 0xff000000, 0, 0));
    s.cmds.push_back({LINESTRIP, 4, 0, frame});
    s.state(VORTIK_STATE_BLEND, 0);
    s.cmds.push_back({FLIP});
    return s;
}

void replay(const STREAM &s) {
    // The stream is const here, so the vertex pointer taken below stays valid for the whole
    // replay.
    const VORTIKDRIVER &d = vortikdriver;
    const VORTIKVERTEX *v = s.verts.data();
    for (const CMD &c : s.cmds) {
        switch (c.op) {
            case STATE: d.setstate(c.a, c.b); break;
            case WINDOW: d.window(c.a); break;
            case CLEAR: d.clearwindow(); break;
            case TEXTURE: d.settexture(c.a < 0 ? 0 : s.textures[c.a]); break;
            case QUAD: d.drawquad(v + c.v, v + c.v + 1, v + c.v + 2, v + c.v + 3); break;
            case TRI: d.drawtri(v + c.v, v + c.v + 1, v + c.v + 2); break;
            case TRIMESH: d.drawtrimesh(c.a, v + c.v, s.indices.data() + c.i); break;
            case TRIFAN: d.drawtrifan(c.a, v + c.v); break;
            case QUADMESH: d.drawquadmesh(c.a, v + c.v, s.indices.data() + c.i); break;
            case LINESTRIP: d.drawlinestrip(c.a, v + c.v); break;
            case FLIP: d.pageflip(); break;
        }
    }
}

// Textures: sky, grass, stadium, uniform (5:6:5), shadow and font (alpha).
void maketextures(STREAM &s) {
    // Needs an open driver with its video mode set, as the handles come from the driver's own
    // allocator.
    const VORTIKDRIVER &d = vortikdriver;
    const int sizes[6][2] = {{256, 128}, {256, 256}, {128, 128}, {64, 64}, {32, 32}, {256, 256}};
    for (int t = 0; t < 6; t++) {
        const int w = sizes[t][0], h = sizes[t][1];
        const bool alpha = t >= 4;
        s.textures[t] = d.talloc(w, h, alpha ? VORTIK_TEX_ALPHA8 : VORTIK_TEX_RGB565, 0, 0);
        // Both buffers are filled to the texture's size whichever format is used; the upload at
        // the end picks one.
        std::vector<uint16_t> px(static_cast<size_t>(w) * h);
        std::vector<uint8_t> a(static_cast<size_t>(w) * h);
        // Sky, grass, stands and uniforms in checks of their own colours; a round shadow;
        // glyph-like blocks for the font.
        const uint16_t colours[4][2] = {
            {0x6D7F, 0x9EFF}, {0x2C84, 0x3D06}, {0x8410, 0xC618}, {0xF800, 0xFFFF}};
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const size_t k = static_cast<size_t>(y) * w + x;
                // Squares of 8 x 8 pixels alternate between the two colours. The test on t matters
                // because the colour table has rows for the first four slots only.
                if (t < 4) px[k] = colours[t][((x / 8) + (y / 8)) & 1];
                // Distance from the centre as a fraction of half the width. In the 32 x 32 shadow,
                // pixel (24, 16) gives 0.5 and so alpha 127; from 1 outwards alpha is 0, which
                // leaves the quad's corners clear.
                const double r = std::hypot(x - w / 2.0, y - h / 2.0) / (w / 2.0);
                a[k] = t == 4 ? static_cast<uint8_t>(r < 1 ? 255 * (1 - r) : 0)
                              : static_cast<uint8_t>((x % 16 < 12 && y % 16 < 13) ? 255 : 0);
            }
        // The cast gives both branches a common pointer type, which the conditional operator
        // requires.
        d.tupdate(s.textures[t], alpha ? static_cast<const void *>(a.data()) : px.data(), nullptr);
    }
}

struct Open {
    bool ok = false;
    STREAM stream;
    Open() {
        // Set first, ahead of any later step that might read the environment.
        setenv("QV_HEADLESS", "1", 1);
        initram();
        fatalreports.store(0);
        ddx_setpresenter(&ddxnullpresenter);
        displaysetup.store(DISPLAYSETUP_FULLSCREEN);
        char exe[4096] = {};
        // readlink adds no terminator; the zeroed buffer and the byte held back supply it.
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n <= 0) return;
        const std::filesystem::path so = std::filesystem::path(exe).parent_path() / "vortika.so";
        // The chain stops at the first failure, so the video mode is requested only from a driver
        // that has opened. On any failure ok stays false and the benchmark is skipped.
        ok = VORTIK_opendll(so.c_str()) && VORTIK_open(0) &&
             vortikdriver.setvideomode(VORTIK_MODE640, VORTIK_BACK, 1);
        if (!ok) return;
        // The assignment replaces the whole stream, handles included, so the textures have to be
        // made after it.
        stream = record();
        maketextures(stream);
    }
};

// The library may call a benchmark function several times while settling on an iteration count;
// the static keeps the driver and stream from being set up again.
Open &opened() {
    static Open o;
    return o;
}

void BM_GameFrame(benchmark::State &state) {
    Open &o = opened();
    if (!o.ok) {
        state.SkipWithError("the driver did not open");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        // Timed separately from the library so that the counters can use the mean frame time. The
        // span covers the page flip as well as the drawing.
        const auto start = std::chrono::steady_clock::now();
        replay(o.stream);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double frame = seconds / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frame * 1000;
    // A mean frame of 5 ms gives 8.33 / 5, or about 1.67.
    state.counters["budget_ratio"] = (1.0 / 120.0) / frame;
    state.counters["cmds"] = static_cast<double>(o.stream.cmds.size());
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

} // namespace
