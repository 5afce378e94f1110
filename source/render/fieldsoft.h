// The ground of the 8-bit software renderer, painted row by row: each screen row is one
// line of constant depth on the ground plane, so its texels follow an exact affine span
// through the 1024 x 1024 field picture or the 128 x 128 tile that repeats around it.
// The field frame is the world turned an eighth of a turn about the vertical; 3.2 world
// units make a texel and home plate lies under texel (512, 896).
#pragma once

#include "r3dview.h"

#include <cstdint>

struct SHAPEHEADER;
struct CAMERA_View;

constexpr int FIELDDRAW_FIELDSIZE = 1024; // the field picture, texels a side
constexpr int FIELDDRAW_TILESIZE = 128;   // the tile
constexpr float FIELDDRAW_TEXELUNITS = 3.2f;
constexpr float FIELDDRAW_RINGPUSH = 1120.0f; // the wall ring lies this far beyond the wall

struct FIELDDRAW_Textures {
    const uint8_t *field; // 1024 rows of 1024 texels, or null
    const uint8_t *tile;  // 128 rows of 128 texels, or null
};
extern FIELDDRAW_Textures FIELDDRAW_textures;
extern uint32_t FIELDDRAW_backdropColour;
extern const VIEW_Point FIELDDRAW_fieldRect[4];
// The wall ring: each wall segment's ends pushed outward from home plate, built on the
// first draw after the textures are set.
extern VIEW_Point FIELDDRAW_wallRing[];
extern int32_t FIELDDRAW_wallRingPoints;
extern int32_t FIELDDRAW_wallRingBuilt;

// Takes the two 8-bit shapes (the field picture and the tile). A shape of another size or
// depth is refused: answers 0 and leaves both textures unset (the ground is then backdrop).
// Either way the backdrop colour is cleared and the wall ring is built again.
int FIELDDRAW_SetTextures(const SHAPEHEADER *field, const SHAPEHEADER *tile);
void FIELDDRAW_SetBackdropColour(uint32_t colour);

// The field frame of a world point, and its texel coordinates.
VIEW_Point FIELDDRAW_FieldFrame(const VIEW_Point &world);
// The view of the field frame for a camera on a screen of width x height.
void FIELDDRAW_FieldView(VIEW_Transform *fieldView, const CAMERA_View &camera, int width,
                         int height);
// (-X / 3.2, 0, Z / 3.2) for the field-frame ground point (X, 0, Z) under the pixel.
// *usable (may be null) is 0 when the pixel's line of sight runs parallel to the ground
// (the determinant of the two projection equations is next to nothing), and the answer
// is then (0, 0, 0).
VIEW_Point FIELDDRAW_GroundPoint(float screenX, float screenY, const VIEW_Transform *fieldView,
                                 int *usable = nullptr);
// The rows a closed ring of points covers on a screen of the height: [*top, *bottom). A
// segment with one end behind the camera opens the range to the screen's top or bottom.
void FIELDDRAW_RowRange(const VIEW_Point *points, int count, const VIEW_Transform *view, int height,
                        int *top, int *bottom);
// Span writers over width pixels, (u, v) 16.16 stepping by (du, dv) each pixel.
void FIELDDRAW_SpanField(uint8_t *out, int width, uint32_t u, uint32_t v, int32_t du, int32_t dv);
void FIELDDRAW_SpanTile(uint8_t *out, int width, uint32_t u, uint32_t v, int32_t du, int32_t dv);
void FIELDDRAW_SpanMixed(uint8_t *out, int width, uint32_t u, uint32_t v, int32_t du, int32_t dv);

// Paints the ground into the current 8-bit window for the view and the camera; detail 1
// computes every second row and doubles it.
void FIELDDRAW_DrawFieldFor(const VIEW_Transform *view, const CAMERA_View &camera, int detail);
// The same with the live camera.
void FIELDDRAW_DrawField(const VIEW_Transform *view, int detail);
