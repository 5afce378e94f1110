// Mouse input: the pointer's position and buttons inside a rectangle of limits. The window
// thread feeds the current state; the published copy (mousex, mousey, mousebuttons) is
// refreshed when the mouse function runs.
#pragma once

#include <atomic>

using MOUSEFUNC = int (*)();

// The published copy: buttons bit 0 left, bit 1 right, bit 2 middle.
extern std::atomic<int> mousex, mousey, mousebuttons;
extern int nomouse; // set to keep the mouse switched off

// Limits to the screen, mousemoved as the mouse function; 1.
int initmouse();
// Inclusive limits; the current position is clamped to them again.
void setmouselimits(int minx, int miny, int maxx, int maxy);
// From the window thread's mouse messages.
void updatemouse(int x, int y, int buttons, int buttonevent);
void readmouse(int *buttons, int *x, int *y); // each may be null
// A button's presses so far, and where the last one was made (each may be null): a reader
// that sees the count move has missed no press, even one released before it looked. The
// button is its bit, 1 left or 2 right.
int readmousepresses(int *x, int *y, int button = 1);
// Publishes the current state; answers the buttons.
int mousemoved();
int callmousefunc();
// Moves the pointer to the clamped point.
void movemouse(int x, int y);
