// The live view and its blends: a cubic per channel from the live view toward a target,
// over a 16.16 clock, restarted from the current rates when the target changes so that the
// camera never jolts. Also the two-subject tracker and the two free cameras (the manual
// replay camera and the keyboard camera).
#include "camera.h"

#include "fielddraw.h"
#include "fixmath.h"
#include "gameblock.h"
#include "pause.h"
#include "r3dframe.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Until a game's cameras start the view is the overview above home plate, facing centre
// field, so that a game played without a camera turns no pad direction.
CAMERA_View CAMERA_live{8192, -16384, 0, 2400, 0, CAMERA_HANGLE, CAMERA_VANGLE};
// Initialised after CAMERA_live, so both start equal. CAMERA_BlendTo compares new views with this
// one to tell whether the target has changed.
CAMERA_View CAMERA_blendTarget = CAMERA_live;
// Recognised by its address in CAMERA_SetBlendMasks; the byte itself is not read there.
const uint8_t CAMERA_MASK_KEEP[1] = {0xff};

namespace {

// The order is fixed: channel(), endrate() and allowed() all index by it, with 0 to 2 for
// position, 3 and 4 for yaw and pitch, and 5 and 6 for the view angles.
constexpr int CHANNELS = 7; // x, y, z, yaw, pitch, horizontal and vertical view angle
// -1 while no blend runs; otherwise the blend's progress, from 0 up to 0x10000 for its end.
int32_t clock = -1;
int32_t lastDistance = 0;
// Kept in 64 bits because sums such as 2s + r0 + r1 - 2e can pass the range of the 32-bit
// channels.
int64_t cubic[CHANNELS][4] = {}; // a, b, c, d in 16.16 time
int32_t startRate[CHANNELS] = {};
// The masks are held as pointers, not copied, so a caller's array must outlive its use here. Null
// lets every channel of the group blend.
const uint8_t *positionMask = nullptr;
const uint8_t *angleMask = nullptr;
int trackFirst = 0, trackSecond = 0;

// Returns a pointer into v itself, so that loops over the channels can write as well as read.
int32_t *channel(CAMERA_View &v, int i) {
    int32_t *words[CHANNELS] = {&v.x, &v.y, &v.z, &v.yaw, &v.pitch, &v.horizontalAngle,
                                &v.verticalAngle};
    return words[i];
}
// The view angles carry no rate of their own, so they come to rest at the end of a blend.
int32_t endrate(const CAMERA_View &v, int i) {
    const int32_t rates[CHANNELS] = {v.xRate, v.yRate, v.zRate, v.yawRate, v.pitchRate, 0, 0};
    return rates[i];
}

// p(t) = ((a t + b) t + c) t + d with t 16.16 and every product rounded at bit 15.
int64_t fmul(int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; }
int64_t evaluate(const int64_t *k, int64_t t) { return fmul(fmul(fmul(k[0], t) + k[1], t) + k[2], t) + k[3]; }
// The slope 3at² + 2bt + c, in units per whole blend. It gives r0 at t = 0 and r1 at t = 1, which
// lets a new blend take over the speed of the old one.
int64_t derivative(const int64_t *k, int64_t t) {
    return fmul(fmul(3 * k[0], t), t) + fmul(2 * k[1], t) + k[2];
}

// Asked only for the steps inside a blend. The last step copies the whole target, so a masked
// channel holds still until then and takes its target value at the end.
bool allowed(int i) {
    if (i >= 5) return true; // the view angles always blend
    const uint8_t *mask = i < 3 ? positionMask : angleMask;
    return !mask || mask[i < 3 ? i : i - 3];
}

// Wraps an angle to -32767..32768, a half turn either way: 0xC000 becomes -16384, while 0x8000
// stays positive.
int32_t short16(int32_t a) {
    a &= 0xffff;
    return a > 0x8000 ? a - 0x10000 : a;
}

} // namespace

// Clears position, angles and rates, and drops a running blend. The target follows the live view
// so that the next CAMERA_BlendTo compares with what is shown.
void CAMERA_ResetView() {
    CAMERA_live = {};
    CAMERA_live.horizontalAngle = CAMERA_HANGLE;
    CAMERA_live.verticalAngle = CAMERA_VANGLE;
    clock = -1;
    CAMERA_blendTarget = CAMERA_live;
}

// A cut: the view takes effect at once and any blend stops. With null the live view jumps to the
// current target, which finishes a running blend early.
void CAMERA_SetView(const CAMERA_View *view) {
    if (view) CAMERA_blendTarget = *view;
    CAMERA_live = CAMERA_blendTarget;
    CAMERA_live.yaw &= 0xffff;
    CAMERA_live.pitch &= 0xffff;
    CAMERA_live.pitch = short16(CAMERA_live.pitch);
    clock = -1;
}

// Leaves the clock and the target alone. During a blend the next CAMERA_AdvanceBlend works from
// the stored cubic, not from the live view, so it overwrites what is set here except on masked
// channels.
void CAMERA_SetLiveView(const CAMERA_View *view) {
    if (view) CAMERA_live = *view;
}
void CAMERA_SetLivePosition(const CAMERA_View *view) {
    if (!view) return;
    CAMERA_live.x = view->x, CAMERA_live.y = view->y, CAMERA_live.z = view->z;
}
void CAMERA_SetLiveAngles(const CAMERA_View *view) {
    if (!view) return;
    CAMERA_live.yaw = view->yaw, CAMERA_live.pitch = view->pitch;
}

// Starts a blend, or does nothing and returns the earlier distance when all seven channels already
// match the target. End rates are not compared, so a change in them alone does not restart the
// blend.
int32_t CAMERA_BlendTo(const CAMERA_View *view, int) {
    if (!view) return lastDistance;
    bool differs = false;
    for (int i = 0; i < CHANNELS; i++)
        if (*channel(const_cast<CAMERA_View &>(*view), i) != *channel(CAMERA_blendTarget, i))
            differs = true;
    if (!differs) return lastDistance;
    // Must come before the cubics are rebuilt, because the rates are read from the old cubic at
    // the old clock. From rest they are zero.
    for (int i = 0; i < CHANNELS; i++)
        startRate[i] = clock >= 0 ? int32_t(std::clamp<int64_t>(derivative(cubic[i], clock),
                                                                INT32_MIN, INT32_MAX))
                                  : 0;
    CAMERA_blendTarget = *view;
    // Moves the target by a full turn where that makes the way shorter. With live 28672 and target
    // 0x9000, the target wraps to -28672, lies 57344 away and becomes 36864, a turn of 8192.
    // Without this the camera would swing the long way round.
    for (int i = 3; i < 5; i++) {
        int32_t &live = *channel(CAMERA_live, i);
        int32_t &target = *channel(CAMERA_blendTarget, i);
        live = short16(live);
        target = short16(target);
        if (target - live > 0x8000) target -= 0x10000;
        else if (live - target > 0x8000) target += 0x10000;
    }
    // Solves the cubic for its ends: p(0) = s, p(1) = e, with slopes r0 and r1. From 0 to 100 at
    // zero rates, a = -200 and b = 300, which gives 50 at half time.
    for (int i = 0; i < CHANNELS; i++) {
        const int64_t s = *channel(CAMERA_live, i), e = *channel(CAMERA_blendTarget, i);
        const int64_t r0 = startRate[i], r1 = endrate(CAMERA_blendTarget, i);
        cubic[i][0] = 2 * s + r0 + r1 - 2 * e;
        cubic[i][1] = 3 * e - 3 * s - 2 * r0 - r1;
        cubic[i][2] = r0;
        cubic[i][3] = s;
    }
    clock = 0;
    auto sub = [](int64_t a, int64_t b) {
        return int32_t(std::clamp<int64_t>(a - b, INT32_MIN, INT32_MAX));
    };
    // Measured before the live view moves, so it is the whole straight distance of this blend. The
    // differences are clamped in 64 bits so that far-apart positions cannot wrap.
    lastDistance = fixlength({sub(CAMERA_blendTarget.x, CAMERA_live.x),
                              sub(CAMERA_blendTarget.y, CAMERA_live.y),
                              sub(CAMERA_blendTarget.z, CAMERA_live.z)});
    return lastDistance;
}

// A step of 256 is a whole blend, since 256 * 256 = 0x10000; a step of 8 takes 32 calls. With no
// blend running it returns 0x10000, the same as on completion, so a caller can wait for that
// value.
int32_t CAMERA_AdvanceBlend(int32_t step) {
    if (clock < 0) return 0x10000;
    clock = int32_t(std::clamp<int64_t>(int64_t(clock) + int64_t(step) * 256, 0, 0x10000));
    if (clock >= 0x10000) {
        // Copies the target rather than evaluating the cubic at its end, so no rounding is left
        // over. The angles are wrapped again because CAMERA_BlendTo may have moved the target past
        // a half turn.
        CAMERA_live = CAMERA_blendTarget;
        CAMERA_live.yaw &= 0xffff;
        CAMERA_live.pitch = short16(CAMERA_live.pitch);
        clock = -1;
        return 0x10000;
    }
    // The yaw may leave the 16-bit range while the blend runs; it is wrapped only when the blend
    // ends.
    for (int i = 0; i < CHANNELS; i++)
        if (allowed(i))
            *channel(CAMERA_live, i) =
                int32_t(std::clamp<int64_t>(evaluate(cubic[i], clock), INT32_MIN, INT32_MAX));
    return clock;
}

// CAMERA_MASK_KEEP leaves a group's mask as it was, while null removes it and lets the whole group
// blend.
void CAMERA_SetBlendMasks(const uint8_t *position, const uint8_t *angle) {
    if (position != CAMERA_MASK_KEEP) positionMask = position;
    if (angle != CAMERA_MASK_KEEP) angleMask = angle;
}

int CAMERA_IsBlending() { return clock >= 0 ? 1 : 0; }
// Gives -1 at rest, unlike CAMERA_AdvanceBlend, which returns 0x10000 then.
int CAMERA_GetBlendClock() { return clock; }

// ---------------------------------------------------------------------------------------
// The two-subject tracker.

void CAMERA_SetTrackerSubjects(int first, int second) {
    trackFirst = first;
    trackSecond = second;
}

// Without a first subject the outputs are left untouched. With one subject the view aims straight
// at it, or turns toward it at a limited rate; the old yaw and pitch are read only in that limited
// case. With two it aims at their midpoint, held close to the first.
void CAMERA_TrackSubjects(const int32_t *from, int32_t *yaw, int32_t *pitch, int limited,
                          int ticks) {
    int32_t A[3], B[3];
    const int hasA = CAMERA_GetSubjectPosition(trackFirst, A);
    const int hasB = CAMERA_GetSubjectPosition(trackSecond, B);
    if (!hasA) return;
    // Yaw 0 looks along +z and grows toward -x, hence the negated dx. The planar distance counts
    // as at least 200, so a subject right under or over the camera does not force a vertical
    // pitch: 200 units up at distance 0 gives 45 degrees.
    auto aim = [&](const int32_t *p, int32_t *y, int32_t *pt) {
        auto sub = [](int64_t a, int64_t b) {
            return int32_t(std::clamp<int64_t>(a - b, INT32_MIN, INT32_MAX));
        };
        const int32_t dx = sub(p[0], from[0]), dy = sub(p[1], from[1]), dz = sub(p[2], from[2]);
        *y = fixatan2(sub(0, dx), dz) & 0xffff;
        *pt = fixatan2(dy, std::max(fixhypot(dx, dz), 200));
    };
    int32_t y1, p1;
    aim(A, &y1, &p1);
    if (!hasB) {
        if (limited) {
            // Negative ticks count as 0, which keeps the clamp's bounds in order. The difference
            // is wrapped first, so the turn takes the short way: from yaw 65000 toward 500 the gap
            // is 1036, and two ticks move it by 768 to 232.
            const int32_t step = 384 * std::max(ticks, 0);
            *yaw = short16(*yaw + std::clamp(short16(y1 - short16(*yaw)), -step, step)) & 0xffff;
            *pitch = short16(*pitch + std::clamp(short16(p1 - short16(*pitch)), -step, step));
        } else {
            *yaw = y1;
            *pitch = p1;
        }
        return;
    }
    // Summed in 64 bits, since two large coordinates could overflow 32.
    const int32_t M[3] = {int32_t((int64_t(A[0]) + B[0]) / 2), int32_t((int64_t(A[1]) + B[1]) / 2),
                          int32_t((int64_t(A[2]) + B[2]) / 2)};
    int32_t ym, pm;
    aim(M, &ym, &pm);
    // The first subject's direction is the anchor: a midpoint 9000 to the side turns the view by
    // only 7000.
    const int32_t dy = std::clamp(short16(ym - y1), -7000, 7000);
    const int32_t dp = std::clamp(pm - p1, -2000, 2000); // both within a half turn
    *yaw = (y1 + dy) & 0xffff;
    *pitch = p1 + dp;
}

// ---------------------------------------------------------------------------------------
// The manual replay camera.

void CAMERA_ResetManualCamera() {
    // Also clears manualReset, so one request resets the camera once. The zoom 57344 is 0.875 in
    // 16.16, applied to both view angles.
    CAMERA_State &s = CAMERA_state;
    s.manualX = -1440, s.manualY = 0, s.manualZ = 1440;
    s.manualDistance = 800, s.manualZoom = 57344;
    s.manualSubject = GAME_NONE;
    s.manualYaw = 0x2000, s.manualPitch = -3000;
    s.manualReset = 0;
}

namespace {
// While the wall outline has no points, nothing counts as crossing it.
bool crosseswall(const int32_t *a, const int32_t *b) {
    return FIELDDRAW_wallOutline.count > 0 && FIELDDRAW_SegmentHitsWall(a, b) != 0;
}
int32_t planar(int32_t dx, int32_t dz) { return fixhypot(dx, dz); }
} // namespace

// Each call changes the stored pose from the held buttons, works out the orbiting view, and then
// either shows it or puts the old pose back if the view would be blocked.
void CAMERA_RunManualCamera() {
    CAMERA_State &s = CAMERA_state;
    if (!GAME_state[GAME_REPLAYPLAYING] || PAUSE_IsMenuOpen()) {
        CAMERA_SetDirectorMode(13);
        return;
    }
    // Taken before the reset is handled, so that a refused view undoes a reset pose too.
    const CAMERA_State before = s;
    bool acted = false;
    if (s.manualReset) {
        CAMERA_ResetManualCamera();
        s.dirty = 1;
        acted = true;
    }
    // The menu owner's pad: 1 up, 2 down, 4 right, 8 left, 0x200 slow, 0x400 turn, 0x2000
    // distance and zoom.
    const int held = PAUSE_GetHeldButtons();
    const bool slow = held & 0x200;
    const int32_t S = slow ? 20 : 80;
    const int up = held & 1 ? 1 : 0, down = held & 2 ? 1 : 0;
    const int right = held & 4 ? 1 : 0, left = held & 8 ? 1 : 0;
    if (!(held & 0x400) && !(held & 0x2000)) {
        if (up || down || left || right) {
            // Moves along the current yaw. At yaw 0, up adds 80 to z and right takes 80 from x.
            const int32_t sn = fixsin(s.manualYaw), cs = fixcos(s.manualYaw);
            int32_t x = s.manualX, z = s.manualZ;
            const int f = up - down, side = right - left;
            x -= fixmul(S * f, sn);
            z += fixmul(S * f, cs);
            x -= fixmul(S * side, cs);
            z -= fixmul(S * side, sn);
            // Limits the point to the quarter with x up to 80 and z from -80.
            x = std::min(x, 80);
            z = std::max(z, -80);
            // The path from the old point to the new one is tested at height 80. A move that meets
            // the wall is dropped whole, and the subject stays as it was.
            const int32_t a[3] = {s.manualX, 80, s.manualZ}, b[3] = {x, 80, z};
            if (!crosseswall(a, b)) {
                s.manualX = x, s.manualZ = z;
                acted = true;
                // The nearest player within 75 units becomes the subject.
                int32_t best = 76, who = GAME_NONE;
                // Distances are whole numbers, so starting from 76 with a strict test accepts up
                // to 75. On a tie the lower index wins, and with nobody near the subject is
                // cleared.
                for (int i = 0; i < GAME_ACTORS; i++) {
                    const int32_t *p = GAME_actors[i].position;
                    const int32_t d = planar(p[0] - x, p[2] - z);
                    if (d < best) best = d, who = i;
                }
                s.manualSubject = who;
            }
        }
    } else if (held & 0x400) {
        const int32_t turn = slow ? 128 : 512;
        if (up || down) s.manualPitch += (down - up) * turn, acted = true;
        if (left || right) s.manualYaw = (s.manualYaw + (left - right) * turn) & 0xffff, acted = true;
        // The pitch stays at or above 46,422 (as a 16-bit angle: -19,114), looking down at
        // most that far and never above the horizon.
        s.manualPitch = std::clamp(s.manualPitch, 46422 - 0x10000, 0);
    } else {
        // Up brings the camera nearer and right narrows the view. The zoom is 16.16, so its limits
        // of 13107 and 98304 are 0.2 and 1.5 times the normal angles.
        const int32_t dstep = slow ? 20 : 80, zstep = slow ? 819 : 3276;
        if (up || down) s.manualDistance += (down - up) * dstep, acted = true;
        if (left || right) s.manualZoom += (left - right) * zstep, acted = true;
        s.manualDistance = std::clamp(s.manualDistance, 320, 2080);
        s.manualZoom = std::clamp(s.manualZoom, 13107, 98304);
    }
    // A subject's position replaces the stored point for this view only; manualX and manualZ keep
    // their values.
    int32_t centre[3] = {s.manualX, s.manualY, s.manualZ};
    const GAME_Actor *subject = GAME_ActorAt(s.manualSubject);
    if (subject) std::memcpy(centre, subject->position, 12);
    CAMERA_View v = CAMERA_live;
    v.yaw = s.manualYaw & 0xffff;
    v.pitch = s.manualPitch;
    v.horizontalAngle = fixmul(s.manualZoom, CAMERA_HANGLE);
    v.verticalAngle = fixmul(s.manualZoom, CAMERA_VANGLE);
    // The camera sits behind the centre on a sphere of radius d, raised by 80. At yaw 0, pitch 0
    // and distance 800 it stands at z - 800 and height 80. The centre's own height is not used, so
    // a jumping subject does not lift the view.
    const int32_t cp = fixcos(s.manualPitch), d = s.manualDistance;
    v.x = centre[0] + fixmul(fixmul(d, cp), fixsin(s.manualYaw));
    v.y = fixmul(d, fixsin(-s.manualPitch)) + 80;
    v.z = centre[2] - fixmul(fixmul(d, cp), fixcos(s.manualYaw));
    const int32_t from[3] = {centre[0], 80, centre[2]}, to[3] = {v.x, v.y, v.z};
    // A view below height 80, or with the wall between it and the centre, is refused: the old pose
    // returns and the live view is not touched.
    if (crosseswall(from, to) || v.y < 80) {
        const int32_t subjectWas = s.manualSubject;
        s.manualX = before.manualX, s.manualY = before.manualY, s.manualZ = before.manualZ;
        s.manualDistance = before.manualDistance, s.manualZoom = before.manualZoom;
        s.manualYaw = before.manualYaw, s.manualPitch = before.manualPitch;
        s.manualSubject = before.manualSubject;
        // The subject of the refused step is measured against the restored point. If it is more
        // than 75 units off, following ends, even for the subject just restored.
        const GAME_Actor *a = GAME_ActorAt(subjectWas);
        if (a && planar(a->position[0] - s.manualX, a->position[2] - s.manualZ) > 75)
            s.manualSubject = GAME_NONE;
        return;
    }
    // A followed subject may have moved by itself, so the view is set even without a button.
    if (acted || subject) CAMERA_SetView(&v);
}

// ---------------------------------------------------------------------------------------
// The keyboard camera.

namespace {
// The keyboard camera's own pose, kept between calls. It is reloaded from the live view only when
// the dirty flag is set.
CAMERA_View keyview{};
}

void CAMERA_RunKeyboardCamera() {
    CAMERA_State &s = CAMERA_state;
    if (!CAMERA_freeCamera) {
        CAMERA_SetDirectorMode(13);
        return;
    }
    // CAMERA_SetView also ends a running blend here, so the test below does not hold up the first
    // call after a takeover.
    if (s.dirty) {
        keyview = CAMERA_live;
        CAMERA_SetView(&keyview);
        s.dirty = 0;
    }
    // Keys are ignored during a blend, and keyview does not follow it. Without the dirty flag, the
    // next key press shows the view from keyview again.
    if (CAMERA_IsBlending() || PAUSE_IsMenuOpen()) return;
    const bool slow = R3D_KeyHeld(2);
    const int32_t move = slow ? 16 : 64, turn = slow ? 64 : 512;
    const int r = R3D_KeyHeld(0x4d), l = R3D_KeyHeld(0x4b);
    const int dn = R3D_KeyHeld(0x50), upk = R3D_KeyHeld(0x48);
    bool changed = false;
    if (R3D_KeyHeld(3)) {
        if (r || l) keyview.yaw = (keyview.yaw + (r - l) * turn) & 0xffff, changed = true;
        if (dn || upk)
            keyview.pitch = short16(keyview.pitch + (dn - upk) * turn), changed = true;
    } else {
        // Moves along the ground relative to the yaw. At yaw 0, r adds 64 to x and upk adds 64 to
        // z.
        const int32_t c = fixcos(keyview.yaw), sn = fixsin(keyview.yaw);
        if (r || l) {
            keyview.x += (r - l) * fixmul(c, move);
            keyview.z += (r - l) * fixmul(sn, move);
            changed = true;
        }
        if (dn || upk) {
            keyview.x += (dn - upk) * fixmul(sn, move);
            keyview.z += (dn - upk) * fixmul(-c, move);
            changed = true;
        }
        const int k6 = R3D_KeyHeld(7), k5 = R3D_KeyHeld(6);
        if (k6 || k5) {
            const int32_t step = slow ? 2 : 20;
            keyview.horizontalAngle =
                std::clamp(keyview.horizontalAngle + (k5 - k6) * step, 1000, 20000);
            // Derived from the clamped horizontal angle so that the proportions of the picture
            // hold. Multiplying before dividing keeps the integer result precise.
            keyview.verticalAngle = keyview.horizontalAngle * CAMERA_VANGLE / CAMERA_HANGLE;
            changed = true;
        }
        if (R3D_KeyHeld(5)) keyview.y -= move, changed = true;
        if (R3D_KeyHeld(4)) keyview.y += move, changed = true;
    }
    if (changed) CAMERA_SetView(&keyview);
}
