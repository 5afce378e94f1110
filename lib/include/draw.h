// Drawing services: rectangle fills and lines in the current window, the clip rectangle,
// shapes drawn by a level or opaquely, and colour utilities.
#pragma once

#include "shape.h"

#include <cstdint>

struct WINDOW;

// ---- Fills and lines ----
// Fills the rectangle, clipped, with a pixel value of the window's depth.
void fillrect(int x, int y, int width, int height, uint32_t colour);
extern ROWOPS fillops;
extern uint32_t fillpattern; // the colour repeated for the window depth
// A clipped line from (x0, y0) up to, not including, (x1, y1).
void plotline(int x0, int y0, int x1, int y1, uint32_t colour);
// 1 when part of the segment lies inside the clip rectangle, the ends moved onto it.
int clipline(int *x0, int *y0, int *x1, int *y1);

// ---- Clipping ----
void setcliprect(int minx, int miny, int maxx, int maxy);
void resetcliprect();
void setwindowclip(WINDOW *window, int minx, int miny, int maxx, int maxy);

// ---- Level and copy drawing ----
// The shape weighted by a level 0..255 (premultiplied 32-bit sources).
void putshapealpha(const SHAPEHEADER *shape, int x, int y, int level);
void putshapealphapos(const SHAPEHEADER *shape, int level);
void putshapealphacentre(const SHAPEHEADER *shape, int x, int y, int level);
extern ROWOPS levelops;
// The shape opaquely, converted opaquely when its type differs from the window's.
void copyshape(const SHAPEHEADER *shape, int x, int y);
void copyshapepos(const SHAPEHEADER *shape);
void copyshapecentre(const SHAPEHEADER *shape, int x, int y);
extern ROWOPS copyfpuops, copymmxops;
// Blends the ARGB colour over the rectangle.
void fillrectalpha(int x, int y, int width, int height, uint32_t argb);
// A one-pixel outline with both corners included.
void drawbox(int x0, int y0, int x1, int y1, uint32_t colour);
// Fills the clip rectangle.
void fillwindow(uint32_t colour);

// ---- Colours ----
// A pixel value of the current window's depth as 0xAARRGGBB (0 after a report for a value
// outside the depth's range).
uint32_t getargb(uint32_t pixel);
// Each channel a x (1 - f) + b x f, held to 0..255 and rounded.
uint32_t blendargb(uint32_t a, uint32_t b, float f);
// The 16-step ramps of the text drawer, installed with setfontdrawramp.
void textramp(uint32_t foreground, uint32_t background);
void textrampfaded(uint32_t foreground, uint32_t background);
