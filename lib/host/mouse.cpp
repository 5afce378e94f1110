#include "mouse.h"

#include "display.h"
#include "thread.h"
#include "window.h"

#include <algorithm>
#include <climits>

std::atomic<int> mousex{0}, mousey{0}, mousebuttons{0};
int nomouse = 0;

namespace {

// The current state, written by the window thread under windowlock.
std::atomic<int> currentx{0}, currenty{0}, currentbuttons{0};
// The left [0] and right [1] buttons' presses, and the place of the last of each.
std::atomic<int> presses[2], pressx[2], pressy[2];
// Inclusive limits; open until initmouse or setmouselimits sets them.
std::atomic<int> minx{INT_MIN}, miny{INT_MIN}, maxx{INT_MAX}, maxy{INT_MAX};
std::atomic<int> initialised{0};
std::atomic<MOUSEFUNC> mousefunc{nullptr};

int clampx(int x) { return std::min(std::max(x, minx.load()), maxx.load()); }
int clampy(int y) { return std::min(std::max(y, miny.load()), maxy.load()); }

} // namespace

int initmouse() {
    minx.store(0);
    miny.store(0);
    maxx.store(screenwidth);
    maxy.store(screenheight);
    initialised.store(1);
    mousefunc.store(mousemoved);
    return 1;
}

void setmouselimits(int left, int top, int right, int bottom) {
    minx.store(left);
    miny.store(top);
    maxx.store(right);
    maxy.store(bottom);
    updatemouse(currentx.load(), currenty.load(), currentbuttons.load(), 0);
}

void updatemouse(int x, int y, int buttons, int) {
    MUTEX *lock = windowlock.load();
    if (!initialised.load() || !lock) return;
    const int cx = clampx(x), cy = clampy(y);
    lockmutex(lock);
    for (int b = 0; b < 2; b++)
        if ((buttons >> b & 1) && !(currentbuttons.load() >> b & 1)) {
            pressx[b].store(cx);
            pressy[b].store(cy);
            presses[b].fetch_add(1);
        }
    currentbuttons.store(buttons);
    if (cx != x || cy != y) setmousepos(&windisplay, cx, cy);
    if (cx != currentx.load() || cy != currenty.load()) {
        currentx.store(cx);
        currenty.store(cy);
    }
    unlockmutex(lock);
}

void readmouse(int *buttons, int *x, int *y) {
    if (buttons) *buttons = currentbuttons.load();
    if (x) *x = currentx.load();
    if (y) *y = currenty.load();
}

int readmousepresses(int *x, int *y, int button) {
    const int b = button == 2 ? 1 : 0;
    // The place is stored before the count moves, so a count read first has its place.
    const int count = presses[b].load();
    if (x) *x = pressx[b].load();
    if (y) *y = pressy[b].load();
    return count;
}

int mousemoved() {
    mousex.store(currentx.load());
    mousey.store(currenty.load());
    const int buttons = currentbuttons.load();
    mousebuttons.store(buttons);
    return buttons;
}

int callmousefunc() {
    const MOUSEFUNC f = mousefunc.load();
    return f ? f() : 0;
}

void movemouse(int x, int y) {
    // The display surface must be free while the pointer moves: on the main thread no
    // window stays selected, elsewhere the library lock keeps drawing out.
    const bool mainthread = ismainthread(nullptr) != 0;
    alignas(16) unsigned char state[WINSTATE_SIZE];
    const auto save = windisplayhooks.savewindowstate.load();
    const auto restore = windisplayhooks.restorewindowstate.load();
    if (mainthread) {
        if (save) save(state);
        if (const auto select = windisplayhooks.nullwindow.load()) select();
    } else {
        lockmutex(liblock.load());
    }
    const int cx = clampx(x), cy = clampy(y);
    currentx.store(cx);
    currenty.store(cy);
    mousex.store(cx);
    mousey.store(cy);
    setmousepos(&windisplay, cx, cy);
    if (mainthread) {
        if (save && restore) restore(state);
    } else {
        unlockmutex(liblock.load());
    }
}
