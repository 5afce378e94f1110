// Turning a sequence's keys (or its gait) into one pose per sequence tick.
#include "motionbuild.h"

#include <cstdio>

namespace motion {

namespace {

// Entries with a bankstyle are passed over, so an id shared with styled variants resolves to the
// plain one. The first match wins and null means there is none. The pointer leads into
// src.sequences, so it holds only while that list is unchanged.
const SeqDef *findsequence(const Sources &src, int id) {
    for (const SeqDef &s : src.sequences)
        if (s.id == id && s.bankstyle.empty()) return &s;
    return nullptr;
}

// A key's pose carried by its move and turn.
KeyPose placedkey(const Skeleton &skel, const Sources &src, const SeqDef &seq, const KeyLine &k,
                  bool &ok) {
    // An unknown pose clears ok and hands back the rest pose instead of stopping, so sampletrack
    // can go through every key and report each bad name before it fails. ok is never set back to
    // true here.
    auto it = src.poses.find(k.pose);
    if (it == src.poses.end()) {
        std::fprintf(stderr, "qvdata: %s:%d: sequence %s: unknown pose %s\n", seq.file.c_str(),
                     seq.line, seq.name.c_str(), k.pose.c_str());
        ok = false;
        return KeyPose{restpose(skel), {}};
    }
    KeyPose kp = resolve(skel, it->second.dirs, k.pose.c_str());
    // Only the root position and joint 0 need turning, since the other joints are relative to
    // their parents and follow. A reach target is a point, so it is turned and moved. aux is a
    // direction, so it is turned only.
    const Mat turn = yaw(k.turn);
    kp.pose.root = mul(turn, kp.pose.root) + k.move;
    kp.pose.local[0] = mul(turn, kp.pose.local[0]);
    for (Reach &r : kp.reaches) {
        r.target = mul(turn, r.target) + k.move;
        r.aux = mul(turn, r.aux);
    }
    return kp;
}

// Eases in and out: 0, 0.5 and 1 map to themselves, 0.25 gives about 0.156, and the slope is zero
// at both ends, so motion settles at each key.
double smooth(double u) { return u * u * (3 - 2 * u); }

} // namespace

// Tries a mirror first, then a gait, then keys. out.skel points into src, so src must outlive the
// track. After a false return the ticks may be empty or half done and must not be used.
bool sampletrack(const Sources &src, const SeqDef &seq, Track &out) {
    const Skeleton &skel = seq.umpire ? src.umpire : src.player;
    out.skel = &skel;
    out.ticks.clear();
    // A negative mirrorof means no mirroring. The source may be keyed or a gait but not itself a
    // mirror, which keeps the recursion to one level and rules out cycles.
    if (seq.mirrorof >= 0) {
        const SeqDef *from = findsequence(src, seq.mirrorof);
        if (!from || from->mirrorof >= 0) {
            std::fprintf(stderr,
                         "qvdata: %s:%d: sequence %d mirrors %d, which is not a plain sequence\n",
                         seq.file.c_str(), seq.line, seq.id, seq.mirrorof);
            return false;
        }
        Track t;
        if (!sampletrack(src, *from, t)) return false;
        for (const Pose &p : t.ticks) out.ticks.push_back(mirrorpose(skel, p));
        return true;
    }
    if (seq.hasgait) return gaittrack(src, seq, out);
    if (seq.keys.empty()) {
        std::fprintf(stderr, "qvdata: %s:%d: sequence %s has no keys\n", seq.file.c_str(), seq.line,
                     seq.name.c_str());
        return false;
    }
    bool ok = true;
    std::vector<KeyPose> keys;
    for (const KeyLine &k : seq.keys) keys.push_back(placedkey(skel, src, seq, k, ok));
    if (!ok) return false;
    // The last key sets the length, so a last key at tick 12 gives 13 ticks, 0 to 12. This relies
    // on the keys standing in ascending tick order.
    const int count = seq.keys.back().tick + 1;
    out.ticks.resize(static_cast<size_t>(count));
    // k is the last key at or before t and only moves forward. Where keys share a tick the later
    // one wins, and the next key is then strictly after t, so the division for u never meets zero.
    size_t k = 0;
    for (int t = 0; t < count; t++) {
        while (k + 1 < seq.keys.size() && seq.keys[k + 1].tick <= t) k++;
        // Ticks before the first key hold its pose, and a tick on a key takes that pose exactly.
        // With keys at 4 and 10, ticks 0 to 4 hold the first and tick 7 blends at u = 3/6 = 0.5.
        if (t <= seq.keys[k].tick || k + 1 >= seq.keys.size()) {
            out.ticks[static_cast<size_t>(t)] = keys[k].pose;
            continue;
        }
        const KeyLine &a = seq.keys[k], &b = seq.keys[k + 1];
        double u = static_cast<double>(t - a.tick) / (b.tick - a.tick);
        // The flag is read from the later key, so linear describes the stretch that arrives at a
        // key, not the one that leaves it.
        if (!b.linear) u = smooth(u);
        const KeyPose &ka = keys[k], &kb = keys[k + 1];
        Pose p = ka.pose;
        for (size_t j = 0; j < p.local.size(); j++)
            p.local[j] = slerp(ka.pose.local[j], kb.pose.local[j], u);
        p.root = lerp(ka.pose.root, kb.pose.root, u);
        // A reach carries through only if both keys have one of the same kind and side. Its target
        // then moves in a straight line, which blended joint angles alone would not give. Other
        // limbs keep the slerped joints.
        std::vector<Reach> between;
        for (const Reach &ra : ka.reaches)
            for (const Reach &rb : kb.reaches)
                if (ra.kind == rb.kind && ra.side == rb.side) {
                    Reach r = ra;
                    r.target = lerp(ra.target, rb.target, u);
                    r.aux = normal(lerp(ra.aux, rb.aux, u));
                    // Opposite directions cancel halfway: (1,0,0) and (-1,0,0) blend to zero at u
                    // = 0.5, which has no direction to normalise. The nearer key's aux is used
                    // instead.
                    if (length(r.aux) < 0.5) r.aux = u < 0.5 ? ra.aux : rb.aux;
                    between.push_back(r);
                }
        applyreaches(skel, p, between);
        out.ticks[static_cast<size_t>(t)] = p;
    }
    // Planted feet stay where they stood at the plant's first tick.
    for (const Plant &pl : seq.plants) {
        // A plant must cover at least two ticks, both ends within 0 to count - 1, because these
        // numbers index out.ticks below.
        if (pl.from < 0 || pl.to >= count || pl.from >= pl.to) {
            std::fprintf(stderr,
                         "qvdata: %s:%d: sequence %s: plant %d..%d lies outside the sequence\n",
                         seq.file.c_str(), seq.line, seq.name.c_str(), pl.from, pl.to);
            return false;
        }
        const int foot = skel.find(pl.side ? "rfoot" : "lfoot");
        // The ankle is measured on the finished tick, after blending and after plants listed
        // earlier. Tick pl.from itself stays as it is, and the ticks after it up to pl.to are bent
        // to match.
        const Posed f = fk(skel, out.ticks[static_cast<size_t>(pl.from)]);
        const Vec ankle = f.pos[static_cast<size_t>(foot)];
        const Mat frame = f.frame[static_cast<size_t>(foot)];
        for (int t = pl.from + 1; t <= pl.to; t++)
            plantleg(skel, out.ticks[static_cast<size_t>(t)], pl.side, ankle, frame);
    }
    return true;
}

// A procedural gait: the feet walk their track on the ground while the pelvis bobs, the
// trunk leans and twists against the arms' swing.
bool gaittrack(const Sources &src, const SeqDef &seq, Track &out) {
    const Skeleton &skel = seq.umpire ? src.umpire : src.player;
    const GaitDef &g = seq.gait;
    out.skel = &skel;
    out.ticks.clear();
    // Two ticks are the least that keep g.length - 1 from being zero in lap. The duty limits keep
    // both foot divisions, by duty and by 1 - duty, well away from zero.
    if (g.length < 2 || g.duty <= 0.05 || g.duty >= 0.95) {
        std::fprintf(stderr, "qvdata: %s:%d: gait of %s: length or duty out of range\n",
                     seq.file.c_str(), seq.line, seq.name.c_str());
        return false;
    }
    // upper points into upperpose, which is declared outside the if so that it lives through the
    // whole loop. Only its joint rotations are used, not its root or reaches.
    const Pose *upper = nullptr;
    KeyPose upperpose;
    if (!g.upper.empty()) {
        auto it = src.poses.find(g.upper);
        if (it == src.poses.end()) {
            std::fprintf(stderr, "qvdata: %s:%d: gait of %s: unknown pose %s\n", seq.file.c_str(),
                         seq.line, seq.name.c_str(), g.upper.c_str());
            return false;
        }
        upperpose = resolve(skel, it->second.dirs, g.upper.c_str());
        upper = &upperpose.pose;
    }
    const bool side = g.kind == "side";
    // With travel 40 and duty 0.6 the step is 24, so a planted foot goes from 12 ahead of the body
    // to 12 behind.
    const double step = g.travel * g.duty; // how far a planted foot slides back under the body
    const Vec pelvis = skel.joints[0].pos;
    const double ankle = skel.joints[static_cast<size_t>(skel.find("rfoot"))].pos[1];
    const char *upperjoints[] = {"abdomen",   "chest",    "neck",  "head",      "lclavicle",
                                 "lupperarm", "lforearm", "lhand", "rclavicle", "rupperarm",
                                 "rforearm",  "rhand",    "bat"};
    for (int t = 0; t < g.length; t++) {
        const double p = static_cast<double>(t) / g.length;
        const double lap = g.move ? g.travel * t / (g.length - 1) : 0;
        std::vector<Directive> dirs;
        Pose pose = restpose(skel);
        // The cosine runs twice a cycle, one bob for each foot's step, highest at p = 0 and 0.5.
        const double bob = g.bounce * std::cos(4 * PI * p);
        pose.root = pelvis + Vec{side ? lap : 0, g.height + bob, side ? 0 : lap};
        pose.local[0] =
            side ? euler(0, g.lean, 0) : euler(g.twist * 0.6 * std::sin(2 * PI * p), g.lean, 0);
        auto set = [&](const char *name, const Mat &m) {
            const int j = skel.find(name);
            if (j >= 0) pose.local[static_cast<size_t>(j)] = m;
        };
        // The trunk turns back past the pelvis. With twist 10 at p = 0.25 the pelvis turns 6 and
        // abdomen and chest -8 each, leaving the chest at about -10 and the head at about -4.
        const double tw = side ? 0 : g.twist * std::sin(2 * PI * p);
        set("abdomen", euler(-tw * 0.8, 0, 0));
        set("chest", euler(-tw * 0.8, 0, 0));
        set("neck", euler(tw * 0.3, -g.lean * 0.4, 0));
        set("head", euler(tw * 0.3, -g.lean * 0.4, 0));
        for (int s = 0; s < 2; s++) {
            // The right foot follows p and the left runs half a cycle apart.
            const double phase = std::fmod(p + (s ? 0.0 : 0.5), 1.0);
            double along, up;
            if (phase < g.duty) {
                along = step / 2 - phase / g.duty * step;
                up = 0;
            } else {
                // The swing starts and ends where the planted stretch ends and starts, so the foot
                // does not jump. Its lift peaks at r = 0.5.
                const double r = (phase - g.duty) / (1 - g.duty);
                along = -step / 2 + step * (r * r * (3 - 2 * r));
                up = g.lift * std::sin(PI * r);
            }
            // Inside this loop out is the foot's sideways offset and hides the Track parameter of
            // the same name.
            const double out = s ? g.width : -g.width;
            const Vec target =
                side ? Vec{lap + along + out, ankle + up, 0} : Vec{out, ankle + up, lap + along};
            const double armswing = g.arms * std::cos(2 * PI * phase);
            const char *l = s ? "r" : "l";
            set((std::string(l) + "upperarm").c_str(), euler(0, armswing, s ? -8 : 8));
            set((std::string(l) + "forearm").c_str(), euler(0, -g.elbow, 0));
            dirs.push_back({});
            Directive &d = dirs.back();
            d.kind = Directive::LEG;
            d.side = s;
            d.a = target;
            d.b = side ? Vec{0, 0, 1} : Vec{out * 0.02, 0, 1};
            d.haspole = true;
        }
        if (upper)
            for (const char *n : upperjoints) {
                // Runs after the twist and arm swing are set, so the named pose replaces them,
                // while pelvis and legs keep the gait.
                const int j = skel.find(n);
                if (j >= 0)
                    pose.local[static_cast<size_t>(j)] = upper->local[static_cast<size_t>(j)];
            }
        // Legs reach their targets; feet keep flat while planted and point the toe in swing.
        std::vector<Reach> reaches;
        for (const Directive &d : dirs) reaches.push_back({Directive::LEG, d.side, d.a, d.b});
        applyreaches(skel, pose, reaches);
        for (const Directive &d : dirs) {
            const int foot = skel.find(d.side ? "rfoot" : "lfoot");
            // The foot's angle is relative to the shin, so undoing the shin's frame leaves the
            // sole level whatever the knee does. This needs the legs already solved, hence fk
            // after applyreaches.
            const int shin = skel.joints[static_cast<size_t>(foot)].parent;
            const Posed f = fk(skel, pose);
            const double toe =
                d.a[1] > ankle + 0.5 ? 25 * (d.a[1] - ankle) / std::max(1.0, g.lift) : 0;
            pose.local[static_cast<size_t>(foot)] =
                mul(transpose(f.frame[static_cast<size_t>(shin)]), euler(0, toe, 0));
        }
        out.ticks.push_back(pose);
    }
    return true;
}

} // namespace motion
