// The playoffs through the menus: set-up, team pick, the hub's playoff day, the simulated
// games and the bracket, walked by a script through qvgame --menus on the null back ends.
#include "leaguedb.h"
#include "menurun.h"
#include "playoff.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

using namespace menutest;

// PLAYOFFS from the title with one-game series and no user team: each round's four, two and
// one games are simulated from the hub, the bracket follows each round, and after the final
// the hub hands the finished playoffs back to the main menu.
TEST_F(Menus, ThePlayoffsArePlayedFromTheMenuToTheirChampion) {
    setenv("QV_INSTANCE_TAG", "playoff-road", 1);
    std::string script = "wait screen 2\n"
                         "click PLAYOFFS\n"
                         "wait screen 55\n"
                         "expect text TEXTNUMBOFGAMES 5-7-7\n"
                         "click LEFTBUTNUMGAME\nclick LEFTBUTNUMGAME\nclick LEFTBUTNUMGAME\n"
                         "expect text TEXTNUMBOFGAMES 1-1-1\n"
                         "click FORWARD\n"
                         "wait screen 27\n"
                         "click BUTTONGRPALTOP/BUTTONTONATL\n"
                         "click FORWARD\n"
                         "wait screen 37\n"
                         "expect text PLYTEXT Division Series\n";
    for (const char *round : {"Championship Series", "World Series"}) {
        script += "click FORWARD\nwait screen 28 5000\nclick FORWARD\nwait screen 37\n";
        script += std::string("expect text PLYTEXT ") + round + "\n";
    }
    script += "click FORWARD\nwait screen 28 5000\nclick FORWARD\nwait screen 37\n"
              "click FORWARD\nwait screen 2\n";
    const MenuRun r = menus(script, {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    int games = 0;
    for (size_t at = r.output.find("[FE] playoff game"); at != std::string::npos;
         at = r.output.find("[FE] playoff game", at + 1))
        games++;
    EXPECT_EQ(games, 7) << r.output;
}

// 3-3-5 with the first slot's team marked as the user's: its series opens the day, so its
// game is set up at once and played through the pre-game screens (the computer on both
// sides); after it the box score and the bracket lead back to the hub, whose FORWARD then
// simulates the three other series' first games and returns to the bracket.
TEST_F(Menus, AUsersPlayoffGameIsPlayedAndTheOthersSimulated) {
    setenv("QV_INSTANCE_TAG", "playoff-user", 1);
    char path[] = "/tmp/qvleague.XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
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
                            "wait screen 37\n"
                            "click FORWARD\n"
                            "wait screen 60 5000\n"
                            "click FORWARD\n"
                            "wait screen 6\n"
                            "click JOY1CPOS\n"
                            "click FORWARD\n"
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
    std::ifstream f(path, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    std::remove(path);
    const std::string db = bytes.str();
    const size_t at = size_t(LEAGUE_Offset(LEAGUE_SEASON));
    ASSERT_GE(db.size(), at + sizeof(PLAYOFF_Record));
    PLAYOFF_Record p;
    std::memcpy(&p, db.data() + at, sizeof p);
    EXPECT_EQ(p.user[5], 1);
    for (int slot : {0, 3, 6, 9}) EXPECT_TRUE(PLAYOFF_Played(p.slots[slot])) << slot;
    EXPECT_FALSE(p.slots[0].word0 & PLAYOFF_S_SIMULATE);
    EXPECT_EQ(PLAYOFF_TeamB(p.slots[0]), 5) << "slot 0's team is team B of series 0";
    const PLAYOFF_TeamRecord &t = p.teams[0];
    EXPECT_EQ(t.games, 1);
    EXPECT_EQ(t.runsScored, PLAYOFF_RunsB(p.slots[0]));
}
