// Button conditions, the pad's directions and the skill levels gameplay reads.
// A stand-in until the control interpretation is built: it answers the pitcher's and the
// batter's conditions from the standard and alternative button layouts.
#pragma once

#include <cstdint>

struct GAME_Actor;
struct CONTROLLER_Slot;

int CONTROL_Test(const CONTROLLER_Slot *record, int kind, int code);
int CONTROL_SlotCompass(const CONTROLLER_Slot *record); // 0..7, 8 none
int CONTROL_PadCompass(const GAME_Actor *actor);        // 8 without actor or controller
int CONTROL_PadBase(const CONTROLLER_Slot *record);     // 0..3, 15 none
int CONTROL_PitchFromButtons(const CONTROLLER_Slot *record);
int CONTROL_PitchFromActor(const GAME_Actor *actor);
int CONTROL_SkillLevel(const GAME_Actor *actor); // 0 the best level .. 3
// The slot record of an actor's controller, null for the computer.
const CONTROLLER_Slot *CONTROL_ActorSlot(const GAME_Actor *actor);
uint32_t CONTROL_OptionsWord();
