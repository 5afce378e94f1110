// The batter: the hitting box, the swing decision, timing and contact, and the hit.
#include "batter.h"
#include "tuning.h"

#include "atbat.h"
#include "audio.h"
#include "replay.h"
#include "ball.h"
#include "buttoncodes.h"
#include "camera.h"
#include "control.h"
#include "crowd.h"
#include "controller.h"
#include "fe.h"
#include "fielder.h"
#include "fixmath.h"
#include "gameblock.h"
#include "gameloop.h"
#include "playerdb.h"
#include "playstate.h"
#include "runner.h"
#include "strategy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// BATTER_EvaluateContact fills in the timing, aim and fractions, and the hit code reads them
// afterwards. The decided and missed marks last for one pitch and are cleared by BATTER_NewPitch.
BATTER_Contact BATTER_contact{};
int16_t BATTER_lateralShift = 0, BATTER_depthShift = 0, BATTER_heightShift = 0;
int32_t BATTER_pitchPassedCalls = 0;
// A fictional slugger of the generated league: his power swing always carries.
const char BATTER_slugger[] = "Dusty Quarrington";

namespace {

constexpr int32_t ONE = 0x10000;
constexpr int32_t GRAVITY = -9320; // per tick squared, 16.16
constexpr int32_t DIAGONAL = 46340;

// The batter's rating fields of the packed player record (its third word).
constexpr int POWER = 17;   // bits 14-20
constexpr int CONTACT = 15; // bits 0-6
constexpr int EYE = 16;     // bits 7-13

// All fields are ticks of the swing counter. Contact is looked for from start to end inclusive,
// contactStart and contactEnd set how fast the bat progresses, and check is the one tick on which
// a released button stops the swing.
struct Window {
    int16_t start, end, contactStart, contactEnd, check, buntPull;
};
constexpr Window swingwindow = {2, 6, 2, 5, 4, 4};
constexpr Window buntwindow = {9, 15, 8, 13, 13, 11};

// Indexed by batter skill, this stretches the arrival value, so the same mistake in time counts
// for more at the higher settings.
constexpr int32_t timingscale[4] = {52429, 65536, 91750, 104858}; // 0.8, 1.0, 1.4, 1.6
// Shrinks the computer batter's lateral error as the grade rises, which gives him squarer contact.
constexpr int32_t aimscale[4] = {65536, 58982, 45875, 26214};     // 1.0, 0.9, 0.7, 0.4
// The chance to take, out of 32768, for each unit the pitch is expected to miss the aim centre. It
// grows with the batter's level, so better batters leave more bad pitches alone.
constexpr int takebase[8] = {700, 800, 850, 900, 950, 1000, 1025, 1050};
// The computer batter decides only once the pitch is this many ticks from the plate, by
// his swing kind: none, contact, power, bunt.
constexpr int leadlimit[4] = {0, 4, 4, 15};

// Box limits by stance index.
constexpr int boxA[12] = {8, 9, 8, 9, 2, 9, 9, 9, 7, 7, 3, 9};
// These tables bound the shifts in BATTER_MoveInBox: A and B sideways, E and F in depth. The
// lateral pair changes places and sign for the other batting side.
constexpr int boxB[12] = {20, 14, 19, 5, 21, 19, 20, 14, 15, 22, 20, 5};
constexpr int boxE[12] = {25, 20, 31, 40, 35, 27, 34, 20, 31, 34, 32, 40};
constexpr int boxF[12] = {3, 8, 2, 1, 2, 6, 2, 8, 3, 2, 1, 1};

// The hit's tables.
struct Kind {
    // Spin is a 16.16 factor on the spin already set. The elevations are signed angles with 65536
    // to the full turn, so 16384 is a right angle.
    int32_t spin, low, centre, high, minspeed, maxspeed;
    int view;
};
constexpr Kind kinds[5] = {
    {32768, TUNE_FLY_LOW, TUNE_FLY_CENTRE, TUNE_FLY_HIGH, 25, 55, 3},       // fly ball
    {72090, TUNE_LINER_LOW, TUNE_LINER_CENTRE, TUNE_LINER_HIGH, 20, 50, 1}, // line drive
    {52429, -9102, -4551, 0, 15, 45, 1},     // ground ball
    {98304, 10012, 14108, 18204, 15, 45, 2}, // pop-up
    {0, -2730, 0, 2730, 3, 0x7fff, 1},       // bunt
};
// BATTER_LaunchSpeed draws one column from each row and adds the four. The first column sums to
// 57802, about 0.88, and the last to 65534, just under 1.0, so the result cannot raise the speed.
constexpr int32_t spreadrows[4][4] = {{57016, 58982, 60293, 60620},
                                      {655, 983, 1310, 2293},
                                      {131, 327, 655, 1507},
                                      {0, 65, 131, 1114}};
// The share of the spray angle that comes from timing, by skill: 0.4, 0.6, 0.8 and 0.9. The rest
// comes from the aim.
constexpr int32_t sprayweight[4] = {26214, 39321, 52428, 58982};

int stance() {
    // An index past the tables falls back to stance 0, so the lookups of twelve entries stay in
    // bounds.
    const int s = GAME_state[GAME_BATTERSTANCE];
    return s < 12 ? s : 0;
}

bool pitchinflight() { return BALL_state.inFlight && BALL_state.flightKind == 2; }

int32_t arrival() { return GAME_state.i32(BATTER_ARRIVAL); }

int8_t boxbyte(int at) { return int8_t(GAME_state[at]); }

bool human(const GAME_Actor *b) { return b && b->controller != GAME_NONE; }

int batterskill() {
    // The derby plays at skill 1 whatever the setting. The clamp keeps the result inside the
    // tables of four.
    return GAME_state[GAME_DERBY] ? 1 : std::clamp(CONTROL_SkillLevel(BATTER_Batter()), 0, 3);
}

int options() { return int(CONTROL_GradeWord()); }

int test5(int code) { return CONTROL_Test(CONTROL_ActorRecord(BATTER_Batter()), 5, code); }

void padaim(int d) {
    // Direction 8 is a centred pad and leaves the earlier aim alone. Otherwise zone 4 is the
    // middle, 1 and 7 are the two sides, and direction 1, for example, gives zone 1 with the
    // upward aim.
    if (d == 8) return;
    int zone = 4;
    if (d >= 1 && d <= 3) zone -= 3;
    if (d >= 5 && d <= 7) zone += 3;
    STRATEGY_state.aimZone() = uint8_t(zone);
    STRATEGY_state.aimUp() = d == 7 || d == 0 || d == 1;
    STRATEGY_state.aimDown() = d >= 3 && d <= 5;
}

int32_t plateu(const int32_t *p) { return ATBAT_Mul(DIAGONAL, p[0] + p[2]); }
int32_t platew(const int32_t *p) { return ATBAT_Mul(DIAGONAL, p[2] - p[0]); }

// The three levels the hit reads.
struct Levels {
    // The levels come from the power, contact and eye ratings in that order. BATTER_HitOutcome may
    // raise them before they are used.
    int p, q, r;
};

// The batter's aim box: bounds in whole units and the scales across and in height.
struct Box {
    int32_t top, bottom, left, right, scale[2];
};
Box targetbox() {
    const STRATEGY_State &s = STRATEGY_state;
    return {s.aimTop, s.aimBottom, s.aimLeft, s.aimRight, {s.aimScaleX, s.aimScaleY}};
}

bool aimingdown() { return STRATEGY_state.aimDown(); }
// If both marks are set, down wins, so the two tests cannot both be true.
bool aimingup() { return STRATEGY_state.aimUp() && !STRATEGY_state.aimDown(); }

int32_t &spin() { return BALL_state.spin; }

int32_t pickkind(int kind, const Levels &l, int32_t *speed) {
    const Kind &k = kinds[kind - 1];
    // The kind has to be stored before the speed is worked out, because BATTER_LaunchSpeed squares
    // its spread factor for fly and ground balls.
    GAME_state[GAME_HITKIND] = uint8_t(kind);
    spin() = ATBAT_Mul(spin(), k.spin);
    const int32_t elevation = BATTER_RandomBetween(k.low, k.centre, k.high, BATTER_DRAW16);
    const int32_t s = BATTER_SpeedForElevation(l.p, l.q, l.r, elevation);
    const bool air = kind == BATTER_FLY || kind == BATTER_LINER;
    *speed =
        std::clamp(s, k.minspeed, air ? std::min(k.maxspeed, TUNE_AIR_MAXSPEED) : k.maxspeed);
    CAMERA_SetFollowView(k.view);
    return elevation;
}

int32_t buntkind(int32_t *speed) {
    GAME_state[GAME_HITKIND] = BATTER_BUNTED;
    spin() = 0;
    // Aiming down keeps 0.2 of the speed, aiming up 0.8 and neither 0.5. At 90 mph with a draw of
    // 3 the base is 7 + 3 = 10, so a plain bunt leaves at 5. The floor of 3 keeps the ball moving.
    const int32_t f = aimingdown() ? 13107 : aimingup() ? 52429 : 32768;
    *speed = std::max(3, ATBAT_Mul(ATBAT_pitchMph / 12 + GAME_Rand15() % 6, f));
    CAMERA_SetFollowView(1);
    return BATTER_RandomBetween(-2730, 0, 2730, BATTER_DRAW16);
}

bool slugger() {
    const GAME_Actor *b = BATTER_Batter();
    if (!b) return false;
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(b->teamBits & GAME_TB_SLOT);
    if (slot >= GAME_ROSTERSLOTS) return false;
    return std::strncmp(GAME_block.names[side][slot], BATTER_slugger, GAME_NAMEBYTES) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Interpolation.

int32_t BATTER_Lerp16(int32_t t, int32_t a, int32_t b) {
    return a + ATBAT_Mul(std::clamp(t, 0, ONE), b - a);
}

// Finds where x lies between a and b as a 16.16 fraction held to 0..1. For x = 5 between -24 and
// 24 it is 29/48, or 39594. A span that is or shrinks to zero gives 1 for x above a and 0
// otherwise.
int32_t BATTER_InvLerp16(int32_t x, int32_t a, int32_t b) {
    int64_t dx = int64_t(x) - a, span = int64_t(b) - a;
    while (dx >= 32768) {
        dx /= 2;
        span /= 2;
    }
    if (span == 0) return dx > 0 ? ONE : 0;
    return int32_t(std::clamp<int64_t>(dx * ONE / span, 0, ONE));
}

// Maps t = -1 to a, 0 to c and 1 to b, with separate slopes on either side, so c need not lie in
// the middle.
int32_t BATTER_MapSigned(int32_t t, int32_t a, int32_t b, int32_t c) {
    if (a > b) {
        std::swap(a, b);
        t = -t;
    }
    if (t > 0) return c + ATBAT_Mul(t, b - c);
    if (t < 0) return c + ATBAT_Mul(t, c - a);
    return c;
}

// Does the opposite of BATTER_MapSigned: c gives 0 and the two ends give -1 and 1. With ends -24
// and 24 and c = 16, x = 20 gives 0.5 and x = -4 gives -0.5. The result is not clamped, so x past
// an end goes beyond 1 in size.
int32_t BATTER_SignedFraction(int32_t x, int32_t a, int32_t b, int32_t c) {
    const int64_t lo = std::min(a, b), hi = std::max(a, b);
    if (x > c) return hi != c ? int32_t((int64_t(x) - c) * ONE / (hi - c)) : 0;
    if (x < c) return lo != c ? int32_t(-(int64_t(x) - c) * ONE / (lo - c)) : 0;
    return 0;
}

// ---------------------------------------------------------------------------------------
// The swing.

GAME_Actor *BATTER_Batter() { return GAME_ActorAt(GAME_block.batter); }

int BATTER_MomentumLevel(int level) {
    const GAME_Actor *b = BATTER_Batter();
    const int skill = (options() >> 12) & 3;
    if (!(skill >= 2 || CONTROLLER_ActorTeamIsHuman(b))) return level;
    // Momentum is signed in favour of batting side 0, so it is negated for the other side. More
    // than 20 lifts a level below 7 by one, while level 7 needs more than 50. Bad momentum takes
    // nothing away.
    int m = GAME_momentum;
    if (GAME_state[GAME_BATTINGSIDE] != 0) m = -m;
    if ((m > 20 && level < 7) || (level >= 7 && m > 50)) return level + 1;
    return level;
}

int BATTER_RatingLevel(int attribute) {
    const GAME_Actor *b = BATTER_Batter();
    if (!b) return 0;
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(b->teamBits & GAME_TB_SLOT);
    const int field =
        PLAYERDB_GetAttribute(&ROSTER_gamePlayers[size_t(side)][size_t(slot)], attribute);
    // Turns a rating of 0..99 into a level of 0..7: 50 becomes 128 and then 4, and 99 becomes 255
    // and then 7. Momentum can still make it 8, so callers with tables of eight must cap it.
    return BATTER_MomentumLevel(field * 255 / 99 / 32);
}

// The limits depend on the swing kind, so the kind byte has to be set before this is called. A
// swing reaches from 88 to -48 with its middle at 20, while a bunt reaches from 48 to -48 with its
// middle at 0.
void BATTER_SetHittingBox() {
    const auto set = [](int top, int bottom, int left, int right, int front, int back) {
        const int v[6] = {top, bottom, left, right, front, back};
        for (int i = 0; i < 6; i++) GAME_state[BATTER_BOXTOP + i] = uint8_t(int8_t(v[i]));
    };
    if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT && BATTER_Batter()) {
        if (GAME_state[BATTER_OTHERSIDE])
            set(80, 30, -8, 40, 48, -48);
        else
            set(80, 30, -40, 8, 48, -48);
    } else {
        set(80, 25, -24, 24, 88, -48);
    }
}

void BATTER_ClearShifts() { BATTER_lateralShift = BATTER_depthShift = BATTER_heightShift = 0; }

// Does nothing during a swing, so the counter and kind survive until it ends. With the manager
// mode on, the kind byte is kept.
void BATTER_ResetSwingBytes() {
    const GAME_Actor *b = BATTER_Batter();
    if (b && (b->swingFlags & BATTER_INSWING)) return;
    GAME_state[BATTER_COUNTER] = 0;
    if (!EMANAGER_IsOn()) GAME_state[BATTER_KINDBYTE] = 0;
    GAME_state[BATTER_BEGUN] = 0;
}

int BATTER_IsSettled() {
    const GAME_Actor *b = BATTER_Batter();
    return b && b->actionWord == 0 && (b->swingFlags & (BATTER_STANCE | BATTER_HOLD));
}

int32_t BATTER_PerceivedSpeed(int level, int32_t vw) {
    // The weight given to the real speed: 3276, or 0.05, at level 0 and 42595, or 0.65, at level
    // 7. The remainder goes to the speed the batter expects.
    int32_t k = level * (39322 / 7) + 3276;
    const int lo = STRATEGY_state.guessLevels() & 15, hi = STRATEGY_state.guessLevels() >> 4;
    if (lo && hi) {
        const int p = lo - 1, q = hi - 1;
        // A guess whose high level is 1 has nothing to scale by: it changes nothing.
        const int32_t delta = q ? (q - p) * 3 * 16384 / q : 0;
        const int type = GAME_state[GAME_PITCHKIND];
        // A pitch inside the guess makes him read the true speed better and one outside it makes
        // him read it worse. Guess levels 1 and 4 move the weight by 3 * 3 * 16384 / 3 = 49152, or
        // 0.75, before the clamp.
        k += (type < 8 && (STRATEGY_state.guessMask() >> type) & 1) ? delta : -delta;
        k = std::clamp(k, 0, ONE);
    }
    const int mph = ATBAT_pitchMph;
    if (mph <= 0) return vw;
    const int32_t e = ATBAT_ExpectedSpeed(GAME_state[GAME_BATTINGSIDE] == 0 ? 1 : 0);
    const int64_t perceived = int64_t(k) * mph + int64_t(ONE - k) * e; // 16.16 mph
    // The misreading is magnified four times. With weight 0.5, a 90 mph pitch and 81 expected, he
    // perceives 85.5, a ratio of -0.05, and judges the ball 20 percent slower than it is.
    const int64_t ratio = perceived / mph - ONE;                       // 16.16
    return vw + int32_t(ratio * 4 * vw / ONE);
}

int32_t BATTER_SwingProgress(int n) {
    const GAME_Actor *b = BATTER_Batter();
    if (!b || n < b->swingStart || n > b->swingEnd) return BATTER_NONE16;
    const int span = b->contactEnd - b->contactStart + 2;
    if (span == 0) return BATTER_NONE16;
    // Progress starts at -1 on swingStart and rises by 2/span a tick. The normal swing has span 5
    // - 2 + 2 = 5, so tick 2 gives -1, tick 3 gives -0.6 and tick 6 gives 0.6.
    return (n - b->swingStart) * 2 * ONE / span - ONE;
}

int32_t BATTER_ContactTiming() {
    const int32_t s = BATTER_SwingProgress(GAME_state[BATTER_COUNTER]);
    const int32_t a = arrival();
    // The arrival value falls as the ball comes in while the bat's progress rises, and contact is
    // possible once the bat has caught up. At progress -0.6 the ball must already be at -0.6 or
    // deeper. Negative timing therefore means late and positive means early.
    if (s == BATTER_NONE16 || a < -ONE || a > ONE || s < a) return BATTER_NONE16;
    const int32_t scale = GAME_state[GAME_DERBY] ? ONE : timingscale[batterskill()];
    return std::clamp(ATBAT_Mul(a, scale), -ONE, ONE);
}

int32_t BATTER_AimLateral() {
    const int32_t u = plateu(BALL_state.position);
    const int32_t lo = boxbyte(149) - BATTER_lateralShift, hi = boxbyte(150) - BATTER_lateralShift;
    // The best contact point lies 8 units inside one edge of the box, on the edge that goes with
    // the batting side, so the two directions have different slopes.
    const int32_t centre = GAME_state[BATTER_OTHERSIDE] ? lo + 8 : hi - 8;
    const int32_t a = BATTER_SignedFraction(u, lo, hi, centre);
    if (human(BATTER_Batter())) return a;
    return ATBAT_Mul(a, aimscale[(options() >> 10) & 3]);
}

int BATTER_EvaluateContact() {
    // Under strategy 9 the bat does not touch the ball. BATTER_SwingDecision also drops the chance
    // to take to zero for it, so the computer batter swings and misses on purpose.
    if (STRATEGY_state.STRATEGY_offense == 9) return 0;
    // A bunt skips the timing test and the chance to miss. BATTER_Update has already checked the
    // ball's position and set the timing to 0.
    const bool isbunt = GAME_state[BATTER_KINDBYTE] == BATTER_BUNT;
    if (!isbunt) {
        const int32_t t = BATTER_ContactTiming();
        if (t == BATTER_NONE16 || BATTER_contact.missed) return 0;
        // The bat can pass the ball by: once missed, the swing stays a miss.
        if (GAME_Rand15() < BATTER_MissChance(t)) {
            BATTER_contact.missed = 1;
            return 0;
        }
        BATTER_contact.timing = t;
    }
    BATTER_contact.lateralAim = BATTER_AimLateral();
    // The pad is read again at contact, so the aim can change after the swing has begun. A centred
    // pad keeps the aim taken at the start.
    padaim(CONTROL_PadCompass(BATTER_Batter()));
    const int32_t u = plateu(BALL_state.position);
    const int32_t lo = boxbyte(149) - BATTER_lateralShift, hi = boxbyte(150) - BATTER_lateralShift;
    int32_t f = BATTER_InvLerp16(u, lo, hi);
    // Mirrored for the other side, so the fraction means the same distance along the bat for both.
    if (GAME_state[BATTER_OTHERSIDE] == 1) f = ONE - f;
    BATTER_contact.batFraction = f;
    BATTER_contact.heightFraction = BATTER_InvLerp16(
        BALL_state.plateCrossing[1] - BATTER_heightShift, boxbyte(148), boxbyte(147));
    BATTER_contact.arrivalFraction = (arrival() + ONE) / 2;
    return 1;
}

// Must run before the next pitch. A leftover decided mark would stop the computer batter from
// choosing, and a leftover missed mark would make the next swing miss.
void BATTER_NewPitch() {
    BATTER_contact.decided = 0;
    BATTER_contact.missed = 0;
}

int BATTER_FoulChance(int32_t timing, int32_t lateralAim) {
    // A person's swing is fouled off only for its timing, and only beyond the free band.
    if (human(BATTER_Batter())) {
        const int32_t t = std::abs(timing);
        if (t <= TUNE_MISS_FREETIMING) return 0;
        // The slope is doubled beyond the free band, and the result is a chance out of 32768 to
        // compare with GAME_Rand15.
        return std::clamp(int(int64_t(TUNE_FOUL_TIMING) * 2 * (t - TUNE_MISS_FREETIMING) / ONE),
                          0, 32767);
    }
    const int p = TUNE_FOUL_BASE + int(int64_t(TUNE_FOUL_TIMING) * std::abs(timing) / ONE) +
                  int(int64_t(TUNE_FOUL_LATERAL) * std::abs(lateralAim) / ONE);
    return std::clamp(p, 0, 32767);
}

int BATTER_MissChance(int32_t timing) {
    const int32_t t = std::abs(timing);
    if (human(BATTER_Batter()) || GAME_state[GAME_DERBY]) {
        if (t <= TUNE_MISS_FREETIMING) return 0;
        return int(int64_t(TUNE_MISS_TIMING) * 2 * (t - TUNE_MISS_FREETIMING) / ONE);
    }
    const int32_t u = plateu(BALL_state.position), y = BALL_state.position[1];
    // Adds how far the ball is outside the strike zone across and in height. A ball 3 units wide
    // and 2 units high counts 5, each raising the miss chance by TUNE_MISS_OUTSIDE.
    const int outside = std::max({0, int(u - boxbyte(143)), int(boxbyte(142) - u)}) +
                        std::max({0, int(y - boxbyte(140)), int(boxbyte(141) - y)});
    const int level = std::min(BATTER_RatingLevel(CONTACT), 7);
    const int p = TUNE_MISS_BASE - TUNE_MISS_PERLEVEL * level +
                  int(int64_t(TUNE_MISS_TIMING) * t / ONE) + TUNE_MISS_OUTSIDE * outside;
    return std::clamp(p, 0, 32767);
}

int BATTER_SwingDecision() {
    GAME_Actor *b = BATTER_Batter();
    if (!b || !(b->swingFlags & BATTER_READY) || (b->swingFlags & BATTER_INSWING)) return 0;

    if (human(b)) {
        STRATEGY_state.aimZone() = 0;
        STRATEGY_state.aimUp() = STRATEGY_state.aimDown() = 0;
        GAME_state[BATTER_KINDBYTE] = 0;
        int kind = 0;
        // The buttons are tested in a fixed order, so with several pressed contact wins over
        // power, and power over bunt.
        if (test5(0x41))
            kind = BATTER_CONTACT;
        else if (test5(0x43))
            kind = BATTER_POWER;
        else if (test5(0x42))
            kind = BATTER_BUNT;
        if (!kind) return 0;
        GAME_state[BATTER_KINDBYTE] = uint8_t(kind);
        STRATEGY_state.aimZone() = 4;
        padaim(CONTROL_PadCompass(b));
        BATTER_SetHittingBox();
        return 1;
    }

    if (STRATEGY_state.STRATEGY_offense == 10 || GAME_state[BATTER_WASHIT] || !pitchinflight() ||
        GAME_state[GAME_PITCHKIND] == ATBAT_PITCHOUT ||
        GAME_block.ballReceiver != GAME_block.catcher)
        return 0;
    // Keeps the second look below available until the pitch has gone through the zone.
    if (!GAME_state[BATTER_THROUGHZONE]) BATTER_contact.lateStrike = 0;

    // A momentum boost can lift a level-7 batter to 8: he reads the pitch at 8, and the take
    // threshold, whose table stops at 7, reads its last entry.
    const int level = BATTER_RatingLevel(CONTACT);
    const int takelevel = std::min(level, 7);
    const int32_t w = platew(BALL_state.position);
    const int32_t vwreal = ATBAT_Mul(DIAGONAL, BALL_state.velocity[2] - BALL_state.velocity[0]);
    int32_t vw = std::abs(BATTER_PerceivedSpeed(level, vwreal));
    if (vw == 0) vw = 1;
    // Time to the plate at the speed he believes, not the real one: 60 units at 10 a tick gives 6.
    // A misread pitch therefore shifts both when he decides and where he expects the ball.
    const int32_t t = int32_t(int64_t(std::abs(w)) * ONE / vw); // ticks, whole
    const int kind = STRATEGY_state.swingKind & 3;
    if (kind == BATTER_BUNT ? t > 15 : int8_t(GAME_state[BATTER_LEAD]) + t > leadlimit[kind])
        return 0;

    const Box box = targetbox();
    const int32_t cu = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    const int32_t u = plateu(BALL_state.position);
    const int32_t vu = ATBAT_Mul(DIAGONAL, BALL_state.velocity[0] + BALL_state.velocity[2]);
    // Predicts the ball's offset from the centre of the aim box at the plate, in 16.16, with
    // gravity added as half of g times t squared. The present offset is weighted by the aim box's
    // scales.
    const int64_t du = int64_t(u - cu) * box.scale[0] + int64_t(vu) * t;
    const int64_t dy = int64_t(BALL_state.position[1] - cy) * box.scale[1] +
                       int64_t(BALL_state.velocity[1]) * t + int64_t(GRAVITY) * t * t / 2;
    const int32_t d = fixhypot(int32_t(std::clamp<int64_t>(du >> 16, -0x7fff, 0x7fff)),
                               int32_t(std::clamp<int64_t>(dy >> 16, -0x7fff, 0x7fff)));
    const int f2 = CONTROL_SkillLevel(b) <= 1 ? 3 : 2; // 1.5 or 1.0, in halves
    // This is the chance to take, out of 32768. At level 4 and a distance of 10 it is 9500, about
    // 29 percent, and skill 1 or lower raises it by half to 14250.
    int64_t c = int64_t(d) * takebase[takelevel] * f2 / 2;

    if (GAME_state[BATTER_THROUGHZONE] && !BATTER_contact.lateStrike && t < swingwindow.start &&
        !CONTROLLER_ActorSideHasController(b)) {
        // A second look at a strike he has let through: a 30 percent chance to swing, otherwise
        // the largest chance to take. The two-strike halving below still applies, so that take is
        // not certain.
        c = GAME_Rand15() < 9830 ? 0 : 32767;
        BATTER_contact.lateStrike = 1;
    }
    // Otherwise the computer batter makes one decision a pitch, on the first tick the pitch
    // comes within his lead: swing or take. Drawn again every tick, nearly every pitch would
    // be swung at.
    else if (BATTER_contact.decided)
        return 0;
    BATTER_contact.decided = 1;
    if (GAME_state[GAME_STRIKES] >= 2 && ((options() >> 12) & 3) >= 2) c /= 2;
    if (GAME_state[BATTER_TAKEBIAS]) c += takebase[takelevel] * 4;
    if (kind == BATTER_BUNT) c /= 2;
    if (STRATEGY_state.STRATEGY_offense == 9) c = 0;
    // A take chance of 0 still takes on a draw of 0, one time in 32768.
    if (GAME_Rand15() <= c) return 0;
    GAME_state[BATTER_KINDBYTE] = uint8_t(kind);
    BATTER_SetHittingBox();
    return 1;
}

void BATTER_MoveInBox() {
    GAME_Actor *b = BATTER_Batter();
    if (!human(b) || (b->swingFlags & BATTER_SWINGING) || !test5(0x44)) return;
    const int d = CONTROL_ViewCompass(CONTROL_ActorRecord(b));
    if (d == 8) return;
    const int s = stance();
    const bool other = GAME_state[BATTER_OTHERSIDE] != 0;
    // For the other batting side the range is mirrored, from -A..B to -B..A.
    const int latlo = other ? -boxB[s] : -boxA[s], lathi = other ? boxA[s] : boxB[s];
    int dl = 0, dd = 0;
    if (d >= 1 && d <= 3) dl = -1;
    if (d >= 5 && d <= 7) dl = 1;
    if (d == 7 || d == 0 || d == 1) dd = -1;
    if (d >= 3 && d <= 5) dd = 1;
    const int nl = std::clamp(BATTER_lateralShift + dl, latlo, lathi);
    const int nd = std::clamp(BATTER_depthShift + dd, -boxE[s], boxF[s]);
    // The actor moves by what was left after the clamp, so at a limit he stops and does not slide
    // away from his shifts.
    const int cl = nl - BATTER_lateralShift, cd = nd - BATTER_depthShift;
    BATTER_lateralShift = int16_t(nl);
    BATTER_depthShift = int16_t(nd);
    // Turns the plate axes back into field axes. A positive lateral shift lowers both x and z,
    // which is why the arrival code adds the shift to the ball.
    b->position[0] += -cl + cd;
    b->position[2] += -cl - cd;
}

// Returns 1 on contact, -1 when the pitch has run out and was stopped, and 0 otherwise. Contact is
// tested before a new swing is chosen, so a swing cannot hit on the call that starts it.
int BATTER_Update() {
    GAME_Actor *b = BATTER_Batter();
    BATTER_MoveInBox();
    if (b && (b->swingFlags & BATTER_READY)) {
        BATTER_ResetSwingBytes();
        GAME_state[BATTER_PHASEBYTE] = 1;
        b->swingFlags &= ~uint32_t(0x1E);
    }
    // BEGUN is set further down, so the counter first reads 1 on the next call. An ordinary swing
    // reaches its first contact tick, 2, on the call after that.
    if (GAME_state[BATTER_BEGUN])
        GAME_state[BATTER_COUNTER]++;
    else
        GAME_state[BATTER_COUNTER] = 0;

    if (pitchinflight() && BALL_state.ticksToGo <= 0) {
        BALL_Stop(); // no cue: the catcher's mitt sounds instead
        CROWDEVENT_BatContact();
        return -1;
    }
    const int n = GAME_state[BATTER_COUNTER];
    if (pitchinflight() && b) {
        const int32_t a = arrival();
        if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT) {
            // A bunt has no progress to match: after 9 ticks the bat is in place and meets a ball
            // strictly inside the front and back of the box.
            if (n > 9 && a > -ONE && a < ONE) {
                BATTER_contact.timing = 0;
                if (BATTER_EvaluateContact()) return 1;
            }
        } else if (n) {
            // The swing was over before the ball reached the box, so it is recorded as fully
            // early. The other branch is a ball already past before the swing reached its window,
            // recorded as fully late.
            if (a == 4 * ONE && n > b->swingEnd)
                BATTER_contact.timing = ONE;
            else if (n < b->swingStart && a == -4 * ONE)
                BATTER_contact.timing = -ONE;
            if (n >= b->swingStart && n <= b->swingEnd && BATTER_EvaluateContact()) return 1;
        }
    }

    if (BATTER_SwingDecision()) {
        GAME_state[BATTER_BEGUN] = 1;
        const int kind = GAME_state[BATTER_KINDBYTE];
        if (kind == BATTER_CONTACT || kind == BATTER_POWER)
            BATTER_SetAction(3, kind);
        else if (kind == BATTER_BUNT && !(b->swingFlags & BATTER_SQUARED))
            BATTER_SetAction(1, 0);
    }

    if (b && (human(b) || GAME_state[GAME_DERBY])) {
        // Letting go of the bunt button pulls the bat back, though action 2 waits until the
        // squaring motion has ended. A contact swing can be stopped on its check tick alone, and a
        // power swing cannot be stopped.
        if ((b->swingFlags & BATTER_SQUARED) && !test5(0x42)) {
            BATTER_SetAction(2, 0);
        } else if ((b->swingFlags & BATTER_SWINGING) &&
                   GAME_state[BATTER_KINDBYTE] == BATTER_CONTACT &&
                   GAME_state[BATTER_COUNTER] == b->checkTick && !test5(0x41)) {
            BATTER_CheckSwing();
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// The hit.

void BATTER_SetHitSpin() {
    BALL_state.spinAxis[0] = BALL_state.spinAxis[2] = 0;
    BALL_state.spinAxis[1] = ONE;
    // Level 0 gives 1700 and level 7 gives 3100. The place along the bat then scales it from 0.7
    // to 1.2, and the sign follows the batting side.
    int32_t s = 1500 + 200 * (BATTER_RatingLevel(POWER) + 1);
    s = ATBAT_Mul(s, BATTER_Lerp16(BATTER_contact.batFraction, 45875, 78643));
    if (GAME_state[BATTER_OTHERSIDE] == 1) s = -s;
    spin() = s;
    GAME_state[GAME_HITKIND] = 0;
}

int32_t BATTER_RandomBetween(int32_t low, int32_t centre, int32_t high, int32_t t) {
    if (t == BATTER_DRAW16) {
        // The mean of three draws makes values near the centre common and the ends rare.
        const int32_t sum = GAME_Rand15() * 2 + GAME_Rand15() * 2 + GAME_Rand15() * 2;
        t = ONE - 2 * (sum / 3);
    }
    // The angle is cut to 16 bits, so -2730 comes back as 62806. Readers have to cast it to
    // int16_t to recover the sign.
    return BATTER_MapSigned(t, low, high, centre) & 0xFFFF;
}

int BATTER_SpreadDraw(int n) {
    n = std::max(n, 1);
    int sum = 0;
    for (int i = 0; i < n; i++) sum += GAME_Rand15() & 7;
    // The mean of n draws of 0..7 is rounded and its distance from 3 is capped at 3. More draws
    // pull it toward 0, while a single draw of 7 gives 4 and then 3.
    const int average = (sum + n / 2) / n;
    return std::min(std::abs(average - 3), 3);
}

int32_t BATTER_LaunchSpeed(int p, int q) {
    // Speed starts as 1.5 times the level plus a fifth of the pitch speed plus 14: level 4 against
    // 90 mph gives about 38.
    int32_t s = ATBAT_Mul(p, 0x18000) + ATBAT_Mul(ATBAT_pitchMph, 13107) + 14;
    const bool power = GAME_state[BATTER_KINDBYTE] == BATTER_POWER;
    if (power) {
        // A power swing gains 1.3 times the spin and 1.15 times the speed but reads the contact
        // level at 0.9.
        spin() = ATBAT_Mul(spin(), 85197);
        s = ATBAT_Mul(s, 75366);
        q = ATBAT_Mul(q, 58982);
    }
    int32_t f = 0;
    // A higher contact level means fewer draws, so larger columns and more speed come up more
    // often.
    for (int j = 0; j < 4; j++) f += spreadrows[j][BATTER_SpreadDraw(8 - q)];
    const int kind = GAME_state[GAME_HITKIND];
    const bool easy = ((options() >> 10) & 3) == 2 && CONTROL_SkillLevel(BATTER_Batter()) == 0;
    if ((kind == BATTER_FLY || kind == BATTER_GROUNDER) && !easy) f = ATBAT_Mul(f, f);
    s = ATBAT_Mul(s, f);
    const int32_t t = BATTER_contact.timing;
    // A power swing loses speed in line with the timing error and a normal one with its square. At
    // an error of 0.5 they keep 0.8 and 0.9 of the speed; the floor is 0.6.
    const int32_t e = power ? std::abs(t) : ATBAT_Mul(t, t);
    s = ATBAT_Mul(s, 39322 + ATBAT_Mul(26214, ONE - e));
    const int32_t la = BATTER_contact.lateralAim;
    s = ATBAT_Mul(s, 39322 + ATBAT_Mul(26214, ONE - ATBAT_Mul(la, la)));
    return std::abs(s);
}

int32_t BATTER_SpeedForElevation(int p, int q, int r, int32_t elevation) {
    (void)r;
    const int32_t s = BATTER_LaunchSpeed(p, q);
    int32_t a = int16_t(elevation);
    if (aimingup())
        a -= 5461;
    else if (aimingdown())
        a += 5461;
    a = std::min(std::abs(ATBAT_Mul(a, 39322)), 10922);
    return std::abs(ATBAT_Mul(s, fixcos(a)));
}

int32_t BATTER_SprayAngle() {
    const int k = batterskill();
    // Late contact maps to 1820, or 10 degrees, perfect timing to 11832, or 65, and early contact
    // to 21117, or 116, past the line at 16384. The other side mirrors this.
    int32_t base = BATTER_MapSigned(BATTER_contact.timing, 1820, 21117, 11832);
    const bool other = GAME_state[BATTER_OTHERSIDE] == 1;
    if (other) base = 16384 - base;
    const int aim = STRATEGY_state.aimZone() + (other ? -2 : 2);
    // The width of the random scatter, 5 degrees for each level step. Half of it falls on each
    // side of the angle.
    const int m = 910 * (BATTER_RatingLevel(EYE) + 1);
    const int32_t w = sprayweight[k];
    // With skill 0, perfect timing and the middle zone on side 0, 0.4 of 11832 and 0.6 of 6 * 2002
    // give about 11940 before the scatter.
    return ATBAT_Mul(base, w) + ATBAT_Mul(aim * 2002, ONE - w) + (GAME_Rand15() % m - m / 2);
}

int32_t BATTER_FlyBall(int p, int q, int r, int32_t *speed) {
    return pickkind(BATTER_FLY, {p, q, r}, speed);
}
int32_t BATTER_LineDrive(int p, int q, int r, int32_t *speed) {
    return pickkind(BATTER_LINER, {p, q, r}, speed);
}
int32_t BATTER_GroundBall(int p, int q, int r, int32_t *speed) {
    return pickkind(BATTER_GROUNDER, {p, q, r}, speed);
}
int32_t BATTER_PopUp(int p, int q, int r, int32_t *speed) {
    return pickkind(BATTER_POPUP, {p, q, r}, speed);
}
int32_t BATTER_Bunt(int, int, int, int32_t *speed) { return buntkind(speed); }

// Expects the spin from BATTER_SetHitSpin, since the kind functions scale it. One draw is compared
// with a quality limit to pick the kind of hit, and what falls outside becomes a mishit.
void BATTER_HitOutcome(int32_t *speed, int32_t *spray, int32_t *elevation) {
    Levels l{BATTER_RatingLevel(POWER) + 1, BATTER_RatingLevel(CONTACT),
             BATTER_RatingLevel(EYE) + 1};

    // The batter's target box and a right guess raise the levels.
    const Box box = targetbox();
    const int32_t u = plateu(BALL_state.position), y = BALL_state.position[1];
    if (u >= std::min(box.left, box.right) && u <= std::max(box.left, box.right) &&
        y >= std::min(box.top, box.bottom) && y <= std::max(box.top, box.bottom)) {
        const int z = ATBAT_Mul(box.scale[0], box.scale[1]) >> 16;
        // Larger aim scales earn higher minimum levels, 7 or 8. Taking the maximum means a good
        // batter is not lowered.
        const int m = z >= 4 ? 8 : z >= 2 ? 7 : 1;
        for (int *v : {&l.p, &l.q, &l.r}) *v = std::max(*v, m);
    }
    const int glo = STRATEGY_state.guessLevels() & 15, ghi = STRATEGY_state.guessLevels() >> 4;
    const int type = GAME_state[GAME_PITCHKIND];
    if (glo && type < 8 && ((STRATEGY_state.guessMask() >> type) & 1))
        for (int *v : {&l.p, &l.q, &l.r}) *v += ghi - glo;

    const int rr = std::clamp(l.r, 1, 8);
    const int32_t lo = 3277 + (rr - 1) * ((13107 - 3277) / 7);
    const int32_t hi = 62259 + (rr - 1) * ((ONE - 62259) / 7);
    const bool power = GAME_state[BATTER_KINDBYTE] == BATTER_POWER;
    int32_t q = ONE - std::abs(BATTER_contact.timing);
    if (power) q = ATBAT_Mul(q, q);
    // Scales the quality to the range of GAME_Rand15. At eye level 1, perfect timing gives about
    // 95 percent and the worst timing 5; level 8 moves these to 100 and 20.
    const int32_t good = ATBAT_Mul(lo + ATBAT_Mul(hi - lo, q), 32767);

    const int r = GAME_Rand15();
    int32_t e = 0;
    *speed = 0;
    GAME_state[GAME_HITKIND] = 0;
    const bool coded = GAME_lastButtonCode == 3;
    if (coded) {
        // The code is used up here, so it affects one hit. That hit also skips the foul draw
        // below.
        GAME_lastButtonCode = 0;
        GAME_state[GAME_HITKIND] = BATTER_FLY;
        *speed = 60 + GAME_Rand15() % 20;
        e = 8192;
    } else if (GAME_state[BATTER_KINDBYTE] == BATTER_BUNT) {
        e = BATTER_Bunt(l.p, l.q, l.r, speed);
    } else if (aimingdown()) {
        if (r < good)
            e = BATTER_GroundBall(l.p, l.q, l.r, speed);
        else if (ATBAT_Mul(r, 42598) < good)
            e = BATTER_LineDrive(l.p, l.q, l.r, speed);
    } else if (aimingup()) {
        // With a limit of 20000, draws below 20000 are fly balls, draws up to 26666 are line
        // drives, and the rest are mishits.
        if (r < good)
            e = BATTER_FlyBall(l.p, l.q, l.r, speed);
        else if (ATBAT_Mul(r, 49152) < good)
            e = BATTER_LineDrive(l.p, l.q, l.r, speed);
    } else {
        // With a limit of 10000 the draws below 10000 are line drives, up to 13333 fly balls and
        // then, to about 30355, ground balls. Better contact leaves less room for the ground ball.
        if (r < good)
            e = BATTER_LineDrive(l.p, l.q, l.r, speed);
        else if (ATBAT_Mul(r, 49152) < good)
            e = BATTER_FlyBall(l.p, l.q, l.r, speed);
        else if (32767 - ATBAT_Mul(r, 49152) > good)
            e = BATTER_GroundBall(l.p, l.q, l.r, speed);
    }
    if (GAME_state[GAME_HITKIND] == 0) { // a mishit
        l.p = ATBAT_Mul(l.p, 49152);
        // Each test makes a fresh draw, so the later chances apply just to what the earlier ones
        // let through.
        if (GAME_Rand15() < TUNE_MISHIT_FLY)
            e = BATTER_FlyBall(l.p, l.q, l.r, speed);
        else if (GAME_Rand15() < TUNE_MISHIT_LINER)
            e = BATTER_LineDrive(l.p, l.q, l.r, speed);
        else if (GAME_Rand15() < TUNE_MISHIT_POPUP)
            e = BATTER_PopUp(l.p, l.q, l.r, speed);
        else
            e = BATTER_GroundBall(l.p, l.q, l.r, speed);
    }
    if (power && slugger()) *speed = TUNE_SLUGGER_BASE + GAME_Rand15() % TUNE_SLUGGER_SPREAD;

    int32_t s;
    if (GAME_state[GAME_HITKIND] == BATTER_BUNTED) {
        // The scatter narrows as the eye level rises, from 9464 at level 1 to 4368 at level 8. The
        // middle aim zone, 4 * 2048 = 8192, is straight away.
        const int w = std::max(1, 728 * (9 - l.r) + 3640);
        s = STRATEGY_state.aimZone() * 2048 + GAME_Rand15() % w - w / 2;
    } else {
        s = BATTER_SprayAngle();
        // Mistimed or off-centre contact is fouled off: late contact past the line the late
        // spray turns toward, early contact past the other one.
        if (!GAME_state[GAME_DERBY] && !coded &&
            GAME_Rand15() < BATTER_FoulChance(BATTER_contact.timing, BATTER_contact.lateralAim)) {
            const int32_t past = 182 + GAME_Rand15() % TUNE_FOUL_SPREAD;
            const bool late = BATTER_contact.timing < 0;
            const bool nearzero = late != (GAME_state[BATTER_OTHERSIDE] == 1);
            s = nearzero ? -past : 16384 + past;
        }
    }
    *spray = s & 0xFFFF;
    *elevation = e;
}

// The spin's one sign for each batting side curves every ball the same way, toward the
// batter's opposite field: right for the batter of side 0. Hit the other way that is the
// slice toward the opposite line, but a pulled ball would curve back into fair ground, some
// 25 feet on a hard liner, and a drive down the pull line would never go foul. A pulled
// ball turns the other way instead, toward the line it was pulled to.
void BATTER_HookTowardLine(int32_t spray) {
    constexpr int32_t MIDDLE = 8192; // straight away, between the lines at 0 and 16384
    // The spray arrives cut to 16 bits. A foul 182 past the zero line is stored as 65354 and must
    // read as -182 here, or it would count as pulled to the wrong side.
    const int32_t a = int16_t(spray);
    const bool pulled = GAME_state[BATTER_OTHERSIDE] == 1 ? a < MIDDLE : a > MIDDLE;
    if (pulled) spin() = -spin();
}

void BATTER_LaunchHit(const int32_t point[3]) {
    int32_t speed, spray, elevation;
    // The order matters: the base spin is set, the outcome scales it and gives the spray, the
    // spray decides its final sign, and the launch comes last.
    BATTER_SetHitSpin();
    BATTER_HitOutcome(&speed, &spray, &elevation);
    BATTER_HookTowardLine(spray);
    BALL_LaunchHit(point, speed, spray, elevation);
    AUDIO_Command(122, speed);
    REPLAY_NoteSound(122, speed, 0, 0);
}

// ---------------------------------------------------------------------------------------
// Actions.

namespace {

constexpr int stanceseq[12] = {79, 49, 66, 73, 14, 56, 36, 49, 43, 88, 31, 73};
constexpr int variantseq[12] = {80, 51, 68, 75, 16, 59, 38, 51, 45, 89, 33, 75};
constexpr int stepoutseq[12] = {84, 52, 71, 77, 17, 63, 40, 52, 46, 90, 34, 77};
constexpr int holdseq[12] = {85, 53, 72, 78, 18, 64, 41, 53, 47, 91, 35, 78};
constexpr int takeseq[6] = {3, 1, 3, 5, 1, 3};
constexpr int stanceofattribute[12] = {5, 0, 1, 2, 3, 4, 7, 8, 6, 11, 10, 9};
constexpr uint16_t POSEFIELD = 0x7; // the pose bits a new action clears
constexpr int STANCEATTRIBUTE = 29, BATSATTRIBUTE = 7;
// Where a batter walks when his at bat is over, by his side, and the base that walk names.
constexpr int32_t walkoff[2][3] = {{-320, 0, -352}, {352, 0, 320}};
constexpr int WALKOFFBASE = 5;

bool strikethree() { return GAME_state[GAME_STRIKETHREE] != 0; }

void play(GAME_Actor *b, int sequence, uint32_t flags, ANIM_Callback done) {
    ANIM_StartSequence(&b->anim, sequence, 1024, 0);
    ANIM_ChainSequence(&b->anim, ANIM_NOSEQUENCE, 1024, ANIM_FACTORBASE);
    // The flags are replaced, not added to, so starting an action ends the state before it.
    b->swingFlags = flags;
    // Clearing the old callback matters, as otherwise the previous action's ending would fire at
    // the end of this sequence.
    if (done)
        ANIM_SetCallback(&b->anim, done, 0);
    else
        b->anim.callback = 0;
}

void windows(GAME_Actor *b, const Window &w, int16_t followthrough) {
    b->swingStart = w.start;
    b->swingEnd = w.end;
    b->contactStart = w.contactStart;
    b->contactEnd = w.contactEnd;
    b->checkTick = w.check;
    b->buntPullTick = w.buntPull;
    b->followThroughTick = followthrough;
}

void strikeout(GAME_Actor *b) { RUNNER_Out(b); }

void actiondone(ANIM_Part *) {
    if (GAME_Actor *b = BATTER_Batter()) {
        if (strikethree())
            strikeout(b);
        else
            BATTER_SetAction(6, 0);
    }
}
void holddone(ANIM_Part *) {
    if (GAME_Actor *b = BATTER_Batter()) {
        if (strikethree())
            strikeout(b);
        else
            BATTER_SetAction(12, 0);
    }
}
void bunthold(ANIM_Part *) {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    if (test5(0x42) && !strikethree()) {
        ANIM_SetCallback(&b->anim, bunthold, 0); // keeps asking while he holds the bunt
        return;
    }
    BATTER_SetAction(2, 0);
}
void backfrombunt(ANIM_Part *) { BATTER_SetAction(7, 0); }
void afterswing(ANIM_Part *) {
    const int bits = BATTER_SituationBits();
    // Action 17 follows when the batter is out on strikes with a runner whose base is 2 or 3. The
    // mask 12 joins those two bits.
    if ((bits & 1) && (bits & 12))
        BATTER_SetAction(17, 0);
    else
        BATTER_SetAction(4, 0);
}
void afterstepout(ANIM_Part *) {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    // A computer batter with a ball or strike on him looks around before he takes up the hold
    // again.
    if (!human(b) && (GAME_state[GAME_BALLS] || GAME_state[GAME_STRIKES])) {
        play(b, (GAME_Rand15() & 1) ? 8 : 7, BATTER_LOOKING, holddone);
        return;
    }
    BATTER_SetAction(12, 0);
}
void strikeoutdone(ANIM_Part *) {
    if (GAME_Actor *b = BATTER_Batter()) strikeout(b);
}

} // namespace

void BATTER_CheckSwing() {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    play(b, 4, BATTER_TAKE, actiondone);
    // With BEGUN cleared the next update sets the counter back to 0, so the stopped swing can no
    // longer make contact.
    GAME_state[BATTER_BEGUN] = 0;
    GAME_state[BATTER_KINDBYTE] = 0;
    GAME_state[BATTER_PHASEBYTE] = 1;
}

void BATTER_SetAction(int action, int argument) {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    const int s = stance();
    switch (action) {
        case 0:
            play(b, stanceseq[s], BATTER_STANCE, nullptr);
            ATBAT_SetLookTarget(b, 12);
            CAMERA_SetCueFlag(9, 1);
            GAME_state[BATTER_PHASEBYTE] = 1;
            break;
        case 1:
            play(b, 6, BATTER_SQUARED, bunthold);
            windows(b, buntwindow, 0);
            GAME_state[BATTER_PHASEBYTE] = 0;
            break;
        case 2:
            // Callers may ask for this repeatedly. It does nothing until he is squared and that
            // sequence has ended.
            if (!(b->swingFlags & BATTER_SQUARED) || !(b->anim.flags & ANIM_ENDED)) break;
            play(b, 5, BATTER_PULLBACK, backfrombunt);
            b->poseWord &= uint16_t(~POSEFIELD);
            break;
        case 3: {
            const int kind = argument == BATTER_POWER ? BATTER_POWER : BATTER_CONTACT;
            play(b, kind == BATTER_POWER ? 2 : 0, BATTER_SWINGING, afterswing);
            windows(b, swingwindow, int16_t(kind == BATTER_POWER ? 13 : 15));
            GAME_state[BATTER_PHASEBYTE] = 0;
            break;
        }
        case 4:
            play(b, takeseq[argument >= 0 && argument < 6 ? argument : 0], BATTER_TAKE, actiondone);
            b->poseWord &= uint16_t(~POSEFIELD);
            break;
        case 6:
            play(b, stepoutseq[s], BATTER_STEPOUT, afterstepout);
            GAME_state[BATTER_PHASEBYTE] = 0;
            b->poseWord &= uint16_t(~POSEFIELD);
            break;
        case 7:
            play(b, variantseq[s], BATTER_VARIANT, nullptr);
            // Must follow play, which replaces the flags: the reset refuses to act while the swing
            // flags are still set.
            BATTER_ResetSwingBytes();
            CAMERA_SetCueFlag(9, 0);
            break;
        case 12:
            play(b, holdseq[s], BATTER_HOLD, holddone);
            BATTER_ResetSwingBytes();
            GAME_state[BATTER_PHASEBYTE] = 1;
            break;
        case 13:
            play(b, (GAME_Rand15() & 1) ? 8 : 7, BATTER_LOOKING, nullptr);
            ATBAT_SetLookTarget(b, 16);
            break;
        case 17:
            play(b, 92, BATTER_STRUCKOUT, strikethree() ? strikeoutdone : actiondone);
            b->poseWord &= uint16_t(~POSEFIELD);
            break;
        default: break; // 5, 8..11, 14..16: no effect
    }
}

int BATTER_StanceIndex(int attribute) {
    return stanceofattribute[attribute >= 0 && attribute < 12 ? attribute : 0];
}

// Bit 1 is a strikeout, 4 and 8 are runners at bases 2 and 3, 0x10 is a strikeout with two outs,
// and 0x20 is an inning byte of 9.
int BATTER_SituationBits() {
    int bits = 0;
    const GAME_Actor *b = BATTER_Batter();
    if (strikethree() || (GAME_state[GAME_STRIKES] >= 3 && b && (b->playFlags & 4))) bits |= 1;
    if (GAME_state[GAME_INNING] == 9) bits |= 0x20;
    if ((bits & 1) && GAME_state[GAME_OUTS] == 2) bits |= 0x10;
    for (int i = GAME_block.battingTeam;
         i >= 0 && i < GAME_block.battingTeam + 10 && i < GAME_ACTORS; i++) {
        const GAME_Actor &a = GAME_actors[i];
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        if (a.base == 2) bits |= 4;
        if (a.base == 3) bits |= 8;
    }
    return bits;
}

void BATTER_EnterBox() {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0, slot = int(b->teamBits & GAME_TB_SLOT);
    const PLAYERDB_PlayerRatings &r = ROSTER_gamePlayers[size_t(side)][size_t(slot)];
    GAME_state[GAME_BATTERSTANCE] =
        uint8_t(BATTER_StanceIndex(PLAYERDB_GetAttribute(&r, STANCEATTRIBUTE)));
    int box = PLAYERDB_GetAttribute(&r, BATSATTRIBUTE);
    if (box == 2) { // a switch-hitter bats against the pitcher's hand
        const GAME_Actor *p = ATBAT_Pitcher();
        // The mirrored flag on the pitcher's animation stands for his throwing hand. With no
        // pitcher the box is 1.
        box = p && (p->anim.flags & ANIM_MIRRORED) ? 0 : 1;
    }
    box = box ? 1 : 0;
    // The batter is placed again just when his side changes and he is neither on a base nor
    // heading for one, so a runner is not pulled back to the plate.
    if (box != GAME_state[BATTER_OTHERSIDE] && b->base == 0 && b->targetBase == 0) {
        GAME_state[BATTER_OTHERSIDE] = uint8_t(box);
        GAME_state[BATTER_PHASEBYTE] = 2;
        std::memcpy(b->position, BATTER_BoxPoint(), sizeof b->position);
        // The ended mark, the zero action word and phase 2 are what BATTER_MaybeLookAround tests
        // for, so they must be set before it is called.
        b->anim.flags = (b->anim.flags & ~0x10u) | ANIM_ENDED;
        ANIM_ChainSequence(&b->anim, ANIM_NOSEQUENCE, 1024, ANIM_FACTORBASE);
        b->anim.callback = 0;
        b->actionWord = 0;
        BATTER_ClearShifts();
        BATTER_MaybeLookAround();
    }
    b->anim.speed = ONE;
}

int BATTER_MaybeLookAround() {
    GAME_Actor *b = BATTER_Batter();
    if (!b || b->actionWord || !(b->anim.flags & ANIM_ENDED) || GAME_state[BATTER_PHASEBYTE] != 2)
        return 0;
    // About one time in ten he looks around first, but not in the derby. Action 13 sets no
    // callback, so the one that moves him on is attached afterwards.
    if (!GAME_state[GAME_DERBY] && GAME_Rand15() < 3276) {
        BATTER_SetAction(13, 0);
        ANIM_SetCallback(&b->anim, actiondone, 0);
    } else {
        actiondone(&b->anim);
    }
    return 1;
}

// Returns 1 when play need not wait for the batter and 0 while he still has a motion to finish. It
// is meant to be asked again until it gives 1.
int BATTER_AfterPitch() {
    GAME_Actor *b = BATTER_Batter();
    if (!b || b->targetBase) return 1;
    if (b->swingFlags & BATTER_SQUARED) {
        BATTER_SetAction(2, 0);
        return 0;
    }
    if (b->swingFlags & BATTER_STANCE) {
        BATTER_SetAction(7, 0);
        ANIM_SetCallback(&b->anim, actiondone, 0);
        GAME_state[BATTER_PHASEBYTE] = 0;
        return 1;
    }
    if ((b->swingFlags & (BATTER_TAKE | BATTER_FLINCH)) || GAME_state[BATTER_PHASEBYTE] == 1) {
        if (b->anim.flags & ANIM_ENDED) {
            if (b->swingFlags & (BATTER_TAKE | BATTER_FLINCH))
                BATTER_SetAction(6, 0);
            else {
                BATTER_SetAction(7, 0);
                ANIM_SetCallback(&b->anim, actiondone, 0);
                GAME_state[BATTER_PHASEBYTE] = 0;
            }
            return 1;
        }
        return !(b->swingFlags & BATTER_INSWING) && b->actionWord == 0;
    }
    return 1;
}

void BATTER_PitchReaction() {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    // Code 2 is a flinch without a hit and is cleared here. Other codes play the hit, with its
    // sound sent to both the audio and the replay.
    if (GAME_state[BATTER_WASHIT] == 2) {
        play(b, 27, BATTER_FLINCH, actiondone);
        GAME_state[BATTER_WASHIT] = 0;
        return;
    }
    play(b, (GAME_Rand15() & 1) ? 29 : 28, BATTER_HIT, nullptr); // the walk to first follows
    CAMERA_SetCueFlag(9, 0);
    AUDIO_Command(121, BALL_state.launchSpeed);
    REPLAY_NoteSound(121, BALL_state.launchSpeed, 0, 0);
}

void BATTER_PitchPassed() {
    BATTER_pitchPassedCalls++;
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    b->poseWord &= uint16_t(~POSEFIELD);
    // Just a batter still in his stance reacts, so a swing or a bunt already under way is not
    // interrupted.
    if (!(b->swingFlags & BATTER_STANCE)) return;
    if (ATBAT_pitchZone <= 8) {
        play(b, 94, BATTER_FLINCH, actiondone);
        GAME_state[BATTER_PHASEBYTE] = 0;
    } else {
        play(b, 93, BATTER_VARIANT, actiondone);
    }
}

const int32_t *BATTER_BoxPoint() {
    return FIELDER_fieldPoints[FIELDER_PT_BOX + 2 + (GAME_state[BATTER_OTHERSIDE] ? 1 : 0)];
}

void BATTER_Command(int code) {
    GAME_Actor *b = BATTER_Batter();
    if (!b) return;
    if (code == 0) {
        if (b->swingFlags & BATTER_HOLD) BATTER_SetAction(0, 0);
        return;
    }
    if (code != 5) return;
    // A walk: running mode 2.
    b->teamBits = (b->teamBits & ~(3u << 23)) | (2u << 23);
    const bool derby = GAME_state[GAME_DERBY] != 0;
    const int side = (b->teamBits & GAME_TB_SIDE) ? 1 : 0;
    // In the derby he walks to a fixed box point, otherwise to his own side's spot off the field.
    const int32_t *to = derby ? FIELDER_fieldPoints[FIELDER_PT_BOX] : walkoff[side];
    const int other = GAME_state[BATTER_OTHERSIDE];
    const int kind =
        derby ? (other == 0 ? 10 : 9) : (GAME_state[GAME_BATTINGSIDE] == other ? 10 : 9);
    RUNNER_WalkTo(b, BATTER_BoxPoint(), to, WALKOFFBASE, kind, ONE);
    GAME_state[BATTER_PHASEBYTE] = 2;
    CAMERA_SetCueFlag(9, 0);
}
