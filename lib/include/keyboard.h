// Keyboard input: key codes in the manner of the PC keyboard BIOS (an ASCII character in
// the low byte, or the scan code in the high byte for keys without one) read from the
// window thread's key queue, and the key-state table of the keys held now.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

using KEYFUNC = int (*)();
using HOTKEYFUNC = void (*)(int code);

constexpr int KEYSTATE_SIZE = 128; // the key-state table, by scan code
constexpr int KEYTABLE_SIZE = 91;  // scan codes the translation tables cover
constexpr int HOTKEY_SLOTS = 16;

// 1 at load: Ctrl + Esc read through the translation ends the program.
extern std::atomic<int> userbreak;
// Non-zero while the key with that scan code is held; written by the window thread through
// keypressed and keyreleased. A key let go before any reading saw it held (a tap shorter than
// a frame) stays held until the first reading of it, so a short tap is never lost. Taking the
// key's entry from the key queue (a text field's reading, or a flush) is a reading too: a key
// typed into a field leaves nothing behind for a reader of held keys.
extern std::array<std::atomic<uint8_t>, KEYSTATE_SIZE> keystate;
constexpr uint8_t KEYSTATE_HELD = 1;  // down
constexpr uint8_t KEYSTATE_READ = 2;  // read while down (keyheld)
constexpr uint8_t KEYSTATE_LETGO = 4; // let go before it was read: up after the next reading
// While set, every key-down is queued as its scan code and the system's character
// translation is not used.
extern std::atomic<int> rawkeyinput;
// Toggled by each Caps Lock key-down queued, and by each Caps Lock translated by translatekey.
// It follows the keyboard's own Caps Lock: taken from it as the main window is made, as the
// window gains the focus and with each key that goes down (the window thread).
extern std::atomic<int> capslatch;
// The PC-9800 scan-code table while that keyboard is in use, else null.
extern std::atomic<const uint8_t *> altkeytable;

// Makes windowlock when missing, switches raw input on and clears the key-state table.
void initkey();
void closekey(); // raw input off
void clearkeystate();

// The key code of a scan code under the modifiers held now; 0 when none.
int translatekey(int scan);
// The modifiers held now and the Caps Lock latch, as key queue flags (KEYFLAG_SHIFT etc.).
int keymodifiers();
// The key code of a scan code under the modifiers of key queue flags; 0 when none (Caps Lock
// itself gives 0 and leaves the latch as it is: it was toggled when its key was queued).
int translatekeyas(int scan, int modifiers);
// 1 while the key is held, or once after a tap no reading saw; the reading is marked.
int keyheld(int scan);
// The key's entry was taken from the key queue: a reading of the key, as keyheld's.
void keytaken(int scan);
// 1 while the key's press waits for its first reading (down and not yet read, or a tap no
// reading saw); reads nothing.
int keyunread(int scan);
// The window thread's key-down and key-up of a scan code.
void keypressed(int scan);
void keyreleased(int scan);

int getkeycode();  // the next key code, 0 when none; never waits
int peekkeycode(); // the next key code without taking it
void flushkeys();

void setkeyfunc(KEYFUNC function);
int getkey(); // the key function's answer; 0 without one
// The default key function: the next key code, or 0 when a hot-key handler took it.
int keyhotfunc();
// Registers the handler of a key code (null removes it); 0 when the table is full.
int sethotkey(int code, HOTKEYFUNC handler);

int inkey();             // waits for a key, running the system tasks
int keyticks();          // a key, or 0 once the tick mark is reached
int waitkeyticks(int n); // a key, or 0 after n ticks

// which 0 Caps Lock, 1 Num Lock, 2 Scroll Lock: presses the key when its state differs.
void setlockkey(int which, int state);
void numlockon();
void numlockoff();
// 1 and the PC-9800 scan-code table when that keyboard is attached, else 0.
int initkeyboardtype();
