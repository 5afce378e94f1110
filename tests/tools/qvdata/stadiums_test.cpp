// The parks: the model writer read back through the game's reader, every shipped park
// passing the checker, the checker rejecting each fault, the sources' own checks, and the
// game's stadium load of the archives.
#include "big.h"
#include "bigwrite.h"
#include "drv3d.h"
#include "fatal.h"
#include "fielddraw.h"
#include "install.h"
#include "mem.h"
#include "objfile.h"
#include "objwrite.h"
#include "stadinfo.h"
#include "stadium.h"
#include "stadiums.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

using qvtest::TempDir;
using qvtest::writefile;
namespace fs = std::filesystem;

namespace {

// Shared ground for the tests. The loader and the checker work through globals, so each test
// starts with fresh game memory, a zero count of fatal reports and renderer 0, the software one.
class Stadiums : public ::testing::Test {
  protected:
    void SetUp() override {
        initram();
        fatalreports.store(0);
        R3D_renderer = 0;
    }
    // EachRendererLoadsItsOwnArchive leaves the 3D card selected, so the setting is put back
    // before another suite in the same program runs.
    void TearDown() override { R3D_renderer = 0; }
};

// ---- The model writer ----------------------------------------------------------------------

OBJWRITE_Model sample() {
    // A small model that touches the format's edges. The last vertex holds both limits of a 16-bit
    // coordinate, the quad carries its own texture coordinates, and the triangle leaves its fourth
    // corner slot at 0. The last texture pair, 0.5 and 0.25, is exact both as floats and as
    // 256ths, so the tests can compare it with plain equality.
    OBJWRITE_Model m;
    m.vertices = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}, {-32768, 32767, 7}};
    m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.25f}};
    OBJWRITE_Face quad;
    quad.flags = R3D_FACEWALL | R3D_FACEOWNUV;
    quad.slot = 2;
    quad.vertex = {0, 1, 2, 3};
    quad.uv = {0, 1, 2, 3};
    OBJWRITE_Face tri;
    tri.count = 3;
    tri.vertex = {4, 0, 1, 0};
    m.faces = {quad, tri};
    return m;
}

TEST_F(Stadiums, ModelsReadBackThroughTheGamesReaderInBothVariants) {
    const OBJWRITE_Model m = sample();
    // The two variants differ in how they store texture coordinates: two 4-byte floats for the 3D
    // card, two single bytes for the software renderer. Both images are laid out from the same
    // model.
    for (bool hardware : {true, false}) {
        std::string image, error;
        ASSERT_TRUE(OBJWRITE_Layout(m, hardware, image, error)) << error;
        EXPECT_TRUE(OBJWRITE_Check(image, hardware, m, error)) << error;
        R3D_ObjectFileView v;
        ASSERT_EQ(
            R3D_ReadObjectFile(image.data(), static_cast<int32_t>(image.size()), hardware, &v), 1);
        EXPECT_EQ(v.end, static_cast<int32_t>(image.size()));
        EXPECT_EQ(v.uvBytes, hardware ? 8 : 2);
        int32_t p[3];
        R3D_ObjVertex(v, 4, p);
        EXPECT_EQ(p[0], -32768);
        EXPECT_EQ(p[1], 32767);
        // Steps to the fourth texture pair, index 3, which starts 24 bytes into the table for the
        // 3D card and 6 bytes in for the software renderer.
        const uint8_t *uv = v.bytes + v.uvAt + 3 * v.uvBytes;
        if (hardware) {
            float u;
            std::memcpy(&u, uv, 4);
            EXPECT_EQ(u, 0.5f);
        } else {
            EXPECT_EQ(uv[0], 128); // 0.5 in 1/256 of the texture
            EXPECT_EQ(uv[1], 64);
        }
        EXPECT_EQ(R3D_ObjFace(v, 0)[R3D_FACE_FLAGS], R3D_FACEWALL | R3D_FACEOWNUV);
        // Read as the other variant, the same bytes do not fit: the software reader finds
        // its faces too early, the 3D card's runs past the end.
        const int other =
            R3D_ReadObjectFile(image.data(), static_cast<int32_t>(image.size()), !hardware, &v);
        // From here v describes the misread image, so nothing about the right variant can be taken
        // from it any more. The software reader's return value is not tested, since the fault
        // shows in where it stops.
        if (hardware)
            EXPECT_LT(v.end, static_cast<int32_t>(image.size()));
        else
            EXPECT_EQ(other, 0);
        // Any image cut short is refused.
        for (size_t cut = 0; cut < image.size(); cut += 7)
            EXPECT_EQ(R3D_ReadObjectFile(image.data(), static_cast<int32_t>(cut), hardware, &v), 0)
                << cut;
    }
    // Texture bytes saturate at the texture's edge.
    EXPECT_EQ(OBJWRITE_UvByte(1.0f), 255);
    // Scaled by 256, 1.0 would come to 256, one more than a byte holds, and -0.5 would come to
    // -128. Both are clamped to the nearest end instead of wrapping round.
    EXPECT_EQ(OBJWRITE_UvByte(-0.5f), 0);
}

TEST_F(Stadiums, TheWriterRefusesModelsTheFileCannotHold) {
    struct Case {
        const char *what;
        std::function<void(OBJWRITE_Model &)> spoil;
        const char *reason;
    };
    // The indices are the first ones out of range: sample() has vertices 0 to 4 and texture
    // coordinates 0 to 3, so vertex 5 and coordinate 4 catch a limit that is off by one. The
    // coordinate is spoiled on face 0 because that is the face flagged as having its own.
    const Case cases[] = {
        {"five corners", [](OBJWRITE_Model &m) { m.faces[0].count = 5; }, "5 corners"},
        {"a missing vertex", [](OBJWRITE_Model &m) { m.faces[1].vertex[2] = 5; }, "vertex 5"},
        {"a missing texture coordinate", [](OBJWRITE_Model &m) { m.faces[0].uv[1] = 4; },
         "texture coordinate 4"},
        {"too many vertices", [](OBJWRITE_Model &m) { m.vertices.resize(40000); }, "32767"},
    };
    for (const Case &c : cases) {
        // Each case spoils a new copy, so a refusal can come from that one change alone.
        OBJWRITE_Model m = sample();
        c.spoil(m);
        std::string image, error;
        EXPECT_FALSE(OBJWRITE_Layout(m, false, image, error)) << c.what;
        // The reason is matched as well as the refusal; otherwise a model turned down for some
        // unrelated cause would pass the test.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

// ---- A park to check -----------------------------------------------------------------------

STADIUM_Source fixturepark() {
    // A plain open park that passes the checker, used as the base for the fault cases. Number 0
    // and code "cald" have to agree with the game's own record, and the load tests rely on them
    // too when they ask for stadium 0 and expect zcald.viv.
    STADIUM_Source p;
    p.number = 0;
    p.code = "cald";
    p.name = "Test Park";
    p.backstop = 60;
    p.backstopHeight = 12;
    p.foulRoom = 48;
    p.standHeight = 5;
    // Each point is an angle in degrees from the left-field line, a distance in feet and a height.
    // Index 0 is the left-field line, index 2 centre field and the last the right-field line; the
    // fault cases change distances by these positions.
    p.fence = {{0, 331, 10}, {20, 370, 10}, {45, 404, 10}, {70, 375, 10}, {90, 328, 0}};
    return p;
}

// The bytes of one park's two archives: x for the 3D card, z for the software renderer. The
// letters are the ones that begin the archives' file names, as in xcald.viv and zcald.viv.
struct Archives {
    std::string x, z;
};

// Lays out both archives of a park in memory. Without hardwareModels the two are built from the
// same models; passing it lets a test make them disagree. Failures are reported with EXPECT
// because the ASSERT macros return without a value and cannot be used in a function that returns
// one.
Archives archives(const STADIUM_Source &park, const STADIUM_Models &m,
                  const STADIUM_Models *hardwareModels = nullptr) {
    Archives a;
    std::vector<BIGWRITE_Entry> e;
    std::string error;
    EXPECT_TRUE(STADIUM_ArchiveEntries(park, hardwareModels ? *hardwareModels : m, true, e, error))
        << error;
    EXPECT_TRUE(BIGWRITE_Layout(BIG_BIGF, e, false, a.x, error)) << error;
    EXPECT_TRUE(STADIUM_ArchiveEntries(park, m, false, e, error)) << error;
    EXPECT_TRUE(BIGWRITE_Layout(BIG_BIGF, e, false, a.z, error)) << error;
    return a;
}

// Moves every vertex of the model standing at plan point (x, z) to (nx, nz).
void movecorner(OBJWRITE_Model &m, int x, int z, int nx, int nz) {
    // Works on the whole column of vertices at that point, top and bottom and in each face that
    // meets there, so the walls stay joined and the outline changes shape without opening. The
    // match is exact to the unit, and the count catches a caller whose point has missed the
    // corner.
    int moved = 0;
    for (auto &v : m.vertices)
        if (v[0] == x && v[2] == z) {
            v[0] = static_cast<int16_t>(nx);
            v[2] = static_cast<int16_t>(nz);
            moved++;
        }
    ASSERT_GT(moved, 0);
}

// The fence's corner at centre field.
std::array<int, 2> centrecorner(const STADIUM_Source &p) {
    // Plan units are sixteenths of a foot with home plate at the origin and centre field toward
    // negative x and positive z. For the fixture's 404 feet, 404 * 16 * cos 45 is about 4570.7,
    // giving (-4571, 4571). It must round to the same unit as the model's corner, or movecorner
    // finds nothing to move.
    const double r = p.centre() * 16.0 * std::cos(M_PI / 4);
    return {-static_cast<int>(std::lround(r)), static_cast<int>(std::lround(r))};
}

TEST_F(Stadiums, TheFixtureParkPasses) {
    const STADIUM_Source park = fixturepark();
    const STADIUM_Models m = STADIUM_MakeModels(park);
    const Archives a = archives(park, m);
    std::string error;
    EXPECT_TRUE(STADIUM_Check(park, a.x, a.z, error)) << error;
    // The check leaves the outline it built in this global. A count above 20 shows that it really
    // followed the walls and did not pass an empty outline.
    EXPECT_GT(FIELDDRAW_wallOutline.count, 20);
}

TEST_F(Stadiums, TheCheckerNamesEachFault) {
    struct Case {
        const char *what;
        // Changes the source, the models of both archives, or the 3D card's models alone.
        std::function<void(STADIUM_Source &, STADIUM_Models &, STADIUM_Models &)> spoil;
        const char *reason;
        // Set for a case that spoils the third argument. Left false, the loop copies the second
        // argument over the third before building the archives.
        bool hardwareOnly = false;
    };
    const Case cases[] = {
        {"a wall face that is not a quad",
         [](STADIUM_Source &, STADIUM_Models &m, STADIUM_Models &) {
             // Piece 1 is the fence; piece 2, used in the cases below, is the scoreboard.
             m.pieces[1].faces[3].count = 3;
         },
         "not four-cornered"},
        {"a model over 512 vertices",
         [](STADIUM_Source &, STADIUM_Models &m, STADIUM_Models &) {
             // The added vertices belong to no face, so the shape is unchanged and the count alone
             // is at fault.
             m.pieces[2].vertices.resize(600, {0, 0, 0});
         },
         "600 vertices, more than 512"},
        {"an outline over 200 segments",
         [](STADIUM_Source &, STADIUM_Models &m, STADIUM_Models &) {
             // Every fence face cut into twelve.
             OBJWRITE_Model fine;
             const OBJWRITE_Model &f = m.pieces[1];
             fine.uvs = f.uvs;
             for (const OBJWRITE_Face &face : f.faces) {
                 // A wall quad's first two corners are the ends of its foot and its third is above
                 // the second, so a and b give the line on the ground and h the height.
                 const auto &a = f.vertices[face.vertex[0]], &b = f.vertices[face.vertex[1]];
                 const int16_t h = f.vertices[face.vertex[2]][1];
                 for (int k = 0; k < 12; k++) {
                     auto at = [&](int s) {
                         // Step 0 gives a and step 12 gives b exactly, and each inner point comes
                         // out the same for the two pieces that share it. The truncated divisions
                         // therefore leave no gaps, and the outline fails for its length and not
                         // for being open.
                         return std::array<int16_t, 2>{
                             static_cast<int16_t>(a[0] + (b[0] - a[0]) * s / 12),
                             static_cast<int16_t>(a[2] + (b[2] - a[2]) * s / 12)};
                     };
                     const auto p = at(k), q = at(k + 1);
                     const auto n = static_cast<int16_t>(fine.vertices.size());
                     fine.vertices.push_back({p[0], 0, p[1]});
                     fine.vertices.push_back({q[0], 0, q[1]});
                     fine.vertices.push_back({q[0], h, q[1]});
                     fine.vertices.push_back({p[0], h, p[1]});
                     OBJWRITE_Face w = face;
                     // The four new corners keep the order of the face they replace: foot, foot,
                     // top, top. The flags and texture coordinates come with the copy of the face.
                     w.vertex = {n, static_cast<int16_t>(n + 1), static_cast<int16_t>(n + 2),
                                 static_cast<int16_t>(n + 3)};
                     fine.faces.push_back(w);
                 }
             }
             // In models of 100 faces, each within the vertex limit.
             std::vector<OBJWRITE_Model> pieces = {m.pieces[0]};
             // Each face brings four vertices of its own, so a part of 100 faces has 400, under
             // the limit of 512 that the case above trips. The last part may be shorter.
             for (size_t at = 0; at < fine.faces.size(); at += 100) {
                 OBJWRITE_Model part;
                 part.uvs = fine.uvs;
                 for (size_t k = at; k < std::min(at + 100, fine.faces.size()); k++) {
                     OBJWRITE_Face w = fine.faces[k];
                     const auto n = static_cast<int16_t>(part.vertices.size());
                     for (int j = 0; j < 4; j++) {
                         part.vertices.push_back(fine.vertices[w.vertex[j]]);
                         // The corner is renumbered from its place in the whole fence to its place
                         // in this part.
                         w.vertex[j] = static_cast<int16_t>(n + j);
                     }
                     part.faces.push_back(w);
                 }
                 pieces.push_back(part);
             }
             pieces.push_back(m.pieces[2]);
             // The pieces are replaced last because f refers to the old fence inside this vector,
             // and the pieces on either side are copied from it too.
             m.pieces = pieces;
         },
         "passes 200 segments"},
        {"an open outline",
         [](STADIUM_Source &, STADIUM_Models &m, STADIUM_Models &) {
             // Taking out one fence face leaves its two neighbours with ends that meet nothing.
             m.pieces[1].faces.erase(m.pieces[1].faces.begin() + 5);
         },
         "the outline is open"},
        {"an outline crossing itself",
         [](STADIUM_Source &p, STADIUM_Models &m, STADIUM_Models &) {
             const auto c = centrecorner(p);
             // The point lies behind home plate, on the far side from the field, so the two fence
             // sections that meet at centre run back across the park and through the walls there.
             movecorner(m.pieces[1], c[0], c[1], 2400, -2400);
         },
         "crosses itself"},
        {"a base outside",
         [](STADIUM_Source &p, STADIUM_Models &m, STADIUM_Models &) {
             const auto c = centrecorner(p);
             // Second base is about 127 feet from home, at roughly (-1440, 1440). A centre corner
             // at (-1000, 1000) is only about 88 feet out, so the fence passes in front of the
             // base.
             movecorner(m.pieces[1], c[0], c[1], -1000, 1000);
         },
         "second base lies outside"},
        {"a corner the lookout clearing moves",
         [](STADIUM_Source &p, STADIUM_Models &m, STADIUM_Models &) {
             // Stand walls so close to long lines that their far corners lie, pulled toward
             // home, on the stand wall itself.
             p.backstop = 50;
             p.foulRoom = 38;
             p.fence.front().distance = p.fence.back().distance = 340;
             // The models were made before the case ran, so they are built again from the changed
             // source. Otherwise the walls would still be those of the untouched fixture.
             m = STADIUM_MakeModels(p);
         },
         "lookout clearing moves corners"},
        {"a fair ray without a wall",
         [](STADIUM_Source &p, STADIUM_Models &m, STADIUM_Models &) {
             p.fence[2].distance = 650;
             // Rebuilding keeps the models and the source in agreement on the 650 feet, so the
             // complaint is about the ray and not about a measurement off the source.
             m = STADIUM_MakeModels(p);
         },
         "without a wall"},
        {"centre field off the source",
         [](STADIUM_Source &p, STADIUM_Models &, STADIUM_Models &) { p.fence[2].distance = 406; },
         "centre field measures 40"},
        {"a line off the source",
         [](STADIUM_Source &p, STADIUM_Models &, STADIUM_Models &) { p.fence[0].distance = 329; },
         "left-field line measures 33"},
        {"archives with different outlines",
         [](STADIUM_Source &p, STADIUM_Models &, STADIUM_Models &x) {
             const auto c = centrecorner(p);
             // Four units each way is about a third of a foot: a small shift from the source's
             // distance, yet enough to make the two outlines differ.
             movecorner(x.pieces[1], c[0], c[1], c[0] - 4, c[1] + 4);
         },
         "different outlines", true},
        {"a mound off its formula",
         [](STADIUM_Source &, STADIUM_Models &m, STADIUM_Models &) { m.mound.vertices[0][1]++; },
         "mound.3ob: vertex 0"},
        {"a roofed park with wind",
         [](STADIUM_Source &p, STADIUM_Models &, STADIUM_Models &) { p.roof = true; },
         "roofed but its day wind range"},
    };
    for (const Case &c : cases) {
        STADIUM_Source park = fixturepark();
        STADIUM_Models m = STADIUM_MakeModels(park);
        // This copy is taken before the spoiling, so in a hardware-only case one set of models
        // stays as the fixture made it.
        STADIUM_Models x = m;
        c.spoil(park, m, x);
        // Unless the case changed the 3D card's models alone, both archives hold the same.
        if (!c.hardwareOnly) x = m;
        const Archives a = archives(park, m, &x);
        std::string error;
        EXPECT_FALSE(STADIUM_Check(park, a.x, a.z, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST_F(Stadiums, TheCheckerNamesDamagedAndMissingEntries) {
    const STADIUM_Source park = fixturepark();
    const STADIUM_Models m = STADIUM_MakeModels(park);
    std::vector<BIGWRITE_Entry> e;
    std::string error, good, bad;
    ASSERT_TRUE(STADIUM_ArchiveEntries(park, m, false, e, error));
    ASSERT_TRUE(BIGWRITE_Layout(BIG_BIGF, e, false, good, error));
    // Lays out the given entries as the software archive and expects the complaint to name both
    // the entry and the archive. The list is taken by value, so a caller's entries are not
    // changed.
    auto check = [&](std::vector<BIGWRITE_Entry> entries, const char *reason) {
        ASSERT_TRUE(BIGWRITE_Layout(BIG_BIGF, entries, false, bad, error));
        EXPECT_FALSE(STADIUM_Check(park, good, bad, error)) << reason;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        EXPECT_NE(error.find("\"z\" archive"), std::string::npos) << error;
    };
    std::vector<BIGWRITE_Entry> cut = e;
    // The entries run mound first, then the wall pieces from 00, so index 2 is cald01.3ob. Losing
    // its last three bytes leaves a model that ends too soon.
    cut[2].data.resize(cut[2].data.size() - 3);
    check(cut, "cald01.3ob cannot be read");
    std::vector<BIGWRITE_Entry> nomound(e.begin() + 1, e.end());
    check(nomound, "mound.3ob cannot be read: it is missing");
    // Keeps the mound alone, so the first wall piece is the one found missing.
    std::vector<BIGWRITE_Entry> nowall(e.begin(), e.begin() + 1);
    check(nowall, "cald00.3ob is missing");
}

TEST_F(Stadiums, WindPushesStayUnder25MphInEveryRecord) {
    // The push peaks where the draws sum to nearly 1: 3A + B units of the formula.
    EXPECT_EQ(STADIUM_WindMph(0, 0), 0.0);
    // With A = 10 and B = 6 the push is 3 * 10 + 6 = 36 units. The tail of the product turns plan
    // units a tick into miles an hour: 60 ticks a second, 16 units a foot, 3600 seconds an hour,
    // 5280 feet a mile. The result is about 21.2.
    EXPECT_NEAR(STADIUM_WindMph(10, 6), 36 * 2.5568 * 0.09 * 60 / 16 * 3600 / 5280, 0.1);
    EXPECT_GT(STADIUM_WindMph(14, 4), 25.0);
    // Both this pair and the one above come to 46 units, about 27 mph, one mostly through A and
    // the other mostly through B, so a formula that dropped either term would be caught.
    EXPECT_GT(STADIUM_WindMph(2, 40), 25.0);
    for (const R3D_StadiumRecord &r : R3D_StadiumInfo) {
        EXPECT_LE(STADIUM_WindMph(r.dayWindA, r.dayWindB), STADIUM_WINDMPHMAX) << r.code;
        EXPECT_LE(STADIUM_WindMph(r.nightWindA, r.nightWindB), STADIUM_WINDMPHMAX) << r.code;
        if (r.weather) {
            // The four ranges are joined with OR so that one comparison with 0 covers them: a
            // single nonzero range would leave a bit set.
            EXPECT_EQ(r.dayWindA | r.dayWindB | r.nightWindA | r.nightWindB, 0) << r.code;
            EXPECT_NE(r.fixedLight, 0) << r.code;
        }
    }
}

// ---- The shipped parks ---------------------------------------------------------------------

TEST_F(Stadiums, NoLightTowerStandsBetweenTheFieldAndTheScoreboard) {
    // Seen from home plate and from the mound, a tower's pole whose bearing falls on the
    // scoreboard stands beyond the board's back, as the software renderer, painting the
    // towers first, always shows it; the 3D card draws it where it stands.
    std::vector<STADIUM_Source> parks;
    ASSERT_TRUE(STADIUM_ReadSources(fs::path(QV_SOURCE_DIR) / "data", parks));
    // The mound's point is 684 units along each axis, which is about 60.5 feet from home.
    const double eyes[2][2] = {{0, 0}, {-684, 684}};
    for (const STADIUM_Source &p : parks) {
        const STADIUM_Models m = STADIUM_MakeModels(p);
        ASSERT_GE(m.pieces.size(), 3u) << p.code;
        const OBJWRITE_Model &board = m.pieces[2];
        for (const auto &eye : eyes) {
            auto bearing = [&](const std::array<int16_t, 3> &v) {
                // Turning x round puts the field in front of the eye: from home, centre field at
                // (-4571, 4571) has a bearing of 45 degrees, and the foul lines lie at 0 and 90.
                // That is far from the jump at 180 degrees, so bearings can be compared as plain
                // numbers.
                return std::atan2(v[2] - eye[1], -(v[0] - eye[0]));
            };
            auto distance = [&](const std::array<int16_t, 3> &v) {
                return std::hypot(v[0] - eye[0], v[2] - eye[1]);
            };
            // The board's span starts reversed so that its first vertex sets both ends, and back
            // grows to the distance of its farthest vertex.
            double lo = 1e9, hi = -1e9, back = 0;
            for (const auto &v : board.vertices) {
                lo = std::min(lo, bearing(v));
                hi = std::max(hi, bearing(v));
                back = std::max(back, distance(v));
            }
            // The towers' feet: the far fixtures' points on the ground.
            for (const auto &v : m.look.farFixtures.vertices) {
                // Fixture points above the ground are passed over, as is a park without lights,
                // whose source asks for no towers.
                if (v[1] != 0 || p.lights == 0) continue;
                const double b = bearing(v);
                if (b >= lo && b <= hi) {
                    EXPECT_GT(distance(v), back) << p.code << " from (" << eye[0] << ", " << eye[1]
                                                 << "): a tower at (" << v[0] << ", " << v[2] << ")";
                }
            }
        }
    }
}

TEST_F(Stadiums, EveryShippedParkPasses) {
    std::vector<STADIUM_Source> parks;
    ASSERT_TRUE(STADIUM_ReadSources(fs::path(QV_SOURCE_DIR) / "data", parks));
    // Stops the test here if a park is absent, since parks[31] is read further down.
    ASSERT_EQ(parks.size(), static_cast<size_t>(R3D_STADIUMCOUNT));
    std::set<std::string> fences;
    int turf = 0, roofed = 0;
    for (const STADIUM_Source &p : parks) {
        const Archives a = archives(p, STADIUM_MakeModels(p));
        std::string error;
        EXPECT_TRUE(STADIUM_Check(p, a.x, a.z, error)) << p.code << ": " << error;
        std::string shape;
        for (const STADIUM_FencePoint &f : p.fence)
            shape += std::to_string(f.angle) + ":" + std::to_string(f.distance) + ":" +
                     std::to_string(f.height) + " ";
        // The key joins each fence point with the backstop distance and the foul room. Two parks
        // alike in these would fall together in the set, even if their names, surfaces or stand
        // heights differed.
        shape += std::to_string(p.backstop) + " " + std::to_string(p.foulRoom);
        fences.insert(shape);
        // The comparison adds 1 for a turf park and 0 for another; the roof flag is counted the
        // same way.
        turf += p.surface == STADIUM_TURF;
        roofed += p.roof;
    }
    EXPECT_EQ(fences.size(), parks.size()) << "no two parks are the same";
    EXPECT_EQ(turf, 9);
    EXPECT_EQ(roofed, 4);
    EXPECT_EQ(parks[31].surface, STADIUM_HARDPAN);
}

TEST_F(Stadiums, SourceFaultsAreNamedByLine) {
    const std::string real = qvtest::readfile(fs::path(QV_SOURCE_DIR) / "data/stadiums.txt");
    const std::string teams = qvtest::readfile(fs::path(QV_SOURCE_DIR) / "data/teams.txt");
    struct Case {
        const char *what;
        std::string from, to;
        const char *reason;
    };
    // Each case is one text substitution in the shipped file, and the search strings include its
    // column padding, so realigning stadiums.txt means changing them here too. The "no facts"
    // string takes in the newline, which removes the whole line instead of leaving it blank.
    const Case cases[] = {
        {"another code", "| 0  | cald |", "| 0  | cxld |", "the game knows it as 'cald'"},
        {"grass for turf", "| 2  | oste | Goldpan Stadium          | turf",
         "| 2  | oste | Goldpan Stadium          | grass", "plays on turf"},
        {"a roof the records lack", "| 0  | cald | Heronwatch Park          | grass   | open",
         "| 0  | cald | Heronwatch Park          | grass   | roof", "is open in the game's"},
        {"a short line", "fence | cald | 0:331:10", "fence | cald | 0:300:10", "not 315..345"},
        {"three tall walls", "fence | cald | 0:331:10 20:370:10 45:404:10 70:375:10",
         "fence | cald | 0:331:20 20:370:20 45:404:20 70:375:10", "3 tall walls"},
        {"no centre point", "20:370:10 45:404:10 70:375:10 90:328",
         "20:370:10 46:404:10 70:375:10 90:328", "no point at 45"},
        {"a backstop too far", "| 0  | cald | Heronwatch Park          | grass   | open | 60",
         "| 0  | cald | Heronwatch Park          | grass   | open | 70", "not 50..65"},
        {"a park twice", "park  | 1  | vell",
         "park | 0 | cald | Again | grass | open | 60 | 12 | 48 | 5\npark  | 1  | vell",
         "described twice"},
        {"no facts", "facts | cald | 42,800 | 1961\n", "", "has no facts line"},
        {"a capacity in words", "facts | cald | 42,800", "facts | cald | many", "1,000..999,999"},
        {"a club's park naming its city", "facts | cald | 42,800 | 1961",
         "facts | cald | 42,800 | 1961 | Elsewhere | Someone", "from teams.txt"},
        {"an exhibition park without its city", "| 1934 | Mesa Verdant | Barnstorming tours",
         "| 1934", "give its city"},
    };
    for (const Case &c : cases) {
        std::string text = real;
        const size_t at = text.find(c.from);
        // A string that no longer occurs in the data stops the test here. Without this the text
        // would go through unspoiled, and the failure would look like the reader's.
        ASSERT_NE(at, std::string::npos) << c.what;
        text.replace(at, c.from.size(), c.to);
        TempDir dir;
        writefile(dir / "stadiums.txt", text);
        // The club names go along unchanged because the reader draws on teams.txt beside the
        // parks, as the case of the club's park naming its city shows.
        writefile(dir / "teams.txt", teams);
        std::vector<STADIUM_Source> parks;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(STADIUM_ReadSources(dir.path(), parks)) << c.what;
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("stadiums.txt:"), std::string::npos) << c.what << ": " << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << c.what << ": " << said;
    }
}

TEST_F(Stadiums, TheDataBuildStopsAtAFaultyParkAndNamesIt) {
    // Park 26's stand walls moved in so close to its lines that a corner hides.
    TempDir dir;
    // The build is run on a copy of the whole data directory, so the source tree is left as it
    // was.
    const fs::path source = dir / "data";
    fs::copy(fs::path(QV_SOURCE_DIR) / "data", source, fs::copy_options::recursive);
    std::string text = qvtest::readfile(source / "stadiums.txt");
    const std::string from = "| oldm | Rookery Grounds          | grass   | open | 50 | 8 | 44 |";
    const size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size(),
                 "| oldm | Rookery Grounds          | grass   | open | 50 | 8 | 39 |");
    writefile(source / "stadiums.txt", text);
    // The stadiums step alone (with the install paths): the steps before it have nothing to
    // do with the parks, and the whole build would make the movies and synthesise the speech
    // beside it before it stopped.
    const auto r = qvtest::runprogram({(qvtest::bindir() / "qvdata").string(), "--source",
                                       source.string(), "--out", (dir / "install").string(),
                                       "--step", "install paths", "--step", "stadiums"},
                                      dir.path());
    EXPECT_NE(r.status, 0);
    // Lines count from 1, so the number is one more than the newlines before the match. The
    // replacement is as long as the text it replaces and holds no newline, so the position still
    // points to the same line.
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n');
    const std::string said = "stadiums.txt:" + std::to_string(line) +
                             ": park 26 (oldm): the \"z\" archive: the lookout clearing moves";
    EXPECT_NE(r.output.find(said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("the stadiums step failed"), std::string::npos) << r.output;
    // Archives are written park by park, so an earlier park's file is already in place when the
    // build stops, while the faulty park gets none.
    EXPECT_TRUE(fs::exists(dir / "install/stadiums/zmire.viv")) << "the parks before it";
    EXPECT_FALSE(fs::exists(dir / "install/stadiums/zoldm.viv"));
}

// ---- The game's load ----------------------------------------------------------------------

class StadiumLoad : public Stadiums {
  public:
    // Builds a small install in a temporary directory, with one folder for each renderer, and
    // points the game's path table at it. No archive is written yet; each test puts in what it
    // needs.
    void SetUp() override {
        Stadiums::SetUp();
        fs::create_directories(dir / "soft");
        fs::create_directories(dir / "hard");
        std::snprintf(INSTALL_paths.path[INSTALL_SOFTWARESTAD], INSTALL_PATHSIZE, "%s",
                      (dir / "soft").c_str());
        std::snprintf(INSTALL_paths.path[INSTALL_VORTIKSTAD], INSTALL_PATHSIZE, "%s",
                      (dir / "hard").c_str());
        park = fixturepark();
        models = STADIUM_MakeModels(park);
        std::string error;
        ASSERT_TRUE(STADIUM_ArchiveEntries(park, models, false, soft, error)) << error;
        ASSERT_TRUE(STADIUM_ArchiveEntries(park, models, true, hard, error)) << error;
        const Archives a = archives(park, models);
        ASSERT_TRUE(STADIUM_Check(park, a.x, a.z, error)) << error;
        // The check has just filled the global outline from the same models. This copy is what the
        // game's own load must reproduce.
        checked = FIELDDRAW_wallOutline;
    }
    // The file's first letter picks the folder, x for the 3D card and anything else for the
    // software renderer. An archive of the same name is overwritten.
    void put(const std::vector<BIGWRITE_Entry> &entries, const std::string &file = "zcald.viv") {
        std::string archive, error;
        ASSERT_TRUE(BIGWRITE_Layout(BIG_BIGF, entries, false, archive, error)) << error;
        writefile(dir / (file[0] == 'x' ? "hard" : "soft") / file, archive);
    }
    // Compares the whole structure byte for byte, so anything it holds beyond the used segments
    // has to match as well as the segments themselves.
    bool same() const { return std::memcmp(&FIELDDRAW_wallOutline, &checked, sizeof checked) == 0; }
    int load(int stadium) {
        ::testing::internal::CaptureStderr();
        // Nothing may return between the capture and its release, since the test library allows
        // one capture of stderr at a time. The text is kept in said for the tests that look for
        // the report.
        const int r = R3D_LoadStadiumWalls(stadium);
        said = ::testing::internal::GetCapturedStderr();
        return r;
    }
    TempDir dir;
    STADIUM_Source park;
    STADIUM_Models models;
    std::vector<BIGWRITE_Entry> soft, hard;
    FIELDDRAW_Outline checked;
    std::string said;
};

TEST_F(StadiumLoad, EachRendererLoadsItsOwnArchive) {
    put(soft);
    ASSERT_EQ(load(0), 1) << R3D_stadiumError;
    EXPECT_TRUE(same());
    EXPECT_STREQ(R3D_stadiumError, "");
    R3D_renderer = 1;
    // The z archive is still there, so this also shows that the 3D card does not fall back on the
    // software renderer's file.
    EXPECT_EQ(load(0), 0) << "no x archive yet";
    EXPECT_NE(std::string(R3D_stadiumError).find("xcald.viv"), std::string::npos);
    put(hard, "xcald.viv");
    ASSERT_EQ(load(0), 1) << R3D_stadiumError;
    EXPECT_TRUE(same());
}

TEST_F(StadiumLoad, StadiumNumbersAreTakenModulo33) {
    const struct {
        int in, park;
    } cases[] = {{0, 0}, {32, 32}, {33, 0}, {34, 1}, {66, 0}, {-1, 32}, {-33, 0}, {-34, 32}};
    // In C++ the remainder takes the sign of the dividend: -34 % 33 is -1 and has to become 32,
    // while -33 % 33 is 0 and must not become 33.
    for (const auto &c : cases) EXPECT_EQ(R3D_StadiumNumber(c.in), c.park) << c.in;
    // The extremes catch arithmetic that overflows, such as negating INT_MIN before taking the
    // remainder.
    for (int n : {INT_MIN, INT_MAX, INT_MIN + 1}) {
        EXPECT_GE(R3D_StadiumNumber(n), 0) << n;
        EXPECT_LT(R3D_StadiumNumber(n), R3D_STADIUMCOUNT) << n;
    }
    put(soft);
    EXPECT_EQ(load(33), 1);
    EXPECT_TRUE(same());
    // Stadium -1 becomes 32, whose archive was not installed. The load has to fail, and the name
    // in the message shows which park it went looking for.
    EXPECT_EQ(load(-1), 0);
    EXPECT_NE(std::string(R3D_stadiumError).find("zbrae.viv"), std::string::npos)
        << R3D_stadiumError;
}

TEST_F(StadiumLoad, AFailedLoadNamesTheArchiveAndLeavesNoWall) {
    struct Case {
        const char *what;
        // The cases reach the fixture through a reference to StadiumLoad itself, which is why its
        // members are public: a test's own derived class could not use protected ones through such
        // a reference.
        std::function<void(StadiumLoad &)> make;
        const char *reason;
    };
    const Case cases[] = {
        {"no archive", [](StadiumLoad &) {}, "cannot be read"},
        {"not an archive",
         [](StadiumLoad &t) { writefile(t.dir / "soft/zcald.viv", std::string(300, 'Q')); },
         "not an archive"},
        {"a directory cut short",
         [](StadiumLoad &t) {
             std::string archive, error;
             BIGWRITE_Layout(BIG_BIGF, t.soft, false, archive, error);
             // The first 40 bytes still begin as an archive does, so this reaches the "cut short"
             // message and not the one for a file that is no archive at all.
             writefile(t.dir / "soft/zcald.viv", archive.substr(0, 40));
         },
         "cut short"},
        {"no mound",
         [](StadiumLoad &t) {
             t.put({t.soft.begin() + 1, t.soft.end()});
         },
         "no readable mound.3ob"},
        {"no wall pieces",
         [](StadiumLoad &t) {
             t.put({t.soft.begin(), t.soft.begin() + 1});
         },
         "holds no wall"},
    };
    for (const Case &c : cases) {
        fs::remove(dir / "soft/zcald.viv");
        put(soft);
        // A good load comes first so that the outline is filled. Only then does a count of 0 after
        // the failure prove that the old wall was cleared.
        ASSERT_EQ(load(0), 1);
        fs::remove(dir / "soft/zcald.viv");
        c.make(*this);
        EXPECT_EQ(load(0), 0) << c.what;
        EXPECT_EQ(FIELDDRAW_wallOutline.count, 0) << c.what << ": the last park's wall is gone";
        const std::string message = R3D_stadiumError;
        EXPECT_NE(message.find("zcald.viv"), std::string::npos) << c.what << ": " << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
        // The same message must appear in two places, the error text that callers can read and the
        // output on stderr.
        EXPECT_NE(said.find(message), std::string::npos) << c.what << ": reported";
    }
}

TEST_F(StadiumLoad, PiecesStopAtTheFirstGapAndADamagedPieceBuildsNothing) {
    // The software archive's numbers of the fence and of the scoreboard.
    const std::vector<const OBJWRITE_Model *> order = STADIUM_Pieces(models, false);
    const auto number = [&](const OBJWRITE_Model &m) {
        char name[16];
        // The search compares addresses, so m must be the element inside models and not a copy. A
        // copy would not be found and would get the number one past the last piece.
        std::snprintf(name, sizeof name, "cald%02d.3ob",
                      int(std::find(order.begin(), order.end(), &m) - order.begin()));
        return std::string(name);
    };
    const std::string fence = number(models.pieces[1]), board = number(models.pieces[2]);
    // A piece after a gap just past the fence would add a wall far out: it is never read.
    const int afterFence = std::stoi(fence.substr(4, 2)) + 1;
    char next[24], beyond[24];
    std::snprintf(next, sizeof next, "cald%02d.3ob", afterFence);
    std::snprintf(beyond, sizeof beyond, "cald%02d.3ob", afterFence + 1);
    // The software archive without the two pieces after the fence. The first of those numbers
    // stays empty and the second is filled below with the far wall.
    std::vector<BIGWRITE_Entry> gap;
    for (const BIGWRITE_Entry &e : soft)
        if (e.name != next && e.name != beyond) gap.push_back(e);
    OBJWRITE_Model far;
    // A wall some 800 feet from home, twice the distance of centre field, so the outline could not
    // stay the same if this piece were read.
    far.vertices = {{-9000, 0, 9000}, {-9500, 0, 9500}, {-9500, 200, 9500}, {-9000, 200, 9000}};
    OBJWRITE_Face f;
    f.flags = R3D_FACEWALL;
    f.vertex = {0, 1, 2, 3};
    far.faces = {f};
    std::string image, error;
    ASSERT_TRUE(OBJWRITE_Layout(far, false, image, error));
    gap.push_back({beyond, image});
    put(gap);
    ASSERT_EQ(load(0), 1);
    // Equality shows two things: the far wall was not picked up, and nothing that shapes the
    // outline is numbered after the fence.
    EXPECT_TRUE(same());
    // The scoreboard cut short: named, and the wall stands without it.
    std::vector<BIGWRITE_Entry> damaged = soft;
    for (BIGWRITE_Entry &e : damaged)
        if (e.name == board) e.data.resize(40);
    put(damaged);
    // A damaged piece does not fail the load. The result is still 1 while the error text is filled
    // in, so callers cannot take a nonempty text to mean that there is no wall.
    ASSERT_EQ(load(0), 1);
    EXPECT_TRUE(same());
    EXPECT_NE(std::string(R3D_stadiumError).find(board), std::string::npos) << R3D_stadiumError;
    EXPECT_NE(std::string(R3D_stadiumError).find("zcald.viv"), std::string::npos);
}

} // namespace
