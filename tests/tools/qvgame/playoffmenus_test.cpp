// The playoffs and the all-star break through the menus: set-up, team pick, the hub's playoff
// day, the simulated games, the bracket and the awards, walked by a script through qvgame
// --menus on the null back ends.
#include "golden.h"
#include "leaguedb.h"
#include "menurun.h"
#include "playoff.h"

#include <cstdio>
#include <unistd.h>

using namespace menutest;

// PLAYOFFS from the title with one-game series and no user team: each round's four, two and
// one games are simulated from the hub, the bracket follows each round, and after the final
// the champion's page hands the front end back to the main menu.
TEST_F(Menus, ThePlayoffsArePlayedFromTheMenuToTheirChampion) {
    qvtest::instancetag("playoff-road");
    std::string script = "wait screen 2\n"
                         "click PLAYOFFS\n"
                         "wait screen 55\n"
                         "expect text TEXTNUMBOFGAMES 5-7-7\n"
                         "click LEFTBUTNUMGAME\nclick LEFTBUTNUMGAME\nclick LEFTBUTNUMGAME\n"
                         "expect text TEXTNUMBOFGAMES 1-1-1\n"
                         "click FORWARD\n"
                         "wait screen 27\n"
                         "click BUTTONGRPALTOP/BUTTONTONATL\n"
                         "idle 40\nshot fe_playoff_pick\n"
                         "click FORWARD\n"
                         "wait screen 37\n"
                         "expect text PLYTEXT Division Series\n";
    // The bracket's strip scrolls half a screen at a time while the pointer rests at an edge.
    script += "click FORWARD\nwait screen 28 5000\n"
              "point 636 240\nidle 60\npoint 320 240\nidle 5\npoint 2 240\nidle 60\n"
              "point 320 240\nclick FORWARD\nwait screen 37\n"
              "expect text PLYTEXT Championship Series\n";
    script += "click FORWARD\nwait screen 28 5000\nclick FORWARD\nwait screen 37\n"
              "expect text PLYTEXT World Series\n";
    // After the final the bracket leads to the champion's page, and on to the main menu.
    script += "click FORWARD\nwait screen 28 5000\nclick FORWARD\nwait screen 52\n"
              "expect frame TITLELIST 0\n"
              "click FORWARD\nwait screen 2\n";
    char folder[] = "/tmp/qvplayoffpick.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const MenuRun r = menus(script, {"--ticks", "200000", "--shot", folder}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    int games = 0;
    for (size_t at = r.output.find("[FE] playoff game"); at != std::string::npos;
         at = r.output.find("[FE] playoff game", at + 1))
        games++;
    EXPECT_EQ(games, 7) << r.output;
    // The team pick with its first slot chosen: the names readable on their plates.
    checkShots(folder, {"fe_playoff_pick"});
}

// 3-3-5 with the first slot's team marked as the user's: its series opens the day, so its
// game is set up at once and played through the pre-game screens (the computer on both
// sides); after it the box score and the bracket lead back to the hub, whose FORWARD then
// simulates the three other series' first games and returns to the bracket.
TEST_F(Menus, AUsersPlayoffGameIsPlayedAndTheOthersSimulated) {
    qvtest::instancetag("playoff-user");
    const std::string path = leaguefile();
    ASSERT_FALSE(path.empty());
    const MenuRun r = menus("wait screen 2\n"
                            "click PLAYOFFS\n"
                            "wait screen 55\n"
                            "click LEFTBUTNUMGAME\n"
                            "expect text TEXTNUMBOFGAMES 3-3-5\n"
                            "click FORWARD\n"
                            "wait screen 27\n"
                            "click TEAMGROUP1/SLOT\n"
                            "wait node TEAMGROUP1/USER\n"
                            "click FORWARD\n"
                            "wait screen 37\n" +
                                toTheUsersGame +
                                "wait games 1 10\n"
                                "wait screen 64\n"
                                "click FORWARD\n"
                                "wait screen 28\n"
                                "click FORWARD\n"
                                "wait screen 37\n"
                                "click FORWARD\n"
                                "wait screen 28 5000\n"
                                // The first series on its own calendar and back.
                                "click TEAMGROUP1/TEAMBOX\n"
                                "click MATCHUPOPTION\n"
                                "wait screen 29\n"
                                "click FORWARD\n"
                                "wait screen 28\n",
                            {"--ticks", "200000", "--league-out", path}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[FE] playoff game 1 of slot 0"), std::string::npos)
        << "the user's game is not simulated";
    for (const char *slot : {"slot 3:", "slot 6:", "slot 9:"})
        EXPECT_NE(r.output.find(std::string("[FE] playoff game 1 of ") + slot), std::string::npos)
            << slot << r.output;
    // The league kept: every series' first game played, the user's with its result.
    PLAYOFF_Record p;
    ASSERT_NO_FATAL_FAILURE(readseason(path, p));
    EXPECT_EQ(p.user[5], 1);
    for (int slot : {0, 3, 6, 9}) EXPECT_TRUE(PLAYOFF_Played(p.slots[slot])) << slot;
    EXPECT_FALSE(p.slots[0].word0 & PLAYOFF_S_SIMULATE);
    EXPECT_EQ(PLAYOFF_TeamB(p.slots[0]), 5) << "slot 0's team is team B of series 0";
    const PLAYOFF_TeamRecord &t = p.teams[0];
    EXPECT_EQ(t.games, 1);
    EXPECT_EQ(t.runsScored, PLAYOFF_RunsB(p.slots[0]));
}

// A 15-game season with no user team played to its end, then on: the four season awards
// (the arrows stopping at pages 2 and 5), the bracket the season's standings seeded, the
// seven games of one-game series (a decided series on its calendar after the first round;
// the strip moved to the final, a finalist picked and the final's calendar after the
// second), the champion's and the final MVP's pages, and the main menu. The league kept
// holds a finished bracket whose champion won the final; the playoff screens match their
// goldens.
TEST_F(Menus, AFinishedSeasonGoesOnThroughItsAwardsAndPlayoffs) {
    qvtest::instancetag("season-playoffs");
    char folder[] = "/tmp/qvplayoffshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    std::string script = menutest::seasonToAwards();
    // The season's awards carry the season's title, the final's pages the playoffs'.
    script += "expect frame TITLELIST 2\n"
              "expect frame MODE 7\n"
              "idle 40\nshot fe_playoff_awards\n"
              "click LEFTBUTTON\nidle 2\nexpect frame TITLELIST 2\n"
              "click RIGHTBUTTON\nclick RIGHTBUTTON\nclick RIGHTBUTTON\nidle 2\n"
              "expect frame TITLELIST 5\n"
              "expect frame TROPHYLIST 2\n"
              "click RIGHTBUTTON\nidle 2\nexpect frame TITLELIST 5\n"
              "click FORWARD\n"
              "wait screen 28\n"
              "idle 40\nshot fe_playoff_schedule\n"
              "click FORWARD\n"
              "wait screen 37\n"
              "expect text PLYTEXT Division Series\n"
              "idle 40\nshot fe_playoff_hub\n";
    // The pointer at the strip's right edge moves it half a screen; twice brings the final.
    const std::string stripright = "point 636 240\nidle 2\npoint 320 240\nidle 20\n";
    for (int round = 0; round < 3; round++) {
        script += "click FORWARD\nwait screen 28 5000\n";
        if (round == 0)
            script += "click TEAMGROUP1/TEAMBOX\nclick MATCHUPOPTION\nwait screen 29\n"
                      "idle 40\nshot fe_playoff_series\n"
                      "click FORWARD\nwait screen 28\n";
        if (round == 1)
            script += stripright + stripright +
                      "click TEAMGROUP13/TEAMBOX\nidle 40\nshot fe_playoff_finalists\n"
                      "click MATCHUPOPTION\nwait screen 29\n"
                      "idle 40\nshot fe_playoff_finalseries\n"
                      "click FORWARD\nwait screen 28\n";
        script += "click FORWARD\nidle 5\n";
    }
    script += "wait screen 52\n"
              "expect frame TITLELIST 0\n"
              "expect frame MODE 6\n"
              "idle 40\nshot fe_playoff_champion\n"
              "click RIGHTBUTTON\nidle 2\nexpect frame TITLELIST 1\n"
              "idle 40\nshot fe_playoff_finalmvp\n"
              "click RIGHTBUTTON\nidle 2\nexpect frame TITLELIST 1\n"
              "click FORWARD\n"
              "wait screen 2\n";
    const std::string path = leaguefile();
    ASSERT_FALSE(path.empty());
    const MenuRun r =
        menus(script, {"--ticks", "400000", "--league-out", path, "--shot", shots}, 600);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    checkShots(shots, {"fe_playoff_awards", "fe_playoff_schedule", "fe_playoff_hub",
                       "fe_playoff_series", "fe_playoff_finalists", "fe_playoff_finalseries",
                       "fe_playoff_champion", "fe_playoff_finalmvp"});
    int games = 0;
    for (size_t at = r.output.find("[FE] playoff game"); at != std::string::npos;
         at = r.output.find("[FE] playoff game", at + 1))
        games++;
    EXPECT_EQ(games, 7) << r.output;
    PLAYOFF_Record p;
    ASSERT_NO_FATAL_FAILURE(readseason(path, p));
    EXPECT_EQ(PLAYOFF_Round(&p), 3);
    for (int slot = 0; slot < 7; slot++) EXPECT_TRUE(PLAYOFF_Played(p.slots[slot])) << slot;
    const PLAYOFF_Slot &final = p.slots[6];
    EXPECT_EQ(p.champion, PLAYOFF_RunsA(final) > PLAYOFF_RunsB(final) ? PLAYOFF_TeamA(final)
                                                                      : PLAYOFF_TeamB(final));
    // Each round's teams are the previous round's winners.
    for (int s = 4; s < 7; s++) {
        const int first = s == 6 ? 4 : (s - 4) * 2;
        auto winner = [&p](int slot) {
            const PLAYOFF_Slot &g = p.slots[slot];
            return PLAYOFF_RunsA(g) > PLAYOFF_RunsB(g) ? PLAYOFF_TeamA(g) : PLAYOFF_TeamB(g);
        };
        EXPECT_EQ(PLAYOFF_TeamA(p.slots[s]), winner(first)) << s;
        EXPECT_EQ(PLAYOFF_TeamB(p.slots[s]), winner(first + 1)) << s;
    }
}

// The all-star break from the hub: the same season's eleventh day holds only the all-star
// game, which the season leaves to the user; with the keyboard on no side the computer
// plays both squads through the pre-game screens, and its box score leads back to the hub.
TEST_F(Menus, TheAllStarGameIsPlayedFromTheHubWithItsBoxScore) {
    qvtest::instancetag("season-allstar");
    char folder[] = "/tmp/qvallstarshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const std::string day = "click FORWARD\nwait screen 39 5000\nclick FORWARD\nwait screen 37\n";
    std::string script = toTheHub;
    for (int i = 0; i < 10; i++) script += day;
    script += toTheUsersGame + "wait games 1 10\n"
                               "wait screen 64\n"
                               "idle 40\nshot fe_allstar_box\n"
                               "click FORWARD\n"
                               "wait screen 37\n";
    const MenuRun r = menus(script, {"--ticks", "400000", "--shot", shots}, 600);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("season day 10: 15 games simulated"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("season day 11:"), std::string::npos)
        << "the all-star game was played, not simulated" << r.output;
    // The squads' names and logos, the all-star title and the game's line score.
    qvtest::Picture p;
    ASSERT_TRUE(qvtest::readpng(shots + "/fe_allstar_box.png", p));
    EXPECT_TRUE(
        qvtest::matchesgolden("fe_allstar_box", p.pixels.data(), p.width, p.height, p.width * 4));
    std::remove((shots + "/fe_allstar_box.png").c_str());
    rmdir(folder);
}
