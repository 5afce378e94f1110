// The menus of a link game against a scripted peer.
#include "linkmenus.h"

#include "controller.h"
#include "emanager.h"
#include "fe.h"
#include "feflow.h"
#include "feharness.h"
#include "fescreen.h"
#include "gamestate.h"
#include "link.h"
#include "linkmsg.h"
#include "loopback.h"
#include "main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// One line of the peer script as parsePeer reads it. "chat" and "wait" keep the rest of their line
// in text; the other verbs put their numbers in n.
struct Step {
    int line = 0;
    std::string verb, text;
    std::vector<int> n;
};

// The scripted machine's state. The steps and the place in them (at) carry over from one link to
// the next; openLink resets what belongs to a single link. end points into the loopback that pair
// owns, so it is replaced whenever pair is.
struct Peer {
    LINK_Endpoint *end = nullptr;
    int host = 0; // the peer's own role
    std::vector<Step> steps;
    size_t at = 0;
    // How often the current step has been tried before; 0 at its first try.
    int phase = 0;
    bool silent = false, sent = false;
    LINKMSG_ControllerSetup mine{};
    // theirReady and theirSides start at -1, which no real message is expected to hold, so that
    // the first one heard counts as a change and is printed.
    int ready = 0, theirReady = -1, setups = 0;
    int theirSides[2] = {-1, -1};
    std::string lastChat;
};
Peer P;
LINK_Loopback *pair = nullptr;
std::string start = "controllers";
bool gameFails = false; // the link game ends with the link failed
// The hooks that were installed before LINKMENUS_Start put its own in their place; peerFrame and
// linkGame pass control on to them.
void (*scriptHook)() = nullptr;
void (*gameHook)(int) = nullptr;

void say(const char *format, const std::string &what) {
    std::printf(format, what.c_str());
    std::printf("\n");
    std::fflush(stdout);
}

void send(const void *data, int length) { LINK_EndSendData(P.end, data, length); }

// Sends the peer's standing choices with the ready word given here, which may differ from P.ready:
// a guest holds its own confirmation back until the host has confirmed.
void sendMine(int ready) {
    P.mine.kind = LINKMSG_CONTROLLERSETUP;
    P.mine.ready = ready;
    send(&P.mine, int(sizeof P.mine));
}

// The other machine's half of the controller set-up exchange: the host keeps one message in
// flight, the guest answers each host message at once; chat lines are printed.
void exchange() {
    // This test comes before the reading loop, so an answer that clears sent lets the next message
    // out on the following frame: one round of the exchange a frame at most.
    if (P.host && !P.sent) {
        sendMine(P.ready);
        P.sent = true;
    }
    // At most 16 messages are handled a frame; the rest wait in the link for the next one.
    for (int round = 0; round < 16; round++) {
        uint8_t bytes[LINK_MAXDATA];
        // Peeking at the kind leaves the message queued, so that each branch can take it whole
        // with the decoder that fits. The low byte comes first: 0x34 0x12 is kind 0x1234.
        const int n = LINK_EndPeekData(P.end, bytes, 2);
        if (n <= 0) return;
        const uint16_t kind = n >= 2 ? uint16_t(bytes[0] | bytes[1] << 8) : 0;
        if (kind == LINKMSG_CHAT) {
            const int got = LINK_EndReceiveData(P.end, bytes, int(sizeof bytes));
            LINKMSG_Chat chat;
            if (LINKMSG_DecodeChat(bytes, got, &chat)) {
                P.lastChat = chat.line;
                say("[peer] chat: %s", chat.line);
            }
        } else if (kind == LINKMSG_CONTROLLERSETUP) {
            const int got = LINK_EndReceiveData(P.end, bytes, int(sizeof bytes));
            LINKMSG_ControllerSetup m;
            // A refused message is no answer: setups, theirReady and sent stay as they were, so a
            // host peer goes on waiting for one that decodes.
            if (!LINKMSG_DecodeControllerSetup(bytes, got, &m)) {
                say("[peer] %s", "a controller message it refused");
                continue;
            }
            P.setups++;
            // The exchange repeats frame after frame, so a line is printed just when the ready
            // word or a side has changed.
            if (m.ready != P.theirReady || m.side[0] != P.theirSides[0] ||
                m.side[1] != P.theirSides[1]) {
                char line[96];
                std::snprintf(line, sizeof line, "ready %d, sides %d %d", int(m.ready),
                              int(m.side[0]), int(m.side[1]));
                say("[peer] the other machine: %s", line);
            }
            P.theirReady = m.ready;
            P.theirSides[0] = m.side[0];
            P.theirSides[1] = m.side[1];
            // For a host the answer frees its one message in flight. A guest answers at once, with
            // ready 1 only when the host's message says 1 and its own user has confirmed: host 0
            // with P.ready 1 is answered 0.
            if (P.host)
                P.sent = false;
            else
                sendMine(m.ready == 1 && P.ready ? 1 : 0);
        } else if (kind == LINKMSG_MANAGERCHOICE) {
            const int got = LINK_EndReceiveData(P.end, bytes, int(sizeof bytes));
            LINKMSG_ManagerChoice m;
            if (LINKMSG_DecodeManagerChoice(bytes, got, &m)) {
                char line[64];
                std::snprintf(line, sizeof line, "swap %d, side %d, manager %d", int(m.swap),
                              int(m.side), int(m.manager));
                say("[peer] manager choice: %s", line);
            }
        } else {
            // An unknown kind has to leave the queue, or the next peek would meet it again and
            // hold up what follows.
            LINK_EndDiscardData(P.end);
        }
    }
}

// One script step; true when it is done.
bool runStep(const Step &s, int phase) {
    // A number left out of the script reads as 0: "manager 1" sends swap 1, side 0, manager 0.
    const auto arg = [&](size_t i) { return i < s.n.size() ? s.n[i] : 0; };
    // "idle 3" is tried with phase 0, 1 and 2 and fails, then passes with 3 on the fourth frame.
    if (s.verb == "idle") return phase >= arg(0);
    if (s.verb == "side") {
        // Changes P.mine without sending it; the next regular controller message carries the new
        // side and mode.
        const int k = arg(0) & 1;
        P.mine.side[k] = arg(1);
        P.mine.mode[k] = arg(2);
        P.mine.device[k] = k;
    } else if (s.verb == "ready") {
        P.ready = arg(0) ? 1 : 0;
    } else if (s.verb == "chat" || s.verb == "chatfill") {
        LINKMSG_Chat m{};
        m.kind = LINKMSG_CHAT;
        // The count is held to 0..100, so "chatfill 150 65" writes 100 bytes of 65. The message
        // starts zeroed, which ends a shorter run.
        if (s.verb == "chatfill")
            std::memset(m.line, arg(1), size_t(std::min(100, std::max(0, arg(0)))));
        else
            std::snprintf(m.line, sizeof m.line, "%s", s.text.c_str());
        send(&m, int(sizeof m));
    } else if (s.verb == "setup") {
        // A message of its own: P.mine and sent are untouched, so the regular exchange goes on
        // with the peer's real choices.
        LINKMSG_ControllerSetup m{};
        m.kind = LINKMSG_CONTROLLERSETUP;
        for (int k = 0; k < 2; k++) {
            m.side[k] = arg(size_t(k));
            m.mode[k] = arg(size_t(2 + k));
            m.devices[k] = arg(size_t(4 + k));
            m.device[k] = arg(size_t(6 + k));
        }
        m.ready = arg(8);
        send(&m, int(sizeof m));
    } else if (s.verb == "manager") {
        LINKMSG_ManagerChoice m{};
        m.kind = LINKMSG_MANAGERCHOICE;
        m.swap = arg(0);
        m.side = arg(1);
        m.manager = arg(2);
        send(&m, int(sizeof m));
    } else if (s.verb == "short") {
        uint8_t bytes[LINK_MAXDATA] = {};
        bytes[0] = uint8_t(arg(0));
        bytes[1] = uint8_t(arg(0) >> 8);
        // At least two bytes go out, so that the kind is complete even for "short 5 1".
        send(bytes, std::clamp(arg(1), 2, int(LINK_MAXDATA)));
    } else if (s.verb == "wait") {
        if (s.text == "ready") return P.theirReady == 1;
        if (s.text == "setup") return P.setups > 0;
        // What remains is "chat TEXT"; substr(5) drops "chat ". The newest line heard on this link
        // counts, even if it came before the step was reached.
        return P.lastChat.find(s.text.substr(5)) != std::string::npos;
    } else if (s.verb == "silent") {
        // Stops exchange() alone; later steps still run and can send. The next link opened clears
        // it.
        P.silent = true;
    } else if (s.verb == "session") {
        return false; // the part ends: the next opening of the link goes on after it
    }
    return true;
}

// The front end's frame hook. Steps run before exchange(), so a new side or ready word goes out in
// the same frame, while a wait sees what was heard up to the frame before.
void peerFrame() {
    if (scriptHook) scriptHook();
    if (!P.end) return;
    // Steps that finish at once share a frame, up to 32 of them; the first unfinished one ends the
    // turn and keeps its growing phase.
    for (int guard = 0; guard < 32 && P.at < P.steps.size(); guard++) {
        if (!runStep(P.steps[P.at], P.phase++)) break;
        P.at++;
        P.phase = 0;
    }
    if (!P.silent) exchange();
}

int role = -1, jitter = 0, timeout = 0, internet = 0;

// The link opens as the link screens are entered from the main menu (its silence is counted
// from then); each opening is a new session of the peer, which plays the next part of its
// script (parts are separated by "session" lines).
void openLink() {
    // The link layer lets go of its end before the pair is destroyed. The peer then skips whatever
    // is left of its part: with steps side, session, ready and at 0, it goes on at ready. With no
    // session line left, it merely keeps up the exchange.
    if (pair) {
        LINK_Attach(nullptr);
        LINK_LoopbackDestroy(pair);
        while (P.at < P.steps.size() && P.steps[P.at].verb != "session") P.at++;
        if (P.at < P.steps.size()) P.at++;
    }
    P.phase = 0;
    P.silent = P.sent = false;
    P.ready = 0;
    P.theirReady = -1;
    P.setups = 0;
    P.theirSides[0] = P.theirSides[1] = -1;
    P.lastChat.clear();
    P.mine = LINKMSG_ControllerSetup{};
    P.mine.kind = LINKMSG_CONTROLLERSETUP;
    P.mine.side[0] = P.mine.side[1] = 2;
    P.mine.devices[0] = 1;
    pair = LINK_LoopbackCreate(timeout);
    if (jitter > 0)
        for (int side = 0; side < 2; side++) {
            LINK_Faults f;
            // Fixed seeds, 7 and 8, give each end its own jitter and repeat it from run to run.
            f.seed = uint32_t(7 + side);
            f.jitter = jitter;
            LINK_LoopbackSetFaults(pair, side, f);
        }
    LINK_Attach(LINK_LoopbackEnd(pair, 0));
    LINK_session.internet = internet;
    P.end = LINK_LoopbackEnd(pair, 1);
}

// Stands in for the link-play screens: the link is already open, so they lead on to the
// controller set-up (or the stadium pick); once the link is closed, back to the main menu.
int linkScreens(int) {
    // Coming from screen 2 or 0 opens a new link; coming back from a later screen keeps the one in
    // use, if it is still attached.
    if (FE_GetReturnScreen() == 2 || FE_GetReturnScreen() == 0) {
        openLink();
        FE_linkOption = 1;
    }
    if (!FE_linkOption || !LINK_Attached()) {
        FE_GotoScreen(2);
        return 0;
    }
    FE_SetFlow(12, 1);
    if (start == "stadium") {
        FE_settings.byte(FE_RETURNFLOW) = 12;
        FE_settings.byte(FE_RETURNFLOWPOS) = 3;
        FE_GotoScreen(4);
    } else {
        FE_NextScreenInFlow();
    }
    return 0;
}

// Takes the place of the menus' game runner. Games without the link go to the runner that was
// there before.
void linkGame(int derby) {
    if (!FE_linkOption) {
        if (gameHook) gameHook(derby);
        return;
    }
    std::printf("qvgame: the link game starts (this machine the %s)\n",
                CONTROLLER_GetLinkRole() == 1 ? "host" : "guest");
    if (EMANAGER_IsOn())
        std::printf("qvgame: this machine manages the %s team, options preset %d\n",
                    FE_settings.byte(FE_MANAGERSIDE) == 2 ? "away" : "home",
                    int(FE_settings.byte(FE_CONTROLPRESET)));
    std::fflush(stdout);
    if (gameFails) {
        std::printf("qvgame: the link failed during the link game\n");
        std::fflush(stdout);
        LINK_SetErrorNotice();
    }
    LINK_Close();
    // With the option cleared and the link closed, linkScreens leads back to the main menu instead
    // of on to another set-up.
    FE_linkOption = 0;
    GAME_state[GAME_RUNSTATE] = GAME_RUN_ABANDONED;
    FEHARNESS_state.games++;
}

std::string unescape(const std::string &t) {
    std::string out;
    for (size_t i = 0; i < t.size(); i++) {
        // Two characters must follow "\x", else the backslash stays as it is. "\x41" becomes "A";
        // the loop's own step skips the fourth character.
        if (t[i] == '\\' && i + 3 < t.size() + 0 && t[i + 1] == 'x') {
            out += char(std::strtol(t.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            out += t[i];
        }
    }
    return out;
}

bool parsePeer(const std::string &file) {
    std::ifstream in(file);
    if (!in) {
        std::fprintf(stderr, "qvgame: the peer script %s cannot be read\n", file.c_str());
        return false;
    }
    std::string raw;
    for (int line = 1; std::getline(in, raw); line++) {
        // The comment is cut before the line is parsed, so a chat line writes its '#' as \x23.
        const size_t hash = raw.find('#');
        std::istringstream words(raw.substr(0, hash));
        Step s;
        s.line = line;
        if (!(words >> s.verb)) continue;
        if (s.verb == "chat" || s.verb == "wait") {
            std::getline(words, s.text);
            const size_t a = s.text.find_first_not_of(' ');
            // Escapes are decoded after the leading spaces are dropped, so \x20 can begin a text
            // with a space. Trailing spaces stay.
            s.text = a == std::string::npos ? "" : unescape(s.text.substr(a));
        } else {
            for (std::string w; words >> w;) {
                char *end = nullptr;
                // Base 0 takes 0x10 as 16 and 010 as 8; the whole word must be a number, so "12x"
                // is refused.
                const long v = std::strtol(w.c_str(), &end, 0);
                if (*end) {
                    std::fprintf(stderr, "qvgame: %s:%d: '%s' is not a number\n", file.c_str(),
                                 line, w.c_str());
                    return false;
                }
                s.n.push_back(int(v));
            }
        }
        static const char *const verbs[] = {"idle",  "side",    "ready", "chat", "chatfill",
                                            "setup", "manager", "short", "wait", "silent", "session"};
        if (std::none_of(std::begin(verbs), std::end(verbs),
                         [&](const char *v) { return s.verb == v; })) {
            std::fprintf(stderr, "qvgame: %s:%d: unknown step %s\n", file.c_str(), line,
                         s.verb.c_str());
            return false;
        }
        P.steps.push_back(s);
    }
    return true;
}

} // namespace

bool LINKMENUS_Start(const std::string &spec) {
    std::string peer;
    std::istringstream in(spec);
    for (std::string item; std::getline(in, item, ',');) {
        const size_t eq = item.find('=');
        // An item without '=' is all key with an empty value, so a bare "role" falls through to
        // the refusal.
        const std::string key = item.substr(0, eq),
                          value = eq == std::string::npos ? "" : item.substr(eq + 1);
        if (key == "role" && (value == "host" || value == "guest"))
            role = value == "host" ? 1 : 0;
        else if (key == "start" && (value == "controllers" || value == "stadium"))
            start = value;
        else if (key == "peer")
            peer = value;
        else if (key == "jitter")
            jitter = std::max(0, std::atoi(value.c_str()));
        else if (key == "gamefails")
            gameFails = value == "1";
        else if (key == "internet")
            internet = value == "1" ? 1 : 0;
        else if (key == "timeout")
            timeout = std::max(0, std::atoi(value.c_str()));
        else {
            std::fprintf(stderr, "qvgame: --menus-link: '%s' is not understood\n", item.c_str());
            return false;
        }
    }
    if (role < 0) {
        std::fprintf(stderr, "qvgame: --menus-link needs role=host or role=guest\n");
        return false;
    }
    // Cleared before parsePeer, which appends its steps to P.
    P = Peer{};
    if (!peer.empty() && !parsePeer(peer)) return false;
    P.host = role ? 0 : 1;
    FE_linkOption = 1;
    CONTROLLER_SetLinkRole(role);
    FE_screenTable[15] = linkScreens;
    // The hooks in place are saved before they are replaced. Call this once: a second call would
    // save peerFrame and linkGame as their own predecessors, and they would call themselves
    // without end.
    scriptHook = FE_frameHook;
    FE_frameHook = peerFrame;
    gameHook = MAIN_hooks.runGame;
    MAIN_hooks.runGame = linkGame;
    return true;
}
