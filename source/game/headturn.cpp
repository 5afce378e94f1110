// Look targets and head turns, the Home Run Derby pitcher's ratings and the derby batter's
// controller port.
#include "atbat.h"

#include "anim.h"
#include "ball.h"
#include "fielder.h"
#include "gameblock.h"
#include "gamestate.h"

#include "fixmath.h"

#include <algorithm>
#include <cstring>

namespace {

// The look kind applied to an animation part: the kind, the looking bit and the target's
// position at this moment.
void applylook(ANIM_Part *part, int kind) {
    if (kind == 10 || kind < 0 || kind > 17) kind = 11;
    part->lookKind = kind;
    if (kind == 11) {
        part->lookFlags &= uint8_t(~4u);
        return;
    }
    part->lookFlags |= 4;
    const int32_t *point = nullptr;
    if (kind == 0) {
        if (const GAME_Actor *c = GAME_ActorAt(GAME_block.catcher)) point = c->position;
    } else if (kind == 1) {
        if (const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher)) point = p->position;
    } else if (kind >= 2 && kind <= 8) {
        if (const GAME_Actor *f = GAME_ActorAt(GAME_block.fieldingTeam + kind)) point = f->position;
    } else if (kind == 9) {
        if (const GAME_Actor *b = GAME_ActorAt(GAME_block.batter)) point = b->position;
    } else if (kind == 12) {
        point = BALL_state.position;
    } else if (kind >= 13 && kind <= 16) {
        point = FIELDER_fieldPoints[FIELDER_PT_BASE + kind - 12];
    }
    if (point) std::memcpy(part->lookPoint, point, sizeof part->lookPoint);
}

// The animation's hook: the kind again (the target may have moved), then the head.
void headlook(ANIM_Part *part) {
    if (!part || !(part->lookFlags & 4)) return;
    applylook(part, part->lookKind);
    if (part->lookFlags & 4) ATBAT_AimHead(part, part->lookPoint);
}

// ATBAT_WrapAngle, where the head turns.
inline int32_t wrapangle(int32_t a) {
    a %= 8192;
    if (a > 4096) a -= 8192;
    if (a <= -4096) a += 8192;
    return a;
}

// The bearing (8192 a turn, before the mirror) and the tilt of the head toward a target the
// offset d from the head: worked out again only when the offset differs from the one this
// part aimed along last (a figure standing still looks at a target standing still).
struct Aim {
    const ANIM_Part *part = nullptr;
    int32_t d[3] = {};
    int32_t bearing = 0, tilt = 0;
};
Aim aims[64];

const Aim &aimalong(const ANIM_Part *part, const int32_t *d) {
    const uint32_t key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(part) >> 2);
    Aim &a = aims[(key * 2654435761u) >> 26]; // 64 of them
    if (a.part == part && std::memcmp(a.d, d, sizeof a.d) == 0) return a;
    a.part = part;
    std::memcpy(a.d, d, sizeof a.d);
    a.bearing = fixatan2(-d[0], d[2]) / 8;
    const int32_t flat = BALL_Planar(d[0], d[2]);
    int32_t tilt = fixatan2(d[1], std::max(flat, 1)) / 8 - 2048;
    if (tilt < 0) tilt += 6144;
    a.tilt = std::clamp(tilt, 0x14E3, 0x1B8E);
    return a;
}

} // namespace

int32_t ATBAT_WrapAngle(int32_t a) { return wrapangle(a); }

int32_t ATBAT_AngleDiff(int32_t a, int32_t b) { return wrapangle(b - a); }

void ATBAT_SetLookTarget(GAME_Actor *actor, int kind) {
    if (actor) applylook(&actor->anim, kind);
}

void ATBAT_SetPartLookTarget(ANIM_Part *part, int kind) {
    if (part) applylook(part, kind);
}

void ATBAT_InstallHeadHook() { ANIM_link.aimHead = headlook; }

void ATBAT_AimHead(ANIM_Part *part, const int32_t *point) {
    if (!part || !point) return;
    const int32_t *position = ANIM_ActorPosition(part);
    int32_t head[3] = {position[0], position[1] + 96, position[2]};
    int16_t *angles = ANIM_JointAngles(part);
    // The head joint where the present pose puts it: the pose buffer's joint positions are
    // worked out only on request, so a stale buffer would aim him from where he once stood.
    if (ANIM_JointPositions(part) && part->poseJoints > ANIM_J_HEAD)
        ANIM_GetJointPositionOnce(part, ANIM_J_HEAD, head);
    const int32_t d[3] = {point[0] - head[0], point[1] - head[1], point[2] - head[2]};
    const Aim &aim = aimalong(part, d);
    int32_t bearing = aim.bearing; // 8192 a turn
    if (part->flags & ANIM_MIRRORED) bearing = 4096 - bearing;
    int32_t body = part->facing * 8;
    // The body points where he faces, turned by the chest's yaw in the pose.
    if (angles && part->poseJoints > ANIM_J_CHEST) body += angles[4 * ANIM_J_CHEST + 2];
    const int32_t want = wrapangle(bearing - body);
    int32_t yaw = part->headYaw;
    const int32_t step = std::clamp(wrapangle(want - yaw), -455, 455);
    if (want >= 1024 && want <= 4096 && yaw >= 1024)
        yaw = 1024;
    else if (want <= -1024 && want >= -4096 && yaw <= -1024)
        yaw = -1024;
    else
        yaw = wrapangle(yaw + step);
    const int32_t tilt = aim.tilt;
    part->headYaw = int16_t(yaw);
    part->headTilt = int16_t(tilt);
    if (angles && part->poseJoints > ANIM_J_NECK) {
        angles[4 * ANIM_J_NECK + 2] = int16_t(yaw);
        angles[4 * ANIM_J_NECK + 0] = int16_t(tilt);
    }
    part->bonesDirty = 1;
}

void ATBAT_SetDerbyPitcher(int value) {
    constexpr int speeds[ATBAT_RATEDTYPES] = {95, 92, 82, 85, 68, 90, 78, 75, 90};
    const int u = value * 256 / 659;
    for (int type = 0; type < ATBAT_RATEDTYPES; type++)
        ATBAT_SetTypeFields(ATBAT_PitcherRecord(), type, u, speeds[type], speeds[type]);
}

int ATBAT_BatterController() {
    if (!GAME_state[GAME_DERBY]) return 0;
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b || b->controller < 0 || b->controller >= GAME_CONTROLLERS) return 0;
    return CONTROLLER_slots[b->controller].indexLayout & 15;
}
