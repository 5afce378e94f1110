// The parks' checker: each archive's outline built through the game's wall builder and
// held against what the ball, the fielders and the cameras need of it.
#include "stadiums.h"

#include "anim.h"
#include "big.h"
#include "drv3d.h"
#include "fatal.h"
#include "fielddraw.h"
#include "objfile.h"
#include "stadinfo.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <numbers>

namespace {

constexpr int32_t FOOT = 16;        // world units to the foot
// The reach is 9600 / 16 = 600 feet from home plate, so a fence farther out than that counts as no
// wall at all.
constexpr int32_t FAIRREACH = 9600; // a fair ray meets a wall within this many units
// The limit is inclusive: a gap of exactly 16 units still passes, 17 fails.
constexpr int32_t JOINGAP = FOOT;   // pieces closer than this make one corner

std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Text past 255 characters is cut off, so a long name shortens the message and cannot overrun the
// buffer.
std::string format(const char *fmt, ...) {
    char text[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    return text;
}

// An entry of an archive held in memory, within its bytes; null when missing or damaged.
const uint8_t *entry(const std::string &archive, const std::string &name, int32_t *size) {
    FATALREPORTS quiet(0);
    const auto *bytes = reinterpret_cast<const uint8_t *>(archive.data());
    const auto held = static_cast<int32_t>(archive.size());
    // The length is tested first so that the header is not read from fewer than 16 bytes. The
    // header must then fit in the archive before its entries are searched.
    if (held < 16 || bigheadersize(bytes) <= 0 || bigheadersize(bytes) > held) return nullptr;
    int32_t offset = 0;
    // Comparing the size with held - offset avoids the overflow that offset + size could give;
    // offset is already known to lie in 1..held, so the difference is not negative.
    if (!searchbigentry(bytes, name.c_str(), 0, &offset, size) || offset <= 0 || offset > held ||
        *size > held - offset)
        return nullptr;
    // The result points into the archive's own bytes, so the string must outlive it and stay
    // unmodified.
    return bytes + offset;
}

// Even-odd test of a plan point against the corner outline.
bool inside(const FIELDDRAW_BuildReport &r, int32_t x, int32_t z) {
    bool in = false;
    for (int i = 0, j = r.corners - 1; i < r.corners; j = i++) {
        const FIELDDRAW_Point &a = r.chain[i], &b = r.chain[j];
        // Taking one end as above and the other as not above counts a corner level with the point
        // once, not twice. It also skips edges of constant z, so the division below never has a
        // zero divisor.
        if ((a.z > z) != (b.z > z)) {
            const double cross = a.x + double(b.x - a.x) * (z - a.z) / double(b.z - a.z);
            if (x < cross) in = !in;
        }
    }
    return in;
}

// Where the ray from home plate toward (x, z) meets the wall; false when it meets none
// within the fair reach.
bool raywall(double x, double z, double &distance) {
    // Only the direction of (x, z) matters, but it must not be (0, 0), which would divide by zero.
    // For example (-1, 1) has length 1.414 and gives the far end (-6788, 0, 6788).
    const double len = std::hypot(x, z);
    const int32_t a[3] = {0, 0, 0};
    const int32_t b[3] = {static_cast<int32_t>(std::lround(x / len * FAIRREACH)), 0,
                          static_cast<int32_t>(std::lround(z / len * FAIRREACH))};
    int32_t crossing[3];
    // No outline is passed in: the crossing is sought in the walls built last, so
    // FIELDDRAW_BuildWalls has to run first. On a miss, distance keeps the caller's value.
    if (!FIELDDRAW_SegmentWallCrossing(a, b, crossing, nullptr)) return false;
    distance = std::hypot(double(crossing[0]), double(crossing[2]));
    return true;
}

bool checkmodel(const char *name, const uint8_t *bytes, int32_t size, bool hardware,
                R3D_ObjectFileView &m, std::string &error) {
    char why[160];
    // With null bytes the reader is not called and why stays unset, so the message then uses its
    // own words.
    if (!bytes || !R3D_ReadObjectFile(bytes, size, hardware, &m, why, sizeof why)) {
        error = format("%s cannot be read: %s", name, bytes ? why : "it is missing");
        return false;
    }
    if (m.vertexCount > FIELDDRAW_MAXVERTICES) {
        error =
            format("%s has %d vertices, more than %d", name, m.vertexCount, FIELDDRAW_MAXVERTICES);
        return false;
    }
    return true;
}

// One archive: its mound and its outline.
bool checkarchive(const STADIUM_Source &park, const std::string &archive, bool hardware,
                  std::string &error) {
    const char *variant = hardware ? "the \"x\" archive" : "the \"z\" archive";
    std::string fault;
    // Puts the archive's name before the fault and returns false, so each test can leave with one
    // return statement.
    auto fail = [&](const std::string &what) {
        error = std::string(variant) + ": " + what;
        return false;
    };
    int32_t size = 0;
    R3D_ObjectFileView m;
    const uint8_t *mound = entry(archive, "mound.3ob", &size);
    if (!checkmodel("mound.3ob", mound, size, hardware, m, fault)) return fail(fault);
    for (int32_t v = 0; v < m.vertexCount; v++) {
        int32_t p[3];
        R3D_ObjVertex(m, v, p);
        // Heights must match exactly, with no tolerance: a vertex one unit off fails the park.
        if (p[1] != ANIM_MoundHeight(p))
            return fail(format("mound.3ob: vertex %d at (%d, %d) is %d high, not the mound's %d", v,
                               p[0], p[2], p[1], ANIM_MoundHeight(p)));
    }

    // One element more than the 32 pieces allowed, so a zeroed entry always follows the last
    // piece; the builder is given no count.
    FIELDDRAW_Model models[33] = {};
    int count = 0;
    for (; count < 32; count++) {
        const std::string name = format("%s%02d.3ob", park.code.c_str(), count);
        int32_t pieceSize = 0;
        const uint8_t *bytes = entry(archive, name, &pieceSize);
        // The first number missing ends the list: with 00, 01 and 03 present, only the first two
        // are built. An entry that fails the bounds tests ends it in the same way.
        if (!bytes) break;
        if (!checkmodel(name.c_str(), bytes, pieceSize, hardware, m, fault)) return fail(fault);
        models[count] = FIELDDRAW_Model{bytes, pieceSize};
    }
    if (count == 0) return fail(format("%s00.3ob is missing", park.code.c_str()));

    // The renderer setting is global, so it is switched for this build alone and put back before
    // any of the returns below.
    const int renderer = R3D_renderer;
    R3D_renderer = hardware ? 1 : 0;
    // Being static, the report is shared by all calls and overwritten by each build, so two checks
    // must not run at once.
    static FIELDDRAW_BuildReport r;
    FIELDDRAW_BuildWalls(models, &r);
    R3D_renderer = renderer;

    if (r.damagedModels) return fail(format("piece %d cannot be read", r.damagedModel));
    if (r.skippedFaces)
        return fail(format("%d wall face(s) are not four-cornered", r.skippedFaces));
    if (r.truncated) return fail(format("the outline passes %d segments", FIELDDRAW_MAXSEGMENTS));
    if (r.corners < 3) return fail(format("the outline has %d corners", r.corners));
    if (r.open) return fail("the outline is open: its pieces do not close into one ring");
    if (r.widestJoin > JOINGAP)
        return fail(
            format("the outline is open: a gap of %d units between two pieces", r.widestJoin));
    // Each pair of edges is tested once, as j starts after i. The modulo joins the last corner to
    // the first, which makes edge 0 and the last edge neighbours too.
    for (int i = 0; i < r.corners; i++) {
        const FIELDDRAW_Point &a = r.chain[i], &b = r.chain[(i + 1) % r.corners];
        for (int j = i + 1; j < r.corners; j++) {
            const FIELDDRAW_Point &c = r.chain[j], &d = r.chain[(j + 1) % r.corners];
            const bool neighbours = j == i + 1 || (i == 0 && j == r.corners - 1);
            // A negative dot product means the edges run in opposite directions. From (0, 0) to
            // (100, 0) and back to (40, 0) gives 100 * -60 = -6000, a fold; going on to (160, 0)
            // gives +6000 and passes.
            const int meet = FIELDDRAW_IntersectSegments(a.x, a.z, b.x, b.z, c.x, c.z, d.x, d.z);
            // Neighbours share a corner; they cross only by folding back along each other.
            const bool folds =
                meet == 2 &&
                int64_t{b.x - a.x} * (d.x - c.x) + int64_t{b.z - a.z} * (d.z - c.z) < 0;
            if (neighbours ? folds : meet != 0)
                return fail(format("the outline crosses itself: edges %d and %d meet at about "
                                   "(%d, %d)",
                                   i, j, c.x, c.z));
        }
    }
    // Home is the origin and the bases are 1440 / 16 = 90 feet apart, first base along +z and
    // third along -x. Fair territory is therefore the quarter with x <= 0 and z >= 0.
    static const struct {
        const char *name;
        int32_t x, z;
    } marks[] = {{"home plate", 0, 0},
                 {"first base", 0, 1440},
                 {"second base", -1440, 1440},
                 {"third base", -1440, 0}};
    for (const auto &mark : marks)
        if (!inside(r, mark.x, mark.z)) return fail(format("%s lies outside the wall", mark.name));
    for (int k = 0; k < FIELDDRAW_LOOKOUTCOUNT; k++) {
        const int32_t *p = FIELDDRAW_lookoutPoints[k];
        if (!inside(r, p[0], p[2]))
            return fail(format("the lookout point (%d, %d) lies outside the wall", p[0], p[2]));
    }
    // Not one move is accepted; the message names a single corner even when several were moved.
    if (r.lookoutMoves)
        return fail(format("the lookout clearing moves corners %d time(s): corner %d at (%d, "
                           "%d) is hidden from the lookout point (%d, %d)",
                           r.lookoutMoves, r.movedCorner, r.chain[r.movedCorner].x,
                           r.chain[r.movedCorner].z, FIELDDRAW_lookoutPoints[r.movedFrom][0],
                           FIELDDRAW_lookoutPoints[r.movedFrom][2]));

    // Fair territory: every ray from home between the lines meets a wall.
    constexpr int rays = 256;
    // Both ends are included, making 257 rays about 0.35 degrees apart: k = 0 is the first-base
    // line, 128 centre field, 256 the third-base line.
    for (int k = 0; k <= rays; k++) {
        const double a = std::numbers::pi / 2 * k / rays; // from the first-base line
        double d = 0;
        if (!raywall(-std::sin(a), std::cos(a), d))
            return fail(format("a fair ray %.1f degrees from the first-base line runs %d units "
                               "without a wall",
                               90.0 * k / rays, FAIRREACH));
    }
    static const struct {
        const char *name;
        double x, z;
    } lines[] = {
        {"the left-field line", -1, 0}, {"centre field", -1, 1}, {"the right-field line", 0, 1}};
    // Listed in the same order as lines, because one index reads both.
    const int want[] = {park.leftLine(), park.centre(), park.rightLine()};
    for (int k = 0; k < 3; k++) {
        double d = 0;
        // The result can be ignored, since rays 256, 128 and 0 above already found a wall in these
        // three directions.
        raywall(lines[k].x, lines[k].z, d);
        // A 330 ft line is 5280 units, so anything from 5264 to 5296 passes.
        if (std::fabs(d - want[k] * FOOT) > FOOT)
            return fail(format("%s measures %.1f ft, not the source's %d ft", lines[k].name,
                               d / FOOT, want[k]));
    }
    return true;
}

} // namespace

// Tries every wind fraction and keeps the largest speed in either direction, so the answer is the
// worst case for the range (a, b).
double STADIUM_WindMph(int a, int b) {
    int32_t most = 0;
    for (int32_t s = 0; s <= R3D_WINDFRACTIONMAX; s++)
        most = std::max(most, std::abs(R3D_WindSpeed(a, b, s)));
    // The ball relaxes toward the wind at speed * 0.09 units a tick (16.16); 60 ticks a
    // second, 16 units to the foot.
    const double unitsPerTick = most / 65536.0 * (5898 / 65536.0);
    // For a speed of 10.0 the ball gains 0.9 units a tick: 54 units or 3.375 feet a second, about
    // 2.3 mph.
    return unitsPerTick * 60.0 / FOOT * 3600.0 / 5280.0;
}

bool STADIUM_Check(const STADIUM_Source &park, const std::string &xArchive,
                   const std::string &zArchive, std::string &error) {
    // park.number must be a valid index into the stadium table.
    const R3D_StadiumRecord &rec = R3D_StadiumInfo[park.number];
    const struct {
        const char *name;
        int a, b;
    } winds[] = {{"day", rec.dayWindA, rec.dayWindB}, {"night", rec.nightWindA, rec.nightWindB}};
    for (const auto &w : winds) {
        const double mph = STADIUM_WindMph(w.a, w.b);
        if (mph > STADIUM_WINDMPHMAX) {
            error = format("the %s wind range (%d, %d) can push the ball at %.1f mph, over %.0f",
                           w.name, w.a, w.b, mph, STADIUM_WINDMPHMAX);
            return false;
        }
        // A roofed park needs both numbers at zero, even where the wind is well under the limit.
        if (park.roof && (w.a || w.b)) {
            error = format("the park is roofed but its %s wind range is (%d, %d), not (0, 0)",
                           w.name, w.a, w.b);
            return false;
        }
    }
    if (!checkarchive(park, zArchive, false, error)) return false;
    // This must be a copy: checking the other archive builds its walls into the same global
    // outline.
    const FIELDDRAW_Outline software = FIELDDRAW_wallOutline;
    if (!checkarchive(park, xArchive, true, error)) return false;
    // The comparison is byte for byte, so a difference of one unit in one corner fails.
    if (std::memcmp(&software, &FIELDDRAW_wallOutline, sizeof software) != 0) {
        error = "the \"x\" and \"z\" archives give different outlines";
        return false;
    }
    return true;
}
