// Controller devices and slots. The slot records are CONTROLLER_slots in the game block.
#pragma once

#include <cstdint>

// Finds the joysticks that can serve as controllers.
void CONTROLLER_EnumJoysticks();
// Sets the control mode byte of every controller slot.
void CONTROLLER_SetAllModes(int mode);
void CONTROLLER_AssignDefaultDevices();
// 1 when controller device 0 (the keyboard) .. 7 (the joysticks) is present.
int CONTROLLER_DeviceIsPresent(int device);

// Per game and per tick.
void CONTROLLER_ClearOtherSides(int side);
void CONTROLLER_ResetForGame();
void CONTROLLER_UpdateAll();
void CONTROLLER_SwitchFielders();
void CONTROLLER_PickUpPlayers();

// Link games: the lockstep and the controller map.
extern int32_t CONTROLLER_linkRole; // -1 unset, 0 guest, 1 host
int CONTROLLER_LinkSideSlot(int k); // this machine's k-th link controller, -1 none
void CONTROLLER_RemapForGuest(const int32_t *hostSlots);
void CONTROLLER_SetLinkActive(const uint32_t *flags);
int CONTROLLER_LinkFrameReady();
void CONTROLLER_LinkTimerTick();
void CONTROLLER_StartLockstep();
void CONTROLLER_SyncGameTicks();
void CONTROLLER_StopLockstep();
int CONTROLLER_LinkBarrier(int final);

// 1 when the actor's side is played by a person. An empty entry point until the controller
// slots are built: it answers 0.
int CONTROLLER_ActorTeamIsHuman(int32_t actor);
