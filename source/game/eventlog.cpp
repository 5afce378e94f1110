// The game's event log: appending with the cut of a full log, the shared cursor, the
// queries of the commentary, the captions and the managers, and the log as text.
#include "eventlog.h"

#include "gamestate.h"

#include <cstring>

namespace {

GAME_EventLog standalone{};

GAME_EventLog &L() { return *GAME_eventLog; }

int length() { return L().length > GAMELOG_SIZE ? GAMELOG_SIZE : L().length; }
int cursor() { return static_cast<int>(L().cursor) - 1; }
void setCursor(int pos) { L().cursor = static_cast<uint16_t>(pos + 1); }
int mark(int i) { return static_cast<int>(L().inningMarks[i]) - 1; }
void setMark(int i, int pos) { L().inningMarks[i] = static_cast<uint16_t>(pos + 1); }

int inning() { return GAME_state[5]; }
int sideAtBat() { return GAME_state[224]; }

// Start of the record after the one at pos.
int after(int pos) { return pos + 1 + GAMELOG_ExtraBytes(L().bytes[pos]); }
// A byte of the log, 255 outside the bytes in use.
int byteAt(int pos) { return pos >= 0 && pos < length() ? L().bytes[pos] : GAMELOG_NONE; }

// Answers the record at pos: its code, and its extras' position when asked for.
int answer(int pos, int *extras) {
    if (extras) *extras = pos + 1;
    return L().bytes[pos];
}

// First record of the code whose extra bytes are all held, from the start; -1 when none.
int firstWhole(int code) {
    for (int p = 0, n = length(); p < n; p = after(p))
        if (L().bytes[p] == code && after(p) <= n) return p;
    return -1;
}

// Removes the first n bytes: the rest moves to the front and the freed end is filled with
// 255. The inning marks move with their records and are cleared when theirs went.
void removeFront(int n) {
    GAME_EventLog &log = L();
    int len = length();
    std::memmove(log.bytes, log.bytes + n, static_cast<size_t>(len - n));
    std::memset(log.bytes + len - n, GAMELOG_NONE, static_cast<size_t>(n));
    log.length = static_cast<uint16_t>(len - n);
    for (int i = 0; i < 2; ++i) {
        if (log.inningMarks[i] == 0) continue;
        int m = mark(i);
        log.inningMarks[i] = 0;
        if (m >= n) setMark(i, m - n);
    }
    if (log.cursor != 0) setCursor(cursor() >= n ? cursor() - n : 0);
}

// Makes room in a full log for one more byte by dropping its oldest inning, both halves,
// whole records only. Answers true when the arriving byte belongs to a record that the
// cut removed, so that it is dropped too.
bool cutFullLog() {
    GAME_EventLog &log = L();
    int p = firstWhole(GAMELOG_HALFEND);
    if (p < 0) {
        // No half end to cut at: the whole log goes, with the rest of an unfinished record.
        int owed = log.pending;
        log.firstInning = static_cast<uint8_t>(inning() + 1);
        GAMELOG_Clear();
        if (owed == 0) return false;
        log.pending = static_cast<uint8_t>(owed - 1);
        log.dropping = log.pending > 0;
        return true;
    }
    int keep = log.bytes[p + 1] / 2 + 2;
    for (;;) {
        removeFront(after(p));
        p = firstWhole(GAMELOG_HALFEND);
        if (p < 0) {
            if (sideAtBat() == 0) log.firstInning = static_cast<uint8_t>(inning() + 1);
            return false;
        }
        if (log.bytes[p + 1] / 2 + 1 >= keep) {
            log.firstInning = static_cast<uint8_t>(keep);
            return false;
        }
    }
}

// Restores the cursor when a query is done.
struct KeepCursor {
    uint16_t saved = L().cursor;
    ~KeepCursor() { L().cursor = saved; }
};

// Sum of the inning weights 100 / j for j = 1..k, as the form score divides by them.
int formWeight(int k) {
    static constexpr int weights[] = {100, 150, 180, 205, 225, 242, 256, 269, 280};
    if (k < 1) return weights[0];
    if (k <= 9) return weights[k - 1];
    return 280 + (k - 9);
}

} // namespace

GAME_EventLog *GAME_eventLog = &standalone;

int GAMELOG_ExtraBytes(int code) {
    if (code == 0 || (code >= 32 && code <= 95)) return 1;
    if (code >= 144 && code <= 159) return 2;
    if (code == GAMELOG_HALFEND) return 3;
    return 0;
}

void GAMELOG_Clear() {
    GAME_EventLog &log = L();
    std::memset(log.bytes, GAMELOG_NONE, sizeof log.bytes);
    log.length = 0;
    setCursor(0);
    log.inningMarks[0] = log.inningMarks[1] = 0;
    log.after161 = 0;
    log.pending = 0;
    log.dropping = 0;
}

void (*GAMELOG_watcher)(int byte) = nullptr;

void GAMELOG_Append(int value) {
    if (GAMELOG_watcher) GAMELOG_watcher(value);
    GAME_EventLog &log = L();
    uint8_t byte = static_cast<uint8_t>(value);
    if (log.dropping) {
        if (log.pending > 0) --log.pending;
        log.dropping = log.pending > 0;
        return;
    }
    if (log.length >= GAMELOG_SIZE && cutFullLog()) return;
    int pos = log.length;
    log.bytes[pos] = byte;
    log.length = static_cast<uint16_t>(pos + 1);
    setCursor(pos + 1);
    if (log.pending > 0) {
        // An extra byte; the first one of a half end is its half number.
        if (log.after161) {
            if (byte == 5) setMark(0, pos - 1);
            if (byte == 11) setMark(1, pos - 1);
        }
        log.after161 = 0;
        --log.pending;
    } else {
        log.after161 = byte == GAMELOG_HALFEND;
        log.pending = static_cast<uint8_t>(GAMELOG_ExtraBytes(byte));
    }
}

int GAMELOG_First(int *extras) {
    setCursor(0);
    if (length() == 0) return GAMELOG_NONE;
    return answer(0, extras);
}

int GAMELOG_Next(int *extras) {
    int c = cursor(), n = length();
    if (c < 0 || c >= n) return GAMELOG_NONE;
    int next = after(c);
    if (next >= n) return GAMELOG_NONE;
    setCursor(next);
    return answer(next, extras);
}

int GAMELOG_Prev(int *extras) {
    int c = cursor(), n = length();
    if (n == 0 || c < 0 || c >= n) return GAMELOG_NONE;
    int prev = 0;
    for (int p = 0; p < c; p = after(p)) prev = p;
    setCursor(prev);
    return answer(prev, extras);
}

int GAMELOG_Last(int *extras) {
    int n = length();
    if (n == 0) return GAMELOG_NONE;
    int last = 0;
    for (int p = 0; p < n; p = after(p)) last = p;
    setCursor(last);
    return answer(last, extras);
}

int GAMELOG_Find(int code, int *extras) {
    for (int p = 0, n = length(); p < n; p = after(p))
        if (L().bytes[p] == code) {
            setCursor(p);
            answer(p, extras);
            return 1;
        }
    return 0;
}

int GAMELOG_FindNext(int code, int *extras) {
    int c = cursor(), n = length();
    if (c < 0 || c >= n) return 0;
    for (int p = after(c); p < n; p = after(p))
        if (L().bytes[p] == code) {
            setCursor(p);
            answer(p, extras);
            return 1;
        }
    return 0;
}

int GAMELOG_FindPrev(int code, int *extras) {
    int c = cursor(), found = -1;
    if (c < 0) return 0;
    for (int p = 0, n = length(); p < n && p < c; p = after(p))
        if (L().bytes[p] == code) found = p;
    if (found < 0) return 0;
    setCursor(found);
    answer(found, extras);
    return 1;
}

int GAMELOG_InningAtCursor() {
    KeepCursor keep;
    int e = 0;
    if (GAMELOG_FindPrev(GAMELOG_HALFEND, &e)) return (byteAt(e) + 1) / 2 + 1;
    if (GAMELOG_FindNext(GAMELOG_HALFEND, &e)) return byteAt(e) / 2 + 1;
    return inning();
}

int GAMELOG_SeekInning(int n) {
    GAME_EventLog &log = L();
    bool cut = byteAt(0) != GAMELOG_GAMESTART;
    if (cut && (log.firstInning == 0 || log.firstInning > n)) return 0;
    // An inning mark whose record a cut removed falls back to the first record, where the
    // oldest inning still held begins.
    auto atMark = [](int i) { setCursor(mark(i) >= 0 ? mark(i) : 0); };
    int skipFrom = 1;
    if (cut) skipFrom = log.firstInning;
    if (n >= 7) {
        atMark(1);
    } else if (n >= 4) {
        atMark(0);
    } else {
        GAMELOG_First();
        for (int i = skipFrom; i < n; ++i) {
            GAMELOG_FindNext(GAMELOG_HALFEND);
            GAMELOG_FindNext(GAMELOG_HALFEND);
        }
    }
    if (sideAtBat() == 0) GAMELOG_FindNext(GAMELOG_HALFEND);
    return 1;
}

int GAMELOG_PitcherForm(int w, int b) {
    int now = inning();
    if (length() == 0 || now <= w || b == 13) return 0;
    KeepCursor keepCursor;
    int k = now - w;
    if (!GAMELOG_SeekInning(k)) return 0;
    int score = 85, total = 0;
    bool armed = false;
    for (;;) {
        int code = GAMELOG_Next();
        if (code == GAMELOG_NONE) break;
        if (code >= GAMELOG_PITCH && code < GAMELOG_PITCH + 16) {
            if (code - GAMELOG_PITCH == b) armed = true;
        } else if (code == GAMELOG_HALFEND) {
            total += score / (now - k + 1);
            score = score < 70 ? 70 : score > 80 ? 80 : 75;
            if (k == now) return 0;
            GAMELOG_FindNext(GAMELOG_HALFEND);
            ++k;
        } else if (armed && (code == GAMELOG_BALL || code == GAMELOG_STRIKE ||
                             code == GAMELOG_FOUL || GAMELOG_IsResult(code))) {
            static constexpr int change[32] = {0, -15, -20, -25, -30, 0, -10, 0, 0, 5, 5,
                                               1, 3,   3,   0,   0,   0, 0,   0, 0, 0, 0,
                                               0, 0,   0,   0,   0,   0, 0,   0, 0, 0};
            if (code == GAMELOG_BALL)
                score -= 3;
            else if (code == GAMELOG_STRIKE)
                score += 1;
            else if (code != GAMELOG_FOUL)
                score += change[code];
            if (score > 100) score = 100;
            armed = false;
        }
    }
    double form = 100.0 * ((total + score / (now - k + 1)) / static_cast<double>(formWeight(k)));
    int answer = static_cast<int>(form);
    if (answer < 1) answer = 1;
    if (answer > 100) answer = 100;
    return answer;
}

int GAMELOG_StrikePercent(int w) {
    int now = inning();
    if (length() == 0 || now <= w) return 0;
    KeepCursor keepCursor;
    int k = now - w;
    if (!GAMELOG_SeekInning(k)) return 0;
    int balls = 0, strikes = 0;
    for (;;) {
        int code = GAMELOG_Next();
        if (code == GAMELOG_NONE) break;
        if (code == GAMELOG_BALL) {
            ++balls;
        } else if (code == GAMELOG_STRIKE || code == GAMELOG_FOUL ||
                   (GAMELOG_IsResult(code) && code != GAMELOG_STRIKEOUT &&
                    code != GAMELOG_STRIKEOUTBUNT)) {
            ++strikes;
        } else if (code == GAMELOG_HALFEND) {
            if (k == now) return 0;
            GAMELOG_FindNext(GAMELOG_HALFEND);
            ++k;
        }
    }
    if (strikes + balls == 0) return 1;
    return static_cast<int>(100.0 * (strikes / static_cast<double>(strikes + balls)));
}

int GAMELOG_PitchZone(int cell) {
    int hi = (cell >> 4) & 15, lo = cell & 15;
    if (hi >= 6 && lo >= 6 && lo <= 9) return 4;
    if (hi >= 8) return lo >= 8 ? 1 : 3;
    return lo >= 8 ? 0 : 2;
}

void GAMELOG_BatterSprayZones(int batter, uint8_t out[5]) {
    uint16_t hits[5] = {}, outs[5] = {};
    int n = length();
    int p = 0;
    while (p < n) {
        if (L().bytes[p] != GAMELOG_BATTERUP || byteAt(p + 1) != batter) {
            p = after(p);
            continue;
        }
        int cell = 0x88;
        for (p = after(p); p < n; p = after(p)) {
            int code = L().bytes[p];
            if (code == GAMELOG_BATTERUP || code == GAMELOG_HALFEND) break;
            if (code >= GAMELOG_PITCH && code < GAMELOG_PITCH + 16) {
                cell = byteAt(p + 2);
            } else if (GAMELOG_IsResult(code)) {
                if (code <= 4)
                    ++hits[GAMELOG_PitchZone(cell)];
                else if (code >= 9 && code <= 14)
                    ++outs[GAMELOG_PitchZone(cell)];
                p = after(p);
                break;
            }
        }
    }
    for (int z = 0; z < 5; ++z) {
        int total = hits[z] + outs[z];
        if (total == 0) {
            out[z] = 1;
            continue;
        }
        int share = hits[z] * 100 / total;
        out[z] = share >= 50 ? 2 : share <= 15 ? 0 : 1;
    }
}

int GAMELOG_PreviousResult(int batter) {
    KeepCursor keep;
    if (GAMELOG_Last() == GAMELOG_NONE) return GAMELOG_NONE;
    int e = 0;
    do {
        if (!GAMELOG_FindPrev(GAMELOG_BATTERUP, &e)) return GAMELOG_NONE;
    } while (byteAt(e) != batter);
    for (;;) {
        int code = GAMELOG_Next();
        if (code == GAMELOG_NONE || code == GAMELOG_BATTERUP || code == GAMELOG_HALFEND ||
            GAMELOG_IsResult(code))
            return code;
    }
}

int GAMELOG_CheckRestored() {
    GAME_EventLog &log = L();
    bool whole = log.length <= GAMELOG_SIZE;
    if (whole) {
        int p = 0;
        while (p < log.length) p = after(p);
        whole = p == log.length;
    }
    if (!whole) {
        GAMELOG_Clear();
        log.firstInning = static_cast<uint8_t>(inning());
        return 0;
    }
    // Whole records: nothing is owed, and a mark or cursor must stand on a record.
    log.pending = log.dropping = log.after161 = 0;
    auto isRecord = [&](int pos) {
        for (int p = 0; p < log.length; p = after(p))
            if (p == pos) return true;
        return false;
    };
    int kept = 1;
    for (int i = 0; i < 2; ++i)
        if (log.inningMarks[i] != 0 &&
            !(isRecord(mark(i)) && log.bytes[mark(i)] == GAMELOG_HALFEND)) {
            log.inningMarks[i] = 0;
            kept = 0;
        }
    if (log.cursor != 0 && cursor() != log.length && !isRecord(cursor())) {
        setCursor(log.length);
        kept = 0;
    }
    return kept;
}

const char *GAME_OrdinalSuffix(int n) {
    static const char *const suffix[] = {"st", "nd", "rd", "th"};
    static constexpr int index[14] = {3, 0, 1, 2, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
    unsigned u = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    if (u % 100 >= 11 && u % 100 <= 13) return suffix[3];
    return suffix[index[u <= 13 ? u : u % 10]];
}

namespace {

std::string player(int value, std::string (*name)(int, int)) {
    int side = (value >> 7) & 1, slot = value & 31;
    if (name) return name(side, slot);
    return std::string(side ? "visitors" : "home") + " #" + std::to_string(slot);
}

const char *resultText(int code) {
    switch (code) {
        case 1: return "single";
        case 2: return "double";
        case 3: return "triple";
        case 4: return "home run";
        case 5: return "walk";
        case 6: return "hit by pitch";
        case 7: return "reached on an error";
        case 8: return "reached on a force-out";
        case 9: return "strikeout";
        case 10: return "strikeout (bunt or foul)";
        case 11: return "fly out";
        case 13: return "ground out";
        case 14: return "line out";
        default: return nullptr;
    }
}

} // namespace

std::string GAMELOG_DecodeText(const GAME_EventLog &log, std::string (*name)(int, int)) {
    std::string text;
    int n = log.length > GAMELOG_SIZE ? GAMELOG_SIZE : log.length;
    for (int p = 0; p < n;) {
        int code = log.bytes[p], extra = GAMELOG_ExtraBytes(code);
        std::string line = std::to_string(p);
        line.insert(0, line.size() < 4 ? 4 - line.size() : 0, ' ');
        line += "  ";
        if (p + 1 + extra > n) {
            line += "unfinished record, code " + std::to_string(code);
            text += line + "\n";
            break;
        }
        const uint8_t *x = log.bytes + p + 1;
        if (code == GAMELOG_BATTERUP) {
            line += "batter up: " + player(x[0], name);
        } else if (const char *result = resultText(code)) {
            line += result;
        } else if (GAMELOG_IsResult(code)) {
            line += "at bat ends, code " + std::to_string(code);
        } else if (code == GAMELOG_RUN) {
            line += "run scores: " + player(x[0], name);
        } else if (code >= GAMELOG_STOLETHIRD && code <= GAMELOG_STOLESECOND) {
            static const char *const base[] = {"third", "home", "second"};
            line +=
                std::string("stole ") + base[code - GAMELOG_STOLETHIRD] + ": " + player(x[0], name);
        } else if (code >= GAMELOG_CAUGHTSTEALING && code <= GAMELOG_CAUGHTSTEALING + 2) {
            static const char *const base[] = {"first", "second", "third"};
            line += std::string("caught stealing off ") + base[code - GAMELOG_CAUGHTSTEALING] +
                    ": " + player(x[0], name);
        } else if (code >= GAMELOG_LEFTONBASE && code <= GAMELOG_LEFTONBASE + 2) {
            static const char *const base[] = {"first", "second", "third"};
            line += std::string("left on ") + base[code - GAMELOG_LEFTONBASE] + ": " +
                    player(x[0], name);
        } else if (code == GAMELOG_BALL) {
            line += "ball";
        } else if (code == GAMELOG_STRIKE) {
            line += "strike";
        } else if (code == GAMELOG_FOUL) {
            line += "foul";
        } else if (code >= GAMELOG_PITCH && code < GAMELOG_PITCH + 16) {
            // The speed figure is the flight speed in miles an hour plus 30, and the pitch
            // flies at its rated speed less 30: the figure reads as the rated speed.
            line += "pitch kind " + std::to_string(code - GAMELOG_PITCH) + ", " +
                    std::to_string(x[0]) + " mph, column " + std::to_string(x[1] >> 4) +
                    " row " + std::to_string(x[1] & 15);
        } else if (code == GAMELOG_GAMESTART) {
            line += "game start";
        } else if (code == GAMELOG_HALFEND) {
            int inn = x[0] / 2 + 1;
            line += std::string("end of the ") + (x[0] & 1 ? "bottom" : "top") + " of the " +
                    std::to_string(inn) + GAME_OrdinalSuffix(inn) + ": visitors " +
                    std::to_string(x[1]) + ", home " + std::to_string(x[2]);
        } else if (code == GAMELOG_GAMEEND) {
            line += "game over";
        } else {
            line += "code " + std::to_string(code);
            for (int i = 0; i < extra; ++i) line += " " + std::to_string(x[i]);
        }
        text += line + "\n";
        p += 1 + extra;
    }
    return text;
}
