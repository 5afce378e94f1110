// The SDL2 window back end. One host thread starts SDL video and makes every SDL video call:
// it pumps the events, turns them into the window core's events, and runs the calls other
// threads hand it, which wait until it has run them (a picture to show apart: that caller
// goes on at once).
#include "platwinback.h"
#include "platwindow.h"

#include "plathost.h"
#include "platkeytable.h"

#include <SDL2/SDL.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <string>
#include <type_traits>
#include <vector>

static std::mutex sdlinitlock;

int plat_sdlinit(uint32_t flags) {
    std::lock_guard<std::mutex> hold(sdlinitlock);
    // The program handles its own signals; the screen saver is switched off only when the
    // program asks; joysticks are read whichever window has the focus.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A window's surface is the video system's own (on X11 an image shared with the server),
    // not a GL texture: see showwaiting. SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still chooses otherwise.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A run without a screen takes whatever driver SDL finds.
    if (!(flags & SDL_INIT_VIDEO) || plat_headlessasked()) return SDL_InitSubSystem(flags) == 0 ? 1 : 0;
    // Otherwise video must reach the display the environment names, through the driver
    // SDL_VIDEODRIVER names if it names one. SDL falls back on a driver that draws into memory
    // when no display answers, and a display server on a busy machine may refuse a connection
    // for a moment: a start that found only such a driver, or none, is tried again for a few
    // seconds before it fails with a message.
    for (int tries = 0;; tries++) {
        std::string why;
        if (SDL_InitSubSystem(flags) == 0) {
            const char *driver = SDL_GetCurrentVideoDriver();
            if (!plat_unseendriver(driver)) return 1;
            why = std::string("only the ") + driver + " driver started";
            SDL_QuitSubSystem(flags);
        } else {
            why = SDL_GetError();
        }
        if (tries == PLAT_SDLVIDEOTRIES) {
            const char *display = std::getenv("DISPLAY");
            SDL_SetError("no display answered (DISPLAY=%s); %s", display ? display : "",
                         why.c_str());
            return 0;
        }
        SDL_Delay(100);
    }
}

namespace {

struct HOSTWIN {
    SDL_Window *window = nullptr;
    uint32_t id = 0;
    PLATWINDOW handle = 0;
};
std::array<HOSTWIN, PLAT_MAXWINDOWS> hostwins; // the host thread's alone

// A call handed to the host thread. The caller and the host each hold a reference.
struct HOSTCALL {
    void (*run)(void *);
    void *argument;
    std::atomic<int> done{0};
    std::atomic<int> refs{2};
    HOSTCALL *next = nullptr;
};

std::mutex calllock;
HOSTCALL *callhead = nullptr, *calltail = nullptr;

std::atomic<int> hoststate{0}; // 0 starting, 1 running, -1 failed
std::atomic<int> hostknown{0};
pthread_t hostthread{};
std::atomic<uint32_t> wakeevent{0};

void dropcall(HOSTCALL *c) {
    if (c->refs.fetch_sub(1) == 1) delete c;
}

bool onhost() { return hostknown.load() && pthread_equal(hostthread, pthread_self()); }

// Queues a call for the host thread and wakes it.
void handover(HOSTCALL *c) {
    {
        std::lock_guard<std::mutex> hold(calllock);
        if (calltail)
            calltail->next = c;
        else
            callhead = c;
        calltail = c;
    }
    SDL_Event e{};
    e.type = wakeevent.load();
    SDL_PushEvent(&e); // a lost wake-up costs at most one pump interval
}

// Runs f on the host thread and waits for it.
template <class F> void onhostdo(F &&f) {
    if (onhost()) {
        f();
        return;
    }
    using Fn = std::remove_reference_t<F>;
    auto *c = new HOSTCALL{[](void *a) { (*static_cast<Fn *>(a))(); }, &f};
    handover(c);
    c->done.wait(0);
    dropcall(c);
}

// Runs run(argument) on the host thread in its turn, without waiting for it.
void onhostpost(void (*run)(void *), void *argument) {
    if (onhost()) {
        run(argument);
        return;
    }
    auto *c = new HOSTCALL{run, argument};
    c->refs.store(1); // the host's alone
    handover(c);
}

void runcalls() {
    for (;;) {
        HOSTCALL *c;
        {
            std::lock_guard<std::mutex> hold(calllock);
            c = callhead;
            if (!c) return;
            callhead = c->next;
            if (!callhead) calltail = nullptr;
        }
        c->run(c->argument);
        c->done.store(1);
        c->done.notify_all();
        dropcall(c);
    }
}

HOSTWIN *hostwin(PLATWINDOW window) {
    const uint32_t i = window & 0xFF;
    if (i == 0 || i > PLAT_MAXWINDOWS) return nullptr;
    HOSTWIN *w = &hostwins[i - 1];
    return w->window && w->handle == window ? w : nullptr;
}

PLATWINDOW byid(uint32_t id) {
    for (const HOSTWIN &w : hostwins)
        if (w.window && w.id == id) return w.handle;
    return 0;
}

// Buttons held when the window they were pressed in went. The pointer's release belongs to
// that window alone, so it never reaches SDL: SDL goes on believing the button held, drops
// the next press as no change, and the window core keeps the button down in every message.
// Until SDL's own belief and the pointer's real state agree again, the real state is read
// on every pump and its changes are reported to the window under the pointer.
uint32_t orphaned = 0; // SDL button masks
uint32_t reported = 0; // of those, the ones last reported held

void orphanbuttons() {
    const uint32_t held = SDL_GetMouseState(nullptr, nullptr) &
                          (SDL_BUTTON_LMASK | SDL_BUTTON_RMASK | SDL_BUTTON_MMASK);
    reported |= held & ~orphaned;
    orphaned |= held;
}

void reconcilebuttons() {
    if (!orphaned) return;
    int x = 0, y = 0, gx = 0, gy = 0;
    const uint32_t believed = SDL_GetMouseState(&x, &y);
    const uint32_t real = SDL_GetGlobalMouseState(&gx, &gy);
    SDL_Window *under = SDL_GetMouseFocus();
    PLATWINDOW w = under ? byid(SDL_GetWindowID(under)) : 0;
    if (!w) w = plat_activewindow();
    if (!w) return; // no window to tell yet
    static constexpr struct {
        uint32_t mask;
        int button;
    } buttons[] = {{SDL_BUTTON_LMASK, 0}, {SDL_BUTTON_RMASK, 1}, {SDL_BUTTON_MMASK, 2}};
    for (const auto &b : buttons) {
        if (!(orphaned & b.mask)) continue;
        if (!(believed & b.mask)) { // SDL saw a release of its own: it reports from here on
            orphaned &= ~b.mask;
            reported &= ~b.mask;
            continue;
        }
        const bool down = (real & b.mask) != 0;
        if (down == ((reported & b.mask) != 0)) continue;
        reported ^= b.mask;
        plat_eventmousebutton(w, x, y, b.button, down ? 1 : 0, 0);
    }
}

// The lock keys of SDL's modifiers, as PLATLOCK_* bits.
int lockbits(int mod) {
    return ((mod & KMOD_CAPS) ? PLATLOCK_CAPS : 0) | ((mod & KMOD_NUM) ? PLATLOCK_NUM : 0) |
           ((mod & KMOD_SCROLL) ? PLATLOCK_SCROLL : 0);
}

// The modifier a lock key switches, 0 for other keys.
int lockof(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_CAPSLOCK: return KMOD_CAPS;
        case SDL_SCANCODE_NUMLOCKCLEAR: return KMOD_NUM;
        case SDL_SCANCODE_SCROLLLOCK: return KMOD_SCROLL;
        default: return 0;
    }
}

void handle(const SDL_Event &e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (const PLATKEY *k = plat_keybysdl(e.key.keysym.scancode)) {
                // The locks as the key went down: SDL gives them with a lock key's own press
                // already counted, which the window layer counts itself.
                int on = lockbits(e.key.keysym.mod);
                if (e.type == SDL_KEYDOWN && !e.key.repeat)
                    on ^= lockbits(lockof(e.key.keysym.scancode));
                plat_eventlocks(on);
                plat_eventkey(byid(e.key.windowID), k->scan, k->extended, e.type == SDL_KEYDOWN,
                              e.key.repeat);
            }
            break;
        case SDL_MOUSEMOTION:
            if (PLATWINDOW w = byid(e.motion.windowID))
                plat_eventmousemove(w, e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            const PLATWINDOW w = byid(e.button.windowID);
            const int button = e.button.button == SDL_BUTTON_LEFT     ? 0
                               : e.button.button == SDL_BUTTON_RIGHT  ? 1
                               : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
            const int down = e.type == SDL_MOUSEBUTTONDOWN;
            if (const uint32_t mask = SDL_BUTTON(e.button.button); !down && (orphaned & mask)) {
                // SDL dropped the press before this release as no change; a press and
                // release too quick for the pump's reading still make a click.
                if (w && button >= 0 && !(reported & mask))
                    plat_eventmousebutton(w, e.button.x, e.button.y, button, 1, 0);
                orphaned &= ~mask;
                reported &= ~mask;
            }
            // A release whose window has gone still lets the button go (at the focus).
            if ((w || !down) && button >= 0)
                plat_eventmousebutton(w, e.button.x, e.button.y, button, down,
                                      down && e.button.clicks >= 2 && e.button.clicks % 2 == 0);
            break;
        }
        case SDL_WINDOWEVENT: {
            const PLATWINDOW w = byid(e.window.windowID);
            if (!w) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_EXPOSED: plat_eventexposed(w); break;
                case SDL_WINDOWEVENT_MOVED:
                    plat_eventmoved(w, e.window.data1, e.window.data2);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    plat_eventresized(w, e.window.data1, e.window.data2);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED: plat_eventminimised(w, 1); break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED: plat_eventminimised(w, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    // The locks may have been switched while another window had the keys.
                    plat_eventlocks(lockbits(SDL_GetModState()));
                    plat_eventfocus(w, 1);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST: plat_eventfocus(w, 0); break;
                case SDL_WINDOWEVENT_CLOSE: plat_eventclose(w); break;
                default: break;
            }
            break;
        }
        default: break; // the quit event follows a window's close: the close is enough
    }
}

void *hostmain(void *) {
    hostthread = pthread_self();
    hostknown.store(1);
    std::atexit(plat_exitfromwindowhost);
    if (!plat_sdlinit(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "[PLAT] SDL video: %s\n", SDL_GetError());
        hoststate.store(-1);
        hoststate.notify_all();
        return nullptr;
    }
    wakeevent.store(SDL_RegisterEvents(1));
    SDL_StopTextInput(); // keys are translated by the window core
    hoststate.store(1);
    hoststate.notify_all();
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, orphaned ? 5 : 20)) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        reconcilebuttons();
        runcalls();
    }
}

int sdlstart() {
    pthread_t thread;
    if (pthread_create(&thread, nullptr, hostmain, nullptr) != 0) return 0;
    pthread_detach(thread); // it lives as long as the process
    hoststate.wait(0);
    return hoststate.load() == 1 ? 1 : 0;
}

int sdlcreate(PLATWINDOW window, const PLATWINDOWDESC *desc, int *x, int *y, int *realw, int *realh,
              uint32_t *hostid) {
    int ok = 0;
    onhostdo([&] {
        const uint32_t i = window & 0xFF;
        Uint32 flags = SDL_WINDOW_SHOWN;
        if (desc->fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        else if (desc->resizable)
            flags |= SDL_WINDOW_RESIZABLE;
        const bool placed = !desc->fullscreen && desc->x > -5000 && desc->y > -5000;
        SDL_Window *w = SDL_CreateWindow(
            desc->title ? desc->title : "", placed ? desc->x : SDL_WINDOWPOS_CENTERED,
            placed ? desc->y : SDL_WINDOWPOS_CENTERED, desc->width > 0 ? desc->width : 1,
            desc->height > 0 ? desc->height : 1, flags);
        if (!w) {
            std::fprintf(stderr, "[PLAT] SDL_CreateWindow: %s\n", SDL_GetError());
            return;
        }
        HOSTWIN &hw = hostwins[i - 1];
        hw = HOSTWIN{};
        hw.window = w;
        hw.id = SDL_GetWindowID(w);
        hw.handle = window;
        SDL_GetWindowSize(w, realw, realh);
        if (!desc->fullscreen) SDL_GetWindowPosition(w, x, y);
        *hostid = hw.id;
        ok = 1;
    });
    return ok;
}

void sdldestroy(PLATWINDOW window) {
    onhostdo([&] {
        HOSTWIN *hw = hostwin(window);
        if (!hw) return;
        orphanbuttons();
        SDL_DestroyWindow(hw->window);
        *hw = HOSTWIN{};
    });
}

void sdlplace(PLATWINDOW window, int x, int y, int width, int height) {
    onhostdo([&] {
        if (HOSTWIN *hw = hostwin(window)) {
            SDL_SetWindowPosition(hw->window, x, y);
            SDL_SetWindowSize(hw->window, width, height);
        }
    });
}

void sdlshow(PLATWINDOW window, int how) {
    onhostdo([&] {
        HOSTWIN *hw = hostwin(window);
        if (!hw) return;
        switch (how) {
            case PLATSHOW_HIDE: SDL_HideWindow(hw->window); break;
            case PLATSHOW_MINIMISE: SDL_MinimizeWindow(hw->window); break;
            case PLATSHOW_RESTORE: SDL_RestoreWindow(hw->window); break;
            default: SDL_ShowWindow(hw->window); break;
        }
    });
}

void sdlraise(PLATWINDOW window) {
    onhostdo([&] {
        if (HOSTWIN *hw = hostwin(window)) SDL_RaiseWindow(hw->window);
    });
}

void sdlcursor(int visible) {
    onhostdo([&] { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); });
}

void sdlwarp(PLATWINDOW window, int x, int y) {
    onhostdo([&] {
        if (HOSTWIN *hw = hostwin(window)) SDL_WarpMouseInWindow(hw->window, x, y);
    });
}

void sdldesktop(int *width, int *height) {
    onhostdo([&] {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
            *width = mode.w;
            *height = mode.h;
        } else {
            *width = 640;
            *height = 480;
        }
    });
}

// A picture handed over to be shown, for each window slot. The newest replaces one the host
// thread has not taken yet: a slow display drops pictures rather than holding the game.
struct SHOWING {
    std::mutex lock;
    std::vector<uint32_t> pixels; // the picture waiting, rows packed
    int width = 0, height = 0;
    PLATWINDOW window = 0;
    bool queued = false;         // a call to show it is on its way to the host thread
    bool failed = false;         // the host thread could not show the last picture it took
    std::vector<uint32_t> shown; // the host thread's: the picture it takes and shows
};
// Never freed: the host thread may be showing a picture as the program ends.
SHOWING *const showing = new SHOWING[PLAT_MAXWINDOWS];

// On the host thread: the waiting picture goes straight into the window's own surface
// (memory the X server shares, where it can), scaled there when the window is not the
// picture's size: no texture and no GL. A GL renderer without a graphics card (Mesa's
// llvmpipe, under Xvfb or on a plain desktop) took more of a frame than drawing the picture
// did, on threads that a busy machine is slow to give it. (SDL makes the surface a GL
// texture of its own unless told not to: plat_sdlinit tells it.)
void showwaiting(void *argument) {
    SHOWING &s = *static_cast<SHOWING *>(argument);
    int width, height;
    PLATWINDOW window;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.shown.swap(s.pixels);
        width = s.width;
        height = s.height;
        window = s.window;
        s.queued = false;
    }
    bool ok = false;
    HOSTWIN *hw = hostwin(window);
    SDL_Surface *screen = hw ? SDL_GetWindowSurface(hw->window) : nullptr;
    SDL_Surface *picture =
        screen ? SDL_CreateRGBSurfaceWithFormatFrom(s.shown.data(), width, height, 32, width * 4,
                                                    SDL_PIXELFORMAT_RGB888)
               : nullptr;
    if (picture) {
        // The picture's corners: the scaled positions of the picture's own corners.
        int x0 = 0, y0 = 0, x1 = width, y1 = height;
        plat_unscalepoint(screen->w, screen->h, width, height, &x0, &y0);
        plat_unscalepoint(screen->w, screen->h, width, height, &x1, &y1);
        SDL_Rect target{x0, y0, x1 - x0, y1 - y0};
        // Black beside and above and below it, when the window is of another shape.
        const SDL_Rect borders[4] = {{0, 0, screen->w, y0},
                                     {0, y1, screen->w, screen->h - y1},
                                     {0, y0, x0, y1 - y0},
                                     {x1, y0, screen->w - x1, y1 - y0}};
        for (const SDL_Rect &b : borders)
            if (b.w > 0 && b.h > 0) SDL_FillRect(screen, &b, SDL_MapRGB(screen->format, 0, 0, 0));
        const int blitted = target.w == width && target.h == height
                                ? SDL_BlitSurface(picture, nullptr, screen, &target)
                                : SDL_BlitScaled(picture, nullptr, screen, &target);
        SDL_FreeSurface(picture);
        ok = blitted == 0 && SDL_UpdateWindowSurface(hw->window) == 0;
    }
    std::lock_guard<std::mutex> hold(s.lock);
    s.failed = !ok;
}

// The picture is copied and handed to the host thread, which shows it in its turn: the
// caller goes on with its next frame while the display takes this one. 0 when the window
// is no window of ours, or the host thread could not show the picture before this one.
int sdlpresent(PLATWINDOW window, const uint32_t *pixels, int width, int height, int pitchbytes) {
    const uint32_t i = window & 0xFF;
    if (i == 0 || i > PLAT_MAXWINDOWS) return 0;
    SHOWING &s = showing[i - 1];
    bool post = false, failed = false;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int y = 0; y < height; y++)
            std::memcpy(s.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                        reinterpret_cast<const uint8_t *>(pixels) +
                            static_cast<size_t>(y) * static_cast<size_t>(pitchbytes),
                        static_cast<size_t>(width) * 4);
        failed = s.failed && s.window == window;
        s.width = width;
        s.height = height;
        s.window = window;
        post = !s.queued;
        s.queued = true;
    }
    if (post) onhostpost(showwaiting, &s);
    return failed ? 0 : 1;
}

int sdlscreensaver(int) {
    int on = 1;
    onhostdo([&] { on = SDL_IsScreenSaverEnabled() ? 1 : 0; });
    return on;
}

// SDL keeps one switch for both the screen saver and the screen's power-off.
void sdlsetscreensaver(int, int on) {
    onhostdo([&] {
        if (on)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    });
}

int sdllocks() {
    int on = 0;
    onhostdo([&] { on = lockbits(SDL_GetModState()); });
    return on;
}

} // namespace

const PLATWINBACK platsdlwindows = {
    PLATBACK_SDL, sdlstart, sdlcreate,  sdldestroy, sdlplace,       sdlshow,           sdlraise,
    sdlcursor,    sdlwarp,  sdldesktop, sdlpresent, sdlscreensaver, sdlsetscreensaver, sdllocks,
};

void plat_exitfromwindowhost() {
    if (!onhost()) return;
    std::fputs("[PLAT] the window's display was lost (the window was destroyed, or the "
               "connection to its X server): the program ends\n",
               stderr);
    std::fflush(nullptr);
    std::_Exit(1);
}
