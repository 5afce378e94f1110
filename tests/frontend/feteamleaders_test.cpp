// Team rankings and team figures of the league leaders on a league made to order with this
// season's statistics: means of the players' rates, sums of counts, earned run averages
// keyed so a very high average still ranks among pitchers, and sides without players.
#include "league/leaguefixture.h"

#include "feleaders.h"
#include "season.h"

#include <vector>

namespace {

class TeamLeaders : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FE_settings.byte(FE_LEAGUEMODE) = 1;
        FE_settings.byte(FE_GAMEMODE) = 1;
    }
    std::vector<int> slotsOf(int team, bool pitchers) {
        std::vector<int> out;
        for (int s = 0; s < LEAGUE_GetRosterCount(team); s++)
            if ((LEAGUE_GetSlotPosition(team, s) == 1) == pitchers) out.push_back(s);
        return out;
    }
    void batting(int team, int slot, int atbats, int singles, int homeruns = 0) {
        STATS_BatterBlock b{};
        STATS_SetBatterField(b, STATS_GAMES, 1, 0);
        STATS_SetBatterField(b, STATS_ATBATS, atbats, 0);
        STATS_SetBatterField(b, STATS_SINGLES, singles, 0);
        STATS_SetBatterField(b, STATS_HOMERUNS, homeruns, 0);
        LEAGUE_StoreBatterStats(team, slot, &b);
    }
    void pitching(int team, int slot, int outs, int earned) {
        STATS_PitcherBlock p{};
        STATS_SetPitcherField(p, STATS_OUTS, outs, 14);
        STATS_SetPitcherField(p, STATS_EARNEDRUNS, earned, 14);
        STATS_SetPitcherField(p, STATS_GAMES, 1, 20);
        LEAGUE_StorePitcherStats(team, slot, &p);
    }
    std::vector<int> rank(int id, int group, int source = 0, int n = 30) {
        std::vector<int32_t> teams(size_t(n), 7777);
        FELEADERS_RankTeams(teams.data(), id, group, source, n);
        return std::vector<int>(teams.begin(), teams.end());
    }
};

TEST_F(TeamLeaders, ATeamsAverageIsTheMeanOfItsBattersAverages) {
    const std::vector<int> batters = slotsOf(3, false);
    ASSERT_GE(batters.size(), 2u);
    batting(3, batters[0], 1, 1);  // 1.000
    batting(3, batters[1], 9, 1);  // .111
    // Not 2 hits in 10 at-bats (.200): the mean of every batter's average, the others .000.
    EXPECT_EQ(FELEADERS_TeamValue(3, 0, 0), (1000 + 111) / int(batters.size()));
    // Counts are the batters' sum.
    batting(3, batters[0], 1, 0, 1);
    batting(3, batters[1], 9, 1, 6);
    EXPECT_EQ(FELEADERS_TeamValue(3, 3, 0), 7);
    EXPECT_EQ(rank(3, 0).front(), 3);
}

TEST_F(TeamLeaders, AVeryHighEarnedRunAverageStillRanksAmongPitchers) {
    // Team 0: one inning, three earned runs (27.00). Team 1: nine innings, one run (1.00).
    // Every other pitcher has no out and takes no part; teams without a figure show 0.00.
    pitching(0, slotsOf(0, true)[0], 3, 3);
    pitching(1, slotsOf(1, true)[0], 27, 1);
    const std::vector<int> order = rank(34, 0);
    ASSERT_EQ(order.size(), 30u);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0) << "27.00 ranks below 1.00 but above teams without a figure";
    EXPECT_EQ(FELEADERS_TeamValue(0, 34, 0), 2700);
    EXPECT_EQ(FELEADERS_TeamValue(1, 34, 0), 100);
    EXPECT_EQ(FELEADERS_TeamValue(2, 34, 0), 0);
    for (int k = 14; k < 30; k++) EXPECT_EQ(order[size_t(k)], -1) << "group 0 fills 14 places";
}

TEST_F(TeamLeaders, APlayersVeryHighEarnedRunAverageRanksAboveNonPitchers) {
    // Pitchers without an out have no average and are not ranked; non-pitchers rank by the
    // formatter's -1. A 27.00 reliever still comes before them.
    const int reliever = slotsOf(0, true)[0], ace = slotsOf(1, true)[0];
    pitching(0, reliever, 3, 3);
    pitching(1, ace, 27, 1);
    int32_t teams[30], slots[30], values[30];
    FELEADERS_RankPlayers(teams, slots, values, 34, 0, 0, 30);
    EXPECT_EQ(std::vector<int>({teams[0], slots[0], teams[1], slots[1]}),
              std::vector<int>({1, ace, 0, reliever}));
    EXPECT_GT(values[1], 0);
    for (int k = 2; k < 30; k++) {
        if (teams[k] >= 0) {
            EXPECT_NE(LEAGUE_GetSlotPosition(teams[k], slots[k]), 1) << k;
        }
    }
}

TEST_F(TeamLeaders, GroupsSidesWithoutPlayersAndSources) {
    // League 1's sixteen teams, each once.
    std::vector<int> order = rank(3, 1);
    std::vector<int> seen(order.begin(), order.begin() + 16);
    std::sort(seen.begin(), seen.end());
    for (int k = 0; k < 16; k++) EXPECT_EQ(seen[size_t(k)], 14 + k);
    EXPECT_EQ(order[16], -1);
    // Both leagues: thirty teams; n below 30 takes the best n.
    EXPECT_EQ(rank(3, 2, 0, 5).size(), 5u);
    order = rank(3, 2);
    EXPECT_EQ(std::count(order.begin(), order.end(), -1), 0);
    // A team of batters only: the pitchers' figures are 0, not a division by nothing.
    setroster(4, {LEAGUE_GetSlotPlayerId(4, slotsOf(4, false)[0])});
    EXPECT_EQ(FELEADERS_TeamValue(4, 33, 0), 0);
    EXPECT_EQ(FELEADERS_TeamValue(4, 34, 0), 0);
    setroster(5, {});
    EXPECT_EQ(FELEADERS_TeamValue(5, 0, 0), 0);
    // Last year's figures: clubs none of whose players has a real-life line are left out
    // (this player file has none).
    order = rank(0, 2, 1);
    EXPECT_EQ(std::count(order.begin(), order.end(), -1), 30);
    // Teams outside the league read 0.
    EXPECT_EQ(FELEADERS_TeamValue(30, 3, 0), 0);
    EXPECT_EQ(FELEADERS_TeamValue(-1, 3, 0), 0);
}

} // namespace
