// The ground pictures of the field sets: their drawing against the field frame, the
// checker's refusals, and the game's loader taking a written set and refusing one of the
// wrong size with the file's name.
#include "fatal.h"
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

class FieldPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { initram(); }
    void SetUp() override { fatalreports.store(0); }
    void TearDown() override { R3D_FreeFieldSet(); }
};

uint8_t at(const QVDATA_Picture &p, int u, int v) {
    return p.index[size_t(v) * size_t(p.width) + size_t(u)];
}

} // namespace

TEST_F(FieldPictures, DrawnInTheFieldFrame) {
    const std::vector<QVDATA_Picture> set = FIELDPICS_Draw(1);
    std::string why;
    ASSERT_TRUE(FIELDPICS_Check(set, why)) << why;
    const QVDATA_Picture &infl = set[0];
    // Bases and home plate in the chalk entries (88..90), the mound's clay (91, 92), the
    // infield grass between them and the outfield grass in the grass entries (70..79).
    auto chalk = [](uint8_t c) { return c >= 88 && c <= 90; };
    auto grass = [](uint8_t c) { return c >= 70 && c <= 79; };
    EXPECT_TRUE(chalk(at(infl, 512, 896))) << "home plate";
    EXPECT_TRUE(chalk(at(infl, 830, 578))) << "first base";
    EXPECT_TRUE(chalk(at(infl, 194, 578))) << "third base";
    EXPECT_TRUE(chalk(at(infl, 512, 260))) << "second base";
    const uint8_t mound = at(infl, 512, 896 - 302); // 60.5 feet toward second
    EXPECT_TRUE(mound == 91 || mound == 92) << int(mound);
    EXPECT_TRUE(grass(at(infl, 512, 740))) << "infield grass";
    EXPECT_TRUE(grass(at(infl, 512, 60))) << "centre field";
    // The sets differ from one another.
    EXPECT_NE(FIELDPICS_Draw(2)[0].index, infl.index);
    EXPECT_NE(FIELDPICS_Draw(5)[0].palette, infl.palette);
}

TEST_F(FieldPictures, CheckerRefusals) {
    struct Case {
        const char *what;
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
        std::vector<QVDATA_Picture> set = FIELDPICS_Draw(3);
        c.spoil(set);
        std::string why;
        EXPECT_FALSE(FIELDPICS_Check(set, why)) << c.what;
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}

TEST_F(FieldPictures, TheGameLoadsASetAndRefusesTheWrongSize) {
    qvtest::TempDir dir;
    const auto good = dir.path() / "field07.qfs";
    ASSERT_TRUE(QVDATA_WriteShapeBank(good, FIELDPICS_Draw(7)));
    ASSERT_EQ(R3D_LoadFieldSet(good.c_str()), 1) << R3D_artError;
    EXPECT_NE(FIELDDRAW_textures.field, nullptr);
    ASSERT_NE(R3D_FieldTile(), nullptr);
    EXPECT_EQ(R3D_FieldTile()->width, 128);

    // A set whose field picture is 256 x 256 (the checker is not run on it).
    std::vector<QVDATA_Picture> small = FIELDPICS_Draw(7);
    small[0].width = small[0].height = 256;
    small[0].index.resize(256 * 256);
    const auto bad = dir.path() / "field08.qfs";
    ASSERT_TRUE(QVDATA_WriteShapeBank(bad, small));
    EXPECT_EQ(R3D_LoadFieldSet(bad.c_str()), 0);
    EXPECT_NE(std::string(R3D_artError).find(bad.string()), std::string::npos) << R3D_artError;
    EXPECT_NE(std::string(R3D_artError).find("256 x 256"), std::string::npos) << R3D_artError;
    EXPECT_EQ(FIELDDRAW_textures.field, nullptr);
    EXPECT_EQ(R3D_FieldTile(), nullptr);
    // A missing file.
    EXPECT_EQ(R3D_LoadFieldSet((dir.path() / "field09.qfs").c_str()), 0);
    EXPECT_NE(std::string(R3D_artError).find("field09.qfs"), std::string::npos);
}
