/*
 * Reads joysticks through the platform layer and reshapes their state into pad bits or a two-stick
 * port word. countjoysticks stores the device count that bounds each device number, so reads
 * return 0 until it has run. The pad and port functions build on readjoystick.
 */
#include "joystick.h"

#include "platjoystick.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<int> devicecount{0};

// Pad bits of buttons 1..10 (buttons 5 and 8 share one).
constexpr int padbits[10] = {0x10, 0x40, 0x20, 0x80, 0x100, 0x200, 0x400, 0x100, 0x8000, 0x10000};

bool isdevice(int n) { return n >= 0 && n < devicecount.load(); }

} // namespace

int initjoysticks() { return countjoysticks(); }

int countjoysticks() {
    const int n = plat_joycount();
    devicecount.store(n);
    for (int i = 0; i < n; i++) {
        PLATJOYINFO info;
        plat_joyinfo(i, &info);
    }
    return n;
}

int readjoystick(int n, uint32_t *buttons, uint32_t *x, uint32_t *y, uint32_t *z, uint32_t *r,
                 uint32_t *u, uint32_t *v, uint32_t *pov) {
    if (!isdevice(n)) return 0;
    PLATJOYSTATE state;
    if (!plat_joyread(n, &state)) return 0;
    // The order must match state.axis. Null outputs are skipped, and a failed read leaves all
    // outputs untouched.
    uint32_t *axes[PLATJOY_AXES] = {x, y, z, r, u, v};
    for (int a = 0; a < PLATJOY_AXES; a++)
        if (axes[a]) *axes[a] = state.axis[a];
    if (buttons) *buttons = state.buttons;
    if (pov) *pov = state.pov;
    return 1;
}

int getjoystickinfo(int n, char *name, int *buttons, uint32_t *caps) {
    if (!isdevice(n)) return 0;
    PLATJOYINFO info;
    if (!plat_joyinfo(n, &info)) return 0;
    // A device that is listed but cannot be read now counts as missing, and no output has been
    // written yet.
    if (!readjoystick(n, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
        return 0;
    if (buttons) *buttons = info.buttons;
    if (caps) {
        *caps = info.hats > 0 ? JOYCAPS_POV : 0;
        // One bit per axis: three axes set the low bits to 7.
        for (int a = 0; a < info.axes; a++) *caps |= 1u << a;
    }
    if (name) {
        std::strncpy(name, info.name, JOYNAME_SIZE - 1);
        // strncpy leaves no terminator when the name fills the space.
        name[JOYNAME_SIZE - 1] = 0;
    }
    return 1;
}

int readjoypad(int n) {
    uint32_t buttons = 0, x = 0, y = 0;
    if (!readjoystick(n, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    int pad = 0;
    for (int b = 0; b < 10; b++)
        if (buttons & (1u << b)) pad |= padbits[b];
    // Positions from 0x6000 to 0xA000 count as centred. A centred pad with no buttons returns 0,
    // just like a missing one.
    if (x > 0xA000)
        pad |= JOYPAD_RIGHT;
    else if (x < 0x6000)
        pad |= JOYPAD_LEFT;
    if (y > 0xA000)
        pad |= JOYPAD_DOWN;
    else if (y < 0x6000)
        pad |= JOYPAD_UP;
    return pad;
}

// Each stick has two button bits from bit 0 and two presence bits from bit 8. With both present
// and the second stick's first button held, the word is 0xF04. A missing stick leaves its bits
// clear and its two positions unwritten.
void readjoyportxy(uint32_t *word, uint32_t *positions) {
    uint32_t result = 0;
    for (int j = 0; j < 2; j++) {
        uint32_t buttons = 0, x = 0, y = 0;
        if (!readjoystick(j, &buttons, &x, &y, nullptr, nullptr, nullptr, nullptr, nullptr))
            continue;
        result |= (buttons & 3u) << (2 * j);
        result |= 3u << (8 + 2 * j);
        if (positions) {
            positions[2 * j] = x;
            positions[2 * j + 1] = y;
        }
    }
    if (word) *word = result;
}

void readjoyport(uint32_t *word) { readjoyportxy(word, nullptr); }
