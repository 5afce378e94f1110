// The software ground pictures of the twelve field sets.
#include "fieldpics.h"

#include "fieldset.h"
#include "r3dpalette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int FIELDSIDE = 1024, TILESIDE = 128;
const R3D_PaletteRange &RANGE = R3D_paletteRanges[R3D_RANGE_FIELD];

// Entries of the field range: grass 70..79 (two stripe tones, five shades each), dirt
// 80..87, chalk 88..90 (the chalk layer's and the plate's whites), the mound's clay 91..92,
// spare 93..94.
enum : uint8_t { GRASSA = 70, GRASSB = 75, DIRT = 80, CHALK = 88, CLAY = 91, SPARE = 93 };

uint32_t rgb(int r, int g, int b) {
    auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return 0xff000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// The set's colour table: 256 entries, the field range filled, the rest black.
std::vector<uint32_t> palette(int set) {
    std::vector<uint32_t> p(256, 0xff000000u);
    const bool hardpan = set == FIELDPICS_HARDPANSET;
    if (hardpan) {
        // Hard ground: the grass entries hold dry earth in two close tones, the dirt a paler,
        // worked clay, as the card's textures of the park have them.
        for (int k = 0; k < 5; k++) {
            p[size_t(GRASSA + k)] = rgb(146 + 4 * k, 114 + 4 * k, 72 + 3 * k);
            p[size_t(GRASSB + k)] = rgb(154 + 4 * k, 121 + 4 * k, 77 + 3 * k);
        }
    } else {
        // Three grass hues, four stripe patterns.
        const int hue = (set - 1) / 4;
        const int gr = 40 + 14 * hue, gg = 118 - 6 * hue, gb = 38 + 4 * hue;
        for (int k = 0; k < 5; k++) {
            p[size_t(GRASSA + k)] = rgb(gr + 4 * k, gg + 6 * k, gb + 3 * k);
            p[size_t(GRASSB + k)] = rgb(gr + 10 + 4 * k, gg + 18 + 6 * k, gb + 8 + 3 * k);
        }
    }
    for (int k = 0; k < 8; k++)
        p[size_t(DIRT + k)] = hardpan ? rgb(168 + 4 * k, 132 + 3 * k, 86 + 3 * k)
                                      : rgb(150 + 5 * k, 102 + 4 * k, 62 + 3 * k);
    for (int k = 0; k < 3; k++)
        p[size_t(CHALK + k)] = rgb(226 + 12 * k, 226 + 12 * k, 220 + 12 * k);
    p[CLAY] = rgb(170, 96, 52);
    p[CLAY + 1] = rgb(186, 108, 60);
    p[SPARE] = rgb(30, 80, 30);
    p[SPARE + 1] = rgb(60, 60, 60);
    return p;
}

// A small fixed noise of a texel.
int grain(int u, int v, int set) {
    uint32_t h = uint32_t(u) * 73856093u ^ uint32_t(v) * 19349663u ^ uint32_t(set) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return int(h % 5u);
}

// The stripe tone (0 or 1) of the set's mowing pattern at a world point (a toward first
// base, b toward third, units of 1/16 foot).
int stripe(int set, float a, float b) {
    const int pattern = (set - 1) % 4;
    const float w = 16.0f * 12; // 12-foot passes of the mower
    switch (pattern) {
        case 0: return int(std::floor((a + b) / w)) & 1; // across the line of home to second
        case 1: return (int(std::floor(a / w)) + int(std::floor(b / w))) & 1; // a checkerboard
        case 2:
            return int(std::floor(std::sqrt(a * a + b * b) / (1.5f * w))) & 1; // rings from home
        default: return int(std::floor((a - b) / w)) & 1; // along home to second
    }
}

// The texel's world ground point in the diamond's own axes.
void diamond(int u, int v, float *a, float *b) {
    const float X = (512.0f - (float(u) + 0.5f)) * 3.2f, Z = ((float(v) + 0.5f) - 896.0f) * 3.2f;
    const float x = (Z - X) * 0.707107f, z = -(X + Z) * 0.707107f;
    *a = z;  // along the first-base line
    *b = -x; // along the third-base line
}

uint8_t fieldtexel(int set, int u, int v) {
    float a, b;
    diamond(u, v, &a, &b);
    const int n = grain(u, v, set);
    const uint8_t grass = uint8_t((stripe(set, a, b) ? GRASSB : GRASSA) + n);
    const uint8_t dirt = uint8_t(DIRT + n + (grain(v, u, set) & 1) * 3);
    const float base = 1440.0f, mound = 684.5f;
    auto near = [&](float pa, float pb, float r) {
        return (a - pa) * (a - pa) + (b - pb) * (b - pb) < r * r;
    };
    // Home plate and the bases are not painted on the ground: the chalk layer draws them
    // over it where they lie, on both renderers (a square here stuck out from under them).
    if (near(mound, mound, 48)) return CLAY + 1; // the rubber's patch
    if (near(mound, mound, 144)) return uint8_t(CLAY + (n & 1));
    if (near(0, 0, 208)) return dirt; // the circle around home plate
    // The base paths, three feet either side of each line between bases.
    const float path = 48;
    const bool onpaths = (std::fabs(b) < path && a > 0 && a < base + path) ||
                         (std::fabs(a) < path && b > 0 && b < base + path) ||
                         (std::fabs(a - base) < path && b > -path && b < base + path) ||
                         (std::fabs(b - base) < path && a > -path && a < base + path);
    if (onpaths) return dirt;
    // The infield's dirt: fair ground within 95 feet of the mound, outside the grass square.
    const bool fair = a > -path && b > -path;
    const bool insquare = a > path && b > path && a < base - path && b < base - path;
    if (fair && near(mound, mound, 1520) && !insquare) return dirt;
    return grass;
}

} // namespace

std::vector<QVDATA_Picture> FIELDPICS_Draw(int set) {
    const std::vector<uint32_t> colours = palette(set);
    QVDATA_Picture infl, outf;
    infl.name = "infl";
    infl.type = 0x7B;
    infl.width = infl.height = FIELDSIDE;
    infl.palette = colours;
    infl.index.resize(size_t(FIELDSIDE) * FIELDSIDE);
    for (int v = 0; v < FIELDSIDE; v++)
        for (int u = 0; u < FIELDSIDE; u++)
            infl.index[size_t(v) * FIELDSIDE + size_t(u)] = fieldtexel(set, u, v);
    outf.name = "outf";
    outf.type = 0x7B;
    outf.width = outf.height = TILESIDE;
    outf.palette = colours;
    outf.index.resize(size_t(TILESIDE) * TILESIDE);
    // Plain grass in two tones of 32-texel bands, so that the tile repeats without a seam.
    for (int v = 0; v < TILESIDE; v++)
        for (int u = 0; u < TILESIDE; u++)
            outf.index[size_t(v) * TILESIDE + size_t(u)] =
                uint8_t(((u / 32 + v / 32) & 1 ? GRASSB : GRASSA) + grain(u, v, set));
    return {infl, outf};
}

bool FIELDPICS_Check(const std::vector<QVDATA_Picture> &pictures, std::string &why) {
    auto fault = [&](const char *fmt, auto... args) {
        char line[200];
        std::snprintf(line, sizeof line, fmt, args...);
        why = line;
        return false;
    };
    if (pictures.size() != 2 || pictures[0].name != "infl" || pictures[1].name != "outf")
        return fault("the set holds %zu pictures; it needs infl and outf", pictures.size());
    const int sides[2] = {FIELDSIDE, TILESIDE};
    for (size_t i = 0; i < 2; i++) {
        const QVDATA_Picture &p = pictures[i];
        if (p.type != 0x7B || p.width != sides[i] || p.height != sides[i] ||
            p.index.size() != size_t(p.width) * size_t(p.height))
            return fault("%s is %d x %d (type 0x%02x); it must be an 8-bit picture of %d x %d",
                         p.name.c_str(), p.width, p.height, p.type, sides[i], sides[i]);
        for (size_t k = 0; k < p.index.size(); k++)
            if (p.index[k] < RANGE.first || p.index[k] >= RANGE.first + RANGE.count)
                return fault("%s uses colour %d at (%zu, %zu), outside the field range %d..%d",
                             p.name.c_str(), p.index[k], k % size_t(p.width), k / size_t(p.width),
                             RANGE.first, RANGE.first + RANGE.count - 1);
        if (p.palette.size() < size_t(RANGE.first + RANGE.count))
            return fault("the colour table of %s has %zu entries; the field range ends at %d",
                         p.name.c_str(), p.palette.size(), RANGE.first + RANGE.count - 1);
    }
    for (int e = RANGE.first; e < RANGE.first + RANGE.count; e++)
        if (pictures[0].palette[size_t(e)] != pictures[1].palette[size_t(e)])
            return fault("colour %d of infl (%08x) is not colour %d of outf (%08x)", e,
                         pictures[0].palette[size_t(e)], e, pictures[1].palette[size_t(e)]);
    return true;
}

bool QVDATA_BuildFieldPictures(const QVDATA_Context &ctx) {
    for (int set = 1; set <= FIELDPICS_SETS; set++) {
        char name[32];
        std::snprintf(name, sizeof name, "field0%x.qfs", set);
        const std::filesystem::path file = ctx.folder[INSTALL_SOFTWARESTAD] / name;
        const std::vector<QVDATA_Picture> pictures = FIELDPICS_Draw(set);
        std::string why;
        if (!FIELDPICS_Check(pictures, why)) return QVDATA_Fail(file, "%s", why.c_str());
        if (!QVDATA_WriteShapeBank(file, pictures)) return false;
        // The game's own load of the set.
        if (!R3D_LoadFieldSet(file.c_str())) {
            R3D_FreeFieldSet();
            return QVDATA_Fail(file, "the game cannot use it");
        }
        R3D_FreeFieldSet();
        QVDATA_Made(ctx, file);
    }
    return true;
}
