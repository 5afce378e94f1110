// The ball on the 3D card: its trail of the last 24 positions with their spin, drawn as a
// fading row of balls, and the rotation helpers of the spin.
#pragma once

#include <cstdint>

struct VIEW_Transform;
struct VIEW_Matrix;

constexpr int R3D_TRAILENTRIES = 24;
struct R3D_TrailEntry {
    float rot[9];
    float x, y, z; // model units (world x 4)
};
struct R3D_BallTrail {
    R3D_TrailEntry entries[R3D_TRAILENTRIES];
    int32_t head;        // newest entry, -1 empty
    int32_t angles[3];   // the tumble's Euler angles, 8192 a turn
    uint16_t spinAngle;  // about the spin axis, 65536 a turn
};
extern R3D_BallTrail R3D_ballTrail;

void R3D_ResetBallTrail();
// Adds the ball's position of this step (one tick of play or one replay frame).
void R3D_UpdateBallTrail();
// Rotation about a unit axis (three 16.16 components) by an angle (65536 a turn).
void R3D_AxisRotation(const int32_t *axis, int32_t angle, VIEW_Matrix *out);
// The nearest a ball is drawn, and the nearest its trail's older balls are drawn, as the
// software ball's screen-size measure (R3D_BallScreenSize).
constexpr int32_t R3D_BALLNEAREST = 64, R3D_TRAILNEAREST = 400;
// The ball and its trail (the trail only with the ball-trail option on).
void R3D_DrawBall3D(const VIEW_Transform *view);
// With the Ball Cursor option on, four corner brackets around the ball on the screen while
// it is in flight, so that a person can follow it however small it is drawn; after the
// scene, before the overlays.
void R3D_DrawBallCursor();
