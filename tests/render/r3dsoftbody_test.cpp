// Body models painted in software from a small bank image: faces far to near whatever
// their order in the model, faces turned away left out, a quad drawn whole when either of
// its halves faces the eye, texture bytes scaled by the shape's size, and a material
// without its picture painted in its colour.
#include "../lib/displaytest.h"
#include "anim.h"
#include "draw.h"
#include "drv3d.h"
#include "gzone.h"
#include "palette.h"
#include "r3dobject.h"
#include "r3dplayers.h"
#include "r3dsoftbody.h"
#include "r3dview.h"
#include "shape.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

class SoftBody : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        ASSERT_TRUE(initgraphics(W, H, 8));
        R3D_renderer = 0;
        R3D_partialRedraw = 0;
        window = createwindow(W, H, 8, defaultheapflags);
        ASSERT_NE(window, nullptr);
        setwindow(window);
        fillwindow(0);
        VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, W, H, 0, 0, 0.78539816339f, 0.78539816339f);
        saved = ANIM_MotionBank;
        // A 16 x 16 shape: 21 in its left half, 22 in its right.
        shape.assign(16 + 256, 0);
        SHAPEHEADER h{};
        h.type = SHAPE_8BIT;
        h.width = h.height = 16;
        std::memcpy(shape.data(), &h, sizeof h);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) shape[16 + size_t(y * 16 + x)] = uint8_t(x < 8 ? 21 : 22);
    }
    void TearDown() override {
        ANIM_MotionBank = saved;
        nullwindow();
        deletewindow(window);
        displaytest::finish();
    }
    void put16(size_t at, int v) {
        bank[at] = uint8_t(v & 0xff);
        bank[at + 1] = uint8_t((v >> 8) & 0xff);
    }
    // A model of quads of four points each, with their texture bytes (u, v per corner).
    void build(const std::vector<std::array<std::array<int, 3>, 4>> &quads,
               const std::vector<std::array<uint8_t, 8>> &uv) {
        bank.assign(2048, 0);
        const int n = int(4 * quads.size());
        model = ANIM_BodyModel{};
        model.word[0] = int32_t(uint32_t(n) << 16);
        model.word[2] = 16;
        for (int q = 0; q < int(quads.size()); q++)
            for (int k = 0; k < 4; k++)
                for (int c = 0; c < 3; c++)
                    put16(16 + 8 * size_t(4 * q + k) + 2 * size_t(c),
                          quads[size_t(q)][size_t(k)][size_t(c)]);
        model.word[8] = int32_t(quads.size());
        model.word[9] = 1024;
        for (int q = 0; q < int(quads.size()); q++) {
            for (int k = 0; k < 4; k++) put16(1024 + 18 * size_t(q) + 2 * size_t(k), 4 * q + k);
            std::memcpy(&bank[1024 + 18 * size_t(q) + 8], uv[size_t(q)].data(), 8);
        }
        ANIM_MotionBank = bank.data();
    }
    void draw() {
        fillwindow(0);
        const VIEW_Matrix identity{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
        R3D_DrawRigidModelSoft(&model, &identity, &view,
                               reinterpret_cast<const SHAPEHEADER *>(shape.data()));
    }
    uint8_t pixel(int x, int y) const {
        return window->bitmap[16 + size_t(y) * size_t(window->rowbytes) + size_t(x)];
    }
    // The square of half side s at depth z, wound so that it faces the eye (or away).
    static std::array<std::array<int, 3>, 4> square(int s, int z, bool facing, int dx = 0) {
        std::array<std::array<int, 3>, 4> q = {
            {{dx - s, -s, z}, {dx + s, -s, z}, {dx + s, s, z}, {dx - s, s, z}}};
        if (facing != facesEye(q)) std::swap(q[1], q[3]);
        return q;
    }
    static bool facesEye(const std::array<std::array<int, 3>, 4> &q) {
        VIEW_Transform v{};
        VIEW_SetCamera(&v, 0, 0, 0, 0, 0, 0, W, H, 0, 0, 0.78539816339f, 0.78539816339f);
        VIEW_Point p[3];
        for (int k = 0; k < 3; k++)
            p[k] = {float(q[size_t(k)][0]), float(q[size_t(k)][1]), float(q[size_t(k)][2])};
        VIEW_ScreenPoint s[3];
        float d[3];
        VIEW_ProjectPoints(3, p, &v, s, d);
        return R3D_FrontFacing(&s[0], &s[1], &s[2], 0) != 0;
    }

    WINDOW *window = nullptr;
    VIEW_Transform view{};
    uint8_t *saved = nullptr;
    std::vector<uint8_t> bank, shape;
    ANIM_BodyModel model{};
};

constexpr std::array<uint8_t, 8> LEFT = {0, 0, 127, 0, 127, 255, 0, 255};
constexpr std::array<uint8_t, 8> RIGHT = {128, 0, 255, 0, 255, 255, 128, 255};

} // namespace

TEST_F(SoftBody, NearFacesOverFarOnesWhateverTheirOrder) {
    for (bool nearFirst : {true, false}) {
        const auto nearQuad = square(100, 1000, true), farQuad = square(400, 2000, true);
        if (nearFirst)
            build({nearQuad, farQuad}, {LEFT, RIGHT});
        else
            build({farQuad, nearQuad}, {RIGHT, LEFT});
        draw();
        EXPECT_EQ(pixel(W / 2, H / 2), 21) << nearFirst;      // the near square
        EXPECT_EQ(pixel(W / 2 + 50, H / 2), 22) << nearFirst; // the far one around it
        EXPECT_EQ(pixel(2, 2), 0) << nearFirst;
    }
}

TEST_F(SoftBody, TurnedAwayFacesAreLeftOutAndATwistedQuadIsDrawnWhole) {
    build({square(100, 1000, false)}, {LEFT});
    draw();
    EXPECT_EQ(pixel(W / 2, H / 2), 0) << "turned away";
    build({square(100, 1000, true)}, {LEFT});
    draw();
    EXPECT_EQ(pixel(W / 2, H / 2), 21) << "facing";
    // Corner 3 folded across the diagonal 0-2: one half faces the eye, the other away;
    // both are drawn.
    auto twisted = square(100, 1000, true);
    twisted[3] = {twisted[1][0] + 60, twisted[1][1] - 60, 1000};
    VIEW_Point p[4];
    for (int k = 0; k < 4; k++)
        p[k] = {float(twisted[size_t(k)][0]), float(twisted[size_t(k)][1]),
                float(twisted[size_t(k)][2])};
    VIEW_ScreenPoint s[4];
    float d[4];
    VIEW_ProjectPoints(4, p, &view, s, d);
    ASSERT_NE(R3D_FrontFacing(&s[0], &s[1], &s[2], 0), R3D_FrontFacing(&s[0], &s[2], &s[3], 0));
    build({twisted}, {LEFT});
    draw();
    int painted = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) painted += pixel(x, y) != 0;
    // Both triangles: more than the facing half alone covers.
    const auto area = [](const VIEW_ScreenPoint &a, const VIEW_ScreenPoint &b,
                         const VIEW_ScreenPoint &c) {
        return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    };
    const bool firstFaces = R3D_FrontFacing(&s[0], &s[1], &s[2], 0) != 0;
    const int facingHalf = firstFaces ? area(s[0], s[1], s[2]) : area(s[0], s[2], s[3]);
    EXPECT_GT(painted, facingHalf + 100);
}

TEST_F(SoftBody, AFaceAtTheEyeIsLeftOut) {
    auto q = square(100, 1000, true);
    q[2][2] = 0; // one corner at the eye's depth
    build({q}, {LEFT});
    draw();
    int painted = 0;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) painted += pixel(x, y) != 0;
    EXPECT_EQ(painted, 0);
}

// A player's materials whose pictures the team art did not give (its uniform set could not
// be read) paint their faces in the material's colour, white where it has none, as the 3D
// card draws a face without a texture; a material with its picture keeps its texels.
TEST_F(SoftBody, AMaterialWithoutItsPictureIsPaintedInItsColour) {
    uint32_t palette[256] = {};
    palette[21] = 0xFF102030u;
    palette[22] = 0xFF203010u;
    palette[200] = 0xFFFFFFFFu;
    palette[201] = 0xFFAA8050u;
    setpalette(0, 256, palette);
    makeinversepalette();
    build({square(60, 1000, true, -200), square(60, 1000, true), square(60, 1000, true, 200)},
          {LEFT, LEFT, LEFT});
    for (int q = 0; q < 3; q++) put16(1024 + 18 * size_t(q) + 16, q); // quad q in slot q
    constexpr int white = 74, tinted = 75, textured = 76;
    LOOKS_Material saved[3];
    std::memcpy(saved, &LOOKS_materials[white], sizeof saved);
    LOOKS_materials[white] = LOOKS_Material{};
    LOOKS_materials[tinted] = LOOKS_Material{};
    LOOKS_materials[tinted].colour = 0xFFAA8050u;
    LOOKS_materials[textured] = LOOKS_Material{0, 16, 16, shape.data(), 0, 0xFFAA8050u};
    std::vector<VIEW_Point> points;
    for (int i = 0; i < 12; i++) {
        const uint8_t *p = bank.data() + 16 + 8 * i;
        points.push_back({float(int16_t(p[0] | p[1] << 8)), float(int16_t(p[2] | p[3] << 8)),
                          float(int16_t(p[4] | p[5] << 8))});
    }
    R3D_ModelRend record{};
    record.model = &model;
    record.capacity = int32_t(points.size());
    record.vertices = points.data();
    for (int32_t &m : record.materials) m = white;
    record.materials[1] = tinted;
    record.materials[2] = textured;
    fillwindow(0);
    R3D_DrawModelSoft(&record, &view, 20, 0);
    std::memcpy(&LOOKS_materials[white], saved, sizeof saved);
    VIEW_ScreenPoint centre[3];
    float depth[3];
    const VIEW_Point middles[3] = {{-200, 0, 1000}, {0, 0, 1000}, {200, 0, 1000}};
    VIEW_ProjectPoints(3, middles, &view, centre, depth);
    EXPECT_EQ(pixel(centre[0].x, centre[0].y), 200) << "no colour: white";
    EXPECT_EQ(pixel(centre[1].x, centre[1].y), 201) << "the material's colour";
    EXPECT_EQ(pixel(centre[2].x, centre[2].y), 21) << "the picture's texels";
}
