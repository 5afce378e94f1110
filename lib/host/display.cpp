/*
 * Brings the display up, chooses a video mode and takes everything down again, working through the
 * shared windisplay object. initgraphics and setgraphicsmode both run setupgraphics, which turns
 * the displaysetup bits into fields, and then opengraphics, which opens the window when needed.
 * Work on DirectDraw itself is asked for with sendgrfrequest and carried out by the two lib_
 * handlers registered here; a null answer means success, anything else is the failure text.
 * applydisplaymode then copies the outcome into the public screen variables. The memory heap must
 * exist before the first set-up, and graphicsstate records whether that set-up is in force.
 */
#include "display.h"

#include "ddlayer.h"
#include "drawwindow.h"
#include "exitlist.h"
#include "fatal.h"
#include "grfrequest.h"
#include "mem.h"
#include "mono.h"
#include "palette.h"
#include "rowspace.h"
#include "systask.h"
#include "thread.h"

#include <cstring>

int screenwidth = 640, screenheight = 480, screendepth = 16;
std::atomic<int> graphicsstate{0};
// Both an input and a result: setupgraphics takes the wanted page count from here, and
// applydisplaymode overwrites it with the number of pages obtained.
int displaypages = 2;
std::atomic<int> displayserial{0};
// Set while setupgraphics brings the state up and cleared by restoregraphics, so a non-null value
// leads to displayshutdown.
std::atomic<void (*)()> displayshutdownhook{nullptr};

namespace {

constexpr int LOGNOTE = 2, LOGFAIL = 0;
#define INITLOG(level, ...) debugprintf(&displaychannel, level, __VA_ARGS__)

// A saved window state must fit in WINSTATE_SIZE bytes; the build stops if the state outgrows
// that.
static_assert(WINSTATE_SIZE >= static_cast<int>(WINDOWSTATE_BYTES));

// Stays true after restoregraphics, so that a later set-up does not add the exit function and the
// system task a second time.
bool setupdone = false; // main thread only

void selectnone() { nullwindow(); }

int ddrawexists() { return windisplay.ddraw.load() ? 1 : 0; }

// The window thread's repaint: the picture again, and a display change.
void repaint() {
    lockmutex(liblock.load());
    showdisplay(1);
    // The lock is released before the notification, so the displaychanged hook does not run under
    // the hold taken here.
    unlockmutex(liblock.load());
    notifydisplaychange();
}

// Shows what was drawn on the display page since it was last shown.
int presenttask(int, int32_t) {
    showdisplay(0);
    return 0;
}

// Full teardown happens only on the main thread. Any other thread just stops drawing by taking the
// library lock and minimises the main window, if there is one.
void displayshutdown() {
    if (ismainthread(nullptr)) {
        restoregraphics();
        return;
    }
    lockmutex(liblock.load()); // kept: no drawing goes on while the report is shown
    if (const PLATWINDOW window = windisplay.mainhwnd.load())
        plat_showwindow(window, PLATSHOW_MINIMISE);
}

// 1 when the full-screen choice differs from the one in force before.
int setupgraphics() {
    if (!ramheapexists()) FATALERROR("initgraphics - INITMEM REQUIRED BEFORE INITGRAPHICS\n");
    WINDISPLAY *d = &windisplay;
    // Read once, so that all the choices below come from the same set of bits even if displaysetup
    // is changed meanwhile.
    const uint8_t word = displaysetup.load();
    const uint8_t full = (word & DISPLAYSETUP_FULLSCREEN) ? 1 : 0;
    // Must be worked out before the store below, which overwrites the old choice. The caller
    // passes the result to opengraphics to force the window to be opened again.
    const int changed = d->fullscreen.load() != full ? 1 : 0;
    d->fullscreen.store(full);
    if (word & DISPLAYSETUP_SOFTWARE) {
        d->software = 1;
        d->pages = 2;
        d->chainpages = 1;
        d->drambackpage = d->libbackpage = d->choice04 = 0;
    } else {
        d->software = 0;
        d->choice04 = (word & DISPLAYSETUP_SYSCHAIN) ? 1 : 0;
        d->drambackpage = (word & DISPLAYSETUP_DRAM) ? 1 : 0;
        d->libbackpage = (word & DISPLAYSETUP_LIBMEM) ? 1 : 0;
        // Clamped before the narrowing to eight bits: 300 becomes 255, where a bare cast would
        // give 44, and -1 becomes 0.
        d->pages = static_cast<uint8_t>(displaypages < 0     ? 0
                                        : displaypages > 255 ? 255
                                                             : displaypages);
        // The chain is as long as the page count unless one of these two bits forces a single
        // page.
        d->chainpages = (word & (DISPLAYSETUP_NOCHAIN | DISPLAYSETUP_LIBMEM)) ? 1 : d->pages;
    }
    d->heapflags = defaultheapflags.load();
    // Entered on the first call and again whenever the state has dropped, as after
    // restoregraphics, which also closes the row space. The inner test keeps the registrations to
    // one time.
    if (!setupdone || graphicsstate.load() != GRAPHICS_UP) {
        if (!rowspaceready()) initrow();
        if (!setupdone) {
            addexitfunc(restoregraphics);
            addsystemtask(presenttask, 1, 1);
            windisplayhooks.repaint.store(repaint);
            windisplayhooks.displaychanged.store(bumpdisplayserial);
            windisplayhooks.ddrawexists.store(ddrawexists);
            windisplayhooks.dispose.store(disposewindisplay);
            windisplayhooks.surfacelocked.store(issurfacelocked);
            windisplayhooks.nullwindow.store(selectnone);
            windisplayhooks.checkunlocked.store(checksurfaceunlocked);
            windisplayhooks.savewindowstate.store(savewindowstate);
            windisplayhooks.restorewindowstate.store(restorewindowstate);
        }
        setupdone = true;
        graphicsstate.store(GRAPHICS_UP);
        displayshutdownhook.store(displayshutdown);
    }
    nullwindow();
    return changed;
}

// Registers the handlers and, when needed, opens the main window and creates DirectDraw.
// Null, or the failure text.
const char *opengraphics(int changed) {
    // The handlers must be in place before the first sendgrfrequest below.
    WINDISPLAY *d = &windisplay;
    setwinhandler(GRFOP_INITGRAPHICS, lib_initgraphics);
    setwinhandler(GRFOP_SETDISPLAYMODE, lib_setdisplaymode);
    // Sampled before the window is opened, because the request below creates the object and the
    // palette step still needs to know whether this was the first time.
    const bool existed = d->ddraw.load() != nullptr;
    const bool full = d->fullscreen.load() != 0;
    if (!existed && full) {
        INITLOG(LOGNOTE, "[INIT] first init fullscreen\n");
        // initgraphics has already stored a size by now; setgraphicsmode has not, so a first
        // full-screen start through it gets 640x480 here.
        if (d->width.load() == 0) d->width.store(640);
        if (d->height.load() == 0) d->height.store(480);
    }
    if (!existed || changed) {
        INITLOG(LOGNOTE, "[INIT] opening window\n");
        if (!openmainwindow(d->width.load(), d->height.load(), full ? 1 : 0)) return "OPEN";
        if (const char *failed = sendgrfrequest(GRFOP_INITGRAPHICS, 0)) return failed;
        bringtofront(d);
    }
    if (!existed) setpalettergb(0, 256, defaultpalette.data());
    return nullptr;
}

// The best unfailed entry of the depth at least w x h: the least width excess, the first
// on ties; modecount when none.
int searchmode(WINDISPLAY *d, int w, int h, int depth) {
    // modecount is one past the last index, so callers test the result with found < modecount.
    int best = d->modecount;
    uint32_t excess = UINT32_MAX;
    for (int i = 0; i < d->modecount; i++) {
        const DDRAWMODE &m = d->modes[i];
        INITLOG(LOGNOTE + 1, "[INIT]  ->mode %d of %d [%dx%dx%d]\n", i, d->modecount, m.width,
                m.height, m.bits);
        if (m.bits != depth || (m.caps & DDCAPW_FAILED)) continue;
        const auto mw = static_cast<uint32_t>(m.width), mh = static_cast<uint32_t>(m.height);
        if (mw < static_cast<uint32_t>(w) || mh < static_cast<uint32_t>(h)) continue;
        // Only width is weighed. For 640x400, a 640x480 entry listed before a 640x400 one wins,
        // since both have an excess of 0 and the comparison is strict.
        if (mw - static_cast<uint32_t>(w) < excess) {
            excess = mw - static_cast<uint32_t>(w);
            best = i;
        }
    }
    INITLOG(LOGNOTE, "[INIT] search result = %d\n", best);
    return best;
}

uint32_t modeflags(uint32_t caps) {
    uint32_t flags = 0;
    if (caps & DDCAPW_BANKED) flags |= DISPLAYMODE_BANKED;
    if (caps & DDCAPW_FLIP) flags |= DISPLAYMODE_FLIP;
    if (caps & DDCAPW_ZDEPTH) flags |= DISPLAYMODE_ZBUFFER;
    if (caps & DDCAPW_VBLANK) flags |= DISPLAYMODE_VBLANK;
    // Returns early, so a mode with this bit reports none of the blit, fill, stretch, colour key
    // or 3D flags below.
    if (caps & DDCAPW_MODEX) return flags | DISPLAYMODE_MODEX;
    if (caps & DDCAPW_FROMSYSTEM) flags |= DISPLAYMODE_FROMSYSTEM;
    if (caps & DDCAPW_BLT) flags |= DISPLAYMODE_BLT;
    if (caps & DDCAPW_FILL) flags |= DISPLAYMODE_FILL;
    if (caps & DDCAPW_STRETCH) flags |= DISPLAYMODE_STRETCH;
    if (caps & DDCAPW_COLOURKEY) flags |= DISPLAYMODE_COLOURKEY;
    if (caps & DDCAPW_3D) flags |= DISPLAYMODE_3D;
    return flags;
}

} // namespace

// A reader can keep the last value it saw and compare for inequality to learn that the display has
// changed.
void bumpdisplayserial() { displayserial.fetch_add(1); }

// Before setupgraphics installs the hook the serial is bumped directly, so a change is counted
// either way. A hook put in its place has to bump the serial itself if readers depend on it.
void notifydisplaychange() {
    if (const auto notify = windisplayhooks.displaychanged.load())
        notify();
    else
        bumpdisplayserial();
}

// Only records the choices; displaysetup takes effect at the next setupgraphics. Flags are cut to
// eight bits, so 0x103 is stored as 0x03. The store replaces the whole word, including an
// emulation bit that initgraphics added.
void setdisplayoptions(int width, int height, int depth, unsigned flags) {
    screenwidth = width;
    screenheight = height;
    screendepth = depth;
    displaysetup.store(static_cast<uint8_t>(flags));
}

int lib_initgraphics(WINDISPLAY *d, PLATWINDOW window, uint32_t, uintptr_t, intptr_t, intptr_t *) {
    INITLOG(LOGNOTE, "[INIT] lib_initgraphics\n");
    // While the application is inactive the window is restored and brought forward, and the
    // request is postponed instead of being answered as failed.
    if (!d->appactive.load()) {
        if (window) plat_showwindow(window, PLATSHOW_RESTORE);
        bringtofront(d);
        grfpostpone(grfop_result.load());
        return 1;
    }
    // An existing DirectDraw object is disposed of first, so a repeated request starts from a
    // fresh one.
    if (d->ddraw.load()) disposewindisplay(d);
    if (createdirectdraw(d) && initwindisplaymodes(d))
        grfanswer(nullptr);
    else
        grfanswer(grfop_result.load());
    return 1;
}

int lib_setdisplaymode(WINDISPLAY *d, PLATWINDOW, uint32_t, uintptr_t, intptr_t second,
                       intptr_t *) {
    INITLOG(LOGNOTE, "[INIT] lib_setdisplaymode\n");
    if (!d->appactive.load()) {
        grfpostpone(grfop_result.load());
        return 1;
    }
    // Surfaces go before the mode is touched, whatever the index. Index -2 asks for nothing more
    // than this removal.
    removesurfaces(d);
    const int index = static_cast<int>(second);
    if (index == -2) {
        grfanswer(nullptr);
        return 1;
    }
    const int set = setdisplaymode(d, index);
    if (set < 0) {
        grfpostpone("RETRY");
    } else if (set == 0) {
        grfanswer("MODE");
    } else {
        // Cleared so that any text found after a failed configwindisplay comes from that attempt.
        // A failure with text is final; one without text is postponed for another try.
        grfop_result.store(nullptr);
        if (configwindisplay(d))
            grfanswer(nullptr);
        else if (const char *text = grfop_result.load())
            grfanswer(text);
        else
            grfpostpone("RETRY");
    }
    return 1;
}

// A windowed display makes one request with index -1. Full screen walks the mode list, relaxing
// first the size and then the depth. Returns 1 once a request succeeds, and a null argument means
// the shared display object.
int selectddrawmode(WINDISPLAY *d) {
    if (!d) d = &windisplay;
    int ok = 0;
    if (!d->fullscreen.load()) {
        ok = sendgrfrequest(GRFOP_SETDISPLAYMODE, -1) == nullptr;
    } else {
        const int wantw = d->width.load(), wanth = d->height.load(), wantd = d->bitcount;
        int w = wantw, h = wanth, depth = wantd;
        INITLOG(LOGNOTE, "[INIT] searching for display mode [%dx%dx%d]\n", w, h, depth);
        for (;;) {
            const int found = searchmode(d, w, h, depth);
            if (found < d->modecount) {
                if (!sendgrfrequest(GRFOP_SETDISPLAYMODE, found)) {
                    ok = 1;
                    break;
                }
                // The mark makes searchmode skip this entry, so each refusal leaves one candidate
                // fewer and the search cannot circle on the same mode. Nothing in this loop clears
                // it.
                d->modes[found].caps |= DDCAPW_FAILED;
                continue;
            }
            // From 640x480 the minimum goes to 440x280, then to 240x80, where the width no longer
            // exceeds 320 and the depth is tried next.
            if (w > 320) {
                INITLOG(LOGNOTE, "[INIT] try smaller\n");
                w -= 200;
                h -= 200;
                continue;
            }
            if (depth == 8) {
                INITLOG(LOGNOTE, "[INIT] attempting default resolution\n");
                ok = sendgrfrequest(GRFOP_SETDISPLAYMODE, -1) == nullptr;
                break;
            }
            INITLOG(LOGNOTE, "[INIT] try 8bit\n");
            depth = 8;
            // The 8-bit search starts again from the size first asked for, not from the shrunken
            // one.
            w = wantw;
            h = wanth;
        }
    }
    INITLOG(LOGNOTE, "[INIT] havemode %d\n", ok);
    if (!ok) INITLOG(LOGFAIL, "[INIT] all video modes failed\n");
    return ok;
}

void applydisplaymode() {
    WINDISPLAY *d = &windisplay;
    screendepth = d->sigbits;
    displaypages = (d->displaywin ? 1 : 0) + (d->backwin ? 1 : 0);
    screenwidth = d->width.load();
    screenheight = d->height.load();
    nullwindow();
}

// Zero stands for 640, 480 or 16 bits, and -1 for 1024, 768 or 16 bits; a depth of 15 is also
// treated as 16. Returns 1 with the screen variables updated, or 0 with graphicsstate back at 0.
int initgraphics(int width, int height, int depth) {
    if (width == 0) width = 640;
    if (width == -1) width = 1024;
    if (height == 0) height = 480;
    if (height == -1) height = 768;
    if (depth == 0 || depth == -1 || depth == 15) depth = 16;
    bool retry = false;
    for (;;) {
        const int changed = setupgraphics();
        WINDISPLAY *d = &windisplay;
        d->width.store(width);
        d->height.store(height);
        d->bitcount = depth;
        INITLOG(LOGNOTE, "[INIT] requested mode is %dx%dx%d\n", width, height, depth);
        // A second attempt starts again with the software-only display object.
        if (const char *failed = opengraphics(changed || retry ? 1 : 0)) {
            INITLOG(LOGFAIL, "[INIT] initddrawgraphics failed = %s\n", failed);
            graphicsstate.store(0);
            return 0;
        }
        INITLOG(LOGNOTE, "[INIT] select mode which matches %dx%dx%d\n", width, height, depth);
        const int ok = selectddrawmode(d);
        INITLOG(LOGNOTE, "[INIT] selectddrawmode return %d\n", ok);
        if (ok) {
            applydisplaymode();
            return 1;
        }
        INITLOG(LOGFAIL, "[INIT] all video modes failed\n");
        if (displaysetup.load() & DISPLAYSETUP_EMULATION) {
            graphicsstate.store(0);
            return 0;
        }
        // The bit drives the second attempt and also ends the loop: if that attempt finds no mode,
        // the test above sees it and returns 0. It remains in displaysetup afterwards.
        displaysetup.fetch_or(DISPLAYSETUP_EMULATION);
        retry = true;
    }
}

int setgraphicsmode(int index) {
    const int changed = setupgraphics();
    if (opengraphics(changed)) {
        graphicsstate.store(0);
        return 0;
    }
    // Checked only after opengraphics, since creating DirectDraw is what fills the mode list.
    // Every negative index becomes -1, so the handler's -2 cannot be reached from here.
    if (index < 0 || index >= windisplay.modecount) index = -1;
    const char *answer = sendgrfrequest(GRFOP_SETDISPLAYMODE, index);
    applydisplaymode();
    return !answer && graphicsstate.load() == GRAPHICS_UP ? 1 : 0;
}

void reinitgraphics() {
    // Read before the window closes, so nothing the closing does to the display object alters the
    // mode asked for again.
    const int mode = windisplay.currentmode;
    closemainwindow();
    setgraphicsmode(mode);
}

// Runs as the exit function and from displayshutdown. It may be called repeatedly: the window and
// state tests skip what has already been taken down.
void restoregraphics() {
    nullwindow();
    INITLOG(LOGNOTE, "[INIT] restoring graphics\n");
    if (windisplay.mainhwnd.load()) closemainwindow();
    if (graphicsstate.load() == GRAPHICS_UP) {
        deletedummywindow();
        closerow();
        graphicsstate.store(0);
        displayshutdownhook.store(nullptr);
    }
    INITLOG(LOGNOTE, "[INIT] restore completed\n");
}

// Asking for the count brings graphics up with index -1 if no DirectDraw object exists yet, so
// this query can open a window.
int getnumdisplaymodes() {
    if (!windisplay.ddraw.load()) setgraphicsmode(-1);
    return windisplay.modecount;
}

int getmodeinfo(int index, DISPLAYMODE *mode) {
    if (!mode) return 0;
    if (!windisplay.ddraw.load()) setgraphicsmode(-1);
    WINDISPLAY *d = &windisplay;
    // Zeroed before the index is checked, so a rejected index leaves an empty record, not old
    // contents.
    std::memset(mode, 0, sizeof *mode);
    if (index >= 0 && index < d->modecount) {
        const DDRAWMODE &m = d->modes[index];
        mode->width = m.width;
        mode->height = m.height;
        mode->bits = m.sigbits;
        mode->type = windowtype(m.bits);
        mode->flags = static_cast<int32_t>(modeflags(m.caps));
        return 1;
    }
    // Index -1 describes the current windowed display; in full screen it is rejected like any
    // other index outside the list.
    if (index == -1 && !d->fullscreen.load()) {
        mode->width = d->width.load();
        mode->height = d->height.load();
        mode->bits = d->sigbits;
        mode->type = displaypage.type;
        mode->flags = (d->banked ? DISPLAYMODE_BANKED : 0) | (d->modex ? DISPLAYMODE_MODEX : 0) |
                      (d->chainpages > 1 && d->hardwareflip ? DISPLAYMODE_FLIP : 0);
        return 1;
    }
    return 0;
}

// Both pointers are optional. When graphics is not up or the mode list is empty, 0 is returned and
// neither output is written.
uint32_t getdisplaycaps(int *depths, int *banked) {
    if (!windisplay.ddraw.load()) setgraphicsmode(-1);
    const WINDISPLAY *d = &windisplay;
    if (graphicsstate.load() != GRAPHICS_UP || d->modecount == 0) return 0;
    if (depths) *depths = static_cast<int>(d->depthmask);
    if (banked) *banked = d->banked;
    return d->videomemory;
}

int isbankedmemory() { return windisplay.banked ? 1 : 0; }

int ishardwareflipdisplay() {
    const WINDISPLAY *d = &windisplay;
    return d->hardwareflip && !d->drambackpage && !d->choice04 ? 1 : 0;
}

// Windows outside video memory have no surface to relock and count as valid at once.
int revalidatesurface() { return currentwindow.video == WINDOW_VIDEO ? relocksurface(nullptr) : 1; }

// The array must hold three ints; the third is set to 0.
void getdesktopsize(int *size) {
    if (!size) return;
    plat_screensize(&size[0], &size[1]);
    size[2] = 0;
}

int detectdirectdraw() {
    monoprintf("WARNING:  detectdirectdraw NOT IMPLEMENTED IN LIBRARY.\n");
    return 1;
}

int detectdirect3d() {
    monoprintf("WARNING:  detectdirect3d NOT IMPLEMENTED IN LIBRARY.\n");
    return 1;
}

int detectdirectsound() {
    monoprintf("WARNING:  detectdirectsound NOT IMPLEMENTED IN LIBRARY.\n");
    return 1;
}
