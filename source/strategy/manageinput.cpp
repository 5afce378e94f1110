// The pad shortcuts: strategy calls a human makes without the manager overlay, and
// swapping two fielders.
#include "strategy.h"

#include "atbat.h"
#include "audio.h"
#include "control.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "hud.h"

#include <utility>

// Turns held pad codes into strategy calls for the batting and the fielding side, and trades two
// players' places within one side. Each menu has a byte in GAME_state naming the controller slot
// that owns it. An input pass looks up or claims that owner, applies the commands whose codes test
// true, and only then decides whether the menu stays open. Both passes do nothing while
// EMANAGER_IsOn reports true.
int MANAGE_SlotControlTest(int controller, int code) {
    if (controller < 0 || controller >= GAME_CONTROLLERS) return 0;
    return CONTROL_Test(&CONTROLLER_slots[controller], CONTROL_GENERAL, code);
}

// held calls through this pointer without a null check, so it must point at a function whenever a
// menu pass runs. Replacing it redirects the control tests of both menus.
int (*MANAGE_controlTest)(int controller, int code) = MANAGE_SlotControlTest;

namespace {

// CLOSED has to stay at or above GAME_CONTROLLERS, because owner takes a smaller byte as the slot
// that has the menu.
enum : int { OFFENSEOVERLAY = 7, DEFENSEOVERLAY = 6, CLOSED = 8, MENUSOUND = 102 };

int held(int owner, int code) { return MANAGE_controlTest(owner, code); }

// The menu's owner, or -1 when it is closed and no slot of the side opens it.
int owner(int at, int side, int opencode) {
    uint8_t &menu = GAME_state[at];
    // An open menu stays with its slot even if another pad of the side holds the open code. A
    // closed one goes to the lowest slot that does.
    if (menu < GAME_CONTROLLERS) return menu;
    for (int c = 0; c < GAME_CONTROLLERS; c++) {
        if (GAME_state[GAME_CONTROLLERSIDES + c] == side && held(c, opencode)) {
            menu = uint8_t(c);
            return c;
        }
    }
    return -1;
}

void keepmenu(int at, int overlay, int slot, int opencode) {
    // The menu passes call this last, so commands held on the very pass that releases the open
    // code still count before the overlay closes.
    if (held(slot, opencode)) {
        HUD_Show(overlay, slot);
    } else {
        HUD_Hide(overlay);
        GAME_state[at] = CLOSED;
    }
    ATBAT_SetPitchTiming(1);
}

void accept() { AUDIO_Command(MENUSOUND, -1); }

int occupied(int base) { return GAME_ActorAt(GAME_block.runners[base]) != nullptr; }

} // namespace

// Resets the owner bytes along with the overlays, so a slot has to claim the menu again. If the
// open code is still held, the next input pass does so.
void MANAGE_HideStrategyOverlays() {
    HUD_Hide(OFFENSEOVERLAY);
    HUD_Hide(DEFENSEOVERLAY);
    GAME_state[MANAGE_GS_OFFENSEMENU] = CLOSED;
    GAME_state[MANAGE_GS_DEFENSEMENU] = CLOSED;
}

void MANAGE_OffenseMenuInput() {
    if (EMANAGER_IsOn()) return;
    const int slot = owner(MANAGE_GS_OFFENSEMENU, GAME_state[GAME_BATTINGSIDE] & 1, 3);
    if (slot < 0) return;
    STRATEGY_State &s = STRATEGY_state;
    static constexpr struct {
        int code, call;
    } calls[] = {{4, 1},  {5, 0},  {6, 2},  {7, 3},  {8, 9}, {9, 10},
                 {14, 4}, {15, 5}, {16, 7}, {18, 8}, {19, 8}};
    // The codes do not exclude each other: the last matching row wins, so 4 and 6 held together
    // leave call 2.
    for (const auto &c : calls)
        if (held(slot, c.code)) s.STRATEGY_offense = uint8_t(c.call), accept();
    if (held(slot, 17) && (occupied(1) || occupied(2) || occupied(3)))
        s.STRATEGY_offense = 6, accept();
    // Codes 10, 11 and 12 mean third, second and first base, as 13 - 3 = 10.
    for (int base = 3; base >= 1; base--)
        if (held(slot, 13 - base)) STRATEGY_SetGoFlags(base), accept();
    if (held(slot, 13)) {
        // The flags are set here directly because STRATEGY_SetGoFlags stops at an empty base: with
        // runners on first and third it would reach only the one on first.
        if (occupied(1) + occupied(2) + occupied(3) == 2)
            for (int base = 1; base <= 3; base++)
                if (GAME_Actor *r = GAME_ActorAt(GAME_block.runners[base]))
                    r->playFlags |= STRATEGY_GOFLAG;
        accept();
    }
    for (int code : {20, 21}) {
        if (!held(slot, code)) continue;
        for (int base = 1; base <= 3; base++)
            s.leadOff[base] = s.baseRunning[base] = uint8_t(code == 20 ? 0 : 2);
        accept();
    }
    keepmenu(MANAGE_GS_OFFENSEMENU, OFFENSEOVERLAY, slot, 3);
}

void MANAGE_DefenseMenuInput() {
    if (EMANAGER_IsOn()) return;
    const int slot = owner(MANAGE_GS_DEFENSEMENU, (GAME_state[GAME_BATTINGSIDE] & 1) ^ 1, 22);
    if (slot < 0) return;
    // Both presets are read before any move, so two directions held together each start from the
    // same preset instead of chaining.
    const int outfield = GAME_state[STRATEGY_GS_OUTFIELDPRESET];
    const int infield = GAME_state[STRATEGY_GS_INFIELDPRESET];
    static constexpr struct {
        int code, entry;
    } outmoves[] = {{25, 0}, {23, 1}, {26, 2}, {24, 3}},
      inmoves[] = {{30, 0}, {28, 1}, {31, 2}, {29, 3}};
    for (const auto &m : outmoves)
        if (held(slot, m.code))
            MANAGE_SetOutfieldAlignment(MANAGE_OutfieldNeighbour(outfield, m.entry), 1, 1),
                accept();
    if (held(slot, 27)) MANAGE_SetOutfieldAlignment(MANAGE_CpuOutfieldChoice(), 1, 1), accept();
    for (const auto &m : inmoves)
        if (held(slot, m.code))
            MANAGE_SetInfieldAlignment(MANAGE_InfieldNeighbour(infield, m.entry)), accept();
    static constexpr struct {
        int code, preset;
    } families[] = {{32, 0}, {33, 5}, {35, 10}, {34, 15}};
    for (const auto &f : families)
        if (held(slot, f.code)) MANAGE_SetInfieldAlignment(f.preset), accept();
    static constexpr struct {
        int code, mode;
    } modes[] = {{36, 1}, {37, 2}, {38, 3}, {39, 4}, {40, 6}, {41, 7}, {42, 5}, {43, 8}};
    for (const auto &m : modes)
        if (held(slot, m.code)) STRATEGY_state.pitchMode = uint8_t(m.mode), accept();
    keepmenu(MANAGE_GS_DEFENSEMENU, DEFENSEOVERLAY, slot, 22);
}

void MANAGE_SwapSlots(int side, int a, int b) {
    if (side < 0 || side > 1 || a < 0 || a > 9 || b < 0 || b > 9 || a == b) return;
    GAME_Actor &x = GAME_block.actors[10 * side + a];
    GAME_Actor &y = GAME_block.actors[10 * side + b];
    // Each keeps its animation part, its controller link and its fielding position.
    std::swap(x, y);
    std::swap(x.anim, y.anim);
    std::swap(x.controller, y.controller);
    std::swap(x.fieldingSlot, y.fieldingSlot);
    // The batting order holds fielding positions (9 counts as 1): swap the last place of
    // each.
    const int places = FE_settings.byte(FE_DHRULE) == 1 ? 10 : 9;
    // Returns the last match, or -1 for none. Since 9 is read as 1 on both sides, an order holding
    // both 1 and 9 gives the later of the two places.
    auto lastplace = [&](int position) {
        int found = -1;
        for (int i = 0; i < places; i++) {
            const int p =
                GAME_block.battingOrder[side][i] == 9 ? 1 : GAME_block.battingOrder[side][i];
            if (p == (position == 9 ? 1 : position)) found = i;
        }
        return found;
    };
    const int pa = lastplace(a), pb = lastplace(b);
    if (pa >= 0 && pb >= 0)
        std::swap(GAME_block.battingOrder[side][pa], GAME_block.battingOrder[side][pb]);
    // Worked out after the swap, from the teamBits that moved with each player.
    for (GAME_Actor *actor : {&x, &y})
        actor->ratings = side * GAME_ROSTERSLOTS + int(actor->teamBits & GAME_TB_SLOT);
}
