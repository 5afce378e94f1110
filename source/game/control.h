// Control interpretation: which buttons play which role for each device class, the
// numbered button conditions gameplay tests, the pad as a compass or a base, the pitch
// chosen by button, and the options word with its presets.
#pragma once

#include <array>
#include <cstdint>

struct CONTROLLER_Slot;
struct GAME_Actor;

// A control configuration: 32 button masks by role.
using CONTROL_Config = std::array<uint32_t, 32>;
extern const CONTROL_Config CONTROL_standard;    // device classes 0, 1, 2, 4
extern const CONTROL_Config CONTROL_alternative; // class 3 (two or three buttons)
enum : int32_t { CONTROL_STANDARD = 0, CONTROL_ALTERNATIVE = 1 };

// Condition kinds of CONTROL_Test.
enum : int {
    CONTROL_GENERAL = 1,
    CONTROL_FIELDER,
    CONTROL_RUNNER,
    CONTROL_PITCHER,
    CONTROL_BATTER
};
enum : int { CONTROL_NOBASE = 15, CONTROL_NOCOMPASS = 8, CONTROL_NOPITCH = 13 };

// The options presets 0..3 and the word's fields.
extern const uint32_t CONTROL_presets[4];
enum : uint32_t {
    CONTROL_OPT_FIELDHELP = 0x3,
    CONTROL_OPT_THROWHELP = 0xC,
    CONTROL_OPT_AFTERTOUCH = 0x10,
    CONTROL_OPT_AUTORUN = 0x20,
    CONTROL_OPT_SPEED = 0x1C0,
};

int32_t CONTROL_ConfigForDevice(int deviceClass); // the configuration id a record stores
const CONTROL_Config &CONTROL_RecordConfig(const CONTROLLER_Slot *record);

void CONTROL_SelectConfig(int n);
void CONTROL_ApplyConfig(int n);
int CONTROL_SkillLevel(const GAME_Actor *actor);
// 1 when a person plays either side (a controller on a side in any mode but the computer's).
int CONTROL_PersonPlays();
// The options word as its grades are played: the word in force, or, in a game no person
// plays (outside the Home Run Derby), with the PRO preset's grades (tuning.h).
uint32_t CONTROL_GradeWord();
int CONTROL_AnyHeld(int mask, int n);
int CONTROL_SlotCompass(const CONTROLLER_Slot *record);
int CONTROL_PadCompass(const GAME_Actor *actor);
int CONTROL_ViewCompass(const CONTROLLER_Slot *record);
int CONTROL_PadBase(const CONTROLLER_Slot *record);
int CONTROL_PadPointsAtBase(const GAME_Actor *actor, int base);
int CONTROL_RunnerInput(const GAME_Actor *actor);
void CONTROL_ConsumeButton(CONTROLLER_Slot *record, int code);
int CONTROL_PitchFromButtons(const CONTROLLER_Slot *record);
int CONTROL_PitchFromActor(const GAME_Actor *actor);
// The choice from a given pitch list (of up to four types).
int CONTROL_PitchFromList(const CONTROLLER_Slot *record, const int *list, int count);
int CONTROL_Test(const CONTROLLER_Slot *record, int kind, int code);
int CONTROL_AnySideTest(int side, int kind, int code);
// The record that drives an actor, null for none.
CONTROLLER_Slot *CONTROL_ActorRecord(const GAME_Actor *actor);
