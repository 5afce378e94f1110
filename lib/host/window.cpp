/*
 * Runs the main window on a thread of its own and turns its messages into key, mouse, activation
 * and paint work. openmainwindow starts the thread, lets it replace an old window by a handshake,
 * and returns once windisplay.mainhwnd is set; closemainwindow posts a stop message and waits for
 * that field to clear. In between, the thread fetches each message, takes windowlock and
 * dispatches through mainwndproc to a sorted handler table that setwinhandler can change. Key
 * handlers fill a ring with a separate lock, which readkeyqueue and peekkeyqueue read. Waits on
 * the opening and closing side pump system tasks, so those keep running meanwhile.
 */
#include "window.h"

#include "exitlist.h"
#include "fatal.h"
#include "keyboard.h"
#include "mouse.h"
#include "plathost.h"
#include "platinstance.h"
#include "platwindow.h"
#include "systask.h"
#include "thread.h"
#include "timer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>

WINDISPLAY windisplay;
std::atomic<uint8_t> displaysetup{0x45};
WINDISPLAYHOOKS windisplayhooks;
std::atomic<MUTEX *> windowlock{nullptr};
debugchannel windowchannel{0};

namespace {

// Log levels of the window thread's lines: failures always, the rest as the channel asks.
constexpr int LOGFAIL = 0, LOGNOTE = 2;
#define WINLOG(level, ...) debugprintf(&windowchannel, level, __VA_ARGS__)

// ---- handler table: sorted by message number, changed and searched under windowlock.

struct HANDLERENTRY {
    uint32_t message;
    WINHANDLER handler;
};
// Only the first handlercount entries count. They stay in ascending message order with no
// duplicates, which the binary search in findhandler relies on.
std::array<HANDLERENTRY, WINHANDLER_SIZE> handlers{};
int handlercount = 0;

std::mutex makelock; // making windowlock and the key queue's lock

// ---- window thread state

std::atomic<EVENT> startevent{nullptr}; // published by a starting window thread
std::atomic<int> stopflag{0};
// Two records, because a replacement thread is started while the old one still runs; nextrecord
// flips between 0 and 1 after each successful open.
std::array<THREAD, 2> threadrecords;  // the running window thread's and its successor's
int nextrecord = 0;                   // main thread only
// The thread closemainwindow has to join, null once that is done.
THREAD *windowthreadrecord = nullptr; // main thread only
// Set on entry to windowthread, so closemainwindow can tell that it was called from a handler and
// must not wait for itself.
thread_local bool onwindowthread = false;
std::atomic<int> classregistered{0};
// Once a window has been made, later windowed ones take the stored origin instead of
// WINDISPLAY_UNPLACED.
std::atomic<int> windowexisted{0};
char title[256] = {};                         // written before the first window thread starts
std::array<std::atomic<int>, 2> savedsaver{}; // the screen saver and power-off we switched off

// ---- keyboard hook

std::atomic<int> hookinstalled{0}, hookwanted{0}, hookaltchord{0};
// With no callback set, keyhookproc traps every pair it recognises.
std::atomic<KEYHOOKFUNC> hookcallback{nullptr};
// Called from lib_activate with 1 on gaining and 0 on losing activation, on the window thread and
// so with windowlock held.
std::atomic<ACTIVATEFUNC> activatefunc{nullptr};

// ---- key queue: its own lock; read and write counters run freely, tail - head entries.

struct KEYENTRY {
    uint8_t flags;      // KEYFLAG_EXTENDED and the modifiers when the key went down
    uint8_t scan;       // 7 bits
    uint16_t character; // 0: the reader translates the scan code
};
static_assert(sizeof(KEYENTRY) == 4);

std::atomic<MUTEX *> keyqueuelock{nullptr};
std::array<KEYENTRY, KEYQUEUE_SIZE> keyring{};
// Slots are the counters modulo keylength: with a length of 8, a head of 6 and a tail of 9 mean
// three entries, in slots 6, 7 and 0.
uint32_t keyhead = 0, keytail = 0;
std::atomic<uint32_t> keylength{KEYQUEUE_SIZE}; // changed under the lock, read by the handlers

// Makes the lock on first use. The second test under makelock keeps two threads that both saw null
// from making two locks.
MUTEX *keyqueue() {
    MUTEX *m = keyqueuelock.load();
    if (m) return m;
    std::lock_guard<std::mutex> hold(makelock);
    if (!keyqueuelock.load()) keyqueuelock.store(allocmutex());
    return keyqueuelock.load();
}

// Returns the scan code in the upper half and the character code in the lower, or 0 when no
// readable key waits: scan 0x1E with character 0x61 gives 0x1E0061. With keep set, the key
// returned stays queued, but entries in front of it that translate to nothing are dropped in both
// modes.
uint32_t takekey(bool keep) {
    MUTEX *m = keyqueue();
    lockmutex(m);
    uint32_t result = 0;
    // A key taken from here has had its reading: a tap of it waits for no reader of held keys
    // (the game's), so a key typed into a text field never acts as a game key afterwards.
    while (keyhead != keytail) {
        const KEYENTRY e = keyring[keyhead % keylength];
        // An entry queued with character 0 is translated only now, yet with the modifiers stored
        // when it was queued, so a Shift released since then does not alter it.
        const int code = (e.character ? e.character : translatekeyas(e.scan, e.flags)) & 0xFFFF;
        if (code) {
            if (!keep) {
                keyhead++;
                keytaken(e.scan);
            }
            result = (static_cast<uint32_t>(e.scan) << 16) | static_cast<uint32_t>(code);
            break;
        }
        keyhead++;
        keytaken(e.scan);
    }
    // An empty ring starts again from slot 0; equal counters mean empty wherever they stand, so
    // nothing is lost.
    if (keyhead == keytail) keyhead = keytail = 0;
    unlockmutex(m);
    return result;
}

// ---- helpers

bool ismain(const WINDISPLAY *d, PLATWINDOW window) {
    return window != 0 && window == d->mainhwnd.load();
}

// If the platform cannot tell the origin, the last known one is kept.
void storeorigin(WINDISPLAY *d, PLATWINDOW window) {
    int x = 0, y = 0;
    if (plat_getclientorigin(window, &x, &y)) {
        d->originx.store(x);
        d->originy.store(y);
    }
}

// Index 0 is the screen saver, 1 the power-off. One that is already off is skipped and not
// remembered, so closemainwindow does not switch on something the player had off.
void screensaveroff(bool remember) {
    for (int which = 0; which < 2; which++) {
        if (!plat_screensaveractive(which)) continue;
        plat_setscreensaveractive(which, 0);
        if (remember) savedsaver[static_cast<size_t>(which)].store(1);
    }
}

int keyhookproc(int vk, uint32_t keydata);

void installhook() {
    plat_setkeyhook(keyhookproc);
    hookinstalled.store(1);
}

void uninstallhook() {
    plat_setkeyhook(nullptr);
    hookinstalled.store(0);
}

// Trapped keys: (modifier scan code, key) pairs the callback decides on.
int keyhookproc(int vk, uint32_t keydata) {
    // While another program is in front, its keys are left alone even if the hook is still set.
    if (!windisplay.appactive.load()) return 0;
    int modifier = 0, key = 0;
    // The branches exclude one another: with the chord option on and Alt down only Tab and Escape
    // are looked at, and with Ctrl held only Escape. The single keys below are trapped when
    // neither case applies.
    if (hookaltchord.load() && (keydata & PLATKD_ALT)) {
        if (vk == PLATVK_TAB)
            modifier = 0x38, key = 0x0F;
        else if (vk == PLATVK_ESCAPE)
            modifier = 0x38, key = 0x01;
    } else if (plat_keyheld(PLATVK_CONTROL)) {
        if (vk == PLATVK_ESCAPE) modifier = 0x1D, key = 0x01;
    } else if (vk == PLATVK_LWIN || vk == PLATVK_RWIN || vk == PLATVK_APPS ||
               vk == PLATVK_SNAPSHOT) {
        // These keys come with modifier 0 and a virtual key code, where the chords above pass scan
        // codes; a callback has to tell the two apart by the modifier.
        key = vk;
    }
    if (!key) return 0;
    const KEYHOOKFUNC callback = hookcallback.load();
    return !callback || callback(modifier, key) ? 1 : 0;
}

// A second copy of the program asked this one to come forward.
void forwardmain() {
    if (const PLATWINDOW window = windisplay.mainhwnd.load()) {
        if (plat_isminimised(window)) plat_showwindow(window, PLATSHOW_RESTORE);
        plat_setforeground(window);
    }
}

// ---- message handlers

uint32_t repeatcount(intptr_t second) {
    // Auto-repeat can fold several presses into one message. More than the ring's length could not
    // be stored anyway, so a count of 40 with a length of 16 becomes 16.
    const uint32_t count = static_cast<uint32_t>(second) & PLATKD_REPEAT;
    return std::min(count, keylength.load());
}

// The scan code sits in bits 16 to 22, so 0x001E0001 gives 0x1E. If a table is set in altkeytable
// it remaps the code, and it must cover all 128 indexes.
int messagescan(intptr_t second) {
    const int scan = static_cast<int>((static_cast<uint32_t>(second) >> 16) & 0x7F);
    const uint8_t *table = altkeytable.load();
    return table ? table[scan] & 0x7F : scan;
}

int messageflags(intptr_t second) {
    return (static_cast<uint32_t>(second) & PLATKD_EXTENDED) ? KEYFLAG_EXTENDED : 0;
}

void queuekeys(uint32_t count, int character, int scan, int flags) {
    for (uint32_t i = 0; i < count; i++) queuekey(character, scan, flags);
}

// The low word of first tells whether the window is active, the high word whether it is minimised;
// a window activated while minimised is treated as inactive.
int lib_activate(WINDISPLAY *d, PLATWINDOW window, uint32_t message, uintptr_t first,
                 intptr_t second, intptr_t *result) {
    // The message is claimed with result 0 for any other window, including a new one not yet
    // published in mainhwnd, so appactive and the hook stay as they are.
    if (!ismain(d, window)) return 1;
    const bool active = (first & 0xFFFF) != 0, minimised = ((first >> 16) & 0xFFFF) != 0;
    if (active && !minimised) {
        *result = plat_defwindowproc(window, message, first, second);
        d->appactive.store(1);
        // Caps Lock may have been switched in another window meanwhile.
        capslatch.store(plat_keytoggled(PLATVK_CAPITAL));
        if (hookwanted.load() && !hookinstalled.load()) installhook();
        if (ACTIVATEFUNC f = activatefunc.load()) f(1);
        WINLOG(LOGNOTE, "lib_activate (active)\n");
    } else {
        d->appactive.store(0);
        // hookwanted is left set, which is how the next activation knows to install the hook
        // again.
        if (hookwanted.load() && hookinstalled.load()) uninstallhook();
        WINLOG(LOGNOTE, "lib_activate (inactive)\n");
        if (ACTIVATEFUNC f = activatefunc.load()) f(0);
        plat_showcursor(1);
        // Keys let go while another window has the keyboard send no key-up here, so they would
        // otherwise seem held on return.
        clearkeystate();
        *result = plat_defwindowproc(window, message, first, second);
    }
    return 1;
}

// Serves both size and move messages. It returns 0 so that the default procedure still handles
// them.
int lib_winchange(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    if (ismain(d, window) && !d->fullscreen.load()) {
        storeorigin(d, window);
        if (auto repaint = windisplayhooks.repaint.load()) repaint();
    }
    return 0;
}

int lib_close(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    if (!ismain(d, window)) return 0;
    WINLOG(LOGNOTE, "lib_close\n");
    // The quit message makes plat_getmessage return 0 in the loop, which then installs
    // windowsexittask. Returning 1 keeps the close from the default procedure, so the window stays
    // until the program's own exit takes it down.
    plat_postquitmessage(window, 0);
    return 1;
}

// Only logs: mainhwnd is cleared by windowthread after the window has been destroyed.
int lib_windestroyed(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    WINLOG(LOGNOTE, "lib_windestroyed\n");
    return 0;
}

int lib_paint(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t, intptr_t *result) {
    if (!ismain(d, window)) return 0;
    const bool fullscreen = d->fullscreen.load() != 0;
    if (fullscreen) plat_setforeground(window);
    WINLOG(LOGNOTE, "lib_paint\n");
    MUTEX *lock = liblock.load();
    // windowlock is already held here by the message loop, so the order is windowlock first, then
    // liblock. Code that took them the other way round could deadlock with a paint.
    lockmutex(lock);
    plat_beginpaint(window);
    if (!fullscreen)
        if (auto repaint = windisplayhooks.repaint.load()) repaint();
    plat_endpaint(window);
    unlockmutex(lock);
    *result = 1;
    return 1;
}

// In full screen the erase is claimed without drawing, so the default procedure does not paint a
// background over the picture.
int lib_erasebkgnd(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    return ismain(d, window) && d->fullscreen.load() ? 1 : 0;
}

int lib_setchange(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t second,
                  intptr_t *) {
    if (!ismain(d, window)) return 0;
    const char *section = reinterpret_cast<const char *>(second);
    WINLOG(LOGNOTE, "lib_setchange '%s'", section ? section : "");
    if (d->fullscreen.load()) {
        WINLOG(LOGNOTE, " disable screensaver");
        // A settings change may have switched the saver back on. Remembering it here lets
        // closemainwindow restore it.
        screensaveroff(true);
    }
    WINLOG(LOGNOTE, "\n");
    return 0;
}

int lib_syscommand(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t first, intptr_t,
                   intptr_t *) {
    if (!ismain(d, window)) return 0;
    // The low four bits are masked off before comparing, so 0xF063 is treated as 0xF060. In full
    // screen, commands outside the four listed are swallowed; in a window they all go to the
    // default procedure.
    switch (first & 0xFFF0) {
        case PLATSC_CLOSE:
        case PLATSC_MINIMISE:
        case PLATSC_MAXIMISE:
        case PLATSC_RESTORE: return 0;
        default: return d->fullscreen.load() ? 1 : 0;
    }
}

// Sets the flag and no more; the loop tests it right after this dispatch returns, then leaves and
// destroys the window.
int lib_stopthread(WINDISPLAY *, PLATWINDOW, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    WINLOG(LOGNOTE, "lib_stopthread\n");
    stopflag.store(1);
    return 1;
}

// Queues the characters plat_translatemessage made from key presses that lib_keydown left to the
// default procedure.
int lib_char(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t first, intptr_t second,
             intptr_t *) {
    if (!ismain(d, window)) return 0;
    const int scan = static_cast<int>((static_cast<uint32_t>(second) >> 16) & 0x7F);
    queuekeys(repeatcount(second), static_cast<int>(first & 0xFFFF), scan, messageflags(second));
    WINLOG(LOGNOTE, "lib_char\n");
    return 1;
}

// Takes one of three ways. Raw input queues the scan code with character 0 for takekey to
// translate; a function or cursor key is queued with its extended code; anything else returns 0
// and is queued later by lib_char.
int lib_keydown(WINDISPLAY *d, PLATWINDOW window, uint32_t message, uintptr_t first,
                intptr_t second, intptr_t *) {
    if (!ismain(d, window)) return 0;
    const uint32_t count = repeatcount(second);
    const int scan = messagescan(second);
    keypressed(scan);
    // Caps Lock as it was when the key went down (a Caps Lock key of its own toggles the
    // latch from there as it is queued, or as it is read).
    capslatch.store((static_cast<uint32_t>(second) & PLATKD_CAPS) ? 1 : 0);
    // Alt with the Num Lock/Pause scan code would break into a debugger: nothing here.
    if (rawkeyinput.load()) {
        queuekeys(count, 0, scan, messageflags(second));
        WINLOG(LOGNOTE, "lib_keydown xlate\n");
        return 1;
    }
    if (const int code = extendedkeycode(message, static_cast<int>(first))) {
        queuekeys(count, code, scan, messageflags(second));
        WINLOG(LOGNOTE, "lib_keydown substitution\n");
        return 1;
    }
    WINLOG(LOGNOTE, "lib_keydown default\n");
    return 0;
}

int lib_keyup(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t second, intptr_t *) {
    if (!ismain(d, window)) return 0;
    const int scan = messagescan(second);
    // A release of either Shift clears both scan codes, so neither can be left marked as held.
    if (scan == 0x2A || scan == 0x36) {
        keyreleased(0x2A);
        keyreleased(0x36);
    } else {
        keyreleased(scan);
    }
    return 0;
}

// Packs the buttons as left 1, right 2, middle 4: left and middle together give 5.
int mousebuttonsof(uintptr_t first) {
    return ((first & PLATMK_LBUTTON) ? 1 : 0) | ((first & PLATMK_RBUTTON) ? 2 : 0) |
           ((first & PLATMK_MBUTTON) ? 4 : 0);
}

// Presses and double clicks come here and pass 1 as the last argument to updatemouse; moves and
// releases go to lib_mouse, which passes 0.
int lib_mbutton(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t first, intptr_t second,
                intptr_t *) {
    if (!ismain(d, window)) return 0;
    updatemouse(plat_pointx(second), plat_pointy(second), mousebuttonsof(first), 1);
    WINLOG(LOGNOTE + 2, "lib_mbutton\n");
    return 0;
}

int lib_mouse(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t first, intptr_t second,
              intptr_t *) {
    if (!ismain(d, window)) return 0;
    updatemouse(plat_pointx(second), plat_pointy(second), mousebuttonsof(first), 0);
    WINLOG(LOGNOTE + 2, "lib_mouse\n");
    return 0;
}

int lib_power(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t, intptr_t *result) {
    if (!ismain(d, window)) return 0;
    WINLOG(LOGNOTE, "lib_power\n");
    *result = WINPOWER_DENY;
    return 1;
}

// clang-format off
constexpr HANDLERENTRY mainhandlers[] = {
    {PLATMSG_ACTIVATE, lib_activate},        {PLATMSG_SIZE, lib_winchange},
    {PLATMSG_MOVE, lib_winchange},           {PLATMSG_CLOSE, lib_close},
    {PLATMSG_DESTROY, lib_windestroyed},     {PLATMSG_PAINT, lib_paint},
    {PLATMSG_ERASEBKGND, lib_erasebkgnd},    {PLATMSG_SETTINGCHANGE, lib_setchange},
    {PLATMSG_SYSCOMMAND, lib_syscommand},    {WINMSG_STOPTHREAD, lib_stopthread},
    {PLATMSG_CHAR, lib_char},                {PLATMSG_KEYDOWN, lib_keydown},
    {PLATMSG_SYSKEYDOWN, lib_keydown},       {PLATMSG_KEYUP, lib_keyup},
    {PLATMSG_SYSKEYUP, lib_keyup},           {PLATMSG_LBUTTONDOWN, lib_mbutton},
    {PLATMSG_MBUTTONDOWN, lib_mbutton},      {PLATMSG_RBUTTONDOWN, lib_mbutton},
    {PLATMSG_LBUTTONDBLCLK, lib_mbutton},    {PLATMSG_MBUTTONDBLCLK, lib_mbutton},
    {PLATMSG_RBUTTONDBLCLK, lib_mbutton},    {PLATMSG_LBUTTONUP, lib_mouse},
    {PLATMSG_MBUTTONUP, lib_mouse},          {PLATMSG_RBUTTONUP, lib_mouse},
    {PLATMSG_MOUSEMOVE, lib_mouse},          {PLATMSG_POWERBROADCAST, lib_power},
};
// clang-format on
static_assert(std::size(mainhandlers) == 26);

// The entry of a message, or -1; the caller holds windowlock.
int findhandler(uint32_t message) {
    // The search stops at handlercount, since the zeroed entries behind it would break the
    // ascending order.
    const auto end = handlers.begin() + handlercount;
    const auto it =
        std::lower_bound(handlers.begin(), end, message,
                         [](const HANDLERENTRY &e, uint32_t m) { return e.message < m; });
    return it != end && it->message == message ? static_cast<int>(it - handlers.begin()) : -1;
}

// The window procedure of the main window. The message loop holds windowlock around
// dispatch; the other ways in (the destroy message, a notify message sent from a handler)
// come on the window thread with the lock held too.
intptr_t mainwndproc(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second) {
    const int i = findhandler(message);
    const int level = i >= 0 ? 3 : 4;
    WINLOG(level, "MSG=%08x [%1x %08x %08x] %c", message, window != 0 ? 1 : 0,
           static_cast<unsigned>(first), static_cast<unsigned>(second), i >= 0 ? '=' : ';');
    WINLOG(level, "\n");
    if (i >= 0) {
        // Stays 0 unless the handler writes it. The value is used only when the handler returns
        // nonzero; otherwise the message goes on to the default procedure.
        intptr_t result = 0;
        if (handlers[static_cast<size_t>(i)].handler(&windisplay, window, message, first, second,
                                                     &result))
            return result;
    }
    return plat_defwindowproc(window, message, first, second);
}

PLATWINDOW createmainwindow(WINDISPLAY *d) {
    PLATWINDOWDESC desc{};
    desc.title = title;
    desc.proc = mainwndproc;
    if (d->fullscreen.load()) {
        desc.fullscreen = 1;
        // A full-screen window takes the size of the screen, whatever width and height the caller
        // asked for.
        plat_screensize(&desc.width, &desc.height);
    } else {
        desc.resizable = (displaysetup.load() & DISPLAYSETUP_WINDOWSTYLE) ? 1 : 0;
        const bool before = windowexisted.load() != 0;
        desc.x = before ? d->originx.load() : WINDISPLAY_UNPLACED;
        desc.y = before ? d->originy.load() : WINDISPLAY_UNPLACED;
        desc.width = d->width.load();
        desc.height = d->height.load();
    }
    WINLOG(6, "[WIND] creating new window @ %d,%d size=%dx%d\n", desc.x, desc.y, desc.width,
           desc.height);
    const PLATWINDOW window = plat_createwindow(&desc);
    if (!window) {
        WINLOG(LOGFAIL, "[WIND] the main window could not be made (error %d)\n", errno);
        return 0;
    }
    WINLOG(6, "[WIND] created new window\n");
    windowexisted.store(1);
    if (desc.fullscreen) plat_showcursor(0);
    // The letters come out in the case the keyboard's Caps Lock light shows. The lock keys are
    // left as the player set them: a press made here would reach only this program's picture
    // of the keyboard, never the keyboard, and leave the two at odds for the session.
    capslatch.store(plat_keytoggled(PLATVK_CAPITAL));
    return window;
}

// Makes the window, waits until the opener has closed the old one, then publishes its own and runs
// the message loop. The window belongs to this thread from creation to destruction.
void windowthread() {
    onwindowthread = true;
    const PLATWINDOW window = createmainwindow(&windisplay);
    const EVENT start = createevent();
    // Storing the event tells openmainwindow that creation has finished, whether or not it worked.
    startevent.store(start);
    waitevent(start);
    closeevent(start);
    if (window) {
        windisplay.mainhwnd.store(window);
        // A stop request meant for the previous thread must not end this loop after its first
        // message.
        stopflag.store(0);
        // A key held in the window that went was released to no window: it is up here.
        clearkeystate();
    }
    // Clearing the event ends the opener's wait, so it comes after mainhwnd is stored. After a
    // failed creation mainhwnd is still 0, and the opener reports that.
    startevent.store(nullptr);
    if (!window) return;
    WINLOG(4, "[WIND] starting message loop\n");

    if (windisplay.fullscreen.load()) {
        plat_setforeground(window);
        windisplay.originx.store(0);
        windisplay.originy.store(0);
    } else {
        storeorigin(&windisplay, window);
    }
    plat_activatewindow(window);
    windisplay.appactive.store(1);

    MUTEX *lock = windowlock.load();
    while (windisplay.mainhwnd.load() == window) {
        PLATMSG msg;
        WINLOG(5, "GetMsg@%08x::\n", tickcount.load());
        const int got = plat_getmessage(window, &msg);
        if (got < 0) break;
        if (got == 0) {
            WINLOG(LOGNOTE, "quit message recieved - installing windowsexittask\n");
            // The exit is left to a system task. This thread goes on serving the window meanwhile,
            // because closing it needs the loop to receive the stop message.
            addsystemtask(windowsexittask, 1, 10);
            continue;
        }
        // Taken only once a message has arrived, so setwinhandler and getwinhandler are not shut
        // out while the loop sits waiting.
        lockmutex(lock);
        const bool keydown = msg.message == PLATMSG_KEYDOWN || msg.message == PLATMSG_SYSKEYDOWN;
        // Keys that lib_keydown queues itself are not translated here; otherwise a character
        // message could follow and the same press would be queued twice.
        if (!rawkeyinput.load() &&
            !(keydown && extendedkeycode(msg.message, static_cast<int>(msg.first))))
            plat_translatemessage(&msg);
        plat_dispatchmessage(&msg);
        unlockmutex(lock);
        WINLOG(5, "GMDone@%08x!!\n", tickcount.load());
        // The exchange consumes the request as it reads it.
        if (stopflag.exchange(0)) break;
        if (windisplay.fullscreen.load()) {
            // After each message a full-screen window hides the cursor again, unless the hook
            // reports a locked surface. If it has lost activation without being minimised, it asks
            // for the foreground.
            if (windisplay.appactive.load()) {
                const auto locked = windisplayhooks.surfacelocked.load();
                if (!locked || !locked()) plat_showcursor(0);
            } else if (!plat_isminimised(window)) {
                plat_setforeground(window);
            }
        }
    }

    // The display is disposed of while its window still exists. The lock covers the destruction
    // too, because the destroy message runs mainwndproc, which searches the handler table.
    lockmutex(lock);
    if (const auto exists = windisplayhooks.ddrawexists.load(); exists && exists()) {
        WINLOG(LOGNOTE, "Dispose library DirectDraw\n");
        if (const auto dispose = windisplayhooks.dispose.load()) dispose(&windisplay);
    }
    WINLOG(LOGNOTE, "Destroy window\n");
    plat_destroywindow(window);
    unlockmutex(lock);
    PLATWINDOW expected = window;
    // This is what closemainwindow waits for, so it follows the destruction. The exchange clears
    // the field only if it still names this window.
    windisplay.mainhwnd.compare_exchange_strong(expected, 0);
    WINLOG(LOGNOTE, "message loop terminated\n");
}

// The title: the one single-instance check was given, else the program's path.
void taketitle() {
    if (title[0]) return;
    const char *name = instancename();
    // Declared outside the block because name may point into it until the snprintf below.
    // Arguments in /proc/self/cmdline end in a null byte, so reading up to the first one gives the
    // program's path.
    std::string path;
    if (!name) {
        std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
        std::getline(cmdline, path, '\0');
        name = path.empty() ? "DLL" : path.c_str();
    }
    std::snprintf(title, sizeof title, "%s", name);
}

// Waits without blocking the system tasks, which go on running between the tests.
void pumpuntil(bool (*done)()) {
    while (!done()) {
        systemtasks(0);
        threadsleep(0);
    }
}

} // namespace

// ---- locks

void makewindowlock() {
    // Tested again under makelock, for the same reason as in keyqueue.
    if (windowlock.load()) return;
    std::lock_guard<std::mutex> hold(makelock);
    if (!windowlock.load()) windowlock.store(allocmutex());
}

void enterwindowlock() {
    makewindowlock();
    lockmutex(windowlock.load());
}

void leavewindowlock() { unlockmutex(windowlock.load()); }

// ---- the window

int quitsignaltask(int, int32_t);

// Returns the window, or 0 if the thread or its window could not be made. The first call also does
// the one-time set-up. It uses nextrecord and windowthreadrecord without a lock, so it belongs on
// the main thread.
PLATWINDOW openmainwindow(int width, int height, int fullscreen) {
    makewindowlock();
    WINLOG(4, "[WIND] openmainwindow(%d,%d,%d)\n", width, height, fullscreen);
    if (!classregistered.load()) {
        taketitle();
        if (!plat_windowstart())
            FATALERROR("initgraphics - FAILED WINDOWS CALL REGISTERCLASS (%d)", errno);
        keyqueue();
        setkeyqueuesize(KEYQUEUE_SIZE);
        // A handler set earlier for one of these messages is replaced here; a program's own
        // handlers for them have to be set after the first open.
        for (const HANDLERENTRY &e : mainhandlers) setwinhandler(e.message, e.handler);
        plat_setforwardhandler(forwardmain);
        plat_catchquitsignals();
        addsystemtask(quitsignaltask, 5, 5);
        classregistered.store(1);
    } else if (const PLATWINDOW current = windisplay.mainhwnd.load();
               current && (windisplay.fullscreen.load() != 0) != (fullscreen != 0)) {
        centrewindow(width, height);
        return current;
    }

    windisplay.fullscreen.store(fullscreen ? 1 : 0);
    windisplay.appactive.store(1);
    windisplay.width.store(width);
    windisplay.height.store(height);
    THREAD *record = &threadrecords[static_cast<size_t>(nextrecord)];
    jointhread(record); // a thread that ended without being waited for
    if (!createthread(windowthread, 0, 1, record)) return 0;

    // The handshake: the new thread makes its window and waits; the old window goes first.
    pumpuntil([] { return startevent.load() != nullptr; });
    // The old window stays up until its successor exists. This call returns only when the old
    // thread has cleared mainhwnd, so the new thread can then store its window there.
    if (windisplay.mainhwnd.load()) closemainwindow();
    setevent(startevent.load());
    pumpuntil([] { return startevent.load() == nullptr; });
    const PLATWINDOW window = windisplay.mainhwnd.load();
    if (!window) {
        jointhread(record);
        return 0;
    }
    windowthreadrecord = record;
    // The running thread keeps its record, and the next open uses the other one.
    nextrecord ^= 1;

    if (fullscreen) {
        // Cleared first, so that only what this call switches off is switched on again at close.
        for (auto &saved : savedsaver) saved.store(0);
        screensaveroff(true);
    } else {
        bringtofront(&windisplay);
        centrewindow(width, height);
        for (auto &saved : savedsaver) saved.store(0);
    }
    return window;
}

void closemainwindow() {
    WINLOG(LOGNOTE, "[WIND] closemainwindow\n");
    const PLATWINDOW window = windisplay.mainhwnd.load();
    if (!window) return;
    if (onwindowthread) { // a handler cannot wait for its own thread: stop after it
        stopflag.store(1);
        return;
    }
    for (int which = 0; which < 2; which++)
        if (savedsaver[static_cast<size_t>(which)].exchange(0)) plat_setscreensaveractive(which, 1);
    WINLOG(LOGNOTE, "[WIND] stopping main window thread\n");
    bool posted = false;
    // The post is repeated until it succeeds once, since a full queue can refuse it. The loop then
    // waits for the window thread to clear mainhwnd, running system tasks so that they do not
    // stall.
    while (windisplay.mainhwnd.load() == window) {
        if (!posted) posted = plat_postmessage(window, WINMSG_STOPTHREAD, 0, 0) != 0;
        systemtasks(0);
        threadsleep(0);
    }
    WINLOG(LOGNOTE, "[WIND] main window has closed\n");
    if (windowthreadrecord) {
        // mainhwnd is cleared shortly before the thread function returns, so the join waits out
        // the remainder and frees the record for reuse.
        jointhread(windowthreadrecord);
        windowthreadrecord = nullptr;
    }
}

// Returns 1 if the message was handed over and 0 if there is no window or the call failed. A
// nonzero notify uses the notify call instead of posting.
int sendwinmessage(uint32_t message, uintptr_t first, intptr_t second, int notify) {
    WINLOG(3, "sendwinmessage(%08x, %08x, %08x, %d)\n", message, static_cast<unsigned>(first),
           static_cast<unsigned>(second), notify);
    const PLATWINDOW window = windisplay.mainhwnd.load();
    if (!window) return 0;
    errno = 0;
    const int sent = notify ? plat_sendnotifymessage(window, message, first, second)
                            : plat_postmessage(window, message, first, second);
    if (!sent) {
        const int why = errno;
        WINLOG(LOGFAIL, "sendwinmessage = %d\n", why & 0xFFFF);
        // Logging may change errno, and sendwinrequest decides by it whether to try again.
        errno = why;
        return 0;
    }
    return 1;
}

int sendwinrequest(uint32_t message, uintptr_t first, intptr_t second) {
    // System tasks are run during the wait only if the caller is the main thread; other threads
    // just sleep.
    const bool mainthread = ismainthread(nullptr) != 0;
    while (!sendwinmessage(message, first, second, 0)) {
        if (errno != ENOBUFS) return 0;
        // The window thread is behind (a busy machine, a burst of input): it empties its
        // queue as it runs, so the request waits for room instead of being lost.
        threadsleep(1);
        if (mainthread) systemtasks(0);
    }
    return 1;
}

// Replaces, removes (null handler) or inserts an entry, and returns 1 if the table was changed. It
// returns 0 when there is nothing to remove or the table is full.
int setwinhandler(uint32_t message, WINHANDLER handler) {
    enterwindowlock();
    int result = 0;
    const int i = findhandler(message);
    if (i >= 0) {
        if (handler) {
            handlers[static_cast<size_t>(i)].handler = handler;
        } else {
            // Moves the later entries down one place to keep the order without a gap, then clears
            // the slot left over at the end.
            std::copy(handlers.begin() + i + 1, handlers.begin() + handlercount,
                      handlers.begin() + i);
            handlers[static_cast<size_t>(--handlercount)] = {};
        }
        result = 1;
    } else if (handler && handlercount < WINHANDLER_SIZE) {
        const auto end = handlers.begin() + handlercount;
        const auto at =
            std::upper_bound(handlers.begin(), end, message,
                             [](uint32_t m, const HANDLERENTRY &e) { return m < e.message; });
        // Makes room at the sorted place: inserting 6 into 2, 5, 8 moves 8 up one slot and puts 6
        // before it. The size test above guarantees that the slot at end exists.
        std::copy_backward(at, end, end + 1);
        *at = {message, handler};
        handlercount++;
        result = 1;
    }
    leavewindowlock();
    return result;
}

WINHANDLER getwinhandler(uint32_t message) {
    enterwindowlock();
    const int i = findhandler(message);
    const WINHANDLER handler = i >= 0 ? handlers[static_cast<size_t>(i)].handler : nullptr;
    leavewindowlock();
    return handler;
}

void setactivatefunc(ACTIVATEFUNC function) { activatefunc.store(function); }

void setmousepos(WINDISPLAY *display, int x, int y) {
    if (!display) display = &windisplay;
    plat_warpmouse(display->mainhwnd.load(), x, y);
    plat_showcursor(0);
}

// ---- key queue

void queuekey(int character, int scan, int flags) {
    MUTEX *m = keyqueue();
    lockmutex(m);
    // Caps Lock counts from its key-down on, for the keys typed after it whenever they are read.
    if (character == 0 && (scan & 0x7F) == 0x3A) capslatch.fetch_xor(1);
    // Modifiers are taken now and stored with the key, since they may have changed by the time it
    // is read.
    const int modifiers = keymodifiers();
    // When the ring is full the new key is dropped and the older ones are kept.
    if (keytail - keyhead < keylength)
        keyring[keytail++ % keylength] = {static_cast<uint8_t>((flags & 0xFF) | modifiers),
                                          static_cast<uint8_t>(scan & 0x7F),
                                          static_cast<uint16_t>(character)};
    unlockmutex(m);
}

uint32_t readkeyqueue() { return takekey(false); }

uint32_t peekkeyqueue() { return takekey(true); }

// The size is held between 1 and KEYQUEUE_SIZE, so the modulo never divides by zero. Waiting keys
// are discarded, because a new length would map their counters to other slots.
void setkeyqueuesize(int n) {
    MUTEX *m = keyqueue();
    lockmutex(m);
    keylength.store(static_cast<uint32_t>(std::clamp(n, 1, KEYQUEUE_SIZE)));
    keyhead = keytail = 0;
    unlockmutex(m);
}

// ---- keyboard hook

void setkeyhook(int altchord, KEYHOOKFUNC callback) {
    hookaltchord.store(altchord ? 1 : 0);
    hookcallback.store(callback);
    // Installed at once, even if the window is inactive; keyhookproc tests appactive itself, and
    // lib_activate removes and restores the hook from then on.
    if (!hookinstalled.load()) installhook();
    hookwanted.store(1);
}

void removekeyhook() {
    if (!windisplay.fullscreen.load()) return;
    if (hookinstalled.load()) uninstallhook();
    hookwanted.store(0);
}

// ---- placement

void positionwindow(int x, int y, int width, int height) {
    const PLATWINDOW window = windisplay.mainhwnd.load();
    if (!window) return;
    plat_setwindowpos(window, x, y, width, height);
    // The client area's origin is read back, as it can differ from the x and y asked for when the
    // window has a frame.
    storeorigin(&windisplay, window);
    windisplay.width.store(width);
    windisplay.height.store(height);
}

// On a 1920 by 1080 screen, a 640 by 480 window goes to 640, 300. A window larger than the screen
// gets negative coordinates.
void centrewindow(int width, int height) {
    int sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    positionwindow((sw - width) / 2, (sh - height) / 2, width, height);
}

// Changes position and size only; windisplay.fullscreen and the window's style stay as they were.
void fullscreenwindow() {
    int sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    positionwindow(0, 0, sw, sh);
}

// Polls for a quit signal (SIGTERM, SIGINT, SIGHUP): the program then leaves as it does
// when its window is closed, through the exit list.
int quitsignaltask(int, int32_t) {
    if (!plat_quitsignal()) return 0;
    WINLOG(1, "Signal %d: leaving.\n", plat_quitsignal());
    removesystemtask(quitsignaltask);
    return windowsexittask(0, 0);
}

int windowsexittask(int, int32_t) {
    WINLOG(1, "System task forcing exit.\n");
    if (const auto select = windisplayhooks.nullwindow.load()) select();
    // Removed before leaving, because closing the window during the exit runs system tasks again
    // and would otherwise start this one a second time.
    removesystemtask(windowsexittask);
    exitprogram();
}

// Gives the key's code in the high byte with a zero low byte, or 0 for keys that are left to
// character translation. The message loop and lib_keydown both ask it, so they agree on which keys
// are queued directly.
int extendedkeycode(uint32_t message, int vk) {
    if (message != PLATMSG_KEYDOWN && message != PLATMSG_SYSKEYDOWN) return 0;
    // F1 to F10 run on from 0x3B: F3 gives 0x3D00. F11 and F12 do not continue that row and have
    // their own cases below.
    if (vk >= PLATVK_F1 && vk <= PLATVK_F10) return (0x3B + vk - PLATVK_F1) << 8;
    switch (vk) {
        case PLATVK_PRIOR:
        case PLATVK_NUMPAD0 + 9: return 0x4900;
        case PLATVK_NEXT:
        case PLATVK_NUMPAD0 + 3: return 0x5100;
        case PLATVK_END:
        case PLATVK_NUMPAD0 + 1: return 0x4F00;
        case PLATVK_HOME:
        case PLATVK_NUMPAD0 + 7: return 0x4700;
        case PLATVK_LEFT:
        case PLATVK_NUMPAD0 + 4: return 0x4B00;
        case PLATVK_UP:
        case PLATVK_NUMPAD0 + 8: return 0x4800;
        case PLATVK_RIGHT:
        case PLATVK_NUMPAD0 + 6: return 0x4D00;
        case PLATVK_DOWN:
        case PLATVK_NUMPAD0 + 2: return 0x5000;
        case PLATVK_INSERT:
        case PLATVK_NUMPAD0: return 0x5200;
        case PLATVK_DELETE: return 0x5300;
        case PLATVK_NUMPAD0 + 5: return 0x4C00;
        case PLATVK_F1 + 10: return 0x8700;
        case PLATVK_F1 + 11: return 0x8800;
        default: return 0;
    }
}

PLATWINDOW getmainhwnd() { return windisplay.mainhwnd.load(); }

// Both are tested because openmainwindow sets appactive before the new window is published.
int isappactive() { return windisplay.appactive.load() && windisplay.mainhwnd.load() ? 1 : 0; }

void bringtofront(WINDISPLAY *display) {
    if (!display) display = &windisplay;
    if (const PLATWINDOW window = display->mainhwnd.load()) plat_setforeground(window);
}
