// Joystick services: counting the devices, describing one, and reading one raw or as a
// digital pad word. Axes read 0..0xFFFF, centred about 0x8000.
#pragma once

#include <cstdint>

// Capability flags of getjoystickinfo.
constexpr uint32_t JOYCAPS_X = 0x01, JOYCAPS_Y = 0x02, JOYCAPS_Z = 0x04, JOYCAPS_R = 0x08,
                   JOYCAPS_U = 0x10, JOYCAPS_V = 0x20, JOYCAPS_POV = 0x40;
// Pad word directions; the buttons map to the bits of the pad button table.
constexpr int JOYPAD_UP = 1, JOYPAD_DOWN = 2, JOYPAD_RIGHT = 4, JOYPAD_LEFT = 8;
constexpr int JOYNAME_SIZE = 256;

int initjoysticks(); // countjoysticks
int countjoysticks();
// Reads the requested values (each pointer may be null; point of view in hundredths of a
// degree, 0xFFFF centred). 0 when n is not a device or it does not answer.
int readjoystick(int n, uint32_t *buttons, uint32_t *x, uint32_t *y, uint32_t *z, uint32_t *r,
                 uint32_t *u, uint32_t *v, uint32_t *pov);
// Button count, capability flags and name (a buffer of JOYNAME_SIZE bytes); 0 when n is
// not a device or it does not answer.
int getjoystickinfo(int n, char *name, int *buttons, uint32_t *caps);
// The pad word of joystick n; 0 when it does not answer.
int readjoypad(int n);
// Joysticks 0 and 1 as a two-button game port: their first two buttons in bits 0-1 and
// 2-3, and 3 in bits 8-9 and 10-11 for each one that answered; readjoyportxy also stores
// the X and Y of both (x0, y0, x1, y1).
void readjoyport(uint32_t *word);
void readjoyportxy(uint32_t *word, uint32_t *positions);
