// The trade screen walked by the harness over the built layouts and league: an even swap
// done at once, a career swap's cost dialog naming the free agents as payers, the refusal
// without enough points, the team steps, and the screen as it looks.
#include "fetrade.h"
#include "feres.h"
#include "feseason.h"
#include "golden.h"
#include "screenfixture.h"
#include "trade.h"

#include <map>

namespace {

std::map<int, int> ratings; // by player id; everybody else 50

int testrating(int team, int slot) {
    const auto it = ratings.find(LEAGUE_GetSlotPlayerId(team, slot));
    return it == ratings.end() ? 50 : it->second;
}

class TradeScreen : public savescreens::SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        if (IsSkipped()) return;
        LEAGUE_ResetRosters();
        ratings.clear();
        LEAGUE_seasonRating = testrating;
        FE_settings.byte(FE_CAREERMODE) = 0;
        for (int team = 0; team < 36; team++) LEAGUE_SetTradePoints(team, 300);
        FE_selTeam = 3;
        FE_screenLoop.returnScreen = 30;
        shots = (dir / "shots").string();
        std::filesystem::create_directories(shots);
        // Side 0's entry that plays the position of the pool's first player.
        FETRADE_BuildList(1, FETRADE_POOL);
        pool = FETRADE_sides[1].entries[0];
        const int position = LEAGUE_GetSlotPosition(pool.team, pool.slot);
        for (int slot = 24; slot >= 0; slot--)
            if (LEAGUE_GetSlotPosition(3, slot) == position) mine = slot;
    }
    void TearDown() override {
        LEAGUE_seasonRating = nullptr;
        FE_settings.byte(FE_CAREERMODE) = 0;
        SaveScreens::TearDown();
    }
    int runShots(const std::string &script) {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        EXPECT_TRUE(FEHARNESS_Parse(script, steps, error)) << error;
        FEHARNESS_Start(steps, &savescreens::testSink, shots);
        FE_frameHook = savescreens::frame;
        FE_screenLoop.running = 48;
        FE_screenTable[48](48);
        FE_frameHook = nullptr;
        EXPECT_GE(FEHARNESS_state.at + 1, FEHARNESS_state.steps.size())
            << "the screen ended before the script";
        FEHARNESS_Stop();
        return FE_screenLoop.chosen;
    }
    static std::string row(const char *grid, int r) {
        return "click " + std::string(grid) + " 100 " + std::to_string(14 * (r + 1) + 7) + "\n";
    }
    // Side 0 selects `mine`, side 1 clicks its selected first entry: the proposal.
    std::string propose() const { return row("DATAGRID2", mine) + row("DATAGRID1", 0); }
    int id(FETRADE_Entry e) const { return LEAGUE_GetSlotPlayerId(e.team, e.slot); }
    FETRADE_Entry pool{};
    int mine = -1;
    std::string shots;
};

TEST_F(TradeScreen, AnEvenSwapIsDoneAtOnce) {
    ASSERT_GE(mine, 0);
    ASSERT_LT(mine, 13) << "the row is in the first window";
    const int theirs = id(pool), ours = LEAGUE_GetSlotPlayerId(3, mine);
    ratings = {{theirs, 52}, {ours, 50}};
    runShots("wait node DATAGRID1\nidle 2\nshot fe_trade\n" + propose() +
             "idle 2\nexpect value OVERLAY3 -1\nclick FORWARD\n");
    qvtest::Picture p;
    ASSERT_TRUE(qvtest::readpng(shots + "/fe_trade.png", p));
    EXPECT_TRUE(qvtest::matchesgolden("fe_trade", p.pixels.data(), p.width, p.height, p.width * 4));
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(3, mine), theirs);
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(pool.team, pool.slot), ours);
    EXPECT_EQ(FE_screenLoop.chosen, 30) << "back to the roster";
}

TEST_F(TradeScreen, ACareerSwapCostsTheReceiverOfTheBetterPlayer) {
    FE_settings.byte(FE_CAREERMODE) = 1;
    const int theirs = id(pool), ours = LEAGUE_GetSlotPlayerId(3, mine);
    // The pool gets the better player and pays 50; the club's bank stays out of it.
    ratings = {{theirs, 40}, {ours, 52}};
    runShots("wait node DATAGRID1\n" + propose() +
             "wait node OVERLAY2\nexpect text POINTSTEXT 50\n"
             "expect text TEAMTEXT the Free Agents\n"
             "click YESBUTTON\nidle 2\nexpect text BANKPOINTS1 250\n"
             "expect text BANKPOINTS0 350\nclick SETUP\nidle 2\nclick QUITMODENO\nclick FORWARD\n");
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(3, mine), theirs);
    EXPECT_EQ(LEAGUE_GetTradePoints(FETRADE_POOL), 250);
}

// A CAREER league is a CAREER league after a save and a load: the mode travels in the
// saved settings, so the loaded league shows its bank and a swap costs points.
TEST_F(TradeScreen, ACareerLeagueLoadedFromItsSaveKeepsItsBankAndCosts) {
    FE_settings.byte(FE_CAREERMODE) = 1;
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    ASSERT_EQ(SAVE_WriteGame(SAVE_SEASON, 7, "Career"), SAVE_OK);
    // Everything the save carries is forgotten before the load.
    FE_settings.byte(FE_CAREERMODE) = 0;
    for (int team = 0; team < 36; team++) LEAGUE_SetTradePoints(team, 0);
    ASSERT_EQ(SAVE_ReadGame(SAVE_SEASON, 7), SAVE_OK);
    EXPECT_EQ(FE_settings.byte(FE_CAREERMODE), 1);
    const int theirs = id(pool), ours = LEAGUE_GetSlotPlayerId(3, mine);
    ratings = {{theirs, 64}, {ours, 52}}; // the club gets the better player: 50 points
    runShots("wait node DATAGRID1\nwait node BANKPOINTS0\nexpect text BANKPOINTS0 300\n" +
             propose() + "wait node OVERLAY2\nexpect text POINTSTEXT 50\nclick YESBUTTON\n"
                         "idle 2\nexpect text BANKPOINTS0 250\nclick FORWARD\n");
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(3, mine), theirs);
    EXPECT_EQ(LEAGUE_GetTradePoints(3), 250);
    EXPECT_EQ(LEAGUE_GetTradePoints(FETRADE_POOL), 350);
}

TEST_F(TradeScreen, WithoutEnoughPointsNothingChanges) {
    FE_settings.byte(FE_CAREERMODE) = 1;
    const int ours = LEAGUE_GetSlotPlayerId(3, mine);
    ratings = {{id(pool), 64}, {ours, 52}};
    LEAGUE_SetTradePoints(3, 40);
    runShots("wait node DATAGRID1\n" + propose() +
             "wait node OVERLAY2\nexpect text TEAMTEXT the " + FERES_teamNicknames[3] +
             "\nclick YESBUTTON\nwait node OVERLAY4\nclick CONCEDEBUTTON\nidle 2\n"
             "expect value OVERLAY4 -1\nclick FORWARD\n");
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(3, mine), ours);
    EXPECT_EQ(LEAGUE_GetTradePoints(3), 40);
}

TEST_F(TradeScreen, TeamStepsPassThePool) {
    FE_selTeam = 0;
    runShots("wait node DATAGRID1\nexpect frame SHAPELIST2 0\n"
             "click BUTTON2\nexpect frame SHAPELIST2 29\n"
             "click BUTTON1\nexpect frame SHAPELIST2 0\n"
             "click BUTTON3\nexpect frame SHAPELIST5 1\n"
             "click BUTTON6\nexpect text TEXT1 PTS  RBI  AB\n"
             "click FORWARD\n");
    EXPECT_EQ(FETRADE_sides[0].team, 0);
    EXPECT_EQ(FETRADE_sides[1].team, 1);
}

} // namespace
