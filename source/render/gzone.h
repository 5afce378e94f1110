// The game's own dirty zones, for front-end widgets drawn over the software renderer's
// page during a game, and the renderer's partial-redraw value that allows them.
#pragma once

#include <cstdint>

extern int32_t R3D_partialRedraw; // non-zero while the renderer redraws only what changed

void GZONE_Create(int capacity);
void GZONE_Free();
void GZONE_Reset();
void GZONE_BeginRect();
void GZONE_AddPoint(int x, int y);
void GZONE_AddRect(int x, int y, int w, int h);
void GZONE_Flush();

// The calls received, counted for the front end's tests.
struct GZONE_Journal {
    int32_t creates, rects, points, flushes;
};
extern GZONE_Journal GZONE_journal;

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
