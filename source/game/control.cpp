// Stand-in for the control interpretation; the control work replaces this file.
#include "control.h"

#include "atbat.h"
#include "fe.h"
#include "controller.h"
#include "gameblock.h"

namespace {

struct Layout {
    uint32_t select, deliver, strike, pickoff, contact, power, bunt, move;
};
constexpr Layout standard = {0x870, 0x40, 0x800, 0x10, 0x800, 0x10, 0x40, 0x2000};
constexpr Layout alternative = {0x10, 0x20, 0x10, 0x40, 0, 0x10, 0x40, 0x2000};

const Layout &layoutof(const CONTROLLER_Slot *r) {
    return r->deviceClass == 3 ? alternative : standard;
}

constexpr int compass[16] = {8, 0, 4, 8, 2, 1, 3, 8, 6, 7, 5, 8, 8, 8, 8, 8};

int basefrom(uint16_t word) {
    if (word & 0x4) return 1;
    if (word & 0x1) return 2;
    if (word & 0x8) return 3;
    if (word & 0x2) return 0;
    return 15;
}

} // namespace

int CONTROL_Test(const CONTROLLER_Slot *r, int kind, int code) {
    if (!r) return 0;
    const Layout &c = layoutof(r);
    const uint32_t held = r->heldButtons, fresh = r->newButtons;
    const bool alt = r->deviceClass == 3;
    if (kind == 4) {
        switch (code) {
            case 0x3A:
                return alt ? ((held & ~0xFu) == c.select && (held & 0xF)) : (fresh & c.select) != 0;
            case 0x3B: return (held & 0xF9F0) == c.deliver;
            case 0x3C: return alt ? held == c.strike : (held & 0xF9F0) == c.strike;
            case 0x3D: return CONTROL_PadBase(r) != 15 && (fresh & c.pickoff);
            default: return 0;
        }
    }
    if (kind == 5) {
        if (held & 0x600) return 0;
        switch (code) {
            case 0x41: return (held & c.contact) != 0;
            case 0x42: return (held & c.bunt) != 0;
            case 0x43: return c.power && (held & c.power) == c.power;
            case 0x44: return (held & c.move) && !(held & ~(c.bunt | c.move | 0xFu));
            default: return 0;
        }
    }
    return 0;
}

int CONTROL_SlotCompass(const CONTROLLER_Slot *r) { return r ? compass[r->heldButtons & 0xF] : 8; }

const CONTROLLER_Slot *CONTROL_ActorSlot(const GAME_Actor *actor) {
    if (!actor || actor->controller < 0 || actor->controller >= GAME_CONTROLLERS) return nullptr;
    return &CONTROLLER_slots[actor->controller];
}

int CONTROL_PadCompass(const GAME_Actor *actor) {
    return CONTROL_SlotCompass(CONTROL_ActorSlot(actor));
}

int CONTROL_PadBase(const CONTROLLER_Slot *r) {
    if (!r) return 15;
    return basefrom((r->newButtons & 0xF) ? r->newButtons : r->heldButtons);
}

int CONTROL_PitchFromButtons(const CONTROLLER_Slot *r) {
    if (!r) return ATBAT_NOPITCH;
    int list[ATBAT_LISTLENGTH];
    const int n = ATBAT_ListPitchTypes(list);
    int entry = -1;
    if (r->deviceClass == 3) {
        const int dir = r->heldButtons & 0xF;
        if (dir & 8)
            entry = 1;
        else if (dir & 2)
            entry = 2;
        else if (dir & 4)
            entry = 3;
        else if (dir & 1)
            entry = 0;
    } else {
        const uint32_t pressed = r->heldButtons & standard.select;
        constexpr uint32_t order[4] = {0x800, 0x40, 0x10, 0x20};
        for (int i = 0; i < 4 && entry < 0; i++)
            if (pressed & order[i]) entry = i;
    }
    return entry >= 0 && entry < n ? list[entry] : ATBAT_NOPITCH;
}

int CONTROL_PitchFromActor(const GAME_Actor *actor) {
    return CONTROL_PitchFromButtons(CONTROL_ActorSlot(actor));
}

uint32_t CONTROL_OptionsWord() { return FE_settings.word(FE_OPTIONSWORD); }

int CONTROL_SkillLevel(const GAME_Actor *actor) {
    if (!actor) return 1;
    const uint32_t w = CONTROL_OptionsWord();
    if (CONTROLLER_ActorTeamIsHuman(actor)) return int((w >> 10) & 3);
    return 3 - int((w >> 12) & 3);
}
