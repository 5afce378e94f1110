// Player markers on the 3D card.
#include "r3dmarker.h"

#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "gzone.h"
#include "linpoly.h"
#include "palette.h"
#include "shape.h"
#include "drv3d.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "gamestate.h"
#include "r3dobject.h"
#include "r3dframe.h"
#include "r3dlayers.h"
#include "r3dmodel.h"
#include "r3dview.h"
#include "vortik.h"

#include "r3dpictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
// Marks each on-field player a controller holds, with an arrow over him or, when that does not fit
// the screen, with a picture at the screen's edge. R3D_DrawPlayerMarkers clears a player's entry
// in R3D_offscreenFlags and sets it again when his marker is left out; R3D_DrawOffscreenArrows
// reads the entries, so it has to run second. With R3D_renderer set the arrow is a lit, turning
// solid, otherwise a flat-coloured pyramid whose colours R3D_InitMarkerColours must have converted
// beforehand. S is half the shaft's thickness and B the barbs' reach from the axis.
constexpr float S = 9.33f, B = 38.0f;
} // namespace

// 0 the tip; 1..8 the outline at height 29 and 9..16 at 43 (right barb, shaft side, left
// barb, shaft side); 17..20 the shaft's top; 21 its point; 22 the middle of the right
// barb's top.
const VIEW_Point R3D_markerPoints[R3D_MARKERVERTICES] = {
    {0, 0, 0},
    {B, S, 29},        {S, S, 29},  {-S, S, 29},  {-B, S, 29},
    {-B, -S, 29},      {-S, -S, 29}, {S, -S, 29}, {B, -S, 29},
    {B, S, 43},        {S, S, 43},  {-S, S, 43},  {-B, S, 43},
    {-B, -S, 43},      {-S, -S, 43}, {S, -S, 43}, {B, -S, 43},
    {S, S, 78},        {-S, S, 78}, {-S, -S, 78}, {S, -S, 78},
    {0, 0, 81},
    {(B + S) / 2, 0, 43},
};

// Indices into R3D_markerPoints. The order of a triangle's corners does not matter to the normals,
// which are turned outward by a separate test. Vertex 22 lies inside the right barb's top and
// belongs to no other face.
const uint8_t R3D_markerTriangles[R3D_MARKERTRIANGLES][3] = {
    // the head's underside, a fan from the tip
    {0, 2, 1}, {0, 3, 2}, {0, 4, 3}, {0, 5, 4}, {0, 6, 5}, {0, 7, 6}, {0, 8, 7}, {0, 1, 8},
    // the walls between 29 and 43
    {1, 2, 10}, {1, 10, 9}, {2, 3, 11}, {2, 11, 10}, {3, 4, 12}, {3, 12, 11},
    {4, 5, 13}, {4, 13, 12}, {5, 6, 14}, {5, 14, 13}, {6, 7, 15}, {6, 15, 14},
    {7, 8, 16}, {7, 16, 15}, {8, 1, 9}, {8, 9, 16},
    // the barbs' tops: the right one around its middle, the left one as two halves
    {9, 10, 22}, {10, 15, 22}, {15, 16, 22}, {16, 9, 22}, {11, 12, 13}, {11, 13, 14},
    // the shaft
    {10, 11, 18}, {10, 18, 17}, {11, 14, 19}, {11, 19, 18}, {14, 15, 20}, {14, 20, 19},
    {15, 10, 17}, {15, 17, 20},
    // its point
    {17, 18, 21}, {18, 19, 21}, {19, 20, 21}, {20, 17, 21},
};

// Ticks each marker has turned for, by the low four bits of the controller's slot. A marker that
// is not drawn on the card does not advance.
int32_t R3D_markerSpin[16];
// By actor index, 1 when the edge arrow stands in for the marker. Entries of players who are off
// the field or without a controller are not cleared, so a reader has to repeat that test.
uint8_t R3D_offscreenFlags[20];

namespace {

VIEW_Point sub(VIEW_Point a, VIEW_Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Outward normals: each face turned to face away from the arrow's axis centre.
struct Normals {
    VIEW_Point n[R3D_MARKERVERTICES]{};
    // Each vertex sums the unit normals of the faces that share it and is then normalised, so
    // every face weighs the same whatever its area and the shading runs smoothly over the edges.
    Normals() {
        for (const auto &t : R3D_markerTriangles) {
            const VIEW_Point &a = R3D_markerPoints[t[0]], &b = R3D_markerPoints[t[1]],
                             &c = R3D_markerPoints[t[2]];
            const VIEW_Point u = sub(b, a), v = sub(c, a);
            VIEW_Point f{u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x};
            const float len = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
            // A face without area has no direction, and dividing by its length would spread NaNs
            // to its vertices.
            if (len == 0) continue;
            f = {f.x / len, f.y / len, f.z / len};
            // The middle of the face against the axis point at its height.
            const VIEW_Point mid{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3,
                                 (a.z + b.z + c.z) / 3};
            // The reference is the fixed point at height 40. It has to stay below 43: the barbs'
            // tops lie flat at 43, so their offset is 3 upward and their normals stay up, while a
            // point above 43 would turn them down.
            const VIEW_Point out = sub(mid, VIEW_Point{0, 0, 40});
            if (f.x * out.x + f.y * out.y + f.z * out.z < 0) f = {-f.x, -f.y, -f.z};
            for (int k = 0; k < 3; k++) {
                n[t[k]].x += f.x;
                n[t[k]].y += f.y;
                n[t[k]].z += f.z;
            }
        }
        for (VIEW_Point &p : n) {
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (len > 0) p = {p.x / len, p.y / len, p.z / len};
        }
    }
};

// The driver's entry may be null, in which case the state change is dropped.
void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}

} // namespace

// Worked out on the first call and kept, since the points and triangles are constant. The pointer
// stays valid and holds one normal for each marker point, in the model's axes with z up.
const VIEW_Point *R3D_MarkerNormals() {
    static const Normals normals;
    return normals.n;
}

// Colour as 0xRRGGBB; an index outside 0..5 gives white. The first five equal the fills in
// R3D_InitMarkerColours, so a change to one table belongs in both.
uint32_t R3D_MarkerColour(int index) {
    static constexpr uint32_t colours[6] = {0xE6E300, 0xDE0000, 0xFF6500,
                                            0x2924E6, 0x00DB00, 0xFFFFFF};
    return colours[index < 0 || index > 5 ? 5 : index];
}

// The view must already be scaled by 4, as R3D_DrawPlayerMarkers does, because the apex is
// multiplied by 4 here. The caller also sets the texture and blend state.
void R3D_DrawMarker3D(const VIEW_Transform *view, int player) {
    const GAME_Actor &a = GAME_actors[player];
    const int slot = a.controller;
    if (slot < 0 || slot >= GAME_CONTROLLERS) return;
    const int number = slot & 15;
    // The link word keeps the controller's number in its low four bits and its colour in
    // the high four.
    const int colourIndex = CONTROLLER_slots[slot].indexLayout >> 4;
    R3D_markerSpin[number] += GAME_ticksPending > 0 ? GAME_ticksPending : 0;
    // A tick turns the arrow by pi / 40, so 20 ticks make a quarter turn and 80 a whole one.
    const float ang = float(R3D_markerSpin[number]) * 3.14159265f * 0.025f;
    const float c = std::cos(ang), s = std::sin(ang);
    const VIEW_Point *normals = R3D_MarkerNormals();
    const uint32_t rgb = R3D_MarkerColour(colourIndex);
    VIEW_Point placed[R3D_MARKERVERTICES];
    DRV3D_Vertex v[R3D_MARKERVERTICES];
    uint32_t codes[R3D_MARKERVERTICES];
    const VIEW_Point apex = R3D_MarkerApex(player);
    const float x0 = apex.x * 4, y0 = apex.y * 4, z0 = apex.z * 4;
    // Turns the model about its upright axis, enlarges it by 1.8 and stands it with its tip on the
    // apex. The model's z becomes the world's y, so its 81 units of height reach 145.8 above the
    // tip.
    for (int i = 0; i < R3D_MARKERVERTICES; i++) {
        const VIEW_Point &p = R3D_markerPoints[i];
        placed[i] = {(c * p.x - s * p.y) * 1.8f + x0, p.z * 1.8f + y0,
                     (s * p.x + c * p.y) * 1.8f + z0};
    }
    VIEW_ProjectVertexOutcodes(R3D_MARKERVERTICES, placed, v, codes, view);
    for (int i = 0; i < R3D_MARKERVERTICES; i++) {
        const VIEW_Point &n = normals[i];
        // The normal gets the same turn as the points. Its x is not needed, because the light
        // comes from straight between +y and -z and stays put while the arrow turns.
        const float ny = n.z, nz = s * n.x + c * n.y;
        const float b = std::max(0.0f, 0.7071f * (ny - nz));
        // From 0.3 for a vertex facing away from the light to 0.9 for one facing it, so a full
        // channel of 255 ends between 76 and 229.
        const float k = 0.6f * b + 0.3f;
        const uint32_t r = uint32_t(float((rgb >> 16) & 0xff) * k),
                       g = uint32_t(float((rgb >> 8) & 0xff) * k), bl = uint32_t(float(rgb & 0xff) * k);
        v[i].colour = 0xFF000000u | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) |
                      std::min(bl, 255u);
        v[i].reserved = 0;
        v[i].u = v[i].v = 0;
    }
    // The vertices were projected once and are shared by index, with their outcodes passed along
    // for each face.
    for (const auto &t : R3D_markerTriangles) {
        const uint16_t ix[3] = {t[0], t[1], t[2]};
        R3D_DrawFaceChecked(3, codes, ix, v, view);
    }
}

// Takes the view scaled by 4, like R3D_DrawMarker3D. One corner too near or outside the screen is
// enough for R3D_MARKEROFF.
int R3D_MarkerFits(const VIEW_Transform *view, int player, int width, int height) {
    // The box the turning arrow sweeps: its barbs' reach around the player, from its tip
    // to the top of its shaft, placed as the card draws it (model units).
    const VIEW_Point apex = R3D_MarkerApex(player);
    // 38, 81 and 1.8 repeat the barbs' reach, the height of the shaft's point and the enlargement
    // used in drawing; they have to change together.
    const float reach = 38.0f * 1.8f, tip = apex.y * 4, top = tip + 81.0f * 1.8f;
    const float x = apex.x * 4, z = apex.z * 4;
    VIEW_Point corners[8];
    // Bit 0 of k picks the side in x, bit 1 the side in z and bit 2 the top, so corner 5 is +x,
    // -z, top.
    for (int k = 0; k < 8; k++)
        corners[k] = {x + (k & 1 ? reach : -reach), k & 4 ? top : tip, z + (k & 2 ? reach : -reach)};
    VIEW_ScreenPoint at[8];
    float depths[8];
    VIEW_ProjectPoints(8, corners, view, at, depths);
    for (int k = 0; k < 8; k++)
        if (depths[k] <= 3.0f || at[k].x < 0 || at[k].x >= width || at[k].y < 0 ||
            at[k].y >= height)
            return R3D_MARKEROFF;
    return R3D_MARKERFITS;
}

// The arrow's tip in the units of the actor's position, not yet multiplied by 4. Only a root
// raised beyond R3D_MARKERROOT lifts it; a lower one leaves it at the standing height.
VIEW_Point R3D_MarkerApex(int player) {
    const GAME_Actor &a = GAME_actors[player];
    const int32_t scale = a.anim.bodyScale > 0 ? a.anim.bodyScale : 0x10000;
    // Takes the body scale out of the root's height so that it compares with R3D_MARKERROOT. At
    // scale 0x18000 (1.5) an offset of 19200 becomes 12800, and the division by 32 and 4 leaves
    // 100. A scale of 0 or less was replaced by 1.0 above, which also keeps the divisor from being
    // 0.
    const int32_t g = int32_t(int64_t{a.anim.rootOffset[1]} * 65536 / scale);
    const int32_t n = std::max(0, g / 32 / 4 - R3D_MARKERROOT);
    // (n + the top) x the body scale, rounded to the nearest, halves upward.
    const int32_t h = int32_t((int64_t{n + R3D_MARKERTOP} * scale + 0x8000) >> 16);
    return {float(a.position[0]), float(a.position[1] + h), float(a.position[2])};
}

// Keeps the apex 16 pixels inside: at a width of 640, x may run from 16 to 624. Only the apex is
// tested; R3D_MarkerFits looks at the whole arrow.
int R3D_MarkerOnScreen(const VIEW_ScreenPoint &apex, float depth, int width, int height) {
    return depth > 3.0f && apex.x >= 16 && apex.x < width - 15 && apex.y >= 16 &&
           apex.y < height - 15;
}

// Fill and outline by colour index, in the display's own colour values. They stay 0 until
// R3D_InitMarkerColours runs in software.
uint32_t R3D_markerPixels[5][2] = {};

void R3D_InitMarkerColours() {
    R3D_NoteLayer("markercolours");
    static constexpr uint32_t pairs[5][2] = {{0xFFE6E300u, 0xFFFFFF9Cu},
                                             {0xFFDE0000u, 0xFFFF61A5u},
                                             {0xFFFF6500u, 0xFFFFBA73u},
                                             {0xFF2924E6u, 0xFF8C92C5u},
                                             {0xFF00DB00u, 0xFF84FF84u}};
    // The card takes its colours from R3D_MarkerColour and needs no converted ones. The journal
    // entry is made before this, so it appears either way.
    if (R3D_renderer) return;
    for (int k = 0; k < 5; k++)
        for (int j = 0; j < 2; j++) R3D_markerPixels[k][j] = argbtocolour(pairs[k][j]);
}

// Indices outside 0..4 get a white fill and outline value 0. Both pointers are written without a
// check.
void R3D_MarkerPixels(int index, uint32_t *fill, uint32_t *outline) {
    if (index >= 0 && index < 5) {
        *fill = R3D_markerPixels[index][0];
        *outline = R3D_markerPixels[index][1];
    } else {
        *fill = argbtocolour(0xFFFFFFFFu);
        *outline = 0;
    }
}

namespace {

void outline(const POLYVERTEX *p, int n, uint32_t colour) {
    for (int k = 0; k < n; k++) {
        // The modulo joins the last point back to the first.
        const POLYVERTEX &a = p[k], &b = p[(k + 1) % n];
        plotline(a.x, a.y, b.x, b.y, colour);
    }
}

} // namespace

void R3D_FillTriangleOutlined(const VIEW_ScreenPoint *p, uint32_t fill, uint32_t line) {
    const POLYVERTEX q[3] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}};
    fillpoly(fill, 3, q, 0, 0);
    // Drawn after the fill, which would otherwise cover the line.
    outline(q, 3, line);
}

// The four points must go round the edge in order, since both the fill and the outline join
// neighbours.
void R3D_FillQuadOutlined(const VIEW_ScreenPoint *p, uint32_t fill, uint32_t line) {
    const POLYVERTEX q[4] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}};
    fillpoly(fill, 4, q, 0, 0);
    outline(q, 4, line);
}

// Size of the software marker in 16.16, growing with depth and held between about 0.55 and 2.4. A
// depth of 4 times scaleY gives 70776, or 1.08; equal values give 17694, raised to 36044.
int32_t R3D_MarkerSoftScale(float depth, const VIEW_Transform *view) {
    return std::clamp(int32_t(depth * 17694.0f / view->scaleY), int32_t(36044), int32_t(157286));
}

// Returns 1 when drawn, or 0 after flagging the player for an edge arrow. The height is the apex's
// y before the multiplication by 4, and the view is the scaled one. The player's controller must
// be a valid slot, as it is used as an index unchecked.
int R3D_DrawMarkerSoft(const VIEW_Transform *view, int player, const VIEW_ScreenPoint &apex,
                       float depth, int height) {
    if (!R3D_MarkerOnScreen(apex, depth, screenwidth, screenheight)) {
        R3D_offscreenFlags[player] = 1;
        return 0;
    }
    const GAME_Actor &a = GAME_actors[player];
    const float r = float(R3D_MarkerSoftScale(depth, view)) / 65536.0f;
    const float x = float(a.position[0]) * 4, y = float(height) * 4, z = float(a.position[2]) * 4;
    // Point 0 is the tip. The other four are the corners of a square 29 r above it, at 45, 135,
    // 225 and 315 degrees, so unlike the card's arrow this one does not turn.
    VIEW_Point points[5] = {{x, y, z}};
    for (int m = 0; m < 4; m++) {
        const float angle = float(128 + 256 * m) * 6.28318531f / 1024.0f;
        points[m + 1] = {x + 11 * r * std::cos(angle), y + 29 * r, z + 11 * r * std::sin(angle)};
    }
    VIEW_ScreenPoint sp[5];
    float depths[5];
    VIEW_ProjectPoints(5, points, view, sp, depths);
    uint32_t fill = 0, line = 0;
    R3D_MarkerPixels(CONTROLLER_slots[a.controller].indexLayout >> 4, &fill, &line);
    for (int m = 0; m < 4; m++) {
        // The last side wraps: for m = 3 it joins corner 4 to corner 1.
        const VIEW_ScreenPoint side[3] = {sp[0], sp[1 + m], sp[1 + (m + 1) % 4]};
        R3D_FillTriangleOutlined(side, fill, line);
    }
    R3D_FillQuadOutlined(sp + 1, fill, line);
    if (R3D_partialRedraw) {
        GZONE_BeginRect();
        // All five points are needed, as the sides and the top lie within their bounds.
        for (const VIEW_ScreenPoint &p : sp) GZONE_AddPoint(p.x, p.y);
    }
    return 1;
}

void R3D_DrawPlayerMarkers() {
    R3D_NoteLayer("markers");
    VIEW_Transform view = R3D_view;
    // Scales a copy; R3D_view itself stays as it was for the code that uses unscaled positions.
    VIEW_ScaleWorld(&view, 4.0f);
    if (!R3D_renderer) {
        const WINDOW &w = currentwindow;
        // Software markers are drawn only into an 8-bit window. Leaving here keeps the flags of
        // the frame before.
        if (!w.bitmap || w.bpp != 8) return;
        for (int i = 0; i < GAME_ACTORS; i++) {
            const GAME_Actor &a = GAME_actors[i];
            if (!(a.teamBits & GAME_TB_ONFIELD) || a.controller < 0 ||
                a.controller >= GAME_CONTROLLERS)
                continue;
            // Cleared first, because the drawing only ever sets the flag.
            R3D_offscreenFlags[i] = 0;
            const VIEW_Point apex = R3D_MarkerApex(i);
            const VIEW_Point at{apex.x * 4, apex.y * 4, apex.z * 4};
            VIEW_ScreenPoint screen{};
            float depth = 0;
            VIEW_ProjectPoints(1, &at, &view, &screen, &depth);
            R3D_DrawMarkerSoft(&view, i, screen, depth, int(apex.y));
        }
        return;
    }
    bool started = false;
    for (int i = 0; i < GAME_ACTORS; i++) {
        const GAME_Actor &a = GAME_actors[i];
        if (!(a.teamBits & GAME_TB_ONFIELD) || a.controller < 0 || a.controller >= GAME_CONTROLLERS)
            continue;
        R3D_offscreenFlags[i] = 0;
        // A marker whose apex is not well inside the screen, or that the screen's edge would
        // cut, gives way to the edge arrow. A player near the camera (the batter in the
        // batting views) keeps his, as in software.
        const VIEW_Point apex = R3D_MarkerApex(i);
        VIEW_ScreenPoint screen{};
        float depth = 0;
        // The unscaled apex goes with the unscaled R3D_view, whereas R3D_MarkerFits multiplies by
        // 4 and takes the scaled copy. Mixing the two would misplace the point.
        VIEW_ProjectPoints(1, &apex, &R3D_view, &screen, &depth);
        if (R3D_MarkerFits(&view, i, screenwidth, screenheight) != R3D_MARKERFITS ||
            !R3D_MarkerOnScreen(screen, depth, screenwidth, screenheight)) {
            R3D_offscreenFlags[i] = 1;
            continue;
        }
        // The state is set once, before the first marker that is really drawn, and put back after
        // the loop only if it was set.
        if (!started) {
            if (vortikdriver.settexture) vortikdriver.settexture(0);
            setstate(VORTIK_STATE_BLEND, 2);
            started = true;
        }
        R3D_DrawMarker3D(&view, i);
    }
    if (started) setstate(VORTIK_STATE_BLEND, 0);
}

// Takes a direction from the screen's centre, gives the arrow's centre 20 pixels inside the edge,
// and returns the angle in 1024ths of a turn. At 640 x 480 the reach is 300 across and 220 down.
int R3D_OffscreenArrowPlace(int x, int y, int width, int height, int *px, int *py) {
    const int hx = (width - 40) / 2, hy = (height - 40) / 2;
    int dx = 0, dy = 0;
    // Near either axis the arrow goes straight out along it (and nothing divides by a
    // coordinate that may be 0).
    if (std::abs(x) <= 8) {
        // A y of 0 counts as negative here, so a player at the very centre still gets a definite
        // edge.
        dy = y > 0 ? hy : -hy;
    } else if (std::abs(y) <= 8) {
        dx = x > 0 ? hx : -hx;
    } else {
        // Against the top or bottom edge, else against the left or right one.
        dx = int(int64_t{x} * hy / std::abs(y));
        dy = y > 0 ? hy : -hy;
        // Meeting the top or bottom edge would overshoot the side, so the side edge is used
        // instead. For x = 500, y = 100 at 640 x 480, dx comes to 1100, beyond 300; dy becomes 60
        // and the arrow lands at (620, 300).
        if (std::abs(dx) > hx) {
            dy = int(int64_t{y} * hx / std::abs(x));
            dx = x > 0 ? hx : -hx;
        }
    }
    *px = width / 2 + dx;
    *py = height / 2 + dy;
    // The line's direction, its vertical part scaled to the 640 x 480 screen's proportions.
    const int64_t vertical = height > 0 ? int64_t{y} * width * 400 / height / 640 : y;
    return fixatan2coarse(int32_t(vertical), x);
}

// Works in unscaled units, so it takes R3D_view and not the copy scaled by 4. The controller must
// have been checked by the caller.
void R3D_DrawOffscreenArrow(const VIEW_Transform *view, int player) {
    const GAME_Actor &a = GAME_actors[player];
    const float p[3] = {float(a.position[0]), float(a.position[1]), float(a.position[2])};
    // Only the rotation and the shift are applied, with no division by depth, so a direction also
    // comes out for a player at or behind the camera.
    const int x = int(view->rot[0] * p[0] + view->rot[1] * p[1] + view->rot[2] * p[2] + view->tx);
    const int y = int(view->rot[3] * p[0] + view->rot[4] * p[1] + view->rot[5] * p[2] + view->ty);
    int cx = 0, cy = 0;
    const int angle = R3D_OffscreenArrowPlace(x, y, screenwidth, screenheight, &cx, &cy);
    const int colourIndex = CONTROLLER_slots[a.controller].indexLayout >> 4;
    // Colours 0 to 3 use pictures 137 to 140, and all higher ones share 141.
    const int picture = colourIndex <= 3 ? 137 + colourIndex : 141;
    if (!R3D_pictureTable) return;
    const R3D_Picture &pic = R3D_pictureTable[picture];
    // The picture points up: turned a quarter turn on from the line's direction.
    const float turn = float(angle + 256) * 6.28318531f / 1024.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    // The width serves for both directions, so the picture is drawn as a square.
    const float half = float(R3D_pictureLayout[size_t(picture)].w) / 2;
    static constexpr float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    if (!R3D_renderer) {
        // Software: the picture's shape turned onto the four corners, its clear texels left.
        const auto *shape = static_cast<const SHAPEHEADER *>(pic.bitmap);
        if (!shape || shape->width <= 0 || shape->height <= 0) return;
        // The far edge in 16.16, one step short of the full size so that it stays on the last
        // texel: a width of 32 ends at 0x1FFFFF, whose whole part is 31.
        const int32_t tw = (int32_t(shape->width) << 16) - 1, th = (int32_t(shape->height) << 16) - 1;
        const POLYVERTEX texture[4] = {{0, 0}, {tw, 0}, {tw, th}, {0, th}};
        POLYVERTEX screen[4];
        for (int k = 0; k < 4; k++) {
            const float dx = corners[k][0] * half, dy = corners[k][1] * half;
            screen[k] = {int(float(cx) + dx * c - dy * s), int(float(cy) + dx * s + dy * c)};
        }
        polyshape(shape, 4, texture, screen, 0, 1);
        if (R3D_partialRedraw) {
            GZONE_BeginRect();
            for (const POLYVERTEX &p : screen) GZONE_AddPoint(p.x, p.y);
        }
        return;
    }
    if (!vortikdriver.drawquad || !pic.texture) return;
    DRV3D_Vertex v[4];
    for (int k = 0; k < 4; k++) {
        const float dx = corners[k][0] * half, dy = corners[k][1] * half;
        v[k].x = float(cx) + dx * c - dy * s;
        v[k].y = float(cy) + dx * s + dy * c;
        v[k].z = DRV3D_SCREENDEPTH;
        v[k].q = DRV3D_SCREENQ;
        v[k].colour = 0xFFFFFFFFu;
        v[k].reserved = 0;
        // The picture's uv holds u, v pairs in the same order as the corners table.
        v[k].u = pic.uv[2 * k];
        v[k].v = pic.uv[2 * k + 1];
    }
    setstate(VORTIK_STATE_BLEND, 1);
    if (vortikdriver.settexture) vortikdriver.settexture(pic.texture);
    vortikdriver.drawquad(&v[0], &v[1], &v[2], &v[3]);
    // Texture and blending go back to 0, so that later drawing does not inherit the arrow's.
    if (vortikdriver.settexture) vortikdriver.settexture(0);
    setstate(VORTIK_STATE_BLEND, 0);
}

void R3D_DrawOffscreenArrows() {
    R3D_NoteLayer("arrows");
    // The derby shows no edge arrows, even where markers were flagged.
    if (GAME_state[GAME_DERBY]) return;
    for (int i = 0; i < GAME_ACTORS; i++) {
        const GAME_Actor &a = GAME_actors[i];
        // The same test as for the markers. It passes over stale flags and keeps the controller
        // within CONTROLLER_slots for the call below.
        if (!(a.teamBits & GAME_TB_ONFIELD) || a.controller < 0 ||
            a.controller >= GAME_CONTROLLERS || !R3D_offscreenFlags[i])
            continue;
        R3D_DrawOffscreenArrow(&R3D_view, i);
    }
}
