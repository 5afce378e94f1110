// Camera definitions and the camera files: loading the definition block, the phase table
// and the park's fly-in, finding definitions by name, the subject table and the evaluation
// of one definition into the working view that the blend layer applies.
#include "camera.h"

#include "anim.h"
#include "fixmath.h"
#include "gameblock.h"
#include "install.h"
#include "loadfile.h"
#include "mem.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Loaders copy raw file bytes into tables held here, and CAMERA_RunDefinition turns one table
// entry into a view. A run starts from the live view, moves the position toward its target, bounds
// it, aims from that new position, sets the view angles and hands the result to the blend layer.
// CAMERA_state carries the dirty, forced-cut and last-definition flags between runs, and the
// working view outlives each run so that a later definition can hold parts of it. The definitions
// must be loaded first, because a run with an empty table does nothing.
CAMERA_Def *CAMERA_defTable[CAMERA_MAXDEFS + 1] = {};
// Entries 0 to CAMERA_defCount - 1 of the table are non-null; the loops and range checks below
// rely on this.
int CAMERA_defCount = 0;
CAMERA_PhaseTable CAMERA_phaseTable{};
CAMERA_FlyIn CAMERA_flyIn{};
char CAMERA_loadError[160] = {};
int32_t CAMERA_groundPoint[3] = {};
int32_t CAMERA_statsActor = GAME_NONE;
int32_t CAMERA_seriesPoint[3] = {};
// Records how many integration steps the last spring follow took; nothing here reads it back.
int32_t CAMERA_springSteps = 0;

namespace {

// Owns the memory that every CAMERA_defTable entry points into, so the two must be replaced
// together. Running a definition can write to its record, and such changes last until the file is
// loaded again.
CAMERA_Def *defblock = nullptr; // "zgamecam.deg"
CAMERA_View work{};             // the working view of the definition being run

void loaderror(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// Each call overwrites the previous message, so a caller wanting both must report between them.
// Text beyond 159 characters is cut off.
void loaderror(const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(CAMERA_loadError, sizeof CAMERA_loadError, fmt, args);
    va_end(args);
}

int64_t clamp64(int64_t v, int64_t lo, int64_t hi) { return v < lo ? lo : v > hi ? hi : v; }
// Saturates rather than wraps, so an extreme coordinate stays on its own side instead of changing
// sign.
int32_t sat(int64_t v) { return int32_t(clamp64(v, INT32_MIN, INT32_MAX)); }
// a - b held to 32 bits: positions and fields come from files and snapshots.
int32_t sub(int64_t a, int64_t b) { return sat(a - b); }
// The 16.16 product rounded at bit 15, kept in 32 bits.
int32_t mul(int64_t a, int64_t b) { return sat((a * b + 0x8000) >> 16); }

// Signed 16-bit angle difference a - b, -0x8000..0x7FFF.
int32_t angdiff(int32_t a, int32_t b) { return int32_t(int16_t(uint16_t(uint32_t(a) - uint32_t(b)))); }

// Yaw is 0 toward +z and grows toward -x, with 0x10000 to a turn: a point at equal distances along
// -x and +z gives 0x2000. Pitch is the rise over the horizontal distance, positive when the target
// is higher.
void towardpoint(const int32_t *from, const int32_t *to, int32_t *yaw, int32_t *pitch) {
    const int32_t dx = sub(to[0], from[0]), dy = sub(to[1], from[1]), dz = sub(to[2], from[2]);
    *yaw = fixatan2(sub(0, dx), dz) & 0xffff;
    *pitch = fixatan2(dy, fixhypot(dx, dz));
}

// Pulls an angle toward its range's middle by the parameter times how far out it lies
// (a fraction of the half range, held to +-1).
int32_t squeeze(int32_t angle, int32_t start, int32_t end, int32_t amount) {
    // The unsigned subtraction lets a range run across zero: start 0xF000 and end 0x1000 give a
    // width of 0x2000.
    const int32_t width = int32_t((uint32_t(end) - uint32_t(start)) & 0xffff);
    const int32_t half = width / 2;
    // An empty range, or one a single unit wide, has no half to divide by, so the angle is left
    // alone.
    if (half == 0) return angle;
    const int32_t middle = int32_t((uint32_t(start) + uint32_t(half)) & 0xffff);
    const int32_t off = angdiff(angle, middle);
    if (std::abs(off) <= half) return angle;
    // For a range of 0x1000 to 0x3000 the middle is 0x2000 and the half 0x1000. An angle of 0x3800
    // lies 0x1800 off the middle, the fraction is held to 0x10000, and the angle moves back by the
    // whole amount.
    const int64_t fraction = clamp64((int64_t(off) << 16) / half, -0x10000, 0x10000);
    return sub(angle, mul(amount, fraction));
}

// Clamps an angle into [start, end] (wrapped), to the nearer end when outside.
int32_t rangeclamp(int32_t angle, int32_t start, int32_t end) {
    // Equal ends mean that the definition sets no limit.
    if (start == end) return angle;
    const int32_t width = int32_t((uint32_t(end) - uint32_t(start)) & 0xffff);
    // Measured forward from the start, so a single comparison covers ranges that cross zero. With
    // 0x1000 to 0x3000, an angle of 0x3800 is at 0x2800, 0x800 past the end, and becomes 0x3000.
    const int32_t at = int32_t((uint32_t(angle) - uint32_t(start)) & 0xffff);
    if (at <= width) return angle;
    const int32_t pastEnd = at - width;        // beyond the end
    const int32_t beforeStart = 0x10000 - at;  // before the start
    // The result may differ from the stored limit by a whole turn: 0x0800 against a start of
    // 0x1000 gives -0xF000, the same direction. Following an angle uses the 16-bit difference, so
    // the extra turn has no effect there.
    const int64_t base = int64_t(angle) - at;  // the start, in the angle's own turn
    return sat(pastEnd <= beforeStart ? base + width : base);
}

} // namespace

const char *CAMERA_DefFileName(int derby) { return derby ? "zderbcam.def" : "zgamecam.def"; }
const char *CAMERA_PhaseFileName(int derby) { return derby ? "zderbcam.pha" : "zgamecam.pha"; }

// Replaces the whole table from a copy of the bytes, so the caller keeps its buffer. The first
// record of the file is skipped: definition 0 is the second record, and a file of ten records
// gives nine definitions.
int CAMERA_SetDefinitions(const void *bytes, int32_t size) {
    CAMERA_loadError[0] = 0;
    if (defblock) releasememadr(defblock);
    defblock = nullptr;
    // These pointers led into the block just released, so they are cleared before any early
    // return.
    std::fill(std::begin(CAMERA_defTable), std::end(CAMERA_defTable), nullptr);
    CAMERA_defCount = 0;
    // A negative size stands for a missing file. A present but empty file passes this test and
    // ends as a successful load of no definitions.
    if (!bytes || size < 0) {
        loaderror("no definition file");
        return 0;
    }
    if (size % CAMERA_DEFSIZE)
        loaderror("the definition file holds %d bytes, not whole 288-byte records: the last "
                  "%d bytes are dropped",
                  int(size), int(size % CAMERA_DEFSIZE));
    int records = size / CAMERA_DEFSIZE;
    // One record is taken off for the skipped first one. The cap leaves the last slot of the table
    // null, since the array has one entry more than CAMERA_MAXDEFS.
    int count = std::min(records - 1, CAMERA_MAXDEFS);
    if (count <= 0) return 1;
    defblock = static_cast<CAMERA_Def *>(
        reservememadr("zgamecam.deg", count * CAMERA_DEFSIZE, defaultheapflags));
    if (!defblock) {
        loaderror("no memory for the camera definitions");
        return 0;
    }
    std::memcpy(defblock, static_cast<const uint8_t *>(bytes) + CAMERA_DEFSIZE,
                size_t(count) * CAMERA_DEFSIZE);
    for (int i = 0; i < count; i++) {
        defblock[i].name[31] = 0; // a name always ends inside its field
        CAMERA_defTable[i] = &defblock[i];
    }
    CAMERA_defCount = count;
    return 1;
}

// Returns 0 for a short table but still keeps its whole four-byte words, with the rest zero: 10
// bytes give two words. Extra bytes at the end are ignored. The error text is not cleared here, so
// the caller does that first.
int CAMERA_SetPhaseTable(const void *bytes, int32_t size) {
    CAMERA_phaseTable = {};
    if (!bytes || size < int32_t(sizeof(CAMERA_PhaseTable))) {
        loaderror("the phase table holds %d bytes, not 432", int(bytes ? size : 0));
        if (bytes && size > 0) std::memcpy(&CAMERA_phaseTable, bytes, size_t(size) & ~size_t(3));
        return 0;
    }
    std::memcpy(&CAMERA_phaseTable, bytes, sizeof CAMERA_phaseTable);
    return 1;
}

// The file is an array of fixed-size records indexed by stadium. On failure the fly-in stays
// zeroed, and its count of 0 makes the director skip it.
int CAMERA_SetFlyIn(const void *bytes, int32_t size, int stadium) {
    CAMERA_flyIn = {};
    // Worked out in 64 bits so that a large stadium number cannot wrap to an offset that passes
    // the size test.
    const int64_t at = int64_t(stadium) * CAMERA_FLYINSIZE;
    if (!bytes || stadium < 0 || at + CAMERA_FLYINSIZE > size) {
        loaderror("the fly-in file holds no record for stadium %d", stadium);
        return 0;
    }
    std::memcpy(&CAMERA_flyIn, static_cast<const uint8_t *>(bytes) + at, sizeof CAMERA_flyIn);
    // The count comes from the file and bounds the loops over the view array, so both ends are
    // limited before use.
    if (CAMERA_flyIn.count < 0) CAMERA_flyIn.count = 0;
    if (CAMERA_flyIn.count > CAMERA_FLYINVIEWS) {
        loaderror("the fly-in of stadium %d has %d views: 10 are used", stadium,
                  int(CAMERA_flyIn.count));
        CAMERA_flyIn.count = CAMERA_FLYINVIEWS;
    }
    for (int i = 0; i < CAMERA_flyIn.count; i++) {
        // Every view takes its angles from the record's one zoom, replacing whatever the file held
        // there. Zoom is 16.16, so 0x10000 gives CAMERA_HANGLE itself and 0x8000 gives half of it.
        CAMERA_flyIn.view[i].horizontalAngle = mul(CAMERA_flyIn.zoom, CAMERA_HANGLE);
        CAMERA_flyIn.view[i].verticalAngle = mul(CAMERA_flyIn.zoom, CAMERA_VANGLE);
    }
    return 1;
}

namespace {
// Loads a whole file of the data folder through the file layer; null when missing.
void *loaddata(const char *name, int32_t *size) {
    // The caller owns the returned block and must release it with releasememadr.
    void *block = loadfilequiet(INSTALL_DataPath(name), defaultheapflags);
    *size = block ? memblocksize(block) : 0;
    return block;
}
void report() {
    if (CAMERA_loadError[0]) std::fprintf(stderr, "cameras: %s\n", CAMERA_loadError);
}
} // namespace

// Reads the definition file again even when everything is already loaded, and leaves the phase
// table and fly-in as they are.
int CAMERA_LoadDefinitions() {
    const int derby = GAME_state[GAME_DERBY] != 0;
    int32_t size = 0;
    void *file = loaddata(CAMERA_DefFileName(derby), &size);
    const int ok = CAMERA_SetDefinitions(file, file ? size : -1);
    // Comes after the load so that the file's name replaces the general message left there.
    if (!file) loaderror("%s cannot be read", CAMERA_DefFileName(derby));
    report();
    if (file) releasememadr(file);
    // A file with no usable definitions still counts as success; a missing file or failed
    // allocation does not.
    return ok && file;
}

// Loads once, and the result tells only whether the definitions loaded. Later calls return 1
// without looking at the derby flag, so changing between the two file sets here needs
// CAMERA_FreeDefinitions first.
int CAMERA_LoadFiles() {
    if (CAMERA_state.loaded) return 1;
    const int derby = GAME_state[GAME_DERBY] != 0;
    int32_t size = 0;
    void *phase = loaddata(CAMERA_PhaseFileName(derby), &size);
    // The phase and fly-in loaders leave old text in place on success, so without this clear an
    // earlier message would be printed again.
    CAMERA_loadError[0] = 0;
    CAMERA_SetPhaseTable(phase, phase ? size : 0);
    if (!phase) loaderror("%s cannot be read", CAMERA_PhaseFileName(derby));
    report();
    if (phase) releasememadr(phase);
    const int defs = CAMERA_LoadDefinitions();
    void *flyins = loaddata("zflyins.bin", &size);
    CAMERA_loadError[0] = 0;
    CAMERA_SetFlyIn(flyins, size, GAME_block.stadium);
    report();
    if (flyins) releasememadr(flyins);
    // Set even when a file was missing, so failed reads are not tried again until the definitions
    // are freed.
    CAMERA_state.loaded = 1;
    return defs;
}

// Resetting lastDef makes the next run count as a change of definition and therefore as a cut. The
// phase table and fly-in keep their contents until the next load.
void CAMERA_FreeDefinitions() {
    if (defblock) releasememadr(defblock);
    defblock = nullptr;
    std::fill(std::begin(CAMERA_defTable), std::end(CAMERA_defTable), nullptr);
    CAMERA_defCount = 0;
    CAMERA_state.loaded = 0;
    CAMERA_state.lastDef = -1;
}

// The match is case-sensitive, and the first of two equal names wins. Stored names end by their
// 32nd byte, so a longer name finds nothing.
int CAMERA_FindDefinition(const char *name) {
    if (!name) return -1;
    for (int i = 0; i < CAMERA_defCount; i++)
        if (std::strncmp(CAMERA_defTable[i]->name, name, 32) == 0) return i;
    return -1;
}

// An out-of-range number falls back to definition 0, as in CAMERA_RunDefinition; null comes back
// only when the table is empty.
const CAMERA_Def *CAMERA_Definition(int number) {
    if (number < 0 || number >= CAMERA_defCount) number = 0;
    return CAMERA_defCount ? CAMERA_defTable[number] : nullptr;
}

// ---------------------------------------------------------------------------------------
// Subjects.

namespace {
// Turns a subject number into an actor index. Numbers 8 to 14 pick fielder slots 0 to 6 and 16 to
// 20 pick play actors 0 to 4, so subject 10 is slot 2.
int32_t subjectactor(int subject) {
    const GAME_Block &g = GAME_block;
    switch (subject) {
    case 4: return g.ballHolder;
    case 5: return g.pitcher;
    case 6: return g.batter;
    case 7: return g.catcher;
    case 15: return g.ballReceiver;
    case 23: return CAMERA_statsActor;
    case 24: return g.featuredActor;
    case 26: return g.controllers[0].actor;
    default:
        if (subject >= 8 && subject <= 14) return g.fielderSlots[subject - 8];
        if (subject >= 16 && subject <= 20) return g.playActors[subject - 16];
        return GAME_NONE;
    }
}
// Must accept exactly the numbers that subjectactor maps. The gaps at 21, 22 and 25 are fixed
// points handled in CAMERA_GetSubjectPosition.
bool actorsubject(int subject) {
    return (subject >= 4 && subject <= 20) || subject == 23 || subject == 24 || subject == 26;
}
} // namespace

// Returns 0 and leaves the output untouched when the subject is unknown or its actor is absent,
// which is why callers zero their arrays first. A null output just tests whether the subject
// exists.
int CAMERA_GetSubjectPosition(int subject, int32_t *out) {
    if (subject <= 0 || subject >= CAMERA_SUBJECTS) return 0;
    const int32_t *p = nullptr;
    if (actorsubject(subject)) {
        const GAME_Actor *a = GAME_ActorAt(subjectactor(subject));
        if (!a) return 0;
        p = a->position;
    } else {
        switch (subject) {
        case 1: p = BALL_state.position; break;
        case 2: p = BALL_state.landingPoint; break;
        case 3: p = BALL_state.targetPoint; break;
        case 21: p = CAMERA_groundPoint; break;
        case 22: p = BALL_state.launchPoint; break;
        case 25: p = CAMERA_seriesPoint; break;
        default: return 0;
        }
    }
    if (out) std::memcpy(out, p, 12);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Following and bounds.

void CAMERA_FollowChannel(int32_t *c, int32_t *v, int32_t target, int code, int cut, int ticks,
                          int32_t minSpeed, int32_t maxSpeed, int32_t minAccel, int32_t maxAccel,
                          int angle) {
    if (code < 0 || code > 4) code = CAMERA_FOLLOW_JUMP; // an unknown code jumps
    // Moves an angle's target to within half a turn of the current value, so the channel turns the
    // short way: from 0xF000 to 0x1000 the target becomes 0x11000, a turn of 0x2000.
    if (angle) target = sat(int64_t(*c) + angdiff(target, *c));
    // On a cut, codes 3 and 4 land on the target at once with no speed left, while the other
    // moving codes carry on from where they are.
    if (code == CAMERA_FOLLOW_JUMP || (cut && code >= 3)) {
        *c = target;
        *v = 0;
        return;
    }
    const int t = std::max(ticks, 0);
    if (code == CAMERA_FOLLOW_SPRING || code == CAMERA_FOLLOW_SPRINGCUT) {
        // Ten small steps per tick, with at most 15 ticks counted, so a long frame costs no more
        // than 150 steps.
        const int steps = std::min(t, 15) * 10;
        CAMERA_springSteps = steps;
        // The distance from the target in 16.16, the same scale as the velocity.
        int64_t e = (int64_t(*c) - target) * 65536;
        int32_t vel = *v;
        // The loop only shapes the velocity; its own error value is dropped. The channel then
        // moves once by the final velocity, rounded: 0x18000, or 1.5, moves it by 2.
        for (int i = 0; i < steps; i++) {
            const int64_t a = int64_t(mul(180000, vel)) + mul(35000, sat(e));
            e += mul(6553, vel);
            // Each step spans 6553/65536, about a tenth. The speed limits apply inside the loop,
            // so the following steps work from the limited speed.
            vel = int32_t(clamp64(vel - mul(6553, a), minSpeed, maxSpeed));
        }
        *v = vel;
        *c = sat(int64_t(*c) + ((int64_t(vel) + 0x8000) >> 16));
        return;
    }
    // Limited.
    const int64_t want = (int64_t(target) - *c) * 65536;
    int64_t nv;
    // This exact pair of limits means unlimited speed: the channel reaches its target in one call,
    // and the acceleration limits are not consulted.
    if (minSpeed == -CAMERA_JUMPSPEED && maxSpeed == CAMERA_JUMPSPEED) {
        *c = target;
        *v = sat(want);
        return;
    }
    // Limits are per tick in 16.16. With a maximum of 0x8000, two ticks and 10 units to go, the
    // move is held to 0x10000, which is 1 unit.
    nv = clamp64(want, int64_t(minSpeed) * t, int64_t(maxSpeed) * t);
    // Acceleration is measured from the velocity of the previous call. It is applied last, so it
    // wins where it conflicts with the speed limits.
    if (!(minAccel == -CAMERA_FREEACCEL && maxAccel == CAMERA_FREEACCEL))
        nv = clamp64(nv, int64_t(*v) + int64_t(minAccel) * t, int64_t(*v) + int64_t(maxAccel) * t);
    *v = sat(nv);
    *c = sat(int64_t(*c) + ((nv + 0x8000) >> 16));
}

// Keeps the camera inside a region with straight sides at minX and maxZ and a shaped corner around
// cornerX and cornerZ. Height is limited separately, and a maxY below minY counts as minY.
void CAMERA_ApplyBounds(const CAMERA_Def &d, int32_t *px, int32_t *py, int32_t *pz) {
    int64_t x = std::max<int64_t>(*px, d.minX);
    int64_t z = std::min<int64_t>(*pz, d.maxZ);
    int64_t X = x - d.cornerX, Z = z - d.cornerZ;
    const int64_t r = d.cornerRadius, r2 = r * r;
    // Together with the next line this keeps 2XZ at or below the radius squared, a hyperbola
    // around the corner. With a radius of 100 and X at -50, Z may go no lower than -100. The sign
    // tests also keep the divisors from being zero.
    if (X < 0) Z = std::max(Z, r2 / (2 * X));
    if (Z > 0) X = std::min(X, r2 / (2 * Z));
    // Rotates by an eighth of a turn, 46340/65536 being about 0.7071, so that U runs across the
    // corner's diagonal and V along it.
    int64_t U = ((Z - X) * 46340) >> 16, V = ((X + Z) * 46340) >> 16;
    // Where X is at least Z, the region is a strip two radii wide and cornerDepth deep. Points on
    // the other side skip the turn back and so gain no rounding error.
    if (U <= 0) {
        V = clamp64(V, -r, r);
        U = std::max<int64_t>(U, -int64_t(d.cornerDepth));
        X = ((V - U) * 46340) >> 16;
        Z = ((U + V) * 46340) >> 16;
    }
    *px = sat(X + d.cornerX);
    *pz = sat(Z + d.cornerZ);
    *py = int32_t(clamp64(*py, d.minY, std::max(d.minY, d.maxY)));
}

// ---------------------------------------------------------------------------------------
// Running a definition.

namespace {

// Each axis has its own mode, so one target may mix a fixed height with coordinates that follow
// the ball or the subject. Absent subjects count as the origin.
void positiontarget(const CAMERA_Def &d, int32_t *T) {
    int32_t B[3] = {}, S[3] = {};
    CAMERA_GetSubjectPosition(1, B);
    CAMERA_GetSubjectPosition(d.subject, S);
    const int32_t dx = sub(B[0], S[0]), dz = sub(B[2], S[2]);
    // The direction from the subject to the ball; subtracting a multiple of its sine in x and
    // adding its cosine in z moves toward the ball.
    const int32_t theta = fixatan2(sub(0, dx), dz);
    const int32_t D = fixhypot(dx, dz);
    const int32_t phi = fixatan2(sub(B[1], S[1]), D);
    const int32_t st = fixsin(theta), ct = fixcos(theta), sp = fixsin(phi);
    for (int axis = 0; axis < 3; axis++) {
        const int32_t p = d.param[axis], k = d.factor[axis];
        const int32_t oneminusk = sub(0x10000, k);
        int64_t t = 0;
        switch (d.positionMode[axis]) {
        case 1: t = int64_t(B[axis]) + p; break;
        case 2:
            t = axis == 0 ? int64_t(B[0]) + mul(p, st)
              : axis == 1 ? int64_t(B[1]) + mul(p, sp)
                          : int64_t(B[2]) + mul(p, ct);
            break;
        case 3: t = int64_t(mul(B[axis], oneminusk)) + p; break;
        case 4:
        case 8: {
            // Goes part of the way from the subject to the ball, then stops short by the
            // parameter. With a distance of 1000, a factor of 0x8000 and a parameter of 100, the
            // camera stands 400 from the subject. Mode 8 caps the reach before the parameter is
            // taken off.
            int64_t reach = mul(D, oneminusk);
            if (d.positionMode[axis] == 8) reach = std::min<int64_t>(reach, 2080);
            const int32_t r = sub(reach, p);
            t = axis == 0 ? int64_t(S[0]) - mul(r, st)
              : axis == 1 ? int64_t(S[1]) + mul(sub(B[1], S[1]), oneminusk) + p
                          : int64_t(S[2]) + mul(r, ct);
            break;
        }
        case 5:
            // Stands behind the subject on the line from the ball, and lower as the ball rises, so
            // that the ball is seen over the subject.
            t = axis == 0 ? int64_t(S[0]) + mul(p, st)
              : axis == 1 ? int64_t(S[1]) - mul(p, sp)
                          : int64_t(S[2]) - mul(p, ct);
            break;
        case 6:
        case 9: t = int64_t(S[axis]) + p; break;
        case 7: {
            const int32_t psi = fixatan2(sub(d.reference[0], S[0]), sub(S[2], d.reference[2]));
            t = axis == 0 ? int64_t(S[0]) + mul(p, fixsin(psi))
              : axis == 1 ? int64_t(S[1]) + p
                          : int64_t(S[2]) + mul(p, fixcos(psi));
            break;
        }
        default: t = p; break; // 0, and an unknown mode, stand at the parameter
        }
        T[axis] = sat(t);
    }
}

// Works out yaw and then pitch, each by its own mode. When the needed subject is missing, the
// incoming angle is kept, though still held to its range.
void lookangles(CAMERA_Def &d, int32_t *yaw, int32_t *pitch, int ticks) {
    // The position already moved and bounded in this run, so positions must be settled before the
    // angles are.
    const int32_t cam[3] = {work.x, work.y, work.z};
    int32_t P[3] = {}, Q[3] = {};
    const int hasP = CAMERA_GetSubjectPosition(d.lookSubject, P);
    const int hasQ = CAMERA_GetSubjectPosition(d.lookSubject2, Q);
    for (int which = 0; which < 2; which++) {
        const int mode = which == 0 ? d.yawMode : d.pitchMode;
        const int32_t param = which == 0 ? d.yawParam : d.pitchParam;
        int32_t y = *yaw, p = *pitch, result = which == 0 ? *yaw : *pitch;
        switch (mode) {
        case 0: result = param; break;
        case 1: towardpoint(cam, d.lookPoint, &y, &p); result = which ? p : y; break;
        case 2:
        case 6:
        case 7:
            if (hasP) towardpoint(cam, P, &y, &p), result = which ? p : y;
            break;
        case 3:
            if (which == 0) {
                y = *yaw;
                p = *pitch;
                // The tracker needs its subjects set beforehand, which CAMERA_RunDefinition does
                // on a cut when yaw mode is 3.
                CAMERA_TrackSubjects(cam, &y, &p, 0, ticks);
                result = y;
            } else {
                result = param;
            }
            break;
        case 4:
        case 9:
            if (hasP) towardpoint(cam, P, &y, &p), result = sat(int64_t(which ? p : y) + param);
            break;
        case 5:
        case 10:
            if (hasP) {
                // Here lookPoint is an offset from the subject, while mode 1 takes it as a place
                // in the park.
                const int32_t A[3] = {sat(int64_t(P[0]) + d.lookPoint[0]),
                                      sat(int64_t(P[1]) + d.lookPoint[1]),
                                      sat(int64_t(P[2]) + d.lookPoint[2])};
                towardpoint(cam, A, &y, &p);
                result = which ? p : y;
            }
            break;
        case 8:
            // Aims at the midpoint of both subjects, or at the first alone when the second is
            // absent. The second alone is not enough, and the angle then stays.
            if (hasP && hasQ) {
                const int32_t M[3] = {int32_t((int64_t(P[0]) + Q[0]) / 2),
                                      int32_t((int64_t(P[1]) + Q[1]) / 2),
                                      int32_t((int64_t(P[2]) + Q[2]) / 2)};
                towardpoint(cam, M, &y, &p);
                result = which ? p : y;
            } else if (hasP) {
                towardpoint(cam, P, &y, &p);
                result = which ? p : y;
            }
            break;
        case 11:
        case 12: {
            // The position subject's facing (1024 a turn) or, for 12, where his head looks:
            // joint 4's angles (8192 a turn), with the body's facing.
            const int32_t actor = d.subject >= 4 ? subjectactor(d.subject) : GAME_NONE;
            GAME_Actor *a = GAME_ActorAt(actor);
            const int16_t *joints =
                a && mode == 12 && a->anim.poseJoints > 4 ? ANIM_JointAngles(&a->anim) : nullptr;
            if (!a) {
                result = which == 0 ? *yaw : *pitch;
            } else if (mode == 11) {
                // Scales 1024 to a turn up to 65536: a facing of 256 becomes 16384, a quarter
                // turn. Pitch is level in this mode.
                result = which == 0 ? sat(int64_t(a->anim.facing) * 64) : 0;
            } else if (!joints) {
                result = which == 0 ? sat(int64_t(a->anim.facing) * 64 + param) : param;
            } else if (which == 0) {
                int64_t turn = int64_t(joints[4 * 4 + 2]) * 8 - 0x4000;
                if (a->anim.flags & ANIM_MIRRORED) turn = -turn;
                // Taking off 1024 less the facing equals adding the facing, apart from a whole
                // turn. A raw joint value of 2048 gives a head turn of 0; with a facing of 256 the
                // result is -49152, the same direction as 16384.
                result = sat(turn - (1024 - int64_t(a->anim.facing)) * 64 + param);
            } else {
                result = sat(int64_t(joints[4 * 4 + 0]) * 8 - 0x4000 + param);
            }
            break;
        }
        default: break; // unknown look modes keep the angle
        }
        // Mode 6 first pulls the angle in by its parameter; the hard limit below then handles what
        // still lies outside.
        if (mode == 6) {
            const int32_t s = d.rangeStart[which], e = d.rangeEnd[which];
            result = squeeze(result, s, e, param);
        }
        result = rangeclamp(result, d.rangeStart[which], d.rangeEnd[which]);
        if (which == 0) *yaw = result;
        else *pitch = result;
    }
}

// Chooses how wide the view is. The subject-framing modes reuse lookPoint as sizes and distances
// rather than as a place, and the other modes use the fixed zoom.
void viewangles(CAMERA_Def &d) {
    const int32_t cam[3] = {work.x, work.y, work.z};
    int32_t P[3] = {}, Q[3] = {};
    const int hasP = CAMERA_GetSubjectPosition(d.lookSubject, P);
    const int hasQ = CAMERA_GetSubjectPosition(d.lookSubject2, Q);
    int32_t h;
    if (d.yawMode == 7 || d.yawMode == 9 || d.yawMode == 10) {
        const int32_t dist =
            hasP ? fixlength({sub(P[0], cam[0]), sub(P[1], cam[1]), sub(P[2], cam[2])})
                 : d.lookPoint[1];
        // The nearest distance counted is lookPoint[1] and the farthest lookPoint[2], so the view
        // stops widening when the subject is close and stops narrowing when it is far. A width of
        // 80 at 400 gives about 11 degrees.
        const int32_t dd = std::max(dist, d.lookPoint[1]);
        // These minimums are written back into the loaded definition, not into a copy.
        d.lookPoint[0] = std::max(d.lookPoint[0], 80);
        d.lookPoint[2] = std::max(d.lookPoint[2], 160);
        h = fixatan2(d.lookPoint[0], std::min(d.lookPoint[2], dd));
    } else if (d.yawMode == 8) {
        if (hasP && hasQ) {
            const int32_t spread = fixlength({sub(P[0], Q[0]), sub(P[1], Q[1]), sub(P[2], Q[2])});
            // Frames the gap between the two subjects, at least 80 or lookPoint[0] wide, as seen
            // from the camera to their midpoint.
            const int32_t g = std::max(spread, std::max(d.lookPoint[0], 80));
            const int32_t L = std::max(d.lookPoint[2], 800);
            const int32_t mid[3] = {sub((int64_t(P[0]) + Q[0]) / 2, cam[0]),
                                    sub((int64_t(P[1]) + Q[1]) / 2, cam[1]),
                                    sub((int64_t(P[2]) + Q[2]) / 2, cam[2])};
            h = mul(fixatan2(std::min(L, g), fixlength({mid[0], mid[1], mid[2]})), d.zoom);
        } else {
            h = 3640;
        }
    } else {
        work.horizontalAngle = mul(d.zoom, CAMERA_HANGLE);
        work.verticalAngle = mul(d.zoom, CAMERA_VANGLE);
        return;
    }
    // Keeps a tiny zoom or a great distance from giving a view angle of zero.
    h = std::max(h, 1);
    work.horizontalAngle = h;
    // The vertical angle is about 0.767 of the horizontal one: 3640 gives 2790.
    work.verticalAngle = int32_t(int64_t(h) * 50244 / 65536);
}

const uint8_t nomask[3] = {0, 0, 0};

} // namespace

// Follows one definition for this frame and passes the view on. A change of definition, or the
// dirty flag, makes the run a cut, which restarts the following and may blend. Numbers out of
// range run definition 0.
void CAMERA_RunDefinition(int definition, int ticks) {
    if (!CAMERA_defCount) return;
    if (definition < 0 || definition >= CAMERA_defCount) definition = 0;
    CAMERA_Def &d = *CAMERA_defTable[definition];
    CAMERA_State &s = CAMERA_state;
    if (definition != s.lastDef) s.dirty = 1;
    s.lastDef = definition;
    const int cut = s.dirty != 0;
    if (cut) {
        // Copied before the working view is overwritten. Held parts come from what the last run
        // worked out, and the rest from the live view.
        const CAMERA_View previous = work;
        work = CAMERA_live;
        if (d.holdPosition) {
            work.x = previous.x, work.y = previous.y, work.z = previous.z;
            work.xRate = previous.xRate, work.yRate = previous.yRate, work.zRate = previous.zRate;
        }
        if (d.holdAngles) {
            work.yaw = previous.yaw, work.pitch = previous.pitch;
            work.yawRate = previous.yawRate, work.pitchRate = previous.pitchRate;
            work.horizontalAngle = previous.horizontalAngle;
            work.verticalAngle = previous.verticalAngle;
        }
    } else {
        work = CAMERA_live;
    }
    // A held position is worked out once on the cut and then left as the live view has it; the
    // angles below follow the same rule.
    if (cut || !d.holdPosition) {
        int32_t T[3];
        positiontarget(d, T);
        int32_t *c[3] = {&work.x, &work.y, &work.z};
        int32_t *v[3] = {&work.xRate, &work.yRate, &work.zRate};
        for (int a = 0; a < 3; a++)
            CAMERA_FollowChannel(c[a], v[a], T[a], d.follow[a], cut, ticks, d.minSpeed[a],
                                 d.maxSpeed[a], d.minAccel[a], d.maxAccel[a], 0);
        // Bounds come after following, so even a jump to the target ends inside the allowed
        // region.
        CAMERA_ApplyBounds(d, &work.x, &work.y, &work.z);
    }
    // Must precede lookangles, whose yaw mode 3 asks the tracker for an angle straight away.
    if (cut && d.yawMode == 3) CAMERA_SetTrackerSubjects(d.lookSubject, d.lookSubject2);
    if (cut || !d.holdAngles) {
        int32_t yaw = work.yaw, pitch = work.pitch;
        lookangles(d, &yaw, &pitch, ticks);
        CAMERA_FollowChannel(&work.yaw, &work.yawRate, yaw, d.angleFollow[0], cut, ticks,
                             d.minAngleSpeed[0], d.maxAngleSpeed[0], d.minAngleAccel[0],
                             d.maxAngleAccel[0], 1);
        CAMERA_FollowChannel(&work.pitch, &work.pitchRate, pitch, d.angleFollow[1], cut, ticks,
                             d.minAngleSpeed[1], d.maxAngleSpeed[1], d.minAngleAccel[1],
                             d.maxAngleAccel[1], 1);
    }
    viewangles(d);
    if (!cut) {
        if (d.holdAngles) CAMERA_SetLiveView(&work);
        else CAMERA_SetView(&work);
    } else {
        // The blended view starts without leftover speed in its held channels.
        if (d.holdPosition) work.xRate = work.yRate = work.zRate = 0;
        if (d.holdAngles) work.yawRate = work.pitchRate = 0;
        CAMERA_SetBlendMasks(d.holdPosition ? nullptr : nomask,
                             d.holdAngles ? nullptr : nomask);
        // A definition that holds nothing cuts straight over. One that holds a part blends to the
        // new view, unless a forced cut was requested.
        if ((!d.holdPosition && !d.holdAngles) || s.forcedCut) CAMERA_SetView(&work);
        else CAMERA_BlendTo(&work);
    }
    s.dirty = 0;
    s.forcedCut = 0;
    // A blend speed of -1 keeps the speed already in use.
    if (d.blendSpeed != -1) s.blendSpeed = d.blendSpeed;
}
