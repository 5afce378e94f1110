// View maths: the camera's axes, projection with truncation, outcodes in front of and
// behind the eye, the vertex projection, scaling and the plain transforms.
#include "r3dview.h"
#include "vortik.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float quarter = 0.78539816339f; // 45 degrees: scale = half the screen size

VIEW_Transform straightahead(float x = 0, float y = 0, float z = 0) {
    VIEW_Transform v;
    VIEW_SetCamera(&v, 0, 0, 0, x, y, z, 640, 480, 0, 0, quarter, quarter);
    return v;
}

TEST(View, CameraAxesFollowTheAngles) {
    // With no angles the camera looks along +z, screen right is +x, and +y is up the screen.
    VIEW_Transform v = straightahead();
    const float expect[9] = {1, 0, 0, 0, -1, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++) EXPECT_NEAR(v.rot[i], expect[i], 1e-6) << i;

    // Positive pitch looks up: the depth axis gains +y.
    VIEW_SetCamera(&v, 0.3f, 0, 0, 0, 0, 0, 640, 480, 0, 0, quarter, quarter);
    EXPECT_GT(v.rot[7], 0.2f);
    // Increasing yaw turns the view towards -x.
    VIEW_SetCamera(&v, 0, 0.3f, 0, 0, 0, 0, 640, 480, 0, 0, quarter, quarter);
    EXPECT_LT(v.rot[6], -0.2f);
}

TEST(View, RecordHoldsScaleCentreAndClipBox) {
    VIEW_Transform v;
    VIEW_SetCamera(&v, 0, 0, 0, 10, 20, 30, 320, 240, 5, 7, quarter, quarter);
    EXPECT_NEAR(v.scaleX, 160.0f, 1e-3);
    EXPECT_NEAR(v.scaleY, 120.0f, 1e-3);
    EXPECT_FLOAT_EQ(v.centreX, 165.0f);
    EXPECT_FLOAT_EQ(v.centreY, 127.0f);
    EXPECT_FLOAT_EQ(v.tx, -10.0f);
    EXPECT_FLOAT_EQ(v.ty, 20.0f); // the down row is -y
    EXPECT_FLOAT_EQ(v.tz, -30.0f);
    const float k = 0.9899848935683224f / 80000.0f;
    EXPECT_FLOAT_EQ(v.k, k);
    const float clip[6] = {5, 7, k * 16.0f, 325, 247, k * 80000.0f};
    for (int i = 0; i < 6; i++) EXPECT_FLOAT_EQ(v.clip[i], clip[i]) << i;
}

TEST(View, ProjectionTruncatesTowardZero) {
    VIEW_Transform v;
    VIEW_SetCamera(&v, 0, 0, 0, 0, 0, 0, 640, 480, -320, -240, quarter, quarter);
    // Centre 0, 0: positive and negative fractions both truncate toward zero.
    const VIEW_Point p[] = {{10, 0, 1000}, {-10, 0, 1000}, {0, 10, 1000}, {0, -10, 1000}};
    VIEW_ScreenPoint s[4];
    float d[4];
    ASSERT_EQ(VIEW_ProjectPoints(4, p, &v, s, d), 4);
    EXPECT_EQ(s[0].x, 3);  // 3.2
    EXPECT_EQ(s[1].x, -3); // -3.2
    EXPECT_EQ(s[2].y, -2); // up is negative y on screen: -2.4
    EXPECT_EQ(s[3].y, 2);
    EXPECT_FLOAT_EQ(d[0], 1000.0f);
}

TEST(View, OutcodesInFrontBehindAndAtTheEye) {
    const VIEW_Transform v = straightahead();
    struct Case {
        VIEW_Point p;
        uint32_t code;
    } cases[] = {
        {{0, 0, 1000}, 0},
        {{-2000, 0, 1000}, VIEW_LEFT},
        {{2000, 0, 1000}, VIEW_RIGHT},
        {{0, 2000, 1000}, VIEW_ABOVE},
        {{0, -2000, 1000}, VIEW_BELOW},
        {{0, 0, 90000}, VIEW_FAR},
        {{0, 0, 10}, VIEW_NEAR},
        // Behind the eye the edge tests are mirrored: a point straight behind is on the
        // far side of every edge, as are points off to one side.
        {{0, 0, -1000}, VIEW_NEAR | VIEW_LEFT | VIEW_RIGHT | VIEW_ABOVE | VIEW_BELOW},
        {{-2000, 0, -1000}, VIEW_NEAR | VIEW_LEFT | VIEW_ABOVE | VIEW_BELOW},
        {{0, 0, 0}, VIEW_NEAR}, // undefined position: the centre
        {{5, 0, 0}, VIEW_NEAR | VIEW_RIGHT},
        {{-5, 3, 0}, VIEW_NEAR | VIEW_LEFT | VIEW_ABOVE},
    };
    for (const Case &c : cases) {
        VIEW_ScreenPoint s;
        float d;
        uint32_t code;
        ASSERT_EQ(VIEW_ProjectOutcodes(1, &c.p, &v, &s, &d, &code), 1);
        EXPECT_EQ(code, c.code) << c.p.x << "," << c.p.y << "," << c.p.z;

        VORTIKVERTEX vx{};
        vx.colour = 0x12345678;
        uint32_t vcode;
        ASSERT_EQ(VIEW_ProjectVertexOutcodes(1, &c.p, &vx, &vcode, &v), 1);
        EXPECT_EQ(vcode, c.code) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(vx.colour, 0x12345678u); // untouched
    }
}

TEST(View, ZeroDepthNeverOverflowsTheScreenPosition) {
    const VIEW_Transform v = straightahead();
    const VIEW_Point p[] = {{1e6f, -1e6f, 0}, {1, 1, -1e-30f}, {0, 0, 0}};
    VIEW_ScreenPoint s[3];
    float d[3];
    uint32_t code[3];
    VIEW_ProjectOutcodes(3, p, &v, s, d, code);
    EXPECT_EQ(s[0].x, 1 << 30);
    EXPECT_EQ(s[0].y, 1 << 30); // world down is screen down
    EXPECT_EQ(s[2].x, 320);
    EXPECT_EQ(s[2].y, 240);
    for (uint32_t c : code) EXPECT_TRUE(c & VIEW_NEAR);
}

TEST(View, VertexProjectionKeepsFractionsAndDepth) {
    const VIEW_Transform v = straightahead();
    const VIEW_Point p{100, 50, 1000};
    VORTIKVERTEX vx{};
    uint32_t code;
    VIEW_ProjectVertexOutcodes(1, &p, &vx, &code, &v);
    EXPECT_NEAR(vx.x, 320 + 100 * 320.0f / 1000, 1e-3);
    EXPECT_NEAR(vx.y, 240 - 50 * 240.0f / 1000, 1e-3);
    EXPECT_FLOAT_EQ(vx.z, v.k * 1000);
    EXPECT_FLOAT_EQ(vx.q, (1.0f / 65535.0f) / (v.k * 1000));
    EXPECT_EQ(code, 0u);
}

TEST(View, ScaleWorldProjectsSmallerUnitsTheSame) {
    VIEW_Transform a = straightahead(40, 80, -400);
    VIEW_Transform b = a;
    VIEW_ScaleWorld(&b, 4.0f);
    // One point in world units, and in units four times smaller.
    const VIEW_Point world{200, 120, 2000};
    const VIEW_Point fine{800, 480, 8000};
    VORTIKVERTEX va{}, vb{};
    uint32_t ca, cb;
    VIEW_ProjectVertexOutcodes(1, &world, &va, &ca, &a);
    VIEW_ProjectVertexOutcodes(1, &fine, &vb, &cb, &b);
    EXPECT_NEAR(va.x, vb.x, 1e-3);
    EXPECT_NEAR(va.y, vb.y, 1e-3);
    EXPECT_NEAR(va.z, vb.z, 1e-7);
    EXPECT_EQ(ca, cb);
    VIEW_ScaleWorld(&b, 0.25f);
    EXPECT_FLOAT_EQ(b.k, a.k);
}

TEST(View, PlainTransforms) {
    // A quarter turn about y, then a shift.
    const VIEW_Matrix m{{0, 0, 1, 0, 1, 0, -1, 0, 0}, {10, 20, 30}};
    const VIEW_Point p[] = {{1, 2, 3}, {-1.5f, 0, 0}};
    VIEW_Point out[2];
    ASSERT_EQ(VIEW_TransformPoints(2, out, p, &m), 2);
    EXPECT_FLOAT_EQ(out[0].x, 13);
    EXPECT_FLOAT_EQ(out[0].y, 22);
    EXPECT_FLOAT_EQ(out[0].z, 29);
    VIEW_ScreenPoint s[2];
    ASSERT_EQ(VIEW_ProjectOrtho(2, s, p, &m), 2);
    EXPECT_EQ(s[0].x, 13);
    EXPECT_EQ(s[1].x, 10);
    EXPECT_EQ(s[1].y, 20);
    const VIEW_ShortPoint sp[] = {{-32768, 7, 32767}};
    ASSERT_EQ(VIEW_RotateShortPoints(1, out, sp, &m), 1);
    EXPECT_FLOAT_EQ(out[0].x, 32777);
    EXPECT_FLOAT_EQ(out[0].y, 27);
    EXPECT_FLOAT_EQ(out[0].z, 32798);
    // Counts below 1 touch nothing.
    out[0] = {7, 7, 7};
    EXPECT_EQ(VIEW_TransformPoints(0, out, p, &m), 0);
    EXPECT_EQ(VIEW_RotateShortPoints(-3, out, sp, &m), 0);
    EXPECT_FLOAT_EQ(out[0].x, 7);
}

} // namespace
