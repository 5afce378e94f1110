// The game's dirty zones (the entry points are declared in gzone.h): while the software
// renderer owns the page, front-end widgets drawn over the scene window add rectangles
// here; the flush copies the changed areas of this frame and the last to the display and
// restores this frame's areas of the scene window from the renderer's background window.
// On the 3D card every entry point does nothing.
#pragma once

#include <cstdint>

// Inclusive bounds; an empty rectangle is left = top = INT32_MAX, right = bottom = INT32_MIN,
// so that its first point sets all four.
struct GZONE_Rect {
    int32_t left, top, right, bottom;
};

struct GZONE_Lists {
    int32_t capacity;    // rectangles a list holds
    GZONE_Rect *block;   // "zqZONE<capacity>": three lists of capacity rectangles
    GZONE_Rect *current; // this frame's rectangles
    GZONE_Rect *previous;
    GZONE_Rect *merged; // the work list: both frames' areas without overlap
    int32_t currentCount, previousCount, mergedCount;
    GZONE_Rect *building; // the rectangle points widen; null before the first begin
    int32_t empty;        // 1 after a reset, 0 once a rectangle was begun
};
extern GZONE_Lists GZONE_lists;

// Fills the work list with the previous frame's rectangles and then the current frame's,
// each split against those already there so that no area is listed twice (pieces clipped
// at 0 on the left and top). A work list that runs out of room becomes one rectangle
// around everything. Returns the count.
int GZONE_Merge();
