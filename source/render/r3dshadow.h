// Shadows: a soft disc (in software a round blob) or a projected silhouette of the posed
// model under each drawn player and umpire, the ball's shadow and the fielding-aid ring
// where a batted ball will come down. In software every shadow darkens what lies under it
// through the shade table.
#pragma once

#include <cstdint>

struct VIEW_Transform;
struct R3D_ModelRend;
struct VIEW_ScreenPoint;
struct SHAPEHEADER;
struct ANIM_BodyModel;

void R3D_DrawShadows(const VIEW_Transform *view, int list);
// A triangle fan on the ground: the centre colour at the centre, the rim colour on the rim.
// Answers the rim points used (6..36 by its size on screen, 36 behind the camera).
int R3D_DrawShadowDisc(const VIEW_Transform *view, float x, float y, float z, float radius,
                       uint32_t centre, uint32_t rim);
// The side in pixels of a model shadow's picture for an actor at (x, y, z) seen from the
// camera at (cx, cy, cz): 10..limit, 0 when the camera stands at the actor's spot.
int R3D_ShadowPictureSize(const int32_t *actor, const int32_t *camera, int scale, int limit);
// One projected shadow of a posed record; lowest is its lowest joint above the actor's
// feet (model units), bat the bat holder (-1 none).
void R3D_DrawModelShadow(const R3D_ModelRend *record, const VIEW_Transform *view, int entry,
                         int lowest, int bat, int32_t bodyScale);
// The fielding aid's ring size for a ball height: 96..384.
int R3D_FieldingAidSize(int32_t ballHeight);
// Outcodes of points in the shadow picture (the work window): bit 0 x < 0, bit 1 x at or
// past its width, bit 2 y < 0, bit 3 y at or past its height.
void R3D_ShadowOutcodes(int count, const VIEW_ScreenPoint *points, uint32_t *codes);
// Every triangle and quad of a body model whose corners all have outcode 0, filled with the
// colour into the current window by the library's polygon filler; count is the number of
// points (a face naming a point past them is left out).
void R3D_FillShadowFaces(const ANIM_BodyModel *model, const VIEW_ScreenPoint *points, int count,
                         const uint32_t *codes, uint32_t colour);
// Software: the shape mapped in the shade mode onto the ground square of half size s about
// (x, y, z) (the view's units). 1 when drawn; 0 when the centre is at or behind the eye or
// the square is not on the screen.
int R3D_DrawShadowBlobSoft(const VIEW_Transform *view, const SHAPEHEADER *shape, int32_t x,
                           int32_t y, int32_t z, int32_t s);
// Software: the ball shadow's half width for its centre's depth (at least 2), the half
// height in *halfHeight (the width corrected for the screen's proportions).
int R3D_BallShadowHalfSizes(float depth, float scaleX, int width, int height, int *halfHeight);
// The lowest joint of an entry's drawn pose above its feet (model units, at most 1280); 0
// for an umpire.
int R3D_LowestJoint(int entry);
