// The player draft's rules on a league built to order: slot order, the salary cap, the
// computer's choice and sequence, the budgets, the 1997 order, and a whole draft committed
// into rosters, lineup cards and trade points.
#include "draft.h"

#include "fe.h"
#include "fixmath.h"
#include "league/leaguefixture.h"
#include "playerdb.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Derives the rating from the player's id, not from where he stands, so it follows him when a
// draft moves him to another club. Ratings run from 30 to 89, for instance id 125 gives 30 + 125 %
// 60 = 35. An empty slot rates 0.
int testrating(int team, int slot) {
    const int id = LEAGUE_GetSlotPlayerId(team, slot);
    return id < 0 ? 0 : 30 + id % 60;
}

// Each test starts from a freshly built league with testrating installed as the rating hook, a
// zeroed draft state and a fixed seed. Tests that draft call season(), which fills the pool; the
// others set up boards or lists by hand.
class Draft : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        LEAGUE_seasonRating = testrating;
        // The draft state is global, so flags such as career or series set by one test would
        // otherwise carry into the next.
        FEDRAFT_state = {};
        randseed(7);
    }
    void TearDown() override {
        // The hook is global too and is taken out before the league it reads from is torn down.
        LEAGUE_seasonRating = nullptr;
        League::TearDown();
    }
    // A season draft of every club in number order, nobody a user team.
    void season(int count = 30, const uint8_t *users = nullptr) {
        int32_t order[30];
        // With the identity order, board i belongs to club i, which lets the tests use one index
        // for both.
        for (int i = 0; i < 30; i++) order[i] = i;
        FEDRAFT_SetOrder(order, count);
        uint8_t none[30];
        // 0xFF in every entry means that no club is played by a user.
        std::fill(none, none + 30, uint8_t(0xFF));
        FEDRAFT_ResetDraft(&pool, &subset, users ? users : none);
    }
    // Looks up the board on each call, so it follows changes to FEDRAFT_state.current. A reference
    // kept from it stays with the old board.
    FEDRAFT_Board &current() { return FEDRAFT_state.boards[FEDRAFT_state.current]; }
    // Any drafted team from 0 up makes a slot count as filled, so club 0 will do. The pool and the
    // pick count are left alone.
    void fill(FEDRAFT_Board &b, int slot) { b.draftedTeam[slot] = 0, b.draftedSlot[slot] = 0; }
    FEDRAFT_Pool pool{}, subset{};
};

TEST_F(Draft, SlotsWaitForTheSlotsTheyBackUp) {
    season();
    FEDRAFT_Board &b = current();
    EXPECT_EQ(FEDRAFT_SlotAllowed(0), 1);
    EXPECT_EQ(FEDRAFT_SlotAllowed(17), 1);
    EXPECT_EQ(FEDRAFT_SlotAllowed(18), 0) << "the second catcher before the first";
    // Slot 18 depends on slot 0 alone, so this single fill opens it.
    fill(b, 0);
    EXPECT_EQ(FEDRAFT_SlotAllowed(18), 1);
    for (int s = 5; s <= 16; s++) fill(b, s);
    EXPECT_EQ(FEDRAFT_SlotAllowed(24), 0) << "slot 17 still empty";
    EXPECT_EQ(FEDRAFT_SlotAllowed(21), 1) << "the outfield is filled";
    fill(b, 17);
    EXPECT_EQ(FEDRAFT_SlotAllowed(24), 1);
    EXPECT_EQ(FEDRAFT_SlotAllowed(19), 0) << "1B/3B needs slots 1 and 4";
    // An automatic board does not wait: slot 19 opens although slots 1 and 4 are still empty.
    b.kind = FEDRAFT_AUTOMATIC;
    EXPECT_EQ(FEDRAFT_SlotAllowed(19), 1);

    // The take refuses the same way and changes nothing.
    b.kind = FEDRAFT_NORMAL;
    // The slot picked for is boardRow + boardTop, here 4 + 10 = 14.
    b.boardRow = 4, b.boardTop = 10; // slot 14 is filled
    const int before = pool.count;
    EXPECT_EQ(FEDRAFT_TakePick(&b, &pool, &subset), FEDRAFT_FILLED);
    b.boardRow = 9; // slot 19
    EXPECT_EQ(FEDRAFT_TakePick(&b, &pool, &subset), FEDRAFT_NOTYET);
    EXPECT_EQ(pool.count, before);
    // Still 0 because fill() writes the slots directly and a refused take is not counted.
    EXPECT_EQ(b.picks, 0);
}

TEST_F(Draft, SubsetsHoldTheSlotKindSortedBestFirst) {
    season();
    // 30 clubs of 25 players each.
    EXPECT_EQ(pool.count, 750);
    for (int kind : {0, 3, 8, 12, 17, 19, 21, 24}) {
        FEDRAFT_BuildSubset(kind, &pool, &subset);
        ASSERT_GT(subset.count, 0) << kind;
        EXPECT_LT(subset.count, pool.count) << kind;
        EXPECT_EQ(FEDRAFT_state.frame, FEDRAFT_slotKinds[kind].frame);
        for (int i = 0; i < subset.count; i++) {
            EXPECT_EQ(FEDRAFT_Matches(kind, subset.team[i], subset.slot[i]), 1) << kind;
            if (i) {
                EXPECT_GE(subset.rating[i - 1], subset.rating[i]) << kind << " " << i;
            }
        }
    }
    FEDRAFT_BuildSubset(17, &pool, &subset);
    EXPECT_EQ(subset.count, 30) << "one closer a club";
    FEDRAFT_BuildSubset(24, &pool, &subset);
    // Kind 24 must leave out the men kind 17 matches, or a closer could be drafted as an ordinary
    // reliever.
    for (int i = 0; i < subset.count; i++)
        EXPECT_NE(FEDRAFT_Matches(17, subset.team[i], subset.slot[i]), 1) << "no closer";
}

TEST_F(Draft, TheCapRefusesAUserAndRedirectsTheComputer) {
    season();
    FEDRAFT_state.career = 1;
    FEDRAFT_Board &b = current();
    // A subset of one 124 and one 123.
    subset.count = 2;
    // The two ratings lie on either side of the limit, which is 123 for an untouched board with
    // 1875 points. They are written into the subset by hand, since testrating never goes above 89.
    subset.team[0] = 4, subset.slot[0] = 2, subset.rating[0] = 124;
    subset.team[1] = 5, subset.slot[1] = 2, subset.rating[1] = 123;
    // season() named no user club, so the board is turned into a user's by hand.
    b.computer = 0;
    EXPECT_EQ(FEDRAFT_IsAffordable(&subset, 0), 0);
    EXPECT_EQ(FEDRAFT_IsAffordable(&subset, 1), 1);
    EXPECT_EQ(FEDRAFT_TakePick(&b, &pool, &subset), FEDRAFT_OVERCAP);
    EXPECT_EQ(FEDRAFT_state.pointsText, 123);
    EXPECT_EQ(b.picks, 0);
    EXPECT_EQ(b.points, 1875);

    // The same board and subset, now for the computer: it passes over the 124 and takes the 123,
    // leaving 1875 - 123 = 1752 points and one entry in the subset.
    b.computer = 1;
    EXPECT_EQ(FEDRAFT_TakePick(&b, &pool, &subset), FEDRAFT_TAKEN);
    EXPECT_EQ(b.draftedTeam[0], 5) << "the first affordable entry";
    EXPECT_EQ(b.points, 1875 - 123);
    EXPECT_EQ(subset.count, 1);

    // Nothing affordable: the computer takes the cheapest and runs below zero.
    b.points = 10;
    subset.count = 3;
    // The cheapest stands in the middle, so taking the first or the last entry would fail. The 40
    // is charged in full: 10 - 40 = -30.
    const int ratings[3] = {90, 40, 60};
    for (int i = 0; i < 3; i++) subset.team[i] = 7, subset.slot[i] = i, subset.rating[i] = ratings[i];
    // Slot 0 was filled by the pick above, so the selection moves on to slot 1.
    b.boardRow = 1;
    EXPECT_EQ(FEDRAFT_TakePick(&b, &pool, &subset), FEDRAFT_TAKEN);
    EXPECT_EQ(b.draftedSlot[1], 1);
    EXPECT_EQ(b.points, -30);

    // Without the cap anything goes.
    FEDRAFT_state.career = 0;
    b.computer = 0;
    b.boardRow = 2;
    EXPECT_EQ(FEDRAFT_TakePick(&b, &pool, &subset), FEDRAFT_TAKEN);
}

TEST_F(Draft, TheComputerPrefersItsOwnAmongTheBest) {
    FEDRAFT_Board b{};
    // The choice favours players whose club equals the board's team, so entries of club 6 are the
    // board's own.
    b.team = 6;
    struct Case {
        const char *what;
        std::vector<std::pair<int, int>> entries; // team, rating
        int want;                                 // -1: a draw below the run
        int run;
    } cases[] = {
        {"own player second among equals", {{1, 80}, {6, 80}, {2, 80}, {3, 70}}, 1, 0},
        {"own player past the run", {{1, 80}, {2, 70}, {6, 70}}, 0, 0},
        {"no tie", {{1, 90}, {6, 80}}, 0, 0},
        {"the last entry is not in the run", {{1, 80}, {6, 80}}, 0, 0},
        {"a draw among three equals", {{1, 80}, {2, 80}, {3, 80}, {4, 50}}, -1, 3},
    };
    for (const Case &c : cases) {
        FEDRAFT_Pool list{};
        for (auto [team, rating] : c.entries) {
            list.team[list.count] = team, list.rating[list.count] = rating;
            list.count++;
        }
        // Equal entries are settled by a random draw, so each case is repeated to catch a result
        // that is only sometimes wrong.
        for (int tries = 0; tries < 20; tries++) {
            const int got = FEDRAFT_ChooseCpuEntry(&b, &list);
            if (c.want >= 0) {
                EXPECT_EQ(got, c.want) << c.what;
            } else {
                EXPECT_TRUE(got >= 0 && got < c.run) << c.what << " " << got;
            }
        }
    }
}

TEST_F(Draft, AComputerBoardFillsItsSlotsInItsSequence) {
    season();
    // Each club's row of the sequence opens with the code of the club's own slot 0.
    for (int team = 0; team < 30; team++)
        EXPECT_EQ(PLAYERDB_GetSlotCode(team, 0), FEDRAFT_cpuSequence[size_t(team)][0]);
    FEDRAFT_state.current = 3;
    FEDRAFT_Board &b = current();
    int picked = 0;
    char name[LEAGUE_NAMESIZE] = {};
    for (int k = 0; k < 25; k++) {
        picked = 0;
        ASSERT_EQ(FEDRAFT_CpuPick(&b, &pool, &subset, &picked, name), FEDRAFT_TAKEN) << k;
        EXPECT_EQ(picked, 1);
        EXPECT_STRNE(name, "");
        // Pick k lands in board slot k and must match the k-th code of row 3, as board 3 is club
        // 3.
        const int code = FEDRAFT_cpuSequence[3][size_t(k)];
        EXPECT_EQ(FEDRAFT_Matches(FEDRAFT_CodeKind(code), b.draftedTeam[k], b.draftedSlot[k]), 1)
            << "pick " << k << " code " << code;
    }
    EXPECT_EQ(b.done, 1);
    EXPECT_EQ(pool.count, 725);
    int dummy = 0;
    // A 26th pick finds no empty slot and is refused. The name buffer may be null.
    EXPECT_EQ(FEDRAFT_CpuPick(&b, &pool, &subset, &dummy, nullptr), FEDRAFT_FILLED);
}

TEST_F(Draft, BudgetsAndUserBoards) {
    // A series of three or four teams gets 1975 points; larger series and the season get 1875.
    struct Case {
        int series, teams, budget;
    } cases[] = {{0, 30, 1875}, {1, 4, 1975}, {1, 3, 1975}, {1, 5, 1875}, {1, 8, 1875}};
    for (const Case &c : cases) {
        FEDRAFT_state.series = c.series;
        uint8_t users[30];
        // The array is read in two ways. In a series it holds a flag for each team, so users[2] =
        // 1 marks team 2; in a season it lists club numbers padded with 0xFF, so users[0] = 2
        // names club 2. Both make board 2 the user's, and the checks below serve both.
        std::fill(users, users + 30, uint8_t(c.series ? 0 : 0xFF));
        if (c.series) {
            users[2] = 1;
        } else {
            users[0] = 2;
        }
        season(c.teams, users);
        EXPECT_EQ(FEDRAFT_state.salaryCap, c.budget) << c.series << " " << c.teams;
        EXPECT_EQ(FEDRAFT_state.boards[0].points, c.budget);
        EXPECT_EQ(FEDRAFT_state.boards[2].computer, 0);
        EXPECT_EQ(FEDRAFT_state.boards[1].computer, 1);
        EXPECT_EQ(FEDRAFT_state.userTakesPart, 1);
    }
    // The last case left series set, which would change how the array of users is read.
    FEDRAFT_state.series = 0;
    season();
    EXPECT_EQ(FEDRAFT_state.userTakesPart, 0) << "the notice without user teams";
}

TEST_F(Draft, OrdersAndDraftingTeams) {
    int32_t order[30];
    const int32_t four[4] = {0, 3, 12, 25};
    FEDRAFT_Order1997(four, 4, order);
    EXPECT_EQ(std::vector<int32_t>(order, order + 4), (std::vector<int32_t>{12, 3, 0, 25}));
    int32_t all[30];
    // The clubs go in backwards, so neither end of the result can come from keeping the input
    // order: 12 enters at index 17 and must come out first.
    for (int i = 0; i < 30; i++) all[i] = 29 - i;
    FEDRAFT_Order1997(all, 30, order);
    EXPECT_EQ(order[0], 12);
    EXPECT_EQ(order[29], 25);

    int32_t teams[8];
    // The -1 ends the list, so the valid 2 and 3 after it are not taken. Of the rest, 31 and -7
    // are out of range and the second 4 is a repeat, which leaves 4 and 9.
    const int8_t list[8] = {4, 31, 4, -7, 9, -1, 2, 3};
    EXPECT_EQ(FEDRAFT_SeriesDraftTeams(list, teams), 2) << "outside 0..29 or repeated: left out";
    EXPECT_EQ(teams[0], 4);
    EXPECT_EQ(teams[1], 9);
}

TEST_F(Draft, TheSelectionWalksToTheNextEmptySlot) {
    FEDRAFT_Board b{};
    FEDRAFT_InitBoard(&b);
    struct Case {
        std::vector<int> filled;
        // The window shows 15 of the 25 slots, so row runs from 0 to 14 and top from 0 to 10. The
        // slot reached is row + top, for example 14 + 7 = 21.
        int slot, direction, row, top;
    } cases[] = {
        {{}, 0, 1, 1, 0},
        {{1, 2, 3}, 0, 1, 4, 0},
        {{}, 14, 1, 14, 1},         // one past the window: the window moves by one
        {{}, 20, 1, 14, 7},         // 21, seven past the window
        {{}, 23, 1, 14, 10},        // 24: the window's last place
        {{}, 0, -1, 14, 10},        // backwards wraps to 24
        {{}, 3, -1, 2, 0},
    };
    for (const Case &c : cases) {
        // Puts the window back at the top and empties the slots, since the expected top depends on
        // where the window stood before the step.
        FEDRAFT_InitBoard(&b);
        for (int s : c.filled) b.draftedTeam[s] = 0;
        FEDRAFT_NextEmptySlot(&b, c.slot, c.direction);
        EXPECT_EQ(b.boardRow + b.boardTop, c.row + c.top) << c.slot << " " << c.direction;
        EXPECT_EQ(b.boardTop, c.top) << c.slot << " " << c.direction;
    }
    // Nothing empty: the selection stays.
    for (int s = 0; s < 25; s++) b.draftedTeam[s] = 0;
    // The selection is on slot 3 + 2 = 5, where the search starts. With all 25 slots filled the
    // search must still end.
    b.boardRow = 3, b.boardTop = 2;
    FEDRAFT_NextEmptySlot(&b, 5, 1);
    EXPECT_EQ(b.boardRow, 3);
    EXPECT_EQ(b.boardTop, 2);
}

TEST_F(Draft, AWholeDraftBecomesRostersCardsAndPoints) {
    season();
    FEDRAFT_state.career = 1;
    // One finished board out of 30 is not enough. The flag is cleared again below so that board 5
    // can make its own picks.
    FEDRAFT_state.boards[5].done = 1;
    EXPECT_EQ(FEDRAFT_CommitDraft(), 0) << "boards not done";
    FEDRAFT_state.boards[5].done = 0;
    // Every board picks once a round, and 25 rounds of 30 picks use up all 750 players. With the
    // cap on, a computer short of points still takes somebody, so each pick must succeed.
    for (int round = 0; round < 25; round++)
        for (int i = 0; i < 30; i++) {
            FEDRAFT_state.current = i;
            int picked = 0;
            ASSERT_EQ(FEDRAFT_CpuPick(&current(), &pool, &subset, &picked, nullptr), FEDRAFT_TAKEN)
                << round << " " << i;
        }
    EXPECT_EQ(pool.count, 0);
    // The ids each board drafted, read before the rosters change.
    std::vector<std::set<int>> boards(30);
    // A board stores club and slot, not the player. After the commit the same pair can name
    // another man, so the ids have to be looked up now.
    for (int i = 0; i < 30; i++)
        for (int s = 0; s < 25; s++)
            boards[size_t(i)].insert(LEAGUE_GetSlotPlayerId(FEDRAFT_state.boards[i].draftedTeam[s],
                                                            FEDRAFT_state.boards[i].draftedSlot[s]));
    ASSERT_EQ(FEDRAFT_CommitDraft(), 1);
    EXPECT_EQ(FE_settings.byte(FE_DRAFTED), 1);
    EXPECT_EQ(FE_settings.byte(FE_ROSTERSCHANGED), 1);
    std::set<int> everybody;
    for (int team = 0; team < 30; team++) {
        std::set<int> ids;
        for (int s = 0; s < 25; s++) ids.insert(LEAGUE_GetSlotPlayerId(team, s));
        // Compares sets, so the commit is free to seat the players in any slot order.
        EXPECT_EQ(ids, boards[size_t(team)]) << team;
        std::set<int> numbers;
        for (int s = 0; s < 25; s++) numbers.insert(LEAGUE_GetSlotJerseyNumber(team, s));
        EXPECT_EQ(numbers.size(), 25u) << "club " << team << ": no two players wear one number";
        everybody.insert(ids.begin(), ids.end());
        LEAGUE_LineupCard card = LEAGUE_db->card(team);
        for (int r = 0; r < 4; r++) {
            EXPECT_TRUE(ids.count(card.rotation[r])) << team << " rotation " << r;
            // The card holds player ids, so the man is looked up in the new rosters before his
            // position is read. Position 1 is the pitcher, which is also why fielders[1] stays -1
            // below.
            int t, s;
            LEAGUE_FindPlayer(card.rotation[r], &t, &s);
            EXPECT_EQ(LEAGUE_GetSlotPosition(t, s), 1);
        }
        for (int p : {0, 2, 3, 4, 5, 6, 7, 8, 9})
            EXPECT_TRUE(ids.count(card.fielders[p])) << team << " position " << p;
        EXPECT_EQ(card.fielders[1], -1);
        const int rating = LEAGUE_GetTeamRating(team);
        // A club under 1875 gets the difference on top of a flat 200: a rating of 1800 gives 75 +
        // 200 = 275, and 1900 gives 200.
        EXPECT_EQ(LEAGUE_GetTradePoints(team), rating < 1875 ? 1875 - rating + 200 : 200);
    }
    EXPECT_EQ(everybody.size(), 750u) << "every player drafted once";
    // Number 35 is outside the 30 clubs and gets the flat 200.
    EXPECT_EQ(LEAGUE_GetTradePoints(35), 200);
}

TEST_F(Draft, AShortBoardStillFieldsAndRotates) {
    // A series board of 25 relievers and one catcher: the rotation takes relievers in slot
    // order, every fielding position the best unused non-pitcher, -1 only where none is left.
    int32_t order[1] = {0};
    FEDRAFT_SetOrder(order, 1);
    FEDRAFT_Board &b = FEDRAFT_state.boards[0];
    int n = 0;
    // Fills board slots 0 to 23 with the first 24 players of kind 12, leaving slot 24 for the
    // catcher. The index n moves on only after both club and slot are written.
    for (int team = 0; team < 30 && n < 24; team++)
        for (int slot = 0; slot < 25 && n < 24; slot++)
            if (FEDRAFT_Matches(12, team, slot)) b.draftedTeam[n] = team, b.draftedSlot[n++] = slot;
    b.draftedTeam[24] = 1, b.draftedSlot[24] = leaguetest::regularslot(0);
    const int catcher = LEAGUE_GetSlotPlayerId(1, leaguetest::regularslot(0));
    // Called directly, without a commit, so the club and slot pairs on the board still point into
    // the unchanged league.
    FEDRAFT_SetRotation(0);
    FEDRAFT_SetFielders(0);
    const LEAGUE_LineupCard card = LEAGUE_db->card(0);
    for (int r = 0; r < 4; r++)
        EXPECT_EQ(card.rotation[r], LEAGUE_GetSlotPlayerId(b.draftedTeam[r], b.draftedSlot[r]));
    EXPECT_EQ(card.fielders[0], catcher);
    // The one non-pitcher is used up at position 0, and no pitcher may fill in for the others.
    for (int p : {2, 3, 4, 5, 6, 7, 8, 9}) EXPECT_EQ(card.fielders[p], -1) << p;
}

} // namespace
