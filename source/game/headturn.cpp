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

} // namespace

int32_t ATBAT_WrapAngle(int32_t a) {
    a %= 8192;
    if (a > 4096) a -= 8192;
    if (a <= -4096) a += 8192;
    return a;
}

int32_t ATBAT_AngleDiff(int32_t a, int32_t b) { return ATBAT_WrapAngle(b - a); }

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
    const int32_t dx = point[0] - head[0], dy = point[1] - head[1], dz = point[2] - head[2];
    int32_t bearing = fixatan2(-dx, dz) / 8; // 8192 a turn
    if (part->flags & ANIM_MIRRORED) bearing = 4096 - bearing;
    int32_t body = part->facing * 8;
    // The body points where he faces, turned by the chest's yaw in the pose.
    if (angles && part->poseJoints > ANIM_J_CHEST) body += angles[4 * ANIM_J_CHEST + 2];
    const int32_t want = ATBAT_AngleDiff(body, bearing);
    int32_t yaw = part->headYaw;
    const int32_t step = std::clamp(ATBAT_WrapAngle(want - yaw), -455, 455);
    if (want >= 1024 && want <= 4096 && yaw >= 1024)
        yaw = 1024;
    else if (want <= -1024 && want >= -4096 && yaw <= -1024)
        yaw = -1024;
    else
        yaw = ATBAT_WrapAngle(yaw + step);
    const int32_t flat = BALL_Planar(dx, dz);
    int32_t tilt = fixatan2(dy, std::max(flat, 1)) / 8 - 2048;
    if (tilt < 0) tilt += 6144;
    tilt = std::clamp(tilt, 0x14E3, 0x1B8E);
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
