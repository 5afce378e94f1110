// The stadium's wall outline: built from the wall faces of the park's models, then read
// by the wall tests every tick.
#include "fielddraw.h"

#include "drv3d.h"
#include "fixmath.h"
#include "objfile.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

// Turns the wall faces of the park's models into a ring of segments and tests paths against it in
// plan. The build gathers loose pieces, chains them end to end into corners, shifts corners that a
// lookout point cannot see, then rewrites the corners as segments. One shared block holds both
// layouts in turn, so order matters: the crossing test and the lookout clearing read corners,
// while the wall hit test reads pairs of segment ends. The outline check takes the segment layout
// from a separate block and leaves the shared one untouched.
FIELDDRAW_Outline FIELDDRAW_wallOutline;

// The row number is what the build report gives as movedFrom, and corners are cleared in row
// order, so reordering the rows changes both.
const int32_t FIELDDRAW_lookoutPoints[FIELDDRAW_LOOKOUTCOUNT][3] = {
    {80, 0, -80},     // behind home plate
    {0, 0, 1440},     // first base
    {-1440, 0, 1440}, // second base
    {-1440, 0, 0},    // third base
    {-640, 0, 4560},  // right field
    {-3680, 0, 3680}, // centre field
    {-4560, 0, 640},  // left field
};

namespace {

// Room for the pieces of the wall faces; the chain takes at most 200 corners of them.
constexpr int MAXPIECES = 4 * FIELDDRAW_MAXSEGMENTS;

// One end of a wall piece: its plan position and the height of the wall's top there.
struct End {
    int32_t x, z, top;
};

// Ends are numbered straight through, so end e belongs to piece e / 2 and its partner is e ^ 1.
// The used marks are kept per end, not per piece.
struct Pieces {
    End end[2 * MAXPIECES]; // piece p: ends 2p and 2p + 1
    bool used[2 * MAXPIECES];
    int count;
};

// Working store shared by the steps of one build. FIELDDRAW_BuildWalls empties it by zeroing the
// count, so two builds must not overlap.
Pieces pieces;

// Holds a value at the nearest 16-bit limit instead of letting it wrap: 40000 becomes 32767, not a
// point on the far side of the park.
int16_t clamp16(int64_t v) {
    return static_cast<int16_t>(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(),
                                                    std::numeric_limits<int16_t>::max()));
}

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Squared distance ranks candidates as well as the distance does and needs no root. It is 64 bits
// wide because a difference of 50000 already squares to 2500000000, too much for a signed 32-bit
// word.
int64_t plan2(int64_t dx, int64_t dz) { return dx * dx + dz * dz; }

// The piece of one four-cornered wall face: the two lowest corners give the plan ends, the
// corner nearest each in plan gives its top height.
void takepiece(const R3D_ObjectFileView &m, const int16_t index[4]) {
    int32_t v[4][3];
    for (int k = 0; k < 4; k++) R3D_ObjVertex(m, index[k], v[k]);
    // Ties keep the lower index. With corner heights 0, 0, 90, 90 the lowest corner is 0 and the
    // second lowest is 1.
    int l = 0;
    for (int k = 1; k < 4; k++)
        if (v[k][1] < v[l][1]) l = k;
    int mm = -1;
    for (int k = 0; k < 4; k++)
        if (k != l && (mm < 0 || v[k][1] < v[mm][1])) mm = k;
    // Only the first low corner gets its top by distance. For corners (0, 0, 0), (100, 0, 0),
    // (100, 90, 0), (0, 90, 0), corner 3 lies straight above corner 0 and is chosen.
    int nl = -1;
    int64_t best = 0;
    for (int k = 0; k < 4; k++) {
        if (k == l || k == mm) continue;
        const int64_t d = plan2(v[k][0] - v[l][0], v[k][2] - v[l][2]);
        if (nl < 0 || d < best) {
            nl = k;
            best = d;
        }
    }
    // The second low corner takes whichever corner is left, 2 in the example above. Three of the
    // four indices are taken, so the search stops at 3 or sooner.
    int nm = 0;
    while (nm == l || nm == mm || nm == nl) nm++;
    // The caller has already made sure there is room for one more piece.
    const int p = pieces.count++;
    pieces.end[2 * p] = End{v[l][0], v[l][2], v[nl][1]};
    pieces.end[2 * p + 1] = End{v[mm][0], v[mm][2], v[nm][1]};
}

// The pieces of every wall face of one model. A model whose layout does not fit its
// bytes builds nothing; a wall face that is not a quad, or names a vertex the model does
// not have, is skipped.
void readmodel(const FIELDDRAW_Model &model, FIELDDRAW_BuildReport &report) {
    R3D_ObjectFileView m;
    if (!R3D_ReadObjectFile(model.image, model.size, R3D_renderer != 0, &m)) {
        // The caller raises report.models after this function returns, so here it is still this
        // model's position in the list. The -1 test keeps the first damaged one.
        if (report.damagedModel < 0) report.damagedModel = report.models;
        report.damagedModels++;
        return;
    }
    report.mostVertices = std::max(report.mostVertices, m.vertexCount);
    for (int32_t f = 0; f < m.faceCount; f++) {
        const uint8_t *face = R3D_ObjFace(m, f);
        if (!(face[R3D_FACE_FLAGS] & R3D_FACEWALL)) continue;
        report.wallFaces++;
        int16_t index[4];
        // Checking stops at the first bad index, so index may be partly filled when good is false.
        // It is used only after all four entries have passed.
        bool good = R3D_ObjWord(face + R3D_FACE_COUNT) == 4;
        for (int k = 0; k < 4 && good; k++) {
            index[k] = R3D_ObjWord(face + R3D_FACE_INDEX + 2 * k);
            good = index[k] >= 0 && index[k] < m.vertexCount;
        }
        if (!good) {
            report.skippedFaces++;
            continue;
        }
        // The loop goes on when the store is full, so later wall faces are still counted in the
        // report although they add no piece.
        if (pieces.count == MAXPIECES) {
            report.truncated = 1;
            continue;
        }
        takepiece(m, index);
    }
}

// Chains the pieces into the corner outline.
void chain(FIELDDRAW_BuildReport &report) {
    FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    o.count = 0;
    const int ends = 2 * pieces.count;
    std::fill(pieces.used, pieces.used + ends, false);
    if (ends == 0) return;
    // The walk starts at end 0 of piece 0. Each turn joins the current end to the nearest free
    // end, makes one corner of the two and crosses that piece to its other end.
    int s = 0;
    for (;;) {
        if (o.count == FIELDDRAW_MAXSEGMENTS) {
            report.truncated = 1;
            break;
        }
        const End &a = pieces.end[s];
        pieces.used[s] = true;
        int j = -1;
        int64_t best = 0;
        for (int k = 0; k < ends; k++) {
            // An end must not join its own piece's other end, or a piece shorter than the gap to
            // its neighbour would close on itself.
            if (pieces.used[k] || k / 2 == s / 2) continue;
            const int64_t d = plan2(pieces.end[k].x - a.x, pieces.end[k].z - a.z);
            if (j < 0 || d < best) {
                j = k;
                best = d;
            }
        }
        FIELDDRAW_Point &c = o.point[o.count++];
        if (j < 0) {
            // No endpoint is left to join: the chain ends open at this corner.
            c = FIELDDRAW_Point{clamp16(a.x), clamp16(a.z), clamp16(a.top), 0};
            report.open = 1;
            break;
        }
        const End &b = pieces.end[j];
        // The corner is the midpoint of the two ends, in height too: ends (100, 0) and (104, 2)
        // with tops 90 and 94 give (102, 1) with top 92.
        c = FIELDDRAW_Point{clamp16((a.x + b.x) / 2), clamp16((a.z + b.z) / 2),
                            clamp16((a.top + b.top) / 2), 0};
        report.widestJoin = std::max(report.widestJoin, fixhypot(b.x - a.x, b.z - a.z));
        pieces.used[j] = true;
        // Flipping the low bit gives the partner end: 6 goes to 7, and 7 to 6.
        s = j ^ 1;
        // Only piece 0 has its partner end used beforehand, so this is met when the chain comes
        // back to end 1 and the ring closes. Two pieces, for instance, join 0 to 2, then 3 to 1,
        // and stop with two corners.
        if (pieces.used[s]) break;
    }
    // The ring may close early and leave pieces outside it, which also counts as open.
    for (int k = 0; k < ends; k++)
        if (!pieces.used[k]) report.open = 1;
}

// Point of the corner outline.
const FIELDDRAW_Point &corner(int i) { return FIELDDRAW_wallOutline.point[i]; }

} // namespace

// Box tests come first, then the fractions p / d along the first segment and q / d along the
// second must both lie in 0..1, compared without dividing. For (0, 0)-(10, 0) and (5, -5)-(5, 5),
// d is 100 and p and q are 50, so they meet. Limits are inclusive, so touching counts.
int FIELDDRAW_IntersectSegments(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                int32_t y3, int32_t x4, int32_t y4) {
    if (std::max(x1, x2) < std::min(x3, x4) || std::max(x3, x4) < std::min(x1, x2)) return 0;
    if (std::max(y1, y2) < std::min(y3, y4) || std::max(y3, y4) < std::min(y1, y2)) return 0;
    // Differences of 32-bit words take 33 bits, so their products take 128-bit words.
    using wide = __int128;
    const wide ax = wide{x2} - x1, ay = wide{y2} - y1;
    const wide bx = wide{x3} - x4, by = wide{y3} - y4;
    const wide ex = wide{x1} - x3, ey = wide{y1} - y3;
    const wide d = bx * ay - by * ax;
    const wide p = by * ex - bx * ey;
    const wide q = ax * ey - ay * ex;
    if (d > 0) {
        if (p < 0 || p > d || q < 0 || q > d) return 0;
    } else {
        // With d zero this passes only when p and q are zero too, meaning both segments lie on one
        // line. The box tests have already shown that they overlap, so the answer is 2.
        if (p > 0 || p < d || q > 0 || q < d) return 0;
    }
    return d != 0 ? 1 : 2;
}

// The remainder joins the last corner to the first. Call it only while the block holds corners,
// before FIELDDRAW_MakeSegments. Touching an edge counts as crossing, so a target exactly on a
// corner always answers 1.
int FIELDDRAW_SegmentCrossesOutline(const int32_t *point, const int32_t *target) {
    const int n = FIELDDRAW_wallOutline.count;
    for (int i = 0; i < n; i++) {
        const FIELDDRAW_Point &a = corner(i), &b = corner((i + 1) % n);
        if (FIELDDRAW_IntersectSegments(point[0], point[2], target[0], target[2], a.x, a.z, b.x,
                                        b.z))
            return 1;
    }
    return 0;
}

int FIELDDRAW_ClearLookouts(int *unsettled, int firstMoved[2]) {
    FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    const int n = o.count;
    int moves = 0;
    if (unsettled) *unsettled = 0;
    if (firstMoved) firstMoved[0] = firstMoved[1] = -1;
    if (n == 0) return 0;
    for (const auto &p : FIELDDRAW_lookoutPoints) {
        bool moved = true;
        int pass = 0;
        // A pass over all corners repeats until one moves nothing, since moving a corner also
        // moves its two edges and may hide or reveal others.
        for (; moved && pass < FIELDDRAW_LOOKOUTPASSES; pass++) {
            moved = false;
            for (int i = 0; i < n; i++) {
                FIELDDRAW_Point &v = o.point[i];
                // The floor of 1 avoids dividing by zero for a corner at home plate.
                const int32_t len = std::max(1, fixhypot(v.x, v.z));
                // The sight line ends 8 units short of the corner, towards home plate, so that it
                // does not touch the corner's own edges. A corner at (-3000, 4000), length 5000,
                // is aimed at (-2996, 3994).
                const int32_t t[3] = {v.x - v.x * 8 / len, 0, v.z - v.z * 8 / len};
                if (!FIELDDRAW_SegmentCrossesOutline(p, t)) continue;
                const FIELDDRAW_Point &a = o.point[(i + n - 1) % n], &b = o.point[(i + 1) % n];
                const int32_t dx = (a.x + b.x) / 2 - v.x, dz = (a.z + b.z) / 2 - v.z;
                const int32_t dl = fixhypot(dx, dz);
                // A corner already midway between its neighbours has no direction to move in, so
                // it takes a fixed step towards +x and -z, which is homeward from centre field.
                if (dl == 0) {
                    v.x = clamp16(v.x + 32);
                    v.z = clamp16(v.z - 32);
                } else {
                    // The step is about 32 units towards the neighbours' midpoint, flattening the
                    // corner: an offset of (300, 400), length 500, moves it by (19, 25).
                    v.x = clamp16(v.x + 32 * dx / dl);
                    v.z = clamp16(v.z + 32 * dz / dl);
                }
                if (firstMoved && moves == 0) {
                    firstMoved[0] = i;
                    firstMoved[1] = static_cast<int>(&p - FIELDDRAW_lookoutPoints);
                }
                moved = true;
                moves++;
            }
        }
        // moved is still set only when the last permitted pass shifted a corner.
        if (moved && unsettled) ++*unsettled;
    }
    return moves;
}

// Run this once per chain. It replaces the corner layout, and a second run would take segment ends
// for corners.
void FIELDDRAW_MakeSegments() {
    FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    const int n = std::clamp(o.count, 0, FIELDDRAW_MAXSEGMENTS);
    // Segment i is written to points 2i and 2i + 1, over corners that later segments still need,
    // so the corners are read from a copy.
    FIELDDRAW_Point c[FIELDDRAW_MAXSEGMENTS];
    std::copy(o.point, o.point + n, c);
    for (int i = 0; i < n; i++) {
        const FIELDDRAW_Point &p0 = c[i], &p1 = c[(i + 1) % n];
        const int32_t dx = p1.x - p0.x, dz = p1.z - p0.z;
        const int32_t len = std::max(1, fixhypot(dx, dz));
        // Both ends are pushed along the segment's own line so that neighbours overlap at a corner
        // and leave no gap there. Division drops fractions: (0, 0)-(300, 400) becomes (-1,
        // -1)-(301, 401).
        o.point[2 * i] = FIELDDRAW_Point{clamp16(p0.x - 2 * dx / len), clamp16(p0.z - 2 * dz / len),
                                         p0.top, p0.spare};
        o.point[2 * i + 1] = FIELDDRAW_Point{clamp16(p1.x + 2 * dx / len),
                                             clamp16(p1.z + 2 * dz / len), p1.top, p1.spare};
    }
    o.count = n;
}

int FIELDDRAW_BuildWalls(const FIELDDRAW_Model *models, FIELDDRAW_BuildReport *report) {
    FIELDDRAW_BuildReport local;
    FIELDDRAW_BuildReport &r = report ? *report : local;
    r = FIELDDRAW_BuildReport{};
    // Zero is a valid model position, so "none" needs its own value.
    r.damagedModel = -1;
    pieces.count = 0;
    for (; models && models->image; models++, r.models++) readmodel(*models, r);
    r.pieces = pieces.count;
    // The whole block is cleared, so no points of an earlier park remain behind the new count.
    std::memset(&FIELDDRAW_wallOutline, 0, sizeof FIELDDRAW_wallOutline);
    chain(r);
    r.corners = FIELDDRAW_wallOutline.count;
    // The report keeps the corners as chained, so they must be copied before the clearing moves
    // them.
    std::copy(FIELDDRAW_wallOutline.point, FIELDDRAW_wallOutline.point + r.corners, r.chain);
    int firstMoved[2];
    r.lookoutMoves = FIELDDRAW_ClearLookouts(&r.lookoutUnsettled, firstMoved);
    r.movedCorner = firstMoved[0];
    r.movedFrom = firstMoved[1];
    FIELDDRAW_MakeSegments();
    return FIELDDRAW_wallOutline.count;
}

// Answers for the first segment in outline order that the path meets, which need not be the one
// nearest to a. Normal and crossing are left unwritten when nothing is met.
int FIELDDRAW_WallHitTest(const int32_t *a, const int32_t *b, int32_t *normal, int32_t *crossing) {
    const FIELDDRAW_Outline &o = FIELDDRAW_wallOutline;
    const int n = std::clamp(o.count, 0, FIELDDRAW_MAXSEGMENTS);
    const int64_t ax = a[0], az = a[2], bx = b[0], bz = b[2];
    // Everything is shifted so that a is the origin before the exact test.
    const int32_t px = clamp32(bx - ax), pz = clamp32(bz - az);
    // The path's box in plan. Within 2^30 of home plate no difference below is clamped, so a
    // wall segment wholly to one side of the box is one the exact test turns down by its own
    // box test: it is passed over without the test.
    constexpr int64_t NEAR = int64_t{1} << 30;
    const bool boxed = std::max({std::abs(ax), std::abs(az), std::abs(bx), std::abs(bz)}) < NEAR;
    const int32_t lox = static_cast<int32_t>(std::min(ax, bx)),
                  hix = static_cast<int32_t>(std::max(ax, bx));
    const int32_t loz = static_cast<int32_t>(std::min(az, bz)),
                  hiz = static_cast<int32_t>(std::max(az, bz));
    for (int i = 0; i < n; i++) {
        const FIELDDRAW_Point &e0 = o.point[2 * i], &e1 = o.point[2 * i + 1];
        if (boxed && ((e0.x < lox && e1.x < lox) || (e0.x > hix && e1.x > hix) ||
                      (e0.z < loz && e1.z < loz) || (e0.z > hiz && e1.z > hiz)))
            continue;
        if (!FIELDDRAW_IntersectSegments(0, 0, px, pz, clamp32(e0.x - ax), clamp32(e0.z - az),
                                         clamp32(e1.x - ax), clamp32(e1.z - az)))
            continue;
        // The higher end stands for the whole segment, with no slope between: tops 100 and 160
        // count as 160 throughout.
        const int32_t h = std::max(e0.top, e1.top);
        const int64_t x0 = e0.x, z0 = e0.z, x1 = e1.x, z1 = e1.z;
        if (crossing) {
            int64_t x, z;
            // A wall or a path of constant x has no slope in z over x, so these two cases are
            // solved separately and never divide by zero.
            if (x0 == x1) {
                x = x1;
                z = ax != bx ? az + (bz - az) * (x1 - ax) / (bx - ax) : z0;
            } else if (ax == bx) {
                x = ax;
                z = z0 + (z1 - z0) * (ax - x0) / (x1 - x0);
            } else {
                // Slopes in 8.8 fixed point.
                const int64_t sp = (bz - az) * 256 / (bx - ax);
                const int64_t sw = (z1 - z0) * 256 / (x1 - x0);
                // Equal slopes would make the divisor below zero, so endpoint 0 stands for the
                // crossing.
                if (sp == sw) {
                    x = x0;
                    z = z0;
                } else {
                    // t is the x distance from a at which both lines have the same z. Path (0,
                    // 0)-(-100, 100) has slope -256 and wall (-100, 0)-(0, 100) has 256, so t is
                    // -25600 / 512 = -50 and the crossing is (-50, 50).
                    const int64_t t = (sw * (x0 - ax) - (z0 - az) * 256) / (sw - sp);
                    x = ax + t;
                    z = z0 + ((t - (x0 - ax)) * sw >> 8);
                }
            }
            crossing[0] = clamp32(x);
            // The height is that of the path's start, not interpolated to the crossing.
            crossing[1] = a[1];
            crossing[2] = clamp32(z);
        }
        if (normal) {
            const int32_t dx = e1.x - e0.x, dz = e1.z - e0.z;
            int32_t t = 0, u = 0;
            // Dividing by the larger difference keeps both parts within 10000. The larger part is
            // always positive, so the sign does not tell which side the path came from. For dx 400
            // and dz -300, t is 7500, u is 10000 and the normal is (39321, 0, 52428).
            if (std::abs(dz) < std::abs(dx)) {
                t = -dz * 10000 / dx;
                u = 10000;
            } else if (dz != 0) {
                t = 10000;
                u = -dx * 10000 / dz;
            }
            const int32_t len = fixhypot(t, u);
            normal[1] = 0;
            // A segment without length gives a zero normal instead of a division by zero.
            normal[0] = len ? static_cast<int32_t>(int64_t{t} * 65536 / len) : 0;
            normal[2] = len ? static_cast<int32_t>(int64_t{u} * 65536 / len) : 0;
        }
        // One path end below the top is enough for 1: with a top of 160, a path from height 200 to
        // 150 answers 1.
        return a[1] < h || b[1] < h ? 1 : 2;
    }
    return 0;
}

// Same test with the two outputs in the opposite order; both are int32_t pointers, so the compiler
// will not notice a swap.
int FIELDDRAW_SegmentWallCrossing(const int32_t *a, const int32_t *b, int32_t *crossing,
                                  int32_t *normal) {
    return FIELDDRAW_WallHitTest(a, b, normal, crossing);
}

int FIELDDRAW_SegmentHitsWall(const int32_t *a, const int32_t *b) {
    return FIELDDRAW_WallHitTest(a, b, nullptr, nullptr);
}

namespace {

// The attribute lets the compiler check the arguments from the fourth on against the format in the
// third.
int refuse(char *why, size_t whySize, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// The result is always 0, so a caller can write the reason and fail in one statement. Long text is
// cut to whySize, terminator included.
int refuse(char *why, size_t whySize, const char *fmt, ...) {
    if (why && whySize) {
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(why, whySize, fmt, ap);
        va_end(ap);
    }
    return 0;
}

} // namespace

// Expects the segment layout, as left by FIELDDRAW_MakeSegments.
int FIELDDRAW_CheckOutline(const void *block, size_t size, char *why, size_t whySize) {
    if (!block || size != sizeof(FIELDDRAW_Outline))
        return refuse(why, whySize, "the wall block is %zu bytes, not %zu", block ? size : 0,
                      sizeof(FIELDDRAW_Outline));
    FIELDDRAW_Outline o;
    // Copying first means the incoming bytes need no particular alignment.
    std::memcpy(&o, block, sizeof o);
    // The count bounds the loop below, so it must pass before any point is read.
    if (o.count < 0 || o.count > FIELDDRAW_MAXSEGMENTS)
        return refuse(why, whySize, "the wall block counts %d segments, not 0..%d", o.count,
                      FIELDDRAW_MAXSEGMENTS);
    for (int i = 0; i < 2 * o.count; i++) {
        const FIELDDRAW_Point &p = o.point[i];
        // The limits are inclusive: 16000 passes and 16001 does not. The 16-bit values widen to
        // int before std::abs, so -32768 is handled too.
        if (std::abs(p.x) > FIELDDRAW_MAXREACH || std::abs(p.z) > FIELDDRAW_MAXREACH || p.top < 0 ||
            p.top > FIELDDRAW_MAXHEIGHT)
            return refuse(why, whySize,
                          "segment %d of the wall block has the point (%d, %d) at height %d, "
                          "out of range",
                          i / 2, p.x, p.z, p.top);
    }
    return 1;
}
