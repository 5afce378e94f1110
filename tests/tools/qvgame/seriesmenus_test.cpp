// A series through the menus: set-up, team pick, the day hub with its simulated days, the
// table and the winner, walked by a script through qvgame --menus on the null back ends,
// and the series the league keeps read back.
#include "golden.h"
#include "leaguedb.h"
#include "menurun.h"
#include "season.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace menutest;

namespace {

// The series bracket at the start of the season record of a league file.
bool readSeries(const std::string &path, SEASON_Bracket *b) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream bytes;
    bytes << f.rdbuf();
    const std::string db = bytes.str();
    const size_t at = size_t(LEAGUE_Offset(LEAGUE_SEASON));
    if (db.size() < at + sizeof *b) return false;
    std::memcpy(static_cast<void *>(b), db.data() + at, sizeof *b);
    return true;
}

std::string tempLeague() {
    char path[] = "/tmp/qvleague.XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    return path;
}

} // namespace

// Four clubs meeting twice, nine innings, no club of the user's: the hub plays the six days
// one after another, the table follows the last and names the winner, and the winner's
// FORWARD leads back to the main menu. Every scheduled game was played once, and the winner
// is the club the table puts first.
TEST_F(Menus, AFourClubSeriesIsPlayedToItsWinner) {
    qvtest::instancetag("series-road");
    char folder[] = "/tmp/qvsershots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder, league = tempLeague();
    std::string script = "wait screen 2\n"
                         "click SERIES\n"
                         "wait screen 57\n"
                         "expect text TEXTNUMBOFTEAMS 8 TEAMS\n"
                         "expect text TEXTNUMBOFGAMES 1 GAME\n"
                         "expect text TEXTNUMOFINNING 9 INNINGS\n"
                         "expect text TEXTUSER OFF\n"
                         "click LEFTBUTNUMTEAMS\nclick LEFTBUTNUMTEAMS\n"
                         "click LEFTBUTNUMTEAMS\nclick LEFTBUTNUMTEAMS\n"
                         "expect text TEXTNUMBOFTEAMS 4 TEAMS\n"
                         "click RGHTBUTNUMGAME\n"
                         "expect text TEXTNUMBOFGAMES 2 GAMES\n"
                         "idle 20\n"
                         "shot fe_series_setup\n"
                         "click FORWARD\n"
                         "wait screen 33\n"
                         "click INPUTGROUP\n"
                         "idle 20\n"
                         "shot fe_series_pick\n"
                         "click FORWARD\n"
                         "wait screen 37\n"
                         "expect text MONTH April\n"
                         "expect text DATE 1st\n"
                         "idle 20\n"
                         "shot fe_series_day\n";
    for (int day = 0; day < 5; day++)
        script += "click FORWARD\nidle 3\nwait node TOURNEYSTANDING 5000\n";
    script += "expect text DATE 6th\n"
              "click FORWARD\n"
              "wait screen 32 5000\n"
              "idle 20\n"
              "shot fe_series_table\n"
              "click FORWARD\n"
              "wait screen 59\n"
              "idle 20\n"
              "shot fe_series_winner\n"
              "click FORWARD\n"
              "wait screen 2\n";
    const MenuRun r = menus(script, {"--ticks", "200000", "--league-out", league, "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    checkShots(shots, {"fe_series_setup", "fe_series_pick", "fe_series_day", "fe_series_table",
                       "fe_series_winner"});

    SEASON_Bracket b;
    const bool read = readSeries(league, &b);
    std::remove(league.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ(b.settings & 31, 4u);
    EXPECT_EQ((b.settings >> 5) & 31, 2u);
    EXPECT_EQ((b.settings >> 10) & 0xFF, 6u) << "two games a pairing of four clubs: six days";
    EXPECT_EQ((b.settings >> 21) & 15, 9u);
    std::set<int> clubs;
    for (int s = 0; s < 4; s++) clubs.insert(b.teamList[s]);
    EXPECT_EQ(clubs.size(), 4u) << "four different clubs";
    // The format's games, each played once; every pair twice, the hosts turned round.
    std::map<std::pair<int, int>, int> hosts;
    int played = 0, wins = 0;
    for (int d = 0; d < 6; d++)
        for (int g = 0; g < 2; g++) {
            const SEASON_Series &s = b.rounds[d][g];
            ASSERT_TRUE(clubs.count(s.home) && clubs.count(s.visitors)) << d << " " << g;
            EXPECT_TRUE(s.result & (1u << 9)) << "day " << d << " game " << g;
            played++;
            hosts[{std::min(s.home, s.visitors), std::max(s.home, s.visitors)}] += s.home;
        }
    EXPECT_EQ(played, 12);
    EXPECT_EQ(hosts.size(), 6u);
    for (int t : clubs) {
        wins += b.wins[t];
        EXPECT_EQ(b.wins[t] + b.losses[t], 6) << t;
    }
    EXPECT_EQ(wins, 12);
    EXPECT_EQ(b.rounds[6][0].home, -1);
    EXPECT_EQ(b.position & 31, 6u);
    EXPECT_EQ(count(r.output, " games simulated\n"), 6u) << r.output;
    // The winner has the best record of the four.
    const size_t at = r.output.find("[FE] the series is won by club ");
    ASSERT_NE(at, std::string::npos) << r.output;
    const int winner = std::atoi(r.output.c_str() + at + 31);
    ASSERT_TRUE(clubs.count(winner)) << winner;
    for (int t : clubs) EXPECT_GE(b.wins[winner], b.wins[t]) << t;
    EXPECT_EQ(r.output.find("[FE] screen 60"), std::string::npos) << r.output;
}

// Eight clubs once each with one of the user's, added twice and taken out once on the way:
// its first game stops the day at the pre-game
// screens and is played on the field by the computer; its box score, the table and the rest
// of the day follow, and the game is recorded once.
TEST_F(Menus, AUsersSeriesGameIsPlayedAndRecordedOnce) {
    qvtest::instancetag("series-user");
    const std::string league = tempLeague();
    const MenuRun r = menus("wait screen 2\n"
                            "click SERIES\n"
                            "wait screen 57\n"
                            "click FORWARD\n"
                            "wait screen 33\n"
                            "click INPUTGROUP\n"
                            "click INPUTGROUP\n"
                            "expect value GROUP1 0\n"
                            "click GROUP1/SLOT1\n"
                            "expect value GROUP1 -1\n"
                            "click INPUTGROUP\n"
                            "click NAMEBUTTON\n"
                            "wait node USERSTAMP\n"
                            "type Ada\n"
                            "key ENTER\n"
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
                            "wait screen 32\n"
                            "click FORWARD\n"
                            "wait screen 37\n"
                            "click FORWARD\n"
                            "idle 3\n"
                            "wait node TOURNEYSTANDING 5000\n"
                            "click TOURNEYSTANDING\n"
                            "wait screen 32\n"
                            "click FORWARD\n"
                            "wait screen 37\n",
                            {"--ticks", "300000", "--league-out", league}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    SEASON_Bracket b;
    const bool read = readSeries(league, &b);
    std::remove(league.c_str());
    ASSERT_TRUE(read);
    EXPECT_EQ((b.settings >> 10) & 0xFF, 7u);
    ASSERT_EQ(b.teamList[0], 0) << "the shown club, added once";
    EXPECT_EQ(b.user[0], 1);
    std::set<int> clubs(b.teamList, b.teamList + 8);
    EXPECT_EQ(clubs.size(), 8u);
    EXPECT_EQ(clubs.count(-1), 0u);
    // The first day's four games played, the user's on the field, and each recorded once.
    int decisions = 0, userGames = 0;
    for (int g = 0; g < 4; g++) {
        const SEASON_Series &s = b.rounds[0][g];
        EXPECT_TRUE(s.result & (1u << 9)) << g;
        const bool user = s.home == 0 || s.visitors == 0;
        userGames += user;
        EXPECT_EQ((s.result & (1u << 8)) != 0, !user) << g;
    }
    for (int t : clubs) decisions += b.wins[t] + b.losses[t];
    EXPECT_EQ(userGames, 1);
    EXPECT_EQ(decisions, 8) << "four games, each once";
    EXPECT_EQ(b.wins[0] + b.losses[0], 1);
    EXPECT_FALSE(b.rounds[1][0].result & (1u << 9));
    EXPECT_EQ(b.position & 0x3FF, 1u) << "the second day's first game is next";
    EXPECT_EQ(count(r.output, "qvgame: the game ended"), 1u) << r.output;
    const std::vector<std::string> order = {"[FE] screen 60\n", "[FE] screen 6\n",
                                            "qvgame: the game ", "[FE] screen 64\n",
                                            "[FE] screen 32\n", "[FE] screen 37\n",
                                            "[FE] series day 1: 3 games simulated\n"};
    size_t at = 0;
    for (const std::string &step : order) {
        at = r.output.find(step, at);
        ASSERT_NE(at, std::string::npos) << step << r.output;
    }
}

// The team pick keeps its slots over a visit to the player list, and starts empty again once
// it was left by BACK.
TEST_F(Menus, TheSeriesTeamPickKeepsItsSlotsUntilItIsLeftByBack) {
    qvtest::instancetag("series-pick");
    const MenuRun r = menus("wait screen 2\n"
                            "click SERIES\n"
                            "wait screen 57\n"
                            "click FORWARD\n"
                            "wait screen 33\n"
                            "expect value GROUP1 -1\n"
                            "click INPUTGROUP\n"
                            "expect value GROUP1 0\n"
                            "click MANAGEROPTION\n"
                            "wait screen 58\n"
                            "idle 5\n"
                            "click FORWARD\n"
                            "wait screen 33\n"
                            "expect value GROUP1 0\n"
                            "click BACK\n"
                            "wait screen 57\n"
                            "click FORWARD\n"
                            "wait screen 33\n"
                            "expect value GROUP1 -1\n",
                            {"--ticks", "200000"}, 120);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}
