// The ball's trail and the ball on the 3D card.
#include "r3dball.h"

#include "anim.h"
#include "fe.h"
#include "gameblock.h"
#include "presrand.h"
#include "r3dobject.h"
#include "r3dplayers.h"
#include "r3dsoftbody.h"
#include "drv3d.h"
#include "draw.h"
#include "gzone.h"
#include "hudscale.h"
#include "palette.h"
#include "r3dframe.h"
#include "r3dview.h"
#include "display.h"

#include <algorithm>
#include <cmath>

// Keeps a ring of recent ball placements, each a rotation and a position, and draws the ball from
// it. An update writes four interpolated entries, so the 24 entries span six updates; the drawing
// walks back from head, newest first, and fades as it goes. A head of -1 marks the ring empty: the
// reset and a ball that is not live set it, and the next update with a live ball refills every
// entry. The ball cursor does not use the ring; it projects the position in BALL_state through
// R3D_view.
R3D_BallTrail R3D_ballTrail{{}, -1, {0, 0, 0}, 0};

void R3D_ResetBallTrail() {
    R3D_ballTrail = R3D_BallTrail{};
    // The cleared struct has a head of 0, which would pass for a stored entry at the origin.
    R3D_ballTrail.head = -1;
}

// Builds the matrix row by row from the axis-angle formula. The axis must have unit length, or the
// result also scales the ball. A quarter turn (16384) about z gives c = 0 and s = 1, so r[1] is -1
// and r[3] is 1.
void R3D_AxisRotation(const int32_t *axis, int32_t angle, VIEW_Matrix *out) {
    const float x = float(axis[0]) / 65536.0f, y = float(axis[1]) / 65536.0f,
                z = float(axis[2]) / 65536.0f;
    const float theta = float(angle) * 6.28318530718f / 65536.0f;
    const float c = std::cos(theta), s = std::sin(theta), t = 1 - c;
    float *r = out->rot;
    r[0] = t * x * x + c;
    r[1] = t * x * y - s * z;
    r[2] = t * x * z + s * y;
    r[3] = t * x * y + s * z;
    r[4] = t * y * y + c;
    r[5] = t * y * z - s * x;
    r[6] = t * x * z - s * y;
    r[7] = t * y * z + s * x;
    r[8] = t * z * z + c;
    out->t[0] = out->t[1] = out->t[2] = 0;
}

void R3D_UpdateBallTrail() {
    R3D_BallTrail &tr = R3D_ballTrail;
    const BALL_State &b = BALL_state;
    if (!b.live) {
        tr.head = -1;
        return;
    }
    constexpr int ticks = 1; // one call a tick of play (or a replay frame)
    VIEW_Matrix m{};
    // A zero axis would reduce the matrix to the cosine on its diagonal and shrink the ball, so
    // such a spin takes the random tumble below.
    const bool axis = b.spinAxis[0] || b.spinAxis[1] || b.spinAxis[2];
    if (b.spin && tr.head >= 0 && axis) {
        // The 16-bit angle wraps at a full turn: a spin of 100 takes 1000 off, and 400 becomes
        // 64936.
        tr.spinAngle = uint16_t(tr.spinAngle - uint16_t(b.spin * 10));
        R3D_AxisRotation(b.spinAxis, tr.spinAngle, &m);
    } else if (b.spin) {
        for (int32_t &a : tr.angles) a += PRES_Rand15() % 3 - 1;
        R3D_EulerMatrix(&m, tr.angles[0], tr.angles[1], tr.angles[2], 0);
    } else {
        // Without spin the ball turns only while higher than 8; lower down it keeps its last
        // orientation.
        if (b.position[1] > 8) {
            tr.angles[0] += ticks * 4;
            tr.angles[1] += ticks * 40;
            tr.angles[2] += ticks;
        }
        R3D_EulerMatrix(&m, tr.angles[0], tr.angles[1], tr.angles[2], 0);
    }
    const float x = float(b.position[0]) * 4, y = float(b.position[1]) * 4,
                z = float(b.position[2]) * 4;
    auto store = [&](R3D_TrailEntry &e, float px, float py, float pz) {
        for (int k = 0; k < 9; k++) e.rot[k] = m.rot[k];
        e.x = px;
        e.y = py;
        e.z = pz;
    };
    // Filling every entry with the same placement starts the trail at the ball, not as a streak
    // from an old position.
    if (tr.head < 0 || tr.head >= R3D_TRAILENTRIES) {
        for (R3D_TrailEntry &e : tr.entries) store(e, x, y, z);
        tr.head = 0;
        return;
    }
    const R3D_TrailEntry prev = tr.entries[tr.head];
    // Four steps a call keep the row of balls dense: from x 100 to 140 they are 110, 120, 130 and
    // 140, so head ends exactly on the ball. All four share this call's rotation.
    for (int i = 1; i <= 4; i++) {
        tr.head = (tr.head + 1) % R3D_TRAILENTRIES;
        const float f = 0.25f * float(i);
        store(tr.entries[tr.head], prev.x + (x - prev.x) * f, prev.y + (y - prev.y) * f,
              prev.z + (z - prev.z) * f);
    }
}

void R3D_DrawBall3D(const VIEW_Transform *viewIn) {
    const ANIM_BodyModel *ball = ANIM_GetBodyModel(R3D_BODYBALL);
    if (!viewIn || !ball) return;
    // A copy, so that the scaling to model units does not reach the caller's view.
    VIEW_Transform view = *viewIn;
    VIEW_ScaleWorld(&view, 4.0f);
    const uint32_t texture = R3D_pictureTable ? R3D_pictureTable[86].texture : 0;
    R3D_BallTrail &tr = R3D_ballTrail;
    const bool trail = FE_settings.word(FE_BALLTRAIL) != 0;
    // An empty ring is filled here, so a live ball shows before its first regular update; if head
    // is still -1, there is no live ball.
    if (tr.head < 0) R3D_UpdateBallTrail();
    if (tr.head < 0) return;
    const int shown = trail ? R3D_TRAILENTRIES : 1;
    for (int i = 0; i < shown; i++) {
        // Adding the ring's size keeps the index from going negative: head 2 and i 5 give 21.
        const R3D_TrailEntry &e = tr.entries[(tr.head - i + R3D_TRAILENTRIES) % R3D_TRAILENTRIES];
        // A ball all but at the eye (a pitch past the plate into the batting view's camera)
        // is left out, as the software renderer leaves it out; a near one (wider than about
        // a twentieth of the screen's height) is drawn without its trail, which would
        // otherwise smear a row of large balls across the screen.
        const VIEW_Point centre{e.x, e.y, e.z};
        VIEW_ScreenPoint at{};
        float depth = 0;
        VIEW_ProjectPoints(1, &centre, &view, &at, &depth);
        const int32_t size = R3D_BallScreenSize(depth, screenheight, &view);
        if (size < (i == 0 ? R3D_BALLNEAREST : R3D_TRAILNEAREST)) continue;
        VIEW_Matrix m;
        for (int k = 0; k < 9; k++) m.rot[k] = e.rot[k];
        m.t[0] = e.x;
        m.t[1] = e.y;
        m.t[2] = e.z;
        // The newest ball gets 255, the one at i = 12 gets 128 and the last 11, so none is wholly
        // transparent.
        const uint32_t alpha = trail ? uint32_t(255 - (i * 255) / R3D_TRAILENTRIES) : 255u;
        R3D_DrawRigidModel(ball, texture, &m, &view, (alpha << 24) | 0xffffffu);
    }
}

void R3D_DrawBallCursor() {
    const BALL_State &b = BALL_state;
    if (FE_settings.byte(FE_BALLCURSOR) == 0 || !b.live || !b.inFlight) return;
    const VIEW_Point centre{float(b.position[0]), float(b.position[1]), float(b.position[2])};
    VIEW_ScreenPoint at{};
    float depth = 0;
    VIEW_ProjectPoints(1, &centre, &R3D_view, &at, &depth);
    // Leaves out a ball behind or nearly at the eye, and guards the division by depth below.
    if (depth <= 3.0f) return;
    // Four corner brackets around the ball, a few pixels clear of it however small it is
    // (the ball is 3 inches, two world units across), scaled with the screen.
    const float sx = float(HUD_scaleX) / 65536.0f, sy = float(HUD_scaleY) / 65536.0f;
    const float radius = 2.0f * R3D_view.scaleY / depth;
    // With a HUD scale of 1 and a distant ball, hx and hy are 8 and the arms 4 pixels long.
    const int hx = int(std::max(radius, 4.0f) + 4.0f * sx), hy = int(std::max(radius, 4.0f) + 4.0f * sy);
    const int arm = std::max(2, std::min(hx, hy) / 2);
    const int left = at.x - hx, right = at.x + hx, top = at.y - hy, bottom = at.y + hy;
    if (right < 0 || left >= screenwidth || bottom < 0 || top >= screenheight) return;
    const int lines[8][4] = {
        {left, top, left + arm, top},         {left, top, left, top + arm},
        {right, top, right - arm, top},       {right, top, right, top + arm},
        {left, bottom, left + arm, bottom},   {left, bottom, left, bottom - arm},
        {right, bottom, right - arm, bottom}, {right, bottom, right, bottom - arm},
    };
    constexpr uint32_t colour = 0xFFFFE040u;
    if (R3D_renderer) {
        for (const auto &l : lines) DRV3D_DrawLine(l[0], l[1], l[2], l[3], colour);
        return;
    }
    const uint32_t pixel = argbtocolour(colour);
    for (const auto &l : lines) plotline(l[0], l[1], l[2], l[3], pixel);
    // The brackets must be recorded as a zone to be cleaned away in a frame that keeps its static
    // layers. Both end pixels count, hence the + 1.
    if (R3D_partialRedraw) GZONE_AddRect(left, top, right - left + 1, bottom - top + 1);
}
