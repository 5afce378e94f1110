// The playoffs through the menus: set-up, team pick, the hub's playoff day, the simulated
// games and the bracket, walked by a script through qvgame --menus on the null back ends.
#include "menurun.h"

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
