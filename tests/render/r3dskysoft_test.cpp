// The software sky: the sky above the horizon in the condition's colour whatever the
// window held before, the ground rows left alone, nothing when looking down past the
// horizon, and tiles painted from the sky pictures when there are some.
#include "../lib/displaytest.h"
#include "camera.h"
#include "draw.h"
#include "palette.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dsky.h"
#include "r3dskysoft.h"
#include "shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr int W = 320, H = 240;

class SoftSky : public ::testing::Test {
  protected:
    void SetUp() override {
        displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
        ASSERT_TRUE(initgraphics(640, 480, 8));
        window = createwindow(W, H, 8, defaultheapflags);
        ASSERT_NE(window, nullptr);
        R3D_ResetSky();
    }
    void TearDown() override {
        R3D_pictureTable = nullptr;
        nullwindow();
        deletewindow(window);
        displaytest::finish();
    }
    void draw(int pitch, int sky) {
        CAMERA_View c{};
        c.pitch = pitch;
        c.horizontalAngle = CAMERA_HANGLE;
        c.verticalAngle = CAMERA_VANGLE;
        setwindow(window);
        fillwindow(77);
        R3D_DrawSkySoftFor(c, sky, 0, 0, 0);
    }
    uint8_t pixel(int x, int y) const {
        return window->bitmap[16 + size_t(y) * size_t(window->rowbytes) + size_t(x)];
    }
    WINDOW *window = nullptr;
};

} // namespace

TEST_F(SoftSky, AboveTheHorizonInTheSkyColour) {
    for (int sky : {0, 2}) {
        draw(0, sky);
        const uint8_t colour = uint8_t(R3D_skyPixels[sky]);
        for (int x = 0; x < W; x += 16) {
            EXPECT_EQ(pixel(x, 0), colour) << sky << " " << x;
            EXPECT_EQ(pixel(x, H / 3), colour) << sky << " " << x;
            EXPECT_EQ(pixel(x, H - 1), 77) << sky << " " << x; // the ground's rows
        }
    }
    EXPECT_NE(R3D_skyPixels[0], R3D_skyPixels[2]);
    // Looking down past the horizon: nothing.
    draw(-14000, 2);
    EXPECT_EQ(pixel(W / 2, 0), 77);
}

TEST_F(SoftSky, TilesFromTheSkyPictures) {
    std::vector<uint8_t> shape(16 + 124 * 63, 201);
    SHAPEHEADER h{};
    h.type = SHAPE_8BIT;
    h.width = 124;
    h.height = 63;
    std::memcpy(shape.data(), &h, sizeof h);
    static R3D_Picture table[R3D_PICTURES];
    for (int k = 0; k < 4; k++) table[k].bitmap = shape.data();
    R3D_pictureTable = table;
    draw(4000, 2); // looking up into the cone
    int tiles = 0;
    for (int y = 0; y < H; y += 8)
        for (int x = 0; x < W; x += 8) tiles += pixel(x, y) == 201;
    EXPECT_GT(tiles, 100);
}
