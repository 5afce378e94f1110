// The trade screen walked by the harness over the built layouts and league: an even swap
// done at once, a career swap's cost dialog naming the free agents as payers, the refusal
// without enough points, the team steps, the screen as it looks, and a CAREER league saved by
// one program and loaded by another.
#include "fetrade.h"
#include "feres.h"
#include "feseason.h"
#include "festatsrating.h"
#include "golden.h"
#include "menurun.h"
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

// The same in programs of their own, as a player meets it: one sets up a CAREER season and
// saves it on its first day and again at the start of its playoffs; a fresh one loads the
// season, whose trade screen shows the bank and charges a swap, then loads the playoffs and
// plays them, and the final's FORWARD opens the off-season.
TEST_F(TradeScreen, ACareerSavedByOneProgramIsACareerInTheNext) {
    // The programs start without the intro movies: nothing here looks at the start-up.
    menutest::runfolder() = dir.path().string();
    ASSERT_TRUE(qvtest::userinstall(menutest::install(), dir.path(), false));
    const std::string save = "wait node LOADSAVEDG\nclick LOADSAVEDG 20 40\ntype Career\n"
                             "click LSSAVEBUTTON\nidle 3\n"
                             // Loading the slot just written goes back to the hub.
                             "click LSLOADBUTTON\nwait screen 37\n";
    std::string first = "wait screen 2\nclick SEASON\nwait screen 34\n"
                        "click RGHTBUTMODE\nexpect text TEXTMODE CAREER\n"
                        "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                        "click FORWARD\nwait screen 35\nclick FORWARD\nwait node NONAME\n"
                        "click NONAMENO\nwait screen 37\nclick SEASONLOADSAVE\nwait screen 10\n" +
                        save;
    // The season played to its awards and on to the playoffs' hub, saved there.
    const std::string season = menutest::seasonToAwards(7);
    first += season.substr(season.find("wait screen 37\n", season.find("click NONAMENO")) + 15) +
             "click FORWARD\nwait screen 28\nclick FORWARD\nwait screen 37\n"
             "click PLAYOFFLOADSAVE\nwait screen 12\n" +
             save;
    const menutest::MenuRun one = menutest::menus(first, {"--ticks", "400000"}, 600);
    ASSERT_NE(one.output.find("the script ran to its end"), std::string::npos) << one.output;
    ASSERT_TRUE(SAVE_IsSlotValid(SAVE_SEASON, 2));
    ASSERT_TRUE(SAVE_IsSlotValid(SAVE_PLAYOFFS, 2));

    // The swap the fresh program is to offer, worked out here on the same league as it
    // stood on the first day: a player of club 0 and a better one of the same position from
    // the pool, both in their lists' first windows, far enough apart for the club to pay.
    LEAGUE_seasonRating = FESTATS_SeasonRating;
    FETRADE_BuildList(1, FETRADE_POOL);
    int mineRow = -1, poolRow = -1;
    for (int r = 0; r < 13 && mineRow < 0; r++)
        for (int p = 0; p < 13 && mineRow < 0; p++) {
            const FETRADE_Entry e = FETRADE_sides[1].entries[p];
            const int d = FETRADE_Rating(e.team, e.slot) - FETRADE_Rating(0, r);
            if (LEAGUE_GetSlotPosition(0, r) == LEAGUE_GetSlotPosition(e.team, e.slot) &&
                FETRADE_Cost(d) > 0 && FETRADE_Cost(d) <= 200 &&
                LEAGUE_IsTradeValid(0, r, e.team, e.slot))
                mineRow = r, poolRow = p;
        }
    ASSERT_GE(mineRow, 0);
    const FETRADE_Entry theirs = FETRADE_sides[1].entries[poolRow];
    const int d = FETRADE_Rating(theirs.team, theirs.slot) - FETRADE_Rating(0, mineRow);
    const int cost = FETRADE_Cost(d);
    const int bank0 = 200 - cost, bank1 = 200 + cost;

    std::string second = "wait screen 2\nclick LOAD\nwait screen 8\nwait node LOADSAVEDG\n"
                         "click SEASONBUTTON\nidle 3\nclick LOADSAVEDG 20 40\n"
                         "click LDLOADBUTTON\nwait screen 37\nclick SEASONROSTER\nwait screen 30\n"
                         "click TRADES\nwait screen 48\nwait node DATAGRID1\n"
                         "expect frame SHAPELIST2 0\nexpect text BANKPOINTS0 200\n"
                         "expect text BANKPOINTS1 200\n" +
                         row("DATAGRID2", mineRow) + row("DATAGRID1", poolRow) +
                         row("DATAGRID1", poolRow) + "wait node OVERLAY2\nexpect text POINTSTEXT " +
                         std::to_string(cost) + "\nclick YESBUTTON\nidle 2\nexpect text BANKPOINTS0 " +
                         std::to_string(bank0) + "\nexpect text BANKPOINTS1 " +
                         std::to_string(bank1) +
                         "\nclick SETUP\nwait node QUITMODE\nclick QUITMODEYES\nwait screen 2\n"
                         "click LOAD\nwait screen 8\nwait node LOADSAVEDG\nclick PLAYOFFBUTTON\n"
                         "idle 3\nclick LOADSAVEDG 20 40\nclick LDLOADBUTTON\nwait screen 37\n";
    for (int round = 0; round < 3; round++)
        second += "click FORWARD\nwait screen 28 5000\nclick FORWARD\nidle 5\n";
    second += "wait screen 52\nexpect frame TITLELIST 0\nclick FORWARD\nwait screen 48\n"
              "wait node DATAGRID1\n";
    const menutest::MenuRun two = menutest::menus(second, {"--ticks", "400000"}, 600);
    menutest::runfolder().clear();
    EXPECT_NE(two.output.find("the script ran to its end"), std::string::npos) << two.output;
    // Two visits to the trade screen: from the roster, and the off-season after the final.
    EXPECT_EQ(menutest::count(two.output, "[FE] screen 48\n"), 2u) << two.output;
    EXPECT_EQ(menutest::count(two.output, "[FE] playoff game "), 7u) << two.output;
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
