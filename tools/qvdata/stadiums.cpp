// The parks: sources, models, archives and the build step.
#include "stadiums.h"
#include "stadart8.h"

#include "anim.h"
#include "big.h"
#include "drv3d.h"
#include "fielddraw.h"
#include "fieldpics.h"
#include "objfile.h"
#include "qvdata.h"
#include "stadinfo.h"
#include "stadium.h"
#include "r3dframe.h"
#include "r3dobject.h"
#include "r3dstadart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The parks laid with artificial turf, as the ball's surface rows give them; park 31's
// ground is hard, fast and dry.
constexpr int turfParks[] = {2, 8, 12, 13, 20, 21, 23, 27, 29};
// Parks in neither this constant nor turfParks have to say grass; parkline derives the surface
// from the park number and refuses a line that disagrees.
constexpr int hardpanPark = 31;

// Model vertices are int16_t, so at this scale no coordinate may pass 2047 ft from home plate. The
// farthest fence point allowed, 500 ft, comes to 8000 units.
constexpr int UNITS = 16; // world units to the foot

// Carriage returns are stripped along with blanks, so a file with CRLF line ends reads the same.
// An all-blank string returns early, before find_last_not_of could give npos.
std::string trim(const std::string &s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// Splits at '|' and keeps empty fields in the middle, but a trailing '|' adds none: "a||b" gives
// three fields and "a|b|" two. An empty line gives no fields at all, a line of blanks gives one
// empty field; STADIUM_ReadSources tests for both.
std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string f;
    while (std::getline(in, f, '|')) out.push_back(trim(f));
    return out;
}

// Takes the string only when all of it is a number. stoi alone would read "12ft" as 12, which the
// comparison with used rejects; it throws on text without digits and on overflow, which the catch
// turns into false. Signs are accepted, so callers must check ranges themselves.
bool number(const std::string &s, int &v) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        v = std::stoi(s, &used);
    } catch (...) {
        return false;
    }
    return used == s.size();
}

// The club codes of teams.txt: club id -> stadium code.
bool readclubs(const fs::path &file, std::map<int, std::string> &clubs) {
    std::ifstream f(file);
    if (!f) return QVDATA_FailLine(file, 0, "cannot read the file");
    std::string text;
    for (int line = 1; std::getline(f, text); line++) {
        // A '#' starts a comment wherever it stands, so no field can contain one.
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        const std::vector<std::string> w = fields(text);
        // Other kinds of line in teams.txt are skipped here, not refused.
        if (w.size() < 2 || w[0] != "club") continue;
        int id = 0;
        if (!number(w[1], id)) return QVDATA_FailLine(file, line, "a club id is a number");
        // The stadium code is the last field however many lie between, so fields added before it
        // do no harm. A later line with the same id replaces the earlier one.
        clubs[id] = w.back();
    }
    return true;
}

bool parkline(const fs::path &file, int line, const std::vector<std::string> &w,
              STADIUM_Source &p) {
    // Fills p field by field while checking it, so p is half written when this fails. The caller
    // passes a fresh p and stores it in the list only on success.
    if (w.size() != 10)
        return QVDATA_FailLine(file, line,
                               "a park line is: park | number | code | name | surface | roof | "
                               "backstop | backstop height | foul room | stand height");
    p.line = line;
    p.code = w[2];
    p.name = w[3];
    // This range check has to come first: the number indexes R3D_StadiumCodes and R3D_StadiumInfo
    // below.
    if (!number(w[1], p.number) || p.number < 0 || p.number >= R3D_STADIUMCOUNT)
        return QVDATA_FailLine(file, line, "the park number is 0..%d", R3D_STADIUMCOUNT - 1);
    if (p.code != R3D_StadiumCodes[p.number])
        return QVDATA_FailLine(file, line, "park %d has the code '%s'; the game knows it as '%s'",
                               p.number, p.code.c_str(), R3D_StadiumCodes[p.number]);
    if (p.name.empty()) return QVDATA_FailLine(file, line, "park %d has no name", p.number);
    const bool turf =
        std::find(std::begin(turfParks), std::end(turfParks), p.number) != std::end(turfParks);
    // The surface follows from the park number, and the word in the file must only agree with it.
    // Park 8 has to say turf, park 31 hardpan, and park 5, in neither list, grass.
    const STADIUM_Surface want = turf                      ? STADIUM_TURF
                                 : p.number == hardpanPark ? STADIUM_HARDPAN
                                                           : STADIUM_GRASS;
    // Indexed by STADIUM_Surface, so the words must stay in the order of the enum's values.
    static const char *const surfaces[] = {"grass", "turf", "hardpan"};
    if (w[4] != surfaces[want])
        return QVDATA_FailLine(file, line, "park %d (%s) plays on %s, not '%s'", p.number,
                               p.code.c_str(), surfaces[want], w[4].c_str());
    p.surface = want;
    // The software renderer's ground is the record's field set: the hard ground's set for
    // the park on hard ground alone.
    const int set = R3D_StadiumInfo[p.number].fieldSet;
    // Two yes-or-no answers are compared, so it fails both ways: the hard ground's set on another
    // surface, or another set on hard ground.
    if ((set == FIELDPICS_HARDPANSET) != (want == STADIUM_HARDPAN))
        return QVDATA_FailLine(file, line, "park %d (%s) plays on %s but its software field set "
                               "is %d (set %d is the hard ground's)", p.number, p.code.c_str(),
                               surfaces[want], set, FIELDPICS_HARDPANSET);
    if (w[5] != "open" && w[5] != "roof")
        return QVDATA_FailLine(file, line, "the roof field is 'open' or 'roof'");
    p.roof = w[5] == "roof";
    // A nonzero weather in the game's record has to go with a roof here. The message names the
    // record's side, which on a mismatch is the opposite of what the line says.
    if ((R3D_StadiumInfo[p.number].weather != 0) != p.roof)
        return QVDATA_FailLine(file, line, "park %d (%s) is %s in the game's stadium records",
                               p.number, p.code.c_str(), p.roof ? "open" : "roofed");
    if (!number(w[6], p.backstop) || !number(w[7], p.backstopHeight) || !number(w[8], p.foulRoom) ||
        !number(w[9], p.standHeight))
        return QVDATA_FailLine(file, line, "backstop, heights and foul room are whole feet");
    if (p.backstop < STADIUM_BACKSTOPMIN || p.backstop > STADIUM_BACKSTOPMAX)
        return QVDATA_FailLine(file, line, "the backstop stands %d ft back, not %d..%d", p.backstop,
                               STADIUM_BACKSTOPMIN, STADIUM_BACKSTOPMAX);
    // The stand walls meet the backstop on its curve: their corner behind home plate lies
    // beyond the backstop (room * sqrt 2 > backstop) and the curve reaches them (room below
    // the backstop's distance).
    const int roomMin = static_cast<int>(std::ceil(p.backstop / std::numbers::sqrt2)) + 2;
    // For a backstop 60 ft back, 60 / sqrt 2 is 42.4, rounded up to 43, plus 2 makes 45, so the
    // foul room may be 45 to 57 ft. At 45 ft the walls' corner would lie 63.6 ft from home plate,
    // just beyond the arc. stands() relies on both limits for its square root and for the
    // direction of its arc.
    if (p.foulRoom < roomMin || p.foulRoom > p.backstop - 3)
        return QVDATA_FailLine(file, line, "the foul room is %d ft, not %d..%d", p.foulRoom,
                               roomMin, p.backstop - 3);
    if (p.backstopHeight < 4 || p.backstopHeight > 30 || p.standHeight < 3 || p.standHeight > 20)
        return QVDATA_FailLine(file, line,
                               "the backstop is 4..30 ft high and the stand walls 3..20 ft");
    return true;
}

bool fenceline(const fs::path &file, int line, const std::string &points, STADIUM_Source &p) {
    // Points are separated by blanks, as in "0:330:8 45:400:8 90:325". A height belongs to the
    // stretch from its point to the next one, which is why the last point carries none. Angle 0 is
    // the left-field line and 90 the right-field line.
    p.fenceLine = line;
    std::istringstream in(points);
    std::string point;
    while (in >> point) {
        STADIUM_FencePoint fp{-1, 0, 0};
        std::vector<int> v;
        std::stringstream ps(point);
        for (std::string part; std::getline(ps, part, ':');) {
            int n = 0;
            if (!number(part, n))
                return QVDATA_FailLine(file, line, "'%s' is not angle:distance[:height]",
                                       point.c_str());
            v.push_back(n);
        }
        if (v.size() < 2 || v.size() > 3)
            return QVDATA_FailLine(file, line, "'%s' is not angle:distance[:height]",
                                   point.c_str());
        fp.angle = v[0];
        fp.distance = v[1];
        // Zero stands for a height left out, so writing ":0" means the same as writing none.
        fp.height = v.size() == 3 ? v[2] : 0;
        // Whether a point is the last is known only when another follows, so a missing height is
        // caught one point late, here.
        if (!p.fence.empty() && p.fence.back().height == 0)
            return QVDATA_FailLine(file, line, "only the last fence point has no height");
        // Angles must rise strictly. Two points at one angle would give fence() a stretch of no
        // width, from which it would make no faces.
        if (fp.angle < 0 || fp.angle > 90 || (!p.fence.empty() && fp.angle <= p.fence.back().angle))
            return QVDATA_FailLine(file, line, "fence angles rise from 0 to 90");
        if (fp.distance < 250 || fp.distance > 500)
            return QVDATA_FailLine(file, line, "a fence point %d ft out is not 250..500",
                                   fp.distance);
        p.fence.push_back(fp);
    }
    // The size test comes first because front() and back() may not be called on an empty list,
    // which is what a blank points field leaves.
    if (p.fence.size() < 3 || p.fence.front().angle != 0 || p.fence.back().angle != 90 ||
        p.fence.back().height != 0)
        return QVDATA_FailLine(file, line,
                               "the fence runs from 0 to 90 degrees; the last point has no height");
    bool centre = false;
    int tall = 0;
    // The last point is left out: its height is zero by rule and starts no stretch of wall.
    for (size_t i = 0; i + 1 < p.fence.size(); i++) {
        const int h = p.fence[i].height;
        centre = centre || p.fence[i].angle == 45;
        // Tall walls are counted by point, so one high wall described by two points in a row
        // counts as two against STADIUM_TALLWALLS.
        if (h > STADIUM_FENCEMAX) tall++;
        if (h < STADIUM_FENCEMIN || h > STADIUM_TALLMAX)
            return QVDATA_FailLine(file, line, "a fence of %d ft is not %d..%d (tall walls to %d)",
                                   h, STADIUM_FENCEMIN, STADIUM_FENCEMAX, STADIUM_TALLMAX);
    }
    if (!centre) return QVDATA_FailLine(file, line, "the fence has no point at 45 degrees");
    if (tall > STADIUM_TALLWALLS)
        return QVDATA_FailLine(file, line, "%d tall walls; a park has at most %d", tall,
                               STADIUM_TALLWALLS);
    for (int d : {p.leftLine(), p.rightLine()})
        if (d < STADIUM_LINEMIN || d > STADIUM_LINEMAX)
            return QVDATA_FailLine(file, line, "a line of %d ft is not %d..%d", d, STADIUM_LINEMIN,
                                   STADIUM_LINEMAX);
    // centre() gives 0 when no point lies at 45 degrees; the test above has already ruled that
    // out, so a failure here is about the distance.
    if (p.centre() < STADIUM_CENTREMIN || p.centre() > STADIUM_CENTREMAX)
        return QVDATA_FailLine(file, line, "centre field at %d ft is not %d..%d", p.centre(),
                               STADIUM_CENTREMIN, STADIUM_CENTREMAX);
    return true;
}

// look | code | tiers | light towers | roof | bleachers
bool lookline(const fs::path &file, int line, const std::vector<std::string> &w,
              std::vector<STADIUM_Source> &parks) {
    // STADIUM_ReadSources does not insist on a look line at the end, unlike the fence and facts
    // lines. A park without one keeps the defaults of STADIUM_Source.
    if (w.size() != 6)
        return QVDATA_FailLine(file, line,
                               "a look line is: look | code | tiers | light towers | roof | bleachers");
    // The park is found by its code, which its own line puts in the list, so the park line has to
    // stand earlier in the file.
    auto it = std::find_if(parks.begin(), parks.end(),
                           [&](const STADIUM_Source &p) { return p.code == w[1]; });
    if (it == parks.end())
        return QVDATA_FailLine(file, line, "no park line before has the code '%s'", w[1].c_str());
    STADIUM_Source &p = *it;
    if (!number(w[2], p.tiers) || p.tiers < 1 || p.tiers > 3)
        return QVDATA_FailLine(file, line, "a park has 1 to 3 decks");
    if (!number(w[3], p.lights) || p.lights < 0 || p.lights > 8)
        return QVDATA_FailLine(file, line, "a park has 0 to 8 light towers");
    static const char *const roofs[] = {"none", "canopy", "dome"};
    // Minus one means no word matched. Otherwise the style is the word's place in the table: 0
    // none, 1 canopy, 2 dome.
    p.roofStyle = -1;
    for (int k = 0; k < 3; k++)
        if (w[4] == roofs[k]) p.roofStyle = k;
    if (p.roofStyle < 0) return QVDATA_FailLine(file, line, "the roof is none, canopy or dome");
    // p.roof comes from the park line, already checked against the game's record, so a dome cannot
    // disagree with the game either. An open park may still have none or a canopy.
    if ((p.roofStyle == 2) != p.roof)
        return QVDATA_FailLine(file, line, "park '%s' has a dome exactly when it has a roof",
                               w[1].c_str());
    if (!number(w[5], p.bleachers) || p.bleachers < 0 || p.bleachers > 60)
        return QVDATA_FailLine(file, line, "bleachers run 0 to 60 ft deep");
    return true;
}

// A plan point of the fence: the angle from the left-field line (degrees), feet out.
std::array<int32_t, 2> polar(double angle, double feet) {
    // Home plate is the origin, the left-field line runs along -x and the right-field line along
    // +z. So 330 ft at 0 degrees is (-5280, 0), 400 ft at 45 degrees is (-4525, 4525) and 325 ft
    // at 90 degrees is (0, 5200).
    const double a = angle * std::numbers::pi / 180.0;
    return {static_cast<int32_t>(std::lround(-feet * UNITS * std::cos(a))),
            static_cast<int32_t>(std::lround(feet * UNITS * std::sin(a)))};
}

// A wall face: the vertical quad from (x0, z0) to (x1, z1), h0 and h1 high at its ends.
void wall(OBJWRITE_Model &m, std::array<int32_t, 2> a, int32_t h0, std::array<int32_t, 2> b,
          int32_t h1) {
    // The four texture corners are set once per model and shared: each wall face refers to them as
    // 0 to 3.
    if (m.uvs.empty()) m.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const auto at = static_cast<int16_t>(m.vertices.size());
    auto s = [](int32_t v) { return static_cast<int16_t>(v); };
    // The corners go foot of a, foot of b, top of b, top of a. Swapping a and b reverses the
    // winding, so callers must keep one direction. stands() runs from the left-field pole behind
    // home plate to the right-field pole, and fence() carries on from there back to the left. Each
    // face gets four vertices of its own, none shared with its neighbour.
    m.vertices.push_back({s(a[0]), 0, s(a[1])});
    m.vertices.push_back({s(b[0]), 0, s(b[1])});
    m.vertices.push_back({s(b[0]), s(h1), s(b[1])});
    m.vertices.push_back({s(a[0]), s(h0), s(a[1])});
    OBJWRITE_Face f;
    f.count = 4;
    f.flags = R3D_FACEWALL | R3D_FACEOWNUV;
    f.vertex = {at, static_cast<int16_t>(at + 1), static_cast<int16_t>(at + 2),
                static_cast<int16_t>(at + 3)};
    f.uv = {0, 1, 2, 3};
    m.faces.push_back(f);
}

// A straight wall from a to b in faces of at most 100 feet.
void straight(OBJWRITE_Model &m, std::array<int32_t, 2> a, std::array<int32_t, 2> b, int32_t h) {
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    // A wall of 250 ft is 4000 units; divided by 1600 that is 2.5, so it gets three faces of about
    // 83 ft. The lower limit of one keeps k from being zero for a wall without length.
    const int k = std::max(1, static_cast<int>(std::ceil(len / (100.0 * UNITS))));
    std::array<int32_t, 2> p = a;
    for (int i = 1; i <= k; i++) {
        // The last face ends at b itself and each face starts at the rounded point where the one
        // before ended, so rounding opens no gaps.
        const std::array<int32_t, 2> q =
            i == k ? b
                   : std::array<int32_t, 2>{
                         a[0] + static_cast<int32_t>(std::lround((b[0] - a[0]) * double(i) / k)),
                         a[1] + static_cast<int32_t>(std::lround((b[1] - a[1]) * double(i) / k))};
        wall(m, p, h, q, h);
        p = q;
    }
}

OBJWRITE_Model stands(const STADIUM_Source &p) {
    OBJWRITE_Model m;
    // The wall goes round foul ground in order: out from the left-field pole, back along the left
    // side, round the backstop's arc, up the right side and in to the right-field pole. All
    // measures are turned into world units here, with home plate at the origin.
    const int32_t left = p.leftLine() * UNITS, right = p.rightLine() * UNITS;
    const int32_t room = p.foulRoom * UNITS, back = p.backstop * UNITS;
    const int32_t hs = p.standHeight * UNITS, hb = p.backstopHeight * UNITS;
    // Where the stand walls meet the backstop's arc about home plate.
    const auto j =
        static_cast<int32_t>(std::lround(std::sqrt(double(back) * back - double(room) * room)));
    // With a backstop of 60 ft and a foul room of 50, back is 960 and room 800, so j is the root
    // of 960² - 800², about 531. The left wall then ends at (531, -800) and the right one at (800,
    // -531), both on the arc. parkline keeps room below back, so the root is of a positive number.
    const std::array<int32_t, 2> leftPole{-left, 0}, leftCorner{-left, -room};
    const std::array<int32_t, 2> leftEnd{j, -room}, rightEnd{room, -j};
    const std::array<int32_t, 2> rightCorner{room, right}, rightPole{0, right};
    straight(m, leftPole, leftCorner, hs);
    straight(m, leftCorner, leftEnd, hs);
    // In the same example the arc runs from about -56.4 to -33.6 degrees, four faces of 5.7 each.
    // The foul room's lower limit makes j smaller than room, so a0 is below a1 and the arc keeps
    // the direction of the walls. Both angles lie between -90 and 0, so there is no jump at 180
    // degrees.
    const double a0 = std::atan2(-room, j), a1 = std::atan2(-j, room);
    constexpr int arcFaces = 4;
    std::array<int32_t, 2> prev = leftEnd;
    for (int i = 1; i <= arcFaces; i++) {
        const double a = a0 + (a1 - a0) * i / arcFaces;
        // The final point is rightEnd itself, not the rounded arc, so the straight wall that
        // follows starts exactly where the arc stops.
        const std::array<int32_t, 2> q =
            i == arcFaces
                ? rightEnd
                : std::array<int32_t, 2>{static_cast<int32_t>(std::lround(back * std::cos(a))),
                                         static_cast<int32_t>(std::lround(back * std::sin(a)))};
        wall(m, prev, hb, q, hb);
        prev = q;
    }
    straight(m, rightEnd, rightCorner, hs);
    straight(m, rightCorner, rightPole, hs);
    return m;
}

// The fence from the right-field pole round to the left-field pole, in faces of at most
// five degrees, the distance running straight in angle between the source's points.
OBJWRITE_Model fence(const STADIUM_Source &p) {
    OBJWRITE_Model m;
    // Runs backwards because the source's points go from left to right. The unsigned start value
    // needs at least one point; STADIUM_ReadSources refuses a park without a fence.
    for (size_t i = p.fence.size() - 1; i > 0; i--) {
        const STADIUM_FencePoint &a = p.fence[i - 1], &b = p.fence[i];
        // Adding 4 rounds the division up: 45 degrees give 9 faces of 5, and 12 degrees give 3
        // faces of 4.
        const int k = (b.angle - a.angle + 4) / 5;
        // The height is that of the point with the smaller angle and holds for the whole stretch,
        // so the top of the fence changes in steps at the source's points, without slopes.
        const int32_t h = a.height * UNITS;
        for (int s = k; s > 0; s--) {
            const double t1 = double(s) / k, t0 = double(s - 1) / k;
            // Angle and distance move together with t. Between 0:330 and 45:400, t = 1/9 gives 5
            // degrees and about 337.8 ft.
            auto at = [&](double t) {
                return polar(a.angle + (b.angle - a.angle) * t,
                             a.distance + (b.distance - a.distance) * t);
            };
            wall(m, at(t1), h, at(t0), h);
        }
    }
    return m;
}

// The scoreboard beyond centre field: a box with no wall faces.
OBJWRITE_Model scoreboard(const STADIUM_Source &p) {
    OBJWRITE_Model m;
    const double out = (p.centre() + STADIUM_BOARDOUT) * UNITS, half = STADIUM_BOARDHALF * UNITS,
                 depth = STADIUM_BOARDDEPTH * UNITS;
    const double c = std::cos(std::numbers::pi / 4), s = std::sin(std::numbers::pi / 4);
    // The bits of k choose the corner: 1 is the far side, 2 the side across the centre line, 4 the
    // top, 30 ft up. The table of quads below counts on this numbering.
    for (int k = 0; k < 8; k++) {
        const double r = out + ((k & 1) ? depth : 0.0), w = (k & 2) ? half : -half;
        // Along the centre line (-c, s) r out, across it (s, c) w aside.
        const auto x = static_cast<int16_t>(std::lround(-c * r + s * w));
        const auto z = static_cast<int16_t>(std::lround(s * r + c * w));
        m.vertices.push_back({x, static_cast<int16_t>((k & 4) ? 30 * UNITS : 0), z});
    }
    // Each row holds the four corners that agree in one bit: near and far, the two ends, then
    // bottom and top. Numbering the corners differently above would twist the box.
    static const int16_t quads[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1},
                                        {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (const auto &q : quads) {
        OBJWRITE_Face f;
        f.vertex = {q[0], q[1], q[2], q[3]};
        m.faces.push_back(f);
    }
    return m;
}

// facts | code | capacity | year opened [| city | home club]: the capacity with or without
// thousands commas; city and club only (and always) for a park no club plays at.
bool factsline(const fs::path &file, int line, const std::vector<std::string> &w,
               const std::map<int, std::string> &clubs, std::vector<STADIUM_Source> &parks) {
    if (w.size() != 4 && w.size() != 6)
        return QVDATA_FailLine(file, line,
                               "a facts line is: facts | code | capacity | year opened [| city | "
                               "home club]");
    auto it = std::find_if(parks.begin(), parks.end(),
                           [&](const STADIUM_Source &p) { return p.code == w[1]; });
    if (it == parks.end())
        return QVDATA_FailLine(file, line, "no park line before has the code '%s'", w[1].c_str());
    // factsLine doubles as the mark that a park has its facts: zero means none yet. It is set only
    // at the end, once each field has passed.
    if (it->factsLine) return QVDATA_FailLine(file, line, "park '%s' has two facts lines", w[1].c_str());
    // Commas are dropped wherever they stand, so "41,000" and "41000" both read as 41000.
    std::string seats;
    for (char c : w[2])
        if (c != ',') seats += c;
    if (!number(seats, it->capacity) || it->capacity < 1000 || it->capacity > 999999)
        return QVDATA_FailLine(file, line, "the capacity is 1,000..999,999 seats");
    if (!number(w[3], it->opened) || it->opened < 1850 || it->opened > 2100)
        return QVDATA_FailLine(file, line, "the year opened is 1850..2100");
    // Club ids and park numbers are one numbering: club n plays at park n. The final pass of
    // STADIUM_ReadSources checks the codes on the same footing.
    const bool clubpark = clubs.count(it->number) != 0;
    if (clubpark && w.size() == 6)
        return QVDATA_FailLine(file, line, "park '%s' takes its city and club from teams.txt",
                               w[1].c_str());
    if (!clubpark && (w.size() != 6 || w[4].empty() || w[5].empty()))
        return QVDATA_FailLine(file, line, "park '%s' has no club in teams.txt: give its city and "
                               "who plays there", w[1].c_str());
    if (!clubpark) it->city = w[4], it->club = w[5];
    it->factsLine = line;
    return true;
}

} // namespace

int STADIUM_Source::centre() const {
    // Looks for a point at exactly 45 degrees and does not interpolate. The 0 for none cannot come
    // from a fence that fenceline accepted.
    for (const STADIUM_FencePoint &f : fence)
        if (f.angle == 45) return f.distance;
    return 0;
}

bool STADIUM_ReadSources(const fs::path &folder, std::vector<STADIUM_Source> &parks) {
    // The clubs are read first because each facts line depends on whether its park has one. The
    // parks are then gathered line by line, and a last pass looks for what is missing. On failure
    // the list may be left partly filled.
    std::map<int, std::string> clubs;
    if (!readclubs(folder / "teams.txt", clubs)) return false;
    const fs::path file = folder / "stadiums.txt";
    std::ifstream f(file);
    if (!f) return QVDATA_FailLine(file, 0, "cannot read the file");
    // Each park goes to the slot of its own number, whatever the order in the file. A slot whose
    // number is still negative has not been described; the test for duplicates and the last pass
    // both rest on that default.
    parks.assign(R3D_STADIUMCOUNT, STADIUM_Source{});
    std::string text;
    for (int line = 1; std::getline(f, text); line++) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        const std::vector<std::string> w = fields(text);
        if (w.empty() || (w.size() == 1 && w[0].empty())) continue;
        if (w[0] == "park") {
            STADIUM_Source p;
            if (!parkline(file, line, w, p)) return false;
            if (parks[p.number].number >= 0)
                return QVDATA_FailLine(file, line, "park %d is described twice", p.number);
            // Replacing the whole slot loses nothing, since look, fence and facts lines find a
            // park by the code that is stored here.
            parks[p.number] = p;
        } else if (w[0] == "look") {
            if (!lookline(file, line, w, parks)) return false;
        } else if (w[0] == "fence") {
            if (w.size() != 3)
                return QVDATA_FailLine(file, line, "a fence line is: fence | code | points");
            auto it = std::find_if(parks.begin(), parks.end(),
                                   [&](const STADIUM_Source &p) { return p.code == w[1]; });
            if (it == parks.end())
                return QVDATA_FailLine(file, line, "no park line before has the code '%s'",
                                       w[1].c_str());
            // An empty fence means none read yet; fenceline does not succeed with fewer than three
            // points.
            if (!it->fence.empty())
                return QVDATA_FailLine(file, line, "park '%s' has two fences", w[1].c_str());
            if (!fenceline(file, line, w[2], *it)) return false;
        } else if (w[0] == "facts") {
            if (!factsline(file, line, w, clubs, parks)) return false;
        } else {
            return QVDATA_FailLine(file, line, "a line is a park, a fence, a look or facts, not '%s'",
                                   w[0].c_str());
        }
    }
    for (int n = 0; n < R3D_STADIUMCOUNT; n++) {
        const STADIUM_Source &p = parks[n];
        if (p.number < 0) return QVDATA_FailLine(file, 0, "park %d is missing", n);
        if (p.fence.empty())
            return QVDATA_FailLine(file, p.line, "park %d (%s) has no fence", n, p.code.c_str());
        if (!p.factsLine)
            return QVDATA_FailLine(file, p.line, "park %d (%s) has no facts line", n, p.code.c_str());
        // Parks without a club pass here; factsline has already made them name their city and home
        // club.
        if (auto c = clubs.find(n); c != clubs.end() && c->second != p.code)
            return QVDATA_FailLine(file, p.line, "club %d of teams.txt plays at '%s', not '%s'", n,
                                   c->second.c_str(), p.code.c_str());
    }
    return true;
}

STADIUM_Models STADIUM_MakeModels(const STADIUM_Source &park) {
    STADIUM_Models out;
    // The mound: a fan about its centre and rings out to where it meets the field, each
    // vertex at the mound's own height.
    OBJWRITE_Model &m = out.mound;
    // The centre lies on the line to centre field, about 60.5 ft from home plate: 685 * sqrt 2 is
    // 969 units. The rings are radii in world units, the outermost 144, or 9 ft.
    constexpr int32_t cx = -685, cz = 685;
    constexpr int spokes = 16;
    constexpr int32_t rings[] = {32, 64, 96, 128, 144};
    auto height = [](int32_t x, int32_t z) {
        const int32_t p[3] = {x, 0, z};
        return static_cast<int16_t>(ANIM_MoundHeight(p));
    };
    // Vertex 0 is the centre and the rings follow, 16 vertices each, 81 in all. The ring lambda
    // depends on this order.
    m.vertices.push_back({cx, height(cx, cz), cz});
    for (int32_t r : rings)
        for (int k = 0; k < spokes; k++) {
            const double a = 2 * std::numbers::pi * k / spokes;
            const auto x = static_cast<int32_t>(cx + std::lround(r * std::cos(a)));
            const auto z = static_cast<int32_t>(cz + std::lround(r * std::sin(a)));
            m.vertices.push_back({static_cast<int16_t>(x), height(x, z), static_cast<int16_t>(z)});
        }
    // The remainder closes the circle: ring(1, 16) is 17, the same vertex as ring(1, 0).
    auto ring = [&](int r, int k) { return static_cast<int16_t>(1 + r * spokes + k % spokes); };
    for (int k = 0; k < spokes; k++) {
        OBJWRITE_Face f;
        f.count = 3;
        // A triangle, so the fourth index is only filler. The order centre, k + 1, k winds the
        // same way as the quads below, so the whole mound faces one way.
        f.vertex = {0, ring(0, k + 1), ring(0, k), 0};
        m.faces.push_back(f);
    }
    for (int r = 0; r + 1 < static_cast<int>(std::size(rings)); r++)
        for (int k = 0; k < spokes; k++) {
            OBJWRITE_Face f;
            f.vertex = {ring(r, k), ring(r, k + 1), ring(r + 1, k + 1), ring(r + 1, k)};
            m.faces.push_back(f);
        }
    // The places count: 0 the stand walls, 1 the fence, 2 the scoreboard. STADIUM_Pieces picks
    // them by these indices.
    out.pieces = {stands(park), fence(park), scoreboard(park)};
    // The look is made from the first three pieces and its extra pieces are appended afterwards,
    // from index 3 on. Three extras make the six that STADIUM_Pieces takes as the usual layout.
    out.look = STADART_MakeLook(park, out.mound, out.pieces);
    for (const OBJWRITE_Model &piece : out.look.extra) out.pieces.push_back(piece);
    return out;
}

bool STADIUM_ArchiveEntries(const STADIUM_Source &park, const STADIUM_Models &models, bool hardware,
                            std::vector<BIGWRITE_Entry> &entries, std::string &error) {
    entries.clear();
    // Lays out one model, then checks the finished image against the model before it becomes an
    // entry. The entry's name is put in front of the error, since the caller knows only the park.
    auto add = [&](const std::string &name, const OBJWRITE_Model &model) {
        std::string image;
        if (!OBJWRITE_Layout(model, hardware, image, error) ||
            !OBJWRITE_Check(image, hardware, model, error)) {
            error = name + ": " + error;
            return false;
        }
        entries.push_back({name, image});
        return true;
    };
    if (!add("mound.3ob", models.mound)) return false;
    // Both archives carry the mound, but only the card's has models for the field and the dirt.
    // The art entries have the same names in both and differ in the bank; the texture list is the
    // same one. Without a bank neither art entry is added.
    if (hardware) {
        if (!add("field.3ob", models.look.field) || !add("dirt.3ob", models.look.dirt)) return false;
        if (!models.art.empty()) {
            entries.push_back({park.code + "1.qfs", models.art});
            entries.push_back({park.code + ".3tx", models.textures});
        }
    } else if (!models.softArt.empty()) {
        entries.push_back({park.code + "1.qfs", models.softArt});
        entries.push_back({park.code + ".3tx", models.textures});
    }
    const std::vector<const OBJWRITE_Model *> pieces = STADIUM_Pieces(models, hardware);
    for (size_t i = 0; i < pieces.size(); i++) {
        char name[32];
        // The number is the place in the list from STADIUM_Pieces, so the same model can have
        // different numbers in the two archives. Index 4 gives the park's code followed by
        // "04.3ob".
        std::snprintf(name, sizeof name, "%s%02zu.3ob", park.code.c_str(), i);
        if (!add(name, *pieces[i])) return false;
    }
    return true;
}

std::vector<const OBJWRITE_Model *> STADIUM_Pieces(const STADIUM_Models &models, bool hardware) {
    std::vector<const OBJWRITE_Model *> out;
    const std::vector<OBJWRITE_Model> &p = models.pieces;
    // The software renderer paints piece after piece, each one's faces far to near: its
    // pieces stand far to near as seen from the field. The dome and the light towers, the
    // upper decks, the scoreboard, the bleachers and lower decks, then the stand walls and
    // the fence (in the card's order of the two, which the wall outline is built from), the
    // poles and the benches. The chalk, painted after the third piece, so comes before the
    // stand walls and the fence in a park with light towers or a dome. Pieces laid out
    // otherwise keep the card's order.
    const bool laidout = p.size() == 6 && models.look.extra.size() == 3;
    if (hardware || !laidout) {
        // The result points into models, which must therefore outlive it and stay unchanged while
        // it is in use.
        for (const OBJWRITE_Model &m : p) out.push_back(&m);
        return out;
    }
    // Models without faces are left out, so the software list has up to seven pieces and the count
    // varies by park. p[5] is not used in this order; farFixtures and nearFixtures take the first
    // and last places.
    for (const OBJWRITE_Model *m : {&models.look.farFixtures, &p[4], &p[2], &p[3], &p[0], &p[1],
                                    &models.look.nearFixtures})
        if (!m->faces.empty()) out.push_back(m);
    return out;
}

bool QVDATA_BuildStadiums(const QVDATA_Context &ctx) {
    std::vector<STADIUM_Source> parks;
    if (!STADIUM_ReadSources(ctx.source, parks)) return false;
    const fs::path file = ctx.source / "stadiums.txt";
    // The game's loaders called below go by the global R3D_renderer, so its value is kept here and
    // put back after each load.
    const int renderer = R3D_renderer;
    bool ok = true;
    std::vector<STADART_Club> clubs;
    if (!STADART_ReadClubs(ctx.source / "teams.txt", clubs)) return false;
    for (const STADIUM_Source &park : parks) {
        STADIUM_Models models = STADIUM_MakeModels(park);
        {
            // The park's art bank and its texture list, checked against each other.
            const std::vector<QVDATA_Picture> art =
                STADART_DrawArt(park, STADART_ParkClub(park.number, clubs), models.look);
            const std::vector<TEXWRITE_Entry> list = STADART_TextureEntries(models.look);
            std::string bank, error;
            // The steps run in order and stop at the first that fails, leaving its reason in
            // error. The texture list is checked against the bank as laid out; STADART_PackBank
            // then makes models.art, the form that goes into the archive.
            if (!QVDATA_MakeShapeBank(art, bank, error) ||
                !TEXWRITE_Layout(list, models.textures, error) ||
                !TEXWRITE_Check(models.textures, bank, list, error) ||
                !STADART_PackBank(art, models.art, error))
                return QVDATA_FailLine(file, park.line, "park %d (%s): its art: %s", park.number,
                                       park.code.c_str(), error.c_str());
            // The software renderer's twin: the same pictures in the stadium range.
            const std::vector<QVDATA_Picture> soft = STADART_EightBit(art);
            std::string softBank;
            // The list laid out for the card is checked again, this time against the 8-bit bank,
            // because both archives carry that one list.
            if (!STADART_CheckEightBit(soft, error) || !QVDATA_MakeShapeBank(soft, softBank, error) ||
                !TEXWRITE_Check(models.textures, softBank, list, error) ||
                !STADART_PackBank(soft, models.softArt, error))
                return QVDATA_FailLine(file, park.line, "park %d (%s): its 8-bit art: %s",
                                       park.number, park.code.c_str(), error.c_str());
        }
        // Index 0 is the software renderer's archive and 1 the card's. Both are laid out and
        // checked against each other before either file is written, so a park that fails these
        // checks leaves no new file.
        std::vector<BIGWRITE_Entry> entries[2];
        std::string archive[2], error;
        for (int hw = 0; hw < 2 && ok; hw++)
            ok = STADIUM_ArchiveEntries(park, models, hw == 1, entries[hw], error) &&
                 BIGWRITE_Layout(BIG_BIGF, entries[hw], false, archive[hw], error);
        ok = ok && STADIUM_Check(park, archive[1], archive[0], error);
        if (!ok)
            return QVDATA_FailLine(file, park.line, "park %d (%s): %s", park.number,
                                   park.code.c_str(), error.c_str());
        // Copied now because loading the written file below fills the same global again.
        const FIELDDRAW_Outline checked = FIELDDRAW_wallOutline;
        for (int hw = 0; hw < 2; hw++) {
            // The card's file is "x" plus the code and the software one "z" plus the code, each in
            // its own folder.
            const fs::path out = ctx.folder[hw ? INSTALL_VORTIKSTAD : INSTALL_SOFTWARESTAD] /
                                 ((hw ? "x" : "z") + park.code + ".viv");
            if (!BIGWRITE_Write(out, BIG_BIGF, entries[hw], false)) return false;
            // The game's own load of the file gives the outline that was checked.
            R3D_renderer = hw;
            const int loaded = R3D_LoadStadiumWalls(park.number);
            // Put back before the result is looked at, so a failed load does not return with the
            // wrong renderer set.
            R3D_renderer = renderer;
            if (!loaded) return QVDATA_Fail(out, "the game cannot load it: %s", R3D_stadiumError);
            if (std::memcmp(&FIELDDRAW_wallOutline, &checked, sizeof checked) != 0)
                return QVDATA_Fail(out, "the game loads another outline than the one checked");
            {
                // The game's own load of the art: every model within its texture list and
                // 512 vertices, the mound (and on the card the field and dirt), and at least
                // three pieces.
                R3D_renderer = hw;
                const int art = R3D_LoadStadiumArt(park.number);
                int pieces = 0;
                while (pieces < 32 && R3D_stadiumPieces[pieces]) pieces++;
                // The pieces and the missing names have to be read before R3D_FreeStadium, and the
                // results are judged only after it, so that each failure path has already freed
                // the park.
                const bool named = R3D_stadiumTextures && R3D_stadiumTextures->missing == 0;
                R3D_FreeStadium();
                R3D_renderer = renderer;
                if (!art) return QVDATA_Fail(out, "the game cannot draw it: %s", R3D_artError);
                if (!named) return QVDATA_Fail(out, "a texture name is not in its art bank");
                // The expected count comes from the function that numbered the entries, so pieces
                // left out for having no faces are not missed here.
                const size_t made = STADIUM_Pieces(models, hw == 1).size();
                if (pieces != int(made) || pieces < 3)
                    return QVDATA_Fail(out, "the game loads %d of its %zu pieces (at least 3)",
                                       pieces, made);
            }
            // Reported only once the game has loaded the written file both ways, walls and art.
            QVDATA_Made(ctx, out);
        }
    }
    return true;
}
