// The wall outline: segment intersection, the wall tests, building the outline from model
// images (pieces, chaining, the lookout clearing, segments) and the check of a peer's block.
#include "drv3d.h"
#include "fielddraw.h"
#include "objfile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---- Model images ----------------------------------------------------------------------

struct Quad {
    std::array<int16_t, 2> a, b; // plan ends
    int16_t ha, hb;              // top heights
};

void put16(std::string &s, size_t at, int v) {
    s[at] = static_cast<char>(v & 0xff);
    s[at + 1] = static_cast<char>((v >> 8) & 0xff);
}

// A software-variant model image: raw vertices and faces (count, flags, four indices).
struct Face {
    int count;
    int flags;
    std::array<int, 4> v;
};
std::string image(const std::vector<std::array<int, 3>> &vertices, const std::vector<Face> &faces,
                  int uvCount = 0) {
    const size_t uvAt = R3D_OBJHEADER + 8 * vertices.size() + 16;
    const size_t faceAt = uvAt + 2 * uvCount + 16;
    std::string s(faceAt + 24 * faces.size(), '\0');
    put16(s, R3D_OBJ_VERTEXCOUNT, static_cast<int>(vertices.size()));
    put16(s, R3D_OBJ_FACECOUNT, static_cast<int>(faces.size()));
    put16(s, R3D_OBJ_UVCOUNT, uvCount);
    for (size_t i = 0; i < vertices.size(); i++)
        for (int k = 0; k < 3; k++) put16(s, R3D_OBJHEADER + 8 * i + 2 * k, vertices[i][k]);
    for (size_t f = 0; f < faces.size(); f++) {
        put16(s, faceAt + 24 * f, faces[f].count);
        s[faceAt + 24 * f + 2] = static_cast<char>(faces[f].flags);
        for (int k = 0; k < 4; k++) put16(s, faceAt + 24 * f + 8 + 2 * k, faces[f].v[k]);
    }
    return s;
}

// Wall quads as faces of one model, vertices listed top first to show the builder finds
// the lowest corners itself.
std::string walls(const std::vector<Quad> &quads) {
    std::vector<std::array<int, 3>> v;
    std::vector<Face> f;
    for (const Quad &q : quads) {
        const int at = static_cast<int>(v.size());
        v.push_back({q.b[0], q.hb, q.b[1]});
        v.push_back({q.a[0], q.ha, q.a[1]});
        v.push_back({q.a[0], 0, q.a[1]});
        v.push_back({q.b[0], 0, q.b[1]});
        f.push_back({4, R3D_FACEWALL, {at, at + 1, at + 2, at + 3}});
    }
    return image(v, f);
}

int build(const std::vector<std::string> &models, FIELDDRAW_BuildReport *report = nullptr) {
    std::vector<FIELDDRAW_Model> list;
    for (const std::string &m : models) list.push_back({m.data(), static_cast<int32_t>(m.size())});
    list.push_back({nullptr, 0});
    return FIELDDRAW_BuildWalls(list.data(), report);
}

// The park-sized square outline: corners (4000, -4000), (4000, 6000), (-6000, 6000) and
// (-6000, -4000), each side its own wall, every lookout point well inside.
std::vector<Quad> squarewalls(int16_t h = 160) {
    return {{{4000, -4000}, {4000, 6000}, h, h},
            {{4000, 6000}, {-6000, 6000}, h, h},
            {{-6000, 6000}, {-6000, -4000}, h, h},
            {{-6000, -4000}, {4000, -4000}, h, h}};
}

class FieldDraw : public ::testing::Test {
  protected:
    void SetUp() override {
        R3D_renderer = 0;
        std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    }
    // Sets the outline to the given segments as they stand.
    static void segments(const std::vector<std::array<FIELDDRAW_Point, 2>> &s) {
        FIELDDRAW_wallOutline.count = static_cast<int32_t>(s.size());
        for (size_t i = 0; i < s.size(); i++) {
            FIELDDRAW_wallOutline.point[2 * i] = s[i][0];
            FIELDDRAW_wallOutline.point[2 * i + 1] = s[i][1];
        }
    }
};

// ---- Segment intersection --------------------------------------------------------------

TEST(IntersectSegments, CasesOfTouchingCrossingAndOverlap) {
    struct Case {
        const char *what;
        int32_t s[8];
        int result;
    };
    const Case cases[] = {
        {"cross at the middle", {0, 0, 10, 10, 0, 10, 10, 0}, 1},
        {"touch at an end", {0, 0, 10, 0, 10, 0, 10, 10}, 1},
        {"end touches the other's middle", {5, 0, 5, 10, 0, 10, 10, 10}, 1},
        {"collinear, overlapping", {0, 0, 10, 0, 5, 0, 15, 0}, 2},
        {"collinear, sharing one end", {0, 0, 10, 0, 10, 0, 20, 0}, 2},
        {"collinear, apart", {0, 0, 10, 0, 11, 0, 20, 0}, 0},
        {"parallel, on different lines", {0, 0, 10, 0, 0, 1, 10, 1}, 0},
        {"boxes overlap, no meeting", {0, 0, 10, 10, 6, 4, 10, 0}, 0},
        {"boxes apart", {0, 0, 1, 1, 5, 5, 6, 6}, 0},
        {"a point on a segment", {3, 3, 3, 3, 0, 0, 6, 6}, 2},
        // Products of these differences pass 32 bits by far.
        {"far out, crossing",
         {-2000000000, -2000000000, 2000000000, 2000000000, -2000000000, 2000000000, 2000000000,
          -2000000000},
         1},
        {"far out, just missing", {-2000000000, 0, 2000000000, 1, 0, 2, 2000000000, 2000000000}, 0},
    };
    for (const Case &c : cases) {
        const int32_t *s = c.s;
        EXPECT_EQ(FIELDDRAW_IntersectSegments(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]),
                  c.result)
            << c.what;
        // The answer does not depend on the order of the two segments.
        EXPECT_EQ(FIELDDRAW_IntersectSegments(s[4], s[5], s[6], s[7], s[0], s[1], s[2], s[3]),
                  c.result)
            << c.what << " (swapped)";
    }
}

// ---- Wall tests ------------------------------------------------------------------------

TEST_F(FieldDraw, WallHitTestAnswersTheFirstStoredSegmentAndWhetherThePathClearsIt) {
    // Two walls across the +z axis: the far one (z = 2000, 200 high at one end) is stored
    // first, the near one (z = 1000, 100 high) second.
    segments({{{{-500, 2000, 80, 0}, {500, 2000, 200, 0}}},
              {{{-500, 1000, 100, 0}, {500, 1000, 100, 0}}}});
    struct Case {
        const char *what;
        int32_t a[3], b[3];
        int result;
        int32_t z; // of the crossing
    };
    const Case cases[] = {
        {"low through both: the first stored decides", {0, 0, 0}, {0, 0, 3000}, 1, 2000},
        {"only the near wall, low", {0, 50, 0}, {0, 50, 1500}, 1, 1000},
        {"only the near wall, one end below its top", {0, 150, 0}, {0, 99, 1500}, 1, 1000},
        {"over the near wall: both ends at its top", {0, 100, 0}, {0, 100, 1500}, 2, 1000},
        {"over the far wall: its taller end decides", {0, 200, 1500}, {0, 250, 2500}, 2, 2000},
        {"below the far wall's taller end", {0, 199, 1500}, {0, 250, 2500}, 1, 2000},
        {"ending exactly at the near wall's end point", {-500, 0, 0}, {-500, 0, 1000}, 1, 1000},
        {"ending exactly on the near wall's line", {0, 0, 0}, {0, 0, 1000}, 1, 1000},
        {"from the near wall's line outward", {500, 0, 1000}, {900, 0, 1500}, 1, 1000},
        {"beside the walls' ends, up to their line", {501, 0, 0}, {501, 0, 2000}, 0, 0},
        {"starting just past the near wall", {0, 0, 1001}, {0, 0, 1999}, 0, 0},
        {"short of every wall", {0, 0, 0}, {0, 0, 999}, 0, 0},
    };
    for (const Case &c : cases) {
        int32_t crossing[3] = {-1, -1, -1}, normal[3] = {-1, -1, -1};
        EXPECT_EQ(FIELDDRAW_WallHitTest(c.a, c.b, normal, crossing), c.result) << c.what;
        EXPECT_EQ(FIELDDRAW_SegmentHitsWall(c.a, c.b), c.result) << c.what;
        if (!c.result) {
            EXPECT_EQ(crossing[0], -1) << c.what << ": outputs untouched";
            continue;
        }
        EXPECT_EQ(crossing[1], c.a[1]) << c.what;
        EXPECT_EQ(crossing[2], c.z) << c.what;
        EXPECT_EQ(normal[0], 0) << c.what;
        EXPECT_EQ(normal[2], 65536) << c.what;
    }
}

TEST_F(FieldDraw, APathAlongAWallCrossesIt) {
    segments({{{{0, 1000, 100, 0}, {0, 2000, 100, 0}}}});
    const int32_t a[3] = {0, 0, 500}, b[3] = {0, 0, 1500};
    int32_t crossing[3], normal[3];
    EXPECT_EQ(FIELDDRAW_SegmentWallCrossing(a, b, crossing, normal), 1);
    // The wall runs along z: the crossing is taken at the wall's x and the path's start z.
    EXPECT_EQ(crossing[0], 0);
    EXPECT_EQ(crossing[2], 1000);
    EXPECT_EQ(normal[0], 65536);
    EXPECT_EQ(normal[2], 0);
}

TEST_F(FieldDraw, CrossingPointsAndNormalsOfEachKindOfWall) {
    struct Case {
        const char *what;
        FIELDDRAW_Point e0, e1;
        int32_t a[3], b[3];
        int32_t x, z; // expected crossing
    };
    const Case cases[] = {
        {"wall along z, slanted path",
         {1000, -500, 100, 0},
         {1000, 500, 100, 0},
         {0, 5, 0},
         {2000, 5, 400},
         1000,
         200},
        {"path along z, slanted wall",
         {-100, 900, 100, 0},
         {300, 1300, 100, 0},
         {100, 5, 0},
         {100, 5, 3000},
         100,
         1100},
        {"both slanted: slopes in 8.8",
         {-200, 1200, 100, 0},
         {1800, -800, 100, 0},
         {0, 5, 0},
         {2000, 5, 2000},
         500,
         500},
        {"both slanted, equal slopes: the wall's first end",
         {0, 100, 100, 0},
         {100, 200, 100, 0},
         {-50, 5, 50},
         {200, 5, 300},
         0,
         100},
    };
    for (const Case &c : cases) {
        segments({{c.e0, c.e1}});
        int32_t crossing[3], normal[3];
        ASSERT_NE(FIELDDRAW_WallHitTest(c.a, c.b, normal, crossing), 0) << c.what;
        EXPECT_NEAR(crossing[0], c.x, 2) << c.what;
        EXPECT_NEAR(crossing[2], c.z, 2) << c.what;
        EXPECT_EQ(crossing[1], 5) << c.what;
        // The normal is a unit vector across the wall.
        const double dx = c.e1.x - c.e0.x, dz = c.e1.z - c.e0.z;
        const double n = std::hypot(normal[0], normal[2]);
        EXPECT_NEAR(n, 65536, 65536 * 0.01) << c.what;
        EXPECT_NEAR((normal[0] * dx + normal[2] * dz) / (n * std::hypot(dx, dz)), 0, 0.01)
            << c.what;
        EXPECT_EQ(normal[1], 0) << c.what;
    }
}

TEST_F(FieldDraw, DegenerateWallHasNoNormal) {
    segments({{{{100, 100, 50, 0}, {100, 100, 50, 0}}}});
    const int32_t a[3] = {0, 0, 0}, b[3] = {200, 0, 200};
    int32_t crossing[3], normal[3] = {9, 9, 9};
    EXPECT_EQ(FIELDDRAW_WallHitTest(a, b, normal, crossing), 1);
    EXPECT_EQ(normal[0], 0);
    EXPECT_EQ(normal[2], 0);
}

TEST_F(FieldDraw, FarPathsNeitherOverflowNorMissTheWall) {
    segments({{{{-500, 2000, 80, 0}, {500, 2000, 80, 0}}}});
    const int32_t a[3] = {0, 0, -2000000000}, b[3] = {0, 0, 2000000000};
    int32_t crossing[3], normal[3];
    EXPECT_EQ(FIELDDRAW_WallHitTest(a, b, normal, crossing), 1);
    EXPECT_EQ(crossing[2], 2000);
    const int32_t c[3] = {-2000000000, 0, -2000000000}, d[3] = {2000000000, 0, 2000000000};
    EXPECT_EQ(FIELDDRAW_WallHitTest(c, d, normal, crossing), 0);
}

// ---- Building ---------------------------------------------------------------------------

TEST_F(FieldDraw, BuildsAClosedOutlineFromPiecesInAnyOrderAndDirection) {
    // The square's sides shuffled over two models, two of them drawn the other way round.
    std::vector<Quad> q = squarewalls();
    std::swap(q[1].a, q[1].b);
    std::swap(q[1].ha, q[1].hb);
    const std::string m0 = walls({q[0], q[2]});
    const std::string m1 = walls({q[3], q[1]});
    FIELDDRAW_BuildReport r;
    ASSERT_EQ(build({m0, m1}, &r), 4);
    EXPECT_EQ(r.pieces, 4);
    EXPECT_EQ(r.open, 0);
    EXPECT_EQ(r.widestJoin, 0);
    EXPECT_EQ(r.lookoutMoves, 0);
    // Corners start at the first piece's first end and follow the chain.
    const int16_t corners[4][2] = {{4000, -4000}, {-6000, -4000}, {-6000, 6000}, {4000, 6000}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(r.chain[i].x, corners[i][0]) << i;
        EXPECT_EQ(r.chain[i].z, corners[i][1]) << i;
    }
    // Segment i joins corner i to corner i + 1, each end pushed 2 units outward.
    const FIELDDRAW_Point *p = FIELDDRAW_wallOutline.point;
    EXPECT_EQ(p[0].x, 4002);
    EXPECT_EQ(p[0].z, -4000);
    EXPECT_EQ(p[1].x, -6002);
    EXPECT_EQ(p[1].z, -4000);
    EXPECT_EQ(p[6].x, 4000);
    EXPECT_EQ(p[6].z, 6002);
    EXPECT_EQ(p[7].x, 4000);
    EXPECT_EQ(p[7].z, -4002);
    EXPECT_EQ(p[0].top, 160);
}

TEST_F(FieldDraw, CornersTakeTheMidpointOfTheEndsTheyJoin) {
    // Ends 3 units apart and heights 101 and 160 meet at one corner: truncated halves.
    std::vector<Quad> q = squarewalls();
    q[1].a = {4003, 6000};
    q[1].ha = 101;
    q[0].hb = 160;
    FIELDDRAW_BuildReport r;
    ASSERT_EQ(build({walls(q)}, &r), 4);
    EXPECT_EQ(r.widestJoin, 3);
    bool found = false;
    for (int i = 0; i < r.corners; i++)
        if (r.chain[i].z == 6000 && r.chain[i].x == 4001) {
            EXPECT_EQ(r.chain[i].top, 130);
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(FieldDraw, PieceTopsComeFromTheCornerAboveEachEnd) {
    // A sloping wall: 100 high at one end, 300 at the other.
    std::vector<Quad> q = squarewalls();
    q[0].ha = 100;
    q[0].hb = 300;
    q[3].hb = 100; // meets q[0].a
    q[1].ha = 300; // meets q[0].b
    FIELDDRAW_BuildReport r;
    ASSERT_EQ(build({walls(q)}, &r), 4);
    EXPECT_EQ(r.chain[0].top, 100);
    int32_t a[3] = {0, 250, 0}, b[3] = {5000, 250, 0};
    EXPECT_EQ(FIELDDRAW_SegmentHitsWall(a, b), 1) << "below the taller end";
    a[1] = b[1] = 300;
    EXPECT_EQ(FIELDDRAW_SegmentHitsWall(a, b), 2);
}

TEST_F(FieldDraw, SkipsFacesThatAreNotWallQuadsAndReadsNoVertexBeyondTheModel) {
    const std::vector<Quad> q = squarewalls();
    std::string good = walls(q);
    // Extra faces: a wall triangle, a wall quad naming vertex 99 and -1, and a plain quad.
    std::vector<std::array<int, 3>> v = {{0, 0, 0}, {10, 0, 0}, {10, 50, 0}, {0, 50, 0}};
    std::vector<Face> f = {{3, R3D_FACEWALL, {0, 1, 2, 0}},
                           {4, R3D_FACEWALL, {0, 1, 2, 99}},
                           {4, R3D_FACEWALL, {-1, 1, 2, 3}},
                           {4, 0, {0, 1, 2, 3}}};
    FIELDDRAW_BuildReport r;
    ASSERT_EQ(build({good, image(v, f)}, &r), 4);
    EXPECT_EQ(r.wallFaces, 7);
    EXPECT_EQ(r.skippedFaces, 3);
    EXPECT_EQ(r.pieces, 4);
    EXPECT_EQ(r.open, 0);
}

TEST_F(FieldDraw, ADamagedModelBuildsNothingAndTheListStopsAtItsEnd) {
    const std::vector<Quad> q = squarewalls();
    const std::string whole = walls(q);
    std::string cut = walls({{{0, 0}, {100, 0}, 50, 50}});
    cut.resize(cut.size() - 1);
    std::string negative = whole;
    put16(negative, R3D_OBJ_FACECOUNT, -3);
    FIELDDRAW_BuildReport r;
    ASSERT_EQ(build({cut, whole, negative, std::string(10, '\0')}, &r), 4);
    EXPECT_EQ(r.models, 4);
    EXPECT_EQ(r.damagedModel, 0);
    EXPECT_EQ(r.damagedModels, 3);
    EXPECT_EQ(r.pieces, 4);
    // A null entry ends the list even with models after it.
    const std::string extra = walls({{{0, 0}, {100, 0}, 50, 50}});
    FIELDDRAW_Model list[] = {{whole.data(), static_cast<int32_t>(whole.size())},
                              {nullptr, 0},
                              {extra.data(), static_cast<int32_t>(extra.size())}};
    ASSERT_EQ(FIELDDRAW_BuildWalls(list, &r), 4);
    EXPECT_EQ(r.models, 1);
}

TEST_F(FieldDraw, VariantsPlaceTheFacesAfterTheirOwnTextureCoordinates) {
    // The same bytes read as a 3D-card file put the faces 6 bytes per coordinate later.
    std::vector<std::array<int, 3>> v;
    std::vector<Face> f;
    for (const Quad &q : squarewalls()) {
        const int at = static_cast<int>(v.size());
        v.push_back({q.a[0], 0, q.a[1]});
        v.push_back({q.b[0], 0, q.b[1]});
        v.push_back({q.b[0], q.hb, q.b[1]});
        v.push_back({q.a[0], q.ha, q.a[1]});
        f.push_back({4, R3D_FACEWALL | R3D_FACEOWNUV, {at, at + 1, at + 2, at + 3}});
    }
    const std::string soft = image(v, f, 4);
    EXPECT_EQ(build({soft}), 4);
    R3D_renderer = 1;
    FIELDDRAW_BuildReport r;
    EXPECT_EQ(build({soft}, &r), 0) << "read as a 3D-card file it runs past its bytes";
    EXPECT_EQ(r.damagedModels, 1);
}

TEST_F(FieldDraw, GapsAndLeftoverPiecesShowInTheReport) {
    FIELDDRAW_BuildReport r;
    // Three sides of the square: the chain closes by joining ends a whole side apart.
    std::vector<Quad> q = squarewalls();
    q.pop_back();
    build({walls(q)}, &r);
    EXPECT_EQ(r.open, 0);
    EXPECT_GE(r.widestJoin, 10000);
    // One piece alone: no endpoint is left to join and the chain ends open.
    EXPECT_EQ(build({walls({q[0]})}, &r), 1);
    EXPECT_EQ(r.open, 1);
    // Two separate rings: the chain closes the first and leaves the second unused.
    std::vector<Quad> two = squarewalls();
    for (Quad &s : squarewalls(100)) {
        s.a = {static_cast<int16_t>(s.a[0] / 10), static_cast<int16_t>(s.a[1] / 10)};
        s.b = {static_cast<int16_t>(s.b[0] / 10), static_cast<int16_t>(s.b[1] / 10)};
        two.push_back(s);
    }
    build({walls(two)}, &r);
    EXPECT_EQ(r.open, 1);
    EXPECT_EQ(r.corners, 4);
}

TEST_F(FieldDraw, TheChainStopsAtTheRoomOfTheOutline) {
    // A ring of 260 short walls round a circle.
    std::vector<Quad> q;
    constexpr int n = 260;
    auto at = [](int k) {
        const double a = 2 * M_PI * k / n;
        return std::array<int16_t, 2>{static_cast<int16_t>(std::lround(7000 * std::cos(a))),
                                      static_cast<int16_t>(std::lround(7000 * std::sin(a)))};
    };
    for (int k = 0; k < n; k++) q.push_back({at(k), at(k + 1), 160, 160});
    FIELDDRAW_BuildReport r;
    EXPECT_EQ(build({walls(q)}, &r), FIELDDRAW_MAXSEGMENTS);
    EXPECT_EQ(r.truncated, 1);
    EXPECT_EQ(r.corners, FIELDDRAW_MAXSEGMENTS);
}

// ---- The lookout clearing ----------------------------------------------------------------

TEST_F(FieldDraw, HiddenCornersMoveTowardTheirNeighboursUntilEveryLookoutSeesThem) {
    // The square with a notch cut into its back (x = 4000) side: the notch's inner corners
    // at x = 3000 hide the corners beside it from the point behind home plate.
    FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    const FIELDDRAW_Point corners[] = {
        {4000, -4000, 160, 0}, {4000, -300, 160, 0}, {3000, -300, 160, 0},  {3000, 300, 160, 0},
        {4000, 300, 160, 0},   {4000, 6000, 160, 0}, {-6000, 6000, 160, 0}, {-6000, -4000, 160, 0}};
    o.count = 8;
    std::copy(std::begin(corners), std::end(corners), o.point);
    int unsettled = -1, first[2];
    const int moves = FIELDDRAW_ClearLookouts(&unsettled, first);
    EXPECT_GT(moves, 0);
    EXPECT_EQ(unsettled, 0);
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(first[1], 0) << "hidden first from the point behind home plate";
    // The hidden corners moved toward the midpoints of their neighbours, away from the
    // notch; the others stayed.
    EXPECT_LT(o.point[1].z, -300);
    EXPECT_GT(o.point[4].z, 300);
    for (int i : {0, 2, 3, 5, 6, 7}) {
        EXPECT_EQ(o.point[i].x, corners[i].x) << i;
        EXPECT_EQ(o.point[i].z, corners[i].z) << i;
    }
    // Now every lookout point sees every corner: a second clearing moves nothing.
    EXPECT_EQ(FIELDDRAW_ClearLookouts(&unsettled), 0);
}

TEST_F(FieldDraw, TheLookoutClearingStopsAtItsPassLimit) {
    // A small square far outside: no lookout point ever sees its far corner.
    FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    const FIELDDRAW_Point corners[] = {{-8000, -8000, 160, 0},
                                       {-7000, -8000, 160, 0},
                                       {-7000, -7000, 160, 0},
                                       {-8000, -7000, 160, 0}};
    o.count = 4;
    std::copy(std::begin(corners), std::end(corners), o.point);
    int unsettled = 0;
    const int moves = FIELDDRAW_ClearLookouts(&unsettled);
    EXPECT_EQ(unsettled, FIELDDRAW_LOOKOUTCOUNT);
    EXPECT_GE(moves, FIELDDRAW_LOOKOUTCOUNT * FIELDDRAW_LOOKOUTPASSES);
    EXPECT_LE(moves, FIELDDRAW_LOOKOUTCOUNT * FIELDDRAW_LOOKOUTPASSES * 4);
}

// ---- A peer's block ------------------------------------------------------------------------

TEST_F(FieldDraw, APeersBlockIsCheckedBeforeUse) {
    FIELDDRAW_BuildReport r;
    ASSERT_EQ(build({walls(squarewalls())}, &r), 4);
    FIELDDRAW_Outline good = FIELDDRAW_wallOutline;
    char why[128];
    EXPECT_EQ(FIELDDRAW_CheckOutline(&good, sizeof good, why, sizeof why), 1) << why;
    FIELDDRAW_Outline empty{};
    EXPECT_EQ(FIELDDRAW_CheckOutline(&empty, sizeof empty), 1) << "no wall at all is allowed";

    struct Case {
        const char *what;
        void (*spoil)(FIELDDRAW_Outline &);
        const char *reason;
    };
    const Case cases[] = {
        {"negative count", [](FIELDDRAW_Outline &o) { o.count = -1; }, "counts -1"},
        {"count past the room", [](FIELDDRAW_Outline &o) { o.count = 201; }, "counts 201"},
        {"a point out of reach", [](FIELDDRAW_Outline &o) { o.point[3].x = -30000; }, "segment 1"},
        {"a negative height", [](FIELDDRAW_Outline &o) { o.point[6].top = -5; }, "segment 3"},
        {"a height out of reach", [](FIELDDRAW_Outline &o) { o.point[0].top = 30000; },
         "segment 0"},
    };
    for (const Case &c : cases) {
        FIELDDRAW_Outline o = good;
        c.spoil(o);
        why[0] = 0;
        EXPECT_EQ(FIELDDRAW_CheckOutline(&o, sizeof o, why, sizeof why), 0) << c.what;
        EXPECT_NE(std::string(why).find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // Points beyond the counted segments are not read.
    FIELDDRAW_Outline o = good;
    o.point[2 * 4].x = -30000;
    EXPECT_EQ(FIELDDRAW_CheckOutline(&o, sizeof o), 1);
    EXPECT_EQ(FIELDDRAW_CheckOutline(&good, sizeof good - 1, why, sizeof why), 0);
    EXPECT_NE(std::string(why).find("3203 bytes"), std::string::npos) << why;
    EXPECT_EQ(FIELDDRAW_CheckOutline(nullptr, sizeof good), 0);
}

} // namespace
