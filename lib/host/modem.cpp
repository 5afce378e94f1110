// The modem command engine.
#include "modem.h"

#include "debugprint.h"
#include "serial.h"
#include "systask.h"
#include "timer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

std::atomic<int32_t> modemabort{0};
std::atomic<int32_t> modemdebuglevel{0};
std::atomic<int32_t> modemfailure{0};

const MODEMRESPONSE modemresponses[MODEM_RESPONSES] = {
    {"OK", "_0_", 0},
    {"CONNECT", "_1_", 1},
    {"RING", "_2_", 2},
    {"NO CARRIER", "_3_", 3},
    {"ERROR", "_4_", 4},
    {"CONNECT 1200", "_5_", 5},
    {"NO DIALTONE", "_6_", 6},
    {"NO DIAL TONE", "_6_", 6},
    {"BUSY", "_7_", 7},
    {"NO ANSWER", "_8_", 8},
    {"CONNECT 2400", "_10_", 10},
    {"CONNECT 9600", "_13_", 13},
    {"CONNECT 9600/ARQ", "_17_", 17},
    {"CONNECT 9600/HST", "_23_", 23},
    {"CONNECT 9600/ARQ/HST", "_27_", 27},
    {"CONNECT 14400", "_25_", 25},
    {"CONNECT 14400/ARQ", "_26_", 26},
    {"CONNECT 14400/HST", "_35_", 35},
    {"CONNECT 14400/ARQ/HST", "_36_", 36},
    {"CONNECT 28800", "_107_", 107},
};

namespace {

constexpr char ATTENTION[] = "ATE1\r";
constexpr int ECHOBYTES = 64;

std::atomic<int32_t> numeric{0};

int rate() { return timerrate() > 0 ? timerrate() : 100; }
int responsepause() { return rate() / 4; } // the response pause

#define MODEMDEBUG(...)                                                                            \
    do {                                                                                           \
        if (modemdebuglevel.load() >= 1) debugprintf(nullptr, 0, __VA_ARGS__);                     \
    } while (0)

// A wait that pumps the system tasks; false (and the abort set) when a task aborts.
bool wait(int ticks) {
    if (waitsystemticks(ticks) < 0) {
        modemabort.store(1);
        return false;
    }
    return true;
}

// One round of the system tasks; a negative answer sets the abort.
void pump() {
    if (systemtasks(0) < 0) modemabort.store(1);
}

const char *textof(int code) {
    for (const MODEMRESPONSE &r : modemresponses)
        if (r.code == code) return r.text;
    return "?";
}

// The ticks a wait for the modem has watched. A look at the port takes a tick or so; when the
// count has jumped by more than a fiftieth of a second between two looks, this program was
// held up (the timer makes up the beats it missed at once), and the modem cannot be blamed for
// what it said meanwhile: such a jump counts as one tick, so that the modem's words are still
// read when the program runs again.
struct Watch {
    uint32_t then = tickcount.load();
    int32_t seen = 0;
    int32_t look() {
        const uint32_t now = tickcount.load();
        const int32_t step = int32_t(now - then);
        then = now;
        if (step > 0) seen += step > std::max(rate() / 50, 1) ? 1 : step;
        return seen;
    }
    // True once the wait has watched its ticks. The port is brought up to date then (the
    // serial thread's round), and what the modem said by that time is still read before its
    // silence is believed: the looks from then on take only what has come.
    bool ended = false;
    bool over(int32_t ticks) {
        if (!ended && look() >= ticks) {
            serialsync();
            ended = true;
        }
        return ended;
    }
};

// Queues the whole text (what the ring holds of it).
void queue(int port, const char *text) { serialput(port, int(std::strlen(text)), text); }

} // namespace

int modemnumeric() { return numeric.load(); }
void modemresetnumeric() { numeric.store(0); }

int modemcommand(int port, const char *command, int purge) {
    if (!command || std::strlen(command) > size_t(MODEM_MAXCOMMAND)) return 0;
    if (purge) serialpurgeout(port);
    if (modemabort.load()) return 0;
    if (!wait(rate() / 10)) return 0;
    serialpurgein(port);
    std::string line = command;
    line += '\r';
    serialput(port, int(line.size()), line.data());
    // The modem's time starts once the command has left this program.
    serialsync();

    char echo[ECHOBYTES];
    int held = 0;
    bool found = false;
    Watch watch;
    const std::string_view want(command);
    while (!found && !modemabort.load()) {
        const bool last = watch.over(rate() / 5);
        char c;
        if (waitserialin(port, 1, &c, last ? 0 : 1) != 1) {
            if (last) break;
            continue;
        }
        if (held < ECHOBYTES) echo[held++] = c;
        found = std::string_view(echo, size_t(held)).find(want) != std::string_view::npos;
    }
    if (found) MODEMDEBUG("Modem command [%.*s]\n", held, echo);
    else MODEMDEBUG("failed to get echo from modem\n");
    return found ? 1 : 0;
}

void modemmatchstart(MODEMMATCH *m) {
    m->held = 0;
    m->firstdigit = -1;
    m->line[0] = 0;
}

int modemmatchchar(MODEMMATCH *m, char c) {
    if (m->held >= MODEM_LINECHARS) return -4;
    const char stored = uint8_t(c) < 0x20 ? '_' : c;
    m->line[m->held++] = stored;
    m->line[m->held] = 0;
    if (m->firstdigit < 0 && std::isdigit(uint8_t(stored))) m->firstdigit = m->held - 1;

    const MODEMRESPONSE *hit = nullptr;
    for (int i = MODEM_RESPONSES - 1; i >= 0 && !hit; i--)
        if (std::strstr(m->line, modemresponses[i].text)) hit = &modemresponses[i];
    for (int i = MODEM_RESPONSES - 1; i >= 0 && !hit; i--)
        if (std::strstr(m->line, modemresponses[i].numeric)) {
            hit = &modemresponses[i];
            numeric.store(1);
        }
    if (hit) {
        MODEMDEBUG("Modem response [%s] matched to [%s]\n", m->line, hit->text);
        return hit->code;
    }
    if (numeric.load() && m->firstdigit >= 0 && !std::isdigit(uint8_t(stored))) {
        // A bare digit run: a result code; 10 and more mean connected.
        int code = 0;
        for (int i = m->firstdigit; i < m->held && std::isdigit(uint8_t(m->line[i])); i++)
            code = std::min(code * 10 + (m->line[i] - '0'), 1000);
        if (code >= 10) code = 1;
        MODEMDEBUG("Modem response [%.*s] matched to [%s]\n", m->held - 1 - m->firstdigit,
                   m->line + m->firstdigit, textof(code));
        return code;
    }
    return m->held >= MODEM_LINECHARS ? -4 : -1;
}

int modemmatchresponse(int port, int ticks) {
    Watch watch;
    MODEMMATCH m;
    modemmatchstart(&m);
    while (!modemabort.load()) {
        const bool last = watch.over(ticks);
        char c;
        if (waitserialin(port, 1, &c, last ? 0 : 1) != 1) {
            if (last) break;
            pump();
            if (m.held >= MODEM_LINECHARS) break;
            continue;
        }
        const int code = modemmatchchar(&m, c);
        if (code >= 0) return wait(responsepause()) ? code : -3;
        pump();
        if (code == -4) break;
    }
    return modemabort.load() ? -3 : -1;
}

int modemattention(int port) {
    MODEMDEBUG("getting modem attention\n");
    if (modemabort.load()) return 0;
    const int silence = 3 * rate() / 2;
    if (!wait(silence)) return 0;
    queue(port, "+++");
    if (modemabort.load() || !wait(silence)) return 0;
    queue(port, ATTENTION);
    if (modemabort.load() || !wait(responsepause())) return 0;
    serialpurgein(port);
    if (!modemcommand(port, "AT", 0) || modemmatchresponse(port, 2 * rate()) != 0) {
        MODEMDEBUG("could not get modem attention\n");
        return 0;
    }
    MODEMDEBUG("modem is attentive\n");
    return 1;
}

int modemsetup(int port, const char *command) {
    if (!modemcommand(port, command, 0)) return -2;
    const int r = modemmatchresponse(port, 2 * rate());
    if (r != 0) return r;
    if (!modemcommand(port, "ATE1Q0X4", 0)) return -2;
    return modemmatchresponse(port, 2 * rate());
}

int modeminit(int port) { return modemsetup(port, "ATZS7=60S11=55"); }

int modemhangup(int port) {
    if (!modemcommand(port, "ATH0", 0)) return -2;
    return modemmatchresponse(port, 2 * rate());
}

int modemdial(int port, const char *number, const char *prefix, int tone) {
    modemfailure.store(0);
    modemhangup(port);
    std::string command = prefix ? prefix : "";
    command += tone ? "T" : "P";
    command += number ? number : "";
    return modemcommand(port, command.c_str(), 1);
}

int modemdialnumber(int port, const char *number) {
    modemhangup(port);
    std::string command = "ATD";
    command += number ? number : "";
    return modemcommand(port, command.c_str(), 1);
}

int modemoriginate(int port) {
    modemhangup(port);
    if (!modemcommand(port, "ATD", 0)) return -2;
    return modemmatchresponse(port, 2 * rate());
}

int modemautoanswer(int port) {
    modemhangup(port);
    return modemcommand(port, "ATS0=1", 1);
}

int modemanswer(int port) { return serialput(port, 4, "ATA\r"); }

int modemspeakeroff(int port) {
    if (!modemcommand(port, "ATM0", 0)) return -2;
    return modemmatchresponse(port, 2 * rate());
}

int modemwaitresult(int port) {
    const int r = modemmatchresponse(port, rate() / 4);
    if (r == 0 || r == 2 || r == -1) return 0;
    if (r == 1 || r == 5 || r >= 10) return r;
    if (r > 0) modemfailure.store(r);
    return 4;
}
