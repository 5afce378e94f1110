/*
 * Shows and redraws just the parts of the picture that changed. Callers mark inclusive pixel
 * rectangles in the current list with zonenew, zoneadd or zonerect; zoneflip merges them with the
 * previous frame's list into non-overlapping pieces, copies those to the display, lets the
 * callback redraw the areas marked this frame, and then makes the current list the previous one.
 * zoneinit must come first, since the three lists live in the one table it reserves. pageflip
 * stands apart from the zones and shows the whole back page.
 */
#include "zone.h"

#include "ddlayer.h"
#include "display.h"
#include "drawwindow.h"
#include "exitlist.h"
#include "fatal.h"
#include "mem.h"
#include "thread.h"
#include "vidwin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct ZONEMANAGER {
    int capacity = 0;
    ZONE *table = nullptr; // "VXZone %d": three lists of capacity zones
    ZONE *lists[3] = {};   // the current frame's, the previous frame's, the merged output
    int counts[3] = {};
    ZONE *current = nullptr; // the zone zoneadd grows
    int redraws = 0;         // whole-picture redraws still to come
    ZONECALLBACK callback = nullptr;
    bool exitregistered = false;
};
ZONEMANAGER zones;

enum { CURRENT = 0, PREVIOUS = 1, OUTPUT = 2 };

// Bounds are inclusive, so a zone whose minx equals its maxx is still one pixel wide.
bool nonempty(const ZONE &z) { return z.minx <= z.maxx && z.miny <= z.maxy; }

bool overlaps(const ZONE &a, const ZONE &b) {
    return std::max(a.minx, b.minx) <= std::min(a.maxx, b.maxx) &&
           std::max(a.miny, b.miny) <= std::min(a.maxy, b.maxy);
}

void grow(ZONE &z, const ZONE &by) {
    z.minx = std::min(z.minx, by.minx);
    z.miny = std::min(z.miny, by.miny);
    z.maxx = std::max(z.maxx, by.maxx);
    z.maxy = std::max(z.maxy, by.maxy);
}

// A list without a nonempty zone gives ZONE_EMPTY back.
ZONE bounding(int list) {
    ZONE b = ZONE_EMPTY;
    for (int i = 0; i < zones.counts[list]; i++)
        if (nonempty(zones.lists[list][i])) grow(b, zones.lists[list][i]);
    return b;
}

// Stops at the end of the range, where v - 1 would overflow; insert then discards the part built
// from the unmoved value, which would still overlap o.
int32_t below(int32_t v) { return v == INT32_MIN ? v : v - 1; }
int32_t beyond(int32_t v) { return v == INT32_MAX ? v : v + 1; }

// Adds z to the output so that no two output zones overlap; false when the list is full.
bool insert(const ZONE &z) {
    ZONE *out = zones.lists[OUTPUT];
    for (int i = 0; i < zones.counts[OUTPUT]; i++) {
        const ZONE o = out[i];
        if (!overlaps(z, o)) continue;
        // The strips above and below keep z's full width and the side strips its full height, so
        // they can overlap at the corners; each goes through insert again, which cuts it against
        // the strips already stored. With o {10, 10, 19, 19} and z {0, 0, 14, 14}, the strip above
        // is {0, 0, 14, 9}, and the left one, {0, 0, 9, 14}, is cut to {0, 10, 9, 14}.
        ZONE parts[4] = {z, z, z, z};
        parts[0].maxy = std::min(z.maxy, below(o.miny));  // above
        parts[1].miny = std::max(z.miny, beyond(o.maxy)); // below
        parts[2].maxx = std::min(z.maxx, below(o.minx));  // left
        parts[3].minx = std::max(z.minx, beyond(o.maxx)); // right
        if (o.miny == INT32_MIN) parts[0] = ZONE_EMPTY;
        if (o.maxy == INT32_MAX) parts[1] = ZONE_EMPTY;
        if (o.minx == INT32_MIN) parts[2] = ZONE_EMPTY;
        if (o.maxx == INT32_MAX) parts[3] = ZONE_EMPTY;
        for (const ZONE &p : parts)
            if (nonempty(p) && !insert(p)) return false;
        // When o covers z completely no part is left, and the call succeeds with nothing added.
        return true;
    }
    if (zones.counts[OUTPUT] >= zones.capacity) return false;
    out[zones.counts[OUTPUT]++] = z;
    return true;
}

void merge() {
    zones.counts[OUTPUT] = 0;
    // The previous frame's zones count too, because zoneflip runs the redraw callback after
    // copying to the display; what it changed there becomes visible only with the next flip.
    for (int list : {PREVIOUS, CURRENT})
        for (int i = 0; i < zones.counts[list]; i++) {
            const ZONE z = zones.lists[list][i];
            if (nonempty(z) && !insert(z)) {
                // Too many pieces: one zone around everything instead.
                ZONE all = bounding(PREVIOUS);
                grow(all, bounding(CURRENT));
                // Overwrites the pieces stored so far; slot 0 exists because zoneinit keeps the
                // capacity at 1 or more.
                zones.lists[OUTPUT][0] = all;
                zones.counts[OUTPUT] = 1;
                return;
            }
        }
}

// The zone as the clip rectangle of a window of the given size; false when nothing of it
// lies inside.
bool clipto(WINDOW &w, const ZONE &z, int width, int height) {
    w.minx = static_cast<int32_t>(std::clamp<int64_t>(z.minx, 0, width));
    w.miny = static_cast<int32_t>(std::clamp<int64_t>(z.miny, 0, height));
    // Zone ends are inclusive and clip ends exclusive, hence the + 1, made in 64 bits so that
    // INT32_MAX cannot wrap. Clamping from w.minx up keeps the range from turning negative: -9 to
    // -3 gives 0 to 0, which is rejected, while 5 to 20 in a width of 8 gives 5 to 8.
    w.maxx = static_cast<int32_t>(std::clamp<int64_t>(int64_t{z.maxx} + 1, w.minx, width));
    w.maxy = static_cast<int32_t>(std::clamp<int64_t>(int64_t{z.maxy} + 1, w.miny, height));
    return w.minx < w.maxx && w.miny < w.maxy;
}

// Copies the source's pixels inside currentwindow's clip (and the source's size) to the
// same place in currentwindow; both of the same depth, at least 8 bits.
void copyclip(const WINDOW &source) {
    WINDOW &t = currentwindow;
    if (source.bpp != t.bpp || t.bpp < 8 || !source.bitmap || !t.bitmap) return;
    const int x0 = t.minx, y0 = t.miny;
    const int x1 = std::min(t.maxx, source.width), y1 = std::min(t.maxy, source.height);
    if (x1 <= x0 || y1 <= y0) return;
    const size_t bytes = static_cast<size_t>(x1 - x0) * static_cast<size_t>(storagebits(t.bpp) / 8);
    for (int y = y0; y < y1; y++)
        std::memcpy(t.bitmap + t.rowtable[y] + t.coltable[x0],
                    source.bitmap + source.rowtable[y] + source.coltable[x0], bytes);
}

// The default redraw: colour 0 inside the clip rectangle.
void clearclip() {
    WINDOW &w = currentwindow;
    if (!w.bitmap || w.minx >= w.maxx || w.miny >= w.maxy) return;
    for (int y = w.miny; y < w.maxy; y++) {
        if (w.bpp >= 8) {
            std::memset(w.bitmap + w.rowtable[y] + w.coltable[w.minx], 0,
                        static_cast<size_t>(w.maxx - w.minx) *
                            static_cast<size_t>(storagebits(w.bpp) / 8));
        } else {
            // Below 8 bits several pixels share a byte, so clearing whole bytes could reach pixels
            // outside the clip.
            for (int x = w.minx; x < w.maxx; x++) writepixel(x, y, 0);
        }
    }
}

bool ready(const char *name) {
    if (zones.table) return true;
    if (std::strcmp(name, "zonenew") == 0)
        REPORTERROR("zonenew - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n");
    else if (std::strcmp(name, "zoneadd") == 0)
        REPORTERROR("zoneadd - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n");
    else
        REPORTERROR("zoneflip - ZONE MANAGER NOT INITIALIZED.  MUST CALL zoneinit().\n");
    return false;
}

} // namespace

void pageflip() {
    nullwindow();
    WINDISPLAY *d = &windisplay;
    lockmutex(liblock.load());
    // With the primary surface missing or lost, or without a back window, nothing is shown, but
    // the lock is still released below.
    if (d->primary && !issurfacelost(d->primary) && d->backwin) {
        if (d->chainpages == 2) {
            flipsurface(d, 1);
        } else if (d->backsurface) {
            blitsurface(d->backsurface, 0, 0, d->width.load(), d->height.load(), d->primary, 0, 0,
                        d->width.load(), d->height.load(), 0);
            showdisplay(0);
        } else if (d->libwindow) {
            if (isdisplaymodex()) {
                REPORTERROR("pageflip - LIBRARY WINDOW NOT SUPPORTED IN MODE X\n");
            } else {
                const WINDOW source = backpage;
                if (displaywindow()) {
                    currentwindow.minx = currentwindow.miny = 0;
                    copyclip(source);
                }
                nullwindow();
                showdisplay(0);
            }
        }
    }
    unlockmutex(liblock.load());
}

void zoneinit(ZONECALLBACK redraw, int n) {
    // A repeated call replaces the old table; exitregistered survives freezones, so the exit
    // function is added only once.
    freezones();
    if (!zones.exitregistered) {
        addexitfunc(freezones);
        zones.exitregistered = true;
    }
    n = std::max(n, 1);
    char name[32];
    std::snprintf(name, sizeof name, "VXZone %d", n);
    zones.table = static_cast<ZONE *>(
        reservememadr(name, 3 * n * static_cast<int32_t>(sizeof(ZONE)), defaultheapflags.load()));
    if (!zones.table) {
        REPORTERROR("zoneinit - OUT OF MEMORY\nrequested: %d zones\n", n);
        return;
    }
    zones.capacity = n;
    for (int i = 0; i < 3; i++) zones.lists[i] = zones.table + i * n;
    setzonecallback(redraw);
    resetzones();
    // The first two flips run the callback once each, without narrowing the clip to zones. The
    // full-size zone made below is current for the first flip and previous for the second, so both
    // copy the whole picture unless resetzones drops it.
    zones.redraws = 2;
    zonenew();
    *zones.current = {0, 0, WINDOW_MAXWIDTH - 1, WINDOW_MAXHEIGHT - 1};
}

void freezones() {
    if (zones.table) releasememadr(zones.table);
    zones.table = nullptr;
    zones.current = nullptr;
    zones.capacity = 0;
    for (int i = 0; i < 3; i++) {
        zones.lists[i] = nullptr;
        zones.counts[i] = 0;
    }
}

void setzonecallback(ZONECALLBACK redraw) { zones.callback = redraw ? redraw : clearclip; }

// The table, the callback and the pending whole redraws stay; the next zoneadd opens a new zone by
// itself.
void resetzones() {
    for (int &count : zones.counts) count = 0;
    zones.current = nullptr;
}

void zonenew() {
    if (!ready("zonenew")) return;
    ZONE *list = zones.lists[CURRENT];
    // A full list is folded into slot 0 instead of refusing the zone: with a capacity of 4, the
    // fifth call leaves one zone around the other four, which later points grow, and the sixth
    // takes slot 1.
    if (zones.counts[CURRENT] >= zones.capacity) {
        list[0] = bounding(CURRENT);
        zones.counts[CURRENT] = 1;
        zones.current = &list[0];
        return;
    }
    zones.current = &list[zones.counts[CURRENT]++];
    *zones.current = ZONE_EMPTY;
}

void zoneadd(int x, int y) {
    if (!ready("zoneadd")) return;
    if (!zones.current) zonenew();
    grow(*zones.current, {x, y, x, y});
}

void zonerect(int x, int y, int width, int height) {
    zonenew();
    if (width < 1 || height < 1 || !zones.current) return; // nothing to mark
    zoneadd(x, y);
    // The far corner is inclusive: x 10 with width 30 marks 10 to 39. The sum is made in 64 bits
    // and capped, so it cannot wrap.
    zoneadd(static_cast<int>(std::min<int64_t>(int64_t{x} + width - 1, INT32_MAX)),
            static_cast<int>(std::min<int64_t>(int64_t{y} + height - 1, INT32_MAX)));
}

void zoneflip() {
    if (!ready("zoneflip")) return;
    const bool video = currentwindow.video == WINDOW_VIDEO;
    // Copied before displaywindow is called, because copyclip then writes through currentwindow
    // and needs the drawing window apart from it.
    const WINDOW source = currentwindow;
    alignas(16) unsigned char state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    merge();

    const ZONE *out = zones.lists[OUTPUT];
    if (video) {
        for (int i = 0; i < zones.counts[OUTPUT]; i++)
            if (clipto(displaypage, out[i], displaypage.width, displaypage.height))
                movevideowindow(&backpage, &displaypage, 0, 0, 0);
    } else if (displaywindow()) {
        for (int i = 0; i < zones.counts[OUTPUT]; i++)
            if (clipto(currentwindow, out[i], currentwindow.width, currentwindow.height))
                copyclip(source);
    }
    restorewindowstate(state);
    savewindowstate(state);

    if (zones.redraws > 0) {
        zones.callback();
        zones.redraws--;
    } else {
        const ZONE *now = zones.lists[CURRENT];
        for (int i = 0; i < zones.counts[CURRENT]; i++) {
            if (!nonempty(now[i])) continue;
            // Starting from the saved window each time keeps the last zone's clip, and whatever
            // the callback did to the window, from carrying over.
            restorewindowstate(state);
            if (clipto(currentwindow, now[i], currentwindow.width, currentwindow.height))
                zones.callback();
        }
    }

    // Just the list pointers change places; the old previous list's storage becomes the new,
    // emptied current list.
    std::swap(zones.lists[CURRENT], zones.lists[PREVIOUS]);
    zones.counts[PREVIOUS] = zones.counts[CURRENT];
    zones.counts[CURRENT] = 0;
    zones.current = nullptr;
    restorewindowstate(state);
    showdisplay(0);
}

// Has the same form as clearclip, so it can be given to setzonecallback to redraw nothing; null
// would select clearclip.
void donothing() {}

// The pointer leads into the live table: zoneflip exchanges lists 0 and 1 and freezones releases
// all three, so it must be fetched again after either.
int zonelist(int which, const ZONE **list) {
    if (which < 0 || which > 2 || !zones.table) {
        if (list) *list = nullptr;
        return 0;
    }
    if (list) *list = zones.lists[which];
    return zones.counts[which];
}
