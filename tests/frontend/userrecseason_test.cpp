// Season user records over a built league: offered only from the season's last day, kept by
// length and mode, and none for a season length the records have no place for.
#include "league/leaguefixture.h"
#include "season.h"
#include "userrec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A Pro season of 30 games in which user 0 has team 12, with 20 wins and a winning streak of 6.
// These two figures are what the tests expect to become records.
class SeasonRecords : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        USERREC_file = {};
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        FE_settings.byte(FE_GAMEMODE) = 1;
        USERREC_SetMode(1);
        USERREC_SetField(FE_USERRECSTARTMODE, 1);
        USERREC_SetField(FE_USERRECSIDE, 1);
        USERREC_SetField(FE_USERRECGAMEVOID, 1); // only the season is looked at here
        SEASON_Record *r = LEAGUE_GetSeasonRecord();
        // A failed assertion here ends SetUp, and the framework then skips the test body, so the
        // pointer is not used when null.
        ASSERT_NE(r, nullptr);
        r->gamesPerTeam = 30;
        // Days count from 0, so the last day is 39.
        r->dayCount = 40;
        r->flags = 0;
        r->userTeams[0] = 12;
        r->standings[12].wins = 20;
        r->standings[12].streak = 6;
    }
    void TearDown() override {
        USERREC_ClearMode();
        League::TearDown();
    }
};

TEST_F(SeasonRecords, OnlyFromTheLastDayAndOnlyWhenBetter) {
    SEASON_Record *r = LEAGUE_GetSeasonRecord();
    r->today = 38;
    EXPECT_EQ(USERREC_CollectNewRecords(0), 0) << "a day before the last";
    r->today = 39;
    ASSERT_EQ(USERREC_CollectNewRecords(0), 2) << "wins and the winning streak";
    const USERREC_NewRow &wins = USERREC_newRecords.rows[0];
    EXPECT_STREQ(wins.texts[0], "Most WINS");
    EXPECT_STREQ(wins.texts[1], "30 game season");
    EXPECT_STREQ(wins.texts[2], "PRO MODE");
    EXPECT_STREQ(wins.value, "20");
    // Season entries go by (length * 8 + record) * 2 + mode. Thirty games is length 1, so Pro wins
    // are entry 16 and the streak, record 7, is entry 30.
    EXPECT_EQ(wins.holder, USERREC_file.season[(1 * 8 + 0) * 2 + 0].holder);
    EXPECT_EQ(USERREC_file.season[(1 * 8 + 7) * 2 + 0].value, 6);
    EXPECT_EQ(USERREC_CollectNewRecords(0), 0) << "equal values keep the records";
    r->standings[12].wins = 21;
    USERREC_SetField(FE_USERRECSTARTMODE, 2);
    // The other mode's entries are still empty, so the streak of 6 counts as new again although it
    // only equals the Pro record.
    ASSERT_EQ(USERREC_CollectNewRecords(0), 2) << "the All-Star records are apart";
    EXPECT_STREQ(USERREC_newRecords.rows[0].texts[2], "ALLSTAR MODE");
    USERREC_SetField(FE_USERRECSEASONVOID, 1);
    EXPECT_EQ(USERREC_CollectNewRecords(0), 0);
}

TEST_F(SeasonRecords, ASeasonLengthWithoutAPlaceSetsNothing) {
    SEASON_Record *r = LEAGUE_GetSeasonRecord();
    // Already the last day, so the length alone can stop the records. Such a length has index -1,
    // which must not be used to reach an entry; the compare of the whole record would show a stray
    // write inside it.
    r->today = 39;
    for (int games : {0, 100, 255}) {
        r->gamesPerTeam = uint8_t(games);
        const USERREC_File before = USERREC_file;
        EXPECT_EQ(USERREC_CollectNewRecords(0), 0) << games;
        EXPECT_EQ(std::memcmp(&before, &USERREC_file, sizeof before), 0) << games;
    }
}

} // namespace
