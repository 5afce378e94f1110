// Body models, bats, the ball and the bases painted in software.
#include "r3dsoftbody.h"

#include "anim.h"
#include "camera.h"
#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "gameblock.h"
#include "gzone.h"
#include "hudscale.h"
#include "linpoly.h"
#include "palette.h"
#include "r3dball.h"
#include "r3dobject.h"
#include "r3dplayers.h"
#include "r3dview.h"
#include "scaleshp.h"
#include "shape.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Paints polygon models far to near into the current 8-bit window, with no depth buffer. A model's
// points are projected into a Mesh, collect turns its faces into Face entries keyed by depth, and
// paint sorts these and maps or fills their triangles. Posed bodies arrive with their vertices
// already placed, while the bat, ball and bases are first placed by a matrix. Projection must come
// before collecting, which reads the depths, and the meshes must outlive the face list, which
// points into them. While partial redraw is on, the drawn area is also recorded as a zone.
int bodyvertices(const ANIM_BodyModel *m) { return int(uint32_t(m->word[0]) >> 16); }

// Low byte first: 0x34, 0x12 gives 0x1234. The cast to int16_t in placed brings back the sign, so
// 0xFF, 0xFF becomes -1.
uint16_t u16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

bool eightbit() { return currentwindow.bitmap && currentwindow.bpp == 8; }

// The projected points of one model and how its faces are painted.
struct Mesh {
    const ANIM_BodyModel *model;
    // screen and depth run in parallel, indexed by the model's vertex number.
    std::vector<VIEW_ScreenPoint> screen;
    std::vector<float> depth;
    const int32_t *materials; // the record's material words; null: one shape for all
    const SHAPEHEADER *shape;
    int width, height; // texels of the one shape
};

// One face waiting to be sorted. The mesh is borrowed, not owned, and a larger key is farther
// away.
struct Face {
    int32_t key;
    const Mesh *mesh;
    R3D_BodyFace face;
};

// A model's rigid vertices placed by a matrix (model units).
std::vector<VIEW_Point> placed(const ANIM_BodyModel *m, const VIEW_Matrix *matrix) {
    const int n = bodyvertices(m);
    std::vector<VIEW_ShortPoint> shorts(static_cast<size_t>(n));
    // word[2] is a byte offset into the motion bank, so callers check that the bank is there
    // first. Each vertex takes 8 bytes, of which the first three 16-bit values are read.
    const uint8_t *raw = ANIM_MotionBank + m->word[2];
    for (int i = 0; i < n; i++)
        shorts[size_t(i)] = {int16_t(u16(raw + 8 * i)), int16_t(u16(raw + 8 * i + 2)),
                             int16_t(u16(raw + 8 * i + 4))};
    std::vector<VIEW_Point> out(static_cast<size_t>(n));
    if (n > 0) VIEW_RotateShortPoints(n, out.data(), shorts.data(), matrix);
    return out;
}

// Sizes both arrays to n, which collect then takes as the number of usable vertices.
void project(Mesh &mesh, const VIEW_Point *points, int n, const VIEW_Transform *view) {
    mesh.screen.resize(size_t(n));
    mesh.depth.resize(size_t(n));
    if (n > 0) VIEW_ProjectPoints(n, points, view, mesh.screen.data(), mesh.depth.data());
}

// The faces of the meshes with their mean-depth keys (a face naming a vertex the model
// lacks is left out).
void collect(const Mesh &mesh, std::vector<Face> &out) {
    // This can be less than the model's own count, because drawmodel limits a body to its record's
    // capacity.
    const int n = int(mesh.screen.size());
    for (const R3D_BodyFace &f : R3D_BodyFaces(mesh.model)) {
        float sum = 0;
        bool inside = true;
        for (int k = 0; k < f.n; k++) {
            if (f.vertex[k] >= n)
                inside = false;
            else
                sum += mesh.depth[f.vertex[k]];
        }
        if (!inside) continue;
        const float mean = f.n == 3 ? sum * (1.0f / 3.0f) : sum * 0.25f;
        // The clamp keeps the float within int32_t's range before the cast. Fractions are dropped,
        // so mean depths 10.2 and 10.9 share key 10.
        out.push_back({int32_t(std::clamp(mean, -2.0e9f, 2.0e9f)), &mesh, f});
    }
}

// The faces far to near: a face turned away (both halves of a quad) is left out, as is any
// face with a corner at or behind the eye (and, while the statistics camera holds a
// player, nearer than 2.0).
void paint(std::vector<Face> &faces, int mirrored) {
    // The sort is stable, so faces with equal keys keep the order they were collected in. The bat
    // is collected after the body and therefore lands on top in a tie.
    std::stable_sort(faces.begin(), faces.end(),
                     [](const Face &a, const Face &b) { return a.key > b.key; });
    const float nearest = CAMERA_StatsCamAllowed() != GAME_NONE ? 2.0f : 1.0f;
    for (const Face &f : faces) {
        const Mesh &m = *f.mesh;
        // Faces are not clipped at the near limit; a single corner too close drops the whole face.
        bool near = false;
        for (int k = 0; k < f.face.n; k++) near = near || m.depth[f.face.vertex[k]] < nearest;
        if (near) continue;
        const SHAPEHEADER *shape = m.shape;
        int tw = m.width, th = m.height;
        bool plain = false;
        uint32_t pixel = 0;
        // A body picks its picture face by face through the material slot; a slot or material
        // number out of range skips only that face.
        if (m.materials) {
            if (f.face.slot < 0 || f.face.slot >= R3D_MATERIALSLOTS) continue;
            const int32_t word = m.materials[f.face.slot];
            if (word < 0 || word >= LOOKS_MATERIALS) continue;
            const LOOKS_Material &mat = LOOKS_materials[word];
            shape = static_cast<const SHAPEHEADER *>(mat.shape);
            tw = mat.width;
            th = mat.height;
            // A material whose picture the art did not give (a team's uniform set that
            // could not be read): the face in the material's colour, white where it has
            // none, as the 3D card draws a face without a texture.
            plain = !shape;
            if (plain) pixel = argbtocolour(mat.colour);
        }
        // Reached without a picture by a bat whose picture is missing: its faces are skipped and
        // the body is still painted.
        if (!shape && !plain) continue;
        POLYVERTEX s[4], t[4];
        for (int k = 0; k < f.face.n; k++) {
            const VIEW_ScreenPoint &p = m.screen[f.face.vertex[k]];
            s[k] = {p.x, p.y};
            // Texture coordinates are in 1/256 of the picture's size: with a width of 64, u = 128
            // gives texel 32 and u = 255 gives 63.
            t[k] = {(f.face.u[k] * tw) >> 8, (f.face.v[k] * th) >> 8};
        }
        // v[3] stays null for a triangle, so only the quad branch below may use it.
        const VIEW_ScreenPoint *v[4] = {};
        for (int k = 0; k < f.face.n; k++) v[k] = &m.screen[f.face.vertex[k]];
        auto triangle = [&](int a, int b, int c) {
            const POLYVERTEX ss[3] = {s[a], s[b], s[c]}, tt[3] = {t[a], t[b], t[c]};
            if (plain)
                fillpoly(pixel, 3, ss, 0, 0);
            else
                mapshapetri(shape, tt, ss);
        };
        // A quad is tested as two triangles because its projected halves can face different ways;
        // if either faces the camera, both are drawn.
        if (f.face.n == 3) {
            if (R3D_FrontFacing(v[0], v[1], v[2], mirrored)) triangle(0, 1, 2);
        } else if (R3D_FrontFacing(v[0], v[1], v[2], mirrored) ||
                   R3D_FrontFacing(v[0], v[2], v[3], mirrored)) {
            triangle(0, 1, 2);
            triangle(0, 2, 3);
        }
    }
}

// One zone over every projected point of the meshes, while zones are recorded.
void zone(const Mesh *const *meshes, int count) {
    // Points at or behind the eye are left out, as their projected position means nothing on
    // screen. The points of faces that paint later skips still count.
    if (!R3D_partialRedraw) return;
    GZONE_BeginRect();
    for (int i = 0; i < count; i++)
        for (size_t k = 0; k < meshes[i]->screen.size(); k++)
            if (meshes[i]->depth[k] > 0)
                GZONE_AddPoint(meshes[i]->screen[k].x, meshes[i]->screen[k].y);
}

// Null for a missing table, a number out of range or an entry without a bitmap; the drawing code
// then skips what needed it.
const SHAPEHEADER *picture(int entry) {
    if (!R3D_pictureTable || entry < 0 || entry >= R3D_PICTURES) return nullptr;
    return static_cast<const SHAPEHEADER *>(R3D_pictureTable[entry].bitmap);
}

// The answer goes to the facing test, since mirroring a pose reverses the winding of its faces.
// Entries from GAME_ACTORS up are never treated as mirrored.
bool mirroredentry(int entry) {
    const ANIM_Part *part = R3D_EntryPart(entry);
    return entry < GAME_ACTORS && part && (part->flags & ANIM_MIRRORED);
}

// Body and bat faces go into one list and are sorted together, so parts of the bat can fall behind
// the body and others in front of it.
void drawmodel(const R3D_ModelRend *rec, const VIEW_Transform *view, int entry, bool bat) {
    if (!rec || !rec->model || !view || !ANIM_MotionBank || !eightbit()) return;
    Mesh body{rec->model, {}, {}, rec->materials, nullptr, 0, 0};
    // The vertex buffer holds capacity points, which may be fewer than the model names; reading
    // further would run past its end.
    project(body, rec->vertices, std::min(bodyvertices(rec->model), int(rec->capacity)), view);
    std::vector<Face> faces;
    collect(body, faces);
    // Declared outside the branch because the collected faces point to it until paint has
    // finished.
    Mesh stick{nullptr, {}, {}, nullptr, nullptr, 0, 0};
    const Mesh *meshes[2] = {&body, &stick};
    int count = 1;
    if (bat) {
        if (const ANIM_BodyModel *m = ANIM_GetBodyModel(R3D_BODYBAT)) {
            VIEW_Matrix matrix;
            R3D_BatMatrix(entry, &matrix);
            stick.model = m;
            stick.shape = picture(R3D_BatMaterial(entry, nullptr, nullptr));
            if (stick.shape) {
                stick.width = stick.shape->width;
                stick.height = stick.shape->height;
            }
            const std::vector<VIEW_Point> points = placed(m, &matrix);
            project(stick, points.data(), int(points.size()), view);
            collect(stick, faces);
            count = 2;
        }
    }
    zone(meshes, count);
    paint(faces, mirroredentry(entry) ? 1 : 0);
}

} // namespace

// The last argument is ignored, and no bat is drawn.
void R3D_DrawModelSoft(const R3D_ModelRend *rec, const VIEW_Transform *view, int entry, int) {
    drawmodel(rec, view, entry, false);
}

void R3D_DrawModelSoftBat(const R3D_ModelRend *rec, const VIEW_Transform *view, int entry) {
    drawmodel(rec, view, entry, true);
}

// Needs a picture: without one nothing is drawn, unlike a body face, which falls back to its
// material's colour.
void R3D_DrawRigidModelSoft(const ANIM_BodyModel *model, const VIEW_Matrix *matrix,
                            const VIEW_Transform *view, const SHAPEHEADER *shape) {
    if (!model || !matrix || !view || !shape || !ANIM_MotionBank || !eightbit()) return;
    Mesh mesh{model, {}, {}, nullptr, shape, shape->width, shape->height};
    const std::vector<VIEW_Point> points = placed(model, matrix);
    project(mesh, points.data(), int(points.size()), view);
    std::vector<Face> faces;
    collect(mesh, faces);
    const Mesh *meshes[1] = {&mesh};
    zone(meshes, 1);
    paint(faces, 0);
}

// Grows with depth, so a larger result means a ball farther away. At height 480 the factor is 600,
// so with scaleY 600 a depth of 64 gives 64.
int32_t R3D_BallScreenSize(float depth, int height, const VIEW_Transform *view) {
    return int32_t(float((height * 300) / 240) * depth / view->scaleY);
}

void R3D_DrawBallSoft(const VIEW_Transform *viewIn) {
    if (!viewIn || !eightbit()) return;
    R3D_BallTrail &tr = R3D_ballTrail;
    // A negative head means the trail has no current entry, so it is updated here once; if the
    // head is still out of range, no ball is drawn.
    if (tr.head < 0) R3D_UpdateBallTrail();
    if (tr.head < 0 || tr.head >= R3D_TRAILENTRIES) return;
    // Scaled on a copy, so the caller's view keeps its own scale for the models drawn after the
    // ball.
    VIEW_Transform view = *viewIn;
    VIEW_ScaleWorld(&view, 4.0f);
    const R3D_TrailEntry &e = tr.entries[tr.head];
    const VIEW_Point centre{e.x, e.y, e.z};
    VIEW_ScreenPoint at{};
    float depth = 0;
    VIEW_ProjectPoints(1, &centre, &view, &at, &depth);
    const int32_t size = R3D_BallScreenSize(depth, currentwindow.height, &view);
    // Under 64 the ball is too near to draw; from 64 to 4799 it is the textured model, and from
    // 4800 the dot below.
    if (size < 64) return;
    if (size < 4800) {
        VIEW_Matrix m;
        for (int k = 0; k < 9; k++) m.rot[k] = e.rot[k];
        m.t[0] = e.x;
        m.t[1] = e.y;
        m.t[2] = e.z;
        R3D_DrawRigidModelSoft(ANIM_GetBodyModel(R3D_BODYBALL), &m, &view, picture(86));
        return;
    }
    // Far away: a light dot of 2.4 pixels at 640 x 480, scaled with the screen.
    const float sx = float(HUD_scaleX) / 65536.0f, sy = float(HUD_scaleY) / 65536.0f;
    // With both scales at 65536 and the ball at x = 100, the dot is 2 pixels wide and starts at
    // 98. A scale so small that a side truncates to 0 draws nothing.
    const int w = int(2.4f * sx), h = int(2.4f * sy);
    const int x = int(float(at.x) - 1.2f * sx), y = int(float(at.y) - 1.2f * sy);
    if (w <= 0 || h <= 0) return;
    fillrect(x, y, w, h, argbtocolour(0xFFE7EFE7u));
    // The dot does not pass through zone, so it records its own rectangle.
    if (R3D_partialRedraw) GZONE_AddRect(x, y, w, h);
}

void R3D_DrawBaseSoft(const VIEW_Transform *view, float x, float z) {
    const ANIM_BodyModel *m = ANIM_GetBodyModel(R3D_BODYBASE);
    if (!view || !m || !eightbit()) return;
    const VIEW_Point centre{x * 4, 0, z * 4};
    VIEW_ScreenPoint at{};
    float depth = 0;
    VIEW_ProjectPoints(1, &centre, view, &at, &depth);
    // Tests only the base's centre: nearer than 320, or behind the eye, the whole base is left
    // out.
    if (depth < 320.0f) return;
    // Enlarges the model by 1.5 without turning it and sets it at height 0; x = 100 places it at
    // 400 in the view's units.
    const VIEW_Matrix matrix{{1.5f, 0, 0, 0, 1.5f, 0, 0, 0, 1.5f}, {x * 4, 0, z * 4}};
    R3D_DrawRigidModelSoft(m, &matrix, view, picture(175));
}
