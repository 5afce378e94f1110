// A park's art on the 3D card, through the game's loaders over archives the data builder
// lays out: the texture list's rules, the pieces up to the first gap, the archives that
// cannot be drawn, and what the builder makes of a park (slots, vertex counts, distances).
#include "bigwrite.h"
#include "big.h"
#include "drv3d.h"
#include "mem.h"
#include "objfile.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dstadart.h"
#include "shapewrite.h"
#include "stadart.h"
#include "stadiums.h"
#include "texwrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs each test with the renderer set to 1 and leaves the process as it was found. The loaders
// keep the park in globals, so a park left behind by one test would still be seen by the next.
class StadiumArt : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!ramheapexists()) initram();
        // Read before the next line overwrites it; TearDown puts this value back.
        saved = R3D_renderer;
        R3D_renderer = 1; // the 3D card's files; no driver, so no textures are made
    }
    void TearDown() override {
        // The park is freed while the renderer is still the one it was loaded under, and the old
        // value comes back after that. This also runs when a test stopped early at a failed
        // ASSERT.
        R3D_FreeStadium();
        R3D_renderer = saved;
    }
    int saved = 0;
};

STADIUM_Source fixturepark() {
    STADIUM_Source p;
    p.number = 0;
    p.code = "cald";
    p.name = "Test Park";
    p.backstop = 60;
    p.backstopHeight = 12;
    p.foulRoom = 48;
    p.standHeight = 5;
    p.tiers = 3;
    p.lights = 6;
    p.roofStyle = 1;
    p.bleachers = 30;
    // The middle number of each point is the distance painted on the fence. The models list them
    // from the last point to the first: 328, 375, 404, 370, 331.
    p.fence = {{0, 331, 10}, {20, 370, 10}, {45, 404, 10}, {70, 375, 10}, {90, 328, 0}};
    return p;
}

// The 3D card's archive entries of the fixture park, with its art drawn.
std::vector<BIGWRITE_Entry> entries(STADIUM_Models &m) {
    const STADIUM_Source park = fixturepark();
    STADART_Club club;
    club.nickname = "Testers";
    club.city = "Test";
    club.abbreviation = "TST";
    // The art and the texture list are both made from m.look, so the names in the list match the
    // pictures in the bank. m.textures and m.art have to be filled before STADIUM_ArchiveEntries
    // packs m.
    const std::vector<QVDATA_Picture> art = STADART_DrawArt(park, club, m.look);
    std::string error;
    EXPECT_TRUE(TEXWRITE_Layout(STADART_TextureEntries(m.look), m.textures, error)) << error;
    EXPECT_TRUE(STADART_PackBank(art, m.art, error)) << error;
    std::vector<BIGWRITE_Entry> e;
    EXPECT_TRUE(STADIUM_ArchiveEntries(park, m, true, e, error)) << error;
    return e;
}

// Failures here are recorded with EXPECT because ASSERT needs a function that returns void; the
// caller goes on with whatever was laid out.
std::string layout(const std::vector<BIGWRITE_Entry> &e) {
    std::string archive, error;
    EXPECT_TRUE(BIGWRITE_Layout(BIG_BIGF, e, false, archive, error)) << error;
    return archive;
}

// Gives 1 when the park loaded and 0 when it was refused. The name passed last is the one the
// refusal test looks for in R3D_artError. Callers often pass a temporary string, so the archive's
// bytes are gone when they check the loaded park.
int load(const std::string &archive) {
    return R3D_LoadStadiumArchive(reinterpret_cast<const uint8_t *>(archive.data()),
                                  int32_t(archive.size()), 0, "xcald.viv");
}

int pieces() {
    // The bound is tested before the slot is read, so a table with all 33 slots filled ends the
    // count without reading past them.
    int n = 0;
    while (n < 33 && R3D_stadiumPieces[n]) n++;
    return n;
}

TEST_F(StadiumArt, TextureListKindsAndMissingNames) {
    std::vector<QVDATA_Picture> shapes(2);
    for (int i = 0; i < 2; i++) {
        shapes[size_t(i)].name = i ? "bbbb" : "aaaa";
        shapes[size_t(i)].type = 0x78;
        shapes[size_t(i)].width = shapes[size_t(i)].height = 4;
        // One colour for each of the 4 x 4 pixels.
        shapes[size_t(i)].argb.assign(16, 0xff408020u);
    }
    std::string bank, why;
    ASSERT_TRUE(QVDATA_MakeShapeBank(shapes, bank, why)) << why;
    // Kinds 0, 1, 2, 3, 4 and -1; the fourth name is not in the bank.
    std::string list;
    // Low byte first; -1 is written as ff ff.
    auto put16 = [&](int v) {
        list += char(v & 0xff);
        list += char((v >> 8) & 0xff);
    };
    // The list is the count, then a 16-bit kind for each entry, then a four-letter name for each:
    // 2 + 12 + 24 = 38 bytes here.
    put16(6);
    for (int k : {0, 1, 2, 3, 4, -1}) put16(k);
    list += "aaaabbbbaaaazzzzbbbbaaaa";
    R3D_TextureList *t = R3D_LoadTextureList(list.data(), int32_t(list.size()), bank.data(),
                                             int32_t(bank.size()), "test.3tx");
    ASSERT_NE(t, nullptr) << R3D_objectError;
    // Kinds 0, 1, 2 and 4 come back as written, while 3 becomes 1 and -1 becomes 4.
    const int32_t kinds[6] = {0, 1, 2, 1, 4, 4};
    // Each texture is the position of the name in the bank: aaaa is 0, bbbb is 1.
    const uint32_t shapesOf[6] = {0, 1, 0, 0, 1, 0};
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(t->entries[i].kind, kinds[i]) << i;
        EXPECT_EQ(t->entries[i].texture, shapesOf[i]) << i;
    }
    EXPECT_EQ(t->missing, 1); // zzzz took the first shape
    // This list was loaded directly and not as part of a park, so the test frees it itself.
    R3D_FreeTextureList(t);
}

TEST_F(StadiumArt, AFixtureParkLoadsWithEveryPiece) {
    STADIUM_Models m = STADIUM_MakeModels(fixturepark());
    const std::vector<BIGWRITE_Entry> e = entries(m);
    ASSERT_EQ(load(layout(e)), 1) << R3D_artError;
    EXPECT_NE(R3D_moundObject, nullptr);
    EXPECT_NE(R3D_fieldObject, nullptr);
    EXPECT_NE(R3D_dirtObject, nullptr);
    EXPECT_EQ(pieces(), int(m.pieces.size()));
    EXPECT_GE(pieces(), 3); // the chalk is drawn after the third
    ASSERT_NE(R3D_stadiumTextures, nullptr);
    EXPECT_EQ(R3D_stadiumTextures->missing, 0);
    // The list has a fixed part of STADART_DISTANCES entries and then one for each painted
    // distance, five for this park.
    EXPECT_EQ(R3D_stadiumTextures->count, STADART_DISTANCES + int(m.look.distances.size()));
    // Every fence point's distance is painted once, and every model fits the card's 512.
    EXPECT_EQ(m.look.distances, (std::vector<int>{328, 375, 404, 370, 331}));
    for (const OBJWRITE_Model *model : {&m.mound, &m.look.field, &m.look.dirt})
        EXPECT_LE(model->vertices.size(), 512u);
    for (const OBJWRITE_Model &model : m.pieces) EXPECT_LE(model.vertices.size(), 512u);
}

TEST_F(StadiumArt, PiecesStopAtTheFirstGap) {
    STADIUM_Models m = STADIUM_MakeModels(fixturepark());
    std::vector<BIGWRITE_Entry> e = entries(m);
    // Pieces 00..05 and 07: the list stops at the missing 06.
    while (m.pieces.size() < 8) m.pieces.push_back(m.pieces[2]);
    std::vector<BIGWRITE_Entry> out;
    for (const BIGWRITE_Entry &x : e)
        if (x.name.rfind("cald0", 0) != 0) out.push_back(x);
    std::string error;
    for (int k : {0, 1, 2, 3, 4, 5, 7}) {
        std::string image;
        ASSERT_TRUE(OBJWRITE_Layout(m.pieces[size_t(k)], true, image, error)) << error;
        char name[16];
        std::snprintf(name, sizeof name, "cald%02d.3ob", k);
        out.push_back({name, image});
    }
    ASSERT_EQ(load(layout(out)), 1) << R3D_artError;
    // Piece 07 is in the archive but is not reached: slots 0 to 5 are filled and slot 6 ends the
    // list.
    EXPECT_EQ(pieces(), 6);
}

TEST_F(StadiumArt, ArchivesThatCannotBeDrawnAreRefusedByName) {
    STADIUM_Models m = STADIUM_MakeModels(fixturepark());
    const std::vector<BIGWRITE_Entry> all = entries(m);
    // Each pass leaves out one entry only, so the refusal can be put down to that name.
    for (const char *missing : {"mound.3ob", "field.3ob", "dirt.3ob", "cald.3tx", "cald1.qfs"}) {
        std::vector<BIGWRITE_Entry> e;
        for (const BIGWRITE_Entry &x : all)
            if (x.name != missing) e.push_back(x);
        EXPECT_EQ(load(layout(e)), 0) << missing;
        EXPECT_NE(std::string(R3D_artError).find("xcald.viv"), std::string::npos) << R3D_artError;
        // A refused archive leaves nothing half loaded: with dirt.3ob missing, the mound is in the
        // archive and its pointer must still be null.
        EXPECT_EQ(R3D_moundObject, nullptr);
        EXPECT_EQ(R3D_stadiumPieces[0], nullptr);
        EXPECT_EQ(R3D_stadiumTextures, nullptr);
    }
    // Only the first 40 bytes are kept, and the load is given that shorter size.
    const std::string damaged = layout(all).substr(0, 40);
    EXPECT_EQ(load(damaged), 0);
}

TEST_F(StadiumArt, ATextureNameMissingFromTheArtIsReportedAndTheParkStillLoads) {
    STADIUM_Models m = STADIUM_MakeModels(fixturepark());
    std::vector<BIGWRITE_Entry> e = entries(m);
    std::vector<TEXWRITE_Entry> list = STADART_TextureEntries(m.look);
    // Only the list is changed. The art bank was packed earlier from the real names, so nope is
    // not found in it.
    list[STADART_SEATS].name = "nope";
    std::string error;
    for (BIGWRITE_Entry &x : e)
        if (x.name == "cald.3tx") {
            ASSERT_TRUE(TEXWRITE_Layout(list, x.data, error)) << error;
        }
    ASSERT_EQ(load(layout(e)), 1) << R3D_artError;
    EXPECT_EQ(R3D_stadiumTextures->missing, 1);
    // The seats fall back to the bank's first shape, as an unknown name does in a list loaded by
    // itself.
    EXPECT_EQ(R3D_stadiumTextures->entries[STADART_SEATS].texture, 0u);
    // The load returned 1, yet the error text is set and names the list, so text in R3D_artError
    // does not by itself mean the park was refused.
    EXPECT_NE(std::string(R3D_artError).find("cald.3tx"), std::string::npos) << R3D_artError;
}

} // namespace
