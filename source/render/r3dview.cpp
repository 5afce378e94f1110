// View record and point-array projection.
#include "r3dview.h"

#include "vortik.h"

#include <cmath>

namespace {

// Screen positions are kept well inside the 32-bit range so that truncation is defined.
constexpr float SCREENLIMIT = 1073741824.0f; // 2^30

// The test for NaN comes first because NaN fails both comparisons below and would reach the
// integer conversion. It arises from zero times infinity, when a point at depth zero also has a
// zero x or y.
float clampscreen(float v, float centre) {
    if (std::isnan(v)) return centre;
    if (v > SCREENLIMIT) return SCREENLIMIT;
    if (v < -SCREENLIMIT) return -SCREENLIMIT;
    return v;
}

struct Camera {
    float x, y, z;
};

// The translation already contains the camera position, turned and negated, so the camera's own
// position comes out as 0, 0, 0.
inline Camera tocamera(const VIEW_Transform &v, const VIEW_Point &p) {
    const float *r = v.rot;
    return {r[0] * p.x + r[1] * p.y + r[2] * p.z + v.tx,
            r[3] * p.x + r[4] * p.y + r[5] * p.z + v.ty,
            r[6] * p.x + r[7] * p.y + r[8] * p.z + v.tz};
}

// Float screen position of a camera-space point, clamped.
inline void project(const VIEW_Transform &v, const Camera &c, float &sx, float &sy) {
    // A depth of zero gives an infinite factor, which the clamp then deals with. As an ordinary
    // case, x 2 at depth 4 with scale 320 and centre 320 lands at 2 * 320 / 4 + 320 = 480.
    const float inv = 1.0f / c.z;
    sx = clampscreen(c.x * v.scaleX * inv + v.centreX, v.centreX);
    sy = clampscreen(c.y * v.scaleY * inv + v.centreY, v.centreY);
}

// Edge bits of a screen position; mirrored when the point is behind the eye.
inline uint32_t edgecodes(const VIEW_Transform &v, float sx, float sy, bool behind) {
    const float xmin = v.clip[0], ymin = v.clip[1], xmax = v.clip[3], ymax = v.clip[4];
    uint32_t code = 0;
    if (!behind) {
        if (sx < xmin) code |= VIEW_LEFT;
        if (sx > xmax) code |= VIEW_RIGHT;
        if (sy < ymin) code |= VIEW_ABOVE;
        if (sy > ymax) code |= VIEW_BELOW;
    } else {
        // Dividing by a negative depth turns each inequality round. A point behind the eye that
        // lands at 520 between edges 0 and 640 is therefore outside both side planes and gets
        // VIEW_LEFT and VIEW_RIGHT together.
        if (sx > xmin) code |= VIEW_LEFT;
        if (sx < xmax) code |= VIEW_RIGHT;
        if (sy > ymin) code |= VIEW_ABOVE;
        if (sy < ymax) code |= VIEW_BELOW;
    }
    return code;
}

inline uint32_t depthcodes(const VIEW_Transform &v, float z) {
    uint32_t code = 0;
    if (!(z >= v.clip[2])) code |= VIEW_NEAR; // also when z is not a number
    if (z > v.clip[5]) code |= VIEW_FAR;
    return code;
}

} // namespace

void VIEW_SetCamera(VIEW_Transform *view, float pitch, float yaw, float roll, float x, float y,
                    float z, int width, int height, float originX, float originY,
                    float horizontalAngle, float verticalAngle) {
    // With all three angles zero the rows become (1, 0, 0), (0, -1, 0) and (0, 0, 1): the middle
    // row is negated because world y points up and screen y down.
    const float sp = std::sin(pitch), cp = std::cos(pitch);
    const float sy = std::sin(yaw), cy = std::cos(yaw);
    const float sr = std::sin(roll), cr = std::cos(roll);
    float *r = view->rot;
    r[0] = cy * cr;
    r[1] = -cy * sr;
    r[2] = sy;
    r[3] = -cr * sp * sy - sr * cp;
    r[4] = sr * sp * sy - cr * cp;
    r[5] = cy * sp;
    r[6] = -cr * sy * cp + sr * sp;
    r[7] = sr * sy * cp + cr * sp;
    r[8] = cy * cp;
    view->tx = -(r[0] * x + r[1] * y + r[2] * z);
    view->ty = -(r[3] * x + r[4] * y + r[5] * z);
    view->tz = -(r[6] * x + r[7] * y + r[8] * z);
    // With a half-angle of 45 degrees the tangent is 1, so a width of 640 gives a scale of 320,
    // and a point whose x equals its depth lands on the right edge. A half-angle of zero would
    // divide by zero.
    view->scaleX = float(width) / (2.0f * std::tan(horizontalAngle));
    view->scaleY = float(height) / (2.0f * std::tan(verticalAngle));
    view->centreX = float(width) * 0.5f + originX;
    view->centreY = float(height) * 0.5f + originY;
    // This call also sets k, which nothing above has filled in.
    VIEW_SetClip(view, originX, originX + float(width), originY, originY + float(height),
                 VIEW_NEARDISTANCE, VIEW_FARDISTANCE);
}

void VIEW_SetClip(VIEW_Transform *view, float xmin, float xmax, float ymin, float ymax,
                  float nearDistance, float farDistance) {
    // k maps the far distance to VIEW_DEPTHRANGE whatever that distance is. The two depth limits
    // are stored already multiplied by k, so they must be compared with scaled depths; the default
    // near limit comes to about 0.000198.
    view->k = VIEW_DEPTHRANGE / farDistance;
    view->clip[0] = xmin;
    view->clip[1] = ymin;
    view->clip[2] = view->k * nearDistance;
    view->clip[3] = xmax;
    view->clip[4] = ymax;
    view->clip[5] = view->k * farDistance;
}

// Scaled points and a scaled translation make every camera coordinate s times as large, which
// cancels in the perspective division. Dividing k by s keeps k times depth the same too, so the
// clip limits stay valid: with s 0.25, a depth of 400 becomes 100 while k grows fourfold. s must
// not be zero.
void VIEW_ScaleWorld(VIEW_Transform *view, float s) {
    view->tx *= s;
    view->ty *= s;
    view->tz *= s;
    view->k /= s;
}

int VIEW_ProjectPoints(int count, const VIEW_Point *points, const VIEW_Transform *view,
                       VIEW_ScreenPoint *screen, float *depths) {
    if (count <= 0) return 0;
    for (int i = 0; i < count; i++) {
        const Camera c = tocamera(*view, points[i]);
        float sx, sy;
        project(*view, c, sx, sy);
        screen[i] = {int32_t(sx), int32_t(sy)};
        // This is the camera depth itself, not multiplied by k.
        depths[i] = c.z;
    }
    return count;
}

int VIEW_ProjectOutcodes(int count, const VIEW_Point *points, const VIEW_Transform *view,
                         VIEW_ScreenPoint *screen, float *depths, uint32_t *outcodes) {
    if (count <= 0) return 0;
    for (int i = 0; i < count; i++) {
        const Camera c = tocamera(*view, points[i]);
        float sx, sy;
        project(*view, c, sx, sy);
        screen[i] = {int32_t(sx), int32_t(sy)};
        depths[i] = c.z;
        // The edges are tested on the truncated position, so the bits agree with the screen point
        // handed back. An x of -0.5 becomes 0 and is not left of an edge at 0, whereas
        // VIEW_ProjectVertexOutcodes, which keeps the fraction, marks it.
        outcodes[i] = edgecodes(*view, float(screen[i].x), float(screen[i].y), c.z < 0.0f) |
                      depthcodes(*view, c.z * view->k);
    }
    return count;
}

int VIEW_ProjectVertexOutcodes(int count, const VIEW_Point *points, DRV3D_Vertex *vertices,
                               uint32_t *outcodes, const VIEW_Transform *view) {
    if (count <= 0) return 0;
    for (int i = 0; i < count; i++) {
        const Camera c = tocamera(*view, points[i]);
        DRV3D_Vertex &v = vertices[i];
        project(*view, c, v.x, v.y);
        v.z = view->k * c.z;
        // Uses the scaled depth just stored, so v.z has to be set first. At a v.z of 0.5, q is 1 /
        // 32767.5.
        v.q = (1.0f / 65535.0f) / v.z;
        outcodes[i] = edgecodes(*view, v.x, v.y, c.z < 0.0f) | depthcodes(*view, v.z);
    }
    return count;
}

// There is no division by depth here: the third row and t[2] are not read.
int VIEW_ProjectOrtho(int count, VIEW_ScreenPoint *screen, const VIEW_Point *points,
                      const VIEW_Matrix *matrix) {
    if (count <= 0) return 0;
    const float *r = matrix->rot;
    for (int i = 0; i < count; i++) {
        const VIEW_Point &p = points[i];
        const float x = r[0] * p.x + r[1] * p.y + r[2] * p.z + matrix->t[0];
        const float y = r[3] * p.x + r[4] * p.y + r[5] * p.z + matrix->t[1];
        screen[i] = {int32_t(clampscreen(x, 0.0f)), int32_t(clampscreen(y, 0.0f))};
    }
    return count;
}

// Works in place when out equals points, but not when out lies one point further on: writing
// out[0] would then change points[1] before it is read.
int VIEW_TransformPoints(int count, VIEW_Point *out, const VIEW_Point *points,
                         const VIEW_Matrix *matrix) {
    if (count <= 0) return 0;
    const float *r = matrix->rot;
    for (int i = 0; i < count; i++) {
        const VIEW_Point p = points[i]; // out may be points
        out[i] = {r[0] * p.x + r[1] * p.y + r[2] * p.z + matrix->t[0],
                  r[3] * p.x + r[4] * p.y + r[5] * p.z + matrix->t[1],
                  r[6] * p.x + r[7] * p.y + r[8] * p.z + matrix->t[2]};
    }
    return count;
}

// Cannot work in place: an output point takes 12 bytes and an input point 6, so writing the first
// would cover the second before it is read.
int VIEW_RotateShortPoints(int count, VIEW_Point *out, const VIEW_ShortPoint *points,
                           const VIEW_Matrix *matrix) {
    if (count <= 0) return 0;
    const float *r = matrix->rot;
    for (int i = 0; i < count; i++) {
        const float x = points[i].x, y = points[i].y, z = points[i].z;
        out[i] = {r[0] * x + r[1] * y + r[2] * z + matrix->t[0],
                  r[3] * x + r[4] * y + r[5] * z + matrix->t[1],
                  r[6] * x + r[7] * y + r[8] * z + matrix->t[2]};
    }
    return count;
}
