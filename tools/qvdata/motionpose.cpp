// Skeletons, forward kinematics, reaching limbs and resolving the poses of the sources.
#include "motionbuild.h"

#include <cstdio>

namespace motion {

Mat identity() { return {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

// Vectors are columns, so mul(a, b) is the rotation that applies b first and then a.
Mat mul(const Mat &a, const Mat &b) {
    Mat r{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return r;
}

Vec mul(const Mat &a, Vec v) {
    return {a[0][0] * v[0] + a[0][1] * v[1] + a[0][2] * v[2],
            a[1][0] * v[0] + a[1][1] * v[1] + a[1][2] * v[2],
            a[2][0] * v[0] + a[2][1] * v[1] + a[2][2] * v[2]};
}

Mat transpose(const Mat &a) {
    Mat r{};
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i][j] = a[j][i];
    return r;
}

Mat fromcolumns(Vec x, Vec y, Vec z) {
    return {{{x[0], y[0], z[0]}, {x[1], y[1], z[1]}, {x[2], y[2], z[2]}}};
}
Vec column(const Mat &m, int c) { return {m[0][c], m[1][c], m[2][c]}; }

// Positive yaw turns +z toward +x: yaw(90) takes (0, 0, 1) to (1, 0, 0).
Mat yaw(double deg) {
    const double c = std::cos(rad(deg)), s = std::sin(rad(deg));
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}
Mat pitch(double deg) {
    const double c = std::cos(rad(deg)), s = std::sin(rad(deg));
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}
// Positive roll leans +y toward +x, the opposite sense to the usual right-handed turn about z.
Mat roll(double deg) {
    const double c = std::cos(rad(deg)), s = std::sin(rad(deg));
    return {{{c, s, 0}, {-s, c, 0}, {0, 0, 1}}};
}
// Roll is applied first, then pitch, then yaw.
Mat euler(double y, double p, double r) { return mul(yaw(y), mul(pitch(p), roll(r))); }

namespace {

using Quat = std::array<double, 4>; // w, x, y, z

// Each branch gets one component from the diagonal and divides the others by it, so the branch is
// chosen to keep that component well away from zero. A half turn about x has the diagonal 1, -1,
// -1 and trace -1, so the second branch runs with s = 4 and gives x = 1 and w = 0.
Quat toquat(const Mat &m) {
    const double tr = m[0][0] + m[1][1] + m[2][2];
    Quat q;
    if (tr > 0) {
        const double s = std::sqrt(tr + 1.0) * 2;
        q = {0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {(m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        const double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s};
    } else {
        const double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s};
    }
    return q;
}

Mat frommquat(Quat q) {
    const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    const double w = q[0] / n, x = q[1] / n, y = q[2] / n, z = q[3] / n;
    return {{{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
             {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
             {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}}};
}

// Rotation about a unit axis.
Mat axisangle(Vec axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return {{{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
             {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
             {t * x * z - s * y, t * y * z + s * x, t * z * z + c}}};
}

Vec anyperpendicular(Vec v) {
    const Vec a = std::fabs(v[0]) < 0.9 ? Vec{1, 0, 0} : Vec{0, 0, 1};
    return normal(cross(v, a));
}

// An orthonormal frame whose second axis is -dir and first axis as close to hinge as can be.
Mat hingeframe(Vec dir, Vec hinge) {
    const Vec y = dir * -1.0;
    Vec x = hinge - y * dot(hinge, y);
    if (length(x) < 1e-6) x = anyperpendicular(y);
    x = normal(x);
    return fromcolumns(x, y, cross(x, y));
}

} // namespace

Mat slerp(const Mat &a, const Mat &b, double u) {
    Quat qa = toquat(a), qb = toquat(b);
    double d = qa[0] * qb[0] + qa[1] * qb[1] + qa[2] * qb[2] + qa[3] * qb[3];
    // q and -q are the same rotation. Flipping one when the dot product is negative makes the
    // blend take the short way round.
    if (d < 0) {
        for (double &v : qb) v = -v;
        d = -d;
    }
    Quat q;
    // Close rotations are blended in a straight line, since sin(th) in the other branch goes to
    // zero and rounding can push d above 1, where acos has no result. frommquat restores the
    // length.
    if (d > 0.9995) {
        for (int i = 0; i < 4; i++) q[i] = qa[i] + (qb[i] - qa[i]) * u;
    } else {
        const double th = std::acos(d), s = std::sin(th);
        const double wa = std::sin((1 - u) * th) / s, wb = std::sin(u * th) / s;
        for (int i = 0; i < 4; i++) q[i] = qa[i] * wa + qb[i] * wb;
    }
    return frommquat(q);
}

Mat between(Vec a, Vec b) {
    a = normal(a);
    b = normal(b);
    const Vec axis = cross(a, b);
    const double s = length(axis), c = dot(a, b);
    // The cross product of parallel vectors gives no axis. The same direction needs no turn, and
    // opposite ones take a half turn about some perpendicular.
    if (s < 1e-9) return c > 0 ? identity() : axisangle(anyperpendicular(a), PI);
    return axisangle(axis * (1.0 / s), std::atan2(s, c));
}

int Skeleton::find(const std::string &n) const {
    for (size_t i = 0; i < joints.size(); i++)
        if (joints[i].name == n) return static_cast<int>(i);
    return -1;
}

// Identity rotations reproduce the skeleton as it was entered. Needs at least one joint, because
// the root position comes from joints[0].
Pose restpose(const Skeleton &s) {
    Pose p;
    p.local.assign(s.joints.size(), identity());
    p.root = s.joints[0].pos;
    return p;
}

// Walks the joints once, building each frame from its parent's, so a parent has to stand before
// its children in the list. Rest frames are all the identity, which is why the plain difference of
// two rest positions serves as the offset in the parent's frame.
Posed fk(const Skeleton &s, const Pose &p) {
    Posed r;
    r.frame.resize(s.joints.size());
    r.pos.resize(s.joints.size());
    for (size_t j = 0; j < s.joints.size(); j++) {
        const Joint &jt = s.joints[j];
        if (jt.parent < 0) {
            r.frame[j] = p.local[j];
            r.pos[j] = p.root;
        } else {
            const Joint &pj = s.joints[static_cast<size_t>(jt.parent)];
            r.frame[j] = mul(r.frame[static_cast<size_t>(jt.parent)], p.local[j]);
            r.pos[j] = r.pos[static_cast<size_t>(jt.parent)] +
                       mul(r.frame[static_cast<size_t>(jt.parent)], jt.pos - pj.pos);
        }
    }
    return r;
}

namespace {

// Sets a joint's absolute frame and stores it as a local rotation.
void setabsolute(const Skeleton &s, Pose &p, const Posed &f, int j, const Mat &absolute) {
    const int parent = s.joints[static_cast<size_t>(j)].parent;
    // Solves parent * local = absolute for local. The parent's frame in f has to match the current
    // pose, or the result is relative to an outdated parent. Under a parent at yaw(90), an
    // absolute identity is stored as yaw(-90).
    p.local[static_cast<size_t>(j)] =
        parent < 0 ? absolute : mul(transpose(f.frame[static_cast<size_t>(parent)]), absolute);
}

// Points a bone along dir with its bend axis near hinge.
Mat pointing(const Joint &jt, Vec dir, Vec hinge) {
    // The wanted frame times the inverse of the rest frame is the turn that carries the rest bone
    // onto dir and its hinge onto the new one.
    const Mat now = hingeframe(normal(dir), hinge);
    const Mat rest = hingeframe(jt.dir, jt.hinge);
    return mul(now, transpose(rest));
}

struct Limb {
    int upper, lower, end;
};

// Side 0 is left and other values are right; kinds other than ARM get the leg joints. An index is
// -1 when the skeleton lacks that joint.
Limb limbof(const Skeleton &s, int kind, int side) {
    const char *l = side ? "r" : "l";
    if (kind == Directive::ARM)
        return {s.find(std::string(l) + "upperarm"), s.find(std::string(l) + "forearm"),
                s.find(std::string(l) + "hand")};
    return {s.find(std::string(l) + "thigh"), s.find(std::string(l) + "shin"),
            s.find(std::string(l) + "foot")};
}

// Two-bone reach: the end joint to target, the middle joint toward the pole side.
void reach(const Skeleton &s, Pose &p, int kind, int side, Vec target, Vec pole) {
    const Limb lb = limbof(s, kind, side);
    if (lb.upper < 0 || lb.lower < 0 || lb.end < 0) return;
    Posed f = fk(s, p);
    const Joint &ju = s.joints[static_cast<size_t>(lb.upper)];
    const Joint &jl = s.joints[static_cast<size_t>(lb.lower)];
    const double a = length(jl.pos - ju.pos);
    const double b = length(s.joints[static_cast<size_t>(lb.end)].pos - jl.pos);
    const Vec S = f.pos[static_cast<size_t>(lb.upper)];
    Vec toT = target - S;
    double d = length(toT);
    // The distance is held just inside what the two bones can span, so the triangle below exists.
    // Bones of 10 and 9 allow 1.001 to 18.999: toward a target 25 away the limb goes almost
    // straight and stops short.
    const double lo = std::fabs(a - b) + 1e-3, hi = a + b - 1e-3;
    const Vec sh = d > 1e-9 ? toT * (1.0 / d) : Vec{0, -1, 0};
    if (d < lo) d = lo;
    if (d > hi) d = hi;
    Vec pp = pole - sh * dot(pole, sh);
    if (length(pp) < 1e-6) pp = anyperpendicular(sh);
    pp = normal(pp);
    // Law of cosines for the angle at the upper joint. With a, b and d all 10, ca is 0.5 and sa
    // about 0.866, so the middle joint lies 5 along the line and 8.66 out toward the pole.
    const double ca = (a * a + d * d - b * b) / (2 * a * d);
    const double sa = std::sqrt(std::max(0.0, 1 - ca * ca));
    const Vec E = S + sh * (a * ca) + pp * (a * sa);
    const Vec T = S + sh * d;
    // Elbows and knees bend opposite ways, so the cross product is swapped. For a limb hanging
    // down, an elbow pole at -z and a knee pole at +z both give a hinge of +x.
    const Vec hinge = kind == Directive::ARM ? normal(cross(sh, pp)) : normal(cross(pp, sh));
    const Mat upperabs = pointing(ju, E - S, hinge);
    setabsolute(s, p, f, lb.upper, upperabs);
    // The frames are out of date once the upper bone has turned, and the lower bone is stored
    // relative to them.
    f = fk(s, p);
    const Mat lowerabs = pointing(jl, T - E, hinge);
    setabsolute(s, p, f, lb.lower, lowerabs);
}

// The side of the middle joint of a limb in the pose as it is, as a pole.
Vec currentpole(const Skeleton &s, const Pose &p, int kind, int side, Vec fallback) {
    const Limb lb = limbof(s, kind, side);
    const Posed f = fk(s, p);
    const Vec S = f.pos[static_cast<size_t>(lb.upper)], E = f.pos[static_cast<size_t>(lb.lower)],
              T = f.pos[static_cast<size_t>(lb.end)];
    const Vec line = normal(T - S);
    Vec off = (E - S) - line * dot(E - S, line);
    // This close to the line the limb is almost straight and its bend side means little, so the
    // given fallback decides.
    if (length(off) < 0.3) return fallback;
    return normal(off);
}

Vec defaultpole(const Skeleton &s, const Pose &p, int kind, int side) {
    const Posed f = fk(s, p);
    const Mat body = f.frame[0];
    // The right side is +x. Knees point forward and slightly outward in the root's frame, elbows
    // out, down and back in the chest's frame, so both follow the body as it turns.
    const double out = side ? 1.0 : -1.0;
    if (kind == Directive::LEG) return mul(body, Vec{0.1 * out, 0, 1});
    return mul(f.frame[static_cast<size_t>(s.find("chest"))], normal(Vec{0.6 * out, -0.2, -1}));
}

// Grip: the right (top) hand's palm above the grip point, the left below, the bat along dir.
void grip(const Skeleton &s, Pose &p, Vec gripat, Vec dir) {
    dir = normal(dir);
    const int bat = s.find("bat");
    const int rhand = s.find("rhand"), lhand = s.find("lhand");
    if (bat < 0 || rhand < 0 || lhand < 0) return;
    const double palm =
        length(s.joints[static_cast<size_t>(bat)].pos - s.joints[static_cast<size_t>(rhand)].pos);
    for (int side = 1; side >= 0; side--) {
        const Vec at = gripat + dir * (side ? 1.9 : -1.9);
        const Posed f = fk(s, p);
        const Vec shoulder = f.pos[static_cast<size_t>(s.find(side ? "rupperarm" : "lupperarm"))];
        // The hand points from the shoulder toward its place on the bat with the part along the
        // bat removed, so it crosses the bat at a right angle. The wrist then goes one palm length
        // back.
        Vec hd = (at - shoulder) - dir * dot(at - shoulder, dir);
        hd = length(hd) > 1e-6 ? normal(hd) : anyperpendicular(dir);
        const Vec wrist = at - hd * palm;
        reach(s, p, Directive::ARM, side, wrist,
              currentpole(s, p, Directive::ARM, side, defaultpole(s, p, Directive::ARM, side)));
        const Posed g = fk(s, p);
        const int hand = side ? rhand : lhand;
        const Joint &jh = s.joints[static_cast<size_t>(hand)];
        const int fore = jh.parent;
        const Vec hinge = column(g.frame[static_cast<size_t>(fore)], 0);
        setabsolute(s, p, g, hand, pointing(jh, hd, hinge));
    }
    const Posed g = fk(s, p);
    const Joint &jb = s.joints[static_cast<size_t>(bat)];
    setabsolute(s, p, g, bat, pointing(jb, dir, column(g.frame[static_cast<size_t>(rhand)], 0)));
}

// With a valid joint the offset is added to its current position along the fixed axes, not turned
// with the joint. Otherwise d.a is itself the position.
Vec targetof(const Skeleton &s, const Pose &p, const Directive &d) {
    if (d.at < 0 || d.at >= static_cast<int>(s.joints.size())) return d.a;
    return fk(s, p).pos[static_cast<size_t>(d.at)] + d.a;
}

} // namespace

// Keeps the knee on its present side and sets the foot last, because the reach turns the shin and
// carries the foot with it. ankle and footframe are both absolute.
void plantleg(const Skeleton &s, Pose &pose, int side, Vec ankle, const Mat &footframe) {
    const Vec pole =
        currentpole(s, pose, Directive::LEG, side, defaultpole(s, pose, Directive::LEG, side));
    reach(s, pose, Directive::LEG, side, ankle, pole);
    const int foot = s.find(side ? "rfoot" : "lfoot");
    setabsolute(s, pose, fk(s, pose), foot, footframe);
}

// Runs legs, then arms, then the bat whatever the order of the list, so grip has the last word on
// both arms. aux is the pole for a limb and the bat's direction for a bat.
void applyreaches(const Skeleton &s, Pose &pose, const std::vector<Reach> &reaches) {
    for (int pass = 0; pass < 3; pass++)
        for (const Reach &r : reaches) {
            const int order = r.kind == Directive::LEG ? 0 : r.kind == Directive::ARM ? 1 : 2;
            if (order != pass) continue;
            if (r.kind == Directive::BAT) {
                grip(s, pose, r.target, r.aux);
                continue;
            }
            const int foot = s.find(r.side ? (r.kind == Directive::LEG ? "rfoot" : "rhand")
                                           : (r.kind == Directive::LEG ? "lfoot" : "lhand"));
            // The foot or hand keeps the absolute frame it had before the reach; otherwise it
            // would turn along with the shin or forearm.
            const Mat endframe = fk(s, pose).frame[static_cast<size_t>(foot)];
            reach(s, pose, r.kind, r.side, r.target, r.aux);
            setabsolute(s, pose, fk(s, pose), foot, endframe);
        }
}

namespace {
// A later reach of the same limb replaces an earlier one.
void keepreach(std::vector<Reach> &reaches, const Reach &r) {
    for (Reach &old : reaches)
        if (old.kind == r.kind && old.side == r.side) {
            old = r;
            return;
        }
    reaches.push_back(r);
}
} // namespace

// Plain joint rotations are gathered first, because the reaches after them start from the
// resulting frames. where is just a label for the message about a missing bat.
KeyPose resolve(const Skeleton &s, const std::vector<Directive> &dirs, const char *where) {
    KeyPose kp;
    Pose &p = kp.pose;
    p = restpose(s);
    Mat body = identity();
    const int count = static_cast<int>(s.joints.size());
    for (const Directive &d : dirs) {
        // Joint indices were looked up in the player skeleton, so in a smaller one they can lie
        // past the end; such a line is skipped here.
        if (d.joint >= count || d.at >= count) continue;
        switch (d.kind) {
            case Directive::ROOT: p.root = s.joints[0].pos + d.a; break;
            case Directive::BODY: body = euler(d.a[0], d.a[1], d.a[2]); break;
            case Directive::JOINT:
                if (d.joint >= 0)
                    p.local[static_cast<size_t>(d.joint)] = euler(d.a[0], d.a[1], d.a[2]);
                break;
            // Multiplies on the right, so the extra turn is about the joint's already turned axes.
            // A later plain line for the same joint replaces it.
            case Directive::ADDJOINT:
                if (d.joint >= 0)
                    p.local[static_cast<size_t>(d.joint)] =
                        mul(p.local[static_cast<size_t>(d.joint)], euler(d.a[0], d.a[1], d.a[2]));
                break;
            // Shares the angles between neck and head: a yaw of 50 gives the neck 20 and the head
            // 30. Both replace earlier rotations of those joints.
            case Directive::LOOK: {
                const int neck = s.find("neck"), head = s.find("head");
                p.local[static_cast<size_t>(neck)] =
                    euler(d.a[0] * 0.4, d.a[1] * 0.4, d.a[2] * 0.4);
                p.local[static_cast<size_t>(head)] =
                    euler(d.a[0] * 0.6, d.a[1] * 0.6, d.a[2] * 0.6);
                break;
            }
            default: break;
        }
    }
    // The body turn goes on the left, outside the root's own rotation, and has to be in place
    // before the reaches measure positions.
    p.local[0] = mul(body, p.local[0]);
    // Legs, then feet, then arms and hands, then the bat.
    for (const Directive &d : dirs)
        if (d.kind == Directive::LEG) {
            const Vec t = targetof(s, p, d);
            const Vec pole = d.haspole ? d.b : defaultpole(s, p, Directive::LEG, d.side);
            reach(s, p, Directive::LEG, d.side, t, pole);
            // A reaching leg keeps its foot flat, pointing where the knee points.
            const Vec knee = normal(Vec{pole[0], 0, pole[2]});
            const double heading = length(knee) > 0.1 ? std::atan2(knee[0], knee[2]) * 180 / PI : 0;
            const int foot = s.find(d.side ? "rfoot" : "lfoot");
            setabsolute(s, p, fk(s, p), foot, yaw(heading));
            keepreach(kp.reaches, {Directive::LEG, d.side, t, pole});
        }
    for (const Directive &d : dirs)
        if (d.kind == Directive::FOOT) {
            // These angles are absolute, not relative to the shin, and override the flat foot a
            // leg line set above.
            const int foot = s.find(d.side ? "rfoot" : "lfoot");
            setabsolute(s, p, fk(s, p), foot, euler(d.a[0], d.a[1], d.a[2]));
        }
    for (const Directive &d : dirs)
        if (d.kind == Directive::ARM) {
            const Vec t = targetof(s, p, d);
            const Vec pole = d.haspole ? d.b : defaultpole(s, p, Directive::ARM, d.side);
            reach(s, p, Directive::ARM, d.side, t, pole);
            keepreach(kp.reaches, {Directive::ARM, d.side, t, pole});
        }
    for (const Directive &d : dirs) {
        if (d.kind == Directive::HAND && d.joint >= 0)
            p.local[static_cast<size_t>(d.joint)] = euler(d.a[0], d.a[1], d.a[2]);
        if (d.kind == Directive::HANDDIR) {
            const int hand = s.find(d.side ? "rhand" : "lhand");
            const Posed f = fk(s, p);
            const Joint &jh = s.joints[static_cast<size_t>(hand)];
            setabsolute(s, p, f, hand,
                        pointing(jh, d.a, column(f.frame[static_cast<size_t>(jh.parent)], 0)));
        }
    }
    for (const Directive &d : dirs)
        if (d.kind == Directive::BAT) {
            // grip moves both arms, so a bat line overrides the arm and hand lines handled before
            // it.
            const Vec g = targetof(s, p, d);
            grip(s, p, g, d.b);
            keepreach(kp.reaches, {Directive::BAT, 1, g, normal(d.b)});
        }
    for (const Directive &d : dirs)
        if (d.kind == Directive::BATDIR) {
            const int bat = s.find("bat");
            if (bat < 0) {
                std::fprintf(stderr, "qvdata: %s: the umpire skeleton has no bat\n", where);
                continue;
            }
            const Posed f = fk(s, p);
            const Joint &jb = s.joints[static_cast<size_t>(bat)];
            setabsolute(s, p, f, bat,
                        pointing(jb, d.a, column(f.frame[static_cast<size_t>(jb.parent)], 0)));
        }
    return kp;
}

Pose mirrorpose(const Skeleton &s, const Pose &p) {
    const Mat m = {{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    Pose r = p;
    r.root = {-p.root[0], p.root[1], p.root[2]};
    for (size_t j = 0; j < s.joints.size(); j++) {
        std::string n = s.joints[j].name;
        int other = static_cast<int>(j);
        // A name that begins with l or r but has no partner under the other letter keeps its own
        // rotation, mirrored in place.
        if (n.size() > 1 && (n[0] == 'l' || n[0] == 'r')) {
            const std::string swapped = std::string(1, n[0] == 'l' ? 'r' : 'l') + n.substr(1);
            const int o = s.find(swapped);
            if (o >= 0) other = o;
        }
        // Reflecting on both sides gives a proper rotation again, with yaw and roll negated and
        // pitch kept: yaw(30) becomes yaw(-30). Reading from p while writing r keeps a left and
        // right pair from overwriting each other.
        r.local[j] = mul(m, mul(p.local[static_cast<size_t>(other)], m));
    }
    return r;
}

} // namespace motion
