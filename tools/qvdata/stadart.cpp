// The look of each park: models and art made by code from the park's source.
#include "stadart.h"

#include "canvas.h"
#include "objfile.h"
#include "pack.h"
#include "qvdata.h"
#include "stadiums.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr double FT = 16.0; // world units to the foot

struct P3 {
    double x, y, z;
};

int16_t s16(double v) { return static_cast<int16_t>(std::clamp(std::lround(v), -32000L, 32000L)); }

// A textured face of a model: its corners (world units) and their texture coordinates.
void face(OBJWRITE_Model &m, int16_t slot, const std::vector<P3> &corners,
          const std::vector<std::array<float, 2>> &uv) {
    OBJWRITE_Face f;
    f.count = static_cast<int16_t>(corners.size());
    f.flags = R3D_FACEOWNUV;
    f.slot = slot;
    for (size_t k = 0; k < corners.size(); k++) {
        const std::array<int16_t, 3> v{s16(corners[k].x), s16(corners[k].y), s16(corners[k].z)};
        auto it = std::find(m.vertices.begin(), m.vertices.end(), v);
        if (it == m.vertices.end()) {
            m.vertices.push_back(v);
            it = m.vertices.end() - 1;
        }
        f.vertex[k] = static_cast<int16_t>(it - m.vertices.begin());
        auto jt = std::find(m.uvs.begin(), m.uvs.end(), uv[k]);
        if (jt == m.uvs.end()) {
            m.uvs.push_back(uv[k]);
            jt = m.uvs.end() - 1;
        }
        f.uv[k] = static_cast<int16_t>(jt - m.uvs.begin());
    }
    m.faces.push_back(f);
}

// A ground quad of the plan points a..d at height y, textured by world position (one
// texture every span units).
void ground(OBJWRITE_Model &m, int16_t slot, std::array<std::array<double, 2>, 4> p, double span,
            double y = 0) {
    std::vector<P3> c;
    std::vector<std::array<float, 2>> uv;
    for (const auto &q : p) {
        c.push_back({q[0], y, q[1]});
        uv.push_back({float(-q[0] / span), float(q[1] / span)});
    }
    face(m, slot, c, uv);
}

// A box between two plan points (a thin slab when they are close), from y0 to y1.
void box(OBJWRITE_Model &m, int16_t slot, double cx, double cz, double hx, double hz, double y0,
         double y1, float uspan = 1, float vspan = 1) {
    const double xs[4] = {cx - hx, cx + hx, cx + hx, cx - hx};
    const double zs[4] = {cz - hz, cz - hz, cz + hz, cz + hz};
    for (int k = 0; k < 4; k++) {
        const int n = (k + 1) % 4;
        face(m, slot, {{xs[k], y0, zs[k]}, {xs[n], y0, zs[n]}, {xs[n], y1, zs[n]}, {xs[k], y1, zs[k]}},
             {{0, vspan}, {uspan, vspan}, {uspan, 0}, {0, 0}});
    }
    face(m, slot, {{xs[0], y1, zs[0]}, {xs[1], y1, zs[1]}, {xs[2], y1, zs[2]}, {xs[3], y1, zs[3]}},
         {{0, 0}, {uspan, 0}, {uspan, 0.1f}, {0, 0.1f}});
}

// One point of the wall loop: plan position, wall top, whether it is on the fence, and the
// outward direction (mitred).
struct LoopPoint {
    double x, z, h;
    bool fence;
    double nx = 0, nz = 0;
    double along = 0; // length along the loop from its start
};

std::vector<LoopPoint> wallloop(const std::vector<OBJWRITE_Model> &pieces) {
    std::vector<LoopPoint> loop;
    for (int p = 0; p < 2 && p < int(pieces.size()); p++) {
        const OBJWRITE_Model &m = pieces[size_t(p)];
        for (const OBJWRITE_Face &f : m.faces) {
            const auto &a = m.vertices[size_t(f.vertex[0])], &at = m.vertices[size_t(f.vertex[3])];
            const auto &bt = m.vertices[size_t(f.vertex[2])];
            if (!loop.empty()) loop.back().h = std::max(loop.back().h, double(at[1]));
            loop.push_back({double(a[0]), double(a[2]), double(std::max(at[1], bt[1])), p == 1});
            (void)bt;
        }
    }
    const size_t n = loop.size();
    // Outward: away from the middle of the diamond.
    constexpr double cx = -1440, cz = 1440;
    auto normal = [&](size_t i, size_t j) {
        double dx = loop[j].x - loop[i].x, dz = loop[j].z - loop[i].z;
        const double l = std::max(1.0, std::hypot(dx, dz));
        double nx = dz / l, nz = -dx / l;
        const double mx = (loop[i].x + loop[j].x) / 2 - cx, mz = (loop[i].z + loop[j].z) / 2 - cz;
        if (nx * mx + nz * mz < 0) nx = -nx, nz = -nz;
        return std::array<double, 2>{nx, nz};
    };
    double along = 0;
    for (size_t i = 0; i < n; i++) {
        const auto a = normal((i + n - 1) % n, i), b = normal(i, (i + 1) % n);
        double nx = a[0] + b[0], nz = a[1] + b[1];
        const double l = std::max(1e-6, std::hypot(nx, nz));
        nx /= l;
        nz /= l;
        const double cosine = std::max(0.5, nx * b[0] + nz * b[1]);
        loop[i].nx = nx / cosine;
        loop[i].nz = nz / cosine;
        loop[i].along = along;
        along += std::hypot(loop[(i + 1) % n].x - loop[i].x, loop[(i + 1) % n].z - loop[i].z);
    }
    return loop;
}

// The angle of a plan point from the left-field line toward the right-field line (degrees).
double fairangle(double x, double z) { return std::atan2(z, -x) * 180.0 / std::numbers::pi; }

} // namespace

bool STADART_ReadClubs(const fs::path &teams, std::vector<STADART_Club> &clubs) {
    std::ifstream f(teams);
    if (!f) return QVDATA_FailLine(teams, 0, "cannot read the file");
    clubs.clear();
    std::string text;
    for (int line = 1; std::getline(f, text); line++) {
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::vector<std::string> w;
        std::stringstream in(text);
        for (std::string part; std::getline(in, part, '|');) {
            const size_t a = part.find_first_not_of(" \t\r");
            w.push_back(a == std::string::npos ? "" : part.substr(a, part.find_last_not_of(" \t\r") - a + 1));
        }
        if (w.size() < 8 || w[0] != "club") continue;
        STADART_Club c;
        unsigned p = 0, s = 0;
        if (std::sscanf(w[1].c_str(), "%d", &c.id) != 1 || std::sscanf(w[6].c_str(), "%x %x", &p, &s) != 2)
            return QVDATA_FailLine(teams, line, "a club line needs its id and two colours");
        c.city = w[2];
        c.nickname = w[3];
        c.abbreviation = w[4];
        c.primary = 0xff000000u | p;
        c.secondary = 0xff000000u | s;
        clubs.push_back(c);
    }
    return true;
}

STADART_Club STADART_ParkClub(int park, const std::vector<STADART_Club> &clubs) {
    for (const STADART_Club &c : clubs)
        if (c.id == park) return c;
    // The exhibition parks dress in the league's colours.
    static const STADART_Club exhibition[3] = {
        {30, "Gala", "All-Stars", "GAL", 0xff1b2f6b, 0xffc8102e},
        {31, "Mesa", "Sluggers", "MES", 0xff7a3b12, 0xffe8c27a},
        {32, "Braeside", "Springers", "BRA", 0xff1f5b3a, 0xfff0e6c8},
    };
    return exhibition[std::clamp(park - 30, 0, 2)];
}

STADART_Park STADART_MakeLook(const STADIUM_Source &park, OBJWRITE_Model &mound,
                              std::vector<OBJWRITE_Model> &pieces) {
    STADART_Park look;
    // The mound takes the dirt, by its plan position.
    mound.uvs.clear();
    for (OBJWRITE_Face &f : mound.faces) {
        f.slot = STADART_DIRT;
        f.flags |= R3D_FACEOWNUV;
        for (int k = 0; k < f.count; k++) {
            const auto &v = mound.vertices[size_t(f.vertex[size_t(k)])];
            const std::array<float, 2> uv{float(-v[0] / 480.0), float(v[2] / 480.0)};
            auto it = std::find(mound.uvs.begin(), mound.uvs.end(), uv);
            if (it == mound.uvs.end()) {
                mound.uvs.push_back(uv);
                it = mound.uvs.end() - 1;
            }
            f.uv[size_t(k)] = int16_t(it - mound.uvs.begin());
        }
    }

    const std::vector<LoopPoint> loop = wallloop(pieces);

    // Wall padding: one texture every ten feet along the loop, the wall's height once.
    std::map<std::pair<int, int>, int> distanceAt; // fence point -> distance
    for (const STADIUM_FencePoint &p : park.fence) {
        const double a = p.angle * std::numbers::pi / 180.0;
        distanceAt[{int(std::lround(-p.distance * FT * std::cos(a))),
                    int(std::lround(p.distance * FT * std::sin(a)))}] = p.distance;
    }
    size_t at = 0;
    for (int p = 0; p < 2 && p < int(pieces.size()); p++) {
        OBJWRITE_Model &m = pieces[size_t(p)];
        m.uvs.clear();
        for (OBJWRITE_Face &f : m.faces) {
            const double u0 = loop[at].along / (10 * FT);
            const auto &a = m.vertices[size_t(f.vertex[0])], &b = m.vertices[size_t(f.vertex[1])];
            const double len = std::hypot(double(b[0] - a[0]), double(b[2] - a[2]));
            double u1 = u0 + len / (10 * FT);
            f.slot = STADART_PADDING;
            // A distance painted on the face that starts or ends at a fence point.
            if (p == 1) {
                for (const auto *v : {&a, &b}) {
                    auto it = distanceAt.find({(*v)[0], (*v)[2]});
                    if (it == distanceAt.end()) continue;
                    if (std::find(look.distances.begin(), look.distances.end(), it->second) ==
                        look.distances.end())
                        look.distances.push_back(it->second);
                    f.slot = int16_t(STADART_DISTANCES +
                                     (std::find(look.distances.begin(), look.distances.end(),
                                                it->second) -
                                      look.distances.begin()));
                    distanceAt.erase(it);
                    break;
                }
            }
            float fu0 = float(u0), fu1 = float(u1);
            // The fence runs from right field to left: its numbers read from home plate.
            if (f.slot >= STADART_DISTANCES) fu0 = 1, fu1 = 0;
            const std::array<std::array<float, 2>, 4> uv = {
                {{fu0, 1}, {fu1, 1}, {fu1, 0}, {fu0, 0}}};
            for (int k = 0; k < 4; k++) {
                auto it = std::find(m.uvs.begin(), m.uvs.end(), uv[size_t(k)]);
                if (it == m.uvs.end()) {
                    m.uvs.push_back(uv[size_t(k)]);
                    it = m.uvs.end() - 1;
                }
                f.uv[size_t(k)] = int16_t(it - m.uvs.begin());
            }
            f.flags |= R3D_FACEOWNUV;
            at++;
        }
    }

    // The scoreboard: raised on its posts, the board facing home plate.
    if (pieces.size() >= 3) {
        OBJWRITE_Model &m = pieces[2];
        m.uvs = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0.25f}, {1, 0.25f}};
        for (auto &v : m.vertices) v[1] = s16(v[1] ? 80 * FT : 34 * FT);
        for (size_t i = 0; i < m.faces.size(); i++) {
            OBJWRITE_Face &f = m.faces[i];
            f.flags |= R3D_FACEOWNUV;
            f.slot = i == 0 ? STADART_BOARD : STADART_BOARDBACK;
            f.uv = i == 0 ? std::array<int16_t, 4>{0, 1, 2, 3} : std::array<int16_t, 4>{3, 2, 5, 4};
            // The first face runs bottom left, bottom right, top right, top left.
            if (i == 0) f.vertex = {f.vertex[0], f.vertex[1], f.vertex[2], f.vertex[3]};
        }
        // Two posts under it.
        const double c = std::cos(std::numbers::pi / 4), s = std::sin(std::numbers::pi / 4);
        const double out = (park.centre() + 64.0) * FT;
        for (int side = -1; side <= 1; side += 2) {
            const double w = side * 24.0 * FT;
            box(m, STADART_STEEL, -c * out + s * w, s * out + c * w, 1.5 * FT, 1.5 * FT, 0, 34 * FT);
        }
        // The board's corners are in the order its maker gives: put the front's texture the
        // right way round (its near face's vertices 0, 2, 6, 4: left, right, right top,
        // left top as seen from home plate).
        OBJWRITE_Face &front = m.faces[0];
        front.uv = {0, 1, 2, 3};
    }

    // The seating bowl over the whole loop: the lower deck rises from the wall top; behind
    // the fence the bleachers are lower, and a dark batter's eye stands in centre field.
    const size_t n = loop.size();
    const int tiers = std::clamp(park.tiers, 1, 3);
    auto ring = [&](const LoopPoint &p, double out, double up) {
        return P3{p.x + p.nx * out * FT, p.h + up * FT, p.z + p.nz * out * FT};
    };
    auto eye = [&](const LoopPoint &p) {
        return p.fence && std::fabs(fairangle(p.x, p.z) - 45.0) < 7.0;
    };
    auto lowerDepth = [&](const LoopPoint &p) {
        return p.fence ? double(park.bleachers) : 70.0;
    };
    OBJWRITE_Model lower, upper, extras;
    for (size_t i = 0; i < n; i++) {
        const LoopPoint &a = loop[i], &b = loop[(i + 1) % n];
        const float u0 = float(a.along / (30 * FT)), u1 = float((a.along + std::hypot(b.x - a.x, b.z - a.z)) / (30 * FT));
        const double da = lowerDepth(a), db = lowerDepth(b);
        if (eye(a) || eye(b)) {
            // The batter's eye: a dark wall a little behind the fence.
            const P3 a0 = ring(a, 0, 0), b0 = ring(b, 0, 0);
            const P3 a1 = ring(a, 0, 30), b1 = ring(b, 0, 30);
            face(lower, STADART_EYE, {a0, b0, b1, a1}, {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}});
            continue;
        }
        if (da <= 0 || db <= 0) continue;
        const P3 a0 = ring(a, 0, 0), b0 = ring(b, 0, 0);
        const P3 a1 = ring(a, da, da * 0.55), b1 = ring(b, db, db * 0.55);
        face(lower, STADART_SEATS, {a0, b0, b1, a1},
             {{u0, 0}, {u1, 0}, {u1, float(da / 12)}, {u0, float(da / 12)}});
        // The back of the lower deck down to the ground.
        face(lower, STADART_CONCRETE, {a1, b1, {b1.x, 0, b1.z}, {a1.x, 0, a1.z}},
             {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
        if (a.fence || b.fence || tiers < 2) continue;
        // The upper decks: a facade, then seats rising away.
        P3 la = a1, lb = b1;
        for (int t = 2; t <= tiers; t++) {
            const double out = 70.0 + (t - 2) * 50.0;
            const P3 fa = ring(a, out - 8, (la.y - a.h) / FT + 14), fb = ring(b, out - 8, (lb.y - b.h) / FT + 14);
            const P3 fa0 = {fa.x, la.y + 2 * FT, fa.z}, fb0 = {fb.x, lb.y + 2 * FT, fb.z};
            face(upper, STADART_FACADE, {fa0, fb0, fb, fa}, {{u0, 1}, {u1, 1}, {u1, 0}, {u0, 0}});
            const P3 ta = ring(a, out + 45, (fa.y - a.h) / FT + 28), tb = ring(b, out + 45, (fb.y - b.h) / FT + 28);
            face(upper, STADART_UPPERSEATS, {fa, fb, tb, ta},
                 {{u0, 0}, {u1, 0}, {u1, 4.5f}, {u0, 4.5f}});
            // The underside of the deck, seen from the seats below.
            face(upper, STADART_CONCRETE, {fa0, fb0, {tb.x, fb0.y, tb.z}, {ta.x, fa0.y, ta.z}},
                 {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
            face(upper, STADART_CONCRETE, {ta, tb, {tb.x, 0, tb.z}, {ta.x, 0, ta.z}},
                 {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
            if (park.roofStyle == 1 && t == tiers) {
                // A canopy over the top deck.
                const P3 ra = {ta.x, ta.y + 16 * FT, ta.z}, rb = {tb.x, tb.y + 16 * FT, tb.z};
                const P3 ca = ring(a, out + 5, (ra.y - a.h) / FT + 4), cb = ring(b, out + 5, (rb.y - b.h) / FT + 4);
                face(upper, STADART_ROOF, {ca, cb, rb, ra}, {{u0, 0}, {u1, 0}, {u1, 1}, {u0, 1}});
            }
            la = ta;
            lb = tb;
        }
    }

    const double left = park.leftLine() * FT, right = park.rightLine() * FT, room = park.foulRoom * FT;
    // The poles, the light towers, the bullpen benches and a roofed park's dome, each into
    // its own model or all into one.
    auto fixtures = [&](OBJWRITE_Model &poles, OBJWRITE_Model &towers, OBJWRITE_Model &benches,
                        OBJWRITE_Model &dome) {
        // Foul poles.
        for (const LoopPoint &p : loop) {
            const bool pole = (std::fabs(p.z) < 1 && p.x < -1000) || (std::fabs(p.x) < 1 && p.z > 1000);
            if (pole) box(poles, STADART_POLE, p.x + p.nx * 8, p.z + p.nz * 8, 0.6 * FT, 0.6 * FT, 0, 75 * FT, 1, 4);
        }
        // Light towers behind the stands, banks of lamps facing the field.
        for (int t = 0; t < park.lights; t++) {
            const double target = (t + 0.5) / park.lights;
            const LoopPoint &p = loop[std::min(n - 1, size_t(target * double(n)))];
            double out = p.fence ? park.bleachers + 20.0 : 70.0 + 50.0 * (tiers - 1) + 20;
            // A tower behind the bleachers in the scoreboard's band of the outfield stands
            // beyond the board, never between it and the field.
            auto infront = [&](double o) {
                const double x = p.x + p.nx * o * FT, z = p.z + p.nz * o * FT;
                const double along = (z - x) * std::numbers::sqrt2 / 2, across = (x + z) * std::numbers::sqrt2 / 2;
                const double back = park.centre() + STADIUM_BOARDOUT + STADIUM_BOARDDEPTH + 20.0;
                return along < back * FT && std::fabs(across) < (STADIUM_BOARDHALF + 20.0) * FT;
            };
            for (int step = 0; step < 30 && p.fence && infront(out); step++) out += 10.0;
            const double x = p.x + p.nx * out * FT, z = p.z + p.nz * out * FT;
            const double top = 150 * FT;
            box(towers, STADART_STEEL, x, z, 2 * FT, 2 * FT, 0, top, 1, 6);
            // The bank: 40 ft wide, square to the line toward the middle of the field.
            const double dx = -1800 - x, dz = 1800 - z, l = std::hypot(dx, dz);
            const double ax = -dz / l * 20 * FT, az = dx / l * 20 * FT;
            const double fx = dx / l * 2 * FT, fz = dz / l * 2 * FT;
            const P3 c0 = {x + fx - ax, top, z + fz - az}, c1 = {x + fx + ax, top, z + fz + az};
            face(towers, STADART_LIGHTS, {{c0.x, top + 24 * FT, c0.z}, {c1.x, top + 24 * FT, c1.z}, c1, c0},
                 {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        }
        // Bullpen benches along the foul-side stand walls.
        box(benches, STADART_CONCRETE, -left + 70 * FT, -room + 3 * FT, 20 * FT, 2 * FT, 0, 3 * FT, 4, 1);
        box(benches, STADART_CONCRETE, room - 3 * FT, right - 70 * FT, 2 * FT, 20 * FT, 0, 3 * FT, 4, 1);

        // A dome over a roofed park, from the top of the stands.
        if (park.roofStyle == 2) {
            double cx = 0, cz = 0;
            for (const LoopPoint &p : loop) cx += p.x, cz += p.z;
            cx /= double(n);
            cz /= double(n);
            double radius = 0;
            for (const LoopPoint &p : loop) radius = std::max(radius, std::hypot(p.x - cx, p.z - cz));
            radius += (70.0 + 50.0 * (tiers - 1) + 60) * FT;
            const double base = (tiers * 45.0 + 30) * FT, rise = 160 * FT;
            constexpr int columns = 24, levels = 5;
            for (int k = 0; k < columns; k++)
                for (int j = 0; j < levels; j++) {
                    auto pt = [&](int kk, int jj) {
                        const double a = 2 * std::numbers::pi * kk / columns;
                        const double e = (std::numbers::pi / 2) * jj / levels;
                        const double r = radius * std::cos(e);
                        return P3{cx + r * std::cos(a), base + rise * std::sin(e), cz + r * std::sin(a)};
                    };
                    const float u0 = float(k), u1 = float(k + 1), v0 = float(j), v1 = float(j + 1);
                    if (j == levels - 1) {
                        face(dome, STADART_ROOF, {pt(k, j), pt(k + 1, j), pt(0, levels)},
                             {{u0, v0}, {u1, v0}, {u0, v1}});
                    } else {
                        face(dome, STADART_ROOF, {pt(k, j), pt(k + 1, j), pt(k + 1, j + 1), pt(k, j + 1)},
                             {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
                    }
                }
            // The ring wall from the top of the stands up to the dome.
            for (int k = 0; k < columns; k++) {
                auto at0 = [&](int kk, double y) {
                    const double a = 2 * std::numbers::pi * kk / columns;
                    return P3{cx + radius * std::cos(a), y, cz + radius * std::sin(a)};
                };
                face(dome, STADART_CONCRETE, {at0(k, 0), at0(k + 1, 0), at0(k + 1, base), at0(k, base)},
                     {{0, 4}, {2, 4}, {2, 0}, {0, 0}});
            }
        }
    };
    fixtures(extras, extras, extras, extras);
    look.extra = {lower, upper, extras};
    // The same apart for the software renderer: the far ones (dome, towers) and the near.
    fixtures(look.nearFixtures, look.farFixtures, look.nearFixtures, look.farFixtures);

    // The field: grass over the whole park, mown in squares along the lines.
    constexpr double lo = -8000, hi = 2000;
    constexpr int cells = 20;
    for (int i = 0; i < cells; i++)
        for (int j = 0; j < cells; j++) {
            const double x0 = lo + (hi - lo) * i / cells, x1 = lo + (hi - lo) * (i + 1) / cells;
            const double z0 = -hi + (hi - lo) * j / cells, z1 = -hi + (hi - lo) * (j + 1) / cells;
            ground(look.field, STADART_GRASS, {{{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}}, 60 * FT);
        }

    // The dirt: the skin round the infield out to the arc, the base paths, home plate's
    // circle, the warning track inside the fence and the bullpens.
    OBJWRITE_Model &d = look.dirt;
    // The dirt away from the chalk lies a little above the grass: coplanar layers of
    // different faces would show through each other far off, where a pixel spans many
    // units of depth. The arc stops just inside the chalk of the infield arc.
    constexpr double ccx = -672, ccz = 672, radius = 1516, inset = 64, raised = 3;
    auto exitpoint = [&](double ux, double uz) {
        // From the arc's centre out of the grass square [-1440 + inset, -inset] x [inset, 1440 - inset].
        double t = 1e9;
        if (ux > 0) t = std::min(t, (-inset - ccx) / ux);
        if (ux < 0) t = std::min(t, (-1440 + inset - ccx) / ux);
        if (uz > 0) t = std::min(t, (1440 - inset - ccz) / uz);
        if (uz < 0) t = std::min(t, (inset - ccz) / uz);
        return std::array<double, 2>{ccx + ux * t, ccz + uz * t};
    };
    constexpr int arcSteps = 26;
    for (int k = 0; k < arcSteps; k++) {
        auto dir = [&](int kk) {
            const double a = ((25900.0 * kk) / arcSteps - 4758) * 2 * std::numbers::pi / 65536;
            return std::array<double, 2>{-std::sin(a), std::cos(a)};
        };
        const auto u = dir(k), v = dir(k + 1);
        const auto i0 = exitpoint(u[0], u[1]), i1 = exitpoint(v[0], v[1]);
        ground(d, STADART_DIRT,
               {{i0, i1, {ccx + v[0] * radius, ccz + v[1] * radius}, {ccx + u[0] * radius, ccz + u[1] * radius}}},
               30 * FT, raised);
    }
    ground(d, STADART_DIRT, {{{-inset, 0}, {inset, 0}, {inset, 1440 + 4 * inset}, {-inset, 1440 + 4 * inset}}}, 30 * FT);
    ground(d, STADART_DIRT, {{{0, -inset}, {0, inset}, {-1440 - 4 * inset, inset}, {-1440 - 4 * inset, -inset}}}, 30 * FT);
    constexpr int circleSteps = 16;
    for (int k = 0; k < circleSteps; k += 2) {
        auto pt = [&](int kk) {
            const double a = 2 * std::numbers::pi * kk / circleSteps;
            return std::array<double, 2>{208 * std::cos(a), 208 * std::sin(a)};
        };
        ground(d, STADART_DIRT, {{{0, 0}, pt(k), pt(k + 1), pt(k + 2)}}, 30 * FT);
    }
    for (size_t i = 0; i < n; i++) {
        const LoopPoint &a = loop[i], &b = loop[(i + 1) % n];
        if (!a.fence || !b.fence) continue;
        const double w = 15 * FT;
        ground(d, STADART_TRACK,
               {{{a.x, a.z}, {b.x, b.z}, {b.x - b.nx * w, b.z - b.nz * w}, {a.x - a.nx * w, a.z - a.nz * w}}},
               30 * FT, raised);
    }
    ground(d, STADART_DIRT, {{{-left + 40 * FT, -room + 2 * FT}, {-left + 110 * FT, -room + 2 * FT},
                              {-left + 110 * FT, -room + 14 * FT}, {-left + 40 * FT, -room + 14 * FT}}},
           30 * FT, raised);
    ground(d, STADART_DIRT, {{{room - 2 * FT, right - 40 * FT}, {room - 2 * FT, right - 110 * FT},
                              {room - 14 * FT, right - 110 * FT}, {room - 14 * FT, right - 40 * FT}}},
           30 * FT, raised);
    return look;
}

std::vector<TEXWRITE_Entry> STADART_TextureEntries(const STADART_Park &look) {
    std::vector<TEXWRITE_Entry> out = {
        {1, "gras"}, {1, "dirt"}, {1, "trak"}, {1, "padd"}, {1, "seat"}, {1, "sea2"},
        {1, "fasc"}, {1, "scbd"}, {1, "scbk"}, {1, "pole"}, {1, "lite"}, {1, "stel"},
        {1, "roof"}, {1, "eye "}, {1, "conc"},
    };
    for (int d : look.distances) {
        char name[16];
        std::snprintf(name, sizeof name, "D%03d", d);
        out.push_back({1, name});
    }
    return out;
}

namespace {

// Rows of seats with people in them.
void seats(CANVAS &c, uint32_t seat, uint32_t seed) {
    const int w = c.width(), h = c.height();
    static constexpr uint32_t skins[4] = {0xffe0aa70, 0xffaa8050, 0xff8b6030, 0xfff0c8a0};
    static constexpr uint32_t shirts[8] = {0xfff4f4f4, 0xff2850a0, 0xffc03030, 0xff308040,
                                           0xfff0d040, 0xff303030, 0xff8050a0, 0xffe08030};
    for (int row = 0; row < h / 16; row++) {
        const int y = row * 16;
        c.rect(0, y, w, 16, 0xff8a8a86);
        c.rect(0, y + 4, w, 12, seat);
        c.rect(0, y + 4, w, 2, CANVAS_Shade(seat, 1.3));
        for (int s = 0; s < w / 8; s++) {
            const uint32_t r = CANVAS_Hash(seed, uint32_t(row * 64 + s));
            if (r % 100 >= 72) continue;
            const double x = s * 8 + 4;
            uint32_t shirt = shirts[(r >> 8) % 8];
            if ((r >> 12) % 3 == 0) shirt = seat == 0 ? shirt : CANVAS_Shade(seed & 1 ? seat : shirt, 1.1);
            c.rect(x - 3, y + 7, 6, 9, shirt);
            c.circle(x, y + 5, 2.6, skins[(r >> 16) % 4]);
        }
    }
    c.noise(0, 0, w, h, seed ^ 0x55, 6);
}

} // namespace

std::vector<QVDATA_Picture> STADART_DrawArt(const STADIUM_Source &park, const STADART_Club &club,
                                            const STADART_Park &look) {
    std::vector<QVDATA_Picture> out;
    const uint32_t seed = uint32_t(park.number) * 7919u + 17u;
    {
        CANVAS c(128, 128);
        if (park.surface == STADIUM_HARDPAN) {
            c.rect(0, 0, 128, 128, 0xff9c7a4e);
            c.noise(0, 0, 128, 128, seed, 14);
        } else {
            const bool turf = park.surface == STADIUM_TURF;
            const uint32_t a = turf ? 0xff2e8a40 : 0xff3f7d34, b = turf ? 0xff349646 : 0xff4b8e3d;
            const int block = turf ? 32 : 64;
            for (int y = 0; y < 128; y += block)
                for (int x = 0; x < 128; x += block)
                    c.rect(x, y, block, block, ((x + y) / block) % 2 ? a : b);
            c.noise(0, 0, 128, 128, seed, turf ? 5 : 10);
        }
        out.push_back(c.picture("gras"));
    }
    {
        CANVAS c(128, 128, park.surface == STADIUM_HARDPAN ? 0xffb08a5a : 0xffa8703f);
        c.noise(0, 0, 128, 128, seed + 1, 14);
        out.push_back(c.picture("dirt"));
    }
    {
        CANVAS c(128, 128, 0xff8a5a35);
        c.noise(0, 0, 128, 128, seed + 2, 12);
        out.push_back(c.picture("trak"));
    }
    const uint32_t wall = CANVAS_Mix(CANVAS_Shade(club.primary, 0.7), 0xff1e4d2b, 0.55);
    auto padding = [&](CANVAS &c) {
        c.rect(0, 0, c.width(), c.height(), wall);
        c.rect(0, 0, c.width(), 3, 0xffe8c020); // the yellow line along the top
        for (int x = 0; x < c.width(); x += 32) c.rect(x, 3, 1, c.height() - 3, CANVAS_Shade(wall, 0.75));
        c.noise(0, 3, c.width(), c.height() - 3, seed + 3, 4);
    };
    {
        CANVAS c(64, 64);
        padding(c);
        out.push_back(c.picture("padd"));
    }
    {
        CANVAS c(128, 128);
        seats(c, club.primary, seed + 4);
        out.push_back(c.picture("seat"));
    }
    {
        CANVAS c(128, 128);
        seats(c, CANVAS_Mix(club.secondary, 0xff606060, 0.25), seed + 5);
        out.push_back(c.picture("sea2"));
    }
    {
        CANVAS c(64, 64, club.secondary);
        c.rect(0, 20, 64, 24, club.primary);
        c.rect(0, 60, 64, 4, 0xff606060);
        out.push_back(c.picture("fasc"));
    }
    {
        // The scoreboard: the park's name, the line score of the visitors and the home club.
        CANVAS c(256, 128, 0xff1a221c);
        c.rect(0, 0, 256, 26, club.primary);
        std::string name = park.name;
        for (char &ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        c.text(4, 2, 248, 22, name, 15, 0xfff4f0e0);
        std::string nick = club.nickname;
        for (char &ch : nick) ch = char(std::toupper(static_cast<unsigned char>(ch)));
        c.text(6, 36, 80, 18, "VISITORS", 11, 0xfff0d040, true, -1);
        c.text(6, 60, 80, 18, nick, 11, 0xfff0d040, true, -1);
        for (int k = 0; k < 9; k++) {
            char digit[16];
            std::snprintf(digit, sizeof digit, "%d", k + 1);
            c.text(90 + k * 15, 28, 15, 10, digit, 8, 0xffc0c0c0);
            for (int r = 0; r < 2; r++) c.rect(92 + k * 15, 38 + r * 24, 11, 16, 0xff303a33);
        }
        c.text(228, 28, 24, 10, "R", 8, 0xffc0c0c0);
        c.rect(230, 38, 20, 16, 0xff303a33);
        c.rect(230, 62, 20, 16, 0xff303a33);
        c.text(6, 90, 40, 14, "BALL", 9, 0xffc0c0c0, true, -1);
        c.text(90, 90, 50, 14, "STRIKE", 9, 0xffc0c0c0, true, -1);
        c.text(178, 90, 40, 14, "OUT", 9, 0xffc0c0c0, true, -1);
        for (int k = 0; k < 3; k++) {
            c.circle(48 + 10 * k, 97, 3.5, 0xff305030);
            c.circle(148 + 10 * k, 97, 3.5, 0xff503030);
            c.circle(208 + 10 * k, 97, 3.5, 0xff503030);
        }
        c.text(4, 108, 248, 18, club.city + " " + club.nickname, 11, 0xfff4f0e0);
        out.push_back(c.picture("scbd"));
    }
    {
        CANVAS c(64, 64, 0xff3a3c3a);
        c.noise(0, 0, 64, 64, seed + 6, 6);
        out.push_back(c.picture("scbk"));
    }
    {
        CANVAS c(16, 64, 0xfff2d21b);
        c.rect(0, 0, 2, 64, 0xffd0b010);
        out.push_back(c.picture("pole"));
    }
    {
        CANVAS c(64, 32, 0xff505458);
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 8; x++) c.circle(4 + x * 8, 4 + y * 8, 3.2, 0xfffff8e0, 0xffd8d0a0, 1);
        out.push_back(c.picture("lite"));
    }
    {
        CANVAS c(16, 64, 0xff7a7f85);
        for (int y = 0; y < 64; y += 16) {
            c.line(0, y, 16, y + 16, 0xff5a5f65, 2);
            c.line(16, y, 0, y + 16, 0xff5a5f65, 2);
        }
        out.push_back(c.picture("stel"));
    }
    {
        CANVAS c(128, 128, 0xffc4c8cc);
        for (int k = 0; k < 128; k += 32) {
            c.rect(k, 0, 2, 128, 0xff9098a0);
            c.rect(0, k, 128, 2, 0xff9098a0);
        }
        c.noise(0, 0, 128, 128, seed + 7, 4);
        out.push_back(c.picture("roof"));
    }
    {
        CANVAS c(64, 64, 0xff173a22);
        c.noise(0, 0, 64, 64, seed + 8, 3);
        out.push_back(c.picture("eye "));
    }
    {
        CANVAS c(64, 64, 0xff8c8c88);
        c.noise(0, 0, 64, 64, seed + 9, 8);
        out.push_back(c.picture("conc"));
    }
    for (int d : look.distances) {
        CANVAS c(128, 64);
        padding(c);
        char text[16], name[16];
        std::snprintf(text, sizeof text, "%d", d);
        std::snprintf(name, sizeof name, "D%03d", d);
        c.text(0, 10, 128, 50, text, 40, 0xfff8f8f8);
        out.push_back(c.picture(name));
    }
    return out;
}

bool STADART_PackBank(const std::vector<QVDATA_Picture> &pictures, std::string &packed,
                      std::string &why) {
    std::string bank;
    if (!QVDATA_MakeShapeBank(pictures, bank, why)) return false;
    std::vector<uint8_t> out;
    if (!packref(reinterpret_cast<const uint8_t *>(bank.data()), int32_t(bank.size()), out)) {
        why = "the bank cannot be packed";
        return false;
    }
    packed.assign(out.begin(), out.end());
    return true;
}
