// The statistics screens through the menus: STATS from the season's standings and from the
// exhibition team pick opens the team statistics, which steps through the clubs, sorts by a
// clicked column, switches the source where a season has one and goes back where it came
// from; each screen against its golden image.
#include "golden.h"
#include "menurun.h"

#include <cstdio>
#include <unistd.h>

using namespace menutest;

namespace {

// A new season with no user team to the standings: at once, or after its first day played
// (a season of 15 games).
std::string toSeasonStandings(bool playFirstDay) {
    return std::string("wait screen 2\n"
                       "click SEASON\n"
                       "wait screen 34\n") +
           (playFirstDay ? "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n" : "") +
           "click FORWARD\n"
           "wait screen 35\n"
           "click FORWARD\n"
           "wait node NONAME\n"
           "click NONAMENO\n"
           "wait screen 37\n" +
           (playFirstDay ? "click FORWARD\nwait screen 39 5000\n" : "click SEASONSTANDING\nwait screen 39\n");
}

void expectGolden(const std::string &shots, const char *name) {
    qvtest::Picture p;
    ASSERT_TRUE(qvtest::readpng(shots + "/" + name + ".png", p)) << name;
    EXPECT_TRUE(qvtest::matchesgolden(name, p.pixels.data(), p.width, p.height, p.width * 4)) << name;
    std::remove((shots + "/" + name + ".png").c_str());
}

} // namespace

// In a season: the set-up's home team (club 0) first, the arrows wrap between 0 and 29 and
// the division texts follow; a click on a column header sorts, both sources are offered and
// FORWARD goes back to the standings.
TEST_F(Menus, StatsFromTheStandingsOpensTheTeamStatisticsAndGoesBack) {
    qvtest::instancetag("stats-season");
    char folder[] = "/tmp/qvstatshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus(toSeasonStandings(false) +
                                "click SEASONSTATS\n"
                                "wait screen 50\n"
                                "expect frame LOGOS 0\n"
                                "expect text DIVISIONTEXT AL\n"
                                "expect text LEAGUETEXT West\n"
                                "click BUTTONUP\n"
                                "expect frame LOGOS 29\n"
                                "expect text DIVISIONTEXT NL\n"
                                "expect text LEAGUETEXT East\n"
                                "click BUTTONDOWN\n"
                                "click BUTTONDOWN\n"
                                "expect frame LOGOS 1\n"
                                "click BUTTONDOWN\n"
                                "click BUTTONDOWN\n"
                                "click BUTTONDOWN\n"
                                "expect text LEAGUETEXT Central\n"
                                "click SOB1\n"
                                "expect frame LOGOS 0\n"
                                "click DATAGRID1\n"
                                "click SOB5\n"
                                "click SOB4\n"
                                "idle 20\n"
                                "shot fe_stats_team\n"
                                "click FORWARD\n"
                                "wait screen 39\n",
                            {"--ticks", "200000", "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    expectGolden(shots, "fe_stats_team");
    rmdir(folder);
}

// From the exhibition team pick: last year's statistics only, so the two source buttons are
// hidden; FORWARD goes back to the team pick.
TEST_F(Menus, StatsFromTheExhibitionPickShowsLastYearOnly) {
    qvtest::instancetag("stats-exhibition");
    const MenuRun r = menus("wait screen 2\n"
                            "click EXHIBITION\n"
                            "wait screen 3\n"
                            "click STATS\n"
                            "wait screen 50\n"
                            "expect value SOB4 -1\n"
                            "expect value SOB5 -1\n"
                            "click BUTTONDOWN\n"
                            "click FORWARD\n"
                            "wait screen 3\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// After a simulated day: the team statistics open the league leaders, which rank the
// players, then one league's teams (whose fourteen rows keep the row bar still), and go
// back to the team statistics and on to the standings.
TEST_F(Menus, TheLeadersOpenFromTheTeamStatisticsAndGoBack) {
    qvtest::instancetag("stats-leaders");
    char folder[] = "/tmp/qvleadshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus(toSeasonStandings(true) +
                            "click SEASONSTATS\n"
                            "wait screen 50\n"
                            "click SOB3\n"
                            "wait screen 47\n"
                            "idle 20\n"
                            "shot fe_leaders_players\n"
                            "click BUTTON5\n"
                            "click BUTTON1\n"
                            "click VERTSB1/SB_DOWN\n"
                            "expect value VERTSB1 0\n"
                            "idle 20\n"
                            "shot fe_leaders_teams\n"
                            "click BUTTON3\n"
                            "click VERTSB1/SB_DOWN\n"
                            "expect value VERTSB1 1\n"
                            "click FORWARD\n"
                            "wait screen 50\n"
                            "click FORWARD\n"
                            "wait screen 39\n",
                            {"--ticks", "200000", "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    expectGolden(shots, "fe_leaders_players");
    expectGolden(shots, "fe_leaders_teams");
    rmdir(folder);
}
