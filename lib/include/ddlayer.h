// The DirectDraw display layer: the surfaces behind the display and their locks.
#pragma once

#include "windisplay.h"

struct DDXSURFACE;
struct WINDOW;

// Locks the surface for drawing (liblock stays held until unlocksurface) and updates the
// window over it; a null surface unlocks whatever is locked. 1 on success.
int locksurface(WINDISPLAY *display, DDXSURFACE *surface, WINDOW *window);
void unlocksurface(WINDISPLAY *display);
void releasesurface(WINDISPLAY *display, DDXSURFACE *surface);
// The display surface is locked by the library.
int issurfacelocked();
int isdisplaymodex();
