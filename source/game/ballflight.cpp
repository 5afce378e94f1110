// The ball's flight one tick at a time: the air step (gravity, wind, drag, spin and the
// knuckleball's wobble) and the contact step (the ground, the mound, bounces and the wall),
// and the predictions made on a copy of the ball with the same two steps: the plate
// crossing, the landing point, the reach of a pitch and the 180-tick path.
#include "anim.h"
#include "ball.h"
#include "fielddraw.h"
#include "fixmath.h"
#include "gameblock.h"
#include "tuning.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Saturates a 64-bit sum to the 32-bit range, so a position far out pins at the limit instead of
// wrapping to the other side of the field.
int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A copy of the ball's motion for predictions.
struct Copy {
    int32_t fine[3];
    int32_t velocity[3];
    int32_t spin;
    int32_t axis[3];
};

// Takes the motion only. The flight kind stays in BALL_state, where BALL_AirStep reads it, so a
// copy gets lift by the live ball's kind.
Copy copyofball() {
    const BALL_State &b = BALL_state;
    Copy c{};
    std::memcpy(c.fine, b.fine, sizeof c.fine);
    std::memcpy(c.velocity, b.velocity, sizeof c.velocity);
    c.spin = b.spin;
    std::memcpy(c.axis, b.spinAxis, sizeof c.axis);
    return c;
}

// One tick of a copy: the contact step, then the air step.
int stepcopy(Copy &c, int walls, int air, BALL_Knuckle *knuckle) {
    // The contact step moves the copy by the velocity the previous tick left. The gravity and drag
    // added after it first show in the next tick's move.
    const int flags = BALL_PhysicsStep(c.fine, c.velocity, &c.spin, walls);
    BALL_AirStep(c.velocity, &c.spin, c.axis, knuckle, air);
    return flags;
}

// The copy came down to the ground on this step.
bool camedown(int flags, int32_t before, int32_t after) {
    // The height test also catches a copy that sinks to 128 (1/512 unit) or lower without a
    // contact flag.
    return (flags & BALL_GROUND) || (before > BALL_GROUNDLEVEL && after <= BALL_GROUNDLEVEL);
}

// Indexes outside the path are dropped, so a caller need not check the range first.
void storeentry(int index, const int32_t *fine) {
    if (index < 0 || index >= BALL_PATHLENGTH) return;
    std::memcpy(BALL_state.path[index], fine, sizeof BALL_state.path[index]);
}

} // namespace

// Changes velocity and spin, never position. Each force works on the velocity the one before it
// left, so their order affects the result. Without air only gravity acts and the spin does not
// decay.
void BALL_AirStep(int32_t *v, int32_t *spin, const int32_t *axis, BALL_Knuckle *knuckle, int air) {
    if (!air) {
        v[1] += BALL_GRAVITY;
        return;
    }
    const int32_t d = BALL_surface[BALL_DRAG];
    const int32_t w = fixmul(WIND_speed, BALL_WINDSCALE);
    const int32_t wx = fixmul(-fixsin(WIND_angle), w), wz = fixmul(fixcos(WIND_angle), w);
    // Drag pulls the horizontal velocity toward the wind's velocity, not toward zero, so a slow
    // ball is carried along. The wind has no vertical part.
    v[0] += fixmul(d, wx - v[0]);
    v[1] += fixmul(d, -v[1]);
    v[2] += fixmul(d, wz - v[2]);
    const int32_t s = spin ? *spin : 0;
    if (axis[0] || axis[1] || axis[2]) {
        // The cross product of axis and velocity is finished before any component changes, so all
        // three use the same velocity.
        const int32_t c[3] = {fixmul(axis[1], v[2]) - fixmul(axis[2], v[1]),
                              fixmul(axis[2], v[0]) - fixmul(axis[0], v[2]),
                              fixmul(axis[0], v[1]) - fixmul(axis[1], v[0])};
        for (int i = 0; i < 3; i++) v[i] += fixmul(fixmul(s, c[i]), BALL_SPINFORCE);
    } else if (knuckle) {
        BALL_Knuckle &k = *knuckle;
        // Reached only with an all-zero axis. The countdown and ring index advance in the caller's
        // record, so a prediction must pass its own copy.
        if (--k.countdown <= 0) {
            const int32_t r = k.ring[k.index & 15];
            k.index = (k.index + 1) & 15;
            // For r from 0 to 65535 the angle turns by half a turn, give or take about 20 degrees.
            k.angle = (k.angle + fixmul(r, 7281) + 32768 - 3640) & 0xffff;
            // The low byte of r sets the next change 6 to 17 ticks away: 128 gives 6 + 6 = 12.
            k.countdown = 6 + ((r & 255) * 256) * 12 / 65536;
        }
        const int32_t b = fixmul(k.amplitude, 11000);
        const int32_t c = fixmul(fixcos(k.angle), b);
        // Equal pushes on x and z leave x - z unchanged, so the wobble moves the ball sideways
        // without altering its distance from the plate line x = z.
        v[0] += c;
        v[1] += fixmul(fixsin(k.angle), b);
        v[2] += c;
    }
    // A batted ball's backspin holds it up: a pull upward with the square of its speed.
    if (BALL_state.flightKind == BALL_BATTED && s) {
        // The square has 32 fraction bits and the shift by 16 brings it back to 16.16. At 10 units
        // per tick the pull is TUNE_LIFT * 100 / 256.
        const int64_t sq = int64_t(v[0]) * v[0] + int64_t(v[1]) * v[1] + int64_t(v[2]) * v[2];
        v[1] += int32_t((sq >> 16) * TUNE_LIFT >> 24);
    }
    // Decays after use, so this tick's curve had the full spin. About 29 steps halve it.
    if (spin) *spin = fixmul(*spin, BALL_SPINDECAY);
    v[1] += BALL_GRAVITY;
}

// Moves the ball, then settles the ground, the stop test and the wall in that order. The flags can
// combine a ground contact with a wall result.
int BALL_PhysicsStep(int32_t *p, int32_t *v, int32_t *spin, int walls) {
    const int32_t old[3] = {p[0], p[1], p[2]};
    for (int i = 0; i < 3; i++) p[i] = clamp32(int64_t(p[i]) + v[i]);
    int flags = 0;
    const int32_t at[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
    const int32_t ground = ANIM_MoundHeight(at);
    // Equality counts as contact, so a ball lying or rolling at ground height reports BALL_GROUND
    // on each step.
    if (int64_t(ground) << 16 >= p[1]) {
        flags = BALL_GROUND;
        p[1] = ground << 16;
        // Zero spin also ends the curve and the batted ball's lift in BALL_AirStep.
        if (spin) *spin = 0;
        int32_t n[3];
        const int32_t restitution = BALL_surface[BALL_RESTITUTION];
        if (ground && ANIM_MoundNormal(at, n)) {
            // Mirrors the velocity about the mound's normal, then damps only the vertical part.
            // The position goes back to where the step began, so the ball is not left inside the
            // slope.
            const int32_t d = fixmul(v[0], n[0]) + fixmul(v[1], n[1]) + fixmul(v[2], n[2]);
            for (int i = 0; i < 3; i++) v[i] -= fixmul(2 * d, n[i]);
            v[1] = fixmul(v[1], restitution);
            std::memcpy(p, old, sizeof old);
        } else {
            v[1] = -fixmul(v[1], restitution);
        }
        // A rolling ball loses only a share of the surface's rolling friction: it rolls on.
        const int32_t f =
            std::abs(v[1]) > BALL_BOUNCELIMIT
                ? BALL_surface[BALL_BOUNCEFRICTION]
                : 0x10000 - fixmul(0x10000 - BALL_surface[BALL_ROLLFRICTION], TUNE_ROLL_SHARE);
        // The friction was chosen by the vertical speed after restitution. When rolling, a
        // friction of 0.9 with a share of 0.5 keeps 0.95 of the speed.
        v[0] = fixmul(v[0], f);
        v[2] = fixmul(v[2], f);
    }
    // Both speeds must be under a quarter unit per tick; a ball slow in x but quick in z keeps
    // going.
    if (std::abs(v[0]) < BALL_STOPSPEED && std::abs(v[2]) < BALL_STOPSPEED) v[0] = v[2] = 0;
    if (walls) {
        const int32_t a[3] = {old[0] >> 16, old[1] >> 16, old[2] >> 16};
        const int32_t b[3] = {p[0] >> 16, p[1] >> 16, p[2] >> 16};
        int32_t crossing[3], n[3] = {0, 0, 0};
        const int hit = FIELDDRAW_SegmentWallCrossing(a, b, crossing, n);
        flags |= hit;
        if (hit == BALL_HITWALL) {
            if (n[0] || n[2]) {
                // Mirrors x and z about the wall's normal, then keeps 0.4 of all three speeds:
                // normal (1, 0, 0) turns (-5, 1, 2) into (2, 0.4, 0.8). The ball returns to its
                // position before the step, on the side it came from.
                const int32_t d = fixmul(v[0], n[0]) + fixmul(v[2], n[2]);
                v[0] -= fixmul(2 * d, n[0]);
                v[2] -= fixmul(2 * d, n[2]);
                for (int i = 0; i < 3; i++) v[i] = fixmul(v[i], BALL_WALLKEEP);
                std::memcpy(p, old, sizeof old);
            } else {
                v[0] = -fixmul(v[0], BALL_WALLKEEP);
                v[1] = fixmul(v[1], BALL_WALLKEEP);
                v[2] = -fixmul(v[2], BALL_WALLKEEP);
            }
        }
    }
    return flags;
}

// Solves for the tick when x equals z, in a straight line plus gravity, with no drag, wind or
// spin. From x = -60, z = 60 at speeds 1 and -1, t is 120 / 2 = 60.
int32_t BALL_PlateCrossing(int32_t *out) {
    const BALL_State &b = BALL_state;
    const int64_t x = b.fine[0], y = b.fine[1], z = b.fine[2];
    const int64_t vx = b.velocity[0], vy = b.velocity[1], vz = b.velocity[2];
    const int64_t den = vx - vz;
    const int64_t t = den ? (z - x) / den : 0;
    // Covers both a ball with no motion toward the plate line and one less than a tick from it.
    if (t == 0) {
        std::memcpy(out, b.position, 3 * sizeof(int32_t));
        return 0;
    }
    const int64_t fall = int64_t(BALL_GRAVITY) * t * t / 2;
    out[0] = clamp32((x + vx * t) >> 16);
    out[1] = clamp32((y + vy * t + (t >= 1 ? fall : -fall)) >> 16);
    out[2] = clamp32((z + vz * t) >> 16);
    return clamp32(t);
}

void BALL_UpdateLandingPoint() {
    BALL_State &b = BALL_state;
    int32_t *l = b.landingPoint;
    // Before the first landing the point is a straight run over ticksToGo, which must already be
    // set. Otherwise it is the spot under the ball.
    if (b.flightKind == BALL_BATTED && b.firstFlight) {
        const int64_t T = b.ticksToGo;
        l[0] = clamp32((int64_t(b.fine[0]) + b.velocity[0] * T) >> 16);
        l[2] = clamp32((int64_t(b.fine[2]) + b.velocity[2] * T) >> 16);
    } else {
        l[0] = b.position[0];
        l[2] = b.position[2];
    }
    l[1] = 0;
    const int32_t home[3] = {0, 0, 0};
    int32_t crossing[3];
    // Looks from the point back to home at ground level. If a wall lies between, the point moves
    // onto the wall.
    if (FIELDDRAW_SegmentWallCrossing(l, home, crossing, nullptr)) {
        l[0] = crossing[0];
        l[2] = crossing[2];
    }
}

// Distance is measured from the launch point, not from the ball, while the ticks count from now.
// The ground or the step cap ends the search early, and out is 16.16.
int32_t BALL_TicksToReach(const int32_t *target, int32_t *out) {
    const BALL_State &b = BALL_state;
    Copy c = copyofball();
    // A private copy follows the same coming wobble without using up the live ball's ring.
    BALL_Knuckle knuckle = b.knuckle;
    const int64_t goal =
        BALL_Planar(int64_t(target[0]) - b.launchPoint[0], int64_t(target[2]) - b.launchPoint[2]);
    int32_t ticks = 0;
    while (ticks < BALL_PREDICTCAP) {
        ticks++;
        const int flags = stepcopy(c, 0, 1, &knuckle);
        const int64_t covered = BALL_Planar((c.fine[0] >> 16) - int64_t(b.launchPoint[0]),
                                            (c.fine[2] >> 16) - int64_t(b.launchPoint[2]));
        if (covered >= goal || (flags & BALL_GROUND)) break;
    }
    std::memcpy(out, c.fine, sizeof c.fine);
    return ticks;
}

// Ignores walls and wobble, and leaves the result in targetPoint in whole units. At the cap, the
// point is simply where the copy had got to.
int32_t BALL_PredictLanding() {
    BALL_State &b = BALL_state;
    Copy c = copyofball();
    int32_t ticks = 0;
    while (ticks < BALL_PREDICTCAP) {
        ticks++;
        const int32_t before = c.fine[1];
        const int flags = stepcopy(c, 0, 1, nullptr);
        if (camedown(flags, before, c.fine[1])) break;
    }
    for (int i = 0; i < 3; i++) b.targetPoint[i] = c.fine[i] >> 16;
    return ticks;
}

// Call it once the launch has set the velocity and spin, and for a batted ball also ticksToGo and
// targetPoint. BALL_ExtendPath carries on from the state saved here.
void BALL_ResetPath() {
    BALL_State &b = BALL_state;
    BALL_Work &w = BALL_work;
    std::memcpy(w.simFine, b.fine, sizeof w.simFine);
    std::memcpy(w.simVelocity, b.velocity, sizeof w.simVelocity);
    w.simSpin = b.spin;
    std::memcpy(w.simAxis, b.spinAxis, sizeof w.simAxis);
    w.touched = 0;
    const bool batted = b.flightKind == BALL_BATTED;
    w.preLanding = batted ? 1 : 0;
    // A batted ball's path starts at its landing, so entry 0 stands for this estimated tick until
    // the simulation finds the real one.
    w.pathBase = batted ? b.ticksToGo : 0;
    w.pathComputed = 0;
    if (batted) {
        for (auto &e : b.path)
            for (int i = 0; i < 3; i++) e[i] = clamp32(int64_t(b.targetPoint[i]) << 16);
    } else {
        // A first guess, straight and level, which BALL_ExtendPath overwrites as it computes real
        // ticks.
        std::memcpy(b.path[0], b.fine, sizeof b.path[0]);
        for (int k = 1; k < BALL_PATHLENGTH; k++) {
            b.path[k][0] = clamp32(int64_t(b.path[k - 1][0]) + b.velocity[0]);
            b.path[k][1] = b.path[k - 1][1];
            b.path[k][2] = clamp32(int64_t(b.path[k - 1][2]) + b.velocity[2]);
        }
    }
}

void BALL_ExtendPath() {
    BALL_State &b = BALL_state;
    BALL_Work &w = BALL_work;
    const int32_t shift = b.ticksFlown - w.pathBase;
    // Old entries are dropped in batches of 16 or more. With base 0 at tick 16, entry 16 becomes
    // entry 0 and the path then has room for ticks up to 195.
    if (shift >= 16) {
        if (shift < BALL_PATHLENGTH)
            std::memmove(b.path[0], b.path[shift],
                         sizeof(b.path[0]) * size_t(BALL_PATHLENGTH - shift));
        w.pathBase = b.ticksFlown;
    }
    // Entries hold ticks base .. base + 179; the copy stops at the last of them.
    const int32_t n =
        std::clamp(w.pathBase + BALL_PATHLENGTH - 1 - w.pathComputed, 0, int32_t(BALL_PATHSTEPS));
    Copy c{};
    std::memcpy(c.fine, w.simFine, sizeof c.fine);
    std::memcpy(c.velocity, w.simVelocity, sizeof c.velocity);
    c.spin = w.simSpin;
    std::memcpy(c.axis, w.simAxis, sizeof c.axis);
    int32_t done = 0;
    for (; done < n; done++) {
        const int32_t tick = w.pathComputed + done + 1;
        // Landing earlier than estimated lowers the base after n was fixed, so the end of the path
        // is tested again here.
        if (!w.preLanding && tick - w.pathBase >= BALL_PATHLENGTH) break;
        // Only a batted ball that has not yet touched the ground gets drag, wind and spin; other
        // motion is gravity and contact alone.
        const int air = b.flightKind == BALL_BATTED && !w.touched;
        const int32_t before = c.fine[1];
        const int flags = stepcopy(c, 1, air, nullptr);
        if (w.preLanding && camedown(flags, before, c.fine[1])) {
            w.pathBase = tick;
            w.preLanding = 0;
        }
        if (!w.preLanding) storeentry(tick - w.pathBase, c.fine);
        // Set after the step, so the touching step itself still had air.
        if (flags & BALL_GROUND) w.touched = 1;
    }
    w.pathComputed += done;
    std::memcpy(w.simFine, c.fine, sizeof c.fine);
    std::memcpy(w.simVelocity, c.velocity, sizeof c.velocity);
    w.simSpin = c.spin;
    if (!w.preLanding) {
        // Entries past the computed ticks continue the last two in a line.
        const int32_t filled =
            std::clamp(w.pathComputed - w.pathBase + 1, 0, int32_t(BALL_PATHLENGTH));
        // Starts at 2 or later because each entry needs two before it: x of 10 and 12 continues
        // with 14. Height stays level.
        for (int i = std::max(filled, 2); i < BALL_PATHLENGTH; i++) {
            b.path[i][0] = clamp32(2 * int64_t(b.path[i - 1][0]) - b.path[i - 2][0]);
            b.path[i][1] = b.path[i - 1][1];
            b.path[i][2] = clamp32(2 * int64_t(b.path[i - 1][2]) - b.path[i - 2][2]);
        }
    }
}

// Includes air and walls but no wobble. Zero or negative ticks give the present position, in
// 16.16.
void BALL_PredictAfter(int32_t *out, int32_t ticks) {
    Copy c = copyofball();
    ticks = std::clamp(ticks, 0, int32_t(BALL_PREDICTCAP));
    for (int32_t k = 0; k < ticks; k++) stepcopy(c, 1, 1, nullptr);
    std::memcpy(out, c.fine, sizeof c.fine);
}

void BALL_UpdateSpeed() {
    BALL_State &b = BALL_state;
    // Nesting the planar length gives the length in space: x 3, z 4, y 12 goes through 5 to 13.
    const int64_t len = BALL_Planar(BALL_Planar(b.velocity[0], b.velocity[2]), b.velocity[1]);
    b.launchSpeed = int16_t(std::clamp<int64_t>((len + 0x8000) >> 16, 0, 32767));
}
