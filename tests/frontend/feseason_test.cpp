// The season screens' rules on a league made to order: the set-up's held options and what
// it writes, the season the team pick creates, dates, the day view's boxes, records and
// probable starters, the score box's inning window, calendar pages and the standings.
#include "league/leaguefixture.h"

#include "feseason.h"
#include "gameblock.h"
#include "gamestate.h"
#include "userrec.h"

#include <cstring>
#include <string>

namespace {

uint32_t slot(int home, int visitors, bool played = false, int homeRuns = 0, int visitorRuns = 0,
              bool computer = true) {
    uint32_t w = uint32_t(home) | uint32_t(visitors) << 7;
    if (computer) w |= SEASON_G_COMPUTER;
    if (played) w |= SEASON_G_PLAYED | uint32_t(homeRuns) << 18 | uint32_t(visitorRuns) << 25;
    return w;
}

class SeasonScreens : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        FE_settings.byte(FE_GAMEMODE) = 1;
        SEASON_ClearRecord();
        r = SEASON_GetRecord();
        std::memset(r->userTeams, 0xFF, sizeof r->userTeams);
        r->dayCount = 6;
        r->gamesPerTeam = 15;
        r->date = 90u | 9u << 13;
        for (auto &day : r->schedule)
            for (SEASON_Game &g : day) g = {SEASON_G_EMPTY, 0};
    }
    SEASON_Record *r = nullptr;
};

TEST_F(SeasonScreens, SetupOptionsAreHeldWhileUserRecordsAreOnAndStoredOnLeaving) {
    FE_SpinnerDef s[FESEASON_OPTIONS];
    std::memcpy(s, FESEASON_setupSpinners, sizeof s);
    const struct {
        int user, innings, draft, mode;
        int innings2, draft2, mode2;
    } cases[] = {
        {0, 1, 0, 0, 1, 0, 0}, // records off: innings free
        {1, 1, 0, 0, 4, 0, 0}, // Pro: nine innings
        {2, 2, 1, 0, 4, 0, 0}, // All-Star, single: draft off too
        {0, 3, 1, 1, 3, 1, 1}, // records off: career and draft kept
    };
    for (const auto &c : cases) {
        s[FESEASON_OPTUSER].value = c.user;
        s[FESEASON_OPTINNINGS].value = c.innings;
        s[FESEASON_OPTDRAFT].value = c.draft;
        s[FESEASON_OPTMODE].value = c.mode;
        FESEASON_HoldSetupOptions(s);
        EXPECT_EQ(s[FESEASON_OPTINNINGS].value, c.innings2) << c.user << c.innings;
        EXPECT_EQ(s[FESEASON_OPTDRAFT].value, c.draft2) << c.user << c.innings;
        EXPECT_EQ(s[FESEASON_OPTMODE].value, c.mode2) << c.user << c.innings;
    }
    // Leaving by any way writes innings, DH and injuries; a career resets the trade points.
    LEAGUE_SetTradePoints(7, 50);
    s[FESEASON_OPTINNINGS].value = 2;
    s[FESEASON_OPTDH].value = 1;
    s[FESEASON_OPTINJURIES].value = 1;
    s[FESEASON_OPTMODE].value = 1;
    FESEASON_StoreSetupOptions(s);
    EXPECT_EQ(FE_settings.byte(FE_INNINGS), 2);
    EXPECT_EQ(FE_settings.byte(FE_DHRULE), 1);
    EXPECT_EQ(FE_settings.byte(FE_INJURIES), 4);
    EXPECT_EQ(FE_settings.byte(FE_CAREERMODE), 1);
    EXPECT_EQ(LEAGUE_GetTradePoints(7), 200);
    s[FESEASON_OPTMODE].value = 0;
    s[FESEASON_OPTINJURIES].value = 0;
    FESEASON_StoreSetupOptions(s);
    EXPECT_EQ(FE_settings.byte(FE_CAREERMODE), 0);
    EXPECT_EQ(FE_settings.byte(FE_INJURIES), 0);
}

TEST_F(SeasonScreens, TheTeamPickWritesTheSeasonOfEachLength) {
    const struct {
        int index, days, games, first;
    } lengths[] = {{0, 18, 15, 90}, {1, 35, 30, 90}, {2, 67, 60, 90}, {3, 181, 162, 89}};
    for (const auto &l : lengths) {
        SEASON_ClearRecord();
        int32_t flags[35] = {};
        flags[3] = flags[20] = 1;
        const int32_t choices[6] = {0, l.index, 1, 2, 1, 0};
        EXPECT_EQ(FESEASON_WriteSeasonSettings(choices, flags), 2);
        EXPECT_EQ(r->dayCount, l.days);
        EXPECT_EQ(r->gamesPerTeam, l.games);
        EXPECT_EQ(r->today, 0);
        EXPECT_EQ(int(r->date & 0x1FF), l.first);
        EXPECT_EQ(int((r->date >> 9) & 15), 4);  // injuries
        EXPECT_EQ(int((r->date >> 13) & 15), 3); // innings
        EXPECT_EQ(SEASON_GetInnings(), 3);
        EXPECT_EQ(int((r->flags >> 4) & 7), l.index);
        EXPECT_EQ(r->flags & SEASON_F_BRACKET, 0u);
    }
    // The user list, then none up to the two best-record bytes; the league flags and the
    // tie record stay clear, so the divisions can still be decided.
    EXPECT_EQ(r->userTeams[0], 3);
    EXPECT_EQ(r->userTeams[1], 20);
    for (int i = 2; i < 30; i++) EXPECT_EQ(r->userTeams[i], 0xFF) << i;
    EXPECT_EQ(r->bestRecord[0], 0xFF);
    EXPECT_EQ(r->bestRecord[1], 0xFF);
    EXPECT_EQ(r->leagueFlags[0], 0);
    EXPECT_EQ(r->leagueFlags[1], 0);
    EXPECT_EQ(r->ties[0][0], 0);
    // The DH rule's two-bit field reads back signed: the league's own rule.
    EXPECT_EQ(int32_t(r->date << 13) >> 30, -2);
}

TEST_F(SeasonScreens, ManagerNamesKeepThirtyOneCharactersAndTheirEnd) {
    const std::string forty(40, 'x');
    FESEASON_SetManagerName(5, forty.c_str());
    const char *name = LEAGUE_GetManagerName(5);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), std::string(31, 'x'));
    FESEASON_SetManagerName(5, "Ada_");
    EXPECT_EQ(std::string(LEAGUE_GetManagerName(5)), "Ada");
}

TEST_F(SeasonScreens, DatesOrdinalsAndMonthSteps) {
    const struct {
        int first, day, month, dom;
        const char *suffix;
    } cases[] = {{90, 0, 3, 1, "st"},  {90, 1, 3, 2, "nd"},  {90, 22, 3, 23, "rd"},
                 {90, 30, 4, 1, "st"}, {89, 0, 2, 31, "st"}, {90, 180, 8, 28, "th"},
                 {90, 10, 3, 11, "th"}};
    for (const auto &c : cases) {
        r->date = uint32_t(c.first);
        int m = -1, d = -1;
        FESEASON_DateOf(c.day, &m, &d);
        EXPECT_EQ(m, c.month) << c.first << "+" << c.day;
        EXPECT_EQ(d, c.dom) << c.first << "+" << c.day;
        EXPECT_STREQ(FESEASON_Ordinal(d), c.suffix);
    }
    r->date = 90;
    EXPECT_EQ(FESEASON_DayOfDate(4, 31), 60);  // 31 May clamps to 31 May
    EXPECT_EQ(FESEASON_DayOfDate(3, 31), 29);  // 31 April clamps to 30 April
    EXPECT_EQ(FESEASON_DayOfDate(2, 15), 0);   // before the season: the first day
    EXPECT_STREQ(FESEASON_monthNames[8], "September");
}

TEST_F(SeasonScreens, DayViewBoxesRecordsAndPitchers) {
    // Day 0: two played games (one tied: the visitors' win); day 1: the all-star game;
    // day 2: three games to come; day 3 empty.
    r->schedule[0][0] = {slot(0, 1, true, 5, 2), 101u | 202u << 10};
    r->schedule[0][1] = {slot(2, 3, true, 4, 4), 303u | 404u << 10};
    r->schedule[1][0] = {slot(30, 31) | SEASON_G_ALLSTAR, 0};
    for (int s = 0; s < 3; s++) r->schedule[2][s] = {slot(4 + 2 * s, 5 + 2 * s), 0};
    r->schedule[4][0] = {slot(6, 0), 0};
    r->today = 1;
    r->standings[0] = {9, 8, 0, 0, 0, 0};
    r->standings[1] = {7, 6, 0, 0, 0, 0};

    FESEASON_DayView v;
    FESEASON_BuildDayView(0, &v);
    ASSERT_EQ(v.gameCount, 2);
    // A past day counts the records from the schedule.
    EXPECT_EQ(v.boxes[0].firstWins, 1);
    EXPECT_EQ(v.boxes[0].secondLosses, 1);
    EXPECT_EQ(v.boxes[1].firstLosses, 1); // equal runs: the home team lost
    EXPECT_EQ(v.boxes[1].secondWins, 1);
    EXPECT_EQ(v.boxes[0].pitchers[0], 101); // the home winner
    EXPECT_EQ(v.boxes[0].pitchers[1], 202);
    EXPECT_EQ(v.boxes[1].pitchers[0], 404); // the home loser of the tie
    EXPECT_EQ(v.boxes[1].pitchers[1], 303);

    FESEASON_BuildDayView(1, &v);
    ASSERT_EQ(v.gameCount, 1);
    EXPECT_EQ(v.boxes[0].allStar, 1);

    FESEASON_BuildDayView(2, &v);
    ASSERT_EQ(v.gameCount, 3);
    // Today and later take the standings.
    r->schedule[2][0].word0 = slot(0, 1);
    FESEASON_BuildDayView(2, &v);
    EXPECT_EQ(v.boxes[0].firstWins, 9);
    EXPECT_EQ(v.boxes[0].secondLosses, 6);

    // Probable starters: the rotation turned once per unplayed game from today.
    int32_t ids[4] = {}, size = 0;
    LEAGUE_ValidateRotation(6);
    LEAGUE_GetRotation(6, ids, &size);
    ASSERT_GT(size, 1);
    FESEASON_BuildDayView(4, &v); // team 6 plays day 2 once before day 4
    EXPECT_EQ(v.boxes[0].pitchers[0], ids[1 % size]);
    r->today = 4;
    FESEASON_BuildDayView(4, &v);
    EXPECT_EQ(v.boxes[0].pitchers[0], ids[0]);
    // No rotation: no starter is named.
    LEAGUE_db->card(6).rotationSize = 0;
    FESEASON_BuildDayView(4, &v);
    EXPECT_EQ(v.boxes[0].pitchers[0], -1);

    // Days at or past the day count are empty, whatever the bytes behind them hold.
    r->schedule[6][0] = {slot(1, 2), 0};
    for (int day : {6, 7, 209, 210, 255, -1}) {
        FESEASON_BuildDayView(day, &v);
        EXPECT_EQ(v.gameCount, 0) << day;
    }
    EXPECT_EQ(FESEASON_SkipEmptyDays(3, +1), 4);
    EXPECT_EQ(FESEASON_SkipEmptyDays(3, -1), 2);
    EXPECT_EQ(FESEASON_SkipEmptyDays(5, +1), 5); // the last day stops the walk
}

// Playing days: the days before the target are played whole, a user's game among them
// included; on the target day the computer's games before the user's game are played and
// the user's game is set up. Nothing is played once the regular season is over.
TEST_F(SeasonScreens, SimulatedDaysStopAtTheUsersGameOfTheTargetDay) {
    GAME_InstallLinks();
    r->userTeams[0] = 4;
    r->schedule[0][0] = {slot(4, 5, false, 0, 0, false), 0}; // a user's game before the target
    r->schedule[0][1] = {slot(6, 7), 0};
    r->schedule[1][0] = {slot(8, 9), 0};
    r->schedule[1][1] = {slot(5, 4, false, 0, 0, false), 0};
    r->schedule[1][2] = {slot(10, 11), 0};
    r->schedule[2][0] = {slot(4, 12, false, 0, 0, false), 0};
    r->schedule[2][1] = {slot(13, 0), 0};
    USERREC_SetMode(1);
    FESEASON_simJournal = {};
    EXPECT_EQ(FESEASON_SimGamesScreen(1), 0);
    EXPECT_EQ(FESEASON_simJournal.simulated, 3);
    EXPECT_EQ(r->today, 1);
    for (int s : {0, 1}) {
        EXPECT_TRUE(r->schedule[0][s].word0 & SEASON_G_PLAYED) << s;
        EXPECT_TRUE(r->schedule[0][s].word0 & SEASON_G_COMPUTER) << s; // now the computer's
    }
    EXPECT_TRUE(r->schedule[1][0].word0 & SEASON_G_PLAYED);
    EXPECT_FALSE(r->schedule[1][1].word0 & SEASON_G_PLAYED);
    EXPECT_FALSE(r->schedule[1][2].word0 & SEASON_G_PLAYED);
    // The user's game is the one set up, and the user's season no longer counts.
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 5);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM + 1], 4);
    EXPECT_EQ(USERREC_Field(FE_USERRECSEASONVOID), 1);
    int decided = 0;
    for (int t = 0; t < 30; t++) decided += r->standings[t].wins + r->standings[t].losses;
    EXPECT_GE(decided, 4); // three games, each with a winner unless tied

    // A user's game first on the target day: set up at once, nothing simulated.
    FESEASON_simJournal = {};
    r->today = 2;
    EXPECT_EQ(FESEASON_SimGamesScreen(2), 0);
    EXPECT_EQ(FESEASON_simJournal.simulated, 0);
    EXPECT_EQ(GAME_state[GAME_HOMETEAM], 4);

    // A target in the past plays nothing; neither does a season whose regular part is over.
    EXPECT_EQ(FESEASON_SimGamesScreen(1), 1);
    r->flags |= SEASON_F_PLAYOFFS;
    EXPECT_EQ(FESEASON_SimGamesScreen(5), 1);
    EXPECT_EQ(FESEASON_simJournal.simulated, 0);
    EXPECT_EQ(r->today, 2);
    USERREC_ClearMode();
}

TEST(SeasonScoreBox, ExtraInningsMoveTheWindow) {
    const struct {
        int inning, first;
    } cases[] = {{1, 0}, {7, 0}, {9, 0}, {10, 3}, {12, 3}, {13, 6}, {15, 6}, {16, 9}, {25, 18}};
    for (const auto &c : cases) EXPECT_EQ(FESEASON_InningWindow(c.inning), c.first) << c.inning;
}

TEST_F(SeasonScreens, CalendarPagesCarryThePreviousMonthOnlyWhereNoPageShowsIt) {
    r->dayCount = 181;
    const struct {
        int first, month, row, column;
        int day, blank;
    } cases[] = {
        // First day 90 (1 April, a Wednesday): three blank cells open April's page.
        {90, 3, 0, 0, -3, 1},
        {90, 3, 0, 2, -1, 1},
        {90, 3, 0, 3, 0, 0},
        // First day 89 (31 March, a Tuesday): April's page carries it.
        {89, 3, 0, 2, 0, 0},
        {89, 3, 0, 1, -1, 1},
        // May's page does not repeat April's last days; June's carries May's.
        {90, 4, 0, 3, 28, 1},
        {90, 4, 0, 4, 29, 1},
        {90, 4, 0, 5, 30, 0},
        {90, 5, 0, 0, 60, 0},
        {90, 6, 0, 0, 88, 1},  // July's page leaves June's last days to June
        {90, 8, 0, 0, 151, 0}, // September's carries 30 August
        // Past the last day.
        {90, 8, 4, 6, 185, 1},
    };
    for (const auto &c : cases) {
        r->date = uint32_t(c.first);
        const int day = FESEASON_CalendarDay(c.month, c.row, c.column);
        EXPECT_EQ(day, c.day) << c.first << " " << c.month << " " << c.row << "," << c.column;
        EXPECT_EQ(FESEASON_CalendarBlank(c.month, day), c.blank) << c.first << " " << day;
    }
}

TEST_F(SeasonScreens, TheCalendarOpensOnTheFirstUsersGame) {
    r->userTeams[0] = 9;
    r->schedule[0][0] = {slot(0, 1), 0};
    r->schedule[2][0] = {slot(5, 6, false, 0, 0, false), 0};
    r->schedule[2][1] = {slot(8, 9, false, 0, 0, false), 0};
    int day = -1, team = 0;
    FESEASON_CalendarOpening(&day, &team);
    EXPECT_EQ(day, 2);
    EXPECT_EQ(team, 9); // the user's team before the first game's home team
    team = 6;
    FESEASON_CalendarOpening(&day, &team);
    EXPECT_EQ(team, 6); // the shown team plays such a game: kept
    r->userTeams[0] = 0xFF;
    team = 20;
    FESEASON_CalendarOpening(&day, &team);
    EXPECT_EQ(team, 5);
    // No user's game: today and the shown team; a team outside the clubs becomes 0.
    r->schedule[2][0].word0 |= SEASON_G_COMPUTER;
    r->schedule[2][1].word0 |= SEASON_G_COMPUTER;
    team = 31;
    FESEASON_CalendarOpening(&day, &team);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(team, 0);
}

TEST(SeasonStandingTexts, GamesBehindAndPercentages) {
    const struct {
        int halves;
        const char *text;
    } behind[] = {{0, "0"}, {1, "0.5"}, {2, "1"}, {3, "1.5"}, {20, "10"}};
    char text[16];
    for (const auto &c : behind) {
        FESEASON_GamesBehindText(c.halves, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
    const struct {
        int permille;
        const char *text;
    } percent[] = {{0, ".000"}, {7, ".007"}, {500, ".500"}, {999, ".999"}, {1000, "1.000"}};
    for (const auto &c : percent) {
        FESEASON_PercentText(c.permille, text, sizeof text);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(SeasonScreens, StandingsRankADivisionAndReadTheSummaryByMeaning) {
    // Division 0-3: team 2 leads; team 0 is one win and one loss behind; team 3 has no
    // decided games.
    r->standings[0] = {5, 5, 0, 0, 10, 0};
    r->standings[1] = {4, 7, 0, 0, 11, 0};
    r->standings[2] = {6, 4, 0, 0, 10, 3};
    r->standings[3] = {0, 0, 0, 0, 0, 0};
    FESEASON_StandingRow rows[7];
    ASSERT_EQ(FESEASON_RankDivision(0, 0, rows), 4);
    EXPECT_EQ(rows[0].team, 2);
    EXPECT_EQ(rows[0].behind, 0);
    // Teams 0 and 3 are both a game behind: the higher percentage ranks first.
    EXPECT_EQ(rows[1].team, 0);
    EXPECT_EQ(rows[2].team, 3);
    EXPECT_EQ(rows[3].team, 1);
    EXPECT_EQ(rows[3].rank, 4);
    EXPECT_EQ(rows[4].team, -1);
    char t[22][16];
    FESEASON_StandingColumns(rows[0], t);
    EXPECT_STREQ(t[3], "0");
    FESEASON_StandingColumns(rows[1], t);
    EXPECT_STREQ(t[3], "1");
    FESEASON_StandingColumns(rows[2], t);
    EXPECT_STREQ(t[4], ".000");
    FESEASON_StandingColumns(rows[3], t);
    EXPECT_STREQ(t[3], "2.5");

    // Played games of team 0: a home win over 1, a road loss at 2 (both league 0's
    // west), a road win at 25 (league 1's east).
    r->today = 2;
    r->schedule[0][0] = {slot(0, 1, true, 3, 1), 0};
    r->schedule[1][0] = {slot(2, 0, true, 6, 2), 0};
    r->schedule[2][0] = {slot(25, 0, true, 1, 2), 0};
    FESEASON_StandingRow row = rows[1];
    FESEASON_StandingColumns(row, t);
    const struct {
        int column;
        const char *text;
    } want[] = {{0, "HERONS"}, {6, "1"},  {7, "1"},  {8, "0"},  {9, "1"},  {10, "1"},
                {12, "0"}, {15, "1"}, {16, "1"}, {21, "0"}};
    for (const auto &w : want) EXPECT_STREQ(t[w.column], w.text) << FESEASON_standingHeaders[w.column];
}

} // namespace
