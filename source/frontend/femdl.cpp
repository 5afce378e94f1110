// The preview model's figure: posing, placing and drawing it.
#include "femdl.h"

#include "animfix.h"
#include "fixmath.h"
#include "install.h"
#include "linpoly.h"
#include "loadfile.h"
#include "mem.h"
#include "playerdb.h"
#include "r3dplayers.h"
#include "r3dview.h"
#include "scaleshp.h"
#include "view.h"

#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

#include <algorithm>

// Keeps one preview figure in a single heap block and moves, poses and draws it. FEMDL_Init loads
// and checks the motion file; the view and attribute setters then choose the sequence, hand,
// outfit and glide targets. FEMDL_Advance steps the sequence and the glides, and FEMDL_Render
// transforms, projects, sorts and draws the result. They share the block behind this pointer,
// which is null before FEMDL_Init succeeds and after FEMDL_Free; the calls that need the block
// return at once on null.
FEMDL_Def *FEMDL_def = nullptr;

namespace {

// A reference to the pointer itself, so that setting D in FEMDL_Init and FEMDL_Free also changes
// FEMDL_def for other files.
FEMDL_Def *&D = FEMDL_def;

// Three position values, then five angles in 65536ths of a turn: 32768 is half a turn, 5461 about
// 30 degrees.
constexpr int32_t fullBodyCamera[FEMDL_CAMERAVALUES] = {0, 288, 1120, 0, 32768, 0, 5461, 4095};
// The spin counts 1024 to a turn, so 100 is about 35 degrees.
constexpr int32_t HALFTURN = 512, FACETURN = 100;

void release(void *block) {
    if (block) releasememadr(block);
}

// A rate of 1200 moves the sequence one tick for each tick given to FEMDL_Advance, a rate of 600
// half a tick.
int sequenceRate(int s) {
    uint16_t rate;
    std::memcpy(&rate, D->motion + FEMDL_SEQUENCERECORDS + 16 * s + 2, 2);
    return rate;
}

// Leaves posedSequence and posedTick alone: the next FEMDL_PoseAt compares against them and blends
// from the figure as it stands.
void startSequence(int s, int loops) {
    D->sequence = s;
    D->loops = loops;
    D->tick = 0;
    D->position16 = 0;
    D->length = D->seqTotals[s];
}

// The outfit: batting, or by position the catcher's (position 0) or the fielder's.
void applyOutfit(int pose) { FEMDL_DressOutfit(pose); }
int outfitByPosition() { return D->position == 0 ? FEMDL_POSECATCHER : FEMDL_POSEFIELDER; }

// A view change: the sequence from tick 0, the hand, and both glides from where they are.
void setView(int view, const int32_t *camera, int32_t spin, int sequence, int loops, int mirrored, int pose) {
    if (!D) return;
    // Asking for the current view again changes only the outfit, so the sequence and the glides
    // run on undisturbed.
    if (D->view == view) {
        applyOutfit(pose);
        return;
    }
    D->view = view;
    startSequence(sequence, loops);
    D->mirrored = mirrored;
    std::copy(D->camera, D->camera + FEMDL_CAMERAVALUES, D->cameraFrom);
    std::copy(camera, camera + FEMDL_CAMERAVALUES, D->cameraTo);
    D->cameraProgress = 0;
    D->spinFrom = D->spin;
    D->spinTo = spin;
    D->spinProgress = 0;
    applyOutfit(pose);
}

void backCamera(int32_t *camera) {
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, camera);
    // The camera's height follows the figure's: a height factor of 1.25 in 16.16 gives 480.
    camera[1] = int32_t(int64_t{384} * D->heightScale / FEMDL_ONE);
    camera[2] = 512;
}

// A weighted mean, rounded to nearest: e of 0 gives `from` and FEMDL_ONE gives `to`, exactly.
// Halfway from 288 to 384 is 336. The products need 64 bits, since FEMDL_ONE times the camera's
// 32768 is already 2^31.
int32_t glide(int32_t e, int32_t from, int32_t to) {
    return int32_t((int64_t{e} * to + int64_t{FEMDL_ONE - e} * from + FEMDL_ONE / 2) >> 16);
}

// Into -4096..4096, as the game's playback holds its angles (both ends kept).
int16_t wrapangle(int32_t a) {
    // A turn is 8192. 5000 becomes -3192 and 4097 becomes -4095, while 4096 stays.
    if (a > 4096) a -= 8192 * ((a + 4095) / 8192);
    if (a < -4096) a += 8192 * ((-a + 4095) / 8192);
    return int16_t(a);
}

const ANIM_SequenceHeader *sequenceHeader(int s) {
    return reinterpret_cast<const ANIM_SequenceHeader *>(D->motion + FEMDL_SEQUENCERECORDS + 16 * s);
}

// The values of a sequence's key k, its root already scaled and turned: the duration
// exponent, or -1 when the key cannot be read.
int decodeKey(const ANIM_SequenceHeader *h, int k, int16_t *v) {
    int32_t at;
    std::memcpy(&at, D->motion + h->keytable + 4 * k, 4);
    // Three root values, three angles for each joint, and a last word whose low five bits are the
    // duration exponent.
    const int values = 3 * h->joints + 4;
    if (at < 0 || at >= D->motionSize || ANIM_DecodeKeyframe(v, values, D->motion + at, D->motionSize - at) < 0)
        return -1;
    return v[values - 1] & 0x1F;
}

// A key's root movement: scaled by the height factor and turned by the spin.
void keyRoot(const int16_t *v, int32_t *out) {
    // The root is held in 32nds of a unit; FEMDL_TransformModel shifts the five extra bits off
    // again.
    const int32_t sx = ANIMFIX_Mul(v[0] * 32, D->heightScale);
    const int32_t sy = ANIMFIX_Mul(v[1] * 32, D->heightScale);
    const int32_t sz = ANIMFIX_Mul(v[2] * 32, D->heightScale);
    int32_t s, c;
    // The mask keeps the angle within one turn when the spin is zero or negative: a spin of -100
    // gives 1124, masked to 100.
    fixsincos((1024 - D->spin) & 1023, &s, &c);
    out[0] = ANIMFIX_Mul(sx, c) + ANIMFIX_Mul(sz, s);
    out[1] = sy;
    out[2] = ANIMFIX_Mul(sz, c) - ANIMFIX_Mul(sx, s);
}

const ANIM_Skeleton *outfitSkeleton(int model) {
    int32_t word0;
    // The low half of a body record's first word numbers its skeleton; project takes the vertex
    // count from the high half.
    std::memcpy(&word0, D->motion + FEMDL_BODYRECORDS + 40 * model, 4);
    return reinterpret_cast<const ANIM_Skeleton *>(D->motion + FEMDL_SKELETONS) + (word0 & 0xFFFF);
}

} // namespace

// Replays the sequence from its first key at each call, since later keys hold only changes, then
// blends between the two keys around the tick. The first key blends from the entry pose, so a new
// sequence starts without a jump.
void FEMDL_PoseAt(int sequence, int tick) {
    if (!D || sequence < 0 || sequence >= FEMDL_SEQUENCES) return;
    // A new sequence, or a tick that went back as in a loop or restart, makes the present figure
    // the entry pose.
    if (sequence != D->posedSequence || tick < D->posedTick) {
        std::memcpy(D->entryRoot, D->root, sizeof D->root);
        std::memcpy(D->entryAngles, D->angles, sizeof D->angles);
    }
    D->posedSequence = sequence;
    D->posedTick = tick;
    const ANIM_SequenceHeader *h = sequenceHeader(sequence);
    const int joints = std::min<int>(h->joints, ANIM_MAXJOINTS);
    int32_t fromRoot[3], toRoot[3];
    int16_t from[ANIM_MAXJOINTS][3], to[ANIM_MAXJOINTS][3];
    for (int i = 0; i < 3; i++) toRoot[i] = D->entryRoot[i];
    // Joints that the sequence does not have keep their entry angles.
    std::memcpy(to, D->entryAngles, sizeof to);
    // Starting at -1 puts the end of a key on its own last tick: a first key with exponent 3
    // covers ticks 0 to 7.
    int32_t end = -1;
    int n = -1;
    for (int k = 0; k < h->keyframes && end < tick; k++) {
        int16_t v[3 * ANIM_MAXJOINTS + 4];
        const int e = decodeKey(h, k, v);
        // An unreadable key ends the replay. The figure then holds the last key read, or the entry
        // pose when there was none.
        if (e < 0) break;
        n = e;
        std::memcpy(fromRoot, toRoot, sizeof fromRoot);
        std::memcpy(from, to, sizeof from);
        int32_t root[3];
        keyRoot(v, root);
        // The first key is absolute and each later one adds to the key before it. The angles below
        // follow the same rule and are wrapped after each sum.
        for (int i = 0; i < 3; i++) toRoot[i] = int16_t(k == 0 ? root[i] : toRoot[i] + root[i]);
        for (int j = 0; j < joints; j++)
            for (int a = 0; a < 3; a++)
                to[j][a] = wrapangle(v[3 + 3 * j + a] + (k == 0 ? 0 : to[j][a]));
        end += int32_t{1} << n;
    }
    if (n < 0 || end <= tick) {
        // On a key's last tick, or past the last key: the key's values as they stand.
        for (int i = 0; i < 3; i++) D->root[i] = int16_t(toRoot[i]);
        std::memcpy(D->angles, to, sizeof D->angles);
        return;
    }
    // Steps count from 1: with a first key of 8 ticks, tick 0 is already one step in, and tick 7
    // has taken the branch above. If the second key lasts 4 ticks, it ends at 11 and tick 8 is its
    // step 1.
    const int32_t steps = tick - (end - (int32_t{1} << n));
    for (int i = 0; i < 3; i++) D->root[i] = int16_t(fromRoot[i] + steps * ANIM_RootStep(fromRoot[i], toRoot[i], n));
    for (int j = 0; j < joints; j++)
        for (int a = 0; a < 3; a++)
            D->angles[j][a] = wrapangle(from[j][a] + steps * ANIM_AngleStep(from[j][a], to[j][a], n));
}

// Gives each joint twelve floats, a 3 by 3 matrix and then a position. The matrix comes from the
// joint's own angles and the common yaw; the position is the joint's offset carried through the
// parent's matrix. FEMDL_PoseAt has to set the angles and the root first.
void FEMDL_TransformModel() {
    if (!D) return;
    const ANIM_Skeleton *skel = outfitSkeleton(D->pose);
    const int count = std::min<int>(skel->joints, ANIM_MAXJOINTS);
    const auto *parent = reinterpret_cast<const int16_t *>(D->motion + skel->parents);
    const auto *offset = reinterpret_cast<const int16_t *>(D->motion + skel->offsets);
    const float b = float(D->heightScale) / 65536.0f, w = float(D->widthScale) / 65536.0f;
    // The plain figure is the right-hander as the game draws him (x reflected from the
    // bank's model space); the left-hander is that figure, turned, reflected back in x.
    const float m = D->mirrored ? 1.0f : -1.0f;
    // Eight times the spin's 1024 to a turn gives the angles' 8192: a spin of 512 becomes -4096.
    const int32_t yaw = -(1024 - D->spin) * 8;
    bool done[ANIM_MAXJOINTS] = {};
    // A parent may stand after its child in the table, so passes repeat until all joints are done.
    // The pass limit ends the loop when parent links are out of range or form a ring.
    for (int left = count, pass = 0; left > 0 && pass < count; pass++)
        for (int j = 0; j < count; j++) {
            const int p = parent[j];
            if (done[j] || (p >= 0 && (p >= count || !done[p]))) continue;
            const int16_t a[4] = {D->angles[j][0], D->angles[j][1], D->angles[j][2], 0};
            float *r = D->bones[j];
            ANIM_JointRotation(a, yaw, b, w, m, r);
            if (p < 0) {
                // The root's x takes the same sign as the body, so a mirrored figure also moves
                // mirrored.
                r[9] = m * float(D->root[0] >> 5);
                r[10] = float(D->root[1] >> 5);
                r[11] = float(D->root[2] >> 5);
            } else {
                const float *q = D->bones[p];
                const float ox = offset[3 * j], oy = offset[3 * j + 1], oz = offset[3 * j + 2];
                for (int i = 0; i < 3; i++) r[9 + i] = q[3 * i] * ox + q[3 * i + 1] * oy + q[3 * i + 2] * oz + q[9 + i];
            }
            done[j] = true;
            left--;
        }
    // FEMDL_Render hangs the bat from the position of joint 8.
    if (count > 8) std::copy(D->bones[8] + 9, D->bones[8] + 12, D->batJoint);
}

namespace {

const ANIM_BodyModel *bodyModel(int m) {
    return reinterpret_cast<const ANIM_BodyModel *>(D->motion + FEMDL_BODYRECORDS + 40 * m);
}

uint16_t rdu16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// One body model's vertices posed by its bones, projected, and its faces put on the depth
// list (mean depth; kind in the top byte, face index below).
struct Projected {
    // The three arrays run in parallel, one element per vertex, so a face's vertex numbers index
    // them all.
    std::vector<VIEW_Point> points;
    std::vector<VIEW_ScreenPoint> screen;
    std::vector<float> depths;
};

// listFaces adds 1 to the kind for the quad table, so each quad kind must directly follow its
// triangle kind. FEMDL_Render tells bat from figure by comparing with BATTRI, so the bat's kinds
// must stay last.
enum : int32_t { FIGURETRI = 0, FIGUREQUAD = 1, BATTRI = 2, BATQUAD = 3 };

void listFaces(const ANIM_BodyModel *m, const Projected &p, int32_t kind, std::vector<int32_t> &keys,
               std::vector<int32_t> &faces) {
    const struct {
        int32_t count, at, stride, corners;
        float mean;
    } tables[2] = {{m->word[6], m->word[7], ANIM_TRIANGLEBYTES, 3, 0.3333f},
                   {m->word[8], m->word[9], ANIM_QUADBYTES, 4, 0.25f}};
    for (int t = 0; t < 2; t++)
        for (int32_t f = 0; f < tables[t].count; f++) {
            const uint8_t *face = D->motion + tables[t].at + tables[t].stride * f;
            float sum = 0;
            for (int c = 0; c < tables[t].corners; c++) sum += p.depths[rdu16(face + 2 * c)];
            // Depths are the camera's distances in world units: kept in 1/256ths of a unit,
            // points behind the camera at 0.
            keys.push_back(int32_t(std::clamp(sum * tables[t].mean * 256.0f, 0.0f, 2.0e9f)));
            faces.push_back(((kind + t) << 24) | f);
        }
}

// False means the model has no vertices, and the caller then lists none of its faces.
bool project(const ANIM_BodyModel *m, const float *bones, int joints, const VIEW_Transform &view, Projected &p) {
    const int n = int(uint32_t(m->word[0]) >> 16);
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(D->motion + FEMDL_SKELETONS) + (m->word[0] & 0xFFFF);
    p.points.assign(size_t(n), {});
    p.screen.assign(size_t(n), {});
    p.depths.assign(size_t(n), 0.0f);
    if (n <= 0) return false;
    R3D_SkinModel(D->motion, m, skel, bones, joints, p.points.data(), n);
    VIEW_ProjectPoints(n, p.points.data(), &view, p.screen.data(), p.depths.data());
    return true;
}

// Face f of a body model's triangle or quad table, and the picture its texture slot holds
// (null for an empty or unknown slot).
const uint8_t *faceOf(const ANIM_BodyModel *m, int quad, int32_t f, const SHAPEHEADER **shape) {
    const uint8_t *face = D->motion + (quad ? m->word[9] + ANIM_QUADBYTES * f : m->word[7] + ANIM_TRIANGLEBYTES * f);
    // The slot follows three 2-byte vertex numbers in a triangle, at byte 6. In a quad it follows
    // four of them and eight texture bytes, at byte 16. The texture bytes start at 8 in both.
    const int slot = int16_t(rdu16(face + (quad ? 16 : 6)));
    *shape = slot >= 0 && slot < FEMDL_TEXTURESLOTS ? D->slots[slot] : nullptr;
    return face;
}

// A face's corners on the screen and in its picture; `texel` turns a corner's texture byte
// pair into picture coordinates. The picture, or null when the face has none.
template <typename Texel>
const SHAPEHEADER *faceCorners(const ANIM_BodyModel *m, const Projected &p, int quad, int32_t f,
                               POLYVERTEX *tex, POLYVERTEX *scr, Texel texel) {
    const SHAPEHEADER *shape;
    const uint8_t *face = faceOf(m, quad, f, &shape);
    // A face without a picture is skipped by both drawing functions.
    if (!shape) return nullptr;
    const uint8_t *uv = face + 8;
    for (int c = 0; c < (quad ? 4 : 3); c++) {
        const VIEW_ScreenPoint &s = p.screen[rdu16(face + 2 * c)];
        scr[c] = {s.x, s.y};
        tex[c] = texel(*shape, uv[2 * c], uv[2 * c + 1]);
    }
    return shape;
}

// A figure face: triangles through mapshapetri in whole texels, a quad as two of them.
void drawFigureFace(const ANIM_BodyModel *m, const Projected &p, int quad, int32_t f) {
    POLYVERTEX tex[4], scr[4];
    const SHAPEHEADER *shape =
        faceCorners(m, p, quad, f, tex, scr, [](const SHAPEHEADER &sh, int u, int v) {
            // Texture bytes are 256ths of the picture: 128 in a picture 64 wide is texel 32, and
            // 255 is texel 63, still inside.
            return POLYVERTEX{u * sh.width / 256, v * sh.height / 256};
        });
    if (!shape) return;
    mapshapetri(shape, tex, scr);
    if (quad) {
        // The second triangle shares the diagonal between corners 2 and 0 with the first and keeps
        // the same direction round the quad.
        const POLYVERTEX tex2[3] = {tex[2], tex[3], tex[0]}, scr2[3] = {scr[2], scr[3], scr[0]};
        mapshapetri(shape, tex2, scr2);
    }
}

// A bat face: one polygon, its texels in 16.16, 1/256 of a pixel in from the edge but
// never below the picture's first texel.
void drawBatFace(const ANIM_BodyModel *m, const Projected &p, int quad, int32_t f) {
    POLYVERTEX tex[4], scr[4];
    const SHAPEHEADER *shape =
        faceCorners(m, p, quad, f, tex, scr, [](const SHAPEHEADER &sh, int u, int v) {
            // For 128 in a picture 64 wide this is 32 in 16.16 less 256. A byte of 0 would give
            // -256 and is held at 0.
            return POLYVERTEX{std::max(0, u * sh.width * 256 - 256),
                              std::max(0, v * sh.height * 256 - 256)};
        });
    if (!shape) return;
    polyshape(shape, quad ? 4 : 3, tex, scr, 0, 0);
}

} // namespace

void FEMDL_Render() {
    if (!D) return;
    // A view change resets the tick without posing, so the pose may be out of date here.
    if (D->posedSequence != D->sequence || D->posedTick != D->tick) FEMDL_PoseAt(D->sequence, D->tick);
    FEMDL_TransformModel();
    constexpr float RADIANS = 2.0f * std::numbers::pi_v<float> / 65536.0f;
    const int32_t *c = D->camera;
    VIEW_Transform view;
    VIEW_SetCamera(&view, float(c[3]) * RADIANS, float(c[4]) * RADIANS, float(c[5]) * RADIANS, float(c[0]),
                   float(c[1]), float(c[2]), 640, 480, 170.0f, 0.0f, float(c[6]) * RADIANS, float(c[7]) * RADIANS);
    const ANIM_BodyModel *figure = bodyModel(D->pose);
    const auto *skel = reinterpret_cast<const ANIM_Skeleton *>(D->motion + FEMDL_SKELETONS) + (figure->word[0] & 0xFFFF);
    Projected body, bat;
    std::vector<int32_t> keys, faces;
    if (project(figure, &D->bones[0][0], std::min<int>(skel->joints, ANIM_MAXJOINTS), view, body))
        listFaces(figure, body, FIGURETRI, keys, faces);
    // Body record 0 is the bat; the figure's record is numbered by its outfit.
    const ANIM_BodyModel *batModel = bodyModel(0);
    if (D->pose == FEMDL_POSEBATTING) {
        // The bat turns with the grip's angles and the spin, and hangs from the hand.
        VIEW_Matrix m;
        const int16_t *a = D->angles[ANIM_J_BAT];
        R3D_EulerMatrix(&m, a[0], a[1], a[2] - (1024 - D->spin) * 8, D->mirrored);
        // FEMDL_TransformModel has just set this point, so it must run before the bat is placed.
        std::copy(D->batJoint, D->batJoint + 3, m.t);
        if (project(batModel, &m.rot[0], 1, view, bat)) listFaces(batModel, bat, BATTRI, keys, faces);
    }
    // Figure and bat faces are sorted as one list, so the bat can be drawn between parts of the
    // body.
    shellsortpairs(int(keys.size()), keys.data(), faces.data());
    for (const int32_t entry : faces) {
        const int32_t kind = entry >> 24, f = entry & 0xFFFFFF;
        if (kind < BATTRI) drawFigureFace(figure, body, kind == FIGUREQUAD, f);
        else drawBatFace(batModel, bat, kind == BATQUAD, f);
    }
}

int FEMDL_Init() {
    // Lets a second call start over without leaking the first figure.
    FEMDL_Free();
    D = static_cast<FEMDL_Def *>(reservememadr("MdlDef", int32_t(sizeof(FEMDL_Def)), defaultheapflags));
    if (!D) return 0;
    // After a failed load FEMDL_Free runs on this block, and release skips the pointers that are
    // still null.
    std::memset(D, 0, sizeof *D);
    const char *path = INSTALL_DataPath(FEMDL_MOTIONFILE);
    D->motionSize = fileexists(path) ? getfilesize(path) : 0;
    D->motion = D->motionSize > 0 ? static_cast<uint8_t *>(loadfilequiet(path, defaultheapflags)) : nullptr;
    D->seqTotals = static_cast<uint16_t *>(reservememadr("FESeqTotals", 2 * FEMDL_SEQUENCES, defaultheapflags));
    // The check also fills in the sequence lengths, which startSequence reads below.
    if (!D->motion || !D->seqTotals || !FEMDL_CheckMotion(D->motion, D->motionSize, D->seqTotals)) {
        std::fprintf(stderr, "[FEMDL] %s cannot be used: the preview stays empty\n", path);
        FEMDL_Free();
        return 0;
    }
    D->weight = 200;
    D->height = 72;
    std::snprintf(D->jerseyName, sizeof D->jerseyName, "A");
    PLAYERDB_BodyScale(&D->heightScale, &D->widthScale, D->height, D->weight);
    D->pose = FEMDL_POSEBATTING;
    // No sequence has number -1, so the first pose is always computed, with the zeroed figure as
    // its entry pose.
    D->posedSequence = D->posedTick = -1;
    startSequence(FEMDL_IDLE, 1);
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, D->camera);
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, D->cameraFrom);
    std::copy(fullBodyCamera, fullBodyCamera + FEMDL_CAMERAVALUES, D->cameraTo);
    // Full progress marks both glides as finished.
    D->cameraProgress = D->spinProgress = FEMDL_ONE;
    FEMDL_ViewFullBody();
    return 1;
}

void FEMDL_Free() {
    if (!D) return;
    // The textures and the two buffers are reached through the block, so the block itself goes
    // last.
    FEMDL_FreeTextures();
    release(D->motion);
    release(D->seqTotals);
    release(D);
    D = nullptr;
}

// Starts and ends slowly, with two parabolas that meet at one half: a quarter of the way gives an
// eighth, three quarters give seven eighths.
int32_t FEMDL_Ease(int32_t p) {
    const int64_t sq = int64_t{p} * p >> 16;
    return p < FEMDL_ONE / 2 ? int32_t(2 * sq) : int32_t(4 * int64_t{p} - 2 * sq - FEMDL_ONE);
}

void FEMDL_Advance(int ticks) {
    if (!D || ticks <= 0) return;
    const int64_t span = int64_t{D->length} * FEMDL_ONE;
    int64_t position = D->position16 + int64_t{ticks} * sequenceRate(D->sequence) * FEMDL_ONE / 1200;
    if ((position >> 16) != D->tick) {
        if (position >= span && D->loops) {
            // A switch hitter changes sides each time the stance comes round.
            if (D->view == FEMDL_VIEWBATTING && D->bats == 2) D->mirrored ^= 1;
            // The overshoot is kept: with a length of 40, position 40.5 goes on at 0.5. The
            // smaller tick makes FEMDL_PoseAt blend the new round from the last figure.
            position %= span;
        } else if (position >= span) {
            // One 65536th short of the end keeps the last tick showing: 39 for a length of 40.
            position = span - 1;
        }
        D->tick = int32_t(position >> 16);
    }
    D->position16 = int32_t(position);
    if (D->tick != D->posedTick || D->sequence != D->posedSequence) FEMDL_PoseAt(D->sequence, D->tick);
    // The progress is read before this call's ticks are added, so the first call after a view
    // change still gives the old camera.
    const int32_t e = FEMDL_Ease(D->cameraProgress);
    for (int i = 0; i < FEMDL_CAMERAVALUES; i++) D->camera[i] = glide(e, D->cameraFrom[i], D->cameraTo[i]);
    D->cameraProgress = std::min(FEMDL_ONE, D->cameraProgress + FEMDL_GLIDESTEP * ticks);
    D->spin = glide(FEMDL_Ease(D->spinProgress), D->spinFrom, D->spinTo);
    D->spinProgress = std::min(FEMDL_ONE, D->spinProgress + FEMDL_GLIDESTEP * ticks);
}

void FEMDL_ViewFullBody() {
    if (D) setView(FEMDL_VIEWFULLBODY, fullBodyCamera, 0, FEMDL_IDLE, 1, D->throws, outfitByPosition());
}

void FEMDL_ViewBatting() {
    // A switch hitter (2) starts as a right-hander; FEMDL_Advance changes his side later.
    if (D) setView(FEMDL_VIEWBATTING, fullBodyCamera, 0, FEMDL_STANCE, 1, D->bats == 1, FEMDL_POSEBATTING);
}

void FEMDL_ViewBack() {
    if (!D) return;
    int32_t camera[FEMDL_CAMERAVALUES];
    backCamera(camera);
    // No loop here: the idle sequence runs once and rests on its last tick.
    setView(FEMDL_VIEWBACK, camera, HALFTURN, FEMDL_IDLE, 0, D->throws, outfitByPosition());
}

void FEMDL_ViewFace() {
    if (!D) return;
    int32_t camera[FEMDL_CAMERAVALUES];
    backCamera(camera);
    // The turn changes sign with the hand, so the mirrored figure is also seen from the mirrored
    // side. The fielder's outfit is used whatever the position.
    setView(FEMDL_VIEWFACE, camera, D->throws ? -FACETURN : FACETURN, FEMDL_IDLE, 0, D->throws,
            FEMDL_POSEFIELDER);
}

void FEMDL_SetPosition(int position) {
    if (!D || D->position == position) return;
    D->position = position;
    // Other views only store the position, for the next view call that dresses by it.
    if (D->view == FEMDL_VIEWFULLBODY) applyOutfit(outfitByPosition());
}

void FEMDL_SetThrows(int throws) {
    if (!D || D->throws == throws) return;
    D->throws = throws;
    // While batting, the figure follows the batting hand, so the throwing hand waits for the next
    // view that uses it.
    if (D->pose == FEMDL_POSECATCHER || D->pose == FEMDL_POSEFIELDER) D->mirrored = throws;
}

void FEMDL_SetBats(int bats) {
    if (!D || D->bats == bats) return;
    D->bats = bats;
    // For a switch hitter the present side stays, and the stance's next round changes it.
    if (D->pose == FEMDL_POSEBATTING && bats != 2) D->mirrored = bats;
}

void FEMDL_SetBody(int weight, int heightInches) {
    if (!D || (D->weight == weight && D->height == heightInches)) return;
    D->weight = weight;
    D->height = heightInches;
    // The bones use the new factors at the next FEMDL_TransformModel. The root is scaled when a
    // pose is computed, and the camera height of the back and face views when such a view is set.
    PLAYERDB_BodyScale(&D->heightScale, &D->widthScale, heightInches, weight);
}
