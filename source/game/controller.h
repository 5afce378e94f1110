// The eight controller slots (CONTROLLER_slots in the game block): their devices, modes,
// sides and the positions they may take, the link game's controller map, the per-tick
// reading of the devices and the binding of controllers to players.
#pragma once

#include <cstdint>

struct CONTROLLER_Slot;
struct GAME_Actor;

// Button word bits, the same for the keyboard, joysticks and link frames.
enum : uint16_t {
    CONTROLLER_UP = 0x0001,
    CONTROLLER_DOWN = 0x0002,
    CONTROLLER_RIGHT = 0x0004,
    CONTROLLER_LEFT = 0x0008,
    CONTROLLER_DIRECTIONS = 0x000F,
    CONTROLLER_NOFRAME = 0x0080, // a link frame that has not arrived (also the pause button)
};
enum : uint8_t { CONTROLLER_COMPUTER = 3, CONTROLLER_NORECORD = 4 };
enum : uint8_t { CONTROLLER_SIDENONE = 2, CONTROLLER_NOCURSOR = 255 };

// ---------------------------------------------------------------------------------------
// Slots, sides and positions (controller.cpp)

extern uint16_t CONTROLLER_positionBits[2][9]; // bit 2c primary, 2c + 1 barred
extern uint8_t CONTROLLER_sideCursor[2];       // next controller to try per side, 255 none
extern const uint8_t CONTROLLER_hostLayouts[8];
extern const uint8_t CONTROLLER_guestLayouts[8];

CONTROLLER_Slot *CONTROLLER_Record(int n); // null outside 0..7
int CONTROLLER_Index(const CONTROLLER_Slot *record);
int CONTROLLER_Side(int n); // the side byte of controller n: 0, 1, or 2 none

void CONTROLLER_ResetForGame();
void CONTROLLER_FindSideControllers();
void CONTROLLER_SetDevice(int n, int deviceClass);
void CONTROLLER_AssignDefaultDevices();
int CONTROLLER_GetDevice(int n);
int CONTROLLER_GetButtonLayout(int n);
int CONTROLLER_GetHeldButtons(int n);
int CONTROLLER_GetMode(const CONTROLLER_Slot *record);
void CONTROLLER_SetMode(CONTROLLER_Slot *record, int mode);
void CONTROLLER_SetAllModes(int mode);
int CONTROLLER_SideHasController(int side);
int CONTROLLER_ActorSideHasController(const GAME_Actor *actor);
int CONTROLLER_ActorTeamIsHuman(const GAME_Actor *actor);

void CONTROLLER_SetPrimary(int team, int c, int p);
void CONTROLLER_SetPrimaryAll(int team, int c);
void CONTROLLER_SetBarred(int team, int c, int p);
void CONTROLLER_BarAll(int team, int c);
void CONTROLLER_ClearPrimaryAt(int team, int c, int p);
void CONTROLLER_ClearBarredAt(int team, int c, int p);
int CONTROLLER_IsPrimaryAt(int team, int c, int p);
int CONTROLLER_IsBarredAt(int team, int c, int p);
void CONTROLLER_ClearPrimary(int team, int c);
void CONTROLLER_ClearBarred(int team, int c);
void CONTROLLER_ClearOtherSides(int side);
void CONTROLLER_ClearAssignments();
int CONTROLLER_MayControl(int team, int c, int p);
int CONTROLLER_PrimaryAt(int team, int p);

// The link game's controller map. Globally controllers 0 and 1 are the host's and 2 and 3
// the guest's; each machine's front end shows its own as 0 and 1.
extern int32_t CONTROLLER_linkRole;       // -1 unset, 0 guest, 1 host
extern int32_t CONTROLLER_linkSlots[2];   // this machine's link controllers, -1 empty
extern int32_t CONTROLLER_pairIndex[8];   // the guest's: each controller's pair entry
extern uint32_t CONTROLLER_linkActive[8]; // 1 when the host reported it on a side
void CONTROLLER_ResetLinkMap();
void CONTROLLER_UpdateLinkSlot(int n);
int CONTROLLER_LinkSideSlot(int k);
int CONTROLLER_GetLinkRole();
void CONTROLLER_SetLinkRole(int role);
int CONTROLLER_IsLocalSlot(int n);
int CONTROLLER_IsRemoteSlot(int n);
int CONTROLLER_IsOnThisMachine(int n);
int CONTROLLER_IsActive(int n);
int CONTROLLER_PairIndex(int n);
void CONTROLLER_SetLinkActive(const uint32_t *flags);
void CONTROLLER_RemapForGuest(const int32_t *hostPair);

// ---------------------------------------------------------------------------------------
// Reading per tick and the lockstep of link games (controller.cpp over lockstep.cpp)

extern uint16_t CONTROLLER_gameHeld; // every controller's held word ORed, this tick
void CONTROLLER_ResetLockstep();
void CONTROLLER_StartLockstep();
void CONTROLLER_StopLockstep();
void CONTROLLER_SyncGameTicks();
int CONTROLLER_LinkFrameReady();
void CONTROLLER_AdvanceFrame();
void CONTROLLER_LinkTimerTick();
void CONTROLLER_LockstepExchange();
int CONTROLLER_ReadInput(int n);
int CONTROLLER_Update(CONTROLLER_Slot *record);
void CONTROLLER_UpdateAll();
// The link game's ready marks: sends this machine's and waits for the other's (1), or for
// the limit (0): 60 seconds at the start, which then marks the link failed; at the end
// (endFlag 1) of a finished game CONTROLLER_EndSeconds(), meanwhile answering the other
// machine's frames, and of a game given up 5 seconds.
// A game in lockstep reaches its final on both machines within a few frames:
// CONTROLLER_ENDSECONDS. A managed game's machines meet only at each pitch and in the
// managers' menus, so the other machine may still have the last play, its fielders leaving
// and its celebration ahead when this one has finished (up to about 5000 game ticks, over 80
// seconds at the game's own pace, more on a slowed machine): CONTROLLER_MANAGEDENDSECONDS.
enum : int { CONTROLLER_ENDSECONDS = 60, CONTROLLER_MANAGEDENDSECONDS = 300 };
int CONTROLLER_EndSeconds();
int CONTROLLER_LinkBarrier(int endFlag);
uint32_t CONTROLLER_FramesSent();
uint32_t CONTROLLER_FramesReceived();
uint32_t CONTROLLER_CurrentFrame();

// ---------------------------------------------------------------------------------------
// Devices (ctldevice.cpp)

// A joystick record and its axis record, as the "JSTICKS" block holds them.
struct CONTROLLER_Joystick {
    uint8_t flags; // bit 0 usable; bits 2-5 the button count
    char name[40];
    uint8_t pad;
    uint16_t state; // directions in bits 0-3, buttons 1..10 in bits 4..13
};
struct CONTROLLER_Axes {
    uint32_t xMin, yMin, xMax, yMax;
    uint32_t x, y;
    uint32_t xHalf, yHalf;
    uint32_t buttonMask;
};
static_assert(sizeof(CONTROLLER_Joystick) + sizeof(CONTROLLER_Axes) <= 100);

void CONTROLLER_EnumJoysticks();
// Forgets the enumeration, so that the next read enumerates again (tools and tests that
// plug devices in while they run).
void CONTROLLER_ForgetJoysticks();
CONTROLLER_Joystick *CONTROLLER_JoystickRecord(int j); // null when j is not enumerated
void CONTROLLER_JoystickState(int j, uint32_t buttons);
int CONTROLLER_ReadDevice(int n, int game);
int CONTROLLER_ReadKeyboard(int game, int joystickButtons);
int CONTROLLER_DeviceIsPresent(int d);
int CONTROLLER_DeviceClass(int d);
int CONTROLLER_DeviceCount();
void CONTROLLER_DisableKeyboard();
void CONTROLLER_EnableKeyboard();
void CONTROLLER_UseShortGameKeys();
void CONTROLLER_UseFullGameKeys();
void CONTROLLER_SetKeyboardArrows(int on);
// The game and menu mappings of a joystick's state word by its button count.
int CONTROLLER_MapJoystick(int state, int buttons, int game);

// ---------------------------------------------------------------------------------------
// Controllers and players (ctlbind.cpp)

void CONTROLLER_BindActor(GAME_Actor *actor, CONTROLLER_Slot *record);
void CONTROLLER_ReleaseActor(GAME_Actor *actor);
void CONTROLLER_Release(int n);
int CONTROLLER_TryBind(GAME_Actor *actor, CONTROLLER_Slot *record);
void CONTROLLER_BindPrimary(GAME_Actor *actor);
GAME_Actor *CONTROLLER_FindRunnerFor(int c);
GAME_Actor *CONTROLLER_FindFielderFor(int c);
void CONTROLLER_GiveFielderController(GAME_Actor *actor);
void CONTROLLER_GiveBatterController(GAME_Actor *actor);
void CONTROLLER_AssignFreeControllers();
void CONTROLLER_PickUpPlayers();
void CONTROLLER_SwitchFielders();
