// Controller devices: the keyboard through the key-state table and its key tables, and
// joysticks 0..2 through their records in the "JSTICKS" block, with button mappings by
// the number of buttons, for play (game mode) or for menus.
#include "controller.h"

#include "fe.h"
#include "gameblock.h"
#include "joystick.h"
#include "keyboard.h"
#include "mem.h"
#include "pause.h"

#include <atomic>
#include <cstring>

namespace {

// One key and the button bits it gives. Several keys may give the same bits.
struct Key {
    uint8_t scan;
    uint16_t bits;
};

// PC set-1 scan codes.
enum : uint8_t {
    K_ESC = 0x01,
    K_1 = 0x02,
    K_2 = 0x03,
    K_3 = 0x04,
    K_4 = 0x05,
    K_TAB = 0x0F,
    K_W = 0x11,
    K_ENTER = 0x1C,
    K_CTRL = 0x1D,
    K_A = 0x1E,
    K_S = 0x1F,
    K_D = 0x20,
    K_LSHIFT = 0x2A,
    K_RSHIFT = 0x36,
    K_ALT = 0x38,
    K_UP = 0x48,
    K_LEFT = 0x4B,
    K_RIGHT = 0x4D,
    K_END = 0x4F,
    K_DOWN = 0x50,
    K_DELETE = 0x53,
};

// In play all held keys are combined, so Up with Right gives 0x05. Enter, A and both Shift keys
// share 0x10, and holding two of them adds nothing.
constexpr Key fullgame[] = {
    {K_ENTER, 0x10},   {K_ESC, 0x80},   {K_UP, 0x01},     {K_RIGHT, 0x04},  {K_DOWN, 0x02},
    {K_LEFT, 0x08},    {K_S, 0x800},    {K_A, 0x10},      {K_D, 0x40},      {K_W, 0x20},
    {K_DELETE, 0x100}, {K_1, 0x200},    {K_2, 0x400},     {K_3, 0x1000},    {K_4, 0x2000},
    {K_TAB, 0x20},     {K_CTRL, 0x800}, {K_RSHIFT, 0x10}, {K_LSHIFT, 0x10}, {K_ALT, 0x40},
    {K_END, 0x20},
};
// The letters, digits, Shift, Alt and End have no effect in play while this table is in use.
constexpr Key shortgame[] = {
    {K_ENTER, 0x10}, {K_ESC, 0x80},     {K_UP, 0x01},  {K_RIGHT, 0x04}, {K_DOWN, 0x02},
    {K_LEFT, 0x08},  {K_DELETE, 0x100}, {K_TAB, 0x20}, {K_CTRL, 0x800},
};
// Searched in this order; the first key held wins.
constexpr Key menu[] = {
    {K_ENTER, 0x80}, {K_ESC, 0x100},    {K_UP, 0x01},      {K_DOWN, 0x02}, {K_LEFT, 0x08},
    {K_RIGHT, 0x04}, {K_CTRL, 0x800},   {K_1, 0x200},      {K_2, 0x400},   {K_3, 0x1000},
    {K_4, 0x2000},   {K_LSHIFT, 0x800}, {K_RSHIFT, 0x800}, {K_ALT, 0x20},
};

// Joystick buttons 1..10 by button-count class, game and menu mode.
constexpr uint16_t gamebuttons[4][10] = {
    {0x10, 0x20},
    {0x10, 0x20, 0x800, 0x40},
    {0x10, 0x40, 0x800, 0x20, 0x200, 0x400, 0x1000, 0x2000},
    {0x10, 0x800, 0x40, 0x20, 0x200, 0x400, 0x1000, 0x2000, 0x100, 0x80},
};
// Zero entries, written or left out at the end of a row, are buttons that add nothing to the word.
constexpr uint16_t menubuttons[4][10] = {
    {0x10, 0x800},
    {0x100, 0, 0, 0x80},
    {0x800, 0x80, 0x40, 0x100},
    {0x100, 0, 0x80},
};

// Picks the row of the mapping tables: 2 or 3 buttons give 0, 4 to 7 give 1, 8 or 9 give 2, and 10
// or more give 3.
int buttonclass(int buttons) { return buttons >= 10 ? 3 : buttons >= 8 ? 2 : buttons >= 4 ? 1 : 0; }

std::atomic<int> keyboardoff{0}, shortkeys{0}, arrows{1};
std::atomic<int> enumerated{0};
uint8_t *block = nullptr;
int devices = 0, usable = 0;

// The block holds all joystick records first and then all axis records, so the device count
// locates the second array. With three devices the 44-byte records end at byte 132, where the axes
// start. There is no range check here: callers look up record(j) first.
CONTROLLER_Axes *axes(int j) {
    return reinterpret_cast<CONTROLLER_Axes *>(block + devices * sizeof(CONTROLLER_Joystick)) + j;
}
CONTROLLER_Joystick *record(int j) {
    return block && j >= 0 && j < devices ? reinterpret_cast<CONTROLLER_Joystick *>(block) + j
                                          : nullptr;
}
int buttoncount(const CONTROLLER_Joystick *r) { return (r->flags >> 2) & 15; }

// The usable record of joystick j, null when there is none. Records are by device number,
// so a usable stick after one that was skipped is still read.
CONTROLLER_Joystick *usablejoystick(int j) {
    CONTROLLER_Joystick *r = record(j);
    return r && (r->flags & 1) ? r : nullptr;
}

void enumerate() {
    if (!enumerated.load()) CONTROLLER_EnumJoysticks();
}

// Joystick j read and mapped; its button count in *buttons (0 when it reads nothing).
int readjoystickword(int j, int game, int *buttons = nullptr) {
    // Set before the early returns, so that a missing or failing stick reports 0 buttons.
    if (buttons) *buttons = 0;
    CONTROLLER_Joystick *r = usablejoystick(j);
    if (!r) return 0;
    uint32_t pressed = 0, x = 0, y = 0;
    if (!readjoystick(j, &pressed, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    // The axes must be stored before CONTROLLER_JoystickState, which derives the directions from
    // them.
    axes(j)->x = x;
    axes(j)->y = y;
    CONTROLLER_JoystickState(j, pressed);
    if (buttons) *buttons = buttoncount(r);
    return CONTROLLER_MapJoystick(r->state, buttoncount(r), game);
}

bool held(uint8_t scan) { return keyheld(scan) != 0; }

// Whether any key of a table is down or waits for its reading, looked at in the key-state
// table itself (where the window thread and the tests put them). With none, every reading
// of the table would answer up and mark nothing, so it need not be read key by key.
template <size_t N> bool anydown(const Key (&keys)[N]) {
    uint8_t any = 0;
    for (const Key &k : keys) any |= keystate[k.scan].load(std::memory_order_relaxed);
    return any != 0;
}

} // namespace

void CONTROLLER_EnumJoysticks() {
    if (enumerated.load()) return;
    devices = countjoysticks();
    usable = 0;
    // Finding no devices still counts as enumerated, so later reads do not search again until
    // CONTROLLER_ForgetJoysticks.
    if (devices <= 0) {
        devices = 0;
        enumerated.store(1);
        return;
    }
    // The 100 bytes per device cover both of its records, 44 and 36 bytes long.
    if (ramheapexists()) block = static_cast<uint8_t *>(reservememadr("JSTICKS", devices * 100, 0));
    if (!block) {
        devices = 0;
        enumerated.store(1);
        return;
    }
    // A device skipped in the loop below keeps zero flags, which is how usablejoystick knows to
    // refuse it.
    std::memset(block, 0, size_t(devices) * 100);
    for (int d = 0; d < devices; d++) {
        char name[JOYNAME_SIZE] = {};
        int buttons = 0;
        uint32_t caps = 0;
        if (!getjoystickinfo(d, name, &buttons, &caps) || buttons < 2 || !(caps & JOYCAPS_X) ||
            !(caps & JOYCAPS_Y))
            continue;
        // The state word has room for ten buttons, in bits 4 to 13, and the mapping rows have ten
        // entries.
        if (buttons > 10) buttons = 10;
        CONTROLLER_Joystick *r = record(d);
        // Four buttons give 1 | 4 << 2 = 17: the usable bit and the count above it.
        r->flags = uint8_t(1 | buttons << 2);
        const size_t len = strnlen(name, sizeof r->name - 1);
        std::memcpy(r->name, name, len);
        r->name[len] = 0;
        r->state = 0;
        CONTROLLER_Axes *a = axes(d);
        *a = {0, 0, 0xFFFF, 0xFFFF, 0, 0, 0x3FFF, 0x3FFF, (1u << buttons) - 1};
        readjoystick(d, nullptr, &a->x, &a->y, nullptr, nullptr, nullptr, nullptr, nullptr);
        usable++;
    }
    enumerated.store(1);
}

void CONTROLLER_ForgetJoysticks() {
    if (block) releasememadr(block);
    block = nullptr;
    devices = usable = 0;
    enumerated.store(0);
}

CONTROLLER_Joystick *CONTROLLER_JoystickRecord(int j) { return record(j); }

// Builds the state word from the raw buttons and the stored axes. Buttons move up four bits to
// leave room for the directions.
void CONTROLLER_JoystickState(int j, uint32_t buttons) {
    CONTROLLER_Joystick *r = record(j);
    if (!r) return;
    const CONTROLLER_Axes &a = *axes(j);
    uint32_t state = (buttons & a.buttonMask) << 4;
    // An axis whose range is too small for its half width gives no direction. The values set at
    // enumeration pass, 65535 against 32766.
    if (a.xMax - a.xMin > 2 * a.xHalf) {
        // The thresholds lie at a quarter and three quarters of the range. For 0 to 65535, q is
        // 16383 and u is 32767 + 16383 = 49150, so x up to 16383 is left, x above 49150 is right
        // and the rest is centred.
        const uint32_t s = a.xMin + a.xMax, q = s >> 2, u = (s >> 1) + ((s >> 1) >> 1);
        if (a.x <= q)
            state |= CONTROLLER_LEFT;
        else if (a.x > u)
            state |= CONTROLLER_RIGHT;
    }
    if (a.yMax - a.yMin > 2 * a.yHalf) {
        const uint32_t s = a.yMin + a.yMax, q = s >> 2, u = (s >> 1) + ((s >> 1) >> 1);
        if (a.y <= q)
            state |= CONTROLLER_UP;
        else if (a.y > u)
            state |= CONTROLLER_DOWN;
    }
    r->state = uint16_t(state);
}

int CONTROLLER_MapJoystick(int state, int buttons, int game) {
    if (buttons < 2) return 0;
    const int cls = buttonclass(buttons);
    const int pressed = (state >> 4) & 0x3FF;
    int word = state & CONTROLLER_DIRECTIONS;
    // Sticks with 2 or 3 buttons get one more action from pressing the first two together. It
    // replaces the bits of the single buttons.
    if (cls == 0 && (pressed & 3) == 3) return word | (game ? 0x40 : 0x20);
    const uint16_t *map = game ? gamebuttons[cls] : menubuttons[cls];
    // Button 3 of a four-button stick arrives as state 0x40, so pressed is 4, b is 2 and the game
    // map adds 0x800.
    for (int b = 0; b < 10; b++)
        if (pressed & (1 << b)) word |= map[b];
    return word;
}

// A menu reading returns the bits of a single key, a game reading those of all held keys.
// joystickButtons is the button count of the stick sharing the controller, or 0 when there is
// none.
int CONTROLLER_ReadKeyboard(int game, int joystickButtons) {
    if (keyboardoff.load()) return 0;
    if (!game) {
        if (!anydown(menu)) return 0;
        for (const Key &k : menu)
            if (held(k.scan)) return k.bits;
        return 0;
    }
    int word = 0;
    if (shortkeys.load()) {
        if (!anydown(shortgame)) return 0;
        for (const Key &k : shortgame)
            if (held(k.scan)) word |= k.bits;
    } else {
        if (!anydown(fullgame)) return 0;
        for (const Key &k : fullgame)
            if (held(k.scan)) word |= k.bits;
    }
    // With the arrows off, the stick alone steers a shared controller.
    if (!arrows.load() && joystickButtons) word &= ~CONTROLLER_DIRECTIONS;
    // Beside a stick of up to three buttons, the keyboard's 0x40 becomes 0x20 and its 0x800
    // becomes 0x10, the bits such a stick gives with its single buttons in play.
    if (joystickButtons >= 1 && joystickButtons <= 3) {
        if (word & 0x40) word = (word & ~0x40) | 0x20;
        if (word & 0x800) word = (word & ~0x800) | 0x10;
    }
    return word;
}

// Device 0 is the keyboard and devices 1 to 3 are joysticks 0 to 2. Menus read each device by
// itself; in play the keyboard may be added to one joystick's controller.
int CONTROLLER_ReadDevice(int n, int game) {
    enumerate();
    if (n < 0 || n >= 4) return 0;
    const bool linkoption = FE_linkOption != 0;
    if (linkoption && n >= 2) return 0;
    if (!game) return n == 0 ? CONTROLLER_ReadKeyboard(0, 0) : readjoystickword(n - 1, 0);
    const bool linkgame = GAME_linkGame != 0;
    // Turning the arrows off outside a link game also ends the sharing: the keyboard then serves
    // controller 0 alone.
    if (!arrows.load() && !linkgame)
        return n == 0 ? CONTROLLER_ReadKeyboard(1, 0) : readjoystickword(n - 1, 1);

    // Who shares the keyboard.
    int k = 0;
    // While a pause page takes input, its local owner gets the keyboard, ahead of the choice by
    // sides below.
    if (PAUSE_IsMenuOpen() && PAUSE_IsOwnerLocal() && PAUSE_GetOwnerController() == n &&
        PAUSE_PageInputMode()) {
        k = n;
    } else if (CONTROLLER_Side(0) != CONTROLLER_SIDENONE) {
        k = 0;
    } else if (linkoption) {
        if (CONTROLLER_linkRole == 1) {
            k = CONTROLLER_Side(1) != CONTROLLER_SIDENONE ? 1 : 0;
        } else {
            for (int c = 2; c <= 3 && !k; c++)
                if (CONTROLLER_GetDevice(c) != 0 && CONTROLLER_Side(c) != CONTROLLER_SIDENONE)
                    k = c;
        }
    } else {
        for (int c = 1; c <= 3 && !k; c++)
            if (CONTROLLER_Side(c) != CONTROLLER_SIDENONE) k = c;
        // With nobody on a side, device 1 reads the keyboard too, while a call for device 0 leaves
        // k at 0 and reads it as well.
        if (!k && n != 0) k = 1;
    }
    if (n == 0) return k == 0 || linkgame ? CONTROLLER_ReadKeyboard(1, 0) : 0;
    int buttons = 0;
    int word = readjoystickword(n - 1, 1, &buttons);
    // If no stick answered, buttons is 0 and the keyboard keeps its arrows and all its bits.
    if (n == k) word |= CONTROLLER_ReadKeyboard(1, buttons);
    return word;
}

int CONTROLLER_DeviceIsPresent(int d) {
    if (d == 0) return 1;
    if (FE_linkOption && d >= 2) return 0;
    return d >= 1 && usablejoystick(d - 1) ? 1 : 0;
}

// A stick with 6 buttons is in row 1 and gives 2; one with 10 gives 4. The keyboard and a missing
// stick give 0.
int CONTROLLER_DeviceClass(int d) {
    enumerate();
    const CONTROLLER_Joystick *r = d >= 1 ? usablejoystick(d - 1) : nullptr;
    if (!r) return 0;
    static constexpr int classes[4] = {3, 2, 1, 4};
    return classes[buttonclass(buttoncount(r))];
}

// The keyboard is the extra one. This does not enumerate, so before the first enumeration the
// answer is 1.
int CONTROLLER_DeviceCount() { return usable + 1; }
void CONTROLLER_DisableKeyboard() { keyboardoff.store(1); }
void CONTROLLER_EnableKeyboard() { keyboardoff.store(0); }
void CONTROLLER_UseShortGameKeys() { shortkeys.store(1); }
void CONTROLLER_UseFullGameKeys() { shortkeys.store(0); }
void CONTROLLER_SetKeyboardArrows(int on) { arrows.store(on ? 1 : 0); }
