// The league leaders screen's rows on a league made to order: fewer qualified players than
// rows, one league's teams in team mode, the team value table built step by step, the last
// categories, and the printing of team figures.
#include "league/leaguefixture.h"

#include "feleaders.h"
#include "feleadscreen.h"
#include "festatteam.h"
#include "fetexttable.h"

#include <string>

namespace {

class LeadersScreen : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        FE_settings.byte(FE_GAMEMODE) = 1;
        FELEADERS_screen = FELEADERS_Screen{};
    }
    void batting(int team, int slot, int atbats, int hits) {
        STATS_BatterBlock b{};
        STATS_SetBatterField(b, STATS_GAMES, 1, 0);
        STATS_SetBatterField(b, STATS_ATBATS, atbats, 0);
        STATS_SetBatterField(b, STATS_SINGLES, hits, 0);
        LEAGUE_StoreBatterStats(team, slot, &b);
    }
    int batter(int team, int k) {
        for (int s = 0, seen = 0; s < LEAGUE_GetRosterCount(team); s++)
            if (LEAGUE_GetSlotPosition(team, s) != 1 && seen++ == k) return s;
        return -1;
    }
    static std::string row(int i) {
        const FELEADERS_Row &r = FELEADERS_screen.rows[i];
        return std::string(r.name) + "|" + r.team + "|" + r.texts[0];
    }
};

TEST_F(LeadersScreen, FewerQualifiedPlayersThanRowsLeaveTheRestAsDashes) {
    batting(2, batter(2, 0), 4, 1);  // .250
    batting(20, batter(20, 1), 4, 3); // .750
    batting(7, batter(7, 2), 5, 2);  // .400
    FELEADERS_FillRows(1);
    char name[LEAGUE_NAMESIZE + 1] = {};
    LEAGUE_GetSlotPlayerName(20, batter(20, 1), name);
    EXPECT_EQ(std::string(FELEADERS_screen.rows[0].name), std::string(name));
    EXPECT_STREQ(FELEADERS_screen.rows[0].texts[0], ".750");
    EXPECT_STREQ(FELEADERS_screen.rows[1].texts[0], ".400");
    EXPECT_STREQ(FELEADERS_screen.rows[2].texts[0], ".250");
    for (int i = 3; i < FELEADERS_LISTSIZE; i++) {
        EXPECT_EQ(row(i), "-|-|-") << i;
        EXPECT_STREQ(FELEADERS_screen.rows[i].texts[7], "-") << i;
    }
    // The Aurora League alone drops the Nimbus player; a scroll refills without ranking again.
    FELEADERS_screen.group = 0;
    FELEADERS_FillRows(1);
    EXPECT_STREQ(FELEADERS_screen.rows[0].texts[0], ".400");
    EXPECT_EQ(row(2), "-|-|-");
    batting(3, batter(3, 0), 1, 1);
    FELEADERS_FillRows(0);
    EXPECT_STREQ(FELEADERS_screen.rows[0].texts[0], ".400");
}

TEST_F(LeadersScreen, TeamModeShowsOneLeaguesTeamsAndTheTableFillsStepByStep) {
    batting(5, batter(5, 0), 10, 5);
    FELEADERS_Screen &s = FELEADERS_screen;
    s.mode = 1;
    s.group = 0;
    // Steps 10 and 11 are team 5: its averages (categories 0..9) on the even step only.
    FELEADERS_TeamValueStep(11);
    EXPECT_EQ(s.teamValues[0][5], 0);
    FELEADERS_TeamValueStep(10);
    EXPECT_EQ(s.teamValues[0][5], FELEADERS_TeamValue(5, 0, 0));
    EXPECT_GT(s.teamValues[0][5], 0);
    FELEADERS_TeamValueStep(60); // outside the table: nothing
    FELEADERS_FinishTeamValues();
    EXPECT_EQ(s.stepsDone, FELEADERS_VALUESTEPS);
    FELEADERS_FillRows(1);
    EXPECT_EQ(std::string(s.rows[0].team), std::string(FESTATTEAM_ClubName(5)));
    for (int i = 0; i < 14; i++) EXPECT_NE(std::string(s.rows[i].team), "-") << i;
    for (int i = 14; i < FELEADERS_LISTSIZE; i++) EXPECT_EQ(row(i), "-|-|-") << i;
}

TEST_F(LeadersScreen, TheLastCategoriesRunFromTotalBasesToShutouts) {
    FELEADERS_Screen &s = FELEADERS_screen;
    EXPECT_STREQ(FE_Text(FELEADERS_categoryHeaders[11]), "TB");
    EXPECT_STREQ(FE_Text(FELEADERS_categoryHeaders[18]), "SHUT");
    batting(1, batter(1, 0), 4, 2);
    s.firstCategory = 11;
    FELEADERS_FillRows(1);
    EXPECT_STREQ(s.rows[0].texts[0], "2") << "total bases";
    // A first category past the last page is held to it.
    s.firstCategory = 15;
    FELEADERS_FillRows(0);
    EXPECT_EQ(s.firstCategory, 11);
}

TEST(LeadersFigures, TeamFiguresPrintAsTheirKind) {
    struct Case {
        int id;
        int32_t value;
        const char *text;
    } cases[] = {{0, 297, ".297"}, {13, 1000, "1.000"}, {34, 345, "3.45"}, {34, 0, "0.00"},
                 {12, 5, ".5"},    {33, 625, "62.5"},   {36, 55, "18"},   {3, 42, "42"}};
    for (const Case &c : cases) {
        char text[16];
        FELEADERS_TeamFigureText(c.id, c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.id << " " << c.value;
    }
}

} // namespace
