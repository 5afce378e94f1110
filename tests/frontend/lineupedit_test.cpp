// Lineup, defence and rotation editing on a league made to order and a game set up
// between two of its clubs: where the pitcher bats, the designated hitter, the click rules,
// substitutions reaching the card only at a commit, and rotation changes naming the starter.
#include "lineupedit.h"

#include "fe.h"
#include "gameblock.h"
#include "league/leaguefixture.h"
#include "matchsetup.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class LineupEdit : public leaguetest::League {
  protected:
    void SetUp() override {
        League::SetUp();
        build();
        FEROSTER_state = {};
    }
    // Team 3 at home against team 20, the home side edited.
    void setup(bool dh, std::vector<uint8_t> order = {}) {
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        FE_settings.byte(FE_DHRULE) = dh ? 1 : 0;
        FE_settings.byte(FE_DHINFORCE) = dh ? 1 : 0;
        FE_settings.byte(FE_DHUNIVERSAL) = dh ? 1 : 0;
        ROSTER_SetupMatch(3, 20);
        if (!order.empty()) std::copy(order.begin(), order.end(), GAME_block.battingOrder[0]);
        FEROSTER_Begin(3, 0);
    }
    static int actorslot(int p) { return ROSTER_ActorSlot(p); }
    const FEROSTER_Lineup &lu() { return FEROSTER_state.lineup; }
    int entryof(int position) {
        for (int k = 0; k < 10; k++)
            if (lu().position[k] == position) return k;
        return -1;
    }
    void click(int grid, std::initializer_list<int> rows) {
        for (int r : rows) FEROSTER_GridCellClicked(grid, r);
    }
};

TEST_F(LineupEdit, WhereThePitcherBats) {
    struct Case {
        const char *what;
        bool dh;
        std::vector<uint8_t> order;
        int pitcherEntry, count;
    } cases[] = {
        {"no designated hitter, pitcher ninth", false, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9}, 8, 9},
        {"no designated hitter, pitcher third", false, {0, 2, 1, 4, 5, 6, 7, 8, 3, 9}, 2, 9},
        {"no position 1 in the order", false, {0, 2, 3, 4, 5, 6, 7, 8, 9, 9}, 8, 9},
        {"designated hitter: pitcher tenth", true, {0, 2, 3, 1, 5, 6, 7, 8, 4, 9}, 9, 10},
    };
    for (const Case &c : cases) {
        setup(c.dh, c.order);
        EXPECT_EQ(lu().count, c.count) << c.what;
        EXPECT_EQ(lu().position[c.pitcherEntry], 1) << c.what;
        EXPECT_EQ(lu().slot[c.pitcherEntry], actorslot(1)) << c.what;
        EXPECT_EQ(lu().id[c.pitcherEntry], LEAGUE_GetSlotPlayerId(3, actorslot(1))) << c.what;
        if (c.dh) {
            EXPECT_EQ(lu().position[3], 9) << "the pitcher's place is the designated hitter's";
            EXPECT_EQ(lu().slot[3], actorslot(9));
        } else {
            EXPECT_EQ(lu().id[9], -1) << c.what;
            EXPECT_STREQ(lu().name[9], " ") << c.what;
        }
        for (int k = 0; k < c.count; k++) EXPECT_GE(lu().id[k], 0) << c.what << " " << k;
        // The bench holds every rostered player not in the lineup.
        EXPECT_EQ(FEROSTER_state.bench.count, 25 - c.count) << c.what;
    }
}

TEST_F(LineupEdit, BattingOrderClicks) {
    setup(true, {0, 2, 3, 1, 5, 6, 7, 8, 4, 9});
    const int id0 = lu().id[0], id4 = lu().id[4];
    click(FEROSTER_GRIDBATTING, {0, 4, 4});
    EXPECT_EQ(lu().id[0], id4);
    EXPECT_EQ(lu().id[4], id0);
    EXPECT_EQ(GAME_block.battingOrder[0][0], 5);
    EXPECT_EQ(GAME_block.battingOrder[0][4], 0);
    EXPECT_EQ(LEAGUE_db->card(3).order[0], 5) << "a swap commits";
    EXPECT_EQ(GAME_block.orderBySlot[0][0], actorslot(5));
    EXPECT_EQ(FEROSTER_state.firstBat, -1);

    // One entry clicked three times: both selections, then a swap with itself.
    const FEROSTER_Lineup before = lu();
    click(FEROSTER_GRIDBATTING, {2, 2});
    EXPECT_EQ(FEROSTER_state.firstBat, 2);
    EXPECT_EQ(FEROSTER_state.secondBat, 2);
    click(FEROSTER_GRIDBATTING, {2});
    EXPECT_EQ(std::memcmp(&before, &lu(), sizeof before), 0);
    EXPECT_EQ(FEROSTER_state.firstBat, -1);
    EXPECT_EQ(FEROSTER_state.secondBat, -1);

    // The pitcher's tenth entry never moves.
    click(FEROSTER_GRIDBATTING, {1, 9, 9});
    EXPECT_EQ(lu().position[9], 1);
    EXPECT_EQ(FEROSTER_state.firstBat, -1);
    // The card stores the designated hitter's place as 1 and his id tenth.
    EXPECT_EQ(LEAGUE_db->card(3).order[3], 1);
    EXPECT_EQ(LEAGUE_db->card(3).fielders[9], LEAGUE_GetSlotPlayerId(3, actorslot(9)));
}

TEST_F(LineupEdit, DefenceSwaps) {
    setup(true, {0, 2, 3, 1, 5, 6, 7, 8, 4, 9});
    // The designated hitter (entry 3) and the shortstop (entry 8, position 4) trade places.
    const int dhslot = lu().slot[3], ssslot = lu().slot[8];
    click(FEROSTER_GRIDDEFENSE, {3, 8, 8});
    EXPECT_EQ(lu().position[3], 4);
    EXPECT_EQ(lu().position[8], 9);
    EXPECT_EQ(actorslot(4), dhslot) << "the hitter now plays short";
    EXPECT_EQ(actorslot(9), ssslot) << "the fielder becomes the designated hitter";
    EXPECT_EQ(lu().positionIds[4], LEAGUE_GetSlotPlayerId(3, dhslot));
    EXPECT_EQ(LEAGUE_db->card(3).fielders[4], LEAGUE_GetSlotPlayerId(3, dhslot));
    EXPECT_EQ(LEAGUE_db->card(3).fielders[9], LEAGUE_GetSlotPlayerId(3, ssslot));

    // Without a designated hitter the pitcher's position stays out of it.
    setup(false, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9});
    const FEROSTER_Lineup before = lu();
    click(FEROSTER_GRIDDEFENSE, {8, 0, 0});
    EXPECT_EQ(std::memcmp(&before, &lu(), sizeof before), 0);
    EXPECT_EQ(FEROSTER_state.firstDef, -1);
    // The card of a lineup without a designated hitter keeps -1 tenth.
    FEROSTER_CommitLineup(3);
    EXPECT_EQ(LEAGUE_db->card(3).fielders[9], -1);
    EXPECT_EQ(LEAGUE_db->card(3).fielders[1], -1);
}

TEST_F(LineupEdit, ASubstitutionReachesTheCardAtTheCommit) {
    setup(false, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9});
    const FEROSTER_List &bench = FEROSTER_state.bench;
    int hitter = -1, pitcher = -1;
    for (int b = 0; b < bench.count; b++) {
        const int pos = LEAGUE_GetSlotPosition(3, bench.slots[b]);
        if (pos == 1 && pitcher < 0) pitcher = b;
        if (pos != 1 && hitter < 0) hitter = b;
    }
    ASSERT_GE(hitter, 0);
    ASSERT_GE(pitcher, 0);

    // A pitcher for the catcher is refused.
    const int catcher = lu().slot[0];
    click(FEROSTER_GRIDBATTING, {0});
    click(FEROSTER_GRIDBENCH, {pitcher, pitcher});
    EXPECT_EQ(lu().slot[0], catcher);
    EXPECT_EQ(FEROSTER_state.benchSel, -1);
    EXPECT_EQ(FEROSTER_state.firstBat, -1);

    // A hitter for the catcher: in the game at once, on the card at the commit.
    const int cardcatcher = LEAGUE_db->card(3).fielders[0];
    const int newslot = bench.slots[hitter];
    click(FEROSTER_GRIDBENCH, {hitter});
    click(FEROSTER_GRIDBATTING, {0, 0});
    EXPECT_EQ(lu().slot[0], newslot);
    EXPECT_EQ(actorslot(0), newslot);
    EXPECT_EQ(GAME_block.positionSlot[0][0], newslot) << "the box score's tables follow";
    EXPECT_EQ(GAME_block.orderBySlot[0][0], newslot);
    EXPECT_EQ(bench.slots[hitter], catcher) << "the replaced player sits on the bench";
    EXPECT_EQ(LEAGUE_db->card(3).fielders[0], cardcatcher);
    FEROSTER_CommitLineup(3);
    EXPECT_EQ(LEAGUE_db->card(3).fielders[0], LEAGUE_GetSlotPlayerId(3, newslot));
}

TEST_F(LineupEdit, RotationChangesNameTheStarter) {
    setup(false, {0, 2, 3, 4, 5, 6, 7, 8, 1, 9});
    ASSERT_EQ(FEROSTER_state.rotationSize, 4);
    const int third = FEROSTER_state.rotationSlots[2];
    const int32_t ids[4] = {FEROSTER_state.rotationIds[0], FEROSTER_state.rotationIds[1],
                            FEROSTER_state.rotationIds[2], FEROSTER_state.rotationIds[3]};
    click(FEROSTER_GRIDROTATION, {0, 2, 2});
    EXPECT_EQ(FEROSTER_state.rotationIds[0], ids[2]);
    EXPECT_EQ(FEROSTER_state.rotationIds[2], ids[0]);
    EXPECT_EQ(actorslot(1), third) << "the new first is the game's starter at once";
    EXPECT_EQ(lu().slot[8], third);
    EXPECT_EQ(LEAGUE_db->card(3).rotation[0], ids[2]);

    // A spare replaces the first: the replaced pitcher becomes a spare.
    ASSERT_GT(FEROSTER_state.spare.count, 0);
    const int spare = FEROSTER_state.spare.slots[0];
    click(FEROSTER_GRIDROTATION, {0});
    click(FEROSTER_GRIDSPARE, {0, 0});
    EXPECT_EQ(FEROSTER_state.rotationSlots[0], spare);
    EXPECT_EQ(FEROSTER_state.spare.slots[0], third);
    EXPECT_EQ(actorslot(1), spare);
    EXPECT_EQ(LEAGUE_db->card(3).rotation[0], LEAGUE_GetSlotPlayerId(3, spare));

    // Without both selections a replacement changes nothing.
    FEROSTER_ReplaceRotationPitcher(-1, 0);
    EXPECT_EQ(FEROSTER_state.rotationSlots[0], spare);
}

TEST_F(LineupEdit, SparePitchersAreCountedAsListed) {
    // A rotation naming one pitcher twice leaves one more spare than pitchers minus four.
    LEAGUE_LineupCard &card = LEAGUE_db->card(3);
    card.rotation[1] = card.rotation[0];
    setup(false);
    const int pitchers = FEROSTER_state.pitchers.count;
    EXPECT_EQ(FEROSTER_state.spare.count, pitchers - 3);
    for (int i = 0; i < FEROSTER_state.spare.count; i++)
        EXPECT_EQ(LEAGUE_GetSlotPosition(3, FEROSTER_state.spare.slots[i]), 1);
}

TEST_F(LineupEdit, ScrollArrowsStayInsideTheLists) {
    setup(false);
    FEROSTER_State &st = FEROSTER_state;
    const int hitters = st.hitters.count;
    for (int i = 0; i < 30; i++) FEROSTER_ScrollButtonPressed(1);
    EXPECT_EQ(st.hitters.top, std::max(0, hitters - 9));
    for (int i = 0; i < 30; i++) FEROSTER_ScrollButtonPressed(0);
    EXPECT_EQ(st.hitters.top, 0);
    for (int i = 0; i < 30; i++) FEROSTER_ScrollButtonPressed(7);
    EXPECT_EQ(st.bench.top, std::max(0, st.bench.count - 6));
    FEROSTER_ScrollButtonPressed(5);
    EXPECT_EQ(st.injured.top, 0) << "nobody injured";
}

} // namespace
