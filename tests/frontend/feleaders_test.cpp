// League leaders over the test install tree's league with last year's figures: rankings in
// descending order with ties in team, then slot order, only qualified players ranked in the
// rate categories, and the leader marks taken from the 1st, 10th and 20th of each ranking.
#include "../game/gamefixture.h"

#include "feleaders.h"
#include "feres.h"
#include "festats.h"
#include "league.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Leaders : public gametest::GameFixture {};

TEST_F(Leaders, RankingsAndMarks) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    FE_settings.byte(FE_GAMEMODE) = 0;
    for (int id : {3, 0, 34, 31}) {
        for (int group = 0; group < 2; group++) {
            int32_t teams[20], slots[20], values[20];
            FELEADERS_RankPlayers(teams, slots, values, id, group, 1, 20);
            int filled = 0;
            for (int k = 0; k < 20; k++) {
                if (teams[k] < 0) {
                    EXPECT_EQ(slots[k], -1);
                    EXPECT_EQ(values[k], -1);
                    continue;
                }
                filled++;
                EXPECT_EQ(teams[k] <= 13, group == 0) << id << " " << k;
                if (k == 0) continue;
                ASSERT_GE(values[k - 1], values[k]) << id << " " << k;
                if (values[k - 1] == values[k]) { // ties keep team, then slot order
                    EXPECT_TRUE(teams[k - 1] < teams[k] ||
                                (teams[k - 1] == teams[k] && slots[k - 1] < slots[k]))
                        << id << " " << k;
                }
            }
            EXPECT_GT(filled, 0) << id << " " << group;
            // Rate statistics: every ranked player qualifies.
            for (int k = 0; k < 20 && teams[k] >= 0; k++) {
                STATS_BatterBlock batter{};
                STATS_PitcherBlock pitcher{};
                LEAGUE_GetBatterStatsNoSplits(teams[k], slots[k], &batter, 1);
                const bool pitches = LEAGUE_GetSlotPosition(teams[k], slots[k]) == 1;
                if (pitches) LEAGUE_GetPitcherStatsNoSplits(teams[k], slots[k], &pitcher, 1);
                EXPECT_EQ(FELEADERS_IsQualified(teams[k], nullptr, &batter,
                                                pitches ? &pitcher : nullptr, 1, id),
                          1);
                if (id == 0) {
                    EXPECT_GT(STATS_GetBatterStat(batter, 1, 0), 388);
                }
                if (id == 34) {
                    EXPECT_GE(STATS_GetPitcherStat(pitcher, 54, 14), 441);
                }
            }
        }
    }
    FELEADERS_FillLeaderMarks(1);
    EXPECT_EQ(FE_leaderMarks.seasonGames, 162);
    EXPECT_EQ(FE_leaderMarks.homeGames, 162);
    for (int league = 0; league < 2; league++) {
        int32_t teams[20], slots[20], values[20];
        FELEADERS_RankPlayers(teams, slots, values, 3, league, 1, 20); // home runs
        EXPECT_EQ(FE_leaderMarks.marks[league][0][0], int16_t(values[0]));
        EXPECT_EQ(FE_leaderMarks.marks[league][0][1], int16_t(values[9]));
        EXPECT_EQ(FE_leaderMarks.marks[league][0][2], int16_t(values[19]));
        EXPECT_GE(FE_leaderMarks.marks[league][0][0], FE_leaderMarks.marks[league][0][1]);
    }
}

// The menus fill the marks as their common resources come up, and again at every return to
// them, so that each game's captions compare against marks of their own.
TEST_F(Leaders, TheMenusResourcesFillTheMarks) {
    if (!useinstall()) GTEST_SKIP() << "no test install tree";
    FELEADERS_FillLeaderMarks(1);
    const FE_LeaderMarks direct = FE_leaderMarks;
    for (int pass = 0; pass < 2; pass++) {
        FE_leaderMarks = {};
        FERES_LoadCommonResources();
        EXPECT_EQ(FE_leaderMarks.filled, 1) << pass;
        EXPECT_EQ(std::memcmp(FE_leaderMarks.marks, direct.marks, sizeof direct.marks), 0) << pass;
        EXPECT_EQ(FE_leaderMarks.seasonGames, direct.seasonGames) << pass;
    }
    FERES_FreeCommonResources();
}

} // namespace
