// The motion builder of the data set: reads the motion sources in data/motion (skeletons,
// body shapes, a pose library and sequences written in a small keyframe language, with
// procedural gaits), poses them, picks keyframes, packs them and writes the main motion
// bank and the pitchers' delivery banks.
//
// Frames: sources are written in inches and degrees in the character frame: x to the
// actor's right, y up, z forward, the origin on the ground under the actor. Bank values
// are quarter world units (1/64 foot) and joint angles of 8192 to the turn.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace motion {

using Vec = std::array<double, 3>;
using Mat = std::array<std::array<double, 3>, 3>; // rows

constexpr double PI = 3.14159265358979323846;
constexpr double UNITS = 64.0 / 12.0; // quarter world units per inch
inline double rad(double deg) { return deg * PI / 180.0; }

inline Vec operator+(Vec a, Vec b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec operator-(Vec a, Vec b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec operator*(Vec a, double s) { return {a[0] * s, a[1] * s, a[2] * s}; }
inline double dot(Vec a, Vec b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec cross(Vec a, Vec b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(Vec a) { return std::sqrt(dot(a, a)); }
inline Vec normal(Vec a) {
    const double l = length(a);
    return l > 1e-12 ? a * (1.0 / l) : Vec{0, 0, 0};
}
inline Vec lerp(Vec a, Vec b, double u) { return a + (b - a) * u; }

Mat identity();
Mat mul(const Mat &a, const Mat &b);
Vec mul(const Mat &a, Vec v);
Mat transpose(const Mat &a);
Mat fromcolumns(Vec x, Vec y, Vec z);
Vec column(const Mat &m, int c);
// Rotations of the source language: yaw turns +z toward +x, pitch tips +y toward +z, roll
// tips +y toward +x. A joint's local rotation is yaw * pitch * roll.
Mat yaw(double deg);
Mat pitch(double deg);
Mat roll(double deg);
Mat euler(double y, double p, double r);
Mat slerp(const Mat &a, const Mat &b, double u);
// The rotation that takes unit vector a onto unit vector b by the shortest turn.
Mat between(Vec a, Vec b);

struct Joint {
    std::string name;
    int parent = -1;
    Vec pos{}; // rest position, inches
    Vec tip{}; // end of the bone at rest
    Vec dir{}; // unit rest direction
    double len = 0;
    Mat axes{};  // columns: the bone's own axes at rest (x along the bone)
    Vec hinge{}; // rest bend axis (x) made perpendicular to the bone
};

struct Skeleton {
    std::string name;
    std::vector<Joint> joints;
    int find(const std::string &name) const;
};

// Local rotations and the root position (inches): what keyframes carry.
struct Pose {
    std::vector<Mat> local;
    Vec root{};
};

// Forward kinematics: joint frames and positions in the character frame.
struct Posed {
    std::vector<Mat> frame;
    std::vector<Vec> pos;
};

Posed fk(const Skeleton &s, const Pose &p);
Pose restpose(const Skeleton &s);

// One line of a pose: a rotation, a reach, a grip.
struct Directive {
    enum Kind {
        ROOT,
        BODY,
        JOINT,
        ARM,
        LEG,
        FOOT,
        HAND,
        HANDDIR,
        BAT,
        BATDIR,
        LOOK,
        ADDJOINT
    } kind = JOINT;
    int joint = -1; // JOINT, ADDJOINT, HAND (the hand joint), FOOT, ARM, LEG (the limb's end joint)
    int side = 1;   // 0 left, 1 right
    int at = -1;    // reach targets relative to this joint's position
    Vec a{}, b{};   // parameters
    bool haspole = false;
};

struct PoseDef {
    std::string name;
    std::vector<Directive> dirs;
};

// What a key keeps besides its rotations, so that in-betweens reach the same way.
struct Reach {
    int kind; // Directive::ARM, LEG or BAT
    int side;
    Vec target; // wrist, ankle or grip (character frame, inches)
    Vec aux;    // pole, or the bat's direction
};

struct KeyPose {
    Pose pose;
    std::vector<Reach> reaches;
};

KeyPose resolve(const Skeleton &s, const std::vector<Directive> &dirs, const char *where);
// Applies reaches to a pose (used between keys); changes pose in place.
void applyreaches(const Skeleton &s, Pose &pose, const std::vector<Reach> &reaches);
// Puts one leg's ankle at target keeping the knee's side and the foot's frame.
void plantleg(const Skeleton &s, Pose &pose, int side, Vec ankle, const Mat &footframe);
Pose mirrorpose(const Skeleton &s, const Pose &p);

// A sequence as the sources describe it.
struct KeyLine {
    int tick = 0;
    std::string pose;
    Vec move{};          // extra root translation (x, y, z inches)
    double turn = 0;     // extra body yaw (degrees)
    bool linear = false; // linear easing into this key
};

struct Plant {
    int side, from, to;
};

struct GaitDef {
    std::string kind = "run"; // run | side
    int length = 32;
    double travel = 150; // inches per lap
    double duty = 0.35;  // share of the lap a foot is on the ground
    double lift = 12;    // foot lift, inches
    double height = -3;  // pelvis offset, inches
    double bounce = 1.5;
    double lean = 10;   // forward lean, degrees
    double arms = 45;   // arm swing, degrees
    double elbow = 90;  // elbow bend, degrees
    double twist = 8;   // torso twist, degrees
    double width = 3.5; // feet from the centre line, inches
    std::string upper;  // a pose whose upper body replaces the swinging arms
    bool move = false;  // the root carries the travel (one lap, not looping)
};

struct SeqDef {
    int id = -1;           // main-bank id, or -1
    int preview = -1;      // sequence of the create screen's preview file, or -1
    std::string bankstyle; // pitcher-bank style name and kind ("3 windup")
    std::string name;
    std::string file;
    int line = 0;
    bool umpire = false;
    uint16_t flags = 0;
    bool hasflags = false;
    int rate = 600;
    int blend = 0; // exponent of the first keyframe
    std::vector<KeyLine> keys;
    std::vector<int> tags;
    std::vector<Plant> plants;
    Vec travel{}; // laps: inches per lap (x, z)
    bool hastravel = false;
    int mirrorof = -1;
    int sameas = -1;
    bool hasgait = false;
    GaitDef gait;
};

struct Sources {
    Skeleton player, umpire;
    std::map<std::string, PoseDef> poses;
    std::vector<SeqDef> sequences; // main bank ids and pitcher styles
    std::string bodies;            // the body shape text
    std::string bodiesfile;
};

bool readsources(const std::string &dir, Sources &src);

// Per-tick poses of a sequence in the character frame.
struct Track {
    const Skeleton *skel = nullptr;
    std::vector<Pose> ticks;
};

bool sampletrack(const Sources &src, const SeqDef &seq, Track &out);
bool gaittrack(const Sources &src, const SeqDef &seq, Track &out);

// Bank values of one tick: root x, y, z and three angles per joint.
using Values = std::vector<int32_t>;

struct Encoded {
    std::vector<std::vector<uint8_t>> keyframes; // packed
    int length = 0;
    int first = 0;          // tick of the first keyframe (the ticks before blend in)
    std::vector<int> ticks; // the tick each keyframe ends at
    int16_t travelx = 0, travelz = 0;
    double worst = 0; // largest stray of the stepped keyframes, as a share of the allowed
};

// Data-frame joint offsets and rotations of a skeleton.
struct BankSkeleton {
    std::vector<int16_t> parents;
    std::vector<std::array<int16_t, 3>> offsets;
};
BankSkeleton bankskeleton(const Skeleton &s);
std::vector<Values> tovalues(const Skeleton &s, const Track &t);
bool encode(const Skeleton &s, const SeqDef &seq, const Track &t, Encoded &out, std::string &err);
std::vector<uint8_t> pack(const std::vector<int16_t> &values);

// Body models: 24 records and their six areas (with preview, the preview file's 4, their
// faces naming the preview's texture slots).
struct BodyModels {
    std::vector<std::array<int32_t, 10>> records; // offsets relative to their areas
    std::array<std::vector<uint8_t>, 6> areas;
};
bool buildbodies(const Sources &src, BodyModels &out, std::string &err, bool preview = false);

} // namespace motion
