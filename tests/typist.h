// A typist at a PC keyboard with the US layout: text becomes the key-downs and key-ups of its
// keys by scan code, Shift pressed around each character that needs it, the way a person or
// xdotool types it.
#pragma once

#include <cstring>

namespace typist {

constexpr int SHIFT = 0x2A;

struct STROKE {
    int scan; // 0: no key gives the character
    bool shift;
};

// The key of a character: letters, digits, punctuation, space, Enter (13 or '\n'), Backspace (8)
// and Tab (9).
inline STROKE strokeof(char c) {
    struct ROW {
        int first; // scan code of the row's first key
        const char *plain, *shifted;
    };
    static constexpr ROW rows[] = {
        {0x02, "1234567890-=", "!@#$%^&*()_+"},
        {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
        {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
        {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    };
    switch (c) {
        case ' ': return {0x39, false};
        case '\n':
        case 13: return {0x1C, false};
        case 8: return {0x0E, false};
        case 9: return {0x0F, false};
        default: break;
    }
    for (const ROW &r : rows) {
        if (const char *p = c ? std::strchr(r.plain, c) : nullptr)
            return {r.first + static_cast<int>(p - r.plain), false};
        if (const char *p = c ? std::strchr(r.shifted, c) : nullptr)
            return {r.first + static_cast<int>(p - r.shifted), true};
    }
    return {0, false};
}

// Types text through down(scan) and up(scan): Shift goes down before a character that needs
// it and up after it. False when a character has no key (nothing is typed from there on).
template <class DOWN, class UP> bool type(const char *text, DOWN down, UP up) {
    for (const char *c = text; *c; c++) {
        const STROKE s = strokeof(*c);
        if (!s.scan) return false;
        if (s.shift) down(SHIFT);
        down(s.scan);
        up(s.scan);
        if (s.shift) up(SHIFT);
    }
    return true;
}

} // namespace typist
