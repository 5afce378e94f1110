// Stand-in for the joystick services until devices are read: no joysticks.
#include "joystick.h"

int initjoysticks() { return 0; }
int readjoypad(int) { return 0; }
