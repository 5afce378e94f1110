/*
 * Builds window records that draw straight into the memory of a drawing surface, and copies or
 * fills between such windows through the surface layer. A record pairs the surface with its
 * address, its pitch and lookup tables of row and column offsets. When the address or pitch
 * changes, the record has to be updated before pixels are touched again. The blit and fill calls
 * go through the surface handle, while the single-pixel calls work on the bytes of the current
 * window.
 */
#include "vidwin.h"

#include "ddlayer.h"
#include "display.h"
#include "drawwindow.h"
#include "fatal.h"
#include "mem.h"
#include "rowspace.h"

#include <algorithm>
#include <cstring>

namespace {

// The surface must be set as well as the two marks, because the blits and fills hand it on without
// another check.
bool isvideo(const WINDOW *w) {
    return w && w->id == WINDOW_TAG && w->video == WINDOW_VIDEO && w->surface;
}

} // namespace

// Returns null on failure and leaves the surface with the caller, who then still has to release
// it.
WINDOW *makevideowindow(int width, int height, int pitch, int depth, int page, uint8_t *address,
                        DDXSURFACE *surface) {
    if (width < 0 || width > VIDWIN_MAXWIDTH || height < 0 || height > VIDWIN_MAXHEIGHT) {
        REPORTERROR(
            "makevideowindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%d maximum: %dx%d\n", width,
            height, VIDWIN_MAXWIDTH, VIDWIN_MAXHEIGHT);
        return nullptr;
    }
    // Depth 0 follows the display, or becomes 8 while no display depth is set.
    if (depth == 0) depth = screendepth ? screendepth : 8;
    if (!windowtype(depth)) {
        REPORTERROR("makevideowindow - INVALID DEPTH %d\n", depth);
        return nullptr;
    }
    WINDOW *w;
    // The display and back pages live in fixed records; for other windows, page is passed on to
    // the memory reservation.
    if (page == VIDWIN_DISPLAYPAGE || page == VIDWIN_BACKPAGE) {
        w = page == VIDWIN_DISPLAYPAGE ? &displaypage : &backpage;
        if (w->id == WINDOW_TAG && w->video == WINDOW_VIDEO)
            freevideowindow(w); // its old tables go back
    } else {
        w = static_cast<WINDOW *>(
            reservememadr("VIDWIND", sizeof(WINDOW), static_cast<uint32_t>(page)));
        if (!w) {
            REPORTERROR("makevideowindow - OUT OF MEMORY\nrequested: %dx%d available: %d\n", width,
                        height, maxfreemem());
            return nullptr;
        }
    }
    if (!makewindowrecord(w, width, height, depth, address, 0, pitch)) {
        // Only a reserved record goes back to the memory manager; the two fixed ones never came
        // from it.
        if (w != &displaypage && w != &backpage) releasememadr(w);
        REPORTERROR("makevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
        return nullptr;
    }
    w->video = WINDOW_VIDEO;
    w->surface = surface;
    return w;
}

// Takes over a new address and pitch; null means the current window. Row offsets are relative to
// the bitmap, so a moved surface with an unchanged pitch needs no new table.
int updatevideowindow(WINDOW *w, int pitch, uint8_t *address) {
    if (!w) w = &currentwindow;
    w->bitmap = address;
    if (pitch != w->rowbytes) {
        removewindow(w->rowtable);
        w->rowtable = getrowtable(0, pitch, 0, w->height);
        if (!w->rowtable) {
            // Without a row table nothing may be drawn: the clip becomes empty.
            w->maxx = w->minx;
            w->maxy = w->miny;
            REPORTERROR("updatevideowindow - OUT OF ROW SPACE\nrequested: %dx%d\n", w->width,
                        w->height);
            return 0;
        }
        // Stored only once the new table exists, so after a failure another call with the same
        // pitch tries again.
        w->rowbytes = pitch;
    }
    // The minimums are limited first, since clamp needs its lower bound no higher than its upper
    // one. With width 640, a clip of 700 to 800 becomes 640 to 640, which is empty.
    w->minx = std::min(w->minx, w->width);
    w->miny = std::min(w->miny, w->height);
    w->maxx = std::clamp(w->maxx, w->minx, w->width);
    w->maxy = std::clamp(w->maxy, w->miny, w->height);
    return 1;
}

// Gives back the tables and the record but not the surface. A fixed page is zeroed instead, so its
// tag no longer matches and a second call does nothing.
void freevideowindow(WINDOW *w) {
    if (!w || w->id != WINDOW_TAG) return;
    removewindow(w->rowtable);
    removewindow(w->coltable);
    if (w == &displaypage || w == &backpage)
        std::memset(w, 0, sizeof(WINDOW));
    else
        releasememadr(w);
}

WINDOW *videowindowdefadr(int width, int height, int depth, int page, uint32_t caps) {
    if (depth == 0) depth = screendepth;
    if (depth != screendepth) {
        REPORTERROR(
            "videowindowdefadr - DEPTHS DIFFERENT THAN THAT OF THE DISPLAY NOT YET SUPPORTED.\n");
        return nullptr;
    }
    DDXSURFACE *surface =
        makesurface(nullptr, width, height, depth, 0, 0, caps, windisplay.palette);
    if (!surface) return nullptr;
    int bits = 0, w = 0, h = 0, pitch = 0;
    uint8_t *address = nullptr;
    WINDOW *window = nullptr;
    // The window takes the size and pitch the surface reports, not the size asked for.
    if (getsurfaceinfo(surface, &bits, &w, &h, &pitch, &address) == DDX_OK)
        window = makevideowindow(w, h, pitch, depth, page, address, surface);
    // Covers both a failed query and a failed window; on success the window keeps the surface.
    if (!window) releasesurface(nullptr, surface);
    return window;
}

void pagelockvideowindow(WINDOW *w) {
    if (w && w->surface) pagelocksurface(w->surface);
}

void pageunlockvideowindow(WINDOW *w) {
    if (w && w->surface) pageunlocksurface(w->surface);
}

// Places the whole source at x, y, cut to the target's clip. With minx 0, a 100 wide source at x
// -10 is copied from column 10, 90 wide, to x 0. A fully clipped move returns 0, as an error does.
int movevideowindow(WINDOW *source, WINDOW *target, int x, int y, int colourkey) {
    nullwindow();
    if (!isvideo(source) || !isvideo(target)) {
        REPORTERROR("movevideowindow - MUST BE CALLED WITH TWO VIDEO WINDOWS");
        return 0;
    }
    int w = source->width, h = source->height, sx = 0, sy = 0;
    if (x < target->minx) {
        w -= target->minx - x;
        sx += target->minx - x;
        x = target->minx;
    }
    if (y < target->miny) {
        h -= target->miny - y;
        sy += target->miny - y;
        y = target->miny;
    }
    w = std::min(w, target->maxx - x);
    h = std::min(h, target->maxy - y);
    if (w < 1 || h < 1) return 0;
    return blitsurface(source->surface, sx, sy, w, h, target->surface, x, y, w, h,
                       colourkey ? BLITSURFACE_KEYSRC : 0);
}

// Here x, y is a position in the source, and full window sizes bound the copy, not clips. At x -10
// a 100 wide target receives at most 90 columns, starting at its column 10; the rest keeps its
// pixels.
int readvideowindow(WINDOW *source, WINDOW *target, int x, int y) {
    nullwindow();
    if (!isvideo(source) || !isvideo(target)) {
        REPORTERROR("readvideowindow - MUST BE CALLED WITH TWO VIDEO WINDOWS");
        return 0;
    }
    int w = target->width, h = target->height, tx = 0, ty = 0;
    if (x < 0) {
        tx = -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        ty = -y;
        h += y;
        y = 0;
    }
    w = std::min(w, source->width - x);
    h = std::min(h, source->height - y);
    if (w < 1 || h < 1) return 0;
    return blitsurface(source->surface, x, y, w, h, target->surface, tx, ty, w, h, 0);
}

int fillvideowindow(WINDOW *window, int x, int y, int width, int height, uint32_t colour) {
    nullwindow();
    if (!isvideo(window)) {
        REPORTERROR("fillvideowindow - MUST BE CALLED WITH VIDEO WINDOW");
        return 0;
    }
    // Right and bottom edges are exclusive: x -5 with width 20 and minx 0 fills columns 0 to 14.
    const int x0 = std::max(x, window->minx), y0 = std::max(y, window->miny);
    const int x1 = std::min(x + width, window->maxx), y1 = std::min(y + height, window->maxy);
    if (x1 - x0 < 1 || y1 - y0 < 1) return 0;
    return fillsurface(window->surface, x0, y0, x1 - x0, y1 - y0, colour);
}

int copyvideowindow(WINDOW *source, int sx, int sy, int width, int height, WINDOW *target, int x,
                    int y, int32_t scale, int colourkey) {
    nullwindow();
    if (!isvideo(source) || !isvideo(target)) {
        REPORTERROR("copyvideowindow - MUST BE CALLED WITH TWO VIDEO WINDOWS");
        return 0;
    }
    // The scale is 16.16 fixed point, rounded to nearest: width 5 at 0x8000 gives 3. The 64-bit
    // product keeps large scales from overflowing.
    const int tw = static_cast<int>((int64_t{width} * scale + 0x8000) >> 16);
    const int th = static_cast<int>((int64_t{height} * scale + 0x8000) >> 16);
    if (width < 1 || height < 1 || tw < 1 || th < 1) return 0;
    return blitsurface(source->surface, sx, sy, width, height, target->surface, x, y, tw, th,
                       colourkey ? BLITSURFACE_KEYSRC : 0);
}

uint32_t readpixel(int x, int y) {
    const WINDOW &w = currentwindow;
    // An outside pixel reads as 0, just like a real zero pixel. An empty clip also stops here,
    // before the row table is used.
    if (x < w.minx || x >= w.maxx || y < w.miny || y >= w.maxy) return 0;
    const uint8_t *p = w.bitmap + w.rowtable[y] + w.coltable[x];
    switch (w.bpp) {
        // Odd x takes the high nibble: from 0xA5, even x reads 5 and odd x reads 10.
        case 4: return (x & 1) ? *p >> 4 : *p & 0x0F;
        case 8: return *p;
        case 15:
        case 16: return static_cast<uint32_t>(p[0] | (p[1] << 8));
        case 24: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
        case 32:
            // The top byte is widened to unsigned first, so values from 0x80 up do not shift into
            // an int's sign bit.
            return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16)) |
                   (uint32_t{p[3]} << 24);
        default: REPORTERROR("readpixel - INVALID CURRENTWINDOW. BPP %d\n", w.bpp); return 0;
    }
}

void writepixel(int x, int y, uint32_t value) {
    const WINDOW &w = currentwindow;
    if (x < w.minx || x >= w.maxx || y < w.miny || y >= w.maxy) return;
    uint8_t *p = w.bitmap + w.rowtable[y] + w.coltable[x];
    switch (w.bpp) {
        // The neighbour's nibble is kept: writing 3 over 0xA5 gives 0x35 at odd x and 0xA3 at even
        // x.
        case 4:
            *p = (x & 1) ? static_cast<uint8_t>((*p & 0x0F) | ((value & 0x0F) << 4))
                         : static_cast<uint8_t>((*p & 0xF0) | (value & 0x0F));
            return;
        case 8: *p = static_cast<uint8_t>(value); return;
        case 15:
        case 16:
            p[0] = static_cast<uint8_t>(value);
            p[1] = static_cast<uint8_t>(value >> 8);
            return;
        case 24:
            // Exactly three bytes are written, lowest first, so the next pixel stays intact and
            // the value's top byte is dropped.
            for (int i = 0; i < 3; i++) p[i] = static_cast<uint8_t>(value >> (8 * i));
            return;
        case 32:
            for (int i = 0; i < 4; i++) p[i] = static_cast<uint8_t>(value >> (8 * i));
            return;
        default: REPORTERROR("writepixel - INVALID CURRENTWINDOW. BPP %d\n", w.bpp); return;
    }
}
