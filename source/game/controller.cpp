// Stand-in for the controller slots until gameplay's controllers exist. Nothing reads a
// device; a link game's lockstep and barrier pass at once. The link entry points keep
// what they are given, for tests.
#include "controller.h"

#include "gameblock.h"

#include <array>
#include <cstdint>

int32_t CONTROLLER_linkRole = -1;
static std::array<int32_t, 2> linkslots = {-1, -1};
static std::array<uint32_t, 8> linkactive{};

void CONTROLLER_EnumJoysticks() {}

void CONTROLLER_SetAllModes(int mode) {
    for (CONTROLLER_Slot &slot : CONTROLLER_slots) slot.mode = static_cast<uint8_t>(mode);
}

void CONTROLLER_AssignDefaultDevices() {}
void CONTROLLER_ClearOtherSides(int) {}
void CONTROLLER_ResetForGame() {}
void CONTROLLER_UpdateAll() {}
void CONTROLLER_SwitchFielders() {}
void CONTROLLER_PickUpPlayers() {}

int CONTROLLER_LinkSideSlot(int k) { return k == 0 || k == 1 ? linkslots[k] : -1; }
void CONTROLLER_RemapForGuest(const int32_t *hostSlots) {
    linkslots = {hostSlots[0], hostSlots[1]};
}
void CONTROLLER_SetLinkActive(const uint32_t *flags) {
    for (int i = 0; i < 8; i++) linkactive[i] = flags[i];
}
int CONTROLLER_LinkFrameReady() { return 1; }
void CONTROLLER_LinkTimerTick() {}
void CONTROLLER_StartLockstep() {}
void CONTROLLER_SyncGameTicks() {}
void CONTROLLER_StopLockstep() {}
int CONTROLLER_LinkBarrier(int) { return 1; }

// Filled by the controller work; these answer from the actors' controller slots.
static int sidehascontroller(const GAME_Actor *actor) {
    if (!actor) return 0;
    const uint32_t side = actor->teamBits & GAME_TB_SIDE;
    for (const GAME_Actor &other : GAME_actors)
        if ((other.teamBits & GAME_TB_SIDE) == side && other.controller != GAME_NONE) return 1;
    return 0;
}
int CONTROLLER_ActorTeamIsHuman(const GAME_Actor *actor) { return sidehascontroller(actor); }
int CONTROLLER_ActorSideHasController(const GAME_Actor *actor) { return sidehascontroller(actor); }
int CONTROLLER_GetMode(int slot) {
    return slot >= 0 && slot < GAME_CONTROLLERS ? CONTROLLER_slots[slot].mode : 0;
}
