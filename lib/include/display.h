// Display set-up: opening, changing and shutting down the display, the display requests
// the window thread answers, mode selection, and the mode list for the graphics options.
//
// Every display object operation that creates or changes the display runs on the window
// thread; the main thread asks for it with a display request (sendgrfrequest) and waits,
// running the system tasks, until the window thread answers.
#pragma once

#include "window.h"

#include <atomic>
#include <cstdint>

extern int screenwidth, screenheight, screendepth; // size and significant colour bits in use

// The graphics state: GRAPHICS_UP while the library's graphics are set up, 0 otherwise.
constexpr int GRAPHICS_UP = 7;
extern std::atomic<int> graphicsstate;
// The page-count setting: pages wanted (2 at load), rewritten with the pages obtained.
extern int displaypages;
// Counts display changes; code that keeps display-dependent resources compares it with a
// copy of its own.
extern std::atomic<int> displayserial;
void bumpdisplayserial();
// The display-change notification (windisplayhooks.displaychanged, bumpdisplayserial by
// default).
void notifydisplaychange();
// Called by the fatal-error report to get the display out of the way; installed by the
// set-up, replaced while the 3D driver is open.
extern std::atomic<void (*)()> displayshutdownhook;

// A display mode as the graphics options see it.
struct DISPLAYMODE {
    int32_t width, height;
    int32_t bits;  // significant colour bits: 8, 15, 16, 24, 32
    int32_t type;  // the shape type of the bit count the driver gives
    int32_t flags; // DISPLAYMODE_*
};
static_assert(sizeof(DISPLAYMODE) == 20);
enum : int32_t {
    DISPLAYMODE_BANKED = 0x002,
    DISPLAYMODE_MODEX = 0x004, // 0x020 to 0x400 are then clear
    DISPLAYMODE_FLIP = 0x008,
    DISPLAYMODE_ZBUFFER = 0x010,
    DISPLAYMODE_FROMSYSTEM = 0x020,
    DISPLAYMODE_BLT = 0x040,
    DISPLAYMODE_FILL = 0x080,
    DISPLAYMODE_STRETCH = 0x100,
    DISPLAYMODE_COLOURKEY = 0x200,
    DISPLAYMODE_3D = 0x400,
    DISPLAYMODE_VBLANK = 0x800,
};

// The set-up word, and the size and depth the program will ask for.
void setdisplayoptions(int width, int height, int depth, unsigned flags);
// Opens the display: width 0 means 640 and -1 1024, height 0 means 480 and -1 768, depth
// 0, -1 and 15 mean 16. Non-zero on success.
int initgraphics(int width, int height, int depth);
// Sets up, opens and switches to an entry of the mode list (outside it: the default mode).
// 1 on success.
int setgraphicsmode(int index);
// Closes the main window and sets the current mode again.
void reinitgraphics();
// Shuts the display down (an exit function).
void restoregraphics();
int getnumdisplaymodes();
// index -1: the windowed display in use. 1 on success, else 0 with a cleared record.
int getmodeinfo(int index, DISPLAYMODE *mode);
// Video memory in bytes, 0 when the graphics are not up or no mode is offered; depths is a
// mask 0x01 8, 0x02 15, 0x04 16, 0x08 24, 0x10 32 bits.
uint32_t getdisplaycaps(int *depths, int *banked);

// The window thread's handlers of the two requests.
int lib_initgraphics(WINDISPLAY *display, PLATWINDOW window, uint32_t message, uintptr_t first,
                     intptr_t second, intptr_t *result);
int lib_setdisplaymode(WINDISPLAY *display, PLATWINDOW window, uint32_t message, uintptr_t first,
                       intptr_t second, intptr_t *result);
// Searches the mode list down the ladder of fall-backs; 1 when a mode was set.
int selectddrawmode(WINDISPLAY *display);
// Publishes the display in force: screendepth, screenwidth, screenheight, the pages.
void applydisplaymode();

int isbankedmemory();
int ishardwareflipdisplay();
// While a video window is selected, gives the surface lock up briefly; 1 when it is held
// again (or none was needed).
int revalidatesurface();
// The desktop's width and height, and 0.
void getdesktopsize(int *size);
int detectdirectdraw();
int detectdirect3d();
int detectdirectsound();
