// Controller devices and slots.
#pragma once

// Finds the joysticks that can serve as controllers.
void CONTROLLER_EnumJoysticks();
// Sets the control mode byte of every controller slot.
void CONTROLLER_SetAllModes(int mode);
