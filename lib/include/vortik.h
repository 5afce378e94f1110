// The 3D driver library: the run-time loaded library that draws the 3D scene, the table of
// its 34 entry points as the library binds them, the table of host services the library
// hands to it, and the records both sides share. One header for the binding, the driver
// and the recording test driver.
//
// The driver exports each entry point as an undecorated C name ("VORTIK_drawtri"). It
// reaches the display only through the host table it is given (state 19): the display
// stand-in's operations come with it, so the driver draws into the one display of the
// process and never links a platform library of its own.
//
// Screen conventions of every primitive: pixel (i, j) covers [i, i + 1) x [j, j + 1) and is
// sampled at its centre; an edge shared by two primitives draws each pixel once (a pixel
// centre on an edge belongs to the primitive for which the edge is a top or a left edge).
// Strip, fan and mesh counts count primitives: a fan of count n is n triangles over n + 2
// vertices, a line strip of count n is n lines over n + 1 vertices.
#pragma once

#include "ddx.h"
#include "platwindow.h"

#include <cstddef>
#include <cstdint>

// ---- records

// One vertex of a primitive.
struct VORTIKVERTEX {
    float x, y;        // screen position in pixels
    float z;           // depth, 0 near .. 1 far
    float q;           // 1 / w: u, v and the depth are interpolated perspective-correct by it
    uint32_t colour;   // ARGB
    uint32_t reserved; // 0
    float u, v;        // texture coordinates, 0..1 across the texture; they wrap
};
static_assert(sizeof(VORTIKVERTEX) == 32);
static_assert(offsetof(VORTIKVERTEX, colour) == 16 && offsetof(VORTIKVERTEX, u) == 24);

constexpr uint32_t VORTIK_VERSION = 103; // the interface version the library accepts

// The driver's description record, as VORTIK_about answers it.
struct VORTIKABOUT {
    uint32_t size;         // bytes of the record
    uint32_t tag;          // VORTIK_ABOUTTAG
    uint32_t version;      // the interface version
    uint32_t maxtexture;   // the largest texture side
    uint32_t texturebytes; // texture memory in all
    uint32_t screenwidth;  // the picture of video mode 1
    uint32_t screenheight; //
    char name[80];         // the driver's name, NUL-terminated
    int32_t stereo;        // non-zero: the card shows two eyes (video mode 0x11)
};
static_assert(sizeof(VORTIKABOUT) == 112);
static_assert(offsetof(VORTIKABOUT, version) == 8 && offsetof(VORTIKABOUT, stereo) == 108);
constexpr uint32_t VORTIK_ABOUTTAG = 0x4B545256; // "VRTK"

// ---- video modes, pages and textures

constexpr int VORTIK_MODE640 = 0x01;       // 640x480, 16-bit 5:6:5, a flip chain
constexpr int VORTIK_MODE640STEREO = 0x11; // 640x502: two eyes of 240 lines
constexpr int VORTIK_FRONT = 1;            // VORTIK_window: the page shown
constexpr int VORTIK_BACK = 2;             // VORTIK_window: the page drawn, shown by pageflip

enum : int32_t {
    VORTIK_TEX_INDEXED = 2, // 8-bit indices through 256 ARGB words given to tupdate
    VORTIK_TEX_RGB565 = 4,  // 16-bit 5:6:5; texel 0 is transparent
    VORTIK_TEX_ALPHA8 = 8,  // 8-bit alpha over white
};
constexpr int VORTIK_MAXTEXTURE = 2048;     // the largest texture side
constexpr int VORTIK_MAXTEXTURES = 4096;    // textures at one time
constexpr uint32_t VORTIK_MAXINDEX = 65535; // the largest mesh index
constexpr int VORTIK_MAXCOUNT = 1 << 20;    // primitives in one strip, fan or mesh

// ---- states (VORTIK_setstate); unknown codes are ignored
enum : int32_t {
    // Culling: 0 draws every triangle; 1 keeps triangles whose screen area
    // (x1 - x0)(y2 - y0) - (y1 - y0)(x2 - x0) is positive, 2 those whose area is negative
    // (the software renderer's front faces); a zero area draws nothing.
    VORTIK_STATE_CULL = 2,
    VORTIK_STATE_CLEARCOLOUR = 3,    // ARGB that VORTIK_clearwindow fills with
    VORTIK_STATE_DEPTH = 4,          // 1: depth test and depth write; 0: neither
    VORTIK_STATE_DITHER = 5,         // kept; this driver rounds to 5:6:5 and never dithers
    VORTIK_STATE_DEPTHLESSEQUAL = 6, // 1: a pixel passes at an equal depth; 0: only nearer
    VORTIK_STATE_WRAP = 7,           // 1: texture coordinates wrap; 0: they clamp to the edge
    VORTIK_STATE_NODEPTHWRITE = 9,   // 1: the depth test runs, the depth is not written
    // Blending, for textured primitives (untextured ones take the vertex colour as texel
    // colour with full alpha):
    //   0: texel colour x vertex colour, blended over the page by the vertex alpha;
    //   1: the same, texels of alpha 0 are dropped (nothing is written);
    //   2: the vertex colour, blended by texel alpha x vertex alpha (text, shadows).
    // The value stays until it is set again, from frame to frame: every textured draw sets
    // the one it needs (the sky's white vertices under 2 would paint the sky white).
    VORTIK_STATE_BLEND = 10,
    VORTIK_STATE_ALPHATEST = 11, // 0 off; n: pixels whose final alpha is below n are dropped
    VORTIK_STATE_MODE = 18,      // the host's open mode (0 full screen)
    VORTIK_STATE_HOST = 19,      // a const VORTIKHOST *: the host's services
    VORTIK_STATE_FOG = 21,       // kept; this driver draws no fog
    // Depth bias, added to the depth of every pixel in units of 2^-26 of the depth range
    // (64 steps of the 32-bit depth): the game's coplanar layers (1700 the field, 1600
    // dirt, 1400 and 1500 markings, 0, -20, -40 ... players) stay apart, while the widest
    // spread it uses, about 3000 units, is under 3 world units of depth at 80000 units to
    // the far plane, so a wall in front of a player is not pushed behind him.
    VORTIK_STATE_DEPTHBIAS = 24,
    VORTIK_STATE_WINDOW = 25, // the main window's handle (PLATWINDOW)
    // The level of the spans triangles are filled with (VORTIK_SPANS...): a level the
    // processor lacks gives the highest below it that it has; a negative value, the highest
    // it has, which is also where the driver starts unless the environment variable
    // VORTIK_SPANS names a level ("scalar", "avx2" or "avx512"). Every level draws the same
    // pixels.
    VORTIK_STATE_SPANS = 26,
    VORTIK_STATE_SPANSINUSE = 27, // an int32_t * that receives the level in use
};
enum : int32_t {
    VORTIK_SPANSSCALAR = 0, // a pixel at a time
    VORTIK_SPANSAVX2 = 1,   // four pixels at a time on a processor with AVX2
    VORTIK_SPANSAVX512 = 2, // eight at a time with AVX-512 (F, BW, DQ, VL)
};
constexpr int VORTIK_DEPTHBIASUNIT = 64; // steps of the 32-bit depth per unit of state 24

// ---- the host's services

struct WINDISPLAY;
// A window-message handler, as the window thread's handler table keeps it.
using VORTIKWINHANDLER = int (*)(WINDISPLAY *display, PLATWINDOW window, uint32_t message,
                                 uintptr_t first, intptr_t second, intptr_t *result);

// The display stand-in's operations the driver uses (ddx.h tells what each does).
struct VORTIKDISPLAY {
    DDXOBJECT *(*create)(int emulation);
    void (*release)(DDXOBJECT *object);
    int32_t (*setcooperativelevel)(DDXOBJECT *object, PLATWINDOW window, uint32_t flags);
    int32_t (*setdisplaymode)(DDXOBJECT *object, int width, int height, int bits, int refresh);
    int32_t (*restoredisplaymode)(DDXOBJECT *object);
    int32_t (*createsurface)(DDXOBJECT *object, const DDXSURFACEDESC *desc, DDXSURFACE **surface);
    void (*releasesurface)(DDXSURFACE *surface);
    int32_t (*getattachedsurface)(DDXSURFACE *surface, uint32_t caps, DDXSURFACE **attached);
    int32_t (*getsurfacedesc)(DDXSURFACE *surface, DDXSURFACEDESC *desc);
    int32_t (*lock)(DDXSURFACE *surface, const DDXRECT *rect, void **address, int *pitch);
    int32_t (*unlock)(DDXSURFACE *surface);
    int32_t (*islost)(DDXSURFACE *surface);
    int32_t (*restore)(DDXSURFACE *surface);
    int32_t (*flip)(DDXSURFACE *front, int wait);
    void (*present)(int force); // shows what the front surface holds now
};

// The eight services the library hands to the driver (state 19), in their order, and the
// display operations after them.
struct VORTIKHOST {
    // Runs the library's system tasks once; their result.
    int (*hostsystemtasks)();
    // The main window's handle.
    PLATWINDOW (*getmainhwnd)();
    // Adds or replaces the window thread's handler of a message; 1, or 0 when refused.
    int (*setwinhandler)(uint32_t message, VORTIKWINHANDLER handler);
    // The handler of a message, or null.
    VORTIKWINHANDLER (*getwinhandler)(uint32_t message);
    // An object: the library's display record takes it and the display creation count
    // grows by one; null: the record lets go of the driver's object (the driver still
    // owns and releases it) and the count grows by one. DDX_OK, or the failure.
    int32_t (*hostdirectdraw)(DDXOBJECT *object);
    // Non-zero takes the library lock, zero gives it back; while the driver holds it the
    // library reports its display surface as locked.
    void (*hostdisplaylock)(intptr_t flag);
    // 0: the fatal-error report of text; 1: text on the debug console; 2: on standard
    // output; 3: to the debug log; other kinds are ignored.
    void (*hostreport)(int kind, const char *text);
    // Kind 2: the display-change notification; other kinds are ignored.
    void (*hostreporthook)(int kind, intptr_t value);
    const VORTIKDISPLAY *display;
};

// ---- the driver's entry points, in the binding order
extern "C" {
using VORTIK_aboutfn = const VORTIKABOUT *(); // the description record
using VORTIK_clearwindowfn = void();          // fills the drawing page's clip rectangle with the
                                              // clear colour and resets its depth to the farthest
using VORTIK_clipfn = void(int left, int top, int right, int bottom); // right, bottom excluded
using VORTIK_drawlinefn = void(const VORTIKVERTEX *a, const VORTIKVERTEX *b); // a included, b not
using VORTIK_drawlinemeshfn = void(int count, const VORTIKVERTEX *vertices,
                                   const uint32_t *indices); // count lines, 2 indices each
using VORTIK_drawlinestripfn = void(int count, const VORTIKVERTEX *vertices);  // count lines
using VORTIK_drawpointfn = void(const VORTIKVERTEX *a);                        // one pixel
using VORTIK_drawpointstripfn = void(int count, const VORTIKVERTEX *vertices); // count points
using VORTIK_drawpointmeshfn = void(int count, const VORTIKVERTEX *vertices,
                                    const uint32_t *indices); // count indexed points
using VORTIK_drawquadfn = void(const VORTIKVERTEX *a, const VORTIKVERTEX *b, const VORTIKVERTEX *c,
                               const VORTIKVERTEX *d); // triangles (a, b, c) and (a, c, d)
using VORTIK_drawquadmeshfn = void(int count, const VORTIKVERTEX *vertices,
                                   const uint32_t *indices); // count quads, 4 indices each
using VORTIK_drawtrifn = void(const VORTIKVERTEX *a, const VORTIKVERTEX *b,
                              const VORTIKVERTEX *c);                      // one triangle
using VORTIK_drawtrifanfn = void(int count, const VORTIKVERTEX *vertices); // (0, k + 1, k + 2)
using VORTIK_drawtrimeshfn = void(int count, const VORTIKVERTEX *vertices,
                                  const uint32_t *indices); // count triangles, 3 indices each
using VORTIK_drawtristripfn = void(int count, const VORTIKVERTEX *vertices); // winding kept
using VORTIK_flushwindowfn = void();  // finishes the drawing; a front page is shown
using VORTIK_idlefn = void();         // the host's idle task: lost surfaces are restored
using VORTIK_initfn = int();          // non-zero on success
using VORTIK_isfn = int();            // non-zero: the driver can draw
using VORTIK_lockwindowfn = void *(); // the drawing page's 16-bit pixels, rows of the
                                      // screen width; null without a video mode
using VORTIK_pageflipfn = void();     // shows the back page
using VORTIK_readrectfn = void(int x, int y, int width, int height,
                               uint16_t *pixels); // from the page last shown; rows packed
using VORTIK_restorefn = void();                  // gives the display back, textures released
using VORTIK_selectdisplayfn = int(int card);     // 1 for card 0, the only one
using VORTIK_setstatefn = void(int32_t code, intptr_t value);
using VORTIK_settexturefn = void(uint32_t handle);                      // 0: none
using VORTIK_setvideomodefn = int(int mode, int page, int backbuffers); // 1 on success
using VORTIK_syncfn = int(int wait); // 1: every flip has been shown (always, here)
using VORTIK_tallocfn = uint32_t(int width, int height, int32_t format, int32_t a,
                                 int32_t b); // a handle; 0 for a bad size or format, or no
                                             // room; a and b (0, 0, or 4, 0 with format 2)
                                             // choose nothing here
using VORTIK_tresetfn = void();              // every texture released
using VORTIK_tupdatefn = void(uint32_t handle, const void *pixels,
                              const uint32_t *palette); // width x height texels; palette
                                                        // for format 2 (null keeps it)
using VORTIK_unlockwindowfn = void(void *pixels);       // ends a lockwindow
using VORTIK_windowfn = void(int page);                 // VORTIK_FRONT or VORTIK_BACK
using VORTIK_writerectfn = void(int x, int y, int width, int height,
                                const uint16_t *pixels); // onto the drawing page
}

constexpr int VORTIK_ENTRIES = 34;
// The export names, in the binding order.
extern const char *const VORTIK_entrynames[VORTIK_ENTRIES];

// ---- the binding (the library side)

// One pointer per entry point, null while no driver is loaded.
struct VORTIKDRIVER {
    VORTIK_aboutfn *about;
    VORTIK_clearwindowfn *clearwindow;
    VORTIK_clipfn *clip;
    VORTIK_drawlinefn *drawline;
    VORTIK_drawlinemeshfn *drawlinemesh;
    VORTIK_drawlinestripfn *drawlinestrip;
    VORTIK_drawpointfn *drawpoint;
    VORTIK_drawpointstripfn *drawpointstrip;
    VORTIK_drawpointmeshfn *drawpointmesh;
    VORTIK_drawquadfn *drawquad;
    VORTIK_drawquadmeshfn *drawquadmesh;
    VORTIK_drawtrifn *drawtri;
    VORTIK_drawtrifanfn *drawtrifan;
    VORTIK_drawtrimeshfn *drawtrimesh;
    VORTIK_drawtristripfn *drawtristrip;
    VORTIK_flushwindowfn *flushwindow;
    VORTIK_idlefn *idle;
    VORTIK_initfn *init;
    VORTIK_isfn *is;
    VORTIK_lockwindowfn *lockwindow;
    VORTIK_pageflipfn *pageflip;
    VORTIK_readrectfn *readrect;
    VORTIK_restorefn *restore;
    VORTIK_selectdisplayfn *selectdisplay;
    VORTIK_setstatefn *setstate;
    VORTIK_settexturefn *settexture;
    VORTIK_setvideomodefn *setvideomode;
    VORTIK_syncfn *sync;
    VORTIK_tallocfn *talloc;
    VORTIK_tresetfn *treset;
    VORTIK_tupdatefn *tupdate;
    VORTIK_unlockwindowfn *unlockwindow;
    VORTIK_windowfn *window;
    VORTIK_writerectfn *writerect;
};
static_assert(sizeof(VORTIKDRIVER) == VORTIK_ENTRIES * sizeof(void *));

extern VORTIKDRIVER vortikdriver;
extern VORTIKHOST vortikhost;
extern void *vortiklibrary; // the loaded library, null when none

// Loads the library named by VORTIK_DRIVERNAME, else defaultname (a driver loaded before
// is freed first), then VORTIK_opendll. 1 when a driver was loaded and accepted.
int VORTIK_loaddriver(const char *defaultname);
// Loads the library (name, then name with "a" appended), binds the entry points and checks
// the version. A library of another version, or one that lacks an entry point the game
// calls unconditionally, is refused with a message: it stays loaded, but no entry point
// stays bound. 1 or 0.
int VORTIK_opendll(const char *name);
// Frees the loaded library (closing the driver first when it is open).
void VORTIK_freedll();
// Opens the main window for the driver, runs its init and hands it the host's services.
// 1 when the driver is open.
int VORTIK_open(int mode);
// Removes the idle task, runs the driver's restore, closes the main window when asked and
// puts the display-shutdown hook back. 0.
int VORTIK_close(int closewindow);
// 1 while the driver is open.
int VORTIK_isopen();
