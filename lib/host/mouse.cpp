// Stand-in for mouse input until the window thread delivers mouse events.
#include "mouse.h"

int mousex = 0, mousey = 0, mousebuttons = 0;
int nomouse = 0;

void initmouse() {}

void movemouse(int x, int y) {
    mousex = x;
    mousey = y;
}
