// The DirectDraw display layer: the display object behind the display, its primary
// surface and back page, the palette, the clipper of a windowed display and the list of
// display modes, all reached through one record, windisplay (every operation takes a
// pointer to it and uses windisplay when given null).
//
// Creation and configuration run on the window thread (through the display requests);
// locks, blits and flips come from the main thread. liblock is held from locksurface to
// unlocksurface and during configuration and disposal, so the window thread cannot
// reconfigure the display while the main thread draws.
#pragma once

#include "debugprint.h"
#include "windisplay.h"

#include <atomic>
#include <cstdint>

struct WINDOW;

// Log lines of the display set-up and the DirectDraw layer ("[INIT]", "[DDRAW]").
extern debugchannel displaychannel;

// The error a lock answers at once while a full-screen application is inactive.
constexpr int32_t DDRAW_INACTIVE = 0xC3CBAD;
constexpr int DDRAW_EMULATION = 2; // ddrawcreate: the software-only object

// Set while the 3D driver holds the display lock.
extern std::atomic<int> driverdisplaylock;
// Display objects made by ddrawcreate, and objects the 3D driver handed over or took back.
extern std::atomic<uint32_t> ddrawcount;
// Set by a failed surface lock, cleared by a successful one.
extern std::atomic<int> locksurfacefailed;

// ---- creation and configuration (window thread)

// 1 on success, else 0 with grfop_result set.
int createdirectdraw(WINDISPLAY *display);
int initwindisplaymodes(WINDISPLAY *display);
int configwindisplay(WINDISPLAY *display);
// 1 set, 0 refused, -1 try later.
int setdisplaymode(WINDISPLAY *display, int index);
void removesurfaces(WINDISPLAY *display);
void disposewindisplay(WINDISPLAY *display);
// A new display object (0 the default, DDRAW_EMULATION the software-only one); every call
// counts.
DDXOBJECT *ddrawcreate(int driver);

// ---- drawing support (main thread)

// Locks the surface for drawing (liblock stays held until unlocksurface) and updates the
// window over it; a null surface only unlocks whatever is locked. 1 on success.
int locksurface(WINDISPLAY *display, DDXSURFACE *surface, WINDOW *window);
void unlocksurface(WINDISPLAY *display);
// Gives the lock up briefly and takes it again; 0 (and the dummy window selected) when the
// surface could not be locked again at the same address.
int relocksurface(WINDISPLAY *display);
// Locks the surface, restoring it (and, when that fails, the whole display) when it was
// lost. The error code; 0 means locked.
int32_t locksurfacerestore(WINDISPLAY *display, DDXSURFACE *surface);
// depth 0: the display's. textureformat above 0 is refused; caps are DDXSURF_* bits.
DDXSURFACE *makesurface(WINDISPLAY *display, int width, int height, int depth, int backbuffers,
                        int textureformat, uint32_t caps, DDXPALETTE *palette);
void releasesurface(WINDISPLAY *display, DDXSURFACE *surface);
int32_t getsurfaceinfo(DDXSURFACE *surface, int *bits, int *width, int *height, int *pitch,
                       uint8_t **address);
int fillsurface(DDXSURFACE *surface, int x, int y, int width, int height, uint32_t colour);
// Flags for blitsurface.
enum : int {
    BLITSURFACE_ROTATE90 = 1,
    BLITSURFACE_ROTATE180 = 2,
    BLITSURFACE_ROTATE270 = 3,
    BLITSURFACE_MIRRORLR = 4,
    BLITSURFACE_MIRRORUD = 8,
    BLITSURFACE_KEYSRC = 0x10,
};
int blitsurface(DDXSURFACE *source, int sx, int sy, int swidth, int sheight,
                DDXSURFACE *destination, int x, int y, int width, int height, int flags);
int flipsurface(WINDISPLAY *display, int wait);
// which 2: wait for the end of the vertical blank, else for its beginning.
void waitvblank(WINDISPLAY *display, int which);
int getscanline(WINDISPLAY *display);
int isvblank(WINDISPLAY *display);
int isflipdone(WINDISPLAY *display);
int isblitdone(DDXSURFACE *surface);
int issurfacelost(DDXSURFACE *surface);
// which: DDXSURF_BACKBUFFER (alpha and z-buffer surfaces do not exist here).
DDXSURFACE *getattachedsurface(DDXSURFACE *surface, uint32_t which);
void setwinpalette(WINDISPLAY *display);
// 256 colours 0xFFRRGGBB (zeros without a palette).
void getwinpalette(WINDISPLAY *display, uint32_t *colours);
int pagelocksurface(DDXSURFACE *surface);
int pageunlocksurface(DDXSURFACE *surface);
uint32_t getddrawcount();
DDXOBJECT *getdirectdraw();
void showmainwindow(int show);
void getclientsize(int *width, int *height);

// The display surface is locked by the library, or the 3D driver holds the display lock.
int issurfacelocked();
int isdisplaymodex();

// Shows what the display page holds when it changed since it was last shown (force: in
// any case); the window thread's repaint and the page flips come here.
void showdisplay(int force);
