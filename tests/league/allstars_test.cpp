// League rankings and the all-star selection on a league made to order.
#include "festats.h"
#include "leaguefixture.h"

#include <set>

namespace {

// Builds a league, gives chosen players leading statistics and checks whom the FESTATS functions
// pick. batting and pitching write through the LEAGUE block calls, and the squad selection then
// runs on that stored data. Squad places are turned back into team and slot to check league and
// position. The ranking test instead empties roster slots and feeds its own points to the position
// picker.
class AllStars : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
    }
    // Reads the slot's whole block, changes one field and stores it back, so values set by earlier
    // calls survive; the ace gets strikeouts and saves this way.
    void batting(int team, int slot, int id, int v) {
        STATS_BatterBlock b{};
        LEAGUE_GetBatterStats(team, slot, &b, 0);
        STATS_SetBatterField(b, id, v, 0);
        LEAGUE_StoreBatterStats(team, slot, &b);
    }
    void pitching(int team, int slot, int id, int v, uint32_t split) {
        STATS_PitcherBlock p{};
        LEAGUE_GetPitcherStats(team, slot, &p, 0);
        STATS_SetPitcherField(p, id, v, split);
        LEAGUE_StorePitcherStats(team, slot, &p);
    }
    // Counts pitchers back from the last roster slot, k 0 being the last. The team is ignored,
    // which relies on the built rosters having pitchers at the end.
    static int pitcherslot(int, int k) { return LEAGUE_SLOTS - 1 - k; }
};

TEST_F(AllStars, EachPlaceTakesItsLeaderAndAPitcherMayBeTakenTwice) {
    const int ace = pitcherslot(6, 0);
    ASSERT_EQ(LEAGUE_GetSlotPosition(6, ace), 1);
    pitching(6, ace, STATS_STRIKEOUTS, 200, 20);
    pitching(6, ace, STATS_SAVES, 40, 14);
    pitching(2, pitcherslot(2, 1), STATS_STRIKEOUTS, 150, 20);
    // Each leader is expected at the first of his position's two places: position 2 holds places
    // 11 and 12, so its home run leader belongs at 11.
    struct Lead {
        int team, position, id, value, place;
    } leads[] = {
        {3, 2, STATS_HOMERUNS, 30, 11},    {12, 6, STATS_HOMERUNS, 28, 19},
        {1, 8, STATS_HOMERUNS, 27, 23},    {8, 0, STATS_HOMERUNS, 26, 9},
        {5, 3, STATS_STOLENBASES, 50, 13}, {0, 7, STATS_STOLENBASES, 45, 21},
        {11, 4, STATS_RBI, 120, 15},       {7, 5, STATS_RBI, 110, 17},
    };
    for (const Lead &l : leads) batting(l.team, leaguetest::regularslot(l.position), l.id, l.value);
    int32_t ids[25];
    FESTATS_SelectAllStars(ids, 30);
    EXPECT_EQ(ids[0], LEAGUE_GetSlotPlayerId(6, ace)) << "the strikeout leader starts";
    EXPECT_EQ(ids[1], LEAGUE_GetSlotPlayerId(2, pitcherslot(2, 1)));
    EXPECT_EQ(ids[7], LEAGUE_GetSlotPlayerId(6, ace)) << "and is also the saves leader";
    for (const Lead &l : leads)
        EXPECT_EQ(ids[l.place], LEAGUE_GetSlotPlayerId(l.team, leaguetest::regularslot(l.position)))
            << "place " << l.place;
    for (int place = 0; place < 25; place++) {
        int team, slot;
        LEAGUE_FindPlayer(ids[place], &team, &slot);
        EXPECT_LT(team, 14) << "league 0's squad, place " << place;
        const int position = LEAGUE_GetSlotPosition(team, slot);
        // Position code by squad place: nine pitchers (code 1) at 0 to 8, then two players for
        // each other code, 0 first at places 9 and 10.
        static constexpr int wanted[25] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 2, 2,
                                           3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8};
        EXPECT_EQ(position, wanted[place]) << "place " << place;
    }
    // Any code but 30 is league 1.
    FESTATS_SelectAllStars(ids, 31);
    // League 1 is teams 14 to 29, so the same lookup must now land in that range.
    for (int place = 0; place < 25; place++) {
        int team, slot;
        LEAGUE_FindPlayer(ids[place], &team, &slot);
        EXPECT_GE(team, 14) << "place " << place;
        EXPECT_LT(team, 30) << "place " << place;
    }
}

TEST_F(AllStars, EmptySlotsGetNoRankAndNoPlace) {
    LEAGUE_TeamRoster &r = roster(0);
    r.ids[23] = r.ids[24] = -1; // team 0 keeps 23 players
    int32_t ranks[FESTATS_LEAGUESLOTS];
    FESTATS_RankLeague(ranks, 3, 30);
    std::set<int32_t> places;
    // League 0 has 14 teams of 25 slots, 350 in all, indexed team * 25 + slot. With two slots
    // emptied, 348 distinct ranks and a highest of 347 prove that 0 to 347 are each given once,
    // even to players with equal statistics.
    for (int s = 0; s < 350; s++)
        if (ranks[s] >= 0) places.insert(ranks[s]);
    EXPECT_EQ(places.size(), 348u);
    EXPECT_EQ(*places.rbegin(), 347);
    EXPECT_EQ(ranks[23], -1);
    EXPECT_EQ(ranks[24], -1);
    // Nobody's position code is 9: both picks fall back to the first team's first player.
    int32_t points[FESTATS_LEAGUESLOTS];
    // Equal points for everyone leave the position code as the only thing that can rule players
    // out.
    std::fill(std::begin(points), std::end(points), 100);
    int32_t ids[2];
    FESTATS_TopOfPosition(2, 9, ids, points, 30);
    EXPECT_EQ(ids[0], LEAGUE_GetSlotPlayerId(0, 0));
    EXPECT_EQ(ids[1], LEAGUE_GetSlotPlayerId(0, 0));
    // An empty slot never scores, whatever its points.
    std::fill(std::begin(points), std::end(points), 0);
    // Slot 23 of team 0 was emptied above; its 1000 points must lose to the 5 of a real pitcher on
    // team 3.
    points[23] = 1000;
    points[pitcherslot(3, 0) + 3 * 25] = 5;
    FESTATS_TopOfPosition(1, 1, ids, points, 30);
    EXPECT_EQ(ids[0], LEAGUE_GetSlotPlayerId(3, pitcherslot(3, 0)));
}

} // namespace
