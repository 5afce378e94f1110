// The table a window back end fills. The window core calls it without holding any of its
// own locks, so a back end may call the plat_event entry points from its own thread while
// another thread waits in one of these calls.
#pragma once

#include "platwindow.h"

struct PLATWINBACK {
    int backend; // PLATBACK_*
    // Starts the back end; 1 when it can be used.
    int (*start)();
    // Makes the host window of a new window record. Fills the client origin it got, its
    // real pixel size and the host identifier. 1 on success.
    int (*create)(PLATWINDOW window, const PLATWINDOWDESC *desc, int *x, int *y, int *realw,
                  int *realh, uint32_t *hostid);
    void (*destroy)(PLATWINDOW window);
    // A windowed window's client area moves to x, y and becomes width x height pixels.
    void (*place)(PLATWINDOW window, int x, int y, int width, int height);
    void (*show)(PLATWINDOW window, int how);
    void (*raise)(PLATWINDOW window);
    void (*cursor)(int visible);
    void (*warp)(PLATWINDOW window, int realx, int realy);
    void (*desktop)(int *width, int *height);
    int (*present)(PLATWINDOW window, const uint32_t *pixels, int width, int height,
                   int pitchbytes);
    // which 0: the screen saver, 1: power-off of the screen; 1 while it may start.
    int (*screensaver)(int which);
    void (*setscreensaver)(int which, int on);
    // The lock keys that are on as the back end starts: bit 0 Caps, 1 Num, 2 Scroll Lock.
    int (*locks)();
};

extern const PLATWINBACK platnullwindows;
extern const PLATWINBACK platsdlwindows;

// The SDL subsystems are started and stopped under one lock, whichever thread asks. Video
// must reach a display unless running without a screen was asked for (plat_headlessasked):
// when SDL finds only a driver that draws into memory, or the driver SDL_VIDEODRIVER names
// does not start, the start is tried again (PLAT_SDLVIDEOTRIES more times, a tenth of a
// second apart) and then fails with a message saying that no display answered.
enum : int { PLAT_SDLVIDEOTRIES = 30 };
int plat_sdlinit(uint32_t flags);
