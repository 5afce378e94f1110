// Model faces through the driver.
#include "r3dmodel.h"

#include "r3dview.h"
#include "vortik.h"

#include <cmath>

namespace {

// A face enters with at most 4 corners and each of the six planes adds at most one to a convex
// polygon, so 10 entries are the real need and the rest is spare.
constexpr int WORKVERTICES = 20;

enum Plane { NEARP, FARP, LEFTP, RIGHTP, TOPP, BOTTOMP };
// Indexed by the Plane values, whose order is also the clipping order: an entry moved here must
// move in the enum too, or an outcode bit would start the cut at another plane.
constexpr uint32_t planebits[6] = {VIEW_NEAR,  VIEW_FAR,   VIEW_LEFT,
                                   VIEW_RIGHT, VIEW_ABOVE, VIEW_BELOW};

float planevalue(const VIEW_Transform &v, int plane) {
    switch (plane) {
        case NEARP: return v.clip[2];
        case FARP: return v.clip[5];
        case LEFTP: return v.clip[0];
        case RIGHTP: return v.clip[3];
        case TOPP: return v.clip[1];
        default: return v.clip[4];
    }
}

// The limits themselves count as inside, so a vertex that an earlier pass placed exactly on a
// plane is kept and not cut again.
bool inside(const DRV3D_Vertex &p, int plane, float value) {
    switch (plane) {
        case NEARP: return p.z >= value;
        case FARP: return p.z <= value;
        case LEFTP: return p.x >= value;
        case RIGHTP: return p.x <= value;
        case TOPP: return p.y >= value;
        default: return p.y <= value;
    }
}

uint32_t mixchannels(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float ca = float((a >> shift) & 255), cb = float((b >> shift) & 255);
        long c = std::lround(ca + (cb - ca) * t);
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= uint32_t(c) << shift;
    }
    return out;
}

// The point where the edge a -> b meets the plane, interpolated in camera space.
DRV3D_Vertex intersect(const DRV3D_Vertex &a, const DRV3D_Vertex &b, int plane, float value,
                       const VIEW_Transform &v) {
    // Multiplying the screen offset from the centre by z undoes the perspective divide, so
    // positions along the edge are linear in t. Mixing the projected values instead would give a
    // wrong depth and texture position at the cut whenever the two ends differ in depth.
    const float xa = (a.x - v.centreX) * a.z, xb = (b.x - v.centreX) * b.z;
    const float ya = (a.y - v.centreY) * a.z, yb = (b.y - v.centreY) * b.z;
    float t, z;
    if (plane == NEARP || plane == FARP) {
        t = (value - a.z) / (b.z - a.z);
        z = value;
    } else {
        const bool isx = plane == LEFTP || plane == RIGHTP;
        const float s = value - (isx ? v.centreX : v.centreY); // screen offset of the plane
        const float pa = isx ? xa : ya, pb = isx ? xb : yb;
        // A point lies on the plane where its offset equals s times its depth; solved for t, that
        // is this quotient. With s = 10, pa = 0 at depth 1 and pb = 60 at depth 3, the denominator
        // is 10 * 2 - 60 = -40 and t = -10 / -40 = 0.25. Then z = 1.5 and the offset comes out as
        // 15 / 1.5 = 10.
        const float denominator = s * (b.z - a.z) - (pb - pa);
        t = denominator != 0.0f ? (pa - s * a.z) / denominator : 0.0f;
        z = (1.0f - t) * a.z + t * b.z;
    }
    DRV3D_Vertex r;
    const float inv = z != 0.0f ? 1.0f / z : 0.0f;
    r.x = ((1.0f - t) * xa + t * xb) * inv + v.centreX;
    r.y = ((1.0f - t) * ya + t * yb) * inv + v.centreY;
    // Exactly on the plane it was cut at, whatever the rounding.
    if (plane == LEFTP || plane == RIGHTP) r.x = value;
    if (plane == TOPP || plane == BOTTOMP) r.y = value;
    r.z = z;
    r.q = (1.0f / 65535.0f) * inv;
    r.u = a.u + (b.u - a.u) * t;
    r.v = a.v + (b.v - a.v) * t;
    r.colour = mixchannels(a.colour, b.colour, t);
    r.reserved = mixchannels(a.reserved, b.reserved, t);
    return r;
}

void drawfan(int n, const DRV3D_Vertex *p) {
    // Every piece shares corner 0, and k is the last corner already joined. Five corners give the
    // quad 0 1 2 3 and then the triangle 0 3 4; six give two quads and no triangle.
    int k = 1;
    for (; k + 2 < n; k += 2)
        if (vortikdriver.drawquad) vortikdriver.drawquad(&p[0], &p[k], &p[k + 1], &p[k + 2]);
    if (k + 1 < n && vortikdriver.drawtri) vortikdriver.drawtri(&p[0], &p[k], &p[k + 1]);
}

} // namespace

void R3D_DrawFace(int n, const uint16_t *ix, const DRV3D_Vertex *v) {
    if (n == 3 && vortikdriver.drawtri) vortikdriver.drawtri(&v[ix[0]], &v[ix[1]], &v[ix[2]]);
    if (n == 4 && vortikdriver.drawquad)
        vortikdriver.drawquad(&v[ix[0]], &v[ix[1]], &v[ix[2]], &v[ix[3]]);
}

void R3D_ClipDrawFace(int n, const uint32_t *outcodes, const uint16_t *ix,
                      const DRV3D_Vertex *vertices, const VIEW_Transform *view) {
    if (n < 3 || n > 4) return;
    uint32_t any = 0;
    for (int i = 0; i < n; i++) any |= outcodes[ix[i]];
    DRV3D_Vertex work[2][WORKVERTICES];
    int count = n;
    int from = 0;
    for (int i = 0; i < n; i++) work[0][i] = vertices[ix[i]];
    for (int plane = 0; plane < 6 && count > 0; plane++) {
        // New corners lie between old ones, so a plane that no original corner is outside of
        // cannot be crossed later and needs no pass.
        if (!(any & planebits[plane])) continue;
        const float value = planevalue(*view, plane);
        const DRV3D_Vertex *in = work[from];
        DRV3D_Vertex *out = work[from ^ 1];
        int kept = 0;
        for (int i = 0; i < count; i++) {
            const DRV3D_Vertex &prev = in[(i + count - 1) % count], &cur = in[i];
            const bool previn = inside(prev, plane, value), curin = inside(cur, plane, value);
            // Each plane adds at most one vertex to a convex polygon; the list has room.
            if (previn != curin && kept < WORKVERTICES)
                out[kept++] = intersect(prev, cur, plane, value, *view);
            if (curin && kept < WORKVERTICES) out[kept++] = cur;
        }
        count = kept;
        // The output list becomes the next plane's input; a skipped plane leaves the two lists as
        // they are.
        from ^= 1;
    }
    if (count >= 3) drawfan(count, work[from]);
}

void R3D_DrawFaceChecked(int n, const uint32_t *outcodes, const uint16_t *ix,
                         const DRV3D_Vertex *vertices, const VIEW_Transform *view) {
    // A bit left in the AND means that one plane has all corners outside it. Corners outside
    // different planes leave the AND at zero, since such a face may still cross the view, and it
    // goes to the clipper.
    uint32_t all = ~0u, any = 0;
    for (int i = 0; i < n; i++) {
        all &= outcodes[ix[i]];
        any |= outcodes[ix[i]];
    }
    if (all) return;
    if (any)
        R3D_ClipDrawFace(n, outcodes, ix, vertices, view);
    else
        R3D_DrawFace(n, ix, vertices);
}
