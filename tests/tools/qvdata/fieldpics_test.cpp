// The ground pictures of the field sets: their drawing against the field frame, the
// checker's refusals, and the game's loader taking a written set and refusing one of the
// wrong size with the file's name.
#include "../../lib/displaytest.h"
#include "camera.h"
#include "draw.h"
#include "fatal.h"
#include "fielddraw.h"
#include "golden.h"
#include "r3dpalette.h"
#include "stadart8.h"
#include "stadinfo.h"
#include "fieldpics.h"
#include "fieldset.h"
#include "fieldsoft.h"
#include "mem.h"
#include "r3dstadart.h"
#include "shape.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test starts with the count of fatal reports at zero. The field set is freed in TearDown,
// which runs even when an ASSERT leaves the test early, so a set loaded by one test can't be found
// by the next.
class FieldPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initram(); }
    void SetUp() override { fatalreports.store(0); }
    void TearDown() override { R3D_FreeFieldSet(); }
};

// Row-major lookup with no padding between rows: on a picture 128 wide, (2, 1) is index 1 * 128 +
// 2 = 130. There is no bounds test, so u and v must lie inside the picture.
uint8_t at(const QVDATA_Picture &p, int u, int v) {
    return p.index[size_t(v) * size_t(p.width) + size_t(u)];
}

} // namespace

TEST_F(FieldPictures, DrawnInTheFieldFrame) {
    // The drawn set holds infl first and outf second; the code below picks them by position, and
    // the checker refuses them swapped.
    const std::vector<QVDATA_Picture> set = FIELDPICS_Draw(1);
    std::string why;
    ASSERT_TRUE(FIELDPICS_Check(set, why)) << why;
    const QVDATA_Picture &infl = set[0];
    // Dirt under home plate and the bases (the chalk layer draws them, on both renderers,
    // where they lie; nothing of them is painted on the ground to show beside them), the
    // mound's clay (91, 92), the infield grass between them and the outfield grass in the
    // grass entries (70..79).
    auto dirt = [](uint8_t c) { return c >= 80 && c <= 87; };
    // Grass spans ten entries because the drawing shades it, so the test asks for the range and
    // not for one colour.
    auto grass = [](uint8_t c) { return c >= 70 && c <= 79; };
    for (int dv : {-4, 0, 4})
        for (int du : {-4, 0, 4}) {
            // The frame has about five texels to the foot and v falls going away from home. The 90
            // feet between bases are 450 texels, or 318 along each axis on the diagonal: first
            // base is at 512 + 318 = 830 and 896 - 318 = 578, third at 512 - 318 = 194, second at
            // 896 - 636 = 260. Nine points spaced four texels apart are tried at each, so chalk or
            // a base painted there would show up.
            EXPECT_TRUE(dirt(at(infl, 512 + du, 896 + dv))) << "home plate " << du << "," << dv;
            EXPECT_TRUE(dirt(at(infl, 830 + du, 578 + dv))) << "first base " << du << "," << dv;
            EXPECT_TRUE(dirt(at(infl, 194 + du, 578 + dv))) << "third base " << du << "," << dv;
            EXPECT_TRUE(dirt(at(infl, 512 + du, 260 + dv))) << "second base " << du << "," << dv;
        }
    // At five texels to the foot, 60.5 feet is 302 texels, which puts the sample at row 594.
    const uint8_t mound = at(infl, 512, 896 - 302); // 60.5 feet toward second
    EXPECT_TRUE(mound == 91 || mound == 92) << int(mound);
    // Row 740 is 156 texels from home, about 31 feet, so it falls on the grass short of the mound.
    EXPECT_TRUE(grass(at(infl, 512, 740))) << "infield grass";
    // Row 60 is 200 texels beyond second base, out past the infield.
    EXPECT_TRUE(grass(at(infl, 512, 60))) << "centre field";
    // The sets differ from one another.
    EXPECT_NE(FIELDPICS_Draw(2)[0].index, infl.index);
    // One pair of sets is compared by indices and the other by colour table, since sets may differ
    // in either.
    EXPECT_NE(FIELDPICS_Draw(5)[0].palette, infl.palette);
}

// Every case damages a good set in one way and names a piece of the message it must bring.
// Matching the message shows that the checker refused for that reason and not for some other one.
TEST_F(FieldPictures, CheckerRefusals) {
    struct Case {
        const char *what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(std::vector<QVDATA_Picture> &);
        const char *says;
    } cases[] = {
        {"a field picture of 512",
         [](std::vector<QVDATA_Picture> &s) {
             s[0].width = s[0].height = 512;
             s[0].index.resize(512 * 512);
         },
         "infl is 512 x 512"},
        {"a 16-bit tile", [](std::vector<QVDATA_Picture> &s) { s[1].type = 0x78; },
         "outf is 128 x 128"},
        {"an index below the range", [](std::vector<QVDATA_Picture> &s) { s[0].index[5] = 69; },
         "colour 69 at (5, 0)"},
        {"an index above the range", [](std::vector<QVDATA_Picture> &s) { s[1].index[130] = 95; },
         "colour 95 at (2, 1)"},
        {"tables that disagree", [](std::vector<QVDATA_Picture> &s) { s[1].palette[80] ^= 1; },
         "colour 80 of infl"},
        {"a short table", [](std::vector<QVDATA_Picture> &s) { s[1].palette.resize(90); },
         "has 90 entries"},
        {"the pictures swapped", [](std::vector<QVDATA_Picture> &s) { std::swap(s[0], s[1]); },
         "needs infl and outf"},
    };
    for (const Case &c : cases) {
        // Drawn afresh for each case, so that one case's damage doesn't carry into the next.
        std::vector<QVDATA_Picture> set = FIELDPICS_Draw(3);
        c.spoil(set);
        std::string why;
        EXPECT_FALSE(FIELDPICS_Check(set, why)) << c.what;
        // The positions in the messages are column then row: index 5 of infl is (5, 0), and index
        // 130 of the 128-wide outf is (2, 1).
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

// The order matters here: a good set is loaded first, so that the failed load after it can be seen
// to clear the textures and not leave the old ones in place.
TEST_F(FieldPictures, TheGameLoadsASetAndRefusesTheWrongSize) {
    qvtest::TempDir dir;
    const auto good = dir.path() / "field07.qfs";
    ASSERT_TRUE(QVDATA_WriteShapeBank(good, FIELDPICS_Draw(7)));
    ASSERT_EQ(R3D_LoadFieldSet(good.c_str()), 1) << R3D_artError;
    EXPECT_NE(FIELDDRAW_textures.field, nullptr);
    ASSERT_NE(R3D_FieldTile(), nullptr);
    // The tile's width tells that outf, not infl, became the tile.
    EXPECT_EQ(R3D_FieldTile()->width, 128);

    // A set whose field picture is 256 x 256 (the checker is not run on it).
    std::vector<QVDATA_Picture> small = FIELDPICS_Draw(7);
    // The indices are cut down along with the width and height, so the file is consistent in
    // itself and its size is all that is wrong with it.
    small[0].width = small[0].height = 256;
    small[0].index.resize(256 * 256);
    const auto bad = dir.path() / "field08.qfs";
    ASSERT_TRUE(QVDATA_WriteShapeBank(bad, small));
    EXPECT_EQ(R3D_LoadFieldSet(bad.c_str()), 0);
    // The message must hold the whole path as well as the size found, so that a user can tell
    // which file to replace.
    EXPECT_NE(std::string(R3D_artError).find(bad.string()), std::string::npos) << R3D_artError;
    EXPECT_NE(std::string(R3D_artError).find("256 x 256"), std::string::npos) << R3D_artError;
    // Both pointers were set by field07 above; after a refused load neither may still lead to that
    // set.
    EXPECT_EQ(FIELDDRAW_textures.field, nullptr);
    EXPECT_EQ(R3D_FieldTile(), nullptr);
    // A missing file.
    EXPECT_EQ(R3D_LoadFieldSet((dir.path() / "field09.qfs").c_str()), 0);
    EXPECT_NE(std::string(R3D_artError).find("field09.qfs"), std::string::npos);
}

TEST_F(FieldPictures, ThreeParksGroundsAt8Bits) {
    // The ground of three parks from behind home plate, at 640 x 480 in 8 bits, turned
    // into colours through the set's colour table.
    displaytest::prepare(DISPLAYSETUP_FULLSCREEN);
    ASSERT_TRUE(initgraphics(640, 480, 8));
    WINDOW *w = createwindow(640, 480, 8, defaultheapflags);
    ASSERT_NE(w, nullptr);
    // The wall outline is a global shared with the drawing code, so it is cleared before use and
    // again at the end of the test.
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    // Six corners make five wall segments; the last repeats the first to close the loop.
    const int16_t corner[6][2] = {{0, 5200},    {-3700, 3700}, {-5200, 0},
                                  {-300, -700}, {700, 300},    {0, 5200}};
    // Each segment stores both its ends, so corners are written twice: segment 1 fills points 2
    // and 3, from (-3700, 3700) to (-5200, 0). The count set below is of segments, not points.
    for (int i = 0; i < 5; i++) {
        FIELDDRAW_wallOutline.point[2 * i] = {corner[i][0], corner[i][1], 200, 0};
        FIELDDRAW_wallOutline.point[2 * i + 1] = {corner[i + 1][0], corner[i + 1][1], 200, 0};
    }
    FIELDDRAW_wallOutline.count = 5;
    for (int park : {0, 8, 14}) {
        const int set = R3D_StadiumInfo[size_t(park)].fieldSet;
        std::vector<QVDATA_Picture> pictures = FIELDPICS_Draw(set);
        std::vector<uint8_t> shapes[2];
        // Shapes are built in memory in place of a file: a header at the start, then the indices
        // from byte 16, row after row.
        for (int k = 0; k < 2; k++) {
            const QVDATA_Picture &p = pictures[size_t(k)];
            shapes[k].resize(16 + p.index.size());
            SHAPEHEADER h{};
            h.type = SHAPE_8BIT;
            h.width = uint16_t(p.width);
            h.height = uint16_t(p.height);
            std::memcpy(shapes[k].data(), &h, sizeof h);
            std::memcpy(shapes[k].data() + 16, p.index.data(), p.index.size());
        }
        // The shapes belong to this pass of the loop, so the textures are set anew for each park
        // before anything is drawn.
        ASSERT_EQ(FIELDDRAW_SetTextures(reinterpret_cast<const SHAPEHEADER *>(shapes[0].data()),
                                        reinterpret_cast<const SHAPEHEADER *>(shapes[1].data())),
                  1);
        FIELDDRAW_SetBackdropColour(94);
        ASSERT_EQ(setwindow(w), 1);
        fillwindow(0);
        // Angles are in 65536ths of a turn: yaw 8192 is 45 degrees and pitch -2600 is about 14
        // degrees below level.
        CAMERA_View c{};
        c.yaw = 8192;
        c.pitch = -2600;
        c.x = 1100;
        c.y = 700;
        c.z = -1100;
        c.horizontalAngle = CAMERA_HANGLE;
        c.verticalAngle = CAMERA_VANGLE;
        // Radians in one angle unit, 2 pi / 65536, for the transform, which takes floats in
        // radians.
        const float turn = 6.28318530718f / 65536.0f;
        VIEW_Transform view;
        // The transform is made from the same camera as c. Both go to the drawing call, so a
        // change to one must reach the other.
        VIEW_SetCamera(&view, float(c.pitch) * turn, float(c.yaw) * turn, 0, float(c.x), float(c.y),
                       float(c.z), 640, 480, 0, 0, float(c.horizontalAngle) * turn,
                       float(c.verticalAngle) * turn);
        FIELDDRAW_DrawFieldFor(&view, c, 0);
        std::vector<uint32_t> rgb(640 * 480);
        // The window's pixels start 16 bytes into its bitmap and its rows are rowbytes apart,
        // which need not be 640. Infl's colour table serves for both pictures because the two
        // tables of a set must agree.
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++)
                rgb[size_t(y) * 640 + size_t(x)] =
                    pictures[0]
                        .palette[w->bitmap[16 + size_t(y) * size_t(w->rowbytes) + size_t(x)]];
        nullwindow();
        char name[32];
        // The park number is padded to two digits, so park 8 is compared with fieldsoft_park08.
        std::snprintf(name, sizeof name, "fieldsoft_park%02d", park);
        EXPECT_TRUE(qvtest::matchesgolden(name, rgb.data(), 640, 480, 640 * 4)) << park;
    }
    // The last pass's shapes are already gone at this point, so the textures are taken back before
    // anything else can draw.
    FIELDDRAW_SetTextures(nullptr, nullptr);
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    deletewindow(w);
    displaytest::finish();
}

TEST_F(FieldPictures, StadiumArtTwinsInTheirRange) {
    // Two 16-bit pictures of a few colours and a clear corner.
    std::vector<QVDATA_Picture> art(2);
    for (int k = 0; k < 2; k++) {
        art[size_t(k)].name = k ? "seat" : "gras";
        art[size_t(k)].type = 0x78;
        art[size_t(k)].width = art[size_t(k)].height = 8;
        // Pixel 0 is clear, the rest of seat is one blue, and gras alternates two greens by odd
        // and even index.
        for (int i = 0; i < 64; i++)
            art[size_t(k)].argb.push_back(i == 0 ? 0x00000000u
                                          : k    ? 0xff2040c0u
                                                 : (i & 1 ? 0xff30a030u : 0xff208020u));
    }
    // With no range named, the art goes to the default one, and both twins share a single table.
    std::vector<QVDATA_Picture> twins = STADART_EightBit(art);
    std::string why;
    ASSERT_TRUE(STADART_CheckEightBit(twins, why)) << why;
    EXPECT_EQ(twins[0].index[0], 255); // clear stays clear
    // Every colour is kept: three colours, three entries, each the original colour.
    for (int k = 0; k < 2; k++)
        for (int i = 1; i < 64; i++)
            EXPECT_EQ(twins[size_t(k)].palette[twins[size_t(k)].index[size_t(i)]],
                      art[size_t(k)].argb[size_t(i)]);

    struct Case {
        const char *what;
        void (*spoil)(std::vector<QVDATA_Picture> &);
        const char *says;
    } cases[] = {
        {"an index in the field range", [](std::vector<QVDATA_Picture> &s) { s[1].index[9] = 70; },
         "seat uses colour 70 at (1, 1)"},
        {"a table of its own",
         [](std::vector<QVDATA_Picture> &s) { s[1].palette[3] = 0xff010203u; }, "colour 3 of seat"},
        {"a 16-bit picture", [](std::vector<QVDATA_Picture> &s) { s[0].type = 0x78; },
         "gras is not an 8-bit picture"},
    };
    // The spoilt index 9 lies at (1, 1) in a picture 8 wide. Entry 70 is refused there because it
    // belongs to the field's grass.
    for (const Case &c : cases) {
        std::vector<QVDATA_Picture> spoilt = twins;
        c.spoil(spoilt);
        EXPECT_FALSE(STADART_CheckEightBit(spoilt, why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

TEST_F(FieldPictures, TeamAndInGameTwinsInTheirRangesWithTheRoundShadow) {
    // A picture of two colours and the round shadow (opaque where it darkens).
    std::vector<QVDATA_Picture> art(2);
    for (int k = 0; k < 2; k++) {
        art[size_t(k)].name = k ? "PSHD" : "ball";
        art[size_t(k)].type = 0x78;
        art[size_t(k)].width = art[size_t(k)].height = 4;
        // The first row of four is clear in both pictures; the twelve pixels after it are opaque.
        for (int i = 0; i < 16; i++)
            art[size_t(k)].argb.push_back(i < 4 ? 0x00000000u : k ? 0xff101010u : i & 1 ? 0xfff0f0f0u : 0xffd02020u);
    }
    for (int range : {int(R3D_RANGE_HEADS), int(R3D_RANGE_HOME), int(R3D_RANGE_INGAME), int(R3D_RANGE_SKY)}) {
        const R3D_PaletteRange &r = R3D_paletteRanges[range];
        std::vector<QVDATA_Picture> twins = STADART_EightBit(art, range);
        std::string why;
        ASSERT_TRUE(STADART_CheckEightBit(twins, why, range)) << r.what << ": " << why;
        for (int i = 4; i < 16; i++) {
            EXPECT_GE(twins[0].index[size_t(i)], r.first) << r.what;
            EXPECT_LT(twins[0].index[size_t(i)], r.first + r.count) << r.what;
            // The shadow's pixels become the shade index 254 whichever range is asked for, and its
            // own dark grey takes no entry.
            EXPECT_EQ(twins[1].index[size_t(i)], 254) << "the shadow darkens";
        }
        EXPECT_EQ(twins[1].index[0], 255);
        // Refused: a colour of another range, and a shade index in a picture that is not
        // the round shadow.
        std::vector<QVDATA_Picture> spoilt = twins;
        // One below the range's first entry is outside it; a range that starts at 0 has nothing
        // below, so 100 is used instead.
        spoilt[0].index[5] = uint8_t(r.first == 0 ? 100 : r.first - 1);
        EXPECT_FALSE(STADART_CheckEightBit(spoilt, why, range)) << r.what;
        EXPECT_NE(why.find(std::string("outside the ") + r.what + " range"), std::string::npos) << why;
        spoilt = twins;
        spoilt[0].index[6] = 254;
        // A range whose end is at most 254 has 253 as its last index, so 254 can't be one of its
        // colours and must be refused.
        if (r.first + r.count <= 254) { // the sky's range holds 254 as a colour
            EXPECT_FALSE(STADART_CheckEightBit(spoilt, why, range)) << r.what;
        }
        spoilt = twins;
        // The reverse case: an index that is good for the ball is still refused in the shadow.
        spoilt[1].index[6] = uint8_t(r.first);
        EXPECT_FALSE(STADART_CheckEightBit(spoilt, why, range)) << r.what << ": the shadow takes no colour";
    }
}
