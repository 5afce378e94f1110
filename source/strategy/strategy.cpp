// The strategy record and the strategy commands.
#include "strategy.h"

#include "atbat.h"
#include "gameblock.h"

#include <cstdlib>
#include <utility>

// Keeps the current strategy record and translates between it and numbered commands.
// STRATEGY_ApplyCommand turns an id into changes to the record, to preset, pitch and pickoff bytes
// in GAME_state, and to the at-bat's pitch zone and speed. STRATEGY_ChosenCommand goes the other
// way: given the head number of a group, it works out which id matches the present state. The two
// share the same numbering, so a changed id or stored value has to be changed in both.
STRATEGY_State STRATEGY_state{};
STRATEGY_State STRATEGY_storedState{};
STRATEGY_Journal STRATEGY_journal{};

// Indexed by preset number. Ids repeat, so the way back is not unique: presetof returns the lowest
// index, and 512 gives preset 0 although 1 and 3 carry it too.
const uint16_t STRATEGY_infieldPresetIds[21] = {512, 512, 528, 512, 544, 513, 517,
                                                529, 533, 545, 514, 514, 530, 514,
                                                546, 516, 549, 532, 516, 548, 518};
const uint16_t STRATEGY_outfieldPresetIds[18] = {640, 642, 656, 641, 672, 674, 644, 658, 656,
                                                 657, 643, 673, 672, 674, 673, 672, 672, 645};

namespace {

// One in 16.16 fixed point, used for the aim scales and the pitch effort.
constexpr int32_t ONE = 65536;

// A base outside 1 to 3 gives null, the same as an empty one, so callers can pass a computed base.
GAME_Actor *runneron(int base) {
    return base >= 1 && base <= 3 ? GAME_ActorAt(GAME_block.runners[base]) : nullptr;
}

// The first preset index whose id is the given one, -1 none.
template <size_t N> int presetof(const uint16_t (&ids)[N], int id) {
    for (size_t i = 0; i < N; i++)
        if (ids[i] == id) return int(i);
    return -1;
}

// The pitch location and effort are the at-bat's target zone and speed fraction: what the
// menu sets is what the pitcher throws.
void setlocation(int location) { ATBAT_pitchZone = uint8_t(location); }
void seteffort(int32_t effort) { ATBAT_speedFraction = effort; }

// Hitting zone 768..799.
void applyzone(int id) {
    STRATEGY_State &s = STRATEGY_state;
    if (id == 799) id = 768;
    const int k = id - 768;
    s.zoneCommand = uint32_t(id);
    const int x1 = int8_t(GAME_state[GAME_ZONE + 3]), x2 = int8_t(GAME_state[GAME_ZONE + 4]);
    const int y1 = int8_t(GAME_state[GAME_ZONE + 1]), y2 = int8_t(GAME_state[GAME_ZONE + 2]);
    const int mx = (x1 + x2) / 2, my = (y1 + y2) / 2;
    const int w = std::abs(x1 - x2), h = std::abs(y1 - y2);
    auto whole = [&] {
        s.aimLeft = x1, s.aimRight = x2, s.aimTop = y1, s.aimBottom = y2;
        s.aimScaleX = s.aimScaleY = ONE;
    };
    // No button: the whole zone. A zone of no size cannot be split either.
    if (k == 0 || w == 0 || h == 0) return whole();
    // Each low bit of k keeps one quarter: 2 top right, 4 top left, 8 bottom left, 16 bottom
    // right. An edge moves to the middle only if no chosen quarter touches it. So k = 6 keeps
    // left, right and top and gives the top half, while two opposite quarters give the whole zone.
    s.aimLeft = x1, s.aimRight = x2, s.aimTop = y1, s.aimBottom = y2;
    if (!(k & 0xc)) s.aimLeft = mx;
    if (!(k & 0x12)) s.aimRight = mx;
    if (!(k & 0x6)) s.aimTop = my;
    if (!(k & 0x18)) s.aimBottom = my;
    // Bit 1 alone has just collapsed all four edges onto the middle, so the centre box is built
    // here, half as wide and half as high as the zone.
    if (k == 1) {
        s.aimLeft = mx - w / 4, s.aimRight = mx + w / 4;
        s.aimTop = my + h / 4, s.aimBottom = my - h / 4;
    }
    const int bw = std::abs(s.aimRight - s.aimLeft), bh = std::abs(s.aimTop - s.aimBottom);
    // Halving whole numbers can leave an empty box, for example the centre of a zone less than 4
    // wide, where w / 4 is 0. Falling back to the whole zone also avoids dividing by zero below.
    if (bw == 0 || bh == 0) return whole();
    // The scale is zone size over box size: a zone 32 wide cut to 16 gives 131072, or 2.0.
    s.aimScaleX = int32_t((int64_t(w) << 16) / bw);
    s.aimScaleY = int32_t((int64_t(h) << 16) / bh);
}

void applylookfor(int id) {
    STRATEGY_State &s = STRATEGY_state;
    s.lookForCommand = uint32_t(id);
    s.lookForBits &= ~0xfu;
    int kinds[9] = {};
    int count = ATBAT_ListPitchTypes(kinds);
    // The count is packed into four bits of lookForBits, above the number of kinds looked for.
    // With four pitch types, id 4101 has two of its low nine bits set and makes the low byte 0x42.
    count = count < 0 ? 0 : count > 4 ? 4 : count;
    s.lookForBits = (s.lookForBits & ~0xf0u) | uint32_t(count << 4);
    if (id == 4096) return;
    int looked = 0;
    for (int n = 0; n < 9; n++) looked += (id >> n) & 1;
    s.lookForBits |= uint32_t(looked);
}

void takesuggestion() {
    STRATEGY_State &s = STRATEGY_state;
    // If both suggestions are set, the second assignment wins and the mode ends as 7. With neither
    // set, the earlier mode stays.
    if (s.suggestPitchOut) s.pitchMode = 5;
    if (s.suggestWalk) s.pitchMode = 7;
    GAME_state[STRATEGY_GS_PITCH] = s.suggestedPitch;
    setlocation(s.suggestedLocation);
    seteffort(s.suggestedEffort);
}

// Indexed by id - 77. The first entry is not used, since id 77 takes the suggested location
// instead.
constexpr uint8_t locationof[18] = {0xff, 8, 0, 1, 7, 4, 5, 3, 6, 2, 9, 10, 16, 13, 14, 12, 15, 11};
// The inverse of locationof: location 0 gives 79, and locationof[79 - 77] is 0. Edit the two
// tables together.
constexpr uint8_t commandoflocation[17] = {79, 80, 86, 84, 82, 83, 85, 81, 78,
                                           87, 88, 94, 92, 90, 91, 93, 89};

// Three-way choices (lead-off and running) per base.
uint8_t *choicebyte(int id, int &head) {
    // Heads run 22, 27, 32 for leads and 37, 42, 47 for running, each followed by four ids. Id 41
    // belongs to head 37, so it is running for base 1.
    for (int group = 0; group < 6; group++) {
        const int h = 22 + 5 * group;
        if (id > h && id <= h + 4) {
            head = h;
            const int base = group % 3 + 1;
            return group < 3 ? &STRATEGY_state.leadOff[base] : &STRATEGY_state.baseRunning[base];
        }
    }
    return nullptr;
}

} // namespace

void STRATEGY_ResetTargetBox(STRATEGY_State &s) {
    s.aimTop = 69, s.aimBottom = 32, s.aimLeft = -16, s.aimRight = 16;
    s.aimScaleX = s.aimScaleY = ONE;
}

// Works forward from the base and stops at the first empty one, so the unbroken chain of runners
// ahead goes too. With first and second occupied, base 1 flags both.
void STRATEGY_SetGoFlags(int base) {
    for (int b = base; b >= 1 && b <= 3; b++) {
        GAME_Actor *r = runneron(b);
        if (!r) break;
        r->playFlags |= STRATEGY_GOFLAG;
    }
}

// Works backward, the opposite of STRATEGY_SetGoFlags: holding a runner also holds the unbroken
// chain behind him.
void STRATEGY_ClearGoFlags(int base) {
    for (int b = base; b >= 1 && b <= 3; b--) {
        GAME_Actor *r = runneron(b);
        if (!r) break;
        r->playFlags &= ~STRATEGY_GOFLAG;
    }
}

// Head numbers such as 13, 58 or 95 and unknown ids match no branch and change nothing; the result
// is 1 either way.
int STRATEGY_ApplyCommand(int id) {
    STRATEGY_State &s = STRATEGY_state;
    auto swing = [&](int call, int kind, int contact, int power) {
        s.STRATEGY_offense = uint8_t(call), s.swingKind = uint8_t(kind);
        s.contactSwing = uint8_t(contact), s.powerSwing = uint8_t(power);
    };
    int head = 0;
    if (id == 2 || id == 4) {
        swing(0, 1, 0, 0);
    } else if (id == 3) {
        swing(2, 1, 1, 0);
    } else if (id == 5) {
        swing(1, 2, 0, 1);
    } else if (id == 6) {
        swing(10, 0, 0, 0);
    } else if (id >= 8 && id <= 12) {
        // Ids 8 and 10 both store call 7, so STRATEGY_ChosenCommand reads either back as 10.
        static constexpr uint8_t calls[5] = {7, 6, 7, 12, 13};
        s.STRATEGY_offense = calls[id - 8];
    } else if (id >= 14 && id <= 21 && (id - 13) % 3 != 0) {
        const int base = (id - 13) / 3 + 1;
        if ((id - 13) % 3 == 1)
            STRATEGY_ClearGoFlags(base);
        else
            STRATEGY_SetGoFlags(base);
    } else if (uint8_t *b = choicebyte(id, head)) {
        // The first and third choices both store 1, which reads back as the third.
        static constexpr uint8_t values[4] = {1, 0, 1, 2};
        *b = values[id - head - 1];
    } else if (id >= 53 && id <= 57) {
        static constexpr uint8_t calls[5] = {0, 3, 8, 11, 9};
        s.STRATEGY_offense = calls[id - 53];
    } else if (id == 59) {
        if (s.pitchMode == 5) s.pitchMode = 0;
        GAME_state[STRATEGY_GS_PITCH] = s.suggestedPitch;
        if (s.suggestedPitch == 9) {
            seteffort(s.suggestedEffort);
            setlocation(s.suggestedLocation);
        }
    } else if (id >= 60 && id <= 68) {
        GAME_state[STRATEGY_GS_PITCH] = uint8_t(id - 60);
    } else if (id == 69) {
        GAME_state[STRATEGY_GS_PITCH] = 9;
        s.pitchMode = 5;
    } else if (id >= 71 && id <= 75) {
        static constexpr int32_t efforts[4] = {0, ONE / 2, ONE, 78643};
        seteffort(id == 71 ? s.suggestedEffort : efforts[id - 72]);
    } else if (id >= 77 && id <= 94) {
        // Picking a location drops a pitch-out chosen through id 69, which set pitch 9 and mode 5
        // together.
        if (GAME_state[STRATEGY_GS_PITCH] == 9 || s.pitchMode == 5) {
            GAME_state[STRATEGY_GS_PITCH] = 0;
            s.pitchMode = 0;
        }
        setlocation(id == 77 ? s.suggestedLocation : locationof[id - 77]);
    } else if (id >= 96 && id <= 106 && (id - 95) % 4 != 0) {
        // Id 102 gives 7, so base 2 and choice 3, the pickoff. Note that holdRunner counts bases
        // from 0, unlike leadOff and baseRunning.
        const int base = (id - 95) / 4 + 1, choice = (id - 95) % 4;
        uint8_t &target = GAME_state[STRATEGY_GS_PICKOFF];
        if (choice == 3) {
            if (runneron(base)) target = uint8_t(base);
            s.holdRunner[base - 1] = 0;
        } else {
            // 15 equals no base, so it leaves no pickoff target. A target on another base is kept.
            if (target == base) target = 15;
            s.holdRunner[base - 1] = uint8_t(choice == 2);
        }
    } else if (id >= 108 && id <= 110) {
        static constexpr uint16_t v[3] = {0, 2, 1};
        s.infieldAttitude = v[id - 108];
    } else if (id >= 112 && id <= 114) {
        static constexpr uint16_t v[3] = {0, 2, 1};
        s.outfieldAttitude = v[id - 112];
    } else if (id == 115) {
        takesuggestion();
    } else if (id == 116) {
        CPUMGR_ChooseOffense();
    } else if (id >= 512 && id <= 558) {
        s.infieldAlignment = uint16_t(id);
        // The id is recorded even when no preset carries it; only the fielders' preset is then
        // left alone.
        const int n = presetof(STRATEGY_infieldPresetIds, id);
        if (n >= 0) MANAGE_SetInfieldAlignment(n);
    } else if (id >= 640 && id <= 686) {
        s.outfieldAlignment = uint16_t(id);
        const int n = presetof(STRATEGY_outfieldPresetIds, id);
        if (n >= 0) MANAGE_SetOutfieldAlignment(n, 1, 1);
    } else if (id >= 768 && id <= 799) {
        applyzone(id);
    } else if (id >= 4096 && id <= 4607) {
        applylookfor(id);
    }
    return 1;
}

// These are the ranges in which STRATEGY_ApplyCommand itself writes STRATEGY_offense, so a new
// batter call must be added in both places.
int STRATEGY_IsBatterCall(int id) {
    return (id >= 2 && id <= 6) || (id >= 8 && id <= 12) || (id >= 53 && id <= 57) ? 1 : 0;
}

int STRATEGY_ChosenCommand(int head) {
    const STRATEGY_State &s = STRATEGY_state;
    const int call = s.STRATEGY_offense;
    switch (head) {
        case 1:
            // Call 0 with swingKind 2 arises when id 53 follows id 5, because 53 changes the call
            // but not the swing fields.
            return call == 0    ? (s.swingKind == 2 ? 5 : 4)
                   : call == 1  ? 5
                   : call == 2  ? 3
                   : call == 10 ? 6
                                : 2;
        case 7: return call == 7 ? 10 : call == 6 ? 9 : call == 12 ? 11 : call == 13 ? 12 : 8;
        case 13:
        case 16:
        case 19: {
            const GAME_Actor *r = runneron((head - 13) / 3 + 1);
            return r && (r->playFlags & STRATEGY_GOFLAG) ? head + 2 : head + 1;
        }
        case 22:
        case 27:
        case 32:
        case 37:
        case 42:
        case 47: {
            int h = 0;
            // The pointer cannot be null here: head + 1 falls inside a group for each of these six
            // heads.
            const uint8_t v = *choicebyte(head + 1, h);
            return v == 0 ? head + 2 : v == 2 ? head + 4 : head + 3;
        }
        case 52: return call == 3 ? 54 : call == 8 ? 55 : call == 11 ? 56 : call == 9 ? 57 : 53;
        case 58: {
            const int pitch = GAME_state[STRATEGY_GS_PITCH];
            return pitch <= 8 ? 60 + pitch : 60;
        }
        case 70: {
            const int32_t e = ATBAT_speedFraction;
            // Bands rather than exact matches, so an effort between the menu's steps still maps to
            // a choice: 32768 gives 73, and anything above 78643 reads as the suggested effort,
            // 71.
            return e <= 21823 ? 72 : e <= 43646 ? 73 : e <= ONE ? 74 : e > 78643 ? 71 : 75;
        }
        case 76: {
            const int location = ATBAT_pitchZone;
            return location <= 16 ? commandoflocation[location] : 77;
        }
        case 95:
        case 99:
        case 103: {
            const int base = (head - 95) / 4 + 1;
            if (s.holdRunner[base - 1]) return head + 2;
            return GAME_state[STRATEGY_GS_PICKOFF] == base ? head + 3 : head + 1;
        }
        case 107: return s.infieldAttitude == 1 ? 110 : s.infieldAttitude == 2 ? 109 : 108;
        case 111: return s.outfieldAttitude == 1 ? 114 : s.outfieldAttitude == 2 ? 113 : 112;
        case 511: return s.infieldAlignment;
        case 639: return s.outfieldAlignment;
        case 768: return int(s.zoneCommand);
        case 4096: return int(s.lookForCommand);
        default: return head + 1;
    }
}

// Brings the recorded ids in line with the preset bytes. The range checks guard the table reads; a
// byte beyond its table leaves the old id standing.
void STRATEGY_AlignmentIds() {
    const int in = GAME_state[STRATEGY_GS_INFIELDPRESET];
    const int out = GAME_state[STRATEGY_GS_OUTFIELDPRESET];
    if (in < 21) STRATEGY_state.infieldAlignment = STRATEGY_infieldPresetIds[in];
    if (out < 18) STRATEGY_state.outfieldAlignment = STRATEGY_outfieldPresetIds[out];
}

// Exchanges the whole records, so a second call restores the first arrangement. Pitch zone, speed
// and the GAME_state bytes lie outside the record and are not exchanged.
void STRATEGY_SwapHalves() { std::swap(STRATEGY_state, STRATEGY_storedState); }
