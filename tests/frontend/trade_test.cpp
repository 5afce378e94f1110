// Trades on a league made to order: the cost table, even swaps, the team that gets the
// better player paying, the pool's list and payments, refusals, cached ratings that follow
// their players, team steps, and the next career season from the off-season.
#include "trade.h"

#include "fe.h"
#include "fecrelist.h"
#include "feflow.h"
#include "league/leaguefixture.h"
#include "season.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Keyed by player and not by slot, so a rating goes along when a trade moves its man to another
// team.
std::map<int, int> ratings; // by player id; others 50

// Stands in for the league's season rating through the LEAGUE_seasonRating hook. It looks up who
// holds the slot at the time of the call, so after a swap the same slot gives the new man's
// rating.
int testrating(int team, int slot) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    const auto it = ratings.find(id);
    return it == ratings.end() ? 50 : it->second;
}

// A built league with ratings under the test's control and 500 trade points per team. The trade
// state is global, so SetUp clears it; a test that wants career rules must set the career flag
// after that.
class Trade : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        ratings.clear();
        LEAGUE_seasonRating = testrating;
        FETRADE_state = {};
        // Runs through 35, the pool's own number, because the pool pays and is paid like a club.
        for (int team = 0; team < 36; team++) LEAGUE_SetTradePoints(team, 500);
    }
    void TearDown() override {
        // The hook is a global pointer and would otherwise still lead to testrating, with this
        // suite's map, in later suites.
        LEAGUE_seasonRating = nullptr;
        League::TearDown();
    }
    // Side 0 shows team a with its catcher selected, side 1 team b with its catcher.
    void catchers(int a, int b) {
        // The same slot number serves both sides. It is used as an index into the built list,
        // which relies on a club's entries standing in slot order. Catcher for catcher also keeps
        // both rosters legal, so the rating rules alone decide the outcome.
        const int c = leaguetest::regularslot(0);
        for (int side = 0; side < 2; side++) {
            FETRADE_BuildList(side, side ? b : a);
            FETRADE_sides[side].selected = c;
        }
    }
    int catcherid(int team) { return LEAGUE_GetSlotPlayerId(team, leaguetest::regularslot(0)); }
};

TEST(TradeCost, ByTheRatingDifference) {
    // Differences on both sides of the price steps: 2 is still free and 3 costs 10; 34 costs 175
    // and 35 costs 200. From there the price stays flat, as 90 shows.
    const std::pair<int, int> table[] = {
        {0, 0},    {2, 0},    {3, 10},   {4, 10},   {5, 15},   {6, 15},   {7, 25},  {8, 25},
        {9, 35},   {10, 35},  {11, 50},  {12, 50},  {13, 75},  {14, 75},  {15, 100}, {19, 100},
        {20, 125}, {24, 125}, {25, 150}, {29, 150}, {30, 175}, {34, 175}, {35, 200}, {90, 200}};
    for (auto [d, cost] : table) EXPECT_EQ(FETRADE_Cost(d), cost) << d;
}

// A gap of 2 either way costs nothing, so the proposal itself makes the swap, with no dialog and
// no payment. The passes share one league: the catchers traded in one pass are traded back in the
// next, which is why their ids are looked up anew.
TEST_F(Trade, AnEvenSwapIsFreeInEveryMode) {
    for (int career : {0, 1})
        for (int d : {2, -2, 0}) {
            ratings = {{catcherid(3), 50}, {catcherid(4), 50 + d}};
            catchers(3, 4);
            FETRADE_state.career = career;
            // Taken before the proposal, since afterwards the same slots answer with the exchanged
            // players.
            const int a = catcherid(3), b = catcherid(4);
            EXPECT_EQ(FETRADE_ProposeTrade(), FETRADE_NODIALOG) << career << " " << d;
            EXPECT_EQ(catcherid(3), b);
            EXPECT_EQ(catcherid(4), a);
            EXPECT_EQ(LEAGUE_GetTradePoints(3), 500);
            EXPECT_EQ(LEAGUE_GetTradePoints(4), 500);
        }
    EXPECT_EQ(FECREATE_listMode, 0) << "no deleting of created players after a trade";
}

// A career trade goes in two steps: the proposal works out payer and cost and moves nobody, then
// the payment moves points and players together. With ratings 40 and 52, team 3 gains 12 points of
// rating, so it pays 50 and ends with 450 while team 4 ends with 550.
TEST_F(Trade, TheTeamGettingTheBetterPlayerPays) {
    struct Case {
        const char *what;
        int ratingA, ratingB, bank, payer, receiver, cost;
        bool swapped;
    } cases[] = {
        {"side 0 gets the better", 40, 52, 500, 3, 4, 50, true},
        {"side 1 gets the better", 52, 40, 500, 4, 3, 50, true},
        {"exactly 35 apart", 10, 45, 500, 3, 4, 200, true},
        {"4 apart", 10, 14, 500, 3, 4, 10, true},
        {"not enough points", 40, 52, 40, 3, 4, 50, false},
        {"exactly enough", 40, 52, 50, 3, 4, 50, true},
    };
    for (const Case &c : cases) {
        // Builds a fresh league per case, so swaps and points do not carry over. The framework
        // makes its own SetUp and TearDown calls around the test as well, so both must bear being
        // run twice in a row.
        SetUp();
        FETRADE_state.career = 1;
        ratings = {{catcherid(3), c.ratingA}, {catcherid(4), c.ratingB}};
        // Replaces the payer's balance alone; the receiver keeps the 500 from SetUp, which the
        // last check of the loop counts on.
        LEAGUE_SetTradePoints(c.payer, c.bank);
        catchers(3, 4);
        const int a = catcherid(3);
        ASSERT_EQ(FETRADE_ProposeTrade(), FETRADE_COST) << c.what;
        EXPECT_EQ(FETRADE_state.payer, c.payer) << c.what;
        EXPECT_EQ(FETRADE_state.cost, c.cost) << c.what;
        EXPECT_EQ(catcherid(3), a) << c.what << ": nothing before the payment";
        // A bank of 40 against a cost of 50 gives 0 and the short-of-points dialog, with both
        // balances and both players left in place. A bank of exactly 50 is enough and leaves 0.
        EXPECT_EQ(FETRADE_Pay(), c.swapped ? 1 : 0) << c.what;
        EXPECT_EQ(FETRADE_state.dialog, c.swapped ? FETRADE_NODIALOG : FETRADE_SHORT) << c.what;
        EXPECT_EQ(catcherid(3) != a, c.swapped) << c.what;
        EXPECT_EQ(LEAGUE_GetTradePoints(c.payer), c.swapped ? c.bank - c.cost : c.bank) << c.what;
        EXPECT_EQ(LEAGUE_GetTradePoints(c.receiver), c.swapped ? 500 + c.cost : 500) << c.what;
        TearDown();
    }
}

// SetUp leaves the career flag at 0, so a gap of 20 leads to a question instead of a price. The
// swap waits for the answer, and no points move.
TEST_F(Trade, OutsideACareerAnUnevenSwapAsksFirst) {
    ratings = {{catcherid(3), 40}, {catcherid(4), 60}};
    catchers(3, 4);
    const int a = catcherid(3);
    EXPECT_EQ(FETRADE_ProposeTrade(), FETRADE_CONFIRM);
    EXPECT_EQ(catcherid(3), a);
    EXPECT_EQ(LEAGUE_GetTradePoints(3), 500);
}

TEST_F(Trade, ThePoolListsCreatedPlayersThenTheExtraTeams) {
    create(0, 2, 10, "A A");
    create(1, 3, 11, "B B");
    create(2, 4, 12, "C C");
    // The list must step over the hole: the second entry is slot 2, and the created players count
    // for two.
    roster(LEAGUE_CREATEDTEAM).ids[1] = -1; // a freed slot in the middle
    FETRADE_BuildList(1, FETRADE_POOL);
    const FETRADE_Side &s = FETRADE_sides[1];
    const int n33 = LEAGUE_GetRosterCount(33), n34 = LEAGUE_GetRosterCount(34);
    ASSERT_EQ(s.count, 2 + n33 + n34) << "the entries listed";
    EXPECT_EQ(s.entries[0].team, 35);
    EXPECT_EQ(s.entries[0].slot, 0);
    EXPECT_EQ(s.entries[1].slot, 2);
    EXPECT_EQ(s.entries[2].team, 33);
    // Two created players and then all of team 33 come first, so team 34 begins at index 2 + n33.
    EXPECT_EQ(s.entries[2 + n33].team, 34);
    for (int i = 0; i < s.count; i++)
        EXPECT_GE(LEAGUE_GetSlotPlayerId(s.entries[i].team, s.entries[i].slot), 0) << i;
}

// A player picked from the pool still belongs to a real team, here 33, and the swap takes place in
// that team's slot. The points, however, are charged to the pool's own number.
TEST_F(Trade, ThePoolPaysAsAClub) {
    FETRADE_state.career = 1;
    FETRADE_BuildList(0, 3);
    FETRADE_BuildList(1, FETRADE_POOL);
    // Team 33's players follow the created players (none here).
    FETRADE_sides[1].selected = 0;
    const int theirs = LEAGUE_GetSlotPlayerId(33, 0);
    // Looks for a man of the same position on team 3, so that the swap cannot be refused over the
    // roster.
    int mine = -1;
    for (int slot = 0; slot < 25; slot++)
        if (LEAGUE_GetSlotPosition(3, slot) == LEAGUE_GetSlotPosition(33, 0)) {
            FETRADE_sides[0].selected = slot, mine = LEAGUE_GetSlotPlayerId(3, slot);
            break;
        }
    // The pool gives a 30 and gets a 60. The gap of 30 costs 175, and the pool pays it because it
    // receives the better player.
    ratings = {{theirs, 30}, {mine, 60}};
    ASSERT_EQ(FETRADE_ProposeTrade(), FETRADE_COST);
    EXPECT_EQ(FETRADE_state.payer, FETRADE_POOL);
    EXPECT_EQ(FETRADE_state.receiver, 3);
    EXPECT_EQ(FETRADE_Pay(), 1);
    EXPECT_EQ(LEAGUE_GetTradePoints(FETRADE_POOL), 500 - 175);
    EXPECT_EQ(LEAGUE_GetSlotPlayerId(33, 0), mine);
}

TEST_F(Trade, RefusalsChangeNothing) {
    // An empty pool only refuses.
    for (int t : {33, 34, 35}) setroster(t, {});
    FETRADE_BuildList(0, 3);
    FETRADE_BuildList(1, FETRADE_POOL);
    EXPECT_EQ(FETRADE_sides[1].count, 0);
    // With nothing to pick on one side the proposal returns -1 and opens no dialog, unlike the
    // illegal trade below, which reports itself through one.
    EXPECT_EQ(FETRADE_ProposeTrade(), -1);
    EXPECT_EQ(FETRADE_state.dialog, FETRADE_NODIALOG);

    // A catcher for a pitcher leaves a club without a catcher: team 3 keeps its regular
    // catcher as its only one.
    std::vector<int> keep;
    // Position 0 is the catcher: the others at that position are dropped, and the rest of the
    // roster stays in its order.
    for (int slot = 0; slot < 25; slot++)
        if (slot == leaguetest::regularslot(0) || LEAGUE_GetSlotPosition(3, slot) != 0)
            keep.push_back(LEAGUE_GetSlotPlayerId(3, slot));
    setroster(3, keep);
    FETRADE_BuildList(0, 3);
    FETRADE_BuildList(1, 4);
    FETRADE_sides[0].selected = leaguetest::regularslot(0);
    FETRADE_sides[1].selected = 24;
    const int a = catcherid(3);
    EXPECT_EQ(FETRADE_ProposeTrade(), FETRADE_ILLEGAL);
    EXPECT_EQ(catcherid(3), a);
}

// The setting decides whether a cached rating belongs to the slot or to the man. After the trade,
// team 3's slot reads 71 with the setting off and 29 with it on. DoTrade is called directly, so
// neither prices nor refusals come into it.
TEST_F(Trade, CachedRatingsFollowTheirPlayers) {
    for (int carried : {0, 1}) {
        FE_settings.byte(FE_CARRIEDRATINGS) = uint8_t(carried);
        const int c = leaguetest::regularslot(0);
        LEAGUE_SetCachedRating(3, c, 71);
        LEAGUE_SetCachedRating(4, c, 29);
        FETRADE_DoTrade(3, c, 4, c);
        EXPECT_EQ(LEAGUE_GetCachedRating(3, c), carried ? 29 : 71) << carried;
        EXPECT_EQ(LEAGUE_GetCachedRating(4, c), carried ? 71 : 29) << carried;
    }
}

// The teams form a ring: 0 to 29, then the pool at 35, then 0 again. A step also passes over the
// team the other side shows. From 29 forward the next stop is the pool, but if side 1 has the pool
// the step lands on 0.
TEST_F(Trade, TeamStepsPassThePoolAndTheOtherSide) {
    struct Case {
        int side0, side1, step, direction, want;
    } cases[] = {
        {29, 35, 0, 1, 0},  {28, 35, 0, 1, 29}, {29, 5, 0, 1, 35}, {0, 35, 0, -1, 29},
        {0, 5, 0, -1, 35},  {35, 0, 1, 1, 1},   {4, 5, 0, 1, 6},   {6, 5, 0, -1, 4},
        {35, 29, 1, -1, 28},
    };
    for (const Case &c : cases) {
        FETRADE_BuildList(0, c.side0);
        FETRADE_BuildList(1, c.side1);
        // Any value but 0 will do; it lets the check below see that a step puts the selection back
        // at the top.
        FETRADE_sides[c.step].selected = 3;
        EXPECT_EQ(FETRADE_StepTeam(c.step, c.direction), c.want)
            << c.side0 << " " << c.side1 << " " << c.direction;
        EXPECT_EQ(FETRADE_sides[c.step].team, c.want);
        EXPECT_EQ(FETRADE_sides[c.step].selected, 0);
    }
    // In a series only the series teams and the pool.
    const int8_t series[8] = {7, 2, 19, -1, -1, -1, -1, -1};
    std::memcpy(LEAGUE_GetSeriesTeamList(), series, 8);
    FETRADE_state.seriesFlow = 1;
    FETRADE_BuildList(0, 2);
    FETRADE_BuildList(1, 35);
    EXPECT_EQ(FETRADE_StepTeam(0, 1), 7);
    EXPECT_EQ(FETRADE_StepTeam(0, 1), 19);
    EXPECT_EQ(FETRADE_StepTeam(0, 1), 2) << "past the pool on side 1";
    EXPECT_EQ(FETRADE_StepTeam(1, -1), 19);
}

// A schedule file of one game a day for days days, league 0's teams 0 and 1.
std::string schedule(int days) {
    std::string out;
    for (int d = 0; d < days; d++)
        for (int r = 0; r < 15; r++) {
            // A day has 15 records of nine words. The first pairs teams 0 and 1; the other 14
            // carry 127 in both team words and count as no game.
            const int32_t rec[9] = {r ? 127 : 0, r ? 127 : 1, 0, 0, 0, 0, 0, 0, 0};
            out.append(reinterpret_cast<const char *>(rec), sizeof rec);
        }
    return out;
}

TEST_F(Trade, TheNextSeasonKeepsItsLengthAndSettings) {
    // File 3 goes with the index 3 put into the season flags below, and its 181 days match the day
    // count.
    qvtest::writefile(dir / SEASON_scheduleFiles[3], schedule(181));
    FE_settings.byte(FE_LEAGUEMODE) = 1;
    SEASON_ClearRecord();
    SEASON_Record *r = SEASON_GetRecord();
    r->gamesPerTeam = 162;
    r->dayCount = 181;
    r->today = 200;
    r->makeupFrom = 190; // raised past the schedule by tie-break days
    const uint32_t date = 90u | 4u << 9 | 7u << 13 | 1u << 17 | 7u << 19;
    // The bits from 23 up hold 55 here and must be clear in the new season, while the fields below
    // them come through unchanged.
    r->date = date | 55u << 23;
    // Of these the schedule index alone must survive; the bracket and playoff bits have to go. The
    // slot bits are masked out of the later check, so their value is left open.
    r->flags = 3u << SEASON_F_INDEXSHIFT | SEASON_F_BRACKET | SEASON_F_PLAYOFFS | 5u;
    r->standings[0].wins = 9;
    uint8_t users[30];
    std::memset(users, 0xFF, sizeof users);
    users[0] = 12;
    FE_screenLoop = {};
    ASSERT_EQ(FETRADE_StartNextSeason(users), 1);
    EXPECT_EQ(r->dayCount, 181);
    EXPECT_EQ(r->gamesPerTeam, 162);
    EXPECT_EQ(r->today, 0);
    // Back to the schedule's own length, 181, and not the raised 190.
    EXPECT_EQ(r->makeupFrom, 181);
    EXPECT_EQ(r->date, date);
    EXPECT_EQ(r->flags & ~SEASON_F_SLOTMASK, 3u << SEASON_F_INDEXSHIFT);
    EXPECT_EQ(r->userTeams[0], 12);
    EXPECT_EQ(r->userTeams[1], 0xFF);
    EXPECT_EQ(r->bestRecord[0], 0xFF);
    EXPECT_EQ(r->standings[0].wins, 0);
    EXPECT_FALSE(SEASON_GameEmpty(r->schedule[0][0]));
    EXPECT_EQ(FE_settings.byte(FE_LEAGUEMODE), 1);
    EXPECT_EQ(FE_settings.byte(FE_GAMEMODE), 1);
    EXPECT_EQ(FE_screenLoop.flowList, 15);
}

} // namespace
