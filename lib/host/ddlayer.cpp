/*
 * Runs the display through the ddx_ calls: it creates the driver object, lists and sets modes,
 * builds the primary and back surfaces with windows over them, and then locks, fills, blits and
 * flips them. The order is createdirectdraw, initwindisplaymodes, setdisplaymode,
 * configwindisplay; disposewindisplay takes it all down. State lives in a WINDISPLAY, and where
 * rec is used a null one means windisplay. liblock guards that state, and a successful locksurface
 * keeps it held until the unlock. A lost surface passes through lockrestore, which may rebuild the
 * whole display.
 */
#include "ddlayer.h"

#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "grfrequest.h"
#include "mem.h"
#include "thread.h"
#include "timer.h"
#include "vidwin.h"
#include "window.h"

#include <algorithm>
#include <cstring>

debugchannel displaychannel{0};
std::atomic<int> driverdisplaylock{0};
// Counts the calls of ddrawcreate, including those that gave no object.
std::atomic<uint32_t> ddrawcount{0};
// Holds the outcome of the latest real lock attempt in locksurface: 1 after a failure, 0 after a
// success.
std::atomic<int> locksurfacefailed{0};

namespace {

constexpr int LOGFAIL = 0, LOGNOTE = 2;
#define DDLOG(level, ...) debugprintf(&displaychannel, level, __VA_ARGS__)

WINDISPLAY *rec(WINDISPLAY *d) { return d ? d : &windisplay; }

// The holds nest: disposewindisplay has liblock when it calls removesurfaces, which takes it
// again. The mutex must therefore let its owner in repeatedly, and each take needs its own drop.
void takelib() { lockmutex(liblock.load()); }
void droplib() { unlockmutex(liblock.load()); }

// Two 16-bit layouts share one storage size, so the mask bits decide: 5-5-5 gives 15 and 5-6-5
// gives 16. Other depths are answered as stored.
int significantbits(const DDXPIXELFORMAT &f) {
    if (f.bits != 16) return f.bits;
    return __builtin_popcount(f.rmask | f.gmask | f.bmask);
}

uint32_t depthbit(int sigbits) {
    switch (sigbits) {
        case 8: return 0x01;
        case 15: return 0x02;
        case 16: return 0x04;
        case 24: return 0x08;
        case 32: return 0x10;
        // A depth outside the list adds nothing to the depth mask.
        default: return 0;
    }
}

// The capability word from the hardware capabilities.
uint32_t capabilityword(const DDXCAPS &hw) {
    const uint32_t c = hw.caps;
    uint32_t word = 0;
    if (c & DDXCAPS_BANKSWITCHED) word |= DDCAPW_BANKED;
    if (c & DDXCAPS_FLIP) word |= DDCAPW_FLIP;
    if (c & DDXCAPS_3D) word |= DDCAPW_3D;
    if (c & DDXCAPS_COLORKEY) word |= DDCAPW_COLOURKEY;
    if (c & DDXCAPS_VBLANK) word |= DDCAPW_VBLANK;
    // The blit abilities are claimed only when the hardware sets no alignment rule for the
    // destination.
    if (!(c & DDXCAPS_ALIGNDEST)) {
        if (c & DDXCAPS_BLT) word |= DDCAPW_BLT;
        if (c & DDXCAPS_BLTFILL) word |= DDCAPW_FILL;
        if (c & DDXCAPS_BLTSTRETCH) word |= DDCAPW_STRETCH;
        if (c & DDXCAPS_BLTFROMSYSTEM) word |= DDCAPW_FROMSYSTEM;
    }
    return word;
}

// The offset of the window's picture in a windowed display's primary surface.
void windoworigin(WINDISPLAY *d, DDXSURFACE *surface, int *x, int *y) {
    *x = *y = 0;
    // Stays 0, 0 in full screen and for surfaces other than the primary, as those hold the picture
    // from their first pixel. A failed query also leaves 0, 0.
    if (d->fullscreen.load() || surface != d->primary) return;
    DDXRECT r{};
    if (ddx_windowrect(surface, d->mainhwnd.load(), &r) == DDX_OK) {
        *x = r.left;
        *y = r.top;
    }
}

// A rectangle moved by the window origin when the surface is a windowed primary.
DDXRECT placedrect(DDXSURFACE *surface, int x, int y, int width, int height) {
    int ox = 0, oy = 0;
    windoworigin(&windisplay, surface, &ox, &oy);
    // With the origin at 100, 50, a 30 by 40 rectangle at 10, 20 becomes left 110, top 70, right
    // 140, bottom 110. Right and bottom are edges, not sizes.
    return {x + ox, y + oy, x + ox + width, y + oy + height};
}

// The surface under a window: the locked one's picture (moved to the window's origin on a
// windowed primary) becomes the window's bitmap.
void placewindow(WINDISPLAY *d, DDXSURFACE *surface, WINDOW *window, uint8_t *address, int pitch) {
    if (!window) return;
    int ox = 0, oy = 0;
    windoworigin(d, surface, &ox, &oy);
    const int bytes = storagebits(window->bpp) / 8;
    // With the origin at 100, 50, 2 bytes a pixel and a pitch of 2048, the picture starts 200 +
    // 102400 = 102600 bytes into the surface.
    updatevideowindow(window, pitch, address + ox * bytes + oy * pitch);
}

// Locks the surface; on a lost surface restores it and, when that fails, rebuilds the
// display. *surface may become the rebuilt display's surface of the same role.
int32_t lockrestore(WINDISPLAY *d, DDXSURFACE **surface, uint8_t **address, int *pitch) {
    void *addr = nullptr;
    int32_t err = ddx_lock(*surface, nullptr, &addr, pitch);
    // Only a lost surface is worth restoring. Success and other errors go straight back, as does
    // any result when there is no display record to rebuild from.
    if (!d || err != DDXERR_SURFACELOST) {
        *address = static_cast<uint8_t *>(addr);
        return err;
    }
    DDLOG(LOGNOTE, "[DDRAW] SURFACE LOST, RESTORING\n");
    bool restored = ddx_restore(*surface) == DDX_OK;
    // The display's other surfaces may have been lost together with this one, so they are restored
    // on the way.
    if (d->primary && d->primary != *surface && ddx_islost(d->primary) != DDX_OK)
        ddx_restore(d->primary);
    if (d->backsurface && d->backsurface != *surface && ddx_islost(d->backsurface) != DDX_OK)
        ddx_restore(d->backsurface);
    if (restored) {
        err = ddx_lock(*surface, nullptr, &addr, pitch);
        DDLOG(LOGNOTE, "[DDRAW] relock = %x\n", static_cast<unsigned>(err));
    }
    if (!restored || err != DDX_OK) {
        // The surface cannot come back in this mode: build the display again and lock the
        // new surface of the same role.
        DDLOG(LOGNOTE, "[DDRAW] restore failed, reiniting\n");
        // The role is noted before the rebuild, because afterwards the old pointers no longer
        // match the record.
        const bool wasprimary = *surface == d->primary, wasback = *surface == d->backsurface;
        // Gives up one hold on liblock during the rebuild, so the caller must have one. Other
        // threads may change the display meanwhile, and values read earlier must not be relied on.
        droplib();
        reinitgraphics();
        takelib();
        *surface = wasprimary ? d->primary : wasback ? d->backsurface : nullptr;
        // A surface that was neither primary nor back has no successor, so it comes out null and
        // is reported as still lost.
        err = *surface ? ddx_lock(*surface, nullptr, &addr, pitch) : DDXERR_SURFACELOST;
        DDLOG(LOGNOTE, "[DDRAW] reinit lock = %x\n", static_cast<unsigned>(err));
        if (err != DDX_OK) return err;
    }
    if (d->fullscreen.load() && !d->appactive.load()) bringtofront(d);
    if (d->palette) {
        d->dirtyfirst = 256;
        d->dirtylast = 0xFFFF;
        // All 256 entries are sent again from the record's copy, which is why the range of changed
        // entries was emptied just above.
        const int32_t e = ddx_setentries(d->palette, 0, 256, d->palentries);
        DDLOG(LOGNOTE, "[DDRAW] reset palette entries (%d)\n", static_cast<int>(e));
        const int32_t a = d->primary ? ddx_setpalette(d->primary, d->palette) : DDXERR_NOTFOUND;
        DDLOG(LOGNOTE, "[DDRAW] reset palette (%d)\n", static_cast<int>(a));
    }
    DDLOG(LOGNOTE, "[DDRAW] restore done\n");
    notifydisplaychange();
    *address = static_cast<uint8_t *>(addr);
    return DDX_OK;
}

// Call it after the unlock with liblock still held, as it updates the shared figures. A lock taken
// at tick 100 and dropped at 107 has length 7.
void noteunlock(WINDISPLAY *d) {
    d->locklength = static_cast<int32_t>(tickcount.load() - d->lockstart);
    d->longestlock = std::max(d->longestlock, d->locklength);
}

// ---- mode enumeration

struct ENUMSTATE {
    WINDISPLAY *display;
    int counted; // modes the first pass counted; -1 while counting
    // In the first pass the number of modes seen, in the second the index of the next free entry.
    int count;
};

// Returning 1 asks for the next mode; fillmode returns 0 to end the listing.
int countmode(const DDXMODE *, void *context) {
    static_cast<ENUMSTATE *>(context)->count++;
    return 1;
}

int fillmode(const DDXMODE *mode, void *context) {
    auto *state = static_cast<ENUMSTATE *>(context);
    WINDISPLAY *d = state->display;
    const int sig = significantbits(mode->format);
    d->depthmask |= depthbit(sig);
    // The second pass may report more modes than the first. The limit is the counted number, not
    // the array's size: with 12 counted, a 13th is refused although 16 entries were reserved.
    if (state->count >= state->counted) {
        DDLOG(LOGNOTE,
              "[DDRAW] DirectDraw lied too badly about the number of modes, must abort search.\n");
        return 0;
    }
    uint32_t modebits = 0;
    if (mode->flags & DDXMODE_ALPHADEPTH) modebits |= DDCAPW_ALPHADEPTH;
    if (mode->flags & DDXMODE_ZDEPTH) modebits |= DDCAPW_ZDEPTH;
    if (mode->flags & DDXMODE_MODEX) modebits |= DDCAPW_MODEX;
    DDRAWMODE &e = d->modes[state->count++];
    e.width = mode->width;
    e.height = mode->height;
    e.refresh = mode->refresh;
    // The card's abilities apply to each mode, but the alpha, depth and ModeX bits are replaced by
    // the mode's own.
    e.caps = (d->capword & ~(DDCAPW_ALPHADEPTH | DDCAPW_ZDEPTH | DDCAPW_MODEX)) | modebits;
    // The visible page counts too, so a mode with 1 back buffer has 2 pages.
    e.pages = static_cast<uint16_t>(1 + mode->backbuffers);
    e.bits = static_cast<uint8_t>(mode->format.bits);
    e.sigbits = static_cast<uint8_t>(sig);
    DDLOG(LOGNOTE, "[DDRAW] %c %4dx%4dx%2d(%2d) [%4d] %1d pg %c%c 4cc=%08x\n", ' ', e.width,
          e.height, e.bits, e.sigbits, mode->pitch, e.pages, (modebits & DDCAPW_MODEX) ? 'X' : 'N',
          (e.caps & DDCAPW_FLIP) ? 'F' : 'D', mode->fourcc);
    return 1;
}

// ---- configuration

DDXSURFACE *makeprimarysurface(WINDISPLAY *d, uint32_t caps) {
    // Tries ever looser requests until one succeeds: the memory kind asked for, any kind, the
    // other kind, and last a single page without a chain. Null means that all of them failed.
    const int backs = d->chainpages - 1;
    DDLOG(LOGNOTE, "[DDRAW] trying for requested backsurface\n");
    DDXSURFACE *s = makesurface(d, 0, 0, 0, backs, 0, caps, d->palette);
    const uint32_t kinds = DDXSURF_VIDEOMEMORY | DDXSURF_SYSTEMMEMORY;
    if (!s) {
        DDLOG(LOGNOTE, "[DDRAW] trying for any backsurface\n");
        s = makesurface(d, 0, 0, 0, backs, 0, caps & ~kinds, d->palette);
    }
    if (!s) {
        DDLOG(LOGNOTE, "[DDRAW] trying for other kind of backsurface\n");
        const uint32_t other =
            (caps & DDXSURF_SYSTEMMEMORY) ? DDXSURF_VIDEOMEMORY : DDXSURF_SYSTEMMEMORY;
        s = makesurface(d, 0, 0, 0, backs, 0, (caps & ~kinds) | other, d->palette);
    }
    if (!s && d->chainpages > 1) {
        DDLOG(LOGNOTE, "[DDRAW] trying for nonflipping surface\n");
        // The record is changed too, because configure reads chainpages afterwards to decide
        // whether the back page is part of the chain.
        d->chainpages = 1;
        s = makesurface(d, 0, 0, 0, 0, 0, caps & ~kinds, d->palette);
    }
    return s;
}

// Drops the hold configwindisplay took, so the caller must return at once and leave the display
// state alone.
const char *configfail(const char *text) {
    grfop_result.store(text);
    droplib();
    return text;
}

// Steps 3 to 12 of the configuration, under liblock; null on success, else the failure
// text (liblock released).
const char *configure(WINDISPLAY *d) {
    // The old surfaces and windows go first, so a configuration that fails later leaves the
    // display without any.
    removesurfaces(d);
    DDXCAPS hw{};
    ddx_getcaps(d->ddraw.load(), &hw, nullptr);
    if (d->pages == 0) d->pages = 1;
    // No page count means one page; three or more are refused.
    if (d->pages >= 3) return configfail("ONLY 1 OR 2 VIDEO PAGES SUPPORTED.");
    d->hardwareflip = (d->capword & DDCAPW_FLIP) ? 1 : 0;
    d->banked = (d->capword & DDCAPW_BANKED) ? 1 : 0;

    uint32_t caps = DDXSURF_PRIMARY;
    // Software display keeps one visible page and a separate back page in system memory, never a
    // flipping chain or a library window.
    if (d->software) {
        caps |= DDXSURF_SYSTEMMEMORY | DDXSURF_3DDEVICE;
        d->chainpages = 1;
        d->pages = 2;
        d->drambackpage = 1;
        d->libbackpage = 0;
    } else if (d->libbackpage) {
        // These two flags keep the later steps from asking for video memory for the back page.
        d->drambackpage = 1;
        d->choice04 = 1;
    }
    // A chain goes to system memory when the card is banked and cannot flip, or when a flag asks
    // for it. Without a chain no kind is named here.
    if (d->chainpages >= 2)
        caps |= ((!d->hardwareflip && d->banked) || d->drambackpage || d->choice04)
                    ? DDXSURF_SYSTEMMEMORY
                    : DDXSURF_VIDEOMEMORY;

    // An existing palette is filled again from the record's entries; one is created only when
    // there is none. A failed creation leaves the display without a palette and is not an error
    // here.
    if (d->palette) {
        ddx_setentries(d->palette, 0, 256, d->palentries);
    } else {
        DDXPALETTE *p = nullptr;
        if (ddx_createpalette(d->ddraw.load(), d->palentries, &p) == DDX_OK) d->palette = p;
    }
    // A first of 256 with a last of 0xFFFF marks the range of changed entries as empty:
    // setwinpalette sends nothing unless last is below 256.
    d->dirtyfirst = 256;
    d->dirtylast = 0xFFFF;
    d->modex = 0;
    DDLOG(LOGNOTE, "[DDRAW] Requested config: %s, %s\n",
          d->chainpages >= 2 && (caps & DDXSURF_VIDEOMEMORY) ? "pageflip" : "doublebuffer",
          d->libbackpage                     ? "LIBMEM"
          : (d->drambackpage || d->choice04) ? "DRAM"
                                             : "VRAM");

    DDXSURFACE *primary = makeprimarysurface(d, caps);
    DDXSURFACEDESC desc{};
    if (primary) ddx_getsurfacedesc(primary, &desc);
    // Taken when no primary was made or when the one made is ModeX. Both page counts become 2 and
    // the surface is made anew, after the old one is released.
    if (!primary || (desc.caps & DDXSURF_MODEX)) {
        DDLOG(LOGNOTE, "[DDRAW] recreate ModeX primary surface\n");
        if (primary) ddx_releasesurface(primary);
        d->pages = d->chainpages = 2;
        primary = makeprimarysurface(d, caps);
        if (primary) ddx_getsurfacedesc(primary, &desc);
        // Judged by the surface obtained the second time, so the flag stays 0 if that one is not
        // ModeX.
        d->modex = primary && (desc.caps & DDXSURF_MODEX) ? 1 : 0;
    }
    if (!primary) return configfail("FAILED TO CREATE PRIMARY SURFACE");
    d->primary = primary;
    // Only a windowed primary shares the screen with other windows and needs its drawing clipped.
    if (!d->fullscreen.load() && d->clipper) ddx_setclipper(primary, d->clipper);
    // The mode's entry is corrected to the chain really obtained, which may be shorter than the
    // one listed.
    if (d->currentmode >= 0 && d->currentmode < d->modecount) {
        DDRAWMODE &m = d->modes[d->currentmode];
        m.caps = d->hardwareflip ? (m.caps | DDCAPW_FLIP) : (m.caps & ~DDCAPW_FLIP);
        m.pages = d->chainpages;
    }

    const int width = d->width.load(), height = d->height.load();
    // The back page comes from the chain if there is one. Otherwise a separate surface is made,
    // first in video memory unless a flag forbids it, then in system memory.
    if (d->chainpages == 2) {
        d->backsurface = getattachedsurface(primary, DDXSURF_BACKBUFFER);
    } else if (d->pages == 2 && !d->libbackpage) {
        if (!d->drambackpage && !d->choice04) {
            DDLOG(LOGNOTE, "[DDRAW] make backbuffer VRAM surface\n");
            d->backsurface = makesurface(d, width, height, 0, 0, 0,
                                         DDXSURF_OFFSCREEN | DDXSURF_VIDEOMEMORY, d->palette);
        }
        if (!d->backsurface) {
            DDLOG(LOGNOTE, "[DDRAW] make backbuffer DRAM surface\n");
            d->backsurface = makesurface(d, width, height, 0, 0, 0,
                                         DDXSURF_OFFSCREEN | DDXSURF_SYSTEMMEMORY, d->palette);
        }
    }

    int bits = 0, pitch = 0, sw = 0, sh = 0;
    uint8_t *address = nullptr;
    // The surface is locked only briefly to learn its address and pitch, so it must not be lost at
    // this point.
    getsurfaceinfo(primary, &bits, &sw, &sh, &pitch, &address);
    int ox = 0, oy = 0;
    windoworigin(d, primary, &ox, &oy);
    const int depth = d->sigbits;
    // The window starts at the picture, not at the surface: a windowed primary covers the desktop,
    // and the origin is added to its address.
    d->displaywin = makevideowindow(width, height, pitch, depth, VIDWIN_DISPLAYPAGE,
                                    address + ox * (bits / 8) + oy * pitch, primary);
    if (d->backsurface) {
        getsurfaceinfo(d->backsurface, &bits, &sw, &sh, &pitch, &address);
        d->backwin =
            makevideowindow(width, height, pitch, depth, VIDWIN_BACKPAGE, address, d->backsurface);
    } else if (d->pages == 2) {
        DDLOG(LOGNOTE, "[DDRAW] attempting to use library window\n");
        d->libwindow = createwindow(width, height, depth, d->heapflags);
        if (d->libwindow) {
            // backpage gets a copy of the window's record. libwindow stays the owner, and
            // removesurfaces deletes the window through it.
            backpage = *d->libwindow;
            d->backwin = &backpage;
        }
    }
    const int pages = (d->displaywin ? 1 : 0) + (d->backwin ? 1 : 0);
    DDLOG(LOGNOTE, "[DDRAW] New video mode: %3dx%3dx%2d(%2d) [%4d] %1dpg %c%c%c%c\n", width, height,
          d->bitcount, d->sigbits, displaypage.rowbytes, pages, d->modex ? 'X' : ' ',
          d->libwindow      ? 'L'
          : !d->backsurface ? ' '
          : d->drambackpage ? 'D'
                            : 'V',
          d->choice04 ? 'B' : ' ', d->chainpages == 2 ? 'F' : ' ');
    // Success returns with liblock still held; configwindisplay drops it.
    return nullptr;
}

} // namespace

// ---- creation and configuration

DDXOBJECT *ddrawcreate(int driver) {
    // Counts each attempt before the result is looked at, so a null answer is counted as well.
    DDXOBJECT *o = ddx_create(driver == DDRAW_EMULATION ? 1 : 0);
    ddrawcount.fetch_add(1);
    DDLOG(LOGNOTE, "[DDRAW] DirectDrawCreate(%x) = 0x%08x, count = %d, err = %d\n",
          static_cast<unsigned>(driver), static_cast<unsigned>(reinterpret_cast<uintptr_t>(o)),
          static_cast<int>(ddx_createcount()), o ? 0 : 1);
    return o;
}

int createdirectdraw(WINDISPLAY *d) {
    d = rec(d);
    DDXOBJECT *o = nullptr;
    // The hardware driver is tried first unless the setup asks for emulation. If it gives no
    // object, emulation is tried, and only its failure fails the call.
    if (!(displaysetup.load() & DISPLAYSETUP_EMULATION)) {
        DDLOG(LOGNOTE, "[DDRAW] create default HAL\n");
        o = ddrawcreate(0);
    }
    if (!o) {
        DDLOG(LOGNOTE, "[DDRAW] create HEL\n");
        o = ddrawcreate(DDRAW_EMULATION);
        if (!o) {
            grfop_result.store("FAILED DirectDrawCreate");
            return 0;
        }
    }
    DDLOG(LOGNOTE, "[DDRAW] Query for DirectDraw2, err = %d\n", 0);
    DDXCAPS hw{}, hel{};
    const int32_t err = ddx_getcaps(o, &hw, &hel);
    DDLOG(LOGNOTE, "[DDRAW] GetCaps (HAL=%08x, HEL=%08x) (err %d)\n", hw.caps, hel.caps,
          static_cast<int>(err));
    takelib();
    // Only the hardware capabilities go into the record; the emulated ones are just logged.
    d->capword = capabilityword(hw);
    d->videomemory = hw.videomemory;
    d->ddraw.store(o);
    droplib();
    return 1;
}

int initwindisplaymodes(WINDISPLAY *d) {
    d = rec(d);
    // Needs the object from createdirectdraw and an existing main window, as the cooperative level
    // below is set for that window.
    DDXOBJECT *o = d->ddraw.load();
    if (!o) {
        grfop_result.store("DIRECTDRAW IS NOT INITIALIZED");
        return 0;
    }
    const PLATWINDOW window = d->mainhwnd.load();
    if (!window) {
        grfop_result.store("GDI WINDOW DOES NOT EXIST.");
        return 0;
    }
    const bool full = d->fullscreen.load() != 0;
    DDLOG(LOGNOTE, full ? "[DDRAW] about to set fullscreen cooperative level\n"
                        : "[DDRAW] about to set windowed cooperative level\n");
    int32_t err = ddx_setcooperativelevel(
        o, window,
        full ? DDXCOOP_EXCLUSIVE | DDXCOOP_FULLSCREEN | DDXCOOP_ALLOWMODEX : DDXCOOP_NORMAL);
    DDLOG(LOGNOTE, "[DDRAW] have set cooperative level (err = %d)\n", static_cast<int>(err));
    if (err != DDX_OK) {
        grfop_result.store("FAILED TO SetCooperativeLevel");
        return 0;
    }
    DDLOG(LOGNOTE, "[DDRAW] Counting DDraw modes: ");
    // Two passes over the same list: the first only counts, so that the array can be reserved
    // before the second fills it.
    ENUMSTATE state{d, -1, 0};
    err = ddx_enummodes(o, countmode, &state);
    DDLOG(LOGNOTE, "%d modes\n", state.count);
    if (err != DDX_OK) {
        grfop_result.store("COULD NOT ENUMERATE DISPLAY MODES");
        return 0;
    }
    takelib();
    if (d->modes) releasememadr(d->modes);
    d->modecount = 0;
    // At least 16 entries are reserved, so a count of zero does not ask for an empty block.
    const int capacity = std::max(state.count, 16);
    d->modes = static_cast<DDRAWMODE *>(reservememadr(
        "DDRAWMODES", capacity * static_cast<int32_t>(sizeof(DDRAWMODE)), d->heapflags));
    if (!d->modes) {
        droplib();
        grfop_result.store("FAILED TO ALLOCATE MEMORY FOR MODE LIST");
        return 0;
    }
    std::memset(d->modes, 0, static_cast<size_t>(capacity) * sizeof(DDRAWMODE));
    state.counted = state.count;
    // Reset because fillmode uses it as an index from here on; counted keeps the limit.
    state.count = 0;
    d->depthmask = 0;
    err = ddx_enummodes(o, fillmode, &state);
    // The number really filled in, which may be smaller than the first pass found. An error from
    // this pass is only logged.
    d->modecount = state.count;
    DDLOG(LOGNOTE, "[DDRAW] enumdisplaymodes %d modes, defaults %04x, err = %d\n", d->modecount,
          d->depthmask, static_cast<int>(err));
    // Made once and only for a windowed display; configure attaches it to the primary.
    if (!full && !d->clipper) {
        DDXCLIPPER *c = nullptr;
        if (ddx_createclipper(o, &c) == DDX_OK) {
            ddx_clipperwindow(c, window);
            d->clipper = c;
        }
    }
    droplib();
    return 1;
}

// Answers 1 when the mode is set, 0 on failure and -1 when the driver reports that exclusive mode
// is missing. On a desktop window the screen mode stays as it is and only size, place and depth
// are recorded.
int setdisplaymode(WINDISPLAY *d, int index) {
    d = rec(d);
    DDXOBJECT *o = d->ddraw.load();
    if (!o) return 0;
    DDXMODE desktop{};
    if (!d->fullscreen.load()) {
        // A window on the desktop: centred the first time, sized to the wanted picture.
        const int wantw = d->width.load(), wanth = d->height.load();
        // An x origin below -5000 stands for a window not placed yet; after that the recorded
        // origin is used again.
        if (d->originx.load() < -5000)
            centrewindow(wantw, wanth);
        else
            positionwindow(d->originx.load(), d->originy.load(), wantw, wanth);
        // Preset with the wanted size, because getclientsize leaves them alone when it fails.
        int cw = wantw, ch = wanth;
        getclientsize(&cw, &ch);
        int dw = 0, dh = 0;
        const bool known = ddx_getdisplaymode(o, &desktop) == DDX_OK;
        if (known) {
            dw = desktop.width;
            dh = desktop.height;
        } else {
            plat_screensize(&dw, &dh);
        }
        // The picture is no larger than the desktop it lies on.
        d->width.store(std::min(cw, dw));
        d->height.store(std::min(ch, dh));
        int x = 0, y = 0;
        // The client area's place is read back, since the window may not have ended up exactly
        // where it was asked to go.
        if (plat_getclientorigin(d->mainhwnd.load(), &x, &y)) {
            d->originx.store(x);
            d->originy.store(y);
        }
        // In a window the depth is the desktop's, whatever mode index was given.
        d->bitcount = known ? desktop.format.bits : screendepth;
        d->sigbits = static_cast<uint8_t>(known ? significantbits(desktop.format) : screendepth);
        d->currentmode = index;
        return 1;
    }

    DDLOG(LOGNOTE, "[DDRAW] set display mode (%d)\n", index);
    if (ddx_getdisplaymode(o, &desktop) == DDX_OK)
        DDLOG(LOGNOTE, "[DDRAW] current mode %dx%dx%d\n", desktop.width, desktop.height,
              desktop.format.bits);
    if (!d->modes) {
        DDLOG(LOGNOTE, "[DDRAW] ddraw modes not initialized\n");
        return 0;
    }
    // A negative index keeps these values; any other must lie within the list.
    int w = 640, h = 480, bits = 16, refresh = 0;
    if (index < 0) {
        DDLOG(LOGNOTE, "[DDRAW] trying for default display mode\n");
    } else if (index < d->modecount) {
        const DDRAWMODE &m = d->modes[index];
        w = m.width;
        h = m.height;
        bits = m.bits;
        refresh = m.refresh;
        DDLOG(LOGNOTE, "[DDRAW] mode parameters = %d x %d x %d\n", w, h, bits);
    } else {
        return 0;
    }
    if (d->palette) {
        // Blacks out the palette before the switch, in the record and on the display. The old
        // colours are not kept, so the caller has to load them again.
        std::memset(d->palentries, 0, sizeof d->palentries);
        ddx_setentries(d->palette, 0, 256, d->palentries);
        d->dirtyfirst = 256;
        d->dirtylast = 0xFFFF;
    }
    DDLOG(LOGNOTE, "[DDRAW] calling IDirectDraw2_SetDisplayMode... ");
    const int32_t err = ddx_setdisplaymode(o, w, h, bits, refresh);
    DDLOG(LOGNOTE, "[DDRAW] IDirectDraw2_SetDisplayMode (err=%d)\n", static_cast<int>(err));
    DDXMODE got{};
    // The mode is read back, since the driver may have set another one than it was asked for.
    ddx_getdisplaymode(o, &got);
    // Tested before the general failure, so the mode is not marked as failed for a reason that has
    // nothing to do with it.
    if (err == DDXERR_NOEXCLUSIVEMODE) return -1;
    // A different depth counts as a failure even when the call succeeded. The mark in the list
    // lets later choices see that this mode did not work.
    if (err != DDX_OK || got.format.bits != bits) {
        if (index >= 0 && index < d->modecount) d->modes[index].caps |= DDCAPW_FAILED;
        return 0;
    }
    // A larger mode than asked shows the picture centred.
    d->width.store(std::min(w, got.width));
    d->height.store(std::min(h, got.height));
    // Asking for 320x240 and getting 640x480 keeps the picture at 320x240 and puts its origin at
    // 160, 120.
    d->originx.store(got.width > w ? (got.width - w) / 2 : 0);
    d->originy.store(got.height > h ? (got.height - h) / 2 : 0);
    d->bitcount = got.format.bits;
    d->sigbits = static_cast<uint8_t>(significantbits(got.format));
    d->currentmode = index;
    DDLOG(LOGNOTE, "[DDRAW] setdisplaymode requested %dx%dx%d, and got %dx%dx%d\n", w, h, bits,
          got.width, got.height, got.format.bits);
    return 1;
}

int configwindisplay(WINDISPLAY *d) {
    d = rec(d);
    DDLOG(LOGNOTE, "[DDRAW] configwindisplay\n");
    // Configuring releases the surfaces, so none may be locked: its address would still be in use
    // for drawing.
    if (d->lockedsurface.load())
        FATALERROR("initgraphics - CONFIG DISPLAY WHILE SURFACE LOCKED, PLEASE REPORT.\n");
    if (!d->ddraw.load()) {
        grfop_result.store("DIRECTDRAW IS NOT INITIALIZED");
        return 0;
    }
    takelib();
    if (configure(d)) return 0; // released liblock
    droplib();
    // Announced after liblock is dropped and only on success, when the new windows are in place.
    notifydisplaychange();
    return 1;
}

// Works on a display that is only partly built, as each piece is tested before it goes. configure
// calls it before building and disposewindisplay when closing.
void removesurfaces(WINDISPLAY *d) {
    d = rec(d);
    takelib();
    DDLOG(LOGNOTE, "[DDRAW] removing previous surfaces & windows\n");
    // The exchange clears the field in the same step, so a later unlocksurface finds nothing and
    // does not drop liblock again.
    if (DDXSURFACE *locked = d->lockedsurface.exchange(nullptr)) {
        ddx_unlock(locked);
        noteunlock(d);
        droplib(); // the lock's hold on liblock
    }
    if (d->displaywin) freevideowindow(&displaypage);
    // With a library window backpage is only a copy, so it is wiped rather than freed after the
    // window it came from is deleted.
    if (d->libwindow) {
        deletewindow(d->libwindow);
        d->libwindow = nullptr;
        std::memset(&backpage, 0, sizeof backpage);
    } else if (d->backwin) {
        freevideowindow(&backpage);
    }
    d->displaywin = d->backwin = nullptr;
    // A chain's back buffer goes with the primary; a separate back surface on its own.
    if (d->backsurface && d->backsurface != getattachedsurface(d->primary, DDXSURF_BACKBUFFER))
        ddx_releasesurface(d->backsurface);
    // Released after the back surface, since the test above asks the primary which surface is
    // attached to it.
    if (d->primary) ddx_releasesurface(d->primary);
    d->backsurface = d->primary = nullptr;
    DDLOG(LOGNOTE, "[DDRAW] old video system destroyed\n");
    droplib();
}

void disposewindisplay(WINDISPLAY *d) {
    d = rec(d);
    DDLOG(LOGNOTE, "[DDRAW] disposewindisplay\n");
    takelib();
    removesurfaces(d);
    // The object goes after the surfaces made from it, and the exchange keeps a second call from
    // releasing it twice.
    if (DDXOBJECT *o = d->ddraw.exchange(nullptr)) {
        DDLOG(LOGNOTE, "[DDRAW] direct draw object ...");
        ddx_release(o);
        DDLOG(LOGNOTE, "released!\n");
    }
    if (d->modes) releasememadr(d->modes);
    d->modes = nullptr;
    d->modecount = 0;
    // Cleared so that the next start makes a new clipper and palette instead of using those of the
    // old object.
    d->clipper = nullptr;
    d->palette = nullptr;
    droplib();
}

// ---- drawing support

int locksurface(WINDISPLAY *d, DDXSURFACE *surface, WINDOW *window) {
    d = rec(d);
    // A successful lock returns 1 and keeps liblock held by this thread until unlocksurface. One
    // surface at a time can be locked, and a null one just unlocks the current one.
    DDXSURFACE *locked = d->lockedsurface.load();
    // Locking the same surface again adds neither a driver lock nor a hold on liblock, so one
    // unlock ends it however many calls came before.
    if (locked && locked == surface) {
        // Another window over the locked surface takes its picture too.
        if (window) {
            DDXSURFACEDESC desc{};
            ddx_getsurfacedesc(surface, &desc);
            placewindow(d, surface, window, d->lockedaddress, desc.pitch);
        }
        return 1;
    }
    if (locked) unlocksurface(d);
    if (!surface) return 1;

    takelib();
    int32_t err;
    uint8_t *address = nullptr;
    int pitch = 0;
    // A full-screen program in the background does not try the lock at all, so no restore or
    // rebuild starts while it is inactive.
    if (d->fullscreen.load() && !d->appactive.load())
        err = DDRAW_INACTIVE;
    else
        err = lockrestore(d, &surface, &address, &pitch);
    d->lockstart = tickcount.load();
    if (err != DDX_OK) {
        d->locklength = -1;
        // Only the first failure in a row is logged; the next success logs the recovery.
        if (d->lastlockok)
            DDLOG(LOGFAIL, "[DDRAW] locksurface - FAILED TO LOCK SURFACE (%08x)\n",
                  static_cast<unsigned>(err));
        d->lastlockok = 0;
        d->lockedsurface.store(nullptr);
        // A failed lock gives liblock back, so the caller must not unlock.
        droplib();
        locksurfacefailed.store(1);
        return 0;
    }
    if (!d->lastlockok) DDLOG(LOGFAIL, "[DDRAW] locksurface - RESTORED\n");
    d->lastlockok = 1;
    // Stores the pointer as lockrestore left it, which may be a rebuilt surface and not the one
    // passed in.
    d->lockedsurface.store(surface);
    d->lockedaddress = address;
    placewindow(d, surface, window, address, pitch);
    locksurfacefailed.store(0);
    return 1;
}

void unlocksurface(WINDISPLAY *d) {
    d = rec(d);
    // Calling this with nothing locked does nothing. Otherwise it drops the hold that locksurface
    // kept, so it must run on the same thread.
    DDXSURFACE *locked = d->lockedsurface.exchange(nullptr);
    if (!locked) return;
    ddx_unlock(locked);
    noteunlock(d);
    droplib();
}

int relocksurface(WINDISPLAY *d) {
    d = rec(d);
    DDXSURFACE *surface = d->lockedsurface.load();
    // Nothing locked counts as success, and no lock is taken.
    if (!surface) return 1;
    uint8_t *before = d->lockedaddress;
    ddx_unlock(surface);
    noteunlock(d);
    // Dropped and taken again at once, which gives a thread waiting for liblock the chance to get
    // in.
    droplib();
    takelib();
    d->lockstart = tickcount.load();
    uint8_t *address = nullptr;
    int pitch = 0;
    DDXSURFACE *again = surface;
    const int32_t err = lockrestore(d, &again, &address, &pitch);
    // Windows over the surface still point into the old address, so only the same surface at the
    // same address counts as success.
    if (err == DDX_OK && again == surface && address == before) return 1;
    // A lock that came back elsewhere is undone, as no window points there. The failure then
    // leaves nothing locked and liblock released.
    if (err == DDX_OK) ddx_unlock(again);
    d->lockedsurface.store(nullptr);
    droplib();
    // The current window is overwritten with the dummy one, so drawing through it no longer goes
    // to the old address.
    if (WINDOW *dummy = dummywindow()) std::memcpy(&currentwindow, dummy, sizeof(WINDOW));
    DDLOG(LOGFAIL, "relocksurface failed\n");
    return 0;
}

// Success leaves the surface locked, and the caller has to unlock it. The record is passed on as
// given: a null one means a plain lock without any restoring. With a record, hold liblock, since a
// rebuild drops and retakes it.
int32_t locksurfacerestore(WINDISPLAY *d, DDXSURFACE *surface) {
    uint8_t *address = nullptr;
    int pitch = 0;
    DDXSURFACE *s = surface;
    return lockrestore(d, &s, &address, &pitch);
}

DDXSURFACE *makesurface(WINDISPLAY *d, int width, int height, int depth, int backbuffers,
                        int textureformat, uint32_t caps, DDXPALETTE *palette) {
    d = rec(d);
    DDXOBJECT *o = d->ddraw.load();
    if (!o) return nullptr;
    DDXSURFACEDESC desc{};
    desc.caps = caps;
    // The count is of extra pages: 1 makes a chain of two, the visible page and one behind it.
    if (backbuffers > 0) {
        desc.backbuffers = backbuffers;
        desc.caps |= DDXSURF_COMPLEX | DDXSURF_FLIP;
    }
    // A primary takes its size from the display mode, so width and height are used only for other
    // surfaces.
    if (!(caps & DDXSURF_PRIMARY)) {
        desc.width = width;
        desc.height = height;
        if (textureformat > 0) {
            REPORTERROR("makesurface - ALTERNATIVE TEXTURE FORMATS NOT YET SUPPORTED.\n");
            return nullptr;
        }
    }
    DDLOG(LOGNOTE, "[DDRAW] CreateSurface(%dx%dx%d %d pages)\n", width, height, depth,
          1 + std::max(backbuffers, 0));
    DDXSURFACE *s = nullptr;
    const int32_t err = ddx_createsurface(o, &desc, &s);
    if (err != DDX_OK) {
        DDLOG(LOGNOTE, "[DDRAW] CreateSurface err=%x\n", static_cast<unsigned>(err));
        return nullptr;
    }
    DDLOG(LOGNOTE, "[DDRAW] Surface created\n");
    takelib();
    void *address = nullptr;
    int pitch = 0;
    // A trial lock: a surface that cannot be locked is of no use for drawing and is released
    // again. ModeX surfaces are the exception and are kept, so that configure can recognise them.
    const int32_t lockerr = ddx_lock(s, nullptr, &address, &pitch);
    if (lockerr == DDX_OK) ddx_unlock(s);
    droplib();
    DDXSURFACEDESC got{};
    ddx_getsurfacedesc(s, &got);
    if (lockerr != DDX_OK) {
        DDLOG(LOGNOTE, "[DDRAW] CreateSurface LOCK failure (%x)\n", static_cast<unsigned>(lockerr));
        if (!(got.caps & DDXSURF_MODEX)) {
            ddx_releasesurface(s);
            return nullptr;
        }
    }
    // The colour key is entry 255 on 8-bit surfaces and value 0 on deeper ones; only the 8-bit
    // ones take the palette.
    if (got.format.bits == 8) {
        ddx_setcolourkey(s, 255);
        if (palette) ddx_setpalette(s, palette);
    } else {
        ddx_setcolourkey(s, 0);
    }
    return s;
}

void releasesurface(WINDISPLAY *d, DDXSURFACE *surface) {
    d = rec(d);
    if (!surface) return;
    takelib();
    // Unlocked before release. That drops the hold from locksurface, while the one taken just
    // above remains until the end.
    if (d->lockedsurface.load() == surface) unlocksurface(d);
    // The record forgets the surface, so that removesurfaces does not release it a second time.
    if (surface == d->primary) d->primary = nullptr;
    if (surface == d->backsurface) d->backsurface = nullptr;
    ddx_releasesurface(surface);
    droplib();
}

// Any output may be null and is then skipped. Asking for the address costs a short lock, and if
// that fails the other values are already filled in.
int32_t getsurfaceinfo(DDXSURFACE *surface, int *bits, int *width, int *height, int *pitch,
                       uint8_t **address) {
    DDXSURFACEDESC desc{};
    const int32_t err = ddx_getsurfacedesc(surface, &desc);
    if (err != DDX_OK) return err;
    if (bits) *bits = desc.format.bits;
    if (width) *width = desc.width;
    if (height) *height = desc.height;
    if (pitch) *pitch = desc.pitch;
    if (address) {
        // The address is what a lock gives; a surface locked already gives the locked one.
        *address = nullptr;
        // A surface already locked through windisplay is not locked again; its recorded address is
        // given instead.
        if (surface == windisplay.lockedsurface.load()) {
            *address = windisplay.lockedaddress;
        } else {
            void *a = nullptr;
            int p = 0;
            takelib();
            const int32_t lockerr = ddx_lock(surface, nullptr, &a, &p);
            if (lockerr == DDX_OK) ddx_unlock(surface);
            droplib();
            if (lockerr != DDX_OK) return lockerr;
            *address = static_cast<uint8_t *>(a);
        }
    }
    return DDX_OK;
}

// The coordinates count from the picture's corner; placedrect shifts them when the surface is a
// windowed primary. Answers 0 for a null surface or a failed blit.
int fillsurface(DDXSURFACE *surface, int x, int y, int width, int height, uint32_t colour) {
    if (!surface) return 0;
    const DDXRECT r = placedrect(surface, x, y, width, height);
    DDXBLTFX fx{colour};
    return ddx_blt(surface, &r, nullptr, nullptr, DDXBLT_COLORFILL | DDXBLT_WAIT, &fx) == DDX_OK
               ? 1
               : 0;
}

int blitsurface(DDXSURFACE *source, int sx, int sy, int swidth, int sheight,
                DDXSURFACE *destination, int x, int y, int width, int height, int flags) {
    if (!source || !destination) return 0;
    // Each rectangle is shifted by its own surface, so copying from a back surface to a windowed
    // primary moves only the destination.
    const DDXRECT s = placedrect(source, sx, sy, swidth, sheight);
    const DDXRECT r = placedrect(destination, x, y, width, height);
    uint32_t bltflags = DDXBLT_WAIT;
    // The low two bits hold a single choice, so one rotation at most is used. The mirror and key
    // flags are tested one by one and can be combined with it.
    switch (flags & 3) {
        case BLITSURFACE_ROTATE90: bltflags |= DDXBLT_ROTATE90; break;
        case BLITSURFACE_ROTATE180: bltflags |= DDXBLT_ROTATE180; break;
        case BLITSURFACE_ROTATE270: bltflags |= DDXBLT_ROTATE270; break;
        default: break;
    }
    if (flags & BLITSURFACE_MIRRORLR) bltflags |= DDXBLT_MIRRORLR;
    if (flags & BLITSURFACE_MIRRORUD) bltflags |= DDXBLT_MIRRORUD;
    if (flags & BLITSURFACE_KEYSRC) bltflags |= DDXBLT_KEYSRC;
    return ddx_blt(destination, &r, source, &s, bltflags, nullptr) == DDX_OK ? 1 : 0;
}

int flipsurface(WINDISPLAY *d, int wait) {
    d = rec(d);
    // The display's locked surface is released first, so its address is no longer valid for
    // drawing after this call.
    unlocksurface(d);
    return d->primary && ddx_flip(d->primary, wait) == DDX_OK ? 1 : 0;
}

void waitvblank(WINDISPLAY *d, int which) {
    d = rec(d);
    // Only 2 selects the driver's second kind of wait; any other value gives the first.
    if (DDXOBJECT *o = d->ddraw.load()) ddx_waitvblank(o, which == 2 ? 1 : 0);
}

int getscanline(WINDISPLAY *d) {
    d = rec(d);
    int line = 0;
    DDXOBJECT *o = d->ddraw.load();
    return o && ddx_getscanline(o, &line) == DDX_OK ? line : -1;
}

int isvblank(WINDISPLAY *d) {
    DDXOBJECT *o = rec(d)->ddraw.load();
    return o ? ddx_isvblank(o) : 0;
}

int isflipdone(WINDISPLAY *d) {
    d = rec(d);
    // Without a primary the flip counts as done, so a loop waiting for it ends.
    return d->primary ? ddx_isflipdone(d->primary) : 1;
}

int isblitdone(DDXSURFACE *surface) { return surface ? ddx_isblitdone(surface) : 1; }

// A null surface counts as not lost, and any answer but DDX_OK counts as lost.
int issurfacelost(DDXSURFACE *surface) { return surface && ddx_islost(surface) != DDX_OK ? 1 : 0; }

DDXSURFACE *getattachedsurface(DDXSURFACE *surface, uint32_t which) {
    DDXSURFACE *attached = nullptr;
    if (surface) ddx_getattachedsurface(surface, which, &attached);
    return attached;
}

void setwinpalette(WINDISPLAY *d) {
    d = rec(d);
    if (d->lockedsurface.load()) {
        REPORTERROR("setwinpalette - SURFACE MAY NOT BE LOCKED DURING SETPALETTE.\n");
        return;
    }
    // Nothing to send without a palette or at depths above 8 bits, where pixels hold colours
    // themselves. The range of changed entries is left as it is.
    if (!d->palette || d->bitcount > 8) return;
    DDLOG(LOGNOTE, "[DDRAW] setwinpalette\n");
    takelib();
    if (d->dirtyfirst <= d->dirtylast && d->dirtylast < 256) {
        // Both ends are included: a first of 10 and a last of 19 send 10 entries.
        const int first = d->dirtyfirst, count = d->dirtylast - d->dirtyfirst + 1;
        const int32_t err = ddx_setentries(d->palette, first, count, d->palentries + first);
        DDLOG(LOGNOTE, "[DDRAW] set entries (%d, %d); err=%d\n", first, count,
              static_cast<int>(err));
        // In a window the entries are read back, so the record holds what the palette really
        // contains.
        if (!d->fullscreen.load()) ddx_getentries(d->palette, 0, 256, d->palentries);
    }
    d->dirtyfirst = 256;
    d->dirtylast = 0xFFFF;
    droplib();
}

void getwinpalette(WINDISPLAY *d, uint32_t *colours) {
    d = rec(d);
    // The caller's array needs room for 256 values. Red 0x12, green 0x34 and blue 0x56 give
    // 0xFF123456; without a palette each value is 0.
    for (int i = 0; i < 256; i++) {
        const DDXCOLOUR &c = d->palentries[i];
        colours[i] = d->palette
                         ? 0xFF000000u | (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue
                         : 0;
    }
}

int pagelocksurface(DDXSURFACE *surface) {
    return surface && ddx_pagelock(surface) == DDX_OK ? 1 : 0;
}

int pageunlocksurface(DDXSURFACE *surface) {
    return surface && ddx_pageunlock(surface) == DDX_OK ? 1 : 0;
}

uint32_t getddrawcount() { return ddrawcount.load(); }

DDXOBJECT *getdirectdraw() { return windisplay.ddraw.load(); }

void showmainwindow(int show) {
    if (const PLATWINDOW window = windisplay.mainhwnd.load())
        plat_showwindow(window, show ? PLATSHOW_NORMAL : PLATSHOW_HIDE);
}

void getclientsize(int *width, int *height) {
    int w = 0, h = 0;
    // On failure the outputs keep their old values, and setdisplaymode relies on that for its
    // preset size.
    if (!plat_getclientsize(windisplay.mainhwnd.load(), &w, &h)) return;
    if (width) *width = w;
    if (height) *height = h;
}

int issurfacelocked() {
    // Reports a lock held through windisplay as well as one marked in driverdisplaylock.
    return windisplay.lockedsurface.load() || driverdisplaylock.load() ? 1 : 0;
}

int isdisplaymodex() { return windisplay.modex ? 1 : 0; }

void showdisplay(int force) { ddx_present(force); }
