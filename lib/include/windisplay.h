// The display record's main-window part, the display set-up word, and the hooks through
// which the window thread reaches the display layer.
//
// The window thread writes these fields and other threads read them, so each is an atomic.
// The display layer adds its own fields to the record.
#pragma once

#include "platwindow.h"

#include <atomic>
#include <cstdint>

constexpr int WINDISPLAY_UNPLACED = -8192; // an origin below -5000: never placed yet

struct WINDISPLAY {
    std::atomic<PLATWINDOW> mainhwnd{0}; // the main window; 0 = none
    std::atomic<uint8_t> fullscreen{0};
    std::atomic<int> appactive{0}; // the application is active
    std::atomic<int> originx{WINDISPLAY_UNPLACED}, originy{WINDISPLAY_UNPLACED}; // client, on the screen
    std::atomic<int> width{0}, height{0}; // client size
};
extern WINDISPLAY windisplay;

// The display set-up word: 0x01 full screen, 0x20 a resizable window with a maximise box
// (the other bits belong to the display set-up).
constexpr uint8_t DISPLAYSETUP_FULLSCREEN = 0x01;
constexpr uint8_t DISPLAYSETUP_WINDOWSTYLE = 0x20;
extern std::atomic<uint8_t> displaysetup; // 0x45 at load

// Bytes a saved current-window state may take (savewindowstate).
constexpr int WINSTATE_SIZE = 512;

// What the window thread, the mouse and the keyboard need of the display layer; the display
// layer fills them in. A null hook means that part of the display does not exist yet: no
// picture to repaint, no DirectDraw, no surface locked, no window selected.
struct WINDISPLAYHOOKS {
    std::atomic<void (*)()> repaint{nullptr};               // windowed: redraw the window's picture
    std::atomic<void (*)()> displaychanged{nullptr};        // the display-change notification
    std::atomic<int (*)()> ddrawexists{nullptr};            // DirectDraw is set up
    std::atomic<void (*)(WINDISPLAY *)> dispose{nullptr};   // releases DirectDraw (disposewindisplay)
    std::atomic<int (*)()> surfacelocked{nullptr};          // the display surface is locked
    std::atomic<void (*)()> nullwindow{nullptr};            // selects no window
    std::atomic<int (*)(const char *)> checkunlocked{nullptr}; // checksurfaceunlocked(name)
    std::atomic<void (*)(void *)> savewindowstate{nullptr};          // into WINSTATE_SIZE bytes
    std::atomic<void (*)(const void *)> restorewindowstate{nullptr}; // from them
};
extern WINDISPLAYHOOKS windisplayhooks;
