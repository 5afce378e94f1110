// The controller slots: devices, modes, sides and positions, the link game's controller
// map, and the reading of every controller once a game tick, directly or through the
// lockstep of a link game.
#include "controller.h"

#include "control.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "link.h"
#include "lockstep.h"
#include "pause.h"
#include "strategy.h"
#include "timer.h"

#include <array>

// Keeps the controller slots: which device, mode and side each has, which fielding positions it
// may take, and what its buttons read this tick. Once a tick CONTROLLER_UpdateAll reads each slot,
// from its device or from a lockstep frame, derives the new and held words, and then moves the
// lockstep on. In a link game slots 0 and 1 belong to one machine and 2 and 3 to the other, and
// small maps tie them to the two words a frame carries for each side. Those maps and the link role
// must be set before link input is read.
uint16_t CONTROLLER_positionBits[2][9] = {};
// The controller each side's cursor stands on, maintained by CONTROLLER_FindSideControllers.
uint8_t CONTROLLER_sideCursor[2] = {CONTROLLER_NOCURSOR, CONTROLLER_NOCURSOR};
// Layout number by slot; setlayout packs it above the slot number. The guest table gives slots 2
// and 3 the values the host table gives 0 and 1, because a guest's own players sit there.
constexpr uint8_t CONTROLLER_hostLayouts[8] = {0, 1, 4, 3, 4, 4, 4, 4};
constexpr uint8_t CONTROLLER_guestLayouts[8] = {4, 3, 0, 1, 4, 4, 4, 4};

// Role 0 is the machine whose own players sit in slots 2 and 3; with any other value they are in 0
// and 1. It is -1 after a reset.
int32_t CONTROLLER_linkRole = -1;
// The local slot, and so the device, behind each of the two words this machine supplies; -1 marks
// a free place.
int32_t CONTROLLER_linkSlots[2] = {-1, -1};
// Used when the role is 0: the place of each slot's word within its machine's pair, or -1.
int32_t CONTROLLER_pairIndex[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
uint32_t CONTROLLER_linkActive[8] = {};
// Every slot's word of the current tick combined, rebuilt by CONTROLLER_UpdateAll.
uint16_t CONTROLLER_gameHeld = 0;

namespace {

bool valid(int n) { return n >= 0 && n < GAME_CONTROLLERS; }
bool linkoption() { return FE_linkOption != 0; }
bool linkgame() { return GAME_linkGame != 0; }
int teamof(int team) { return team ? 1 : 0; }
// Each controller owns two neighbouring bits of a position's word, primary below barred:
// controller 3 has 0x40 and 0x80. Sixteen bits therefore have room for eight controllers.
uint16_t primarybit(int c) { return uint16_t(1u << (2 * c)); }
uint16_t barredbit(int c) { return uint16_t(1u << (2 * c + 1)); }
bool position(int p) { return p >= 0 && p < 9; }

void setlayout(int n, const uint8_t *table) {
    CONTROLLER_Slot &s = CONTROLLER_slots[n];
    // Writes the slot number into the low four bits each time, which CONTROLLER_Index relies on to
    // turn a record back into its number. Slot 3 with the host table becomes 0x33. The caller must
    // pass a valid slot.
    s.indexLayout = uint8_t((n & 15) | table[n] << 4);
}

// The class and the configuration derived from it are set together, so the button masks match the
// device.
void setclass(int n, int deviceClass) {
    CONTROLLER_Slot &s = CONTROLLER_slots[n];
    s.deviceClass = uint16_t(deviceClass);
    s.configuration = CONTROL_ConfigForDevice(deviceClass);
}

// The game's lockstep over the session and the controller devices.
int sendframes(void *, const void *data, int length) { return LINK_SendInputFrames(data, length); }
int receiveframes(void *, void *buffer, int maximum) {
    return LINK_ReceiveInputFrames(buffer, maximum);
}
int broken(void *) { return LINK_IsBroken(); }
// Called with the place in the pair, not a slot number. A free place reads as no buttons held.
int readpair(void *, int k) {
    const int n = CONTROLLER_linkSlots[k];
    return n < 0 ? 0 : CONTROLLER_ReadDevice(n, 1);
}

} // namespace

// Initialised by position, so the callbacks must stay in the order in which the structure declares
// them.
CONTROLLER_Lockstep CONTROLLER_lockstep = {{nullptr, sendframes, receiveframes, broken},
                                           readpair,
                                           nullptr,
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {},
                                           {}};

// ---------------------------------------------------------------------------------------
// Records and modes

CONTROLLER_Slot *CONTROLLER_Record(int n) { return valid(n) ? &CONTROLLER_slots[n] : nullptr; }
int CONTROLLER_Index(const CONTROLLER_Slot *record) {
    return record ? record->indexLayout & 15 : -1;
}
int CONTROLLER_Side(int n) {
    return valid(n) ? GAME_state[GAME_CONTROLLERSIDES + n] : int(CONTROLLER_SIDENONE);
}

// The cursors are emptied first because CONTROLLER_FindSideControllers fills only empty ones;
// otherwise the last game's cursors would carry over.
void CONTROLLER_ResetForGame() {
    CONTROLLER_sideCursor[0] = CONTROLLER_sideCursor[1] = CONTROLLER_NOCURSOR;
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        setlayout(n, CONTROLLER_hostLayouts);
        CONTROLLER_slots[n].actor = GAME_NONE;
        // With the link option on, the classes already in the slots are kept, since some may
        // describe devices on the other machine.
        if (!linkoption()) setclass(n, CONTROLLER_DeviceClass(n));
    }
    for (GAME_Actor &a : GAME_actors) a.controller = GAME_NONE;
    CONTROLLER_FindSideControllers();
}

void CONTROLLER_FindSideControllers() {
    for (int side = 0; side < 2; side++) {
        int first = CONTROLLER_NOCURSOR;
        // Counting down leaves the lowest-numbered controller of the side in first.
        for (int n = GAME_CONTROLLERS - 1; n >= 0; n--)
            if (CONTROLLER_Side(n) == side) first = n;
        // A cursor already placed is kept while its side has any controller. It is emptied when
        // the side has none, and set to the lowest only when it was empty.
        if (first == CONTROLLER_NOCURSOR)
            CONTROLLER_sideCursor[side] = CONTROLLER_NOCURSOR;
        else if (CONTROLLER_sideCursor[side] == CONTROLLER_NOCURSOR)
            CONTROLLER_sideCursor[side] = uint8_t(first);
    }
}

void CONTROLLER_SetDevice(int n, int deviceClass) {
    if (!valid(n)) return;
    setclass(n, deviceClass);
    setlayout(n, CONTROLLER_hostLayouts);
}

void CONTROLLER_AssignDefaultDevices() {
    for (int n = 0; n < GAME_CONTROLLERS; n++) CONTROLLER_SetDevice(n, CONTROLLER_DeviceClass(n));
}

int CONTROLLER_GetDevice(int n) { return valid(n) ? CONTROLLER_slots[n].deviceClass : 0; }
int CONTROLLER_GetButtonLayout(int n) {
    return valid(n) ? CONTROLLER_slots[n].indexLayout >> 4 : 0;
}
int CONTROLLER_GetHeldButtons(int n) { return valid(n) ? CONTROLLER_slots[n].heldButtons : 0; }
int CONTROLLER_GetMode(const CONTROLLER_Slot *record) {
    return record ? record->mode : int(CONTROLLER_NORECORD);
}
void CONTROLLER_SetMode(CONTROLLER_Slot *record, int mode) {
    if (record) record->mode = uint8_t(mode);
}
void CONTROLLER_SetAllModes(int mode) {
    for (CONTROLLER_Slot &slot : CONTROLLER_slots) slot.mode = uint8_t(mode);
}

int CONTROLLER_SideHasController(int side) {
    for (int n = 0; n < GAME_CONTROLLERS; n++)
        if (CONTROLLER_Side(n) == side) return 1;
    return 0;
}

// Reads the actor without a check, so callers test for null first.
static int actorside(const GAME_Actor *actor) { return actor->teamBits & GAME_TB_SIDE ? 1 : 0; }

int CONTROLLER_ActorSideHasController(const GAME_Actor *actor) {
    return actor ? CONTROLLER_SideHasController(actorside(actor)) : 0;
}

// One controller in any mode but the computer's makes the whole team human, even beside
// computer-run ones.
int CONTROLLER_ActorTeamIsHuman(const GAME_Actor *actor) {
    if (!actor) return 0;
    for (int n = 0; n < GAME_CONTROLLERS; n++)
        if (CONTROLLER_Side(n) == actorside(actor) &&
            CONTROLLER_slots[n].mode != CONTROLLER_COMPUTER)
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Positions

void CONTROLLER_SetPrimary(int team, int c, int p) {
    if (!valid(c) || !position(p)) return;
    uint16_t &w = CONTROLLER_positionBits[teamof(team)][p];
    // A position has at most one primary, so every controller's primary bit goes before the new
    // one is set. Bars of other controllers stay: 0x0009 given to controller 1 loses 0x1, then its
    // own bar 0x8, and becomes 0x0004.
    for (int i = 0; i < GAME_CONTROLLERS; i++) w = uint16_t(w & ~primarybit(i));
    w = uint16_t((w & ~barredbit(c)) | primarybit(c));
}
void CONTROLLER_SetPrimaryAll(int team, int c) {
    for (int p = 0; p < 9; p++) CONTROLLER_SetPrimary(team, c, p);
}
void CONTROLLER_SetBarred(int team, int c, int p) {
    if (!valid(c) || !position(p)) return;
    uint16_t &w = CONTROLLER_positionBits[teamof(team)][p];
    // Primary and barred exclude each other for one controller, so barring it also takes away its
    // primary bit.
    w = uint16_t((w & ~primarybit(c)) | barredbit(c));
}
void CONTROLLER_BarAll(int team, int c) {
    for (int p = 0; p < 9; p++) CONTROLLER_SetBarred(team, c, p);
}
void CONTROLLER_ClearPrimaryAt(int team, int c, int p) {
    if (valid(c) && position(p))
        CONTROLLER_positionBits[teamof(team)][p] &= uint16_t(~primarybit(c));
}
void CONTROLLER_ClearBarredAt(int team, int c, int p) {
    if (valid(c) && position(p))
        CONTROLLER_positionBits[teamof(team)][p] &= uint16_t(~barredbit(c));
}
int CONTROLLER_IsPrimaryAt(int team, int c, int p) {
    return valid(c) && position(p) && (CONTROLLER_positionBits[teamof(team)][p] & primarybit(c))
               ? 1
               : 0;
}
int CONTROLLER_IsBarredAt(int team, int c, int p) {
    return valid(c) && position(p) && (CONTROLLER_positionBits[teamof(team)][p] & barredbit(c)) ? 1
                                                                                                : 0;
}
void CONTROLLER_ClearPrimary(int team, int c) {
    for (int p = 0; p < 9; p++) CONTROLLER_ClearPrimaryAt(team, c, p);
}
void CONTROLLER_ClearBarred(int team, int c) {
    for (int p = 0; p < 9; p++) CONTROLLER_ClearBarredAt(team, c, p);
}
// Removes both marks from the team's positions for controllers on the other side or on none, so
// that leftovers from an earlier assignment cannot block a position.
void CONTROLLER_ClearOtherSides(int side) {
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if (CONTROLLER_Side(c) != side) {
            CONTROLLER_ClearBarred(side, c);
            CONTROLLER_ClearPrimary(side, c);
        }
}
void CONTROLLER_ClearAssignments() {
    for (auto &team : CONTROLLER_positionBits)
        for (uint16_t &w : team) w = 0;
}

int CONTROLLER_MayControl(int team, int c, int p) {
    if (!valid(c) || CONTROLLER_slots[c].mode == CONTROLLER_COMPUTER) return 0;
    // A position outside 0 to 8 reads as 0 and so counts as open to any person's controller.
    const uint16_t w = position(p) ? CONTROLLER_positionBits[teamof(team)][p] : 0;
    if (w == 0) return 1;
    // Another controller's primary shuts this one out, while a bar affects its owner alone: with
    // 0x0004 only controller 1 may play the position, with 0x0002 anyone but controller 0.
    for (int i = 0; i < GAME_CONTROLLERS; i++)
        if (i != c && (w & primarybit(i))) return 0;
    return w & barredbit(c) ? 0 : 1;
}

int CONTROLLER_PrimaryAt(int team, int p) {
    if (!position(p)) return -1;
    // Answers for controllers 0 to 3, or -1 when none of them is primary.
    for (int c = 0; c < 4; c++)
        if (CONTROLLER_positionBits[teamof(team)][p] & primarybit(c)) return c;
    return -1;
}

// ---------------------------------------------------------------------------------------
// The link game's map

void CONTROLLER_ResetLinkMap() {
    CONTROLLER_linkSlots[0] = CONTROLLER_linkSlots[1] = -1;
    for (int32_t &p : CONTROLLER_pairIndex) p = -1;
    for (uint32_t &a : CONTROLLER_linkActive) a = 0;
}

void CONTROLLER_UpdateLinkSlot(int n) {
    if (!valid(n)) return;
    // A slot that leaves its side gives up its place. The other slot keeps its own place, so the
    // words do not shift.
    if (CONTROLLER_Side(n) == CONTROLLER_SIDENONE) {
        for (int32_t &s : CONTROLLER_linkSlots)
            if (s == n) s = -1;
        return;
    }
    if (CONTROLLER_linkSlots[0] == n || CONTROLLER_linkSlots[1] == n) return;
    // Places go in order of joining, not by slot number: if 1 joins before 0 the map is {1, 0}.
    // When both places are taken nothing changes.
    for (int32_t &s : CONTROLLER_linkSlots)
        if (s == -1) {
            s = n;
            return;
        }
}

int CONTROLLER_LinkSideSlot(int k) { return k == 0 || k == 1 ? CONTROLLER_linkSlots[k] : -1; }
int CONTROLLER_GetLinkRole() { return CONTROLLER_linkRole; }
void CONTROLLER_SetLinkRole(int role) { CONTROLLER_linkRole = role; }

// Judged by the host's numbering; CONTROLLER_IsOnThisMachine turns the answer round for role 0.
int CONTROLLER_IsLocalSlot(int n) {
    if (!linkoption()) return 1;
    return n == 0 || n == 1 ? 1 : 0;
}
int CONTROLLER_IsRemoteSlot(int n) { return linkoption() && (n == 2 || n == 3) ? 1 : 0; }
int CONTROLLER_IsOnThisMachine(int n) {
    if (linkoption() && CONTROLLER_linkRole == 0) return CONTROLLER_IsLocalSlot(n) ? 0 : 1;
    return CONTROLLER_IsLocalSlot(n);
}
int CONTROLLER_IsActive(int n) {
    if (linkgame()) return valid(n) ? int(CONTROLLER_linkActive[n]) : 0;
    return CONTROLLER_DeviceIsPresent(n);
}
// Gives the place of a slot's word within its machine's pair. Outside role 0 the remote slots 2
// and 3 have fixed places 0 and 1, while local slots are looked up in the join order.
int CONTROLLER_PairIndex(int n) {
    if (CONTROLLER_linkRole == 0) return valid(n) ? CONTROLLER_pairIndex[n] : -1;
    if (n == 2) return 0;
    if (n == 3) return 1;
    for (int k = 0; k < 2; k++)
        if (CONTROLLER_linkSlots[k] == n) return k;
    return -1;
}

// The link role must already be set, because it chooses the layout table. The flags need one entry
// for each controller slot.
void CONTROLLER_SetLinkActive(const uint32_t *flags) {
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        CONTROLLER_linkActive[n] = flags[n];
        setlayout(n, CONTROLLER_linkRole == 0 ? CONTROLLER_guestLayouts : CONTROLLER_hostLayouts);
    }
}

// Moves this machine's players from slots 0 and 1 to 2 and 3, and the host's players to the slot
// numbers they have on the host. With linkSlots {0, -1} and hostPair {1, -1}, old slot 0 moves to
// 2 and old slot 2 moves to 1, both with pair index 0.
void CONTROLLER_RemapForGuest(const int32_t *hostPair) {
    struct Was {
        uint8_t side, mode;
        uint16_t deviceClass;
    };
    // The moves overlap, so everything is copied first; working in place would overwrite a slot
    // before it had been moved.
    std::array<Was, GAME_CONTROLLERS> was{};
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        was[n] = {uint8_t(CONTROLLER_Side(n)), CONTROLLER_slots[n].mode,
                  CONTROLLER_slots[n].deviceClass};
        GAME_state[GAME_CONTROLLERSIDES + n] = CONTROLLER_SIDENONE;
    }
    // Comes before the moves, because each move then puts the player's own device class over the
    // default.
    CONTROLLER_AssignDefaultDevices();
    auto take = [&](int n, const Was &w, int k) {
        GAME_state[GAME_CONTROLLERSIDES + n] = w.side;
        setclass(n, w.deviceClass);
        CONTROLLER_slots[n].mode = w.mode;
        CONTROLLER_pairIndex[n] = k;
    };
    for (int j = 0; j < 2; j++) {
        if (was[j].side == CONTROLLER_SIDENONE) continue;
        // linkSlots itself is left as it was: it still names the devices readpair reads, although
        // their players now sit in other slots.
        for (int k = 0; k < 2; k++)
            if (CONTROLLER_linkSlots[k] == j) take(2 + k, was[j], k);
    }
    for (int k = 0; k < 2; k++) {
        const int s = hostPair[k];
        // A negative or out-of-range entry means the host has no player for that place.
        if (valid(s)) take(s, was[2 + k], k);
    }
}

// ---------------------------------------------------------------------------------------
// Reading per tick and the lockstep

void CONTROLLER_ResetLockstep() {
    LOCKSTEP_Reset(CONTROLLER_lockstep);
    CONTROLLER_linkRole = -1;
    CONTROLLER_ResetLinkMap();
}
void CONTROLLER_StartLockstep() { CONTROLLER_lockstep.running.store(1, std::memory_order_release); }
void CONTROLLER_StopLockstep() { CONTROLLER_lockstep.running.store(0, std::memory_order_release); }
// Each agreed frame is worth two game ticks, so 50 agreed frames allow 100 ticks.
void CONTROLLER_SyncGameTicks() {
    GAME_ticksProduced.store(
        int32_t(2 * CONTROLLER_lockstep.agreed.load(std::memory_order_acquire)));
}
int CONTROLLER_LinkFrameReady() {
    // Games outside the lockstep never wait for a frame.
    if (!linkgame() || EMANAGER_IsOn()) return 1;
    return LOCKSTEP_FrameReady(CONTROLLER_lockstep);
}
void CONTROLLER_AdvanceFrame() {
    if (linkgame() && !EMANAGER_IsOn()) LOCKSTEP_Advance(CONTROLLER_lockstep);
}
void CONTROLLER_LinkTimerTick() {
    if (linkgame()) LOCKSTEP_TimerTick(CONTROLLER_lockstep);
}
void CONTROLLER_LockstepExchange() { LOCKSTEP_Exchange(CONTROLLER_lockstep); }
uint32_t CONTROLLER_FramesSent() { return CONTROLLER_lockstep.framesSent.load(); }
uint32_t CONTROLLER_FramesReceived() { return CONTROLLER_lockstep.framesReceived.load(); }
uint32_t CONTROLLER_CurrentFrame() { return CONTROLLER_lockstep.currentFrame.load(); }

int CONTROLLER_ReadInput(int n) {
    if (!linkgame()) return CONTROLLER_ReadDevice(n, 1);
    // With the manager on, no lockstep frames are read: a slot of this machine reads its device,
    // and one of the other machine reads as nothing held.
    if (EMANAGER_IsOn())
        return CONTROLLER_IsOnThisMachine(n) ? CONTROLLER_ReadDevice(CONTROLLER_PairIndex(n), 1)
                                             : 0;
    const int k = CONTROLLER_PairIndex(n);
    if (k < 0) return 0;
    // Chooses between the frame built here (0) and the one received (1). Even this machine's own
    // buttons come through the lockstep, so both machines act on the same words in the same frame.
    const bool mine = CONTROLLER_linkRole == 0 ? n >= 2 : n < 2;
    return LOCKSTEP_Word(CONTROLLER_lockstep, mine ? 0 : 1, k);
}

namespace {
// Whether the word of slot n came from a frame held by the lockstep (always outside the
// lockstep's games).
bool frameheld(int n) {
    // A slot without a pair index reads 0 rather than a frame's word, so there is no frame to wait
    // for.
    if (!linkgame() || EMANAGER_IsOn() || CONTROLLER_PairIndex(n) < 0) return true;
    const bool mine = CONTROLLER_linkRole == 0 ? n >= 2 : n < 2;
    return LOCKSTEP_Held(CONTROLLER_lockstep, mine ? 0 : 1) != 0;
}
} // namespace

int CONTROLLER_Update(CONTROLLER_Slot *record) {
    if (!record) return 0;
    const int n = CONTROLLER_Index(record);
    const uint16_t w = uint16_t(CONTROLLER_ReadInput(n));
    // Must come before the held word is replaced: 0x10 held before and 0x30 read now gives 0x20 as
    // new.
    record->newButtons = uint16_t(w & ~record->heldButtons);
    record->heldButtons = w;
    // While the manager is on in a link game and its menu is closed, the pause button is not acted
    // on here.
    const bool managerwait = linkgame() && EMANAGER_IsOn() && !EMANAGER_IsMenuOpen();
    // A link frame not held reads as the pause button, but nobody pressed it: the menu,
    // which both machines keep, opens only on a press the frames carry.
    if (!managerwait && CONTROL_Test(record, 1, 0x30) && frameheld(n)) PAUSE_OpenMenu(n);
    return w;
}

void CONTROLLER_UpdateAll() {
    CONTROLLER_gameHeld = 0;
    for (CONTROLLER_Slot &record : CONTROLLER_slots)
        CONTROLLER_gameHeld = uint16_t(CONTROLLER_gameHeld | CONTROLLER_Update(&record));
    // A link game's words come from the other machine's player too: his main button (a swing,
    // a choice in the pause menu) ends no game here.
    if (CONTROLLER_gameHeld &&
        (GAME_state[GAME_DEMO] ||
         (GAME_state[GAME_HEADLESS] && !linkgame() && (CONTROLLER_gameHeld & 0x10))))
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    // Comes after every slot has been read; advancing sooner would let slots of one tick take
    // words from different frames.
    CONTROLLER_AdvanceFrame();
}

int CONTROLLER_EndSeconds() {
    return EMANAGER_IsOn() ? CONTROLLER_MANAGEDENDSECONDS : CONTROLLER_ENDSECONDS;
}

// Sends this machine's mark and waits for the other's, returning 1 when it arrives and 0 when
// sending fails, the link breaks or time runs out. It blocks its caller until then.
int CONTROLLER_LinkBarrier(int endFlag) {
    const uint8_t mark[2] = {0x22, 0};
    if (LINK_SendData(mark, 2) != 2) return 0;
    // A timer that reports no rate is taken as 100 ticks a second, so the limit below cannot
    // become zero.
    const int rate = timerrate() > 0 ? timerrate() : 100;
    const uint32_t start = readticks();
    // A game that reached its final waits for the other machine to reach it too: it may
    // still be a few frames short (it runs its ticks in other batches, or its timer is
    // slower), or a play behind in a managed game. Meanwhile this machine goes on building and
    // sending its frames, on the timer's beat as the game's exchange did (the game's own timer
    // is gone by now), until the other's mark says it has finished. A game given up early
    // waits only a moment (the end's rule is at GAME_LinkPeerLeft).
    const bool final = endFlag && GAME_state[GAME_RUNSTATE] == GAME_RUN_FINISHED;
    // Sixty seconds when endFlag is zero, CONTROLLER_EndSeconds after a finished game and five
    // after any other end. At 100 ticks a second, five seconds are 500 ticks.
    const int limit = (!endFlag ? 60 : final ? CONTROLLER_EndSeconds() : 5) * rate;
    const bool answer = final && CONTROLLER_lockstep.running.load() && !EMANAGER_IsOn();
    uint32_t beat = readticks();
    for (;;) {
        // Runs at most once for each change of the clock; ticks missed in between are not made up.
        if (answer && readticks() != beat) {
            beat = readticks();
            LOCKSTEP_TimerTick(CONTROLLER_lockstep);
        }
        if (LINK_IsBroken()) return 0;
        uint8_t head[2];
        // Peeking first leaves the mark in place until it is recognised. Other waiting data is
        // left over from the game and is dropped, or it would hide the mark behind it.
        const int n = LINK_PeekData(head, 2);
        if (n > 0) {
            if (n == 2 && head[0] == 0x22 && head[1] == 0) {
                LINK_ReceiveData(head, 2);
                return 1;
            }
            LINK_DiscardData();
            continue;
        }
        // Reached only when nothing is waiting, so data that has already arrived is looked at
        // before the time limit.
        if (int(ticksince(start)) >= limit) {
            // Running out of time marks the link as failed when endFlag is zero; at the end of a
            // game it just ends the wait.
            if (!endFlag) LINK_MarkFailed();
            return 0;
        }
        tickpause();
    }
}
