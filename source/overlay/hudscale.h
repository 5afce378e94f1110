// The overlays' scale for the display's resolution, 16.16 (1.0 at 640 x 480 and without a
// display).
#pragma once

#include <cstdint>

extern int32_t HUD_scaleX;
extern int32_t HUD_scaleY;
