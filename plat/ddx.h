// The display stand-in: a display object with capabilities, a cooperative level and a list
// of display modes; surfaces in memory with lock and unlock, pitch, lost surfaces and
// restore; blits, colour fills and flip chains; palettes and clippers.
//
// Surfaces are plain memory. What the screen would show is the primary surface: it is
// converted to 32-bit pixels and handed to a presenter, the SDL window or the null
// presenter, which only keeps the frame. The last frame shown can be read back or written
// as a PNG whichever presenter is in use.
//
// Rules the display keeps:
// - Only one object holds the exclusive (full-screen) level at a time; only that object may
//   change the display mode or build a flipping chain, and releasing it brings back the
//   desktop mode. A normal (windowed) object shows its primary surface through the window
//   its clipper names, at that window's client origin on the desktop.
// - A primary surface needs the cooperative level set first, and an object has one at most.
// - A mode change loses every surface of every object. A lost surface refuses locks, blits
//   and flips with DDXERR_SURFACELOST until it is restored; restoring answers
//   DDXERR_WRONGMODE when its size or pixel format no longer fits the display mode.
// - A locked surface refuses a second lock, blits and flips with DDXERR_SURFACEBUSY.
// - Rectangles must lie inside their surfaces and not be empty (DDXERR_INVALIDRECT); a
//   destination with a clipper attached is clipped to the clipper window's client area.
//
// Calls may come from any thread; the stand-in serialises them with its own lock.
#pragma once

#include "platwindow.h"

#include <cstdint>
#include <vector>

struct DDXOBJECT;
struct DDXSURFACE;
struct DDXPALETTE;
struct DDXCLIPPER;

// ---- results
constexpr int32_t DDX_OK = 0;
enum : int32_t {
    DDXERR_GENERIC = static_cast<int32_t>(0x88DD0001),
    DDXERR_INVALIDPARAMS = static_cast<int32_t>(0x88DD0002),
    DDXERR_INVALIDRECT = static_cast<int32_t>(0x88DD0003),
    DDXERR_OUTOFMEMORY = static_cast<int32_t>(0x88DD0004),
    DDXERR_OUTOFVIDEOMEMORY = static_cast<int32_t>(0x88DD0005),
    DDXERR_SURFACELOST = static_cast<int32_t>(0x88DD0006),
    DDXERR_WRONGMODE = static_cast<int32_t>(0x88DD0007),
    DDXERR_SURFACEBUSY = static_cast<int32_t>(0x88DD0008),
    DDXERR_NOTLOCKED = static_cast<int32_t>(0x88DD0009),
    DDXERR_UNSUPPORTEDMODE = static_cast<int32_t>(0x88DD000A),
    DDXERR_NOEXCLUSIVEMODE = static_cast<int32_t>(0x88DD000B),
    DDXERR_EXCLUSIVEMODEALREADYSET = static_cast<int32_t>(0x88DD000C),
    DDXERR_NOCOOPERATIVELEVELSET = static_cast<int32_t>(0x88DD000D),
    DDXERR_PRIMARYSURFACEALREADYEXISTS = static_cast<int32_t>(0x88DD000E),
    DDXERR_NOTFLIPPABLE = static_cast<int32_t>(0x88DD000F),
    DDXERR_NOFLIPHW = static_cast<int32_t>(0x88DD0010),
    DDXERR_NOTFOUND = static_cast<int32_t>(0x88DD0011),
    DDXERR_UNSUPPORTED = static_cast<int32_t>(0x88DD0012),
    DDXERR_NODIRECTDRAWHW = static_cast<int32_t>(0x88DD0013),
    DDXERR_NOPALETTEATTACHED = static_cast<int32_t>(0x88DD0014),
    DDXERR_NOTPALETTIZED = static_cast<int32_t>(0x88DD0015),
    DDXERR_VERTICALBLANKINPROGRESS = static_cast<int32_t>(0x88DD0016),
};

// ---- capabilities
enum : uint32_t {
    DDXCAPS_BANKSWITCHED = 0x0001,  // video memory is bank-switched
    DDXCAPS_BLT = 0x0002,           // blits
    DDXCAPS_BLTFILL = 0x0004,       // colour fills
    DDXCAPS_BLTSTRETCH = 0x0008,    // stretching blits
    DDXCAPS_COLORKEY = 0x0010,      // source colour-key blits
    DDXCAPS_BLTFROMSYSTEM = 0x0020, // blits from system memory to video memory
    DDXCAPS_FLIP = 0x0040,          // page flipping
    DDXCAPS_3D = 0x0080,            // 3D hardware
    DDXCAPS_VBLANK = 0x0100,        // a vertical-blank interrupt
    DDXCAPS_ALIGNDEST = 0x0200,     // 3D hardware that needs aligned destinations
    DDXCAPS_OVERLAY = 0x0400,       // overlay surfaces
    DDXCAPS_OVERLAYFOURCC = 0x0800, // overlays in FourCC formats
    DDXCAPS_OVERLAYSTRETCH = 0x1000, // overlays shown stretched
    DDXCAPS_BLTFOURCC = 0x2000,     // blits from FourCC surfaces, converting to RGB
};
struct DDXCAPS {
    uint32_t caps;
    uint32_t videomemory;     // bytes in all
    uint32_t freevideomemory; // bytes not taken by surfaces
};

// ---- pixel formats and modes
struct DDXPIXELFORMAT {
    int bits;                     // 8, 16, 24 or 32
    uint32_t rmask, gmask, bmask; // 0 for palette-indexed formats
};
enum : uint32_t {
    DDXMODE_MODEX = 0x01,      // a planar mode X mode
    DDXMODE_ALPHADEPTH = 0x02, // the description carries an alpha depth
    DDXMODE_ZDEPTH = 0x04,     // the description carries a z-buffer depth
};
struct DDXMODE {
    int width, height;
    int pitch;   // bytes from row to row of a primary surface in this mode
    int refresh; // Hz, 0 when the driver gives none
    DDXPIXELFORMAT format;
    uint32_t flags; // DDXMODE_*
    int backbuffers;
    uint32_t fourcc;
};

// ---- cooperative level
enum : uint32_t {
    DDXCOOP_NORMAL = 0x01,
    DDXCOOP_EXCLUSIVE = 0x02,
    DDXCOOP_FULLSCREEN = 0x04,
    DDXCOOP_ALLOWMODEX = 0x08,
};

// ---- surfaces
enum : uint32_t {
    DDXSURF_PRIMARY = 0x0001,
    DDXSURF_OFFSCREEN = 0x0002,
    DDXSURF_VIDEOMEMORY = 0x0004,
    DDXSURF_SYSTEMMEMORY = 0x0008,
    DDXSURF_FLIP = 0x0010,    // part of a flipping chain
    DDXSURF_COMPLEX = 0x0020, // made together with attached surfaces
    DDXSURF_3DDEVICE = 0x0040,
    DDXSURF_BACKBUFFER = 0x0080, // the attached back buffer of a chain
    DDXSURF_FRONTBUFFER = 0x0100,
    DDXSURF_MODEX = 0x0200,
    DDXSURF_OVERLAY = 0x0400, // shown over the primary by ddx_updateoverlay
};

// FourCC codes: the four characters, the first in the low byte.
constexpr uint32_t ddx_fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}
// Packed 4:2:2: each pixel pair is Y0, U, Y1, V (studio range, 16..235 and 16..240).
constexpr uint32_t DDXFOURCC_YUY2 = ddx_fourcc('Y', 'U', 'Y', '2');
struct DDXSURFACEDESC {
    uint32_t caps;     // DDXSURF_*
    int width, height; // not for a primary surface (the mode gives them)
    int backbuffers;   // with DDXSURF_FLIP | DDXSURF_COMPLEX
    int hasformat;     // format is given; otherwise the display's format
    DDXPIXELFORMAT format;
    int pitch; // filled by ddx_getsurfacedesc
};
struct DDXRECT {
    int left, top, right, bottom; // right and bottom exclusive
};

// ---- blits
enum : uint32_t {
    DDXBLT_WAIT = 0x0001,
    DDXBLT_COLORFILL = 0x0002, // fill the destination with fx->fillcolour; no source
    DDXBLT_KEYSRC = 0x0004,    // source pixels equal to the source colour key are skipped
    DDXBLT_MIRRORLR = 0x0008,
    DDXBLT_MIRRORUD = 0x0010,
    DDXBLT_ROTATE90 = 0x0020,
    DDXBLT_ROTATE180 = 0x0040,
    DDXBLT_ROTATE270 = 0x0080,
};
struct DDXBLTFX {
    uint32_t fillcolour; // a pixel value of the destination's format
};

// ---- palettes
struct DDXCOLOUR {
    uint8_t red, green, blue, flags;
};

// ---- the display object

// A new object: the hardware one, or with emulation set the software-only one. Null when
// it cannot be made (see ddx_failhardware). Every call counts (ddx_createcount).
DDXOBJECT *ddx_create(int emulation);
// Releases the object with its surfaces, palettes and clippers; an exclusive object gives
// the display back in the desktop mode.
void ddx_release(DDXOBJECT *object);
uint32_t ddx_createcount();
int32_t ddx_getcaps(DDXOBJECT *object, DDXCAPS *hardware, DDXCAPS *emulation);
int32_t ddx_setcooperativelevel(DDXOBJECT *object, PLATWINDOW window, uint32_t flags);
// Calls back once per display mode in the list order until the callback answers 0.
using DDXMODEFUNC = int (*)(const DDXMODE *mode, void *context);
int32_t ddx_enummodes(DDXOBJECT *object, DDXMODEFUNC callback, void *context);
int32_t ddx_setdisplaymode(DDXOBJECT *object, int width, int height, int bits, int refresh);
// The mode in force (the desktop's while no object holds the exclusive level).
int32_t ddx_getdisplaymode(DDXOBJECT *object, DDXMODE *mode);
int32_t ddx_restoredisplaymode(DDXOBJECT *object);
int32_t ddx_waitvblank(DDXOBJECT *object, int end);
int32_t ddx_getscanline(DDXOBJECT *object, int *line);
int ddx_isvblank(DDXOBJECT *object);

// ---- surfaces
int32_t ddx_createsurface(DDXOBJECT *object, const DDXSURFACEDESC *desc, DDXSURFACE **surface);
// Releases the surface (a chain's front releases its back buffers too).
void ddx_releasesurface(DDXSURFACE *surface);
int32_t ddx_getattachedsurface(DDXSURFACE *surface, uint32_t caps, DDXSURFACE **attached);
int32_t ddx_getsurfacedesc(DDXSURFACE *surface, DDXSURFACEDESC *desc);
// Locks the whole surface (rect null) or a rectangle of it: the address of its first
// pixel and the pitch.
int32_t ddx_lock(DDXSURFACE *surface, const DDXRECT *rect, void **address, int *pitch);
int32_t ddx_unlock(DDXSURFACE *surface);
int ddx_islocked(DDXSURFACE *surface);
int32_t ddx_islost(DDXSURFACE *surface);
int32_t ddx_restore(DDXSURFACE *surface);
// A null rectangle means the whole surface. A stretch happens when the sizes differ.
int32_t ddx_blt(DDXSURFACE *destination, const DDXRECT *destrect, DDXSURFACE *source,
                const DDXRECT *sourcerect, uint32_t flags, const DDXBLTFX *fx);
int32_t ddx_setcolourkey(DDXSURFACE *surface, uint32_t key);

// ---- FourCC surfaces and overlays
//
// A YUY2 surface holds two bytes a pixel (width even). It is made in video memory, as an
// overlay (DDXSURF_OVERLAY: the object needs DDXCAPS_OVERLAYFOURCC) or as an off-screen
// surface (DDXSURF_OFFSCREEN: DDXCAPS_BLTFOURCC); it is lost and restored like any other.
// Blitting it onto an RGB surface converts every pixel with the BT.601 studio-range
// matrix, stretching to the destination rectangle (DDXCAPS_BLTSTRETCH when the sizes
// differ). A shown overlay replaces, when the primary it is shown on is presented, every
// pixel of its destination rectangle where the primary holds its destination colour key;
// it is stretched from its source rectangle (DDXCAPS_OVERLAYSTRETCH when the sizes
// differ). An overlay that changes marks the primary changed.
int32_t ddx_createfourccsurface(DDXOBJECT *object, uint32_t caps, int width, int height,
                                uint32_t fourcc, DDXSURFACE **surface);
uint32_t ddx_surfacefourcc(DDXSURFACE *surface); // 0 for an RGB or indexed surface
// The destination colour key of a primary surface (a pixel value of its format).
int32_t ddx_setdestkey(DDXSURFACE *primary, uint32_t key);
enum : uint32_t {
    DDXOVER_SHOW = 0x01,
    DDXOVER_HIDE = 0x02,
    DDXOVER_KEYDEST = 0x04, // shown only where the primary holds its destination key
};
// Shows (rectangles as for ddx_blt; null: the whole surface) or hides the overlay on the
// primary. A lost overlay or primary answers DDXERR_SURFACELOST, a locked overlay
// DDXERR_SURFACEBUSY.
int32_t ddx_updateoverlay(DDXSURFACE *overlay, const DDXRECT *sourcerect, DDXSURFACE *primary,
                          const DDXRECT *destrect, uint32_t flags);
// 1 while the overlay is shown.
int ddx_overlayshown(DDXSURFACE *overlay);
// One YUY2 sample triple as 0x00RRGGBB (BT.601, studio range).
uint32_t ddx_yuvtorgb(int y, int u, int v);
// Shows the chain's back buffer: the front and back swap their memory.
int32_t ddx_flip(DDXSURFACE *front, int wait);
int ddx_isflipdone(DDXSURFACE *surface);
int ddx_isblitdone(DDXSURFACE *surface);
int32_t ddx_pagelock(DDXSURFACE *surface);
int32_t ddx_pageunlock(DDXSURFACE *surface);

// ---- palettes and clippers
int32_t ddx_createpalette(DDXOBJECT *object, const DDXCOLOUR entries[256], DDXPALETTE **palette);
void ddx_releasepalette(DDXPALETTE *palette);
int32_t ddx_setentries(DDXPALETTE *palette, int first, int count, const DDXCOLOUR *entries);
int32_t ddx_getentries(DDXPALETTE *palette, int first, int count, DDXCOLOUR *entries);
// Attaches the palette to a palette-indexed surface (null detaches).
int32_t ddx_setpalette(DDXSURFACE *surface, DDXPALETTE *palette);
int32_t ddx_createclipper(DDXOBJECT *object, DDXCLIPPER **clipper);
void ddx_releaseclipper(DDXCLIPPER *clipper);
int32_t ddx_clipperwindow(DDXCLIPPER *clipper, PLATWINDOW window);
int32_t ddx_setclipper(DDXSURFACE *surface, DDXCLIPPER *clipper);

// ---- presenting

// Shows a frame of 0x00RRGGBB pixels in the window; 1 on success.
struct DDXPRESENTER {
    const char *name;
    int (*show)(PLATWINDOW window, const uint32_t *pixels, int width, int height, int pitchbytes);
};
extern const DDXPRESENTER ddxsdlpresenter;  // the SDL window (plat_present)
extern const DDXPRESENTER ddxnullpresenter; // shows nothing
// Null: the SDL presenter when the window back end is SDL, else the null presenter. The null
// presenter set before the window layer starts makes it start without a screen (a program
// that only writes pictures runs where no display answers).
void ddx_setpresenter(const DDXPRESENTER *presenter);
const DDXPRESENTER *ddx_presenter();
// The primary surface changes in place while it is drawn, blitted or filled; this shows it
// now if it changed since it was last shown (force: show it anyway). A primary that is
// locked is not read: it stays marked changed. Flips and palette changes show it at once.
void ddx_present(int force);
// The rectangle of the primary surface that a window's client area shows on a windowed
// display: at the client origin, moved inside the surface where the window reaches past
// an edge, and no larger than the surface.
int32_t ddx_windowrect(DDXSURFACE *primary, PLATWINDOW window, DDXRECT *rect);
// The last frame shown: 0x00RRGGBB pixels, rows packed. 0 when nothing was shown yet.
int ddx_lastframe(std::vector<uint32_t> &pixels, int *width, int *height);
uint32_t ddx_framecount();
// Writes the last frame shown as a PNG; 1 on success.
int ddx_capturepng(const char *path);

// ---- configuration and test seams

struct DDXMODESPEC {
    int width, height, bits;
    uint32_t rmask, gmask, bmask; // 0, 0, 0 for 8 bits; 5:6:5 when all are 0 at 16 bits
    int realwidth, realheight;    // the mode the driver really sets; 0 = as asked
};
struct DDXCONFIG {
    const DDXMODESPEC *modes;
    int modecount;
    uint32_t hardwarecaps; // DDXCAPS_*
    uint32_t emulationcaps;
    uint32_t videomemory; // bytes
    int desktopbits;      // 16 or 32; the desktop's size is the window back end's screen
    int pitchpad;         // bytes added to every row (rows are rounded up to 8 bytes first)
};
// Null: the defaults (320x200 up to 1024x768 at 8 bits and at 16 bits 5:6:5, 8 MB of
// video memory, blits, fills, stretching, colour keys, flipping, YUY2 overlays and YUY2
// blits in hardware, a 32-bit desktop). Takes effect for objects made afterwards.
void ddx_configure(const DDXCONFIG *config);
// Every surface of every object is lost.
void ddx_loseall();
// The mode is listed but refused when set (refuse 0: accept it again; 0x0x0 clears all).
void ddx_refusemode(int width, int height, int bits, int refuse);
// The hardware object cannot be made (the emulation-only one still can).
void ddx_failhardware(int fail);
// The next count locks, blits and overlay updates that involve a FourCC surface answer
// error instead (0 count: none).
void ddx_failfourcc(int32_t error, int count);
// Back to the defaults: configuration, faults, presenter; the frame and counts stay.
void ddx_reset();
