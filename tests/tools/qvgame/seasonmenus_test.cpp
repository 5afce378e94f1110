// A season through the menus: set-up, team pick, the day hub with its simulated days and
// the user's own game, the calendar and the standings, each walked by a script through
// qvgame --menus on the null back ends, and the league it leaves read back.
#include "golden.h"
#include "leaguedb.h"
#include "menurun.h"
#include "season.h"

using namespace menutest;

// A season of 15 games from the title: SEASON, no user team, a look at the calendar and a
// day on it, then the days played one after another through the daily standings; the
// all-star game is handed to the computer with its icon box. Once the regular season is over
// the hub leads to the standings, and the standings to the season's awards.
TEST_F(Menus, ASeasonIsSetUpAndPlayedToTheEndOfTheRegularSeason) {
    qvtest::instancetag("season-road");
    std::string script = menutest::seasonToAwards();
    const std::string path = leaguefile();
    ASSERT_FALSE(path.empty());
    const MenuRun r = menus(script, {"--ticks", "200000", "--league-out", path}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    SEASON_Record season;
    ASSERT_NO_FATAL_FAILURE(readseason(path, season));
    // Every scheduled game was played, the standings are the schedule's results, both
    // leagues' divisions were decided and the regular season is over.
    EXPECT_TRUE(season.flags & SEASON_F_PLAYOFFS);
    EXPECT_EQ(season.leagueFlags[0] & 0x40, 0x40);
    EXPECT_EQ(season.leagueFlags[1] & 0x40, 0x40);
    int wins[30] = {}, losses[30] = {}, played = 0;
    for (int d = 0; d < season.dayCount; d++)
        for (const SEASON_Game &g : season.schedule[d]) {
            if (SEASON_GameEmpty(g)) continue;
            EXPECT_TRUE(g.word0 & SEASON_G_PLAYED) << "day " << d;
            const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
            if (h >= 30 || v >= 30) continue;
            played++;
            const int hr = SEASON_GameHomeRuns(g), vr = SEASON_GameVisitorRuns(g);
            if (hr > vr) wins[h]++, losses[v]++;
            if (vr > hr) wins[v]++, losses[h]++;
        }
    EXPECT_GE(played, 15 * 15);
    for (int t = 0; t < 30; t++) {
        EXPECT_EQ(season.standings[t].wins, wins[t]) << "team " << t;
        EXPECT_EQ(season.standings[t].losses, losses[t]) << "team " << t;
    }
    // Every day was played, the all-star day with its one game, and the season ended.
    EXPECT_GE(count(r.output, " games simulated\n"), 18u) << r.output;
    EXPECT_NE(r.output.find("season day 1: 15 games simulated"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("games simulated\n[FE] the regular season is over"), std::string::npos)
        << r.output;
    EXPECT_EQ(count(r.output, "[FE] the regular season is over"), 1u) << r.output;
    EXPECT_EQ(r.output.find("[FE] screen 60"), std::string::npos) << r.output;
    EXPECT_EQ(count(r.output, "qvgame: the game "), 0u) << r.output;
}

// A game's user/computer icon stays in sight while it is clicked and the pointer rests on it:
// the "at" between the two teams' names, beneath it, is not uncovered.
TEST_F(Menus, TheDayHubsIconStaysInSightUnderThePointer) {
    qvtest::instancetag("season-icon");
    const MenuRun r = menus(toTheHub + "click DAYGROUP1/ICONBOXBLACK\n"
                                       "idle 2\n"
                                       "expect cue 1007\n"
                                       "expect value DAYGROUP1/USERCPUICON 0\n"
                                       "idle 30\n"
                                       "expect value DAYGROUP1/USERCPUICON 0\n",
                            {}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// With a team of the user's the first day stops at its game, which goes on to the pre-game
// screens.
TEST_F(Menus, AUsersSeasonTeamStopsTheDayAtItsGame) {
    qvtest::instancetag("season-user");
    const MenuRun r = menus(toAUsersHub + "click FORWARD\n"
                                          "wait screen 60 5000\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[FE] season day 1:"), std::string::npos) << r.output;
}

// The user's team plays its first game on the field, the computer on both sides: after it
// the game summary, the batting and pitching boxes and back; the summary's FORWARD returns
// to the hub, which plays the rest of the day. The game is recorded once, with its score,
// and the standings hold it.
TEST_F(Menus, AUsersSeasonGameIsRecordedAndTheBoxScoresLeadBackToTheHub) {
    qvtest::instancetag("stats-usergame");
    const std::string path = leaguefile();
    ASSERT_FALSE(path.empty());
    char folder[] = "/tmp/qvboxshots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus(toAUsersHub + toTheUsersGame +
                                "wait games 1 10\n"
                                "wait screen 64\n"
                                "idle 40\n"
                                "shot fe_box_summary\n"
                                "click BATTINGBUT\n"
                                "wait screen 62\n"
                                "idle 40\n"
                                "shot fe_box_batting\n"
                                "click FORWARD\n"
                                "wait screen 64\n"
                                "click PITCHINGBUT\n"
                                "wait screen 63\n"
                                "idle 40\n"
                                "shot fe_box_pitching\n"
                                "click FORWARD\n"
                                "wait screen 64\n"
                                "click FORWARD\n"
                                "wait screen 37\n"
                                "click FORWARD\n"
                                "wait screen 39 5000\n",
                            {"--ticks", "200000", "--league-out", path, "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    // The three boxes as the player sees them, with the game's line score and figures.
    checkShots(shots, {"fe_box_summary", "fe_box_batting", "fe_box_pitching"});
    SEASON_Record season;
    ASSERT_NO_FATAL_FAILURE(readseason(path, season));
    const int user = season.userTeams[0];
    ASSERT_LT(user, 30);
    // Every game of the first day was played; the user's has its score, and every team's
    // standing is the day's results, the user's team with one game.
    int wins[30] = {}, losses[30] = {}, userGames = 0;
    for (const SEASON_Game &g : season.schedule[0]) {
        if (SEASON_GameEmpty(g)) continue;
        EXPECT_TRUE(g.word0 & SEASON_G_PLAYED);
        const int h = SEASON_GameHome(g), v = SEASON_GameVisitors(g);
        const int hr = SEASON_GameHomeRuns(g), vr = SEASON_GameVisitorRuns(g);
        if (h == user || v == user) {
            userGames++;
            EXPECT_FALSE(g.word0 & SEASON_G_COMPUTER)
                << "the user's game was played, not simulated";
            EXPECT_NE(hr, vr);
        }
        if (hr > vr) wins[h]++, losses[v]++;
        if (vr > hr) wins[v]++, losses[h]++;
    }
    EXPECT_EQ(userGames, 1);
    for (int t = 0; t < 30; t++) {
        EXPECT_EQ(season.standings[t].wins, wins[t]) << "team " << t;
        EXPECT_EQ(season.standings[t].losses, losses[t]) << "team " << t;
    }
    EXPECT_EQ(season.standings[user].played, 1);
    EXPECT_EQ(season.today, 1) << "the hub moved on to the second day";
    // The boxes came after the game and before the rest of the day.
    const std::vector<std::string> order = {
        "qvgame: the game ", "[FE] screen 64\n",    "[FE] screen 62\n",
        "[FE] screen 64\n",  "[FE] screen 63\n",    "[FE] screen 64\n",
        "[FE] screen 37\n",  "[FE] season day 1: ", "[FE] screen 39\n"};
    size_t pos = 0;
    for (const std::string &line : order) {
        pos = r.output.find(line, pos);
        ASSERT_NE(pos, std::string::npos) << line << " missing in order in\n" << r.output;
        pos += line.size();
    }
}

// PLAYBALL on the calendar plays every game up to the chosen day (3 April, the third day),
// VIEWDAY opens that day; the same script run twice leaves the same league database. Its
// games are of one inning: the two leagues are compared whole, whatever the games' length.
TEST_F(Menus, PlayBallPlaysToTheChosenDayAndViewDayOpensIt) {
    const std::string script =
        seasonOf15 +
        "click LEFTBUTINNINGS\nclick LEFTBUTINNINGS\nclick LEFTBUTINNINGS\nclick LEFTBUTINNINGS\n"
        "expect text TEXTINNINGS 1 INNING\n"
        "click FORWARD\n"
        "wait screen 35\n"
        "click FORWARD\n"
        "wait node NONAME\n"
        "click NONAMENO\n"
        "wait screen 37\n"
        "click SEASONCALENDAR\n"
        "wait screen 36\n"
        "expect text DAY4/NUM1 1\n"
        "expect text DAY3/NUM1 \n"
        "expect text DAY6/NUM1 3\n"
        "expect text DAY12/NUM1 9\n"
        "click DAY6\n"
        "click PLAYBALL\n"
        "wait screen 37 5000\n"
        "expect text SEADATE 4th\n"
        "click SEASONCALENDAR\n"
        "wait screen 36\n"
        "click DAY6\n"
        "click VIEWDAY\n"
        "wait screen 38\n"
        "expect text SEAMONTH April\n"
        "expect text SEADATE 3rd\n"
        "click FORWARD\n"
        "wait screen 36\n";
    std::string databases[2];
    for (std::string &db : databases) {
        qvtest::instancetag("season-playball");
        const std::string path = leaguefile();
        ASSERT_FALSE(path.empty());
        const MenuRun r = menus(script, {"--ticks", "200000", "--league-out", path}, 300);
        EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("season day 3: 15 games simulated"), std::string::npos) << r.output;
        EXPECT_EQ(r.output.find("season day 4:"), std::string::npos) << r.output;
        db = qvtest::readfile(path);
        std::remove(path.c_str());
    }
    EXPECT_GT(databases[0].size(), 400000u);
    EXPECT_TRUE(databases[0] == databases[1]) << "two runs of one script left different leagues";
}

// The hub's edges: a later day asks before playing up to it and NO stays; the date buttons
// stop at the first and the last day; STOP leaves the day unplayed; a played game's icon
// box does nothing.
TEST_F(Menus, TheDayHubAsksBeforeLaterDaysStopLeavesTheDayAndPlayedGamesStay) {
    qvtest::instancetag("season-hub");
    const MenuRun r = menus(toTheHub + "expect text SEADATE 1st\n"
                                       "click DATEBUTTONRIGT\n"
                                       "expect cue 1006\n"
                                       "expect text SEADATE 2nd\n"
                                       "click FORWARD\n"
                                       "wait node OVERLAY2\n"
                                       "click NOBUTTON\n"
                                       "idle 2\n"
                                       "expect text SEADATE 2nd\n"
                                       "click DATEBUTTONLEFT\n"
                                       "expect text SEADATE 1st\n"
                                       "expect cue 1006\n"
                                       // The first day: neither back button moves.
                                       "click MNTHBUTTONLEFT\n"
                                       "click DATEBUTTONLEFT\n"
                                       "idle 2\n"
                                       "expect cue none\n"
                                       "expect text SEADATE 1st\n"
                                       // A month on is past the 18 days: the last day.
                                       "click MNTHBUTTONRIGT\n"
                                       "expect text SEADATE 18th\n"
                                       "click MNTHBUTTONRIGT\n"
                                       "click DATEBUTTONRIGT\n"
                                       "expect text SEADATE 18th\n"
                                       "click MNTHBUTTONLEFT\n"
                                       "expect text SEADATE 1st\n"
                                       "click FORWARD\n"
                                       "wait node STOP\n"
                                       "click STOP\n"
                                       "wait node SEADATE 3000\n"
                                       "expect text SEADATE 1st\n"
                                       "click FORWARD\n"
                                       "wait screen 39 5000\n"
                                       "click FORWARD\n"
                                       "wait screen 37\n"
                                       "expect text SEADATE 2nd\n"
                                       "click DATEBUTTONLEFT\n"
                                       "expect text SEADATE 1st\n"
                                       "expect cue 1006\n"
                                       "click DAYGROUP1/ICONBOXBLACK\n"
                                       "idle 2\n"
                                       "expect cue none\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    // The stopped day recorded nothing; played again, all its games count once.
    EXPECT_EQ(count(r.output, "season day 1: 15 games simulated"), 1u) << r.output;
    EXPECT_EQ(count(r.output, "season day "), 1u) << r.output;
}

// The hub's button to the season's load and save screen is named for both: the screen it
// opens saves and loads.
TEST_F(Menus, TheHubsLoadSaveButtonNamesBothWhatItsScreenOffers) {
    qvtest::instancetag("season-loadsave");
    const MenuRun r = menus(toTheHub + "expect text SEASONLOADSAVE/LABEL Load/Save\n"
                                       "click SEASONLOADSAVE\n"
                                       "wait screen 10\n"
                                       "wait node LSSAVEBUTTON\n"
                                       "wait node LSLOADBUTTON\n"
                                       "expect text LSSAVEBUTTON/LABEL Save\n"
                                       "expect text LSLOADBUTTON/LABEL Load\n",
                            {"--ticks", "20000"});
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}

// Every season screen as a player first sees it, on the null presenter, against its golden
// image: the set-up, the team pick with a user's team, the day hub, the simulated games
// midway through the first game, the calendar, a day on the calendar and the standings.
TEST_F(Menus, TheSeasonScreensMatchTheirGoldens) {
    qvtest::instancetag("season-goldens");
    char folder[] = "/tmp/qvseashots.XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string shots = folder;
    const MenuRun r = menus(seasonOf15 + "idle 40\n"
                                         "shot fe_season_setup\n"
                                         "click FORWARD\n"
                                         "wait screen 35\n"
                                         "click NAMEBUTTON\n"
                                         "type Ada\n"
                                         "key ENTER\n"
                                         "idle 40\n"
                                         "shot fe_season_teampick\n"
                                         "click RELEASEBUTTON\n"
                                         "click FORWARD\n"
                                         "wait node NONAME\n"
                                         "click NONAMENO\n"
                                         "wait screen 37\n"
                                         "idle 40\n"
                                         "shot fe_season_hub\n"
                                         "click FORWARD\n"
                                         "wait node STOP\n"
                                         "idle 12\n"
                                         "shot fe_season_simgames\n"
                                         "wait screen 39 5000\n"
                                         "idle 40\n"
                                         "shot fe_season_standings\n"
                                         "click FORWARD\n"
                                         "wait screen 37\n"
                                         "click SEASONCALENDAR\n"
                                         "wait screen 36\n"
                                         "idle 40\n"
                                         "shot fe_season_calendar\n"
                                         "click VIEWDAY\n"
                                         "wait screen 38\n"
                                         "idle 40\n"
                                         "shot fe_season_viewday\n",
                            {"--ticks", "200000", "--shot", shots}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    checkShots(shots,
               {"fe_season_setup", "fe_season_teampick", "fe_season_hub", "fe_season_simgames",
                "fe_season_standings", "fe_season_calendar", "fe_season_viewday"});
}

// A 162-game season's calendar runs from April to September and stops at both ends, and
// opens on the month of the first game the computer does not play; the
// hub's SETUP asks before leaving the season, NO stays, and YES goes to the main menu.
TEST_F(Menus, TheCalendarsMonthsStopAtTheSeasonsEndsAndTheHubLeavesOnlyWhenAsked) {
    qvtest::instancetag("season-calendar");
    std::string script = "wait screen 2\n"
                         "click SEASON\n"
                         "wait screen 34\n"
                         "click FORWARD\n"
                         "wait screen 35\n"
                         "click FORWARD\n"
                         "wait node NONAME\n"
                         "click NONAMENO\n"
                         "wait screen 37\n"
                         "click SEASONCALENDAR\n"
                         "wait screen 36\n"
                         // The all-star game is the first game no one handed to the
                         // computer: the calendar opens on its month.
                         "expect text TEXT1 JULY 1998\n";
    for (int i = 0; i < 4; i++) script += "click DATEBUTLEFT\n";
    script += "expect text TEXT1 APRIL 1998\n";
    for (int i = 0; i < 6; i++) script += "click DATEBUTRIGHT\n";
    script += "expect text TEXT1 SEPTEMBER 1998\n"
              // 27 September is the last day: the cells after it are blank.
              "expect text DAY29/NUM1 27\n"
              "expect text DAY30/NUM1 \n"
              "click DATEBUTRIGHT\n"
              "expect text TEXT1 SEPTEMBER 1998\n"
              "click GOTOTODAY\n"
              "expect text TEXT1 JULY 1998\n"
              "click BACK\n"
              "wait screen 37\n"
              "click SETUP\n"
              "wait node QUITMODE\n"
              "click QUITMODENO\n"
              "idle 5\n"
              "expect screen 37\n"
              "click BACK\n"
              "wait node QUITMODE\n"
              "click QUITMODEYES\n"
              "wait screen 2\n";
    const MenuRun r = menus(script, {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("games simulated"), std::string::npos) << r.output;
}

// User records in the set-up hold the innings at nine; two user teams under Pro records are
// warned about, and going on drops the records.
TEST_F(Menus, UserRecordsHoldNineInningsAndTwoUserTeamsAreWarnedAbout) {
    qvtest::instancetag("season-records");
    const MenuRun r = menus("wait screen 2\n"
                            "click SEASON\n"
                            "wait screen 34\n"
                            "click LEFTBUTINNINGS\n"
                            "expect text TEXTINNINGS 7 INNINGS\n"
                            "click RGHTBUTUSER\n"
                            "idle 2\n"
                            "expect text TEXTUSER PRO\n"
                            "expect text TEXTINNINGS 9 INNINGS\n"
                            "click LEFTBUTINNINGS\n"
                            "idle 2\n"
                            "expect text TEXTINNINGS 9 INNINGS\n"
                            "click LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\nclick LEFTBUTNUMGAMES\n"
                            "click FORWARD\n"
                            "wait screen 35\n"
                            "click NAMEBUTTON\n"
                            "type Ada\n"
                            "key ENTER\n"
                            "click HORZSB1/SB_RIGHT\n"
                            "click NAMEBUTTON\n"
                            "type Bo\n"
                            "key ENTER\n"
                            "click FORWARD\n"
                            "wait node OVUSERWARN\n"
                            "click USERWARNNO\n"
                            "idle 2\n"
                            "expect screen 35\n"
                            "click FORWARD\n"
                            "wait node OVUSERWARN\n"
                            "click USERWARNYES\n"
                            "wait screen 37\n",
                            {"--ticks", "200000"}, 300);
    EXPECT_NE(r.output.find("the script ran to its end"), std::string::npos) << r.output;
}
