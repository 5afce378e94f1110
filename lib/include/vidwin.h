// Video windows: windows whose pixels are the memory of a display surface (the display
// page, the back page, or an off-screen surface made for them), the moves between them,
// and reading and writing one pixel of the current window.
//
// A video window's bitmap is valid only while its surface is locked (setwindow locks it;
// every lock may move it). The moves select no window first, so that no surface is
// locked while the display blits.
#pragma once

#include <cstdint>

struct DDXSURFACE;
struct WINDOW;

constexpr int VIDWIN_DISPLAYPAGE = -1; // makevideowindow fills displaypage
constexpr int VIDWIN_BACKPAGE = -2;    // makevideowindow fills backpage
constexpr int VIDWIN_MAXWIDTH = 2400;
constexpr int VIDWIN_MAXHEIGHT = 1600;

// page: VIDWIN_DISPLAYPAGE, VIDWIN_BACKPAGE or the heap flags of a new "VIDWIND" block.
// depth 0 means screendepth (8 when that is 0 too). Null on failure.
WINDOW *makevideowindow(int width, int height, int pitch, int depth, int page, uint8_t *address,
                        DDXSURFACE *surface);
// After a lock: the new address, and a new row table when the pitch changed; the clip is
// kept inside the window. Null window: currentwindow. 1 on success.
int updatevideowindow(WINDOW *window, int pitch, uint8_t *address);
// Gives the tables back and frees the record (displaypage and backpage are only cleared).
void freevideowindow(WINDOW *window);
// A video window over a new off-screen surface of the display's depth; null on failure.
WINDOW *videowindowdefadr(int width, int height, int depth, int page, uint32_t caps);
void pagelockvideowindow(WINDOW *window);
void pageunlockvideowindow(WINDOW *window);

// The whole source drawn at (x, y) in the target, clipped to the target's clip; colourkey
// non-zero skips the source's key colour. 1 when something was drawn.
int movevideowindow(WINDOW *source, WINDOW *target, int x, int y, int colourkey);
// The target-sized rectangle of the source at (x, y), clipped to the source, into the
// target at (0, 0) (moved by the clipping).
int readvideowindow(WINDOW *source, WINDOW *target, int x, int y);
// A colour fill (a pixel value of the window's depth), clipped to the window's clip.
int fillvideowindow(WINDOW *window, int x, int y, int width, int height, uint32_t colour);
// The source rectangle stretched by scale (16.16; sizes rounded to nearest), unclipped.
int copyvideowindow(WINDOW *source, int sx, int sy, int width, int height, WINDOW *target, int x,
                    int y, int32_t scale, int colourkey);

// One pixel of currentwindow; outside its clip it reads 0 and is not written.
uint32_t readpixel(int x, int y);
void writepixel(int x, int y, uint32_t value);
