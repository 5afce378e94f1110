// The recording 3D driver (see vortikmock.h).
#include "vortikmock.h"

#include <cstdarg>
#include <cstdio>
#include <string>

// Records each driver call as text in one in-memory journal and does no drawing. Entry points
// format their arguments through a shared set of helpers, and the few that return a status or
// handle mostly take the answer from a control record that the caller edits in place. Set that
// record before the call it should affect, since it is read at the moment of the call. Journal,
// control record, host pointer and handle counter are plain globals without locking, and they last
// until the reset call.
#define VORTIK_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Positional values in the struct's field order: the third, 1, makes VORTIK_is answer yes, and the
// zeros leave every failure switch and the echo off.
constexpr VORTIKMOCKCONTROL defaults = {VORTIK_VERSION, 0, 1, 0, 0, 0, 0};
VORTIKMOCKCONTROL control = defaults;
std::string journal;
const VORTIKHOST *host = nullptr;
VORTIKABOUT about{};
uint32_t nexthandle = 1;
uint16_t lockpage[640 * 480];

// Declared apart from its definition because GCC rejects a trailing attribute on a function
// definition. It lets the compiler check the arguments against the format.
void line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void line(const char *fmt, ...) {
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    // Cuts a single piece at 511 characters, so long records are built from many small calls and
    // the journal itself has no such limit.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    journal += buf;
    if (control.echo) {
        std::fputs(buf, stderr);
        std::fflush(stderr);
    }
}

void vertex(const VORTIKVERTEX *v) {
    if (!v) {
        line(" null");
        return;
    }
    line(" (%g,%g,%g,%g,#%08x,%g,%g)", static_cast<double>(v->x), static_cast<double>(v->y),
         static_cast<double>(v->z), static_cast<double>(v->q), v->colour, static_cast<double>(v->u),
         static_cast<double>(v->v));
}

// A null list adds nothing and a negative count runs no iterations; the cap bounds the walk when a
// caller passes a wild count.
void vertices(int n, const VORTIKVERTEX *list) {
    for (int k = 0; list && k < n && k < 4096; k++) vertex(list + k);
}

// Callers pass the number of indices, not of primitives. Three indices 0, 1, 2 give " [0 1 2]",
// and a null list gives " []".
void indices(int n, const uint32_t *list) {
    line(" [");
    for (int k = 0; list && k < n && k < 16384; k++) line(k ? " %u" : "%u", list[k]);
    line("]");
}

} // namespace

VORTIK_EXPORT VORTIKMOCKCONTROL *vortikmock_control() { return &control; }
// The pointer goes stale once another call appends to the journal or clears it, so copy the text
// or fetch it again.
VORTIK_EXPORT const char *vortikmock_log() { return journal.c_str(); }
VORTIK_EXPORT void vortikmock_clearlog() { journal.clear(); }
VORTIK_EXPORT const VORTIKHOST *vortikmock_host() { return host; }
VORTIK_EXPORT void vortikmock_reset() {
    // Assigned in place, so a pointer obtained earlier from vortikmock_control stays valid.
    control = defaults;
    journal.clear();
    host = nullptr;
    nexthandle = 1;
}

VORTIK_EXPORT const VORTIKABOUT *VORTIK_about() {
    line("about\n");
    // Rebuilt on each call so that edits to the control record show up; the address stays the
    // same, so earlier holders see the new contents.
    about = VORTIKABOUT{};
    about.size = sizeof about;
    about.tag = VORTIK_ABOUTTAG;
    about.version = control.version;
    about.maxtexture = VORTIK_MAXTEXTURE;
    about.screenwidth = 640;
    about.screenheight = 480;
    std::snprintf(about.name, sizeof about.name, "recording driver");
    about.stereo = control.stereo;
    return &about;
}
VORTIK_EXPORT void VORTIK_clearwindow() { line("clearwindow\n"); }
VORTIK_EXPORT void VORTIK_clip(int l, int t, int r, int b) {
    line("clip %d %d %d %d\n", l, t, r, b);
}
VORTIK_EXPORT void VORTIK_drawline(const VORTIKVERTEX *a, const VORTIKVERTEX *b) {
    line("drawline");
    vertex(a);
    vertex(b);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawlinemesh(int count, const VORTIKVERTEX *v, const uint32_t *i) {
    line("drawlinemesh %d", count);
    // Two indices per line: a count of 3 logs 6.
    indices(2 * count, i);
    line("\n");
    (void)v;
}
VORTIK_EXPORT void VORTIK_drawlinestrip(int count, const VORTIKVERTEX *v) {
    line("drawlinestrip %d", count);
    // A strip of n lines has n + 1 points.
    vertices(count + 1, v);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawpoint(const VORTIKVERTEX *a) {
    line("drawpoint");
    vertex(a);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawpointstrip(int count, const VORTIKVERTEX *v) {
    line("drawpointstrip %d", count);
    vertices(count, v);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawpointmesh(int count, const VORTIKVERTEX *v, const uint32_t *i) {
    line("drawpointmesh %d", count);
    indices(count, i);
    line("\n");
    (void)v;
}
VORTIK_EXPORT void VORTIK_drawquad(const VORTIKVERTEX *a, const VORTIKVERTEX *b,
                                   const VORTIKVERTEX *c, const VORTIKVERTEX *d) {
    line("drawquad");
    vertex(a);
    vertex(b);
    vertex(c);
    vertex(d);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawquadmesh(int count, const VORTIKVERTEX *v, const uint32_t *i) {
    line("drawquadmesh %d", count);
    indices(4 * count, i);
    line("\n");
    (void)v;
}
VORTIK_EXPORT void VORTIK_drawtri(const VORTIKVERTEX *a, const VORTIKVERTEX *b,
                                  const VORTIKVERTEX *c) {
    line("drawtri");
    vertex(a);
    vertex(b);
    vertex(c);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawtrifan(int count, const VORTIKVERTEX *v) {
    line("drawtrifan %d", count);
    // The first triangle takes three vertices and each later one adds one, so 4 triangles log 6.
    vertices(count + 2, v);
    line("\n");
}
VORTIK_EXPORT void VORTIK_drawtrimesh(int count, const VORTIKVERTEX *v, const uint32_t *i) {
    line("drawtrimesh %d", count);
    indices(3 * count, i);
    line("\n");
    (void)v;
}
VORTIK_EXPORT void VORTIK_drawtristrip(int count, const VORTIKVERTEX *v) {
    line("drawtristrip %d", count);
    vertices(count + 2, v);
    line("\n");
}
VORTIK_EXPORT void VORTIK_flushwindow() { line("flushwindow\n"); }
VORTIK_EXPORT void VORTIK_idle() { line("idle\n"); }
VORTIK_EXPORT int VORTIK_init() {
    // Logged before the answer is chosen, so a refused start is on record too.
    line("init\n");
    return control.failinit ? 0 : 1;
}
VORTIK_EXPORT int VORTIK_is() {
    line("is\n");
    return control.is;
}
VORTIK_EXPORT void *VORTIK_lockwindow() {
    line("lockwindow\n");
    return lockpage;
}
VORTIK_EXPORT void VORTIK_pageflip() { line("pageflip\n"); }
VORTIK_EXPORT void VORTIK_readrect(int x, int y, int w, int h, uint16_t *pixels) {
    line("readrect %d %d %d %d\n", x, y, w, h);
    // Both signs are tested because two negative sizes multiply to a positive count: -2 by -3
    // would clear 6 pixels.
    for (int k = 0; pixels && w > 0 && h > 0 && k < w * h; k++) pixels[k] = 0;
}
VORTIK_EXPORT void VORTIK_restore() { line("restore\n"); }
VORTIK_EXPORT int VORTIK_selectdisplay(int card) {
    line("selectdisplay %d\n", card);
    return card == 0 ? 1 : 0;
}
VORTIK_EXPORT void VORTIK_setstate(int32_t code, intptr_t value) {
    if (code == VORTIK_STATE_HOST) {
        // Keeps the caller's pointer, not a copy, so the table must outlive its use here. The log
        // says only "host", which keeps a varying address out of it.
        host = reinterpret_cast<const VORTIKHOST *>(value);
        line("setstate %d host\n", code);
        return;
    }
    if (code == VORTIK_STATE_CLEARCOLOUR)
        line("setstate %d #%08x\n", code, static_cast<unsigned>(value));
    else
        line("setstate %d %ld\n", code, static_cast<long>(value));
}
VORTIK_EXPORT void VORTIK_settexture(uint32_t handle) { line("settexture %u\n", handle); }
VORTIK_EXPORT int VORTIK_setvideomode(int mode, int page, int backbuffers) {
    line("setvideomode %#x %d %d\n", static_cast<unsigned>(mode), page, backbuffers);
    return control.failvideomode ? 0 : 1;
}
VORTIK_EXPORT int VORTIK_sync(int wait) {
    line("sync %d\n", wait);
    return 1;
}
VORTIK_EXPORT uint32_t VORTIK_talloc(int w, int h, int32_t format, int32_t a, int32_t b) {
    // Zero means refusal, which is why handles start at 1. A refused call uses up no number: after
    // handle 1 and a refusal, the next success gets 2.
    const uint32_t handle = control.refusetalloc ? 0 : nexthandle++;
    line("talloc %d %d %d %d %d = %u\n", w, h, format, a, b, handle);
    return handle;
}
VORTIK_EXPORT void VORTIK_treset() { line("treset\n"); }
VORTIK_EXPORT void VORTIK_tupdate(uint32_t handle, const void *pixels, const uint32_t *palette) {
    // Only the presence of pixels and palette is logged; neither is read.
    line("tupdate %u %s %s\n", handle, pixels ? "pixels" : "null", palette ? "palette" : "null");
}
VORTIK_EXPORT void VORTIK_unlockwindow(void *) { line("unlockwindow\n"); }
VORTIK_EXPORT void VORTIK_window(int page) { line("window %d\n", page); }
VORTIK_EXPORT void VORTIK_writerect(int x, int y, int w, int h, const uint16_t *) {
    line("writerect %d %d %d %d\n", x, y, w, h);
}
