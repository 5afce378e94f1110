// Display set-up.
#pragma once

extern int screenwidth, screenheight, screendepth;

// Size, depth and option flags for the display that initgraphics opens.
void setdisplayoptions(int width, int height, int depth, unsigned flags);
// Non-zero when the display opened.
int initgraphics(int width, int height, int depth);
