// The ball's record and its launches: the stadium's surface, placing and giving the ball,
// throws and their solver, batted balls, deflections, and the pitch with its spin and aim
// correction.
#include "ball.h"

#include "atbat.h"
#include "crowd.h"
#include "fe.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "stadium.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The share of its speed a rolling ball keeps each tick (16.16) on ground that slows it by
// `slowing` ft/s^2. The roll loses a fixed share a tick, so the share is chosen to stop the
// ball where a steady slowing would, taken at a hard grounder's roll of 60 ft/s: a steady
// slowing a stops speed v in v^2/2a, a fixed loss k a tick stops it in v/k, so k = 2a/v, with
// v and a in units a tick (16 units a foot, 60 ticks a second).
constexpr int32_t rollkeep(int slowing) {
    constexpr int64_t unitsperfoot = 16, tickspersecond = 60, rollspeed = 60;
    const int64_t a = slowing * unitsperfoot * 65536 / (tickspersecond * tickspersecond);
    const int64_t v = rollspeed * unitsperfoot / tickspersecond;
    return int32_t(65536 - 2 * a / v);
}

// Surface rows: grass, artificial turf, and the dome of park 31: restitution, bounce
// friction and the rolling share. Grass slows a rolling baseball by about 10 ft/s^2 (a
// grounder at 60 ft/s rolls some 180 ft, through the infield), turf by about 6.
constexpr int32_t GRASS[3] = {19661, 58982, rollkeep(10)};
constexpr int32_t TURF[3] = {22938, 61604, rollkeep(6)};
static_assert(GRASS[2] == 65172 && TURF[2] == 65318);
constexpr int32_t DOME[3] = {29491, 64881, 65470};

constexpr bool isturf(int s) {
    for (int t : {2, 8, 12, 13, 20, 21, 23, 27, 29})
        if (s == t) return true;
    return false;
}

// Day and night drag, 1/65536.
constexpr void dragof(int s, int32_t *day, int32_t *night) {
    auto in = [s](std::initializer_list<int> l) {
        for (int v : l)
            if (v == s) return true;
        return false;
    };
    if (s == 0)
        *day = 194, *night = 203;
    else if (in({1, 32, 34}))
        *day = 189, *night = 203;
    else if (in({5, 6, 10, 17, 19, 22, 25}))
        *day = 189, *night = 198;
    else if (s == 8)
        *day = 180, *night = 180;
    else if (in({14, 35}))
        *day = 180, *night = 194;
    else if (s == 15)
        *day = 163, *night = 176;
    else if (in({16, 26}))
        *day = 198, *night = 203;
    else if (s == 31)
        *day = 2, *night = 2;
    else
        *day = 203, *night = 203; // 2-4, 7, 9, 11-13, 18, 20, 21, 23, 24, 27-30, 33
}

struct SurfaceTable {
    int32_t rows[BALL_SURFACEROWS][5];
};
constexpr SurfaceTable makesurfacetable() {
    SurfaceTable t{};
    for (int s = 0; s < BALL_SURFACEROWS; s++) {
        const int32_t *b = s == 31 ? DOME : isturf(s) ? TURF : GRASS;
        for (int i = 0; i < 3; i++) t.rows[s][i] = b[i];
        dragof(s, &t.rows[s][3], &t.rows[s][4]);
    }
    return t;
}
constexpr SurfaceTable SURFACES = makesurfacetable();

int32_t clamp32(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
int16_t clamp16(int64_t v) { return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// floor(sqrt(v)) of a 64-bit value: the double's root is within one of it, and is put
// right exactly, so the answer is the integer root whatever the rounding.
uint64_t isqrt64(uint64_t v) {
    uint64_t r = uint64_t(std::sqrt(double(v)));
    if (r > 0xFFFFFFFFu) r = 0xFFFFFFFFu;
    while (r * r > v) r--;
    while (r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= v) r++;
    return r;
}

// floor(sqrt(v)) of a 128-bit value.
unsigned __int128 isqrt128(unsigned __int128 v) {
    if (!(v >> 64)) return isqrt64(uint64_t(v));
    unsigned __int128 r = 0, bit = (unsigned __int128)1 << 126;
    while (bit > v) bit >>= 2;
    while (bit) {
        if (v >= r + bit) {
            v -= r + bit;
            r = (r >> 1) + bit;
        } else {
            r >>= 1;
        }
        bit >>= 2;
    }
    return r;
}
// The 16.16 square root of a 16.16 value (0 for negatives).
int32_t fixroot(int64_t v) {
    if (v <= 0) return 0;
    return clamp32(int64_t(isqrt128((unsigned __int128)v << 16)));
}

// The pitcher's roster side and slot, -1 when there is no pitcher with ratings.
bool pitcherslot(int *side, int *slot) {
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    if (!p || p->ratings < 0 || p->ratings >= 2 * GAME_ROSTERSLOTS) return false;
    *side = p->ratings / GAME_ROSTERSLOTS;
    *slot = p->ratings % GAME_ROSTERSLOTS;
    return true;
}

enum : int { ATTR_THROWS = 11 };

// The velocity of a launch at pitch and yaw (65536 a turn) and speed s (whole units).
void aimvelocity(int32_t pitch, int32_t yaw, int32_t s, int32_t *v) {
    const int64_t speed = int64_t(s) << 16;
    const int32_t cp = fixcos(pitch), sp = fixsin(pitch);
    v[0] = clamp32((int64_t(fixmul(-cp, fixsin(yaw))) * speed + 0x8000) >> 16);
    v[1] = clamp32((int64_t(sp) * speed + 0x8000) >> 16);
    v[2] = clamp32((int64_t(fixmul(cp, fixcos(yaw))) * speed + 0x8000) >> 16);
}

} // namespace

int32_t BALL_surface[5] = {};
const int32_t BALL_surfaceTable[BALL_SURFACEROWS][5] = {
#define ROW(i)                                                                                     \
    {                                                                                              \
        SURFACES.rows[i][0], SURFACES.rows[i][1], SURFACES.rows[i][2], SURFACES.rows[i][3],        \
            SURFACES.rows[i][4]                                                                    \
    }
    ROW(0),  ROW(1),  ROW(2),  ROW(3),  ROW(4),  ROW(5),  ROW(6),  ROW(7),  ROW(8),
    ROW(9),  ROW(10), ROW(11), ROW(12), ROW(13), ROW(14), ROW(15), ROW(16), ROW(17),
    ROW(18), ROW(19), ROW(20), ROW(21), ROW(22), ROW(23), ROW(24), ROW(25), ROW(26),
    ROW(27), ROW(28), ROW(29), ROW(30), ROW(31), ROW(32), ROW(33), ROW(34), ROW(35),
#undef ROW
};
const int32_t BALL_skillScale[4] = {0x8000, 0xB333, 0xD999, 0x10000};
const int32_t BALL_pitchSpinTable[9][5] = {
    {0, 0, 1, 600, 1000},   {0, 0, 1, 400, 600},   {0, 0, 1, 600, 200},
    {0, 0, -1, 200, 1000},  {0, 0, 0, 0, 10000},   {0, -1, 0, 400, 2000},
    {0, -1, -1, 400, 1800}, {0, 1, -1, 400, 1800}, {0, 0, -1, 400, 1500},
};

int32_t BALL_Planar(int64_t dx, int64_t dz) {
    // Offsets within 32 bits (every distance on the field): the sum of their squares fits
    // in 64 bits, whose root is the 128-bit root of the same sum.
    constexpr int64_t WIDE = int64_t{1} << 31;
    if (dx > -WIDE && dx < WIDE && dz > -WIDE && dz < WIDE) {
        // Below 2^63, so the double is taken from a signed value; the root, below 2^32, is
        // put right exactly as isqrt64 puts it.
        const uint64_t sq = uint64_t(dx * dx) + uint64_t(dz * dz);
        uint64_t r = uint64_t(int64_t(std::sqrt(double(int64_t(sq)))));
        while (r * r > sq) r--;
        while ((r + 1) * (r + 1) <= sq) r++;
        return int32_t(std::min<uint64_t>(r, INT32_MAX));
    }
    const unsigned __int128 sq = (unsigned __int128)(dx * dx) + (unsigned __int128)(dz * dz);
    return clamp32(int64_t(isqrt128(sq)));
}

void BALL_LoadSurface() {
    const int row = R3D_StadiumNumber(GAME_block.stadium);
    std::memcpy(BALL_surface, BALL_surfaceTable[row], sizeof BALL_surface);
    const int sky = FE_settings.byte(FE_SKY);
    if (sky == 0 || sky == 1) BALL_surface[BALL_DRAG] = BALL_surface[BALL_NIGHTDRAG];
}

void BALL_GiveTo(int32_t actor) {
    GAME_block.ballHolder = actor;
    GAME_block.fieldingClock = 6; // the fielding decisions run on the next tick
}

void BALL_Stop() {
    BALL_state.inFlight = 0;
    BALL_state.live = 0;
    GAME_state[GAME_BALLISPITCH] = 0;
    BALL_state.ticksToGo = 0;
}

void BALL_StopWithCue(int loud) {
    BALL_Stop();
    if (!GAME_state[199] && BALL_state.position[1] > 16 && loud) CROWDEVENT_BallContactFast();
}

int32_t BALL_SolveArc(int32_t distance, int32_t rise, int32_t speed, int32_t *horizontal,
                      int32_t *vertical) {
    const int64_t g = BALL_GRAVITY;
    const int64_t S = speed;
    const int32_t c = clamp32(S * fixcos(BALL_THROWCAP));
    const int32_t s = clamp32(S * fixsin(BALL_THROWCAP));
    // Level ground: vx^2 = (S^2 + R) / 2, vy^2 = (S^2 - R) / 2, R = sqrt(S^4 - (g D)^2).
    const __int128 s2 = __int128(S * S) << 16;  // 16.16
    const __int128 gd = __int128(g) * distance; // 16.16
    const __int128 r = s2 * s2 - gd * gd;       // 32 fraction bits
    int64_t vx = c, vy = s;
    bool capped = true;
    if (r >= 0) {
        const __int128 R = __int128(isqrt128((unsigned __int128)r)); // 16.16
        if (s2 - R >= 0) {
            vx = fixroot(int64_t((s2 + R) / 2));
            vy = fixroot(int64_t((s2 - R) / 2));
            capped = vy > s;
            if (capped) vx = c, vy = s;
        }
    }
    int64_t t = vx ? (int64_t(distance) << 16) / vx : 1;
    const bool aimed = rise && t;
    if (aimed) vy = (int64_t(rise) << 16) / t - g * t / 2;
    // A level throw that needed the cap cannot get there on a line, whatever the rounding
    // of the capped angle says.
    if (fixatan2(clamp32(vy), clamp32(vx)) > BALL_THROWCAP || (capped && !aimed)) {
        *horizontal = c;
        *vertical = s;
        return int32_t(2 * int64_t(s) / g); // negative: the capped throw's time
    }
    *horizontal = clamp32(vx);
    *vertical = clamp32(vy);
    return clamp32(t);
}

int32_t BALL_ThrowRange(int32_t speed) {
    const int64_t c = int64_t(speed) * fixcos(BALL_THROWCAP);
    const int64_t s = int64_t(speed) * fixsin(BALL_THROWCAP);
    const int64_t ticks = -(2 * s / BALL_GRAVITY);
    return clamp32((c * ticks) >> 16);
}

int BALL_ThrowReach(const int32_t *target, int32_t extra, int32_t *ticks) {
    int32_t p[3], v[3];
    std::memcpy(p, BALL_state.fine, sizeof p);
    std::memcpy(v, BALL_state.velocity, sizeof v);
    const int32_t noaxis[3] = {};
    int32_t touched = 0;
    for (int32_t k = 1; k <= BALL_PREDICTCAP; k++) {
        const int flags = BALL_PhysicsStep(p, v, nullptr, 0);
        BALL_AirStep(v, nullptr, noaxis, nullptr, 0);
        if ((flags & BALL_GROUND) && !touched) touched = k;
        if (touched && k > touched + extra) break;
        if (BALL_Planar((p[0] >> 16) - target[0], (p[2] >> 16) - target[2]) < 96) {
            *ticks = k;
            return touched || (p[1] >> 16) < 32 ? 1 : 3;
        }
    }
    *ticks = touched ? touched : BALL_PREDICTCAP;
    return 2;
}

void BALL_ThrowTo(const int32_t *from, const int32_t *to, int32_t speed, int kind) {
    BALL_State &b = BALL_state;
    const int64_t dx = int64_t(to[0]) - from[0], dz = int64_t(to[2]) - from[2];
    const int32_t a = fixatan2(clamp32(-dx), clamp32(dz));
    const int32_t D = BALL_Planar(dx, dz);
    b.distance = clamp16(D);
    if (D == 0) speed = 1;
    if (speed == 0) speed = 5;
    speed = std::clamp(speed, -32767, 32767);
    int32_t vx = 0, vy = 0;
    int32_t t = BALL_SolveArc(D, clamp32(int64_t(to[1]) - from[1]), speed, &vx, &vy);
    if (GAME_state[229] == 1 && t < 0) t = -t;
    if (t == 0) t = 1;
    b.velocity[0] = fixmul(-fixsin(a), vx);
    b.velocity[1] = vy;
    b.velocity[2] = fixmul(fixcos(a), vx);
    b.flightKind = uint8_t(kind);
    for (int i = 0; i < 3; i++) {
        b.fine[i] = clamp32(int64_t(from[i]) << 16);
        b.position[i] = b.launchPoint[i] = from[i];
        b.targetPoint[i] = to[i];
    }
    if (t < 0) {
        const int reach = BALL_ThrowReach(to, 120, &t);
        if (reach == 2)
            GAME_state[229] = 3;
        else if (reach == 1)
            GAME_state[229] = 2;
    }
    b.live = 1;
    b.ticksFlown = 0;
    b.ticksToGo = b.flightTicks = clamp16(t);
    b.inFlight = 1;
    b.overWall = 0;
    b.crossingHeight = 0;
    b.launchSpeed = int16_t(speed);
    b.offWall = 0;
    b.firstFlight = 0;
    GAME_state[GAME_BALLISPITCH] = 0;
    GAME_lastThrower = GAME_block.ballHolder;
    GAME_block.ballHolder = GAME_NONE;
    BALL_ResetPath();
}

void (*BALL_hitWatcher)() = nullptr;

void BALL_LaunchHit(const int32_t *contact, int32_t speed, int32_t spray, int32_t elevation) {
    BALL_State &b = BALL_state;
    speed = std::clamp(speed, 0, 32767);
    const int32_t s = speed << 16;
    b.velocity[0] = fixmul(-fixcos(elevation), fixmul(fixsin(spray), s));
    b.velocity[1] = fixmul(fixsin(elevation), s);
    b.velocity[2] = fixmul(fixcos(elevation), fixmul(fixcos(spray), s));
    for (int i = 0; i < 3; i++) {
        b.fine[i] = clamp32(int64_t(contact[i]) << 16);
        b.position[i] = b.launchPoint[i] = contact[i];
    }
    b.flightKind = BALL_BATTED; // the landing prediction reads the kind
    const int32_t t = BALL_PredictLanding();
    b.distance = clamp16(BALL_Planar(b.targetPoint[0], b.targetPoint[2]));
    b.ticksToGo = b.flightTicks = clamp16(t);
    b.ticksFlown = 0;
    b.live = 1;
    b.inFlight = 1;
    b.launchSpeed = int16_t(speed);
    b.firstFlight = 1;
    b.overWall = 0;
    GAME_lastThrower = GAME_NONE;
    b.foulDecided = 0;
    b.longBall = 0;
    b.bounces = 0;
    GAME_block.ballHolder = GAME_NONE;
    GAME_state[GAME_BALLISPITCH] = 0;
    b.crossingHeight = 0;
    b.offWall = 0;
    GAME_infieldFly = 0;
    BALL_UpdateLandingPoint();
    BALL_ResetPath();
    GAME_block.ballReceiver = GAME_NONE;
    GAME_thrower = GAME_NONE;
    // Infield fly: a pop-up or fly ball coming down fair within 140 feet, fewer than two
    // outs, runners on first and second.
    const int kind = GAME_state[GAME_HITKIND];
    const bool eligible =
        (kind == 4 || kind == 1) && b.targetPoint[0] <= 0 && b.targetPoint[2] >= 0 &&
        BALL_Planar(b.targetPoint[0], b.targetPoint[2]) <= 2240 && GAME_state[GAME_OUTS] < 2 &&
        GAME_block.runners[1] != GAME_NONE && GAME_block.runners[2] != GAME_NONE;
    if (!eligible) GAME_infieldFly = 1;
    if (BALL_hitWatcher) BALL_hitWatcher();
}

void BALL_ThrowAstray(const int32_t *from, int32_t speed, int32_t direction) {
    const int32_t range = GAME_Rand15() % 160 + 80;
    int32_t target[3] = {from[0], from[1], from[2]};
    target[0] -= fixmul(fixsin(direction), range);
    const int32_t lift = GAME_Rand15() * 2 / 4; // 0..0.25
    target[1] += fixmul(lift, range) - range / 8;
    target[2] += fixmul(fixcos(direction), range);
    GAME_block.ballReceiver = GAME_NONE;
    GAME_state[229] = 1;
    BALL_ThrowTo(from, target, speed, 0);
}

void BALL_QueueThrow(const int32_t *from, const int32_t *to, int kind, int32_t speed,
                     int32_t delay) {
    BALL_State &b = BALL_state;
    std::memcpy(b.queuedFrom, from, sizeof b.queuedFrom);
    std::memcpy(b.queuedTo, to, sizeof b.queuedTo);
    b.queuedKind = uint8_t(kind);
    b.queuedSpeed = clamp16(speed);
    b.queuedDelay = clamp16(delay);
}

void BALL_Deflect() {
    BALL_State &b = BALL_state;
    b.velocity[1] /= 2;
    b.velocity[0] = -b.velocity[0] / 8;
    b.velocity[2] = -b.velocity[2] / 8;
    b.ticksFlown = 0;
    b.flightKind = BALL_LOOSE;
    GAME_state[GAME_BALLISPITCH] = 0;
    BALL_ResetPath();
}

void BALL_DeflectRandom() {
    BALL_State &b = BALL_state;
    const int32_t r = int32_t(int64_t(GAME_Rand15()) * 52428 / 32768); // 0..0.8
    const int32_t f = fixmul(r, r) + 6554;                             // + 0.1
    const int64_t h = BALL_Planar(b.velocity[0] >> 16, b.velocity[2] >> 16);
    int32_t s = 0, c = 0;
    fixsincos(GAME_Rand15() & 1023, &s, &c);
    auto whole = [&](int32_t trig) {
        const int64_t v = ((int64_t(trig) * h) * f + 0x8000) >> 16; // 16.16
        return clamp32(((v + 0x8000) >> 16) << 16);
    };
    b.velocity[0] = whole(s);
    b.velocity[2] = whole(c);
    b.velocity[1] /= 2;
    b.flightKind = BALL_LOOSE;
    b.ticksFlown = 0;
    BALL_ResetPath();
}

void BALL_PlaceAt(const int32_t *point, int inFlight) {
    BALL_State &b = BALL_state;
    for (int i = 0; i < 3; i++) {
        b.position[i] = b.launchPoint[i] = b.targetPoint[i] = b.previous[i] = point[i];
        b.fine[i] = clamp32(int64_t(point[i]) << 16);
        b.velocity[i] = 0;
        b.spinAxis[i] = 0;
    }
    b.spin = 0;
    b.launchSpeed = 0;
    b.inFlight = uint8_t(inFlight);
    b.plateCrossing[1] = 48;
    b.ticksToGo = b.flightTicks = b.ticksFlown = 0;
    b.bounces = 0;
    b.distance = 0;
}

void BALL_SetPitchSpinFrom(int type, int rating, int32_t effectiveness, int lefty) {
    BALL_State &b = BALL_state;
    // Types past the table (the pitch-out and the extra types) spin as type 0.
    const int32_t *row = BALL_pitchSpinTable[type >= 0 && type <= 8 ? type : 0];
    int32_t ax = row[0] * 10000, ay = row[1] * 10000, az = row[2] * 10000;
    if (type == 6 || type == 7) {
        const int32_t turn = type == 6 ? 3640 : -3640;
        const int32_t c = fixcos(turn), s = fixsin(turn);
        const int32_t y = fixmul(c, ay) + fixmul(s, az);
        const int32_t z = fixmul(c, az) - fixmul(s, ay);
        ay = y;
        az = z;
    }
    if (type == 4) {
        b.knuckle.angle = 0;
        b.knuckle.countdown = 0;
        b.knuckle.index = 0;
        b.knuckle.amplitude = std::clamp(rating, 0, 255) * 65536 / 255;
        for (int32_t &r : b.knuckle.ring) r = GAME_Rand15() * 2;
        b.spinAxis[0] = ax;
        b.spinAxis[1] = ay;
        b.spinAxis[2] = az;
    } else {
        if (lefty) ay = -ay;
        ax = az = fixmul(46341, az); // cos 45 degrees
        fixvector unit{0, 0, 0};
        if (ax || ay || az) fixnormalize(fixvector{ax, ay, az}, &unit);
        b.spinAxis[0] = unit.x;
        b.spinAxis[1] = unit.y;
        b.spinAxis[2] = unit.z;
    }
    const int32_t lo = row[3], hi = row[4];
    const int32_t r = rating - fixmul(0x10000 - effectiveness, 127);
    b.spin = std::max<int32_t>(0, lo + (hi - lo) * r / 255);
}

void BALL_SetPitchSpin(int type) {
    int side = 0, slot = 0, rating = 0, lefty = 0;
    if (pitcherslot(&side, &slot)) {
        rating = ATBAT_PitchRating(side, slot, type);
        lefty = PLAYERDB_GetAttribute(&GAME_block.gamePlayers[size_t(side)][size_t(slot)],
                                      ATTR_THROWS) == 1;
    }
    BALL_SetPitchSpinFrom(type, rating, ATBAT_PitcherEffectiveness(), lefty);
}

void BALL_AimPitch(const int32_t *release, int32_t *target, int32_t speed) {
    BALL_State &b = BALL_state;
    const int32_t far[3] = {target[0] - fixmul(12356, release[0]),
                            target[1] - fixmul(12356, release[1]),
                            target[2] - fixmul(12356, release[2])};
    const int32_t h = BALL_Planar(int64_t(target[0]) - release[0], int64_t(target[2]) - release[2]);
    auto launch = [&] {
        const int32_t pitch = fixatan2(target[1] - release[1], h);
        const int32_t yaw = fixatan2(release[0] - target[0], target[2] - release[2]);
        aimvelocity(pitch, yaw, speed, b.velocity);
    };
    launch();
    // Trial flight high above the field, so the ground plays no part.
    for (int i = 0; i < 3; i++) {
        b.launchPoint[i] = release[i];
        b.fine[i] = clamp32(int64_t(release[i] + (i == 1 ? 1600 : 0)) << 16);
    }
    int32_t p[3];
    BALL_TicksToReach(target, p);
    p[1] -= 1600 << 16;
    for (int i = 0; i < 3; i++) target[i] = clamp32(2 * int64_t(target[i]) - (p[i] >> 16));
    launch();
    for (int i = 0; i < 3; i++) {
        b.fine[i] = clamp32(int64_t(release[i]) << 16);
        b.position[i] = b.launchPoint[i] = release[i];
    }
    int32_t out[3];
    b.ticksToGo = b.flightTicks = clamp16(BALL_TicksToReach(far, out));
    b.launchSpeed = 0;
    b.live = 1;
    b.ticksFlown = 0;
    b.flightKind = BALL_PITCHED;
    BALL_work.pitchReacted = 0;
    b.inFlight = 1;
    GAME_state[GAME_BALLISPITCH] = 1;
    GAME_state.seti32(153, 0x20000);
    GAME_block.ballHolder = GAME_NONE;
}

void BALL_LaunchPitch(const int32_t *release, int32_t *target) {
    BALL_PlaceAt(release, 0);
    // A new flight: the wall flags of the last ball (a foul into the seats) would otherwise
    // make a pitch the catcher holds on a steal a ball out of the park, which the fielding
    // state waits on for ever.
    BALL_state.overWall = 0;
    BALL_state.offWall = 0;
    BALL_state.crossingHeight = 0;
    BALL_SetPitchSpin(GAME_state[GAME_PITCHKIND]);
    BALL_AimPitch(release, target, ATBAT_pitchSpeed);
}
