// Shadows and the fielding-aid marker: on the 3D card blended through the driver, in
// software darkened through the shade table.
#include "r3dshadow.h"

#include "gzone.h"
#include "linpoly.h"
#include "r3dchalk.h"
#include "r3dpalette.h"
#include "span.h"
#include "scaleshp.h"
#include "shape.h"
#include "anim.h"
#include "camera.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "fe.h"
#include "gameblock.h"
#include "gamestate.h"
#include "r3dframe.h"
#include "r3dgame.h"
#include "r3dlayers.h"
#include "r3dmodel.h"
#include "r3dobject.h"
#include "r3dplayers.h"
#include "r3dquality.h"
#include "r3dstadart.h"
#include "r3dtext.h"
#include "r3dview.h"
#include "vortik.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The work window's pixels: empty, and the silhouette (3D card; software).
constexpr uint8_t CARDEMPTY = 0, CARDSHADOW = 240, SOFTEMPTY = 255, SOFTSHADOW = 254;

void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}

uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int bodyvertices(const ANIM_BodyModel *m) { return int(uint32_t(m->word[0]) >> 16); }

} // namespace

// Bits 1 and 2 mean left and right of the work window, 4 and 8 above and below: in a 64-wide
// window, (64, -1) gives 6. Without a window both sizes are 0, so each point is marked outside.
void R3D_ShadowOutcodes(int count, const VIEW_ScreenPoint *points, uint32_t *codes) {
    const int w = R3D_workWindow ? R3D_workWindow->width : 0;
    const int h = R3D_workWindow ? R3D_workWindow->height : 0;
    for (int i = 0; i < count; i++) {
        const VIEW_ScreenPoint &p = points[i];
        codes[i] = (p.x < 0 ? 1u : 0u) | (p.x >= w ? 2u : 0u) | (p.y < 0 ? 4u : 0u) |
                   (p.y >= h ? 8u : 0u);
    }
}

// Words 6 and 7 give the triangles' count and bank offset, words 8 and 9 the quads'. Each face
// record starts with its 16-bit corner numbers, the one part needed for a flat fill. Drawing goes
// to the current window, so the caller must have selected the work window.
void R3D_FillShadowFaces(const ANIM_BodyModel *m, const VIEW_ScreenPoint *points, int count,
                         const uint32_t *codes, uint32_t colour) {
    if (!m || !ANIM_MotionBank) return;
    const uint8_t *bank = ANIM_MotionBank;
    // A face with a corner off the picture, or one the model does not have, is left out.
    auto fill = [&](const uint8_t *corners, int n) {
        POLYVERTEX v[4];
        for (int k = 0; k < n; k++) {
            const int i = u16(corners + 2 * k);
            if (i >= count || codes[i]) return;
            v[k] = {points[i].x, points[i].y};
        }
        fillpoly(colour, n, v, 0, 0);
    };
    const uint8_t *tri = bank + m->word[7];
    for (int t = 0; t < m->word[6]; t++, tri += ANIM_TRIANGLEBYTES) fill(tri, 3);
    const uint8_t *quad = bank + m->word[9];
    for (int q = 0; q < m->word[8]; q++, quad += ANIM_QUADBYTES) fill(quad, 4);
}

// A ball on the ground gives 96, height 1000 gives 196, and from 2880 up the size stays at 384.
int R3D_FieldingAidSize(int32_t ballHeight) { return std::clamp(ballHeight / 10 + 96, 96, 384); }

// Draws a flat fan around the centre at height y. The two colours are blended across it, so a
// transparent rim gives a soft edge. The view and the measures must share one unit: actors pass
// model units, the ball world units. Answers the number of segments.
int R3D_DrawShadowDisc(const VIEW_Transform *view, float x, float y, float z, float radius,
                       uint32_t centre, uint32_t rim) {
    const VIEW_Point c{x, y, z};
    const float depth = view->rot[6] * x + view->rot[7] * y + view->rot[8] * z + view->tz;
    // The same measure as R3D_LodDistance, kept in floating point.
    const float d = float((screenheight * 300) / 240) * depth / view->scaleY;
    int n = 36;
    // Segments shrink with distance, between 6 and 36: radius 128 at distance 2560 gives 12. A
    // distance of exactly 0 is given a huge value instead of a division by zero, and a centre
    // behind the camera keeps 36, as the rim may still be in view.
    if (d >= 0) {
        const float m = d > 0 ? radius * 240.0f / d : 1e9f;
        n = m < 6 ? 6 : m > 36 ? 36 : int(m);
    }
    VIEW_Point points[37];
    points[0] = c;
    for (int i = 0; i < n; i++) {
        const float a = 6.28318530718f * float(i) / float(n);
        points[i + 1] = {x + radius * std::cos(a), y, z + radius * std::sin(a)};
    }
    DRV3D_Vertex v[37];
    uint32_t codes[37];
    VIEW_ProjectVertexOutcodes(n + 1, points, v, codes, view);
    for (int i = 0; i <= n; i++) {
        v[i].colour = i == 0 ? centre : rim;
        v[i].reserved = 0;
        v[i].u = v[i].v = 0;
    }
    if (vortikdriver.settexture) vortikdriver.settexture(0);
    for (int i = 0; i < n; i++) {
        // The last triangle wraps back to the first rim point: with six segments, i = 5 joins
        // points 6 and 1.
        const uint16_t ix[3] = {0, uint16_t(i + 1), uint16_t((i + 1) % n + 1)};
        R3D_DrawFaceChecked(3, codes, ix, v, view);
    }
    return n;
}

// The side in pixels grows with the camera's height above the actor and falls with the squared
// distance. With limit 256, scale 2880, height 300 and 1200 along the ground it is 144; scale 960
// gives 48. limit must be at least 10, because std::clamp needs its bounds in order.
int R3D_ShadowPictureSize(const int32_t *actor, const int32_t *camera, int scale, int limit) {
    const double dx = double(actor[0]) - camera[0], dz = double(actor[2]) - camera[2];
    const double h = double(actor[1]) - camera[1];
    const double sum = h * h + dx * dx + dz * dz;
    // The camera at the actor's own spot has no direction to cast from.
    if (sum == 0) return 0;
    const double w = std::trunc(double(limit) * scale * std::fabs(h) / sum);
    return int(std::clamp(w, 10.0, double(limit)));
}

// Flattens the posed body along the light into a small picture in the shared work window, then
// lays that picture on the ground as one quad. The window holds one silhouette at a time, so each
// shadow is drawn before the next is made. The record must already be posed; bat is the entry
// whose bat is added, or -1 for none.
void R3D_DrawModelShadow(const R3D_ModelRend *rec, const VIEW_Transform *view, int entry,
                         int lowest, int bat, int32_t bodyScale) {
    if (!rec || !rec->model || rec->lodDistance > 2240 || !ANIM_MotionBank) return;
    const int32_t *pos = R3D_EntryPosition(entry);
    if (!pos) return;
    WINDOW *work = R3D_workWindow;
    if (!work || work->bpp != 8 || !work->bitmap) return;
    const int M = work->width;
    const int32_t cam[3] = {CAMERA_live.x, CAMERA_live.y, CAMERA_live.z};
    const int W = R3D_ShadowPictureSize(pos, cam, R3D_shadowScale, M);
    if (W == 0) return;
    const int H = W;
    // Pixels per model unit: the picture covers 500 units across the shadow and 1000 along it.
    float a = float(H) * 0.002f, b = float(W) * 0.001f;
    // A body scale above 1.5 in 16.16 shrinks both factors so that a larger figure still fits:
    // 0x20000, twice the size, halves them.
    if (bodyScale > 0x18000) {
        a *= 65536.0f / float(bodyScale);
        b *= 65536.0f / float(bodyScale);
    }
    // The slope is a divisor below, so 0 is replaced by 1.
    const float th = R3D_lightNow.angle, s = R3D_lightNow.slope != 0 ? R3D_lightNow.slope : 1.0f;
    const float sn = std::sin(th), cs = std::cos(th);
    const float q[3] = {float(pos[0]) * 4, float(pos[1]) * 4, float(pos[2]) * 4};
    // Places a point at the lowest joint's height above the actor's position a fifth of the way
    // along the picture, leaving the rest for the body.
    const float T = std::trunc(0.2f * float(H) - float(lowest) * b);
    VIEW_Matrix fwd{};
    // Height and the ground direction (-sn, cs) both run along u, and v runs across. A point at
    // height h falls where the ground point s * h farther in that direction falls, which is what
    // casts the shadow.
    fwd.rot[0] = -sn * b / s;
    fwd.rot[1] = b;
    fwd.rot[2] = cs * b / s;
    fwd.rot[3] = cs * a;
    fwd.rot[4] = 0;
    fwd.rot[5] = sn * a;
    // Subtracting the turned position puts the actor himself at u = T and at half height in v.
    fwd.t[0] = -(fwd.rot[0] * q[0] + fwd.rot[1] * q[1] + fwd.rot[2] * q[2]) + T;
    fwd.t[1] = -(fwd.rot[3] * q[0] + fwd.rot[4] * q[1] + fwd.rot[5] * q[2]) + float(H / 2);
    fwd.t[2] = 0;
    // Back from the picture to the ground: u and v to x and z.
    const float inv[2][2] = {{-sn * s / b, cs / a}, {cs * s / b, sn / a}};
    const float tu = fwd.t[0], tv = fwd.t[1];
    VIEW_Point corners[4];
    const float cu[4] = {0, float(W), float(W), 0}, cv[4] = {0, 0, float(H), float(H)};
    for (int k = 0; k < 4; k++) {
        const float u = cu[k] - tu, v = cv[k] - tv;
        const float x = inv[0][0] * u + inv[0][1] * v, z = inv[1][0] * u + inv[1][1] * v;
        // The mound height is looked up in world units, hence the quarter, and the result is taken
        // back to model units and raised by three tenths.
        const int32_t ground[3] = {int32_t(x * 0.25f), 0, int32_t(z * 0.25f)};
        corners[k] = {x, float(ANIM_MoundHeight(ground)) * 4 * 1.3f, z};
    }
    DRV3D_Vertex v[4];
    uint32_t codes4[4];
    VIEW_ProjectVertexOutcodes(4, corners, v, codes4, view);
    float depths[4];
    VIEW_ScreenPoint sp[4];
    VIEW_ProjectPoints(4, corners, view, sp, depths);
    // A corner at depth 5 or less drops the whole shadow. This happens before the window is
    // switched, so there is nothing to restore.
    for (float d : depths)
        if (d <= 5.0f) return;

    // The silhouette, filled into the work window.
    const bool soft = !R3D_renderer;
    alignas(WINDOW) uint8_t state[WINDOWSTATE_BYTES];
    savewindowstate(state);
    if (!setwindow(work)) {
        restorewindowstate(state);
        return;
    }
    // The previous actor's silhouette is still in the window and has to be wiped first.
    fillwindow(soft ? SOFTEMPTY : CARDEMPTY);
    const uint32_t colour = soft ? SOFTSHADOW : CARDSHADOW;
    const int n = bodyvertices(rec->model);
    std::vector<VIEW_ScreenPoint> pts(static_cast<size_t>(n));
    std::vector<uint32_t> codes(static_cast<size_t>(n));
    VIEW_ProjectOrtho(n, pts.data(), rec->vertices, &fwd);
    R3D_ShadowOutcodes(n, pts.data(), codes.data());
    R3D_FillShadowFaces(rec->model, pts.data(), n, codes.data(), colour);
    // The bat is rigid, so its raw points take the one matrix from R3D_BatMatrix and need no
    // skinning; it is filled in the same colour and merges with the body.
    if (bat >= 0) {
        const ANIM_BodyModel *bm = ANIM_GetBodyModel(R3D_BODYBAT);
        if (bm) {
            VIEW_Matrix bmx;
            R3D_BatMatrix(bat, &bmx);
            // The arrays below hold 64 points; faces using a later vertex are left out by
            // R3D_FillShadowFaces.
            const int bn = std::min(bodyvertices(bm), 64);
            VIEW_ShortPoint shorts[64];
            const uint8_t *raw = ANIM_MotionBank + bm->word[2];
            for (int i = 0; i < bn; i++)
                shorts[i] = {int16_t(u16(raw + 8 * i)), int16_t(u16(raw + 8 * i + 2)),
                             int16_t(u16(raw + 8 * i + 4))};
            VIEW_Point placed[64];
            VIEW_RotateShortPoints(bn, placed, shorts, &bmx);
            VIEW_ScreenPoint bp[64];
            uint32_t bc[64];
            VIEW_ProjectOrtho(bn, bp, placed, &fwd);
            R3D_ShadowOutcodes(bn, bp, bc);
            R3D_FillShadowFaces(bm, bp, bn, bc, colour);
        }
    }
    // Back to the caller's window before the quad is drawn, or the shadow would go into the work
    // window itself.
    restorewindowstate(state);
    if (soft) {
        // The silhouette mapped onto the four corners in the shade mode.
        if (R3D_partialRedraw) {
            // The marked rectangle is widened by two pixels around the corners.
            GZONE_BeginRect();
            for (const VIEW_ScreenPoint &p : sp) {
                GZONE_AddPoint(p.x - 2, p.y - 2);
                GZONE_AddPoint(p.x + 2, p.y + 2);
            }
        }
        // Texture corners in 16.16, one unit short of the size so that the last texel read is W -
        // 1 and not the one past it.
        const int32_t tw = (W << 16) - 1, th = (H << 16) - 1;
        const POLYVERTEX texture[4] = {{0, 0}, {tw, 0}, {tw, th}, {0, th}};
        const POLYVERTEX screen[4] = {{sp[0].x, sp[0].y}, {sp[1].x, sp[1].y}, {sp[2].x, sp[2].y},
                                      {sp[3].x, sp[3].y}};
        polyshape(reinterpret_cast<const SHAPEHEADER *>(work->bitmap), 4, texture, screen, 0, 2);
        return;
    }
    if (!R3D_shadowTexture) return;
    // The upload skips the shape header that precedes the window's pixels.
    if (vortikdriver.tupdate)
        vortikdriver.tupdate(R3D_shadowTexture, work->bitmap + WINDOW_SHAPEHEADER, nullptr);
    if (vortikdriver.settexture) vortikdriver.settexture(R3D_shadowTexture);
    // The silhouette fills only the W by H corner of the square texture: 144 pixels of 256 end at
    // 0.5625.
    const float fu = float(W) / float(M), fv = float(H) / float(M);
    const float us[4] = {0, fu, fu, 0}, vs[4] = {0, 0, fv, fv};
    for (int k = 0; k < 4; k++) {
        // Dark where the picture holds the silhouette: black, its alpha from the texel.
        v[k].colour = 0x60000000u;
        v[k].reserved = 0;
        v[k].u = us[k];
        v[k].v = vs[k];
    }
    const uint16_t ix[4] = {0, 1, 2, 3};
    R3D_DrawFaceChecked(4, codes4, ix, v, view);
}

// s is half the side of a square lying flat at height y, in the unit the view takes. Answers 1
// when drawn and 0 when skipped.
int R3D_DrawShadowBlobSoft(const VIEW_Transform *view, const SHAPEHEADER *shape, int32_t x,
                           int32_t y, int32_t z, int32_t s) {
    if (!view || !shape) return 0;
    const VIEW_Point centre{float(x), float(y), float(z)};
    VIEW_ScreenPoint at{};
    float depth = 0;
    VIEW_ProjectPoints(1, &centre, view, &at, &depth);
    // Written as a negated test so that a depth that is not a number is refused too.
    if (!(depth > 3.0f)) return 0;
    const VIEW_Point corners[4] = {{float(x - s), float(y), float(z - s)},
                                   {float(x - s), float(y), float(z + s)},
                                   {float(x + s), float(y), float(z + s)},
                                   {float(x + s), float(y), float(z - s)}};
    VIEW_ScreenPoint sp[4];
    float depths[4];
    VIEW_ProjectPoints(4, corners, view, sp, depths);
    if (!R3D_QuadOnScreen(sp, depths)) return 0;
    if (R3D_partialRedraw) {
        GZONE_BeginRect();
        for (const VIEW_ScreenPoint &p : sp) GZONE_AddPoint(p.x, p.y);
    }
    const POLYVERTEX screen[4] = {{sp[0].x, sp[0].y}, {sp[1].x, sp[1].y}, {sp[2].x, sp[2].y},
                                  {sp[3].x, sp[3].y}};
    quadshape(shape, screen, 0, 2);
    return 1;
}

// The blob is never smaller than 4 pixels: scaleX 600 at depth 100 gives 30, so half is 15, while
// a far ball gives 2. The half height is corrected for the screen's shape and equals the half
// width at 640 by 480. depth must be above 0, which the caller has checked.
int R3D_BallShadowHalfSizes(float depth, float scaleX, int width, int height, int *halfHeight) {
    const float size = std::max(4.0f, scaleX * 5.0f / depth);
    const int half = int(size * 0.5f);
    *halfHeight = width > 0 ? half * 320 * height / 240 / width : half;
    return half;
}

namespace {

// The software layer: the shade table made the library's, round blobs or projected
// silhouettes under the actors, the ball's blob and the fielding aid's ring.
void shadowssoft(const VIEW_Transform &view, const VIEW_Transform &world, int list) {
    const WINDOW &w = currentwindow;
    // The shading works on 8-bit windows; with another depth nothing is drawn.
    if (!w.bitmap || w.bpp != 8) return;
    // Set before the first shadow, because the shape calls below use this table to darken what is
    // already on the screen.
    setshadetable(R3D_shadeTable);
    // Without the picture table blob stays null: the round shadows, the ball's shadow and the ring
    // are skipped, while projected silhouettes do not need it.
    const SHAPEHEADER *blob = R3D_pictureTable
                                  ? static_cast<const SHAPEHEADER *>(R3D_pictureTable[226].bitmap)
                                  : nullptr;
    for (int e = 0; e < GAME_ACTORS + GAME_UMPIRES; e++) {
        const int32_t ref = GAME_renderRefs[e].list[list];
        if (ref < 0 || ref >= R3D_MODELRENDS || !R3D_modelRends) continue;
        const bool umpire = e >= GAME_ACTORS;
        ANIM_Part *part = R3D_EntryPart(e);
        const int32_t *pos = R3D_EntryPosition(e);
        if (R3D_shadowMode == 0) {
            // The root offset moves the blob from the actor's position to where the animation has
            // carried the body; dividing by 32 brings it to model units.
            R3D_DrawShadowBlobSoft(&view, blob, pos[0] * 4 + part->rootOffset[0] / 32, pos[1] * 4,
                                   pos[2] * 4 + part->rootOffset[2] / 32, umpire ? 192 : 128);
        } else if (R3D_shadowMode > 0) {
            R3D_DrawModelShadow(&R3D_modelRends[ref], &view, e, R3D_LowestJoint(e),
                                !umpire && list == 0 && (part->flags & ANIM_BAT) ? e : -1,
                                part->bodyScale);
        }
    }
    if (list != 0) return;
    if (BALL_state.live && blob) {
        // The ball's shadow lies at height 0 beneath it, whatever its own height, and is projected
        // with the unscaled view.
        const VIEW_Point centre{float(BALL_state.position[0]), 0, float(BALL_state.position[2])};
        VIEW_ScreenPoint at{};
        float depth = 0;
        VIEW_ProjectPoints(1, &centre, &world, &at, &depth);
        if (depth > 3.0f) {
            int hh = 0;
            const int hw = R3D_BallShadowHalfSizes(depth, world.scaleX, w.width, w.height, &hh);
            const POLYVERTEX q[4] = {{at.x - hw, at.y - hh}, {at.x + hw, at.y - hh},
                                     {at.x + hw, at.y + hh}, {at.x - hw, at.y + hh}};
            quadshape(blob, q, 0, 2);
            // The width is 2 * hw + 1 because the blob reaches hw pixels to both sides of the
            // centre pixel.
            if (R3D_partialRedraw) GZONE_AddRect(at.x - hw, at.y - hh, 2 * hw + 1, 2 * hh + 1);
        }
    }
    if (R3D_layerFlags.fieldingAid && !GAME_state[GAME_REPLAYPLAYING] &&
        FE_settings.byte(FE_FIELDAIDBYTE))
        R3D_DrawShadowBlobSoft(&world, blob, BALL_state.landingPoint[0], 0,
                               BALL_state.landingPoint[2],
                               R3D_FieldingAidSize(BALL_state.position[1]));
}

} // namespace

// Answers a height above the actor's position in model units, from the matrices of the last pose.
// Joint heights 40, 12 and 300 over a position at 0 give 12. Umpires answer 0.
int R3D_LowestJoint(int e) {
    if (e >= GAME_ACTORS) return 0;
    ANIM_Part *part = R3D_EntryPart(e);
    const int32_t *pos = R3D_EntryPosition(e);
    if (!part || !pos) return 0;
    // Also the upper limit of the answer, and what comes back when there is no skeleton to go
    // through.
    int lowest = 1280;
    const ANIM_Skeleton *skel = ANIM_GetSkeleton(int(part->skeleton));
    const float *bones = R3D_EntryBones(e);
    // Bounded by the pose's own joint count, as the matrices past it were not filled for this
    // part.
    const int joints = skel ? std::min<int>(skel->joints, part->poseJoints) : 0;
    for (int j = 0; bones && j < std::min(joints, ANIM_MAXJOINTS); j++)
        lowest = std::min(lowest, int(int16_t(bones[12 * j + 10])) - pos[1] * 4);
    return lowest;
}

// Relies on the frame's render refs, posed vertices and entry bones, so the lists must have been
// built first. A negative shadow mode leaves the actors without shadows, but the ball's shadow and
// the fielding aid are still drawn.
void R3D_DrawShadows(const VIEW_Transform *viewIn, int list) {
    R3D_NoteLayer("shadows");
    if (!viewIn || list < 0 || list >= R3D_RENDERLISTS) return;
    if (!R3D_renderer) {
        VIEW_Transform view = *viewIn;
        VIEW_ScaleWorld(&view, 4.0f);
        shadowssoft(view, *viewIn, list);
        return;
    }
    VIEW_Transform view = *viewIn;
    VIEW_ScaleWorld(&view, 4.0f);
    // Set once for all the shadows below, including those from R3D_DrawModelShadow, and put back
    // to 0 at the end.
    setstate(VORTIK_STATE_BLEND, 2);
    for (int e = 0; e < GAME_ACTORS + GAME_UMPIRES; e++) {
        const int32_t ref = GAME_renderRefs[e].list[list];
        // Entries that got no record this frame, because they were culled or the pool was full,
        // cast no shadow.
        if (ref < 0 || ref >= R3D_MODELRENDS || !R3D_modelRends) continue;
        const bool umpire = e >= GAME_ACTORS;
        ANIM_Part *part = R3D_EntryPart(e);
        const int32_t *pos = R3D_EntryPosition(e);
        if (R3D_shadowMode == 0) {
            R3D_DrawShadowDisc(&view, float(pos[0]) * 4 + float(part->rootOffset[0]) / 32.0f,
                               float(pos[1]) * 4,
                               float(pos[2]) * 4 + float(part->rootOffset[2]) / 32.0f,
                               umpire ? 192.0f : 128.0f, 0xB4000000u, 0x00000000u);
        } else if (R3D_shadowMode > 0) {
            // The bat joins the silhouette under the same condition that draws the bat itself:
            // list 0, a player, and ANIM_BAT set.
            const int bat = !umpire && list == 0 && (part->flags & ANIM_BAT) ? e : -1;
            R3D_DrawModelShadow(&R3D_modelRends[ref], &view, e, R3D_LowestJoint(e), bat,
                                part->bodyScale);
        }
    }
    // The ball and the landing marker belong to list 0 alone. Both use the caller's view, since
    // their positions and radii are in world units.
    if (list == 0) {
        if (BALL_state.live)
            R3D_DrawShadowDisc(viewIn, float(BALL_state.position[0]), 0,
                               float(BALL_state.position[2]), 4.0f, 0x64000000u, 0x64000000u);
        if (R3D_layerFlags.fieldingAid && !GAME_state[GAME_REPLAYPLAYING] &&
            FE_settings.byte(FE_FIELDAIDBYTE)) {
            // The ring is centred on the landing point but sized by the ball's present height, so
            // it tightens as the ball comes down.
            const float size = float(R3D_FieldingAidSize(BALL_state.position[1]));
            R3D_DrawShadowDisc(viewIn, float(BALL_state.landingPoint[0]), 0,
                               float(BALL_state.landingPoint[2]), size, 0x64000000u, 0x3C000000u);
        }
    }
    setstate(VORTIK_STATE_BLEND, 0);
}
