// The team roster screen walked by the harness over the built layouts and league: its four
// pages, edits by clicks reaching the game being set up and the lineup card, the team
// switch, the caller kept across the screens it opens, and what each page looks like.
#include "feroster.h"
#include "feres.h"
#include "golden.h"
#include "lineupedit.h"
#include "matchsetup.h"
#include "screenfixture.h"

namespace {

class RosterScreen : public savescreens::SaveScreens {
  protected:
    void SetUp() override {
        SaveScreens::SetUp();
        if (IsSkipped()) return;
        LEAGUE_ResetRosters();
        FE_settings.byte(FE_DHRULE) = 0;
        FERES_SetSetupTeam(0, 3);
        FERES_SetSetupTeam(1, 20);
        ROSTER_SetupMatch(3, 20);
        FE_screenLoop.returnScreen = 6;
        shots = (dir / "shots").string();
        std::filesystem::create_directories(shots);
    }
    // Runs screen 30 under the script, with shots written to the test's folder.
    int runShots(const std::string &script) {
        std::vector<FEHARNESS_Step> steps;
        std::string error;
        EXPECT_TRUE(FEHARNESS_Parse(script, steps, error)) << error;
        FEHARNESS_Start(steps, &savescreens::testSink, shots);
        FE_frameHook = savescreens::frame;
        FE_screenLoop.running = 30;
        FE_screenTable[30](30);
        FE_frameHook = nullptr;
        EXPECT_GE(FEHARNESS_state.at + 1, FEHARNESS_state.steps.size())
            << "the screen ended before the script";
        FEHARNESS_Stop();
        return FE_screenLoop.chosen;
    }
    void golden(const char *name) {
        qvtest::Picture p;
        ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name;
        EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4))
            << name;
    }
    // A click on body row `row` (0 the first below the header) of a grid, in its name column.
    static std::string row(const char *grid, int r) {
        return "click " + std::string(grid) + " 100 " + std::to_string(13 * (r + 1) + 6) + "\n";
    }
    std::string shots;
};

TEST_F(RosterScreen, ThePagesAsTheyLook) {
    runShots("wait node HITTERGRIDR\nidle 2\nshot fe_roster_roster\n"
             "click LINEUPCARD\nidle 2\nshot fe_roster_lineup\n"
             "click ROSTERL\nclick PITROTATION\nidle 2\nshot fe_roster_pitching\n"
             "click ROSTERP\nclick DEFENSE\nidle 2\nshot fe_roster_defense\n"
             "click BACK\n");
    for (const char *name :
         {"fe_roster_roster", "fe_roster_lineup", "fe_roster_pitching", "fe_roster_defense"})
        golden(name);
    EXPECT_EQ(FE_screenLoop.chosen, 6) << "BACK goes to the caller";
}

// From the controller set-up: a batting-order swap, a bench substitution and a rotation
// swap by clicks, each in the game being set up at once and on the lineup card after.
TEST_F(RosterScreen, ClickedEditsReachTheGameAndTheCard) {
    FEROSTER_Begin(3, 0); // the lists as the screen will build them
    const FEROSTER_State before = FEROSTER_state;
    ASSERT_EQ(before.lineup.count, 9);
    ASSERT_NE(LEAGUE_GetSlotPosition(3, before.bench.slots[0]), 1) << "a hitter heads the bench";
    const int p0 = before.lineup.position[0], p1 = before.lineup.position[1];
    const int newStarter = before.rotationSlots[2];
    runShots("wait node HITTERGRIDR\n"
             "click LINEUPCARD\n" +
             row("STARTGRIDL", 0) + row("STARTGRIDL", 1) + row("STARTGRIDL", 1) +
             row("BENCHGRIDL", 0) + row("STARTGRIDL", 0) + row("STARTGRIDL", 0) +
             "click ROSTERL\nclick PITROTATION\n" + row("ROTATIONGRIDP", 0) +
             row("ROTATIONGRIDP", 2) + row("ROTATIONGRIDP", 2) + "click FORWARD\n");
    EXPECT_EQ(FE_screenLoop.chosen, 6);
    // The batting order: the first two swapped, then the first replaced from the bench.
    EXPECT_EQ(GAME_block.battingOrder[0][0], p1);
    EXPECT_EQ(GAME_block.battingOrder[0][1], p0);
    EXPECT_EQ(ROSTER_ActorSlot(p1), before.bench.slots[0]);
    EXPECT_EQ(GAME_block.orderBySlot[0][0], before.bench.slots[0]);
    EXPECT_EQ(ROSTER_ActorSlot(1), newStarter) << "the new first of the rotation starts";
    const LEAGUE_LineupCard &card = LEAGUE_db->card(3);
    EXPECT_EQ(card.order[0], p1);
    EXPECT_EQ(card.fielders[p1], LEAGUE_GetSlotPlayerId(3, before.bench.slots[0]));
    EXPECT_EQ(card.rotation[0], before.rotationIds[2]);
    EXPECT_EQ(card.rotation[2], before.rotationIds[0]);
}

TEST_F(RosterScreen, TheTeamSwitchAlternatesTheSides) {
    runShots("wait node HITTERGRIDR\n"
             "expect frame LOGOLIST 3\nexpect value TEAMSB 1\n"
             "click TEAMSB/SB_LEFT\n"
             "expect frame LOGOLIST 20\nexpect value TEAMSB 0\n"
             "click PITROTATION\nexpect value STATSB 2\n"
             "click TEAMSB/SB_RIGHT\n"
             "expect frame LOGOLIST 3\nexpect value TEAMSB 1\nexpect value STATSB 33\n"
             "click TEAMSB/SB_LEFT\nidle 2\nshot fe_roster_away\n"
             "click BACK\n");
    golden("fe_roster_away");
    EXPECT_EQ(FEROSTER_state.team, 20);
    EXPECT_EQ(FEROSTER_state.side, 1);
}

TEST_F(RosterScreen, TheCallerIsKeptAcrossTheScreensItOpens) {
    runShots("wait node HITTERGRIDR\nclick BACK\n");
    EXPECT_EQ(FE_screenLoop.chosen, 6);
    for (int from : {14, 48, 56}) {
        FE_screenLoop.returnScreen = from;
        runShots("wait node HITTERGRIDR\nclick FORWARD\n");
        EXPECT_EQ(FE_screenLoop.chosen, 6) << "back from " << from;
    }
    FE_screenLoop.returnScreen = 37;
    runShots("wait node HITTERGRIDR\nclick BACK\n");
    EXPECT_EQ(FE_screenLoop.chosen, 37) << "the hub opened it";
}

} // namespace
