// The software ground: texels under known points of the park, spans crossing the field
// picture's edge into the tile, the backdrop bands, the rows a wall ring covers, rows whose
// line of sight runs along the ground, and pictures of the wrong size.
#include "../lib/displaytest.h"
#include "camera.h"
#include "draw.h"
#include "fielddraw.h"
#include "fieldsoft.h"
#include "shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr int W = 320, H = 240;
constexpr uint8_t FIELD = 10, TILE = 20, BACKDROP = 99, UNTOUCHED = 55;

std::vector<uint8_t> shape(int side, uint8_t fill) {
    std::vector<uint8_t> s(sizeof(SHAPEHEADER) + size_t(side) * size_t(side), fill);
    SHAPEHEADER h{};
    h.type = SHAPE_8BIT;
    h.width = uint16_t(side);
    h.height = uint16_t(side);
    std::memcpy(s.data(), &h, sizeof h);
    return s;
}

// The texel a world ground point lies on.
void texelof(float x, float z, float *u, float *v) {
    *u = 512 + (x + z) * 0.707107f / 3.2f;
    *v = 896 + (x - z) * 0.707107f / 3.2f;
}

CAMERA_View camera(int yaw, int pitch, int x, int y, int z) {
    CAMERA_View c{};
    c.yaw = yaw;
    c.pitch = pitch;
    c.x = x;
    c.y = y;
    c.z = z;
    c.horizontalAngle = CAMERA_HANGLE;
    c.verticalAngle = CAMERA_VANGLE;
    return c;
}

class SoftwareField : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        ASSERT_TRUE(initgraphics(640, 480, 8));
        window = createwindow(W, H, 8, defaultheapflags);
        ASSERT_NE(window, nullptr);
        field = shape(1024, FIELD);
        tile = shape(128, TILE);
        // A square wall around the park, 4000 units out.
        std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
        const int16_t corner[5][2] = {
            {4000, 4000}, {-4000, 4000}, {-4000, -4000}, {4000, -4000}, {4000, 4000}};
        for (int i = 0; i < 4; i++) {
            FIELDDRAW_wallOutline.point[2 * i] = {corner[i][0], corner[i][1], 200, 0};
            FIELDDRAW_wallOutline.point[2 * i + 1] = {corner[i + 1][0], corner[i + 1][1], 200, 0};
        }
        FIELDDRAW_wallOutline.count = 4;
    }
    void TearDown() override {
        nullwindow();
        if (window) deletewindow(window);
        FIELDDRAW_SetTextures(nullptr, nullptr);
        std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
        displaytest::finish();
    }
    // Sets the pictures, draws the ground for the camera and answers the world view.
    VIEW_Transform draw(const CAMERA_View &c, int detail = 0, bool pictures = true) {
        const float turn = 6.28318530718f / 65536.0f;
        VIEW_Transform view;
        VIEW_SetCamera(&view, float(c.pitch) * turn, float(c.yaw) * turn, 0, float(c.x), float(c.y),
                       float(c.z), W, H, 0, 0, float(c.horizontalAngle) * turn,
                       float(c.verticalAngle) * turn);
        setwindow(window);
        fillwindow(UNTOUCHED);
        if (pictures)
            FIELDDRAW_SetTextures(reinterpret_cast<const SHAPEHEADER *>(field.data()),
                                  reinterpret_cast<const SHAPEHEADER *>(tile.data()));
        FIELDDRAW_SetBackdropColour(BACKDROP);
        FIELDDRAW_DrawFieldFor(&view, c, detail);
        return view;
    }
    uint8_t pixel(int x, int y) const {
        return window
            ->bitmap[WINDOW_SHAPEHEADER + size_t(y) * size_t(window->rowbytes) + size_t(x)];
    }
    // Marks a 25 x 25 block of texels around (u, v) with a value.
    void mark(float u, float v, uint8_t value) {
        for (int dv = -12; dv <= 12; dv++)
            for (int du = -12; du <= 12; du++) {
                const int tu = int(u) + du, tv = int(v) + dv;
                if (tu >= 0 && tu < 1024 && tv >= 0 && tv < 1024)
                    field[sizeof(SHAPEHEADER) + size_t(tv) * 1024 + size_t(tu)] = value;
            }
    }
    WINDOW *window = nullptr;
    std::vector<uint8_t> field, tile;
};

} // namespace

TEST_F(SoftwareField, HomePlateAndTheBasesLieUnderTheirTexels) {
    struct Point {
        const char *what;
        float x, z; // world ground point
        float u, v; // its texel, approximately
        uint8_t value;
    } points[] = {
        {"home plate", 0, 0, 512, 896, 101},
        {"first base", 0, 1440, 830, 578, 102},
        {"third base", -1440, 0, 194, 578, 103},
        {"second base", -1440, 1440, 512, 260, 104},
    };
    for (const Point &p : points) {
        float u, v;
        texelof(p.x, p.z, &u, &v);
        EXPECT_NEAR(u, p.u, 1.0f) << p.what;
        EXPECT_NEAR(v, p.v, 1.0f) << p.what;
        mark(u, v, p.value);
    }
    // Behind home plate, high above the ground, looking toward centre field and down.
    const CAMERA_View c = camera(8192, -6000, 900, 1500, -900);
    const VIEW_Transform view = draw(c);
    VIEW_Transform fieldView;
    FIELDDRAW_FieldView(&fieldView, c, W, H);
    for (const Point &p : points) {
        const VIEW_Point world{p.x, 0, p.z};
        VIEW_ScreenPoint s;
        float depth;
        VIEW_ProjectPoints(1, &world, &view, &s, &depth);
        ASSERT_GT(depth, 0) << p.what;
        ASSERT_TRUE(s.x >= 0 && s.x < W && s.y >= 0 && s.y < H) << p.what;
        EXPECT_EQ(pixel(s.x, s.y), p.value) << p.what << " at " << s.x << "," << s.y;
        // The point's texel lies between the ground points of the pixel's corner and of
        // the next pixel's.
        int usable[2] = {0, 0};
        const VIEW_Point g0 = FIELDDRAW_GroundPoint(float(s.x), float(s.y), &fieldView, &usable[0]);
        const VIEW_Point g1 =
            FIELDDRAW_GroundPoint(float(s.x + 1), float(s.y + 1), &fieldView, &usable[1]);
        float u, v;
        texelof(p.x, p.z, &u, &v);
        EXPECT_EQ(usable[0] + usable[1], 2);
        EXPECT_GE(u, std::min(g0.x, g1.x) + 512 - 0.5f) << p.what;
        EXPECT_LE(u, std::max(g0.x, g1.x) + 512 + 0.5f) << p.what;
        EXPECT_GE(v, std::min(g0.z, g1.z) + 896 - 0.5f) << p.what;
        EXPECT_LE(v, std::max(g0.z, g1.z) + 896 + 0.5f) << p.what;
    }
}

TEST_F(SoftwareField, SpansLeavingThePictureContinueInTheTile) {
    // The mixed writer, texel by texel across the right edge and the top edge.
    for (int t = 0; t < 128; t++) tile[sizeof(SHAPEHEADER) + 5 * 128 + size_t(t)] = uint8_t(t);
    field[sizeof(SHAPEHEADER) + 5 * 1024 + 1022] = 201;
    field[sizeof(SHAPEHEADER) + 5 * 1024 + 1023] = 202;
    FIELDDRAW_SetTextures(reinterpret_cast<const SHAPEHEADER *>(field.data()),
                          reinterpret_cast<const SHAPEHEADER *>(tile.data()));
    uint8_t out[6];
    FIELDDRAW_SpanMixed(out, 6, 1022u << 16, 5u << 16, 1 << 16, 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{201, 202, 0, 1, 2, 3}));
    // Leftward off column 0 the tile goes on at its column 127, 126, ...
    field[sizeof(SHAPEHEADER) + 5 * 1024 + 0] = 203;
    FIELDDRAW_SpanMixed(out, 3, 0x8000, 5u << 16, -(1 << 16), 0);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 3), (std::vector<uint8_t>{203, 127, 126}));

    // A whole frame from centre field toward home plate: past the picture's near edge
    // behind home the ground is tile. Every ground point away from the edge shows its own
    // kind of texel.
    tile = shape(128, TILE);
    const CAMERA_View c = camera(57344, -1500, -2400, 500, 2400);
    const VIEW_Transform view = draw(c);
    int checked[2] = {0, 0};
    for (float x = -3000; x <= 3000; x += 61)
        for (float z = -3000; z <= 3000; z += 53) {
            float u, v;
            texelof(x, z, &u, &v);
            const bool in = u > 24 && u < 1000 && v > 24 && v < 1000;
            const bool out = u < -24 || u > 1048 || v < -24 || v > 1048;
            if (!in && !out) continue;
            const VIEW_Point world{x, 0, z};
            VIEW_ScreenPoint s;
            float depth;
            VIEW_ProjectPoints(1, &world, &view, &s, &depth);
            if (depth <= 0 || s.x < 0 || s.x >= W || s.y < 0 || s.y >= H) continue;
            EXPECT_EQ(pixel(s.x, s.y), in ? FIELD : TILE) << x << "," << z;
            checked[in ? 0 : 1]++;
        }
    EXPECT_GT(checked[0], 20);
    EXPECT_GT(checked[1], 20);
    // Some rows hold both: they were drawn by the mixed writer.
    int mixed = 0;
    for (int y = 0; y < H; y++) {
        bool f = false, t = false;
        for (int x = 0; x < W; x++) {
            f = f || pixel(x, y) == FIELD;
            t = t || pixel(x, y) == TILE;
        }
        mixed += f && t;
    }
    EXPECT_GT(mixed, 10);
}

TEST_F(SoftwareField, LookingDownLeavesNoBand) {
    // High over second base, looking nearly straight down: the horizon lies above the
    // screen, so every row is ground.
    draw(camera(8192, -14000, -1440, 3000, 1440));
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x += 7) {
            const uint8_t p = pixel(x, y);
            ASSERT_TRUE(p == FIELD || p == TILE) << x << "," << y << " is " << int(p);
        }
    // Level, from behind home: the sky band above the wall and the ground below it.
    draw(camera(8192, 0, 900, 300, -900));
    EXPECT_EQ(pixel(W / 2, 0), UNTOUCHED);        // above the horizon: the sky's
    EXPECT_EQ(pixel(W / 2, H / 2 + 1), BACKDROP); // beyond the wall ring
    EXPECT_EQ(pixel(W / 2, H - 1), TILE);         // the ground behind home plate
    // Low detail draws the same ground a row pair at a time from the first ground row.
    draw(camera(8192, -2300, 900, 400, -900), 1);
    int first = 0;
    while (first < H && pixel(W / 2, first) != FIELD && pixel(W / 2, first) != TILE) first++;
    ASSERT_LT(first, H / 2);
    for (int y = first; y + 1 < H; y += 2)
        for (int x = 0; x < W; x += 13) ASSERT_EQ(pixel(x, y), pixel(x, y + 1)) << x << "," << y;
}

TEST_F(SoftwareField, WallRingRows) {
    // Camera at height 100 on the z axis, looking along +z.
    VIEW_Transform view;
    VIEW_SetCamera(&view, 0, 0, 0, 0, 100, 0, W, H, 0, 0, 0.5f, 0.4f);
    struct Case {
        const char *what;
        VIEW_Point a, b;
        int top, bottom; // -1: the point's own row
    } cases[] = {
        {"both in front", {-100, 0, 500}, {100, 0, 900}, -1, -1},
        {"below, reaching behind the camera: open to the bottom", {0, 0, 500}, {0, 0, -500}, -1, H},
        {"above, reaching behind the camera: open to the top",
         {0, 300, 500},
         {0, 300, -500},
         0,
         -1},
        {"both behind", {0, 0, -100}, {0, 0, -200}, H, 0},
    };
    for (const Case &c : cases) {
        const VIEW_Point pair[2] = {c.a, c.b};
        VIEW_ScreenPoint s[2];
        float depth[2];
        VIEW_ProjectPoints(2, pair, &view, s, depth);
        int top = -5, bottom = -5;
        FIELDDRAW_RowRange(pair, 2, &view, H, &top, &bottom);
        const int ownTop = depth[1] > 0 ? std::min(s[0].y, s[1].y) : s[0].y;
        const int ownBottom = depth[1] > 0 ? std::max(s[0].y, s[1].y) : s[0].y;
        EXPECT_EQ(top, c.top < 0 ? ownTop : c.top) << c.what;
        EXPECT_EQ(bottom, c.bottom < 0 ? ownBottom : c.bottom) << c.what;
    }
}

TEST_F(SoftwareField, RowsAlongTheGroundAreBackdrop) {
    // Level camera: the centre row looks along the ground and has no ground point.
    const CAMERA_View c = camera(0, 0, 0, 100, -3000);
    VIEW_Transform fieldView;
    FIELDDRAW_FieldView(&fieldView, c, W, H);
    int usable = -1;
    FIELDDRAW_GroundPoint(10, float(H / 2), &fieldView, &usable);
    EXPECT_EQ(usable, 0);
    FIELDDRAW_GroundPoint(10, float(H / 2 + 3), &fieldView, &usable);
    EXPECT_EQ(usable, 1);
    // A wall segment running back past the camera and up opens the ground to the top of
    // the screen; the centre row is then drawn as backdrop, the rows below it as ground.
    FIELDDRAW_wallOutline.point[0] = {0, 3000, 200, 0};
    FIELDDRAW_wallOutline.point[1] = {0, -3500, 200, 0};
    FIELDDRAW_wallOutline.count = 1;
    FIELDDRAW_wallRingBuilt = 0;
    draw(c);
    for (int x = 0; x < W; x += 5) EXPECT_EQ(pixel(x, H / 2), BACKDROP) << x;
    EXPECT_NE(pixel(W / 2, H - 1), BACKDROP);
    EXPECT_NE(pixel(W / 2, H - 1), UNTOUCHED);
}

TEST_F(SoftwareField, PicturesOfTheWrongSizeAreRefused) {
    const std::vector<uint8_t> small = shape(512, FIELD), tile64 = shape(64, TILE);
    auto as = [](const std::vector<uint8_t> &s) {
        return reinterpret_cast<const SHAPEHEADER *>(s.data());
    };
    EXPECT_EQ(FIELDDRAW_SetTextures(as(field), as(tile)), 1);
    EXPECT_EQ(FIELDDRAW_SetTextures(as(small), as(tile)), 0);
    EXPECT_EQ(FIELDDRAW_textures.field, nullptr);
    EXPECT_EQ(FIELDDRAW_SetTextures(as(field), as(tile64)), 0);
    EXPECT_EQ(FIELDDRAW_SetTextures(as(tile), as(field)), 0);
    // Without pictures the ground is backdrop.
    draw(camera(8192, -2300, 900, 400, -900), 0, false);
    EXPECT_EQ(pixel(W / 2, H - 1), BACKDROP);
    EXPECT_EQ(pixel(W / 2, H / 2 + 20), BACKDROP);
}
