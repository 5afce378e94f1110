// The player file's real-life figures: season blocks written into a record come back
// through the game's builders of real-life blocks, a figure too wide for its field stores
// the field's maximum, a short record keeps no pitching, and the comparison names the first
// figure that differs.
#include "reallife.h"

#include "playerstats.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Blocks with a figure in every stored field of every split, some of them too wide for the
// player file.
void fill(STATS_BatterBlock &b, STATS_PitcherBlock &p, uint32_t seed) {
    uint32_t v = seed * 2654435761u + 7u;
    auto next = [&v](int top) {
        v ^= v << 13;
        v ^= v >> 17;
        v ^= v << 5;
        return int(v % uint32_t(top));
    };
    b = {};
    p = {};
    for (uint32_t s = 0; s < STATS_BATTERSPLITS; s++)
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17})
            STATS_SetBatterField(b, id, next(700), s);
    for (int id = 23; id <= 40; id++) STATS_SetBatterField(b, id, next(600), 0);
    for (uint32_t s = STATS_FIRSTPITCHING; s < STATS_FIRSTOPPONENTS; s++)
        for (int id = 47; id <= 62; id++) STATS_SetPitcherField(p, id, next(400), s);
    for (uint32_t s = STATS_FIRSTOPPONENTS; s < STATS_SPLITS; s++)
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17})
            STATS_SetPitcherField(p, id, next(900), s);
}

TEST(RealLifeFigures, WrittenFiguresReadBackSaturated) {
    for (uint32_t seed = 1; seed <= 20; seed++) {
        STATS_BatterBlock b;
        STATS_PitcherBlock p;
        fill(b, p, seed);
        PLAYERDB_FileRecord r{};
        std::strcpy(r.lastName, "Keep");
        PLAYERDB_SetFileAttribute(&r, 110, 0, 77); // stamina, no figure
        PLAYERDB_StoreBatterStats(&r, b);
        PLAYERDB_StorePitcherStats(&r, p);
        std::string why;
        EXPECT_EQ(QVDATA_CompareRealLife(&r, 3, b, &p, why), 1) << why;
        EXPECT_STREQ(r.lastName, "Keep");
        EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, 110, 0), 77);
    }
    // Too wide: 300 games in an 8-bit field, 2000 at-bats in 10 bits, 90 saves in 7.
    STATS_BatterBlock b{};
    STATS_PitcherBlock p{};
    STATS_SetBatterField(b, STATS_GAMES, 300, 0);
    STATS_SetBatterField(b, STATS_ATBATS, 1000, 0);
    STATS_SetPitcherField(p, STATS_SAVES, 90, STATS_FIRSTPITCHING);
    STATS_SetPitcherField(p, STATS_BLOWNSAVES, 60, STATS_FIRSTPITCHING);
    PLAYERDB_FileRecord r{};
    PLAYERDB_StoreBatterStats(&r, b);
    PLAYERDB_StorePitcherStats(&r, p);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, 136, 0), 255);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, 137, 0), 1000);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, 156, 14), 90);
    EXPECT_EQ(PLAYERDB_GetFileAttribute(&r, 158, 14), 127) << "save chances saturate";
    std::string why;
    EXPECT_EQ(QVDATA_CompareRealLife(&r, 4, b, &p, why), 1) << why;
    STATS_PitcherBlock back;
    PLAYERDB_BuildPitcherStats(&back, &r, 1);
    EXPECT_EQ(STATS_GetPitcherStat(back, STATS_BLOWNSAVES, STATS_FIRSTPITCHING), 127 - 90);
}

TEST(RealLifeFigures, ComparisonNamesTheFirstDifference) {
    STATS_BatterBlock b;
    STATS_PitcherBlock p;
    fill(b, p, 5);
    PLAYERDB_FileRecord r{};
    PLAYERDB_StoreBatterStats(&r, b);
    PLAYERDB_StorePitcherStats(&r, p);
    std::string why;
    ASSERT_EQ(QVDATA_CompareRealLife(&r, 9, b, &p, why), 1) << why;

    PLAYERDB_FileRecord spoiled = r;
    PLAYERDB_SetFileAttribute(&spoiled, 141, 4, 0); // home runs of split 4
    STATS_SetBatterField(b, STATS_HOMERUNS, 3, 4);
    PLAYERDB_StoreBatterStats(&r, b);
    ASSERT_EQ(QVDATA_CompareRealLife(&r, 9, b, &p, why), 1) << why;
    EXPECT_EQ(QVDATA_CompareRealLife(&spoiled, 9, b, &p, why), 0);
    EXPECT_NE(why.find("player 9: batting figure 5 of split 4 reads 0, not 3"), std::string::npos)
        << why;

    spoiled = r;
    PLAYERDB_SetFileAttribute(&spoiled, 164, 0, 1); // games started
    STATS_SetPitcherField(p, STATS_STARTS, 30, STATS_FIRSTPITCHING);
    PLAYERDB_StorePitcherStats(&r, p);
    EXPECT_EQ(QVDATA_CompareRealLife(&r, 9, b, &p, why), 1) << why;
    EXPECT_EQ(QVDATA_CompareRealLife(&spoiled, 9, b, &p, why), 0);
    EXPECT_NE(why.find("games started"), std::string::npos) << why;

    spoiled = r;
    PLAYERDB_SetFileAttribute(&spoiled, 142, 25, 999); // strikeouts against, split 25
    EXPECT_EQ(QVDATA_CompareRealLife(&spoiled, 9, b, &p, why), 0);
    EXPECT_NE(why.find("opponents' figure 17 of split 25"), std::string::npos) << why;
}

} // namespace
