// The scripted-input harness.
#include "feharness.h"

#include "audio.h"
#include "ddx.h"
#include "emanager.h"
#include "emanagerctl.h"
#include "fedraw.h"
#include "feflow.h"
#include "felayout.h"
#include "femenu.h"
#include "fescreen.h"
#include "fewidget.h"
#include "keyscript.h"
#include "platclock.h"
#include "platjoystick.h"
#include "platpng.h"
#include "platwindow.h"
#include "window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

// Turns a text script into steps and plays them into the front end, one call of the frame hook at
// a time, so screens are driven and checked without a person. Parsing packs each line's operands
// into a small general step; starting resets the shared state, picks the input sink and hooks the
// frame and the menu's device reader. Each frame then runs the step at the current index, with a
// phase counter telling it how far it has got. Errors stop the script and leave a message in the
// shared state, which stays readable after the harness is stopped.
FEHARNESS_State FEHARNESS_state;

namespace {

// The bound is compared with the phase, which starts at 0, so a wait with the default looks 601
// times, on phases 0 to 600, before it fails.
constexpr int FEHARNESS_WAITFRAMES = 600;
// A refresh step's bound and the time between its clicks, in milliseconds of the clock.
constexpr int FEHARNESS_REFRESHMS = 60000;
// Measured from the release of the last click, not from its start, so the list gets this long to
// change before the button is pressed again.
constexpr int FEHARNESS_REFRESHEVERYMS = 500;
// The times a screen may read its input once the script has run out, to take the last
// step's keys and click, before the script is called stuck: nothing more will come.
constexpr int FEHARNESS_RUNOUTPOLLS = 60;

void platMouse(int x, int y, int buttons) {
    // The button as last sent. A button event goes out when the state differs from it, so repeated
    // moves with the button down give one press and not a string of them. Being static, it
    // outlives a restart of the script.
    static int held = 0;
    plat_eventmousemove(0, x, y);
    if ((buttons & 1) != held) plat_eventmousebutton(0, x, y, 0, buttons & 1, 0);
    held = buttons & 1;
}
void platKey(int scan, int down) {
    // The arrow keys share their scan codes with the numeric keypad, and the extended flag is what
    // tells them apart.
    const bool extended = scan == 0x48 || scan == 0x50 || scan == 0x4B || scan == 0x4D;
    plat_eventkey(0, scan, extended ? 1 : 0, down, 0);
}
// Typed text goes straight into the key queue as characters, with no scan code, so it does not
// depend on a keyboard layout or on shift.
void queueCharacter(int c) { queuekey(c, 0, 0); }

FEHARNESS_Sink sink = {platMouse, platKey, queueCharacter};
// The device reader that was installed before the harness put its own in. Readings the script does
// not override go on to it.
int (*previousDevice)(int slot) = nullptr;

int harnessDevice(int slot) {
    FEHARNESS_State &s = FEHARNESS_state;
    // Every reading of the menu input asks slot 0 first: the screen is looking for input.
    if (slot == 0 && s.done) s.pollsAfterEnd++;
    // A script's pad word replaces the slot's real reading while it is held. With no bits set the
    // slot reads as usual, and a padSlot of -1 matches no slot.
    if (slot == s.padSlot && s.padBits) return s.padBits;
    return previousDevice ? previousDevice(slot) : 0;
}

int keyScan(const std::string &name) {
    // The arrows' codes here must stay in step with the ones platKey marks as extended.
    static const struct {
        const char *name;
        int scan;
    } named[] = {{"ENTER", 0x1C}, {"ESCAPE", 0x01}, {"TAB", 0x0F},
                 {"UP", 0x48},    {"DOWN", 0x50},   {"LEFT", 0x4B},
                 {"RIGHT", 0x4D}, {"SPACE", 0x39},  {"BACKSPACE", 0x0E}};
    for (const auto &k : named)
        if (name == k.name) return k.scan;
    // The function keys, by the key scripts' names.
    if (int scan = 0, extended = 0; name.size() > 1 && name[0] == 'F' &&
                                    KEYSCRIPT_KeyByName(name, &scan, &extended) && !extended)
        return scan;
    // Anything longer than one character that was not matched above is unknown. The -1 becomes a
    // parse error, so a misspelt key stops the script before it runs.
    if (name.size() != 1) return -1;
    // Letters laid out by scan code from 0x10, with zeros where the keyboard has other keys
    // between the rows. For example 'a' is at index 14 and gives 0x1E, and 'z' is at index 28 and
    // gives 0x2C. The zeros, the closing one included, are skipped in the search.
    static const char letters[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";
    const char c = char(std::tolower(static_cast<unsigned char>(name[0])));
    // The digit row runs 1 to 9 and then 0, so '1' is 0x02, '9' is 0x0A and '0' follows as 0x0B
    // instead of coming before '1'.
    if (c >= '1' && c <= '9') return 0x02 + (c - '1');
    if (c == '0') return 0x0B;
    for (int i = 0; i < int(sizeof letters); i++)
        if (letters[i] && letters[i] == c) return 0x10 + i;
    return -1;
}

// The layout the script's nodes are found in: the manager overlay's while a game shows
// its menu, else the running screen's.
FELAYOUTSTRUCT *scriptRoot() {
    // The overlay is chosen while the manager's menu is busy, even though a front-end layout may
    // still exist below it. Both node searches start here, so steps and expectations look at the
    // same layout.
    if (EMANAGER_root && EMANAGER_IsMenuBusy()) return EMANAGER_root;
    return FE_root;
}

// The node of that name when it is drawn (it and every node above it shown).
FELAYOUTSTRUCT *shownNode(const std::string &name) {
    FELAYOUTSTRUCT *const root = scriptRoot();
    if (!root) return nullptr;
    // PARENT/CHILD: a part of a widget whose parts share their names with other widgets'
    // (a scroll bar's arrows).
    const size_t slash = name.find('/');
    if (slash != std::string::npos) {
        // The parent must itself be drawn, which the recursive call checks through the draw list.
        // The child is then searched for below that parent alone, so equal names under other
        // widgets are not found, and a negative value means it is hidden.
        FELAYOUTSTRUCT *parent = shownNode(name.substr(0, slash));
        FELAYOUTSTRUCT *child =
            parent && parent->child ? FE_FindNode(parent->child, name.substr(slash + 1).c_str())
                                    : nullptr;
        return child && child->value >= 0 ? child : nullptr;
    }
    // Rebuilt at each search, as the screen may have shown or hidden nodes since the last one.
    // When several drawn nodes share the name, the first in drawing order is taken.
    FE_BuildDrawList(root);
    for (int i = 0; i < FE_drawCount; i++)
        if (name == FE_drawList[i]->name) return FE_drawList[i];
    return nullptr;
}

// The node of that name, shown or not; PARENT/CHILD as above.
FELAYOUTSTRUCT *anyNode(const std::string &name) {
    // Expectations use this search instead of shownNode so that a script can check the value or
    // text of a node that is hidden at the moment.
    FELAYOUTSTRUCT *const root = scriptRoot();
    if (!root) return nullptr;
    const size_t slash = name.find('/');
    if (slash == std::string::npos) return FE_FindNode(root, name.c_str());
    FELAYOUTSTRUCT *parent = anyNode(name.substr(0, slash));
    return parent && parent->child ? FE_FindNode(parent->child, name.substr(slash + 1).c_str())
                                   : nullptr;
}

// What a shown list reads: a data grid's cell texts, one a line, else the node's own text.
std::string listTexts(FELAYOUTSTRUCT *n) {
    std::string texts;
    // Empty cells are left out and each text ends with a newline. The refresh step relies on that
    // ending to match a whole cell and not a part of one.
    if (n->gridRows > 0) {
        for (int row = 0; row < n->gridRows; row++)
            for (int column = 0; column < n->gridCols; column++)
                if (const FE_GridCell *cell = FE_GridCellAt(n, row, column); cell && cell->text[0])
                    texts += std::string(cell->text) + '\n';
        return texts;
    }
    const char *have = n->text ? n->text : n->textBuf;
    return have ? std::string(have) + '\n' : texts;
}

// The sound cues heard since the last cue expectation.
int cueMark = 0;
std::vector<int> cuesSinceMark() {
    std::vector<int> out;
    const int end = AUDIO_journal.count;
    // The journal is read as a ring of 16, so cues further back than that are gone. With a mark of
    // 10 and a count of 30 the reading starts at 14, not 10, and takes slots 14, 15 and then 0 to
    // 13.
    for (int i = std::max(cueMark, end - 16); i < end; i++) out.push_back(AUDIO_journal.codes[i % 16]);
    // Moving the mark uses the cues up: a second cue expectation straight after the first hears
    // just what was played in between.
    cueMark = end;
    return out;
}

void fail(const std::string &why) {
    FEHARNESS_State &s = FEHARNESS_state;
    // Once the script has run out, the index equals the number of steps. Clamping it makes the
    // message name the last step, the one after which the screen was left waiting.
    const FEHARNESS_Step &step = s.steps[std::min(s.at, s.steps.size() - 1)];
    char message[512];
    std::snprintf(message, sizeof message, "script line %d (%s): %s; screen %d running", step.line,
                  step.verb.c_str(), why.c_str(), FE_GetRunningScreen());
    s.error = message;
    // Frame checks this flag before each step, so no further step runs. The done flag is left as
    // it was; whoever runs the script has to look at both.
    s.failed = true;
}

// The shown widgets a click would press, from n and its following siblings down.
void clickable(const FELAYOUTSTRUCT *n, std::vector<std::string> &out) {
    for (; n; n = n->sibling) {
        // A hidden node hides everything below it, so its children are not looked at, but its
        // siblings still are.
        if (n->value < 0) continue;
        // A focusable widget is listed as a whole and its parts are not. The field being typed in
        // is left out because the message names it separately.
        if (n->focusable && n != FE_editNode)
            out.push_back(n->name);
        else if (n->child)
            clickable(n->child, out);
    }
}

// What the running screen waits for: the overlay that reads the input, the field being
// typed in, and the widgets a click would press there.
std::string waitingFor() {
    // An overlay that has taken the input comes first, since clicks on the layout under it would
    // not be what the screen waits for.
    const FELAYOUTSTRUCT *const root = FE_inputRoot ? FE_inputRoot : scriptRoot();
    if (!root) return "input with no layout";
    std::string what = std::string("input in ") + root->name;
    if (FE_editNode) what += std::string(", text entry in ") + FE_editNode->name;
    std::vector<std::string> names;
    if (root->value >= 0) {
        if (root->focusable) names.push_back(root->name);
        clickable(root->child, names);
    }
    what += "; clickable:";
    // The list stops at twelve names, and dots mark that there were more. The finished message is
    // cut to the 512-byte buffer in fail anyway.
    for (size_t i = 0; i < names.size() && i < 12; i++) what += " " + names[i];
    if (names.empty()) what += " none";
    if (names.size() > 12) what += " ...";
    return what;
}

void next() {
    FEHARNESS_State &s = FEHARNESS_state;
    s.at++;
    // Each step starts from phase 0. Timers such as sleptFrom are not cleared here; the steps that
    // use them set them on their own phase 0.
    s.phase = 0;
    if (s.at >= s.steps.size()) s.done = true;
}

void mouse(int x, int y, int buttons) {
    FEHARNESS_State &s = FEHARNESS_state;
    // The position is kept so that the later frames of a click or drag can press and let go where
    // the pointer was last put, without finding the node again.
    s.mouseX = x;
    s.mouseY = y;
    s.buttons = buttons;
    sink.mouse(x, y, buttons);
}

bool number(const std::string &t, int &v) {
    if (t.empty()) return false;
    char *end = nullptr;
    // Base 0 takes decimal, hex with 0x and octal with a leading 0, so 0x10 is 16 and 010 is 8.
    // The whole word must be a number. On failure v is untouched, which is how defaults set before
    // the call survive when an optional bound is absent.
    const long n = std::strtol(t.c_str(), &end, 0);
    if (*end) return false;
    v = int(n);
    return true;
}

// A fake pad's input by its step name: a button 1..10, or a stick direction as -1 up,
// -2 down, -3 left, -4 right; 0 for a name that is neither.
int padInput(const std::string &name) {
    static const char *const directions[] = {"UP", "DOWN", "LEFT", "RIGHT"};
    for (int d = 0; d < 4; d++)
        if (name == directions[d]) return -1 - d;
    int button = 0;
    return number(name, button) && button >= 1 && button <= 10 ? button : 0;
}

// Fake pad `pad` (from 1) pressed or let go; false when the program has no such pad.
bool padPress(int pad, int input, bool down) {
    FEHARNESS_State &s = FEHARNESS_state;
    const int k = pad - 1;
    // Buttons are above 0 and directions below it, so the sign alone tells which of the two device
    // calls is needed.
    if (input > 0) return plat_joyfakebutton(k, input, down ? 1 : 0) != 0;
    // Up and left are the negative ends of their axes, down and right the positive ones. Input -4
    // (right) gives 32767 on the X axis, and -1 (up) gives -32768 on Y.
    const int end = input == -1 || input == -3 ? -32768 : 32767;
    int &axis = input >= -2 ? s.stickY[k] : s.stickX[k];
    axis = down ? end : 0;
    // Both axes are sent each time from the remembered state, so holding UP and then LEFT makes a
    // diagonal, and letting go of one leaves the other pushed.
    return plat_joyfakestick(k, s.stickX[k], s.stickY[k]) != 0;
}

} // namespace

bool FEHARNESS_Parse(const std::string &text, std::vector<FEHARNESS_Step> &steps,
                     std::string &error) {
    // On an error the function returns at once, and steps then holds the lines read before the bad
    // one. Use the list just when the result is true.
    steps.clear();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        line++;
        // A script saved with Windows line ends would otherwise carry a carriage return into
        // texts, which are compared exactly.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        // The cut comes before any verb is looked at, so a '#' inside a typed or expected text
        // also starts a comment.
        const size_t hash = raw.find('#');
        std::string body = raw.substr(0, hash);
        std::istringstream words(body);
        FEHARNESS_Step s;
        s.line = line;
        // Blank and comment-only lines give no step but were counted already, so messages carry
        // the line number an editor shows.
        if (!(words >> s.verb)) continue;
        auto bad = [&](const char *why) {
            error = "line " + std::to_string(line) + ": " + why;
            return false;
        };
        std::string w1, w2, w3;
        if (s.verb == "wait") {
            words >> s.what >> w1;
            // Set before the words are read, so it stands unless the line gives its own bound.
            s.b = FEHARNESS_WAITFRAMES;
            if (s.what == "text") {
                // The rest of the line is the text; a bound comes before the node's name
                // (no node is named by a number).
                if (number(w1, s.b)) words >> w1;
                if (w1.empty()) return bad("wait text needs a node name");
                std::getline(words, w2);
                // Name and text travel in one string, split by a newline, which neither can
                // contain. Just the one separating space is dropped: "wait text 30 TITLE Hello
                // world" gives a bound of 30 and "TITLE", newline, "Hello world". With no text the
                // step waits for an empty one.
                s.arg = w1 + '\n' + (w2.size() > 1 ? w2.substr(1) : std::string());
                steps.push_back(s);
                continue;
            }
            words >> w2;
            if (w2.size() && !number(w2, s.b)) return bad("the bound must be a number of frames");
            if (s.what == "screen") {
                if (!number(w1, s.a)) return bad("wait screen needs a screen number");
            } else if (s.what == "node") {
                if (w1.empty()) return bad("wait node needs a node name");
                s.arg = w1;
            } else if (s.what == "games") {
                if (!number(w1, s.a)) return bad("wait games needs a number of games");
            } else {
                return bad("wait screen N, wait node NAME, wait text NODE TEXT or wait games N");
            }
        } else if (s.verb == "click") {
            if (!(words >> s.arg)) return bad("click needs a node name");
            if (words >> w1) {
                if (!(words >> w2) || !number(w1, s.a) || !number(w2, s.b))
                    return bad("click NODE or click NODE X Y");
                // The mark is needed because 0 0 is a valid offset, the node's corner, and could
                // not be told from a click with no offset by the numbers alone.
                s.what = "at";
            }
        } else if (s.verb == "drag") {
            if (!(words >> s.arg >> w1 >> w2) || !number(w1, s.a) || !number(w2, s.b))
                return bad("drag NODE X Y");
        } else if (s.verb == "key") {
            if (!(words >> s.arg)) return bad("key needs a key name");
            s.a = keyScan(s.arg);
            if (s.a < 0) return bad("unknown key name");
            s.b = 1;
            if (words >> w1 && !number(w1, s.b)) return bad("the hold must be a number of frames");
        } else if (s.verb == "hold" || s.verb == "release") {
            if (!(words >> s.arg)) return bad("hold and release need a key name");
            s.a = keyScan(s.arg);
            if (s.a < 0) return bad("unknown key name");
        } else if (s.verb == "type") {
            // The text is cut from the line itself and not read word by word, so spaces inside it,
            // before it beyond the first, and after it are typed as written.
            const size_t at = body.find("type") + 4;
            s.arg = at < body.size() ? body.substr(at + 1) : "";
            if (s.arg.empty()) return bad("type needs a text");
        } else if (s.verb == "pad") {
            if (!(words >> w1 >> w2) || !number(w1, s.a) || !number(w2, s.b) || s.a < 0 || s.a > 7)
                return bad("pad SLOT BUTTON with a slot 0..7");
            int hold = 1;
            if (words >> w3 && !number(w3, hold)) return bad("the hold must be a number of frames");
            // Both number fields are taken by the slot and the button word, so the hold travels as
            // text and is turned back into a number when the step runs.
            s.what = std::to_string(hold);
        } else if (s.verb == "joy" || s.verb == "joyhold" || s.verb == "joyrelease") {
            // The pad is bounded here because padPress uses it, less one, as an index into the
            // stick arrays.
            if (!(words >> w1 >> s.arg) || !number(w1, s.a) || s.a < 1 || s.a > PLATJOY_FAKEMAX)
                return bad("joy PAD NAME with a fake pad 1..4");
            s.b = padInput(s.arg);
            if (!s.b) return bad("a fake pad's input is a button 1..10, UP, DOWN, LEFT or RIGHT");
            int hold = 1;
            if (s.verb == "joy" && words >> w3 && !number(w3, hold))
                return bad("the hold must be a number of frames");
            s.what = std::to_string(hold);
        } else if (s.verb == "point") {
            if (!(words >> w1 >> w2) || !number(w1, s.a) || !number(w2, s.b))
                return bad("point needs X and Y");
        } else if (s.verb == "idle") {
            if (!(words >> w1) || !number(w1, s.a)) return bad("idle needs a number of frames");
        } else if (s.verb == "sleep") {
            if (!(words >> w1) || !number(w1, s.a))
                return bad("sleep needs a number of milliseconds");
        } else if (s.verb == "look") {
            if (!(words >> w1 >> w2 >> s.arg) || !number(w1, s.a) || !number(w2, s.b) || s.b < 0)
                return bad("look MS N NODE TEXT");
            std::getline(words, w3);
            // Same packing as the text waits: the node's name, a newline, then the rest of the
            // line without its first space.
            s.arg += '\n' + (w3.size() > 1 ? w3.substr(1) : std::string());
        } else if (s.verb == "refresh") {
            // A bound comes before the button's name (no node is named by a number).
            s.b = FEHARNESS_REFRESHMS;
            words >> w1;
            if (number(w1, s.b)) words >> w1;
            if (!(words >> w2) || w1.empty() || s.b <= 0)
                return bad("refresh [MS] BUTTON LIST TEXT");
            std::getline(words, w3);
            if (w3.size() <= 1) return bad("refresh [MS] BUTTON LIST TEXT");
            s.arg = w1;
            // Three operands share two strings: arg holds the button, and what holds the list's
            // name and the wanted text with a newline between them.
            s.what = w2 + '\n' + w3.substr(1);
        } else if (s.verb == "expect") {
            words >> s.what;
            if (s.what == "screen") {
                if (!(words >> w1) || !number(w1, s.a)) return bad("expect screen N");
            } else if (s.what == "value" || s.what == "frame" || s.what == "x") {
                if (!(words >> s.arg >> w1) || !number(w1, s.a))
                    return bad("expect value|frame NODE N");
            } else if (s.what == "text") {
                if (!(words >> s.arg)) return bad("expect text NODE TEXT");
                std::getline(words, w1);
                s.what = "text";
                s.arg += '\n' + (w1.size() > 1 ? w1.substr(1) : std::string());
            } else if (s.what == "cue") {
                // expect cue N: heard since the last cue expectation; expect cue none.
                if (!(words >> w1) || (w1 != "none" && !number(w1, s.a)))
                    return bad("expect cue N or expect cue none");
                // A negative number stands for "no cue at all" when the step runs.
                if (w1 == "none") s.a = -1;
            } else {
                return bad("expect value, text, frame, screen or cue");
            }
        } else if (s.verb == "shot") {
            if (!(words >> s.arg)) return bad("shot needs a name");
        } else {
            return bad("unknown step");
        }
        steps.push_back(s);
    }
    return true;
}

void FEHARNESS_Start(const std::vector<FEHARNESS_Step> &steps, const FEHARNESS_Sink *use,
                     const std::string &shotFolder) {
    FEHARNESS_state = FEHARNESS_State{};
    // Cues played before the script started must not satisfy its first cue expectation.
    cueMark = AUDIO_journal.count;
    FEHARNESS_state.steps = steps;
    FEHARNESS_state.shotFolder = shotFolder;
    FEHARNESS_state.done = steps.empty();
    sink = use ? *use : FEHARNESS_Sink{platMouse, platKey, queueCharacter};
    // Guards a second start without a stop in between. Without it the harness would save its own
    // reader as the previous one, and a reading it passes on would call itself without end.
    if (FE_menuDevice != harnessDevice) {
        previousDevice = FE_menuDevice;
        FE_menuDevice = harnessDevice;
    }
    FE_frameHook = FEHARNESS_Frame;
}

void FEHARNESS_Stop() {
    // Both are taken out just when they are still the harness's own, so a hook or reader put in by
    // someone else since then is kept.
    if (FE_frameHook == FEHARNESS_Frame) FE_frameHook = nullptr;
    if (FE_menuDevice == harnessDevice && previousDevice) FE_menuDevice = previousDevice;
}

void FEHARNESS_Frame() {
    FEHARNESS_State &s = FEHARNESS_state;
    // The slide-ins' frames read no input: a step acted on there would never be seen.
    if (FE_slidingIn) return;
    // A screen that keeps reading its input after the script's last step waits for what
    // the script will never give: stop it at once rather than let it spin.
    if (s.done && !s.failed && s.pollsAfterEnd > FEHARNESS_RUNOUTPOLLS) {
        fail("the script ran out of steps after this line while the screen still waits for " +
             waitingFor());
        return;
    }
    // Steps that take no frame run one after another within this frame.
    for (int guard = 0; guard < 64 && !s.done && !s.failed; guard++) {
        const FEHARNESS_Step &step = s.steps[s.at];
        // The phase is taken and then raised, so a step that returns without calling next sees one
        // more on the next frame. A step that ends has it set back to 0 by next.
        const int phase = s.phase++;
        if (step.verb == "wait") {
            bool there = false;
            std::string what =
                step.what + " " + (step.what == "node" ? step.arg : std::to_string(step.a));
            if (step.what == "text") {
                const size_t nl = step.arg.find('\n');
                const FELAYOUTSTRUCT *n = shownNode(step.arg.substr(0, nl));
                const char *have = n ? (n->text ? n->text : n->textBuf) : nullptr;
                // The node must read exactly the text, from first character to last. A node that
                // is not shown counts as not there yet, whatever it holds.
                there = have && step.arg.substr(nl + 1) == have;
                what = "text \"" + step.arg.substr(nl + 1) + "\" in " + step.arg.substr(0, nl) +
                       (have ? std::string(" (it reads \"") + have + "\")" : "");
            } else {
                there = step.what == "screen"  ? FE_GetRunningScreen() == step.a
                        : step.what == "games" ? s.games >= step.a
                                               : shownNode(step.arg) != nullptr;
            }
            // A wait that is met costs no frame: the following step runs at once, against the same
            // state of the screen that met it.
            if (there) {
                next();
                continue;
            }
            if (phase >= step.b) fail("waited " + std::to_string(step.b) + " frames for " + what);
            return;
        }
        if (step.verb == "click" || step.verb == "drag") {
            // The frames of a click are: 0 move with the button up, 1 press, 2 keep holding, 3
            // release. Spreading them out lets the screen read the pointer, the press and the
            // release as separate states. The node is looked up on frame 0 alone, so it may move
            // or vanish afterwards.
            if (phase == 0) {
                FELAYOUTSTRUCT *n = shownNode(step.arg);
                if (!n) {
                    fail("no shown node " + step.arg);
                    return;
                }
                const bool at = step.verb == "click" && step.what == "at";
                s.startX = at ? n->x + step.a : n->x + n->w / 2;
                s.startY = at ? n->y + step.b : n->y + n->h / 2;
                mouse(s.startX, s.startY, 0);
            } else if (phase == 1) {
                mouse(s.mouseX, s.mouseY, 1);
            } else if (step.verb == "drag" && phase >= 2 && phase < 6) {
                // Frames 2 to 5 give k from 1 to 4. From 100 to a target of 200 the pointer goes
                // to 125, 150, 175 and 200; the last move lands exactly on the target because the
                // division by 4 comes after the multiplication by 4. The release on frame 6
                // happens there.
                const int k = phase - 1; // four moves to the target
                mouse(s.startX + (step.a - s.startX) * k / 4,
                      s.startY + (step.b - s.startY) * k / 4, 1);
            } else if (phase >= (step.verb == "drag" ? 6 : 3)) {
                mouse(s.mouseX, s.mouseY, 0);
                next();
            }
            return;
        }
        if (step.verb == "key") {
            if (phase == 0) sink.key(step.a, 1);
            // With the default hold of 1 the key goes down on one frame and up on the next. The
            // return below then gives the release a frame of its own before the next step starts.
            if (phase >= step.b) {
                sink.key(step.a, 0);
                next();
            }
            return;
        }
        if (step.verb == "hold" || step.verb == "release") {
            sink.key(step.a, step.verb == "hold" ? 1 : 0);
            next();
            return;
        }
        if (step.verb == "type") {
            if (phase < int(step.arg.size())) {
                // One character a frame. The cast keeps bytes above 0x7F from reaching the sink as
                // negative numbers.
                sink.character(static_cast<unsigned char>(step.arg[size_t(phase)]));
                return;
            }
            next();
            return;
        }
        if (step.verb == "pad") {
            if (phase == 0) {
                s.padSlot = step.a;
                s.padBits = step.b;
            }
            // The bits set on phase 0 stay for readings made between frames. A hold of 3 clears
            // them on phase 3, and the slot then reads its real device again.
            if (phase >= std::atoi(step.what.c_str())) {
                s.padBits = 0;
                s.padSlot = -1;
                next();
            }
            return;
        }
        if (step.verb == "joy" || step.verb == "joyhold" || step.verb == "joyrelease") {
            const bool down = step.verb != "joyrelease" && (step.verb != "joy" || phase == 0);
            // The pad is touched on the press frame and the release frame alone. For a hold of 3
            // it is pressed on phase 0, left as it is on 1 and 2, and let go on 3. The hold and
            // release forms do their one change and finish on phase 0.
            if (phase == 0 || step.verb != "joy" || phase >= std::atoi(step.what.c_str())) {
                if (!padPress(step.a, step.b, down)) {
                    fail("no fake pad " + std::to_string(step.a) +
                         " (QV_FAKE_PADS=" + std::to_string(plat_joyfakecount()) + ")");
                    return;
                }
            }
            if (step.verb == "joy" && (phase == 0 || phase < std::atoi(step.what.c_str()))) return;
            next();
            return;
        }
        if (step.verb == "point") {
            if (phase == 0) {
                mouse(step.a, step.b, 0);
                // The move gets one frame to be seen by the screen. The step after it then runs
                // within the next frame.
                return;
            }
            next();
            continue;
        }
        if (step.verb == "idle") {
            // For "idle 5" phases 0 to 4 return and phase 5 goes on to the next step in that same
            // frame; "idle 0" takes no frame.
            if (phase >= step.a) next();
            if (phase < step.a) return;
            continue;
        }
        if (step.verb == "sleep") {
            const uint64_t now = plat_clock()->now();
            // The start is stored on the step's first frame, and later frames compare the clock
            // with it, so the length does not depend on the frame rate.
            if (phase == 0) s.sleptFrom = now;
            if (now - s.sleptFrom < uint64_t(step.a) * PLAT_MS) return;
            next();
            continue;
        }
        if (step.verb == "look") {
            const uint64_t now = plat_clock()->now();
            const size_t nl = step.arg.find('\n');
            const FELAYOUTSTRUCT *n = shownNode(step.arg.substr(0, nl));
            const char *have = n ? (n->text ? n->text : n->textBuf) : nullptr;
            if (have && step.arg.substr(nl + 1) == have) {
                // Seen: the steps for anything else are passed over.
                s.at = std::min(s.steps.size() - 1, s.at + size_t(step.b));
                next();
                continue;
            }
            // While the node is hidden its start time keeps moving, so just an unbroken stretch of
            // being shown with another text counts towards the limit.
            if (phase == 0 || !n) s.sleptFrom = now;
            if (!n || now - s.sleptFrom < uint64_t(step.a) * PLAT_MS) return;
            next();
            continue;
        }
        if (step.verb == "refresh") {
            const uint64_t now = plat_clock()->now();
            if (phase == 0) {
                s.sleptFrom = now;
                // The step begins with a click, before the list is read for the first time, so a
                // text left from an earlier filling does not end it unrefreshed.
                s.refreshClick = 0;
            }
            // A click under way is seen through to its release, as the click step's is.
            if (s.refreshClick >= 0) {
                // Counts the frames of one click apart from the phase, which runs on through the
                // whole step: 0 move, 1 press, 2 hold, 3 release. The button is looked up anew for
                // each click, as it may have moved.
                const int k = s.refreshClick++;
                if (k == 0) {
                    FELAYOUTSTRUCT *n = shownNode(step.arg);
                    if (!n) {
                        fail("no shown node " + step.arg);
                        return;
                    }
                    mouse(n->x + n->w / 2, n->y + n->h / 2, 0);
                } else if (k == 1) {
                    mouse(s.mouseX, s.mouseY, 1);
                } else if (k >= 3) {
                    mouse(s.mouseX, s.mouseY, 0);
                    s.refreshClick = -1;
                    s.clickedAt = now;
                }
                return;
            }
            const size_t nl = step.what.find('\n');
            const std::string list = step.what.substr(0, nl), want = step.what.substr(nl + 1);
            FELAYOUTSTRUCT *n = shownNode(list);
            const std::string have = n ? listTexts(n) : std::string();
            // A match must be a whole line: at the very start or after a newline, and ending with
            // one. Looking for "Bob" therefore does not accept a cell that reads "Bobby".
            if (have.find(want + '\n') == 0 || have.find('\n' + want + '\n') != std::string::npos) {
                next();
                continue;
            }
            // Reached just when no click is under way, so the script does not stop with the mouse
            // button still down.
            if (now - s.sleptFrom >= uint64_t(step.b) * PLAT_MS) {
                std::string reads = have;
                for (char &c : reads)
                    if (c == '\n') c = '|';
                fail("refreshed by " + step.arg + " for " + std::to_string(step.b) + " ms and " +
                     list + " never read \"" + want + "\"" +
                     (n ? " (it reads \"" + reads + "\")" : " (it is not shown)"));
                return;
            }
            // Starts the next click from its first frame, which runs on the following call.
            if (now - s.clickedAt >= uint64_t(FEHARNESS_REFRESHEVERYMS) * PLAT_MS)
                s.refreshClick = 0;
            return;
        }
        if (step.verb == "expect") {
            if (step.what == "screen") {
                if (FE_GetRunningScreen() != step.a) {
                    fail("expected screen " + std::to_string(step.a));
                    return;
                }
            } else if (step.what == "cue") {
                const std::vector<int> heard = cuesSinceMark();
                std::string list;
                for (int c : heard) list += " " + std::to_string(c);
                // Any of the cues heard since the mark will do; their order and number do not
                // matter.
                const bool found = std::find(heard.begin(), heard.end(), step.a) != heard.end();
                if (step.a < 0 ? !heard.empty() : !found) {
                    fail((step.a < 0 ? std::string("expected no cue") : "expected cue " + std::to_string(step.a)) +
                         ", heard:" + (list.empty() ? " none" : list));
                    return;
                }
            } else {
                const size_t nl = step.arg.find('\n');
                const std::string name = step.arg.substr(0, nl);
                FELAYOUTSTRUCT *n = anyNode(name);
                if (!n) {
                    fail("no node " + name);
                    return;
                }
                if (step.what == "text") {
                    const std::string want = step.arg.substr(nl + 1);
                    // A node's text pointer wins over its own buffer, the same choice the waits
                    // make.
                    const char *have = n->text ? n->text : n->textBuf;
                    if (want != have) {
                        fail("text of " + name + " is \"" + have + "\", not \"" + want + "\"");
                        return;
                    }
                } else if (step.what == "x" && n->x != step.a) {
                    fail("x of " + name + " is " + std::to_string(n->x) + ", not " +
                         std::to_string(step.a));
                    return;
                } else if (step.what != "x" && n->value != step.a) {
                    fail(step.what + " of " + name + " is " + std::to_string(n->value) + ", not " +
                         std::to_string(step.a));
                    return;
                }
            }
            // Expectations take no frame, so several in a row check one and the same state.
            next();
            continue;
        }
        if (step.verb == "shot") {
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            const std::string file =
                (s.shotFolder.empty() ? std::string(".") : s.shotFolder) + "/" + step.arg + ".png";
            std::error_code ec;
            // An error in making the folder is not reported here. If the folder is missing,
            // writing the picture fails and that stops the script.
            if (!s.shotFolder.empty()) std::filesystem::create_directories(s.shotFolder, ec);
            if (!ddx_lastframe(pixels, &w, &h) || w <= 0 ||
                !plat_writepng(file.c_str(), pixels.data(), w, h, w * 4)) {
                fail("no frame could be written to " + file);
                return;
            }
            s.shots++;
            next();
            continue;
        }
        // Parsed scripts do not get here, as the parser refuses unknown verbs. It catches steps
        // that were put together in code and passed to the start function directly.
        fail("unknown step");
        return;
    }
}
