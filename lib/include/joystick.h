// Joystick services.
#pragma once

int initjoysticks();
// The pad word of joystick n; 0 when it does not answer.
int readjoypad(int n);
