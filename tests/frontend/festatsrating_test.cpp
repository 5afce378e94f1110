// Season-adjusted ratings on a league made to order: the basis by day and flow, the carried
// cache early and late in a season, created players, the ladders' edges and the low-volume
// rules.
#include "league/leaguefixture.h"

#include "feflow.h"
#include "festatsrating.h"
#include "season.h"

namespace {

class Rating : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_screenLoop.flowList = 16;
        day(100, 180, 9);
    }
    void TearDown() override {
        FE_screenLoop.flowList = 0;
        League::TearDown();
    }
    void day(int today, int count, int innings) {
        SEASON_Record *r = LEAGUE_GetSeasonRecord();
        r->today = uint8_t(today);
        r->dayCount = uint8_t(count);
        r->date = (r->date & ~(0xFu << 13)) | uint32_t(innings) << 13;
    }
    int slotOf(int team, bool pitcher) {
        for (int s = 0; s < LEAGUE_GetRosterCount(team); s++)
            if ((LEAGUE_GetSlotPosition(team, s) == 1) == pitcher) return s;
        return -1;
    }
    static STATS_BatterBlock batter(std::initializer_list<std::pair<int, int>> fields) {
        STATS_BatterBlock b{};
        for (auto [id, v] : fields) STATS_SetBatterField(b, id, v, 0);
        return b;
    }
    static STATS_PitcherBlock pitcher(std::initializer_list<std::pair<int, int>> own,
                                      std::initializer_list<std::pair<int, int>> opponents) {
        STATS_PitcherBlock p{};
        for (auto [id, v] : own) STATS_SetPitcherField(p, id, v, 14);
        for (auto [id, v] : opponents) STATS_SetPitcherField(p, id, v, 20);
        return p;
    }
};

TEST_F(Rating, LaddersAndTheirEdges) {
    const FESTATS_RatingBasis season{7, false, false};
    // 30 home runs after 180 days (a = 7): 300 > 280 gives 35; 10 more than 70a gives 50.
    EXPECT_EQ(FESTATS_PowerRating(batter({{STATS_HOMERUNS, 30}}), 7), 35);
    EXPECT_EQ(FESTATS_PowerRating(batter({{STATS_HOMERUNS, 50}}), 7), 50);
    EXPECT_EQ(FESTATS_PowerRating(batter({}), 7), 10);
    // No strikeouts: contact 5; no at-bats: average 5.
    EXPECT_EQ(FESTATS_ContactRating(batter({{STATS_ATBATS, 400}}), 7), 5);
    EXPECT_EQ(FESTATS_AverageRating(batter({}), season), 5);
    // .300 over 400 at-bats: 40.
    EXPECT_EQ(FESTATS_AverageRating(batter({{STATS_ATBATS, 400}, {STATS_SINGLES, 120}}), season), 40);
    // Speed: nothing at all is 5, any triple or steal at least 10.
    EXPECT_EQ(FESTATS_SpeedRating(batter({}), 7), 5);
    EXPECT_EQ(FESTATS_SpeedRating(batter({{STATS_STOLENBASES, 1}}), 7), 10);
    // A pitcher with no walks and no hit batsmen: control 5; no innings: baserunners and
    // strikeouts 5.
    const STATS_PitcherBlock clean = pitcher({{STATS_OUTS, 300}}, {{STATS_STRIKEOUTS, 50}});
    EXPECT_EQ(FESTATS_ControlRating(clean, season), 5);
    EXPECT_EQ(FESTATS_BaserunnersRating(pitcher({}, {{STATS_HITS, 3}}), season), 5);
    EXPECT_EQ(FESTATS_StrikeoutsRating(pitcher({}, {{STATS_STRIKEOUTS, 3}}), season), 5);
    // 100 innings, 100 walks and hits: 100 per 100 innings is the top.
    EXPECT_EQ(FESTATS_BaserunnersRating(pitcher({{STATS_OUTS, 300}}, {{STATS_WALKS, 40}, {STATS_HITS, 60}}), season), 50);
    // The combination: any sub-rating of 45 or more adds 5.
    const STATS_BatterBlock slugger = batter({{STATS_HOMERUNS, 50}});
    EXPECT_EQ(FESTATS_BatterFromBlock(slugger, season), (2 * 50 + 5 + 10 + 5 + 5) / 6 + 5);
}

TEST_F(Rating, LowVolumeRules) {
    // A real-life batter with 200 at-bats in a nine-inning season: the average rating is
    // scaled by 100 x 200 / 390 = 51 per cent and raised to a multiple of 5.
    const STATS_BatterBlock b = batter({{STATS_ATBATS, 200}, {STATS_SINGLES, 70}}); // .350: 50
    EXPECT_EQ(FESTATS_AverageRating(b, {6, true, false}), 50);
    EXPECT_EQ(FESTATS_AverageRating(b, {6, true, true}), 25); // 50 x 51 / 100
    // .250 (25) scaled to 12 is raised to 15; with no hits at all 5 x 51 / 100 = 2 becomes 5.
    EXPECT_EQ(FESTATS_AverageRating(batter({{STATS_ATBATS, 200}, {STATS_SINGLES, 50}}), {6, true, true}), 15);
    EXPECT_EQ(FESTATS_AverageRating(batter({{STATS_ATBATS, 200}}), {6, true, true}), 5);
    // Few innings hold the rate ratings to 20.
    const STATS_PitcherBlock p = pitcher({{STATS_OUTS, 30}}, {{STATS_STRIKEOUTS, 20}});
    EXPECT_EQ(FESTATS_StrikeoutsRating(p, {6, true, false}), 50);
    EXPECT_EQ(FESTATS_StrikeoutsRating(p, {6, true, true}), 20);
}

TEST_F(Rating, TheBasisFollowsTheDayAndTheFlow) {
    const int team = 4, slot = slotOf(4, false);
    STATS_BatterBlock season = batter({{STATS_ATBATS, 400}, {STATS_SINGLES, 140}, {STATS_HOMERUNS, 40}});
    LEAGUE_StoreBatterStats(team, slot, &season);
    STATS_BatterBlock real{};
    LEAGUE_GetBatterStatsNoSplits(team, slot, &real, 1);
    const int fromSeason = FESTATS_BatterFromBlock(season, {100 / 30 + 1, false, false}) + 50;
    const int fromReal = FESTATS_BatterFromBlock(real, {6, true, true}) + 50;
    ASSERT_NE(fromSeason, fromReal);
    EXPECT_EQ(FESTATS_SeasonRating(team, slot), fromSeason);
    day(30, 180, 9);
    EXPECT_EQ(FESTATS_SeasonRating(team, slot), fromReal);
    // The exhibition flow reads the real figures on any day.
    day(100, 180, 9);
    FE_screenLoop.flowList = 1;
    EXPECT_EQ(FESTATS_SeasonRating(team, slot), fromReal);
}

TEST_F(Rating, CarriedRatingsEarlyLateAndBetween) {
    const int team = 6, slot = slotOf(6, true);
    LEAGUE_SetCachedRating(team, slot, 90);
    struct Case {
        int today, expected;
    } cases[] = {{20, 90}, {180, 90}, {31, -1}, {100, -1}};
    for (const Case &c : cases) {
        day(c.today, 180, 9);
        FE_settings.byte(FE_CARRIEDRATINGS) = 0;
        const int own = FESTATS_SeasonRating(team, slot);
        FE_settings.byte(FE_CARRIEDRATINGS) = 1;
        EXPECT_EQ(FESTATS_SeasonRating(team, slot), c.expected >= 0 ? c.expected : (90 + own) / 2)
            << c.today;
    }
    // An all-star squad has no row in the cache: its players keep their own rating.
    day(20, 180, 9);
    const int star = LEAGUE_GetSlotPlayerId(30, 0);
    ASSERT_GE(star, 0);
    FE_settings.byte(FE_CARRIEDRATINGS) = 0;
    const int own = FESTATS_SeasonRating(30, 0);
    FE_settings.byte(FE_CARRIEDRATINGS) = 1;
    EXPECT_EQ(FESTATS_SeasonRating(30, 0), own);
    EXPECT_GE(own, 50);
}

TEST_F(Rating, ACreatedPlayerIsRatedFromHisAttributesEarly) {
    day(10, 180, 9);
    const int id = create(0, 2, 7, "Ada Lovelace");
    int team = -1, slot = -1;
    LEAGUE_FindPlayer(id, &team, &slot);
    PLAYERDB_PlayerRatings *r = LEAGUE_GetCreatedPlayerRatings(0);
    int sum = 0, v = 30;
    for (int a : {15, 16, 17, 19, 20, 21, 22, 23}) {
        PLAYERDB_SetAttribute(r, a, v);
        sum += v;
        v += 7;
    }
    STATS_BatterBlock b = batter({{STATS_ATBATS, 400}, {STATS_HOMERUNS, 60}});
    LEAGUE_StoreBatterStats(team, slot, &b);
    EXPECT_EQ(FESTATS_SeasonRating(team, slot), sum / 16 + 50);
    // An empty slot has no rating.
    EXPECT_EQ(FESTATS_SeasonRating(team, 24), 0);
}

} // namespace
