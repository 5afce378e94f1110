// qvgame --link tcp-host PORT | tcp-join ADDRESS PORT | ipx-host NAME | ipx-join NAME |
//   ms-host NAME --type 3|4|5 | ms-join NAME [--type 3|4|5] [--browse SECONDS] --team T
// [--innings K --dh 0|1 --seed N] [--rate HZ] [--ticks T] [--trace FILE] [--log DIR]
// [--give-up SECONDS] [--netlog LEVEL FILE] [--script FILE|SEED] [--turn-ticks N]; a trace
// line every 100 game ticks: tick, frame, inning and a hash of the simulation. The pause
// menu's opening and closing are printed with the game tick they fell on, and each line of
// its chat page ("qvgame: chat LOCAL: ...", "qvgame: chat REMOTE: ...").
// qvgame --link cable COMn --role 0|1 | modem-dial COMn NUMBER [--init S] [--prefix P]
// [--pulse] | modem-answer COMn [--init S], with the same options. On a cable the machine
// of role 1 hosts; on a modem the answering machine does.
//
// Opens the link as the lobby does, runs the game set-up exchange (the host's options and
// team, the guest's team) and the controller set-up exchange (no link controllers: the
// computer plays both sides; with --script this machine's first link controller plays its
// side, host home and guest visitors, from recorded button words or seeded presses),
// starts the game on both machines and plays it with the lockstep on the timer: each frame
// runs only once the frames it reads are held from both machines. Prints the box score.
// Exit status: 0 the game played (to its final, or to this machine's tick limit), 2 bad
// words, 3 the link could not be opened or was lost, 4 the two machines' games parted, 5
// the other machine gave the game up.
#include "linkgame.h"

#include "wholegame.h"
#include "capture.h"
#include "control.h"
#include "controller.h"
#include "emanager.h"
#include "emanagerctl.h"
#include "eventlog.h"
#include "fe.h"
#include "fenet.h"
#include "feres.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "keyboard.h"
#include "link.h"
#include "linkmsg.h"
#include "lockstep.h"
#include "managebot.h"
#include "msnet.h"
#include "pause.h"
#include "pausechat.h"
#include "platclock.h"
#include "platsock.h"
#include "serialconn.h"
#include "systask.h"
#include "tcpnet.h"
#include "thread.h"
#include "timer.h"
#include "window.h"
#include "../toolusage.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <strings.h>
#include <thread>
#include <vector>

namespace {

int usage() {
    std::fprintf(
        stderr,
        "usage: qvgame --link tcp-host PORT | --link tcp-join ADDRESS PORT --team T\n"
        "       | --link cable COMn --role 0|1 | --link modem-answer COMn [--init S]\n"
        "       | --link modem-dial COMn NUMBER [--init S] [--prefix P] [--pulse]\n"
        "       qvgame --link ipx-host NAME | --link ipx-join NAME --team T\n"
        "       qvgame --link ms-host NAME --type 3|4|5 | --link ms-join NAME [--type 3|4|5]\n"
        "       [--browse SECONDS] (the joiner lists the games that long before it chooses)\n"
        "       --team T (the lobby: QV_LOBBY=HOST:PORT or the user's lobby.txt)\n"
        "       [--innings 1|3|5|7|9] [--dh 0|1] [--seed N] (host) [--rate HZ] [--ticks T]\n"
        "       [--trace FILE] [--log DIR] [--give-up SECONDS] [--netlog LEVEL FILE]\n"
        "       [--manage TEAM [--bot SEED]] (TEAM, this machine's own, managed by the test\n"
        "       manager; the host's choice turns the guest's manager mode on)\n"
        "       [--bot-second] (the test manager calls only once the other machine is ready)\n"
        "       [--no-crossing-check] (plays as a copy that keeps each look-for's count as\n"
        "       taken, and whose messages do not say what they followed)\n"
        "       [--hold-menu N FRAMES [--menu-chat TEXT]] (a managed machine's person opens\n"
        "       the pause menu from its Nth menu, keeps it open FRAMES frames and closes it;\n"
        "       then types TEXT on the menu's chat line)\n"
        "       [--script FILE|SEED] (this machine's side played from recorded words, lines\n"
        "       \"FRAME WORD0 WORD1\", or from presses drawn from the seed; a line \"FRAME chat\n"
        "       TEXT\" types TEXT and Enter on the pause menu's chat page once it is open\n"
        "       from that frame on)\n"
        "       [--turn-ticks N] (1..10 game ticks a turn, 4 unless given; 2 plays each frame\n"
        "       as soon as both machines hold it, as the program at its timer's pace)\n");
    return 2;
}

// A refusal of the arguments: what is refused, named, and then the usage.
int refused(const std::string &why) {
    std::fprintf(stderr, "qvgame: %s\n", why.c_str());
    return usage();
}

// The values each link option takes; -1 for an argument that is none of them.
int linkvalues(const std::string &a) {
    static const struct {
        const char *name;
        int values;
    } options[] = {{"--team", 1},   {"--innings", 1}, {"--dh", 1},      {"--seed", 1},
                   {"--rate", 1},   {"--ticks", 1},   {"--trace", 1},   {"--log", 1},
                   {"--script", 1}, {"--manage", 1},  {"--bot", 1},     {"--hold-menu", 2},
                   {"--type", 1},   {"--browse", 1},  {"--give-up", 1}, {"--turn-ticks", 1},
                   {"--role", 1},   {"--init", 1},    {"--prefix", 1},  {"--pulse", 0},
                   {"--netlog", 2},  {"--menu-chat", 1}, {"--bot-second", 0},
                   {"--no-crossing-check", 0}};
    for (const auto &o : options)
        if (a == o.name) return o.values;
    return -1;
}

// This machine's own link controller played from a script instead of a device: recorded
// words (a text file of lines "FRAME WORD0 WORD1", each pair of button words held from
// that frame on; '#' starts a comment) or presses drawn from a seed. The lockstep reads it
// on the timer thread, pair entry 0 then 1 for each new frame, in frame order. Lines
// "FRAME chat TEXT" are what this machine's person types on the chat page: the game's
// thread types each once the page is open and the game has played to the frame.
struct Script {
    std::vector<std::array<uint32_t, 3>> steps; // frame, word 0, word 1; frames ascending
    std::vector<std::pair<uint32_t, std::string>> chats; // frame, text; frames ascending
    size_t nextChat = 0;
    size_t next = 0;
    uint32_t seed = 0; // drawn presses when there are no steps
    uint32_t frame = 0;
    uint16_t words[2] = {0, 0};
    int left[2] = {0, 0};
};
Script script;

// The buttons a seeded script presses: the directions and the buttons that neither pause
// (0x80) nor, in a game without a display, end the game (0x10).
constexpr uint16_t SCRIPTBUTTONS[] = {0x1, 0x2, 0x4, 0x8, 0x20, 0x40, 0x100, 0x200, 0x400, 0x800};

uint32_t scriptdraw() {
    uint32_t x = script.seed;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    script.seed = x;
    return x;
}

int scriptpair(void *, int k) {
    if (k < 0 || k > 1) return 0;
    if (!script.steps.empty()) {
        if (k == 0) {
            while (script.next < script.steps.size() &&
                   script.steps[script.next][0] <= script.frame) {
                script.words[0] = uint16_t(script.steps[script.next][1]);
                script.words[1] = uint16_t(script.steps[script.next][2]);
                script.next++;
            }
        }
    } else if (k == 0) {
        // Entry 0 alone plays: a press of one button for a few frames, then a pause.
        if (script.left[0] <= 0) {
            const uint32_t r = scriptdraw();
            if (script.words[0] == 0 && r % 3 == 0) {
                script.words[0] = SCRIPTBUTTONS[(r >> 8) % std::size(SCRIPTBUTTONS)];
                script.left[0] = 2 + int((r >> 16) % 8);
            } else {
                script.words[0] = 0;
                script.left[0] = 4 + int((r >> 16) % 24);
            }
        }
        script.left[0]--;
    }
    const int word = script.words[k];
    if (k == 1) script.frame++;
    return word;
}

// Reads a script: a seed (digits alone) or a file of recorded words. "" when it is sound,
// else what is wrong.
std::string readscript(const std::string &text) {
    script = Script{};
    if (!text.empty() && text.find_first_not_of("0123456789") == std::string::npos) {
        script.seed = uint32_t(std::strtoul(text.c_str(), nullptr, 10)) * 2654435761u + 0x9e3779b9u;
        if (script.seed == 0) script.seed = 1;
        return "";
    }
    std::ifstream in(text);
    if (!in) return "the script " + text + " cannot be read";
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        std::string f, w0, w1, extra;
        if (!(fields >> f)) continue;
        char *end = nullptr;
        if (std::string verb; (std::istringstream(line) >> f >> verb) && verb == "chat") {
            const unsigned long at = std::strtoul(f.c_str(), &end, 0);
            std::string text;
            std::getline(fields >> verb >> std::ws, text);
            while (!text.empty() && std::isspace(uint8_t(text.back()))) text.pop_back();
            if (end == f.c_str() || *end || at > 0xFFFFFFFFul || text.empty() ||
                (!script.chats.empty() && at < script.chats.back().first))
                return text + ":" + std::to_string(number) +
                       ": a chat line is FRAME chat TEXT (frames ascending)";
            script.chats.emplace_back(uint32_t(at), text);
            continue;
        }
        std::array<uint32_t, 3> step{};
        bool good = bool(fields >> w0 >> w1) && !(fields >> extra);
        const std::string *parts[3] = {&f, &w0, &w1};
        for (int i = 0; i < 3 && good; i++) {
            const unsigned long v = std::strtoul(parts[i]->c_str(), &end, 0);
            good = end != parts[i]->c_str() && !*end && v <= (i == 0 ? 0xFFFFFFFFul : 0xFFFFul);
            step[size_t(i)] = uint32_t(v);
        }
        if (good && !script.steps.empty() && step[0] < script.steps.back()[0]) good = false;
        if (!good)
            return text + ":" + std::to_string(number) +
                   ": a line is FRAME WORD0 WORD1 (words 0..0xFFFF, frames ascending)";
        script.steps.push_back(step);
    }
    if (script.steps.empty() && script.chats.empty()) return text + ": no frames";
    return "";
}

// A hash of the simulation: the game block without the per-machine controller records,
// and the game's generator.
uint64_t simhash() {
    const uint8_t *b = reinterpret_cast<const uint8_t *>(&GAME_block);
    const size_t skipfrom = offsetof(GAME_Block, controllers);
    const size_t skipto = skipfrom + sizeof(GAME_block.controllers);
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < sizeof(GAME_Block); i++) {
        if (i >= skipfrom && i < skipto) continue;
        h = (h ^ b[i]) * 0x100000001b3ull;
    }
    for (uint32_t w : GAME_randomState) h = (h ^ w) * 0x100000001b3ull;
    return h;
}

// Seconds of the library's clock since a moment of it: the waits of the set-up are measured
// on the clock, which a loaded machine's timer ticks fall behind.
uint64_t clocknow() { return plat_clock()->now(); }
bool secondspast(uint64_t since, int seconds) {
    return clocknow() - since >= uint64_t(seconds) * 1000 * PLAT_MS;
}

// One set-up exchange to its end: 1 done, 0 the link went or the wait passed. A watched
// caller (a direct TCP/IP or lobby host's) that does not finish the set-up
// (LINK_CallerFailed) or speaks another version is -1: the host waits for another. A direct
// joiner whose place in the host's line went before the host spoke (the host turned it away,
// or stopped hosting) is -3: it calls again, and learns which. A joiner whose host has not spoken yet may be waiting at a direct
// host's door behind the callers ahead of it: it waits LINK_JoinerWaitSeconds from its call
// (the clock's time given, or the exchange's start) for the host's first message, then the
// host's bound on a caller's set-up for the rest. A direct joiner that waits for its host's
// first message gives up at an Esc (the give-up time's): -4.
int exchange(LINK_SetupExchange &x, bool watched = false, uint64_t called = 0) {
    // A host's player may take his time at its screens: the host gives its caller up at the
    // latest at the ceiling from its take (and says so when it was waiting on it); waiting
    // longer than that on the rest is waiting on a host that is gone.
    constexpr int restseconds = int(LINK_CALLERSETUPMOSTSECONDS) + int(LINK_SETUPANSWERSECONDS);
    LINK_CallerWatch watch;
    LINK_WatchCaller(&watch);
    uint64_t start = called ? called : clocknow();
    bool spoken = x.host != 0; // the host has spoken to this joiner
    for (;;) {
        if (!spoken && x.received > 0) {
            spoken = true;
            start = clocknow();
        }
        const int wait = spoken ? restseconds : LINK_JoinerWaitSeconds();
        if (!watched && secondspast(start, wait)) break;
        if (!watched && !spoken && called && LINK_EscPressed()) {
            LINK_cancelled.store(1);
            return -4;
        }
        const int r = LINK_SetupStep(&x);
        if (r == 1) {
            // The last answer needs a moment on the wire before the screen goes.
            return 1;
        }
        if (watched && r != -2 && LINK_CallerFailed(&watch, &x)) return -1;
        if (r < 0 && watched) {
            if (r == -2)
                std::printf("qvgame: the caller's set-up is another version's; waiting for "
                            "another\n");
            return -1;
        }
        if (r < 0 && LINK_TurnedAway()) return -3;
        if (r < 0) {
            const char *why = r == -2 ? "another version"
                              : LINK_SetupGivenUp() ? "the host stopped waiting for it"
                                                    : "link lost";
            std::fprintf(stderr, "qvgame: the set-up exchange failed (%s)\n", why);
            if (r == -1 && LINK_SetupGivenUp()) std::printf("%s\n", LINK_GivenUpText());
            return 0;
        }
        sleepticks(1);
    }
    std::fprintf(stderr, "qvgame: the other machine did not finish the set-up\n");
    return 0;
}

// "COM1".."COM16" (or 1..16) as a port 0..15; -1 for anything else.
int comport(const char *text) {
    if (strncasecmp(text, "COM", 3) == 0) text += 3;
    char *end = nullptr;
    const long n = std::strtol(text, &end, 10);
    return end != text && !*end && n >= 1 && n <= 16 ? int(n - 1) : -1;
}

// The master server's search: the type asked for, or each of the three in turn; and the
// name of the game asked for, so that the lobby lists that game however many others it lists.
int searchtype = 0;
std::string searchname;
int browsemaster() {
    static int turn = 0;
    MSFILTER f{};
    std::strncpy(f.search.name, searchname.c_str(), sizeof f.search.name - 1);
    f.search.value32[0] = searchtype ? searchtype : 3 + turn++ % 3;
    f.search.maxplayers = 2;
    f.count = 1;
    f.counts[0] = 32;
    for (int i = 0; i < 10; i++) f.list1[i] = 9 - i;
    return LINK_BrowseMasterServer(&f);
}

// Joins the listed game of that name: lists until it shows, then joins it; a join that
// fails lists again. With rebrowse, a listing without the game starts browsing again (the
// master server's search takes the next type). A slow chooser keeps listing for `reading`
// ticks from the start of a browse before it joins, as a person reading the list does (a
// listing that fails starts the browse again). 1 joined, 0 given up (Esc, or the patience
// in ticks passed).
int joinbyname(int (*browse)(), const std::string &name, int rate, uint32_t patience,
               bool rebrowse = false, uint32_t reading = 0) {
    const uint32_t start = readticks();
    char names[LINK_BROWSESIZE][32];
    while (ticksince(start) < patience) {
        std::vector<NETADDRESS> failed; // games of that name that did not answer
        if (browse() != 1) {
            LINK_Close();
            sleepticks(rate / 10 + 1);
            continue;
        }
        const uint32_t browsed = readticks();
        while (ticksince(start) < patience && !LINK_EscPressed()) {
            if (LINK_RefreshGameList(names, rate / 3 > 0 ? rate / 3 : 1) != 1) break;
            int row = -1, tried = -1;
            NETADDRESS at{};
            for (int i = 0; i < LINK_BROWSESIZE && row < 0; i++) {
                if (!names[i][0] || name.compare(0, 31, names[i]) != 0 ||
                    !LINK_ListedAddress(i, &at))
                    continue;
                bool before = false;
                for (const NETADDRESS &f : failed)
                    before = before || std::memcmp(&f, &at, sizeof at) == 0;
                if (!before)
                    row = i;
                else if (tried < 0)
                    tried = i;
            }
            if (row < 0 && tried >= 0) { // every one tried: from the first again
                failed.clear();
                row = tried;
            }
            if (row < 0 && rebrowse) break;
            if (row < 0 || ticksince(browsed) < reading) continue;
            LINK_ListedAddress(row, &at);
            if (LINK_JoinListedGame(row) == 1) return 1;
            std::printf("qvgame: the game \"%s\" chosen did not answer; trying the next of "
                        "that name\n",
                        name.c_str());
            std::fflush(stdout);
            failed.push_back(at);
            break;
        }
        if (LINK_WasCancelled()) break;
        LINK_Close();
    }
    return 0;
}

// A managed game's menus and the game clock. --hold-menu N FRAMES: this machine's person
// opens the pause menu from its Nth manager's menu (Esc), keeps it open that many frames and
// closes it (Esc); with --menu-chat TEXT he then types TEXT and Enter on the menu's chat
// line. The test manager acts in that menu only after. Every menu is watched: the clock of
// neither machine may move while a menu is open, however long one of them holds it.
struct MenuWatch {
    int holdMenu = 0, holdFrames = 0; // --hold-menu
    std::string chat;                 // --menu-chat
    int32_t chatLines = 0;            // lines this machine had sent when it typed its own
    int step = 0;                     // the hold's steps: 0 not begun, then below
    int frames = 0;                   // frames in the step under way
    int escFrames = 0;                // frames Esc has been held, 0 while it is up
    int held = 0;                     // frames the pause menu was open
    int32_t heldClock = -1;           // the clock when the hold began
    bool heldStill = true, peerReadyInHold = false;
    int32_t openClock = -1; // the clock when the menu under way was first seen open
    int moved = 0;          // menus in which the clock moved
    int seen = 0;           // menus watched
};
MenuWatch watch;
enum : int { HOLDESC = 1, HOLDOPEN, HOLDCLOSE, HOLDCHAT, HOLDDONE };
constexpr int ESCSCAN = 0x01, HOLDWAITFRAMES = 120;

bool inmenu() {
    const int32_t sub = EMANAGER_state.subState;
    return sub >= EMANAGER_SUB_OPEN && sub <= EMANAGER_SUB_WAITPEER;
}

// The person's hold of the Nth menu, a frame at a time; false (with the error) when the
// pause menu does not open or close at his Esc.
bool holdframe(MenuWatch &w, int32_t clock, std::string *error) {
    const auto next = [&](int step) {
        w.step = step;
        w.frames = 0;
    };
    // Esc is held over two frames, as a person's press is.
    const auto esc = [&] {
        keypressed(ESCSCAN);
        w.escFrames = 1;
    };
    if (w.escFrames > 0 && ++w.escFrames > 2) {
        keyreleased(ESCSCAN);
        w.escFrames = 0;
    }
    w.frames++;
    switch (w.step) {
        case 0:
            w.heldClock = clock;
            esc();
            next(HOLDESC);
            break;
        case HOLDESC:
            if (PAUSE_IsMenuOpen()) next(HOLDOPEN);
            else if (w.frames > HOLDWAITFRAMES) *error = "Esc in the manager's menu opened no pause menu";
            break;
        case HOLDOPEN:
            if (!PAUSE_IsMenuOpen()) {
                *error = "the pause menu closed by itself";
                break;
            }
            if (++w.held >= w.holdFrames && w.escFrames == 0) {
                esc();
                next(HOLDCLOSE);
            }
            break;
        case HOLDCLOSE:
            if (PAUSE_IsMenuOpen() || w.escFrames > 0) {
                if (w.frames > HOLDWAITFRAMES) *error = "Esc did not close the pause menu";
                break;
            }
            if (w.chat.empty()) {
                next(HOLDDONE);
                break;
            }
            if (FELAYOUTSTRUCT *b = EMANAGER_Node(EMANAGER_state.managedBats
                                                      ? EMANAGER_WIDGET("OFFCHATBUTTON")
                                                      : EMANAGER_WIDGET("DEFCHATBUTTON"));
                b && b->value >= 0 && b->onPress)
                b->onPress(b);
            else
                *error = "the manager's menu shows no chat button";
            w.chatLines = EMANAGER_journal.chatLines;
            for (const char c : w.chat) queuekey(uint8_t(c), 0, 0);
            queuekey(13, 0, 0);
            next(HOLDCHAT);
            break;
        case HOLDCHAT: // a key a frame, and Enter sends the line (the entry waits for more)
            if (EMANAGER_journal.chatLines > w.chatLines) {
                std::printf("qvgame: manager chat LOCAL: %s\n", w.chat.c_str());
                next(HOLDDONE);
            } else if (w.frames > int(w.chat.size()) + HOLDWAITFRAMES) {
                *error = "the chat line typed in the manager's menu was not sent";
            }
            break;
        default: break;
    }
    if (clock != w.heldClock) w.heldStill = false;
    if (EMANAGER_state.peerReady) w.peerReadyInHold = true;
    return error->empty();
}

bool watchedframe(int ticks, std::string *error) {
    MenuWatch &w = watch;
    const int32_t clock = GAME_tickClock.load();
    if (inmenu()) {
        if (w.openClock < 0) {
            w.openClock = clock;
            w.seen++;
        } else if (clock != w.openClock) {
            w.moved++;
            w.openClock = clock;
        }
    } else {
        w.openClock = -1;
    }
    // The peer's chat line, once as it comes.
    static char heard[EMANAGER_CHATTEXT] = {};
    if (std::strcmp(heard, EMANAGER_peerChat) != 0) {
        std::memcpy(heard, EMANAGER_peerChat, sizeof heard);
        if (heard[0]) std::printf("qvgame: manager chat REMOTE: %s\n", heard);
    }
    if (w.holdMenu > 0 && EMANAGER_journal.menusOpened == w.holdMenu && EMANAGER_IsMenuOpen() &&
        w.step != HOLDDONE)
        return holdframe(w, clock, error);
    return QVGAME_BotFrame(ticks, error);
}

// A lobby host's player hears of its lobby while the game waits for a joiner: the lobby
// stopped listing it and is tried again, or lists it again.
void lobbynews(int what) {
    if (what == LINK_LOBBYLOST)
        std::fprintf(stderr,
                     "qvgame: the lobby cannot be reached: nobody can find this game now; it is "
                     "tried again for up to %d s, and the game waits on\n",
                     int(LINK_LOBBYRETRYSECONDS));
    else if (what == LINK_LOBBYBACK)
        std::fprintf(stderr, "qvgame: the lobby answers again: this game is listed again\n");
    std::fflush(stderr);
}

// The pause menu as the game's loop keeps it without a display: its opening and closing
// with the game tick they fell on (the same on both machines), the chat page's lines as
// they join its history, and the script's chat lines typed once the page is open.
struct PauseWatch {
    bool open = false, chat = false;
    int32_t heldAt = 0; // the game tick the open menu holds
    int32_t shown = 0;  // the chat history's lines printed
};
PauseWatch pausewatch;

void watchpause() {
    PauseWatch &w = pausewatch;
    const bool open = PAUSE_IsMenuOpen() != 0;
    // The clock stands while the menu is open: the tick it opened at is the one it resumes
    // at, whatever ticks the frame of its closing ran after it.
    if (open && !w.open) {
        w.heldAt = GAME_tickClock.load();
        std::printf("qvgame: the pause menu opened at game tick %d (controller %d)\n",
                    int(w.heldAt), PAUSE_GetOwnerController());
    } else if (!open && w.open) {
        std::printf("qvgame: the pause menu closed; the game resumed at game tick %d\n",
                    int(w.heldAt));
    }
    w.open = open;
    const bool chat = PAUSE_GetCurrentPage() == &PAUSE_chatPage;
    if (chat && !w.chat) w.shown = 0; // the page starts its history afresh
    w.chat = chat;
    for (; chat && w.shown < PAUSE_chat.write; w.shown++) {
        char line[PAUSE_CHATBYTES + 16];
        if (PAUSE_ChatLine(w.shown, line, sizeof line)) std::printf("qvgame: chat %s\n", line);
    }
    if (chat && script.nextChat < script.chats.size() &&
        script.chats[script.nextChat].first <= CONTROLLER_CurrentFrame()) {
        for (const char c : script.chats[script.nextChat].second) queuekey(uint8_t(c), 0, 0);
        queuekey(13, 0, 0);
        script.nextChat++;
    }
    std::fflush(stdout);
}

} // namespace

namespace {

// The main thread sleeps in a poll until the lockstep on the timer has agreed on more
// frames: a timer callback after the exchange wakes it, so that a machine waiting for its
// peer takes no processor time.
int wakefds[2] = {-1, -1};
std::atomic<uint32_t> wakeagreed{0};
void wakeonframes() {
    const uint32_t agreed = CONTROLLER_lockstep.agreed.load(std::memory_order_acquire);
    if (agreed != wakeagreed.exchange(agreed) || LINK_IsBroken()) plat_sockwake(wakefds[1]);
}
// Waits at most ms milliseconds for a wake; the wakes so far are taken.
void waitframes(int ms) {
    PLATSOCKPOLL p = {wakefds[0], PLATSOCK_READ, 0};
    if (plat_sockpoll(&p, 1, ms) > 0) plat_sockwaketake(wakefds[0]);
}

} // namespace

int QVGAME_RunLinkFrames(int limit, FILE *trace, QVGAME_FrameHook beforeframe) {
    const int rate = timerrate() > 0 ? timerrate() : 100;
    // A managed game exchanges no controller frames: as in the program, the two machines
    // meet at each pitch and in the managers' menus, and run on their own between them.
    const bool lockstep = !EMANAGER_IsOn();
    const bool waking = lockstep && (wakefds[0] >= 0 || plat_sockwakepair(wakefds) == 0);
    if (lockstep) {
        CONTROLLER_StartLockstep();
        addtimer(CONTROLLER_LinkTimerTick);
    }
    if (waking) addtimer(wakeonframes);
    pausewatch = PauseWatch{};
    // Traced at each hundredth tick, which machines playing in other batches both reach.
    int ticks = 0, nexttrace = 100;
    while (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && ticks < limit && !LINK_IsBroken()) {
        // A frame runs only once the frames its ticks read are held from both machines.
        const uint32_t last = CONTROLLER_lockstep.halfCounter.load() +
                              uint32_t(std::max(GAME_headlessFrameTicks, 1)) - 1;
        const uint32_t need = lockstep ? last / 2 + 1 : 0;
        // Once the other machine has ended its game, the frames it sent ahead of its end mark
        // are all there will be: the ticks they hold are played, fewer than a turn if so.
        const auto held = [] {
            const uint32_t agreed = CONTROLLER_lockstep.agreed.load();
            const uint32_t half = CONTROLLER_lockstep.halfCounter.load();
            return agreed * 2 > half && GAME_LinkPeerEnded() ? int(agreed * 2 - half) : 0;
        };
        const uint32_t start = readticks();
        while (lockstep && CONTROLLER_lockstep.agreed.load() < need && !LINK_IsBroken() &&
               GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING && held() == 0 &&
               ticksince(start) < uint32_t(60 * rate)) {
            systemtasks(0);
            // A frame of no ticks, as the game's own loop makes while it waits: the peer's
            // messages (its digests among them) are taken meanwhile, and a game the other
            // machine gave up ends here too.
            GAME_LinkFrameExchange();
            GAME_CheckLinkLost();
            if (GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING) break;
            if (waking)
                waitframes(GAME_LinkPeerEnded() ? 1 : 100);
            else
                tickpause();
        }
        if (GAME_state[GAME_RUNSTATE] != GAME_RUN_RUNNING) break;
        const int turn = GAME_headlessFrameTicks;
        if (lockstep && CONTROLLER_lockstep.agreed.load() < need) {
            if (held() > 0) {
                GAME_headlessFrameTicks = std::min(turn, held());
            } else {
                if (!LINK_IsBroken()) LINK_MarkFailed();
                break;
            }
        }
        if (beforeframe) {
            std::string error;
            if (!beforeframe(ticks, &error)) {
                std::printf("qvgame: the test manager stopped: %s\n", error.c_str());
                break;
            }
        }
        // Game time: a frame held by the pause menu (or a held manager's menu) runs none.
        const int32_t clock = GAME_tickClock.load();
        GAME_RunFrame();
        watchpause();
        GAME_headlessFrameTicks = turn;
        ticks += GAME_tickClock.load() - clock;
        // A managed machine held for its peer (a menu, the pitch) waits a beat of the timer
        // before it looks again.
        if (!lockstep && GAME_tickClock.load() == clock) tickpause();
        if (trace && ticks >= nexttrace) {
            std::fprintf(trace, "tick %d frame %u inning %d hash %016llx\n", ticks,
                         CONTROLLER_CurrentFrame(), int(GAME_state[GAME_INNING]),
                         static_cast<unsigned long long>(simhash()));
            std::fflush(trace); // a machine that dies keeps its trace so far
            nexttrace = (ticks / 100 + 1) * 100;
        }
    }
    if (waking) removetimer(wakeonframes);
    if (lockstep) removetimer(CONTROLLER_LinkTimerTick);
    return ticks;
}

QVGAME_PairReader QVGAME_UseSeededPresses(uint32_t seed) {
    readscript(std::to_string(seed));
    const QVGAME_PairReader before = CONTROLLER_lockstep.readPair;
    CONTROLLER_lockstep.readPair = scriptpair;
    return before;
}

void QVGAME_TakePeerControllers(const LINKMSG_ControllerSetup &theirs) {
    for (int k = 0; k < 2; k++) {
        const int side = theirs.side[k];
        const bool placed = side == 0 || side == 1;
        GAME_state[GAME_CONTROLLERSIDES + 2 + k] = uint8_t(placed ? side : CONTROLLER_SIDENONE);
        // The mode the other machine's person chose: whether a person plays at all (rather
        // than the computer for both sides) sets the grades and paces the game plays by.
        if (placed) CONTROLLER_slots[2 + k].mode = uint8_t(theirs.mode[k]);
    }
}

LINKMSG_GameSetup QVGAME_LinkSetupMessage(bool host, int team,
                                          const int32_t options[FENET_OPTIONS]) {
    FENET_SetupValues values{};
    std::copy(options, options + FENET_OPTIONS, values.options);
    values.bottomCategory = values.topCategory = FERES_ALPHABETICAL;
    if (host) {
        values.homeTeam = team;
        values.stadium = FERES_StadiumOfTeam(team);
    } else {
        values.awayTeam = team;
    }
    LINKMSG_GameSetup m;
    FENET_BuildSetupMessage(values, host, &m, 1);
    return m;
}

bool QVGAME_LinkSetupMatch(bool host, const LINKMSG_GameSetup &mine,
                           const LINKMSG_GameSetup &theirs, FENET_SetupValues *match) {
    FENET_SetupValues v{};
    if (host) {
        std::copy(mine.options, mine.options + FENET_OPTIONS, v.options);
        v.stadium = mine.stadium;
        v.homeTeam = mine.team;
        v.bottomCategory = mine.ranking;
    } else {
        v.awayTeam = mine.team;
        v.topCategory = mine.ranking;
    }
    if (FENET_ApplySetupMessage(&v, host, theirs, nullptr) == FENET_BADVERSION) return false;
    *match = v;
    return true;
}

int QVGAME_LinkMain(int argc, char **argv, const QVGAME_LinkHooks &hooks) {
    if (argc < 3) return refused("--link needs the kind of link");
    const std::string kind = argv[2];
    // What each kind of link is given before its options, as the usage writes it, and what
    // each of those is called when it is left out (one of the link's options where it
    // belongs is its place left empty, not the thing itself; anything else there, "-Owls" or
    // "-1" too, is the thing, for the checks below to judge).
    static const struct {
        const char *kind, *usage;
        int count;
        const char *what[2];
    } kinds[] = {{"tcp-host", "PORT", 1, {"the port"}},
                 {"tcp-join", "ADDRESS PORT", 2, {"the host's address", "the port"}},
                 {"cable", "COMn", 1, {"the serial port"}},
                 {"modem-answer", "COMn", 1, {"the serial port"}},
                 {"modem-dial", "COMn NUMBER", 2, {"the serial port", "the number to dial"}},
                 {"ipx-host", "NAME", 1, {"the game's name"}},
                 {"ipx-join", "NAME", 1, {"the game's name"}},
                 {"ms-host", "NAME", 1, {"the game's name"}},
                 {"ms-join", "NAME", 1, {"the game's name"}}};
    const auto *known = std::find_if(std::begin(kinds), std::end(kinds),
                                     [&](const auto &k) { return kind == k.kind; });
    if (known == std::end(kinds)) return refused("unknown kind of link " + kind);
    for (int n = 0; n < known->count; n++) {
        if (3 + n >= argc || linkvalues(argv[3 + n]) >= 0)
            return refused("--link " + kind + " needs " + known->usage + ": " + known->what[n] +
                           " is missing");
        if (TOOL_IsLongOption(argv[3 + n]))
            return refused(std::string("unknown option ") + argv[3 + n]);
    }
    std::string address, team, trace, logdir, netlogfile, scripttext, manage;
    int port = 0, at = 0, innings = 3, dh = 0, rate = 100, limit = 20000, giveup = 0;
    uint32_t botseed = 1;
    bool botsecond = false;
    int netlevel = 0;
    uint32_t seed = 1;
    if (kind == "tcp-host") {
        port = std::atoi(argv[3]);
        at = 4;
    } else if (kind == "tcp-join") {
        address = argv[3];
        port = std::atoi(argv[4]);
        at = 5;
    } else if ((kind == "cable" || kind == "modem-answer") && comport(argv[3]) >= 0) {
        at = 4;
    } else if (kind == "modem-dial") {
        address = argv[4]; // the number
        at = 5;
    } else if (kind == "ipx-host" || kind == "ipx-join" || kind == "ms-host" || kind == "ms-join") {
        address = argv[3]; // the game's name
        at = 4;
    } else {
        return refused("--link " + kind + ": " + argv[3] + " is no serial port COM1..COM16");
    }
    if (kind == "modem-dial" && comport(argv[3]) < 0)
        return refused("--link " + kind + ": " + argv[3] + " is no serial port COM1..COM16");
    const bool serial = kind == "cable" || kind == "modem-answer" || kind == "modem-dial";
    const int com = serial ? comport(argv[3]) : -1;
    int role = -1, pulse = 0;
    std::string init, prefix;
    for (int i = at; i + 1 < argc; i++)
        if (std::strcmp(argv[i], "--role") == 0 && kind == "cable") role = std::atoi(argv[i + 1]);
    if (kind == "cable" && role != 0 && role != 1)
        return refused("--link cable needs --role 0 or 1");
    const bool host = kind == "tcp-host" || kind == "modem-answer" ||
                      (kind == "cable" && role == 1) || kind == "ipx-host" || kind == "ms-host";
    int gametype = 0, browsing = 0;
    const bool tcp = kind == "tcp-host" || kind == "tcp-join";
    for (int i = at; i < argc; i++) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--team" && more)
            team = argv[++i];
        else if (a == "--innings" && more && host)
            innings = std::atoi(argv[++i]);
        else if (a == "--dh" && more && host)
            dh = std::atoi(argv[++i]);
        else if (a == "--seed" && more && host)
            seed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--rate" && more)
            rate = std::atoi(argv[++i]);
        else if (a == "--ticks" && more)
            limit = std::atoi(argv[++i]);
        else if (a == "--trace" && more)
            trace = argv[++i];
        else if (a == "--log" && more)
            logdir = argv[++i];
        else if (a == "--script" && more)
            scripttext = argv[++i];
        else if (a == "--manage" && more)
            manage = argv[++i];
        else if (a == "--bot" && more)
            botseed = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        else if (a == "--bot-second")
            botsecond = true;
        else if (a == "--no-crossing-check")
            EMANAGER_crossingCheck = 0;
        else if (a == "--hold-menu" && i + 2 < argc) {
            watch.holdMenu = std::atoi(argv[++i]);
            watch.holdFrames = std::atoi(argv[++i]);
        } else if (a == "--menu-chat" && more) {
            watch.chat = argv[++i];
        } else if (a == "--type" && more && (kind == "ms-host" || kind == "ms-join"))
            gametype = std::atoi(argv[++i]);
        else if (a == "--browse" && more && kind == "ms-join")
            browsing = std::atoi(argv[++i]);
        else if (a == "--give-up" && more)
            giveup = std::atoi(argv[++i]);
        else if (a == "--turn-ticks" && more)
            GAME_headlessFrameTicks = std::atoi(argv[++i]);
        else if (a == "--role" && more && kind == "cable")
            ++i;
        else if (a == "--init" && more && kind.rfind("modem-", 0) == 0)
            init = argv[++i];
        else if (a == "--prefix" && more && kind == "modem-dial")
            prefix = argv[++i];
        else if (a == "--pulse" && kind == "modem-dial")
            pulse = 1;
        else if (a == "--netlog" && i + 2 < argc) {
            netlevel = std::atoi(argv[++i]);
            netlogfile = argv[++i];
        } else {
            const int values = linkvalues(a);
            if (values < 0)
                return refused(
                    (TOOL_IsOption(argv[i]) ? "unknown option " : "unexpected argument ") + a);
            if (i + values >= argc) return refused("missing value after " + a);
            return refused(a + " is not an option of --link " + kind);
        }
    }
    if (team.empty()) return refused("--link " + kind + " needs --team");
    if (tcp && (port < 1 || port > 65535))
        return refused(std::string("the port ") + argv[host ? 3 : 4] + " is outside 1..65535");
    if (!tcp && !serial && address.empty())
        return refused("--link " + kind + " needs the game's name");
    if (rate < 1 || rate > 1000) return refused("--rate is 1..1000 beats a second");
    if (limit < 1) return refused("--ticks is 1 or more");
    if (innings != 1 && innings != 3 && innings != 5 && innings != 7 && innings != 9)
        return refused("--innings is 1, 3, 5, 7 or 9");
    if (dh != 0 && dh != 1) return refused("--dh is 0 or 1");
    if (giveup < 0) return refused("--give-up is 0 or more seconds");
    if (browsing < 0) return refused("--browse is 0 or more seconds");
    if (GAME_headlessFrameTicks < 1 || GAME_headlessFrameTicks > 10)
        return refused("--turn-ticks is 1..10");
    if ((kind == "ms-host" && (gametype < 3 || gametype > 5)) ||
        (kind == "ms-join" && gametype != 0 && (gametype < 3 || gametype > 5)))
        return refused(kind == "ms-host" ? "--link ms-host needs --type 3, 4 or 5"
                                         : "--link ms-join: --type is 3, 4 or 5");
    if (!manage.empty() && (manage != team || !scripttext.empty()))
        return refused("--manage names this machine's own team (that of --team), without "
                       "--script");
    if (!scripttext.empty()) {
        if (const std::string why = readscript(scripttext); !why.empty()) {
            std::fprintf(stderr, "qvgame: %s\n", why.c_str());
            return 2;
        }
        // The chat page takes what the script types from the key queue.
        if (!script.chats.empty()) setkeyfunc(keyhotfunc);
    }
    const int ownteam = hooks.findteam(team);
    if (ownteam < 0) {
        std::fprintf(stderr, "qvgame: unknown team %s\n", team.c_str());
        return 2;
    }
    if (hooks.loadinstall()) return 1;
    killtimer();
    timermanual(0);
    inittimer(rate);
    if (netlevel > 0) {
        initcapture(4096, 0);
        netcapturelevel.store(netlevel);
        packetcapturelevel.store(netlevel);
    }

    // Giving up is an Esc, as a user's; the thread ends by itself when it is not needed.
    std::atomic<int> done{0};
    std::thread giver;
    try {
        giver = std::thread([&] {
            if (giveup <= 0) return;
            for (int ms = 0; ms < giveup * 1000 && !done.load(); ms += 100) threadsleep(100);
            if (!done.load()) queuekey(27, 1, 0);
        });
    } catch (const std::system_error &e) {
        // Without its give-up time a link game could wait for ever: none is started.
        std::fprintf(stderr, "qvgame: no thread could be started for the give-up time (%s)\n",
                     e.what());
        killtimer();
        return 1;
    }
    auto finish = [&](int code) {
        done.store(1);
        giver.join();
        if (netlevel > 0 && !netlogfile.empty()) dumpcapture(netlogfile.c_str());
        LINK_Close();
        // A modem's hang-up runs among the system tasks: give it its time before leaving.
        for (int t = 0; modemhangupmask.load() && t < 15 * rate; t++) waitticks(1);
        killtimer();
        std::fflush(stdout);
        return code;
    };

    // A refused join fails at once; the joiner tries again, as a user would, until the
    // host listens or the give-up time (10 s without one) has passed.
    const uint32_t patience = uint32_t((giveup > 0 ? giveup : 10) * rate);
    searchtype = gametype;
    searchname = address;
    int opened = 0;
    // A direct joiner's last call: its wait for the host's first message counts from it.
    uint64_t called = clocknow();
    if (kind == "cable")
        opened = LINK_OpenCable(role, com, 9);
    else if (kind == "modem-answer")
        opened = LINK_OpenModem(1, com, 9, init.c_str(), "", "", 1);
    else if (kind == "modem-dial")
        opened = LINK_OpenModem(0, com, 9, init.c_str(), prefix.c_str(), address.c_str(), !pulse);
    else if (kind == "ipx-host")
        opened = LINK_HostIpx(address.c_str());
    else if (kind == "ipx-join")
        opened = joinbyname(LINK_BrowseIpx, address, rate, patience);
    else if (kind == "ms-host") {
        LINK_SetLobbyNews(lobbynews);
        opened = LINK_HostMasterServer(address.c_str(), gametype, nullptr);
    }
    else if (kind == "ms-join")
        opened = joinbyname(browsemaster, address, rate, patience, gametype == 0,
                            uint32_t(browsing * rate));
    else
        opened = host ? LINK_HostTcp(port) : LINK_JoinTcp(address.c_str(), port);
    // A direct joiner whose call the host turned away, its line of callers being full, is
    // told so and calls again, a second apart, for as long as it would wait in that line. One
    // whose place in the line went before the host took it (lostplace) calls again at once.
    // Once a call has reached the host, a call that finds no host there says the host went
    // away, and the calling ends.
    constexpr int lostplace = -100;
    const uint32_t trying = readticks();
    uint64_t firstaway = 0;
    bool away = false, toldfull = false;
    auto calling = [&] {
        if (opened == LINK_LINEFULL && !toldfull) {
            toldfull = true;
            std::printf("qvgame: the host's line of callers is full; calling again\n");
            std::fflush(stdout);
        }
        if ((opened == LINK_LINEFULL || opened == lostplace) && !away) {
            away = true;
            firstaway = clocknow();
        }
        return away ? !secondspast(firstaway, LINK_JoinerWaitSeconds())
                    : ticksince(trying) < patience;
    };
    auto callagain = [&] {
        while (tcp && !host && (opened == 0 || opened == LINK_LINEFULL || opened == lostplace) &&
               !LINK_WasCancelled() && LINK_OpenFailure() != LINK_OPENHOSTGONE && calling()) {
            LINK_Close();
            // An Esc meanwhile gives up (the next opening would discard it).
            const int pause = opened == LINK_LINEFULL ? rate : rate / 10 + 1;
            bool esc = false;
            for (int t = 0; t < pause && !esc; t++) {
                esc = LINK_EscPressed() != 0;
                if (!esc) sleepticks(1);
            }
            if (esc) {
                // Given up: the calling ends here, whatever the last call came to.
                LINK_cancelled.store(1);
                opened = 0;
                break;
            }
            called = clocknow();
            opened = LINK_JoinTcp(address.c_str(), port);
        }
    };
    callagain();
    auto notopened = [&] {
        if (opened == LINK_LISTINGCLOSED) {
            std::fprintf(stderr,
                         "qvgame: the lobby answers but did not list this game again within "
                         "%d s: nobody can find it; hosting ends\n",
                         int(LINK_LOBBYRETRYSECONDS));
        } else if (opened == LINK_LOBBYGONE) {
            std::fprintf(stderr,
                         "qvgame: the lobby went away and could not be reached again within "
                         "%d s: nobody can find this game; hosting ends\n",
                         int(LINK_LOBBYRETRYSECONDS));
        } else if (opened == LINK_NAMETAKEN) {
            std::fprintf(stderr,
                         "qvgame: the lobby lists another game named \"%s\": host "
                         "under another name\n",
                         address.c_str());
        } else if (opened == LINK_ADDRESSLISTINGS) {
            std::fprintf(stderr, "qvgame: the lobby lists as many games from this address as "
                                 "it lets one address list\n");
        } else if (opened == LINK_LINEFULL) {
            std::fprintf(stderr, "qvgame: the host's line of callers stayed full; the link "
                                 "could not be opened\n");
        } else {
            const char *why = LINK_OpenFailureText();
            std::fprintf(stderr, "qvgame: the link could not be opened%s%s%s\n",
                         LINK_WasCancelled() ? " (given up)" : "", why ? ": " : "", why ? why : "");
        }
        return finish(3);
    };
    if (opened != 1) return notopened();

    // The game set-up: the host's options and team, the guest's team; then the controller
    // set-up. Anyone may call a waiting TCP/IP host: one whose caller does not finish either
    // set-up goes back to waiting, and takes the next caller (those who called meanwhile were
    // kept). So may anyone choose a lobby host's game: it is listed again, and waits on.
    const bool watched = (tcp && host) || kind == "ms-host";
    LINK_SetupExchange game;
    LINK_SetupExchange controllers;
    LINKMSG_ManagerChoice choice{};
    bool managed = false;
    int ownside = CONTROLLER_SIDENONE;
    FENET_SetupValues match;
    for (;;) {
        std::memset(static_cast<void *>(&game), 0, sizeof game);
        LINK_SetupStart(&game, LINKMSG_GAMESETUP, host);
        // The screen's choices of the DH rule: 0 always on, 1 always off.
        const int32_t options[FENET_OPTIONS] = {(innings - 1) / 2, dh ? 0 : 1};
        game.mine.game = QVGAME_LinkSetupMessage(host, ownteam, options);
        game.ownReady = 1;
        int r = exchange(game, watched, tcp && !host ? called : 0);
        if (r == -3) {
            std::printf("qvgame: the host closed this call before it took it; calling again\n");
            std::fflush(stdout);
            LINK_CallAgain();
            opened = lostplace;
            callagain();
            if (opened != 1) return notopened();
            continue;
        }
        if (r == -4) {
            opened = 0;
            return notopened();
        }
        if (r == 0) return finish(3);
        // The match as the set-up screens leave it: the host's options, park and home team. A
        // caller whose set-up cannot be played here is given up as one that stopped answering.
        if (r > 0 && !QVGAME_LinkSetupMatch(host, game.mine.game, game.theirs.game, &match)) {
            std::fprintf(stderr,
                         "qvgame: the other machine's game set-up cannot be played here "
                         "(team %d, park %d)\n",
                         game.theirs.game.team, game.theirs.game.stadium);
            if (!watched) return finish(3);
            r = -1;
        }
        if (r > 0) {
            if (!host) {
                innings = 2 * match.options[0] + 1;
                dh = FENET_DhRuleOfChoice(match.options[1]);
            }
            // The controller set-up: with a script this machine's first link controller plays
            // its own side (the host home, the guest the visitors), else none: the computer
            // plays it. A managed game: the host's manager choice (kind 5) tells the guest,
            // which then manages its own team whether or not it was asked to.
            managed = !manage.empty() && host;
            ownside = scripttext.empty() && manage.empty() ? CONTROLLER_SIDENONE : host ? 0 : 1;
            std::memset(static_cast<void *>(&controllers), 0, sizeof controllers);
            LINK_SetupStart(&controllers, LINKMSG_CONTROLLERSETUP, host);
            controllers.mine.controllers.side[0] = ownside;
            controllers.mine.controllers.mode[0] =
                ownside == CONTROLLER_SIDENONE ? 0 : CONTROLLER_COMPUTER;
            controllers.mine.controllers.side[1] = 2;
            // Its first device (the keyboard, which every machine has) is there, as the
            // controller screen says of its own: the other machine takes this controller's
            // mode only from a device that is there.
            controllers.mine.controllers.devices[0] = 1;
            controllers.ownReady = 1;
            choice = LINKMSG_ManagerChoice{};
            // An internet game starts managed on both machines, as the controller screens
            // open it, unless the host's choice says otherwise.
            if (!host) choice.manager = LINK_IsInternetLink() ? 1 : 0;
            if (!host) {
                controllers.context = &choice;
                controllers.manager = [](void *context, const LINKMSG_ManagerChoice &m) {
                    *static_cast<LINKMSG_ManagerChoice *>(context) = m;
                    return 1;
                };
            } else if (managed || LINK_IsInternetLink()) {
                // The guest takes the choice while it is in this exchange: once it has
                // answered, the choice goes ahead of the host's ready word. An internet game's
                // guest starts managed: a host that plays without manager mode says so, as its
                // screen's standard play does. The caller is watched here as in the exchange.
                controllers.ownReady = 0;
                LINK_CallerWatch answers;
                LINK_WatchCaller(&answers);
                const uint64_t start = clocknow();
                while (r > 0 && controllers.received == 0) {
                    const int step = LINK_SetupStep(&controllers);
                    if (watched && step != -2 &&
                        LINK_CallerFailed(&answers, &controllers))
                        r = -1;
                    else if (step < 0 || (!watched && secondspast(start, 60)))
                        r = watched ? -1 : 0;
                    else if (controllers.received == 0)
                        sleepticks(1);
                }
                if (r == 0) {
                    std::fprintf(stderr, "qvgame: the controller set-up failed\n");
                    return finish(3);
                }
                if (r > 0) {
                    choice.kind = LINKMSG_MANAGERCHOICE;
                    choice.side = ownside == CONTROLLER_SIDENONE ? 0 : ownside;
                    choice.manager = managed ? 1 : 0;
                    if (LINK_SendData(&choice, int(sizeof choice)) != int(sizeof choice)) {
                        if (!watched) return finish(3);
                        r = -1;
                    }
                    controllers.ownReady = 1;
                }
            }
            if (r > 0) r = exchange(controllers, watched);
            if (r > 0) break;
            if (r == 0) return finish(3);
        }
        std::printf("qvgame: the caller did not finish the set-up; waiting for another\n");
        std::fflush(stdout);
        if (LINK_EscPressed() || (opened = LINK_HostTcpNext()) != 1) return notopened();
    }
    const int home = match.homeTeam;
    const int visitors = match.awayTeam;
    if (!host) {
        managed = choice.manager != 0;
        if (managed && manage.empty()) {
            std::fprintf(stderr, "qvgame: the host manages its team: --manage %s is needed\n",
                         team.c_str());
            return finish(2);
        }
        if (!manage.empty() && !managed)
            std::printf("qvgame: the host plays without manager mode\n");
    }

    // Both machines set the same game up; the host's generator words travel in the start
    // message.
    hooks.seedwords(seed);
    // The host's options as the network set-up screen writes them on both machines as it
    // leaves (its errors, wind, injuries and the rest are the game's, whoever hosts it), and
    // what it fixes for every link game: a clear afternoon (so that neither machine draws
    // its sky from a generator of its own), the batting and fielding cameras, no TV camera.
    FENET_WriteGameOptions(match.options, home);
    FE_linkOption = 1;
    FE_StartGame(home, visitors, -1, dh, innings, -1, -1);
    FERES_SetSetupStadium(match.stadium);
    for (int slot = 0; slot < 8; slot++) GAME_state[GAME_CONTROLLERSIDES + slot] = 2;
    GAME_state[GAME_HEADLESS] = 1;
    CONTROLLER_SetLinkRole(host ? 1 : 0);
    // Own controllers are slots 0 and 1, the other machine's 2 and 3, as the controller
    // screen leaves them; the start of the game maps the joiner's onto the host's numbers.
    CONTROLLER_ResetLinkMap();
    GAME_state[GAME_CONTROLLERSIDES + 0] = uint8_t(ownside);
    // A scripted controller plays in control mode 3: the computer fields, pitches and bats
    // for its side while the script's words drive the pad's commands of that mode (a press
    // of the main button would end a game without a display).
    if (ownside != CONTROLLER_SIDENONE) CONTROLLER_slots[0].mode = CONTROLLER_COMPUTER;
    QVGAME_TakePeerControllers(controllers.theirs.controllers);
    if (managed) {
        // As the controller screen leaves a managed game: every controller the computer's,
        // the second options preset, this machine's slot 0 on its own team.
        CONTROL_SelectConfig(2);
        for (int slot = 0; slot < 4; slot++) CONTROLLER_slots[slot].mode = CONTROLLER_COMPUTER;
        FE_settings.byte(FE_MANAGERSIDE) = uint8_t(host ? 1 : 2);
        EMANAGER_TurnOn();
    }
    CONTROLLER_UpdateLinkSlot(0);
    const auto devicepair = CONTROLLER_lockstep.readPair;
    if (!scripttext.empty()) CONTROLLER_lockstep.readPair = scriptpair;
    // A manager plays through the overlay alone: the pads press nothing.
    if (managed) CONTROLLER_lockstep.readPair = [](void *, int) { return 0; };
    QVGAME_SetUpGame(0);

    FILE *tracefile = trace.empty() ? nullptr : std::fopen(trace.c_str(), "w");
    if (managed) QVGAME_BotStart(botseed, botsecond);
    const int ticks = QVGAME_RunLinkFrames(limit, tracefile, managed ? watchedframe : nullptr);
    if (managed) {
        const QVGAME_BotCounts b = QVGAME_BotStop();
        std::printf("qvgame: manager mode, %d menus opened, %d closed; the test manager clicked "
                    "%d calls and pressed START %d times; %d pitch syncs, %d desyncs; the game "
                    "clock moved in %d of %d menus",
                    EMANAGER_journal.menusOpened, EMANAGER_journal.menusClosed, b.clicks, b.starts,
                    GAME_pitchSyncs, GAME_pitchDesyncs, watch.moved, watch.seen);
        if (watch.holdMenu > 0)
            std::printf("; menu %d held by the pause for %d frames, the game clock %s at %d, the "
                        "peer %s ready while it was held",
                        watch.holdMenu, watch.held, watch.heldStill ? "stood" : "did not stand",
                        watch.heldClock, watch.peerReadyInHold ? "was" : "was not");
        if (EMANAGER_journal.lookForsRetaken > 0)
            std::printf("; %d look-fors counted again, having crossed a pitching change",
                        EMANAGER_journal.lookForsRetaken);
        if (EMANAGER_journal.autosRetaken > 0)
            std::printf("; %d computer's calls made again, having crossed a pitching change",
                        EMANAGER_journal.autosRetaken);
        std::printf("\n");
    }
    CONTROLLER_lockstep.readPair = devicepair;
    if (tracefile) std::fclose(tracefile);
    // The joiner plays from the host's seed words: its box score names the host's seed.
    if (!host && !hooks.seedofwords(&seed))
        std::printf("qvgame: the host's seed words were not made from a seed\n");
    const bool desync = GAME_desyncTick >= 0;
    const bool left = !desync && GAME_linkPeerLeft;
    const bool lost =
        !desync && !left && (LINK_IsBroken() || GAME_state[GAME_RUNSTATE] == GAME_RUN_ABANDONED);
    if (left) {
        LINK_SetErrorNotice();
        std::printf("The other machine gave the game up after %d game ticks; it was ended here "
                    "too.\n",
                    ticks);
    }
    if (desync)
        std::printf("The two machines disagree at tick %d; the game was ended after %d game "
                    "ticks.\n%s\n",
                    GAME_desyncTick, ticks, GAME_desyncText);
    if (lost) {
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
        LINK_SetErrorNotice();
        std::printf("The link to the other machine was lost after %d game ticks (run state %d).\n",
                    ticks, GAME_state[GAME_RUNSTATE]);
        if (const char *why = LINK_DamageText()) std::printf("%s\n", why);
    }
    if (!lost && !desync && !left) hooks.printgame(seed, innings, ticks, limit);
    // The event log that could not be written fails the run (status 1) once the game's end
    // is done, unless the game itself failed.
    bool unlogged = false;
    const std::string events(reinterpret_cast<const char *>(GAME_block.eventLog.bytes),
                             size_t(GAME_block.eventLog.length));
    if (std::string error;
        !logdir.empty() &&
        !WHOLEGAME_WriteFile(logdir, host ? "host-events.txt" : "guest-events.txt", events,
                             &error)) {
        std::fprintf(stderr, "qvgame: %s\n", error.c_str());
        unlogged = true;
    }
    // A game still running was stopped before its final (its tick limit, the test manager):
    // it ends as a game given up does, and the other machine learns so at once.
    if (GAME_state[GAME_RUNSTATE] == GAME_RUN_RUNNING)
        GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    if (GAME_LinkEndWaits()) {
        std::printf("qvgame: waiting for the other machine to reach the end of the game (up "
                    "to %d s)\n",
                    CONTROLLER_EndSeconds());
        std::fflush(stdout);
    }
    GAME_TearDownGame();
    return finish(desync ? 4 : left ? 5 : lost ? 3 : unlogged ? 1 : 0);
}
