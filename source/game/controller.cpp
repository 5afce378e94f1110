// Stand-in for the controller slots until gameplay's controllers exist. Nothing reads a
// device; a link game's lockstep and barrier pass at once. The link entry points keep
// what they are given, for tests.
#include "controller.h"

#include "gameblock.h"
#include "keyboard.h"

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
// Only the keyboard until the joysticks are read.
int CONTROLLER_DeviceIsPresent(int device) { return device == 0 ? 1 : 0; }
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

// Until the controllers' work lands: the keyboard through the menu key table on slot 0.
int CONTROLLER_ReadDevice(int controller, int) {
    if (controller != 0) return 0;
    static constexpr struct {
        int scan, bits;
    } table[] = {{0x1C, 0x80}, {0x01, 0x100}, {0x48, 0x1},   {0x50, 0x2},    {0x4B, 0x8},
                 {0x4D, 0x4},  {0x1D, 0x800}, {0x2A, 0x800}, {0x36, 0x800},  {0x38, 0x20},
                 {0x0F, 0x10}, {0x02, 0x200}, {0x03, 0x400}, {0x04, 0x1000}, {0x05, 0x2000}};
    for (const auto &k : table)
        if (keyheld(k.scan)) return k.bits;
    return 0;
}
