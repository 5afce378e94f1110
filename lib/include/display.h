// Display set-up.
#pragma once

#include <atomic>

extern int screenwidth, screenheight, screendepth;

// The graphics state: GRAPHICS_UP while the library's graphics are set up, 0 otherwise.
constexpr int GRAPHICS_UP = 7;
extern std::atomic<int> graphicsstate;

// Size, depth and option flags for the display that initgraphics opens.
void setdisplayoptions(int width, int height, int depth, unsigned flags);
// Non-zero when the display opened.
int initgraphics(int width, int height, int depth);
