// Button conditions, the pad as a compass and a base, pitches by button and the options
// presets.
#include "control.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class Control : public ::testing::Test {
  protected:
    void SetUp() override {
        std::memset(&GAME_block, 0, sizeof GAME_block);
        saved = FE_settings;
        FE_linkOption = 0;
        for (int c = 0; c < 8; c++) {
            GAME_state[GAME_CONTROLLERSIDES + c] = 2;
            CONTROLLER_slots[c].indexLayout = uint8_t(c);
            CONTROLLER_slots[c].actor = GAME_NONE;
        }
        for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
    }
    void TearDown() override { FE_settings = saved; }
    static CONTROLLER_Slot record(int configuration, uint16_t fresh, uint16_t held, int mode = 0) {
        CONTROLLER_Slot r{};
        r.actor = GAME_NONE;
        r.configuration = configuration;
        r.newButtons = fresh;
        r.heldButtons = held;
        r.mode = uint8_t(mode);
        return r;
    }
    FE_Settings saved;
};

constexpr int S = CONTROL_STANDARD, A = CONTROL_ALTERNATIVE;

TEST_F(Control, ConditionsOverKindsAndCodes) {
    struct Case {
        int cfg, mode;
        uint16_t fresh, held;
        int kind, code, want;
    };
    const Case cases[] = {
        // The switch button alone, with a direction allowed; not with another button.
        {S, 0, 0x20, 0x20, 1, 1, 1},
        {S, 0, 0x20, 0x24, 1, 1, 1},
        {S, 0, 0x20, 0x30, 1, 1, 0},
        {S, 0, 0x00, 0x20, 1, 1, 0},
        {A, 0, 0x40, 0x40, 1, 1, 1},
        {S, 0, 0, 0xA0, 1, 2, 1},
        {S, 0, 0, 0xA1, 1, 2, 0},
        // Chords: the chord held and a new press.
        {S, 0, 0x1, 0x601, 1, 4, 1},
        {S, 0, 0x0, 0x601, 1, 4, 0},
        {S, 0, 0x1, 0x601, 1, 12, 0},
        {S, 0, 0x2, 0x402, 1, 10, 1},
        {S, 0, 0x800, 0xC00, 1, 20, 1},
        {S, 0, 0x4, 0x204, 1, 14, 1},
        {S, 0, 0x4, 0x204, 1, 36, 0}, // the computer's copy
        {S, 3, 0x4, 0x204, 1, 36, 1},
        {S, 0, 0x20, 0x2020, 1, 33, 1},
        {S, 0, 0x1, 0x1001, 1, 23, 1},
        {S, 0, 0x1000, 0x1000, 1, 22, 1},
        {S, 0, 0x200, 0x200, 1, 22, 0},
        {S, 3, 0x200, 0x200, 1, 22, 1},
        {S, 0, 0x200, 0x200, 1, 3, 1},
        {S, 0, 0, 0x800, 1, 3, 0},
        {S, 0, 0, 0x600, 1, 3, 1},
        {S, 0, 0x10, 0x10, 1, 44, 1},
        {S, 0, 0x10, 0x11, 1, 44, 1},
        {S, 0, 0x11, 0x11, 1, 44, 0},
        {S, 0, 0x80, 0x80, 1, 48, 1}, // pause
        {S, 0, 0x100, 0x100, 1, 49, 1},
        {S, 0, 0x40, 0x40, 1, 50, 1},
        // Batters: no chord held; the alternative configuration has no contact swing.
        {S, 0, 0, 0x800, 5, 0x41, 1},
        {A, 0, 0, 0x800, 5, 0x41, 0},
        {A, 0, 0, 0x10, 5, 0x41, 0},
        {S, 0, 0, 0xA00, 5, 0x41, 0},
        {S, 0, 0, 0x10, 5, 0x43, 1},
        {S, 0, 0, 0x40, 5, 0x42, 1},
        {S, 0, 0, 0x2001, 5, 0x44, 1},
        {S, 0, 0, 0x2010, 5, 0x44, 0},
        {S, 0, 0, 0x4, 5, 0x48, 1},
        {S, 0, 0, 0x14, 5, 0x48, 0},
        {S, 0, 0, 0x1, 5, 0x49, 1},
        {S, 0, 0, 0x4, 5, 0x49, 0}, // first base named
        {S, 0, 0, 0x21, 5, 0x4D, 1},
        {S, 0, 0, 0x21, 5, 0x47, 0},
        // Runners.
        {S, 0, 0, 0x200, 3, 0x47, 1},
        {S, 0, 0, 0x201, 3, 0x47, 0},
        {S, 0, 0, 0x40, 3, 0x38, 1},
        {A, 0, 0, 0x20, 3, 0x38, 1},
        {S, 0, 0, 0x11, 3, 0x49, 1},
        {S, 0, 0, 0x0, 3, 0x49, 0},
        {S, 0, 0, 0x21, 3, 0x4A, 1},
        {S, 0, 0, 0x22, 3, 0x4A, 0}, // not home
        // The pitcher.
        {S, 0, 0x40, 0x40, 4, 0x3A, 1},
        {S, 0, 0x100, 0x100, 4, 0x3A, 0},
        {A, 0, 0, 0x18, 4, 0x3A, 1},
        {A, 0, 0x10, 0x10, 4, 0x3A, 0}, // needs a direction
        {S, 0, 0, 0x45, 4, 0x3B, 1},
        {S, 0, 0, 0x800, 4, 0x3C, 1},
        {A, 0, 0, 0x11, 4, 0x3C, 0},
        {S, 0, 0x10, 0x11, 4, 0x3D, 1},
        {S, 0, 0x10, 0x10, 4, 0x3D, 0},
        {S, 0, 0, 0x20, 4, 0x40, 1},
        // Kinds and codes that are not listed.
        {S, 0, 0xFFFF, 0xFFFF, 1, 99, 0},
        {S, 0, 0xFFFF, 0xFFFF, 6, 1, 0},
        {S, 0, 0xFFFF, 0xFFFF, 0, 1, 0},
        {S, 0, 0xFFFF, 0xFFFF, -1, 1, 0},
        {S, 0, 0xFFFF, 0xFFFF, 1, -1, 0},
        {S, 0, 0xFFFF, 0xFFFF, 5, 0x41 + 128, 0},
        {S, 0, 0xFFFF, 0xFFFF, 5 + 1000, 0x41, 0},
    };
    for (const Case &c : cases) {
        const CONTROLLER_Slot r = record(c.cfg, c.fresh, c.held, c.mode);
        EXPECT_EQ(CONTROL_Test(&r, c.kind, c.code), c.want)
            << "cfg " << c.cfg << " new " << c.fresh << " held " << c.held << " kind " << c.kind
            << " code " << c.code;
    }
    EXPECT_EQ(CONTROL_Test(nullptr, 1, 1), 0);
}

TEST_F(Control, FieldersWithAndWithoutTheBall) {
    CONTROLLER_Slot &r = CONTROLLER_slots[2];
    r.actor = 14;
    GAME_actors[14].controller = 2;
    GAME_block.ballHolder = 14;
    r.newButtons = r.heldButtons = 0x800;
    EXPECT_EQ(CONTROL_Test(&r, 2, 0x33), 1);
    EXPECT_EQ(CONTROL_Test(&r, 2, 0x35), 0);
    r.newButtons = 0;
    r.heldButtons = 0x801; // a direction with a throw button held
    EXPECT_EQ(CONTROL_Test(&r, 2, 0x37), 0);
    GAME_actors[14].actionWord = 5; // busy: the throw buttons no longer count
    EXPECT_EQ(CONTROL_Test(&r, 2, 0x37), 1);
    GAME_block.ballHolder = GAME_NONE;
    r.newButtons = 0x10;
    EXPECT_EQ(CONTROL_Test(&r, 2, 0x35), 1);
    EXPECT_EQ(CONTROL_Test(&r, 2, 0x33), 0);
    // A runner's own base decides 0x4B and 0x4C.
    GAME_actors[14].base = 1;
    r.newButtons = 0;
    r.heldButtons = 0x1; // up: second base
    EXPECT_EQ(CONTROL_Test(&r, 3, 0x4B), 1);
    r.heldButtons = 0x4;
    EXPECT_EQ(CONTROL_Test(&r, 3, 0x4B), 0);
    r.heldButtons = 0x24; // return to first
    EXPECT_EQ(CONTROL_Test(&r, 3, 0x4C), 1);
    GAME_actors[14].base = 3;
    r.heldButtons = 0x2; // home counts as base 4
    EXPECT_EQ(CONTROL_Test(&r, 3, 0x4B), 1);
}

TEST_F(Control, CompassAndBasesFromThePad) {
    struct Case {
        uint16_t fresh, held;
        int compass, base;
    };
    for (const Case &c : {Case{0, 0x5, 1, 1}, Case{0, 0x1, 0, 2}, Case{0, 0x8, 6, 3},
                          Case{0, 0x2, 4, 0}, Case{0, 0xA, 5, 3}, Case{0, 0x3, 8, 2},
                          Case{0, 0x0, 8, 15}, Case{0x8, 0xC, 8, 3}, Case{0x10, 0x9, 7, 2}}) {
        CONTROLLER_Slot r = record(S, c.fresh, c.held);
        EXPECT_EQ(CONTROL_SlotCompass(&r), c.compass) << c.held;
        EXPECT_EQ(CONTROL_PadBase(&r), c.base) << c.fresh << " " << c.held;
    }
    EXPECT_EQ(CONTROL_SlotCompass(nullptr), 8);
    EXPECT_EQ(CONTROL_PadBase(nullptr), 15);
    // Through an actor: none without a controller, except that 15 always matches.
    GAME_Actor &a = GAME_actors[3];
    EXPECT_EQ(CONTROL_PadCompass(&a), 8);
    EXPECT_EQ(CONTROL_PadPointsAtBase(&a, 15), 1);
    EXPECT_EQ(CONTROL_PadPointsAtBase(&a, 1), 0);
    CONTROLLER_BindActor(&a, &CONTROLLER_slots[0]);
    CONTROLLER_slots[0].heldButtons = 0x5;
    EXPECT_EQ(CONTROL_PadCompass(&a), 1);
    EXPECT_EQ(CONTROL_PadPointsAtBase(&a, 2), 1);
    EXPECT_EQ(CONTROL_PadPointsAtBase(&a, 1), 1);
    EXPECT_EQ(CONTROL_PadPointsAtBase(&a, 0), 0);
}

TEST_F(Control, PresetsAndTheUsersOwnWord) {
    CONTROL_SelectConfig(2);
    EXPECT_EQ(FE_settings.word(FE_OPTIONSWORD), 0x2890u);
    // One option changed, then the same preset applied again: it becomes the user's word.
    FE_settings.setword(FE_OPTIONSWORD, 0x2890u ^ CONTROL_OPT_AFTERTOUCH);
    CONTROL_ApplyConfig(2);
    EXPECT_EQ(FE_settings.byte(FE_CONTROLPRESET), 4);
    EXPECT_EQ(FE_settings.word(FE_CUSTOMOPTIONS), 0x2890u ^ CONTROL_OPT_AFTERTOUCH);
    EXPECT_EQ(FE_settings.word(FE_OPTIONSWORD), 0x2890u ^ CONTROL_OPT_AFTERTOUCH);
    // Changed back to preset 2's word: preset 2 again.
    FE_settings.setword(FE_OPTIONSWORD, 0x2890u);
    CONTROL_ApplyConfig(4);
    EXPECT_EQ(FE_settings.byte(FE_CONTROLPRESET), 2);
    // Another preset is simply selected, whatever the word was.
    FE_settings.setword(FE_OPTIONSWORD, 0x1234u);
    CONTROL_ApplyConfig(0);
    EXPECT_EQ(FE_settings.byte(FE_CONTROLPRESET), 0);
    EXPECT_EQ(FE_settings.word(FE_OPTIONSWORD), 0x0226u);
    CONTROL_SelectConfig(4);
    EXPECT_EQ(FE_settings.word(FE_OPTIONSWORD), 0x2890u ^ CONTROL_OPT_AFTERTOUCH);
}

TEST_F(Control, SkillLevelsOfBothTeams) {
    EXPECT_EQ(CONTROL_SkillLevel(nullptr), 1);
    GAME_actors[12].teamBits = GAME_TB_SIDE;
    GAME_state[GAME_CONTROLLERSIDES + 0] = 0; // side 0 is human
    struct Case {
        uint32_t word;
        int human, computer;
    };
    for (const Case &c :
         {Case{0x0000, 0, 3}, Case{0x0800, 2, 3}, Case{0x3C00, 3, 0}, Case{0x1400, 1, 2}}) {
        FE_settings.setword(FE_OPTIONSWORD, c.word);
        EXPECT_EQ(CONTROL_SkillLevel(&GAME_actors[2]), c.human) << c.word;
        EXPECT_EQ(CONTROL_SkillLevel(&GAME_actors[12]), c.computer) << c.word;
    }
}

// A game no person plays is played at the PRO preset's grades whatever the preset; a person
// on either side (a controller on a side in any mode but the computer's) and the derby keep
// the word in force.
TEST_F(Control, AGameNoPersonPlaysIsGradedAsPro) {
    GAME_actors[12].teamBits = GAME_TB_SIDE;
    GAME_state[GAME_DERBY] = 0;
    for (int preset = 0; preset < 4; preset++) {
        SCOPED_TRACE(preset);
        CONTROL_SelectConfig(preset);
        const uint32_t word = CONTROL_presets[preset];
        const uint32_t pro = (word & ~0x3C10u) | 0x2810u;
        // No controller on a side, then one on side 1 left to the computer (mode 3).
        EXPECT_EQ(CONTROL_PersonPlays(), 0);
        EXPECT_EQ(CONTROL_GradeWord(), pro);
        EXPECT_EQ(CONTROL_SkillLevel(&GAME_actors[12]), 1);
        GAME_state[GAME_CONTROLLERSIDES + 5] = 1;
        CONTROLLER_slots[5].mode = CONTROLLER_COMPUTER;
        EXPECT_EQ(CONTROL_GradeWord(), pro);
        EXPECT_EQ(CONTROL_SkillLevel(&GAME_actors[12]), 1);
        // A person plays side 0: the computer's side 1 plays at the preset's grade.
        GAME_state[GAME_CONTROLLERSIDES + 0] = 0;
        CONTROLLER_slots[0].mode = 0;
        EXPECT_EQ(CONTROL_PersonPlays(), 1);
        EXPECT_EQ(CONTROL_GradeWord(), word);
        EXPECT_EQ(CONTROL_SkillLevel(&GAME_actors[12]), 3 - preset);
        // In the derby the word stands too.
        GAME_state[GAME_CONTROLLERSIDES + 0] = 2;
        GAME_state[GAME_DERBY] = 1;
        EXPECT_EQ(CONTROL_GradeWord(), word);
        GAME_state[GAME_DERBY] = 0;
        GAME_state[GAME_CONTROLLERSIDES + 5] = 2;
    }
}

TEST_F(Control, PitchesByButtonRunnerPressesAndHeldWords) {
    const int list[4] = {2, 5, 7, 8};
    struct Case {
        int cfg;
        uint16_t held;
        int count, want;
    };
    for (const Case &c :
         {Case{S, 0x40, 4, 5}, Case{S, 0x840, 4, 2}, Case{S, 0x20, 4, 8}, Case{S, 0x20, 3, 13},
          Case{S, 0x100, 4, 13}, Case{A, 0x8, 4, 5}, Case{A, 0x5, 4, 8}, Case{A, 0x1, 4, 2},
          Case{A, 0x0, 4, 13}, Case{A, 0xA, 2, 5}}) {
        const CONTROLLER_Slot r = record(c.cfg, 0, c.held);
        EXPECT_EQ(CONTROL_PitchFromList(&r, list, c.count), c.want) << c.cfg << " " << c.held;
    }
    // Runner presses.
    GAME_Actor &a = GAME_actors[1];
    EXPECT_EQ(CONTROL_RunnerInput(&a), 0);
    CONTROLLER_BindActor(&a, &CONTROLLER_slots[3]);
    CONTROLLER_slots[3].configuration = S;
    CONTROLLER_slots[3].newButtons = 0x40;
    EXPECT_EQ(CONTROL_RunnerInput(&a), 1);
    CONTROLLER_slots[3].newButtons = 0x800;
    EXPECT_EQ(CONTROL_RunnerInput(&a), 2);
    // A consumed switch press is gone from the new word only.
    CONTROLLER_slots[3].newButtons = 0x30;
    CONTROLLER_slots[3].heldButtons = 0x30;
    CONTROL_ConsumeButton(&CONTROLLER_slots[3], 1);
    EXPECT_EQ(CONTROLLER_slots[3].newButtons, 0x10);
    EXPECT_EQ(CONTROLLER_slots[3].heldButtons, 0x30);
    // Held words: of one controller, or of any controller with a side.
    EXPECT_EQ(CONTROL_AnyHeld(0x20, 3), 0x20);
    EXPECT_EQ(CONTROL_AnyHeld(0x20, -1), 0);
    GAME_state[GAME_CONTROLLERSIDES + 3] = 1;
    EXPECT_EQ(CONTROL_AnyHeld(0x20, -1), 1);
    CONTROLLER_slots[3].newButtons = 0x80;
    EXPECT_EQ(CONTROL_AnySideTest(1, 1, 0x30), 1);
    EXPECT_EQ(CONTROL_AnySideTest(0, 1, 0x30), 0);
    EXPECT_EQ(CONTROL_AnySideTest(-1, 1, 0x30), 1);
}

} // namespace
