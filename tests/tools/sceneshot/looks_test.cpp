// The players' heads and jersey backs as the looks draw them onto the uniform sheets of a
// loaded park: the name on its arc and the number (a golden of four backs), the measure of
// the lettering, and a sheet redrawn only when a player's looks change.
#include "scenefixture.h"

#include "anim.h"
#include "drawwindow.h"
#include "gameblock.h"
#include "golden.h"
#include "looks.h"
#include "playerdb.h"
#include "r3dobject.h"
#include "r3dstadart.h"
#include "shape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class Looks : public SceneFixture {
  protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (!ready()) return;
        std::string error;
        ASSERT_TRUE(SCENE_LoadPark(0, error)) << error;
        std::memcpy(saved, GAME_actors, sizeof saved);
        savedNames = std::vector<char>(&GAME_block.names[0][0][0],
                                       &GAME_block.names[0][0][0] + sizeof GAME_block.names);
        savedPlayers = GAME_block.gamePlayers;
    }
    void TearDown() override {
        if (opened) {
            std::memcpy(GAME_actors, saved, sizeof saved);
            std::memcpy(GAME_block.names, savedNames.data(), savedNames.size());
            GAME_block.gamePlayers = savedPlayers;
        }
        SceneFixture::TearDown();
    }

    // Actor `actor` of side 0 on the field in lineup and roster slot `slot`.
    static void player(int actor, int slot, const char *name, int number, bool mirrored = false) {
        GAME_Actor &a = GAME_actors[actor];
        a.teamBits = GAME_TB_ONFIELD | uint32_t(slot);
        a.lineupSlot = uint8_t(slot);
        a.ratings = slot;
        a.anim.flags = mirrored ? ANIM_MIRRORED : 0;
        std::memset(GAME_block.names[0][slot], 0, GAME_NAMEBYTES);
        std::strncpy(GAME_block.names[0][slot], name, GAME_NAMEBYTES);
        PLAYERDB_SetAttribute(&GAME_block.gamePlayers[0][size_t(slot)], LOOKS_ATTRNUMBER, number);
    }

    // The picture of a material (the sheet's rectangle), as 0x00RRGGBB rows.
    static std::vector<uint32_t> picture(int material, int &w, int &h) {
        const R3D_Picture &p = R3D_pictureTable[LOOKS_materials[material].picture];
        const auto *window = static_cast<const WINDOW *>(p.window);
        const int x0 = int(p.uv[0] * float(window->width)), y0 = int(p.uv[1] * float(window->height));
        w = int((p.uv[2] - p.uv[0]) * float(window->width));
        h = int((p.uv[5] - p.uv[1]) * float(window->height));
        const auto *shape = reinterpret_cast<const SHAPEHEADER *>(window->bitmap);
        std::vector<uint32_t> out(size_t(w) * size_t(h));
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const uint8_t *q = shapepixels(shape) + size_t(y0 + y) * size_t(window->rowbytes) +
                                   2 * size_t(x0 + x);
                out[size_t(y * w + x)] = LOOKS_Widen565(uint16_t(q[0] | q[1] << 8)) & 0xffffff;
            }
        return out;
    }

    GAME_Actor saved[GAME_ACTORS];
    std::vector<char> savedNames;
    decltype(GAME_block.gamePlayers) savedPlayers{};
};

TEST_F(Looks, JerseyBacksWithShortAndLongNamesAndNumbers7And12) {
    if (!ready()) return;
    ASSERT_NE(LOOKS_heads, nullptr);
    // Short names, a long one fitted by its first name's initial and one too long even so,
    // a " JR" dropped; the last two worn by left-handers (their backs are drawn mirrored,
    // as the model mirrors them back).
    player(0, 0, "Bo Lee", 7);
    player(1, 1, "Maximilian Wolfenbarger Jr", 12);
    player(2, 2, "Ty Oak", 12, true);
    player(3, 3, "Cornelius Vanderschoonhoven", 7, true);
    LOOKS_UpdatePlayerTextures();
    // Each back at twice its size, two to a row.
    std::vector<uint32_t> sheet;
    int w = 0, h = 0;
    for (int k = 0; k < 4; k++) {
        const std::vector<uint32_t> back = picture(17 + k, w, h);
        if (sheet.empty()) sheet.assign(size_t(4 * w * 4 * h), 0);
        const int ox = (k % 2) * 2 * w, oy = (k / 2) * 2 * h;
        for (int y = 0; y < 2 * h; y++)
            for (int x = 0; x < 2 * w; x++)
                sheet[size_t((oy + y) * 4 * w + ox + x)] = back[size_t((y / 2) * w + x / 2)];
    }
    EXPECT_TRUE(qvtest::matchesgolden("jersey_backs", sheet.data(), 4 * w, 4 * h, 16 * w));
}

TEST_F(Looks, TheLetteringMeasure) {
    if (!ready()) return;
    ASSERT_NE(R3D_jerseyLetters[0][0][0], nullptr);
    const int a = R3D_jerseyLetters[0][0][0]->width;
    const struct {
        const char *text;
        int width;
    } cases[] = {{"", 0}, {"A", a}, {"A A", 2 * a + 4}, {"O'NEIL", 5 * a}, {"a1.", 0}, {"   ", 12}};
    LOOKS_letterSet = 0;
    for (const auto &c : cases) EXPECT_EQ(LOOKS_TextWidth(c.text), c.width) << c.text;
    char text[] = "Mc Gee jr";
    LOOKS_StrUpper(text);
    EXPECT_STREQ(text, "MC GEE JR");
    LOOKS_StrReverse(text);
    EXPECT_STREQ(text, "RJ EEG CM");
}

TEST_F(Looks, ABackAndHeadAreRedrawnOnlyWhenTheLooksChange) {
    if (!ready()) return;
    player(0, 0, "Bo Lee", 7);
    LOOKS_UpdatePlayerTextures();
    int w = 0, h = 0;
    const std::vector<uint32_t> seven = picture(17, w, h);
    const std::vector<uint32_t> head = picture(27, w, h);
    // Unchanged looks: the next frame leaves both pictures as they are.
    LOOKS_UpdatePlayerTextures();
    EXPECT_EQ(picture(17, w, h), seven);
    // A new number redraws the back (and the head, from the same looks) at the next frame.
    PLAYERDB_SetAttribute(&GAME_block.gamePlayers[0][0], LOOKS_ATTRNUMBER, 12);
    LOOKS_UpdatePlayerTextures();
    EXPECT_NE(picture(17, w, h), seven);
    EXPECT_EQ(picture(27, w, h), head);
    // Numbers past 99 show their last two digits.
    const std::vector<uint32_t> twelve = picture(17, w, h);
    PLAYERDB_SetAttribute(&GAME_block.gamePlayers[0][0], LOOKS_ATTRNUMBER, 112);
    LOOKS_UpdatePlayerTextures();
    EXPECT_EQ(picture(17, w, h), twelve);
    // Taking the field puts his cap on the head in place of the batting helmet.
    const std::vector<uint32_t> helmeted = picture(27, w, h);
    GAME_actors[0].anim.flags |= ANIM_FIELDING;
    LOOKS_UpdatePlayerTextures();
    EXPECT_NE(picture(27, w, h), helmeted);
    GAME_actors[0].anim.flags &= ~ANIM_FIELDING;
    LOOKS_UpdatePlayerTextures();
    EXPECT_EQ(picture(27, w, h), helmeted);
    // Another hair colour redraws the head.
    PLAYERDB_SetAttribute(&GAME_block.gamePlayers[0][0], LOOKS_ATTRHAIR,
                          (PLAYERDB_GetAttribute(&GAME_block.gamePlayers[0][0], LOOKS_ATTRHAIR) + 1) % 6);
    LOOKS_UpdatePlayerTextures();
    EXPECT_NE(picture(27, w, h), head);
}

TEST_F(Looks, EachPlayerOfASideKeepsHisOwnPicturesFrameAfterFrame) {
    if (!ready()) return;
    // Four players as a game leaves their records: the lineup slot byte is 0 for all.
    const int numbers[4] = {7, 12, 23, 41};
    for (int k = 0; k < 4; k++) {
        player(k, k, "Bo Lee", numbers[k]);
        GAME_actors[k].lineupSlot = 0;
    }
    LOOKS_UpdatePlayerTextures();
    int w = 0, h = 0;
    std::vector<std::vector<uint32_t>> backs;
    for (int k = 0; k < 4; k++) backs.push_back(picture(17 + k, w, h));
    for (int k = 1; k < 4; k++) EXPECT_NE(backs[size_t(k)], backs[0]) << "player " << k;
    // Their looks are cached apart: a frame later nobody's looks have changed, so nothing is
    // composed again, and the head and back materials are each player's own.
    for (int k = 0; k < 4; k++) EXPECT_EQ(LOOKS_CheckLookChange(k), 0) << "player " << k;
    LOOKS_UpdatePlayerTextures();
    for (int k = 0; k < 4; k++) EXPECT_EQ(picture(17 + k, w, h), backs[size_t(k)]) << "player " << k;
    int32_t m[R3D_MATERIALSLOTS];
    for (int k = 1; k < 4; k++) {
        LOOKS_AssignMaterials(m, k, 100, 0);
        EXPECT_EQ(m[3], 27 + k) << "player " << k;
        EXPECT_EQ(m[11], 17 + k) << "player " << k;
    }
}

} // namespace
