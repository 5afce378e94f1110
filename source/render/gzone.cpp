// The game's dirty zones: three rectangle lists in one block, their merge without overlap,
// and the flush that shows the frame's changes and cleans the scene window.

#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "gzone.h"
#include "mem.h"
#include "r3dframe.h"

#include <algorithm>
#include <cstdio>

int32_t R3D_partialRedraw = 0;
GZONE_Journal GZONE_journal{};
GZONE_Lists GZONE_lists{};

namespace {

constexpr GZONE_Rect EMPTY = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};

bool card() { return R3D_renderer != 0; }
bool isempty(const GZONE_Rect &r) { return r.left > r.right || r.top > r.bottom; }
bool overlap(const GZONE_Rect &a, const GZONE_Rect &b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

struct MERGE {
    bool full = false;
};

// Adds r to the work list from entry `from` on: where it meets an entry, its pieces outside
// that entry go on from the next one (r misses every entry before it, and so do its pieces).
void add(GZONE_Rect r, int from, MERGE &m) {
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    if (isempty(r) || m.full) return;
    GZONE_Lists &z = GZONE_lists;
    for (int i = from; i < z.mergedCount; i++) {
        const GZONE_Rect e = z.merged[i];
        if (!overlap(r, e)) continue;
        if (r.top < e.top) add({r.left, r.top, r.right, e.top - 1}, i + 1, m);
        if (r.bottom > e.bottom) add({r.left, e.bottom + 1, r.right, r.bottom}, i + 1, m);
        if (r.left < e.left) add({r.left, r.top, e.left - 1, r.bottom}, i + 1, m);
        if (r.right > e.right) add({e.right + 1, r.top, r.right, r.bottom}, i + 1, m);
        return;
    }
    if (z.mergedCount >= z.capacity) {
        m.full = true;
        return;
    }
    z.merged[z.mergedCount++] = r;
}

// Copies the picture of a memory window onto the current window inside each rectangle.
void copyzones(const WINDOW &from, const GZONE_Rect *list, int count) {
    if (!from.bitmap || from.video) return;
    for (int i = 0; i < count; i++) {
        const GZONE_Rect &r = list[i];
        if (isempty(r)) continue;
        setcliprect(r.left, r.top, r.right + 1, r.bottom + 1);
        copyshape(reinterpret_cast<const SHAPEHEADER *>(from.bitmap), 0, 0);
    }
    resetcliprect();
}

void beginrect() {
    GZONE_Lists &z = GZONE_lists;
    if (!z.block) return;
    z.empty = 0;
    // A full list keeps widening its last rectangle.
    if (z.currentCount >= z.capacity) {
        z.building = &z.current[z.capacity - 1];
        return;
    }
    z.building = &z.current[z.currentCount++];
    *z.building = EMPTY;
}

void addpoint(int x, int y) {
    GZONE_Rect *r = GZONE_lists.block ? GZONE_lists.building : nullptr;
    if (!r) return;
    r->left = std::min(r->left, x);
    r->top = std::min(r->top, y);
    r->right = std::max(r->right, x);
    r->bottom = std::max(r->bottom, y);
}

} // namespace

int GZONE_Merge() {
    GZONE_Lists &z = GZONE_lists;
    z.mergedCount = 0;
    if (!z.block) return 0;
    MERGE m;
    for (int i = 0; i < z.previousCount; i++) add(z.previous[i], 0, m);
    for (int i = 0; i < z.currentCount; i++) add(z.current[i], 0, m);
    if (m.full) {
        GZONE_Rect all = EMPTY;
        for (const auto &[list, count] :
             {std::pair{z.previous, z.previousCount}, std::pair{z.current, z.currentCount}})
            for (int i = 0; i < count; i++)
                if (!isempty(list[i])) {
                    all.left = std::min(all.left, list[i].left);
                    all.top = std::min(all.top, list[i].top);
                    all.right = std::max(all.right, list[i].right);
                    all.bottom = std::max(all.bottom, list[i].bottom);
                }
        z.mergedCount = 0;
        m = MERGE{};
        add(all, 0, m);
    }
    return z.mergedCount;
}

void GZONE_Create(int capacity) {
    GZONE_journal.creates++;
    if (card()) return;
    GZONE_Free();
    if (capacity < 1) return;
    char name[24];
    std::snprintf(name, sizeof name, "zqZONE%d", capacity);
    const int64_t bytes = int64_t(capacity) * 3 * int64_t(sizeof(GZONE_Rect));
    if (bytes > INT32_MAX) return;
    auto *block = static_cast<GZONE_Rect *>(reservememadr(name, int32_t(bytes), defaultheapflags));
    if (!block) return;
    GZONE_lists.block = block;
    GZONE_lists.capacity = capacity;
    GZONE_lists.merged = block + 2 * capacity;
    GZONE_Reset();
}

void GZONE_Free() {
    if (card()) return;
    if (GZONE_lists.block) releasememadr(GZONE_lists.block);
    GZONE_lists = {};
}

void GZONE_Reset() {
    if (card()) return;
    GZONE_Lists &z = GZONE_lists;
    if (!z.block) return;
    z.currentCount = z.previousCount = z.mergedCount = 0;
    z.current = z.block;
    z.previous = z.block + z.capacity;
    z.building = nullptr;
    z.empty = 1;
}

void GZONE_BeginRect() {
    GZONE_journal.rects++;
    if (!card()) beginrect();
}

void GZONE_AddPoint(int x, int y) {
    GZONE_journal.points++;
    if (!card()) addpoint(x, y);
}

void GZONE_AddRect(int x, int y, int w, int h) {
    GZONE_journal.rects++;
    if (card()) return;
    beginrect();
    addpoint(x, y);
    addpoint(int(std::clamp<int64_t>(int64_t(x) + w - 1, INT32_MIN, INT32_MAX)),
             int(std::clamp<int64_t>(int64_t(y) + h - 1, INT32_MIN, INT32_MAX)));
}

void GZONE_Flush() {
    GZONE_journal.flushes++;
    if (card()) return;
    GZONE_Lists &z = GZONE_lists;
    if (!z.block) return;
    // Without a drawing window there is no picture to show or to clean.
    if (currentwindow.id == WINDOW_TAG && currentwindow.bitmap) {
        alignas(WINDOW) unsigned char saved[WINDOWSTATE_BYTES];
        savewindowstate(saved);
        const WINDOW drawing = currentwindow; // the scene window the widgets were drawn on
        GZONE_Merge();
        if (displaywindow()) copyzones(drawing, z.merged, z.mergedCount);
        restorewindowstate(saved);
        if (R3D_backgroundWindow) copyzones(*R3D_backgroundWindow, z.current, z.currentCount);
    }
    std::swap(z.current, z.previous);
    z.previousCount = z.currentCount;
    z.currentCount = 0;
    z.building = nullptr;
}
