// The keyboard's keys: for each, the SDL scancode that names it, its PC set-1 scan code,
// whether it is an extended (E0-prefixed) key, and its virtual-key code.
#pragma once

#include <cstdint>

struct PLATKEY {
    int sdl;          // SDL scancode
    uint8_t scan;     // PC set-1 scan code
    uint8_t extended; // 1 for the E0-prefixed keys
    uint8_t vk;       // virtual key (left and right modifiers apart)
    uint8_t numvk;    // the numeric pad's virtual key while Num Lock is on, else 0
};

// The key of an SDL scancode, or null.
const PLATKEY *plat_keybysdl(int sdlscancode);
// The key of a set-1 scan code, or null.
const PLATKEY *plat_keybyscan(int scan, int extended);
