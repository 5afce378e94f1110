/*
 * Creates, checks, selects and deletes the windows that drawing goes to. Selecting copies a record
 * into currentwindow, which drawing code reads directly, so later changes to the source record are
 * not seen until it is selected again. A created window is one block holding the record, a shape
 * header and the pixels, while its row and column tables come from the row space, which must be
 * ready first. Selection goes through the surface lock, and when that fails a small shared dummy
 * window takes the drawing instead.
 */
#include "drawwindow.h"

#include "ddlayer.h"
#include "display.h"
#include "fatal.h"
#include "mem.h"
#include "rowspace.h"
#include "thread.h"

#include <cstdio>
#include <cstring>

WINDOW currentwindow;
WINDOW displaypage;
WINDOW backpage;

namespace {

// Made on first need by dummywindow and kept until deletedummywindow, so repeated lock failures
// share one block.
WINDOW *dummy = nullptr;

constexpr int32_t MAXFIELD = 16384;

unsigned long addressof(const WINDOW *w) {
    return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(w));
}

// One field against its range; reported while fatalreports is set.
bool checkfield(const WINDOW *w, const char *name, int64_t value, int64_t low, int64_t high,
                bool hex) {
    // The test uses the 64-bit values; the int copies below serve only the message.
    if (value >= low && value <= high) return true;
    const int v = static_cast<int>(value), lo = static_cast<int>(low), hi = static_cast<int>(high);
    if (low == high) {
        if (hex)
            REPORTERROR(
                "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x.  %dx%dx%d @ %lx\n",
                name, v, lo, w->width, w->height, w->bpp, addressof(w));
        else
            REPORTERROR(
                "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d.  %dx%dx%d @ %lx\n",
                name, v, lo, w->width, w->height, w->bpp, addressof(w));
    } else if (hex) {
        REPORTERROR(
            "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %x.  SHOULD BE %x..%x.  %dx%dx%d @ %lx\n",
            name, v, lo, hi, w->width, w->height, w->bpp, addressof(w));
    } else {
        REPORTERROR(
            "checkwindow - BAD WINDOW FIELD '%s'.\nVALUE IS %d.  SHOULD BE %d..%d.  %dx%dx%d @ %lx\n",
            name, v, lo, hi, w->width, w->height, w->bpp, addressof(w));
    }
    return false;
}

} // namespace

// Returns 0 for an unsupported depth, which createwindow uses as its validity test.
int windowtype(int bpp) {
    switch (bpp) {
        case 1: return 0x79;
        case 4: return 0x7A;
        case 8: return 0x7B;
        case 15: return 0x7E;
        case 16: return 0x78;
        case 24: return 0x7F;
        case 32: return 0x7D;
        default: return 0;
    }
}

// A 15-bit pixel occupies a full 16-bit word, so sizes must use this and not bpp itself.
int storagebits(int bpp) { return bpp == 15 ? 16 : bpp; }

// Builds both tables before touching the record, so a failure returns 0 with *w unchanged and no
// table left allocated. On success the record owns the tables, and deletewindow gives them back.
// The clip limits start as the whole window, with maxx and maxy exclusive.
int makewindowrecord(WINDOW *w, int width, int height, int bpp, uint8_t *bitmap, int32_t base,
                     int32_t rowbytes) {
    int32_t *rows = getrowtable(base, rowbytes, 0, height);
    int32_t *cols = rows ? getrowtable(0, storagebits(bpp), 3, width) : nullptr;
    if (!cols) {
        if (rows) removewindow(rows);
        return 0;
    }
    std::memset(w, 0, sizeof(WINDOW));
    w->id = WINDOW_TAG;
    w->width = width;
    w->height = height;
    w->maxx = width;
    w->maxy = height;
    w->bpp = static_cast<uint8_t>(bpp);
    w->type = static_cast<uint8_t>(windowtype(bpp));
    w->bitmap = bitmap;
    w->rowbytes = rowbytes;
    w->rowtable = rows;
    w->coltable = cols;
    return 1;
}

WINDOW *createwindow(int width, int height, int bpp, uint32_t heapflags) {
    // Depth 0 asks for the screen's depth, or 8 while no screen depth is set.
    if (bpp == 0) bpp = screendepth ? screendepth : 8;
    if (width < 0 || width > WINDOW_MAXWIDTH || height < 0 || height > WINDOW_MAXHEIGHT) {
        REPORTERROR(
            "createwindow - INVALID WINDOW DIMENSIONS\nrequested: %dx%dx%d maximum: %dx%d\n", width,
            height, bpp, WINDOW_MAXWIDTH, WINDOW_MAXHEIGHT);
        return nullptr;
    }
    const int type = windowtype(bpp);
    if (!type) {
        REPORTERROR(
            "createwindow - INVALID DEPTH\nrequested: %dx%dx%d BPP MUST BE 1,4,8,15,16,24,OR 32\n",
            width, height, bpp);
        return nullptr;
    }
    const int bits = storagebits(bpp);
    // Rounds a row up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes, and 10
    // pixels at 15 bits give 167 / 8 = 20.
    const int32_t rowbytes = (width * bits + 7) / 8;
    // Summed in 64 bits so that an oversized request is caught by the INT32_MAX test below instead
    // of wrapping to a small allocation.
    const int64_t bytes =
        static_cast<int64_t>(sizeof(WINDOW)) + WINDOW_SHAPEHEADER + int64_t{rowbytes} * height;
    char name[40];
    std::snprintf(name, sizeof name, "%dx%dx%d", width, height, bpp);
    void *block =
        bytes <= INT32_MAX ? reservememadr(name, static_cast<int32_t>(bytes), heapflags) : nullptr;
    if (!block) {
        REPORTERROR(
            "createwindowadr - OUT OF MEMORY\nrequested: %dx%dx%d bytes: %d available: %d\n", width,
            height, bpp, static_cast<int>(bytes), maxfreemem());
        return nullptr;
    }
    if (!rowspaceready()) {
        releasememadr(block);
        REPORTERROR(
            "createwindow - ROW TABLE MANAGER NOT INITIALIZED\ncall initrow or initgraphics first.  "
            "requested: %dx%dx%d.\n",
            width, height, bpp);
        return nullptr;
    }
    auto *w = static_cast<WINDOW *>(block);
    // The bitmap pointer addresses the shape header, not the first pixel; passing the header size
    // as the table base accounts for it in the row offsets.
    if (!makewindowrecord(w, width, height, bpp, static_cast<uint8_t *>(block) + sizeof(WINDOW),
                          WINDOW_SHAPEHEADER, rowbytes)) {
        releasememadr(block);
        REPORTERROR("createwindowblock - OUT OF ROW SPACE\nrequested: %dx%d\n", width, height);
        return nullptr;
    }
    // The bitmap is a shape: type, no chained block, width and height (little-endian).
    uint8_t *shape = w->bitmap;
    std::memset(shape, 0, WINDOW_SHAPEHEADER);
    shape[0] = static_cast<uint8_t>(type);
    // Low byte first: a width of 640 (0x280) is stored as 0x80, 0x02.
    shape[4] = static_cast<uint8_t>(width & 0xFF);
    shape[5] = static_cast<uint8_t>(width >> 8);
    shape[6] = static_cast<uint8_t>(height & 0xFF);
    shape[7] = static_cast<uint8_t>(height >> 8);
    return w;
}

void deletewindow(WINDOW *window) {
    if (!window || window->id != WINDOW_TAG) return;
    if (window->surface) releasesurface(nullptr, window->surface);
    window->surface = nullptr;
    removewindow(window->rowtable);
    removewindow(window->coltable);
    window->rowtable = window->coltable = nullptr;
    window->bpp = 0;
    window->type = 0;
    // The two pages are static objects and are never released as blocks, so the dead tag stays
    // readable in them and makes a repeated delete return at the top.
    window->id = WINDOW_DEADTAG;
    if (window != &displaypage && window != &backpage) releasememadr(window);
}

int checkwindow(const WINDOW *w) {
    if (!w) return 0;
    // Each checkfield call stands before "&& ok" so that it runs even after an earlier failure,
    // and one pass can report several bad fields. When reports are fatal, the first one ends the
    // program.
    bool ok = checkfield(w, "id", w->id, WINDOW_TAG, WINDOW_TAG, true);
    // createwindow accepts a zero width or height, but such a window fails here and so cannot be
    // selected.
    ok = checkfield(w, "width", w->width, 1, MAXFIELD, false) && ok;
    ok = checkfield(w, "height", w->height, 1, MAXFIELD, false) && ok;
    ok = checkfield(w, "bpp", w->bpp, 1, 32, false) && ok;
    ok = checkfield(w, "type", w->type, 0, 0x7F, true) && ok;
    ok = checkfield(w, "minx", w->minx, 0, MAXFIELD, false) && ok;
    ok = checkfield(w, "maxx", w->maxx, 0, MAXFIELD, false) && ok;
    ok = checkfield(w, "miny", w->miny, 0, MAXFIELD, false) && ok;
    ok = checkfield(w, "maxy", w->maxy, 0, MAXFIELD, false) && ok;
    return ok ? 1 : 0;
}

WINDOW *dummywindow() {
    if (!dummy) dummy = createwindow(8, 8, screendepth, 1);
    return dummy;
}

void deletedummywindow() {
    if (dummy) deletewindow(dummy);
    dummy = nullptr;
}

// Returns 1 when the requested selection was made. A window that fails the check leaves the
// current selection as it was, whereas a failed lock replaces it with the dummy, or with an empty
// record if there is no dummy, and also returns 0.
int setwindow(WINDOW *window) {
    if (window && !checkwindow(window)) return 0;
    if (!window) {
        unlocksurface(nullptr);
        const WINDOW page = displaypage;
        // The cleared size and clip limits make fillrect and clipline reject everything, while the
        // depth, type and column table still describe the display.
        std::memset(&currentwindow, 0, sizeof currentwindow);
        currentwindow.bpp = page.bpp;
        currentwindow.type = page.type;
        currentwindow.video = page.video;
        currentwindow.coltable = page.coltable;
        return 1;
    }
    if (locksurface(nullptr, window->surface, window)) {
        // The current window may be selected again; memcpy must not be given the same object as
        // source and destination.
        if (window != &currentwindow) std::memcpy(&currentwindow, window, sizeof(WINDOW));
        return 1;
    }
    if (WINDOW *d = dummywindow())
        std::memcpy(&currentwindow, d, sizeof(WINDOW));
    else
        std::memset(&currentwindow, 0, sizeof currentwindow);
    return 0;
}

int displaywindow() {
    if (isdisplaymodex()) {
        REPORTERROR("displaywindow - DOES NOT WORK IN THIS DISPLAY MODE (isdisplaymodex()=%d)\n",
                    isdisplaymodex());
        return 0;
    }
    return setwindow(&displaypage);
}

int backwindow() { return setwindow(&backpage); }

int nullwindow() { return setwindow(nullptr); }

WINDOW *getdisplaypage() { return &displaypage; }

WINDOW *getbackpage() { return &backpage; }

// Guards calls that must not run under a surface lock. It can fail only on the main thread with
// graphics up; other threads pass even while a surface is locked.
int checksurfaceunlocked(const char *name) {
    if (graphicsstate.load() == GRAPHICS_UP && ismainthread(nullptr) && issurfacelocked()) {
        REPORTERROR("%s - DO NOT CALL WITH SURFACE LOCKED\n", name ? name : "?");
        return 0;
    }
    return 1;
}

// The buffer must hold two WINDOW records, the selection first and the display page second. Byte
// copies mean it needs no particular alignment.
void savewindowstate(void *buffer) {
    auto *bytes = static_cast<unsigned char *>(buffer);
    std::memcpy(bytes, &currentwindow, sizeof(WINDOW));
    std::memcpy(bytes + sizeof(WINDOW), &displaypage, sizeof(WINDOW));
}

void restorewindowstate(const void *buffer) {
    const auto *bytes = static_cast<const unsigned char *>(buffer);
    WINDOW saved;
    std::memcpy(&saved, bytes, sizeof(WINDOW));
    {
        // A saved window that no longer passes the check is refused without a report, on this
        // thread only, and the current selection then stays.
        FATALREPORTS quiet(0);
        // A saved empty selection (no window) selects no window again.
        setwindow(saved.id == WINDOW_TAG ? &saved : nullptr);
    }
    std::memcpy(&displaypage, bytes + sizeof(WINDOW), sizeof(WINDOW));
}
