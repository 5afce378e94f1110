// The sky: a cone of 32 columns and 7 rings of cloud tiles about the camera (pictures 0..3
// of the picture table), its drift with the wind, and the sky colours.
#pragma once

#include <cstdint>

struct VIEW_Point;

struct R3D_SkyState {
    int32_t u = 0;     // angle offset of the cloud columns, 24 bits in 1/256 units
    int32_t v = 0;     // radial offset of the rings, 0..7372799 in 1/256 units
    int32_t setUp = 0; // the first draw of the game has set the driver up
};
extern R3D_SkyState R3D_sky;

constexpr int R3D_SKYPOINTS = 224;

// The sky colour of a sky condition (0, 1 night; 2, 3 day).
uint32_t R3D_SkyColour(int sky);
// One frame's drift: nothing in a clear night.
void R3D_DriftSky(int ticks, int sky, int32_t windAngle, int32_t windSpeed, int32_t yaw);
// The screen row of the horizon for the sky view's pitch (16-bit), clamped to 0..height.
int R3D_SkyHorizonRow(int32_t pitch, float scaleY, int height);
// The cone's 224 points (point (k, i) is 7k + i) for the current offsets.
void R3D_SkyPoints(VIEW_Point points[R3D_SKYPOINTS]);
// The sky picture (0..3) of column k and ring band j.
int R3D_SkyTile(int column, int band);
