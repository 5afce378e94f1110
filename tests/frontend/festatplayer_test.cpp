// The player statistics record on a league made to order: the hit chart's rounding, the
// situations, the club bar's positions and the series step, an all-star's club figures,
// a created player's match-ups.
#include "league/leaguefixture.h"

#include "festatplayer.h"
#include "fetexttable.h"

#include <string>
#include <vector>

namespace {

TEST(PlayerStats, HitChartPercentagesAndTheirRest) {
    struct Case {
        int counts[3];
        int expected[3];
    } cases[] = {
        {{5, 3, 1}, {56, 33, 11}}, // 55, 33, 11: the missing 1 to left
        {{1, 1, 1}, {34, 33, 33}}, // left is at least both others
        {{0, 2, 2}, {0, 50, 50}},  // nothing missing
        {{0, 0, 0}, {0, 0, 0}},    // no batted balls
        {{1, 1, 5}, {14, 14, 72}}, // 14, 14, 71: right is the largest
        {{1, 5, 1}, {14, 72, 14}}, // neither side: centre
    };
    for (const Case &c : cases) {
        int p[3] = {-1, -1, -1};
        FESTATPLAYER_HitChart(c.counts, p);
        EXPECT_EQ(std::vector<int>(p, p + 3), std::vector<int>(c.expected, c.expected + 3))
            << c.counts[0] << " " << c.counts[1] << " " << c.counts[2];
    }
}

TEST(PlayerStats, SituationsAndTheClubBar) {
    EXPECT_EQ(FESTATPLAYER_SituationEntry(7, false), 7);
    EXPECT_STREQ(FESTATPLAYER_situations[7].name, "Runners In Sc. Pos.");
    EXPECT_EQ(FESTATPLAYER_SituationEntry(0, true), 18);
    EXPECT_EQ(FESTATPLAYER_situations[18].split, 14);
    EXPECT_EQ(FESTATPLAYER_SituationEntry(20, true), 26) << "held to the pitcher's nine";
    EXPECT_EQ(uint32_t(FESTATPLAYER_situations[2].split), 0x80000001u) << "VS RHP: the complement";
    // Positions 0..31 are teams 0..31; 32 and 33 are teams 33 and 34; team 32 never shows.
    const int positions[][2] = {{0, 0}, {29, 29}, {31, 31}, {32, 33}, {33, 34}};
    for (const auto &pt : positions) {
        EXPECT_EQ(FESTATPLAYER_TeamOfPosition(pt[0]), pt[1]);
        EXPECT_EQ(FESTATPLAYER_PositionOfTeam(pt[1]), pt[0]);
    }
    // In a series only the listed clubs are taken, stepping the way the bar moved.
    const int8_t series[8] = {4, 20, -1, -1, -1, -1, -1, -1};
    const int8_t none[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(FESTATPLAYER_StepToListedTeam(5, +1, series, 4), 20);
    EXPECT_EQ(FESTATPLAYER_StepToListedTeam(19, -1, series, 20), 4);
    EXPECT_EQ(FESTATPLAYER_StepToListedTeam(21, +1, series, 20), 4) << "wraps past 34 to 0";
    EXPECT_EQ(FESTATPLAYER_StepToListedTeam(4, +1, series, 4), 4);
    EXPECT_EQ(FESTATPLAYER_StepToListedTeam(7, +1, none, 12), 12) << "one turn, then the club stays";
}

class PlayerRecord : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
    }
    int slotOf(int team, bool pitcher) {
        for (int s = 0; s < LEAGUE_GetRosterCount(team); s++)
            if ((LEAGUE_GetSlotPosition(team, s) == 1) == pitcher) return s;
        return -1;
    }
    FESTATPLAYER_Record fill(int team, int slot, int source = 0, int32_t split = 0) {
        FESTATPLAYER_Record r{};
        r.team = uint8_t(team);
        r.slot = uint8_t(slot);
        r.source = source;
        r.split = split;
        FESTATPLAYER_Fill(&r);
        return r;
    }
};

TEST_F(PlayerRecord, AnAllStarShowsHisClubsFigures) {
    const int slot = slotOf(2, false);
    STATS_BatterBlock b{};
    STATS_SetBatterField(b, STATS_GAMES, 3, 0);
    STATS_SetBatterField(b, STATS_ATBATS, 10, 0);
    STATS_SetBatterField(b, STATS_HOMERUNS, 4, 0);
    LEAGUE_StoreBatterStats(2, slot, &b);
    int32_t squad[LEAGUE_SLOTS];
    for (int k = 0; k < LEAGUE_SLOTS; k++) squad[k] = LEAGUE_GetSlotPlayerId(3, k);
    squad[5] = LEAGUE_GetSlotPlayerId(2, slot);
    LEAGUE_SetAllStarSquad(squad, PLAYERDB_ALLSTARS0);
    const FESTATPLAYER_Record r = fill(30, 5);
    EXPECT_FALSE(r.isPitcher);
    EXPECT_STREQ(r.stats[4], "4") << "home runs of his own club's slot";
    EXPECT_STREQ(r.stats[6], "10");
    char name[LEAGUE_NAMESIZE + 1] = {};
    LEAGUE_GetSlotPlayerName(2, slot, name);
    EXPECT_EQ(std::string(r.name), std::string(name));
}

TEST_F(PlayerRecord, MatchUpsFromTheFileAndACreatedPlayersNone) {
    // A file batter whose record names two pitchers in his first list and none in his second.
    const int slot = slotOf(8, false);
    const int id = LEAGUE_GetSlotPlayerId(8, slot);
    const int first = LEAGUE_GetSlotPlayerId(9, slotOf(9, true));
    PLAYERDB_FileRecord *rec = const_cast<PLAYERDB_FileRecord *>(PLAYERDB_GetRecord(id));
    ASSERT_EQ(PLAYERDB_SetFileAttribute(rec, 24, 0, uint32_t(PLAYERDB_GetPictureNumber(first))), 1);
    ASSERT_EQ(PLAYERDB_SetFileAttribute(rec, 26, 0, 1000u), 1); // nobody's picture
    const FESTATPLAYER_Record r = fill(8, slot);
    char name[LEAGUE_NAMESIZE + 1] = {};
    LEAGUE_GetPlayerName(first, name);
    std::string upper = name;
    for (char &c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(std::string(r.matchups[0][0]), upper);
    EXPECT_STREQ(r.matchups[0][1], "");
    EXPECT_STREQ(r.matchups[1][0], "Record not available.");
    // A created player's record is all zero: both lists say so.
    const int created = create(0, 2, 7, "Ada Lovelace");
    int team = -1, cslot = -1;
    LEAGUE_FindPlayer(created, &team, &cslot);
    const FESTATPLAYER_Record c = fill(team, cslot);
    EXPECT_STREQ(c.matchups[0][0], FE_Text(378));
    EXPECT_STREQ(c.matchups[1][0], FE_Text(378));
}

TEST_F(PlayerRecord, KindsAndClampedArguments) {
    const FESTATPLAYER_Record pitcher = fill(5, slotOf(5, true), 0, 14);
    EXPECT_TRUE(pitcher.isPitcher);
    // A batter's scouting rows 10 and 11 are unused.
    const FESTATPLAYER_Record batter = fill(5, slotOf(5, false), 1, 7);
    EXPECT_FALSE(batter.isPitcher);
    EXPECT_EQ(batter.scouting[10], 0);
    EXPECT_EQ(batter.scouting[11], 0);
    // Clubs and slots out of range are held to the nearest.
    FESTATPLAYER_Record r{};
    r.team = 200;
    r.slot = 99;
    FESTATPLAYER_Fill(&r);
    EXPECT_EQ(r.team, 34);
    EXPECT_EQ(r.slot, 24);
}

} // namespace
