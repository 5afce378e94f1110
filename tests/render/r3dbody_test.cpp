// The 3D card's drawers of body models through the recording driver: faces slot by slot
// with each slot's material (texture, colour, picture origin), rigid models placed by a
// matrix, and culling.
#include "../lib/vortikfixture.h"

#include "anim.h"
#include "r3dobject.h"
#include "r3dview.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Call {
    std::string line;
    std::vector<VORTIKVERTEX> v;
};

class Bodies : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mock.loaded());
        ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
        VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816339f, 0.78539816339f);
        saved = ANIM_MotionBank;
        // A bank image holding one model: four rigid vertices, a triangle in slot 1 and a
        // quad in slot 0, then a quad in slot 0 wholly left of the screen.
        bank.assign(512, 0);
        model.word[0] = int32_t(8u << 16);
        model.word[2] = 16;
        const int16_t points[8][3] = {{-10, -10, 0},  {10, -10, 0},    {10, 10, 0},
                                      {-10, 10, 0},   {-5000, -10, 0}, {-4000, -10, 0},
                                      {-4000, 10, 0}, {-5000, 10, 0}};
        for (int i = 0; i < 8; i++)
            for (int k = 0; k < 3; k++) put16(16 + 8 * i + 2 * k, points[i][k]);
        model.word[6] = 1;
        model.word[7] = 128;
        const int tri[7] = {0, 1, 2, 1, 0, 0, 0};
        for (int k = 0; k < 4; k++) put16(128 + 2 * k, tri[k]);
        const uint8_t triuv[6] = {0, 0, 128, 0, 128, 64};
        std::memcpy(&bank[136], triuv, 6);
        model.word[8] = 2;
        model.word[9] = 160;
        const int quads[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
        for (int q = 0; q < 2; q++) {
            for (int k = 0; k < 4; k++) put16(160 + 18 * q + 2 * k, quads[q][k]);
            const uint8_t quv[8] = {0, 0, 255, 0, 255, 255, 0, 255};
            std::memcpy(&bank[160 + 18 * q + 8], quv, 8);
            put16(160 + 18 * q + 16, 0);
        }
        ANIM_MotionBank = bank.data();
        mock.clearlog();
    }
    void TearDown() override {
        ANIM_MotionBank = saved;
        R3D_pictureTable = nullptr;
        VORTIK_freedll();
    }
    void put16(size_t at, int v) {
        bank[at] = uint8_t(v & 0xff);
        bank[at + 1] = uint8_t((v >> 8) & 0xff);
    }
    std::vector<Call> sent() {
        std::vector<Call> out;
        std::istringstream in(mock.log());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("settexture", 0) != 0 && line.rfind("draw", 0) != 0) continue;
            Call c{line, {}};
            for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
                VORTIKVERTEX x{};
                unsigned colour = 0;
                if (std::sscanf(line.c_str() + at, "(%f,%f,%f,%f,#%x,%f,%f)", &x.x, &x.y, &x.z,
                                &x.q, &colour, &x.u, &x.v) == 7) {
                    x.colour = colour;
                    c.v.push_back(x);
                }
            }
            out.push_back(c);
        }
        return out;
    }

    vortiktest::Mock mock;
    VIEW_Transform view;
    std::vector<uint8_t> bank;
    uint8_t *saved = nullptr;
    ANIM_BodyModel model{};
};

TEST_F(Bodies, SlotsAreDrawnInOrderWithTheirMaterials) {
    // Slot 0 takes material 6, slot 1 material 5, whose picture gives an origin.
    LOOKS_materials[6].texture = 41;
    LOOKS_materials[6].colour = 0xff102030;
    LOOKS_materials[5].texture = 42;
    LOOKS_materials[5].colour = 0xffa0b0c0;
    LOOKS_materials[5].picture = 3;
    std::vector<R3D_Picture> pictures(R3D_PICTURES);
    pictures[3].uv[0] = 0.5f;
    pictures[3].uv[1] = 0.25f;
    pictures[3].flags = R3D_PICTUREORIGIN;
    R3D_pictureTable = pictures.data();
    int32_t materials[R3D_MATERIALSLOTS] = {6, 5};
    const VIEW_Point points[8] = {{-10, -10, 100},  {10, -10, 100},    {10, 10, 100},
                                  {-10, 10, 100},   {-5000, -10, 100}, {-4000, -10, 100},
                                  {-4000, 10, 100}, {-5000, 10, 100}};
    R3D_DrawBodyModel(&model, points, &view, materials);
    const std::vector<Call> s = sent();
    ASSERT_EQ(s.size(), 4u) << mock.log();
    EXPECT_EQ(s[0].line, "settexture 41");
    ASSERT_EQ(s[1].v.size(), 4u); // the quad; the one left of the screen is not sent
    EXPECT_NEAR(s[1].v[2].u, 255 / 256.0f, 1e-5);
    EXPECT_EQ(s[1].v[2].colour, 0xff102030u);
    EXPECT_EQ(s[2].line, "settexture 42");
    ASSERT_EQ(s[3].v.size(), 3u);
    EXPECT_NEAR(s[3].v[2].u, 0.5f + 128 / 256.0f, 1e-5);
    EXPECT_NEAR(s[3].v[2].v, 0.25f + 64 / 256.0f, 1e-5);
    EXPECT_EQ(s[3].v[2].colour, 0xffa0b0c0u);
    LOOKS_materials[5] = LOOKS_materials[6] = LOOKS_Material{};
}

TEST_F(Bodies, ARigidModelIsPlacedByItsMatrix) {
    // Moved 100 units in front of the eye; one texture, one colour, reserved words 0.
    VIEW_Matrix m{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 100}};
    R3D_DrawRigidModel(&model, 77, &m, &view, 0xff336699);
    std::vector<Call> s = sent();
    ASSERT_EQ(s.size(), 3u) << mock.log();
    EXPECT_EQ(s[0].line, "settexture 77");
    ASSERT_EQ(s[1].v.size(), 3u);
    for (const VORTIKVERTEX &p : s[1].v) EXPECT_EQ(p.colour, 0xff336699u);
    EXPECT_NEAR(s[1].v[1].u, 128 / 256.0f, 1e-5);
    // Behind the eye: nothing but the texture is sent.
    mock.clearlog();
    m.t[2] = -100;
    R3D_DrawRigidModel(&model, 77, &m, &view, 0xff336699);
    s = sent();
    ASSERT_EQ(s.size(), 1u);
}

} // namespace
