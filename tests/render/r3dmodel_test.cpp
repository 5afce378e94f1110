// Model faces through the recording driver: outcode culling and the six-plane clipper.
#include "../lib/vortikfixture.h"

#include "r3dmodel.h"
#include "r3dview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Sent {
    std::string kind; // drawtri or drawquad
    std::vector<VORTIKVERTEX> v;
};

class Faces : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(mock.loaded());
        ASSERT_EQ(VORTIK_loaddriver(vortiktest::mockpath().c_str()), 1);
        VIEW_SetCamera(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816339f, 0.78539816339f);
        mock.clearlog();
    }
    void TearDown() override { VORTIK_freedll(); }

    // Projects the points and draws them as one face.
    void face(std::vector<VIEW_Point> points) {
        const int n = int(points.size());
        std::vector<VORTIKVERTEX> v(points.size());
        std::vector<uint32_t> codes(points.size());
        VIEW_ProjectVertexOutcodes(n, points.data(), v.data(), codes.data(), &view);
        for (int i = 0; i < n; i++) {
            v[size_t(i)].colour = i % 2 ? 0xff000000u : 0xffffffffu;
            v[size_t(i)].reserved = 0;
            v[size_t(i)].u = float(i);
            v[size_t(i)].v = 0;
        }
        const uint16_t ix[4] = {0, 1, 2, 3};
        R3D_DrawFaceChecked(n, codes.data(), ix, v.data(), &view);
    }
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        std::istringstream log(mock.log());
        std::string line;
        while (std::getline(log, line)) {
            if (line.rfind("draw", 0) != 0) continue;
            Sent s{line.substr(0, line.find(' ')), {}};
            for (size_t at = line.find('('); at != std::string::npos; at = line.find('(', at + 1)) {
                VORTIKVERTEX x{};
                unsigned colour = 0;
                if (std::sscanf(line.c_str() + at, "(%f,%f,%f,%f,#%x,%f,%f)", &x.x, &x.y, &x.z,
                                &x.q, &colour, &x.u, &x.v) == 7) {
                    x.colour = colour;
                    s.v.push_back(x);
                }
            }
            out.push_back(s);
        }
        return out;
    }
    vortiktest::Mock mock;
    VIEW_Transform view;
};

TEST_F(Faces, InsideIsSentAsItStandsAndWhollyOutsideIsNot) {
    face({{-10, 10, 100}, {10, 10, 100}, {10, -10, 100}, {-10, -10, 100}});
    auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, "drawquad");
    mock.clearlog();
    // Wholly left of the screen; wholly behind the eye.
    face({{-500, 10, 100}, {-300, 10, 100}, {-300, -10, 100}});
    face({{-10, 10, -100}, {10, 10, -100}, {0, -10, -100}});
    EXPECT_EQ(mock.log(), "");
}

TEST_F(Faces, AQuadAcrossTwoEdgesIsClippedToAFan) {
    // Out past the left edge and the bottom edge: corners inside, left, bottom-left, below.
    face({{0, 0, 100}, {-200, 0, 100}, {-200, -200, 100}, {0, -200, 100}});
    const auto s = sent();
    ASSERT_GE(s.size(), 1u);
    int quads = 0, tris = 0;
    for (const Sent &f : s) {
        (f.kind == "drawquad" ? quads : tris)++;
        for (const VORTIKVERTEX &v : f.v) {
            EXPECT_GE(v.x, -0.01f);
            EXPECT_LE(v.y, 480.01f);
            EXPECT_GE(v.x + 0.01f, view.clip[0]);
        }
    }
    EXPECT_LE(quads, 2);
    EXPECT_LE(tris, 1);
    // The clipped square is the screen's bottom-left quarter: a rectangle from the centre.
    float minx = 1e9f, maxy = -1e9f;
    for (const Sent &f : s)
        for (const VORTIKVERTEX &v : f.v) {
            minx = std::min(minx, v.x);
            maxy = std::max(maxy, v.y);
        }
    EXPECT_NEAR(minx, 0.0f, 0.01f);
    EXPECT_NEAR(maxy, 480.0f, 0.01f);
}

TEST_F(Faces, AFaceThroughTheEyeIsCutAtTheNearPlane) {
    face({{-10, -10, 100}, {10, -10, 100}, {0, -10, -100}});
    const auto s = sent();
    ASSERT_EQ(s.size(), 1u);
    ASSERT_EQ(s[0].kind, "drawquad"); // a triangle cut by one plane has four corners
    for (const VORTIKVERTEX &v : s[0].v) {
        EXPECT_GE(v.z, view.clip[2] * 0.999f);
        EXPECT_NEAR(v.q, (1.0f / 65535.0f) / v.z, v.q * 1e-3f);
    }
    // The new corners lie on the near plane, their colour and texture interpolated.
    int onplane = 0;
    for (const VORTIKVERTEX &v : s[0].v)
        if (std::abs(v.z - view.clip[2]) < view.clip[2] * 1e-3f) {
            onplane++;
            EXPECT_GT(v.u, 0.0f);
            EXPECT_LT(v.u, 2.0f);
        }
    EXPECT_EQ(onplane, 2);
}

} // namespace
