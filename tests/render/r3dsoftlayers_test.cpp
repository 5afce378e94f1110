// The software halves of the scene's small layers, on an 8-bit window: the chalk quad and
// its centre line, the collapsed ground strip, the quad-on-screen test, the ball as a dot
// or nothing, the shadow blob through the shade table and the ball shadow's size.
#include "../lib/displaytest.h"
#include "draw.h"
#include "drv3d.h"
#include "gzone.h"
#include "palette.h"
#include "r3dball.h"
#include "r3dchalk.h"
#include "r3dfx.h"
#include "presrand.h"
#include "mem.h"
#include "anim.h"
#include "r3dframe.h"
#include "r3dshadow.h"
#include "r3dsoftbody.h"
#include "r3dview.h"
#include "shape.h"
#include "span.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 640, H = 480;
constexpr uint8_t CHALK = 77, BACK = 3;

class SoftLayers : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        ASSERT_TRUE(initgraphics(W, H, 8));
        R3D_renderer = 0;
        R3D_partialRedraw = 0;
        window = createwindow(W, H, 8, defaultheapflags);
        ASSERT_NE(window, nullptr);
        setwindow(window);
        fillwindow(BACK);
        R3D_chalkPixel = CHALK;
        // Looking along +z from the origin: a point (x, y, z) lands right of the centre for
        // x > 0 and below it for y > 0... as the view maths places it.
        VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, W, H, 0, 0, 0.5f, 0.4f);
    }
    void TearDown() override {
        nullwindow();
        deletewindow(window);
        R3D_ResetBallTrail();
        displaytest::finish();
    }
    uint8_t pixel(int x, int y) const {
        return window->bitmap[16 + size_t(y) * size_t(window->rowbytes) + size_t(x)];
    }
    int count(uint8_t value, int x0 = 0, int x1 = W) const {
        int n = 0;
        for (int y = 0; y < H; y++)
            for (int x = x0; x < x1; x++) n += pixel(x, y) == value;
        return n;
    }
    // Columns holding the value: the leftmost and rightmost.
    void columns(uint8_t value, int &left, int &right) const {
        left = W;
        right = -1;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (pixel(x, y) == value) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
    }
    WINDOW *window = nullptr;
    VIEW_Transform view{};
};

} // namespace

TEST_F(SoftLayers, AChalkLineThinnerThanAPixelKeepsItsCentreLine) {
    // A line with no width, from (10, 20) to (100, 21): only the centre line can show it.
    const VIEW_ScreenPoint thin[4] = {{10, 20}, {10, 20}, {100, 21}, {100, 21}};
    const struct {
        int side, atLeast, atMost;
    } cases[] = {{0, 0, 0}, {1, 88, 95}, {-1, 1, 2}};
    for (const auto &c : cases) {
        fillwindow(BACK);
        R3D_FillChalkQuad(thin, c.side);
        const int n = count(CHALK);
        EXPECT_GE(n, c.atLeast) << "side " << c.side;
        EXPECT_LE(n, c.atMost) << "side " << c.side;
    }
    // A wide quad is filled whole.
    fillwindow(BACK);
    const VIEW_ScreenPoint box[4] = {{100, 100}, {200, 100}, {200, 150}, {100, 150}};
    R3D_FillChalkQuad(box, 0);
    EXPECT_EQ(count(CHALK), 100 * 50);
}

TEST_F(SoftLayers, QuadOnScreen) {
    const VIEW_ScreenPoint inside[4] = {{-50, -50}, {10, -50}, {10, 10}, {-50, 10}};
    const VIEW_ScreenPoint outside[4] = {{-50, -50}, {-1, -50}, {-1, 700}, {-50, 700}};
    const VIEW_ScreenPoint rightEdge[4] = {{W, 0}, {W + 5, 0}, {W + 5, 5}, {W, 5}};
    const float front[4] = {10, 10, 10, 10}, atThree[4] = {10, 3.0f, 10, 10};
    EXPECT_EQ(R3D_QuadOnScreen(inside, front), 1);
    EXPECT_EQ(R3D_QuadOnScreen(inside, atThree), 0);
    EXPECT_EQ(R3D_QuadOnScreen(outside, front), 0);
    EXPECT_EQ(R3D_QuadOnScreen(rightEdge, front), 0);
}

TEST_F(SoftLayers, AGroundStripIsOneQuadOverItsFirstRunOnScreen) {
    // Six quads side by side at depth 1000, 200 units wide: quad 0 behind the eye, 1 and 2
    // on the screen, 3 far off to the right, 4 on the screen again, 5 behind.
    std::vector<float> points;
    const float xs[6] = {-400, -200, 0, 9000, 200, 400};
    const float zs[6] = {-50, 1000, 1000, 1000, 1000, -50};
    for (int q = 0; q < 6; q++) {
        const float x0 = xs[q], x1 = xs[q] + 200, z = zs[q];
        const float quad[12] = {x0, -20, z, x0, 20, z, x1, 20, z, x1, -20, z};
        points.insert(points.end(), quad, quad + 12);
    }
    R3D_DrawGroundStrip(int(points.size() / 3), points.data(), 0, &view);
    // The drawn quad runs from quad 1's start to quad 2's end; quad 4 is not drawn.
    const VIEW_Point ends[2] = {{-200, 0, 1000}, {200, 0, 1000}};
    VIEW_ScreenPoint at[2];
    float depth[2];
    VIEW_ProjectPoints(2, ends, &view, at, depth);
    int left = 0, right = 0;
    columns(CHALK, left, right);
    EXPECT_NEAR(left, at[0].x, 1);
    EXPECT_NEAR(right, at[1].x - 1, 1);
    // Nothing on the screen: nothing drawn.
    fillwindow(BACK);
    const float behind[12] = {0, -20, -10, 0, 20, -10, 50, 20, -10, 50, -20, -10};
    R3D_DrawGroundStrip(4, behind, 0, &view);
    EXPECT_EQ(count(CHALK), 0);
}

TEST_F(SoftLayers, TheBallFarAwayIsADotAndAtTheEyeNothing) {
    const uint8_t dot = uint8_t(argbtocolour(0xFFE7EFE7u));
    fillwindow(dot == BACK ? BACK + 1 : BACK);
    const uint8_t back = pixel(0, 0);
    R3D_ResetBallTrail();
    R3D_ballTrail.head = 0;
    for (R3D_TrailEntry &e : R3D_ballTrail.entries) {
        e = R3D_TrailEntry{{1, 0, 0, 0, 1, 0, 0, 0, 1}, 0, 0, 40000}; // model units
    }
    R3D_DrawBallSoft(&view);
    EXPECT_EQ(count(dot), 4) << "2 x 2 pixels at 640 x 480";
    EXPECT_EQ(pixel(W / 2 - 1, H / 2 - 1), dot);
    // The size measure below 64: nothing is drawn (the ball at the eye).
    fillwindow(back);
    for (R3D_TrailEntry &e : R3D_ballTrail.entries) e.z = 4;
    VIEW_Transform model = view;
    VIEW_ScaleWorld(&model, 4.0f);
    EXPECT_LT(R3D_BallScreenSize(4, H, &model), 64);
    R3D_DrawBallSoft(&view);
    EXPECT_EQ(count(dot), 0);
}

TEST_F(SoftLayers, ShadowBlobsDarkenThroughTheShadeTable) {
    // A shade table that maps every value to the next one up.
    uint8_t shade[256];
    for (int i = 0; i < 256; i++) shade[i] = uint8_t(i + 1);
    setshadetable(shade);
    // An 8 x 8 blob: 254 in its middle (shadow), 255 around (clear).
    std::vector<uint8_t> bytes(16 + 64, 255);
    SHAPEHEADER h{};
    h.type = SHAPE_8BIT;
    h.width = h.height = 8;
    std::memcpy(bytes.data(), &h, sizeof h);
    for (int y = 2; y < 6; y++)
        for (int x = 2; x < 6; x++) bytes[16 + size_t(y * 8 + x)] = 254;
    const auto *blob = reinterpret_cast<const SHAPEHEADER *>(bytes.data());
    // A square on a plane facing the eye (the ground's stand-in): its middle darkened, the
    // rest left as it was.
    VIEW_Transform down{};
    VIEW_SetCamera(&down, -1.5707963f, 0, 0, 0, 1000, 0, W, H, 0, 0, 0.5f, 0.4f);
    EXPECT_EQ(R3D_DrawShadowBlobSoft(&down, blob, 0, 0, 0, 100), 1);
    EXPECT_GT(count(BACK + 1), 100);
    EXPECT_EQ(pixel(W / 2, H / 2), BACK + 1);
    EXPECT_EQ(pixel(5, 5), BACK);
    // The centre behind the eye: nothing.
    fillwindow(BACK);
    EXPECT_EQ(R3D_DrawShadowBlobSoft(&down, blob, 0, 2000, 0, 100), 0);
    EXPECT_EQ(count(BACK + 1), 0);
    // The ball's shadow: at least 4 pixels across, its height corrected for the screen.
    int hh = 0;
    EXPECT_EQ(R3D_BallShadowHalfSizes(1.0e6f, 500, 640, 480, &hh), 2);
    EXPECT_EQ(hh, 2);
    EXPECT_EQ(R3D_BallShadowHalfSizes(100, 500, 800, 480, &hh), 12);
    EXPECT_EQ(hh, 12 * 320 * 480 / 240 / 800);
}

// A projected shadow's faces: outcodes against the work window, and only the faces whose
// corners are all inside filled, through the library's polygon filler (rows from the top
// corner's to the one above the bottom corner's, columns likewise).
TEST_F(SoftLayers, ShadowFacesFillInsideTheWorkWindowOnly) {
    WINDOW *saved = R3D_workWindow;
    WINDOW *work = createwindow(16, 12, 8, defaultheapflags);
    ASSERT_NE(work, nullptr);
    R3D_workWindow = work;
    const VIEW_ScreenPoint points[7] = {{0, 0}, {10, 0}, {0, 10}, {-1, 3}, {16, 5},
                                        {3, 12}, {2, -4}};
    uint32_t codes[7];
    R3D_ShadowOutcodes(7, points, codes);
    const uint32_t want[7] = {0, 0, 0, 1, 2, 8, 4};
    for (int i = 0; i < 7; i++) EXPECT_EQ(codes[i], want[i]) << i;
    // A model of two triangles and a quad, one triangle with a corner left of the picture,
    // the quad with one below it.
    std::vector<uint8_t> bank(64 + 2 * ANIM_TRIANGLEBYTES + ANIM_QUADBYTES, 0);
    auto put = [&](size_t at, std::initializer_list<int> v) {
        for (int x : v) {
            bank[at++] = uint8_t(x);
            bank[at++] = uint8_t(x >> 8);
        }
    };
    put(64, {0, 1, 2});
    put(64 + ANIM_TRIANGLEBYTES, {0, 3, 2});
    put(64 + 2 * ANIM_TRIANGLEBYTES, {0, 1, 5, 2});
    ANIM_BodyModel model{};
    model.word[6] = 2;
    model.word[7] = 64;
    model.word[8] = 1;
    model.word[9] = 64 + 2 * ANIM_TRIANGLEBYTES;
    uint8_t *bankWas = ANIM_MotionBank;
    ANIM_MotionBank = bank.data();
    setwindow(work);
    fillwindow(0);
    R3D_FillShadowFaces(&model, points, 7, codes, 240);
    ANIM_MotionBank = bankWas;
    int filled = 0;
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 16; x++) {
            const uint8_t p = work->bitmap[16 + size_t(y) * size_t(work->rowbytes) + size_t(x)];
            EXPECT_EQ(p, x + y < 10 ? 240 : 0) << x << "," << y;
            filled += p == 240;
        }
    EXPECT_EQ(filled, 55);
    setwindow(window);
    R3D_workWindow = saved;
    deletewindow(work);
}

// Particles in software: grey squares from the shared palette's ramp (index 70 and up), with
// dirty zones over them when zones are recorded.
TEST_F(SoftLayers, ParticlesAreGreySquaresWithTheirZones) {
    if (!ramheapexists()) initram();
    PRES_Seed(std::array<uint32_t, 6>{7, 7, 7, 7, 7, 7}.data());
    FX_CreateParticles();
    ASSERT_EQ(FX_particles.poolSize, 1000);
    const int32_t at[3] = {0, 0, 500}; // 2000 model units ahead
    FX_EmitAt(at);
    ASSERT_GT(FX_LiveParticles(), 0);
    R3D_partialRedraw = 1;
    const int32_t rects = GZONE_journal.rects;
    FX_DrawParticles(&view);
    int grey = 0;
    for (int v = 70; v <= 95; v++) grey += count(uint8_t(v));
    EXPECT_GE(grey, 5);
    EXPECT_EQ(count(BACK) + grey, W * H) << "nothing but the ramp drawn";
    EXPECT_EQ(GZONE_journal.rects - rects, FX_LiveParticles() - 0) << "a zone a square drawn";
    R3D_partialRedraw = 0;
    FX_FreeParticleSystem();
}

// The fireworks' flash brightens the display palette by its accumulators and puts it back
// once they are spent.
TEST_F(SoftLayers, TheFireworksFlashBrightensThePaletteAndPutsItBack) {
    uint32_t before[256];
    for (int i = 0; i < 256; i++) before[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(i / 2) << 8 | 250u;
    setpalette(0, 256, before);
    FX_flash[0] = 20;
    FX_flash[1] = 0;
    FX_flash[2] = 10;
    FX_ShowFlash();
    uint32_t lit[256];
    getpalette(0, 256, lit);
    EXPECT_EQ(lit[100] & 0xFFFFFF, uint32_t(120) << 16 | 50u << 8 | 255u);
    EXPECT_EQ(lit[250] & 0xFF0000, 255u << 16); // capped
    FX_flash[0] = FX_flash[2] = 0;
    FX_ShowFlash();
    uint32_t after[256];
    getpalette(0, 256, after);
    for (int i = 0; i < 256; i++) EXPECT_EQ(after[i] & 0xFFFFFF, before[i] & 0xFFFFFF) << i;
}
