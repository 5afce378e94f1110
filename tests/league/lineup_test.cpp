// In-game lineup changes: binding slots to actors, the save situations of relievers, and
// the computer's pitching changes.
#include "atbat.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "lineup.h"
#include "lineupscore.h"
#include "matchsetup.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Side 0 with pitchers in slots 10..24 (pitcher records 0..14), fielders in 0..9.
class Lineup : public ::testing::Test {
  protected:
    // Two of the table tests call this again before each case, so it has to clear whatever the
    // case before left in the flag words, bindings and runners.
    void SetUp() override {
        saved = FE_settings;
        FE_settings = {};
        std::memset(&GAME_block, 0, GAME_CLEARBYTES);
        std::memset(ATBAT_pitcherFlags, 0, sizeof ATBAT_pitcherFlags);
        GAME_state[GAME_HOMETEAM] = 40; // no league team: no rotation
        GAME_state[GAME_HOMETEAM + 1] = 41;
        for (int side = 0; side < 2; side++) {
            GAME_state[ROSTER_GS_COUNT + side] = 25;
            for (int slot = 0; slot < 25; slot++) {
                PLAYERDB_PlayerRatings &r = ROSTER_gamePlayers[size_t(side)][size_t(slot)];
                // Attribute 9 equals the slot number for slots 0 to 8, is 7 for slot 9 and 1 for
                // slots 10 to 24, which makes slot 9 a spare beside slot 7.
                PLAYERDB_SetAttribute(&r, 9, slot >= 10 ? 1 : slot == 9 ? 7 : slot);
                PLAYERDB_SetAttribute(&r, 22, 50);
                GAME_block.rosterIds[side][slot] = int16_t(slot);
                // The map turns a roster slot into a pitcher record: slot 12 of side 1 is entry 25
                // + 12 and holds 2. Fielders need the marker because a cleared byte would point
                // them at record 0.
                GAME_state[ROSTER_GS_PITCHERMAP + 25 * side + slot] =
                    slot >= 10 ? uint8_t(slot - 10) : uint8_t(ROSTER_NOPITCHER);
                if (slot >= 10) {
                    PLAYERDB_PitcherRatings &p =
                        ROSTER_gamePitchers[size_t(side)][size_t(slot - 10)];
                    // With attribute 53 at 99 the maximum energy is 255, so every pitcher starts
                    // fully rested, and a test tires one by lowering attribute 46 alone.
                    PLAYERDB_SetPitcherAttribute(&p, 53, 99);
                    PLAYERDB_SetPitcherAttribute(&p, 46, 255);
                }
            }
        }
        ROSTER_InitActorSides();
        // Actors are numbered ten to a side, so 1 and 11 are the two pitchers. The current-pitcher
        // byte has to name the same slot as the binding.
        for (int side = 0; side < 2; side++) {
            ROSTER_BindActor(side * 10 + 1, side, 10);
            GAME_state[ROSTER_GS_CURRENT + side] = 10;
        }
        // The value 2 matches neither side, which leaves both teams to the computer.
        for (int k = 0; k < 8; k++) GAME_state[GAME_CONTROLLERSIDES + k] = 2;
        GAME_state[GAME_BATTINGSIDE] = 1; // side 0 in the field
        // Entries hold actor numbers, so a cleared one would put actor 0 on base.
        for (int32_t &r : GAME_block.runners) r = GAME_NONE;
    }
    void TearDown() override { FE_settings = saved; }

    // Puts actor (of side 1) on base as a runner standing on its bag.
    static void onbase(int actor, int base) {
        // The bags get different places, base 2 at 200 and 100 for example. The runner's position
        // is copied from the bag because LINEUP_RunnerOnBase wants an exact match.
        GAME_block.basePoints[base][0] = base * 100;
        GAME_block.basePoints[base][2] = base * 50;
        GAME_Actor &a = GAME_actors[actor];
        a.teamBits |= GAME_TB_ONFIELD;
        a.targetBase = uint8_t(base);
        std::memcpy(a.position, GAME_block.basePoints[base], sizeof a.position);
        GAME_block.runners[base] = actor;
    }
    // Flag words are indexed by pitcher record, so the slot must be 10 or more.
    static uint32_t flags(int slot) { return ATBAT_pitcherFlags[0][slot - 10]; }
    static void setouts(int slot, int outs, int earned) {
        STATS_PitcherBlock &b = STATS_gamePitching[0][size_t(slot - 10)].period[STATS_THISGAME];
        STATS_SetPitcherField(b, STATS_OUTS, outs, STATS_FIRSTPITCHING);
        STATS_SetPitcherField(b, STATS_EARNEDRUNS, earned, STATS_FIRSTPITCHING);
    }

    FE_Settings saved{};
};

// An assignment returns 1 when the actor gets a new slot. It returns 0 when he already holds the
// slot, and also for slot 25 and side 2, which lie just past the valid ranges.
TEST_F(Lineup, ReassigningTheHeldSlotChangesNothing) {
    GAME_state[GAME_RUNSTATE] = 1;
    EXPECT_EQ(LINEUP_AssignSlotToActor(0, 4, 4), 0);
    EXPECT_EQ(STATS_HasAppeared(0, 4), 0);
    EXPECT_EQ(LINEUP_AssignSlotToActor(0, 4, 9), 1);
    EXPECT_EQ(ROSTER_ActorSlot(4), 9);
    EXPECT_EQ(GAME_actors[4].ratings, 9);
    EXPECT_EQ(STATS_HasAppeared(0, 9), 1);
    EXPECT_EQ(LINEUP_AssignSlotToActor(0, 4, 25), 0);
    EXPECT_EQ(LINEUP_AssignSlotToActor(2, 4, 3), 0);
}

// The class falls as speed rises, from 7 at 20 to 4 at 99, and is kept in bits 19 to 21 of
// teamBits.
TEST_F(Lineup, RunSpeedClassFromRunningSpeed) {
    const int cases[][2] = {{0, 7}, {20, 7}, {40, 6}, {60, 5}, {99, 4}};
    for (auto [speed, expected] : cases) {
        PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][3], 22, speed);
        LINEUP_SetRunSpeedClass(3);
        EXPECT_EQ(int(GAME_actors[3].teamBits >> 19 & 7), expected) << speed;
    }
}

TEST_F(Lineup, SaveSituationOfAReliever) {
    // Bit 0 marks a save situation, and bits 2 and 3 record which kind. A lead of 3 with empty
    // bases sets bit 0 alone, while one runner adds bit 2, as a lead of 2 does without runners. A
    // lead of 5 with the bases full sets bit 3 instead. A tie or a deficit sets nothing.
    struct Case {
        int own, other;
        int bases[3];
        uint32_t bits;
    } cases[] = {
        {4, 2, {0, 0, 0}, 1 | 4}, {5, 2, {0, 0, 0}, 1}, {5, 2, {1, 0, 0}, 1 | 4},
        {7, 2, {1, 1, 1}, 1 | 8}, {2, 2, {0, 0, 0}, 0}, {1, 3, {0, 0, 0}, 0},
    };
    for (const Case &c : cases) {
        // Slot 10 must be back on the mound, or assigning slot 14 a second time would change
        // nothing and set no flags.
        SetUp();
        GAME_score[0] = uint8_t(c.own);
        GAME_score[4] = uint8_t(c.other);
        for (int b = 0; b < 3; b++)
            if (c.bases[b]) onbase(11 + b, b + 1);
        LINEUP_AssignSlotToActor(0, 1, 14);
        EXPECT_EQ(flags(14), c.bits) << c.own << "-" << c.other;
        EXPECT_EQ(GAME_state[ROSTER_GS_CURRENT], 14);
        EXPECT_EQ(GAME_state[ROSTER_GS_PITCHINGCHANGE], 1);
    }
}

TEST_F(Lineup, RunnerOnBaseMustStandOnTheBag) {
    onbase(12, 2);
    EXPECT_EQ(LINEUP_RunnerOnBase(2), 12);
    EXPECT_EQ(LINEUP_RunnerOnBase(1), GAME_NONE);
    // One unit off the bag loses the runner, although runners[2] still names him.
    GAME_actors[12].position[0]++;
    EXPECT_EQ(LINEUP_RunnerOnBase(2), GAME_NONE);
    EXPECT_EQ(LINEUP_RunnerOnBase(0), GAME_NONE);
}

TEST_F(Lineup, SaveKeptOnlyWithEnoughOuts) {
    // Bit 0 alone asks for one out, with bit 2 for three, with bit 3 for nine. In the last kind
    // earned runs are weighed against outs: 23 runs in 9 outs (2.56 per out) lose the save, 25 in
    // 10 (2.5) keep it. Without bit 0 there is no save to keep.
    struct Case {
        uint32_t bits;
        int outs, earned;
        bool keeps;
    } cases[] = {
        {1 | 4, 2, 0, false},  {1 | 4, 3, 0, true},   {1, 0, 0, false},
        {1, 1, 5, true},       {1 | 8, 8, 0, false},  {1 | 8, 9, 0, true},
        {1 | 8, 9, 23, false}, {1 | 8, 10, 25, true}, {4, 5, 0, false},
    };
    for (const Case &c : cases) {
        SetUp();
        ATBAT_pitcherFlags[0][2] = c.bits;
        setouts(12, c.outs, c.earned);
        // The cleared byte would read as slot 0, so it is set to no slot to show whether the call
        // writes it.
        GAME_state[ROSTER_GS_SAVE] = ROSTER_NOSLOT;
        LINEUP_CheckSaveOnExit(0, 12);
        EXPECT_EQ((flags(12) & 1) != 0, c.keeps) << c.bits << " " << c.outs;
        EXPECT_EQ(flags(12) & 12, c.bits & 12) << "bits 2 and 3 stay";
        EXPECT_EQ(GAME_state[ROSTER_GS_SAVE], c.keeps ? 12 : ROSTER_NOSLOT);
    }
    LINEUP_CheckSaveOnExit(0, 3); // a fielder has no flag word
}

TEST_F(Lineup, RelieverByRoleAndInning) {
    // Tired starter: energy under half his maximum.
    PLAYERDB_SetPitcherAttribute(&ROSTER_gamePitchers[0][0], 46, 100);
    STATS_MarkAppeared(STATS_ActorBits(0, 10));
    // The index is the pitcher record, so role 3 belongs to slots 15 and 24. Entry 0 is the
    // starter and is skipped below.
    const int roles[] = {0, 1, 1, 2, 2, 3, 1, 2, 0, 0, 1, 1, 2, 2, 3};
    for (int p = 1; p < 15; p++)
        PLAYERDB_SetPitcherAttribute(&ROSTER_gamePitchers[0][size_t(p)], 63, roles[p]);
    struct Case {
        int inning, role;
    } cases[] = {{9, 3}, {10, 3}, {8, 2}, {1, 2}};
    // The seed may change which pitcher comes in but not his role: 3 from the ninth inning on, 2
    // before it.
    for (const Case &c : cases)
        for (uint32_t n = 0; n < 5; n++) {
            GAME_state[GAME_INNING] = uint8_t(c.inning);
            ROSTER_BindActor(1, 0, 10);
            GAME_state[ROSTER_GS_CURRENT] = 10;
            // The appearance marks of earlier rounds are wiped so that each seed chooses from the
            // same bullpen. The starter in slot 10 keeps his.
            for (int slot = 11; slot < 25; slot++)
                std::memset(STATS_gameBatting[0][size_t(slot)].flags.data(), 0, 4);
            randseed(n);
            LINEUP_ChooseReliever();
            const int now = ROSTER_ActorSlot(1);
            ASSERT_NE(now, 10) << c.inning;
            EXPECT_EQ(PLAYERDB_GetPitcherAttribute(ROSTER_SlotPitcher(0, now), 63), c.role)
                << c.inning;
            EXPECT_EQ(STATS_HasAppeared(0, now), 1);
        }
}

TEST_F(Lineup, NoRelieverWhenNoneIsWantedOrLeft) {
    // Relievers of a usable role are on hand, so the first two checks cannot pass merely for want
    // of a candidate.
    for (int p = 1; p < 15; p++)
        PLAYERDB_SetPitcherAttribute(&ROSTER_gamePitchers[0][size_t(p)], 63, 2);
    LINEUP_ChooseReliever();
    EXPECT_EQ(ROSTER_ActorSlot(1), 10) << "a rested starter stays";
    PLAYERDB_SetPitcherAttribute(&ROSTER_gamePitchers[0][0], 46, 100);
    GAME_state[GAME_CONTROLLERSIDES + 3] = 0;
    LINEUP_ChooseReliever();
    EXPECT_EQ(ROSTER_ActorSlot(1), 10) << "a human manages his own side";
    // The starter is still tired and the computer manages again, which leaves the roles as the one
    // thing that can prevent a change.
    GAME_state[GAME_CONTROLLERSIDES + 3] = 2;
    for (int p = 1; p < 15; p++)
        PLAYERDB_SetPitcherAttribute(&ROSTER_gamePitchers[0][size_t(p)], 63, 0);
    LINEUP_ChooseReliever();
    EXPECT_EQ(ROSTER_ActorSlot(1), 10) << "nobody in any relief group";
}

TEST_F(Lineup, HurtFielderReplacedByTheBestFreshSubstitute) {
    GAME_state[GAME_INNING] = 3;
    // Slots 0 to 8 count as used. Of the fresh ones, 10 to 24 are pitchers and score -1 for
    // position 4, which leaves slot 9.
    for (int p = 0; p < 9; p++) STATS_MarkAppeared(STATS_ActorBits(0, p));
    LINEUP_ReplaceIfNeeded(4);
    EXPECT_EQ(ROSTER_ActorSlot(4), 4) << "healthy and without errors";
    PLAYERDB_SetAttribute(&ROSTER_gamePlayers[0][4], 25, 20);
    LINEUP_ReplaceIfNeeded(4);
    EXPECT_EQ(ROSTER_ActorSlot(4), 9) << "the one fresh non-pitcher";
    EXPECT_EQ(LINEUP_ScoreSubstitute(0, 12, 4), -1);
    EXPECT_EQ(LINEUP_ScoreSubstitute(0, 4, 1), -1);
    EXPECT_GT(LINEUP_ScoreSubstitute(0, 12, 1), 0);
}

} // namespace
