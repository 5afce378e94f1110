// Motion playback: starting and chaining sequences, the playback clock with its callbacks,
// and the keyframe stepper that turns packed keyframes into the pose of a sequence tick.
#include "anim.h"

#include "animfix.h"
#include "fixmath.h"

#include <cstring>
#include <vector>

ANIM_GameLink ANIM_link{};

namespace {

constexpr int MAXCALLBACKS = 64;
ANIM_Callback callbacks[MAXCALLBACKS];

bool replayplaying() { return ANIM_link.replayPlaying && ANIM_link.replayPlaying(); }

// Into -4096..4096 by whole turns of 8192: a value above 4096 comes down as far as 4096, one
// below -4096 up as far as -4096, and each end of the range stays as it is.
int16_t wrapangle(int32_t a) {
    const int32_t off = 4095 + (a < 0); // without a branch: the sign is anybody's guess
    return static_cast<int16_t>(((a + off) & 8191) - off);
}

// Every joint's angles (three and a pad, as the pose buffers hold them).
struct Pose {
    int16_t angle[ANIM_MAXJOINTS][4];
};

// A joint's row of angles taken whole: its three angles and the pad (which stays as it is),
// with 32-bit lanes for their sums.
typedef int16_t Row __attribute__((vector_size(8)));
typedef int32_t WideRow __attribute__((vector_size(16)));

Row loadrow(const int16_t *p) {
    Row r;
    std::memcpy(&r, p, sizeof r);
    return r;
}

// The three angles of from into the row at to, its pad kept.
void putangles(int16_t *to, Row from) {
    const Row pad = {0, 0, 0, -1};
    const Row r = (from & ~pad) | (loadrow(to) & pad);
    std::memcpy(to, &r, sizeof r);
}

// Two joints' rows taken whole, as unsigned 16-bit lanes (their sums wrap as the low bits
// of the true sums do), and the lanes of their pads.
typedef uint16_t Rows __attribute__((vector_size(16)));
constexpr Rows ROWPADS = {0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF};

Rows loadrows(const int16_t *p) {
    Rows r;
    std::memcpy(&r, p, sizeof r);
    return r;
}

// Rows j and j + 1 of from into to, the pads of to kept.
inline void copytworows(int16_t *to, const int16_t (*from)[4], int j) {
    const Rows r = (loadrows(from[j]) & ~ROWPADS) | (loadrows(to + 4 * j) & ROWPADS);
    std::memcpy(to + 4 * j, &r, sizeof r);
}

// The three angles of each of the first joints rows of from into to, the pads of to kept.
void copyangles(int16_t *to, const int16_t (*from)[4], int joints) {
    if (joints == ANIM_MAXJOINTS) {
        // The player skeleton, nearly every copy: the rows in one run without a loop.
        static_assert(ANIM_MAXJOINTS % 2 == 0);
#pragma GCC unroll 10
        for (int j = 0; j < ANIM_MAXJOINTS; j += 2) copytworows(to, from, j);
        return;
    }
    int j = 0;
    for (; j + 2 <= joints; j += 2) copytworows(to, from, j);
    if (j < joints) putangles(to + 4 * j, loadrow(from[j]));
}

// A sequence's keyframes as the stepper reads them, worked out the first time the sequence
// plays after its bank was loaded. Per keyframe: the decoded values; the pose it leads to
// from the first keyframe (each joint's angles, as decoding them one after another on top
// of each other leaves them); and, after the first, the per-tick steps from the pose before.
// A part that decodes the keyframes in order from the first holds these poses and takes the
// steps from them, so those are copied rather than worked out again; any part whose pose
// is not the one expected works its own out as before.
struct Keyframes {
    const void *bank = nullptr; // the bytes they were decoded from
    uint32_t generation = 0;
    int values = 0;    // values a keyframe decodes to
    int keyframes = 0; // keyframes read
    int joints = 0;    // joints of the poses (at most ANIM_MAXJOINTS)
    std::vector<int16_t> decoded;
    std::vector<uint8_t> decodes; // the keyframe decodes
    std::vector<uint8_t> chained; // it and every keyframe before it decode
    std::vector<Pose> poses;
    std::vector<Pose> steps;
};
Keyframes mainkeys[ANIM_MAINSEQUENCES];
Keyframes pitcherkeys[ANIM_PBANKSEQUENCES];

// The keyframes of a sequence of a loaded bank (h its header), worked out when they are not.
Keyframes &keyframesof(int id, const ANIM_SequenceHeader *h) {
    const bool pitcher = id & ANIM_PITCHERBIT;
    Keyframes &d = pitcher ? pitcherkeys[id & 0x7FFF] : mainkeys[id];
    const void *bank = pitcher ? static_cast<const void *>(ANIM_PitcherBank)
                               : static_cast<const void *>(ANIM_MotionBank);
    const int values = 3 * h->joints + 4;
    if (d.bank == bank && d.generation == ANIM_BankGeneration() && d.values == values &&
        d.keyframes == h->keyframes)
        return d;
    d.bank = bank;
    d.generation = ANIM_BankGeneration();
    d.values = values;
    d.keyframes = h->keyframes;
    d.joints = h->joints < ANIM_MAXJOINTS ? h->joints : ANIM_MAXJOINTS;
    const size_t count = static_cast<size_t>(h->keyframes);
    d.decoded.assign(static_cast<size_t>(values) * count, 0);
    d.decodes.assign(count, 0);
    d.chained.assign(count, 0);
    d.poses.assign(count, Pose{});
    d.steps.assign(count, Pose{});
    bool chain = true;
    for (size_t k = 0; k < count; k++) {
        int32_t available = 0;
        const uint8_t *bytes = ANIM_KeyframeBytes(id, static_cast<int>(k), &available);
        int16_t *v = &d.decoded[static_cast<size_t>(values) * k];
        d.decodes[k] = bytes && ANIM_DecodeKeyframe(v, values, bytes, available) >= 0;
        chain = chain && d.decodes[k];
        d.chained[k] = chain;
        if (!chain) continue;
        const int n = static_cast<uint16_t>(v[values - 1]) & 0xFF;
        for (int j = 0; j < d.joints; j++)
            for (int a = 0; a < 3; a++) {
                const int32_t value = v[3 + 3 * j + a];
                d.poses[k].angle[j][a] =
                    k == 0 ? wrapangle(value) : wrapangle(d.poses[k - 1].angle[j][a] + value);
                if (k > 0)
                    d.steps[k].angle[j][a] =
                        ANIM_AngleStep(d.poses[k - 1].angle[j][a], d.poses[k].angle[j][a], n);
            }
    }
    return d;
}

// Everything one evaluation needs about the part's sequence.
struct Eval {
    ANIM_Part *part;
    int32_t *position;
    const ANIM_SequenceHeader *h;
    int16_t *angles;
    int joints; // joints written into the pose buffers
    int values; // values of a keyframe
    bool absolute;
    bool replay;
    int32_t frame; // the target tick F
    const Keyframes *keys;
    // The pose, root and absolute root stand at the target of the keyframe last decoded and
    // nothing has run since that could move them: the next move there is already made.
    bool atTarget;
};

void dispatchpending(Eval &e) {
    ANIM_Part *p = e.part;
    if (p->pendingTag && !e.replay)
        ANIM_DispatchEventTag(p->pendingTag, (p->sequence & ANIM_PITCHERBIT) != 0, p);
    p->pendingTag = 0;
}

void forget(ANIM_Part *p) {
    p->keyIndex = -1;
    p->decodedTicks = -1;
    p->stepState = 0;
    p->keyTick = 0;
    p->pendingTag = 0;
}

// Moves the absolute root to a new 16.16 value and the position with its whole part.
void moveabsolute(Eval &e, int axis, int32_t value) {
    ANIM_Part *p = e.part;
    const int32_t before = p->absRoot[axis] >> 16;
    p->absRoot[axis] = value;
    e.position[axis == 0 ? 0 : 2] += (value >> 16) - before;
}

void onestep(Eval &e) {
    ANIM_Part *p = e.part;
    // Each angle plus its step, wrapped as wrapangle wraps it: two joints' angles at once.
    // The wrap reads the sum's low 13 bits, which the 16-bit sum keeps, and its sign, which
    // is the 16-bit sum's unless the addition overflowed.
    int16_t *angles = e.angles;
    const int joints = e.joints;
    int j = 0;
    for (; j + 2 <= joints; j += 2) {
        const Rows a = loadrows(angles + 4 * j), step = loadrows(p->angleStep[j]);
        const Rows sum = a + step;
        const Rows negative = (sum ^ (~(a ^ step) & (a ^ sum))) >> 15;
        const Rows off = 4095 + negative;
        const Rows r = ((((sum + off) & 8191) - off) & ~ROWPADS) | (a & ROWPADS);
        std::memcpy(angles + 4 * j, &r, sizeof r);
    }
    if (j < joints) {
        const WideRow sum = __builtin_convertvector(loadrow(angles + 4 * j), WideRow) +
                            __builtin_convertvector(loadrow(p->angleStep[j]), WideRow);
        const WideRow off = 4095 - (sum >> 31);
        putangles(angles + 4 * j, __builtin_convertvector(((sum + off) & 8191) - off, Row));
    }
    for (int i = 0; i < 3; i++)
        p->rootOffset[i] = static_cast<int16_t>(p->rootOffset[i] + p->rootStep[i]);
    if (e.absolute)
        for (int a = 0; a < 2; a++) moveabsolute(e, a, p->absRoot[a] + p->absStep[a]);
    p->keyTick++;
}

// The pose at the end of the keyframe last decoded.
void reachtarget(Eval &e) {
    if (e.atTarget) {
        e.atTarget = false;
        return;
    }
    ANIM_Part *p = e.part;
    copyangles(e.angles, p->targetAngle, e.joints);
    std::memcpy(p->rootOffset, p->rootAccum, sizeof p->rootOffset);
    if (e.absolute)
        for (int a = 0; a < 2; a++) moveabsolute(e, a, p->absTarget[a]);
    p->stepState = 0;
}

// Decodes the next keyframe on top of the pose reached so far. Answers its exponent n,
// or -1 when there is none.
int decodenext(Eval &e) {
    ANIM_Part *p = e.part;
    if (p->keyIndex + 1 >= e.h->keyframes) return -1;
    const Keyframes &keys = *e.keys;
    const size_t next = static_cast<size_t>(p->keyIndex + 1);
    if (!keys.decodes[next]) return -1;
    const int16_t *v = &keys.decoded[static_cast<size_t>(keys.values) * next];
    const int k = ++p->keyIndex;
    // A keyframe after the first starts where the one before it ended.
    if (k > 0) reachtarget(e);
    const uint16_t duration = static_cast<uint16_t>(v[e.values - 1]);
    const int n = duration & 0xFF;
    const size_t rows = sizeof(Pose::angle[0]) * static_cast<size_t>(keys.joints);
    if (keys.chained[next] &&
        (k == 0 || std::memcmp(p->targetAngle, keys.poses[next - 1].angle, rows) == 0)) {
        // The pose reached is the one before: the keyframe leads to its own.
        copyangles(p->targetAngle[0], keys.poses[next].angle, keys.joints);
    } else {
        for (int j = 0; j < keys.joints; j++)
            for (int a = 0; a < 3; a++) {
                const int32_t value = v[3 + 3 * j + a];
                p->targetAngle[j][a] =
                    k == 0 ? wrapangle(value) : wrapangle(p->targetAngle[j][a] + value);
            }
    }
    // Root values: y by the body scale, x and z by the stride scale (x mirrored for a
    // right-hander), 32 steps to a quarter unit, turned by the facing.
    const bool mirrored = p->flags & ANIM_MIRRORED;
    int32_t sx = ANIMFIX_Mul(v[0] * 32, p->strideScale);
    const int32_t sy = ANIMFIX_Mul(v[1] * 32, p->bodyScale);
    const int32_t sz = ANIMFIX_Mul(v[2] * 32, p->strideScale);
    if (!mirrored) sx = -sx;
    int32_t s, c;
    fixsincos((1024 - p->facing) & 1023, &s, &c);
    const int32_t rx = ANIMFIX_Mul(sx, c) + ANIMFIX_Mul(sz, s);
    const int32_t rz = ANIMFIX_Mul(sz, c) - ANIMFIX_Mul(sx, s);
    if (e.absolute) {
        // x and z carry the actor; 1/32 quarter units are 1/128 world units.
        p->absTarget[0] = p->absRoot[0] + rx * 512;
        p->absTarget[1] = p->absRoot[1] + rz * 512;
        p->rootAccum[0] = p->rootAccum[2] = 0;
        p->rootAccum[1] = static_cast<int16_t>(k == 0 ? sy : p->rootAccum[1] + sy);
    } else if (k == 0) {
        p->rootAccum[0] = static_cast<int16_t>(rx);
        p->rootAccum[1] = static_cast<int16_t>(sy);
        p->rootAccum[2] = static_cast<int16_t>(rz);
    } else {
        p->rootAccum[0] = static_cast<int16_t>(p->rootAccum[0] + rx);
        p->rootAccum[1] = static_cast<int16_t>(p->rootAccum[1] + sy);
        p->rootAccum[2] = static_cast<int16_t>(p->rootAccum[2] + rz);
    }
    p->decodedTicks += 1 << n;
    if ((duration >> 8) && !e.replay) {
        p->pendingTag = static_cast<int32_t>((static_cast<uint32_t>(p->sequence) << 16) |
                                             static_cast<uint32_t>(p->decodedTicks));
        // Reached or passed in this evaluation: it fires now, once.
        if (p->decodedTicks <= e.frame) dispatchpending(e);
    }
    return n;
}

// Starts stepping inside the keyframe just decoded, from its start up to the target tick.
void startstepping(Eval &e, int n) {
    ANIM_Part *p = e.part;
    p->stepState = 2;
    p->keyTicksMinus1 = static_cast<int16_t>((1 << n) - 1);
    p->keyTick = 0;
    const Keyframes &keys = *e.keys;
    const size_t k = static_cast<size_t>(p->keyIndex);
    const size_t rows = sizeof(Pose::angle[0]) * static_cast<size_t>(e.joints);
    if (k > 0 && keys.chained[k] &&
        std::memcmp(p->targetAngle, keys.poses[k].angle, rows) == 0 &&
        std::memcmp(e.angles, keys.poses[k - 1].angle, rows) == 0) {
        // From the keyframe before's pose to this one's: the steps worked out for them.
        copyangles(p->angleStep[0], keys.steps[k].angle, e.joints);
    } else {
        for (int j = 0; j < e.joints; j++)
            for (int a = 0; a < 3; a++)
                p->angleStep[j][a] = ANIM_AngleStep(e.angles[4 * j + a], p->targetAngle[j][a], n);
    }
    for (int i = 0; i < 3; i++)
        p->rootStep[i] = static_cast<int16_t>(ANIM_RootStep(p->rootOffset[i], p->rootAccum[i], n));
    if (e.absolute)
        for (int a = 0; a < 2; a++) p->absStep[a] = (p->absTarget[a] - p->absRoot[a]) / (1 << n);
    const int32_t start = p->decodedTicks - (1 << n);
    while (p->keyTick < e.frame - start) onestep(e);
}

void step(Eval &e) {
    ANIM_Part *p = e.part;
    if (p->sequence != p->lastSequence || e.replay) {
        forget(p);
        p->absRoot[0] = p->absRoot[1] = 0;
    }
    const int32_t F = e.frame;
    bool restart = false;
    if (p->stepState == 2) {
        const int32_t start = p->decodedTicks - (p->keyTicksMinus1 + 1);
        if (F < p->decodedTicks) {
            if (F - start >= p->keyTick) {
                while (p->keyTick < F - start) onestep(e);
                return;
            }
            restart = true;
        } else {
            reachtarget(e);
            // Without an event tag to fire no handler runs before the next keyframe starts
            // from this pose (or the last is held): that move there finds it made.
            e.atTarget = !p->pendingTag || e.replay;
            dispatchpending(e);
        }
    }
    if (!restart && p->decodedTicks > F) restart = true;
    if (restart) {
        // A looping sequence with an absolute root carries the actor on through the end of
        // the lap before it starts over.
        if (e.absolute && (e.h->flags & ANIM_LOOP)) {
            if (p->stepState == 2) {
                reachtarget(e);
                dispatchpending(e);
            }
            const int32_t saved = e.frame;
            e.frame = 0x7FFFFFFF;
            while (decodenext(e) >= 0) {
            }
            e.frame = saved;
            reachtarget(e);
            p->pendingTag = 0;
        }
        forget(p);
    }
    int n = -1;
    while (p->decodedTicks < F) {
        n = decodenext(e);
        if (n < 0) break;
    }
    if (p->decodedTicks <= F || n < 0) {
        if (p->keyIndex >= 0) reachtarget(e);
        return;
    }
    startstepping(e, n);
}

int32_t sequencelength(int id) { return ANIM_GetSequenceLength(id); }

} // namespace

int16_t ANIM_AngleStep(int32_t from, int32_t to, int exponent) {
    // Both taken into -4096..4096; the shorter way round wins, a tie goes forward when the
    // new angle is the larger; a backward step shifts its size, not the negative value.
    from = wrapangle(from);
    to = wrapangle(to);
    const int32_t forward = (to - from) & 8191;
    const int32_t backward = (from - to) & 8191;
    bool ahead = forward < backward;
    if (forward == backward) ahead = to > from;
    return static_cast<int16_t>(ahead ? forward >> exponent : -(backward >> exponent));
}

int32_t ANIM_RootStep(int32_t from, int32_t to, int exponent) {
    const int32_t d = to - from;
    return d >= 0 ? d >> exponent : -((-d) >> exponent);
}

int ANIM_RegisterCallback(ANIM_Callback callback) {
    if (!callback) return 0;
    for (int i = 1; i < MAXCALLBACKS; i++)
        if (callbacks[i] == callback) return i;
    for (int i = 1; i < MAXCALLBACKS; i++)
        if (!callbacks[i]) {
            callbacks[i] = callback;
            return i;
        }
    return 0;
}

ANIM_Callback ANIM_CallbackOf(uint32_t id) {
    return id > 0 && id < MAXCALLBACKS ? callbacks[id] : nullptr;
}

void ANIM_SetCallback(ANIM_Part *part, ANIM_Callback callback, int32_t frame) {
    part->callback = static_cast<uint32_t>(ANIM_RegisterCallback(callback));
    part->callbackFrame = frame;
}

void ANIM_StartSequenceFull(ANIM_Part *part, int sequence, int facing, int start, int32_t speed,
                            int32_t stride) {
    if (part->flags & ANIM_LOCKED) return;
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(sequence);
    if (!h) return;
    if (part->ownerPlayer && ANIM_link.eventField)
        if (uint16_t *field = ANIM_link.eventField(static_cast<int>(part->ownerPlayer) - 1))
            *field = 0;
    const int32_t length = sequencelength(sequence);
    part->seqLength = static_cast<int16_t>(length);
    part->skeleton = h->joints == ANIM_MAXJOINTS ? 1 : 2;
    if (facing != 1024) part->facing = facing & 1023;
    int32_t frame = start < 0 ? part->frame : start;
    if (frame > length - 1) frame = length - 1;
    if (frame < 0) frame = 0;
    part->sequence = sequence;
    part->frame = frame;
    part->clock = frame << 16;
    if (speed > 0) part->speed = speed;
    if (stride > 0) part->strideScale = stride;
    part->callback = 0;
    part->callbackFrame = 0;
    part->flags = (part->flags & ANIM_KEEPFLAGS) | (h->flags & 0xFF);
    // A start always poses afresh, even when it restarts the sequence shown.
    part->lastSequence = -1;
    part->lastFrame = -1;
}

void ANIM_StartSequence(ANIM_Part *part, int sequence, int facing, int start) {
    ANIM_StartSequenceFull(part, sequence, facing, start, 0x10000, part->bodyScale);
}

void ANIM_StartSequenceSpeed(ANIM_Part *part, int sequence, int facing, int start, int32_t speed) {
    ANIM_StartSequenceFull(part, sequence, facing, start, speed, part->bodyScale);
}

void ANIM_StartSequenceScaled(ANIM_Part *part, int sequence, int facing, int start,
                              int32_t factor) {
    ANIM_StartSequenceFull(part, sequence, facing, start, 0x10000,
                           ANIMFIX_Mul(part->bodyScale, factor));
}

void ANIM_ChainSequence(ANIM_Part *part, int sequence, int facing, int32_t factor) {
    part->nextSequence = sequence;
    part->nextFacing = facing;
    part->nextStride =
        factor == ANIM_FACTORBASE ? part->bodyScale : ANIMFIX_Mul(part->bodyScale, factor);
}

void ANIM_ComputeRootTravel(int sequence, int facing, int32_t scale, int32_t *out, int mirrored) {
    out[0] = out[1] = out[2] = 0;
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(sequence);
    if (!h) return;
    const int32_t x = mirrored ? -h->travelx : h->travelx, z = h->travelz;
    int32_t s, c;
    fixsincos((1024 - facing) & 1023, &s, &c);
    out[0] = ANIMFIX_Mul((ANIMFIX_Mul(x, c) + ANIMFIX_Mul(z, s)) / 4, scale);
    out[2] = ANIMFIX_Mul((ANIMFIX_Mul(z, c) - ANIMFIX_Mul(x, s)) / 4, scale);
}

void ANIM_GetRootTravel(int sequence, int32_t *x, int32_t *z) {
    int32_t out[3];
    ANIM_ComputeRootTravel(sequence, 0, 0x10000, out, 0);
    *x = out[0];
    *z = out[2];
}

int32_t ANIM_TicksRemaining(const ANIM_Part *part) {
    const int rate = ANIM_GetSequenceRate(part->sequence);
    if (rate <= 0) return 0;
    const int64_t left = (int64_t{sequencelength(part->sequence)} - part->frame) * 600 / rate;
    return ANIMFIX_Mul(static_cast<int32_t>(left), part->speed);
}

void ANIM_UpdateHandedness(ANIM_Part *part) {
    if (!part->ownerPlayer || replayplaying()) return;
    const int player = static_cast<int>(part->ownerPlayer) - 1;
    const uint32_t bits = ANIM_link.roleBits ? ANIM_link.roleBits(player) : part->flags;
    const uint32_t before = part->flags;
    part->flags = (part->flags & ~0x380u) | (bits & 0x380u);
    if (((before ^ part->flags) & 0x380u) && ANIM_link.rolesChanged) ANIM_link.rolesChanged(player);
    part->flags = (part->flags & ~0x400u) | (bits & 0x400u);
}

namespace {

void updateactor(ANIM_Part *part, int32_t *position, bool roles) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(part->sequence);
    if (!h) return;
    part->seqLength = static_cast<int16_t>(sequencelength(part->sequence));
    if (roles) ANIM_UpdateHandedness(part);
    if (part->sequence == part->lastSequence && part->frame == part->lastFrame) {
        ANIM_ApplyHeadLook(part);
        return;
    }
    int16_t *angles = ANIM_JointAngles(part);
    if (angles && part->poseJoints > 0) {
        Eval e{};
        e.part = part;
        e.position = position;
        e.h = h;
        e.angles = angles;
        e.joints = h->joints < part->poseJoints ? h->joints : part->poseJoints;
        e.values = 3 * h->joints + 4;
        e.absolute = h->flags & ANIM_ABSROOT;
        e.replay = replayplaying();
        e.keys = &keyframesof(part->sequence, h);
        int32_t f = part->frame;
        if (f > part->seqLength - 1) f = part->seqLength - 1;
        if (f < 0) f = 0;
        e.frame = f;
        if (e.absolute) {
            const int32_t before[3] = {position[0], position[1], position[2]};
            step(e);
            const bool moved = before[0] != position[0] || before[2] != position[2];
            if (moved &&
                (e.replay || part->rootLock ||
                 (ANIM_link.segmentHitsWall && ANIM_link.segmentHitsWall(before, position))))
                std::memcpy(position, before, sizeof before);
        } else {
            step(e);
        }
        if ((h->flags & ANIM_ROOTFIXED) || part->rootLock) {
            part->rootOffset[0] = part->rootOffset[2] = 0;
            part->rootLock = 0;
        }
    }
    part->bonesDirty = 1;
    part->lastSequence = part->sequence;
    part->lastFrame = part->frame;
    ANIM_ApplyHeadLook(part);
}

} // namespace

void ANIM_UpdateActor(ANIM_Part *part, int32_t *position) { updateactor(part, position, true); }

void ANIM_UpdateActorRolesKept(ANIM_Part *part, int32_t *position) {
    updateactor(part, position, false);
}

void ANIM_AdvanceFrame(ANIM_Part *part, int32_t *position) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(part->sequence);
    if (!h) return;
    const int32_t length = sequencelength(part->sequence);
    part->seqLength = static_cast<int16_t>(length);
    part->skeleton = h->joints == ANIM_MAXJOINTS ? 1 : 2;
    const int64_t t = ANIM_link.ticksPending ? ANIM_link.ticksPending() : 1;
    const int64_t end = int64_t{length} << 16;
    // One product in 64 bits, divided once.
    int64_t clock = part->clock + t * part->speed * h->rate / 600;
    if (clock < 0) clock = 0;
    const int32_t oldframe = part->frame;
    const int64_t newframe = clock >> 16;
    if (newframe == oldframe) {
        part->clock = static_cast<int32_t>(clock < end ? clock : end - 1);
    } else if (h->flags & ANIM_LOOP) {
        part->clock = static_cast<int32_t>(clock % end);
        part->frame = part->clock >> 16;
    } else if (clock < end) {
        part->clock = static_cast<int32_t>(clock);
        part->frame = static_cast<int32_t>(newframe);
        const int32_t c = part->callbackFrame;
        if (part->callback && c > 0 && oldframe < c && c <= part->frame) {
            ANIM_Callback cb = ANIM_CallbackOf(part->callback);
            part->callback = 0;
            if (cb) cb(part);
        }
    } else {
        part->clock = static_cast<int32_t>(end - 1);
        part->frame = length - 1;
        bool same = true;
        if (!(part->flags & ANIM_ENDED)) {
            // A frame callback whose frame this step ran past still fires, before the end.
            const int32_t c = part->callbackFrame;
            if (part->callback && c > 0 && oldframe < c) {
                ANIM_Callback cb = ANIM_CallbackOf(part->callback);
                const int32_t sequence = part->sequence, clockwas = part->clock;
                part->callback = 0;
                if (cb) cb(part);
                // The callback may have started another motion; that one has not ended.
                same = part->sequence == sequence && part->clock == clockwas &&
                       !(part->flags & ANIM_ENDED);
            }
        }
        if (same && !(part->flags & ANIM_ENDED)) {
            part->flags |= ANIM_ENDED;
            part->flags &= ~ANIM_LOCKED;
            if (part->callback && part->callbackFrame == 0)
                if (ANIM_Callback cb = ANIM_CallbackOf(part->callback)) cb(part);
            if ((part->flags & ANIM_ENDED) && part->nextSequence != ANIM_NOSEQUENCE) {
                const int next = part->nextSequence;
                ANIM_StartSequenceFull(part, next, part->nextFacing, 0, 0x10000, part->nextStride);
                part->nextSequence = ANIM_NOSEQUENCE;
            }
        }
    }
    ANIM_UpdateActor(part, position);
}
