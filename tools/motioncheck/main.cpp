// The motion contract checker: reads the built motion banks through the game's own loader
// and stepper and checks what gameplay relies on: every sequence it starts exists with the
// right skeleton and flags, tags sit at the ticks the dispatcher acts on, throws release at
// their release frames with the hand moving toward the target, callbacks and catch windows
// fall inside their sequences, runs, slides, the dive and the walk-back travel, each
// pitcher delivery carries exactly one release tag, and the motions that must each be their
// own (a stance's moves between pitches, a pitching family's set-up, start and fidget, a
// motion number's delivery) are no byte copies of one another.
//
//   motioncheck DATAFOLDER     exit status 0 when every contract holds
#include "anim.h"
#include "fatal.h"
#include "loadfile.h"
#include "mem.h"
#include "r3dpictures.h"
#include "../toolusage.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int failures = 0;

void broken(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void broken(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::fprintf(stderr, "motioncheck: ");
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
    failures++;
}

// The tick at which each keyframe of a sequence ends, and whether it carries a tag.
struct Keys {
    std::vector<int> ends;
    std::vector<bool> tagged;
    int rootx = 0, rootz = 0;   // the root's x and z at the end (bank values)
    int firstx = 0, firstz = 0; // and in the first keyframe
};

Keys keysof(int id) {
    Keys k;
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    if (!h) return k;
    int tick = -1;
    const int count = 3 * h->joints + 4;
    for (int i = 0; i < h->keyframes; i++) {
        int32_t avail = 0;
        const uint8_t *bytes = ANIM_KeyframeBytes(id, i, &avail);
        int16_t v[3 * ANIM_MAXJOINTS + 4];
        if (!bytes || ANIM_DecodeKeyframe(v, count, bytes, avail) < 0) break;
        const uint16_t d = static_cast<uint16_t>(v[count - 1]);
        tick += 1 << (d & 0xFF);
        k.ends.push_back(tick);
        k.tagged.push_back((d >> 8) != 0);
        k.rootx = i == 0 ? v[0] : k.rootx + v[0];
        k.rootz = i == 0 ? v[2] : k.rootz + v[2];
        if (i == 0) {
            k.firstx = v[0];
            k.firstz = v[2];
        }
    }
    return k;
}

std::vector<int> tagticks(int id) {
    const Keys k = keysof(id);
    std::vector<int> out;
    for (size_t i = 0; i < k.ends.size(); i++)
        if (k.tagged[i]) out.push_back(k.ends[i]);
    return out;
}

bool hastag(int id, int tick) {
    const std::vector<int> t = tagticks(id);
    return std::find(t.begin(), t.end(), tick) != t.end();
}

const char *name(int id) {
    static char buf[16];
    if (id & ANIM_PITCHERBIT)
        std::snprintf(buf, sizeof buf, "0x%04x", id);
    else
        std::snprintf(buf, sizeof buf, "%d", id);
    return buf;
}

// A stand-in actor at the origin facing +z (facing 0), not mirrored, at scale 1.
ANIM_Part *actor(int id) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    ANIM_StandInActor &a = ANIM_standInActors[h && h->joints != ANIM_MAXJOINTS ? 20 : 0];
    a.position[0] = a.position[1] = a.position[2] = 0;
    a.part.flags = 0;
    a.part.widthScale = a.part.bodyScale = a.part.strideScale = 0x10000;
    ANIM_StartSequence(&a.part, id, 0, 0);
    return &a.part;
}

// World position (world units, 1/16 foot) of a joint at a frame, stepping from frame 0.
struct Player {
    ANIM_Part *part;
    int id;
    int frame = -1;
    explicit Player(int seq) : part(actor(seq)), id(seq) {}
    void at(int f, int joint, int32_t out[3]) {
        if (f < frame) {
            part = actor(id);
            frame = -1;
        }
        for (int g = frame + 1; g <= f; g++) {
            part->frame = g;
            ANIM_UpdateActor(part, ANIM_ActorPosition(part));
        }
        frame = f;
        ANIM_GetJointPosition(part, joint, out);
    }
};

// A sequence as it plays: its header (without where its keyframes lie) and the packed
// bytes of every keyframe. Two sequences with the same signature are byte copies.
std::string signature(int id) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    if (!h) return {};
    ANIM_SequenceHeader head = *h;
    head.keytable = 0;
    std::string sig(reinterpret_cast<const char *>(&head), sizeof head);
    const int count = 3 * h->joints + 4;
    for (int i = 0; i < h->keyframes; i++) {
        int32_t avail = 0;
        const uint8_t *bytes = ANIM_KeyframeBytes(id, i, &avail);
        int16_t v[3 * ANIM_MAXJOINTS + 4];
        const int used = bytes ? ANIM_DecodeKeyframe(v, count, bytes, avail) : -1;
        if (used < 0) break;
        sig.append(reinterpret_cast<const char *>(bytes), static_cast<size_t>(used));
    }
    return sig;
}

// The sequences of a group must each be a motion of its own.
void requiredistinct(const char *what, std::initializer_list<int> ids) {
    for (auto a = ids.begin(); a != ids.end(); ++a)
        for (auto b = a + 1; b != ids.end(); ++b)
            if (signature(*a) == signature(*b))
                broken("%s %s and %d are byte copies of each other; each must be its own", what,
                       name(*a), *b);
}

void requirelength(int id, int frames, const char *why) {
    const int length = ANIM_GetSequenceLength(id);
    if (length < frames)
        broken("sequence %s is %d ticks; %s needs at least %d", name(id), length, why, frames);
}

void requireflags(int id, uint32_t set, uint32_t clear, const char *what) {
    const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
    if (!h) return;
    if ((h->flags & set) != set)
        broken("sequence %s must carry flags 0x%x (%s)", name(id), set, what);
    if (h->flags & clear)
        broken("sequence %s must not carry flags 0x%x (%s)", name(id), clear, what);
}

// The throwing hand moves toward the target at the release: target direction in the
// character frame (x right, z forward at facing 0).
void requirerelease(int id, int release, double dx, double dz, double least) {
    if (!hastag(id, release))
        broken("throw %s has no tag at its release frame %d", name(id), release);
    requirelength(id, release + 2, "the release frame");
    if (ANIM_GetSequenceLength(id) < release + 2 || release < 3) return;
    Player p(id);
    int32_t a[3], b[3];
    p.at(release - 3, ANIM_J_RHAND, a);
    p.at(release, ANIM_J_RHAND, b);
    const double len = std::hypot(dx, dz);
    const double along = ((b[0] - a[0]) * dx + (b[2] - a[2]) * dz) / len / 3.0;
    if (along < least)
        broken(
            "throw %s: at its release frame %d the hand moves %.1f units a tick toward the target; at least %.1f",
            name(id), release, along, least);
}

void checkmain() {
    const ANIM_Skeleton *s1 = ANIM_GetSkeleton(1), *s2 = ANIM_GetSkeleton(2);
    if (!s1 || s1->joints != ANIM_PLAYERJOINTS)
        broken("the player skeleton must have %d joints", ANIM_PLAYERJOINTS);
    if (!s2 || s2->joints != ANIM_UMPIREJOINTS)
        broken("the umpire skeleton must have %d joints", ANIM_UMPIREJOINTS);

    // Every sequence: a player or umpire skeleton, a rate above 0, frames to play.
    for (int id = 0; id < ANIM_MAINSEQUENCES; id++) {
        const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
        if (!h) {
            broken("sequence %d is missing", id);
            continue;
        }
        const bool umpire = id >= 160 && id <= 167;
        if (h->joints != (umpire ? ANIM_UMPIREJOINTS : ANIM_PLAYERJOINTS))
            broken("sequence %d has %d joints; it is for %s", id, h->joints,
                   umpire ? "umpires" : "players");
        if (h->rate == 0) broken("sequence %d has rate 0", id);
        if (ANIM_GetSequenceLength(id) < 2) broken("sequence %d is shorter than two ticks", id);
        const Keys k = keysof(id);
        if (h->flags & ANIM_ABSROOT && (k.firstx != 0 || k.firstz != 0))
            broken("sequence %d moves the actor but its first keyframe puts the root off him", id);
        if (!(h->flags & (ANIM_LOOP | ANIM_ABSROOT)) &&
            (h->travelx != -(k.rootx - k.firstx) || h->travelz != k.rootz - k.firstz))
            broken("sequence %d: its header travel (%d, %d) is not where its root goes (%d, %d)",
                   id, h->travelx, h->travelz, -(k.rootx - k.firstx), k.rootz - k.firstz);
    }

    // The tags the dispatcher acts on sit where it expects them.
    int seq, tick;
    for (int i = 0; ANIM_DispatchTag(i, &seq, &tick); i++)
        if (!hastag(seq, tick)) broken("sequence %d has no tag at tick %d", seq, tick);

    // Batting: the stance tables, the swings, takes, bunts and reactions hold the bat.
    const int stances[4][12] = {{79, 49, 66, 73, 14, 56, 36, 49, 43, 88, 31, 73},
                                {80, 51, 68, 75, 16, 59, 38, 51, 45, 89, 33, 75},
                                {84, 52, 71, 77, 17, 63, 40, 52, 46, 90, 34, 77},
                                {85, 53, 72, 78, 18, 64, 41, 53, 47, 91, 35, 78}};
    for (int kind = 0; kind < 4; kind++)
        for (int s : stances[kind])
            requireflags(s, ANIM_BAT | (kind == 0 ? ANIM_LOOP : 0), kind == 0 ? 0 : ANIM_LOOP,
                         "batting");
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 8, 27, 28, 29, 92, 93, 94})
        requireflags(s, ANIM_BAT, ANIM_LOOP, "batting, ends");
    // Each stance has its own motions between pitches (the tables name two stances twice).
    requiredistinct("stance", {79, 49, 66, 73, 14, 56, 36, 43, 88, 31});
    requiredistinct("stance variant", {80, 51, 68, 75, 16, 59, 38, 45, 89, 33});
    requiredistinct("step-out", {84, 52, 71, 77, 17, 63, 40, 46, 90, 34});
    requiredistinct("hold", {85, 53, 72, 78, 18, 64, 41, 47, 91, 35});
    requirelength(0, 16, "the contact swing's follow-through at 15");
    requirelength(2, 14, "the power swing's follow-through at 13");
    requirelength(6, 16, "the bunt's windows up to tick 15");
    // A swing reaches the plate: the barrel end sweeps toward the pitcher (forward, +z)
    // between the contact window's first and last tick.
    for (int s : {0, 2}) {
        Player p(s);
        int32_t a[3], b[3];
        p.at(2, ANIM_J_BAT, a);
        p.at(5, ANIM_J_BAT, b);
        if (b[2] - a[2] < 2)
            broken("swing %d: the hands do not come through between ticks 2 and 5", s);
    }

    // Runs and walks loop and carry the runner forward; brakes, slides, the dive and the
    // walk-back travel.
    for (int s : {9, 10, 11, 106, 107, 108, 156, 157}) {
        requireflags(s, ANIM_LOOP, ANIM_ABSROOT, "a run or walk lap");
        const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(s);
        if (h && (h->travelz < 64 || std::abs(h->travelx) > h->travelz / 4))
            broken("run %d travels (%d, %d) a lap; it must carry the runner forward", s, h->travelx,
                   h->travelz);
    }
    int32_t tx, tz;
    for (int s : {112, 114, 123, 214, 146}) {
        ANIM_GetRootTravel(s, &tx, &tz);
        if (tz < 40) broken("sequence %d travels %d units forward; it must carry the body", s, tz);
    }
    for (int s : {100, 101}) {
        requireflags(s, ANIM_ABSROOT, ANIM_LOOP, "a lead shuffle moves the runner");
        ANIM_GetRootTravel(s, &tx, &tz);
        if (std::abs(tx) < 16)
            broken("shuffle %d moves %d units sideways; a step is wanted", s, tx);
    }
    ANIM_GetRootTravel(100, &tx, &tz);
    int32_t tx2, tz2;
    ANIM_GetRootTravel(101, &tx2, &tz2);
    if ((tx > 0) == (tx2 > 0)) broken("shuffles 100 and 101 must step to opposite sides");
    requireflags(123, ANIM_ABSROOT, ANIM_LOOP, "the dive carries the fielder to the ball");
    requireflags(146, ANIM_ABSROOT, ANIM_LOOP, "the wall leap carries the fielder");
    for (int s : {112, 114}) requireflags(s, 0, ANIM_LOOP | ANIM_ABSROOT, "a slide");
    // The slide's touch: the lead foot (114) or hand (112) reaches the end of the travel
    // within 13 units at the touch frame, as the runner's tag check asks.
    const struct {
        int seq, frame, joint;
    } touches[] = {{114, 17, ANIM_J_RFOOT}, {112, 13, ANIM_J_RHAND}};
    for (const auto &t : touches) {
        requirelength(t.seq, t.frame + 1, "the touch frame");
        if (ANIM_GetSequenceLength(t.seq) <= t.frame) continue;
        ANIM_GetRootTravel(t.seq, &tx, &tz);
        Player p(t.seq);
        int32_t best = 1 << 30;
        const int other = t.joint == ANIM_J_RFOOT ? ANIM_J_LFOOT : ANIM_J_LHAND;
        for (int j : {t.joint, other}) {
            int32_t q[3];
            p.at(t.frame, j, q);
            best = std::min(best, static_cast<int32_t>(std::hypot(q[0] - tx, q[2] - tz)));
        }
        if (best > 13)
            broken(
                "slide %d: at its touch frame %d the nearest hand or foot is %d units from the base",
                t.seq, t.frame, best);
    }

    // Throws release at the frames of the throw table, the hand moving toward the target.
    const struct {
        int seq, release;
        double dx, dz, least;
    } throws[] = {
        {128, 26, 0, -1, 5},  {133, 30, 1, 0, 5},  {131, 26, -1, 0, 5}, {129, 32, 0, 1, 5},
        {134, 44, 1, 0, 3},   {135, 41, -1, 0, 3}, {136, 19, 0, 1, 3},  {152, 18, 0, -1, 5},
        {155, 18, 1, 0, 5},   {154, 15, -1, 0, 5}, {153, 15, 0, 1, 5},  {127, 15, 0, 1, 6},
        {132, 15, 0, 1, 1.5}, {137, 9, 0, 1, 1.5}, {130, 10, 0, 1, 4},  {99, 40, 0, 1, 4},
    };
    for (const auto &t : throws) {
        requireflags(t.seq, 0, ANIM_LOOP | ANIM_ABSROOT, "a throw ends");
        requirerelease(t.seq, t.release, t.dx, t.dz, t.least);
    }
    // Start frames gameplay plays some motions from.
    const struct {
        int seq, start, before;
    } starts[] = {{152, 4, 18}, {153, 3, 15}, {154, 6, 15}, {155, 4, 18},
                  {132, 7, 15}, {99, 19, 40}, {122, 6, 8}};
    for (const auto &s : starts)
        requirelength(s.seq, s.before + 1, "a start frame before the release or catch");
    requirelength(123, 79, "the dive's throw frame 35 and its last tag at 78");
    // The fielders' dive reach is 0.5 and 0.7 of the dive's root travel: a dive that does not
    // carry the fielder leaves him no reach to dive for.
    {
        int32_t tx = 0, tz = 0;
        ANIM_GetRootTravel(123, &tx, &tz);
        const double travel = std::hypot(double(tx), double(tz));
        if (ANIM_GetSequenceHeader(123) && travel < 32)
            broken("the dive 123 carries the fielder %.0f units; its reach needs at least 32",
                   travel);
    }
    requirelength(118, 90, "its tag at 89");

    // Catches: the receiver's catch frames lie inside, and the glove is where the kind says.
    const struct {
        int seq, frame, lo, hi;
    } catches[] = {{120, 12, 50, 110}, {117, 15, 10, 110}, {121, 10, 10, 90}, {122, 8, -4, 40}};
    for (const auto &c : catches) {
        requirelength(c.seq, c.frame + 2, "the catch frame");
        requireflags(c.seq, 0, ANIM_LOOP, "a catch ends");
        if (ANIM_GetSequenceLength(c.seq) <= c.frame) continue;
        Player p(c.seq);
        int32_t g[3];
        p.at(c.frame, ANIM_J_LHAND, g);
        if (g[1] < c.lo || g[1] > c.hi)
            broken(
                "catch %d: the glove is %d units high at the catch frame %d; it belongs between %d and %d",
                c.seq, g[1], c.frame, c.lo, c.hi);
    }
    // The jump and the wall leap hold the glove high through their catch windows.
    const struct { int seq, from, to; } windows[] = {{144, 12, 20}, {146, 28, 36}};
    for (const auto &w : windows) {
        requirelength(w.seq, w.to + 2, "the catch window");
        if (ANIM_GetSequenceLength(w.seq) <= w.to) continue;
        Player p(w.seq);
        for (int f = w.from; f <= w.to; f++) {
            int32_t g[3];
            p.at(f, ANIM_J_LHAND, g);
            if (g[1] < 108) {
                broken(
                    "sequence %d: the glove is only %d units high at frame %d of its catch window",
                    w.seq, g[1], f);
                break;
            }
        }
    }

    // Umpires: their calls end, the stance loops, the frame callbacks fall inside.
    for (int s = 160; s <= 167; s++)
        requireflags(s, s == 166 ? ANIM_LOOP : 0, s == 166 ? 0 : ANIM_LOOP, "umpire motion");
    requirelength(163, 31, "the out call at 29");
    requirelength(165, 35, "the emphatic safe call at 33");
    requirelength(167, 23, "the safe call at 21");
    requirelength(99, 42, "the catcher's throw-back at 40");

    // Stances loop; the motions gameplay waits on to end do not.
    for (int s : {104, 140, 166}) requireflags(s, ANIM_LOOP, ANIM_ABSROOT, "a stance");
    for (int s : {95,  98,  109, 110, 113, 117, 118, 119, 120, 121, 122, 124, 125, 126,
                  138, 142, 143, 144, 147, 148, 149, 150, 151, 159, 209, 210, 214, 19,
                  20,  21,  22,  23,  24,  25,  26,  57,  65,  83,  86,  103, 105})
        requireflags(s, 0, ANIM_LOOP, "gameplay waits for its end");
    for (int s = 168; s <= 202; s++)
        requireflags(s, 0, ANIM_LOOP | ANIM_BAT, "a pitcher's motion ends");
    // Each pitching family has its own set-up, start and fidget.
    requiredistinct("windup set-up", {196, 198, 201, 190, 193});
    requiredistinct("windup start", {195, 199, 202, 189, 192});
    requiredistinct("windup fidget", {194, 197, 200, 188, 191});
    requiredistinct("stretch set-up", {170, 173, 176, 181, 182});
    requiredistinct("come set", {169, 172, 175, 178, 180});
    requiredistinct("stretch fidget", {171, 168, 174, 177, 179});
}

// The delivery of each motion-bank number as the banks hold it: the windup by the first
// number, the stretch by the second. Two numbers must not share one delivery.
std::map<int, std::pair<std::string, std::string>> windups, stretches; // number: bytes, bank

void requireown(std::map<int, std::pair<std::string, std::string>> &seen, int number,
                const std::string &sig, const std::string &bank, const char *what) {
    auto [it, fresh] = seen.emplace(number, std::make_pair(sig, bank));
    if (!fresh && it->second.first != sig)
        broken("%s: the %s of motion number %d differs from the one in %s", bank.c_str(), what,
               number, it->second.second.c_str());
    if (!fresh) return;
    for (const auto &[other, held] : seen)
        if (other != number && held.first == sig)
            broken("%s: the %s of motion number %d is a byte copy of number %d's (in %s)",
                   bank.c_str(), what, number, other, held.second.c_str());
}

void checkpitcherbank(const fs::path &file) {
    const std::string base = file.filename().string();
    int a = 0, b = 0;
    if (std::sscanf(base.c_str(), "yp%2d%2d.mot", &a, &b) != 2) return;
    if (!ANIM_LoadPitcherBankFile(file.c_str(), a * 100 + b)) {
        broken("%s does not load", base.c_str());
        return;
    }
    for (int s = 0; s < ANIM_PBANKSEQUENCES; s++) {
        const int id = ANIM_PITCHERBIT + s;
        const ANIM_SequenceHeader *h = ANIM_GetSequenceHeader(id);
        if (!h) {
            broken("%s has no sequence %s", base.c_str(), name(id));
            continue;
        }
        const std::vector<int> tags = tagticks(id);
        if (tags.size() != 1) {
            broken("%s: sequence %s carries %zu tags; a delivery has exactly one release",
                   base.c_str(), name(id), tags.size());
            continue;
        }
        requireflags(id, 0, ANIM_LOOP | ANIM_BAT, "a delivery ends");
        requirerelease(id, tags[0], 0, 1, 6);
    }
    requireown(windups, a, signature(ANIM_PITCHERBIT), base, "windup");
    requireown(stretches, b, signature(ANIM_PITCHERBIT + 1), base, "stretch");
}

std::string readall(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The 3D card's bank against the software one: the same bytes (sequences, skeletons and
// geometry) except the body models' texture bytes, each of which must lie inside the
// rectangle of its picture on the card's sheets.
void checkcardbank(const fs::path &softPath, const fs::path &cardPath) {
    const std::string soft = readall(softPath), card = readall(cardPath);
    if (soft.empty() || soft.size() != card.size()) {
        broken("bb99motx.mot holds %zu bytes, bb99mot.mot %zu", card.size(), soft.size());
        return;
    }
    auto word = [&](int m, int w) {
        int32_t v;
        std::memcpy(&v, soft.data() + ANIM_BODYRECORDS + 40 * m + 4 * w, 4);
        return v;
    };
    std::vector<uint8_t> texbyte(soft.size(), 0);
    int outside = 0;
    auto mark = [&](int m, size_t at, int slot, int corners) {
        const bool rigid = (word(m, 0) & 0xffff) == 0;
        const int picture = rigid ? R3D_RigidPicture(m) : R3D_SlotPicture(slot);
        const R3D_PictureSlot &r = R3D_pictureLayout[size_t(picture)];
        for (int k = 0; k < 2 * corners; k++) {
            if (at + size_t(k) >= card.size()) return;
            texbyte[at + size_t(k)] = 1;
            const int b = uint8_t(card[at + size_t(k)]);
            const bool v = k & 1;
            const int lo = rigid ? 256 * (v ? r.y : r.x) : 0;
            const int hi = lo + 256 * (v ? r.h : r.w);
            if ((b * r.sheetSize < lo || b * r.sheetSize > hi) && outside++ < 5)
                broken("bb99motx.mot: body model %d's texture byte at %zu (%d) leaves picture %d", m,
                       at + size_t(k), b, picture);
        }
    };
    for (int m = 0; m < ANIM_BODYMODELS; m++) {
        for (int t = 0; t < word(m, 6); t++) {
            const size_t at = size_t(ANIM_BODYAREA5 + word(m, 7) + ANIM_TRIANGLEBYTES * t);
            if (at + ANIM_TRIANGLEBYTES > soft.size()) break;
            mark(m, at + 8, int16_t(uint8_t(soft[at + 6]) | (uint8_t(soft[at + 7]) << 8)), 3);
        }
        for (int q = 0; q < word(m, 8); q++) {
            const size_t at = size_t(ANIM_BODYAREA6 + word(m, 9) + ANIM_QUADBYTES * q);
            if (at + ANIM_QUADBYTES > soft.size()) break;
            mark(m, at + 8, int16_t(uint8_t(soft[at + 16]) | (uint8_t(soft[at + 17]) << 8)), 4);
        }
    }
    for (size_t i = 0; i < soft.size(); i++)
        if (!texbyte[i] && soft[i] != card[i]) {
            broken("bb99motx.mot differs from bb99mot.mot at byte %zu, outside the texture bytes",
                   i);
            return;
        }
}

} // namespace

int main(int argc, char **argv) {
    const bool help = TOOL_HelpAsked(argc, argv);
    if (help || !TOOL_CheckOptions("motioncheck", argc, argv, 1, {}) || argc != 2) {
        std::FILE *to = help ? stdout : stderr;
        std::fprintf(to, "usage: motioncheck DATAFOLDER\n");
        return TOOL_UsageStatus(to);
    }
    const fs::path data = argv[1];
    // Library failures come back as results; the main heap exists before anything allocates.
    fatalreports.store(0);
    if (!ramheapexists()) initram();
    installcrchook();
    if (!ANIM_LoadMotionBankFile((data / "bb99mot.mot").c_str())) {
        std::fprintf(stderr, "motioncheck: the main bank does not load: %s\n", ANIM_bankError);
        return 1;
    }
    checkcardbank(data / "bb99mot.mot", data / "bb99motx.mot");
    ANIM_InitActors();
    checkmain();
    std::vector<fs::path> banks;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator(data, ec))
        if (e.path().filename().string().rfind("yp", 0) == 0 && e.path().extension() == ".mot")
            banks.push_back(e.path());
    std::sort(banks.begin(), banks.end());
    if (banks.empty()) broken("no pitcher banks in %s", data.c_str());
    for (const fs::path &b : banks) checkpitcherbank(b);
    ANIM_FreeMotionBank();
    if (failures) {
        std::fprintf(stderr, "motioncheck: %d contracts broken\n", failures);
        return 1;
    }
    std::printf("motioncheck: the main bank and %zu pitcher banks keep their contracts\n",
                banks.size());
    return 0;
}
