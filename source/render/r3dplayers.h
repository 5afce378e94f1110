// The players, umpires and the ball in the scene: which of them are drawn each frame, at
// which level of detail, the body each gets from the render records, its pose from the
// actor's bones, and the back-to-front list that draws them with their bats and the ball.
// Model units are world units times 4.
#pragma once

#include <cstdint>

struct VIEW_Transform;
struct VIEW_Matrix;
struct VIEW_ScreenPoint;
struct VIEW_Point;
struct ANIM_Part;
struct ANIM_BodyModel;
struct ANIM_Skeleton;
struct R3D_ModelRend;

constexpr int R3D_RENDERLISTS = 4;
constexpr int R3D_LISTSLOTS = 25;
constexpr int8_t R3D_LISTEMPTY = -1;
constexpr int8_t R3D_LISTBALL = 24; // entries 0..19 players, 20..23 umpires, 24 the ball
// Slot 0 is the farthest entry.
extern int8_t R3D_renderList[R3D_RENDERLISTS][R3D_LISTSLOTS];

// The body models of the motion bank this layer uses.
enum : int { R3D_BODYBALL = 0, R3D_BODYBASE = 1, R3D_BODYBAT = 2, R3D_BODYCLOSEUP = 20 };

// The frame's list builder: clears the records' in-use bytes and the lists, collects the
// players on the field and the present umpires and assigns their models.
void R3D_BuildPlayerModels(const VIEW_Transform *view);
// Projects the candidates' nine test points each (centre first), orders them far to near,
// culls and claims models nearest first, and fills the list. Answers the entries placed.
int R3D_AssignPlayerModels(const VIEW_Transform *view, const VIEW_Point *points, int count,
                           const int *actors, int list, int width, int height);
// The level-of-detail distance of a camera-space depth (model units) on a screen of that
// height.
int32_t R3D_LodDistance(float depth, int height, const VIEW_Transform *view);
// The record claimed for a player (0..19) or an umpire (20..23) at a distance; null none.
R3D_ModelRend *R3D_ChoosePlayerBody(int actor, int32_t lod);
R3D_ModelRend *R3D_ChooseUmpireBody(int actor, int32_t lod, int plate);
// The first free record with room for the body's vertices, taken with its materials.
R3D_ModelRend *R3D_ClaimModelRend(int body, int actor, int32_t lod, int umpire);
// The record's vertices posed from the part's bones (rigid per joint, then the blends).
void R3D_PoseModel(R3D_ModelRend *record, VIEW_Point *vertices, ANIM_Part *part,
                   const int32_t *position, int mirrored);
// The n vertices of a body model of a bank image posed from bones (a VIEW_Matrix a joint,
// joints of them; a joint past the last takes the last): each joint's points rotated by
// its bone, then the blended vertices, in order, as weighted sums of those before.
void R3D_SkinModel(const uint8_t *bank, const ANIM_BodyModel *m, const ANIM_Skeleton *skel,
                   const float *bones, int joints, VIEW_Point *out, int n);
// The ball into list 0 by world z, while it is in play.
void R3D_InsertBallInList(int list);
void R3D_DrawPlayersAndBall(const VIEW_Transform *view, int list);
// A rotation from three angles (8192 a turn); second picks the mirrored axis order.
void R3D_EulerMatrix(VIEW_Matrix *out, int32_t a0, int32_t a1, int32_t a2, int second);
// The bat in the hand of the actor (0..19): rotation and the grip joint's position.
void R3D_BatMatrix(int actor, VIEW_Matrix *out);
// The bats' pictures and colours by bat kind 0..3 (the card draws the picture in the colour).
extern const int R3D_batPictures[4];
extern const uint32_t R3D_batColours[4];
// The bat's picture (88..91), its driver texture and colour.
int R3D_BatMaterial(int actor, uint32_t *texture, uint32_t *colour);
// The back-face test of three screen points: 1 visible.
int R3D_FrontFacing(const VIEW_ScreenPoint *a, const VIEW_ScreenPoint *b,
                    const VIEW_ScreenPoint *c, int mirrored);
// The bones of a part posed at a position for drawing, kept per entry until the next pose
// (the part's own bone cache and pose buffers are left as they were); null without buffers.
const float *R3D_DrawnBones(ANIM_Part *part, const int32_t *position, int mirrored);
// The bones last posed for an entry 0..23.
const float *R3D_EntryBones(int entry);
// The animation part and world position of an entry 0..23 (null past them).
ANIM_Part *R3D_EntryPart(int entry);
int32_t *R3D_EntryPosition(int entry);
