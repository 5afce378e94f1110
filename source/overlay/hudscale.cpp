/*
 * Starts both axes at 1.0, which a display set-up replaces.
 */
#include "hudscale.h"

int32_t HUD_scaleX = 0x10000;
int32_t HUD_scaleY = 0x10000;
