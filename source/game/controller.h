// Controller devices and slots. The slot records are CONTROLLER_slots in the game block.
#pragma once

#include <cstdint>

struct GAME_Actor;

// Finds the joysticks that can serve as controllers.
void CONTROLLER_EnumJoysticks();
// Sets the control mode byte of every controller slot.
void CONTROLLER_SetAllModes(int mode);
void CONTROLLER_AssignDefaultDevices();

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

// Who drives an actor's team and side. Stand-ins until the controller work fills them:
// a team or side counts as human when one of its actors has a controller slot.
int CONTROLLER_ActorTeamIsHuman(const GAME_Actor *actor);
int CONTROLLER_ActorSideHasController(const GAME_Actor *actor);
int CONTROLLER_GetMode(int slot); // the control mode byte of a slot, 0 out of range
