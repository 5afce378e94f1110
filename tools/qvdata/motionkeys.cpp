// From per-tick poses to packed keyframes: bank values in the bank's frame, keyframes chosen
// where stepping between them stays close to the motion, and the run packing.
#include "motionbuild.h"

#include "anim.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace motion {

namespace {

constexpr double ANGLEUNITS = 8192.0 / (2 * PI);
// How far a stepped point may stray from the motion, in quarter units: a little for a point
// at rest, more for one that moves fast (nobody sees an inch of a sprinting foot), more
// for the far end of a long bone (the bat's barrel).
constexpr double JOINTTOLERANCE = 3.5;
constexpr double TIPTOLERANCE = 7.0;
constexpr double SPEEDTOLERANCE = 0.45; // per quarter unit a tick the point moves
constexpr int MAXEXPONENT = 5;          // keyframes last at most 32 ticks

// The bank stores each bone's frame reflected: x of the world and z of the bone flip. This
// is how a right-hander's natural pose reads back through the game's bone formula.
Mat bankframe(const Mat &natural) {
    Mat r = natural;
    for (int j = 0; j < 3; j++) r[0][j] = -r[0][j];
    for (int i = 0; i < 3; i++) r[i][2] = -r[i][2];
    return r;
}

int32_t wrapunits(int64_t a) {
    a %= 8192;
    if (a > 4096) a -= 8192;
    if (a < -4096) a += 8192;
    return static_cast<int32_t>(a);
}

double wrapradians(double a) {
    while (a > PI) a -= 2 * PI;
    while (a < -PI) a += 2 * PI;
    return a;
}

// Euler angles (a0 roll, a1 pitch, a2 yaw of the bank's formula) nearest to prev.
std::array<double, 3> toeuler(const Mat &m, const std::array<double, 3> &prev) {
    const double s1 = std::clamp(m[1][2], -1.0, 1.0);
    double a0, a1 = std::asin(s1), a2;
    if (std::fabs(std::cos(a1)) > 1e-7) {
        a2 = std::atan2(m[0][2], m[2][2]);
        a0 = std::atan2(-m[1][0], m[1][1]);
    } else {
        a0 = prev[0];
        a2 = s1 > 0 ? a0 + std::atan2(-m[2][0], m[0][0]) : std::atan2(-m[2][0], m[0][0]) - a0;
    }
    const std::array<double, 3> one = {a0, a1, a2};
    const std::array<double, 3> two = {a0 + PI, PI - a1, a2 + PI};
    auto cost = [&](const std::array<double, 3> &c) {
        double d = 0;
        for (int i = 0; i < 3; i++) d += std::fabs(wrapradians(c[i] - prev[i]));
        return d;
    };
    return cost(one) <= cost(two) ? one : two;
}

// The bank's bone formula, unscaled, for angles in units.
Mat bankmatrix(int32_t u0, int32_t u1, int32_t u2) {
    const double a0 = u0 / ANGLEUNITS, a1 = u1 / ANGLEUNITS, a2 = u2 / ANGLEUNITS;
    const double s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1),
                 s2 = std::sin(a2), c2 = std::cos(a2);
    return {{{c0 * c2 + s1 * s0 * s2, s0 * c2 - s1 * c0 * s2, c1 * s2},
             {-c1 * s0, c0 * c1, s1},
             {s1 * s0 * c2 - c0 * s2, -s0 * s2 - s1 * c0 * c2, c1 * c2}}};
}

struct Check {
    const BankSkeleton *bank;
    std::vector<Vec> tips;     // each joint's bone end in its own bank frame
    std::vector<bool> counted; // points that count (the bat's barrel only while it is shown)
};

// Joint and bone-end positions of bank values, the way the game poses a right-hander at
// facing 0 (reflected in x, which does not change distances).
void positions(const Check &c, const Values &v, std::vector<Vec> &out) {
    const size_t n = c.bank->parents.size();
    std::vector<Mat> m(n);
    std::vector<Vec> p(n);
    out.clear();
    for (size_t j = 0; j < n; j++) {
        m[j] = bankmatrix(v[3 + 3 * j], v[3 + 3 * j + 1], v[3 + 3 * j + 2]);
        const int par = c.bank->parents[j];
        if (par < 0) {
            p[j] = {static_cast<double>(v[0]), static_cast<double>(v[1]),
                    static_cast<double>(v[2])};
        } else {
            const auto &o = c.bank->offsets[j];
            p[j] = p[static_cast<size_t>(par)] +
                   mul(m[static_cast<size_t>(par)],
                       Vec{static_cast<double>(o[0]), static_cast<double>(o[1]),
                           static_cast<double>(o[2])});
        }
        out.push_back(p[j]);
        out.push_back(p[j] + mul(m[j], c.tips[j]));
    }
}

// The worst stray of a stepped pose against the motion's, as a share of what is allowed
// (1.0 at the limit); speed holds each point's motion per tick at that tick.
double worstdistance(const std::vector<Vec> &a, const std::vector<Vec> &b,
                     const std::vector<double> &speed, const Check &c) {
    double worst = 0;
    for (size_t i = 0; i < a.size(); i++) {
        if (!c.counted[i]) continue;
        const double tol = ((i & 1) && length(c.tips[i / 2]) > 60 ? TIPTOLERANCE : JOINTTOLERANCE) +
                           SPEEDTOLERANCE * speed[i];
        worst = std::max(worst, length(a[i] - b[i]) / tol);
    }
    return worst;
}

// Worst error of stepping from values a to values b over 1 << n ticks, against the exact
// per-tick positions ref[1 .. (1 << n) - 1].
double steperror(const Check &c, const Values &a, const Values &b, int n,
                 const std::vector<std::vector<Vec>> &ref,
                 const std::vector<std::vector<double>> &speed, size_t from) {
    Values cur = a;
    std::vector<int32_t> st(a.size());
    for (size_t i = 0; i < 3; i++) st[i] = ANIM_RootStep(a[i], b[i], n);
    for (size_t i = 3; i < a.size(); i++) st[i] = ANIM_AngleStep(a[i], b[i], n);
    double worst = 0;
    std::vector<Vec> pos;
    for (int k = 1; k < (1 << n); k++) {
        for (size_t i = 0; i < 3; i++) cur[i] += st[i];
        for (size_t i = 3; i < cur.size(); i++) cur[i] = wrapunits(cur[i] + st[i]);
        positions(c, cur, pos);
        worst = std::max(worst, worstdistance(pos, ref[from + static_cast<size_t>(k)],
                                              speed[from + static_cast<size_t>(k)], c));
    }
    return worst;
}

} // namespace

BankSkeleton bankskeleton(const Skeleton &s) {
    BankSkeleton b;
    for (const Joint &j : s.joints) {
        b.parents.push_back(static_cast<int16_t>(j.parent));
        if (j.parent < 0) {
            b.offsets.push_back({0, 0, 0});
            continue;
        }
        const Joint &p = s.joints[static_cast<size_t>(j.parent)];
        // The child's place in the parent bone's own axes, z flipped as the bank keeps it.
        const Vec local = mul(transpose(p.axes), j.pos - p.pos) * UNITS;
        b.offsets.push_back({static_cast<int16_t>(std::lround(local[0])),
                             static_cast<int16_t>(std::lround(local[1])),
                             static_cast<int16_t>(std::lround(-local[2]))});
    }
    return b;
}

std::vector<Values> tovalues(const Skeleton &s, const Track &t) {
    std::vector<Values> out;
    const size_t n = s.joints.size();
    std::vector<std::array<double, 3>> prev(n, {0, 0, 0});
    for (const Pose &p : t.ticks) {
        const Posed f = fk(s, p);
        Values v(3 + 3 * n);
        v[0] = static_cast<int32_t>(std::lround(-p.root[0] * UNITS));
        v[1] = static_cast<int32_t>(std::lround(p.root[1] * UNITS - 4));
        v[2] = static_cast<int32_t>(std::lround(p.root[2] * UNITS));
        for (size_t j = 0; j < n; j++) {
            const Mat natural = mul(f.frame[j], s.joints[j].axes);
            const std::array<double, 3> e = toeuler(bankframe(natural), prev[j]);
            prev[j] = e;
            for (int i = 0; i < 3; i++)
                v[3 + 3 * j + static_cast<size_t>(i)] =
                    wrapunits(std::llround(e[static_cast<size_t>(i)] * ANGLEUNITS));
        }
        out.push_back(v);
    }
    return out;
}

std::vector<uint8_t> pack(const std::vector<int16_t> &values) {
    const size_t n = values.size();
    auto fits = [&](int kind, int16_t v) {
        switch (kind) {
            case 3: return v == 0;
            case 2: return v >= -8 && v <= 7;
            case 1: return v >= -128 && v <= 127;
            default: return true;
        }
    };
    auto bytes = [](int kind, int count) {
        return kind == 0 ? 2 * count : kind == 1 ? count : kind == 2 ? (count + 1) / 2 : 0;
    };
    std::vector<int> best(n + 1, INT_MAX), kindat(n + 1, 0), countat(n + 1, 0);
    best[n] = 0;
    for (size_t i = n; i-- > 0;)
        for (int kind = 0; kind < 4; kind++)
            for (int c = 1; c <= 64 && i + static_cast<size_t>(c) <= n; c++) {
                if (!fits(kind, values[i + static_cast<size_t>(c) - 1])) break;
                const int cost = 1 + bytes(kind, c) + best[i + static_cast<size_t>(c)];
                if (cost < best[i]) {
                    best[i] = cost;
                    kindat[i] = kind;
                    countat[i] = c;
                }
            }
    std::vector<uint8_t> out;
    for (size_t i = 0; i < n;) {
        const int kind = kindat[i], c = countat[i];
        out.push_back(static_cast<uint8_t>((kind << 6) | (c - 1)));
        for (int k = 0; k < c; k++) {
            const int16_t v = values[i + static_cast<size_t>(k)];
            if (kind == 0) {
                out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
                out.push_back(static_cast<uint8_t>(v & 0xFF));
            } else if (kind == 1) {
                out.push_back(static_cast<uint8_t>(v));
            } else if (kind == 2) {
                if (k % 2 == 0)
                    out.push_back(static_cast<uint8_t>((v & 15) << 4));
                else
                    out.back() = static_cast<uint8_t>(out.back() | (v & 15));
            }
        }
        i += static_cast<size_t>(c);
    }
    return out;
}

bool encode(const Skeleton &s, const SeqDef &seq, const Track &t, Encoded &out, std::string &err) {
    const std::vector<Values> v = tovalues(s, t);
    const int length = static_cast<int>(v.size());
    out = Encoded{};
    out.length = length;
    const BankSkeleton bank = bankskeleton(s);
    Check c{&bank, {}, {}};
    for (const Joint &j : s.joints) {
        c.tips.push_back(Vec{j.len * UNITS, 0, 0});
        c.counted.push_back(true);
        c.counted.push_back(j.name != "bat" || (seq.flags & 0x40));
    }
    std::vector<std::vector<Vec>> ref(v.size());
    for (size_t i = 0; i < v.size(); i++) positions(c, v[i], ref[i]);
    std::vector<std::vector<double>> speed(v.size());
    for (size_t i = 0; i < v.size(); i++) {
        const size_t lo = i > 0 ? i - 1 : i, hi = i + 1 < v.size() ? i + 1 : i;
        for (size_t p = 0; p < ref[i].size(); p++)
            speed[i].push_back(hi > lo ? motion::length(ref[hi][p] - ref[lo][p]) /
                                             static_cast<double>(hi - lo)
                                       : 0.0);
    }
    const bool loop = seq.flags & 1;
    // A lap may blend in too: when it wraps, it blends from its last pose into its first.
    const int blend = seq.blend;
    std::vector<int> tags = seq.tags;
    std::sort(tags.begin(), tags.end());
    const int first = (1 << blend) - 1;
    if (first > length - 1) {
        err = "the blend is longer than the sequence";
        return false;
    }
    for (int tag : tags)
        if (tag < first || tag > length - 1) {
            err = "tag " + std::to_string(tag) + " lies outside the keyframes (" +
                  std::to_string(first) + ".." + std::to_string(length - 1) + ")";
            return false;
        }
    out.first = first;
    std::vector<int> ticks{first};
    while (ticks.back() < length - 1) {
        const int at = ticks.back();
        int next = at + 1;
        for (int n = MAXEXPONENT; n >= 0; n--) {
            const int end = at + (1 << n);
            if (end > length - 1) continue;
            bool crosses = false;
            for (int tag : tags) crosses |= tag > at && tag < end;
            if (crosses) continue;
            if (n > 0 && steperror(c, v[static_cast<size_t>(at)], v[static_cast<size_t>(end)], n,
                                   ref, speed, static_cast<size_t>(at)) > 1.0)
                continue;
            next = end;
            break;
        }
        ticks.push_back(next);
    }
    out.ticks = ticks;
    for (size_t k = 0; k < ticks.size(); k++) {
        const Values &now = v[static_cast<size_t>(ticks[k])];
        std::vector<int16_t> vals(now.size() + 1);
        for (size_t i = 0; i < now.size(); i++) {
            int64_t d = now[i];
            if (k > 0) d -= v[static_cast<size_t>(ticks[k - 1])][i];
            if (i >= 3) d = wrapunits(d);
            if (d < INT16_MIN || d > INT16_MAX) {
                err = "a root value does not fit 16 bits";
                return false;
            }
            vals[i] = static_cast<int16_t>(d);
        }
        const int span = k == 0 ? ticks[0] + 1 : ticks[k] - ticks[k - 1];
        int n = 0;
        while ((1 << n) < span) n++;
        const bool tagged = std::find(tags.begin(), tags.end(), ticks[k]) != tags.end();
        vals.back() = static_cast<int16_t>(n | (tagged ? 0x100 : 0));
        out.keyframes.push_back(pack(vals));
        if (k > 0 && n > 0)
            out.worst =
                std::max(out.worst, steperror(c, v[static_cast<size_t>(ticks[k - 1])], now, n, ref,
                                              speed, static_cast<size_t>(ticks[k - 1])));
    }
    if (loop || seq.hastravel) {
        // A lap's travel: as written, or the gait's.
        Vec lap = seq.travel;
        if (!seq.hastravel && seq.hasgait)
            lap = seq.gait.kind == "side" ? Vec{seq.gait.travel, 0, 0} : Vec{0, 0, seq.gait.travel};
        out.travelx = static_cast<int16_t>(std::lround(lap[0] * UNITS));
        out.travelz = static_cast<int16_t>(std::lround(lap[2] * UNITS));
    } else {
        // Where the root goes from the first keyframe to the last.
        const Values &a = v[static_cast<size_t>(first)], &b = v.back();
        out.travelx = static_cast<int16_t>(-(b[0] - a[0]));
        out.travelz = static_cast<int16_t>(b[2] - a[2]);
    }
    return true;
}

} // namespace motion
