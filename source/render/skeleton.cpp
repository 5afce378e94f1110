// Bones and joint positions of an evaluated pose, the pitcher's mound, and the animation
// event tags that keyframes raise.
#include "anim.h"

#include "animfix.h"
#include "fixmath.h"

#include <cstring>

namespace {

int16_t clamp16(float v) {
    const float c = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
    return static_cast<int16_t>(static_cast<int32_t>(c));
}

} // namespace

void ANIM_JointRotation(const int16_t *a, int32_t yaw, float b, float w, float m, float *r) {
    const int32_t a2 = a[2] + yaw;
    const float s0 = ANIMFIX_JointSin(a[0]), c0 = ANIMFIX_JointCos(a[0]);
    const float s1 = ANIMFIX_JointSin(a[1]), c1 = ANIMFIX_JointCos(a[1]);
    const float s2 = ANIMFIX_JointSin(a2), c2 = ANIMFIX_JointCos(a2);
    r[0] = m * b * (c0 * c2 + s1 * s0 * s2);
    r[1] = m * w * (s0 * c2 - s1 * c0 * s2);
    r[2] = m * w * c1 * s2;
    r[3] = -b * c1 * s0;
    r[4] = w * c0 * c1;
    r[5] = w * s1;
    r[6] = b * (s1 * s0 * c2 - c0 * s2);
    r[7] = w * (-s0 * s2 - s1 * c0 * c2);
    r[8] = w * c1 * c2;
}

void ANIM_ComputeBones(ANIM_Part *part, const int32_t *position, int mirrored) {
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(static_cast<int>(part->skeleton));
    int16_t *angles = ANIM_JointAngles(part);
    int16_t *joints = ANIM_JointPositions(part);
    float *bones = ANIM_BoneMatrices(part);
    if (!skel || !angles || !joints || !bones) return;
    const int count = skel->joints < part->poseJoints ? skel->joints : part->poseJoints;
    const uint8_t mirror = mirrored ? 1 : 0;
    if (part->bonesDirty || part->facing != part->bonesFacing || mirror != part->bonesMirrored) {
        part->bonesDirty = 0;
        part->bonesFacing = part->facing;
        part->bonesMirrored = mirror;
        std::memcpy(part->bonesPosition, position, sizeof part->bonesPosition);
        const float b = static_cast<float>(part->bodyScale) / 65536.0f;
        const float w = static_cast<float>(part->widthScale) / 65536.0f;
        const float m = mirrored ? 1.0f : -1.0f;
        const int32_t phi = (1024 - part->facing) * 8; // 8192 units a turn
        int16_t parent[ANIM_MAXJOINTS], offset[ANIM_MAXJOINTS][3];
        std::memcpy(parent, ANIM_MotionBank + skel->parents, 2 * static_cast<size_t>(count));
        std::memcpy(offset, ANIM_MotionBank + skel->offsets, 6 * static_cast<size_t>(count));
        bool done[ANIM_MAXJOINTS] = {};
        for (int left = count, pass = 0; left > 0 && pass < count; pass++) {
            for (int j = 0; j < count; j++) {
                const int p = parent[j];
                if (done[j] || (p >= 0 && (p >= count || !done[p]))) continue;
                float *r = bones + 12 * j;
                ANIM_JointRotation(angles + 4 * j, mirrored ? phi : -phi, b, w, m, r);
                if (p < 0) {
                    r[9] = static_cast<float>((part->rootOffset[0] >> 5) + 4 * position[0]);
                    r[10] = static_cast<float>((part->rootOffset[1] >> 5) + 4 * position[1] + 4);
                    r[11] = static_cast<float>((part->rootOffset[2] >> 5) + 4 * position[2]);
                } else {
                    const float *q = bones + 12 * p;
                    const float ox = offset[j][0], oy = offset[j][1], oz = offset[j][2];
                    r[9] = q[0] * ox + q[1] * oy + q[2] * oz + q[9];
                    r[10] = q[3] * ox + q[4] * oy + q[5] * oz + q[10];
                    r[11] = q[6] * ox + q[7] * oy + q[8] * oz + q[11];
                }
                for (int i = 0; i < 3; i++) joints[4 * j + i] = clamp16(r[9 + i]);
                done[j] = true;
                left--;
            }
        }
        return;
    }
    const int32_t dx = position[0] - part->bonesPosition[0];
    const int32_t dy = position[1] - part->bonesPosition[1];
    const int32_t dz = position[2] - part->bonesPosition[2];
    if (!dx && !dy && !dz) return;
    const int32_t d[3] = {4 * dx, 4 * dy, 4 * dz};
    for (int j = 0; j < count; j++)
        for (int i = 0; i < 3; i++) {
            joints[4 * j + i] = static_cast<int16_t>(joints[4 * j + i] + d[i]);
            bones[12 * j + 9 + i] += static_cast<float>(d[i]);
        }
    std::memcpy(part->bonesPosition, position, sizeof part->bonesPosition);
}

void ANIM_GetJointPosition(ANIM_Part *part, int joint, int32_t *out) {
    int32_t *position = ANIM_ActorPosition(part);
    std::memcpy(out, position, 3 * sizeof(int32_t));
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(static_cast<int>(part->skeleton));
    const int16_t *joints = ANIM_JointPositions(part);
    if (!skel || !joints || joint < 0 || joint >= skel->joints || joint >= part->poseJoints) return;
    ANIM_ComputeBones(part, position, (part->flags & ANIM_MIRRORED) != 0);
    for (int i = 0; i < 3; i++) out[i] = joints[4 * joint + i] >> 2;
}

// The mound: centre (-685, 685), 17 units high within 32 units of it, sloping to 0 at 144.
int32_t ANIM_MoundHeight(const int32_t *point) {
    const int32_t x = point[0], z = point[2];
    if (x < -829 || x > -541 || z < 541 || z > 829) return 0;
    const int32_t d = fixhypot(x + 685, z - 685);
    if (d < 32) return 17;
    if (d < 144) return (2448 - 17 * d) / 112;
    return 0;
}

int ANIM_MoundNormal(const int32_t *point, int32_t *out) {
    const int32_t x = point[0], z = point[2];
    if (x < -829 || x > -541 || z < 541 || z > 829) return 0;
    const int32_t d = fixhypot(x + 685, z - 685);
    if (d <= 32 || d >= 144) return 0;
    int32_t s, c;
    fixsincos(fixatan2coarse(-(x + 685), z - 685) & 1023, &s, &c);
    out[0] = ANIMFIX_Mul(-14596, s);
    out[1] = 63821;
    out[2] = ANIMFIX_Mul(14596, c);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Event tags.

namespace {

enum TagAction : uint8_t {
    CUESTART,  // the crowd's start cue with the tag and the owner
    SWINGBIT0, // clear look bits 0..2; set event bit 0
    SETBIT1,
    SETBIT2,
    CUESOFT,
    CUEPITCHED,
    CUEMID,
    CUEMIDLOW,
    CUEPITCHEDSOFT,
    CUEOTHERLOOK, // the crowd's other cue, then clear look bits 0..2
    CLEARLOOK,
    CLEAREVENTS,  // the throw has left the hand
    LOOKBIT0,     // clear look bits 0..2; set event bit 0
    HOLDBIT1SWAP, // owner holds the ball: clear event bit 0, set event bit 1
    HOLDBIT1,     // owner holds the ball: set event bit 1
    HOLDBIT2,
    HOLDBIT3,
};

struct TagEntry {
    int16_t sequence, tick;
    TagAction action;
};

// clang-format off
constexpr TagEntry tagtable[] = {
    {0, 1, CUESTART},       {2, 1, CUESTART},       {0, 2, SWINGBIT0},      {2, 2, SWINGBIT0},
    {0, 5, SETBIT1},        {2, 5, SETBIT1},        {0, 15, SETBIT2},       {2, 13, SETBIT2},
    {7, 20, CUESOFT},       {7, 36, CUESOFT},       {28, 26, CUEPITCHED},   {57, 33, CUEMID},
    {57, 60, CUEMID},       {65, 24, CUEMID},       {65, 56, CUEMID},       {83, 32, CUEMIDLOW},
    {83, 48, CUEMIDLOW},    {86, 24, CUEMIDLOW},    {86, 44, CUEMIDLOW},    {92, 19, CUEPITCHEDSOFT},
    {165, 33, CUEOTHERLOOK}, {163, 29, CLEARLOOK},  {167, 21, CLEARLOOK},   {99, 40, CLEAREVENTS},
    {127, 15, CLEAREVENTS}, {128, 26, CLEAREVENTS}, {129, 32, CLEAREVENTS}, {130, 10, CLEAREVENTS},
    {132, 15, CLEAREVENTS}, {133, 30, CLEAREVENTS}, {135, 41, CLEAREVENTS}, {137, 9, CLEAREVENTS},
    {152, 18, CLEAREVENTS}, {153, 15, CLEAREVENTS}, {154, 15, CLEAREVENTS}, {155, 18, CLEAREVENTS},
    {117, 9, LOOKBIT0},     {118, 8, LOOKBIT0},     {119, 4, LOOKBIT0},     {120, 4, LOOKBIT0},
    {121, 7, LOOKBIT0},     {123, 8, LOOKBIT0},     {144, 12, LOOKBIT0},    {146, 28, LOOKBIT0},
    {148, 6, LOOKBIT0},     {117, 15, HOLDBIT1SWAP}, {118, 89, HOLDBIT1SWAP}, {119, 26, HOLDBIT1SWAP},
    {121, 13, HOLDBIT1SWAP}, {144, 20, HOLDBIT1SWAP}, {148, 11, HOLDBIT1SWAP}, {123, 33, HOLDBIT1},
    {117, 26, HOLDBIT2},    {121, 32, HOLDBIT2},    {122, 19, HOLDBIT2},    {123, 35, HOLDBIT2},
    {147, 27, HOLDBIT2},    {148, 18, HOLDBIT2},    {159, 22, HOLDBIT2},    {117, 34, HOLDBIT3},
    {121, 43, HOLDBIT3},    {122, 27, HOLDBIT3},    {123, 78, HOLDBIT3},    {147, 41, HOLDBIT3},
    {148, 22, HOLDBIT3},    {159, 34, HOLDBIT3},
};
// clang-format on

void crowd(ANIM_CrowdCue cue, int32_t tag, int owner) {
    if (ANIM_link.crowdCue) ANIM_link.crowdCue(cue, tag, owner);
}

} // namespace

int ANIM_DispatchTag(int index, int *sequence, int *tick) {
    if (index < 0 || index >= static_cast<int>(sizeof tagtable / sizeof tagtable[0])) return 0;
    *sequence = tagtable[index].sequence;
    *tick = tagtable[index].tick;
    return 1;
}

void ANIM_DispatchEventTag(int32_t tag, int pitcherBank, ANIM_Part *part) {
    part->pendingTag = 0;
    if (pitcherBank) {
        const int pitcher = ANIM_link.pitcher ? ANIM_link.pitcher() : -1;
        const int holder = ANIM_link.ballHolder ? ANIM_link.ballHolder() : -1;
        if (pitcher >= 0 && holder == pitcher && ANIM_link.pitchRelease)
            ANIM_link.pitchRelease(part);
        return;
    }
    const int sequence = static_cast<int>(static_cast<uint32_t>(tag) >> 16);
    const int tick = tag & 0xFFFF;
    const int owner = part->ownerPlayer ? static_cast<int>(part->ownerPlayer) - 1 : -1;
    uint16_t *events = owner >= 0 && ANIM_link.eventField ? ANIM_link.eventField(owner) : nullptr;
    const bool holds = owner >= 0 && ANIM_link.ballHolder && ANIM_link.ballHolder() == owner;
    auto set = [&](uint16_t bits) {
        if (events) *events = static_cast<uint16_t>(*events | bits);
    };
    for (const TagEntry &t : tagtable) {
        if (t.sequence != sequence || t.tick != tick) continue;
        switch (t.action) {
            case CUESTART: crowd(ANIM_CUE_START, tag, owner); break;
            case SWINGBIT0:
            case LOOKBIT0:
                part->lookFlags &= ~7;
                set(1);
                break;
            case SETBIT1: set(2); break;
            case SETBIT2: set(4); break;
            case CUESOFT: crowd(ANIM_CUE_SOFT, tag, owner); break;
            case CUEPITCHED: crowd(ANIM_CUE_PITCHED, tag, owner); break;
            case CUEMID: crowd(ANIM_CUE_MID, tag, owner); break;
            case CUEMIDLOW: crowd(ANIM_CUE_MIDLOW, tag, owner); break;
            case CUEPITCHEDSOFT: crowd(ANIM_CUE_PITCHEDSOFT, tag, owner); break;
            case CUEOTHERLOOK:
                crowd(ANIM_CUE_OTHER, tag, owner);
                part->lookFlags &= ~7;
                break;
            case CLEARLOOK: part->lookFlags &= ~7; break;
            case CLEAREVENTS:
                if (events) *events = 0;
                break;
            case HOLDBIT1SWAP:
                if (holds && events) *events = static_cast<uint16_t>((*events & ~1) | 2);
                break;
            case HOLDBIT1:
                if (holds) set(2);
                break;
            case HOLDBIT2:
                if (holds) set(4);
                break;
            case HOLDBIT3:
                if (holds) set(8);
                break;
        }
        return;
    }
}

void ANIM_ApplyHeadLook(ANIM_Part *part) {
    if ((part->lookFlags & 4) && ANIM_link.aimHead) ANIM_link.aimHead(part);
}
