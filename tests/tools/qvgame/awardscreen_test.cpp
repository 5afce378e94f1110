// The awards screen walked by the harness over the built layouts and league: FORWARD on a
// season's awards keeps this season's ratings for the next one in a career only, and the
// pages as they look with their winners' statistics.
#include "feawards.h"
#include "feseason.h"
#include "golden.h"
#include "league.h"
#include "playoff.h"
#include "screenfixture.h"
#include "stats.h"

namespace {

int testrating(int team, int slot) { return 40 + (team + slot) % 30; }

class AwardScreen : public savescreens::SaveScreens {
  protected:
    void TearDown() override {
        LEAGUE_seasonRating = nullptr;
        FE_settings.byte(FE_CAREERMODE) = 0;
        SaveScreens::TearDown();
    }
};

TEST_F(AwardScreen, ForwardCarriesTheSeasonsRatingsInACareerOnly) {
    for (const int career : {0, 1}) {
        SCOPED_TRACE(career);
        LEAGUE_ResetRosters();
        LEAGUE_seasonRating = testrating;
        FE_settings.byte(FE_CAREERMODE) = uint8_t(career);
        FE_settings.byte(FE_CARRIEDRATINGS) = 0;
        for (int slot = 0; slot < 3; slot++) LEAGUE_SetCachedRating(4, slot, 7);
        FE_SetFlow(15, 0);
        EXPECT_EQ(run(52, "idle 2\nclick FORWARD\n"), 37) << "back to the hub";
        EXPECT_EQ(FE_settings.byte(FE_CARRIEDRATINGS), career);
        for (int slot = 0; slot < 3; slot++)
            EXPECT_EQ(LEAGUE_GetCachedRating(4, slot), career ? testrating(4, slot) : 7) << slot;
    }
}

// After the final, FORWARD opens a CAREER league's off-season on the trade screen and sends
// any other league back to single games; the mode is the league's, as a loaded save has it.
TEST_F(AwardScreen, TheFinalsForwardLeadsACareerToItsOffSeason) {
    LEAGUE_ResetRosters();
    PLAYOFF_ResetRecord(PLAYOFF_GetRecord());
    for (const int career : {1, 0}) {
        SCOPED_TRACE(career);
        FE_settings.byte(FE_CAREERMODE) = uint8_t(career);
        FE_SetFlow(14, 2); // after a playoff game
        EXPECT_EQ(run(52, "idle 2\nclick FORWARD\n"), career ? 48 : 2);
        EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), career);
    }
}

// The season's awards with a batter and a pitcher of team 4 far ahead of everyone: the
// statistics grid shows their figures, labels above values, the name fits its line whole
// words at a time and the trophy text stays inside its panel.
TEST_F(AwardScreen, TheSeasonPagesShowTheWinnersStatistics) {
    LEAGUE_ResetRosters();
    LEAGUE_ResetSeasonData();
    STATS_BatterBlock b{};
    const struct {
        int id, value;
    } batting[] = {{STATS_ATBATS, 560}, {STATS_SINGLES, 120}, {STATS_DOUBLES, 30},
                   {STATS_HOMERUNS, 40}, {STATS_RBI, 110},   {STATS_RUNS, 100},
                   {STATS_STOLENBASES, 20}};
    for (const auto &f : batting) STATS_SetBatterField(b, f.id, f.value, 0);
    LEAGUE_StoreBatterStats(4, 0, &b);
    int pitcher = 0;
    while (pitcher < 24 && LEAGUE_GetSlotPosition(4, pitcher) != 1) pitcher++;
    STATS_PitcherBlock p{};
    STATS_SetPitcherField(p, STATS_OUTS, 650, STATS_FIRSTPITCHING);
    STATS_SetPitcherField(p, STATS_WINS, 18, STATS_FIRSTPITCHING);
    STATS_SetPitcherField(p, STATS_LOSSES, 7, STATS_FIRSTPITCHING);
    STATS_SetPitcherField(p, STATS_EARNEDRUNS, 60, STATS_FIRSTPITCHING);
    STATS_SetPitcherField(p, STATS_STRIKEOUTS, 210, STATS_FIRSTOPPONENTS);
    LEAGUE_StorePitcherStats(4, pitcher, &p);
    const std::string shots = (dir / "shots").string();
    std::filesystem::create_directories(shots);
    std::vector<FEHARNESS_Step> steps;
    std::string error;
    ASSERT_TRUE(FEHARNESS_Parse("idle 2\nshot fe_awards_mvp\n"
                                "click RIGHTBUTTON\nidle 2\nexpect frame TITLELIST 3\nclick RIGHTBUTTON\nidle 2\n"
                                "expect frame TITLELIST 4\n"
                                "shot fe_awards_pitcher\nclick BACK\n",
                                steps, error))
        << error;
    FE_SetFlow(17, 2);
    FE_settings.byte(FE_GAMEMODE) = 1;
    FEHARNESS_Start(steps, &savescreens::testSink, shots);
    FE_frameHook = savescreens::frame;
    FE_screenLoop.running = 52;
    FE_screenTable[52](52);
    FE_frameHook = nullptr;
    FEHARNESS_Stop();
    FE_settings.byte(FE_GAMEMODE) = 0;
    for (const char *name : {"fe_awards_mvp", "fe_awards_pitcher"}) {
        qvtest::Picture pic;
        ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", pic)) << name;
        EXPECT_TRUE(qvtest::matchesgolden(name, pic.pixels.data(), pic.width, pic.height,
                                          pic.width * 4))
            << name;
    }
}

} // namespace
