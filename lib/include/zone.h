// Bringing a drawn frame to the screen: the whole back page (pageflip), or only what
// changed (the zone manager).
//
// While drawing a frame into an off-screen picture, drawing code marks dirty rectangles,
// the zones; zoneflip copies the union of this frame's and the previous frame's zones to
// the display, then lets the redraw callback repair the picture under this frame's zones
// for the next frame. The first two flips after zoneinit redraw the whole picture.
#pragma once

#include <cstdint>

// A rectangle with inclusive edges. An empty zone has min above max.
struct ZONE {
    int32_t minx, miny, maxx, maxy;
};
constexpr ZONE ZONE_EMPTY = {0x7FFFFFFF, 0x7FFFFFFF, static_cast<int32_t>(0x80000000),
                             static_cast<int32_t>(0x80000000)};

// Redraws currentwindow inside its clip rectangle.
using ZONECALLBACK = void (*)();

// Shows the back page: by a flip, a blit of the back surface, or a copy of the library
// memory window. Selects no window first.
void pageflip();

// A manager for n zones a frame (a second call frees the old table first). A null callback
// means the default, which fills the clip rectangle with colour 0.
void zoneinit(ZONECALLBACK redraw, int n);
void freezones();
void setzonecallback(ZONECALLBACK redraw);
void resetzones();
// Starts a new, empty zone. With the frame's list full, the frame's zones become one zone
// that bounds them all, and that one grows from then on.
void zonenew();
void zoneadd(int x, int y);
void zonerect(int x, int y, int width, int height);
// Shows the zones of this frame and the last; when the merged list would overflow, one
// zone that bounds them all is shown instead.
void zoneflip();
void donothing();

// The manager's lists as they stand, for checks: 0 the current frame's, 1 the previous
// frame's, 2 the last merged output. The count, and the zones.
int zonelist(int which, const ZONE **zones);
