// Key scripts: a person's keys at the game ticks they were pressed and let go, so that a
// game played from the keyboard can be played again exactly, and tests can play as people.
//
// One event a line ('#' starts a comment):
//   TICK KEY down|up
// TICK is the game ticks run since the game began when the key changes (the event lands
// before the first frame that starts at or after it); KEY is a key's name: a letter, a
// digit, ENTER ESCAPE TAB SPACE BACKSPACE UP DOWN LEFT RIGHT INSERT DELETE HOME END PAGEUP
// PAGEDOWN LSHIFT RSHIFT CTRL RCTRL ALT RALT or F1..F12 (either case). Ticks never go back.
#pragma once

#include <string>
#include <vector>

struct KEYSCRIPT_Event {
    int tick = 0;
    int scan = 0;     // PC set-1 scan code
    int extended = 0; // 1 for the E0-prefixed keys
    int down = 0;
    int line = 0;
};

// The set-1 scan code of a key's name (extended set for the grey keys); false when the
// name is no key.
bool KEYSCRIPT_KeyByName(const std::string &name, int *scan, int *extended);

// Parses a script; false with the line and the reason in error.
bool KEYSCRIPT_Parse(const std::string &text, std::vector<KEYSCRIPT_Event> &events,
                     std::string &error);
// Reads and parses a script file; false with the file, line and reason in error.
bool KEYSCRIPT_Read(const std::string &path, std::vector<KEYSCRIPT_Event> &events,
                    std::string &error);
