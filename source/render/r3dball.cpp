// The ball's trail and the ball on the 3D card.
#include "r3dball.h"

#include "anim.h"
#include "fe.h"
#include "gameblock.h"
#include "presrand.h"
#include "r3dobject.h"
#include "r3dplayers.h"
#include "r3dview.h"

#include <cmath>

R3D_BallTrail R3D_ballTrail{{}, -1, {0, 0, 0}, 0};

void R3D_ResetBallTrail() {
    R3D_ballTrail = R3D_BallTrail{};
    R3D_ballTrail.head = -1;
}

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
    const bool axis = b.spinAxis[0] || b.spinAxis[1] || b.spinAxis[2];
    if (b.spin && tr.head >= 0 && axis) {
        tr.spinAngle = uint16_t(tr.spinAngle - uint16_t(b.spin * 10));
        R3D_AxisRotation(b.spinAxis, tr.spinAngle, &m);
    } else if (b.spin) {
        for (int32_t &a : tr.angles) a += PRES_Rand15() % 3 - 1;
        R3D_EulerMatrix(&m, tr.angles[0], tr.angles[1], tr.angles[2], 0);
    } else {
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
    if (tr.head < 0 || tr.head >= R3D_TRAILENTRIES) {
        for (R3D_TrailEntry &e : tr.entries) store(e, x, y, z);
        tr.head = 0;
        return;
    }
    const R3D_TrailEntry prev = tr.entries[tr.head];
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
    VIEW_Transform view = *viewIn;
    VIEW_ScaleWorld(&view, 4.0f);
    const uint32_t texture = R3D_pictureTable ? R3D_pictureTable[86].texture : 0;
    R3D_BallTrail &tr = R3D_ballTrail;
    const bool trail = FE_settings.word(FE_BALLTRAIL) != 0;
    if (tr.head < 0) R3D_UpdateBallTrail();
    if (tr.head < 0) return;
    const int shown = trail ? R3D_TRAILENTRIES : 1;
    for (int i = 0; i < shown; i++) {
        const R3D_TrailEntry &e = tr.entries[(tr.head - i + R3D_TRAILENTRIES) % R3D_TRAILENTRIES];
        VIEW_Matrix m;
        for (int k = 0; k < 9; k++) m.rot[k] = e.rot[k];
        m.t[0] = e.x;
        m.t[1] = e.y;
        m.t[2] = e.z;
        const uint32_t alpha = trail ? uint32_t(255 - (i * 255) / R3D_TRAILENTRIES) : 255u;
        R3D_DrawRigidModel(ball, texture, &m, &view, (alpha << 24) | 0xffffffu);
    }
}
