// The main window thread: the program's one window, its message loop and the table of
// message handlers, the key queue the keyboard module reads, the keyboard hook, and the
// system task that ends the program once the user has closed the window.
//
// Other threads never touch the window: they post messages to it (sendwinmessage) and the
// window thread runs the handlers, always under windowlock. Take windowlock before liblock,
// never the other way round.
#pragma once

#include "debugprint.h"
#include "mutex.h"
#include "platwindow.h"
#include "windisplay.h"

#include <atomic>
#include <cstdint>

// A message handler: non-zero when it handled the message (the window answers *result,
// which starts at 0), 0 to leave the message to the system's default handling.
using WINHANDLER = int (*)(WINDISPLAY *display, PLATWINDOW window, uint32_t message,
                           uintptr_t first, intptr_t second, intptr_t *result);
// The keyboard hook's callback: non-zero swallows the trapped key.
using KEYHOOKFUNC = int (*)(int modifier, int key);
// Called with 1 when the application becomes active, 0 when it is deactivated or minimised.
using ACTIVATEFUNC = void (*)(int active);

constexpr int WINHANDLER_SIZE = 128;          // handlers at most
constexpr uint32_t WINMSG_STOPTHREAD = 0x466; // ends the window thread
// Entries the key queue holds at most: room for a pasted line with a Shift key-down before
// each of its capitals, taken by a reader one key a frame.
constexpr int KEYQUEUE_SIZE = 1024;
constexpr intptr_t WINPOWER_DENY = 0x424D5144; // the answer that refuses a suspension
// Key queue entry flags: the extended key, and the modifiers as they were when the key went
// down (Shift, Ctrl, Alt held; the Caps Lock latch set), by which a translation of the entry
// is made however late it is read.
constexpr uint8_t KEYFLAG_EXTENDED = 0x01;
constexpr uint8_t KEYFLAG_SHIFT = 0x02;
constexpr uint8_t KEYFLAG_CTRL = 0x04;
constexpr uint8_t KEYFLAG_ALT = 0x08;
constexpr uint8_t KEYFLAG_CAPS = 0x10;
constexpr uint8_t KEYFLAG_MODIFIERS = KEYFLAG_SHIFT | KEYFLAG_CTRL | KEYFLAG_ALT | KEYFLAG_CAPS;

extern std::atomic<MUTEX *> windowlock;
extern debugchannel windowchannel; // level 0: only failures are printed

// Makes windowlock when it does not exist yet.
void makewindowlock();
void enterwindowlock();
void leavewindowlock();

// Opens the main window on a new window thread (or, with a window open in the other mode,
// only centres it); the window handle, 0 when the thread cannot be started.
PLATWINDOW openmainwindow(int width, int height, int fullscreen);
// Stops the window thread and waits, running the system tasks, until the window is gone.
void closemainwindow();
// Posts the message to the main window, or with notify sends it without waiting. 1 when it
// was delivered, 0 when there is no window or it could not be posted.
int sendwinmessage(uint32_t message, uintptr_t first, intptr_t second, int notify);
// Posts a message that must arrive (a request another thread then waits on): while the
// window's queue is full it waits, running the system tasks on the main thread, for room.
// 0 only when there is no window.
int sendwinrequest(uint32_t message, uintptr_t first, intptr_t second);
// A listed message gets the handler (null removes it); an unlisted one is added unless
// the table is full. 1 on success, 0 when refused.
int setwinhandler(uint32_t message, WINHANDLER handler);
WINHANDLER getwinhandler(uint32_t message);
void setactivatefunc(ACTIVATEFUNC function);

// Moves the pointer to a client point of the main window and hides it.
void setmousepos(WINDISPLAY *display, int x, int y);

// The key queue: entries of flags, scan code and character (0: the reader translates the
// scan code). Each entry takes the modifiers held as it is queued (added to the flags given),
// and a Caps Lock key-down (character 0, scan code 0x3A) toggles the Caps Lock latch here, so
// the keys after it are translated under it. A full queue takes no more: the keys already
// typed stay whole and in order, and the key refused is the newest.
void queuekey(int character, int scan, int flags);
// Scan code in the high 16 bits, key code in the low 16 bits of the next entry that gives
// a key code (entries that give none are dropped); 0 when the queue is empty.
uint32_t readkeyqueue();
// As readkeyqueue, leaving the entry that gives the key code in the queue.
uint32_t peekkeyqueue();
// Sets the queue length (clamped to 1..KEYQUEUE_SIZE) and empties the queue.
void setkeyqueuesize(int n);

// Installs the keyboard hook that traps the task-switch and system keys: Alt+Tab and
// Alt+Esc (with the Alt chord on), Ctrl+Esc, the Windows keys, the Applications key and
// Print Screen. callback(modifier scan code, key) decides; without one they are swallowed.
void setkeyhook(int altchord, KEYHOOKFUNC callback);
// In full-screen mode removes the hook.
void removekeyhook();

// Places the main window's client area and records it in windisplay.
void positionwindow(int x, int y, int width, int height);
void centrewindow(int width, int height);
void fullscreenwindow();

// The system task that ends the program after the user closed the window.
int windowsexittask(int argument, int32_t late);

// The PC keyboard's extended code (scan code x 256) of a key without a character, for
// key-down messages; 0 for anything else.
int extendedkeycode(uint32_t message, int vk);

PLATWINDOW getmainhwnd();
// The application is active and its main window exists.
int isappactive();
// Brings the main window to the front.
void bringtofront(WINDISPLAY *display);
