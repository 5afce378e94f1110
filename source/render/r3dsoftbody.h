// Players, bats, the ball and the bases on the software renderer: a body model's faces
// projected, sorted far to near by their mean depth and painted with the library's affine
// triangle mapper over the software shapes of their materials' pictures. No depth buffer:
// the player list already goes back to front, and each model paints its own faces in order.
#pragma once

#include <cstdint>

struct VIEW_Transform;
struct VIEW_Point;
struct VIEW_Matrix;
struct R3D_ModelRend;
struct ANIM_BodyModel;
struct SHAPEHEADER;

// A posed record of an entry (0..19 a player, 20..23 an umpire), the view in model units.
void R3D_DrawModelSoft(const R3D_ModelRend *record, const VIEW_Transform *view, int entry, int list);
// The same with the bat in the player's hand, its faces sorted in with the body's.
void R3D_DrawModelSoftBat(const R3D_ModelRend *record, const VIEW_Transform *view, int entry);
// The ball at the newest trail position (the view in world units): the ball model near the
// camera, a dot of a few pixels far away, nothing when nearly at the eye.
void R3D_DrawBallSoft(const VIEW_Transform *view);
// A base centred at world (x, z), the view in model units.
void R3D_DrawBaseSoft(const VIEW_Transform *view, float x, float z);
// The ball's size measure on screen (model units) for a camera-space depth: below 64 it is
// not drawn, from 4800 on it is a dot.
int32_t R3D_BallScreenSize(float depth, int height, const VIEW_Transform *view);
// A one-joint model (the ball, a base) placed by a matrix and painted with one shape, its
// faces far to near, those turned away left out.
void R3D_DrawRigidModelSoft(const ANIM_BodyModel *model, const VIEW_Matrix *matrix,
                            const VIEW_Transform *view, const SHAPEHEADER *shape);
