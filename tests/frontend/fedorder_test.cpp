// The draft order's rules without its screen: the automatic fills, placing by hand, picking
// up and exchanging teams, and what is committed.
#include "fedraft.h"

#include "fe.h"
#include "fixmath.h"
#include "mem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

FEDRAFT_OrderRecord &o = FEDRAFT_order;

// Runs the automatic fill to its end; the number of steps it took.
int fill() {
    int steps = 0;
    while (FEDRAFT_OrderAutoStep()) steps++;
    return steps;
}

std::vector<int> order() { return std::vector<int>(o.order, o.order + o.teamCount); }

class DraftOrder : public ::testing::Test {
  protected:
    void SetUp() override {
        FE_settings.byte(FE_DRAFTORDERSET) = 0;
        randseed(11);
    }
};

TEST_F(DraftOrder, The1997OrderOfASeasonAndOfASeries) {
    FEDRAFT_OrderBegin(nullptr, 30);
    FEDRAFT_OrderMode(FEDRAFT_MODE1997);
    EXPECT_EQ(fill(), 30);
    EXPECT_EQ(order(), std::vector<int>(FEDRAFT_order1997.begin(), FEDRAFT_order1997.end()));
    EXPECT_EQ(o.filled, 1);
    EXPECT_EQ(o.picked, 25) << "the last position's team is picked up";
    EXPECT_EQ(o.action, 2);

    // Four series clubs take their places in the order they have in the 1997 order.
    const int32_t series[4] = {0, 3, 12, 27};
    FEDRAFT_OrderBegin(series, 4);
    FEDRAFT_OrderMode(FEDRAFT_MODE1997);
    fill();
    EXPECT_EQ(order(), (std::vector<int>{12, 3, 27, 0}));
    ASSERT_EQ(FEDRAFT_OrderCommit(), 1);
    EXPECT_EQ(FE_settings.byte(FE_DRAFTORDERSET), 1);
    EXPECT_EQ(std::vector<int>(o.finalOrder, o.finalOrder + 5), (std::vector<int>{12, 3, 27, 0, -1}));
}

TEST_F(DraftOrder, RandomFillsTakeEveryTeamOnce) {
    const int32_t series[6] = {4, 9, 14, 19, 24, 29};
    FEDRAFT_OrderBegin(series, 6);
    FEDRAFT_OrderMode(FEDRAFT_MODERANDOM);
    fill();
    std::vector<int> got = order();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, std::vector<int>(series, series + 6));

    // RANDOM FINISH keeps what is set and fills the gaps; with none it changes nothing.
    const std::vector<int> before = order();
    FEDRAFT_OrderMode(FEDRAFT_MODEFINISH);
    EXPECT_EQ(FEDRAFT_OrderAutoStep(), 0) << "nothing empty: no fill";
    EXPECT_EQ(order(), before);
    FEDRAFT_OrderRemove(); // the last position's team, picked up as the fill ended
    EXPECT_EQ(o.order[5], 99);
    FEDRAFT_OrderMode(FEDRAFT_MODEFINISH);
    EXPECT_EQ(fill(), 1);
    EXPECT_EQ(order(), before) << "the one team free goes back into the gap";
}

TEST_F(DraftOrder, PlacingExchangingAndAGapThatCommitsNothing) {
    FEDRAFT_OrderBegin(nullptr, 30);
    FEDRAFT_OrderMode(FEDRAFT_MODECUSTOM);
    EXPECT_EQ(o.team, 1) << "by hand from team 1";
    FEDRAFT_OrderPlace();
    FEDRAFT_OrderPlace();
    EXPECT_EQ(o.order[0], 1);
    EXPECT_EQ(o.order[1], 2);
    EXPECT_EQ(o.position, 2);
    EXPECT_EQ(o.team, 3);

    // The team chooser offers only teams not placed yet.
    FEDRAFT_OrderChooseTeam(4);
    EXPECT_EQ(o.team, 4);
    FEDRAFT_OrderChooseTeam(2);
    EXPECT_EQ(o.team, 0) << "downward past 2 and 1, which are placed";
    EXPECT_EQ(o.position, 2);

    // Pick up position 0, exchange with position 1.
    FEDRAFT_OrderPick(0);
    EXPECT_EQ(o.action, 2);
    FEDRAFT_OrderPick(1);
    EXPECT_EQ(o.action, 0);
    EXPECT_EQ(o.partner, 2);
    FEDRAFT_OrderExchange();
    EXPECT_EQ(o.order[0], 2);
    EXPECT_EQ(o.order[1], 1);
    EXPECT_EQ(o.picked, 2);
    EXPECT_EQ(o.partner, -1);

    EXPECT_EQ(FEDRAFT_OrderCommit(), 0) << "28 positions are empty";
    EXPECT_EQ(FE_settings.byte(FE_DRAFTORDERSET), 0);
    EXPECT_EQ(o.finalOrder[0], -1);
}

TEST_F(DraftOrder, ChoosingAPositionWithNoTeamLeftOffersNoPlacing) {
    // Every series club placed: choosing a position finds no team to put down, so placing
    // there cannot put one club at two positions.
    const int32_t series[2] = {5, 6};
    FEDRAFT_OrderBegin(series, 2);
    FEDRAFT_OrderMode(FEDRAFT_MODE1997);
    fill();
    FEDRAFT_OrderChoosePosition(0);
    EXPECT_EQ(o.action, -1);
    FEDRAFT_OrderPlace();
    EXPECT_EQ(order(), (std::vector<int>{6, 5}));
}

} // namespace

namespace {

// The draft's two lists are named blocks of the heap; with no room for them the draft holds
// neither.
TEST(DraftLists, AreNamedBlocksOrNone) {
    initram();
    ASSERT_EQ(FEDRAFT_TakePool(), 1);
    EXPECT_STREQ(memblockname(FEDRAFT_pool), "pool");
    EXPECT_STREQ(memblockname(FEDRAFT_subset), "poolsubset");
    EXPECT_EQ(memblocksize(FEDRAFT_pool), 9604);
    void *held = FEDRAFT_pool;
    EXPECT_EQ(FEDRAFT_TakePool(), 1);
    EXPECT_EQ(FEDRAFT_pool, held) << "held blocks are kept";
    FEDRAFT_FreePool();
    EXPECT_EQ(FEDRAFT_pool, nullptr);
    EXPECT_EQ(FEDRAFT_subset, nullptr);

    // Fill the heap so that one list fits but not both.
    std::vector<void *> fillers;
    while (maxfreemem() > 4 * 9604)
        if (void *p = reservememadr("filler", maxfreemem() / 2, 0)) fillers.push_back(p); else break;
    while (maxfreemem() >= 9604 + 9604 + 256)
        if (void *p = reservememadr("filler", 1024, 0)) fillers.push_back(p); else break;
    ASSERT_GE(maxfreemem(), 9604 + 64) << "room for one list";
    EXPECT_EQ(FEDRAFT_TakePool(), 0);
    EXPECT_EQ(FEDRAFT_pool, nullptr);
    EXPECT_EQ(FEDRAFT_subset, nullptr);
    for (void *p : fillers) releasememadr(p);
    EXPECT_EQ(FEDRAFT_TakePool(), 1);
    FEDRAFT_FreePool();
}

} // namespace
