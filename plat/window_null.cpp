// The null window back end: no screen. Windows exist only as records; the program's own
// requests (placing, minimising) come back as the events a window system would send, and
// the focus moves only when the program activates a window or an event says so.
#include "platwinback.h"

#include <atomic>

namespace {

constexpr int NULLDESKTOPW = 1024, NULLDESKTOPH = 768;

std::atomic<int> saver[2] = {1, 1};

int nullstart() { return 1; }

int nullcreate(PLATWINDOW, const PLATWINDOWDESC *desc, int *, int *, int *realw, int *realh,
               uint32_t *hostid) {
    if (desc->fullscreen) {
        *realw = NULLDESKTOPW;
        *realh = NULLDESKTOPH;
    }
    *hostid = 0;
    return 1;
}

void nulldestroy(PLATWINDOW) {}

void nullplace(PLATWINDOW window, int x, int y, int width, int height) {
    plat_eventmoved(window, x, y);
    plat_eventresized(window, width, height);
}

void nullshow(PLATWINDOW window, int how) {
    if (how == PLATSHOW_MINIMISE) plat_eventminimised(window, 1);
    if (how == PLATSHOW_RESTORE || how == PLATSHOW_NORMAL) plat_eventminimised(window, 0);
}

void nullraise(PLATWINDOW) {}
void nullcursor(int) {}
void nullwarp(PLATWINDOW, int, int) {}

void nulldesktop(int *width, int *height) {
    *width = NULLDESKTOPW;
    *height = NULLDESKTOPH;
}

int nullpresent(PLATWINDOW, const uint32_t *, int, int, int) { return 1; }
int nullscreensaver(int which) { return saver[which & 1].load(); }
void nullsetscreensaver(int which, int on) { saver[which & 1].store(on); }
int nulllocks() { return 0; }

} // namespace

const PLATWINBACK platnullwindows = {
    PLATBACK_NULL, nullstart,       nullcreate,         nulldestroy, nullplace,
    nullshow,      nullraise,       nullcursor,         nullwarp,    nulldesktop,
    nullpresent,   nullscreensaver, nullsetscreensaver, nulllocks,
};
