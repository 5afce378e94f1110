// Stand-in for the display until the display layer exists: nothing opens.
#include "display.h"

int screenwidth = 640, screenheight = 480, screendepth = 16;
std::atomic<int> graphicsstate{0};
static unsigned displayflags = 0;

void setdisplayoptions(int width, int height, int depth, unsigned flags) {
    screenwidth = width;
    screenheight = height;
    screendepth = depth;
    displayflags = flags;
}

int initgraphics(int, int, int) { return 0; }
