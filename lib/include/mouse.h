// Mouse input.
#pragma once

extern int mousex, mousey, mousebuttons;
extern int nomouse; // set to keep the mouse switched off

void initmouse();
void movemouse(int x, int y);
