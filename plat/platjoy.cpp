#include "platjoystick.h"

#include "platwinback.h"

#include <SDL2/SDL.h>

#include <array>
#include <cstring>
#include <mutex>

namespace {

std::mutex joylock; // everything below
int started = 0;    // 1 running, -1 could not start
std::array<SDL_Joystick *, PLATJOY_MAX> opened{};

bool start() {
    if (!started) {
        started = plat_sdlinit(SDL_INIT_JOYSTICK) ? 1 : -1;
        // Read by polling: events nobody takes would only fill SDL's queue.
        if (started == 1) SDL_JoystickEventState(SDL_IGNORE);
    }
    return started == 1;
}

int count() {
    const int n = SDL_NumJoysticks();
    return n < 0 ? 0 : n > PLATJOY_MAX ? PLATJOY_MAX : n;
}

// The open device n, opened again when it was unplugged; null when it is not there.
SDL_Joystick *device(int n) {
    if (n < 0 || n >= PLATJOY_MAX || !start() || n >= count()) return nullptr;
    SDL_Joystick *&j = opened[static_cast<size_t>(n)];
    if (j && !SDL_JoystickGetAttached(j)) {
        SDL_JoystickClose(j);
        j = nullptr;
    }
    if (!j) j = SDL_JoystickOpen(n);
    return j;
}

} // namespace

uint16_t plat_joyaxis(int raw) {
    if (raw < -32768) raw = -32768;
    if (raw > 32767) raw = 32767;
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
    std::strncpy(info->name, name ? name : "", sizeof info->name - 1);
    const int axes = SDL_JoystickNumAxes(j), buttons = SDL_JoystickNumButtons(j);
    info->axes = axes < 0 ? 0 : axes > PLATJOY_AXES ? PLATJOY_AXES : axes;
    info->buttons = buttons < 0 ? 0 : buttons > 32 ? 32 : buttons;
    info->hats = SDL_JoystickNumHats(j) > 0 ? SDL_JoystickNumHats(j) : 0;
    return 1;
}

int plat_joyread(int n, PLATJOYSTATE *state) {
    std::lock_guard<std::mutex> hold(joylock);
    SDL_Joystick *j = device(n);
    if (!j || !state) return 0;
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(j)) return 0;
    const int axes = SDL_JoystickNumAxes(j), buttons = SDL_JoystickNumButtons(j);
    for (int a = 0; a < PLATJOY_AXES; a++)
        state->axis[a] = a < axes ? plat_joyaxis(SDL_JoystickGetAxis(j, a)) : PLATJOY_CENTRE;
    state->buttons = 0;
    for (int b = 0; b < buttons && b < 32; b++)
        if (SDL_JoystickGetButton(j, b)) state->buttons |= 1u << b;
    state->pov =
        SDL_JoystickNumHats(j) > 0 ? plat_joypov(SDL_JoystickGetHat(j, 0)) : PLATJOY_POVCENTRED;
    return 1;
}
