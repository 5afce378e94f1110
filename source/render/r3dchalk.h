// The chalk of the diamond and the bases, drawn over the field (on the 3D card blended,
// in software filled with one chalk colour): home plate,
// the batter's boxes, the runner's lane, the coach's boxes, the foul lines, the infield arc
// and the three bases. The batter's-box chalk wears toward the park's chalk-fade colour and
// every marking loses opacity as the game clock runs.
#pragma once

#include <cstdint>

struct VIEW_Transform;

// 26 ground quads of four x, y, z points (model units: world x 4, home plate at the origin).
constexpr int R3D_MARKINGQUADS = 26;
extern const float R3D_fieldMarkingQuads[R3D_MARKINGQUADS][12];

void R3D_DrawFieldMarkings(const VIEW_Transform *view);
// The colour (RGB, alpha 0) blended toward the chalk-fade colour by f (16.16).
uint32_t R3D_BlendToward(uint32_t colour, int32_t f);
// The four corner colours (RGB) of marking quad i at clock blend g (16.16).
void R3D_MarkingColours(int quad, int32_t g, uint32_t out[4]);
// The alpha of the marking quads at clock blend g.
uint32_t R3D_MarkingAlpha(int32_t g);
// A strip of count / 4 ground quads of the given points, every vertex the colour made opaque.
void R3D_DrawGroundStrip(int count, const float *points, uint32_t colour,
                         const VIEW_Transform *view);
// A base centred at world (x, z).
void R3D_DrawBase(const VIEW_Transform *view, float x, float z);

struct VIEW_ScreenPoint;
// Software: every depth above 3.0 and at least one corner on the screen.
int R3D_QuadOnScreen(const VIEW_ScreenPoint *points, const float *depths);
// Software: the quad filled with the chalk colour, and for side +1 a one-pixel line from the
// middle of edge 0-1 to the middle of edge 2-3 (side -1: edge 3-0 to edge 1-2), so that a
// line thinner than a pixel never vanishes.
void R3D_FillChalkQuad(const VIEW_ScreenPoint *points, int side);
// The chalk's colour and home plate's, whiter (RGB).
constexpr uint32_t R3D_CHALKCOLOUR = 0xC8C8C8, R3D_PLATECOLOUR = 0xF0F0F0;
// The software chalk's pixel value and home plate's, made with the park's palette.
extern uint32_t R3D_chalkPixel, R3D_platePixel;
