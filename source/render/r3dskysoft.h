// The sky on the software renderer.
#pragma once

#include <cstdint>

struct CAMERA_View;

// The four sky colours as pixels, made on the first draw of a game.
extern uint32_t R3D_skyPixels[4];

// The cone of cloud tiles for the camera and sky condition into the current 8-bit window
// (a tile whose picture is missing is the sky colour), after the wind's drift over the
// ticks, and the band above the cone's top ring in the sky colour.
void R3D_DrawSkySoftFor(const CAMERA_View &camera, int sky, int ticks, int32_t windAngle,
                        int32_t windSpeed);
// The same for the live camera, the game's sky condition, ticks and wind.
void R3D_DrawSkySoft();
