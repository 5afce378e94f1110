// First cut of the display layer: no surfaces exist yet, so only memory windows select.
#include "ddlayer.h"

int locksurface(WINDISPLAY *, DDXSURFACE *surface, WINDOW *) { return surface ? 0 : 1; }
void unlocksurface(WINDISPLAY *) {}
void releasesurface(WINDISPLAY *, DDXSURFACE *) {}
int issurfacelocked() { return 0; }
int isdisplaymodex() { return 0; }
