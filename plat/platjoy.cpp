/*
 * Reads joysticks and game controllers through SDL by polling, and can attach virtual pads for
 * scripted runs. The public functions that touch devices take joylock first, and the helpers they
 * share rely on it being held; SDL's joystick side is brought up on first use by start. A device
 * number is turned into an open handle by device, which reopens it after an unplug. From there a
 * controller with a known layout is read by button role, any other stick by raw index. Fake pads
 * are set through their raw inputs, so reading them back follows the same path as real hardware.
 */
#include "platjoystick.h"

#include "plathost.h"

#include "platwinback.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

std::mutex joylock; // everything below
// A failed start is remembered and not tried again.
int started = 0;    // 1 running, -1 could not start
std::array<SDL_Joystick *, PLATJOY_MAX> opened{};
// The same devices opened as game controllers when SDL knows their layout, else null.
std::array<SDL_GameController *, PLATJOY_MAX> pads{};

// The fake pads: the handles their inputs are set through, and the same as a game controller
// to find which raw input each role is read from.
struct Fake {
    SDL_Joystick *stick = nullptr;
    SDL_GameController *pad = nullptr;
};
// Filled from the front and never shortened, so the entries below fakecount have both handles set.
std::array<Fake, PLATJOY_FAKEMAX> fakes{};
int fakecount = 0;

// A trigger's raw input at rest or pressed all the way.
void settrigger(const Fake &f, SDL_GameControllerAxis role, bool down) {
    const SDL_GameControllerButtonBind b = SDL_GameControllerGetBindForAxis(f.pad, role);
    // The raw axis spans -32768..32767 while SDL reports a trigger as 0..32767, so a trigger at
    // rest is the lowest raw value, not 0.
    if (b.bindType == SDL_CONTROLLER_BINDTYPE_AXIS)
        SDL_JoystickSetVirtualAxis(f.stick, b.value.axis, down ? 32767 : -32768);
}

void attachfakes() {
    long n = 0;
    const int found = plat_envnumber("QV_FAKE_PADS", 0, PLATJOY_FAKEMAX, &n);
    if (found < 0)
        std::fprintf(stderr, "QV_FAKE_PADS=%s: a number of pads 0..%d is wanted; none attached\n",
                     std::getenv("QV_FAKE_PADS"), PLATJOY_FAKEMAX);
    if (found <= 0) return;
    for (int k = 0; k < n; k++) {
        char name[32];
        std::snprintf(name, sizeof name, "Quorvane Fake Pad %d", k + 1);
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        const int device = SDL_JoystickAttachVirtualEx(&desc);
        Fake f;
        f.stick = device >= 0 ? SDL_JoystickOpen(device) : nullptr;
        // Both handles are needed: the stick to set inputs, the pad to look up its bindings. If
        // either fails, this pad is closed and then detached, and the pads attached before it
        // stay.
        f.pad = f.stick && SDL_IsGameController(device) ? SDL_GameControllerOpen(device) : nullptr;
        if (!f.pad) {
            std::fprintf(stderr, "QV_FAKE_PADS: fake pad %d could not be attached: %s\n", k + 1,
                         SDL_GetError());
            if (f.stick) SDL_JoystickClose(f.stick);
            if (device >= 0) SDL_JoystickDetachVirtual(device);
            return;
        }
        // A new virtual axis stands at 0, which would read as a trigger pulled about half way,
        // right at the threshold for a pressed button.
        settrigger(f, SDL_CONTROLLER_AXIS_TRIGGERLEFT, false);
        settrigger(f, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false);
        fakes[size_t(fakecount++)] = f;
    }
}

bool start() {
    if (!started) {
        started = plat_sdlinit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) ? 1 : -1;
        // Read by polling: events nobody takes would only fill SDL's queue.
        if (started == 1) {
            SDL_JoystickEventState(SDL_IGNORE);
            SDL_GameControllerEventState(SDL_IGNORE);
            attachfakes();
        }
    }
    return started == 1;
}

// Starts the joysticks if need be, so a script can set a fake pad before anything else has asked
// for a device.
const Fake *fake(int k) {
    if (!start() || k < 0 || k >= fakecount) return nullptr;
    const Fake &f = fakes[size_t(k)];
    return SDL_JoystickGetAttached(f.stick) ? &f : nullptr;
}

int count() {
    const int n = SDL_NumJoysticks();
    // The cap keeps device numbers inside opened and pads; an SDL error counts as no devices.
    return n < 0 ? 0 : n > PLATJOY_MAX ? PLATJOY_MAX : n;
}

// The open device n, opened again when it was unplugged; null when it is not there.
SDL_Joystick *device(int n) {
    if (n < 0 || n >= PLATJOY_MAX || !start() || n >= count()) return nullptr;
    SDL_Joystick *&j = opened[static_cast<size_t>(n)];
    SDL_GameController *&g = pads[static_cast<size_t>(n)];
    // The controller is closed before the joystick it was opened on, and both slots are cleared so
    // that the block below opens the device afresh.
    if (j && !SDL_JoystickGetAttached(j)) {
        if (g) SDL_GameControllerClose(g);
        g = nullptr;
        SDL_JoystickClose(j);
        j = nullptr;
    }
    if (!j) {
        j = SDL_JoystickOpen(n);
        // A device without a known layout leaves g null, which is what sends the callers to raw
        // reading.
        if (j && SDL_IsGameController(n)) g = SDL_GameControllerOpen(n);
    }
    return j;
}

// A game controller's buttons 1..10: A, B, X, Y, the shoulders, the triggers, Back, Start.
constexpr int PADBUTTONS = 10;
// The triggers are missing because SDL reports them as axes. Entries 0..5 are therefore buttons
// 1..6, and entries 6 and 7 are buttons 9 and 10.
constexpr SDL_GameControllerButton padbutton[8] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
};
// Half of SDL's trigger range of 0..32767.
constexpr int TRIGGERPRESSED = 16384;

// Buttons 1..10 as their raw inputs: the role of each, the triggers as axes.
bool setfakebutton(const Fake &f, int button, bool down) {
    if (button < 1 || button > PADBUTTONS) return false;
    if (button == 7 || button == 8) {
        settrigger(f,
                   button == 7 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT,
                   down);
        return true;
    }
    // Skips the two trigger numbers: button 9 gives index 6 (Back) and button 10 gives index 7
    // (Start).
    const SDL_GameControllerButton role = padbutton[button <= 6 ? button - 1 : button - 3];
    const SDL_GameControllerButtonBind b = SDL_GameControllerGetBindForButton(f.pad, role);
    if (b.bindType != SDL_CONTROLLER_BINDTYPE_BUTTON) return false;
    return SDL_JoystickSetVirtualButton(f.stick, b.value.button, down ? 1 : 0) == 0;
}

void readpad(SDL_GameController *g, PLATJOYSTATE *state) {
    static constexpr SDL_GameControllerAxis axis[PLATJOY_AXES] = {
        SDL_CONTROLLER_AXIS_LEFTX,       SDL_CONTROLLER_AXIS_LEFTY,
        SDL_CONTROLLER_AXIS_RIGHTX,      SDL_CONTROLLER_AXIS_RIGHTY,
        SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
    // Triggers never go below 0, so they use only the upper half of the range: at rest one falls
    // in the dead zone and reads 0x8000, fully pulled 65535.
    for (int a = 0; a < PLATJOY_AXES; a++)
        state->axis[a] = plat_joyaxis(SDL_GameControllerGetAxis(g, axis[a]));
    state->buttons = 0;
    for (int b = 0; b < 6; b++)
        if (SDL_GameControllerGetButton(g, padbutton[b])) state->buttons |= 1u << b;
    if (SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_TRIGGERLEFT) >= TRIGGERPRESSED)
        state->buttons |= 1u << 6;
    if (SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) >= TRIGGERPRESSED)
        state->buttons |= 1u << 7;
    if (SDL_GameControllerGetButton(g, padbutton[6])) state->buttons |= 1u << 8;
    if (SDL_GameControllerGetButton(g, padbutton[7])) state->buttons |= 1u << 9;
    // The direction pad steers like the stick when the stick is centred.
    int hat = 0;
    if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
    if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
    if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
    if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
    // Opposite directions held together match no case in plat_joypov and read as centred.
    state->pov = plat_joypov(hat);
    // plat_joyaxis gives exactly PLATJOY_CENTRE throughout the dead zone, so equality is enough to
    // tell that the stick is idle. Each axis is decided separately: the stick can steer X while
    // the direction pad steers Y.
    if (state->axis[0] == PLATJOY_CENTRE && (hat & (SDL_HAT_LEFT | SDL_HAT_RIGHT)))
        state->axis[0] = hat & SDL_HAT_LEFT ? 0 : 0xFFFF;
    if (state->axis[1] == PLATJOY_CENTRE && (hat & (SDL_HAT_UP | SDL_HAT_DOWN)))
        state->axis[1] = hat & SDL_HAT_UP ? 0 : 0xFFFF;
}

} // namespace

uint16_t plat_joyaxis(int raw) {
    if (raw < -32768) raw = -32768;
    if (raw > 32767) raw = 32767;
    // The value jumps at the edge of the zone: raw 2047 reads 32768, raw 2048 reads 34816. The
    // clamp above keeps the sum below within 0..65535.
    if (raw > -PLATJOY_DEADZONE && raw < PLATJOY_DEADZONE) return PLATJOY_CENTRE;
    return static_cast<uint16_t>(raw + 32768);
}

uint16_t plat_joypov(int hat) {
    switch (hat) {
        case SDL_HAT_UP: return 0;
        case SDL_HAT_RIGHTUP: return 4500;
        case SDL_HAT_RIGHT: return 9000;
        case SDL_HAT_RIGHTDOWN: return 13500;
        case SDL_HAT_DOWN: return 18000;
        case SDL_HAT_LEFTDOWN: return 22500;
        case SDL_HAT_LEFT: return 27000;
        case SDL_HAT_LEFTUP: return 31500;
        default: return PLATJOY_POVCENTRED;
    }
}

int plat_joycount() {
    std::lock_guard<std::mutex> hold(joylock);
    return start() ? count() : 0;
}

int plat_joyinfo(int n, PLATJOYINFO *info) {
    std::lock_guard<std::mutex> hold(joylock);
    SDL_Joystick *j = device(n);
    if (!j || !info) return 0;
    std::memset(info, 0, sizeof *info);
    const char *name = SDL_JoystickName(j);
    // The last byte stays 0 from the memset, so a name that is too long is cut but still
    // terminated.
    std::strncpy(info->name, name ? name : "", sizeof info->name - 1);
    // The fixed shape matches what readpad fills in, whatever the hardware itself reports.
    if (pads[static_cast<size_t>(n)]) {
        info->axes = PLATJOY_AXES;
        info->buttons = PADBUTTONS;
        info->hats = 1;
        return 1;
    }
    const int axes = SDL_JoystickNumAxes(j), buttons = SDL_JoystickNumButtons(j);
    // The limits are those of plat_joyread: the state has six axes and one bit for each of 32
    // buttons.
    info->axes = axes < 0 ? 0 : axes > PLATJOY_AXES ? PLATJOY_AXES : axes;
    info->buttons = buttons < 0 ? 0 : buttons > 32 ? 32 : buttons;
    info->hats = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickNumHats(j) : 0;
    return 1;
}

int plat_joyread(int n, PLATJOYSTATE *state) {
    std::lock_guard<std::mutex> hold(joylock);
    SDL_Joystick *j = device(n);
    if (!j || !state) return 0;
    // With events ignored, the state is refreshed here. The refresh can also be what notices an
    // unplug, hence the second check; the closed handle is then replaced by device on a later
    // call.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(j)) return 0;
    if (SDL_GameController *g = pads[static_cast<size_t>(n)]) {
        readpad(g, state);
        return 1;
    }
    const int axes = SDL_JoystickNumAxes(j), buttons = SDL_JoystickNumButtons(j);
    for (int a = 0; a < PLATJOY_AXES; a++)
        state->axis[a] = a < axes ? plat_joyaxis(SDL_JoystickGetAxis(j, a)) : PLATJOY_CENTRE;
    state->buttons = 0;
    // The bound of 32 keeps the shift inside the mask; further buttons are not reported.
    for (int b = 0; b < buttons && b < 32; b++)
        if (SDL_JoystickGetButton(j, b)) state->buttons |= 1u << b;
    state->pov =
        SDL_JoystickNumHats(j) > 0 ? plat_joypov(SDL_JoystickGetHat(j, 0)) : PLATJOY_POVCENTRED;
    return 1;
}

int plat_joyfakecount() {
    std::lock_guard<std::mutex> hold(joylock);
    return start() ? fakecount : 0;
}

// The new value shows up at the next plat_joyread, whose SDL_JoystickUpdate passes it on.
int plat_joyfakebutton(int k, int button, int down) {
    std::lock_guard<std::mutex> hold(joylock);
    const Fake *f = fake(k);
    return f && setfakebutton(*f, button, down != 0) ? 1 : 0;
}

int plat_joyfakestick(int k, int x, int y) {
    std::lock_guard<std::mutex> hold(joylock);
    const Fake *f = fake(k);
    if (!f) return 0;
    // Clamped before narrowing to 16 bits: 40000 becomes 32767 instead of wrapping to a negative
    // value.
    auto clamp = [](int v) { return Sint16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
    // X is set before Y, so a 0 caused by Y leaves X already moved.
    for (const auto &[role, value] :
         {std::pair{SDL_CONTROLLER_AXIS_LEFTX, x}, std::pair{SDL_CONTROLLER_AXIS_LEFTY, y}}) {
        const SDL_GameControllerButtonBind b = SDL_GameControllerGetBindForAxis(f->pad, role);
        if (b.bindType != SDL_CONTROLLER_BINDTYPE_AXIS ||
            SDL_JoystickSetVirtualAxis(f->stick, b.value.axis, clamp(value)) != 0)
            return 0;
    }
    return 1;
}
