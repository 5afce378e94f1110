// The strategy record's layout and the strategy commands.
#include "atbat.h"
#include "gameblock.h"
#include "strategy.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A clean block: no runners, the reset's strike zone.
void clearblock() {
    // A plain zeroed block is not an empty game: runners hold actor numbers, so a zero there would
    // put actor 0 on a base, and the pickoff byte needs 15 for no pickoff. Both are therefore set
    // after the memset.
    std::memset(&GAME_block, 0, GAME_CLEARBYTES);
    for (int32_t &r : GAME_block.runners) r = GAME_NONE;
    // Entries 1 to 4 are the top, bottom, left and right edges. The values are signed but stored
    // as bytes, so -16 is held as 240 and must be read back through int8_t.
    static constexpr int8_t zone[7] = {88, 69, 32, -16, 16, 48, -16};
    for (int i = 0; i < 7; i++) GAME_state[GAME_ZONE + i] = uint8_t(zone[i]);
    STRATEGY_state = {};
    STRATEGY_ResetTargetBox(STRATEGY_state);
    GAME_state[STRATEGY_GS_PICKOFF] = 15;
}
void puton(int base, int actor) { GAME_block.runners[base] = actor; }
bool going(int actor) { return GAME_actors[actor].playFlags & STRATEGY_GOFLAG; }

// The second set of names must alias the same storage rather than copy it, so the checks write
// through one name and read through the other, in both directions.
TEST(StrategyRecord, KeepsItsLayoutAndTheOtherNamesReadTheSameBytes) {
    STRATEGY_State s{};
    s.STRATEGY_hitDirection = 0x00030207;
    s.powerSwing = 2, s.contactSwing = 3;
    EXPECT_EQ(s.aimZone(), 7);
    EXPECT_EQ(s.aimUp(), 2); // the swing flags are the aim's height
    EXPECT_EQ(s.aimDown(), 3);
    s.aimUp() = 0;
    EXPECT_EQ(s.powerSwing, 0);
    // The word's own middle bytes are also 2 and 3, so only this check tells the two apart:
    // clearing aimUp() changed powerSwing and left the word whole.
    EXPECT_EQ(s.STRATEGY_hitDirection, 0x00030207u);
    s.lookForBits = 0x23;
    EXPECT_EQ(s.guessLevels(), 0x23);
    s.defense() = 7;
    EXPECT_EQ(s.pitchMode, 7);
    const auto *bytes = reinterpret_cast<const uint8_t *>(&s);
    s.leadOff[1] = 9, s.baseRunning[3] = 8;
    // These offsets pin the record's byte layout. A member added or resized ahead of leadOff or
    // baseRunning would shift them and fail here.
    EXPECT_EQ(bytes[46], 9);
    EXPECT_EQ(bytes[53], 8);
}

TEST(StrategyCommands, SwingBuntAndStrategyCallsAndTheChoiceInForce) {
    clearblock();
    struct Case {
        int id, call, kind, contact, power, head, chosen;
    };
    // A command is not stored by its id, so different ids can read back as one. Commands 8 and 10
    // both store call 7, and the choice reads 10; commands 2 and 4 both leave call 0 with swing
    // kind 1, and the choice reads 4. The same four values read as 53 when asked under head 52.
    const Case cases[] = {
        {5, 1, 2, 0, 1, 1, 5},     {2, 0, 1, 0, 0, 1, 4},    {3, 2, 1, 1, 0, 1, 3},
        {6, 10, 0, 0, 0, 1, 6},    {4, 0, 1, 0, 0, 1, 4},    {8, 7, 1, 0, 0, 7, 10},
        {9, 6, 1, 0, 0, 7, 9},     {11, 12, 1, 0, 0, 7, 11}, {12, 13, 1, 0, 0, 7, 12},
        {10, 7, 1, 0, 0, 7, 10},   {54, 3, 1, 0, 0, 52, 54}, {55, 8, 1, 0, 0, 52, 55},
        {56, 11, 1, 0, 0, 52, 56}, {57, 9, 1, 0, 0, 52, 57}, {53, 0, 1, 0, 0, 52, 53},
    };
    // The block is not cleared between rows, so a row also proves that the one before it is
    // overwritten: command 5 sets powerSwing to 1, and command 2 right after it must bring it back
    // to 0.
    for (const Case &c : cases) {
        EXPECT_EQ(STRATEGY_ApplyCommand(c.id), 1);
        EXPECT_EQ(STRATEGY_state.STRATEGY_offense, c.call) << c.id;
        EXPECT_EQ(STRATEGY_state.swingKind, c.kind) << c.id;
        EXPECT_EQ(STRATEGY_state.contactSwing, c.contact) << c.id;
        EXPECT_EQ(STRATEGY_state.powerSwing, c.power) << c.id;
        EXPECT_EQ(STRATEGY_ChosenCommand(c.head), c.chosen) << c.id;
    }
    // A full swing with call 0 reads as the power button; an unknown head as head + 1.
    STRATEGY_state.STRATEGY_offense = 0, STRATEGY_state.swingKind = 2;
    EXPECT_EQ(STRATEGY_ChosenCommand(1), 5);
    EXPECT_EQ(STRATEGY_ChosenCommand(1000), 1001);
    const STRATEGY_State before = STRATEGY_state;
    // The return value is 1 even for an id that changes nothing, so it can't be used to tell
    // whether a command took effect.
    EXPECT_EQ(STRATEGY_ApplyCommand(300), 1);
    EXPECT_EQ(std::memcmp(&before, &STRATEGY_state, sizeof before), 0);
}

// A go spreads from the named runner towards third and a hold spreads back towards first, so one
// command can change several actors' flags.
TEST(StrategyCommands, GoFlagsWalkUpAndDownToTheFirstEmptyBase) {
    clearblock();
    puton(1, 3), puton(3, 5);  // first and third, second empty
    STRATEGY_ApplyCommand(15); // go, runner on first
    EXPECT_TRUE(going(3));
    EXPECT_FALSE(going(5));
    EXPECT_EQ(STRATEGY_ChosenCommand(13), 15);
    // The walk up from first stopped at empty second, so the man on third kept his flag clear and
    // his choice reads 20.
    EXPECT_EQ(STRATEGY_ChosenCommand(19), 20);
    puton(2, 4);
    STRATEGY_ApplyCommand(15); // loaded: all three
    EXPECT_TRUE(going(3) && going(4) && going(5));
    STRATEGY_ApplyCommand(17); // hold on second: him and the man behind
    EXPECT_FALSE(going(3));
    EXPECT_FALSE(going(4));
    EXPECT_TRUE(going(5));
}

TEST(StrategyCommands, LeadOffRunningHoldsPickoffsAndAttitudes) {
    clearblock();
    // For lead-offs and base running the chosen id here is the head plus 2 plus the stored value:
    // 22 + 2 + 0 = 24 and 47 + 2 + 2 = 51. The default command 28 stores 1, so it reads back as
    // the explicit 27 + 2 + 1 = 30.
    STRATEGY_ApplyCommand(24); // lead-off on first: 0
    EXPECT_EQ(STRATEGY_state.leadOff[1], 0);
    EXPECT_EQ(STRATEGY_ChosenCommand(22), 24);
    STRATEGY_ApplyCommand(51); // running on third: 2
    EXPECT_EQ(STRATEGY_state.baseRunning[3], 2);
    EXPECT_EQ(STRATEGY_ChosenCommand(47), 51);
    STRATEGY_ApplyCommand(28); // lead-off on second, default: 1
    EXPECT_EQ(STRATEGY_ChosenCommand(27), 30);

    // No runner on first: the pickoff target stays, the hold clears.
    STRATEGY_state.holdRunner[0] = 1;
    STRATEGY_ApplyCommand(98);
    EXPECT_EQ(GAME_state[STRATEGY_GS_PICKOFF], 15);
    EXPECT_EQ(STRATEGY_state.holdRunner[0], 0);
    EXPECT_EQ(STRATEGY_ChosenCommand(95), 96);
    // With a runner there, the same order one base later (102 is 98 + 4) does set the target, to
    // the base number 2.
    puton(2, 7);
    STRATEGY_ApplyCommand(102);
    EXPECT_EQ(GAME_state[STRATEGY_GS_PICKOFF], 2);
    EXPECT_EQ(STRATEGY_ChosenCommand(99), 102);
    STRATEGY_ApplyCommand(101); // hold him: the pickoff is off
    EXPECT_EQ(GAME_state[STRATEGY_GS_PICKOFF], 15);
    EXPECT_EQ(STRATEGY_ChosenCommand(99), 101);

    STRATEGY_ApplyCommand(110);
    STRATEGY_ApplyCommand(113);
    // Both attitudes are read only after both commands, which shows that neither overwrites the
    // other.
    EXPECT_EQ(STRATEGY_state.infieldAttitude, 1);
    EXPECT_EQ(STRATEGY_state.outfieldAttitude, 2);
    EXPECT_EQ(STRATEGY_ChosenCommand(107), 110);
    EXPECT_EQ(STRATEGY_ChosenCommand(111), 113);
}

TEST(StrategyCommands, PitchEffortLocationAndTheSuggestion) {
    clearblock();
    STRATEGY_ApplyCommand(69); // pitch-out
    EXPECT_EQ(GAME_state[STRATEGY_GS_PITCH], 9);
    EXPECT_EQ(STRATEGY_state.pitchMode, 5);
    // The zone stored is the id less 77, so 90 gives 13. Choosing a location also has to undo both
    // marks of the pitch-out, the pitch 9 and the mode 5.
    STRATEGY_ApplyCommand(90); // any location cancels it
    EXPECT_EQ(GAME_state[STRATEGY_GS_PITCH], 0);
    EXPECT_EQ(STRATEGY_state.pitchMode, 0);
    EXPECT_EQ(ATBAT_pitchZone, 13);
    EXPECT_EQ(STRATEGY_ChosenCommand(76), 90);
    // Each location must read back as its own id, so no two of these 17 commands may store the
    // same zone.
    for (int id = 78; id <= 94; id++) {
        STRATEGY_ApplyCommand(id);
        EXPECT_EQ(STRATEGY_ChosenCommand(76), id);
    }
    STRATEGY_ApplyCommand(65);
    EXPECT_EQ(STRATEGY_ChosenCommand(58), 65);

    struct Effort {
        int id, chosen;
    };
    for (const Effort e : {Effort{72, 72}, Effort{73, 73}, Effort{74, 74}, Effort{75, 75}}) {
        STRATEGY_ApplyCommand(e.id);
        EXPECT_EQ(STRATEGY_ChosenCommand(70), e.chosen);
    }
    STRATEGY_state.suggestedEffort = 90000;
    STRATEGY_ApplyCommand(71);
    EXPECT_EQ(STRATEGY_ChosenCommand(70), 71);

    STRATEGY_state.suggestedPitch = 3, STRATEGY_state.suggestedLocation = 12;
    STRATEGY_state.suggestedEffort = 32768;
    STRATEGY_state.suggestPitchOut = 1, STRATEGY_state.suggestWalk = 1;
    // Command 115 takes the whole suggestion at once: pitch, location, effort and mode. With both
    // flags set the mode is 7, not the 5 that a pitch-out gives.
    STRATEGY_ApplyCommand(115); // the walk wins over the pitch-out
    EXPECT_EQ(STRATEGY_state.pitchMode, 7);
    EXPECT_EQ(GAME_state[STRATEGY_GS_PITCH], 3);
    EXPECT_EQ(ATBAT_pitchZone, 12);
    EXPECT_EQ(ATBAT_speedFraction, 32768);
    // 59 takes only the pitch unless it is a pitch-out.
    STRATEGY_state.pitchMode = 5;
    // Location 4 is there to be ignored: the zone must still be the 12 left by command 115.
    STRATEGY_state.suggestedPitch = 2, STRATEGY_state.suggestedLocation = 4;
    STRATEGY_ApplyCommand(59);
    EXPECT_EQ(STRATEGY_state.pitchMode, 0);
    EXPECT_EQ(GAME_state[STRATEGY_GS_PITCH], 2);
    EXPECT_EQ(ATBAT_pitchZone, 12);
}

TEST(StrategyCommands, HittingZoneBoxes) {
    struct Case {
        int id, top, bottom, left, right, scalex, scaley;
    };
    // The zone: top 69, bottom 32, left -16, right 16; mid (0, 50); w 32, h 37.
    const Case cases[] = {
        {768 + 6, 69, 50, -16, 16, 65536, 37 * 65536 / 19},   // upper half
        {768 + 2, 69, 50, 0, 16, 2 * 65536, 37 * 65536 / 19}, // upper right
        {768 + 1, 59, 41, -8, 8, 2 * 65536, 37 * 65536 / 18}, // centre only
        {768 + 30, 69, 32, -16, 16, 65536, 65536},            // all four quadrants
        {768, 69, 32, -16, 16, 65536, 65536},                 // no button: the whole zone
        {799, 69, 32, -16, 16, 65536, 65536},
    };
    for (const Case &c : cases) {
        clearblock();
        // These junk values make the whole-zone rows prove that the command writes the box,
        // instead of finding it already right.
        STRATEGY_state.aimTop = 1, STRATEGY_state.aimScaleX = 7;
        STRATEGY_ApplyCommand(c.id);
        const STRATEGY_State &s = STRATEGY_state;
        // 799 is 768 + 31, the centre and all four quadrants together, and is stored as plain 768,
        // the same as no button.
        EXPECT_EQ(s.zoneCommand, uint32_t(c.id == 799 ? 768 : c.id));
        EXPECT_EQ(s.aimTop, c.top) << c.id;
        EXPECT_EQ(s.aimBottom, c.bottom) << c.id;
        EXPECT_EQ(s.aimLeft, c.left) << c.id;
        EXPECT_EQ(s.aimRight, c.right) << c.id;
        EXPECT_EQ(s.aimScaleX, c.scalex) << c.id;
        EXPECT_EQ(s.aimScaleY, c.scaley) << c.id;
    }
    EXPECT_EQ(STRATEGY_ChosenCommand(768), 768);
    // A zone of no width: the whole zone, no division by zero.
    clearblock();
    // The right edge now equals the left. Both scales must fall back to 1.0, the vertical one too,
    // although the height is still 37 and the upper right was asked for.
    GAME_state[GAME_ZONE + 4] = uint8_t(-16);
    STRATEGY_ApplyCommand(768 + 2);
    EXPECT_EQ(STRATEGY_state.aimScaleX, 65536);
    EXPECT_EQ(STRATEGY_state.aimScaleY, 65536);
}

TEST(StrategyCommands, LookForCountsTheKindsLookedFor) {
    clearblock();
    // The low four bits start as a stale 15, so the count has to replace them and not add to them.
    STRATEGY_state.lookForBits = 0xf0f;
    STRATEGY_ApplyCommand(4096 + 0x1 + 0x8 + 0x100);
    // Three bits are set in 0x109, so the count is 3. The kinds themselves are kept apart from it,
    // since the next check gets the full 0x109 back.
    EXPECT_EQ(STRATEGY_state.lookForBits & 0xf, 3u);
    EXPECT_EQ(STRATEGY_ChosenCommand(4096), 4096 + 0x109);
    STRATEGY_ApplyCommand(4096);
    EXPECT_EQ(STRATEGY_state.lookForBits & 0xf, 0u);
}

TEST(StrategyCommands, AlignmentIdsAndPresets) {
    clearblock();
    GAME_state[STRATEGY_GS_INFIELDPRESET] = 6;
    GAME_state[STRATEGY_GS_OUTFIELDPRESET] = 17;
    // This goes from the preset bytes to the ids; the commands below go the other way, from an id
    // to its preset byte.
    STRATEGY_AlignmentIds();
    EXPECT_EQ(STRATEGY_state.infieldAlignment, 517);
    EXPECT_EQ(STRATEGY_state.outfieldAlignment, 645);
    // An id maps back to the first preset that has it.
    STRATEGY_ApplyCommand(514);
    EXPECT_EQ(GAME_state[STRATEGY_GS_INFIELDPRESET], 10);
    STRATEGY_ApplyCommand(672);
    EXPECT_EQ(GAME_state[STRATEGY_GS_OUTFIELDPRESET], 4);
    EXPECT_EQ(STRATEGY_ChosenCommand(639), 672);
    // An id without a preset is only stored.
    STRATEGY_ApplyCommand(515);
    // The id and the preset byte can therefore disagree: the id is now 515 while the preset is
    // still 10, the one found for 514.
    EXPECT_EQ(STRATEGY_state.infieldAlignment, 515);
    EXPECT_EQ(GAME_state[STRATEGY_GS_INFIELDPRESET], 10);
}

TEST(StrategyRecord, HalvesKeepTheirOwnSettings) {
    // clearblock leaves the stored half alone, so both halves are cleared here by hand.
    STRATEGY_state = {}, STRATEGY_storedState = {};
    STRATEGY_state.STRATEGY_offense = 8;
    STRATEGY_storedState.pitchMode = 7;
    STRATEGY_SwapHalves();
    EXPECT_EQ(STRATEGY_state.pitchMode, 7);
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 0);
    // The second swap brings the 8 back, which shows that the halves are exchanged and not copied
    // one way.
    STRATEGY_SwapHalves();
    EXPECT_EQ(STRATEGY_state.STRATEGY_offense, 8);
}

} // namespace
