// Control interpretation: what a controller's pad and buttons mean to the player it drives.
#pragma once

#include <cstdint>

// The actor's pad direction: 0 up, then clockwise to 7 up-left; 8 none, or without an actor
// or controller. An empty entry point until control interpretation is built: it answers 8.
int CONTROL_PadCompass(int32_t actor);
