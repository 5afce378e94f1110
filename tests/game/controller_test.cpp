// Controller slots, position rights, the link map and the binding of controllers to
// players, on a cleared game block.
#include "atbat.h"
#include "control.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Controllers : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        FE_linkOption = 0;
        GAME_linkGame = 0;
        CONTROLLER_linkRole = -1;
        CONTROLLER_ClearAssignments();
        CONTROLLER_ResetLinkMap();
        for (int c = 0; c < 8; c++) {
            side(c, 2);
            CONTROLLER_slots[c].indexLayout = uint8_t(c);
            CONTROLLER_slots[c].actor = GAME_NONE;
        }
        // Side 0 bats (actors 0..9), side 1 fields (actors 10..19, fielding slot = i).
        GAME_block.battingTeam = 0;
        GAME_block.fieldingTeam = 10;
        GAME_state[GAME_BATTINGSIDE] = 0;
        for (int i = 0; i < GAME_ACTORS; i++) {
            GAME_Actor &a = GAME_actors[i];
            a.controller = GAME_NONE;
            a.fieldingSlot = uint8_t(i % 10);
            a.teamBits = uint32_t(i % 10) | (i >= 10 ? GAME_TB_SIDE : 0u) | GAME_TB_ONFIELD;
            a.targetBase = 15;
        }
        GAME_block.pitcher = 11;
        GAME_block.catcher = 10;
        GAME_block.ballHolder = GAME_NONE;
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
        GAME_block.runnerOnDeck = GAME_NONE;
    }
    void TearDown() override {
        FE_linkOption = 0;
        CONTROLLER_linkRole = -1;
    }
    static void side(int c, int s) { GAME_state[GAME_CONTROLLERSIDES + c] = uint8_t(s); }
    static void press(int c, uint16_t fresh, uint16_t held) {
        CONTROLLER_slots[c].newButtons = fresh;
        CONTROLLER_slots[c].heldButtons = held;
    }
    static int boundto(int actor) { return GAME_actors[actor].controller; }
};

TEST_F(Controllers, PositionRightsDecideWhoMayTakeAPlayer) {
    CONTROLLER_slots[6].mode = CONTROLLER_COMPUTER;
    for (int p = 0; p < 9; p++) {
        EXPECT_EQ(CONTROLLER_MayControl(0, 0, p), 1);
        EXPECT_EQ(CONTROLLER_MayControl(1, 5, p), 1);
        EXPECT_EQ(CONTROLLER_MayControl(0, 6, p), 0); // the computer never may
    }
    CONTROLLER_SetPrimary(0, 1, 3);
    CONTROLLER_SetBarred(0, 2, 5);
    struct Case {
        int team, c, p, may;
    };
    for (const Case &k : {Case{0, 1, 3, 1}, Case{0, 0, 3, 0}, Case{0, 0, 4, 1}, Case{0, 1, 4, 1},
                          Case{1, 0, 3, 1}, Case{0, 2, 5, 0}, Case{0, 0, 5, 1}, Case{0, 2, 4, 1}})
        EXPECT_EQ(CONTROLLER_MayControl(k.team, k.c, k.p), k.may) << k.team << k.c << k.p;
    // A new primary takes the place over and lifts its own bar.
    CONTROLLER_SetPrimary(0, 2, 3);
    EXPECT_EQ(CONTROLLER_IsPrimaryAt(0, 1, 3), 0);
    CONTROLLER_SetPrimary(0, 2, 5);
    EXPECT_EQ(CONTROLLER_IsBarredAt(0, 2, 5), 0);
    EXPECT_EQ(CONTROLLER_MayControl(0, 2, 5), 1);
    // Any non-zero team is the visitors.
    CONTROLLER_SetPrimary(1, 3, 7);
    EXPECT_EQ(CONTROLLER_PrimaryAt(9, 7), 3);
    EXPECT_EQ(CONTROLLER_MayControl(4, 0, 7), 0);
    // Controllers 4..7 are never a position's default.
    CONTROLLER_SetPrimary(0, 5, 8);
    EXPECT_EQ(CONTROLLER_PrimaryAt(0, 8), -1);
    EXPECT_EQ(CONTROLLER_MayControl(0, 0, 8), 0);
    // Clearing the other sides' rights: controller 3 plays for side 1, so its rights on
    // side 0 go and those of side 1 stay.
    side(3, 1);
    CONTROLLER_SetBarred(0, 3, 0);
    CONTROLLER_ClearOtherSides(0);
    EXPECT_EQ(CONTROLLER_IsBarredAt(0, 3, 0), 0);
    EXPECT_EQ(CONTROLLER_IsPrimaryAt(0, 2, 3), 0); // controller 2 has no side
    CONTROLLER_ClearOtherSides(1);
    EXPECT_EQ(CONTROLLER_IsPrimaryAt(1, 3, 7), 1);
    CONTROLLER_ClearAssignments();
    for (int p = 0; p < 9; p++) EXPECT_EQ(CONTROLLER_PrimaryAt(0, p), -1);
}

TEST_F(Controllers, ResetGivesIndexLayoutsAndSideCursors) {
    side(1, 0);
    side(4, 0);
    side(2, 1);
    GAME_actors[7].controller = 3;
    CONTROLLER_slots[5].actor = 12;
    CONTROLLER_ResetForGame();
    EXPECT_EQ(CONTROLLER_sideCursor[0], 1);
    EXPECT_EQ(CONTROLLER_sideCursor[1], 2);
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(CONTROLLER_slots[n].indexLayout & 15, n);
        EXPECT_EQ(CONTROLLER_GetButtonLayout(n), CONTROLLER_hostLayouts[n]);
        EXPECT_EQ(CONTROLLER_slots[n].actor, GAME_NONE);
    }
    EXPECT_EQ(GAME_actors[7].controller, GAME_NONE);
    // A set cursor stays while its side has a controller; an empty side gets none.
    CONTROLLER_sideCursor[0] = 4;
    side(2, 2);
    CONTROLLER_FindSideControllers();
    EXPECT_EQ(CONTROLLER_sideCursor[0], 4);
    EXPECT_EQ(CONTROLLER_sideCursor[1], CONTROLLER_NOCURSOR);
    EXPECT_EQ(CONTROLLER_GetMode(nullptr), 4);
    CONTROLLER_SetMode(nullptr, 1); // nothing
    CONTROLLER_SetAllModes(3);
    EXPECT_EQ(CONTROLLER_GetMode(&CONTROLLER_slots[7]), 3);
    EXPECT_EQ(CONTROLLER_ActorTeamIsHuman(&GAME_actors[0]), 0); // side 0 all computer
    CONTROLLER_SetMode(&CONTROLLER_slots[1], 0);
    EXPECT_EQ(CONTROLLER_ActorTeamIsHuman(&GAME_actors[0]), 1);
    EXPECT_EQ(CONTROLLER_ActorTeamIsHuman(&GAME_actors[10]), 0);
    EXPECT_EQ(CONTROLLER_ActorSideHasController(&GAME_actors[10]), 0);
    EXPECT_EQ(CONTROLLER_ActorSideHasController(nullptr), 0);
}

TEST_F(Controllers, TheLinkListKeepsTwoControllersWithASide) {
    side(0, 0);
    side(1, 1);
    side(2, 1);
    for (int n : {0, 1, 2, 0}) CONTROLLER_UpdateLinkSlot(n);
    EXPECT_EQ(CONTROLLER_LinkSideSlot(0), 0);
    EXPECT_EQ(CONTROLLER_LinkSideSlot(1), 1); // a third one leaves the list as it was
    side(0, 2);
    CONTROLLER_UpdateLinkSlot(0);
    EXPECT_EQ(CONTROLLER_LinkSideSlot(0), -1);
    CONTROLLER_UpdateLinkSlot(2);
    EXPECT_EQ(CONTROLLER_LinkSideSlot(0), 2);
    EXPECT_EQ(CONTROLLER_LinkSideSlot(2), -1);
    // Outside the guest, the pair index is the place in the list, or fixed for 2 and 3.
    EXPECT_EQ(CONTROLLER_PairIndex(1), 1);
    EXPECT_EQ(CONTROLLER_PairIndex(2), 0);
    EXPECT_EQ(CONTROLLER_PairIndex(3), 1);
    EXPECT_EQ(CONTROLLER_PairIndex(5), -1);
}

TEST_F(Controllers, WhichControllersAreOnThisMachine) {
    struct Case {
        int option, role, n, local, remote, here;
    };
    for (const Case &k : {Case{0, -1, 0, 1, 0, 1}, Case{0, -1, 5, 1, 0, 1}, Case{1, 1, 0, 1, 0, 1},
                          Case{1, 1, 2, 0, 1, 0}, Case{1, 1, 6, 0, 0, 0}, Case{1, 0, 0, 1, 0, 0},
                          Case{1, 0, 2, 0, 1, 1}, Case{1, 0, 7, 0, 0, 1}}) {
        FE_linkOption = uint8_t(k.option);
        CONTROLLER_SetLinkRole(k.role);
        EXPECT_EQ(CONTROLLER_IsLocalSlot(k.n), k.local) << k.option << k.role << k.n;
        EXPECT_EQ(CONTROLLER_IsRemoteSlot(k.n), k.remote) << k.option << k.role << k.n;
        EXPECT_EQ(CONTROLLER_IsOnThisMachine(k.n), k.here) << k.option << k.role << k.n;
    }
}

TEST_F(Controllers, TheGuestMapsBothMachinesControllers) {
    FE_linkOption = 1;
    CONTROLLER_SetLinkRole(0);
    // The guest's own controller 0 plays for the visitors on a pad; its screens showed the
    // host's first controller as 2, playing for the home side.
    side(0, 1);
    CONTROLLER_slots[0].mode = 1;
    CONTROLLER_slots[0].deviceClass = 3;
    side(2, 0);
    CONTROLLER_slots[2].mode = 2;
    side(5, 1);
    CONTROLLER_linkSlots[0] = 0;
    const int32_t hostpair[2] = {1, -1};
    CONTROLLER_RemapForGuest(hostpair);
    // Globally the guest's controller is 2, the host's 1; everything else has no side.
    EXPECT_EQ(CONTROLLER_Side(2), 1);
    EXPECT_EQ(CONTROLLER_GetDevice(2), 3);
    EXPECT_EQ(CONTROLLER_slots[2].configuration, CONTROL_ALTERNATIVE);
    EXPECT_EQ(CONTROLLER_slots[2].mode, 1);
    EXPECT_EQ(CONTROLLER_PairIndex(2), 0);
    EXPECT_EQ(CONTROLLER_Side(1), 0);
    EXPECT_EQ(CONTROLLER_slots[1].mode, 2);
    EXPECT_EQ(CONTROLLER_PairIndex(1), 0);
    for (int n : {0, 3, 4, 5, 6, 7}) EXPECT_EQ(CONTROLLER_Side(n), 2) << n;
    EXPECT_EQ(CONTROLLER_PairIndex(0), -1);
    // The host's flags give the guest's layouts; the host keeps its own table.
    const uint32_t flags[8] = {0, 1, 1, 0, 0, 0, 0, 0};
    CONTROLLER_SetLinkActive(flags);
    for (int n = 0; n < 8; n++)
        EXPECT_EQ(CONTROLLER_GetButtonLayout(n), CONTROLLER_guestLayouts[n]);
    GAME_linkGame = 1;
    EXPECT_EQ(CONTROLLER_IsActive(1), 1);
    EXPECT_EQ(CONTROLLER_IsActive(0), 0);
    CONTROLLER_SetLinkRole(1);
    CONTROLLER_SetLinkActive(flags);
    EXPECT_EQ(CONTROLLER_GetButtonLayout(0), CONTROLLER_hostLayouts[0]);
}

TEST_F(Controllers, ABindingAlwaysPointsBothWays) {
    CONTROLLER_Slot *r0 = CONTROLLER_Record(0), *r1 = CONTROLLER_Record(1);
    CONTROLLER_BindActor(&GAME_actors[12], r0);
    EXPECT_EQ(boundto(12), 0);
    EXPECT_EQ(r0->actor, 12);
    // The record takes another actor: the first one is left without a controller.
    CONTROLLER_BindActor(&GAME_actors[13], r0);
    EXPECT_EQ(boundto(12), GAME_NONE);
    EXPECT_EQ(boundto(13), 0);
    // The actor goes to another record: the first record lets him go.
    CONTROLLER_BindActor(&GAME_actors[13], r1);
    EXPECT_EQ(r0->actor, GAME_NONE);
    EXPECT_EQ(r1->actor, 13);
    CONTROLLER_BindActor(nullptr, r1);
    EXPECT_EQ(r1->actor, 13);
    // TryBind refuses a bound actor, a missing record and a computer controller.
    EXPECT_EQ(CONTROLLER_TryBind(&GAME_actors[13], r0), 0);
    EXPECT_EQ(CONTROLLER_TryBind(&GAME_actors[14], nullptr), 0);
    r0->mode = CONTROLLER_COMPUTER;
    EXPECT_EQ(CONTROLLER_TryBind(&GAME_actors[14], r0), 0);
    r0->mode = 0;
    EXPECT_EQ(CONTROLLER_TryBind(&GAME_actors[14], r0), 1);
    CONTROLLER_Release(0);
    EXPECT_EQ(boundto(14), GAME_NONE);
    EXPECT_EQ(r0->actor, GAME_NONE);
    // A default controller takes its position first.
    CONTROLLER_SetPrimary(1, 3, 6);
    CONTROLLER_BindPrimary(&GAME_actors[16]);
    EXPECT_EQ(boundto(16), 3);
}

TEST_F(Controllers, FieldersGoRoundTheSidesControllers) {
    side(1, 1);
    side(5, 1);
    side(3, 0);
    CONTROLLER_ResetForGame();
    CONTROLLER_sideCursor[1] = 1;
    const int want[] = {1, 5, 1};
    for (int i = 0; i < 3; i++) {
        CONTROLLER_Release(want[i]); // the controller is free again for its next fielder
        CONTROLLER_GiveFielderController(&GAME_actors[12 + i]);
        EXPECT_EQ(boundto(12 + i), want[i]) << i;
    }
    EXPECT_EQ(CONTROLLER_sideCursor[1], 2);
    // With every fielding controller in computer mode nobody is bound and the cursor stays.
    CONTROLLER_slots[1].mode = CONTROLLER_slots[5].mode = CONTROLLER_COMPUTER;
    CONTROLLER_GiveFielderController(&GAME_actors[18]);
    EXPECT_EQ(boundto(18), GAME_NONE);
    EXPECT_EQ(CONTROLLER_sideCursor[1], 2);
    // The batter goes to the batting side's controller.
    CONTROLLER_GiveBatterController(&GAME_actors[0]);
    EXPECT_EQ(boundto(0), 3);
}

TEST_F(Controllers, FreeControllersTakeRunnersAndFielders) {
    side(0, 0); // batting
    side(1, 1); // fielding
    GAME_block.runners[0] = 0;
    GAME_actors[0].targetBase = 5; // bound for the dugout: never picked
    GAME_block.runners[1] = GAME_NONE;
    GAME_block.runners[2] = 2;
    GAME_block.ballHolder = 15;
    EXPECT_EQ(CONTROLLER_FindRunnerFor(0), &GAME_actors[2]);
    EXPECT_EQ(CONTROLLER_FindFielderFor(1), &GAME_actors[15]); // the ball holder first
    GAME_block.ballHolder = GAME_NONE;
    GAME_actors[11].teamBits &= ~GAME_TB_ONFIELD;
    EXPECT_EQ(CONTROLLER_FindFielderFor(1), &GAME_actors[12]); // then by role
    CONTROLLER_AssignFreeControllers();
    EXPECT_EQ(boundto(2), 0);
    EXPECT_EQ(boundto(12), 1);
    // Only the on-deck batter left: he is the fifth candidate.
    CONTROLLER_Release(0);
    GAME_actors[2].targetBase = 5;
    GAME_block.runnerOnDeck = 4;
    EXPECT_EQ(CONTROLLER_FindRunnerFor(0), &GAME_actors[4]);
}

TEST_F(Controllers, TheSwitchButtonMovesToTheNearestFielder) {
    side(1, 1);
    for (int i = 0; i < 9; i++) {
        GAME_actors[10 + i].position[0] = 1000 * i;
        GAME_actors[10 + i].position[2] = 0;
    }
    GAME_block.ballHolder = 16; // at x = 6000
    CONTROLLER_BindActor(&GAME_actors[12], CONTROLLER_Record(1));
    press(1, 0x20, 0x20); // the switch button alone
    CONTROLLER_SwitchFielders();
    EXPECT_EQ(boundto(16), 1);
    EXPECT_EQ(boundto(12), GAME_NONE);
    // Already the nearest: nothing changes.
    CONTROLLER_SwitchFielders();
    EXPECT_EQ(boundto(16), 1);
    // A ball high in flight counts from its target point, a low one from where it is.
    BALL_state.inFlight = 1;
    BALL_state.position[0] = 0;
    BALL_state.position[1] = 200;
    BALL_state.targetPoint[0] = 3100;
    CONTROLLER_SwitchFielders();
    EXPECT_EQ(boundto(13), 1);
    BALL_state.position[1] = 50;
    CONTROLLER_SwitchFielders();
    EXPECT_EQ(boundto(10), 1);
    // The release press lets go; the next switch press picks a player up again.
    press(1, 0x20, 0xA0);
    CONTROLLER_SwitchFielders();
    EXPECT_EQ(CONTROLLER_slots[1].actor, GAME_NONE);
    press(1, 0x20, 0x20);
    CONTROLLER_PickUpPlayers();
    EXPECT_NE(CONTROLLER_slots[1].actor, GAME_NONE);
    EXPECT_EQ(CONTROLLER_slots[1].newButtons, 0); // the press was used up
}

} // namespace
