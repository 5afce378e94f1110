// The seeded door adversary: from a seed, a handful of stranger addresses (127.0.0.x, now and
// then the joiner's own) each run a script of door actions against a waiting qvgame host,
// direct (--link tcp-host) or through our lobby (--link ms-host, with qvlobby), and a real
// qvgame joiner arrives at a moment the seed draws. A direct stranger calls, sends this
// program's hello or not, sends junk, stays silent, keeps the line alive, answers every
// game set-up "not ready" or the first "ready" and then nothing, hangs up at a moment of its
// script (inside the host's take of it among them) and calls again at once or later. A
// lobby stranger chooses every listed game (nothing listening at the address it gives, or
// something that takes the host's connection and then acts as a direct stranger does) or
// lists games of its own for a while; and the lobby may be killed and started again on its
// port. A stranger may answer the set-up as a copy of another version.
//
// The pair are people too: each machine's timer runs at 100 or 1000 ticks a second; the
// joiner may be the program's own join screens at a person's pace (a wait of up to two and a
// half minutes on each set-up screen, or a few waits between which he changes his team,
// chats, or confirms and withdraws); the program's host's player may confirm as soon as his
// friend's team shows, a while later, or never; and either qvgame machine may pause mid-game
// (it holds a manager's menu as its open pause menu does, both machines managed then). A
// person may touch nothing but his confirmations, reading each screen up to three minutes
// less a few seconds (the joiner at the program's join screens, the host's player at its host
// screens); and the program's host's player may turn away each caller whose team is not his
// friend's once he has looked at it a while, going on hosting. Either machine of the pair
// may be stopped by its system up to 20 s at a moment of the set-up or of the game, as a
// loaded machine stalls a process.
//
// What must hold whatever they do: the host ends only when its game ends; the joiner plays
// that game to its end; both exit 0 with the same box score and trace, or the same event log
// ended at the same tick; a pause holds both games; the joiner is in the game within the
// set-up bound for each stranger address (and one more) and the people's own waits; and the
// host neither spins nor grows while it waits at its door. A joiner whose host's player never
// confirms is kept: the host's player's time is his, and the joiner still waits on him at that
// bound, never told that the host stopped waiting for his set-up.
//
// Everything a run does is drawn from the seed (the scripts, their times, the joiner's
// arrival) so that one seed repeats a run, the real clock's jitter aside. The programs are
// those of QV_BIN, in the install tree QV_INSTALL.
#pragma once

#include <gtest/gtest.h>

#include "linkmenusfixture.h"

#include "link.h"
#include "linkmsg.h"

#include "heldport.h"
#include "platmsclient.h"
#include "platsock.h"
#include "tcpnet.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace door {

using namespace spawntest;
using Clock = std::chrono::steady_clock;

// The seed's generator (splitmix64): the same draws on every machine.
struct Draw {
    uint64_t state;
    uint32_t next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return uint32_t((z ^ (z >> 31)) >> 32);
    }
    int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); } // lo..hi
    bool chance(int percent) { return int(next() % 100) < percent; }
};

// The host: qvgame's direct host, its lobby host, or the program's own host screens run
// headless under a key script (its address screen, its set-up screen), a direct host too.
enum Mode { DIRECT, LOBBY, MENUS };
const char *const modeNames[] = {"direct", "lobby", "the program's host screens"};

// How a connection answers what the host sends it.
enum Answer { SILENT, KEEPALIVE, NOTREADY, READYONCE, OTHERVERSION };
const char *const answerNames[] = {"silent", "keep-alive only", "answers every set-up not ready",
                                   "answers the set-up ready once, then nothing",
                                   "answers every set-up as a copy of another version"};

enum Act {
    CALL,      // calls the host (direct) from its address
    HELLO,     // sends this program's hello
    JUNK,      // sends n bytes drawn from the seed
    ANSWER,    // answers from now on as n (an Answer)
    HOLD,      // holds the line ms
    TAKEN,     // holds the line until the host takes it (bounded by ms), then ms2 more
    HANGUP,    // closes its connection
    GAP,       // waits ms with no connection
    SELECTALL, // logs in to the lobby as a player and chooses every listed game; n: 0 nothing
               // listens at its address, 1 its address takes the host's connection
    LISTFAKES, // lists n games of its own on the lobby for ms
};
struct Step {
    Act act;
    int n = 0, ms = 0, ms2 = 0;
};
struct Stranger {
    uint8_t from = 0; // 127.0.0.from
    int startms = 0;  // from the host's start of listening
    std::vector<Step> script;
    uint32_t junkseed = 0;
};
// What a person at the joiner's set-up screen does after a wait of ms: moves his team's rank
// bar to place n, types a chat line, or confirms and withdraws his confirmation.
struct Beat {
    enum What { TEAM, CHAT, CONFIRMBACK } what = TEAM;
    int ms = 0, n = 0;
};
// When the program's host's player confirms the set-up: as soon as his friend's team shows,
// a while after it shows, or never.
enum Confirm { ONSIGHT, LATE, NEVER };
const char *const confirmNames[] = {"confirms as soon as his friend's team shows",
                                    "confirms a while after his friend's team shows",
                                    "never confirms"};
struct Plan {
    uint64_t seed = 0;
    Mode mode = DIRECT;
    std::vector<Stranger> strangers;
    int joinerms = 0;     // the joiner starts this long after the host listens
    int restartms = -1;   // lobby: killed this long after the host lists (-1 never)
    int restartgapms = 0; // and started again on its port after this
    // The people at the two machines.
    int hostRate = 1000, joinerRate = 1000; // their timers' rates
    // The joiner is the program's own join screens at a person's pace: on the set-up screen
    // the beats, then his team at the host's mark, a wait, his confirmation; a wait on the
    // controllers screen.
    bool person = false;
    std::vector<Beat> beats;
    int confirmms = 0, controlsms = 0;
    // The program's host's player (its host screens): when he confirms the set-up, and his
    // wait on the controllers screen.
    Confirm hostConfirm = ONSIGHT;
    int hostConfirmms = 0, hostControlsms = 0;
    // The joiner at the program's join screens touches nothing but his confirmations: no
    // beats, and his team only as it comes (at qvgame's host) or picked as he arrives (at the
    // program's host, whose player knows his friend by it).
    bool confirmsOnly = false;
    // The program's host's player turns away a caller whose team he has looked at this long
    // without seeing his friend's (0: never), and goes on hosting.
    int turnAwayms = 0;
    // A qvgame machine of the pair (0 the host, 1 the joiner) pauses mid-game, holding its
    // pauseMenu'th manager's menu as its open pause menu holds it for pausems; -1 none.
    int pauseBy = -1, pauseMenu = 0, pausems = 0;
    // A machine of the pair (0 the host, 1 the joiner) is stopped by its system (SIGSTOP,
    // then SIGCONT), as a loaded machine stalls a process, stallms after the joiner starts,
    // for stallLengthms; -1 none.
    int stallBy = -1, stallms = 0, stallLengthms = 0;
    // The people's own waits (seconds) that the joiner's time to the game may add to the
    // strangers' bound.
    int peopleSeconds() const;
    // The program's own host opens an internet game managed (its controller screen does):
    // so does qvgame's host for the program's join screens unless it plays them in standard
    // play (below), and a pair one of which pauses.
    bool managedPair() const {
        return mode == MENUS || pauseBy >= 0 || (person && !standardHost());
    }
    // qvgame's direct host plays the program's join screens without manager mode, as a host
    // whose player unlocked standard play: drawn for a joiner at a person's pace whom
    // nobody pauses, both timers at 1000 (an unmanaged game runs at the lockstep's pace).
    bool unmanagedDraw = false;
    bool standardHost() const {
        return unmanagedDraw && mode == DIRECT && person && pauseBy < 0 && hostRate == 1000 &&
               joinerRate == 1000;
    }
    std::string describe() const;
};

inline int Plan::peopleSeconds() const {
    int ms = confirmms + controlsms + hostControlsms + (hostConfirm == LATE ? hostConfirmms : 0) +
             (stallBy >= 0 ? stallLengthms : 0);
    for (const Beat &b : beats) ms += b.ms;
    // A rate of 100 runs the set-up's and the menus' frames ten times as long.
    return ms / 1000 + (hostRate == 100 || joinerRate == 100 ? 30 : 0);
}

inline std::string describe(const Step &s) {
    switch (s.act) {
        case CALL: return "call";
        case HELLO: return "hello";
        case JUNK: return "junk " + std::to_string(s.n) + " bytes";
        case ANSWER: return answerNames[s.n];
        case HOLD: return "hold " + std::to_string(s.ms) + " ms";
        case TAKEN:
            return "hold until taken (at most " + std::to_string(s.ms) + " ms), then " +
                   std::to_string(s.ms2) + " ms";
        case HANGUP: return "hang up";
        case GAP: return "wait " + std::to_string(s.ms) + " ms";
        case SELECTALL:
            return std::string("choose every game, ") +
                   (s.n ? "taking the host's connection" : "nothing listening");
        case LISTFAKES:
            return "list " + std::to_string(s.n) + " games for " + std::to_string(s.ms) + " ms";
    }
    return "?";
}

inline std::string Plan::describe() const {
    std::ostringstream o;
    o << "seed " << seed << " (" << modeNames[mode] << "): " << strangers.size()
      << " strangers; the joiner starts at " << joinerms << " ms";
    if (restartms >= 0)
        o << "; the lobby is killed at " << restartms << " ms and started again " << restartgapms
          << " ms later";
    o << "\n  rates: the host " << hostRate << ", the joiner " << joinerRate << "\n";
    if (standardHost()) o << "  qvgame's host plays without manager mode\n";
    if (person) {
        o << "  the joiner is the program's join screens at a person's pace:";
        for (const Beat &b : beats)
            o << " wait " << b.ms << " ms, "
              << (b.what == Beat::TEAM   ? "team to place " + std::to_string(b.n)
                  : b.what == Beat::CHAT ? std::string("a chat line")
                                         : std::string("confirm and withdraw"))
              << ";";
        if (confirmsOnly)
            o << (mode == MENUS ? " team to the mark at once, then only his confirmations:"
                                : " only his confirmations:")
              << " wait " << confirmms << " ms, confirm; " << controlsms
              << " ms on the controllers screen\n";
        else
            o << " team to the mark, wait " << confirmms << " ms, confirm; " << controlsms
              << " ms on the controllers screen\n";
    }
    if (mode == MENUS)
        o << "  the host's player " << confirmNames[hostConfirm]
          << (hostConfirm == LATE ? " (" + std::to_string(hostConfirmms) + " ms)" : "") << "; "
          << hostControlsms << " ms on the controllers screen\n";
    if (turnAwayms > 0)
        o << "  the host's player turns away each caller whose team he has seen for " << turnAwayms
          << " ms without his friend's\n";
    if (pauseBy >= 0)
        o << "  the " << (pauseBy == 0 ? "host" : "joiner") << " pauses at its menu " << pauseMenu
          << " for " << pausems << " ms\n";
    if (stallBy >= 0)
        o << "  the " << (stallBy == 0 ? "host" : "joiner") << "'s machine is stopped " << stallms
          << " ms after the joiner starts, for " << stallLengthms << " ms\n";
    for (const Stranger &s : strangers) {
        o << "  127.0.0." << int(s.from) << " from " << s.startms << " ms:";
        for (const Step &step : s.script) o << " " << door::describe(step) << ";";
        o << "\n";
    }
    return o.str();
}

// How a connection holds its line once it is up: an answer, then a hold (some of them
// until the host takes it and a moment more, which hangs up inside the take), and then a
// hang-up or not.
inline void drawLine(Draw &d, std::vector<Step> &script) {
    const int a = d.range(0, 99);
    script.push_back({ANSWER, a < 35   ? SILENT
                              : a < 50 ? KEEPALIVE
                              : a < 80 ? NOTREADY
                                       : READYONCE});
    if (d.chance(10)) script.push_back({JUNK, d.range(1, 64)});
    if (d.chance(50))
        script.push_back({TAKEN, 0, 15000, d.chance(30) ? d.range(0, 60) : d.range(0, 1500)});
    else
        script.push_back({HOLD, 0, d.chance(30) ? d.range(0, 300) : d.range(300, 12000)});
    if (d.chance(80)) script.push_back({HANGUP});
}

// A person's wait: mostly a short look, now and then a long read (up to two and a half
// minutes).
inline int personWait(Draw &e) { return e.chance(60) ? e.range(0, 20000) : e.range(20000, 150000); }

// The people at the two machines and one stranger of another version, drawn from a
// generator of their own, so that a seed's strangers and joiner's arrival stay those it drew
// before they came.
inline void people(Plan &p) {
    Draw e{~(p.seed * 3 + uint64_t(p.mode))};
    // From a generator of its own, so that the other draws stay as they were.
    p.unmanagedDraw = Draw{(p.seed * 3 + uint64_t(p.mode)) ^ 0x134b134b134bull}.chance(50);
    p.hostRate = e.chance(25) ? 100 : 1000;
    p.joinerRate = e.chance(25) ? 100 : 1000;
    // The program's join screens join a direct host (qvgame's or its own).
    p.person = p.mode != LOBBY && e.chance(40);
    if (p.person) {
        // Nothing touched at all, or a few changes, each after a wait.
        const int beats = e.chance(40) ? 0 : e.range(1, 4);
        for (int i = 0; i < beats; i++) {
            Beat b;
            const int what = e.range(0, 99);
            // A confirmation withdrawn is sure to be withdrawn only while the host's player
            // waits for his friend's team, which is shown last: at the program's host.
            b.what = what < 45                      ? Beat::TEAM
                     : what < 75 || p.mode != MENUS ? Beat::CHAT
                                                    : Beat::CONFIRMBACK;
            b.ms = personWait(e);
            b.n = e.range(0, 12);
            p.beats.push_back(b);
        }
        p.confirmms = personWait(e);
        p.controlsms = e.chance(50) ? 0 : personWait(e);
    }
    if (p.mode == MENUS) {
        const int c = e.range(0, 99);
        // A player who never confirms keeps the joiner waiting on him: the joiner is
        // qvgame's then, whose output would say that it was given up.
        p.hostConfirm = c < 40 ? ONSIGHT : c < 85 || p.person ? LATE : NEVER;
        p.hostConfirmms = p.hostConfirm == LATE ? personWait(e) : 0;
        p.hostControlsms = e.chance(50) || p.hostConfirm == NEVER ? 0 : personWait(e);
    }
    // A pause by a qvgame machine (the program's own headless machine pauses with no menu).
    if (e.chance(35)) {
        const bool hostPauses = p.mode != MENUS && (p.person || e.chance(50));
        const bool joinerPauses = !p.person && !hostPauses;
        if ((hostPauses || joinerPauses) && !(p.mode == MENUS && p.hostConfirm == NEVER)) {
            p.pauseBy = hostPauses ? 0 : 1;
            p.pauseMenu = e.range(1, 3);
            p.pausems = e.range(500, 20000);
        }
    }
    // One stranger in three answers the set-up as a copy of another version.
    if (!p.strangers.empty() && e.chance(33)) {
        Stranger &s = p.strangers[size_t(e.range(0, int(p.strangers.size()) - 1))];
        for (Step &step : s.script)
            if (step.act == ANSWER) {
                step.n = OTHERVERSION;
                break;
            }
    }
}

// A long read of a screen: two minutes to three minutes less a few seconds.
inline int longRead(Draw &f) { return f.range(120000, 177000); }

// People who touch nothing but their confirmations and take their time on each screen, and a
// host's player who turns away the callers that are not his friend: drawn from a generator of
// their own, after the others, so that a seed's strangers and the people it drew before stay.
inline void quietPeople(Plan &p) {
    Draw f{(p.seed * 3 + uint64_t(p.mode)) ^ 0x133b133b133bull};
    if (p.person && f.chance(40)) {
        p.confirmsOnly = true;
        p.beats.clear();
        p.confirmms = f.chance(50) ? longRead(f) : personWait(f);
        p.controlsms = f.chance(50) ? f.range(20000, 45000) : personWait(f);
    }
    if (p.mode != MENUS || p.hostConfirm == NEVER) return;
    if (f.chance(30)) {
        // The host's player reads both screens long, touching nothing but his confirmations
        // (and the game's length, which is his).
        p.hostConfirm = LATE;
        p.hostConfirmms = longRead(f);
        p.hostControlsms = f.range(20000, 45000);
    }
    // A caller is turned away once its team has shown a while: the joiner's shows at once
    // (qvgame's), so that the host's player never sends his friend away.
    if (!p.person && f.chance(35)) p.turnAwayms = f.range(5000, 40000);
}

// A machine of the pair stopped by its system for up to 20 s, at a moment of the set-up or of
// the game: drawn in two seeds of five (in every seed when QV_DOOR_STALL is set), from a
// generator of its own, after the others, so that a seed's strangers and people stay.
inline void stalledMachine(Plan &p) {
    Draw s{(p.seed * 3 + uint64_t(p.mode)) ^ 0x140a140a140aull};
    if (!s.chance(40) && !std::getenv("QV_DOOR_STALL")) return;
    p.stallBy = s.chance(50) ? 0 : 1;
    p.stallms = s.range(2000, 60000);
    p.stallLengthms = s.range(3000, int(LINK_STANDSTILLSECONDS) * 1000);
}

// The plan of a seed; without its people the pair are two qvgame machines at a rate of 1000
// that play at once, as before the people came; without its quiet people, the people it drew
// before those came; without a stalled machine, the people drawn before that came.
inline Plan plan(uint64_t seed, Mode mode, int strangers, bool withPeople = true,
                 bool withQuiet = true, bool withStall = true) {
    Plan p;
    p.seed = seed;
    p.mode = mode;
    Draw d{seed * 3 + uint64_t(mode)};
    // One stranger in three runs from the joiner's own address. Half the strangers start
    // together, within 600 ms of a moment of the seed's, so that their hang-ups and calls
    // meet; the others at any time in the first eight seconds.
    const int own = d.chance(33) ? d.range(0, strangers - 1) : -1;
    const int storm = d.range(0, 6000);
    for (int i = 0; i < strangers; i++) {
        Stranger s;
        s.from = i == own ? 1 : uint8_t(10 + i);
        s.startms = d.chance(50) ? storm + d.range(0, 600) : d.range(0, 8000);
        s.junkseed = d.next();
        // Most call a few times; one in five keeps calling again.
        const int rounds = d.chance(20) ? d.range(4, 10) : d.range(1, 3);
        for (int r = 0; r < rounds; r++) {
            if (r > 0) s.script.push_back({GAP, 0, d.chance(40) ? 0 : d.range(100, 8000)});
            if (mode != LOBBY) {
                s.script.push_back({CALL});
                if (d.chance(90)) s.script.push_back({HELLO});
                drawLine(d, s.script);
            } else if (d.chance(60)) {
                const bool takes = d.chance(70);
                s.script.push_back({SELECTALL, takes ? 1 : 0});
                if (takes) drawLine(d, s.script);
            } else {
                s.script.push_back({LISTFAKES, d.range(1, 4), d.range(200, 10000)});
            }
        }
        p.strangers.push_back(s);
    }
    // The joiner: at once, or among the strangers, or after them.
    const int when = d.range(0, 99);
    p.joinerms = when < 15   ? d.range(0, 1000)
                 : when < 70 ? d.range(1000, 10000)
                             : d.range(10000, 25000);
    if (mode == LOBBY && d.chance(30)) {
        p.restartms = d.range(200, std::max(400, p.joinerms + 2000));
        p.restartgapms = d.chance(50) ? d.range(100, 2000) : d.range(2000, 6000);
    }
    if (withPeople) {
        people(p);
        if (withQuiet) quietPeople(p);
        if (withStall) stalledMachine(p);
    }
    return p;
}

// The lobby's messages (as our client sends them).
inline std::vector<uint8_t> lobbyMessage(uint8_t kind, const std::vector<uint8_t> &body = {}) {
    std::vector<uint8_t> m = {uint8_t((body.size() + 1) >> 8), uint8_t(body.size() + 1), kind};
    m.insert(m.end(), body.begin(), body.end());
    return m;
}
inline std::vector<uint8_t> lobbyRecord(const std::string &name, int port, int type) {
    std::vector<uint8_t> r(MSPROTO_RECORD, 0);
    std::memcpy(r.data(), name.data(), std::min<size_t>(name.size(), 31));
    r[40] = uint8_t(type);
    r[48] = 2;
    r[52] = uint8_t(port >> 8);
    r[53] = uint8_t(port);
    return r;
}
inline std::vector<uint8_t> lobbyLogin(const std::vector<uint8_t> &rec, uint8_t as) {
    std::vector<uint8_t> b(8 + MSPROTO_RECORD + 4 * 56, 0);
    b[3] = MSPROTO_RECORD;
    std::memcpy(b.data() + 8, rec.data(), MSPROTO_RECORD);
    b[64 + 3] = 10;
    b[64 + 4 * 31 + 3] = 1;
    std::vector<uint8_t> m = lobbyMessage(MSPROTO_HELLO, {'d'});
    const auto i = lobbyMessage(MSPROTO_INIT, b), l = lobbyMessage(as);
    m.insert(m.end(), i.begin(), i.end());
    m.insert(m.end(), l.begin(), l.end());
    return m;
}

// A connection from 127.0.0.from to the loopback port; -1 when it could not be made.
inline int callFrom(uint8_t from, uint16_t port) {
    const uint8_t lo[4] = {127, 0, 0, 1}, own[4] = {127, 0, 0, from};
    const int s = plat_sockstream();
    if (s < 0) return -1;
    if (plat_sockbind(s, own, 0) != 0 || plat_sockconnect(s, lo, port) != 0) {
        plat_sockclose(s);
        return -1;
    }
    return s;
}

// One stranger running its script on a thread of its own; everything stops when the run
// ends (the flag) or its script does.
class StrangerRun {
  public:
    StrangerRun(const Stranger &s, uint16_t port, const std::atomic<bool> &stop)
        : who(s), port(port), stop(stop), junk{s.junkseed} {}
    ~StrangerRun() { closeAll(); }
    // What it did, line by line, with the ms since its start.
    std::string journal;
    int takes = 0; // connections the host spoke to

    void run(const Clock::time_point &zero, int lobbyport, int hostport) {
        lobby = uint16_t(lobbyport);
        (void)hostport;
        if (!sleepms(who.startms, false)) return;
        this->zero = zero;
        for (const Step &step : who.script) {
            if (stop.load()) return;
            switch (step.act) {
                case CALL:
                    closeLine();
                    line = callFrom(who.from, port);
                    note(line >= 0 ? "called" : "could not call");
                    fresh();
                    break;
                case HELLO:
                    if (line >= 0) {
                        uint8_t hello[TCP_HELLOBYTES + 2] = {};
                        NETDRV_TcpMakeHello(&NETID_APPLICATION, TCP_LINKVERSION, hello);
                        plat_socksend(line, hello, int(sizeof hello));
                    }
                    break;
                case JUNK:
                    if (line >= 0) {
                        std::vector<uint8_t> bytes(size_t(step.n));
                        for (uint8_t &b : bytes) b = uint8_t(junk.next());
                        plat_socksend(line, bytes.data(), int(bytes.size()));
                    }
                    break;
                case ANSWER: answer = Answer(step.n); break;
                case HOLD: sleepms(step.ms, true); break;
                case TAKEN: {
                    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(step.ms);
                    while (!stop.load() && !spokenTo && Clock::now() < end) pump(20);
                    if (spokenTo) note("taken");
                    sleepms(step.ms2, true);
                    break;
                }
                case HANGUP:
                    if (line >= 0) note("hung up");
                    closeLine();
                    break;
                case GAP: sleepms(step.ms, true); break;
                case SELECTALL: selectAll(step.n != 0); break;
                case LISTFAKES: listFakes(step.n, step.ms); break;
            }
        }
        // A line left up is held until the run ends (bounded by ten minutes).
        for (int i = 0; i < 30000 && !stop.load() && (line >= 0 || listener >= 0); i++) pump(20);
    }

  private:
    const Stranger who;
    const uint16_t port;
    uint16_t lobby = 0;
    const std::atomic<bool> &stop;
    Draw junk;
    Clock::time_point zero = Clock::now();
    int line = -1, listener = -1, lobbyline = -1;
    bool accepted = false; // the line is the host's connection to us (hello first)
    size_t helloLeft = 0;
    bool spokenTo = false, answered = false;
    Answer answer = SILENT;
    std::string input;
    std::vector<uint8_t> lobbyIn; // the lobby's bytes not yet read as messages
    Clock::time_point lastKeep = Clock::now();

    void note(const std::string &what) {
        const long ms = long(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - zero).count());
        journal += "    " + std::to_string(ms) + " ms " + what + "\n";
    }
    void fresh() {
        spokenTo = answered = false;
        input.clear();
        helloLeft = accepted ? size_t(TCP_HELLOBYTES + 2) : 0;
    }
    void closeLine() {
        if (line >= 0) plat_sockclose(line);
        line = -1;
    }
    void closeAll() {
        closeLine();
        if (listener >= 0) plat_sockclose(listener);
        if (lobbyline >= 0) plat_sockclose(lobbyline);
        listener = lobbyline = -1;
    }
    // Sleeps, pumping the line when asked; false when the run stopped.
    bool sleepms(int ms, bool pumping) {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (!stop.load() && Clock::now() < end) {
            if (pumping)
                pump(20);
            else
                usleep(20000);
        }
        return !stop.load();
    }
    // Reads what came on the line (and takes a connection at its listener), answers as it
    // answers, keeps the line alive when it does.
    void pump(int ms) {
        std::vector<PLATSOCKPOLL> p;
        if (line >= 0) p.push_back({line, PLATSOCK_READ, 0});
        if (listener >= 0 && line < 0) p.push_back({listener, PLATSOCK_READ, 0});
        if (lobbyline >= 0) p.push_back({lobbyline, PLATSOCK_READ, 0});
        if (p.empty()) {
            usleep(useconds_t(ms) * 1000);
            return;
        }
        plat_sockpoll(p.data(), int(p.size()), ms);
        if (listener >= 0 && line < 0) {
            PLATSOCKPOLL l = {listener, PLATSOCK_READ, 0};
            if (plat_sockpoll(&l, 1, 0) == 1) {
                uint8_t at[4];
                uint16_t from = 0;
                const int s = plat_sockaccept(listener, at, &from);
                if (s >= 0) {
                    line = s;
                    accepted = true;
                    fresh();
                    note("took the host's connection");
                }
            }
        }
        if (lobbyline >= 0) {
            PLATSOCKPOLL l = {lobbyline, PLATSOCK_READ, 0};
            while (plat_sockpoll(&l, 1, 0) == 1) {
                char bytes[1024];
                if (plat_sockrecv(lobbyline, bytes, int(sizeof bytes), 0) <= 0) {
                    plat_sockclose(lobbyline);
                    lobbyline = -1;
                    break;
                }
            }
        }
        if (line < 0) return;
        PLATSOCKPOLL l = {line, PLATSOCK_READ, 0};
        while (plat_sockpoll(&l, 1, 0) == 1) {
            char bytes[1024];
            const int n = plat_sockrecv(line, bytes, int(sizeof bytes), 0);
            if (n <= 0) {
                note("the host closed the line");
                closeLine();
                return;
            }
            input.append(bytes, size_t(n));
        }
        read();
        if (answer != SILENT && Clock::now() - lastKeep > std::chrono::milliseconds(500)) {
            plat_socksend(line, "\0\0", 2);
            lastKeep = Clock::now();
        }
    }
    // The host's messages: a game set-up goes back as the guest's, when it answers.
    void read() {
        if (helloLeft > 0) {
            const size_t n = std::min(helloLeft, input.size());
            input.erase(0, n);
            helloLeft -= n;
        }
        while (input.size() >= 2) {
            const size_t n = size_t(uint8_t(input[0]) << 8 | uint8_t(input[1]));
            if (n == 0) {
                input.erase(0, 2);
                continue;
            }
            if (input.size() < 2 + n) return;
            const std::string packet = input.substr(2, n);
            input.erase(0, 2 + n);
            if (!spokenTo) takes++;
            spokenTo = true;
            LINKMSG_GameSetup m;
            if (answer != NOTREADY && answer != OTHERVERSION && (answer != READYONCE || answered))
                continue;
            if (packet.size() != 2 + sizeof m + LINK_CHECKBYTES || packet[0] != LINK_PACKETDATA)
                continue;
            std::memcpy(&m, packet.data() + 2, sizeof m);
            if (m.kind != LINKMSG_GAMESETUP) continue;
            m.ready = answer == READYONCE ? 1 : 0;
            m.hostVersion = 0;
            m.guestVersion = answer == OTHERVERSION ? LINKMSG_VERSION + 1 : LINKMSG_VERSION;
            uint8_t out[2 + LINK_PACKETBYTES];
            if (!LINK_BuildPacket(out + 2, LINK_PACKETDATA, &m, int(sizeof m))) continue;
            const int length = out[3];
            out[0] = uint8_t(length >> 8);
            out[1] = uint8_t(length);
            plat_socksend(line, out, 2 + length);
            if (!answered)
                note(answer == READYONCE      ? "answered ready"
                     : answer == OTHERVERSION ? "answered as another version"
                                              : "answered not ready");
            answered = true;
        }
    }
    // A request on the lobby line and its reply (the bytes after the length); empty when
    // none came within ten seconds.
    std::vector<uint8_t> ask(const std::vector<uint8_t> &m) {
        if (lobbyline < 0) return {};
        if (!m.empty()) plat_socksend(lobbyline, m.data(), int(m.size()));
        std::vector<uint8_t> &in = lobbyIn;
        for (int i = 0; i < 500 && !stop.load(); i++) {
            while (in.size() >= 2 && in.size() >= size_t(2 + (in[0] << 8 | in[1]))) {
                const size_t n = size_t(in[0] << 8 | in[1]);
                std::vector<uint8_t> one(in.begin() + 2, in.begin() + 2 + long(n));
                in.erase(in.begin(), in.begin() + 2 + long(n));
                if (!one.empty() && one[0] == MSPROTO_REPLY) return one;
            }
            PLATSOCKPOLL p = {lobbyline, PLATSOCK_READ, 0};
            if (plat_sockpoll(&p, 1, 20) <= 0) continue;
            uint8_t buffer[4096];
            const int n = plat_sockrecv(lobbyline, buffer, int(sizeof buffer), 0);
            if (n <= 0) return {};
            in.insert(in.end(), buffer, buffer + n);
        }
        return {};
    }
    static int32_t result(const std::vector<uint8_t> &reply) {
        return reply.size() < 5 ? 0
                                : int32_t(uint32_t(reply[1]) << 24 | uint32_t(reply[2]) << 16 |
                                          uint32_t(reply[3]) << 8 | reply[4]);
    }
    // Logs in as a player whose address is a port of its own (listening there or not) and
    // chooses every game the lobby lists.
    void selectAll(bool takes) {
        closeAll();
        accepted = false;
        const uint8_t own[4] = {127, 0, 0, who.from};
        listener = plat_sockstream();
        uint16_t at = 0;
        if (listener < 0 || plat_sockreuse(listener) != 0 || plat_sockbind(listener, own, 0) != 0 ||
            plat_sockname(listener, nullptr, &at) != 0 ||
            (takes && plat_socklisten(listener, 4) != 0)) {
            note("no listener");
            closeAll();
            return;
        }
        if (!takes) {
            plat_sockclose(listener);
            listener = -1;
        }
        lobbyline = callFrom(who.from, lobby);
        lobbyIn.clear();
        if (lobbyline < 0) {
            note("the lobby did not answer");
            return;
        }
        const std::vector<uint8_t> login = lobbyLogin(lobbyRecord("", at, 4), MSPROTO_LOGINPLAYER);
        plat_socksend(lobbyline, login.data(), int(login.size()));
        // Three replies to the hello, the record and the log-in.
        for (int i = 0; i < 3; i++) ask({});
        std::vector<std::vector<uint8_t>> games;
        for (int i = 0; i < 64 && !stop.load(); i++) {
            const std::vector<uint8_t> r = ask(lobbyMessage(MSPROTO_REQUEST));
            if (result(r) != 1 || r.size() < 5 + MSPROTO_ADDRESS) break;
            games.emplace_back(r.begin() + 5, r.begin() + 5 + MSPROTO_ADDRESS);
        }
        int chosen = 0;
        for (const auto &g : games) chosen += result(ask(lobbyMessage(MSPROTO_SELECT, g))) == 1;
        note("chose " + std::to_string(chosen) + " of " + std::to_string(games.size()) +
             " games listed");
        fresh();
    }
    void listFakes(int n, int ms) {
        std::vector<int> lines;
        for (int i = 0; i < n; i++) {
            const int s = callFrom(who.from, lobby);
            if (s < 0) continue;
            const auto m =
                lobbyLogin(lobbyRecord("fake" + std::to_string(who.from) + "." + std::to_string(i),
                                       7000 + i, 4),
                           MSPROTO_LOGINHOST);
            plat_socksend(s, m.data(), int(m.size()));
            lines.push_back(s);
        }
        note("listed " + std::to_string(lines.size()) + " games");
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
        while (!stop.load() && Clock::now() < end) {
            for (int s : lines) {
                PLATSOCKPOLL p = {s, PLATSOCK_READ, 0};
                char bytes[1024];
                while (plat_sockpoll(&p, 1, 0) == 1 && plat_sockrecv(s, bytes, 1024, 0) > 0) {
                }
            }
            pump(50);
        }
        for (int s : lines) plat_sockclose(s);
        note("closed its games");
    }
};

// A process's CPU time (user and system, in seconds) and resident memory (KiB), from /proc.
struct Usage {
    double cpu = 0;
    long rss = 0;
};
inline Usage usage(pid_t pid) {
    Usage u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close != std::string::npos) {
        std::istringstream fields(text.substr(close + 2));
        std::string f;
        unsigned long long ut = 0, st = 0;
        for (int i = 3; i <= 15 && fields >> f; i++) {
            if (i == 14) ut = std::stoull(f);
            if (i == 15) st = std::stoull(f);
        }
        u.cpu = double(ut + st) / double(sysconf(_SC_CLK_TCK));
    }
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string l; std::getline(status, l);)
        if (l.rfind("VmRSS:", 0) == 0) u.rss = std::atol(l.c_str() + 6);
    return u;
}

// The box score from its "Game 1: " line to the blank line after it.
inline std::string box(const std::string &out) {
    const size_t at = out.find("Game 1: ");
    if (at == std::string::npos) return "";
    return spawntest::withoutlog(out.substr(at, out.find("\n\n", at) - at));
}

// What a program said, its box score left out, and at most its last 3,000 bytes.
inline std::string said(const std::string &out, const std::string &err) {
    std::string text = out;
    const size_t at = text.find("Game 1: ");
    if (at != std::string::npos) {
        const size_t end = text.find("\n\n", at);
        text.replace(at, end == std::string::npos ? std::string::npos : end - at,
                     "(its box score)");
    }
    text += err;
    return text.size() <= 3000 ? text : "..." + text.substr(text.size() - 3000);
}

// Frames of a qvgame link game at its timer's rate for a while of ms.
inline std::string frames(int ms, int rate) {
    return std::to_string(std::max(1, ms / 1000 * rate + ms % 1000 * rate / 1000));
}

// The joiner's team (VMB) as the set-up screens place it: the host's mark that its friend
// has come. A stranger that answers the set-up sends back the host's own team.
const char *const friendMark = "RANK 14th";
const int friendPlace = 13;

// The program's host screens to the game and its end: its address screen hosts at the port;
// its set-up screen waits (across the strangers it is taken to and given up) until it shows
// the real joiner's team, sets a one-inning game and confirms it (at once, a while later, or
// never); the controller screen, the game, the box score and the main menu.
inline std::string menusHost(int port, int seconds, const Plan &plan) {
    const int rate = plan.hostRate;
    const std::string bound = std::to_string(qvtest::wallbudget(seconds) * rate);
    std::string script = "wait screen 2\n"
                         "click VXNET\n"
                         "wait screen 15\n"
                         "click IPHOST\n"
                         "wait screen 18\n"
                         "click HOSTPORT\n" +
                         linkmenus::clearField(5) + "type " + std::to_string(port) +
                         "\n"
                         "click FORWARD\n";
    if (plan.turnAwayms > 0) {
        // Each caller's team looked at a while: not his friend's, he leaves that caller's
        // game (Back, yes) and the host waits for the next; his friend's, the rest of these
        // looks are passed over. As many looks as callers could come before his friend.
        const int looks = 3 * int(plan.strangers.size()) + 4;
        for (int i = 0; i < looks; i++)
            script += "look " + std::to_string(plan.turnAwayms) + " " +
                      std::to_string(3 + 4 * (looks - 1 - i)) + " TEXTRANKTOP " + friendMark +
                      "\n"
                      "click BACK\n"
                      "wait node OVEXITPROMPT\n"
                      "click EXITCLOSE\n";
    }
    script += "wait text " + bound + " TEXTRANKTOP " + friendMark + "\n";
    for (int i = 0; i < 4; i++) script += "click GAMELENDOWN\nidle 1\n";
    script += "expect text GAMELENTEXT 1 INNING\n";
    // Never confirmed: the screen waits on until the run stops it.
    if (plan.hostConfirm == NEVER)
        return script + "wait screen 6 " +
               std::to_string(qvtest::wallbudget(seconds + 600) * rate) + "\n";
    if (plan.hostConfirm == LATE) script += "sleep " + std::to_string(plan.hostConfirmms) + "\n";
    return script +
           "click FORWARD\n"
           "wait screen 6 " +
           bound +
           "\n"
           "wait node RMOUSE\n"
           "sleep " +
           std::to_string(plan.hostControlsms) +
           "\n"
           "click FORWARD\n" +
           linkmenus::boxScoreToTheMenu;
}

// This machine's team by its rank bar on the joiner's set-up screen: to the top of the
// ranking, then `place` places down (passing only places above it).
inline std::string joinerTeam(int place) {
    // The bar shows again a few frames after the chat is closed.
    std::string s = "wait node SBRANKTOP/SB_LEFT\n";
    for (int i = 0; i < 32; i++) s += "click SBRANKTOP/SB_LEFT\n";
    for (int i = 0; i < place; i++) s += "click SBRANKTOP/SB_RIGHT\n";
    return s;
}

// The program's join screens at a person's pace: the address screen calls the host; on the
// set-up screen (once a stranger ahead has gone) the person's beats, then his team at the
// host's mark, and once the host has set the game's length a wait and his confirmation; a
// wait on the controller screen; the game, the box score and the main menu.
inline std::string personJoiner(int port, int seconds, const Plan &plan) {
    const int rate = plan.joinerRate;
    const std::string bound = std::to_string(qvtest::wallbudget(seconds) * rate);
    std::string s = "wait screen 2\n"
                    "click VXNET\n"
                    "wait screen 15\n"
                    "click IPJOIN\n"
                    "wait screen 19\n"
                    "type 127.0.0.1\n"
                    "click JOINPORT\n" +
                    linkmenus::clearField(5) + "type " + std::to_string(port) +
                    "\n"
                    "click FORWARD\n"
                    "wait screen 23 " +
                    bound +
                    "\n"
                    "wait node FORWARD\n";
    if (plan.confirmsOnly) {
        // His team at the program's host, whose player knows his friend by it, as he
        // arrives; then nothing but his confirmations.
        if (plan.mode == MENUS) s += joinerTeam(friendPlace) + "sleep 1000\nidle 20\n";
        return s + "wait text " + bound + " GAMELENTEXT 1 INNING\n" + "sleep " +
               std::to_string(plan.confirmms) +
               "\n"
               "click FORWARD\n"
               "wait screen 6 " +
               bound +
               "\n"
               "wait node FORWARD\n"
               "sleep " +
               std::to_string(plan.controlsms) +
               "\n"
               "click FORWARD\n" +
               linkmenus::boxScoreToTheMenu;
    }
    // Away from the mark before anything else, so that the host's player sees his friend
    // only once the person has done.
    s += joinerTeam(0);
    for (const Beat &b : plan.beats) {
        s += "sleep " + std::to_string(b.ms) + "\n";
        if (b.what == Beat::TEAM)
            s += joinerTeam(b.n);
        else if (b.what == Beat::CHAT)
            // The chat stays open for another line until its button closes it.
            s += "click CHATBUTTON\n"
                 "type Hello host\n"
                 "click SENDTOP\n"
                 "click CHATBUTTON\n";
        else
            s += "click FORWARD\n"
                 "wait node OVWAITING\n"
                 "sleep 500\n"
                 "click WAITINGCANCEL\n"
                 "idle 10\n";
    }
    return s + joinerTeam(friendPlace) +
           "sleep 1000\n"
           "idle 20\n"
           "expect text TEXTRANKTOP " +
           friendMark +
           "\n"
           "wait text " +
           bound +
           " GAMELENTEXT 1 INNING\n"
           "sleep " +
           std::to_string(plan.confirmms) +
           "\n"
           "click FORWARD\n"
           "wait screen 6 " +
           bound +
           "\n"
           "wait node FORWARD\n"
           "sleep " +
           std::to_string(plan.controlsms) +
           "\n"
           "click FORWARD\n" +
           linkmenus::boxScoreToTheMenu;
}

// One run of a plan; empty when everything held, else what broke, with the plan, what each
// stranger did and what the two programs said. The joiner's time to the game is held to the
// bound as it stands (strict), or to the bound times the test time scale.
inline std::string run(const Plan &plan, bool strict = false) {
    char pattern[] = "/tmp/qvdoorXXXXXX";
    const std::string dir = mkdtemp(pattern);
    std::string broke;
    auto fail = [&](const std::string &what) { broke += "  " + what + "\n"; };
    Process host, guest, lobby;
    int lobbyport = 0, hostport = 0;
    std::vector<std::string> env = {"XDG_CONFIG_HOME=" + dir};
    auto startLobby = [&](int port) {
        lobby.pid = spawn("qvlobby", {"--port", std::to_string(port)},
                          dir + "/lobby" + std::to_string(port ? 2 : 1) + ".out", {}, dir);
        if (port) return port;
        for (int i = 0; i < 3000; i++) {
            const std::string text = slurp(dir + "/lobby1.out");
            const size_t at = text.find("port ");
            if (at != std::string::npos && text.find('\n', at) != std::string::npos)
                return std::atoi(text.c_str() + at + 5);
            usleep(10000);
        }
        return 0;
    };
    const int strangers = int(plan.strangers.size());
    // The set-up bound for each stranger address and the joiner's own, as the host gives
    // it, and a margin for a busy machine.
    // The people's own waits at their screens add to it.
    const int boundSeconds =
        (strangers + 1) * int(LINK_CALLERSETUPSECONDS) + 30 + plan.peopleSeconds();
    const std::string giveup = std::to_string(qvtest::wallbudget(boundSeconds + 120));
    // A game at a rate of 100 runs ten times as long on the clock.
    const int gameSeconds = plan.hostRate == 100 || plan.joinerRate == 100 ? 900 : 200;
    const std::string name = "Door" + std::to_string(plan.seed) + "." + std::to_string(getpid());
    // A game of one inning tied after it goes on into extra innings: seven of them run past
    // 200000 ticks, so the bound on a game's ticks leaves room for more.
    const std::vector<std::string> common = {"--ticks", "400000", "--give-up", giveup};
    std::vector<std::string> h, g;
    if (plan.mode == LOBBY) {
        lobbyport = startLobby(0);
        if (lobbyport <= 0) return "the lobby did not start\n";
        env.push_back("QV_LOBBY=127.0.0.1:" + std::to_string(lobbyport));
        h = {"--link", "ms-host", name, "--type", "4"};
        g = {"--link", "ms-join", name, "--type", "4"};
    } else {
        hostport = qvtest::heldport();
        if (hostport <= 0) return "no port\n";
        h = {"--link", "tcp-host", std::to_string(hostport)};
        g = {"--link", "tcp-join", "127.0.0.1", std::to_string(hostport)};
    }
    h.insert(h.end(),
             {"--team", "CPH", "--innings", "1", "--seed", "11", "--trace", dir + "/host.trace"});
    g.insert(g.end(), {"--team", "VMB", "--trace", dir + "/guest.trace"});
    // The program's host opens an internet game managed, as its controller screen does; a
    // pair of qvgame machines one of which pauses plays managed too (the pause holds a
    // manager's menu). Each writes its event log.
    if (plan.managedPair()) {
        g.insert(g.end(), {"--manage", "VMB", "--bot", "6", "--log", dir});
        if (plan.mode != MENUS) h.insert(h.end(), {"--manage", "CPH", "--bot", "5"});
    }
    h.insert(h.end(), {"--log", dir});
    h.insert(h.end(), common.begin(), common.end());
    g.insert(g.end(), common.begin(), common.end());
    h.insert(h.end(), {"--rate", std::to_string(plan.hostRate)});
    g.insert(g.end(), {"--rate", std::to_string(plan.joinerRate)});
    if (plan.pauseBy >= 0) {
        std::vector<std::string> &who = plan.pauseBy == 0 ? h : g;
        const int rate = plan.pauseBy == 0 ? plan.hostRate : plan.joinerRate;
        who.insert(who.end(),
                   {"--hold-menu", std::to_string(plan.pauseMenu), frames(plan.pausems, rate)});
    }
    // The person's join screens, in a folder of their own.
    auto startPerson = [&] {
        const std::string folder = dir + "/joiner";
        mkdir(folder.c_str(), 0755);
        if (!qvtest::userinstall(install(), folder, false)) return Process{};
        std::ofstream(folder + "/script.txt") << personJoiner(hostport, boundSeconds, plan);
        return start(
            {"--menus", "--script", folder + "/script.txt", "--rate",
             std::to_string(plan.joinerRate)},
            dir + "/guest.out",
            {"QV_INSTANCE_TAG=doorjoiner-" + std::to_string(getpid()), "QV_EVENTLOG_DIR=" + folder},
            folder);
    };
    if (plan.mode == MENUS) {
        const std::string folder = dir + "/host";
        mkdir(folder.c_str(), 0755);
        if (!qvtest::userinstall(install(), folder, false)) return "no install.dat\n";
        std::ofstream(folder + "/script.txt") << menusHost(hostport, boundSeconds, plan);
        host =
            start({"--menus", "--script", folder + "/script.txt", "--rate",
                   std::to_string(plan.hostRate)},
                  dir + "/host.out",
                  {"QV_INSTANCE_TAG=door-" + std::to_string(getpid()), "QV_EVENTLOG_DIR=" + folder},
                  folder);
    } else {
        host = start(h, dir + "/host.out", env);
    }
    // The host's door is open: it listens (direct) or its game is listed (lobby).
    bool open = false;
    for (int i = 0; i < qvtest::wallbudget(30) * 100 && !open; i++) {
        open = plan.mode != LOBBY ? linkmenus::listening(hostport)
                                  : slurp(dir + "/lobby1.out").find(" hosts \"" + name + "\"") !=
                                        std::string::npos;
        if (!open) usleep(10000);
    }
    const Clock::time_point zero = Clock::now();
    std::atomic<bool> stop{false};
    std::vector<std::unique_ptr<StrangerRun>> runs;
    std::vector<std::thread> threads;
    if (!open)
        fail("the host's door never opened");
    else
        for (const Stranger &s : plan.strangers) {
            runs.push_back(std::make_unique<StrangerRun>(s, uint16_t(hostport), stop));
            StrangerRun *r = runs.back().get();
            threads.emplace_back(
                [r, zero, lobbyport, hostport] { r->run(zero, lobbyport, hostport); });
        }
    // The host watched every 100 ms until both have ended: its CPU time and memory while it
    // waits at its door (until the joiner is in the game), the joiner's arrival in the game
    // (the first line of its trace), and the lobby's restart.
    Usage first{}, atGame{};
    Clock::time_point firstAt = Clock::now();
    long peakDoor = 0;
    double doorWall = 0;
    double inGame = -1; // seconds from the joiner's start
    Clock::time_point guestStart{};
    bool restarted = plan.restartms < 0;
    Clock::time_point killedAt{};
    bool killed = false;
    int hostStatus = -2, guestStatus = -2;
    int stall = 0; // the stalled machine: 0 not yet stopped, 1 stopped, 2 going again (or none)
    const int budget = qvtest::wallbudget(boundSeconds + gameSeconds) * 10;
    // A host whose player never confirms keeps the joiner waiting on him.
    const bool never = plan.mode == MENUS && plan.hostConfirm == NEVER;
    double guestEnded = -1; // seconds from the joiner's start
    // Once one of the two has ended, the other has a minute more (a game's end, the wait at
    // the end) before the run is over.
    int after = -1;
    for (int i = 0; open && i < budget && (hostStatus == -2 || guestStatus == -2); i++) {
        const double since = std::chrono::duration<double>(Clock::now() - zero).count() * 1000;
        if (after < 0 && (hostStatus != -2 || guestStatus != -2)) after = i;
        // A host that failed leaves its joiner nothing to wait for: ten seconds then.
        const bool hostFailed = hostStatus != -2 && hostStatus != 0;
        if (after >= 0 && i - after > (hostFailed ? 100 : qvtest::wallbudget(60) * 10)) break;
        // A joiner kept out past the bound: the run has its answer. So has one still waiting
        // on a host's player who never confirms, once the bound has passed.
        if (inGame < 0 && guest.pid > 0 &&
            Clock::now() - guestStart >
                std::chrono::seconds(never ? boundSeconds : qvtest::wallbudget(boundSeconds)))
            break;
        if (guest.pid <= 0 && guestStatus == -2 && since >= plan.joinerms) {
            guest = plan.person ? startPerson() : start(g, dir + "/guest.out", env);
            guestStart = Clock::now();
        }
        // The stalled machine: stopped at its moment, started again after its while.
        if (plan.stallBy >= 0 && guest.pid > 0 && stall < 2) {
            const pid_t pid = plan.stallBy == 0 ? host.pid : guest.pid;
            const auto fromJoiner = Clock::now() - guestStart;
            if (stall == 0 && fromJoiner >= std::chrono::milliseconds(plan.stallms) &&
                hostStatus == -2 && guestStatus == -2) {
                stall = kill(pid, SIGSTOP) == 0 ? 1 : 2;
            } else if (stall == 1 &&
                       fromJoiner >= std::chrono::milliseconds(plan.stallms + plan.stallLengthms)) {
                kill(pid, SIGCONT);
                stall = 2;
            }
        }
        if (never && guestStatus != -2) {
            guestEnded = std::chrono::duration<double>(Clock::now() - guestStart).count();
            break;
        }
        if (!restarted && !killed && since >= plan.restartms && lobby.pid > 0) {
            kill(lobby.pid, SIGKILL);
            waitpid(lobby.pid, nullptr, 0);
            lobby.pid = -1;
            killed = true;
            killedAt = Clock::now();
        }
        if (killed && !restarted &&
            Clock::now() - killedAt >= std::chrono::milliseconds(plan.restartgapms)) {
            startLobby(lobbyport);
            restarted = true;
        }
        if (hostStatus == -2) {
            const Usage u = usage(host.pid);
            if (i == 10) {
                first = u;
                firstAt = Clock::now();
            }
            if (inGame < 0 && i >= 10) peakDoor = std::max(peakDoor, u.rss);
            if (inGame < 0) {
                atGame = u;
                doorWall = std::chrono::duration<double>(Clock::now() - firstAt).count();
            }
        }
        if (inGame < 0 && guest.pid > 0 &&
            (plan.person
                 ? slurp(dir + "/guest.out").find("qvgame: side 0 lineup") != std::string::npos
                 : slurp(dir + "/guest.trace").size() > 0))
            inGame = std::chrono::duration<double>(Clock::now() - guestStart).count();
        for (Process *p : {&host, &guest}) {
            int &status = p == &host ? hostStatus : guestStatus;
            int st = 0;
            if (p->pid > 0 && waitpid(p->pid, &st, WNOHANG) == p->pid) {
                status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                p->pid = -1;
            }
        }
        usleep(100000);
    }
    // A joiner that ended in the same beat as its host.
    if (never && guestStatus != -2 && guestEnded < 0)
        guestEnded = std::chrono::duration<double>(Clock::now() - guestStart).count();
    stop.store(true);
    for (std::thread &t : threads) t.join();
    for (Process *p : {&host, &guest, &lobby})
        if (p->pid > 0) {
            kill(p->pid, SIGKILL);
            waitpid(p->pid, nullptr, 0);
            p->pid = -1;
        }
    const std::string hostOut = slurp(dir + "/host.out"), hostErr = slurp(dir + "/host.out.err");
    const std::string guestOut = slurp(dir + "/guest.out"),
                      guestErr = slurp(dir + "/guest.out.err");
    if (open) {
        auto ended = [](int status) {
            return status == -2 ? std::string("was still running and was stopped")
                                : "exited " + std::to_string(status);
        };
        const int allowed = strict ? boundSeconds : qvtest::wallbudget(boundSeconds);
        if (never) {
            // The joiner waited on a host's player who never confirmed: it still waits on him
            // at the bound, or was given up at the ceiling from its take (behind many
            // strangers the bound passes it), never told that the host stopped waiting for its
            // set-up.
            if (guestEnded >= 0 && guestEnded < double(LINK_CALLERSETUPMOSTSECONDS) - 1.0)
                fail("the joiner " + ended(guestStatus) + " " + std::to_string(int(guestEnded)) +
                     " s after it started, though the host's player had not confirmed");
            if ((guestOut + guestErr).find("stopped waiting") != std::string::npos)
                fail("the joiner was told that the host stopped waiting for its set-up");
            // The host's screens wait on the set-up screen whatever a caller answers.
            if (hostOut.find("[FE] screen 6") != std::string::npos)
                fail("the host went on to its controller screen though its player never "
                     "confirmed");
            if (hostStatus != -2) fail("the host " + ended(hostStatus) + " instead of waiting on");
        } else {
            if (hostStatus != 0) fail("the host " + ended(hostStatus));
            if (guestStatus != 0) fail("the joiner " + ended(guestStatus));
            // The game's end tick as the program says it ("the game ended after") or
            // qvgame's box score does ("Final after").
            auto endTick = [](const std::string &out) {
                for (const char *say : {"the game ended after ", "Final after "}) {
                    const size_t at = out.find(say);
                    if (at != std::string::npos) {
                        const size_t from = at + std::strlen(say);
                        return out.substr(from, out.find(' ', from) - from);
                    }
                }
                return std::string("?");
            };
            const std::string hb = box(hostOut), gb = box(guestOut);
            // The two machines' event logs: the program's game1-log.bin in its folder,
            // qvgame's in the run's folder.
            const std::string hl =
                slurp(plan.mode == MENUS ? dir + "/host/game1-log.bin" : dir + "/host-events.txt");
            const std::string gl =
                slurp(plan.person ? dir + "/joiner/game1-log.bin" : dir + "/guest-events.txt");
            if (plan.mode == MENUS || plan.person || plan.managedPair()) {
                if (!linkmenus::wholeGameLog(hl) || hl != gl)
                    fail("the two event logs are not of one whole game");
                const std::string ht = endTick(hostOut), gt = endTick(guestOut);
                if (ht == "?" || ht != gt)
                    fail("the two games did not end at the same tick (the host's " + ht +
                         ", the joiner's " + gt + ")");
            }
            // A qvgame machine prints a box score of the whole game.
            const std::string qb = plan.mode == MENUS ? gb : hb;
            if (!(plan.mode == MENUS && plan.person) && qb.find("Unfinished") != std::string::npos)
                fail("the game was not finished");
            if (plan.mode != MENUS && !plan.person) {
                if (hb.empty() || hb != gb) fail("the two box scores are not of one game");
                const std::string ht = slurp(dir + "/host.trace");
                if (ht.size() < 100 || ht != slurp(dir + "/guest.trace"))
                    fail("the two traces differ");
            }
            for (const std::string *out : {&hostOut, &guestOut})
                if ((plan.mode == MENUS && out == &hostOut) || (plan.person && out == &guestOut))
                    if (out->find("the script ran to its end") == std::string::npos)
                        fail(std::string("the ") + (out == &hostOut ? "host" : "joiner") +
                             "'s script did not run to its end");
            // A pause holds both games: the pausing machine's clock stands through its hold,
            // and neither machine's clock moves while a menu is open.
            if (plan.pauseBy >= 0) {
                const std::string &pauser = plan.pauseBy == 0 ? hostOut : guestOut;
                const std::string held =
                    "; menu " + std::to_string(plan.pauseMenu) + " held by the pause for ";
                const size_t at = pauser.find(held);
                if (at == std::string::npos)
                    fail("the pausing machine never held its menu");
                else if (pauser.find("the game clock stood", at) == std::string::npos)
                    fail("the pausing machine's game clock moved while it was held");
                for (const std::string *out : {&hostOut, &guestOut}) {
                    const size_t m = out->find("the game clock moved in ");
                    if (m != std::string::npos &&
                        out->compare(m, 26, "the game clock moved in 0 ") != 0)
                        fail(std::string("the ") + (out == &hostOut ? "host" : "joiner") +
                             "'s game clock moved while a menu was open");
                }
            }
            if (inGame < 0)
                fail("the joiner never reached the game");
            else if (inGame > allowed)
                fail("the joiner reached the game " + std::to_string(int(inGame)) +
                     " s after it started, past the bound of " + std::to_string(boundSeconds) +
                     " s for " + std::to_string(strangers) + " stranger addresses" +
                     (plan.peopleSeconds() ? " and the people's own waits" : ""));
        }
        // At its door the host waits on its clock: a spinning loop would take a whole core.
        const double doorCpu = atGame.cpu - first.cpu, wall = doorWall;
        if (wall > 5 && doorCpu > 0.6 * wall)
            fail("the host spun at its door: " + std::to_string(doorCpu) + " s of CPU in " +
                 std::to_string(wall) + " s");
        if (first.rss > 0 && peakDoor - first.rss > 32 * 1024)
            fail("the host grew at its door: " + std::to_string(first.rss) + " KiB to " +
                 std::to_string(peakDoor) + " KiB");
    }
    std::string report;
    if (!broke.empty() || std::getenv("QV_DOOR_VERBOSE")) {
        report = plan.describe() + "what broke:\n" + (broke.empty() ? "  nothing\n" : broke) +
                 "what the strangers did:\n";
        for (size_t i = 0; i < runs.size(); i++)
            report += "  127.0.0." + std::to_string(plan.strangers[i].from) + " (" +
                      std::to_string(runs[i]->takes) + " takes):\n" + runs[i]->journal;
        report += "host said:\n" + said(hostOut, hostErr) + "\njoiner said:\n" +
                  said(guestOut, guestErr) + "\n";
    }
    std::printf("[door] %s: %s; joiner in the game after %.1f s; host door CPU %.2f s in %.1f s, "
                "memory %ld to %ld KiB\n",
                plan.describe().substr(0, plan.describe().find(':')).c_str(),
                broke.empty() ? "held" : "BROKE", inGame, atGame.cpu - first.cpu, doorWall,
                first.rss, peakDoor);
    if (broke.empty() && !report.empty()) std::printf("%s", report.c_str());
    std::fflush(stdout);
    // A run that broke keeps what the programs wrote, for the one who looks into it.
    if (broke.empty())
        std::system(("rm -rf " + dir).c_str());
    else
        report += "its files are kept in " + dir + "\n";
    return broke.empty() ? "" : report;
}

// The seeds a test runs: QV_DOOR_SEED (one, to repeat a run, or a list: 3,17,40) or QV_DOOR_SEEDS seeds from
// QV_DOOR_FIRST (1 unless given); else the defaults.
inline std::vector<uint64_t> seeds(std::vector<uint64_t> defaults) {
    if (const char *listed = std::getenv("QV_DOOR_SEED")) {
        std::vector<uint64_t> s;
        for (const char *at = listed; *at;) {
            char *end = nullptr;
            s.push_back(std::strtoull(at, &end, 10));
            at = *end == ',' ? end + 1 : end + std::strlen(end);
        }
        return s;
    }
    if (const char *n = std::getenv("QV_DOOR_SEEDS")) {
        const char *f = std::getenv("QV_DOOR_FIRST");
        const uint64_t from = f ? std::strtoull(f, nullptr, 10) : 1;
        std::vector<uint64_t> s;
        for (uint64_t i = 0; i < std::strtoull(n, nullptr, 10); i++) s.push_back(from + i);
        return s;
    }
    return defaults;
}

// The strangers of a seed: QV_DOOR_STRANGERS, else 2 to 9 drawn from the seed.
inline int strangersOf(uint64_t seed) {
    if (const char *n = std::getenv("QV_DOOR_STRANGERS")) return std::max(1, std::atoi(n));
    Draw d{seed ^ 0x5eed};
    return d.range(2, 9);
}

} // namespace door
