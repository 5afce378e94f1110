// Player models and draw order on the 3D card.
#include "r3dplayers.h"

#include "anim.h"
#include "animfix.h"
#include "camera.h"
#include "display.h"
#include "drv3d.h"
#include "gameblock.h"
#include "gamestate.h"
#include "looks.h"
#include "r3dball.h"
#include "r3dlayers.h"
#include "r3dobject.h"
#include "r3dquality.h"
#include "r3dsoftbody.h"
#include "r3dview.h"
#include "vortik.h"

#include <algorithm>
#include <cstring>

// Picks which players and umpires appear in a frame, gives each a pooled body record with posed
// vertices, and draws them far to near with their bats and the ball. R3D_BuildPlayerModels resets
// the pool and lists and gathers candidates; R3D_AssignPlayerModels sorts and culls them, claims
// records through the body choosers and has them posed. Results travel in shared state: this list
// holds entry numbers, GAME_renderRefs holds record indices, and drawnbones keeps the matrices
// that bat placement reads. Building therefore has to come before drawing.
int8_t R3D_renderList[R3D_RENDERLISTS][R3D_LISTSLOTS];

namespace {

constexpr int CANDIDATES = GAME_ACTORS + GAME_UMPIRES;
constexpr int TESTPOINTS = 9;

// A driver without a setstate hook simply skips the change.
void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}

// Joined low byte first, one byte at a time, so bank data needs no alignment: 0x34, 0x12 gives
// 0x1234.
uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool replaying() { return GAME_state[GAME_REPLAYPLAYING] != 0; }
bool derby() { return GAME_state[GAME_DERBY] != 0; }

// The third row of the view rotation plus its offset gives the distance along the camera's axis;
// larger means farther.
float depthof(const VIEW_Transform &v, const VIEW_Point &p) {
    return v.rot[6] * p.x + v.rot[7] * p.y + v.rot[8] * p.z + v.tz;
}

// The high half of word 0 counts vertices and the low half numbers the skeleton: 0x01900003 is 400
// vertices on skeleton 3. The unsigned cast keeps a count of 0x8000 or more from turning negative.
int bodyvertices(const ANIM_BodyModel *m) { return int(uint32_t(m->word[0]) >> 16); }

// One row per entry, twelve floats per joint: nine of rotation, then the translation at 9 to 11.
float drawnbones[GAME_ACTORS + GAME_UMPIRES][ANIM_MAXJOINTS * 12];

} // namespace

// The entry is found by comparing part addresses, and the matrices are built in that entry's own
// row, so they outlast the call and R3D_EntryBones can hand them out later.
const float *R3D_DrawnBones(ANIM_Part *part, const int32_t *position, int mirrored) {
    float *bones = ANIM_BoneMatrices(part);
    int16_t *joints = ANIM_JointPositions(part);
    if (!bones || !joints) return nullptr;
    int entry = -1;
    for (int e = 0; e < GAME_ACTORS + GAME_UMPIRES; e++)
        if (R3D_EntryPart(e) == part) entry = e;
    // Parts that belong to no entry share this one buffer, so the next such call overwrites the
    // result.
    static float scratch[ANIM_MAXJOINTS * 12];
    float *out = entry >= 0 ? drawnbones[entry] : scratch;
    // The part's bone cache and pose buffers are the game's: drawing leaves them as they
    // were, so that how often frames are drawn never changes a joint the play reads.
    // The buffers hold the part's own joint count (an umpire's are one joint shorter).
    const size_t n = std::min<size_t>(part->poseJoints, ANIM_MAXJOINTS);
    std::memcpy(out, bones, 48 * n);
    ANIM_PoseBones(part, position, mirrored, out);
    return out;
}

// An entry not posed this frame still answers its earlier matrices, or zeros if it was never
// posed; null means just a number out of range.
const float *R3D_EntryBones(int entry) {
    return entry >= 0 && entry < GAME_ACTORS + GAME_UMPIRES ? drawnbones[entry] : nullptr;
}

// Answers a pointer into the live game record, not a copy. The ball's list number lies past the
// umpires and gives null, so code walking a draw list has to handle the ball first.
ANIM_Part *R3D_EntryPart(int entry) {
    if (entry >= 0 && entry < GAME_ACTORS) return &GAME_actors[entry].anim;
    if (entry >= GAME_ACTORS && entry < CANDIDATES) return &GAME_umpires[entry - GAME_ACTORS].anim;
    return nullptr;
}

int32_t *R3D_EntryPosition(int entry) {
    if (entry >= 0 && entry < GAME_ACTORS) return GAME_actors[entry].position;
    if (entry >= GAME_ACTORS && entry < CANDIDATES)
        return GAME_umpires[entry - GAME_ACTORS].position;
    return nullptr;
}

// On a 480-line screen the height factor is 600, so depth 2000 with scaleY 600 gives 2000, and
// doubling scaleY halves that. The product is formed unsigned so that a huge depth wraps instead
// of overflowing a signed integer. With a positive scaleY, a depth behind the camera comes out
// negative.
int32_t R3D_LodDistance(float depth, int height, const VIEW_Transform *view) {
    const int32_t product = int32_t(uint32_t((height * 300) / 240) * uint32_t(int32_t(depth)));
    return int32_t(float(product) / view->scaleY);
}

// First fit over the pool. The claim lasts until the in-use byte is cleared, as
// R3D_BuildPlayerModels does for the whole pool, and the vertices are not this body's until
// R3D_PoseModel has filled them.
R3D_ModelRend *R3D_ClaimModelRend(int body, int actor, int32_t lod, int umpire) {
    const ANIM_BodyModel *model = ANIM_GetBodyModel(body);
    if (!model || !R3D_modelRends || !R3D_modelRendInUse) return nullptr;
    const int need = bodyvertices(model);
    for (int r = 0; r < R3D_MODELRENDS; r++) {
        R3D_ModelRend &rec = R3D_modelRends[r];
        if (R3D_modelRendInUse[r] || rec.capacity < need) continue;
        R3D_modelRendInUse[r] = 1;
        rec.model = model;
        LOOKS_AssignMaterials(rec.materials, actor, lod, umpire);
        return &rec;
    }
    return nullptr;
}

namespace {

// Tries the steps whose threshold the distance is below, then the last.
R3D_ModelRend *choose(const int bodies[4], int actor, int32_t lod, int umpire) {
    // With distances 20, 40 and 110 the limits are 1280, 2560 and 7040. A distance of 2000 starts
    // at the second body; if no free record can hold it, the third and then the fourth are tried,
    // so a crowded pool costs detail before it costs the figure.
    for (int step = 0; step < 3; step++)
        if (lod < R3D_lodDistances[step] * 64)
            if (R3D_ModelRend *r = R3D_ClaimModelRend(bodies[step], actor, lod, umpire)) return r;
    return R3D_ClaimModelRend(bodies[3], actor, lod, umpire);
}

} // namespace

// The stats camera's subject gets the close-up body in the derby, or at bat in shot 0 outside a
// replay. That choice has no coarser fallback: without a free record of that size the answer is
// null.
R3D_ModelRend *R3D_ChoosePlayerBody(int actor, int32_t lod) {
    if (actor < 0 || actor >= GAME_ACTORS) return nullptr;
    const uint32_t flags = GAME_actors[actor].anim.flags;
    const int subject = CAMERA_StatsCamAllowed();
    if (subject == actor &&
        (derby() || (CAMERA_state.atBat && CAMERA_GetCurrentShot() == 0 && !replaying())))
        return R3D_ClaimModelRend(R3D_BODYCLOSEUP, actor, lod, 0);
    // Each row runs from the nearest body to the one with no distance limit.
    static constexpr int catcher[4] = {17, 10, 9, 21};
    static constexpr int fielder[4] = {11, 8, 12, 13};
    static constexpr int batting[4] = {14, 16, 15, 22};
    // ANIM_CATCHER matters only together with ANIM_FIELDING; without the latter the batting row is
    // taken.
    const int *bodies = !(flags & ANIM_FIELDING) ? batting
                        : (flags & ANIM_CATCHER) ? catcher
                                                 : fielder;
    return choose(bodies, actor, lod, 0);
}

// The last argument tells the material choice who is being dressed: 2 the plate umpire, 1 another
// umpire, 0 a player.
R3D_ModelRend *R3D_ChooseUmpireBody(int actor, int32_t lod, int plate) {
    static constexpr int plateump[4] = {19, 3, 4, 23};
    static constexpr int other[4] = {7, 5, 6, 18};
    return choose(plate ? plateump : other, actor, lod, plate ? 2 : 1);
}

// When a check fails, out is left as it was. The vertex count is held against the record's
// capacity because the list builder passes the record's own array as out.
void R3D_PoseModel(R3D_ModelRend *record, VIEW_Point *out, ANIM_Part *part,
                   const int32_t *position, int mirrored) {
    if (!record || !record->model || !out || !part || !ANIM_MotionBank) return;
    const ANIM_BodyModel *m = record->model;
    const int n = bodyvertices(m);
    if (n > record->capacity) return;
    // This also refreshes the entry's row in drawnbones, so the bat and the lowest joint are
    // current only after the entry has been posed.
    const float *bones = R3D_DrawnBones(part, position, mirrored);
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(m->word[0] & 0xffff);
    if (!bones || !skel || part->poseJoints == 0) return;
    const int joints = std::min<int>(skel->joints, std::min<int>(part->poseJoints, ANIM_MAXJOINTS));
    R3D_SkinModel(ANIM_MotionBank, m, skel, bones, joints, out, n);
}

void R3D_SkinModel(const uint8_t *bank, const ANIM_BodyModel *m, const ANIM_Skeleton *skel,
                   const float *bones, int joints, VIEW_Point *out, int n) {
    const uint8_t *counts = bank + m->word[1];
    const uint8_t *raw = bank + m->word[2];
    int done = 0;
    for (int j = 0; j < skel->joints && done < n; j++) {
        // Clamped so that counts adding up to more than n cannot write past out.
        const int c = std::min<int>(u16(counts + 2 * j), n - done);
        if (c == 0) continue;
        VIEW_ShortPoint shorts[64];
        const VIEW_Matrix *bone =
            reinterpret_cast<const VIEW_Matrix *>(bones + 12 * std::min(j, joints - 1));
        // Points pass through the 64-entry buffer in runs: 150 of them go as 64, 64 and 22.
        for (int k = 0; k < c; k += 64) {
            const int run = std::min(64, c - k);
            for (int i = 0; i < run; i++) {
                // A stored point takes eight bytes, of which the first six are read.
                const uint8_t *p = raw + 8 * size_t(done + k + i);
                shorts[i] = {int16_t(u16(p)), int16_t(u16(p + 2)), int16_t(u16(p + 4))};
            }
            VIEW_RotateShortPoints(run, out + done + k, shorts, bone);
        }
        done += c;
    }
    // Blends, in place and in order: an entry may read a vertex an earlier one has blended.
    const uint8_t *termcounts = bank + m->word[4];
    const uint8_t *terms = bank + m->word[5];
    for (int b = 0; b < m->word[3]; b++) {
        const int t = u16(termcounts + 2 * b);
        if (t < 1) continue;
        // The first term's vertex is also the destination: terms (5, 16384) and (9, 16384) replace
        // vertex 5 by the midpoint of 5 and 9. Summing apart from out keeps vertex 5 unchanged
        // while the terms are read.
        const int dest = u16(terms);
        VIEW_Point sum{0, 0, 0};
        for (int i = 0; i < t; i++) {
            const int v = u16(terms + 4 * i);
            const float w = float(int16_t(u16(terms + 4 * i + 2))) / 32768.0f;
            if (v >= n) continue;
            sum.x += out[v].x * w;
            sum.y += out[v].y * w;
            sum.z += out[v].z * w;
        }
        if (dest < n) out[dest] = sum;
        // Moves on even if the destination was out of range, so that the next blend starts at its
        // own terms.
        terms += 4 * t;
    }
}

int R3D_AssignPlayerModels(const VIEW_Transform *viewIn, const VIEW_Point *points, int count,
                           const int *actors, int list, int width, int height) {
    (void)width;
    if (count <= 0 || list < 0 || list >= R3D_RENDERLISTS) return 0;
    // The arrays below are sized for CANDIDATES, so a larger count would overrun them.
    count = std::min(count, CANDIDATES);
    VIEW_Transform view = *viewIn;
    VIEW_ScaleWorld(&view, 4.0f);
    VIEW_ScreenPoint screen[CANDIDATES * TESTPOINTS];
    float depths[CANDIDATES * TESTPOINTS];
    uint32_t codes[CANDIDATES * TESTPOINTS];
    VIEW_ProjectOutcodes(count * TESTPOINTS, points, &view, screen, depths, codes);
    struct Key {
        int32_t key;
        int index;
    };
    Key keys[CANDIDATES];
    // The key is the centre point's depth cut to an integer, so 900.2 and 900.8 count as equal.
    for (int i = 0; i < count; i++)
        keys[i] = {int32_t(depthof(view, points[i * TESTPOINTS])), i};
    // Farthest first; equal keys keep their order.
    std::stable_sort(keys, keys + count, [](const Key &a, const Key &b) { return a.key > b.key; });

    const bool atbat = GAME_state[GAME_VIEW259] != 0;
    bool hidecatcher = false;
    // The catcher is dropped from list 0 in two cases outside replays: shot 0 of an at-bat without
    // the manager camera, and a derby while the stats camera has a subject.
    if (list == 0) {
        hidecatcher = (atbat && CAMERA_GetCurrentShot() == 0 && !replaying() &&
                       !CAMERA_managerCamera) ||
                      (derby() && CAMERA_StatsCamAllowed() != GAME_NONE && !replaying());
    }
    const int subject = CAMERA_StatsCamAllowed();
    int placed = 0;
    // Nearest first, so that the nearest get the finest bodies; slot i keeps the i-th farthest.
    for (int slot = count - 1; slot >= 0; slot--) {
        const int i = keys[slot].index;
        const int actor = actors[i];
        const bool umpire = actor >= GAME_ACTORS;
        const int32_t lod = R3D_LodDistance(float(keys[slot].key), height, &view);
        if (hidecatcher && actor == GAME_block.catcher) continue;
        // A bit survives only if all nine points lie outside the same edge. Points partly off the
        // left and partly off the top leave zero, and the candidate stays.
        uint32_t all = ~0u;
        for (int p = 0; p < TESTPOINTS; p++) all &= codes[i * TESTPOINTS + p];
        // The batter in list 0 is kept when out of view, though the distance test below still
        // applies to him.
        const bool batterkept = list == 0 && atbat && actor == GAME_block.batter;
        if (all && !batterkept) continue;
        // While the stats camera has a subject, he passes at any distance and other players need
        // only a distance of 0 or more. Umpires, and everyone when there is no subject, must be at
        // 384 or beyond.
        if (subject != GAME_NONE && !umpire) {
            if (actor != subject && lod < 0) continue;
        } else if (lod < 384) {
            continue;
        }
        R3D_ModelRend *rec = umpire ? R3D_ChooseUmpireBody(actor, lod, actor == GAME_ACTORS)
                                    : R3D_ChoosePlayerBody(actor, lod);
        // A failed claim leaves this slot empty, so lists can have gaps and their readers must
        // skip R3D_LISTEMPTY.
        if (!rec) continue;
        R3D_renderList[list][slot] = int8_t(actor);
        GAME_renderRefs[actor].list[list] = int32_t(rec - R3D_modelRends);
        // Stored in quarters: 2000 becomes 500, and R3D_DrawModelShadow compares in that unit.
        rec->lodDistance = lod >> 2;
        ANIM_Part *part = R3D_EntryPart(actor);
        const int mirrored = umpire ? 0 : (part->flags & ANIM_MIRRORED) ? 1 : 0;
        R3D_PoseModel(rec, rec->vertices, part, R3D_EntryPosition(actor), mirrored);
        placed++;
    }
    return placed;
}

// The resets come before the checks on view, so a frame that cannot be built leaves empty lists
// and not last frame's figures.
void R3D_BuildPlayerModels(const VIEW_Transform *view) {
    R3D_NoteLayer("models");
    if (R3D_modelRendInUse) std::memset(R3D_modelRendInUse, 0, R3D_MODELRENDS);
    std::memset(R3D_renderList, R3D_LISTEMPTY, sizeof R3D_renderList);
    for (GAME_RenderRefs &r : GAME_renderRefs)
        for (int32_t &e : r.list) e = -1;
    if (!view || !R3D_modelRends) return;
    VIEW_Point points[CANDIDATES * TESTPOINTS];
    int actors[CANDIDATES];
    int count = 0;
    // Appends a centre and eight box corners in model units. A player at (100, 0, 50) gives
    // corners at x 336 and 464, y -32 and 128, z 136 and 264.
    auto add = [&](int actor, const int32_t *p, bool umpire) {
        const float x = float(p[0]) * 4, y = float(p[1]) * 4, z = float(p[2]) * 4;
        VIEW_Point *q = points + count * TESTPOINTS;
        // A player's centre is raised to the middle of the figure's box; an umpire's stays at his
        // position.
        q[0] = {x, umpire ? y : y + 64, z};
        int k = 1;
        for (int dy : {-32, 128})
            for (int dx : {-64, 64})
                for (int dz : {-64, 64}) q[k++] = {x + float(dx), y + float(dy), z + float(dz)};
        actors[count++] = actor;
    };
    for (int i = 0; i < GAME_ACTORS; i++)
        if (GAME_actors[i].teamBits & GAME_TB_ONFIELD) add(i, GAME_actors[i].position, false);
    for (int u = 0; u < GAME_UMPIRES; u++)
        if (GAME_umpires[u].moving) add(GAME_ACTORS + u, GAME_umpires[u].position, true);
    if (count == 0) return;
    // Only list 0 is filled here; the others stay empty until R3D_AssignPlayerModels is called for
    // them.
    R3D_AssignPlayerModels(view, points, count, actors, 0, screenwidth, screenheight);
}

// Walks from the nearest slot, moving entries with a smaller z up by one until one at or beyond
// the ball is met. With z 900, 500, 200 in slots 0 to 2 and the ball at 400, the 200 moves to slot
// 3 and the ball takes slot 2. In an empty list it lands in slot 0.
void R3D_InsertBallInList(int list) {
    if (list != 0 || !BALL_state.live) return;
    int8_t *l = R3D_renderList[list];
    const int32_t bz = BALL_state.position[2];
    int s = R3D_LISTSLOTS - 1;
    for (; s >= 0; s--) {
        const int e = l[s];
        if (e == R3D_LISTEMPTY || e == R3D_LISTBALL) continue;
        if (R3D_EntryPosition(e)[2] < bz) {
            if (s + 1 < R3D_LISTSLOTS) l[s + 1] = int8_t(e);
            continue;
        }
        break;
    }
    if (s + 1 < R3D_LISTSLOTS) l[s + 1] = R3D_LISTBALL;
}

void R3D_EulerMatrix(VIEW_Matrix *out, int32_t a0, int32_t a1, int32_t a2, int second) {
    // The bones' rotation at scale 1: the same angles give the same turn as a joint's.
    const float s0 = ANIMFIX_JointSin(a0), c0 = ANIMFIX_JointCos(a0);
    const float s1 = ANIMFIX_JointSin(a1), c1 = ANIMFIX_JointCos(a1);
    const float s2 = ANIMFIX_JointSin(a2), c2 = ANIMFIX_JointCos(a2);
    // The sign turns the first row alone: with zero angles the result is the identity for second,
    // and the same with x negated otherwise.
    const float m = second ? 1.0f : -1.0f;
    float *r = out->rot;
    r[0] = m * (c0 * c2 + s1 * s0 * s2);
    r[1] = m * (s0 * c2 - s1 * c0 * s2);
    r[2] = m * c1 * s2;
    r[3] = -c1 * s0;
    r[4] = c0 * c1;
    r[5] = s1;
    r[6] = s1 * s0 * c2 - c0 * s2;
    r[7] = -s0 * s2 - s1 * c0 * c2;
    r[8] = c1 * c2;
    out->t[0] = out->t[1] = out->t[2] = 0;
}

// Starts from the identity so that an early return still leaves a usable matrix. The grip position
// comes from the entry's last pose, so the actor must have been posed first.
void R3D_BatMatrix(int actor, VIEW_Matrix *out) {
    *out = VIEW_Matrix{{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, 0, 0}};
    ANIM_Part *part = R3D_EntryPart(actor);
    if (!part) return;
    const int mirrored = (part->flags & ANIM_MIRRORED) ? 1 : 0;
    const int16_t *angles = ANIM_JointAngles(part);
    const float *bones = R3D_EntryBones(actor);
    if (!angles || !bones || part->poseJoints <= ANIM_J_BAT) return;
    const int16_t *a = angles + 4 * ANIM_J_BAT;
    // With 8192 to a turn, the 1024 adds one whole turn. Facing 256 gives 10240, a quarter past
    // it; mirrored it gives 6144, three quarters.
    const int32_t turn = mirrored ? (1024 - part->facing) * 8 : (1024 + part->facing) * 8;
    R3D_EulerMatrix(out, a[0], a[1], a[2] + turn, mirrored);
    for (int i = 0; i < 3; i++) out->t[i] = bones[12 * ANIM_J_BAT + 9 + i];
}

const int R3D_batPictures[4] = {91, 90, 89, 88};
const uint32_t R3D_batColours[4] = {0xFFE68120u, 0xFFD5A652u, 0xFFFFCC68u, 0xFF04040Au};

// The mask keeps the kind inside both tables, so kind 5 acts as 1 and gives picture 90. Either
// output may be null.
int R3D_BatMaterial(int actor, uint32_t *texture, uint32_t *colour) {
    const int kind = LOOKS_BatKind(actor) & 3;
    if (texture)
        *texture = R3D_pictureTable ? R3D_pictureTable[R3D_batPictures[kind]].texture : 0;
    if (colour) *colour = R3D_batColours[kind];
    return R3D_batPictures[kind];
}

// The sign of the cross product tells the winding, widened to 64 bits before multiplying. Corners
// (0,0), (0,10), (10,0) give -100, visible unless mirrored. A face with no area counts as visible
// only when mirrored.
int R3D_FrontFacing(const VIEW_ScreenPoint *a, const VIEW_ScreenPoint *b,
                    const VIEW_ScreenPoint *c, int mirrored) {
    const int64_t cross = int64_t(b->x - a->x) * (c->y - a->y) - int64_t(b->y - a->y) * (c->x - a->x);
    return mirrored ? cross >= 0 : cross < 0;
}

// Body models use a view copy scaled to model units, while the ball is drawn with the caller's
// view in world units.
void R3D_DrawPlayersAndBall(const VIEW_Transform *viewIn, int list) {
    R3D_NoteLayer("players");
    if (!viewIn || list < 0 || list >= R3D_RENDERLISTS) return;
    R3D_InsertBallInList(list);
    VIEW_Transform view = *viewIn;
    VIEW_ScaleWorld(&view, 4.0f);
    if (!R3D_renderer) {
        // Software: painted back to front, each model's faces in its own order.
        for (int slot = 0; slot < R3D_LISTSLOTS; slot++) {
            const int e = R3D_renderList[list][slot];
            if (e == R3D_LISTEMPTY) continue;
            if (e == R3D_LISTBALL) {
                R3D_DrawBallSoft(viewIn);
                continue;
            }
            const int32_t ref = GAME_renderRefs[e].list[list];
            if (ref < 0 || ref >= R3D_MODELRENDS || !R3D_modelRends) continue;
            const ANIM_Part *part = R3D_EntryPart(e);
            if (list == 0 && e < GAME_ACTORS && (part->flags & ANIM_BAT))
                R3D_DrawModelSoftBat(&R3D_modelRends[ref], &view, e);
            else
                R3D_DrawModelSoft(&R3D_modelRends[ref], &view, e, list);
        }
        return;
    }
    // Players and the ball blend by their vertex alpha (the fading trail), never as pictures.
    setstate(VORTIK_STATE_BLEND, 0);
    int32_t bias = 0;
    for (int slot = 0; slot < R3D_LISTSLOTS; slot++) {
        const int e = R3D_renderList[list][slot];
        if (e == R3D_LISTEMPTY) continue;
        // Each occupied slot gets a bias 20 lower than the one before (0, -20, -40), following the
        // far-to-near order.
        setstate(VORTIK_STATE_DEPTHBIAS, bias);
        bias -= 20;
        if (e == R3D_LISTBALL) {
            setstate(VORTIK_STATE_CULL, 2);
            R3D_DrawBall3D(viewIn);
            continue;
        }
        const int32_t ref = GAME_renderRefs[e].list[list];
        if (ref < 0 || ref >= R3D_MODELRENDS) continue;
        const R3D_ModelRend &rec = R3D_modelRends[ref];
        const ANIM_Part *part = R3D_EntryPart(e);
        const bool mirrored = e < GAME_ACTORS && (part->flags & ANIM_MIRRORED);
        // Mirroring reverses the winding of the faces, so the culled side switches with it.
        setstate(VORTIK_STATE_CULL, mirrored ? 1 : 2);
        R3D_DrawBodyModel(rec.model, rec.vertices, &view, rec.materials);
        if (list == 0 && e < GAME_ACTORS && (part->flags & ANIM_BAT)) {
            VIEW_Matrix m;
            R3D_BatMatrix(e, &m);
            uint32_t texture = 0, colour = 0;
            R3D_BatMaterial(e, &texture, &colour);
            R3D_DrawRigidModel(ANIM_GetBodyModel(R3D_BODYBAT), texture, &m, &view, colour);
        }
    }
    // Culling and bias are put back to 0 so that later layers do not inherit the last figure's.
    setstate(VORTIK_STATE_CULL, 0);
    setstate(VORTIK_STATE_DEPTHBIAS, 0);
}
