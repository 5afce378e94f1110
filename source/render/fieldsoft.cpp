// The software ground: the perspective field and tile, a span a screen row.
#include "fieldsoft.h"

#include "camera.h"
#include "drawwindow.h"
#include "fielddraw.h"
#include "r3dlayers.h"
#include "shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

// Paints the ground by solving each row's two ends back to the ground plane and stepping texel
// coordinates linearly between them. The wall ring, projected with the caller's view, gives the
// rows that hold ground; a second view, turned into the field picture's frame, gives the texels
// and the rows the picture may touch. Each row then goes to the field, tile or mixed span writer,
// and rows without ground or textures get the backdrop colour. Textures come first, then the
// backdrop colour, because setting textures zeroes it and marks the ring for rebuilding.
FIELDDRAW_Textures FIELDDRAW_textures{};
uint32_t FIELDDRAW_backdropColour = 0;
// The picture's corners in the field frame: 1024 texels of 3.2 units are 3276.8 across, and z runs
// from -896 * 3.2 = -2867.2 to 128 * 3.2 = 409.6.
const VIEW_Point FIELDDRAW_fieldRect[4] = {
    {-1638.4f, 0, -2867.2f}, {-1638.4f, 0, 409.6f}, {1638.4f, 0, 409.6f}, {1638.4f, 0, -2867.2f}};
VIEW_Point FIELDDRAW_wallRing[2 * FIELDDRAW_MAXSEGMENTS] = {};
int32_t FIELDDRAW_wallRingPoints = 0;
int32_t FIELDDRAW_wallRingBuilt = 0;

namespace {

constexpr float TURN = 6.28318530718f / 65536.0f; // radians per 16-bit angle unit
constexpr float EIGHTH = 0.707107f;
// A ground point farther than this from home plate is taken for a line of sight parallel
// to the ground: its row is backdrop.
constexpr double FARTHEST = 16777216.0;

// The span writers index texels without a row pitch, so only an unpacked 8-bit picture of exactly
// the expected side is accepted.
const uint8_t *pixelsof(const SHAPEHEADER *s, int side) {
    if (!s || (s->type & SHAPE_TYPEMASK) != SHAPE_8BIT || (s->type & SHAPE_PACKED) ||
        s->width != side || s->height != side)
        return nullptr;
    return reinterpret_cast<const uint8_t *>(s) + sizeof(SHAPEHEADER);
}

void buildring() {
    const FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    const int segments = std::clamp(o.count, 0, FIELDDRAW_MAXSEGMENTS);
    // Points come in pairs, two to a segment. A point at (300, 400) lies 500 from home plate, so k
    // = 1620 / 500 = 3.24 and it moves to (972, 1296).
    for (int i = 0; i < 2 * segments; i++) {
        const float x = o.point[i].x, z = o.point[i].z;
        const float length = std::sqrt(x * x + z * z);
        // A point on home plate has no outward direction; it stays where it is.
        const float k = length > 0 ? (length + FIELDDRAW_RINGPUSH) / length : 1.0f;
        FIELDDRAW_wallRing[i] = {x * k, 0, z * k};
    }
    FIELDDRAW_wallRingPoints = 2 * segments;
    FIELDDRAW_wallRingBuilt = 1;
}

// 16.16 of a texel coordinate, wrapped to 32 bits: the tile reads only the low bits, and
// the field picture's test sees a far coordinate as outside.
uint32_t fixed(double t) { return uint32_t(int64_t(std::trunc(t * 65536.0))); }

// Takes 64-bit coordinates, because a far texel wrapped to 32 bits could land back inside the
// picture.
bool inside(int64_t u, int64_t v) {
    return u >= 0 && v >= 0 && u < (int64_t(FIELDDRAW_FIELDSIZE) << 16) &&
           v < (int64_t(FIELDDRAW_FIELDSIZE) << 16);
}

void fillrow(uint8_t *row, int width, uint32_t colour) {
    std::memset(row, int(colour & 0xff), size_t(width));
}

} // namespace

int FIELDDRAW_SetTextures(const SHAPEHEADER *field, const SHAPEHEADER *tile) {
    const uint8_t *f = pixelsof(field, FIELDDRAW_FIELDSIZE);
    const uint8_t *t = pixelsof(tile, FIELDDRAW_TILESIZE);
    FIELDDRAW_backdropColour = 0;
    FIELDDRAW_wallRingBuilt = 0;
    if (!f || !t) {
        FIELDDRAW_textures = {};
        return 0;
    }
    FIELDDRAW_textures = {f, t};
    return 1;
}

void FIELDDRAW_SetBackdropColour(uint32_t colour) {
    FIELDDRAW_backdropColour = colour;
    R3D_NoteLayer("backdrop");
}

// A world point (100, 0, 0) becomes about (-70.7, 0, 70.7); the height is untouched.
VIEW_Point FIELDDRAW_FieldFrame(const VIEW_Point &p) {
    return {-(p.x + p.z) * EIGHTH, p.y, (p.x - p.z) * EIGHTH};
}

void FIELDDRAW_FieldView(VIEW_Transform *fieldView, const CAMERA_View &c, int width, int height) {
    const VIEW_Point at = FIELDDRAW_FieldFrame({float(c.x), float(c.y), float(c.z)});
    // The added 2.35619449 radians are 135 degrees, to go with the turn FIELDDRAW_FieldFrame gives
    // the camera's position. Position and yaw must change together or the texels slide against the
    // scene.
    VIEW_SetCamera(fieldView, float(c.pitch) * TURN, float(c.yaw) * TURN + 2.35619449f, 0, at.x,
                   at.y, at.z, width, height, 0, 0, float(c.horizontalAngle) * TURN,
                   float(c.verticalAngle) * TURN);
}

VIEW_Point FIELDDRAW_GroundPoint(float screenX, float screenY, const VIEW_Transform *v,
                                 int *usable) {
    const double a = std::trunc(double(screenX) - v->centreX);
    const double b = std::trunc(double(screenY) - v->centreY);
    const float *r = v->rot;
    const double fx = v->scaleX, fy = v->scaleY;
    // With the ground at height 0 the middle column of the rotation drops out, and each screen
    // axis gives one linear equation in X and Z. Cramer's rule solves the pair. Points behind the
    // camera satisfy the equations as well, so the caller must choose rows that really show
    // ground.
    const double A1 = fx * r[0] - a * r[6], B1 = fx * r[2] - a * r[8], C1 = a * v->tz - fx * v->tx;
    const double A2 = fy * r[3] - b * r[6], B2 = fy * r[5] - b * r[8], C2 = b * v->tz - fy * v->ty;
    const double D = A1 * B2 - B1 * A2;
    double X = 0, Z = 0;
    bool ok = D != 0;
    if (ok) {
        X = (C1 * B2 - B1 * C2) / D;
        Z = (A1 * C2 - C1 * A2) / D;
        ok = std::isfinite(X) && std::isfinite(Z) && std::fabs(X) < FARTHEST &&
             std::fabs(Z) < FARTHEST;
    }
    if (usable) *usable = ok ? 1 : 0;
    if (!ok) return {0, 0, 0};
    return {float(-X / FIELDDRAW_TEXELUNITS), 0, float(Z / FIELDDRAW_TEXELUNITS)};
}

void FIELDDRAW_RowRange(const VIEW_Point *points, int count, const VIEW_Transform *view, int height,
                        int *top, int *bottom) {
    // Starts as an empty range, top at the height and bottom at 0, which is also the answer when
    // no segment has an end in front of the camera.
    int t = height, b = 0;
    if (count > 0) {
        std::vector<VIEW_ScreenPoint> screen(static_cast<size_t>(count));
        std::vector<float> depth(static_cast<size_t>(count));
        VIEW_ProjectPoints(count, points, view, screen.data(), depth.data());
        auto take = [&](int y) {
            t = std::min(t, y);
            b = std::max(b, y);
        };
        for (int i = 0; i + 1 < count; i += 2) {
            const int ya = screen[size_t(i)].y, yb = screen[size_t(i + 1)].y;
            const float da = depth[size_t(i)], db = depth[size_t(i + 1)];
            if (da > 0 && db > 0) {
                take(ya);
                take(yb);
            } else if (da > 0 || db > 0) {
                const bool first = da > 0;
                const int64_t yv = first ? ya : yb, yh = first ? yb : ya;
                const double dv = first ? da : db, dh = first ? db : da;
                take(int(yv));
                // The sign tells which way the segment leaves the screen as it nears the camera. A
                // visible end at row 150, depth 10, and a hidden one at row 50, depth -10, give
                // 100 * 20 > 0, so the range opens to the bottom.
                if (double(yv - yh) * (dv - dh) < 0)
                    t = 0;
                else
                    b = height;
            }
        }
    }
    *top = std::max(t, 0);
    *bottom = std::min(b, height);
}

void FIELDDRAW_SpanField(uint8_t *out, int width, uint32_t u, uint32_t v, int32_t du, int32_t dv) {
    const uint8_t *field = FIELDDRAW_textures.field;
    for (int x = 0; x < width; x++) {
        out[x] = field[((v >> 16) & 1023) * 1024 + ((u >> 16) & 1023)];
        u += uint32_t(du);
        v += uint32_t(dv);
    }
}

void FIELDDRAW_SpanTile(uint8_t *out, int width, uint32_t u, uint32_t v, int32_t du, int32_t dv) {
    const uint8_t *tile = FIELDDRAW_textures.tile;
    for (int x = 0; x < width; x++) {
        // The mask repeats the tile in both directions: texel 130 reads column 2, and -1, wrapped
        // to unsigned, reads column 127.
        out[x] = tile[((v >> 16) & 127) * 128 + ((u >> 16) & 127)];
        u += uint32_t(du);
        v += uint32_t(dv);
    }
}

void FIELDDRAW_SpanMixed(uint8_t *out, int width, uint32_t u, uint32_t v, int32_t du, int32_t dv) {
    const uint8_t *field = FIELDDRAW_textures.field, *tile = FIELDDRAW_textures.tile;
    for (int x = 0; x < width; x++) {
        // Texel 1024 is 0x04000000 in 16.16, so one test on the top six bits catches coordinates
        // past the picture and negative ones, for u and v together.
        if (((u | v) & 0xfc000000u) == 0)
            out[x] = field[(v >> 16) * 1024 + (u >> 16)];
        else
            out[x] = tile[((v >> 16) & 127) * 128 + ((u >> 16) & 127)];
        u += uint32_t(du);
        v += uint32_t(dv);
    }
}

void FIELDDRAW_DrawFieldFor(const VIEW_Transform *view, const CAMERA_View &camera, int detail) {
    WINDOW &w = currentwindow;
    if (w.bpp != 8 || !w.bitmap || w.width <= 0 || w.height <= 0) return;
    const int W = w.width, H = w.height;
    auto row = [&](int y) { return w.bitmap + w.rowtable[y]; };
    // Clips rows only; a visible row is written over the window's whole width.
    auto visible = [&](int y) { return y >= std::max(w.miny, 0) && y < std::min(w.maxy, H); };

    VIEW_Transform fv;
    FIELDDRAW_FieldView(&fv, camera, W, H);
    if (!FIELDDRAW_wallRingBuilt) buildring();
    int top = H, bottom = 0;
    FIELDDRAW_RowRange(FIELDDRAW_wallRing, FIELDDRAW_wallRingPoints, view, H, &top, &bottom);
    int fieldFirst = H, fieldLast = 0;
    {
        // The picture's four edges, each a segment of two corners.
        VIEW_Point edges[8];
        for (int i = 0; i < 4; i++) {
            edges[2 * i] = FIELDDRAW_fieldRect[i];
            edges[2 * i + 1] = FIELDDRAW_fieldRect[(i + 1) % 4];
        }
        FIELDDRAW_RowRange(edges, 8, &fv, H, &fieldFirst, &fieldLast);
    }

    // The bands above and below the ground.
    const float pitch = float(camera.pitch) * TURN;
    const double horizon = std::trunc(std::tan(double(pitch)) * fv.scaleY);
    // The tangent grows without bound near a quarter turn, so it is clamped before the conversion
    // to int. At pitch 0 the horizon is the middle row.
    const int r = int(std::clamp(horizon, -1e9, 1e9)) + H / 2;
    int band0 = std::max(r, 0), band1End = H;
    // The sign decides on which side of the horizon the ground lies, and so which rows the two
    // backdrop bands may fill.
    if (std::cos(pitch) * float(camera.y) < 0) {
        band0 = 0;
        band1End = std::min(r, H);
    }
    for (int y = band0; y < top; y++)
        if (visible(y)) fillrow(row(y), W, FIELDDRAW_backdropColour);
    for (int y = bottom; y < band1End; y++)
        if (visible(y)) fillrow(row(y), W, FIELDDRAW_backdropColour);

    // Rows are built here and then copied, so a doubled row is computed once and clipped rows
    // never reach the window.
    std::vector<uint8_t> span(static_cast<size_t>(W));
    const bool textured = FIELDDRAW_textures.field && FIELDDRAW_textures.tile;
    const int step = detail == 1 ? 2 : 1;
    for (int y = top; y < bottom; y += step) {
        int ok0 = 0, ok1 = 0;
        const VIEW_Point g0 = FIELDDRAW_GroundPoint(0, float(y), &fv, &ok0);
        const VIEW_Point g1 = FIELDDRAW_GroundPoint(float(W), float(y), &fv, &ok1);
        if (!textured || !ok0 || !ok1) {
            fillrow(span.data(), W, FIELDDRAW_backdropColour);
        } else {
            // Home plate, the frame's origin, lands on texel (512, 896).
            const double U0 = double(g0.x) + 512, V0 = double(g0.z) + 896;
            const double U1 = double(g1.x) + 512, V1 = double(g1.z) + 896;
            const uint32_t u = fixed(U0), v = fixed(V0);
            const int32_t du = int32_t(int64_t(std::trunc((U1 - U0) * 65536.0 / W)));
            const int32_t dv = int32_t(int64_t(std::trunc((V1 - V0) * 65536.0 / W)));
            const int64_t u0 = int64_t(std::trunc(U0 * 65536.0)),
                          v0 = int64_t(std::trunc(V0 * 65536.0));
            // The last pixel's coordinates, kept unwrapped. The span is a straight line and the
            // picture a square, so two ends inside mean that the pixels between are inside too,
            // and the faster unchecked writer can be used.
            const int64_t u1 = u0 + int64_t(du) * (W - 1), v1 = v0 + int64_t(dv) * (W - 1);
            if (y < fieldFirst || y >= fieldLast)
                FIELDDRAW_SpanTile(span.data(), W, u, v, du, dv);
            else if (inside(u0, v0) && inside(u1, v1))
                FIELDDRAW_SpanField(span.data(), W, u, v, du, dv);
            else
                FIELDDRAW_SpanMixed(span.data(), W, u, v, du, dv);
        }
        // The second copy may fall one row past bottom, over the backdrop, but not past the
        // window.
        for (int k = 0; k < step && y + k < H; k++)
            if (visible(y + k)) std::memcpy(row(y + k), span.data(), size_t(W));
    }
}

void FIELDDRAW_DrawField(const VIEW_Transform *view, int detail) {
    R3D_NoteLayer(detail == 0 ? "field0" : "field");
    FIELDDRAW_DrawFieldFor(view, CAMERA_live, detail);
}
