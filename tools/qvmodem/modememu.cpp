// The modem emulator: command interpreter, calls on the line, online data and escapes.
#include "modememu.h"

#include "platclock.h"
#include "platserial.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

// A caller goes COMMAND, DIALLING, CONNECTING, ONLINE; the called modem goes COMMAND, RINGING,
// CONNECTING, ONLINE. An escape returns to COMMAND with incall still set, so a modem is free only
// when its mode is COMMAND and incall is false.
enum Mode { COMMAND, DIALLING, RINGING, CONNECTING, ONLINE };
// The order matters: result() uses these values as indexes into its texts and codes tables.
enum Result { RES_OK, RES_CONNECT, RES_RING, RES_NOCARRIER, RES_ERROR, RES_NODIALTONE, RES_BUSY, RES_NOANSWER };

uint64_t nowms() { return plat_clock()->now() / PLAT_MS; }

} // namespace

// One modem's settings, command line and call state. The EMULINE owns it, and the emu_ functions
// that read or change it hold the line's lock; peer is a plain pointer that hangup and timers
// clear on both sides.
struct EMUMODEM {
    EMULINE *line = nullptr;
    EMUCONFIG cfg;
    EMUPORT port;
    PLATSERIAL *end = nullptr; // a virtual pair's end, closed with the modem

    int echo = 1, quiet = 0, verbose = 1, x = 4, speaker = 1;
    int s[64] = {};
    std::string command;
    Mode mode = COMMAND;
    EMUMODEM *peer = nullptr; // the other modem of a call, from dialling to hang-up
    bool caller = false;
    bool incall = false; // a call stands (online, or in command mode after an escape)
    uint64_t due = 0;    // dialling: the call is placed; ringing: the next ring; connecting
    uint64_t giveup = 0; // dialling: S7 runs out
    bool placed = false;
    int rings = 0;
    uint64_t lastrx = 0;
    // Escape characters counted so far while online; at 3 the escape waits only for the closing
    // silence.
    int plus = 0;
    uint64_t lastplus = 0;
    int dtrwas = 1;
    std::vector<std::string> journal;

    // Resets settings and registers but no call state, so it may run during a call. S0 comes from
    // the configuration: a configured auto-answer survives ATZ and AT&F.
    void defaults() {
        echo = 1;
        quiet = 0;
        verbose = 1;
        x = 4;
        speaker = 1;
        std::memset(s, 0, sizeof s);
        s[0] = cfg.s0;
        s[2] = '+';
        s[3] = 13;
        s[4] = 10;
        s[7] = 50;
        s[8] = 2;
        s[11] = 95;
        s[12] = 50;
    }
};

// The lock is recursive because emu_newvirtualmodem calls emu_newmodem while holding it. The
// modems sit behind unique_ptr so that peer pointers and handed-out handles stay valid when the
// vector grows.
struct EMULINE {
    std::recursive_mutex lock;
    std::vector<std::unique_ptr<EMUMODEM>> modems;
};

namespace {

void send(EMUMODEM *m, const std::string &text) {
    if (m->port.write && !text.empty()) m->port.write(m->port.context, text.data(), int(text.size()));
}

void setcarrier(EMUMODEM *m, int on) {
    if (m->port.carrier) m->port.carrier(m->port.context, on);
}

int connectcode(int rate) {
    switch (rate) {
    case 1200: return 5;
    case 2400: return 10;
    case 9600: return 13;
    case 14400: return 25;
    case 28800: return 107;
    default: return 1;
    }
}

// Reports a result in the form the DTE has set. The downgrade for the X level comes first, then
// quiet silences everything, noise included.
void result(EMUMODEM *m, Result r) {
    // The basic result sets stand in for the extended ones.
    if (r == RES_BUSY && m->x < 3) r = RES_NOCARRIER;
    // Only X2 and X4 report a missing dial tone; X0, X1 and X3 get NO CARRIER.
    if (r == RES_NODIALTONE && (m->x < 2 || m->x == 3)) r = RES_NOCARRIER;
    if (m->quiet) return;
    if (m->cfg.noise) {
        static const char noise[] = "#$!~*^|<>{}[]`'";
        std::string junk;
        // 7 and 15 share no factor, so the index runs through all 15 characters; the journal's
        // length shifts where it starts.
        for (int i = 0; i < 60; i++) junk += noise[(i * 7 + int(m->journal.size())) % 15];
        send(m, junk);
        return;
    }
    static const char *const texts[] = {"OK",          "CONNECT", "RING", "NO CARRIER", "ERROR",
                                        "NO DIALTONE", "BUSY",    "NO ANSWER"};
    static const int codes[] = {0, 1, 2, 3, 4, 6, 7, 8};
    // X0 gives a bare CONNECT. At 2400 with a higher X, the DTE gets "CONNECT 2400" or, in numeric
    // form, "10".
    const bool rated = r == RES_CONNECT && m->x > 0;
    if (m->verbose) {
        std::string text = texts[r];
        if (r == RES_NODIALTONE && m->cfg.nodialtone == 2) text = "NO DIAL TONE";
        if (rated) text += " " + std::to_string(m->cfg.rate);
        send(m, "\r\n" + text + "\r\n");
    } else {
        send(m, std::to_string(rated ? connectcode(m->cfg.rate) : codes[r]) + "\r");
    }
}

// Ends the modem's part in a call; the other side hears NO CARRIER unless told is false.
void hangup(EMUMODEM *m, bool tell) {
    // The peer and the old state are read before the fields are cleared, since the far side and
    // the journal entry depend on them.
    EMUMODEM *p = m->peer;
    const bool was = m->mode != COMMAND || m->incall;
    m->peer = nullptr;
    m->mode = COMMAND;
    m->incall = false;
    m->plus = 0;
    setcarrier(m, 0);
    if (was) m->journal.push_back("hangup");
    // dial sets only the caller's peer; the called modem points back once timers has placed the
    // call. A call given up earlier therefore leaves a modem that is busy with someone else
    // untouched.
    if (p && p->peer == m) {
        const bool active = p->mode != COMMAND || p->incall;
        p->peer = nullptr;
        p->mode = COMMAND;
        p->incall = false;
        p->plus = 0;
        setcarrier(p, 0);
        if (active) {
            p->journal.push_back("carrier-lost");
            if (tell) result(p, RES_NOCARRIER);
        }
    }
}

// Matches the end of the dialled string, so outside-line prefixes do no harm: "95551002" reaches
// "5551002". The first match in order of creation wins; a modem without a number cannot be called,
// nor can a modem call itself.
EMUMODEM *findcallee(EMUMODEM *m, const std::string &digits) {
    for (auto &o : m->line->modems) {
        const std::string &n = o->cfg.number;
        if (o.get() == m || n.empty() || digits.size() < n.size()) continue;
        if (digits.compare(digits.size() - n.size(), n.size(), n) == 0) return o.get();
    }
    return nullptr;
}

// Reads digits at i and leaves i on the first character after them. No digits count as 0, so ATE
// means ATE0. The cap at each step keeps a long run of digits from overflowing.
int readnumber(const std::string &t, size_t &i) {
    int v = 0;
    bool any = false;
    while (i < t.size() && std::isdigit(uint8_t(t[i]))) {
        v = std::min(v * 10 + (t[i++] - '0'), 1000000);
        any = true;
    }
    return any ? v : 0;
}

// Starts a call without touching the other modem yet. "T9,5551002" gives the digits "95551002" and
// one comma: with S8 at 2 the call is placed after 1 * 2 * 1000 + 200 = 2200 ms. S7 runs from the
// same start, so pauses use up part of it. An unknown number leaves peer null, and the modem dials
// on until S7 runs out.
void dial(EMUMODEM *m, const std::string &rest) {
    std::string digits;
    int commas = 0;
    for (char c : rest) {
        if (std::isdigit(uint8_t(c)) || c == '*' || c == '#') digits += c;
        else if (c == ',') commas++;
    }
    m->journal.push_back("dial " + digits);
    if (m->cfg.nodialtone) {
        result(m, RES_NODIALTONE);
        return;
    }
    m->mode = DIALLING;
    m->caller = true;
    m->placed = false;
    const uint64_t t = nowms();
    m->due = t + uint64_t(commas) * uint64_t(m->s[8]) * 1000 + 200;
    m->giveup = t + uint64_t(m->s[7]) * 1000;
    m->peer = findcallee(m, digits);
}

// Takes a ringing call, whether by ATA or by S0. Both sides get the same due time, and leaving
// DIALLING also stops the caller's S7 timeout, which is checked in that mode only.
void answer(EMUMODEM *m) {
    EMUMODEM *p = m->peer;
    if (m->mode != RINGING || !p) {
        result(m, RES_NOCARRIER);
        return;
    }
    m->journal.push_back("answer");
    const uint64_t at = nowms() + uint64_t(m->cfg.connectms);
    m->mode = CONNECTING;
    m->due = at;
    p->mode = CONNECTING;
    p->due = at;
}

// Runs one command line (after "AT").
void execute(EMUMODEM *m, const std::string &line) {
    // Spaces go and letters become capitals before the refuse check, so a refuse text matches only
    // when written that way. A match rejects the whole line before any of it runs.
    std::string t;
    for (char c : line)
        if (c != ' ') t += char(std::toupper(uint8_t(c)));
    for (const std::string &r : m->cfg.refuse)
        if (!r.empty() && ("AT" + t).find(r) != std::string::npos) {
            result(m, RES_ERROR);
            return;
        }
    // Commands run from left to right, and an error leaves the earlier ones in force. One OK ends
    // the line; A, O, D and errors return early with their own result or none yet.
    size_t i = 0;
    while (i < t.size()) {
        const char c = t[i++];
        switch (c) {
        case 'E': m->echo = readnumber(t, i) ? 1 : 0; break;
        case 'Q': m->quiet = readnumber(t, i) == 1 ? 1 : 0; break; // Q2, Q3: vendors' own
        case 'V': m->verbose = readnumber(t, i) ? 1 : 0; break;
        case 'X': m->x = std::min(readnumber(t, i), 4); break;
        case 'M': m->speaker = readnumber(t, i); break;
        // A ringing line is not off the hook: H and Z leave the call ringing.
        case 'Z':
            // The number is read only to step over it; left in place, the digit would reach the
            // default case and end the line with ERROR.
            readnumber(t, i);
            if (m->mode != RINGING) hangup(m, true);
            m->defaults();
            break;
        case 'H':
            readnumber(t, i);
            if (m->mode != RINGING) hangup(m, true);
            break;
        case 'A': answer(m); return;
        case 'O':
            readnumber(t, i);
            // After an escape the call still stands and can be resumed. Once the far side has hung
            // up, incall is false and the answer is NO CARRIER.
            if (m->incall && m->peer) {
                m->mode = ONLINE;
                result(m, RES_CONNECT);
            } else {
                result(m, RES_NOCARRIER);
            }
            return;
        case 'D': dial(m, t.substr(i)); return;
        case 'S': {
            const int r = readnumber(t, i);
            if (r >= 64) {
                result(m, RES_ERROR);
                return;
            }
            if (i < t.size() && t[i] == '=') {
                i++;
                // Registers hold at most 255: S7=300 stores 255.
                m->s[r] = std::min(readnumber(t, i), 255);
            } else if (i < t.size() && t[i] == '?') {
                i++;
                send(m, "\r\n" + std::to_string(m->s[r]) + "\r\n");
            } else {
                result(m, RES_ERROR);
                return;
            }
            break;
        }
        case '&':
            // Unlike Z, &F restores the defaults without hanging up.
            if (i < t.size() && t[i] == 'F') {
                i++;
                readnumber(t, i);
                m->defaults();
                break;
            }
            [[fallthrough]];
        case '\\':
        case '%':
        case '-':
        case '"':
        case '*':
            if (i >= t.size()) {
                result(m, RES_ERROR);
                return;
            }
            // Other extended commands are accepted without effect: "&C1" loses its letter here and
            // its number on the next line.
            i++;
            readnumber(t, i);
            break;
        default:
            if (std::isalpha(uint8_t(c))) {
                readnumber(t, i);
                break;
            }
            result(m, RES_ERROR);
            return;
        }
    }
    result(m, RES_OK);
}

// Collects a line that must begin with AT in either case; whatever comes before the A is ignored.
// A repeated A keeps waiting for the T, so "AAT" still starts a line. Past 120 characters the rest
// is dropped, but the shortened line still runs at the carriage return.
void commandbyte(EMUMODEM *m, char c) {
    if (m->echo && !m->cfg.noecho) send(m, std::string(1, c));
    std::string &b = m->command;
    if (c == '\r') {
        if (b.size() >= 2) {
            m->journal.push_back(b);
            execute(m, b.substr(2));
        }
        b.clear();
    } else if (c == 8 || c == 127) {
        if (!b.empty()) b.pop_back();
    } else if (b.empty()) {
        if (c == 'A' || c == 'a') b += c;
    } else if (b.size() == 1) {
        if (c == 'T' || c == 't') b += c;
        else if (c != 'A' && c != 'a') b.clear();
    } else if (b.size() < 120) {
        b += c;
    }
}

// S12 counts fiftieths of a second: its default 50 gives 50 * 20 = 1000 ms. A configured guard
// time overrides the register.
uint64_t guardms(const EMUMODEM *m) {
    return m->cfg.guardms > 0 ? uint64_t(m->cfg.guardms) : uint64_t(m->s[12]) * 20;
}

void onlinebytes(EMUMODEM *m, const char *data, int n, uint64_t t) {
    const uint64_t guard = guardms(m);
    for (int k = 0; k < n; k++) {
        const char c = data[k];
        // The first escape character counts only after a guard time of silence; the next two may
        // follow at any pace. A fourth, or any other byte, sets the count back to 0. Bytes of one
        // read share the time t, so one that follows data in the same read cannot start an escape.
        if (c == char(m->s[2]) && ((m->plus == 0 && t - m->lastrx >= guard) || (m->plus > 0 && m->plus < 3))) {
            m->plus++;
            m->lastplus = t;
        } else {
            m->plus = 0;
        }
        m->lastrx = t;
    }
    // The data goes to the far side unchanged, escape characters included.
    if (m->peer && m->peer->port.write) m->peer->port.write(m->peer->port.context, data, n);
}

void timers(EMUMODEM *m, uint64_t t) {
    switch (m->mode) {
    case DIALLING:
        if (!m->placed && t >= m->due) {
            m->placed = true;
            EMUMODEM *p = m->peer;
            // A port without a dtr callback counts as having its DTE ready. A called modem whose
            // DTE is absent gives BUSY, like one in a call.
            const bool dtr = p && (!p->port.dtr || p->port.dtr(p->port.context));
            if (p && (p->cfg.busy || p->mode != COMMAND || p->incall || !dtr)) {
                m->peer = nullptr;
                m->mode = COMMAND;
                m->journal.push_back("busy");
                result(m, RES_BUSY);
                return;
            }
            if (p) {
                p->peer = m;
                p->caller = false;
                p->mode = RINGING;
                p->rings = 0;
                // Due at once, so the first RING comes as soon as the called modem's own timers
                // run.
                p->due = t;
            }
        }
        if (t >= m->giveup) {
            EMUMODEM *p = m->peer;
            // Stops the called modem's ringing without a message to its DTE.
            if (p && p->peer == m) {
                p->peer = nullptr;
                p->mode = COMMAND;
            }
            m->peer = nullptr;
            m->mode = COMMAND;
            m->journal.push_back("no-answer");
            result(m, m->cfg.noanswertext ? RES_NOANSWER : RES_NOCARRIER);
        }
        break;
    case RINGING:
        if (t >= m->due) {
            m->rings++;
            m->journal.push_back("ring");
            result(m, RES_RING);
            m->due = t + uint64_t(m->cfg.ringms);
            // With S0 at 2 the modem answers right after its second RING. The noanswer setting
            // blocks only this automatic answer; ATA still works.
            if (m->s[0] > 0 && m->rings >= m->s[0] && !m->cfg.noanswer) answer(m);
        }
        break;
    case CONNECTING:
        if (t >= m->due) {
            m->mode = ONLINE;
            m->incall = true;
            m->plus = 0;
            // Silence is counted from the connection, so an escape needs a full guard time after
            // it.
            m->lastrx = t;
            m->journal.push_back("connect");
            setcarrier(m, 1);
            result(m, RES_CONNECT);
        }
        break;
    case ONLINE:
        // The closing silence has passed. Only the mode changes: incall and peer stay, so ATO can
        // return to the call.
        if (m->plus == 3 && t - m->lastplus >= guardms(m)) {
            m->plus = 0;
            m->mode = COMMAND;
            m->journal.push_back("escape");
            result(m, RES_OK);
        }
        break;
    case COMMAND: break;
    }
}

void serviceone(EMUMODEM *m) {
    const uint64_t t = nowms();
    const int dtr = m->port.dtr ? m->port.dtr(m->port.context) : 1;
    // Acts on the fall of DTR, not on its absence, so one loss hangs up once. The unfinished
    // command line is dropped too, lest it run into what the DTE types next.
    if (m->dtrwas && !dtr) {
        m->journal.push_back("dtr-drop");
        if (m->mode != COMMAND || m->incall) hangup(m, true);
        m->command.clear();
    }
    m->dtrwas = dtr;
    char buf[512];
    for (int n; m->port.read && (n = m->port.read(m->port.context, buf, sizeof buf)) > 0;) {
        if (m->mode == ONLINE) {
            onlinebytes(m, buf, n, t);
            continue;
        }
        for (int k = 0; k < n; k++) {
            // Any byte from the DTE ends a call being placed.
            if (m->mode == DIALLING || (m->mode == CONNECTING && m->caller)) {
                // The byte that ends the call is used up, and the mode is then COMMAND, so the
                // rest of the block is read as commands. A line feed sent after the carriage
                // return of a dial command counts as such a byte.
                hangup(m, false);
                m->journal.push_back("dial-aborted");
                result(m, RES_NOCARRIER);
                continue;
            }
            commandbyte(m, buf[k]);
        }
    }
    timers(m, t);
}

int vread(void *c, void *b, int n) { return plat_serialread(static_cast<PLATSERIAL *>(c), b, n); }
int vwrite(void *c, const void *d, int n) {
    return plat_serialwrite(static_cast<PLATSERIAL *>(c), d, n);
}
// The pair's signals cross: what this end sees as carrier is the DTE's DTR, and the modem shows
// its carrier by setting DTR on its own end.
int vdtr(void *c) { return plat_serialcarrier(static_cast<PLATSERIAL *>(c)); }
void vcarrier(void *c, int on) { plat_serialdtr(static_cast<PLATSERIAL *>(c), on); }

void vservice(void *context, PLATSERIAL *) { emu_service(static_cast<EMUMODEM *>(context)); }

} // namespace

EMULINE *emu_newline() { return new EMULINE; }

// Frees the line and its modems, so every EMUMODEM pointer from it is invalid afterwards. The
// virtual ends are closed first, because their devices were given pointers to the modems.
void emu_freeline(EMULINE *line) {
    if (!line) return;
    for (auto &m : line->modems)
        if (m->end) plat_serialclose(m->end);
    delete line;
}

EMUMODEM *emu_newmodem(EMULINE *line, const EMUCONFIG &config, const EMUPORT &port) {
    if (!line) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(line->lock);
    auto m = std::make_unique<EMUMODEM>();
    m->line = line;
    m->cfg = config;
    m->port = port;
    // Must follow the copy of the configuration, from which it takes S0.
    m->defaults();
    // Starting from the real state keeps a DTE that is not there yet from being journalled as a
    // DTR drop.
    m->dtrwas = port.dtr ? port.dtr(port.context) : 1;
    setcarrier(m.get(), 0);
    line->modems.push_back(std::move(m));
    return line->modems.back().get();
}

EMUMODEM *emu_newvirtualmodem(EMULINE *line, const char *pairname, const EMUCONFIG &config) {
    if (!line) return nullptr;
    std::lock_guard<std::recursive_mutex> hold(line->lock);
    // The modem starts with an empty port because the device needs its address before the end
    // exists; send and setcarrier skip missing callbacks until then.
    EMUMODEM *m = emu_newmodem(line, config, EMUPORT{});
    PLATSERIALDEVICE device{m, vservice};
    PLATSERIAL *end = plat_serialattach(pairname, &device);
    if (!end) {
        line->modems.pop_back();
        return nullptr;
    }
    m->end = end;
    m->port = EMUPORT{end, vread, vwrite, vdtr, vcarrier};
    m->dtrwas = vdtr(end);
    setcarrier(m, 0);
    return m;
}

// Services the given modem first and then the others on its line, so a caller needs to call it for
// one modem only.
void emu_service(EMUMODEM *modem) {
    if (!modem) return;
    std::lock_guard<std::recursive_mutex> hold(modem->line->lock);
    serviceone(modem);
    for (auto &o : modem->line->modems)
        if (o.get() != modem) serviceone(o.get());
}

std::vector<std::string> emu_journal(EMUMODEM *modem) {
    std::lock_guard<std::recursive_mutex> hold(modem->line->lock);
    return modem->journal;
}

// Returns 0 after an escape even though the call still stands.
int emu_online(EMUMODEM *modem) {
    std::lock_guard<std::recursive_mutex> hold(modem->line->lock);
    return modem->mode == ONLINE ? 1 : 0;
}

int emu_register(EMUMODEM *modem, int r) {
    std::lock_guard<std::recursive_mutex> hold(modem->line->lock);
    return r >= 0 && r < 64 ? modem->s[r] : -1;
}
