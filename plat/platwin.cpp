// The window core shared by both back ends: window records and their queues, the key and
// button state, the keyboard hook, focus, character translation and scaling.
#include "platwindow.h"

#include "platclock.h"
#include "plathost.h"
#include "platkeytable.h"
#include "platwinback.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// One window. The record's lock guards its queue and its life: a post checks the handle
// under it, and destroying the window clears the handle under it.
struct WINSLOT {
    std::mutex lock;
    std::atomic<PLATWINDOW> handle{0}; // 0 while the slot is free
    bool taken = false;                // under tablelock, from creation to destruction
    uint32_t generation = 0;           // under tablelock
    PLATWNDPROC proc = nullptr;        // set before the handle is published
    pthread_t owner{};
    int wakefd = -1; // signalled when the queue gets something
    std::array<PLATMSG, PLAT_QUEUESIZE> ring{};
    uint32_t head = 0, tail = 0; // free-running: tail - head messages
    int quit = 0, quitcode = 0, paint = 0;
    std::atomic<int> x{0}, y{0};   // client origin on the screen
    std::atomic<int> lw{0}, lh{0}; // logical client size
    std::atomic<int> rw{0}, rh{0}; // real pixels
    std::atomic<int> pw{0}, ph{0}; // the last picture presented, 0 before the first
    // The pointer's logical point as the program last put it or was told it (known: 1).
    std::atomic<int> px{0}, py{0}, pknown{0};
    std::atomic<int> fullscreen{0}, minimised{0};
    std::atomic<uint32_t> hostid{0};
};

std::mutex tablelock;
std::array<WINSLOT, PLAT_MAXWINDOWS> slots;

std::once_flag startonce;
std::atomic<int> chosen{0};
std::atomic<const PLATWINBACK *> back{nullptr};
std::atomic<int> refused{0}; // a display was named, did not answer, and no run without one asked

// Keys by virtual key (left and right modifiers apart), the lock keys, the buttons.
std::array<std::atomic<uint8_t>, 256> keydown{};
enum : int { LOCK_CAPS = PLATLOCK_CAPS, LOCK_NUM = PLATLOCK_NUM, LOCK_SCROLL = PLATLOCK_SCROLL };
std::atomic<int> locks{0};
std::atomic<PLATKEYHOOK> keyhook{nullptr};
std::atomic<int> kbtype{4}, kbsubtype{0};
std::atomic<uint32_t> buttons{0}; // PLATMK_LBUTTON, PLATMK_RBUTTON, PLATMK_MBUTTON

std::mutex focuslock; // focus changes and the messages that announce them
std::atomic<PLATWINDOW> focus{0};

std::atomic<int> cursorshown{1};
std::atomic<PLATWINDOW> warpwindow{0};
std::atomic<int> warpx{0}, warpy{0};
std::atomic<uint32_t> warps{0};
std::atomic<int> realwarpx{0}, realwarpy{0}; // the real pixel the pointer was last put at
// A warp given while no window was there: the next window made puts the pointer there.
std::atomic<int> pendingwarp{0}, pendingx{0}, pendingy{0};
std::atomic<uint32_t> presents{0};
std::atomic<int> modew{0}, modeh{0};

const PLATWINBACK *backend() {
    std::call_once(startonce, [] {
        int want = chosen.load();
        if (!want) {
            const char *driver = std::getenv("SDL_VIDEODRIVER");
            want = plat_hasdisplay() || (driver && *driver) ? PLATBACK_SDL : PLATBACK_NULL;
        }
        const PLATWINBACK *b = want == PLATBACK_SDL ? &platsdlwindows : &platnullwindows;
        if (!b->start()) {
            // Drawing nowhere is for runs that ask for it: otherwise the start fails, and the
            // null back end only answers the calls made on the way out.
            if (plat_headlessasked()) {
                std::fprintf(stderr, "[PLAT] SDL video did not start; running without a screen\n");
            } else {
                std::fprintf(stderr, "[PLAT] no display answered; QV_HEADLESS=1 runs without "
                                     "a screen\n");
                refused.store(1);
            }
            b = &platnullwindows;
            b->start();
        }
        const int on = b->locks();
        locks.store(on & (LOCK_CAPS | LOCK_NUM | LOCK_SCROLL));
        back.store(b);
    });
    return back.load();
}

WINSLOT *slotof(PLATWINDOW window) {
    const uint32_t i = window & 0xFF;
    if (window == 0 || i == 0 || i > PLAT_MAXWINDOWS) return nullptr;
    WINSLOT *s = &slots[i - 1];
    return s->handle.load() == window ? s : nullptr;
}

// The size the pointer's positions are given in: the picture last presented, which the
// back end scales (and pillarboxes) to the window's real pixels; before any, the logical
// client size.
void pointersize(const WINSLOT *s, int *width, int *height) {
    const int pw = s->pw.load(), ph = s->ph.load();
    *width = pw > 0 && ph > 0 ? pw : s->lw.load();
    *height = pw > 0 && ph > 0 ? ph : s->lh.load();
}

// The scaling of the pointer's positions: the window's real pixels and the size the
// positions are given in.
struct POINTERMAP {
    int rw, rh, w, h;
    bool operator==(const POINTERMAP &) const = default;
};

POINTERMAP pointermap(const WINSLOT *s) {
    POINTERMAP m{s->rw.load(), s->rh.load(), 0, 0};
    pointersize(s, &m.w, &m.h);
    return m;
}

void dropmoves(PLATWINDOW window);

// Puts the pointer on the real pixel of the window that maps back to the logical point.
void putpointer(PLATWINDOW window, WINSLOT *s, int x, int y) {
    s->px.store(x);
    s->py.store(y);
    s->pknown.store(1);
    const POINTERMAP m = pointermap(s);
    plat_unscalepoint(m.rw, m.rh, m.w, m.h, &x, &y);
    realwarpx.store(x);
    realwarpy.store(y);
    backend()->warp(window, x, y);
    dropmoves(window);
}

// A real pixel of the pointer scaled to the window's logical point, which is kept.
void seepointer(WINSLOT *s, int *x, int *y) {
    const POINTERMAP m = pointermap(s);
    plat_scalepoint(m.rw, m.rh, m.w, m.h, x, y);
    s->px.store(*x);
    s->py.store(*y);
    s->pknown.store(1);
}

// The pointer's place where the program's positions and the window's pixels meet anew (a
// picture of another size, the window resized, a full-screen window taking a new screen
// mode): the pointer stays on the logical point the program put it at or last saw it at,
// so the cursor the program draws there is where a click lands. A point outside a window
// on the desktop was the desktop's, and the pointer is left there.
void keeppointer(PLATWINDOW window, WINSLOT *s, const POINTERMAP &before) {
    if (!s->pknown.load() || pointermap(s) == before) return;
    const int x = s->px.load(), y = s->py.load();
    if (!s->fullscreen.load() && (x < 0 || y < 0 || x >= before.w || y >= before.h)) return;
    putpointer(window, s, x, y);
}

void wake(WINSLOT *s) {
    const uint64_t one = 1;
    while (write(s->wakefd, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

static_assert((PLAT_QUEUESIZE & (PLAT_QUEUESIZE - 1)) == 0, "the ring's counters wrap with it");

// Runs f with the live window's record locked; 0 (errno EBADF) when the window is gone.
template <class F> int withqueue(PLATWINDOW window, F f) {
    WINSLOT *s = slotof(window);
    if (!s) {
        errno = EBADF;
        return 0;
    }
    std::lock_guard<std::mutex> hold(s->lock);
    if (s->handle.load() != window) {
        errno = EBADF;
        return 0;
    }
    return f(s);
}

// Appends the message, or with front puts it before everything queued (a character made
// from a key-down is read next, ahead of the key-up behind it).
int post(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second,
         bool front = false) {
    return withqueue(window, [&](WINSLOT *s) {
        if (message == PLATMSG_MOUSEMOVE && s->tail != s->head) {
            PLATMSG &last = s->ring[(s->tail - 1) % PLAT_QUEUESIZE];
            if (last.message == PLATMSG_MOUSEMOVE) {
                last.first = first;
                last.second = second;
                return 1;
            }
        }
        if (s->tail - s->head >= PLAT_QUEUESIZE) {
            errno = ENOBUFS;
            return 0;
        }
        if (front)
            s->ring[--s->head % PLAT_QUEUESIZE] = {window, message, first, second};
        else
            s->ring[s->tail++ % PLAT_QUEUESIZE] = {window, message, first, second};
        wake(s);
        return 1;
    });
}

// The pointer moves queued for the window: a point put after them supersedes them (the
// pointer's place as a new window appeared under it, or as the user left it a moment before),
// so none of them takes the program's point away after it was put.
void dropmoves(PLATWINDOW window) {
    withqueue(window, [](WINSLOT *s) {
        uint32_t kept = s->head;
        for (uint32_t i = s->head; i != s->tail; i++) {
            const PLATMSG m = s->ring[i % PLAT_QUEUESIZE];
            if (m.message != PLATMSG_MOUSEMOVE) s->ring[kept++ % PLAT_QUEUESIZE] = m;
        }
        s->tail = kept;
        return 1;
    });
}

bool isowner(const WINSLOT *s) { return pthread_equal(s->owner, pthread_self()) != 0; }

// 1 message, 0 quit, -1 nothing (peek) or no window.
int fetch(PLATWINDOW window, PLATMSG *msg, bool wait) {
    for (;;) {
        WINSLOT *s = slotof(window);
        if (!s || !isowner(s)) {
            errno = s ? EPERM : EBADF;
            return -1;
        }
        int fd;
        {
            std::lock_guard<std::mutex> hold(s->lock);
            if (s->handle.load() != window) {
                errno = EBADF;
                return -1;
            }
            if (s->head != s->tail) {
                *msg = s->ring[s->head++ % PLAT_QUEUESIZE];
                return 1;
            }
            if (s->quit) {
                s->quit = 0;
                *msg = {window, PLATMSG_QUIT, static_cast<uintptr_t>(s->quitcode), 0};
                return 0;
            }
            if (s->paint) {
                s->paint = 0;
                *msg = {window, PLATMSG_PAINT, 0, 0};
                return 1;
            }
            if (!wait) return -1;
            fd = s->wakefd; // only the owner closes it, and the owner is waiting here
        }
        pollfd p{fd, POLLIN, 0};
        plat_clock()->waitfds(&p, 1, PLAT_FOREVER);
        uint64_t value;
        while (read(fd, &value, sizeof value) < 0 && errno == EINTR) {
        }
    }
}

int heldvk(int vk) { return keydown[static_cast<size_t>(vk & 0xFF)].load() ? 1 : 0; }

int held(int vk) {
    switch (vk) {
        case PLATVK_SHIFT: return heldvk(PLATVK_LSHIFT) | heldvk(PLATVK_RSHIFT);
        case PLATVK_CONTROL: return heldvk(PLATVK_LCONTROL) | heldvk(PLATVK_RCONTROL);
        case PLATVK_MENU: return heldvk(PLATVK_LMENU) | heldvk(PLATVK_RMENU);
        default: return heldvk(vk);
    }
}

int lockbit(int vk) {
    switch (vk) {
        case PLATVK_CAPITAL: return LOCK_CAPS;
        case PLATVK_NUMLOCK: return LOCK_NUM;
        case PLATVK_SCROLL: return LOCK_SCROLL;
        default: return 0;
    }
}

// The virtual key a key message carries: one code for either Shift, Ctrl or Alt.
int messagevk(int vk) {
    switch (vk) {
        case PLATVK_LSHIFT:
        case PLATVK_RSHIFT: return PLATVK_SHIFT;
        case PLATVK_LCONTROL:
        case PLATVK_RCONTROL: return PLATVK_CONTROL;
        case PLATVK_LMENU:
        case PLATVK_RMENU: return PLATVK_MENU;
        default: return vk;
    }
}

uint32_t mousebits() {
    return buttons.load() | (held(PLATVK_SHIFT) ? PLATMK_SHIFT : 0u) |
           (held(PLATVK_CONTROL) ? PLATMK_CONTROL : 0u);
}

// The character of a key under the modifiers of its key data, on a US layout; 0 for none.
int keychar(int vk, uint32_t data) {
    const bool shift = (data & PLATKD_SHIFT) != 0;
    const bool ctrl = (data & PLATKD_CTRL) != 0;
    const bool caps = (data & PLATKD_CAPS) != 0;
    if (ctrl && (data & PLATKD_ALT)) return 0;
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl) return vk - 'A' + 1;
        return shift != caps ? vk : vk + ('a' - 'A');
    }
    if (ctrl) {
        switch (vk) {
            case PLATVK_OEM_4: return 0x1B;
            case PLATVK_OEM_5: return 0x1C;
            case PLATVK_OEM_6: return 0x1D;
            case PLATVK_BACK: return 0x7F;
            case PLATVK_RETURN: return 0x0A;
            case PLATVK_ESCAPE: return 0x1B;
            case PLATVK_SPACE: return ' ';
            default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9') return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= PLATVK_NUMPAD0 && vk <= PLATVK_NUMPAD0 + 9) return '0' + vk - PLATVK_NUMPAD0;
    struct Pair {
        int vk;
        char plain, shifted;
    };
    static constexpr Pair pairs[] = {
        {PLATVK_BACK, 8, 8},          {PLATVK_TAB, 9, 9},           {PLATVK_RETURN, 13, 13},
        {PLATVK_ESCAPE, 27, 27},      {PLATVK_SPACE, ' ', ' '},     {PLATVK_MULTIPLY, '*', '*'},
        {PLATVK_ADD, '+', '+'},       {PLATVK_SUBTRACT, '-', '-'},  {PLATVK_DECIMAL, '.', '.'},
        {PLATVK_DIVIDE, '/', '/'},    {PLATVK_OEM_1, ';', ':'},     {PLATVK_OEM_PLUS, '=', '+'},
        {PLATVK_OEM_COMMA, ',', '<'}, {PLATVK_OEM_MINUS, '-', '_'}, {PLATVK_OEM_PERIOD, '.', '>'},
        {PLATVK_OEM_2, '/', '?'},     {PLATVK_OEM_3, '`', '~'},     {PLATVK_OEM_4, '[', '{'},
        {PLATVK_OEM_5, '\\', '|'},    {PLATVK_OEM_6, ']', '}'},     {PLATVK_OEM_7, '\'', '"'},
        {PLATVK_OEM_102, '\\', '|'},
    };
    for (const Pair &p : pairs)
        if (p.vk == vk) return shift ? p.shifted : p.plain;
    return 0;
}

void changefocus(PLATWINDOW window, bool gained) {
    std::lock_guard<std::mutex> hold(focuslock);
    const PLATWINDOW current = focus.load();
    auto minimised = [](PLATWINDOW w) -> uintptr_t {
        const WINSLOT *s = slotof(w);
        return s && s->minimised.load() ? 1u << 16 : 0u;
    };
    if (gained) {
        if (current == window) return;
        if (current) post(current, PLATMSG_ACTIVATE, PLATWA_INACTIVE | minimised(current), window);
        focus.store(window);
        post(window, PLATMSG_ACTIVATE, PLATWA_ACTIVE | minimised(window), current);
    } else {
        if (current != window) return;
        focus.store(0);
        // Keys released while the focus is elsewhere are never seen here.
        for (auto &k : keydown) k.store(0);
        buttons.store(0);
        post(window, PLATMSG_ACTIVATE, PLATWA_INACTIVE | minimised(window), 0);
    }
}

int64_t floordiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// The picture a logical size makes in a real window: its size and its corner.
bool picture(int rw, int rh, int lw, int lh, int64_t *pw, int64_t *ph, int64_t *ox, int64_t *oy) {
    if (rw <= 0 || rh <= 0 || lw <= 0 || lh <= 0 || (rw == lw && rh == lh)) return false;
    if (static_cast<int64_t>(rw) * lh <= static_cast<int64_t>(rh) * lw) {
        *pw = rw;
        *ph = static_cast<int64_t>(lh) * rw / lw;
    } else {
        *ph = rh;
        *pw = static_cast<int64_t>(lw) * rh / lh;
    }
    *ox = (rw - *pw) / 2;
    *oy = (rh - *ph) / 2;
    return *pw > 0 && *ph > 0;
}

} // namespace

// ---- back end

int plat_windowstart() {
    const int which = backend()->backend;
    if (!refused.load()) return which;
    errno = ENXIO;
    return 0;
}

void plat_windowchoose(int backend) { chosen.store(backend); }

// ---- windows

PLATWINDOW plat_createwindow(const PLATWINDOWDESC *desc) {
    if (!desc || !desc->proc || desc->width < 0 || desc->height < 0) {
        errno = EINVAL;
        return 0;
    }
    if (!plat_windowstart()) return 0;
    const PLATWINBACK *b = backend();
    WINSLOT *s = nullptr;
    PLATWINDOW window = 0;
    {
        std::lock_guard<std::mutex> hold(tablelock);
        for (size_t i = 0; i < slots.size() && !s; i++) {
            if (slots[i].taken) continue;
            const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
            if (fd < 0) return 0;
            s = &slots[i];
            s->taken = true;
            s->generation = (s->generation + 1) & 0xFFFFFF;
            if (s->generation == 0) s->generation = 1;
            window = (s->generation << 8) | static_cast<uint32_t>(i + 1);
            std::lock_guard<std::mutex> queue(s->lock);
            s->wakefd = fd;
            s->proc = desc->proc;
            s->owner = pthread_self();
            s->head = s->tail = 0;
            s->quit = s->quitcode = s->paint = 0;
            s->x.store(desc->fullscreen ? 0 : desc->x);
            s->y.store(desc->fullscreen ? 0 : desc->y);
            s->lw.store(desc->width);
            s->lh.store(desc->height);
            s->rw.store(desc->width);
            s->rh.store(desc->height);
            s->pw.store(0);
            s->ph.store(0);
            s->pknown.store(0);
            s->fullscreen.store(desc->fullscreen ? 1 : 0);
            s->minimised.store(0);
            s->hostid.store(0);
            s->handle.store(window); // published: events may reach it from now on
        }
    }
    if (!s) {
        errno = EMFILE;
        return 0;
    }
    int x = s->x.load(), y = s->y.load(), rw = desc->width, rh = desc->height;
    uint32_t hostid = 0;
    if (!b->create(window, desc, &x, &y, &rw, &rh, &hostid)) {
        {
            std::lock_guard<std::mutex> hold(s->lock);
            s->handle.store(0);
            close(s->wakefd);
            s->wakefd = -1;
        }
        std::lock_guard<std::mutex> hold(tablelock);
        s->taken = false;
        errno = EIO;
        return 0;
    }
    s->x.store(x);
    s->y.store(y);
    s->rw.store(rw);
    s->rh.store(rh);
    s->hostid.store(hostid);
    if (pendingwarp.exchange(0)) putpointer(window, s, pendingx.load(), pendingy.load());
    return window;
}

int plat_destroywindow(PLATWINDOW window) {
    WINSLOT *s = slotof(window);
    if (!s || !isowner(s)) {
        errno = s ? EPERM : EBADF;
        return 0;
    }
    if (PLATWNDPROC proc = s->proc) proc(window, PLATMSG_DESTROY, 0, 0);
    backend()->destroy(window);
    {
        std::lock_guard<std::mutex> hold(focuslock);
        if (focus.load() == window) focus.store(0);
    }
    {
        std::lock_guard<std::mutex> hold(s->lock);
        if (s->handle.load() != window) return 0; // destroyed from its own destroy message
        s->handle.store(0);
        close(s->wakefd);
        s->wakefd = -1;
        s->head = s->tail = 0;
    }
    std::lock_guard<std::mutex> hold(tablelock);
    s->taken = false;
    return 1;
}

int plat_iswindow(PLATWINDOW window) { return slotof(window) ? 1 : 0; }

// ---- messages

int plat_postmessage(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second) {
    return post(window, message, first, second);
}

int plat_sendnotifymessage(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second) {
    WINSLOT *s = slotof(window);
    if (!s) {
        errno = EBADF;
        return 0;
    }
    if (isowner(s)) {
        s->proc(window, message, first, second);
        return 1;
    }
    return post(window, message, first, second);
}

int plat_postquitmessage(PLATWINDOW window, int code) {
    return withqueue(window, [code](WINSLOT *s) {
        s->quit = 1;
        s->quitcode = code;
        wake(s);
        return 1;
    });
}

int plat_getmessage(PLATWINDOW window, PLATMSG *msg) { return fetch(window, msg, true); }

int plat_peekmessage(PLATWINDOW window, PLATMSG *msg) { return fetch(window, msg, false); }

int plat_translatemessage(const PLATMSG *msg) {
    if (!msg || (msg->message != PLATMSG_KEYDOWN && msg->message != PLATMSG_SYSKEYDOWN)) return 0;
    const int c = keychar(static_cast<int>(msg->first), static_cast<uint32_t>(msg->second));
    if (!c) return 0;
    const uint32_t kind = msg->message == PLATMSG_KEYDOWN ? PLATMSG_CHAR : PLATMSG_SYSCHAR;
    return post(msg->window, kind, static_cast<uintptr_t>(c), msg->second, true);
}

intptr_t plat_dispatchmessage(const PLATMSG *msg) {
    if (!msg) return 0;
    const WINSLOT *s = slotof(msg->window);
    if (!s) return 0;
    return s->proc(msg->window, msg->message, msg->first, msg->second);
}

intptr_t plat_defwindowproc(PLATWINDOW window, uint32_t message, uintptr_t first, intptr_t second) {
    switch (message) {
        case PLATMSG_CLOSE: plat_destroywindow(window); return 0;
        case PLATMSG_SYSCOMMAND:
            switch (first & 0xFFF0) {
                case PLATSC_CLOSE: {
                    const PLATMSG close{window, PLATMSG_CLOSE, 0, 0};
                    plat_dispatchmessage(&close);
                    break;
                }
                case PLATSC_MINIMISE: plat_showwindow(window, PLATSHOW_MINIMISE); break;
                case PLATSC_MAXIMISE:
                case PLATSC_RESTORE: plat_showwindow(window, PLATSHOW_RESTORE); break;
                default: break;
            }
            return 0;
        case PLATMSG_SYSKEYDOWN:
            if (first == PLATVK_F1 + 3 && (static_cast<uint32_t>(second) & PLATKD_ALT)) {
                const PLATMSG command{window, PLATMSG_SYSCOMMAND, PLATSC_CLOSE, 0};
                plat_dispatchmessage(&command);
            }
            return 0;
        case PLATMSG_PAINT:
            plat_beginpaint(window);
            plat_endpaint(window);
            return 0;
        case PLATMSG_POWERBROADCAST: return 1;
        default: return 0;
    }
}

void plat_beginpaint(PLATWINDOW window) {
    withqueue(window, [](WINSLOT *s) {
        s->paint = 0;
        return 1;
    });
}

void plat_endpaint(PLATWINDOW window) { plat_beginpaint(window); }

// ---- placement and focus

int plat_setwindowpos(PLATWINDOW window, int x, int y, int width, int height) {
    WINSLOT *s = slotof(window);
    if (!s || width < 0 || height < 0) {
        errno = s ? EINVAL : EBADF;
        return 0;
    }
    const POINTERMAP before = pointermap(s);
    s->lw.store(width);
    s->lh.store(height);
    if (!s->fullscreen.load()) {
        s->x.store(x);
        s->y.store(y);
        s->rw.store(width);
        s->rh.store(height);
        backend()->place(window, x, y, width, height);
    }
    keeppointer(window, s, before);
    return 1;
}

int plat_getclientorigin(PLATWINDOW window, int *x, int *y) {
    const WINSLOT *s = slotof(window);
    if (!s) return 0;
    if (x) *x = s->x.load();
    if (y) *y = s->y.load();
    return 1;
}

int plat_getclientsize(PLATWINDOW window, int *width, int *height) {
    const WINSLOT *s = slotof(window);
    if (!s) return 0;
    if (width) *width = s->lw.load();
    if (height) *height = s->lh.load();
    return 1;
}

int plat_showwindow(PLATWINDOW window, int how) {
    if (!slotof(window)) return 0;
    backend()->show(window, how);
    return 1;
}

int plat_isminimised(PLATWINDOW window) {
    const WINSLOT *s = slotof(window);
    return s && s->minimised.load() ? 1 : 0;
}

int plat_setforeground(PLATWINDOW window) {
    if (!slotof(window)) return 0;
    backend()->raise(window);
    return 1;
}

int plat_activatewindow(PLATWINDOW window) {
    if (!slotof(window)) return 0;
    changefocus(window, true);
    backend()->raise(window);
    return 1;
}

PLATWINDOW plat_activewindow() { return focus.load(); }

void plat_screensize(int *width, int *height) {
    int w = modew.load(), h = modeh.load();
    if (w <= 0 || h <= 0) backend()->desktop(&w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void plat_setscreenmode(int width, int height) {
    modew.store(width > 0 && height > 0 ? width : 0);
    modeh.store(width > 0 && height > 0 ? height : 0);
    // A full-screen window covers the screen: its logical size is the screen's new mode.
    int sw = 0, sh = 0;
    plat_screensize(&sw, &sh);
    for (WINSLOT &s : slots) {
        const PLATWINDOW window = s.handle.load();
        if (!window || !s.fullscreen.load()) continue;
        const POINTERMAP before = pointermap(&s);
        s.lw.store(sw);
        s.lh.store(sh);
        keeppointer(window, &s, before);
    }
}

uint32_t plat_windowhostid(PLATWINDOW window) {
    const WINSLOT *s = slotof(window);
    return s ? s->hostid.load() : 0;
}

// ---- cursor, screen saver, presenting

void plat_showcursor(int show) {
    show = show ? 1 : 0;
    if (cursorshown.exchange(show) != show) backend()->cursor(show);
}

int plat_cursorvisible() { return cursorshown.load(); }

int plat_warpmouse(PLATWINDOW window, int x, int y) {
    warpwindow.store(window);
    warpx.store(x);
    warpy.store(y);
    warps.fetch_add(1);
    WINSLOT *s = slotof(window);
    if (!s) {
        // As a system cursor moved with no window there: the next window has it there.
        pendingx.store(x);
        pendingy.store(y);
        pendingwarp.store(1);
        return 0;
    }
    pendingwarp.store(0);
    putpointer(window, s, x, y);
    return 1;
}

void plat_lastwarp(PLATWINDOW *window, int *x, int *y, uint32_t *count) {
    if (window) *window = warpwindow.load();
    if (x) *x = warpx.load();
    if (y) *y = warpy.load();
    if (count) *count = warps.load();
}

void plat_lastwarpreal(int *x, int *y) {
    if (x) *x = realwarpx.load();
    if (y) *y = realwarpy.load();
}

int plat_screensaveractive(int which) { return backend()->screensaver(which ? 1 : 0); }

void plat_setscreensaveractive(int which, int on) {
    backend()->setscreensaver(which ? 1 : 0, on ? 1 : 0);
}

int plat_present(PLATWINDOW window, const uint32_t *pixels, int width, int height, int pitchbytes) {
    if (!slotof(window) || !pixels || width <= 0 || height <= 0 || pitchbytes < width * 4) return 0;
    if (!backend()->present(window, pixels, width, height, pitchbytes)) return 0;
    if (WINSLOT *s = slotof(window)) {
        const POINTERMAP before = pointermap(s);
        s->pw.store(width);
        s->ph.store(height);
        keeppointer(window, s, before);
    }
    presents.fetch_add(1);
    return 1;
}

uint32_t plat_presentcount() { return presents.load(); }

// ---- keyboard

void plat_setkeyhook(PLATKEYHOOK hook) { keyhook.store(hook); }

int plat_keyheld(int vk) { return held(vk); }

int plat_keytoggled(int vk) {
    backend(); // the back end reports the lock keys that are on as it starts
    const int bit = lockbit(vk);
    return bit && (locks.load() & bit) ? 1 : 0;
}

void plat_keyboardtype(int *type, int *subtype) {
    if (type) *type = kbtype.load();
    if (subtype) *subtype = kbsubtype.load();
}

void plat_setkeyboardtype(int type, int subtype) {
    kbtype.store(type);
    kbsubtype.store(subtype);
}

// ---- input events

void plat_eventkey(PLATWINDOW window, int scan, int extended, int down, int repeat) {
    const PLATKEY *key = plat_keybyscan(scan, extended);
    if (!key) return;
    backend();
    int vk = key->vk;
    if (key->numvk && (locks.load() & LOCK_NUM) && !held(PLATVK_SHIFT)) vk = key->numvk;
    const bool was = heldvk(vk) != 0;
    const uint32_t data =
        1u | (static_cast<uint32_t>(key->scan) << 16) | (key->extended ? PLATKD_EXTENDED : 0u) |
        (held(PLATVK_MENU) ? PLATKD_ALT : 0u) | (held(PLATVK_SHIFT) ? PLATKD_SHIFT : 0u) |
        (held(PLATVK_CONTROL) ? PLATKD_CTRL : 0u) |
        ((locks.load() & LOCK_CAPS) ? PLATKD_CAPS : 0u) |
        (!down || was || repeat ? PLATKD_PREVIOUS : 0u) | (down ? 0u : PLATKD_UP);
    if (PLATKEYHOOK hook = keyhook.load())
        if (hook(vk, data)) return; // swallowed before anything saw it
    keydown[static_cast<size_t>(vk)].store(down ? 1 : 0);
    if (down && !was && !repeat) locks.fetch_xor(lockbit(vk));
    const PLATWINDOW target = window ? window : focus.load();
    if (!target) return;
    // With Alt held (and not Ctrl: AltGr) keys are system keys, and so is F10.
    const bool menu = held(PLATVK_MENU) || vk == PLATVK_LMENU || vk == PLATVK_RMENU;
    const bool system = (menu && !held(PLATVK_CONTROL)) || vk == PLATVK_F10;
    const uint32_t message = down ? (system ? PLATMSG_SYSKEYDOWN : PLATMSG_KEYDOWN)
                                  : (system ? PLATMSG_SYSKEYUP : PLATMSG_KEYUP);
    post(target, message, static_cast<uintptr_t>(messagevk(vk)), static_cast<intptr_t>(data));
}

void plat_eventmousemove(PLATWINDOW window, int x, int y) {
    if (!window) window = focus.load();
    WINSLOT *s = slotof(window);
    if (!s) return;
    seepointer(s, &x, &y);
    post(window, PLATMSG_MOUSEMOVE, mousebits(), plat_point(x, y));
}

void plat_eventmousebutton(PLATWINDOW window, int x, int y, int button, int down, int twice) {
    static constexpr uint32_t bit[3] = {PLATMK_LBUTTON, PLATMK_RBUTTON, PLATMK_MBUTTON};
    static constexpr uint32_t base[3] = {PLATMSG_LBUTTONDOWN, PLATMSG_RBUTTONDOWN,
                                         PLATMSG_MBUTTONDOWN};
    if (button < 0 || button > 2) return;
    if (!window) window = focus.load();
    // A release lets the button go even when no window takes it.
    if (!down) buttons.fetch_and(~bit[button]);
    WINSLOT *s = slotof(window);
    if (!s) return;
    if (down) buttons.fetch_or(bit[button]);
    seepointer(s, &x, &y);
    const uint32_t message = base[button] + (down ? (twice ? 2u : 0u) : 1u);
    post(window, message, mousebits(), plat_point(x, y));
}

void plat_eventlocks(int on) {
    backend(); // after the start's own reading of them
    locks.store(on & (LOCK_CAPS | LOCK_NUM | LOCK_SCROLL));
}

void plat_eventfocus(PLATWINDOW window, int gained) {
    if (slotof(window)) changefocus(window, gained != 0);
}

void plat_eventminimised(PLATWINDOW window, int minimised) {
    WINSLOT *s = slotof(window);
    if (!s) return;
    minimised = minimised ? 1 : 0;
    if (s->minimised.exchange(minimised) == minimised) return;
    if (minimised) changefocus(window, false);
    post(window, PLATMSG_SIZE, minimised ? PLATSIZE_MINIMISED : PLATSIZE_RESTORED,
         plat_point(s->lw.load(), s->lh.load()));
}

void plat_eventclose(PLATWINDOW window) { post(window, PLATMSG_CLOSE, 0, 0); }

void plat_eventmoved(PLATWINDOW window, int x, int y) {
    WINSLOT *s = slotof(window);
    if (!s) return;
    s->x.store(x);
    s->y.store(y);
    post(window, PLATMSG_MOVE, 0, plat_point(x, y));
}

void plat_eventresized(PLATWINDOW window, int width, int height) {
    WINSLOT *s = slotof(window);
    if (!s) return;
    const POINTERMAP before = pointermap(s);
    s->rw.store(width);
    s->rh.store(height);
    if (!s->fullscreen.load()) {
        s->lw.store(width);
        s->lh.store(height);
    }
    keeppointer(window, s, before);
    post(window, PLATMSG_SIZE, PLATSIZE_RESTORED, plat_point(s->lw.load(), s->lh.load()));
}

void plat_eventexposed(PLATWINDOW window) {
    withqueue(window, [](WINSLOT *s) {
        s->paint = 1;
        wake(s);
        return 1;
    });
}

// ---- scaling

void plat_scalepoint(int realw, int realh, int logicalw, int logicalh, int *x, int *y) {
    int64_t pw, ph, ox, oy;
    if (!picture(realw, realh, logicalw, logicalh, &pw, &ph, &ox, &oy)) return;
    *x = static_cast<int>(floordiv((*x - ox) * logicalw, pw));
    *y = static_cast<int>(floordiv((*y - oy) * logicalh, ph));
}

void plat_unscalepoint(int realw, int realh, int logicalw, int logicalh, int *x, int *y) {
    int64_t pw, ph, ox, oy;
    if (!picture(realw, realh, logicalw, logicalh, &pw, &ph, &ox, &oy)) return;
    // The first real pixel that scales back to the point.
    *x = static_cast<int>(ox - floordiv(-static_cast<int64_t>(*x) * pw, logicalw));
    *y = static_cast<int>(oy - floordiv(-static_cast<int64_t>(*y) * ph, logicalh));
}
