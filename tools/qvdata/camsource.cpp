// Camera sources: parsing and printing the readable camera sets and fly-ins.
#include "camsource.h"

#include "fixmath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>

// The place in the list is the subject number stored in the records: "ball" is 1, "receiver" 15.
// Parser and printer share the list, so moving an entry changes the meaning of sets already
// written.
const char *const CAMSRC_subjectNames[CAMERA_SUBJECTS] = {
    "none",         "ball",         "ball-landing", "ball-target",  "holder",
    "pitcher",      "batter",       "catcher",      "first-base",   "second-base",
    "third-base",   "shortstop",    "left-field",   "centre-field", "right-field",
    "receiver",     "play-actor-1", "play-actor-2", "play-actor-3", "play-actor-4",
    "play-actor-5", "ground-point", "ball-launch",  "stats-actor",  "featured",
    "series-point", "player-one"};

namespace {

// Indexed by the mode number, which each of the three axes has for itself.
const char *const positionModes[10] = {"fixed",   "ball",    "ball-orbit", "ball-scaled",
                                       "between", "orbit",   "subject",    "around",
                                       "between-capped", "subject-offset"};
// Indexed by the mode number and used for both yaw and pitch. CAMCHECK_Play judges the screen by
// these numbers too, for example 1 for "point".
const char *const lookModes[13] = {"fixed",          "point",        "subject",
                                   "track",          "turned",       "offset",
                                   "squeezed",       "framed",       "midpoint",
                                   "turned-framed",  "offset-framed", "facing",
                                   "head"};
// The index is the follow code, for the three position axes as well as the two angles.
const char *const followCodes[5] = {"jump", "spring", "limited", "spring-cut", "limited-cut"};

// Scales from the text's units to the records'.
constexpr double FEET = 16.0;
// Speeds are 16.16 numbers of units per tick: 0.5 ft per tick is stored as 524288.
constexpr double FEETPERTICK = 16.0 * 65536.0;
// A full turn is 65536, so 90 degrees is 16384.
constexpr double DEGREES = 65536.0 / 360.0;
// One degree per tick is about 11930465, so 180 no longer fits in 32 bits and number() refuses it.
constexpr double DEGPERTICK = 65536.0 / 360.0 * 65536.0;
constexpr double FIXED = 65536.0;

// Stands for "no limit" in the bounds, in raw units (6250 ft). defaults(), the "bounds none" line
// and the printer must agree on it.
constexpr int32_t NOBOUND = 100000;

// Reads a decimal, scales it and rounds to the nearest whole raw value: 0.1 ft gives 1.6 and is
// stored as 2. On failure the output keeps its old value.
bool number(const std::string &word, double scale, int32_t &out) {
    char *end = nullptr;
    const double v = std::strtod(word.c_str(), &end);
    // The whole word must be a number, so "12ft" is refused, and so are "inf" and "nan", which
    // strtod accepts.
    if (word.empty() || *end || !std::isfinite(v)) return false;
    const double raw = std::nearbyint(v * scale);
    // The range is tested before the cast, because converting a double that does not fit is
    // undefined in C++.
    if (raw < INT32_MIN || raw > INT32_MAX) return false;
    out = int32_t(raw);
    return true;
}

// The shortest decimal that reads back as the same raw value.
std::string print(int32_t raw, double scale) {
    char buf[64];
    // Tries more and more decimals until number() gives the same raw value. For 24 in feet, "2"
    // reads back as 32, then "1.5" as 24, and that is printed.
    for (int p = 0; p <= 12; p++) {
        std::snprintf(buf, sizeof buf, "%.*f", p, raw / scale);
        int32_t back = 0;
        if (number(buf, scale, back) && back == raw) return buf;
    }
    std::snprintf(buf, sizeof buf, "%.12f", raw / scale);
    return buf;
}

// Gives the index of the word, or -1, which the callers take as a bad line.
int lookup(const char *const *names, int count, const std::string &word) {
    for (int i = 0; i < count; i++)
        if (word == names[i]) return i;
    return -1;
}

// Splits a line into words; "quoted words" may hold blanks. A '#' outside quotes starts a
// comment.
bool words(const std::string &line, std::vector<std::string> &out, std::string &error) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        // Reached between words, so a word that begins with '#' survives only in quotes.
        if (c == '#') break;
        if (c == ' ' || c == '\t' || c == '\r') {
            i++;
            continue;
        }
        if (c == '"') {
            // The closing quote must be on the same line, and a quote inside a name cannot be
            // written. Two quotes side by side give an empty word, which is kept.
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) return error = "a quoted name is not closed", false;
            out.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        size_t end = i;
        // A '#' also ends a plain word: "a#b" gives "a", and the rest is a comment.
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '#')
            end++;
        out.push_back(line.substr(i, end - i));
        i = end;
    }
    return true;
}

// Adds the quotes that words() needs for a name with a space, an empty name or one that starts
// with '#'.
std::string quoted(const std::string &name) {
    if (name.find(' ') != std::string::npos || name.empty() || name[0] == '#')
        return "\"" + name + "\"";
    return name;
}

// A camera as it stands before its fields are read; a field left out of the text keeps this value.
// What is not set here is zero, which means "fixed" for the modes and "none" for the subjects.
CAMERA_Def defaults() {
    CAMERA_Def d{};
    for (int a = 0; a < 3; a++) {
        // These extremes are the pairs that "unlimited" stands for, so speed and acceleration
        // start without limits.
        d.minAccel[a] = -CAMERA_FREEACCEL, d.maxAccel[a] = CAMERA_FREEACCEL;
        d.minSpeed[a] = -CAMERA_JUMPSPEED, d.maxSpeed[a] = CAMERA_JUMPSPEED;
    }
    for (int a = 0; a < 2; a++) {
        d.minAngleAccel[a] = -CAMERA_FREEACCEL, d.maxAngleAccel[a] = CAMERA_FREEACCEL;
        d.minAngleSpeed[a] = -CAMERA_JUMPSPEED, d.maxAngleSpeed[a] = CAMERA_JUMPSPEED;
    }
    // The same four values as in the "bounds none" line; the printer looks for exactly these.
    d.minX = -NOBOUND, d.maxZ = NOBOUND, d.cornerX = NOBOUND, d.cornerZ = -NOBOUND;
    // From 1 ft to 2000 ft above the ground.
    d.minY = 16, d.maxY = 32000;
    // A blend speed of 4.0, and below it a zoom of 1.0, both as 16.16 numbers.
    d.blendSpeed = 4 << 16;
    d.zoom = 0x10000;
    return d;
}

// A pair "MIN MAX" or "unlimited" (the sentinel pair).
bool pair(const std::vector<std::string> &w, size_t at, double scale, int32_t sentinel,
          int32_t &lo, int32_t &hi) {
    // The sentinel is a raw value and is not scaled. The word must be the last one on the line.
    if (w.size() == at + 1 && w[at] == "unlimited") {
        lo = -sentinel, hi = sentinel;
        return true;
    }
    // The lower number must not exceed the upper one. On failure the outputs may be unset, so the
    // callers use them only after a true result.
    return w.size() == at + 2 && number(w[at], scale, lo) && number(w[at + 1], scale, hi) &&
           lo <= hi;
}
// The reverse of pair(): just the exact sentinel pair is printed as a word, other limits as two
// numbers.
std::string printpair(int32_t lo, int32_t hi, double scale, int32_t sentinel) {
    if (lo == -sentinel && hi == sentinel) return "unlimited";
    return print(lo, scale) + " " + print(hi, scale);
}

} // namespace

// Works in two passes. The first reads the cameras, numbered in the order of the text, and puts
// the director, cuts and rows lines aside; the second turns their names into numbers. A phase line
// may thus name a camera that comes later.
bool CAMSRC_ParseSet(const std::string &text, CAMSRC_Set &set, std::string &error, int &line) {
    set = {};
    std::istringstream in(text);
    std::string raw;
    std::vector<std::string> w;
    // A phase line waiting for the second pass: its line number for errors, the table word its
    // first name goes to, and the names.
    struct PhaseLine {
        int line, first;
        std::vector<std::string> names;
    };
    std::vector<PhaseLine> phaselines;
    std::map<std::string, int> numbers;
    // The camera that fields now apply to, null outside one. It points into the vector, so it is
    // set anew after each push_back, which may move the elements.
    CAMERA_Def *d = nullptr;
    bool cuts = false, rows = false, director[4] = {};
    line = 0;
    auto fail = [&](const std::string &what) {
        error = what;
        return false;
    };
    while (std::getline(in, raw)) {
        line++;
        if (!words(raw, w, error)) return false;
        if (w.empty()) continue;
        const std::string &key = w[0];
        const size_t n = w.size();
        if (key == "camera") {
            if (n != 2) return fail("camera NAME");
            // With at most 31 characters the 32-byte name field still ends in a zero.
            if (w[1].empty() || w[1].size() > 31) return fail("a camera name has 1 to 31 characters");
            if (numbers.count(w[1])) return fail("camera \"" + w[1] + "\" is named twice");
            if (set.defs.size() >= size_t(CAMERA_MAXDEFS)) return fail("more than 100 cameras");
            // Taken before the push, so it is the index the new camera will have.
            numbers[w[1]] = int(set.defs.size());
            set.defs.push_back(defaults());
            d = &set.defs.back();
            // Copies no terminator; the rest of the field is already zero from defaults().
            std::memcpy(d->name, w[1].c_str(), w[1].size());
            continue;
        }
        if (key == "director" || key == "cuts" || key == "rows") {
            // Ends the current camera: a field after a phase line is refused until the next
            // "camera".
            d = nullptr;
            PhaseLine p{line, 0, {w.begin() + 1, w.end()}};
            if (key == "director") {
                int m = -1;
                if (n < 2 || std::sscanf(w[1].c_str(), "%d", &m) != 1 || m < 0 || m > 3)
                    return fail("director MODE (0..3) then its views");
                if (director[m]) return fail("director " + w[1] + " is given twice");
                director[m] = true;
                // The mode is not a view, so it leaves the list before the views are counted.
                p.names.erase(p.names.begin());
                // Modes 0 to 2 have 11 views and mode 3 has 10, so together they fill words 0 to
                // 42.
                const size_t most = m == 3 ? 10 : 11;
                if (p.names.size() > most)
                    return fail("director " + w[1] + " has at most " + std::to_string(most) + " views");
                // Mode 2 starts at word 22, for example.
                p.first = 11 * m;
            } else if (key == "cuts") {
                if (cuts) return fail("cuts are given twice");
                cuts = true;
                if (p.names.size() > size_t(CAMERA_PHASE_ROWCOUNT - CAMERA_PHASE_CUTS))
                    return fail("at most 32 cuts");
                p.first = CAMERA_PHASE_CUTS;
                // The count is stored now, the camera numbers in the second pass.
                set.phase.word[CAMERA_PHASE_CUTCOUNT] = int32_t(p.names.size());
            } else {
                if (rows) return fail("rows are given twice");
                rows = true;
                if (p.names.size() > size_t(CAMERA_PHASEWORDS - CAMERA_PHASE_ROWS))
                    return fail("at most 31 rows");
                p.first = CAMERA_PHASE_ROWS;
                set.phase.word[CAMERA_PHASE_ROWCOUNT] = int32_t(p.names.size());
            }
            phaselines.push_back(p);
            continue;
        }
        if (!d) return fail("'" + key + "' outside a camera");
        // Reads exactly three numbers into a field; the scale tells feet from plain factors.
        auto three = [&](double scale, int32_t *out) {
            return n == 4 && number(w[1], scale, out[0]) && number(w[2], scale, out[1]) &&
                   number(w[3], scale, out[2]);
        };
        auto subject = [&](const std::string &name, int32_t &out) {
            out = lookup(CAMSRC_subjectNames, CAMERA_SUBJECTS, name);
            return out >= 0;
        };
        bool ok = true;
        if (key == "position") {
            ok = n == 4;
            // An unknown mode stores -1 and ends the loop; the line is then refused and with it
            // the whole set.
            for (int a = 0; ok && a < 3; a++)
                ok = (d->positionMode[a] = lookup(positionModes, 10, w[size_t(a) + 1])) >= 0;
        } else if (key == "offset") {
            ok = three(FEET, d->param);
        } else if (key == "factor") {
            ok = three(FIXED, d->factor);
        } else if (key == "reference") {
            ok = three(FEET, d->reference);
        } else if (key == "subject") {
            ok = n == 2 && subject(w[1], d->subject);
        } else if (key == "look") {
            ok = n == 3 && (d->yawMode = lookup(lookModes, 13, w[1])) >= 0 &&
                 (d->pitchMode = lookup(lookModes, 13, w[2])) >= 0;
        } else if (key == "look-at") {
            // The second subject may be left out and then keeps the value it had.
            ok = (n == 2 || n == 3) && subject(w[1], d->lookSubject) &&
                 (n == 2 || subject(w[2], d->lookSubject2));
        } else if (key == "look-point") {
            ok = three(FEET, d->lookPoint);
        } else if (key == "angles") {
            ok = n == 3 && number(w[1], DEGREES, d->yawParam) && number(w[2], DEGREES, d->pitchParam);
        } else if (key == "hold") {
            // Both flags are cleared first, so the line replaces the earlier state; "none" adds
            // nothing, and "position angles" sets both.
            d->holdPosition = d->holdAngles = 0;
            for (size_t i = 1; ok && i < n; i++) {
                if (w[i] == "position") d->holdPosition = 1;
                else if (w[i] == "angles") d->holdAngles = 1;
                else ok = w[i] == "none";
            }
        } else if (key == "blend") {
            // -1 stands for "keep", which is why a negative number in the text is refused.
            if (n == 2 && w[1] == "keep") d->blendSpeed = -1;
            else ok = n == 2 && number(w[1], FIXED, d->blendSpeed) && d->blendSpeed >= 0;
        } else if (key == "follow") {
            ok = n == 6;
            // The first three words are for x, y and z, the last two for yaw and pitch.
            for (int a = 0; ok && a < 5; a++) {
                const int code = lookup(followCodes, 5, w[size_t(a) + 1]);
                ok = code >= 0;
                if (a < 3) d->follow[a] = code;
                else d->angleFollow[a - 3] = code;
            }
        } else if (key == "speed" || key == "speed-x" || key == "speed-y" || key == "speed-z" ||
                   key == "accel" || key == "accel-x" || key == "accel-y" || key == "accel-z") {
            const bool speed = key[0] == 's';
            int32_t lo, hi;
            ok = pair(w, 1, FEETPERTICK, speed ? CAMERA_JUMPSPEED : CAMERA_FREEACCEL, lo, hi);
            // Without a dash the pair goes to all three axes; with one, the letter after it picks
            // the axis: "speed-y" gives 'y' - 'x' = 1. Later lines overwrite earlier ones, so a
            // general line can come first and an exception after it.
            const size_t dash = key.find('-');
            for (int a = 0; ok && a < 3; a++) {
                if (dash != std::string::npos && key[dash + 1] - 'x' != a) continue;
                (speed ? d->minSpeed : d->minAccel)[a] = lo;
                (speed ? d->maxSpeed : d->maxAccel)[a] = hi;
            }
        } else if (key == "turn-speed" || key == "turn-speed-yaw" || key == "turn-speed-pitch" ||
                   key == "turn-accel" || key == "turn-accel-yaw" || key == "turn-accel-pitch") {
            // Compares the first ten letters, so the forms with "-yaw" and "-pitch" count as
            // speeds too.
            const bool speed = key.compare(0, 10, "turn-speed") == 0;
            int32_t lo, hi;
            ok = pair(w, 1, DEGPERTICK, speed ? CAMERA_JUMPSPEED : CAMERA_FREEACCEL, lo, hi);
            for (int a = 0; ok && a < 2; a++) {
                if (key.find("-yaw") != std::string::npos && a != 0) continue;
                if (key.find("-pitch") != std::string::npos && a != 1) continue;
                (speed ? d->minAngleSpeed : d->minAngleAccel)[a] = lo;
                (speed ? d->maxAngleSpeed : d->maxAngleAccel)[a] = hi;
            }
        } else if (key == "bounds") {
            if (n == 2 && w[1] == "none") {
                d->minX = -NOBOUND, d->maxZ = NOBOUND, d->cornerX = NOBOUND, d->cornerZ = -NOBOUND;
                d->cornerRadius = d->cornerDepth = 0;
            } else {
                // The radius is at most 46340 raw units, the largest whole number whose square
                // (2147395600) fits in a signed 32-bit integer.
                ok = n == 7 && number(w[1], FEET, d->minX) && number(w[2], FEET, d->maxZ) &&
                     number(w[3], FEET, d->cornerX) && number(w[4], FEET, d->cornerZ) &&
                     number(w[5], FEET, d->cornerRadius) && number(w[6], FEET, d->cornerDepth) &&
                     d->cornerRadius >= 0 && d->cornerRadius <= 46340 && d->cornerDepth >= 0;
            }
        } else if (key == "height") {
            ok = n == 3 && number(w[1], FEET, d->minY) && number(w[2], FEET, d->maxY) &&
                 d->minY <= d->maxY;
        } else if (key == "yaw-range" || key == "pitch-range") {
            // Index 0 is the yaw and 1 the pitch. Unlike the height, the start may be larger than
            // the end.
            const int a = key[0] == 'y' ? 0 : 1;
            ok = n == 3 && number(w[1], DEGREES, d->rangeStart[a]) &&
                 number(w[2], DEGREES, d->rangeEnd[a]);
        } else if (key == "zoom") {
            // Zero and negative zooms are refused.
            ok = n == 2 && number(w[1], FIXED, d->zoom) && d->zoom > 0;
        } else {
            return fail("unknown field '" + key + "'");
        }
        if (!ok) return fail("a bad '" + key + "' line");
    }
    // From here on a fault belongs to no single line unless the second pass puts back the line of
    // the phase entry.
    line = 0;
    if (set.defs.empty()) return fail("no cameras");
    for (const PhaseLine &p : phaselines) {
        for (size_t i = 0; i < p.names.size(); i++) {
            const std::string &name = p.names[i];
            int32_t number = 0;
            // A quoted "#5" gives the definition number directly. Its range is not tested here;
            // CAMCHECK_Phase does that.
            if (name.size() > 1 && name[0] == '#') {
                if (std::sscanf(name.c_str() + 1, "%d", &number) != 1) {
                    line = p.line;
                    return fail("a bad definition number '" + name + "'");
                }
            } else {
                const auto it = numbers.find(name);
                if (it == numbers.end()) {
                    line = p.line;
                    return fail("no camera named \"" + name + "\"");
                }
                number = it->second;
            }
            // The names fill consecutive words from the line's first one: the third view of
            // director 1 goes to word 13.
            set.phase.word[size_t(p.first) + i] = number;
            set.phaseNames.push_back(name);
        }
    }
    return true;
}

// The file starts with one record of zeros and the cameras follow, so three cameras make four
// records.
std::string CAMSRC_DefFile(const CAMSRC_Set &set) {
    std::string bytes(size_t(CAMERA_DEFSIZE) * (set.defs.size() + 1), '\0');
    // An empty set has no bytes to copy and gives just the zero record.
    if (!set.defs.empty())
        std::memcpy(&bytes[CAMERA_DEFSIZE], set.defs.data(), set.defs.size() * CAMERA_DEFSIZE);
    return bytes;
}

// The table is written as it lies in memory, with no header.
std::string CAMSRC_PhaseFile(const CAMSRC_Set &set) {
    return std::string(reinterpret_cast<const char *>(&set.phase), sizeof set.phase);
}

// Writes the text that CAMSRC_ParseSet reads, with the same name lists and scales, and writes
// fields out even where they equal the defaults. A new field has to be added in both places.
std::string CAMSRC_PrintSet(const CAMERA_Def *const *defs, int count,
                            const CAMERA_PhaseTable &phase) {
    std::string out;
    auto line = [&](const std::string &s) { out += s + "\n"; };
    auto three = [&](const char *key, const int32_t *v, double scale) {
        line(std::string("  ") + key + " " + print(v[0], scale) + " " + print(v[1], scale) + " " +
             print(v[2], scale));
    };
    auto name = [](const char *const *names, int n, int32_t v) {
        return v >= 0 && v < n ? std::string(names[v]) : "#" + std::to_string(v);
    };
    for (int i = 0; i < count; i++) {
        const CAMERA_Def &d = *defs[i];
        line("camera " + quoted(std::string(d.name, strnlen(d.name, 32))));
        line("  position " + name(positionModes, 10, d.positionMode[0]) + " " +
             name(positionModes, 10, d.positionMode[1]) + " " +
             name(positionModes, 10, d.positionMode[2]));
        three("offset", d.param, FEET);
        three("factor", d.factor, FIXED);
        three("reference", d.reference, FEET);
        line("  subject " + name(CAMSRC_subjectNames, CAMERA_SUBJECTS, d.subject));
        line("  look " + name(lookModes, 13, d.yawMode) + " " + name(lookModes, 13, d.pitchMode));
        line("  look-at " + name(CAMSRC_subjectNames, CAMERA_SUBJECTS, d.lookSubject) + " " +
             name(CAMSRC_subjectNames, CAMERA_SUBJECTS, d.lookSubject2));
        three("look-point", d.lookPoint, FEET);
        line("  angles " + print(d.yawParam, DEGREES) + " " + print(d.pitchParam, DEGREES));
        std::string hold = "  hold";
        if (d.holdPosition) hold += " position";
        if (d.holdAngles) hold += " angles";
        if (!d.holdPosition && !d.holdAngles) hold += " none";
        line(hold);
        // The -1 has a word of its own, because the parser takes no negative speed.
        line("  blend " + (d.blendSpeed == -1 ? std::string("keep") : print(d.blendSpeed, FIXED)));
        line("  follow " + name(followCodes, 5, d.follow[0]) + " " + name(followCodes, 5, d.follow[1]) +
             " " + name(followCodes, 5, d.follow[2]) + " " + name(followCodes, 5, d.angleFollow[0]) +
             " " + name(followCodes, 5, d.angleFollow[1]));
        const char *axes[3] = {"x", "y", "z"};
        for (int a = 0; a < 3; a++) {
            // Printed axis by axis, since the limits of the three may differ.
            line(std::string("  speed-") + axes[a] + " " +
                 printpair(d.minSpeed[a], d.maxSpeed[a], FEETPERTICK, CAMERA_JUMPSPEED));
            line(std::string("  accel-") + axes[a] + " " +
                 printpair(d.minAccel[a], d.maxAccel[a], FEETPERTICK, CAMERA_FREEACCEL));
        }
        const char *turns[2] = {"yaw", "pitch"};
        for (int a = 0; a < 2; a++) {
            line(std::string("  turn-speed-") + turns[a] + " " +
                 printpair(d.minAngleSpeed[a], d.maxAngleSpeed[a], DEGPERTICK, CAMERA_JUMPSPEED));
            line(std::string("  turn-accel-") + turns[a] + " " +
                 printpair(d.minAngleAccel[a], d.maxAngleAccel[a], DEGPERTICK, CAMERA_FREEACCEL));
        }
        // All six values must match before the short form is used; a camera with just one open
        // side is printed in numbers.
        if (d.minX == -NOBOUND && d.maxZ == NOBOUND && d.cornerX == NOBOUND &&
            d.cornerZ == -NOBOUND && d.cornerRadius == 0 && d.cornerDepth == 0)
            line("  bounds none");
        else
            line("  bounds " + print(d.minX, FEET) + " " + print(d.maxZ, FEET) + " " +
                 print(d.cornerX, FEET) + " " + print(d.cornerZ, FEET) + " " +
                 print(d.cornerRadius, FEET) + " " + print(d.cornerDepth, FEET));
        line("  height " + print(d.minY, FEET) + " " + print(d.maxY, FEET));
        line("  yaw-range " + print(d.rangeStart[0], DEGREES) + " " + print(d.rangeEnd[0], DEGREES));
        line("  pitch-range " + print(d.rangeStart[1], DEGREES) + " " +
             print(d.rangeEnd[1], DEGREES));
        line("  zoom " + print(d.zoom, FIXED));
        line("");
    }
    auto phasename = [&](int32_t n) {
        if (n >= 0 && n < count) return quoted(std::string(defs[n]->name, strnlen(defs[n]->name, 32)));
        return "#" + std::to_string(n);
    };
    for (int m = 0; m < 4; m++) {
        std::string s = "director " + std::to_string(m);
        // The same layout as in the parser: 11 words a mode, 10 for the last.
        for (int v = 0; v < (m == 3 ? 10 : 11); v++) s += " " + phasename(phase.word[11 * m + v]);
        line(s);
    }
    // The counts come from the table and may be out of range; the clamp keeps the loops inside the
    // lists of 32 and 31.
    const int cuts = std::clamp<int>(phase.word[CAMERA_PHASE_CUTCOUNT], 0, 32);
    std::string s = "cuts";
    for (int i = 0; i < cuts; i++) s += " " + phasename(phase.word[CAMERA_PHASE_CUTS + i]);
    line(s);
    const int rows = std::clamp<int>(phase.word[CAMERA_PHASE_ROWCOUNT], 0, 31);
    s = "rows";
    for (int i = 0; i < rows; i++) s += " " + phasename(phase.word[CAMERA_PHASE_ROWS + i]);
    line(s);
    return out;
}

// ---------------------------------------------------------------------------------------
// Fly-ins.

bool CAMSRC_ParseFlyIns(const std::string &text, std::vector<CAMERA_FlyIn> &out,
                        std::string &error, int &line) {
    // There is one record for each park from the start, so the text may give the parks in any
    // order, and unused view slots stay zero.
    out.assign(CAMERA_STADIUMS, CAMERA_FlyIn{});
    std::vector<bool> seen(CAMERA_STADIUMS, false);
    std::istringstream in(text);
    std::string raw;
    std::vector<std::string> w;
    CAMERA_FlyIn *f = nullptr;
    line = 0;
    while (std::getline(in, raw)) {
        line++;
        if (!words(raw, w, error)) return false;
        if (w.empty()) continue;
        if (w[0] == "flyin") {
            int park = -1;
            int32_t speed = 0, zoom = 0;
            if (w.size() != 6 || std::sscanf(w[1].c_str(), "%d", &park) != 1 || w[2] != "speed" ||
                !number(w[3], FIXED, speed) || w[4] != "zoom" || !number(w[5], FIXED, zoom))
                return error = "flyin PARK speed S zoom Z", false;
            if (park < 0 || park >= CAMERA_STADIUMS) return error = "parks are 0..32", false;
            if (seen[size_t(park)]) return error = "park " + std::to_string(park) + " is given twice", false;
            // Checked here because the zoom scales the view angles below; neither may be zero or
            // negative.
            if (speed <= 0 || zoom <= 0) return error = "speed and zoom above 0", false;
            seen[size_t(park)] = true;
            // The vector keeps its size after the assign above, so this pointer stays valid for
            // the view lines that follow.
            f = &out[size_t(park)];
            f->speed = speed;
            f->zoom = zoom;
        } else if (w[0] == "view") {
            if (!f) return error = "a view outside a fly-in", false;
            // Tested before the view is stored, as the record has a fixed array.
            if (f->count >= CAMERA_FLYINVIEWS) return error = "at most 10 views", false;
            CAMERA_View v{};
            if (w.size() != 6 || !number(w[1], DEGREES, v.yaw) || !number(w[2], DEGREES, v.pitch) ||
                !number(w[3], FEET, v.x) || !number(w[4], FEET, v.y) || !number(w[5], FEET, v.z))
                return error = "view YAW PITCH X Y Z", false;
            // The angles are not in the text but follow from the fly-in's zoom: 0.5 halves them.
            // The zoom therefore has to be known before the first view.
            v.horizontalAngle = fixmul(f->zoom, CAMERA_HANGLE);
            v.verticalAngle = fixmul(f->zoom, CAMERA_VANGLE);
            f->view[f->count++] = v;
        } else {
            return error = "unknown line '" + w[0] + "'", false;
        }
    }
    // The faults below are about a park as a whole, so they carry no line.
    line = 0;
    for (int p = 0; p < CAMERA_STADIUMS; p++) {
        if (!seen[size_t(p)]) return error = "park " + std::to_string(p) + " has no fly-in", false;
        // A flight needs a start and an end.
        if (out[size_t(p)].count < 2)
            return error = "the fly-in of park " + std::to_string(p) + " has fewer than 2 views", false;
    }
    return true;
}

// The records lie one after another in park order, without a header or count.
std::string CAMSRC_FlyInFile(const std::vector<CAMERA_FlyIn> &records) {
    return std::string(reinterpret_cast<const char *>(records.data()),
                       records.size() * sizeof(CAMERA_FlyIn));
}

// The view angles are not printed, as the parser works them out again from the zoom.
std::string CAMSRC_PrintFlyIns(const CAMERA_FlyIn *records, int count) {
    std::string out;
    for (int p = 0; p < count; p++) {
        const CAMERA_FlyIn &f = records[p];
        out += "flyin " + std::to_string(p) + " speed " + print(f.speed, FIXED) + " zoom " +
               print(f.zoom, FIXED) + "\n";
        // A count outside the array is clamped, so the loop reads no view beyond it.
        const int n = std::clamp<int>(f.count, 0, CAMERA_FLYINVIEWS);
        for (int i = 0; i < n; i++) {
            const CAMERA_View &v = f.view[i];
            out += "  view " + print(v.yaw, DEGREES) + " " + print(v.pitch, DEGREES) + " " +
                   print(v.x, FEET) + " " + print(v.y, FEET) + " " + print(v.z, FEET) + "\n";
        }
    }
    return out;
}
