/*
 * Translates between SDL scancodes, PC set-1 scan codes and virtual keys, using one constant table
 * with a row per key. A search by SDL code walks the rows, while a search by scan code goes
 * through an index built from the same rows at compile time, so both return pointers into the same
 * table. A scan code alone doesn't name a key: the extended flag tells keypad Enter from Return,
 * both 0x1C. The keypad digits and period carry a second virtual key, the numeric one, beside the
 * navigation key; in other rows that last value is 0.
 */
#include "platkeytable.h"

#include "platwindow.h"

#include <SDL2/SDL_scancode.h>
#include <array>

namespace {

// PC set-1 scan codes as a PC/AT keyboard sends them for the keys of a 102-key layout.
constexpr PLATKEY keys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, 0, PLATVK_ESCAPE, 0},
    {SDL_SCANCODE_1, 0x02, 0, '1', 0},
    {SDL_SCANCODE_2, 0x03, 0, '2', 0},
    {SDL_SCANCODE_3, 0x04, 0, '3', 0},
    {SDL_SCANCODE_4, 0x05, 0, '4', 0},
    {SDL_SCANCODE_5, 0x06, 0, '5', 0},
    {SDL_SCANCODE_6, 0x07, 0, '6', 0},
    {SDL_SCANCODE_7, 0x08, 0, '7', 0},
    {SDL_SCANCODE_8, 0x09, 0, '8', 0},
    {SDL_SCANCODE_9, 0x0A, 0, '9', 0},
    {SDL_SCANCODE_0, 0x0B, 0, '0', 0},
    {SDL_SCANCODE_MINUS, 0x0C, 0, PLATVK_OEM_MINUS, 0},
    {SDL_SCANCODE_EQUALS, 0x0D, 0, PLATVK_OEM_PLUS, 0},
    {SDL_SCANCODE_BACKSPACE, 0x0E, 0, PLATVK_BACK, 0},
    {SDL_SCANCODE_TAB, 0x0F, 0, PLATVK_TAB, 0},
    {SDL_SCANCODE_Q, 0x10, 0, 'Q', 0},
    {SDL_SCANCODE_W, 0x11, 0, 'W', 0},
    {SDL_SCANCODE_E, 0x12, 0, 'E', 0},
    {SDL_SCANCODE_R, 0x13, 0, 'R', 0},
    {SDL_SCANCODE_T, 0x14, 0, 'T', 0},
    {SDL_SCANCODE_Y, 0x15, 0, 'Y', 0},
    {SDL_SCANCODE_U, 0x16, 0, 'U', 0},
    {SDL_SCANCODE_I, 0x17, 0, 'I', 0},
    {SDL_SCANCODE_O, 0x18, 0, 'O', 0},
    {SDL_SCANCODE_P, 0x19, 0, 'P', 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0, PLATVK_OEM_4, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0, PLATVK_OEM_6, 0},
    {SDL_SCANCODE_RETURN, 0x1C, 0, PLATVK_RETURN, 0},
    {SDL_SCANCODE_LCTRL, 0x1D, 0, PLATVK_LCONTROL, 0},
    {SDL_SCANCODE_A, 0x1E, 0, 'A', 0},
    {SDL_SCANCODE_S, 0x1F, 0, 'S', 0},
    {SDL_SCANCODE_D, 0x20, 0, 'D', 0},
    {SDL_SCANCODE_F, 0x21, 0, 'F', 0},
    {SDL_SCANCODE_G, 0x22, 0, 'G', 0},
    {SDL_SCANCODE_H, 0x23, 0, 'H', 0},
    {SDL_SCANCODE_J, 0x24, 0, 'J', 0},
    {SDL_SCANCODE_K, 0x25, 0, 'K', 0},
    {SDL_SCANCODE_L, 0x26, 0, 'L', 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, 0, PLATVK_OEM_1, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, 0, PLATVK_OEM_7, 0},
    {SDL_SCANCODE_GRAVE, 0x29, 0, PLATVK_OEM_3, 0},
    {SDL_SCANCODE_LSHIFT, 0x2A, 0, PLATVK_LSHIFT, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, 0, PLATVK_OEM_5, 0},
    {SDL_SCANCODE_Z, 0x2C, 0, 'Z', 0},
    {SDL_SCANCODE_X, 0x2D, 0, 'X', 0},
    {SDL_SCANCODE_C, 0x2E, 0, 'C', 0},
    {SDL_SCANCODE_V, 0x2F, 0, 'V', 0},
    {SDL_SCANCODE_B, 0x30, 0, 'B', 0},
    {SDL_SCANCODE_N, 0x31, 0, 'N', 0},
    {SDL_SCANCODE_M, 0x32, 0, 'M', 0},
    {SDL_SCANCODE_COMMA, 0x33, 0, PLATVK_OEM_COMMA, 0},
    {SDL_SCANCODE_PERIOD, 0x34, 0, PLATVK_OEM_PERIOD, 0},
    {SDL_SCANCODE_SLASH, 0x35, 0, PLATVK_OEM_2, 0},
    {SDL_SCANCODE_RSHIFT, 0x36, 0, PLATVK_RSHIFT, 0},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, 0, PLATVK_MULTIPLY, 0},
    {SDL_SCANCODE_LALT, 0x38, 0, PLATVK_LMENU, 0},
    {SDL_SCANCODE_SPACE, 0x39, 0, PLATVK_SPACE, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x3A, 0, PLATVK_CAPITAL, 0},
    {SDL_SCANCODE_F1, 0x3B, 0, PLATVK_F1, 0},
    {SDL_SCANCODE_F2, 0x3C, 0, PLATVK_F1 + 1, 0},
    {SDL_SCANCODE_F3, 0x3D, 0, PLATVK_F1 + 2, 0},
    {SDL_SCANCODE_F4, 0x3E, 0, PLATVK_F1 + 3, 0},
    {SDL_SCANCODE_F5, 0x3F, 0, PLATVK_F1 + 4, 0},
    {SDL_SCANCODE_F6, 0x40, 0, PLATVK_F1 + 5, 0},
    {SDL_SCANCODE_F7, 0x41, 0, PLATVK_F1 + 6, 0},
    {SDL_SCANCODE_F8, 0x42, 0, PLATVK_F1 + 7, 0},
    {SDL_SCANCODE_F9, 0x43, 0, PLATVK_F1 + 8, 0},
    {SDL_SCANCODE_F10, 0x44, 0, PLATVK_F1 + 9, 0},
    {SDL_SCANCODE_PAUSE, 0x45, 0, PLATVK_PAUSE, 0},
    {SDL_SCANCODE_SCROLLLOCK, 0x46, 0, PLATVK_SCROLL, 0},
    {SDL_SCANCODE_KP_7, 0x47, 0, PLATVK_HOME, PLATVK_NUMPAD0 + 7},
    {SDL_SCANCODE_KP_8, 0x48, 0, PLATVK_UP, PLATVK_NUMPAD0 + 8},
    {SDL_SCANCODE_KP_9, 0x49, 0, PLATVK_PRIOR, PLATVK_NUMPAD0 + 9},
    {SDL_SCANCODE_KP_MINUS, 0x4A, 0, PLATVK_SUBTRACT, 0},
    {SDL_SCANCODE_KP_4, 0x4B, 0, PLATVK_LEFT, PLATVK_NUMPAD0 + 4},
    {SDL_SCANCODE_KP_5, 0x4C, 0, PLATVK_CLEAR, PLATVK_NUMPAD0 + 5},
    {SDL_SCANCODE_KP_6, 0x4D, 0, PLATVK_RIGHT, PLATVK_NUMPAD0 + 6},
    {SDL_SCANCODE_KP_PLUS, 0x4E, 0, PLATVK_ADD, 0},
    {SDL_SCANCODE_KP_1, 0x4F, 0, PLATVK_END, PLATVK_NUMPAD0 + 1},
    {SDL_SCANCODE_KP_2, 0x50, 0, PLATVK_DOWN, PLATVK_NUMPAD0 + 2},
    {SDL_SCANCODE_KP_3, 0x51, 0, PLATVK_NEXT, PLATVK_NUMPAD0 + 3},
    {SDL_SCANCODE_KP_0, 0x52, 0, PLATVK_INSERT, PLATVK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, 0x53, 0, PLATVK_DELETE, PLATVK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0, PLATVK_OEM_102, 0},
    {SDL_SCANCODE_F11, 0x57, 0, PLATVK_F1 + 10, 0},
    {SDL_SCANCODE_F12, 0x58, 0, PLATVK_F1 + 11, 0},
    {SDL_SCANCODE_KP_ENTER, 0x1C, 1, PLATVK_RETURN, 0},
    {SDL_SCANCODE_RCTRL, 0x1D, 1, PLATVK_RCONTROL, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, 1, PLATVK_DIVIDE, 0},
    {SDL_SCANCODE_PRINTSCREEN, 0x37, 1, PLATVK_SNAPSHOT, 0},
    {SDL_SCANCODE_RALT, 0x38, 1, PLATVK_RMENU, 0},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 1, PLATVK_NUMLOCK, 0},
    {SDL_SCANCODE_HOME, 0x47, 1, PLATVK_HOME, 0},
    {SDL_SCANCODE_UP, 0x48, 1, PLATVK_UP, 0},
    {SDL_SCANCODE_PAGEUP, 0x49, 1, PLATVK_PRIOR, 0},
    {SDL_SCANCODE_LEFT, 0x4B, 1, PLATVK_LEFT, 0},
    {SDL_SCANCODE_RIGHT, 0x4D, 1, PLATVK_RIGHT, 0},
    {SDL_SCANCODE_END, 0x4F, 1, PLATVK_END, 0},
    {SDL_SCANCODE_DOWN, 0x50, 1, PLATVK_DOWN, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x51, 1, PLATVK_NEXT, 0},
    {SDL_SCANCODE_INSERT, 0x52, 1, PLATVK_INSERT, 0},
    {SDL_SCANCODE_DELETE, 0x53, 1, PLATVK_DELETE, 0},
    {SDL_SCANCODE_LGUI, 0x5B, 1, PLATVK_LWIN, 0},
    {SDL_SCANCODE_RGUI, 0x5C, 1, PLATVK_RWIN, 0},
    {SDL_SCANCODE_APPLICATION, 0x5D, 1, PLATVK_APPS, 0},
};

// Lookups by scan code: one table for plain and one for extended keys.
struct ScanIndex {
    // Row numbers in keys, or -1 where no key has the code. Slots 0x00 to 0x7F serve plain keys
    // and 0x80 to 0xFF extended ones, which works because no scan code in the table uses bit 7.
    std::array<int16_t, 256> entry{};
    constexpr ScanIndex() {
        // Zero can't mark an empty slot, since row 0 is a real key, Escape.
        for (auto &e : entry) e = -1;
        // Return lands in slot 0x1C and keypad Enter in 0x1C | 0x80 = 0x9C. Two rows with the same
        // scan code and flag would share a slot and the later one would win, so each pair must
        // stay unique in keys. The order of the rows doesn't matter here.
        for (int i = 0; i < static_cast<int>(std::size(keys)); i++)
            entry[keys[i].scan | (keys[i].extended ? 0x80 : 0)] = static_cast<int16_t>(i);
    }
};
// Being constexpr, the index is ready before any run-time initialiser could ask for it, and a new
// row in keys is picked up by the next build without further edits.
constexpr ScanIndex byscan;

} // namespace

// The result points into the static table, so it stays valid for the whole run and must not be
// freed. Null means the table has no row for that SDL code, which callers have to expect for keys
// outside this layout.
const PLATKEY *plat_keybysdl(int sdlscancode) {
    // A plain walk in table order; if an SDL code were listed twice, the first row would be found,
    // unlike in the scan index.
    for (const PLATKEY &k : keys)
        if (k.sdl == sdlscancode) return &k;
    return nullptr;
}

const PLATKEY *plat_keybyscan(int scan, int extended) {
    // Keeps the index inside its 256 slots and the two halves apart: without the upper limit, a
    // plain 0x9C would find keypad Enter, though its extended flag is 0.
    if (scan < 0 || scan > 0x7F) return nullptr;
    // Any non-zero flag selects the extended half. Scan 0x48 gives keypad 8 when plain and the Up
    // arrow from slot 0xC8 when extended.
    const int i = byscan.entry[static_cast<size_t>(scan | (extended ? 0x80 : 0))];
    // A code within range may still have no key, such as plain 0x54, whose slot kept its -1.
    return i < 0 ? nullptr : &keys[i];
}
