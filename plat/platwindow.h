// The window stand-in: windows with message queues, the input they receive as messages,
// the cursor, the screen saver and the picture a window shows.
//
// Two back ends sit behind one interface, chosen at the first call: SDL2 video, where one
// host thread owns every SDL call (start-up, windows, event pumping, presenting), when a
// display exists or SDL_VIDEODRIVER names a driver; otherwise a null back end with no
// screen, whose windows receive only what is handed to the plat_event entry points. Both
// turn input into the same messages: keys carry PC set-1 scan codes and virtual-key codes,
// mouse positions are scaled back from the window's pixels to its logical client size,
// and the keyboard hook filters key events before they are posted.
//
// A window belongs to the thread that made it: that thread gets its messages, dispatches
// them to the window's procedure and destroys it. Any thread may post to it.
#pragma once

#include <cstdint>

using PLATWINDOW = uint32_t; // a window handle; 0 means none

struct PLATMSG {
    PLATWINDOW window;
    uint32_t message;
    uintptr_t first; // the first parameter
    intptr_t second; // the second parameter
};

// A window procedure: the answer of a message.
using PLATWNDPROC = intptr_t (*)(PLATWINDOW window, uint32_t message, uintptr_t first,
                                 intptr_t second);

constexpr int PLAT_MAXWINDOWS = 8;   // windows at one time
constexpr int PLAT_QUEUESIZE = 1024; // messages a window's queue holds

enum : int { PLATBACK_NULL = 1, PLATBACK_SDL = 2 };

// Message numbers.
enum : uint32_t {
    PLATMSG_DESTROY = 0x0002,
    PLATMSG_MOVE = 0x0003,     // second: client origin (x low, y high word)
    PLATMSG_SIZE = 0x0005,     // first: PLATSIZE_*; second: client size
    PLATMSG_ACTIVATE = 0x0006, // first: state (low word), minimised (high word)
    PLATMSG_PAINT = 0x000F,
    PLATMSG_CLOSE = 0x0010,
    PLATMSG_QUIT = 0x0012, // first: the exit code
    PLATMSG_ERASEBKGND = 0x0014,
    PLATMSG_SETTINGCHANGE = 0x001A, // second: the section name (const char *) or 0
    PLATMSG_KEYDOWN = 0x0100,       // first: virtual key; second: key data
    PLATMSG_KEYUP = 0x0101,
    PLATMSG_CHAR = 0x0102, // first: the character; second: key data
    PLATMSG_SYSKEYDOWN = 0x0104,
    PLATMSG_SYSKEYUP = 0x0105,
    PLATMSG_SYSCHAR = 0x0106,
    PLATMSG_SYSCOMMAND = 0x0112, // first: PLATSC_*
    PLATMSG_MOUSEMOVE = 0x0200,  // first: PLATMK_* bits; second: client point
    PLATMSG_LBUTTONDOWN = 0x0201,
    PLATMSG_LBUTTONUP = 0x0202,
    PLATMSG_LBUTTONDBLCLK = 0x0203,
    PLATMSG_RBUTTONDOWN = 0x0204,
    PLATMSG_RBUTTONUP = 0x0205,
    PLATMSG_RBUTTONDBLCLK = 0x0206,
    PLATMSG_MBUTTONDOWN = 0x0207,
    PLATMSG_MBUTTONUP = 0x0208,
    PLATMSG_MBUTTONDBLCLK = 0x0209,
    PLATMSG_POWERBROADCAST = 0x0218, // first: PLATPBT_*
    PLATMSG_USER = 0x0400,           // the first private message number
};

enum : uint32_t { PLATWA_INACTIVE = 0, PLATWA_ACTIVE = 1 };
enum : uint32_t { PLATSIZE_RESTORED = 0, PLATSIZE_MINIMISED = 1 };
enum : uint32_t {
    PLATSC_SIZE = 0xF000,
    PLATSC_MOVE = 0xF010,
    PLATSC_MINIMISE = 0xF020,
    PLATSC_MAXIMISE = 0xF030,
    PLATSC_CLOSE = 0xF060,
    PLATSC_RESTORE = 0xF120,
    PLATSC_SCREENSAVE = 0xF140,
    PLATSC_MONITORPOWER = 0xF170,
};
enum : uint32_t { PLATPBT_QUERYSUSPEND = 0 };
// Mouse message button bits.
enum : uint32_t {
    PLATMK_LBUTTON = 0x01,
    PLATMK_RBUTTON = 0x02,
    PLATMK_SHIFT = 0x04,
    PLATMK_CONTROL = 0x08,
    PLATMK_MBUTTON = 0x10
};
// plat_showwindow.
enum : int { PLATSHOW_HIDE = 0, PLATSHOW_NORMAL = 1, PLATSHOW_MINIMISE = 6, PLATSHOW_RESTORE = 9 };

// Key data, the second parameter of key and character messages.
constexpr uint32_t PLATKD_REPEAT = 0x0000FFFF;   // repeat count
constexpr uint32_t PLATKD_SCAN = 0x00FF0000;     // scan code
constexpr uint32_t PLATKD_EXTENDED = 0x01000000; // an extended (E0-prefixed) key
// The modifiers as the key was pressed, which the character translation goes by.
constexpr uint32_t PLATKD_SHIFT = 0x02000000;
constexpr uint32_t PLATKD_CTRL = 0x04000000;
constexpr uint32_t PLATKD_CAPS = 0x08000000;
constexpr uint32_t PLATKD_ALT = 0x20000000;      // Alt is held
constexpr uint32_t PLATKD_PREVIOUS = 0x40000000; // the key was down before
constexpr uint32_t PLATKD_UP = 0x80000000;       // the key is being released

// Virtual-key codes.
enum : int {
    PLATVK_BACK = 0x08,
    PLATVK_TAB = 0x09,
    PLATVK_CLEAR = 0x0C,
    PLATVK_RETURN = 0x0D,
    PLATVK_SHIFT = 0x10,
    PLATVK_CONTROL = 0x11,
    PLATVK_MENU = 0x12, // Alt
    PLATVK_PAUSE = 0x13,
    PLATVK_CAPITAL = 0x14, // Caps Lock
    PLATVK_ESCAPE = 0x1B,
    PLATVK_SPACE = 0x20,
    PLATVK_PRIOR = 0x21, // Page Up
    PLATVK_NEXT = 0x22,  // Page Down
    PLATVK_END = 0x23,
    PLATVK_HOME = 0x24,
    PLATVK_LEFT = 0x25,
    PLATVK_UP = 0x26,
    PLATVK_RIGHT = 0x27,
    PLATVK_DOWN = 0x28,
    PLATVK_SNAPSHOT = 0x2C, // Print Screen
    PLATVK_INSERT = 0x2D,
    PLATVK_DELETE = 0x2E,
    PLATVK_0 = 0x30, // '0'..'9' are 0x30..0x39, 'A'..'Z' are 0x41..0x5A
    PLATVK_A = 0x41,
    PLATVK_LWIN = 0x5B,
    PLATVK_RWIN = 0x5C,
    PLATVK_APPS = 0x5D,
    PLATVK_NUMPAD0 = 0x60, // ..PLATVK_NUMPAD0 + 9
    PLATVK_MULTIPLY = 0x6A,
    PLATVK_ADD = 0x6B,
    PLATVK_SUBTRACT = 0x6D,
    PLATVK_DECIMAL = 0x6E,
    PLATVK_DIVIDE = 0x6F,
    PLATVK_F1 = 0x70, // ..PLATVK_F1 + 11
    PLATVK_F10 = 0x79,
    PLATVK_NUMLOCK = 0x90,
    PLATVK_SCROLL = 0x91,
    PLATVK_LSHIFT = 0xA0,
    PLATVK_RSHIFT = 0xA1,
    PLATVK_LCONTROL = 0xA2,
    PLATVK_RCONTROL = 0xA3,
    PLATVK_LMENU = 0xA4,
    PLATVK_RMENU = 0xA5,
    PLATVK_OEM_1 = 0xBA,      // ;:
    PLATVK_OEM_PLUS = 0xBB,   // =+
    PLATVK_OEM_COMMA = 0xBC,  // ,<
    PLATVK_OEM_MINUS = 0xBD,  // -_
    PLATVK_OEM_PERIOD = 0xBE, // .>
    PLATVK_OEM_2 = 0xBF,      // /?
    PLATVK_OEM_3 = 0xC0,      // `~
    PLATVK_OEM_4 = 0xDB,      // [{
    PLATVK_OEM_5 = 0xDC,      // \|
    PLATVK_OEM_6 = 0xDD,      // ]}
    PLATVK_OEM_7 = 0xDE,      // '"
    PLATVK_OEM_102 = 0xE2,    // the extra key of 102-key keyboards
};

// A point in a message's second parameter: x in the low word, y in the high word, each a
// signed 16-bit value.
inline intptr_t plat_point(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(x) & 0xFFFFu) |
                                 ((static_cast<uint32_t>(y) & 0xFFFFu) << 16));
}
inline int plat_pointx(intptr_t p) { return static_cast<int16_t>(p & 0xFFFF); }
inline int plat_pointy(intptr_t p) { return static_cast<int16_t>((p >> 16) & 0xFFFF); }

// ---- back end

// The back end in use (PLATBACK_*), started on the first call. When SDL cannot start, the
// null back end stands in if running without a screen was asked for (plat_headlessasked);
// otherwise the start fails: 0, with a line on stderr saying that no display answered.
int plat_windowstart();
// Test seam: the back end the first start takes (0: decide as usual). No effect later.
void plat_windowchoose(int backend);
// Called as the process exits: on the thread of its own that the SDL back end runs the
// display on, ends the process at once with status 1 and a line that says why. The X
// library exits from that thread when a window is destroyed under the program or the
// connection to the X server is lost, while the program's own threads may still be drawing
// into the display that its exit functions would take down. Elsewhere it does nothing. The
// back end runs it at exit from its start, the module loader from each load (ahead of the
// module's own teardown), and the library's exit list first as well.
void plat_exitfromwindowhost();

// ---- windows

struct PLATWINDOWDESC {
    const char *title;
    int x, y;          // the client origin on the screen; below -5000: let the system place it
    int width, height; // the logical client size
    int fullscreen;    // covers the screen; the logical size is scaled onto it
    int resizable;     // the user may resize it (windowed only)
    PLATWNDPROC proc;
};

// A new window owned by the calling thread; 0 when none can be made (errno is set).
PLATWINDOW plat_createwindow(const PLATWINDOWDESC *desc);
// Sends the destroy message to the window's procedure and removes the window and its queue.
// Only the owning thread may destroy a window. 1 on success.
int plat_destroywindow(PLATWINDOW window);
int plat_iswindow(PLATWINDOW window);

// ---- messages

// Appends a message to the window's queue; 0 (with errno set) when the window does not
// exist or its queue is full. Mouse moves are merged with a mouse move still queued last.
int plat_postmessage(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second);
// On the owning thread calls the procedure at once; from another thread posts the message
// and does not wait. 0 with errno set when it could not be delivered.
int plat_sendnotifymessage(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second);
// Marks the queue to answer the quit message once it holds nothing else.
int plat_postquitmessage(PLATWINDOW window, int code);
// Waits for the next message: posted messages in order, then the quit message (answer 0),
// then a paint message when the window needs painting. 1 for a message, 0 for quit, -1
// when the window does not exist.
int plat_getmessage(PLATWINDOW window, PLATMSG *msg);
// As plat_getmessage without waiting: 1 message, 0 quit, -1 nothing or no window.
int plat_peekmessage(PLATWINDOW window, PLATMSG *msg);
// For a key-down message of a key that makes a character under the modifiers its key data
// records, posts the character message (a system character with Alt held) carrying the
// same key data, ahead of everything queued, so it is read next. 1 when one was posted.
int plat_translatemessage(const PLATMSG *msg);
// Calls the window procedure with the message; 0 when the window does not exist.
intptr_t plat_dispatchmessage(const PLATMSG *msg);
// The system's own handling: system commands close (sends the close message), minimise
// and restore; Alt+F4 becomes a close command; close destroys the window; paint validates.
intptr_t plat_defwindowproc(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second);
// Painting: the window needs no painting after plat_endpaint.
void plat_beginpaint(PLATWINDOW window);
void plat_endpaint(PLATWINDOW window);

// ---- placement and focus

// Moves and sizes the window's client area (screen co-ordinates, logical size). A full
// screen window keeps covering the screen and only takes the new logical size.
int plat_setwindowpos(PLATWINDOW window, int x, int y, int width, int height);
int plat_getclientorigin(PLATWINDOW window, int *x, int *y);
int plat_getclientsize(PLATWINDOW window, int *width, int *height);
int plat_showwindow(PLATWINDOW window, int how); // PLATSHOW_*
int plat_isminimised(PLATWINDOW window);
// Asks for the window to come to the front. Whether it gets the focus is the user's
// matter: the null back end never moves the focus here.
int plat_setforeground(PLATWINDOW window);
// Gives the window the focus: the window that had it is sent the deactivation, this one
// the activation. Nothing when it has the focus already.
int plat_activatewindow(PLATWINDOW window);
PLATWINDOW plat_activewindow(); // the window with the focus, 0 for none
// The logical screen: the mode set with plat_setscreenmode, else the desktop's size.
void plat_screensize(int *width, int *height);
// 0, 0: the desktop's size again. Full-screen windows take the screen's new size as their
// logical size.
void plat_setscreenmode(int width, int height);
// The window's host identifier (an SDL window id), 0 for the null back end.
uint32_t plat_windowhostid(PLATWINDOW window);

// ---- cursor, screen saver, presenting

void plat_showcursor(int show);
int plat_cursorvisible();
// Puts the pointer at a point of the window's client area (logical co-ordinates), on the
// real pixel that maps back to it. Given no live window (0: none is open), the point is kept,
// as a system cursor moved with no window would stay there, and the next window made puts
// the pointer on it; the result is then 0. Wherever the scaling of a window's positions
// changes later (a picture of another size presented, the window resized, a full-screen
// window taking a new screen mode), the pointer is put back on the logical point last given
// here or last reported in a mouse message, so the program's idea of where the pointer is
// and where a click there is reported stay one. Mouse moves still queued for the window
// when the pointer is put are dropped: they are older than the point put.
int plat_warpmouse(PLATWINDOW window, int x, int y);
// The last point plat_warpmouse was given, and how many calls there were.
void plat_lastwarp(PLATWINDOW *window, int *x, int *y, uint32_t *count);
// The real pixel of its window the pointer was last put on (by a warp or by keeping its
// logical point): where a back end's pointer stands until the user moves it.
void plat_lastwarpreal(int *x, int *y);
// which 0: the screen saver, 1: power-off of the screen.
int plat_screensaveractive(int which);
void plat_setscreensaveractive(int which, int on);
// Shows a picture of 32-bit 0x00RRGGBB pixels in the window, scaled to fit with its
// proportions kept. The pixels are copied: on SDL the host thread shows them in its turn,
// and a newer picture replaces one it has not shown yet. 1 on success; 0 for bad arguments,
// or on SDL when the picture before could not be shown.
int plat_present(PLATWINDOW window, const uint32_t *pixels, int width, int height, int pitchbytes);
uint32_t plat_presentcount(); // pictures shown so far

// ---- keyboard

// The keyboard hook: called for every key event before it becomes a message, with the
// virtual key (left and right modifiers apart) and the key data; non-zero swallows the
// event. Null removes it.
using PLATKEYHOOK = int (*)(int vk, uint32_t keydata);
void plat_setkeyhook(PLATKEYHOOK hook);
int plat_keyheld(int vk);    // 1 while the key is down (PLATVK_SHIFT etc.: either side)
int plat_keytoggled(int vk); // Caps Lock, Num Lock, Scroll Lock: 1 while on
enum : int { PLATLOCK_CAPS = 1, PLATLOCK_NUM = 2, PLATLOCK_SCROLL = 4 };
// The keyboard's type and subtype (4 and 0: an enhanced PC keyboard); a test seam sets them.
void plat_keyboardtype(int *type, int *subtype);
void plat_setkeyboardtype(int type, int subtype);

// ---- input events: the back ends call these; tests inject through them.

// A key pressed or released (repeat: an automatic repeat). Window 0: the focused window.
// Keys a keyboard cannot produce are ignored.
void plat_eventkey(PLATWINDOW window, int scan, int extended, int down, int repeat);
// The pointer at a pixel of the window (its real size); button 0 left, 1 right, 2 middle.
void plat_eventmousemove(PLATWINDOW window, int x, int y);
void plat_eventmousebutton(PLATWINDOW window, int x, int y, int button, int down, int twice);
void plat_eventfocus(PLATWINDOW window, int gained);
// The lock keys that are on as the system reports them (PLATLOCK_* bits), ahead of the event
// they come with: the window layer's picture of the locks follows the keyboard's, whatever
// was pressed while another program had the keys.
void plat_eventlocks(int locks);
void plat_eventminimised(PLATWINDOW window, int minimised);
void plat_eventclose(PLATWINDOW window);
void plat_eventmoved(PLATWINDOW window, int x, int y);
void plat_eventresized(PLATWINDOW window, int width, int height); // real pixels
void plat_eventexposed(PLATWINDOW window);

// Scaling between a window's real pixels and its logical client size: the logical picture
// fills the window as far as its proportions allow and is centred.
void plat_scalepoint(int realw, int realh, int logicalw, int logicalh, int *x, int *y);
void plat_unscalepoint(int realw, int realh, int logicalw, int logicalh, int *x, int *y);
