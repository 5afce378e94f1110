// Rigid body models for the main bank, from the "bodies" block of the motion sources:
//   geometry NAME player|umpire|single SIDES
//     part JOINT MATERIAL f w d [f w d ...] [back MATERIAL] [offset y z] [tip f]
//   model INDEX GEOMETRY
//   previewmodel INDEX GEOMETRY     a body model of the create screen's preview file
//   previewmaterial MATERIAL SLOT   the preview's texture slot for the faces of a material
// A part is a loft along its joint's bone: rings at fractions f of the bone (inches along
// it for the one-joint skeleton), w across and d front to back (inches), closed at both
// ends, the far end in a point at f when tip is given. Faces that look backward take the
// back material (the jersey's back).
#include "motionbuild.h"

#include <algorithm>
#include <sstream>

namespace motion {

namespace {

struct Face {
    int material;
    std::vector<std::pair<uint8_t, uint8_t>> uv;
};

struct Geometry {
    std::string name;
    int skeleton = 1; // bank skeleton entry
    int sides = 8;
    std::vector<std::vector<Vec>> verts; // per joint, bank-local quarter units
    std::vector<Face> faces;
    std::vector<std::vector<std::array<int, 2>>>
        facejoint;    // per face: (joint, vertex of that joint) per corner
    int emitted = -1; // index into the emitted list
};

void put16(std::vector<uint8_t> &a, int v) {
    a.push_back(static_cast<uint8_t>(v & 0xFF));
    a.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

} // namespace

// ---- The preview's texture coordinates ----

constexpr int PREVIEWBACK = 9, PREVIEWHEAD = 11; // the jersey back's and the head's slots

// The preview paints its jersey back and head as pictures held upright: the back's faces
// take the whole back picture as seen from behind (across from the actor's left to his
// right, down from the top of the back), and the head's picture has the crown at its top
// (round the head as before, the face at a quarter of the way across).
template <typename Slot>
std::vector<Face> previewuv(const Geometry &g, const Skeleton &skel, Slot slot) {
    std::vector<Face> faces = g.faces;
    auto rest = [&](const std::array<int, 2> &c) {
        const Joint &j = skel.joints[static_cast<size_t>(c[0])];
        const Vec b = g.verts[static_cast<size_t>(c[0])][static_cast<size_t>(c[1])];
        return j.pos + mul(j.axes, Vec{b[0], b[1], -b[2]} * (1.0 / UNITS));
    };
    double left = 1e9, right = -1e9, top = -1e9, bottom = 1e9;
    for (size_t f = 0; f < faces.size(); f++) {
        if (slot(faces[f].material) != PREVIEWBACK) continue;
        for (const auto &c : g.facejoint[f]) {
            const Vec p = rest(c);
            left = std::min(left, p[0]), right = std::max(right, p[0]);
            bottom = std::min(bottom, p[1]), top = std::max(top, p[1]);
        }
    }
    auto byte = [](double t) { return static_cast<uint8_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255)); };
    for (size_t f = 0; f < faces.size(); f++) {
        const int s = slot(faces[f].material);
        if (s == PREVIEWHEAD)
            for (auto &uv : faces[f].uv) uv.second = static_cast<uint8_t>(255 - uv.second);
        if (s != PREVIEWBACK || right <= left || top <= bottom) continue;
        for (size_t k = 0; k < faces[f].uv.size(); k++) {
            const Vec p = rest(g.facejoint[f][k]);
            faces[f].uv[k] = {byte((p[0] - left) / (right - left)), byte((top - p[1]) / (top - bottom))};
        }
    }
    return faces;
}

bool buildbodies(const Sources &src, BodyModels &out, std::string &err, bool preview) {
    std::vector<Geometry> geos;
    std::map<int, std::string> models;
    std::map<int, int> slots; // the preview's texture slot of a material
    const int count = preview ? 4 : 24;
    std::istringstream text(src.bodies);
    std::string line;
    int number = 0;
    Skeleton single;
    {
        Joint j;
        j.name = "ball";
        j.pos = {0, 0, 0};
        j.tip = {1, 0, 0};
        j.dir = {1, 0, 0};
        j.len = 1;
        j.axes = identity();
        single.joints.push_back(j);
    }
    auto fail = [&](const std::string &what) {
        err = src.bodiesfile + ": body line " + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(text, line)) {
        number++;
        std::istringstream w(line);
        std::string word;
        w >> word;
        if (word == "geometry") {
            Geometry g;
            std::string skel;
            w >> g.name >> skel >> g.sides;
            if (skel != "player" && skel != "umpire" && skel != "single")
                return fail("geometry NAME player|umpire|single SIDES");
            if (g.sides != 4 && g.sides != 6 && g.sides != 8)
                return fail("a geometry has 4, 6 or 8 sides");
            g.skeleton = skel == "single" ? 0 : skel == "player" ? 1 : 2;
            const Skeleton &s = g.skeleton == 0   ? single
                                : g.skeleton == 1 ? src.player
                                                  : src.umpire;
            g.verts.resize(s.joints.size());
            geos.push_back(g);
        } else if (word == "part") {
            if (geos.empty()) return fail("a part outside a geometry");
            Geometry &g = geos.back();
            const Skeleton &s = g.skeleton == 0   ? single
                                : g.skeleton == 1 ? src.player
                                                  : src.umpire;
            std::string jname;
            int material = 0, back = -1;
            w >> jname >> material;
            const int j = s.find(jname);
            if (j < 0) return fail("unknown joint " + jname);
            std::vector<std::array<double, 3>> rings;
            double oy = 0, oz = 0, tip = 0;
            bool hastip = false;
            while (w >> word) {
                if (word == "back") {
                    w >> back;
                } else if (word == "tip") {
                    w >> tip;
                    hastip = true;
                } else if (word == "offset") {
                    w >> oy >> oz;
                } else {
                    std::array<double, 3> r{};
                    r[0] = std::stod(word);
                    w >> r[1] >> r[2];
                    rings.push_back(r);
                }
            }
            if (rings.size() < 2) return fail("a part needs two rings");
            const Joint &jt = s.joints[static_cast<size_t>(j)];
            const int base = static_cast<int>(g.verts[static_cast<size_t>(j)].size());
            Vec centre{0, 0, 0};
            for (const auto &r : rings)
                for (int k = 0; k < g.sides; k++) {
                    const double a = 2 * PI * (k + 0.5) / g.sides;
                    const double along = g.skeleton == 0 ? r[0] : r[0] * jt.len;
                    // Bone axes: x along, y across, z to the front; the bank flips z.
                    const Vec p =
                        Vec{along, oy + 0.5 * r[1] * std::cos(a), oz + 0.5 * r[2] * std::sin(a)} *
                        UNITS;
                    const Vec bank{p[0], p[1], -p[2]};
                    g.verts[static_cast<size_t>(j)].push_back(bank);
                    centre = centre + bank;
                }
            centre =
                centre * (1.0 / static_cast<double>(rings.size() * static_cast<size_t>(g.sides)));
            const int tipvertex = static_cast<int>(g.verts[static_cast<size_t>(j)].size());
            if (hastip) {
                const double along = g.skeleton == 0 ? tip : tip * jt.len;
                g.verts[static_cast<size_t>(j)].push_back(Vec{along, oy, -oz} * UNITS);
            }
            auto at = [&](int ring, int k) {
                return std::array<int, 2>{j, base + ring * g.sides +
                                                 ((k % g.sides) + g.sides) % g.sides};
            };
            auto vert = [&](std::array<int, 2> c) {
                return g.verts[static_cast<size_t>(c[0])][static_cast<size_t>(c[1])];
            };
            auto addface = [&](std::vector<std::array<int, 2>> corners, int mat,
                               std::vector<std::pair<uint8_t, uint8_t>> uv) {
                Vec mid{0, 0, 0};
                for (auto &c : corners) mid = mid + vert(c);
                mid = mid * (1.0 / static_cast<double>(corners.size()));
                const Vec n =
                    cross(vert(corners[1]) - vert(corners[0]), vert(corners[2]) - vert(corners[0]));
                if (dot(n, mid - centre) < 0) {
                    std::reverse(corners.begin(), corners.end());
                    std::reverse(uv.begin(), uv.end());
                }
                // Backward-looking faces (bank z is the bone's back) take the back material.
                const Vec outward = mid - centre;
                if (back >= 0 && outward[2] > 0.3 * length(outward)) mat = back;
                Face f;
                f.material = mat;
                f.uv = uv;
                g.faces.push_back(f);
                g.facejoint.push_back(corners);
            };
            const int R = static_cast<int>(rings.size());
            for (int r = 0; r + 1 < R; r++)
                for (int k = 0; k < g.sides; k++) {
                    const uint8_t u0 = static_cast<uint8_t>(255 * k / g.sides),
                                  u1 = static_cast<uint8_t>(255 * (k + 1) / g.sides);
                    const uint8_t v0 = static_cast<uint8_t>(255 * r / (R - 1)),
                                  v1 = static_cast<uint8_t>(255 * (r + 1) / (R - 1));
                    addface({at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k)}, material,
                            {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}});
                }
            if (hastip)
                for (int k = 0; k < g.sides; k++)
                    addface({at(R - 1, k), at(R - 1, k + 1), {j, tipvertex}}, material,
                            {{0, 255}, {255, 255}, {128, 255}});
            // Caps as quads (a fan of quads for 6 and 8 sides).
            for (int end = 0; end < (hastip ? 1 : 2); end++) {
                const int r = end ? R - 1 : 0;
                std::vector<std::vector<int>> quads;
                if (g.sides == 4)
                    quads = {{0, 1, 2, 3}};
                else if (g.sides == 6)
                    quads = {{0, 1, 2, 3}, {0, 3, 4, 5}};
                else
                    quads = {{0, 1, 2, 3}, {0, 3, 4, 7}, {4, 5, 6, 7}};
                for (const auto &q : quads)
                    addface({at(r, q[0]), at(r, q[1]), at(r, q[2]), at(r, q[3])}, material,
                            {{0, 0}, {255, 0}, {255, 255}, {0, 255}});
            }
        } else if (word == "model" || word == "previewmodel") {
            int index;
            std::string geo;
            w >> index >> geo;
            const int most = word == "model" ? 24 : 4;
            if (index < 0 || index >= most) return fail(word + " numbers are 0.." + std::to_string(most - 1));
            if ((word == "previewmodel") == preview) models[index] = geo;
        } else if (word == "previewmaterial") {
            int material = -1, slot = -1;
            if (!(w >> material >> slot) || slot < 0 || slot > 14)
                return fail("previewmaterial MATERIAL SLOT, a slot 0..14");
            slots[material] = slot;
        } else if (!word.empty()) {
            return fail("unknown body line " + word);
        }
    }
    // Emit each geometry once; models share what they name.
    out.records.assign(static_cast<size_t>(count), {});
    for (auto &a : out.areas) a.clear();
    // The preview's faces are drawn with its texture slots.
    auto material = [&](int m) {
        if (!preview) return m;
        const auto it = slots.find(m);
        return it == slots.end() ? -1 : it->second;
    };
    for (int m = 0; m < count; m++) {
        auto it = models.find(m);
        if (it == models.end()) {
            err = "body model " + std::to_string(m) + " is not defined";
            return false;
        }
        Geometry *g = nullptr;
        for (Geometry &c : geos)
            if (c.name == it->second) g = &c;
        if (!g) {
            err = "body model " + std::to_string(m) + " names an unknown geometry " + it->second;
            return false;
        }
        std::array<int32_t, 10> &rec = out.records[static_cast<size_t>(m)];
        if (g->emitted < 0) {
            g->emitted = m;
            std::vector<int> first(g->verts.size());
            int total = 0;
            for (size_t j = 0; j < g->verts.size(); j++) {
                first[j] = total;
                total += static_cast<int>(g->verts[j].size());
            }
            rec[0] = g->skeleton | (total << 16);
            rec[1] = static_cast<int32_t>(out.areas[0].size());
            for (const auto &v : g->verts) put16(out.areas[0], static_cast<int>(v.size()));
            rec[2] = static_cast<int32_t>(out.areas[1].size());
            for (const auto &vs : g->verts)
                for (const Vec &v : vs) {
                    put16(out.areas[1], static_cast<int>(std::lround(v[0])));
                    put16(out.areas[1], static_cast<int>(std::lround(v[1])));
                    put16(out.areas[1], static_cast<int>(std::lround(v[2])));
                    put16(out.areas[1], 0);
                }
            rec[3] = 0;
            rec[4] = static_cast<int32_t>(out.areas[2].size());
            rec[5] = static_cast<int32_t>(out.areas[3].size());
            int tris = 0, quads = 0;
            rec[7] = static_cast<int32_t>(out.areas[4].size());
            rec[9] = static_cast<int32_t>(out.areas[5].size());
            const std::vector<Face> faces = preview ? previewuv(*g, g->skeleton == 0 ? single : src.player, material)
                                                    : g->faces;
            for (size_t f = 0; f < g->faces.size(); f++) {
                const auto &corners = g->facejoint[f];
                const Face &face = faces[f];
                const int slot = material(face.material);
                if (slot < 0) {
                    err = "the preview's body model " + std::to_string(m) + " draws material " +
                          std::to_string(face.material) + ", which has no previewmaterial slot";
                    return false;
                }
                if (corners.size() == 3) {
                    for (auto &c : corners)
                        put16(out.areas[4], first[static_cast<size_t>(c[0])] + c[1]);
                    put16(out.areas[4], slot);
                    for (auto &uv : face.uv) {
                        out.areas[4].push_back(uv.first);
                        out.areas[4].push_back(uv.second);
                    }
                    tris++;
                } else {
                    for (auto &c : corners)
                        put16(out.areas[5], first[static_cast<size_t>(c[0])] + c[1]);
                    for (auto &uv : face.uv) {
                        out.areas[5].push_back(uv.first);
                        out.areas[5].push_back(uv.second);
                    }
                    put16(out.areas[5], slot);
                    quads++;
                }
            }
            rec[6] = tris;
            rec[8] = quads;
        } else {
            rec = out.records[static_cast<size_t>(g->emitted)];
        }
    }
    return true;
}

} // namespace motion
