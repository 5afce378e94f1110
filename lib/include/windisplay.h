// The display record: its main-window part, the DirectDraw part, the display set-up word,
// and the hooks through which the window thread reaches the display layer.
//
// The window thread writes the main-window fields and other threads read them, so each is
// an atomic. The DirectDraw fields are changed under liblock (the window thread configures
// the display, the main thread locks its surfaces).
#pragma once

#include "ddx.h"
#include "platwindow.h"

#include <atomic>
#include <cstdint>

constexpr int WINDISPLAY_UNPLACED = -8192; // an origin below -5000: never placed yet

struct WINDOW;

// An entry of the display mode list (the "DDRAWMODES" block).
struct DDRAWMODE {
    int32_t width, height;
    int32_t refresh; // Hz, when the driver gives one
    uint32_t caps;   // the capability word (DDCAPW_*), mode bits in the low byte
    uint16_t pages;  // 1 + back buffers
    uint8_t bits;    // colour bits as the driver gives them (16 for 5-5-5)
    uint8_t sigbits; // significant colour bits (15 for 5-5-5)
};
static_assert(sizeof(DDRAWMODE) == 20);

// The capability word of a display object, and the mode bits of its entries.
enum : uint32_t {
    DDCAPW_ALPHADEPTH = 0x001, // mode bit
    DDCAPW_ZDEPTH = 0x002,     // mode bit
    DDCAPW_MODEX = 0x004,      // mode bit
    DDCAPW_BANKED = 0x008,
    DDCAPW_FLIP = 0x010,
    DDCAPW_3D = 0x020,
    DDCAPW_BLT = 0x040,
    DDCAPW_FILL = 0x080,
    DDCAPW_STRETCH = 0x100,
    DDCAPW_COLOURKEY = 0x200,
    DDCAPW_FROMSYSTEM = 0x400,
    DDCAPW_VBLANK = 0x800,
    DDCAPW_FAILED = 0x80000000u, // the mode was refused once
};

struct WINDISPLAY {
    // The main window.
    std::atomic<PLATWINDOW> mainhwnd{0}; // the main window; 0 = none
    std::atomic<uint8_t> fullscreen{0};
    std::atomic<int> appactive{0}; // the application is active
    std::atomic<int> originx{WINDISPLAY_UNPLACED},
        originy{WINDISPLAY_UNPLACED}; // client, on the screen
    // Client size; for the display: wanted before a mode change, in force after it.
    std::atomic<int> width{0}, height{0};

    // DirectDraw.
    std::atomic<DDXOBJECT *> ddraw{nullptr}; // null while DirectDraw is not up
    DDXCLIPPER *clipper = nullptr;           // windowed displays
    int modecount = 0;
    int currentmode = -1;       // -1: the default mode
    DDRAWMODE *modes = nullptr; // heap block "DDRAWMODES"
    int bitcount = 0;           // colour bits as the driver gives them (with width, height)
    uint32_t heapflags = 0;     // for the windows the layer makes
    DDXPALETTE *palette = nullptr;
    DDXCOLOUR palentries[256] = {};
    uint16_t dirtyfirst = 256, dirtylast = 0xFFFF; // palette entries changed since setwinpalette
    uint8_t choice04 = 0;     // set-up 0x04: no video-memory back page, chains in system memory
    uint8_t drambackpage = 0; // the back page lives in system memory
    uint8_t libbackpage = 0;  // the back page is a library memory window
    uint8_t pages = 1;        // 1 or 2
    std::atomic<DDXSURFACE *> lockedsurface{nullptr};
    uint8_t *lockedaddress = nullptr;
    DDXSURFACE *primary = nullptr, *backsurface = nullptr;
    WINDOW *displaywin = nullptr, *backwin = nullptr; // once made
    WINDOW *libwindow = nullptr; // the memory window behind a library back page
    uint8_t sigbits = 0;         // significant colour bits of the mode; screendepth follows it
    uint8_t software = 0;        // set-up 0x10: one 3D-device primary and a system-memory page
    uint8_t modex = 0;
    uint8_t hardwareflip = 0;
    uint8_t banked = 0;
    uint8_t chainpages = 1;   // pages in the primary surface chain (1: no flipping chain)
    uint32_t capword = 0;     // DDCAPW_*, made once per display object
    uint32_t depthmask = 0;   // offered depths: 0x01 8, 0x02 15, 0x04 16, 0x08 24, 0x10 32 bits
    uint32_t videomemory = 0; // bytes, as the object reports
    // Lock statistics, in ticks.
    uint32_t lockstart = 0;
    int32_t locklength = 0; // -1 after a failed lock
    int32_t longestlock = 0;
    uint8_t lastlockok = 1;
};
extern WINDISPLAY windisplay;

// The display set-up word.
// clang-format off
constexpr uint8_t DISPLAYSETUP_FULLSCREEN = 0x01; // exclusive mode, display modes switched
constexpr uint8_t DISPLAYSETUP_DRAM = 0x02;       // back page in system memory ("D")
constexpr uint8_t DISPLAYSETUP_SYSCHAIN = 0x04;   // no video-memory back page, chains in system memory ("B")
constexpr uint8_t DISPLAYSETUP_LIBMEM = 0x08;     // a library memory window as the back page
constexpr uint8_t DISPLAYSETUP_SOFTWARE = 0x10;   // one 3D-device primary and a system-memory page
constexpr uint8_t DISPLAYSETUP_WINDOWSTYLE = 0x20; // a resizable window with a maximise box
constexpr uint8_t DISPLAYSETUP_NOCHAIN = 0x40;    // no flipping chain even with two pages
constexpr uint8_t DISPLAYSETUP_EMULATION = 0x80;  // software emulation only
// clang-format on
extern std::atomic<uint8_t> displaysetup; // 0x45 at load

// Bytes a saved current-window state may take (savewindowstate).
constexpr int WINSTATE_SIZE = 512;

// What the window thread, the mouse and the keyboard need of the display layer; the display
// layer fills them in. A null hook means that part of the display does not exist yet: no
// picture to repaint, no DirectDraw, no surface locked, no window selected.
struct WINDISPLAYHOOKS {
    std::atomic<void (*)()> repaint{nullptr};             // windowed: redraw the window's picture
    std::atomic<void (*)()> displaychanged{nullptr};      // the display-change notification
    std::atomic<int (*)()> ddrawexists{nullptr};          // DirectDraw is set up
    std::atomic<void (*)(WINDISPLAY *)> dispose{nullptr}; // releases DirectDraw (disposewindisplay)
    std::atomic<int (*)()> surfacelocked{nullptr};        // the display surface is locked
    std::atomic<void (*)()> nullwindow{nullptr};          // selects no window
    std::atomic<int (*)(const char *)> checkunlocked{nullptr};       // checksurfaceunlocked(name)
    std::atomic<void (*)(void *)> savewindowstate{nullptr};          // into WINSTATE_SIZE bytes
    std::atomic<void (*)(const void *)> restorewindowstate{nullptr}; // from them
};
extern WINDISPLAYHOOKS windisplayhooks;
