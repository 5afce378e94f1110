// Scenes through the real 3D driver compared with golden images: a box that the near plane
// cuts, drawn by texture slot through the frame renderer's begin and end, with a filled
// picture, text and the field map over it; and a park's scenery through the whole frame.
#include "../../lib/vortikfixture.h"

#include "camera.h"
#include "drv3d.h"
#include "golden.h"
#include "install.h"
#include "objfile.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dview.h"
#include "scene.h"
#include "testutil.h"
#include "timer.h"
#include "vortik.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A box of side 400 about (0, 0, 300), each face in its own texture slot.
std::string box() {
    const int v[8][3] = {{-200, -200, 100}, {200, -200, 100}, {200, 200, 100}, {-200, 200, 100},
                         {-200, -200, 500}, {200, -200, 500}, {200, 200, 500}, {-200, 200, 500}};
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::string s(size_t(R3D_OBJHEADER + 8 * 8 + 2 * R3D_OBJGAP + 6 * R3D_OBJFACE), '\0');
    auto put16 = [&](size_t at, int x) {
        s[at] = char(x & 0xff);
        s[at + 1] = char((x >> 8) & 0xff);
    };
    put16(R3D_OBJ_VERTEXCOUNT, 8);
    put16(R3D_OBJ_FACECOUNT, 6);
    for (int i = 0; i < 8; i++)
        for (int k = 0; k < 3; k++) put16(size_t(R3D_OBJHEADER + 8 * i + 2 * k), v[i][k]);
    const size_t at = size_t(R3D_OBJHEADER + 8 * 8 + 2 * R3D_OBJGAP);
    for (int f = 0; f < 6; f++) {
        const size_t p = at + size_t(f) * R3D_OBJFACE;
        put16(p + R3D_FACE_COUNT, 4);
        put16(p + R3D_FACE_SLOT, f);
        for (int k = 0; k < 4; k++) put16(p + R3D_FACE_INDEX + 2 * size_t(k), faces[f][k]);
    }
    return s;
}

// A 16x16 texture: a two-colour checkerboard of 4x4 squares.
uint32_t checker(uint16_t a, uint16_t b) {
    const uint32_t handle = DRV3D_TexAlloc(16, 16, VORTIK_TEX_RGB565, 0, 0);
    uint16_t texels[256];
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) texels[y * 16 + x] = ((x / 4 + y / 4) & 1) ? a : b;
    if (handle) vortikdriver.tupdate(handle, texels, nullptr);
    return handle;
}

class Scenes : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("VORTIK_DRIVERNAME", vortiktest::driverpath().c_str(), 1);
        timermanual(1);
        inittimer(100);
        std::string error;
        ASSERT_TRUE(SCENE_Open(error)) << error;
        ASSERT_NE(R3D_renderer, 0);
    }
    void TearDown() override {
        SCENE_Close();
        killtimer();
        unsetenv("VORTIK_DRIVERNAME");
    }
};

TEST_F(Scenes, ABoxThroughTheNearPlaneWithPicturesTextAndFieldMap) {
    R3D_TextureEntry entries[6];
    uint32_t handles[6];
    const uint16_t colours[6][2] = {{0xf800, 0x7800}, {0x07e0, 0x03e0}, {0x001f, 0x000f},
                                    {0xffe0, 0x7be0}, {0xf81f, 0x780f}, {0x07ff, 0x03ef}};
    for (int i = 0; i < 6; i++) {
        entries[i] = {R3D_TEXOPAQUE, 0};
        handles[i] = checker(colours[i][0], colours[i][1]);
        ASSERT_NE(handles[i], 0u);
    }
    R3D_TextureList list{6, entries, handles, 0};
    const std::string image = box();
    R3D_Object *o = R3D_LoadObject(image.data(), int32_t(image.size()), &list, "box.3ob");
    ASSERT_NE(o, nullptr) << R3D_objectError;

    // The eye stands beside the box's right face, half way along it, turned a little
    // toward the box: the near plane cuts that face, the screen's edges cut the back face,
    // and the front face lies wholly behind the eye.
    VIEW_Transform view;
    VIEW_SetCamera(&view, -0.1f, 0.3f, 0, 250, 50, 300, 640, 480, 0, 0, 0.6f, 0.47f);
    R3D_BeginFrame();
    if (vortikdriver.setstate) {
        vortikdriver.setstate(VORTIK_STATE_DEPTH, 1);
        vortikdriver.setstate(VORTIK_STATE_DEPTHLESSEQUAL, 1);
    }
    R3D_DrawModel(o, &view);
    vortikdriver.setstate(VORTIK_STATE_DEPTH, 0);
    DRV3D_FillRect(20, 400, 120, 60, 0xc0ffffff);
    DRV3D_FillRect(30, 410, 100, 40, 0xff204080);
    DRV3D_SetTextColour(0xffffffff);
    DRV3D_DrawText(200, 200, "Quorvane 3D: box, text, map");
    DRV3D_InitFieldMapIcons(630, 10, 1.0f, 1.0f);
    DRV3D_BeginFieldMap();
    DRV3D_DrawFieldMapIcons();
    DRV3D_EndFieldMap();
    R3D_EndFrame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(ddx_lastframe(pixels, &w, &h));
    EXPECT_TRUE(qvtest::matchesgolden("scene3d_box", pixels.data(), w, h, w * 4));
    R3D_FreeObject(o);
}

TEST_F(Scenes, AParkFromTheInstallTree) {
    const char *install = std::getenv("QV_INSTALL");
    if (!install || !std::filesystem::exists(std::filesystem::path(install) / "install.dat"))
        GTEST_SKIP() << "no install tree (run qvdata)";
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(install);
    ASSERT_TRUE(INSTALL_ReadPaths("install.dat"));
    std::string error;
    const bool loaded = SCENE_LoadPark(0, error);
    std::filesystem::current_path(here);
    ASSERT_TRUE(loaded) << error;
    ASSERT_NE(R3D_moundObject, nullptr);
    ASSERT_NE(R3D_stadiumPieces[0], nullptr);
    SCENE_Options options;
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(SCENE_Draw(options, pixels, w, h, error)) << error;
    ASSERT_EQ(w, 640);
    // Something of the park covers the clear colour on the horizon's row.
    int covered = 0;
    for (int x = 0; x < w; x++) covered += (pixels[size_t(200 * w + x)] & 0xffffff) != 0x0000aa;
    EXPECT_GT(covered, 0);
    EXPECT_EQ(R3D_frameDrawn, 1);
}

} // namespace
