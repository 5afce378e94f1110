// Windows: the pixel targets every 2D drawing operation draws into, and the current window.
//
// A window is either a memory window (its own bitmap, a shape in a heap block made by
// createwindow) or a video window (pixels in display surface memory, made by
// makevideowindow). All drawing goes to currentwindow, a copy of the window selected with
// setwindow; selecting a video window locks its display surface (and with it liblock)
// until the next setwindow or nullwindow. Pixel (x, y) lies at
// bitmap + rowtable[y] + coltable[x]; 1- and 4-bit windows keep several pixels in a byte.
//
// The record lives only in memory (it never reaches a file or packet), so it keeps real
// pointers and is 72 bytes on a 64-bit machine.
#pragma once

#include <cstddef>
#include <cstdint>

struct DDXSURFACE;

constexpr uint32_t WINDOW_TAG = 0x57494E44;     // "WIND"
constexpr uint32_t WINDOW_DEADTAG = 0x57494E6B; // a deleted window
constexpr int WINDOW_MAXWIDTH = 16384;
constexpr int WINDOW_MAXHEIGHT = 8192;
constexpr int WINDOW_SHAPEHEADER = 16; // the bitmap's shape header; pixels follow it
constexpr uint8_t WINDOW_VIDEO = 255;  // video: pixels in display memory

struct WINDOW {
    uint32_t id;   // WINDOW_TAG
    int32_t width; // pixels
    int32_t height;
    int32_t minx;        // clip: first column drawn
    int32_t miny;        // clip: first row drawn
    int32_t maxx;        // clip: one past the last column drawn
    int32_t maxy;        // clip: one past the last row drawn
    uint8_t bpp;         // 1, 4, 8, 15, 16, 24 or 32
    uint8_t type;        // shape type code of the depth
    uint8_t video;       // WINDOW_VIDEO or 0
    uint8_t *bitmap;     // memory window: its shape header; video window: the surface memory
    int32_t rowbytes;    // bytes from one row to the next
    int32_t *rowtable;   // per row: byte offset of the row from bitmap
    int32_t *coltable;   // per column: byte offset inside a row
    DDXSURFACE *surface; // the surface behind a video window; null for memory windows
};
static_assert(offsetof(WINDOW, width) == 4 && offsetof(WINDOW, minx) == 12);
static_assert(offsetof(WINDOW, maxy) == 24 && offsetof(WINDOW, bpp) == 28);
static_assert(offsetof(WINDOW, type) == 29 && offsetof(WINDOW, video) == 30);
static_assert(sizeof(void *) != 8 || sizeof(WINDOW) == 72);

extern WINDOW currentwindow; // the target of all 2D drawing
extern WINDOW displaypage;   // the visible page (a video window)
extern WINDOW backpage;      // the page being drawn when the display has two

// The shape type of a depth (0 for a depth without one) and the bits a pixel is stored in
// (15-bit pixels take 16).
int windowtype(int bpp);
int storagebits(int bpp);

// A memory window: bpp 0 means screendepth (8 when that is 0 too). Null on failure
// (reported while fatalreports is set).
WINDOW *createwindow(int width, int height, int bpp, uint32_t heapflags);
// Fills a cleared record for a window of width x height at bpp over bitmap, with row-space
// tables (rows from base, rowbytes apart); the clip is the whole window. 0, and the record
// untouched, without row space for the tables.
int makewindowrecord(WINDOW *window, int width, int height, int bpp, uint8_t *bitmap, int32_t base,
                     int32_t rowbytes);
// Frees a window made by createwindow or makevideowindow; its surface and tables go back.
void deletewindow(WINDOW *window);
// 1 when the window is selected (its surface locked); 0 for an invalid record (nothing
// changes) or a surface that cannot be locked (the dummy window is selected).
int setwindow(WINDOW *window);
int displaywindow();
int backwindow();
int nullwindow();
WINDOW *getdisplaypage();
WINDOW *getbackpage();
// 1 when every field is in range, else 0 (reported while fatalreports is set).
int checkwindow(const WINDOW *window);
// 1 unless the display surface is locked by the main thread while the graphics are up,
// which is reported with the caller's name.
int checksurfaceunlocked(const char *name);

// The 8x8 memory window drawing goes to while a surface cannot be locked; made on first
// need, deleted when the graphics shut down.
WINDOW *dummywindow();
void deletedummywindow();

// Saves currentwindow and displaypage (2 x sizeof(WINDOW) bytes); restoring selects the
// first again (quietly) and puts the second back into displaypage.
constexpr size_t WINDOWSTATE_BYTES = 2 * sizeof(WINDOW);
void savewindowstate(void *buffer);
void restorewindowstate(const void *buffer);
