// Key scripts: parsing and the names of the keys.
#include "keyscript.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// Turns the text of a key script into a list of key events in tick order, and key names into scan
// codes. KEYSCRIPT_Read loads a file whole and hands it to KEYSCRIPT_Parse, which splits each line
// into words and asks KEYSCRIPT_KeyByName for the codes. Nothing is kept between calls: results
// and error text go into the caller's variables, and a parse stops at the first bad line.
struct Named {
    const char *name;
    int scan, extended;
};
constexpr Named named[] = {
    {"ESCAPE", 0x01, 0},  {"BACKSPACE", 0x0E, 0}, {"TAB", 0x0F, 0},    {"ENTER", 0x1C, 0},
    {"CTRL", 0x1D, 0},    {"RCTRL", 0x1D, 1},     {"LSHIFT", 0x2A, 0}, {"RSHIFT", 0x36, 0},
    {"ALT", 0x38, 0},     {"RALT", 0x38, 1},      {"SPACE", 0x39, 0},  {"HOME", 0x47, 1},
    {"UP", 0x48, 1},      {"PAGEUP", 0x49, 1},    {"LEFT", 0x4B, 1},   {"RIGHT", 0x4D, 1},
    {"END", 0x4F, 1},     {"DOWN", 0x50, 1},      {"PAGEDOWN", 0x51, 1}, {"INSERT", 0x52, 1},
    {"DELETE", 0x53, 1},  {"F11", 0x57, 0},       {"F12", 0x58, 0},
};
// Letters by their place in the alphabet, digits 1..9 then 0, on the set-1 keyboard.
constexpr int letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                             0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                             0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

std::string upper(std::string s) {
    // toupper is undefined for negative values, which a plain char can hold, hence the cast.
    for (char &c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

bool KEYSCRIPT_KeyByName(const std::string &name, int *scan, int *extended) {
    const std::string key = upper(name);
    *extended = 0;
    for (const Named &k : named)
        if (key == k.name) {
            *scan = k.scan;
            *extended = k.extended;
            return true;
        }
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
        *scan = letters[key[0] - 'A'];
        return true;
    }
    // The digit row runs 1 to 9 and then 0, so '1' gives 0x02, '9' gives 0x0A and '0' gives 0x0B.
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        *scan = key[0] == '0' ? 0x0B : 0x02 + (key[0] - '1');
        return true;
    }
    // F1..F10 follow one another; F11 and F12 are in the table.
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
        char *end = nullptr;
        const long n = std::strtol(key.c_str() + 1, &end, 10);
        // The whole rest of the name must be a number: F10 gives 0x3B + 9 = 0x44, while F13 falls
        // through to false.
        if (end && *end == 0 && n >= 1 && n <= 10) {
            *scan = 0x3B + int(n) - 1;
            return true;
        }
    }
    return false;
}

bool KEYSCRIPT_Parse(const std::string &text, std::vector<KEYSCRIPT_Event> &events,
                     std::string &error) {
    events.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0, last = 0;
    while (std::getline(in, line)) {
        number++;
        // The comment is cut off first, so a line holding only a comment has no words and is
        // skipped below, though still counted.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string tick, key, change, extra;
        if (!(words >> tick)) continue;
        auto bad = [&](const std::string &why) {
            error = "line " + std::to_string(number) + ": " + why;
            // A failed parse leaves no events, not even those of the good lines before it.
            events.clear();
            return false;
        };
        if (!(words >> key >> change) || (words >> extra))
            return bad("an event is TICK KEY down|up");
        char *end = nullptr;
        const long t = std::strtol(tick.c_str(), &end, 10);
        // The upper bound keeps the cast to int in range and also refuses overflow, where strtol
        // returns LONG_MAX.
        if (tick.empty() || !end || *end || t < 0 || t > INT_MAX / 2)
            return bad("the tick " + tick + " is not a count of game ticks");
        // Equal ticks pass and keep their file order. QVGAME_KeysFrame stops at the first event
        // not yet due, so it relies on ticks never falling.
        if (t < last) return bad("the tick " + tick + " is before the line above");
        KEYSCRIPT_Event e;
        e.tick = last = int(t);
        e.line = number;
        if (!KEYSCRIPT_KeyByName(key, &e.scan, &e.extended)) return bad("no key is named " + key);
        const std::string c = upper(change);
        if (c != "DOWN" && c != "UP") return bad("a key goes down or up, not " + change);
        e.down = c == "DOWN";
        events.push_back(e);
    }
    return true;
}

bool KEYSCRIPT_Read(const std::string &path, std::vector<KEYSCRIPT_Event> &events,
                    std::string &error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "the key script " + path + " cannot be read";
        return false;
    }
    // Binary mode may leave a carriage return at a line's end; the word splitting drops it as
    // white space.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (KEYSCRIPT_Parse(text, events, error)) return true;
    error = path + ": " + error;
    return false;
}
