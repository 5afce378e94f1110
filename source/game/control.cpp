// Control interpretation. Gameplay never looks at raw buttons: it asks CONTROL_Test for a
// numbered condition over a controller's new and held words and the masks of its
// configuration.
#include "control.h"

#include "atbat.h"
#include "camera.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "strategy.h"
#include "tuning.h"

#include <array>
#include <cstring>

// Turns a controller record's button words into answers for the game: whether a numbered condition
// holds, which way or at which base the pad points, and which pitch is chosen. Each record selects
// one of two mask tables, and CONTROL_Test reaches its predicate through an index built at compile
// time from a single condition table. The new and held words are filled by CONTROLLER_Update, so
// an answer belongs to the tick last read. The options half keeps a preset number and a word in
// FE_settings in step, and skill levels are cut out of that word.
constexpr CONTROL_Config CONTROL_standard = {
    0x20,  0xA0,  0x80, 0x100, 0x3000, 0x800, 0x10,  0x40,   0x10,  0x1,   0x2,
    0x200, 0x400, 0x10, 0x40,  0x870,  0x40,  0x800, 0x10,   0x200, 0x400, 0x20,
    0x800, 0x10,  0x40, 0x200, 0x400,  0,     0x20,  0x2000, 0x20,  0x800};
// Masks are found by position, so both tables must keep the same order. A zero mask switches off a
// role tested with &: entries 5, 7 and 22 are zero here, so fielder codes 0x33 and 0x36 and batter
// code 0x41 cannot pass.
constexpr CONTROL_Config CONTROL_alternative = {
    0x40,  0xA0,  0x80, 0x100, 0x3000, 0,    0x10, 0,      0x20,  0x1,   0x20,
    0x200, 0x400, 0x10, 0x20,  0x10,   0x20, 0x10, 0x40,   0x200, 0x400, 0x20,
    0,     0x10,  0x40, 0x8,   0x4,    0,    0x20, 0x2000, 0x20,  0x10};
// Bits 10-11 and bits 12-13 hold the two grades CONTROL_SkillLevel reads. They rise together from
// 0 in the first preset to 3 in the last; 0x2890 gives 2 in both.
constexpr uint32_t CONTROL_presets[4] = {0x0226, 0x1471, 0x2890, 0x3CD0};

namespace {

// Indexed by the low four pad bits, giving eighths of a turn. Bits 1 and 2 are opposites (0 and
// 4), as are 4 and 8 (2 and 6); 1 with 4 gives 1, the point between. No direction, or opposites
// held together, gives 8, CONTROL_NOCOMPASS.
constexpr uint8_t compass[16] = {8, 0, 4, 8, 2, 1, 3, 8, 6, 7, 5, 8, 8, 8, 8, 8};

uint32_t optionsword() { return FE_settings.word(FE_OPTIONSWORD); }

// What one test sees of its record.
struct Input {
    // References to the caller's record and a constant table, so an Input must not outlive the
    // call that builds it.
    const CONTROLLER_Slot &rec;
    const CONTROL_Config &cfg;
    // The chord is the held word cut down to 0x3600, the four buttons that serve as modifiers for
    // other presses.
    uint32_t fresh, held, chord;
    bool computer() const { return rec.mode == CONTROLLER_COMPUTER; }
    GAME_Actor *actor() const { return GAME_ActorAt(rec.actor); }
    int base() const { return CONTROL_PadBase(&rec); }
};

using Predicate = bool (*)(const Input &);
// Kind and code together form the key: 0x48 appears under both runners and batter with different
// tests.
struct Condition {
    int kind, code;
    Predicate test;
};

// Chorded direction or button presses: the chord held and a new bit.
template <uint32_t Chord, uint32_t Bit> bool chorded(const Input &in) {
    // The chord must match exactly, so holding 0x600 does not satisfy a 0x400 condition. The
    // second bit must be new, so keeping it down fires once, not every tick.
    return in.chord == Chord && (in.fresh & Bit);
}
template <uint32_t Chord, uint32_t Bit> bool computerchorded(const Input &in) {
    return in.computer() && chorded<Chord, Bit>(in);
}
// Compares the whole new word, so two buttons pressed in the same tick match neither.
template <uint32_t Word> bool newis(const Input &in) { return in.fresh == Word; }

bool holdsball(const Input &in) {
    GAME_Actor *a = in.actor();
    // A record without an actor counts as not holding the ball, which lets the conditions that
    // negate this pass for it.
    return a && GAME_ActorIndex(a) == GAME_block.ballHolder;
}
bool direction(const Input &in) { return CONTROL_ViewCompass(&in.rec) != CONTROL_NOCOMPASS; }

// Runners: the advance and return words with a base named.
bool runadvance(const Input &in) {
    // Directions, 0x800 and the two runner buttons are ignored; anything else held blocks the
    // order. Under the standard table a direction with 0x40 leaves 0 and passes, while adding 0x20
    // leaves 0x20 and fails.
    const uint32_t rest = in.held & ~(in.cfg[14] | in.cfg[13] | 0x80Fu);
    return rest == in.cfg[27] && in.base() != CONTROL_NOBASE;
}
bool runreturn(const Input &in) {
    const uint32_t rest = in.held & ~(in.cfg[14] | in.cfg[13] | 0x80Fu);
    const int b = in.base();
    // Base 0 is refused because a runner cannot be sent back to home.
    return rest == in.cfg[28] && b != CONTROL_NOBASE && b != 0;
}
bool batterfree(const Input &in) { return (in.held & 0x600) == 0; }
bool batterbase(const Input &in) {
    // Base 1 is left out because code 0x48 of the batter answers for it separately.
    const int b = in.base();
    return b != CONTROL_NOBASE && b != 1;
}

constexpr Condition conditions[] = {
    // General.
    {1, 1,
     [](const Input &in) {
         // Both words must match apart from directions, so the button has to be pressed this tick
         // with no other button already down.
         return (in.fresh & ~0xFu) == in.cfg[0] && (in.held & ~0xFu) == in.cfg[0];
     }},
    {1, 2, [](const Input &in) { return in.held == in.cfg[1]; }},
    {1, 3,
     [](const Input &in) { return in.chord == 0x600 || in.chord == 0x400 || in.chord == 0x200; }},
    {1, 4, chorded<0x600, 0x1>},
    {1, 5, chorded<0x600, 0x4>},
    {1, 6, chorded<0x600, 0x8>},
    {1, 7, chorded<0x600, 0x2>},
    {1, 8, chorded<0x600, 0x10>},
    {1, 9, chorded<0x600, 0x800>},
    {1, 10, chorded<0x400, 0x2>},
    {1, 11, chorded<0x400, 0x8>},
    {1, 12, chorded<0x400, 0x1>},
    {1, 13, chorded<0x400, 0x4>},
    {1, 14, chorded<0x200, 0x4>},
    {1, 15, chorded<0x200, 0x1>},
    {1, 16, chorded<0x200, 0x8>},
    {1, 17, chorded<0x200, 0x2>},
    {1, 18, chorded<0x200, 0x800>},
    {1, 19, chorded<0x200, 0x800>},
    {1, 20, chorded<0x400, 0x800>},
    {1, 21, chorded<0x400, 0x10>},
    {1, 22,
     [](const Input &in) {
         // A computer's record may use 0x200 or 0x400 here as well; on a person's record those two
         // do not count.
         return in.fresh == 0x1000 || in.fresh == 0x2000 ||
                (in.computer() && (in.fresh == 0x200 || in.fresh == 0x400));
     }},
    {1, 23, chorded<0x1000, 0x1>},
    {1, 24, chorded<0x1000, 0x2>},
    {1, 25, chorded<0x1000, 0x8>},
    {1, 26, chorded<0x1000, 0x4>},
    {1, 27, chorded<0x1000, 0x800>},
    {1, 28, chorded<0x2000, 0x1>},
    {1, 29, chorded<0x2000, 0x2>},
    {1, 30, chorded<0x2000, 0x8>},
    {1, 31, chorded<0x2000, 0x4>},
    {1, 32, chorded<0x2000, 0x800>},
    {1, 33, chorded<0x2000, 0x20>},
    {1, 34, chorded<0x2000, 0x40>},
    {1, 35, chorded<0x2000, 0x10>},
    {1, 36, computerchorded<0x200, 0x4>},
    {1, 37, computerchorded<0x200, 0x1>},
    {1, 38, computerchorded<0x200, 0x8>},
    {1, 39, computerchorded<0x200, 0x2>},
    {1, 40, computerchorded<0x400, 0x4>},
    {1, 41, computerchorded<0x400, 0x1>},
    {1, 42, computerchorded<0x400, 0x8>},
    {1, 43, computerchorded<0x400, 0x2>},
    {1, 44, newis<0x10>},
    {1, 45, newis<0x20>},
    {1, 46, newis<0x40>},
    {1, 47, newis<0x800>},
    {1, 48, [](const Input &in) { return in.fresh == in.cfg[2]; }},
    {1, 49,
     [](const Input &in) {
         // The low four bits of indexLayout are the slot number, so a press by the other machine's
         // player in a link game is refused.
         return CONTROLLER_IsOnThisMachine(in.rec.indexLayout & 15) && in.fresh == in.cfg[3];
     }},
    {1, 50,
     [](const Input &in) {
         // In such a link game the press counts in play state 36 alone; elsewhere it is accepted
         // in any state.
         if (EMANAGER_IsLinkGame() && GAME_playState != 36) return false;
         return (in.fresh & 0x870) != 0;
     }},
    // Fielders.
    {2, 0x33, [](const Input &in) { return holdsball(in) && (in.fresh & in.cfg[5]); }},
    {2, 0x34, [](const Input &in) { return holdsball(in) && (in.fresh & in.cfg[6]); }},
    {2, 0x35, [](const Input &in) { return !holdsball(in) && (in.fresh & in.cfg[8]); }},
    {2, 0x36, [](const Input &in) { return (in.fresh & in.cfg[7]) != 0; }},
    {2, 0x37,
     [](const Input &in) {
         // A fielder without the ball needs only a direction. The holder is also stopped by the
         // entry 7 button, and by the entry 5 and 6 buttons while his action word is zero.
         if (!direction(in)) return false;
         if (!holdsball(in)) return true;
         if (in.held & in.cfg[7]) return false;
         // Cannot be null here, since holdsball has already found the actor.
         const GAME_Actor *a = in.actor();
         return a->actionWord != 0 || !(in.held & (in.cfg[5] | in.cfg[6]));
     }},
    // Runners.
    {3, 0x38, [](const Input &in) { return (in.held & in.cfg[14]) != 0; }},
    {3, 0x39, [](const Input &in) { return (in.held & in.cfg[13]) != 0; }},
    {3, 0x47, [](const Input &in) { return in.held == in.cfg[11]; }},
    {3, 0x48, [](const Input &in) { return in.held == in.cfg[12]; }},
    {3, 0x49, runadvance},
    {3, 0x4A, runreturn},
    {3, 0x4B,
     [](const Input &in) {
         const GAME_Actor *a = in.actor();
         // The pad names home as 0, but for a runner going forward it is the fourth base: from
         // third, 3 + 1 matches 4.
         const int b = in.base() == 0 ? 4 : in.base();
         return runadvance(in) && a && b == a->base + 1;
     }},
    {3, 0x4C,
     [](const Input &in) {
         const GAME_Actor *a = in.actor();
         // Going back means naming the base the runner's record already holds, not the one before
         // it.
         return runreturn(in) && a && in.base() == a->base;
     }},
    // The pitcher.
    {4, 0x3A,
     [](const Input &in) {
         // The alternative table chooses pitches by direction, so this needs its button together
         // with a direction, matching CONTROL_PitchFromList. The standard table gives each pitch
         // its own button, so a new press is enough.
         if (in.rec.configuration == CONTROL_ALTERNATIVE)
             return (in.held & ~0xFu) == in.cfg[15] && (in.held & 0xF);
         return (in.fresh & in.cfg[15]) != 0;
     }},
    {4, 0x3B, [](const Input &in) { return (in.held & 0xF9F0) == in.cfg[16]; }},
    {4, 0x3C,
     [](const Input &in) {
         // An exact match keeps this apart from code 0x3A, which uses the same 0x10 button with a
         // direction.
         if (in.rec.configuration == CONTROL_ALTERNATIVE) return in.held == in.cfg[17];
         // The mask 0xF9F0 drops the directions and 0x600, so 0xA01 still reads as 0x800, while
         // 0x840 does not.
         return (in.held & 0xF9F0) == in.cfg[17];
     }},
    {4, 0x3D,
     [](const Input &in) { return in.base() != CONTROL_NOBASE && (in.fresh & in.cfg[18]); }},
    {4, 0x3E, [](const Input &in) { return in.held == in.cfg[19]; }},
    {4, 0x3F, [](const Input &in) { return in.held == in.cfg[20]; }},
    {4, 0x40, [](const Input &in) { return (in.held & in.cfg[21]) != 0; }},
    // The batter.
    {5, 0x41, [](const Input &in) { return batterfree(in) && (in.held & in.cfg[22]); }},
    {5, 0x42, [](const Input &in) { return batterfree(in) && (in.held & in.cfg[24]); }},
    {5, 0x43,
     [](const Input &in) { return batterfree(in) && (in.held & in.cfg[23]) == in.cfg[23]; }},
    {5, 0x44,
     [](const Input &in) {
         // The entry 24 button and directions may accompany entry 29, but nothing else: 0x2041
         // passes under the standard table and 0x2010 fails.
         return batterfree(in) && (in.held & in.cfg[29]) &&
                !(in.held & ~(in.cfg[24] | in.cfg[29] | 0xFu));
     }},
    {5, 0x48,
     [](const Input &in) { return batterfree(in) && in.base() == 1 && !(in.held & ~0xFu); }},
    {5, 0x49,
     [](const Input &in) {
         // The batter's own three buttons may stay down while a base is named. Entry 27 is 0 in
         // both tables, so nothing beyond them may be held.
         const uint32_t rest = in.held & ~(in.cfg[22] | in.cfg[23] | in.cfg[24] | 0xFu);
         return batterfree(in) && rest == in.cfg[27] && batterbase(in);
     }},
    {5, 0x4D,
     [](const Input &in) {
         return batterfree(in) && (in.held & ~0xFu) == in.cfg[30] && batterbase(in);
     }},
};

// Where each kind and code finds its condition: an index into conditions plus one (0: no
// such condition), the first of the table's entries for the pair.
constexpr int CONDITIONKINDS = 6, CONDITIONCODES = 128;
// Evaluated at compile time, so a lookup costs one array read and no start-up code has to run
// first.
constexpr auto conditionindex = [] {
    std::array<uint8_t, CONDITIONKINDS * CONDITIONCODES> index{};
    constexpr size_t count = sizeof conditions / sizeof conditions[0];
    static_assert(count < 255, "an index fits a byte");
    // Runs from the last row to the first, so for a repeated pair the earlier row is written last
    // and wins.
    for (size_t i = count; i-- > 0;) {
        const Condition &c = conditions[i];
        // Reaching this throw during constant evaluation stops the build, so a row outside the
        // index cannot go unnoticed.
        if (c.kind < 0 || c.kind >= CONDITIONKINDS || c.code < 0 || c.code >= CONDITIONCODES)
            throw "a condition's kind and code fit the index";
        index[size_t(c.kind * CONDITIONCODES + c.code)] = uint8_t(i + 1);
    }
    return index;
}();

} // namespace

int32_t CONTROL_ConfigForDevice(int deviceClass) {
    return deviceClass == 3 ? CONTROL_ALTERNATIVE : CONTROL_STANDARD;
}

// A null record, or any configuration value other than the alternative one, falls back to the
// standard masks.
const CONTROL_Config &CONTROL_RecordConfig(const CONTROLLER_Slot *record) {
    return record && record->configuration == CONTROL_ALTERNATIVE ? CONTROL_alternative
                                                                  : CONTROL_standard;
}

CONTROLLER_Slot *CONTROL_ActorRecord(const GAME_Actor *actor) {
    return actor ? CONTROLLER_Record(actor->controller) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Options

void CONTROL_SelectConfig(int n) {
    // Values 0 to 3 name a preset and 4 the custom word; anything else leaves the settings
    // untouched.
    if (n < 0 || n > 4) return;
    FE_settings.byte(FE_CONTROLPRESET) = uint8_t(n);
    FE_settings.setword(FE_OPTIONSWORD,
                        n < 4 ? CONTROL_presets[n] : FE_settings.word(FE_CUSTOMOPTIONS));
}

void CONTROL_ApplyConfig(int n) {
    const int was = FE_settings.byte(FE_CONTROLPRESET);
    const uint32_t word = optionsword();
    // The word the stored preset stands for. If the word in force differs from it, the options
    // were edited after that preset was selected.
    const uint32_t selected = was < 4 ? CONTROL_presets[was] : FE_settings.word(FE_CUSTOMOPTIONS);
    // Choosing another preset discards such edits; choosing the same one again, with nothing
    // edited, just reloads it.
    if (n != was || std::memcmp(&word, &selected, 4) == 0) {
        CONTROL_SelectConfig(n);
        return;
    }
    // An edited word may equal a preset after all. With preset 1 stored and the word now 0x2890,
    // preset 2 is selected rather than a custom set.
    for (int p = 0; p < 4; p++)
        if (std::memcmp(&word, &CONTROL_presets[p], 4) == 0) {
            CONTROL_SelectConfig(p);
            return;
        }
    // Must be stored before selecting 4, because CONTROL_SelectConfig(4) loads the word in force
    // from here.
    FE_settings.setword(FE_CUSTOMOPTIONS, word);
    CONTROL_SelectConfig(4);
}

int CONTROL_PersonPlays() {
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        const int side = CONTROLLER_Side(n);
        if ((side == 0 || side == 1) && CONTROLLER_slots[n].mode != CONTROLLER_COMPUTER) return 1;
    }
    return 0;
}

uint32_t CONTROL_GradeWord() {
    const uint32_t word = optionsword();
    if (GAME_state[GAME_DERBY] || CONTROL_PersonPlays()) return word;
    // Replaces the bits under the grades mask and keeps the player's other options.
    return (word & ~TUNE_COMPUTER_GAME_GRADES) | (TUNE_COMPUTER_GAME_WORD & TUNE_COMPUTER_GAME_GRADES);
}

// The human grade is read straight and the computer's is inverted: with 0x2890 in force a human
// team gets 2 and a computer team 3 - 2 = 1. Without an actor the answer is 1.
int CONTROL_SkillLevel(const GAME_Actor *actor) {
    if (!actor) return 1;
    if (CONTROLLER_ActorTeamIsHuman(actor)) return int((optionsword() >> 10) & 3);
    return 3 - int((CONTROL_GradeWord() >> 12) & 3);
}

int CONTROL_AnyHeld(int mask, int n) {
    // For one valid controller the result is the matching bits themselves, not 1, and its side is
    // not checked. Any other n asks every controller that is on a side.
    if (n >= 0 && n < GAME_CONTROLLERS) return CONTROLLER_slots[n].heldButtons & mask;
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if (CONTROLLER_Side(c) != CONTROLLER_SIDENONE && (CONTROLLER_slots[c].heldButtons & mask))
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The pad

int CONTROL_SlotCompass(const CONTROLLER_Slot *record) {
    return record ? compass[record->heldButtons & 0xF] : int(CONTROL_NOCOMPASS);
}

int CONTROL_PadCompass(const GAME_Actor *actor) {
    return CONTROL_SlotCompass(CONTROL_ActorRecord(actor));
}

int CONTROL_ViewCompass(const CONTROLLER_Slot *record) {
    const int c = CONTROL_SlotCompass(record);
    // A link game uses the pad unturned, so the answer does not depend on this machine's camera.
    if (c == CONTROL_NOCOMPASS || GAME_linkGame) return c;
    // The remainder of a negative number is negative in C++, hence the added 8: compass 1 with
    // view 3 gives -2, then 6.
    return ((c - CAMERA_ViewDirection()) % 8 + 8) % 8;
}

int CONTROL_PadBase(const CONTROLLER_Slot *record) {
    if (!record) return CONTROL_NOBASE;
    // A direction pressed this tick overrides those still held, so tapping up while holding right
    // names second. On a diagonal the order of the tests below decides, right before up.
    const uint32_t pad =
        record->newButtons & 0xF ? record->newButtons & 0xFu : record->heldButtons & 0xFu;
    if (pad & CONTROLLER_RIGHT) return 1;
    if (pad & CONTROLLER_UP) return 2;
    if (pad & CONTROLLER_LEFT) return 3;
    if (pad & CONTROLLER_DOWN) return 0;
    return CONTROL_NOBASE;
}

int CONTROL_PadPointsAtBase(const GAME_Actor *actor, int base) {
    // No base to point at counts as a match, even for an actor without a record.
    if (base == CONTROL_NOBASE) return 1;
    const CONTROLLER_Slot *record = CONTROL_ActorRecord(actor);
    if (!record) return 0;
    const uint32_t pad =
        record->newButtons & 0xF ? record->newButtons & 0xFu : record->heldButtons & 0xFu;
    // Indexed by base, with home at 0. Each base is checked on its own, so a diagonal points at
    // two bases here, where CONTROL_PadBase would choose one.
    static constexpr uint32_t bit[4] = {CONTROLLER_DOWN, CONTROLLER_RIGHT, CONTROLLER_UP,
                                        CONTROLLER_LEFT};
    return base >= 0 && base < 4 && (pad & bit[base]) ? 1 : 0;
}

int CONTROL_RunnerInput(const GAME_Actor *actor) {
    const CONTROLLER_Slot *record = CONTROL_ActorRecord(actor);
    if (!record) return 0;
    const CONTROL_Config &cfg = CONTROL_RecordConfig(record);
    const uint32_t mask = cfg[31] | cfg[9] | cfg[10] | cfg[11] | cfg[12];
    // Three answers: 0 without a record, 1 with a record but no new runner button, 2 with one.
    return record->newButtons & mask ? 2 : 1;
}

// Clearing the new bit hides the press from later tests in the same tick. The held bit stays, so
// the button does not become new again until it is released and pressed.
void CONTROL_ConsumeButton(CONTROLLER_Slot *record, int code) {
    if (record && code == 1)
        record->newButtons = uint16_t(record->newButtons & ~CONTROL_RecordConfig(record)[0]);
}

// ---------------------------------------------------------------------------------------
// Pitches by button

int CONTROL_PitchFromList(const CONTROLLER_Slot *record, const int *list, int count) {
    if (!record) return CONTROL_NOPITCH;
    int entry = -1;
    const uint32_t held = record->heldButtons;
    if (record->configuration == CONTROL_ALTERNATIVE) {
        // On a diagonal the first match wins, so left with down picks entry 1.
        if (held & 0xF) {
            if (held & CONTROLLER_LEFT)
                entry = 1;
            else if (held & CONTROLLER_DOWN)
                entry = 2;
            else if (held & CONTROLLER_RIGHT)
                entry = 3;
            else if (held & CONTROLLER_UP)
                entry = 0;
        }
    } else {
        // The button's place in the order below is its place in the list: 0x800 is entry 0 and
        // 0x20 entry 3. With several held, the earliest wins.
        const uint32_t b = held & CONTROL_standard[15];
        static constexpr uint32_t order[4] = {0x800, 0x40, 0x10, 0x20};
        for (int i = 0; i < 4 && entry < 0; i++)
            if (b & order[i]) entry = i;
    }
    // A button beyond the end of the list chooses nothing: with three pitches, entry 3 gives
    // CONTROL_NOPITCH.
    return entry >= 0 && entry < count && entry < 4 ? list[entry] : CONTROL_NOPITCH;
}

int CONTROL_PitchFromButtons(const CONTROLLER_Slot *record) {
    int list[4] = {CONTROL_NOPITCH, CONTROL_NOPITCH, CONTROL_NOPITCH, CONTROL_NOPITCH};
    const int count = ATBAT_ListPitchTypes(list);
    // The count is clamped to the array's four places before it is used as a bound.
    return CONTROL_PitchFromList(record, list, count < 0 ? 0 : count > 4 ? 4 : count);
}

int CONTROL_PitchFromActor(const GAME_Actor *actor) {
    return CONTROL_PitchFromButtons(CONTROL_ActorRecord(actor));
}

// ---------------------------------------------------------------------------------------
// Conditions

int CONTROL_Test(const CONTROLLER_Slot *record, int kind, int code) {
    if (!record || kind < 0 || kind >= CONDITIONKINDS || code < 0 || code >= CONDITIONCODES)
        return 0;
    // Zero marks an unused pair, so stored positions are one higher than the row they mean.
    const int entry = conditionindex[size_t(kind * CONDITIONCODES + code)];
    if (!entry) return 0;
    const Input in{*record, CONTROL_RecordConfig(record), record->newButtons, record->heldButtons,
                   record->heldButtons & 0x3600u};
    return conditions[entry - 1].test(in) ? 1 : 0;
}

int CONTROL_AnySideTest(int side, int kind, int code) {
    // Side -1 asks every slot, including those on no side.
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if ((side == -1 || CONTROLLER_Side(c) == side) &&
            CONTROL_Test(&CONTROLLER_slots[c], kind, code))
            return 1;
    return 0;
}
