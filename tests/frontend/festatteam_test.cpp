// The team statistics page on a league made to order: the page in roster order as the
// roster screen reads it, the earned-run sort with a very high average, pitchers without
// innings and non-pitchers, ties in slot order, clubs without players, the playoff step,
// the division texts and the built-in text table.
#include "league/leaguefixture.h"

#include "fe.h"
#include "festatteam.h"
#include "fetexttable.h"
#include "fmt.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

class TeamStats : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
    }
    std::vector<int> slotsOf(int team, bool pitchers) {
        std::vector<int> out;
        for (int s = 0; s < LEAGUE_GetRosterCount(team); s++)
            if ((LEAGUE_GetSlotPosition(team, s) == 1) == pitchers) out.push_back(s);
        return out;
    }
    void pitching(int team, int slot, int outs, int earned) {
        STATS_PitcherBlock p{};
        STATS_SetPitcherField(p, STATS_OUTS, outs, 14);
        STATS_SetPitcherField(p, STATS_EARNEDRUNS, earned, 14);
        STATS_SetPitcherField(p, STATS_GAMES, 1, 20);
        LEAGUE_StorePitcherStats(team, slot, &p);
    }
    static int column(int id) {
        for (int c = 0; c < FESTATTEAM_COLUMNS; c++)
            if (FESTATTEAM_ids[c] == id) return c;
        return -1;
    }
    std::vector<int> order(const FESTATTEAM_Page &p) {
        std::vector<int> out;
        for (int i = 0; i < p.count; i++) out.push_back(p.entries[i].slot);
        return out;
    }
    FESTATTEAM_Page page{};
};

TEST_F(TeamStats, ThePageHoldsTheRosterInSlotOrderUntilSorted) {
    FESTATTEAM_FillPage(&page, 3, 0);
    ASSERT_EQ(page.count, 25);
    EXPECT_STREQ(page.clubName, FESTATTEAM_ClubName(3));
    EXPECT_NE(page.clubName[0], 0);
    for (int s = 0; s < 25; s++) {
        EXPECT_EQ(page.entries[s].slot, s);
        char name[LEAGUE_NAMESIZE + 1] = {};
        LEAGUE_GetSlotPlayerName(3, s, name);
        EXPECT_EQ(std::string(page.entries[s].name), std::string(name)) << s;
        EXPECT_EQ(std::string(page.entries[s].jersey),
                  std::to_string(LEAGUE_GetSlotJerseyNumber(3, s)));
    }
    // A batter's pitching columns are the formatter's "no line" -1; a pitcher's are figures.
    const int wins = column(31), bats = slotsOf(3, false)[0], arms = slotsOf(3, true)[0];
    EXPECT_EQ(page.entries[bats].values[wins], -1);
    EXPECT_EQ(page.entries[arms].values[wins], 0);
}

TEST_F(TeamStats, EarnedRunAveragesRankLowestFirstAndNoLineLast) {
    const std::vector<int> arms = slotsOf(0, true);
    ASSERT_GE(arms.size(), 3u);
    pitching(0, arms[0], 3, 3);   // 27.00: one inning, three runs
    pitching(0, arms[1], 27, 1);  // 1.00
    pitching(0, arms[2], 27, 9);  // 3.00
    FESTATTEAM_FillPage(&page, 0, 0);
    page.sortColumn = column(34);
    FESTATTEAM_SortPage(&page);
    const std::vector<int> sorted = order(page);
    ASSERT_EQ(sorted.size(), 25u);
    EXPECT_EQ(std::vector<int>(sorted.begin(), sorted.begin() + 3),
              (std::vector<int>{arms[1], arms[2], arms[0]}));
    // Then the pitchers without an inning (value 0), then every non-pitcher (-1), each group
    // in slot order.
    std::vector<int> expected(sorted.begin(), sorted.begin() + 3);
    for (size_t k = 3; k < arms.size(); k++) expected.push_back(arms[k]);
    for (int s : slotsOf(0, false)) expected.push_back(s);
    EXPECT_EQ(sorted, expected);
    EXPECT_GT(FESTATTEAM_SortKey(column(34), 27 * 511 * 65536), 0)
        << "the highest average a pitcher can have still keys above pitchers without innings";
}

TEST_F(TeamStats, EqualValuesKeepSlotOrderAndTheHighestValueLeads) {
    FESTATTEAM_FillPage(&page, 5, 0);
    page.sortColumn = column(3); // home runs: nobody has any
    FESTATTEAM_SortPage(&page);
    std::vector<int> slots(25);
    for (int s = 0; s < 25; s++) slots[size_t(s)] = s;
    EXPECT_EQ(order(page), slots);
    // One batter with home runs moves to the top, the rest keep their order.
    const int hitter = slotsOf(5, false)[3];
    STATS_BatterBlock b{};
    STATS_SetBatterField(b, STATS_GAMES, 1, 0);
    STATS_SetBatterField(b, STATS_ATBATS, 4, 0);
    STATS_SetBatterField(b, STATS_HOMERUNS, 2, 0);
    LEAGUE_StoreBatterStats(5, hitter, &b);
    FESTATTEAM_FillPage(&page, 5, 0);
    FESTATTEAM_SortPage(&page);
    slots.erase(slots.begin() + hitter);
    slots.insert(slots.begin(), hitter);
    EXPECT_EQ(order(page), slots);
    EXPECT_STREQ(page.entries[0].texts[column(3)], "2");
}

TEST_F(TeamStats, AClubWithoutPlayersAndClubsOutOfRange) {
    setroster(6, {});
    FESTATTEAM_FillPage(&page, 6, 0);
    EXPECT_EQ(page.count, 0);
    FESTATTEAM_SortPage(&page);
    EXPECT_EQ(page.count, 0);
    // A short roster: the filled slots only.
    setroster(7, {LEAGUE_GetSlotPlayerId(8, 0), LEAGUE_GetSlotPlayerId(8, 1)});
    FESTATTEAM_FillPage(&page, 7, 0);
    EXPECT_EQ(page.count, 2);
    EXPECT_EQ(page.entries[2].name[0], 0);
    // Clubs outside 0..35 are held to the nearest; the name table knows only the thirty.
    FESTATTEAM_FillPage(&page, 99, 0);
    EXPECT_EQ(page.count, LEAGUE_GetRosterCount(35));
    EXPECT_STREQ(FESTATTEAM_ClubName(30), "");
    EXPECT_STREQ(FESTATTEAM_ClubName(-1), "");
}

TEST(TeamStatsScreen, ThePlayoffStepTakesTheNextPlayoffClubAndStopsAfterOneTurn) {
    const int8_t list[8] = {3, 7, 12, 29, 14, 20, 25, 0};
    const int8_t none[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    const int8_t alone[8] = {5, -1, -1, -1, -1, -1, -1, -1};
    struct Case {
        int team;
        const int8_t *list;
        int expected;
    } cases[] = {
        {3, list, 7},     // a playoff club shows the next one, not itself
        {4, list, 7},     // a club out of the playoffs the next in
        {29, list, 0},    // 29 wraps to 0
        {28, list, 29},   //
        {5, alone, 5},    // the only club: a whole turn comes back to it
        {9, none, 9},     // a reset bracket: one turn, then the club stays
        {9, nullptr, 9},  // no list at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(FESTATTEAM_NextPlayoffTeam(c.team, c.list), c.expected) << c.team;
}

TEST(TeamStatsScreen, ASeriesStepsOnlyThroughItsClubs) {
    const int8_t series[8] = {7, 3, 29, 0, -1, -1, -1, -1};
    struct Case {
        int team, direction, expected;
    } cases[] = {
        {7, -1, 3}, {3, -1, 0}, {0, -1, 29}, {29, -1, 7}, // downward, wrapping below 0
        {0, 1, 3},  {7, 1, 29}, {29, 1, 0},               // upward, wrapping above 29
        {12, -1, 7}, {12, 1, 29},                         // from a club out of the series
    };
    for (const Case &c : cases)
        EXPECT_EQ(FESTATTEAM_StepListedTeam(c.team, c.direction, series), c.expected)
            << c.team << " " << c.direction;
}

TEST(TeamStatsScreen, LeagueAndDivisionTexts) {
    struct Case {
        int team;
        const char *league, *division;
    } cases[] = {{0, "AL", "West"},     {3, "AL", "West"},     {4, "AL", "Central"},
                 {8, "AL", "Central"},  {9, "AL", "East"},     {13, "AL", "East"},
                 {14, "NL", "West"},    {18, "NL", "West"},    {19, "NL", "Central"},
                 {24, "NL", "Central"}, {25, "NL", "East"},    {29, "NL", "East"},
                 {30, "", ""},          {-1, "", ""}};
    for (const Case &c : cases) {
        EXPECT_STREQ(FESTATTEAM_LeagueText(c.team), c.league) << c.team;
        EXPECT_STREQ(FESTATTEAM_DivisionText(c.team), c.division) << c.team;
    }
}

TEST(TextTable, HoldsTheQuotedEntriesAndNothingElse) {
    EXPECT_EQ(FE_textTable.size(), 722u);
    const char *positions[10] = {"C", "P", "1B", "2B", "SS", "3B", "LF", "CF", "RF", "DH"};
    for (int k = 0; k < 10; k++) EXPECT_STREQ(FE_Text(210 + k), positions[k]);
    EXPECT_STREQ(FE_Text(378), "Record not available.");
    EXPECT_STREQ(FE_Text(443), "BA");
    EXPECT_STREQ(FE_Text(106), "AVG");
    EXPECT_STREQ(FE_Text(111), "");
    EXPECT_STREQ(FE_Text(721), "");
    EXPECT_STREQ(FE_Text(722), "");
    EXPECT_STREQ(FE_Text(-1), "");
    // Every column header of the team page is a filled entry.
    for (int c = 0; c < FESTATTEAM_COLUMNS; c++)
        EXPECT_NE(FE_Text(FESTATTEAM_headers[c])[0], 0) << c;
}

TEST(TextTable, FixedPointPrinters) {
    char text[24];
    struct Case {
        char *(*print)(char *, int);
        int v;
        const char *expected;
    } cases[] = {
        {FMT_Tenths, 0, "0.0"},          {FMT_Tenths, 9, ".9"},
        {FMT_Tenths, 10, "1.0"},         {FMT_Tenths, 750, "75.0"},
        {FMT_Hundredths, 0, "0.00"},     {FMT_Hundredths, 9, ".09"},
        {FMT_Hundredths, 10, "0.10"},    {FMT_Hundredths, 345, "3.45"},
        {FMT_Thousandths, 0, ".000"},    {FMT_Thousandths, 5, ".005"},
        {FMT_Thousandths, 999, ".999"},  {FMT_Thousandths, 1000, "1.000"},
        // Negative figures: one minus sign in front of the figure's own digits.
        {FMT_Tenths, -5, "-.5"},         {FMT_Tenths, -75, "-7.5"},
        {FMT_Hundredths, -9, "-.09"},    {FMT_Hundredths, -345, "-3.45"},
        {FMT_Thousandths, -300, "-.300"}, {FMT_Thousandths, -1250, "-1.250"},
        {FMT_Thousandths, INT32_MIN, "-2147483.648"},
        {FMT_Int, 0, "0"},               {FMT_Int, INT32_MIN, "-2147483648"},
    };
    for (const Case &c : cases) EXPECT_STREQ(c.print(text, c.v), c.expected) << c.v;
}

// Division truncates toward zero and takes 0 for a divisor of 0; capitals change a..z alone.
TEST(TextTable, DivisionAndCapitals) {
    struct Case {
        int a, b, q;
    } cases[] = {{7, 0, 0}, {-7, 2, -3}, {7, -2, -3}, {999, 1000, 0}, {INT32_MIN, -1, INT32_MIN}};
    for (const Case &c : cases) EXPECT_EQ(FMT_DivMod(c.a, c.b), c.q) << c.a << " / " << c.b;
    char name[] = "o'neil-smith jr.\xe9z{}";
    EXPECT_STREQ(FMT_UpperCase(name), "O'NEIL-SMITH JR.\xe9Z{}");
}

// The date style follows the long-date byte of the settings, which a saved league carries.
TEST(TextTable, DatesFollowTheSettingsLongDateByte) {
    char text[32];
    const uint8_t kept = FE_settings.byte(FE_LONGDATE);
    FE_settings.byte(FE_LONGDATE) = 1;
    EXPECT_STREQ(FMT_Date(text, 0, 1), "THURSDAY, JANUARY 1");
    EXPECT_STREQ(FMT_Date(text, 94, 0), "APRIL 5");
    EXPECT_STREQ(FMT_Date(text, 364, 0), "DECEMBER 31");
    for (uint8_t style : {0, 2}) {
        FE_settings.byte(FE_LONGDATE) = style;
        EXPECT_STREQ(FMT_Date(text, 94, 1), "4/5") << int(style);
        EXPECT_STREQ(FMT_Date(text, 0, 0), "1/1") << int(style);
    }
    FE_settings.byte(FE_LONGDATE) = kept;
}

} // namespace
