// Reading the motion sources: every *.txt of data/motion in name order, one statement per
// line. Top-level statements open a block that runs to the next one:
//   skeleton player|umpire   joints: NAME PARENT x y z tipx tipy tipz (inches)
//   bodies                   body shapes (motionbody.cpp)
//   macro NAME ... end       lines with $1, $2 ... ; "expand NAME args" pastes them
//   pose NAME [: BASE]       pose lines (below)
//   sequence ID NAME         a main-bank sequence
//   delivery STYLE windup|stretch NAME   a pitcher-bank sequence of a delivery style
//   previewsequence N NAME   sequence N (0..3) of the create screen's preview file
#include "motionbuild.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace motion {

namespace {

struct Line {
    std::string file;
    int number;
    std::vector<std::string> words;
};

// One object takes in all sources, so macros and poses carry over from file to file. process
// expands macros and hands the remaining lines to feed, which opens a block or passes the line to
// the open one. Pose lines stay as text until resolveposes. An error clears ok but reading mostly
// goes on, so one run can report several mistakes.
struct Reader {
    Sources &src;
    std::map<std::string, std::vector<Line>> macros;
    bool ok = true;

    enum Block { NONE, SKELETON, BODIES, POSE, SEQUENCE } block = NONE;
    Skeleton *skel = nullptr;
    // Points at the newest entry of src.sequences and is set again after each emplace_back.
    SeqDef *seq = nullptr;
    std::map<std::string, std::string> bases;
    std::map<std::string, std::vector<Line>> posebodies;
    // Poses in the order they were read, which the name-sorted maps do not keep.
    std::vector<std::string> poseorder;
    std::string currentpose;

    explicit Reader(Sources &s) : src(s) {}

    // Returns false so that a caller can report and leave in one statement. Nothing sets ok back
    // to true afterwards.
    bool fail(const Line &l, const std::string &what) {
        std::fprintf(stderr, "qvdata: %s:%d: %s\n", l.file.c_str(), l.number, what.c_str());
        ok = false;
        return false;
    }

    // The whole word has to be a number: strtod stops at the x of "12x", so *end is not 0 and the
    // word is refused.
    static bool number(const std::string &w, double &v) {
        char *end = nullptr;
        v = std::strtod(w.c_str(), &end);
        return end && *end == 0 && !w.empty();
    }

    // Extra words are not an error here; a caller that wants an exact count compares words.size()
    // itself. out must have room for count values.
    bool numbers(const Line &l, size_t from, size_t count, double *out) {
        if (l.words.size() < from + count)
            return fail(l, "expected " + std::to_string(count) + " numbers");
        for (size_t i = 0; i < count; i++)
            if (!number(l.words[from + i], out[i]))
                return fail(l, "not a number: " + l.words[from + i]);
        return true;
    }

    // Goes through double, so 3.0 and 1e2 are accepted as 3 and 100 while 2.5 is refused.
    bool integer(const Line &l, size_t at, int &out) {
        double v;
        if (at >= l.words.size() || !number(l.words[at], v) || v != std::floor(v))
            return fail(l, "expected a whole number");
        out = static_cast<int>(v);
        return true;
    }

    // The opening words win whatever block is open, so a joint or pose line cannot start with one
    // of them.
    void feed(const Line &l) {
        const std::string &w = l.words[0];
        if (w == "macro" || w == "expand" || w == "skeleton" || w == "bodies" || w == "pose" ||
            w == "sequence" || w == "delivery" || w == "previewsequence") {
            topic(l);
            return;
        }
        switch (block) {
            case SKELETON: joint(l); break;
            case BODIES: src.bodies += join(l) + "\n"; break;
            case POSE: posebodies[currentpose].push_back(l); break;
            case SEQUENCE: seqline(l); break;
            default: fail(l, "a line outside any block: " + w);
        }
    }

    static std::string join(const Line &l) {
        std::string s;
        for (const std::string &w : l.words) s += (s.empty() ? "" : " ") + w;
        return s;
    }

    void topic(const Line &l) {
        const std::string &w = l.words[0];
        // Closing the old block first means that after a bad header the following lines are
        // reported as outside any block, not added to the previous one.
        block = NONE;
        if (w == "skeleton") {
            if (l.words.size() != 2 || (l.words[1] != "player" && l.words[1] != "umpire")) {
                fail(l, "skeleton player or skeleton umpire");
                return;
            }
            skel = l.words[1] == "player" ? &src.player : &src.umpire;
            skel->name = l.words[1];
            skel->joints.clear();
            block = SKELETON;
        } else if (w == "bodies") {
            src.bodiesfile = l.file;
            block = BODIES;
        } else if (w == "pose") {
            // The colon has to be a word of its own: "pose a: b" has three words and is refused.
            if (l.words.size() != 2 && !(l.words.size() == 4 && l.words[2] == ":")) {
                fail(l, "pose NAME [: BASE]");
                return;
            }
            currentpose = l.words[1];
            if (posebodies.count(currentpose)) {
                fail(l, "pose " + currentpose + " is defined twice");
                return;
            }
            // The entry exists even if no lines follow, so an empty pose still counts as defined
            // and can be a base.
            posebodies[currentpose] = {};
            poseorder.push_back(currentpose);
            // Just the name is stored; resolveposes looks it up, so a base may be defined later or
            // in another file.
            if (l.words.size() == 4) bases[currentpose] = l.words[3];
            block = POSE;
        } else if (w == "sequence" || w == "delivery" || w == "previewsequence") {
            src.sequences.emplace_back();
            seq = &src.sequences.back();
            seq->file = l.file;
            seq->line = l.number;
            if (w == "sequence") {
                if (l.words.size() != 3 || !integer(l, 1, seq->id)) {
                    fail(l, "sequence ID NAME");
                    return;
                }
                seq->name = l.words[2];
            } else if (w == "previewsequence") {
                if (l.words.size() != 3 || !integer(l, 1, seq->preview) || seq->preview < 0) {
                    fail(l, "previewsequence N NAME");
                    return;
                }
                seq->name = l.words[2];
            } else {
                if (l.words.size() != 4 || (l.words[2] != "windup" && l.words[2] != "stretch")) {
                    fail(l, "delivery STYLE windup|stretch NAME");
                    return;
                }
                seq->bankstyle = l.words[1] + " " + l.words[2];
                seq->name = l.words[3];
            }
            block = SEQUENCE;
        }
    }

    void joint(const Line &l) {
        double v[6];
        if (l.words.size() != 8 || !numbers(l, 2, 6, v)) {
            fail(l, "NAME PARENT x y z tipx tipy tipz");
            return;
        }
        Joint j;
        j.name = l.words[0];
        // The parent is looked up among the joints read so far, so parents come before their
        // children, the order fk depends on. A dash marks a joint without a parent.
        j.parent = l.words[1] == "-" ? -1 : skel->find(l.words[1]);
        if (l.words[1] != "-" && j.parent < 0) {
            fail(l, "unknown parent " + l.words[1]);
            return;
        }
        j.pos = {v[0], v[1], v[2]};
        j.tip = {v[3], v[4], v[5]};
        j.len = length(j.tip - j.pos);
        // A bone of almost no length has no usable direction for the axes worked out below.
        if (j.len < 0.1) {
            fail(l, "a bone needs a length");
            return;
        }
        j.dir = normal(j.tip - j.pos);
        // The hinge is the x axis with its part along the bone removed. What is left is as long as
        // the sine of the angle between them, so a bone within about 11.5 degrees of x uses z
        // instead. A bone straight down gets (1, 0, 0), one along x gets (0, 0, 1).
        Vec h = Vec{1, 0, 0} - j.dir * dot(Vec{1, 0, 0}, j.dir);
        if (length(h) < 0.2) h = Vec{0, 0, 1} - j.dir * dot(Vec{0, 0, 1}, j.dir);
        j.hinge = normal(h);
        // The bone's own axes: x along it, z toward the front where it can be.
        Vec zref = std::fabs(j.dir[2]) > 0.9 ? Vec{0, 1, 0} : Vec{0, 0, 1};
        // For a bone straight down this gives z = (0, 0, 1) and y = (1, 0, 0). The reference
        // changes to the y axis when the bone itself runs nearly along z.
        Vec z = normal(zref - j.dir * dot(zref, j.dir));
        Vec y = cross(z, j.dir);
        j.axes = fromcolumns(j.dir, y, z);
        skel->joints.push_back(j);
    }

    bool side(const Line &l, size_t at, int &s) {
        if (at >= l.words.size() || (l.words[at] != "l" && l.words[at] != "r"))
            return fail(l, "expected l or r");
        s = l.words[at] == "r" ? 1 : 0;
        return true;
    }

    // Pose lines are resolved against a skeleton once all files are read.
    bool directive(const Skeleton &sk, const Line &l, std::vector<Directive> &out) {
        const std::string &w = l.words[0];
        // A good line adds one directive, or two for sym; a faulty line adds none, because out is
        // touched after the checks.
        Directive d;
        double v[6];
        // Reads the trailing options in any order, at JOINT and pole x y z, and writes them
        // straight into d. An "at" as the last word counts as unexpected.
        auto optional = [&](size_t from) -> bool {
            for (size_t i = from; i < l.words.size();) {
                if (l.words[i] == "at" && i + 1 < l.words.size()) {
                    d.at = sk.find(l.words[i + 1]);
                    if (d.at < 0) return fail(l, "unknown joint " + l.words[i + 1]);
                    i += 2;
                } else if (l.words[i] == "pole") {
                    double q[3];
                    if (!numbers(l, i + 1, 3, q)) return false;
                    d.b = normal({q[0], q[1], q[2]});
                    d.haspole = true;
                    i += 4;
                } else {
                    return fail(l, "unexpected " + l.words[i]);
                }
            }
            return true;
        };
        if (w == "root" || w == "body" || w == "look") {
            if (!numbers(l, 1, 3, v) || l.words.size() != 4)
                return fail(l, w + " takes three numbers");
            d.kind = w == "root"   ? Directive::ROOT
                     : w == "body" ? Directive::BODY
                                   : Directive::LOOK;
            d.a = {v[0], v[1], v[2]};
        } else if (w == "sym" || w == "add") {
            if (l.words.size() != 5 || !numbers(l, 2, 3, v))
                return fail(l, w + " JOINT yaw pitch roll");
            if (w == "add") {
                d.kind = Directive::ADDJOINT;
                d.joint = sk.find(l.words[1]);
                if (d.joint < 0) return fail(l, "unknown joint " + l.words[1]);
                d.a = {v[0], v[1], v[2]};
            } else {
                const int r = sk.find("r" + l.words[1]), lf = sk.find("l" + l.words[1]);
                if (r < 0 || lf < 0) return fail(l, "no joint pair " + l.words[1]);
                d.kind = Directive::JOINT;
                d.joint = r;
                d.a = {v[0], v[1], v[2]};
                out.push_back(d);
                d.joint = lf;
                // The mirror image in x keeps pitch and negates yaw and roll. Angles 10 20 5 go to
                // the right joint as they are and to the left one as -10 20 -5. The left directive
                // is added by the shared push at the end.
                d.a = {-v[0], v[1], -v[2]};
            }
        } else if (w == "arm" || w == "leg") {
            if (!side(l, 1, d.side) || !numbers(l, 2, 3, v) || !optional(5)) return false;
            d.kind = w == "arm" ? Directive::ARM : Directive::LEG;
            d.a = {v[0], v[1], v[2]};
        } else if (w == "foot" || w == "hand") {
            if (l.words.size() != 5 || !side(l, 1, d.side) || !numbers(l, 2, 3, v)) return false;
            d.kind = w == "foot" ? Directive::FOOT : Directive::HAND;
            d.joint = sk.find(std::string(d.side ? "r" : "l") + w);
            d.a = {v[0], v[1], v[2]};
        } else if (w == "handdir") {
            if (l.words.size() != 5 || !side(l, 1, d.side) || !numbers(l, 2, 3, v)) return false;
            d.kind = Directive::HANDDIR;
            d.a = {v[0], v[1], v[2]};
        } else if (w == "bat") {
            if (!numbers(l, 1, 6, v) || !optional(7)) return false;
            d.kind = Directive::BAT;
            d.a = {v[0], v[1], v[2]};
            d.b = {v[3], v[4], v[5]};
        } else if (w == "batdir") {
            if (l.words.size() != 4 || !numbers(l, 1, 3, v)) return false;
            d.kind = Directive::BATDIR;
            d.a = {v[0], v[1], v[2]};
        } else {
            // Other words are taken as joint names, so a joint called like a keyword above cannot
            // be turned this way.
            d.kind = Directive::JOINT;
            d.joint = sk.find(w);
            if (d.joint < 0) return fail(l, "unknown joint or pose line " + w);
            if (l.words.size() != 4 || !numbers(l, 1, 3, v)) return fail(l, w + " yaw pitch roll");
            d.a = {v[0], v[1], v[2]};
        }
        out.push_back(d);
        return true;
    }

    void seqline(const Line &l) {
        const std::string &w = l.words[0];
        double v[3];
        if (w == "flags") {
            // Set even when no flag names follow, which keeps an explicit empty set apart from a
            // missing line.
            seq->hasflags = true;
            for (size_t i = 1; i < l.words.size(); i++) {
                const std::string &f = l.words[i];
                // The bits are combined: loop and bat together give 0x41.
                if (f == "loop")
                    seq->flags |= 1;
                else if (f == "absroot")
                    seq->flags |= 2;
                else if (f == "rootfixed")
                    seq->flags |= 8;
                else if (f == "bat")
                    seq->flags |= 0x40;
                else
                    fail(l, "unknown flag " + f);
            }
        } else if (w == "rate") {
            integer(l, 1, seq->rate);
        } else if (w == "blend") {
            integer(l, 1, seq->blend);
        } else if (w == "umpire") {
            seq->umpire = true;
        } else if (w == "key") {
            KeyLine k;
            if (l.words.size() < 3 || !integer(l, 1, k.tick)) {
                fail(l, "key TICK POSE [move x y z] [turn deg] [linear]");
                return;
            }
            k.pose = l.words[2];
            for (size_t i = 3; i < l.words.size();) {
                if (l.words[i] == "move" && numbers(l, i + 1, 3, v)) {
                    k.move = {v[0], v[1], v[2]};
                    i += 4;
                } else if (l.words[i] == "turn" && numbers(l, i + 1, 1, v)) {
                    k.turn = v[0];
                    i += 2;
                } else if (l.words[i] == "linear") {
                    k.linear = true;
                    i++;
                } else {
                    fail(l, "unexpected " + l.words[i]);
                    return;
                }
            }
            // Ticks rise strictly, so a second key at the same tick is refused.
            if (!seq->keys.empty() && k.tick <= seq->keys.back().tick) {
                fail(l, "keys must come in tick order");
                return;
            }
            seq->keys.push_back(k);
        } else if (w == "tag") {
            for (size_t i = 1; i < l.words.size(); i++) {
                int t;
                // A bad word is reported and skipped, and the remaining tags are still read.
                if (integer(l, i, t)) seq->tags.push_back(t);
            }
        } else if (w == "plant") {
            Plant p{};
            if (side(l, 1, p.side) && integer(l, 2, p.from) && integer(l, 3, p.to))
                seq->plants.push_back(p);
        } else if (w == "travel") {
            if (numbers(l, 1, 2, v)) {
                seq->travel = {v[0], 0, v[1]};
                seq->hastravel = true;
            }
        } else if (w == "mirror") {
            integer(l, 1, seq->mirrorof);
        } else if (w == "same") {
            integer(l, 1, seq->sameas);
        } else if (w == "gait") {
            seq->hasgait = true;
            if (l.words.size() < 2) {
                fail(l, "gait KIND [name value]...");
                return;
            }
            GaitDef &g = seq->gait;
            g.kind = l.words[1];
            if (g.kind != "run" && g.kind != "side") fail(l, "gait run or gait side");
            // A last name without a value is left out by the loop condition and reported after the
            // loop.
            for (size_t i = 2; i + 1 < l.words.size(); i += 2) {
                const std::string &n = l.words[i];
                // upper and move take a word, so they are handled before the value is parsed as a
                // number. For move, anything but yes means false.
                if (n == "upper") {
                    g.upper = l.words[i + 1];
                    continue;
                }
                if (n == "move") {
                    g.move = l.words[i + 1] == "yes";
                    continue;
                }
                double x;
                if (!number(l.words[i + 1], x)) {
                    fail(l, "not a number: " + l.words[i + 1]);
                    return;
                }
                // The length is a whole number and a fraction is cut off, so 20.7 becomes 20.
                if (n == "length")
                    g.length = static_cast<int>(x);
                else if (n == "travel")
                    g.travel = x;
                else if (n == "duty")
                    g.duty = x;
                else if (n == "lift")
                    g.lift = x;
                else if (n == "height")
                    g.height = x;
                else if (n == "bounce")
                    g.bounce = x;
                else if (n == "lean")
                    g.lean = x;
                else if (n == "arms")
                    g.arms = x;
                else if (n == "elbow")
                    g.elbow = x;
                else if (n == "twist")
                    g.twist = x;
                else if (n == "width")
                    g.width = x;
                else
                    fail(l, "unknown gait setting " + n);
            }
            // gait and its kind make two words, so complete pairs leave the count even.
            if (l.words.size() % 2 != 0) fail(l, "gait settings come in pairs");
        } else {
            fail(l, "unknown sequence line " + w);
        }
    }

    void process(const std::vector<Line> &lines, int depth) {
        // Lines go in order, so a macro has to be defined before it is expanded. The lines of its
        // body are first checked when they are expanded.
        for (size_t i = 0; i < lines.size(); i++) {
            const Line &l = lines[i];
            if (l.words[0] == "macro") {
                if (l.words.size() != 2) {
                    fail(l, "macro NAME");
                    return;
                }
                std::vector<Line> body;
                size_t j = i + 1;
                // The first end closes the macro, so one definition cannot contain another.
                for (; j < lines.size() && lines[j].words[0] != "end"; j++)
                    body.push_back(lines[j]);
                if (j == lines.size()) {
                    fail(l, "macro without end");
                    return;
                }
                macros[l.words[1]] = body;
                i = j;
                continue;
            }
            if (l.words[0] == "expand") {
                // Files start at depth 0 and each expansion adds 1, so a macro that expands itself
                // is stopped instead of recursing without limit.
                if (depth > 8) {
                    fail(l, "macros nest too deep");
                    return;
                }
                auto it = macros.find(l.words.size() > 1 ? l.words[1] : "");
                if (it == macros.end()) {
                    fail(l, "unknown macro");
                    return;
                }
                std::vector<Line> out;
                for (const Line &m : it->second) {
                    Line e = m;
                    e.file = l.file + " (macro " + it->first + " from line " +
                             std::to_string(m.number) + ")";
                    e.number = l.number;
                    for (std::string &word : e.words) {
                        // The first argument is words[2], hence a - 1. Counting down replaces $12
                        // before $1, which would otherwise match the start of $12 and leave a
                        // stray 2. An argument is pasted inside its word and not split again. The
                        // unsigned index cannot wrap, since the loop stops at 1.
                        for (size_t a = l.words.size() - 1; a >= 2; a--) {
                            const std::string key = "$" + std::to_string(a - 1);
                            for (size_t at; (at = word.find(key)) != std::string::npos;)
                                word.replace(at, key.size(), l.words[a]);
                        }
                    }
                    out.push_back(e);
                }
                // Runs the pasted lines as if they stood here, so a macro may open blocks or
                // expand other macros.
                process(out, depth + 1);
                continue;
            }
            feed(l);
        }
    }

    void resolveposes() {
        for (const std::string &name : poseorder) {
            PoseDef def;
            def.name = name;
            // The pose lines of the base chain first, then its own.
            std::vector<const std::vector<Line> *> chain;
            // Collects from the pose down to its deepest base, and the loop at the end runs
            // backwards. With c based on b and b on a, the lines come out as a, b, c, so in
            // resolve a pose's own joint line replaces the one from its base.
            std::string at = name;
            // The limit ends the walk if bases refer to each other in a circle.
            for (int guard = 0; guard < 32; guard++) {
                chain.push_back(&posebodies[at]);
                auto b = bases.find(at);
                if (b == bases.end()) break;
                if (!posebodies.count(b->second)) {
                    std::fprintf(stderr, "qvdata: pose %s: unknown base pose %s\n", at.c_str(),
                                 b->second.c_str());
                    ok = false;
                    break;
                }
                at = b->second;
            }
            // Umpire poses name umpire joints; both skeletons share every joint but the bat.
            for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                for (const Line &l : **it) directive(src.player, l, def.dirs);
            // Stored even after a faulty line; the cleared ok is what makes readsources return
            // false.
            src.poses[name] = def;
        }
    }
};

bool readlines(const fs::path &file, std::vector<Line> &out) {
    std::ifstream f(file);
    if (!f) {
        std::fprintf(stderr, "qvdata: cannot read %s\n", file.c_str());
        return false;
    }
    std::string text;
    int n = 0;
    while (std::getline(f, text)) {
        // Counted before anything is skipped, so messages carry the line number of the file.
        n++;
        const size_t hash = text.find('#');
        // A # starts a comment anywhere in a line, even inside a word.
        if (hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line l{file.filename().string(), n, {}};
        for (std::string w; words >> w;) l.words.push_back(w);
        // Blank and comment lines are dropped here, so the code after this can read words[0]
        // without a check.
        if (!l.words.empty()) out.push_back(l);
    }
    return true;
}

} // namespace

bool readsources(const std::string &dir, Sources &src) {
    std::vector<fs::path> files;
    std::error_code ec;
    // With ec a missing directory gives an empty range and an error code, not an exception.
    for (const auto &e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
    if (ec || files.empty()) {
        std::fprintf(stderr, "qvdata: no motion sources in %s\n", dir.c_str());
        return false;
    }
    // Directory order is unspecified, while a macro must be read before it is used, so the sort
    // makes the result repeatable.
    std::sort(files.begin(), files.end());
    Reader r(src);
    for (const fs::path &f : files) {
        std::vector<Line> lines;
        if (!readlines(f, lines)) return false;
        // A block does not run on into the next file, so each file has to open its own.
        r.block = Reader::NONE;
        r.process(lines, 0);
    }
    if (src.player.joints.empty() || src.umpire.joints.empty()) {
        std::fprintf(stderr, "qvdata: the motion sources need a player and an umpire skeleton\n");
        return false;
    }
    // Waits for all files, because a base pose may be in a later one and joint names are looked up
    // in the player skeleton.
    r.resolveposes();
    return r.ok;
}

} // namespace motion
