// The software 3D driver, loaded and opened through the binding over the display stand-in
// with the null presenter: pictures of every primitive kind, the blend modes, perspective
// textures, culling, clipping and depth bias against golden images; exact coverage of
// shared edges; reading the page shown; lost surfaces; and bad primitives and textures.
#include "../lib/displaytest.h"
#include "../lib/vortikfixture.h"

#include "golden.h"
#include "platclock.h"
#include "systask.h"
#include "timer.h"
#include "window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

VORTIKVERTEX vx(float x, float y, uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0,
                float z = 0.5f, float q = 1.0f) {
    return VORTIKVERTEX{x, y, z, q, colour, 0, u, v};
}

const VORTIKDRIVER &d = vortikdriver;

class Driver : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("VORTIK_DRIVERNAME");
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        timermanual(1);
        inittimer(100);
        ASSERT_EQ(VORTIK_opendll(vortiktest::driverpath().c_str()), 1) << vortiktest::driverpath();
        ASSERT_EQ(VORTIK_open(0), 1);
        ASSERT_EQ(d.is(), 1);
        ASSERT_EQ(d.setvideomode(VORTIK_MODE640, VORTIK_BACK, 1), 1);
        d.treset();
    }
    void TearDown() override {
        VORTIK_freedll();
        killtimer();
        displaytest::finish();
    }

    // The page last shown, as 16-bit pixels.
    static std::vector<uint16_t> shown() {
        std::vector<uint16_t> p(static_cast<size_t>(W) * H);
        d.readrect(0, 0, W, H, p.data());
        return p;
    }
    static uint16_t at(const std::vector<uint16_t> &p, int x, int y) {
        return p[static_cast<size_t>(y) * W + x];
    }
    static void clear(uint32_t colour) {
        d.clip(0, 0, W, H);
        d.setstate(VORTIK_STATE_CLEARCOLOUR, colour);
        d.clearwindow();
    }
    static void defaults() {
        d.setstate(VORTIK_STATE_CULL, 0);
        d.setstate(VORTIK_STATE_DEPTH, 0);
        d.setstate(VORTIK_STATE_NODEPTHWRITE, 0);
        d.setstate(VORTIK_STATE_BLEND, 0);
        d.setstate(VORTIK_STATE_DEPTHBIAS, 0);
        d.settexture(0);
    }
    // A 5:6:5 texture of w x h texels made by f(x, y).
    static uint32_t texture565(int w, int h, const std::function<uint16_t(int, int)> &f) {
        const uint32_t t = d.talloc(w, h, VORTIK_TEX_RGB565, 0, 0);
        std::vector<uint16_t> px(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) px[static_cast<size_t>(y) * w + x] = f(x, y);
        d.tupdate(t, px.data(), nullptr);
        return t;
    }
};

uint16_t rgb565(int r, int g, int b) {
    return static_cast<uint16_t>((((r * 31 + 127) / 255) << 11) | (((g * 63 + 127) / 255) << 5) |
                                 ((b * 31 + 127) / 255));
}

// ---- pictures

void primitives() {
    VORTIKVERTEX tri[3] = {vx(20, 20, 0xFFFF0000), vx(120, 30, 0xFF00FF00),
                           vx(60, 110, 0xFF0000FF)};
    d.drawtri(&tri[0], &tri[1], &tri[2]);
    VORTIKVERTEX quad[4] = {vx(140, 20, 0xFFFFFFFF), vx(240, 25, 0xFFFF8000),
                            vx(235, 100, 0xFF000000), vx(145, 95, 0xFF00FFFF)};
    d.drawquad(&quad[0], &quad[1], &quad[2], &quad[3]);
    // A fan of eight wedges sent with count 6: two wedges stay empty.
    VORTIKVERTEX fan[10];
    fan[0] = vx(310, 60, 0xFFFFFF00);
    for (int k = 0; k <= 8; k++) {
        const double a = k * 3.14159265358979 / 4;
        fan[k + 1] = vx(static_cast<float>(310 + 45 * std::cos(a)),
                        static_cast<float>(60 + 45 * std::sin(a)), k & 1 ? 0xFFFF0000 : 0xFF0000FF);
    }
    d.drawtrifan(6, fan);
    VORTIKVERTEX strip[8];
    for (int k = 0; k < 8; k++)
        strip[k] = vx(380.0f + 20 * k, k & 1 ? 100.0f : 30.0f, k & 1 ? 0xFF40FF40 : 0xFFFF40FF);
    d.drawtristrip(6, strip);
    VORTIKVERTEX mesh[5] = {vx(20, 140, 0xFFFF0000), vx(120, 140), vx(120, 220, 0xFF0000FF),
                            vx(20, 220), vx(70, 180, 0xFF000000)};
    const uint32_t tris[] = {0, 1, 4, 2, 3, 4};
    d.drawtrimesh(2, mesh, tris);
    // A ring of quads with a closing quad, as the field map's rings are sent.
    VORTIKVERTEX ring[16];
    for (int k = 0; k < 8; k++) {
        const double a = k * 3.14159265358979 / 4;
        ring[2 * k] = vx(static_cast<float>(200 + 25 * std::cos(a)),
                         static_cast<float>(180 + 25 * std::sin(a)), 0xFFCC6010);
        ring[2 * k + 1] = vx(static_cast<float>(200 + 40 * std::cos(a)),
                             static_cast<float>(180 + 40 * std::sin(a)), 0xFF703010);
    }
    std::vector<uint32_t> quads;
    for (uint32_t c = 0; c + 4 <= 16; c += 2) quads.insert(quads.end(), {c, c + 2, c + 3, c + 1});
    quads.insert(quads.end(), {14, 0, 1, 15});
    d.drawquadmesh(8, ring, quads.data());

    VORTIKVERTEX line[2] = {vx(280, 140, 0xFFFFFF00), vx(460, 230, 0xFF00FFFF)};
    d.drawline(&line[0], &line[1]);
    VORTIKVERTEX diamond[5] = {vx(480, 180), vx(540, 130), vx(600, 180), vx(540, 230),
                               vx(480, 180)};
    d.drawlinestrip(4, diamond);
    const uint32_t pairs[] = {0, 2, 1, 3};
    d.drawlinemesh(2, diamond, pairs);
    VORTIKVERTEX dots[20];
    for (int k = 0; k < 20; k++) dots[k] = vx(20.0f + 6 * k, 250.0f + (k % 3), 0xFFFFFFFF);
    d.drawpointstrip(20, dots);
    const uint32_t some[] = {0, 5, 10};
    VORTIKVERTEX red[11];
    for (int k = 0; k < 11; k++) red[k] = vx(20.0f + 12 * k, 260.0f, 0xFFFF0000);
    d.drawpointmesh(3, red, some);
    VORTIKVERTEX one = vx(200, 255, 0xFF00FF00);
    d.drawpoint(&one);
}

void blends(uint32_t checker, uint32_t alpha, uint32_t palette) {
    // A background to blend over.
    VORTIKVERTEX bg[4] = {vx(0, 0, 0xFF400000), vx(640, 0, 0xFF004000), vx(640, 480, 0xFF000040),
                          vx(0, 480, 0xFF404040)};
    d.settexture(0);
    d.drawquad(&bg[0], &bg[1], &bg[2], &bg[3]);
    auto square = [](float x, float y, float size, uint32_t colour, float reps) {
        VORTIKVERTEX q[4] = {vx(x, y, colour, 0, 0), vx(x + size, y, colour, reps, 0),
                             vx(x + size, y + size, colour, reps, reps),
                             vx(x, y + size, colour, 0, reps)};
        d.drawquad(&q[0], &q[1], &q[2], &q[3]);
    };
    for (int row = 0; row < 2; row++) {
        const uint32_t colour = row ? 0x80FFC080 : 0xFFFFC080;
        for (int mode = 0; mode < 3; mode++) {
            d.setstate(VORTIK_STATE_BLEND, mode);
            d.settexture(checker);
            square(20.0f + 150 * mode, 20.0f + 150 * row, 128, colour, 2);
        }
    }
    d.setstate(VORTIK_STATE_BLEND, 2);
    d.settexture(alpha);
    square(470, 20, 150, 0xFFFFFF00, 1);
    d.setstate(VORTIK_STATE_BLEND, 0);
    d.settexture(palette);
    square(470, 190, 128, 0xFFFFFFFF, 1);
    d.settexture(0);
    square(20, 330, 128, 0x80FFFFFF, 1);
    d.setstate(VORTIK_STATE_BLEND, 2);
    square(170, 330, 128, 0x4000FF00, 1);
    d.setstate(VORTIK_STATE_BLEND, 0);
}

// A checkered ground and a wall seen in perspective: u, v wrap across them.
void perspective(uint32_t checker) {
    auto ground = [](double X, double Z, double Y) {
        const double f = 300;
        return vx(static_cast<float>(320 + f * X / Z), static_cast<float>(200 - f * Y / Z),
                  0xFFFFFFFF, static_cast<float>(X / 100), static_cast<float>(Z / 100),
                  static_cast<float>(Z / 4000), static_cast<float>(1 / Z));
    };
    d.settexture(checker);
    VORTIKVERTEX g[4] = {ground(-400, 50, -100), ground(400, 50, -100), ground(400, 2000, -100),
                         ground(-400, 2000, -100)};
    d.drawquad(&g[0], &g[1], &g[2], &g[3]);
    VORTIKVERTEX w[4] = {ground(-400, 60, 200), ground(-400, 1500, 200), ground(-400, 1500, -100),
                         ground(-400, 60, -100)};
    for (auto &v : w) std::swap(v.u, v.v), v.u = v.u * 0.5f;
    d.drawquad(&w[0], &w[1], &w[2], &w[3]);
}

void culling() {
    for (int state = 0; state < 3; state++) {
        d.setstate(VORTIK_STATE_CULL, state);
        const float x = 40.0f + 200 * state;
        // Positive screen area (clockwise on the screen), then negative.
        VORTIKVERTEX p[3] = {vx(x, 60, 0xFFFF0000), vx(x + 120, 60, 0xFFFF0000),
                             vx(x, 180, 0xFFFF0000)};
        d.drawtri(&p[0], &p[1], &p[2]);
        VORTIKVERTEX n[3] = {vx(x + 140, 200, 0xFF00FF00), vx(x + 20, 320, 0xFF00FF00),
                             vx(x + 140, 320, 0xFF00FF00)};
        d.drawtri(&n[0], &n[1], &n[2]);
    }
    d.setstate(VORTIK_STATE_CULL, 0);
}

void clipping() {
    d.clip(100, 80, 540, 400);
    d.setstate(VORTIK_STATE_CLEARCOLOUR, 0xFF606060);
    d.clearwindow();
    // A triangle reaching far past three sides: it is cut to the guard band and fills the
    // clip rectangle above its one near corner.
    VORTIKVERTEX big[3] = {vx(320, 300, 0xFFFF0000), vx(1e6f, -2e5f, 0xFF00FF00),
                           vx(-1e6f, -2e5f, 0xFF0000FF)};
    d.setstate(VORTIK_STATE_BLEND, 0);
    VORTIKVERTEX half[3] = {big[0], big[1], big[2]};
    for (auto &v : half) v.colour = (v.colour & 0x00FFFFFF) | 0x80000000;
    d.drawtri(&half[0], &half[1], &half[2]);
    VORTIKVERTEX line[2] = {vx(0, 0, 0xFFFFFFFF), vx(639, 479, 0xFFFFFFFF)};
    d.drawline(&line[0], &line[1]);
    VORTIKVERTEX star[6] = {vx(320, 20),  vx(600, 400), vx(20, 200),
                            vx(620, 200), vx(40, 460),  vx(320, 20)};
    d.drawlinestrip(5, star);
    d.clip(0, 0, W, H);
}

// Depth of a point d world units away, as the game sends it.
VORTIKVERTEX scene(float x, float y, double depth, uint32_t colour) {
    const double k = 0.9899848935683224 / 80000.0;
    return vx(x, y, colour, 0, 0, static_cast<float>(k * depth),
              static_cast<float>((1.0 / 65535.0) / (k * depth)));
}

void depthlayers() {
    d.setstate(VORTIK_STATE_DEPTH, 1);
    // The field in one quad, the dirt over it in a different tessellation, a marking over
    // both: each at the same depth, separated by the bias alone.
    auto layer = [](float x0, float y0, float x1, float y1, uint32_t colour, int pieces) {
        for (int k = 0; k < pieces; k++) {
            const float a = x0 + (x1 - x0) * k / pieces, b = x0 + (x1 - x0) * (k + 1) / pieces;
            VORTIKVERTEX q[4] = {scene(a, y0, 6100, colour), scene(b, y0, 6100, colour),
                                 scene(b, y1, 6100, colour), scene(a, y1, 6100, colour)};
            d.drawquad(&q[0], &q[3], &q[2], &q[1]);
        }
    };
    d.setstate(VORTIK_STATE_DEPTHBIAS, 1700);
    layer(0, 240, 640, 480, 0xFF208020, 1);
    d.setstate(VORTIK_STATE_DEPTHBIAS, 1600);
    layer(100, 300, 540, 460, 0xFF906040, 7);
    d.setstate(VORTIK_STATE_DEPTHBIAS, 1400);
    layer(315, 250, 325, 480, 0xFFFFFFFF, 3);
    // A wall piece 6000 units away, then two players: one 16 units behind the wall (hidden)
    // and one 16 units in front of it.
    d.setstate(VORTIK_STATE_DEPTHBIAS, 50 * 30);
    VORTIKVERTEX wall[4] = {scene(0, 40, 6000, 0xFF3050A0), scene(640, 40, 6000, 0xFF3050A0),
                            scene(640, 240, 6000, 0xFF3050A0), scene(0, 240, 6000, 0xFF3050A0)};
    d.drawquad(&wall[0], &wall[1], &wall[2], &wall[3]);
    d.setstate(VORTIK_STATE_DEPTHBIAS, -480);
    VORTIKVERTEX behind[4] = {scene(100, 100, 6016, 0xFFFF0000), scene(200, 100, 6016, 0xFFFF0000),
                              scene(200, 300, 6016, 0xFFFF0000), scene(100, 300, 6016, 0xFFFF0000)};
    d.drawquad(&behind[0], &behind[1], &behind[2], &behind[3]);
    VORTIKVERTEX front[4] = {scene(400, 100, 5984, 0xFFFFFF00), scene(500, 100, 5984, 0xFFFFFF00),
                             scene(500, 300, 5984, 0xFFFFFF00), scene(400, 300, 5984, 0xFFFFFF00)};
    d.drawquad(&front[0], &front[1], &front[2], &front[3]);
    d.setstate(VORTIK_STATE_DEPTHBIAS, 0);
    d.setstate(VORTIK_STATE_DEPTH, 0);
}

TEST_F(Driver, Pictures) {
    const uint32_t checker = texture565(16, 16, [](int x, int y) -> uint16_t {
        return ((x / 4) + (y / 4)) & 1 ? 0 : rgb565(255, 255, 255);
    });
    const uint32_t ground = texture565(8, 8, [](int x, int y) -> uint16_t {
        return ((x / 4) + (y / 4)) & 1 ? rgb565(40, 140, 40) : rgb565(220, 220, 180);
    });
    const uint32_t alpha = d.talloc(64, 64, VORTIK_TEX_ALPHA8, 0, 0);
    std::vector<uint8_t> a(64 * 64);
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            a[static_cast<size_t>(y) * 64 + x] =
                static_cast<uint8_t>(std::max(0.0, 255 - 8 * std::hypot(x - 31.5, y - 31.5)));
    d.tupdate(alpha, a.data(), nullptr);
    const uint32_t palette = d.talloc(16, 16, VORTIK_TEX_INDEXED, 4, 0);
    std::vector<uint8_t> idx(256);
    std::vector<uint32_t> pal(256);
    for (int k = 0; k < 256; k++) {
        idx[static_cast<size_t>(k)] = static_cast<uint8_t>(k);
        pal[static_cast<size_t>(k)] =
            0xFF000000u | (uint32_t(k & 15) * 17u << 16) | (uint32_t(k >> 4) * 17u << 8) | 0x80u;
    }
    d.tupdate(palette, idx.data(), pal.data());
    ASSERT_NE(checker, 0u);
    ASSERT_NE(ground, 0u);
    ASSERT_NE(alpha, 0u);
    ASSERT_NE(palette, 0u);

    struct Case {
        const char *name;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"vortik_primitives", primitives},
        {"vortik_blend", [&] { blends(checker, alpha, palette); }},
        {"vortik_depthcorrect", [&] { perspective(ground); }},
        {"vortik_cull", culling},
        {"vortik_clip", clipping},
        {"vortik_depthbias", depthlayers},
    };
    // Every span level the processor has draws each picture exactly.
    for (int32_t level : {VORTIK_SPANSSCALAR, VORTIK_SPANSAVX2, VORTIK_SPANSAVX512}) {
        if (level > vortiktest::topspanlevel()) continue;
        d.setstate(VORTIK_STATE_SPANS, level);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at span level " + std::to_string(level));
            d.window(VORTIK_BACK);
            defaults();
            clear(0xFF102040);
            c.draw();
            d.pageflip();
            const displaytest::Frame f = displaytest::lastframe();
            ASSERT_EQ(f.width, W);
            ASSERT_EQ(f.height, H);
            EXPECT_TRUE(qvtest::matchesgolden(c.name, f.pixels.data(), W, H, W * 4, 0));
        }
    }
    d.setstate(VORTIK_STATE_SPANS, -1);
}

TEST_F(Driver, TheSpanLevelIsHeldToWhatTheProcessorHas) {
    const int32_t top = vortiktest::topspanlevel();
    struct Case {
        intptr_t asked;
        int32_t inuse;
    };
    const Case cases[] = {{VORTIK_SPANSSCALAR, VORTIK_SPANSSCALAR},
                          {VORTIK_SPANSAVX2, std::min<int32_t>(top, VORTIK_SPANSAVX2)},
                          {VORTIK_SPANSAVX512, std::min<int32_t>(top, VORTIK_SPANSAVX512)},
                          {7, top},
                          {-1, top}};
    for (const Case &c : cases) {
        d.setstate(VORTIK_STATE_SPANS, c.asked);
        int32_t inuse = -5;
        d.setstate(VORTIK_STATE_SPANSINUSE, reinterpret_cast<intptr_t>(&inuse));
        EXPECT_EQ(inuse, c.inuse) << c.asked;
    }
    d.setstate(VORTIK_STATE_SPANSINUSE, 0); // no place to write: nothing happens
}

TEST_F(Driver, CullingKeepsTheAreaSignAsked) {
    clear(0xFF000000);
    culling();
    d.pageflip();
    const auto p = shown();
    const uint16_t red = rgb565(255, 0, 0), green = rgb565(0, 255, 0);
    // Column of state 0, 1, 2: (positive drawn, negative drawn).
    const bool expect[3][2] = {{true, true}, {true, false}, {false, true}};
    for (int state = 0; state < 3; state++) {
        const int x = 40 + 200 * state;
        EXPECT_EQ(at(p, x + 30, 90) == red, expect[state][0]) << state;
        EXPECT_EQ(at(p, x + 110, 290) == green, expect[state][1]) << state;
    }
}

TEST_F(Driver, DepthBiasSeparatesLayersButNotAWallFromAPlayer) {
    clear(0xFF000000);
    depthlayers();
    d.pageflip();
    const auto p = shown();
    for (int y = 250; y < 480; y++)
        for (int x = 315; x < 325; x++)
            ASSERT_EQ(at(p, x, y), rgb565(255, 255, 255)) << x << "," << y;
    for (int y = 300; y < 460; y++)
        for (int x = 100; x < 540; x += 7) {
            if (x < 315 || x >= 325) {
                ASSERT_EQ(at(p, x, y), rgb565(0x90, 0x60, 0x40)) << x << "," << y;
            }
        }
    EXPECT_EQ(at(p, 150, 150), rgb565(0x30, 0x50, 0xA0)); // the wall hides the player behind it
    EXPECT_EQ(at(p, 450, 150), rgb565(255, 255, 0));      // the player in front shows
    EXPECT_EQ(at(p, 150, 270), rgb565(255, 0, 0));        // below the wall the field is farther
}

// The ground seen from a camera a man's height above it: its depth changes fast down the
// screen near the horizon. A long strip of dirt lying on the field, in its own small faces
// whose corners fall between the sixteenths a vertex snaps to, shows at every pixel it
// covers over the one big face of the field: the bias keeps the layers apart only when
// faces of one plane give one depth at a pixel, whatever their size.
TEST_F(Driver, CoplanarGroundLayersStayApartAtAGrazingView) {
    constexpr double K = 0.9899848935683224 / 80000.0, F = 554.0, EYE = 96.0;
    auto ground = [&](double x, double z, uint32_t colour) {
        return vx(static_cast<float>(320 + F * x / z), static_cast<float>(170 + F * EYE / z),
                  colour, 0, 0, static_cast<float>(K * z),
                  static_cast<float>((1.0 / 65535.0) / (K * z)));
    };
    const uint32_t grass = 0xFF208020, dirt = 0xFF906040;
    auto strip = [&] {
        for (int k = 0; k < 40; k++) {
            const double z0 = 300.37 * std::pow(1.09, k), z1 = 300.37 * std::pow(1.09, k + 1);
            VORTIKVERTEX q[4] = {
                ground(-61.3 + 0.011 * z0, z0, dirt), ground(7.9 + 0.011 * z0, z0, dirt),
                ground(7.9 + 0.011 * z1, z1, dirt), ground(-61.3 + 0.011 * z1, z1, dirt)};
            d.drawquad(&q[0], &q[1], &q[2], &q[3]);
        }
    };
    // Where the strip lies, drawn alone.
    clear(0xFF000000);
    strip();
    d.pageflip();
    const auto alone = shown();
    clear(0xFF000000);
    d.setstate(VORTIK_STATE_DEPTH, 1);
    d.setstate(VORTIK_STATE_DEPTHBIAS, 1700);
    VORTIKVERTEX field[4] = {ground(-4000, 200, grass), ground(4000, 200, grass),
                             ground(4000, 60000, grass), ground(-4000, 60000, grass)};
    d.drawquad(&field[0], &field[1], &field[2], &field[3]);
    d.setstate(VORTIK_STATE_DEPTHBIAS, 1600);
    strip();
    d.pageflip();
    const auto both = shown();
    int covered = 0, lost = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            if (at(alone, x, y) == rgb565(0x90, 0x60, 0x40)) {
                covered++;
                lost += at(both, x, y) != rgb565(0x90, 0x60, 0x40);
            }
    EXPECT_GT(covered, 2000);
    EXPECT_EQ(lost, 0) << "of " << covered << " pixels of dirt, the grass took " << lost;
}

// Every pixel of a tessellated area is drawn exactly once: a half-transparent white over
// black gives one value for one hit and another for two.
TEST_F(Driver, SharedEdgesCoverEveryPixelOnce) {
    const uint16_t once = rgb565(128, 128, 128);
    auto check = [&](int x0, int y0, int x1, int y1, const char *what) {
        d.pageflip();
        const auto p = shown();
        int wrong = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const bool inside = x >= x0 && x <= x1 && y >= y0 && y <= y1;
                if (at(p, x, y) != (inside ? once : 0)) wrong++;
            }
        EXPECT_EQ(wrong, 0) << what;
    };

    // A grid whose inner vertices are moved off the pixel grid by sub-pixel amounts.
    defaults();
    clear(0xFF000000);
    constexpr int NX = 9, NY = 7;
    const float left = 37.3125f, top = 41.6875f, right = 603.875f, bottom = 433.1875f;
    std::vector<VORTIKVERTEX> grid;
    uint32_t seed = 12345;
    for (int j = 0; j <= NY; j++)
        for (int i = 0; i <= NX; i++) {
            float x = left + (right - left) * i / NX, y = top + (bottom - top) * j / NY;
            if (i == 0) x = left;
            if (i == NX) x = right;
            if (j == 0) y = top;
            if (j == NY) y = bottom;
            if (i > 0 && i < NX && j > 0 && j < NY) {
                seed = seed * 1664525u + 1013904223u;
                x += static_cast<float>((seed >> 8) % 400) / 16.0f - 12.5f;
                seed = seed * 1664525u + 1013904223u;
                y += static_cast<float>((seed >> 8) % 300) / 16.0f - 9.375f;
            }
            grid.push_back(vx(x, y, 0x80FFFFFF));
        }
    std::vector<uint32_t> tris, quads;
    for (uint32_t j = 0; j < NY; j++)
        for (uint32_t i = 0; i < NX; i++) {
            const uint32_t a = j * (NX + 1) + i, b = a + 1, c = a + NX + 1, e = c + 1;
            if ((i + j) & 1)
                tris.insert(tris.end(), {a, b, e, a, e, c});
            else
                tris.insert(tris.end(), {a, b, c, b, e, c});
            quads.insert(quads.end(), {a, b, e, c});
        }
    d.drawtrimesh(NX * NY * 2, grid.data(), tris.data());
    check(37, 42, 603, 432, "triangle mesh");
    clear(0xFF000000);
    d.drawquadmesh(NX * NY, grid.data(), quads.data());
    check(37, 42, 603, 432, "quad mesh");

    // A fan whose centre and rim lie on pixel centres: many centres fall exactly on edges,
    // and the top-left rule gives each to one triangle. Both windings give the same.
    for (int reverse = 0; reverse < 2; reverse++) {
        clear(0xFF000000);
        std::vector<VORTIKVERTEX> fan = {vx(320.5f, 240.5f, 0x80FFFFFF)};
        const float rim[][2] = {{0.5f, 0.5f},     {200.5f, 0.5f},   {639.5f, 0.5f},
                                {639.5f, 100.5f}, {639.5f, 479.5f}, {320.5f, 479.5f},
                                {0.5f, 479.5f},   {0.5f, 240.5f},   {0.5f, 0.5f}};
        for (int k = 0; k < 9; k++) {
            const int at = reverse ? 8 - k : k;
            fan.push_back(vx(rim[at][0], rim[at][1], 0x80FFFFFF));
        }
        d.drawtrifan(8, fan.data());
        check(0, 0, 638, 478, reverse ? "fan, other winding" : "fan");
    }
}

TEST_F(Driver, StripAndFanCountsArePrimitives) {
    clear(0xFF000000);
    // Six triangles of a fan of nine vertices: the seventh triangle's area stays empty.
    VORTIKVERTEX fan[9] = {vx(100, 100)};
    for (int k = 0; k < 8; k++) fan[k + 1] = vx(100.0f + 40 * k, k & 1 ? 20.0f : 30.0f);
    d.drawtrifan(6, fan);
    VORTIKVERTEX strip[6];
    for (int k = 0; k < 6; k++) strip[k] = vx(20.0f + 40 * k, k & 1 ? 400.0f : 300.0f);
    d.drawtristrip(3, strip);
    d.pageflip();
    const auto p = shown();
    EXPECT_EQ(at(p, 240, 40), 0xFFFF);  // inside triangle 6 (vertices 0, 6, 7)
    EXPECT_EQ(at(p, 360, 40), 0);       // triangle 7 is not drawn
    EXPECT_EQ(at(p, 60, 340), 0xFFFF);  // strip triangle 1
    EXPECT_EQ(at(p, 140, 360), 0xFFFF); // strip triangle 3
    EXPECT_EQ(at(p, 180, 340), 0);      // strip triangle 4 is not drawn
}

TEST_F(Driver, ReadrectReadsThePageLastShown) {
    clear(0xFFFF0000);
    d.pageflip();
    clear(0xFF00FF00); // drawn, not shown
    auto p = shown();
    EXPECT_EQ(at(p, 0, 0), rgb565(255, 0, 0));
    EXPECT_EQ(at(p, W - 1, H - 1), rgb565(255, 0, 0));
    const displaytest::Frame f = displaytest::lastframe();
    EXPECT_EQ(f.at(10, 10) & 0xF8FCF8, 0xF80000u);

    // Pixels written onto the back page show with the next flip; a rectangle reaching past
    // the page reads 0 there.
    const uint16_t pattern[4] = {0x1234, 0x5678, 0x9ABC, 0xDEF0};
    d.writerect(W - 1, 10, 2, 2, pattern);
    d.pageflip();
    uint16_t got[4] = {1, 1, 1, 1};
    d.readrect(W - 1, 10, 2, 2, got);
    EXPECT_EQ(got[0], 0x1234);
    EXPECT_EQ(got[1], 0);
    EXPECT_EQ(got[2], 0x9ABC);
    EXPECT_EQ(got[3], 0);
    p = shown();
    EXPECT_EQ(at(p, 5, 5), rgb565(0, 255, 0));
}

TEST_F(Driver, DrawingOnTheFrontPageShowsAtFlushwindow) {
    clear(0xFF0000FF);
    d.pageflip();
    d.window(VORTIK_FRONT);
    clear(0xFFFF0000);
    EXPECT_EQ(displaytest::lastframe().at(5, 5) & 0xF8FCF8, 0x0000F8u);
    d.flushwindow();
    EXPECT_EQ(displaytest::lastframe().at(5, 5) & 0xF8FCF8, 0xF80000u);
    EXPECT_EQ(at(shown(), 5, 5), rgb565(255, 0, 0));
    // Pixels written through lockwindow go to the page being drawn.
    d.window(VORTIK_BACK);
    auto *page = static_cast<uint16_t *>(d.lockwindow());
    ASSERT_NE(page, nullptr);
    page[W * 7 + 3] = 0x1234;
    d.unlockwindow(page);
    d.pageflip();
    EXPECT_EQ(at(shown(), 3, 7), 0x1234);
}

TEST_F(Driver, LostSurfacesAreRestored) {
    clear(0xFF0000FF);
    d.pageflip();
    ddx_loseall();
    // The idle task brings the surfaces back with the picture they showed, and shows it.
    const uint32_t frames = ddx_framecount();
    plat_clockadvance(2);
    systemtasks(0);
    EXPECT_GT(ddx_framecount(), frames);
    ddx_present(1);
    EXPECT_EQ(displaytest::lastframe().at(100, 100) & 0xF8FCF8, 0x0000F8u);
    // A flip onto lost surfaces restores them and shows the new page.
    ddx_loseall();
    clear(0xFFFFFF00);
    d.pageflip();
    EXPECT_EQ(displaytest::lastframe().at(100, 100) & 0xF8FCF8, 0xF8FC00u);
    EXPECT_EQ(at(shown(), 100, 100), rgb565(255, 255, 0));
}

TEST_F(Driver, BadPrimitivesAreDropped) {
    clear(0xFF000000);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    VORTIKVERTEX good[4] = {vx(10, 10), vx(100, 10), vx(100, 100), vx(10, 100)};
    for (int field = 0; field < 6; field++) {
        for (const float bad : {nan, inf}) {
            VORTIKVERTEX v[4] = {good[0], good[1], good[2], good[3]};
            float *f[6] = {&v[1].x, &v[1].y, &v[1].z, &v[1].q, &v[1].u, &v[1].v};
            *f[field] = bad;
            d.drawquad(&v[0], &v[1], &v[2], &v[3]);
            d.drawtri(&v[0], &v[1], &v[2]);
            d.drawline(&v[0], &v[1]);
            d.drawpoint(&v[1]);
        }
    }
    // A mesh index past the largest one drops its primitive alone; counts out of range and
    // null lists draw nothing.
    VORTIKVERTEX mesh[4] = {vx(200, 10), vx(300, 10), vx(300, 100), vx(200, 100)};
    const uint32_t indices[] = {0, 1, 2, 0, 2, 70000};
    d.drawtrimesh(2, mesh, indices);
    d.drawtrimesh(-1, mesh, indices);
    d.drawtrimesh(1, mesh, nullptr);
    d.drawtrifan(1, nullptr);
    d.drawquad(&mesh[0], nullptr, &mesh[2], &mesh[3]);
    d.pageflip();
    const auto p = shown();
    EXPECT_EQ(at(p, 50, 50), 0);
    EXPECT_EQ(at(p, 290, 30), 0xFFFF); // the first triangle of the mesh
    EXPECT_EQ(at(p, 210, 90), 0);      // the second had a bad index
}

// Far-off vertices, up to the largest float, are cut to the guard band without their
// rounding throwing the cut corners off the page; lines far off the page are walked only
// where they cross the clip rectangle.
TEST_F(Driver, ExtremeCoordinates) {
    clear(0xFF000000);
    const float big = std::numeric_limits<float>::max();
    VORTIKVERTEX tri[3] = {vx(320, 300, 0xFF00FF00), vx(big, -big, 0xFF00FF00),
                           vx(-big, -big, 0xFF00FF00)};
    d.drawtri(&tri[0], &tri[1], &tri[2]);
    VORTIKVERTEX line[2] = {vx(-1e6f, 400.5f, 0xFFFF0000), vx(1e6f, 400.5f, 0xFFFF0000)};
    d.drawline(&line[0], &line[1]);
    d.pageflip();
    const auto p = shown();
    EXPECT_EQ(at(p, 320, 0), rgb565(0, 255, 0));
    // The sides run at 45 degrees from the near corner.
    EXPECT_EQ(at(p, 100, 78), rgb565(0, 255, 0));
    EXPECT_EQ(at(p, 100, 81), 0);
    EXPECT_EQ(at(p, 540, 78), rgb565(0, 255, 0));
    EXPECT_EQ(at(p, 540, 81), 0);
    EXPECT_EQ(at(p, 320, 298), rgb565(0, 255, 0));
    EXPECT_EQ(at(p, 320, 301), 0);
    for (int x = 0; x < W; x++) ASSERT_EQ(at(p, x, 400), rgb565(255, 0, 0)) << x;
}

// Under blend 1 a texel of alpha 0 is dropped and every other is drawn, whatever its
// colour: a black texel that is opaque is drawn black, a coloured one of alpha 0 is not.
// A texture sent again unchanged draws as before; sent changed, it draws the change.
TEST_F(Driver, AlphaZeroTexelsAreDroppedWhateverTheirColour) {
    const uint32_t indexed = d.talloc(2, 2, VORTIK_TEX_INDEXED, 0, 0);
    const uint8_t idx[4] = {0, 1, 2, 3};
    const uint32_t pal[256] = {0xFF000000u, 0x00FF0000u, 0xFFFFFFFFu, 0x00000000u};
    d.tupdate(indexed, idx, pal);
    const uint32_t keyed =
        texture565(2, 2, [](int x, int y) -> uint16_t { return x == y ? 0 : rgb565(0, 0, 255); });
    ASSERT_NE(indexed, 0u);
    ASSERT_NE(keyed, 0u);
    const uint16_t grey = rgb565(128, 128, 128), black = 0, white = rgb565(255, 255, 255),
                   blue = rgb565(0, 0, 255);
    auto draw = [&](uint32_t t, bool perspective) {
        defaults();
        clear(0xFF808080);
        d.setstate(VORTIK_STATE_DEPTH, 1);
        d.setstate(VORTIK_STATE_BLEND, 1);
        d.settexture(t);
        const float q = perspective ? 0.5f : 1.0f;
        VORTIKVERTEX v[4] = {
            vx(0, 0, 0xFFFFFFFF, 0, 0, 0.5f, 1), vx(64, 0, 0xFFFFFFFF, 1, 0, 0.5f, q),
            vx(64, 64, 0xFFFFFFFF, 1, 1, 0.5f, q), vx(0, 64, 0xFFFFFFFF, 0, 1, 0.5f, 1)};
        d.drawquad(&v[0], &v[1], &v[2], &v[3]);
        d.pageflip();
        return shown();
    };
    for (const bool perspective : {false, true}) {
        SCOPED_TRACE(perspective ? "perspective" : "flat");
        // Sample well inside each texel's quarter (the perspective one shifts the middle).
        const std::vector<uint16_t> p = draw(indexed, perspective);
        EXPECT_EQ(at(p, 4, 4), black);
        EXPECT_EQ(at(p, 60, 4), grey);
        EXPECT_EQ(at(p, 4, 60), white);
        EXPECT_EQ(at(p, 60, 60), grey);
        const std::vector<uint16_t> k = draw(keyed, perspective);
        EXPECT_EQ(at(k, 4, 4), grey);
        EXPECT_EQ(at(k, 60, 4), blue);
        EXPECT_EQ(at(k, 60, 60), grey);
    }
    const uint16_t same[4] = {0, blue, blue, 0};
    d.tupdate(keyed, same, nullptr);
    EXPECT_EQ(at(draw(keyed, false), 60, 4), blue);
    const uint16_t changed[4] = {white, 0, blue, 0};
    d.tupdate(keyed, changed, nullptr);
    const std::vector<uint16_t> c = draw(keyed, false);
    EXPECT_EQ(at(c, 4, 4), white);
    EXPECT_EQ(at(c, 60, 4), grey);
    EXPECT_EQ(at(c, 4, 60), blue);
}

TEST_F(Driver, TextureAllocation) {
    struct Case {
        int width, height, format;
        bool ok;
    };
    const Case cases[] = {
        {8, 8, VORTIK_TEX_RGB565, true},
        {8, 8, VORTIK_TEX_ALPHA8, true},
        {8, 8, VORTIK_TEX_INDEXED, true},
        {100, 37, VORTIK_TEX_RGB565, true},
        {0, 8, VORTIK_TEX_RGB565, false},
        {8, -1, VORTIK_TEX_RGB565, false},
        {4096, 1, VORTIK_TEX_RGB565, false},
        {8, 8, 3, false},
        {8, 8, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(d.talloc(c.width, c.height, c.format, 0, 0) != 0, c.ok)
            << c.width << "x" << c.height << " format " << c.format;
    // The budget: 64 MB of texels, four bytes each.
    d.treset();
    for (int k = 0; k < 4; k++) EXPECT_NE(d.talloc(2048, 2048, VORTIK_TEX_RGB565, 0, 0), 0u) << k;
    EXPECT_EQ(d.talloc(2048, 2048, VORTIK_TEX_RGB565, 0, 0), 0u);
    EXPECT_EQ(d.talloc(1, 1, VORTIK_TEX_RGB565, 0, 0), 0u);
    d.treset();
    const uint32_t t = d.talloc(2048, 2048, VORTIK_TEX_RGB565, 0, 0);
    EXPECT_EQ(t, 1u);
    // Updates and selections of handles that do not exist change nothing.
    const uint16_t px[4] = {};
    d.tupdate(99, px, nullptr);
    d.tupdate(0, px, nullptr);
    d.settexture(99);
    clear(0xFF000000);
    VORTIKVERTEX q[4] = {vx(0, 0, 0xFF00FF00), vx(10, 0, 0xFF00FF00), vx(10, 10, 0xFF00FF00),
                         vx(0, 10, 0xFF00FF00)};
    d.drawquad(&q[0], &q[1], &q[2], &q[3]);
    d.pageflip();
    EXPECT_EQ(at(shown(), 5, 5), rgb565(0, 255, 0)); // drawn untextured
}

TEST_F(Driver, VideoModes) {
    // Modes the driver does not know, and displays that do not offer the mode in 5:6:5,
    // leave the driver without a page to draw on.
    const uint32_t caps = DDXCAPS_BLT | DDXCAPS_BLTFILL | DDXCAPS_FLIP;
    const DDXMODESPEC rgb555[] = {{640, 480, 16, 0x7C00, 0x03E0, 0x001F, 0, 0}};
    const DDXMODESPEC stereo[] = {{640, 480, 16, 0, 0, 0, 0, 0}, {640, 502, 16, 0, 0, 0, 0, 0}};
    struct Case {
        const char *what;
        const DDXMODESPEC *modes; // null: the default list (no 640x502)
        int count, mode, ok;
    };
    const Case cases[] = {
        {"default display, mode 1", nullptr, 0, VORTIK_MODE640, 1},
        {"default display, stereo", nullptr, 0, VORTIK_MODE640STEREO, 0},
        {"an unknown mode", nullptr, 0, 7, 0},
        {"a 5:5:5 display", rgb555, 1, VORTIK_MODE640, 0},
        {"a display with 640x502", stereo, 2, VORTIK_MODE640STEREO, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const DDXCONFIG config = {c.modes, c.count, caps, caps, 8u << 20, 32, 0};
        ddx_configure(c.modes ? &config : nullptr);
        EXPECT_EQ(d.setvideomode(c.mode, VORTIK_BACK, 1), c.ok);
        EXPECT_EQ(d.lockwindow() != nullptr, c.ok != 0);
        d.clearwindow(); // nothing happens without a page
        d.pageflip();
    }
    d.clip(0, 0, W, 502);
    d.setstate(VORTIK_STATE_CLEARCOLOUR, 0xFFFF0000);
    d.clearwindow();
    d.pageflip();
    const displaytest::Frame f = displaytest::lastframe();
    EXPECT_EQ(f.width, W);
    EXPECT_EQ(f.height, 502);
    uint16_t last = 0;
    d.readrect(W - 1, 501, 1, 1, &last);
    EXPECT_EQ(last, rgb565(255, 0, 0));
}

TEST_F(Driver, TheDriverDrawsIntoTheOneDisplayOfTheProcess) {
    // The display record holds the driver's object while a video mode is set, and lets go
    // of it when the driver is closed.
    EXPECT_NE(getdirectdraw(), nullptr);
    EXPECT_EQ(issurfacelocked(), 0);
    const uint32_t frames = ddx_framecount();
    clear(0xFF000000);
    d.pageflip();
    EXPECT_GT(ddx_framecount(), frames);
    VORTIK_close(1);
    EXPECT_EQ(getdirectdraw(), nullptr);
}

} // namespace
