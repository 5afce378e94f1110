// The photograph archive and its loader: portraits written by the builder are found by
// picture number, a player without one gets the silhouette, a missing archive fails, and
// the slot cache frees the first held photograph half the slots on before trying again.
#include "league/leaguefixture.h"

#include "big.h"
#include "bigwrite.h"
#include "feres.h"
#include "loadfile.h"
#include "photos.h"
#include "shape.h"

#include <atomic>
#include <string>
#include <vector>

namespace {

class Photos : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        std::snprintf(INSTALL_paths.path[INSTALL_PHOTO], INSTALL_PATHSIZE, "%s",
                      dir.path().c_str());
        build();
    }
    void TearDown() override {
        setbig(nullptr);
        loadfilehook.store(nullptr);
        League::TearDown();
    }
    // zpicts.big with portraits of these picture numbers, with or without the silhouette.
    void archive(const std::vector<int> &numbers, bool silhouette) {
        std::vector<BIGWRITE_Entry> entries;
        std::string bank, why;
        for (int n : numbers) {
            ASSERT_TRUE(QVDATA_MakeShapeBank({QVDATA_DrawPortrait(n, n % 30)}, bank, why)) << why;
            char file[16];
            FERES_PictureFileName(file, n);
            entries.push_back({file, bank});
        }
        if (silhouette) {
            ASSERT_TRUE(QVDATA_MakeShapeBank({QVDATA_DrawSilhouette()}, bank, why)) << why;
            entries.push_back({"zsilowet.fsh", bank});
        }
        ASSERT_TRUE(BIGWRITE_Write(dir / "zpicts.big", BIG_BIGF, entries, true));
    }
};

TEST_F(Photos, PhotographOrSilhouette) {
    // The fixture's players wear picture number id + 1.
    const int team = 3, withPhoto = 0, without = 1;
    const int number = LEAGUE_GetSlotPictureId(team, withPhoto);
    archive({number}, true);
    void *bank = nullptr;
    const void *picture = nullptr;
    int kind = -1;
    ASSERT_EQ(FERES_LoadPlayerPicture(&bank, &picture, &kind, team, withPhoto), 0);
    ASSERT_NE(picture, nullptr);
    char file[16];
    FERES_PictureFileName(file, number);
    file[4] = 0;
    EXPECT_EQ(picture, getshapename(bank, file));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(static_cast<const SHAPEHEADER *>(picture)->width, QVDATA_PHOTOWIDTH);
    releasememadr(bank);

    ASSERT_EQ(FERES_LoadPlayerPicture(&bank, &picture, &kind, team, without), 0);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture, getshapename(bank, "slwt"));
    releasememadr(bank);
}

TEST_F(Photos, NoSilhouetteIsAFailure) {
    archive({}, false);
    void *bank = nullptr;
    const void *picture = nullptr;
    EXPECT_EQ(FERES_LoadPlayerPicture(&bank, &picture, nullptr, 3, 0), 1);
    EXPECT_EQ(bank, nullptr);
    // The cache frees every held slot looking for room, then gives up.
    void *slots[4] = {reservememadr("a", 16, 0), nullptr, reservememadr("b", 16, 0), nullptr};
    EXPECT_EQ(FE_LoadPictureSlot(slots, &picture, 3, 0, 1, 4), 1);
    for (void *s : slots) EXPECT_EQ(s, nullptr);
}

std::atomic<int> failures{0};
void *failSome(void *block, const char *, uint32_t) {
    if (failures.load() <= 0) return block;
    failures--;
    releasememadr(block);
    return nullptr;
}

TEST_F(Photos, TheCacheFreesHalfwayRoundFirst) {
    archive({LEAGUE_GetSlotPictureId(3, 0)}, true);
    const struct {
        std::vector<int> held;
        int freed;
    } cases[] = {
        {{1, 10}, 10},   // i 3 of 12: the scan starts at 9
        {{1, 5}, 1},     // 9, 10, 11, 0, 1
        {{2, 8}, 2},     // 8 comes last of the wrap
    };
    for (const auto &c : cases) {
        void *slots[12] = {};
        for (int s : c.held) slots[s] = reservememadr("held", 16, 0);
        // One failed round: the photograph and the silhouette both refused once.
        failures = 2;
        loadfilehook.store(failSome);
        const void *picture = nullptr;
        EXPECT_EQ(FE_LoadPictureSlot(slots, &picture, 3, 0, 3, 12), 0);
        loadfilehook.store(nullptr);
        EXPECT_NE(slots[3], nullptr);
        for (int s : c.held) EXPECT_EQ(slots[s] == nullptr, s == c.freed) << s;
        FE_FreePictureSlots(slots, 12);
        for (void *s : slots) EXPECT_EQ(s, nullptr);
    }
}

} // namespace
