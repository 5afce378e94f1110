// Bones and joint positions of an evaluated pose, the pitcher's mound, and the animation
// event tags that keyframes raise.
#include "anim.h"

#include "animfix.h"
#include "fixmath.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

int16_t clamp16(float v) {
    const float c = v > 32767.0f ? 32767.0f : v < -32768.0f ? -32768.0f : v;
    return static_cast<int16_t>(static_cast<int32_t>(c));
}

// ANIM_JointRotation, where the bones are worked out.
inline void jointrotation(const int16_t *a, int32_t yaw, float b, float w, float m, float *r) {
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

} // namespace

void ANIM_JointRotation(const int16_t *a, int32_t yaw, float b, float w, float m, float *r) {
    jointrotation(a, yaw, b, w, m, r);
}

namespace {

// What one computation of an actor's bones works from, taken when the cache is refreshed:
// the joints are then worked out only as they are asked for, each exactly as it would have
// been at that moment, so a joint read later does not see a pose or a scale changed since.
struct BoneInputs {
    int count = 0;
    float b = 0, w = 0, m = 0;
    int32_t yaw = 0;
    int32_t root[3] = {};
    int16_t angles[4 * ANIM_MAXJOINTS] = {};
    int16_t parent[ANIM_MAXJOINTS] = {};
    int16_t offset[ANIM_MAXJOINTS][3] = {};
};

// One joint's translation (r[9..11]): the root (no parent), or its bone offset turned by
// its parent's bones q and added to the parent's.
inline void posetranslation(const int32_t *root, const int16_t *offset, const float *q, float *r) {
    if (!q) {
        for (int i = 0; i < 3; i++) r[9 + i] = static_cast<float>(root[i]);
    } else {
        const float ox = offset[0], oy = offset[1], oz = offset[2];
        r[9] = q[0] * ox + q[1] * oy + q[2] * oz + q[9];
        r[10] = q[3] * ox + q[4] * oy + q[5] * oz + q[10];
        r[11] = q[6] * ox + q[7] * oy + q[8] * oz + q[11];
    }
}

// One joint's matrix and translation (r) from its angles, the scales, mirror and yaw, and
// either the root (no parent) or its bone offset and its parent's bones q.
void posejointfrom(const int16_t *angles, int32_t yaw, float b, float w, float m,
                   const int32_t *root, const int16_t *offset, const float *q, float *r) {
    jointrotation(angles, yaw, b, w, m, r);
    posetranslation(root, offset, q, r);
}

// One joint's matrix and translation from its inputs and its parent's bones.
void posejoint(const BoneInputs &in, int j, float *bones) {
    const int p = in.parent[j];
    posejointfrom(in.angles + 4 * j, in.yaw, in.b, in.w, in.m, in.root, in.offset[j],
                  p < 0 ? nullptr : bones + 12 * p, bones + 12 * j);
}

// The scales, mirror, yaw and root of a part's bones at position, into in's fields of those
// names.
template <typename Inputs>
void framescalars(const ANIM_Part *part, const int32_t *position, int mirrored, Inputs &in) {
    in.b = static_cast<float>(part->bodyScale) / 65536.0f;
    in.w = static_cast<float>(part->widthScale) / 65536.0f;
    in.m = mirrored ? 1.0f : -1.0f;
    const int32_t phi = (1024 - part->facing) * 8; // 8192 units a turn
    in.yaw = mirrored ? phi : -phi;
    in.root[0] = (part->rootOffset[0] >> 5) + 4 * position[0];
    in.root[1] = (part->rootOffset[1] >> 5) + 4 * position[1] + 4;
    in.root[2] = (part->rootOffset[2] >> 5) + 4 * position[2];
}

// The joint count of a part's bones (the skeleton's and the buffers' both hold).
int bonecount(const ANIM_Part *part, const ANIM_Skeleton *skel) {
    int count = skel->joints < part->poseJoints ? skel->joints : part->poseJoints;
    count = count < ANIM_MAXJOINTS ? count : ANIM_MAXJOINTS;
    return count < 0 ? 0 : count;
}

// The inputs of a part's bones at position; false when it has no skeleton or buffers.
bool readinputs(const ANIM_Part *part, const int32_t *position, int mirrored, BoneInputs &in) {
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(static_cast<int>(part->skeleton));
    const int16_t *angles = ANIM_JointAngles(part);
    if (!skel || !angles || !ANIM_JointPositions(part) || !ANIM_BoneMatrices(part)) return false;
    in.count = bonecount(part, skel);
    framescalars(part, position, mirrored, in);
    std::memcpy(in.angles, angles, 8 * static_cast<size_t>(in.count));
    std::memcpy(in.parent, ANIM_MotionBank + skel->parents, 2 * static_cast<size_t>(in.count));
    std::memcpy(in.offset, ANIM_MotionBank + skel->offsets, 6 * static_cast<size_t>(in.count));
    return true;
}

// The joints that can be posed: the root, and any joint whose parent can (a parent out of
// range or a loop leaves a joint, and those below it, as they are).
uint32_t poseable(const BoneInputs &in) {
    // The answer for the last skeleton asked about is kept: it is nearly always the same one.
    static int16_t lastparent[ANIM_MAXJOINTS];
    static int lastcount = -1;
    static uint32_t lastdone = 0;
    if (in.count == lastcount &&
        std::memcmp(lastparent, in.parent, 2 * static_cast<size_t>(in.count)) == 0)
        return lastdone;
    uint32_t done = 0;
    for (int left = in.count, pass = 0; left > 0 && pass < in.count; pass++)
        for (int j = 0; j < in.count; j++) {
            const int p = in.parent[j];
            if ((done >> j & 1) || (p >= 0 && (p >= in.count || !(done >> p & 1)))) continue;
            done |= 1u << j;
            left--;
        }
    std::memcpy(lastparent, in.parent, 2 * static_cast<size_t>(in.count));
    lastcount = in.count;
    lastdone = done;
    return done;
}

struct BoneCache {
    const ANIM_Part *part = nullptr;
    const float *bones = nullptr;
    uint32_t missing = 0; // poseable joints not yet worked out from the inputs
    // The inputs of the computation in force, and room for the next one's beside them (a
    // new computation is read in there and compared with the one in force).
    BoneInputs inputs[2];
    int current = 0;
    BoneInputs &in() { return inputs[current]; }
    BoneInputs &next() { return inputs[current ^ 1]; }
    // The joints worked out, as worked out (the part's buffers may be moved or cleared since).
    float kept[ANIM_MAXJOINTS][12] = {};
    int16_t keptjoints[ANIM_MAXJOINTS][3] = {};
};

// The joints of a new computation that the last one of the same part already worked out:
// the same scales, facing, mirror and skeleton, the joint's own angles unchanged, and the
// same root or a kept parent. Those would be worked out to the same bits again. (Only the
// joints counted are read in; whatever lies beyond them is no input.)
uint32_t unchanged(const BoneInputs &was, uint32_t wasdone, const BoneInputs &in) {
    const size_t n = in.count > 0 ? static_cast<size_t>(in.count) : 0;
    if (was.count != in.count || was.b != in.b || was.w != in.w || was.m != in.m ||
        was.yaw != in.yaw || std::memcmp(was.parent, in.parent, n * sizeof in.parent[0]) != 0 ||
        std::memcmp(was.offset, in.offset, n * sizeof in.offset[0]) != 0)
        return 0;
    const bool sameroot = std::memcmp(was.root, in.root, sizeof in.root) == 0;
    uint32_t kept = 0;
    for (int j = 0; j < in.count; j++) {
        if (!(wasdone >> j & 1)) continue;
        if (std::memcmp(was.angles + 4 * j, in.angles + 4 * j, 3 * sizeof(int16_t)) != 0) continue;
        const int p = in.parent[j];
        if (p < 0 ? sameroot : (p < j && (kept >> p & 1))) kept |= 1u << j;
    }
    return kept;
}

constexpr int BONECACHES = 64;
BoneCache bonecaches[BONECACHES];
int nextbonecache = 0;

// Where a part's cache is looked for first: the slot its address hashes to.
int homeslot(const ANIM_Part *part) {
    return static_cast<int>((reinterpret_cast<uintptr_t>(part) >> 4) % BONECACHES);
}

BoneCache *findcache(const ANIM_Part *part, const float *bones) {
    const int home = homeslot(part);
    for (int k = 0; k < BONECACHES; k++) {
        BoneCache &c = bonecaches[(home + k) % BONECACHES];
        if (c.bones == bones && c.part == part) return &c;
        if (!c.part) return nullptr; // slots are never emptied behind a used one
    }
    return nullptr;
}

// The part's cache (c when it was found), made the part's with nothing left to work out.
BoneCache &claimcache(const ANIM_Part *part, const float *bones, BoneCache *c) {
    if (!c) {
        const int home = homeslot(part);
        for (int k = 0; k < BONECACHES && !c; k++)
            if (!bonecaches[(home + k) % BONECACHES].part) c = &bonecaches[(home + k) % BONECACHES];
        if (!c) {
            // Full: one is taken over (its part recomputes when next asked).
            c = &bonecaches[nextbonecache];
            nextbonecache = (nextbonecache + 1) % BONECACHES;
        }
    }
    c->part = part;
    c->bones = bones;
    c->missing = 0;
    return *c;
}

void posecached(ANIM_Part *part, BoneCache &c, int j) {
    if (!(c.missing >> j & 1)) return;
    const int p = c.in().parent[j];
    if (p >= 0) posecached(part, c, p);
    float *bones = ANIM_BoneMatrices(part);
    int16_t *joints = ANIM_JointPositions(part);
    posejoint(c.in(), j, bones);
    for (int i = 0; i < 3; i++) joints[4 * j + i] = clamp16(bones[12 * j + 9 + i]);
    std::memcpy(c.kept[j], bones + 12 * j, sizeof c.kept[j]);
    std::memcpy(c.keptjoints[j], joints + 4 * j, sizeof c.keptjoints[j]);
    c.missing &= ~(1u << j);
}

void poseall(ANIM_Part *part, BoneCache &c) {
    for (int j = 0; j < c.in().count && c.missing; j++) posecached(part, c, j);
}

// Brings the part's bone cache to position: a new computation when the pose, the facing or
// the mirror changed (its joints then worked out as they are asked for), a shift of every
// joint when only the position moved. The cache, or null when the part has no bones.
BoneCache *refresh(ANIM_Part *part, const int32_t *position, int mirrored) {
    const float *bones = ANIM_BoneMatrices(part);
    if (!bones) return nullptr;
    const uint8_t mirror = mirrored ? 1 : 0;
    BoneCache *c = findcache(part, bones);
    if (!c || part->bonesDirty || part->facing != part->bonesFacing ||
        mirror != part->bonesMirrored) {
        // A part without a cache reads its inputs into the slot it takes; one with a cache
        // beside the computation in force, which the new one is compared with.
        BoneCache &n = c ? *c : claimcache(part, bones, nullptr);
        BoneInputs &in = c ? n.next() : n.in();
        if (!readinputs(part, position, mirrored, in)) {
            // Kept as a used slot, holding nothing to work out or to keep.
            claimcache(part, bones, &n);
            n.in().count = -1;
            return nullptr;
        }
        part->bonesDirty = 0;
        part->bonesFacing = part->facing;
        part->bonesMirrored = mirror;
        std::memcpy(part->bonesPosition, position, sizeof part->bonesPosition);
        const uint32_t reach = poseable(in);
        const uint32_t kept = c ? unchanged(n.in(), reach & ~n.missing, in) & reach : 0;
        if (c) n.current ^= 1;
        claimcache(part, bones, &n);
        n.missing = reach & ~kept;
        // The kept joints go back into the buffers as they were worked out.
        float *matrices = ANIM_BoneMatrices(part);
        int16_t *joints = ANIM_JointPositions(part);
        for (int j = 0; j < in.count; j++)
            if (kept >> j & 1) {
                std::memcpy(matrices + 12 * j, n.kept[j], sizeof n.kept[j]);
                std::memcpy(joints + 4 * j, n.keptjoints[j], sizeof n.keptjoints[j]);
            }
        return &n;
    }
    const int32_t dx = position[0] - part->bonesPosition[0];
    const int32_t dy = position[1] - part->bonesPosition[1];
    const int32_t dz = position[2] - part->bonesPosition[2];
    if (!dx && !dy && !dz) return c;
    // A shift moves every joint as it stands: the ones not yet worked out are worked out
    // first, from where the computation stood.
    poseall(part, *c);
    int16_t *joints = ANIM_JointPositions(part);
    float *matrices = ANIM_BoneMatrices(part);
    const int32_t d[3] = {4 * dx, 4 * dy, 4 * dz};
    for (int j = 0; j < c->in().count; j++)
        for (int i = 0; i < 3; i++) {
            joints[4 * j + i] = static_cast<int16_t>(joints[4 * j + i] + d[i]);
            matrices[12 * j + 9 + i] += static_cast<float>(d[i]);
        }
    std::memcpy(part->bonesPosition, position, sizeof part->bonesPosition);
    return c;
}

} // namespace

void ANIM_ComputeBones(ANIM_Part *part, const int32_t *position, int mirrored) {
    if (BoneCache *c = refresh(part, position, mirrored)) poseall(part, *c);
}

void ANIM_PoseBones(const ANIM_Part *part, const int32_t *position, int mirrored, float *out) {
    BoneInputs in;
    if (!readinputs(part, position, mirrored, in)) return;
    const uint32_t reach = poseable(in);
    uint32_t done = 0;
    // Parents before children: a joint whose parent is not posed yet waits for a later pass.
    for (int pass = 0; pass < in.count && done != reach; pass++)
        for (int j = 0; j < in.count; j++) {
            const int p = in.parent[j];
            if (!(reach >> j & 1) || (done >> j & 1) || (p >= 0 && !(done >> p & 1))) continue;
            posejoint(in, j, out);
            done |= 1u << j;
        }
}

namespace {

// A joint's chain up to the root in a skeleton of the bank: the joints from the joint up
// (the joint at 0) and their bone offsets, read from the bank once for the bank's
// generation (its bytes stay as they are until the generation moves on). depth 0: the
// chain leaves the joint to the whole way (a parent out of range or a loop).
struct Chain {
    const uint8_t *bank = nullptr;
    uint32_t generation = 0;
    uint32_t skeleton = 0;
    int count = -1; // joints of the part's bones the chain was read for
    int joint = -1;
    int depth = 0;
    int chain[ANIM_MAXJOINTS] = {};
    int16_t offset[ANIM_MAXJOINTS][3] = {};
};

Chain chains[16];

const Chain &chainof(const ANIM_Skeleton *skel, uint32_t skeleton, int count, int joint) {
    Chain &c = chains[(static_cast<unsigned>(joint) * 3u + skeleton) & 15u];
    const uint32_t generation = ANIM_BankGeneration();
    if (c.bank == ANIM_MotionBank && c.generation == generation && c.skeleton == skeleton &&
        c.count == count && c.joint == joint)
        return c;
    c.bank = ANIM_MotionBank;
    c.generation = generation;
    c.skeleton = skeleton;
    c.count = count;
    c.joint = joint;
    c.depth = 0;
    int depth = 0;
    for (int j = joint;;) {
        if (depth == count) return c;
        c.chain[depth++] = j;
        int16_t parent;
        std::memcpy(&parent, ANIM_MotionBank + skel->parents + 2 * j, sizeof parent);
        if (parent < 0) break;
        if (parent >= count) return c;
        j = parent;
    }
    for (int d = 0; d < depth; d++)
        std::memcpy(c.offset[d], ANIM_MotionBank + skel->offsets + 6 * c.chain[d],
                    sizeof c.offset[d]);
    c.depth = depth;
    return c;
}

// What a joint's position is worked out from besides the angles of its chain: the part,
// the chain and the frame's scalars, laid out as whole 8-byte words so that two of them are
// compared word by word (the scalars come from whole numbers, never -0 or NaN, so equal
// bits are equal values).
struct MemoKey {
    const ANIM_Part *part = nullptr;
    const uint8_t *bank = nullptr;
    uint32_t generation = 0;
    uint32_t skeleton = 0;
    int32_t joint = -1;
    int32_t depth = 0;
    float b = 0, w = 0, m = 0;
    int32_t yaw = 0;
    int32_t root[3] = {};
    int32_t unused = 0;
};
static_assert(sizeof(MemoKey) == 64, "a key is 8 whole words");

typedef uint64_t KeyWords __attribute__((vector_size(16)));

bool samekey(const MemoKey &x, const MemoKey &y) {
    KeyWords differ = {0, 0};
    for (size_t i = 0; i < sizeof(MemoKey); i += sizeof(KeyWords)) {
        KeyWords a, b;
        std::memcpy(&a, reinterpret_cast<const char *>(&x) + i, sizeof a);
        std::memcpy(&b, reinterpret_cast<const char *>(&y) + i, sizeof b);
        differ |= a ^ b;
    }
    return (differ[0] | differ[1]) == 0;
}

// A joint's three angles as the low 48 bits of its row of four (the pad left out).
constexpr uint64_t ANGLEBITS = 0xFFFFFFFFFFFFull;
uint64_t anglerow(const int16_t *a) {
    uint64_t v;
    std::memcpy(&v, a, sizeof v);
    return v & ANGLEBITS;
}

// What a joint's position was last worked out from, for a chain from the root: the key, and
// the angles of the joints it hangs from (its own turn it, not where it is), with the answer.
// The bones of the joint's grandparent are kept as well, which fix the chain above it: they
// are worked out from the same but for the two lowest joints' angles.
struct ChainMemo {
    MemoKey key;
    uint64_t angles[ANIM_MAXJOINTS] = {}; // of the chain's joints, from 1 up (anglerow)
    float bones[12] = {};                 // the grandparent's
    int32_t out[3] = {};                  // the joint's position
    // The answer before the last, when only the parent's angles differed from it (a head
    // turned, then posed by the animation again, and turned again): the parent's angles then
    // and the joint's position.
    bool other = false;
    uint64_t otherAngles = 0;
    int32_t otherOut[3] = {};
};

ChainMemo chainmemos[BONECACHES];

ChainMemo &chainmemo(const ANIM_Part *part) { return chainmemos[homeslot(part)]; }

} // namespace

void ANIM_GetJointPositionOnce(ANIM_Part *part, int joint, int32_t *out) {
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(static_cast<int>(part->skeleton));
    const int16_t *angles = ANIM_JointAngles(part);
    const float *bones = ANIM_BoneMatrices(part);
    const int mirrored = (part->flags & ANIM_MIRRORED) != 0;
    // Bones that would not be worked out afresh, and any part or joint out of the ordinary,
    // go the whole way.
    if (!skel || !angles || !bones || !ANIM_JointPositions(part) || joint < 0 ||
        joint >= skel->joints || joint >= part->poseJoints || joint >= bonecount(part, skel) ||
        (!part->bonesDirty && part->facing == part->bonesFacing &&
         part->bonesMirrored == mirrored && findcache(part, bones)))
        return ANIM_GetJointPosition(part, joint, out);
    // The joint and those it hangs from, up to the root; a parent out of range or a loop
    // leaves it to the whole way as well.
    const Chain &ch = chainof(skel, part->skeleton, bonecount(part, skel), joint);
    if (ch.depth == 0) return ANIM_GetJointPosition(part, joint, out);
    const int depth = ch.depth;
    const int32_t *position = ANIM_ActorPosition(part);
    MemoKey key;
    key.part = part;
    key.bank = ch.bank;
    key.generation = ch.generation;
    key.skeleton = ch.skeleton;
    key.joint = joint;
    key.depth = depth;
    framescalars(part, position, mirrored, key);
    // The part's bones stand as a fresh computation leaves them.
    part->bonesDirty = 0;
    part->bonesFacing = part->facing;
    part->bonesMirrored = static_cast<uint8_t>(mirrored);
    std::memcpy(part->bonesPosition, position, sizeof part->bonesPosition);
    // The chain mostly stands as it stood when this part last asked: the joints from the
    // root down to the joint's grandparent nearly always (the head turn asks again after
    // turning only the neck), the whole chain often (a figure standing still).
    ChainMemo &memo = chainmemo(part);
    const bool same = samekey(memo.key, key);
    // The highest chain joint from 1 up whose angles are not the memo's (0: none).
    int changed = 0;
    if (same)
        for (int d = depth - 1; d >= 1; d--)
            if (anglerow(angles + 4 * ch.chain[d]) != memo.angles[d]) {
                changed = d;
                break;
            }
    if (same && changed == 0) {
        std::memcpy(out, memo.out, sizeof memo.out);
        return;
    }
    // Only the parent's angles differ: the answer before the last may be theirs.
    const bool parentonly = same && changed == 1;
    if (parentonly && memo.other && anglerow(angles + 4 * ch.chain[1]) == memo.otherAngles) {
        std::swap(memo.otherAngles, memo.angles[1]);
        std::swap(memo.otherOut, memo.out);
        std::memcpy(out, memo.out, sizeof memo.out);
        return;
    }
    // The answer kept now becomes the one before the last, when the next differs from it
    // in the parent's angles alone.
    memo.other = parentonly;
    if (parentonly) {
        memo.otherAngles = memo.angles[1];
        std::memcpy(memo.otherOut, memo.out, sizeof memo.otherOut);
    }
    // Each joint's bones go into the buffer its parent's are not in.
    float work[2][12];
    const float *q = nullptr;
    float *r = work[0];
    int from = depth - 1;
    if (depth > 2 && same && changed == 1) {
        q = memo.bones;
        from = 1;
    }
    for (int d = from; d >= 1; d--) {
        posejointfrom(angles + 4 * ch.chain[d], key.yaw, key.b, key.w, key.m, key.root,
                      ch.offset[d], q, r);
        if (d == 2) std::memcpy(memo.bones, r, sizeof memo.bones);
        q = r;
        r = r == work[0] ? work[1] : work[0];
    }
    // The joint's own bones: only where it stands is asked for, not how it is turned.
    posetranslation(key.root, ch.offset[0], q, r);
    for (int i = 0; i < 3; i++) out[i] = clamp16(r[9 + i]) >> 2;
    memo.key = key;
    // Above the highest joint changed the memo's angles are the pose's already.
    const int stored = same ? changed + 1 : depth;
    for (int d = 1; d < stored; d++) memo.angles[d] = anglerow(angles + 4 * ch.chain[d]);
    std::memcpy(memo.out, out, sizeof memo.out);
}

void ANIM_GetJointPosition(ANIM_Part *part, int joint, int32_t *out) {
    int32_t *position = ANIM_ActorPosition(part);
    std::memcpy(out, position, 3 * sizeof(int32_t));
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(static_cast<int>(part->skeleton));
    const int16_t *joints = ANIM_JointPositions(part);
    if (!skel || !joints || joint < 0 || joint >= skel->joints || joint >= part->poseJoints) return;
    // Only the joint asked for and the ones it hangs from are worked out.
    if (BoneCache *c = refresh(part, position, (part->flags & ANIM_MIRRORED) != 0))
        if (joint < c->in().count) posecached(part, *c, joint);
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

uint32_t ANIM_tagsDispatched = 0;

void ANIM_DispatchEventTag(int32_t tag, int pitcherBank, ANIM_Part *part) {
    ANIM_tagsDispatched++;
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
