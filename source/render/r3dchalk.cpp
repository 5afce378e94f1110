// The chalk of the diamond and the bases.
#include "r3dchalk.h"

#include "display.h"
#include "draw.h"
#include "drawwindow.h"
#include "drv3d.h"
#include "linpoly.h"
#include "r3dsoftbody.h"
#include "r3dframe.h"
#include "r3dlayers.h"
#include "r3dmodel.h"
#include "r3dobject.h"
#include "r3dpictures.h"
#include "r3dstadart.h"
#include "r3dview.h"
#include "vortik.h"

#include <cmath>
#include <vector>

// Home plate (0, 1), the batter's boxes of the third-base side (2..8) and the first-base
// side (9..15), each seven strips going round the box from the back line; the runner's lane
// (16..19); the coach's boxes of first base (20..22) and third base (23..25).
const float R3D_fieldMarkingQuads[R3D_MARKINGQUADS][12] = {
    {0.0f, 0, 0.0f, 0.0f, 0, 64.1f, -32.1f, 0, 96.2f, -64.1f, 0, 64.1f}, // 0
    {0.0f, 0, 0.0f, -64.1f, 0, 64.1f, -96.2f, 0, 32.1f, -64.1f, 0, 0.0f}, // 1
    {49.0f, 0, -158.4f, -86.7f, 0, -22.6f, -98.1f, 0, -33.9f, 37.7f, 0, -169.7f}, // 2
    {-86.7f, 0, -22.6f, -222.5f, 0, 113.1f, -233.8f, 0, 101.8f, -98.1f, 0, -33.9f}, // 3
    {-222.5f, 0, 113.1f, -313.0f, 0, 22.6f, -301.7f, 0, 11.3f, -211.2f, 0, 101.8f}, // 4
    {-313.0f, 0, 22.6f, -403.5f, 0, -67.9f, -392.2f, 0, -79.2f, -301.7f, 0, 11.3f}, // 5
    {-403.5f, 0, -67.9f, -132.0f, 0, -339.4f, -120.7f, 0, -328.1f, -392.2f, 0, -56.6f}, // 6
    {-132.0f, 0, -339.4f, -41.5f, 0, -248.9f, -52.8f, 0, -237.6f, -143.3f, 0, -328.1f}, // 7
    {-41.5f, 0, -248.9f, 49.0f, 0, -158.4f, 37.7f, 0, -147.1f, -52.8f, 0, -237.6f}, // 8
    {158.4f, 0, -49.0f, 22.6f, 0, 86.7f, 33.9f, 0, 98.1f, 169.7f, 0, -37.7f}, // 9
    {22.6f, 0, 86.7f, -113.1f, 0, 222.5f, -101.8f, 0, 233.8f, 33.9f, 0, 98.1f}, // 10
    {-113.1f, 0, 222.5f, -22.6f, 0, 313.0f, -11.3f, 0, 301.7f, -101.8f, 0, 211.2f}, // 11
    {-22.6f, 0, 313.0f, 67.9f, 0, 403.5f, 79.2f, 0, 392.2f, -11.3f, 0, 301.7f}, // 12
    {67.9f, 0, 403.5f, 339.4f, 0, 132.0f, 328.1f, 0, 120.7f, 56.6f, 0, 392.2f}, // 13
    {339.4f, 0, 132.0f, 248.9f, 0, 41.5f, 237.6f, 0, 52.8f, 328.1f, 0, 143.3f}, // 14
    {248.9f, 0, 41.5f, 158.4f, 0, -49.0f, 147.1f, 0, -37.7f, 237.6f, 0, 52.8f}, // 15
    {0.0f, 0, 2866.0f, 205.0f, 0, 2866.0f, 205.0f, 0, 2893.0f, 0.0f, 0, 2893.0f}, // 16
    {178.0f, 0, 2866.0f, 205.0f, 0, 2866.0f, 205.0f, 0, 3895.0f, 178.0f, 0, 3895.0f}, // 17
    {178.0f, 0, 3895.0f, 205.0f, 0, 3895.0f, 205.0f, 0, 4924.0f, 178.0f, 0, 4924.0f}, // 18
    {178.0f, 0, 4924.0f, 205.0f, 0, 4924.0f, 205.0f, 0, 5952.0f, 178.0f, 0, 5952.0f}, // 19
    {946.0f, 0, 4466.0f, 973.0f, 0, 4466.0f, 973.0f, 0, 5773.0f, 946.0f, 0, 5773.0f}, // 20
    {946.0f, 0, 4466.0f, 1600.0f, 0, 4466.0f, 1600.0f, 0, 4493.0f, 946.0f, 0, 4493.0f}, // 21
    {946.0f, 0, 5746.0f, 1600.0f, 0, 5746.0f, 1600.0f, 0, 5773.0f, 946.0f, 0, 5773.0f}, // 22
    {-4466.0f, 0, -946.0f, -4466.0f, 0, -973.0f, -5773.0f, 0, -973.0f, -5773.0f, 0, -946.0f}, // 23
    {-4466.0f, 0, -946.0f, -4466.0f, 0, -1600.0f, -4493.0f, 0, -1600.0f, -4493.0f, 0, -946.0f}, // 24
    {-5746.0f, 0, -946.0f, -5746.0f, 0, -1600.0f, -5773.0f, 0, -1600.0f, -5773.0f, 0, -946.0f}, // 25
};

uint32_t R3D_chalkPixel = 0, R3D_platePixel = 0;

namespace {

constexpr uint32_t CHALK = R3D_CHALKCOLOUR, PLATE = R3D_PLATECOLOUR;

// The centre-line side of marking quad i in software: none for home plate, the boxes and
// the lane's line -1, its cross strip +1, the coach's boxes alternating (the third-base
// box the other way round).
int chalkside(int quad) {
    if (quad <= 1) return 0;
    if (quad <= 19) return quad == 16 ? 1 : -1;
    const int even = quad % 2 == 0 ? 1 : -1;
    return quad >= 23 ? -even : even;
}

void projectpoints(int n, const float *points, const VIEW_Transform *view,
                   std::vector<VIEW_ScreenPoint> &screen, std::vector<float> &depths) {
    std::vector<VIEW_Point> p(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) p[size_t(i)] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    screen.resize(size_t(n));
    depths.resize(size_t(n));
    if (n > 0) VIEW_ProjectPoints(n, p.data(), view, screen.data(), depths.data());
}

void setstate(int32_t code, intptr_t value) {
    if (vortikdriver.setstate) vortikdriver.setstate(code, value);
}
void settexture(uint32_t handle) {
    if (vortikdriver.settexture) vortikdriver.settexture(handle);
}

// [a x f]: the 16.16 product rounded, halves upward.
int32_t rounded(int32_t a, int32_t f) { return int32_t((int64_t(a) * f + 32768) >> 16); }

// A chalk line thinner than a pixel on the screen covers no pixel centre and vanishes (the
// batter's boxes' front and back lines, seen from behind the plate, are half a pixel to
// three quarters of one high), where the software renderer's centre line keeps its chalk a
// pixel wide: each end of such a quad that is narrower than a pixel across the line is
// widened on the ground, about its middle, to a pixel on the screen, so that its depths stay
// those of the ground it lies on. The ends are the quad's shorter pair of opposite edges;
// quads reaching behind the camera are left as they are, to the clipper.
void widenquad(VIEW_Point *p, DRV3D_Vertex *v, uint32_t *codes, const VIEW_Transform *view) {
    for (int k = 0; k < 4; k++)
        if (codes[k] & VIEW_NEAR) return;
    auto ground = [&](int i, int j) { return std::hypot(p[j].x - p[i].x, p[j].z - p[i].z); };
    const bool first = ground(0, 1) + ground(2, 3) <= ground(1, 2) + ground(3, 0);
    const int ends[2][2] = {{first ? 0 : 1, first ? 1 : 2}, {first ? 2 : 3, first ? 3 : 0}};
    // Across the line on the screen: square to the line from one end's middle to the other's.
    const float dx = (v[ends[1][0]].x + v[ends[1][1]].x) - (v[ends[0][0]].x + v[ends[0][1]].x);
    const float dy = (v[ends[1][0]].y + v[ends[1][1]].y) - (v[ends[0][0]].y + v[ends[0][1]].y);
    const float length = std::hypot(dx, dy);
    if (!(length > 0.0f)) return;
    const float nx = -dy / length, ny = dx / length;
    for (const auto &e : ends) {
        const int a = e[0], b = e[1];
        const float across = std::fabs((v[b].x - v[a].x) * nx + (v[b].y - v[a].y) * ny);
        if (!(across < 1.0f) || !(across > 1e-6f)) continue;
        const float k = 1.0f / across;
        const VIEW_Point m{(p[a].x + p[b].x) * 0.5f, (p[a].y + p[b].y) * 0.5f,
                           (p[a].z + p[b].z) * 0.5f};
        const VIEW_Point wide[2] = {{m.x + (p[a].x - m.x) * k, m.y, m.z + (p[a].z - m.z) * k},
                                    {m.x + (p[b].x - m.x) * k, m.y, m.z + (p[b].z - m.z) * k}};
        DRV3D_Vertex out[2];
        uint32_t outcodes[2];
        VIEW_ProjectVertexOutcodes(2, wide, out, outcodes, view);
        for (int i = 0; i < 2; i++) {
            const int at = i ? b : a;
            v[at].x = out[i].x, v[at].y = out[i].y, v[at].z = out[i].z, v[at].q = out[i].q;
            codes[at] = outcodes[i];
        }
    }
}

// Quads of model-unit points through the driver with per-vertex colours; those from quad
// `widenfrom` on are kept at least a pixel wide.
void drawquads(int quads, const float *points, const uint32_t *colours,
               const VIEW_Transform *view, int widenfrom) {
    const int n = 4 * quads;
    std::vector<VIEW_Point> p(static_cast<size_t>(n));
    std::vector<DRV3D_Vertex> v(static_cast<size_t>(n));
    std::vector<uint32_t> codes(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) p[size_t(i)] = {points[3 * i], points[3 * i + 1], points[3 * i + 2]};
    VIEW_ProjectVertexOutcodes(n, p.data(), v.data(), codes.data(), view);
    for (int i = 0; i < n; i++) {
        v[size_t(i)].colour = colours[i];
        v[size_t(i)].reserved = 0;
        v[size_t(i)].u = v[size_t(i)].v = 0;
    }
    for (int q = 0; q < quads; q++) {
        if (q >= widenfrom) widenquad(&p[size_t(4 * q)], &v[size_t(4 * q)], &codes[size_t(4 * q)], view);
        const uint16_t ix[4] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2),
                                uint16_t(4 * q + 3)};
        R3D_DrawFaceChecked(4, codes.data(), ix, v.data(), view);
    }
}

} // namespace

uint32_t R3D_BlendToward(uint32_t colour, int32_t f) {
    const uint32_t t = R3D_chalkFadeColour;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t c = int32_t((colour >> shift) & 0xff), tc = int32_t((t >> shift) & 0xff);
        out |= (uint32_t(c - rounded(c - tc, f)) & 0xff) << shift;
    }
    return out;
}

void R3D_MarkingColours(int quad, int32_t g, uint32_t out[4]) {
    const int32_t p8 = rounded(g, 0xCCCC), p9 = rounded(g, 0xE666);
    const uint32_t w8 = R3D_BlendToward(CHALK, p8), w9 = R3D_BlendToward(CHALK, p9);
    uint32_t ends[2] = {CHALK, CHALK}; // corners 0 and 3, corners 1 and 2
    switch (quad) {
    case 0: case 1: ends[0] = ends[1] = PLATE; break;
    case 2: case 9: ends[0] = w8; ends[1] = w9; break;
    case 3: case 10: ends[0] = w9; ends[1] = w8; break;
    case 4: case 11: ends[0] = w8; break;
    case 8: case 15: ends[1] = w8; break;
    default: break;
    }
    out[0] = out[3] = ends[0];
    out[1] = out[2] = ends[1];
}

uint32_t R3D_MarkingAlpha(int32_t g) { return uint32_t(255 - rounded(255, rounded(g, 0xCCCC))); }

int R3D_QuadOnScreen(const VIEW_ScreenPoint *p, const float *depths) {
    bool inside = false;
    for (int k = 0; k < 4; k++) {
        if (!(depths[k] > 3.0f)) return 0;
        inside = inside || (p[k].x >= 0 && p[k].x < screenwidth && p[k].y >= 0 && p[k].y < screenheight);
    }
    return inside ? 1 : 0;
}

namespace {

void fillquad(const VIEW_ScreenPoint *p, int side, uint32_t pixel) {
    const POLYVERTEX q[4] = {{p[0].x, p[0].y}, {p[1].x, p[1].y}, {p[2].x, p[2].y}, {p[3].x, p[3].y}};
    fillpoly(pixel, 4, q, 0, 0);
    if (side == 0) return;
    // The middles of two opposite edges.
    const int a = side > 0 ? 0 : 3, b = side > 0 ? 1 : 0, c = side > 0 ? 2 : 1, d = side > 0 ? 3 : 2;
    const int x0 = (q[a].x + q[b].x) / 2, y0 = (q[a].y + q[b].y) / 2;
    const int x1 = (q[c].x + q[d].x) / 2, y1 = (q[c].y + q[d].y) / 2;
    plotline(x0, y0, x1, y1, pixel);
    plotline(x1, y1, x1 + 1, y1, pixel);
}

} // namespace

void R3D_FillChalkQuad(const VIEW_ScreenPoint *p, int side) { fillquad(p, side, R3D_chalkPixel); }

void R3D_DrawGroundStrip(int count, const float *points, uint32_t colour,
                         const VIEW_Transform *view) {
    if (count < 4) return;
    if (!R3D_renderer) {
        // One quad over the first run of quads on the screen: from the first one's first two
        // corners to the last one's last two.
        std::vector<VIEW_ScreenPoint> screen;
        std::vector<float> depths;
        projectpoints(count - count % 4, points, view, screen, depths);
        const int quads = count / 4;
        int first = 0;
        while (first < quads && !R3D_QuadOnScreen(&screen[size_t(4 * first)], &depths[size_t(4 * first)]))
            first++;
        if (first == quads) return;
        int last = first;
        while (last + 1 < quads &&
               R3D_QuadOnScreen(&screen[size_t(4 * (last + 1))], &depths[size_t(4 * (last + 1))]))
            last++;
        const VIEW_ScreenPoint q[4] = {screen[size_t(4 * first)], screen[size_t(4 * first + 1)],
                                       screen[size_t(4 * last + 2)], screen[size_t(4 * last + 3)]};
        R3D_FillChalkQuad(q, 1);
        return;
    }
    std::vector<uint32_t> colours(size_t(count), colour | 0xff000000u);
    drawquads(count / 4, points, colours.data(), view, 0);
}

void R3D_DrawBase(const VIEW_Transform *view, float x, float z) {
    // A base 26 world units square and 4 high (15 inches drawn at one and a half times),
    // in model units about its centre.
    constexpr float H = 52.0f, T = 16.0f;
    const float cx = x * 4, cz = z * 4;
    const VIEW_Point p[8] = {{cx - H, 0, cz - H}, {cx + H, 0, cz - H}, {cx + H, 0, cz + H},
                             {cx - H, 0, cz + H}, {cx - H, T, cz - H}, {cx + H, T, cz - H},
                             {cx + H, T, cz + H}, {cx - H, T, cz + H}};
    DRV3D_Vertex v[8];
    uint32_t codes[8];
    VIEW_ProjectVertexOutcodes(8, p, v, codes, view);
    const R3D_Picture *pic = R3D_pictureTable ? &R3D_pictureTable[175] : nullptr;
    const float *uv = pic ? pic->uv : nullptr;
    settexture(pic ? pic->texture : 0);
    static constexpr uint16_t faces[5][4] = {
        {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto &f : faces) {
        for (int c = 0; c < 4; c++) {
            DRV3D_Vertex &vx = v[f[c]];
            vx.colour = 0xffffffffu;
            vx.reserved = 0;
            // The sides take a thin band of the picture's top edge.
            const bool top = &f == &faces[0];
            vx.u = uv ? uv[2 * c] : 0;
            vx.v = uv ? (top ? uv[2 * c + 1] : uv[1] + (uv[5] - uv[1]) * 0.1f * (c >= 2)) : 0;
        }
        R3D_DrawFaceChecked(4, codes, f, v, view);
    }
}

namespace {

void foullines(const VIEW_Transform &view) {
    // The foul lines, 320 model units a quad.
    std::vector<float> line;
    auto quad = [&](float x0, float z0, float x1, float z1) {
        const float q[12] = {x0, 0, z0, x1, 0, z0, x1, 0, z1, x0, 0, z1};
        line.insert(line.end(), q, q + 12);
    };
    for (int o = 396; o < 22400; o += 320) quad(float(-o), 0, float(-(o + 320)), 26);
    R3D_DrawGroundStrip(int(line.size() / 3), line.data(), CHALK, &view);
    line.clear();
    for (int o = 397; o < 22400; o += 320) quad(-26, float(o), 0, float(o + 320));
    R3D_DrawGroundStrip(int(line.size() / 3), line.data(), CHALK, &view);
}

void markingssoft(const VIEW_Transform &view) {
    const WINDOW &w = currentwindow;
    if (!w.bitmap || w.bpp != 8) return;
    std::vector<VIEW_ScreenPoint> screen;
    std::vector<float> depths;
    projectpoints(4 * R3D_MARKINGQUADS, &R3D_fieldMarkingQuads[0][0], &view, screen, depths);
    for (int q = 0; q < R3D_MARKINGQUADS; q++) {
        bool front = true;
        for (int k = 0; k < 4; k++) front = front && depths[size_t(4 * q + k)] > 3.0f;
        if (!front) continue;
        // Home plate in its own white, as the card draws it; the other marks in the chalk.
        if (q <= 1)
            fillquad(&screen[size_t(4 * q)], chalkside(q), R3D_platePixel);
        else
            R3D_FillChalkQuad(&screen[size_t(4 * q)], chalkside(q));
    }
    foullines(view);
    if (R3D_infieldArc) {
        projectpoints(4 * 26, &R3D_infieldArc[0][0], &view, screen, depths);
        for (int q = 0; q < 26; q++)
            if (R3D_QuadOnScreen(&screen[size_t(4 * q)], &depths[size_t(4 * q)]))
                R3D_FillChalkQuad(&screen[size_t(4 * q)], 1);
    }
    R3D_DrawBaseSoft(&view, -13, 1427);
    R3D_DrawBaseSoft(&view, -1440, 1440);
    R3D_DrawBaseSoft(&view, -1427, 13);
}

} // namespace

void R3D_DrawFieldMarkings(const VIEW_Transform *worldView) {
    R3D_NoteLayer("markings");
    if (!worldView) return;
    VIEW_Transform view = *worldView;
    VIEW_ScaleWorld(&view, 4.0f);
    if (!R3D_renderer) {
        markingssoft(view);
        return;
    }
    setstate(VORTIK_STATE_DEPTHBIAS, 1500);
    settexture(0);
    setstate(VORTIK_STATE_NODEPTHWRITE, 1);
    setstate(VORTIK_STATE_CULL, 0);

    const int32_t g = R3D_clockBlend;
    const uint32_t alpha = R3D_MarkingAlpha(g) << 24;
    uint32_t colours[4 * R3D_MARKINGQUADS];
    for (int q = 0; q < R3D_MARKINGQUADS; q++) {
        R3D_MarkingColours(q, g, &colours[4 * q]);
        for (int c = 0; c < 4; c++) colours[4 * q + c] |= alpha;
    }
    // Home plate (quads 0 and 1) is wide wherever it shows; the lines from quad 2 on.
    drawquads(R3D_MARKINGQUADS, &R3D_fieldMarkingQuads[0][0], colours, &view, 2);

    foullines(view);

    if (R3D_infieldArc) R3D_DrawGroundStrip(4 * 26, &R3D_infieldArc[0][0], CHALK, &view);

    setstate(VORTIK_STATE_DEPTHBIAS, 1400);
    setstate(VORTIK_STATE_NODEPTHWRITE, 0);
    R3D_DrawBase(&view, -13, 1427);
    R3D_DrawBase(&view, -1440, 1440);
    R3D_DrawBase(&view, -1427, 13);
    setstate(VORTIK_STATE_DEPTHBIAS, 0);
}
