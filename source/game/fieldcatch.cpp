// Chasing and catching the ball: the interception solver, the ranking of chasers, the path
// search and the chase candidates, pursuit with dives, the grab test, the catch roll, the
// fumble and the receiver of a throw.
#include "fielder.h"
#include "tuning.h"

#include "action.h"
#include "anim.h"
#include "atbat.h"
#include "audio.h"
#include "replay.h"
#include "ball.h"
#include "batter.h"
#include "condition.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "fe.h"
#include "fielddraw.h"
#include "gameblock.h"
#include "gameloop.h"
#include "pbp.h"
#include "runner.h"
#include "stats.h"

#include "debugprint.h"
#include "fixmath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Actor indices of the three fielders with the shortest times, quickest first;
// FIELDER_fastestTicks holds the matching ticks at the same index. Both are written together by
// FIELDER_RankChasers and stay as they were until it runs again.
int32_t FIELDER_fastest[3] = {GAME_NONE, GAME_NONE, GAME_NONE};
int16_t FIELDER_fastestTicks[3] = {};
int32_t FIELDER_chaser = GAME_NONE;
int32_t FIELDER_backupChaser = GAME_NONE;
// A one-shot override for FIELDER_ComputeCatch: 11 turns the next roll into a drop, 12 into a
// bobble, and the roll resets it to 0.
int32_t FIELDER_forcedCatch = 0;
// 16.16 factors on a reach of 64 units, indexed by the skill level clamped to 0..3.
// FIELDER_GrabBall rounds the products to 70, 64, 51 and 45 units.
const int32_t FIELDER_reachTable[4] = {0x11999, 0x10000, 0xCCCC, 0xB333};
// Rows are receive kinds. Columns: the sequence to start, the frame from which the catch is
// rolled, the most ticks to go at which the sequence may start, and the kind handed to
// FIELDER_ComputeCatch. Row 0 means nothing has started and row 5 is a receiver met on the run;
// neither has a sequence, hence -1.
const int16_t FIELDER_receiveKinds[6][4] = {
    {-1, 0, 0, 0},    {120, 12, 19, 0}, {117, 15, 16, 0},
    {121, 10, 12, 1}, {122, 8, 9, 2},   {-1, 0, 0, 0},
};
int32_t FIELDER_diveFar = 0, FIELDER_diveNear = 0;

namespace {

debugchannel channel{1};

enum : int { R_POSITION = 9, R_FIELDACC = 21, R_INJURY = 25 };

// The last ranking made by FIELDER_ChaseCandidates. All three arrays are indexed by rank, not by
// slot: times[0] and points[0] belong to the fielder whose slot is order[0].
struct ChaseCache {
    bool stale = true;
    int order[9] = {};
    int32_t times[9] = {};
    int32_t points[9][3] = {};
} cache;

bool catchattempt = false; // the crowd saw a diving catch of this ball in play

bool busy(const GAME_Actor *a) { return (a->anim.flags & ANIM_LOCKED) != 0; }
bool running(const GAME_Actor *a) { return a->actionWord != 0; }

// Ground distance, with the height left out. The subtraction is widened to 64 bits so that
// coordinates far apart cannot overflow it.
int32_t planar(const int32_t *a, const int32_t *b) {
    return BALL_Planar(int64_t(b[0]) - a[0], int64_t(b[2]) - a[2]);
}

// The fielding team's value doubles as the index of its first actor, so slot 3 of team 10 is actor
// 13. A value other than 0 or 10 gives null, which callers must test for.
GAME_Actor *fielder(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return nullptr;
    return &GAME_actors[team + slot];
}

// s is a 16.16 weight: 0 gives a, 0x10000 gives b. It is not clamped, so callers keep it in that
// range.
int32_t lerp(int32_t s, int32_t a, int32_t b) { return a + fixmul(b - a, s); }

// A 16.16 factor times a 16.16 value in 64 bits (the catch thresholds pass 2.0).
int64_t mul64(int64_t a, int64_t b) { return (a * b + 0x8000) >> 16; }

bool errorsoption() { return FE_settings.bytes[FE_ERRORSOPTION] != 0; }

bool derby() { return GAME_state[GAME_DERBY] != 0; }

int rosterid(const GAME_Actor *a) {
    const int side = (a->teamBits & GAME_TB_SIDE) ? 1 : 0;
    return GAME_block.rosterIds[side][a->teamBits & GAME_TB_SLOT];
}

// The fielded-before-the-call byte: set when the fair/foul call is still open.
void markfielded() {
    const BALL_State &b = BALL_state;
    BALL_state.pad =
        (b.flightKind == BALL_BATTED && !b.foulDecided && b.position[0] <= 0 && b.position[2] >= 0)
            ? 1
            : BALL_state.pad;
}

// The receive kind must go with the receiver: FIELDER_ReceiveThrow takes a nonzero kind to mean
// that the catch animation already runs, and a leftover would make it skip the choice for the next
// throw.
void clearreceive() {
    GAME_block.ballReceiver = GAME_NONE;
    GAME_thrower = GAME_NONE;
    GAME_state[FIELDER_GS_RECEIVEKIND] = 0;
}

// One root of the interception along the axis a (the other axis b): the fielder's
// velocity component on a and the time, or false.
bool solveaxis(double da, double db, double va, double vb, double s, double *ua, double *ub,
               double *tout) {
    // With the ball at (da, db) from the fielder, meeting at time t needs ua = va + da/t and ub =
    // vb + db/t. Eliminating t gives ub = (db*ua + c)/da, and ua² + ub² = s² then becomes the
    // quadratic w*ua² + B*ua + c² - s²*da² = 0. da must not be 0. Example: da 10, db 0, a still
    // ball and s 2 give the roots 2 and -2, so times 5 and -5, and 5 is taken.
    const double c = da * vb - db * va;
    const double w = da * da + db * db;
    const double B = 2 * db * c;
    const double D = B * B - 4 * w * (c * c - s * s * da * da);
    // A negative discriminant means that no heading at this speed meets the ball.
    if (D < 0 || !std::isfinite(D)) return false;
    const double r = std::sqrt(D);
    bool found = false;
    double best = 0, bestua = 0;
    // Both roots are headings at full speed; a negative time lies in the past, and of the
    // remaining ones the earlier meeting wins.
    for (const double root : {(r - B) / (2 * w), (-r - B) / (2 * w)}) {
        const double divisor = root - va;
        if (divisor == 0) continue; // the ball and the fielder move alike on this axis
        const double t = da / divisor;
        if (!std::isfinite(t) || t < 0) continue;
        if (!found || t < best) {
            found = true;
            best = t;
            bestua = root;
        }
    }
    if (!found) return false;
    *ua = bestua;
    *ub = (bestua * db + c) / da;
    *tout = best;
    return true;
}

// The path point k in whole units.
void pathpoint(int k, int32_t *out) {
    // An index outside the path reads its first or last entry, so callers may probe past the end.
    k = std::clamp(k, 0, BALL_PATHLENGTH - 1);
    for (int i = 0; i < 3; i++) out[i] = BALL_state.path[k][i] >> 16;
}

// A catch on the run or standing: the catch animation and the looks.
void catchanimation(GAME_Actor *f) {
    // A locked animation is left to finish, and then neither the action flags nor the callback are
    // touched.
    if (busy(f)) return;
    f->actionFlags = 0;
    const int32_t h = BALL_state.position[1];
    if (!running(f)) {
        if (h >= 80) {
            ANIM_StartSequence(&f->anim, 120, 1024, 0);
        } else {
            // A ball below 80 units that moves 5 units a tick or more along x or z makes him face
            // the point it was launched from; a slower one keeps the 1024.
            int facing = 1024;
            if (std::abs(BALL_state.velocity[0]) >= 5 * 65536 ||
                std::abs(BALL_state.velocity[2]) >= 5 * 65536)
                facing = FIELDER_AngleTo(f->position, BALL_state.launchPoint);
            ANIM_StartSequence(&f->anim, 122, facing, 6);
        }
    } else {
        // Running catch: the run is ended here by zeroing actionWord, which is what running()
        // tests, so callers that need to know he ran must ask before this call.
        const bool pending = f->runDelay > 0 || f->advanceWord > 0;
        f->actionWord = 0;
        f->runTimeLeft = 0;
        int sequence;
        // Chosen by ball height: above 80 gives 147, 64 to 80 gives 113. Lower than that, 159
        // needs a ball slower than about 2.35 units a tick on each axis and a run still pending;
        // everything else gets 148.
        if (h > 80)
            sequence = 147;
        else if (h >= 64)
            sequence = 113;
        else if (std::abs(BALL_state.velocity[0]) < 0x258BF &&
                 std::abs(BALL_state.velocity[1]) < 0x258BF &&
                 std::abs(BALL_state.velocity[2]) < 0x258BF && pending)
            sequence = 159;
        else
            sequence = 148;
        ATBAT_SetLookTarget(f, 12);
        ANIM_StartSequence(&f->anim, sequence, 1024, 0);
        f->actionFlags = FIELDER_AF_RUNCATCH;
    }
    // The callback reads the throw base when it runs, not now, so a base chosen after the catch
    // still decides which way he ends up facing.
    ACTION_SetCallback(f, FIELDER_FaceThrowBase, 0);
}

// The commentary of a catch in the air.
void catchremark(GAME_Actor *f, bool dove, bool standing) {
    // Silent while the error mark is set, so FIELDER_GrabBall clears the mark before it calls
    // this.
    if (derby() || GAME_state[FIELDER_GS_ERRORMARK]) return;
    const int kind = GAME_state[GAME_HITKIND];
    const int answer = PBP_NoHomerunFielded();
    PBP_SetSituation(17);
    if (kind == 2) {
        PBP_SetCaption(dove ? "PlayOutfieldLineDriveDiving" : "PlayLineDriveOut");
        if (dove)
            PlayOutfieldLineDriveDiving();
        else
            PlayLineDriveOut();
    } else if (answer != 1 && kind == 1 && standing && RUNNER_FieldingSlotOf(f) >= 6) {
        PBP_SetCaption("PlayOutfieldFlyRoutine");
        PlayOutfieldFlyRoutine();
    } else {
        PBP_SetCaption("CatchPlayByPlay");
        // a catch the fielding answer marks is a catch at the wall; otherwise the kind of
        // catch: a running one, a pop-up (or a popped-up bunt) taken by an infielder, a line
        // drive or a fly ball; a fly ball stays one when an infielder goes out and takes it
        const bool popup = kind == BATTER_POPUP || kind == BATTER_BUNTED;
        const int catchkind = dove || !standing                       ? -2
                              : RUNNER_FieldingSlotOf(f) < 6 && popup ? -1
                              : kind == 2                             ? 0
                                                                      : 1;
        CatchPlayByPlay((answer & 2) ? 1 : 0, catchkind, rosterid(f));
    }
}

void dropremark(const GAME_Actor *f) {
    if (derby()) return;
    PBP_SetSituation(17);
    PBP_SetCaption("DropPlayByPlay");
    DropPlayByPlay(1, rosterid(f));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The solver

int32_t FIELDER_SolveIntercept(int32_t bx, int32_t bz, int32_t bvx, int32_t bvz, int32_t fx,
                               int32_t fz, int32_t speed, int32_t *outx, int32_t *outz) {
    // Positions, velocities and speed come in as 16.16 and the result is the time in 16.16 ticks,
    // or -1 for no meeting, in which case outx and outz are left unwritten. The work is done in
    // doubles because the squares and fourth powers would not fit the integers.
    const double Bx = bx / 65536.0, Bz = bz / 65536.0;
    const double Fx = fx / 65536.0, Fz = fz / 65536.0;
    const double Vx = bvx / 65536.0, Vz = bvz / 65536.0;
    const double s = speed / 65536.0;
    const double dx = Bx - Fx, dz = Bz - Fz;
    // Already at the ball: time 0. This also leaves at least one offset nonzero for the division
    // in solveaxis.
    if (dx == 0 && dz == 0) {
        if (outx) *outx = bx;
        if (outz) *outz = bz;
        return 0;
    }
    double ux = 0, uz = 0, t = 0;
    // The axis solved for needs a nonzero offset. When x has none, the two axes swap roles,
    // outputs included.
    if (dx != 0) {
        if (!solveaxis(dx, dz, Vx, Vz, s, &ux, &uz, &t)) return -1;
    } else {
        if (!solveaxis(dz, dx, Vz, Vx, s, &uz, &ux, &t)) return -1;
    }
    // A time that is not finite or passes 32,767 ticks is no meeting: nothing infinite or
    // overflowing is ever made an integer.
    if (!std::isfinite(t) || t > 32767.0) return -1;
    const double px = fx + t * ux * 65536.0, pz = fz + t * uz * 65536.0;
    if (!std::isfinite(px) || !std::isfinite(pz) || std::fabs(px) >= 2147483647.0 ||
        std::fabs(pz) >= 2147483647.0)
        return -1;
    if (outx) *outx = int32_t(px);
    if (outz) *outz = int32_t(pz);
    // The limit of 32,767 ticks keeps this in range: 32767 * 65536 is 2,147,418,112, just below
    // the largest int32_t.
    return int32_t(t * 65536.0);
}

// ---------------------------------------------------------------------------------------
// Ranking and chase candidates

void FIELDER_RankChasers() {
    // A new ranking also lets the crowd react to a diving catch again.
    catchattempt = false;
    const BALL_State &b = BALL_state;
    int32_t P[3] = {b.position[0], 0, b.position[2]};
    // Picks the point everyone is timed to. For a ball in its first flight it is the target point,
    // or the landing point when the wall test on the target succeeds.
    if (b.firstFlight) {
        std::memcpy(P, b.targetPoint, sizeof P);
        if (FIELDDRAW_SegmentHitsWall(P, FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]))
            std::memcpy(P, b.landingPoint, sizeof P);
        P[1] = 0;
    } else if (b.flightKind == BALL_BATTED && b.inFlight) {
        // A batted ball past its first flight is led by 35 ticks: at 2.0 units a tick the point
        // lies 70 units ahead of it.
        P[0] = b.position[0] + int32_t((int64_t(b.velocity[0]) * 35) >> 16);
        P[2] = b.position[2] + int32_t((int64_t(b.velocity[2]) * 35) >> 16);
    }
    int32_t keys[9];
    int slots[9];
    for (int i = 0; i < 9; i++) {
        GAME_Actor *f = fielder(i);
        slots[i] = i;
        if (!f) {
            // The lowest key in use, equal to a time of 32,767 ticks, so an absent fielder sorts
            // to the end.
            keys[i] = -32767;
            continue;
        }
        int32_t t;
        // A fixed point is good enough in the first flight or beyond 1600 units. Closer to a
        // rolling ball the real meeting is solved and rounded to whole ticks (1.5 becomes 2); with
        // no meeting, the run to P counts instead.
        if (b.firstFlight || planar(f->position, P) > 1600) {
            t = RUNNER_TimeToReach(f, P);
        } else {
            const int32_t r = FIELDER_SolveIntercept(
                b.fine[0], b.fine[2], b.velocity[0], b.velocity[2], f->position[0] * 65536,
                f->position[2] * 65536, RUNNER_RunSpeed(f), nullptr, nullptr);
            t = r < 0 ? RUNNER_TimeToReach(f, P) : (r + 0x8000) >> 16;
        }
        // Negated because FIELDER_SortPairs puts the highest key first. The cap at 32,767 lets the
        // time fit the int16_t it ends up in.
        keys[i] = -std::min(t, 32767);
    }
    FIELDER_SortPairs(keys, slots, 9);
    for (int i = 0; i < 3; i++) {
        FIELDER_fastest[i] = GAME_ActorIndex(fielder(slots[i]));
        FIELDER_fastestTicks[i] = int16_t(-keys[i]);
    }
}

// Looks for an early path point the actor can reach no later than the ball, and returns his ticks
// to it. lead forgives part of his reaction delay; slack lets him be that many ticks late in the
// test but is not taken off the result. A null actor gives 0 and leaves point unwritten.
int32_t FIELDER_PathIntercept(GAME_Actor *actor, int32_t *point, int lead, int slack) {
    if (!actor) return 0;
    const int32_t delay = std::max(0, actor->reactionDelay - lead);
    int k = BALL_state.ticksFlown - BALL_work.pathBase;
    int t = 0;
    // k is the path entry the ball is at now and t the ticks until it is at entry k; from here on
    // both move in step. Before the path begins k is negative: 10 ticks flown with a base of 40
    // gives k = -30, so entry 0 is 30 ticks away.
    if (k < 0) {
        t = -k;
        k = 0;
    }
    int step = 1;
    int32_t p[3];
    auto T = [&](int at) {
        pathpoint(at, p);
        return RUNNER_TimeToReach(actor, p) + delay - slack;
    };
    // Galloping search: the stride doubles up to 32, so from entry 0 the probes are 0, 1, 3, 7, 15
    // and so on until one is reachable in time.
    for (;;) {
        // He cannot catch up anywhere on the path, so he is sent to its last point and timed to
        // that.
        if (k >= BALL_PATHLENGTH) {
            pathpoint(BALL_PATHLENGTH - 1, p);
            if (point) std::memcpy(point, p, sizeof p);
            return RUNNER_TimeToReach(actor, p) + delay;
        }
        if (T(k) <= t) break;
        t += step;
        k += step;
        if (step < 32) step *= 2;
    }
    // Halving steps back towards the last probe that failed. If 7 passed after 3 failed, it tries
    // 3 (fails, back to 7), then 5, then 4 or 6. An entry that fails is undone, so k stays on one
    // that passed.
    while (step > 1) {
        step /= 2;
        k -= step;
        t -= step;
        if (T(k) > t) {
            k += step;
            t += step;
        }
    }
    // The point is read again because the last probe may have been a rejected entry, whose
    // coordinates are still in p.
    pathpoint(k, p);
    if (point) std::memcpy(point, p, sizeof p);
    return RUNNER_TimeToReach(actor, p) + delay;
}

// FIELDER_ChaseCandidates does not notice changes by itself: until this is called it repeats the
// stored ranking, even if the ball's path, the fielders or FIELDER_chaser have changed.
void FIELDER_RefreshChase() { cache.stale = true; }

// Ranks the nine slots by time to the ball, soonest first, and recomputes only when the cache is
// stale. Each output array may be null; otherwise it needs room for nine entries.
void FIELDER_ChaseCandidates(int *order, int32_t (*points)[3], int32_t *times) {
    if (cache.stale) {
        int32_t keys[9];
        int32_t at[9][3] = {};
        int slots[9];
        for (int i = 0; i < 9; i++) {
            slots[i] = i;
            GAME_Actor *f = fielder(i);
            if (!f) {
                keys[i] = -32767;
                continue;
            }
            const bool chaser = GAME_ActorIndex(f) == FIELDER_chaser;
            // Two searches with different allowances. The time used for ranking forgives 10 ticks
            // of delay and grants slack, 17 ticks for the current chaser against 7 for the others,
            // so his search may settle on an earlier point. The point he runs to is searched with
            // the full delay and no slack.
            const int32_t T = FIELDER_PathIntercept(f, nullptr, 10, chaser ? 17 : 7);
            FIELDER_PathIntercept(f, at[i], 0, 0);
            // A ball still in the air: a fielder who cannot be where it lands before it does
            // runs for that point (the path's first entry) all the same.
            if (TUNE_CHASE_LANDING && BALL_state.flightKind == BALL_BATTED &&
                BALL_state.firstFlight && BALL_state.ticksFlown < BALL_work.pathBase)
                pathpoint(0, at[i]);
            keys[i] = -std::clamp(T, -32767, 32767);
        }
        FIELDER_SortPairs(keys, slots, 9);
        for (int i = 0; i < 9; i++) {
            cache.order[i] = slots[i];
            cache.times[i] = -keys[i];
            // The points were collected by slot but are stored by rank, hence the lookup through
            // slots.
            std::memcpy(cache.points[i], at[slots[i]], sizeof cache.points[i]);
        }
        cache.stale = false;
    }
    for (int i = 0; i < 9; i++) {
        if (order) order[i] = cache.order[i];
        if (times) times[i] = cache.times[i];
        if (points) std::memcpy(points[i], cache.points[i], sizeof cache.points[i]);
    }
}

// ---------------------------------------------------------------------------------------
// Pursuit

void FIELDER_UpdateDiveLimits() {
    if (!ANIM_GetSequenceHeader(FIELDER_SEQ_DIVE)) return; // no bank: the limits stay
    int32_t x = 0, z = 0;
    ANIM_GetRootTravel(FIELDER_SEQ_DIVE, &x, &z);
    const int32_t travel = BALL_Planar(x, z);
    // A dive is worth starting between half and 0.7 of the distance its animation covers: for a
    // travel of 200 units, roughly between 100 and 140.
    FIELDER_diveFar = fixmul(travel, 0xB333);
    FIELDER_diveNear = fixmul(travel, 0x8000);
}

// Moves a fielder towards his chase point, job 0 using the first point and any other job the
// second. Returns 1 when he is within 160 units of it, or when the rule for an unaided human below
// applies.
int FIELDER_Pursue(GAME_Actor *actor, int job) {
    if (!actor) return 0;
    const int32_t *point = FIELDER_chasePoints[job ? 1 : 0];
    const int32_t r = planar(actor->position, point);
    const int help = FIELDER_FieldingHelp();
    const bool human = CONTROLLER_ActorTeamIsHuman(actor) != 0;
    // human asks about the whole team, computer about this one actor, so both can hold at once: a
    // human's team has fielders with no controller bound.
    const bool computer = actor->controller == GAME_NONE;
    int result = r < 160;
    if (human && help == 0 && BALL_state.flightKind == BALL_BATTED && BALL_state.inFlight)
        result = 1;
    // Within 16 units he only turns to the ball. Farther out he is steered here if he has no
    // controller, if help is at 2 or if an idle pad hands him over; otherwise he is left to his
    // player.
    if (r < 16) {
        if (!busy(actor))
            actor->anim.facing = FIELDER_AngleTo(actor->position, BALL_state.position);
    } else if (computer || help == 2 || FIELDER_PadIdleTakeover()) {
        FIELDER_UpdateDiveLimits();
        const int16_t togo = BALL_state.ticksToGo;
        // Only the first chaser dives, without a controller, at a ball in its first flight with 9
        // to 13 ticks to go and strictly between the two limits. In every other case he keeps
        // running.
        if (job == 0 && computer && BALL_state.firstFlight && togo >= 9 && togo <= 13 &&
            r > FIELDER_diveNear && r < FIELDER_diveFar)
            FIELDER_Dive(actor, point);
        else
            RUNNER_SendFielderTo(actor, actor->position, point, 11);
    }
    // Set even when he was not moved, so the flag says that he has the job, not that he runs.
    actor->fieldingWord |= FIELDER_FW_PURSUING;
    return result;
}

// ---------------------------------------------------------------------------------------
// Skill, grab and catch

int FIELDER_FieldingSkill(const GAME_Actor *actor) {
    // The rating is scaled so that 99 becomes 255, then reduced for playing out of position. A
    // rating of 80 gives 206; in slot 3 with position code 7 it drops by 64 to 142.
    if (!actor) return 0;
    int s = RUNNER_Rating(actor, R_FIELDACC) * 255 / 99;
    const int slot = RUNNER_FieldingSlotOf(actor);
    const int code = RUNNER_Rating(actor, R_POSITION);
    int penalty = 0;
    // Slots 2 and 5, slots 3 and 4, and slots 6 to 8 each form a group whose members may swap
    // without a penalty. Slot 0 costs the most, 153 of the 255.
    switch (slot) {
        case 0: penalty = code == 0 ? 0 : 153; break;
        case 1: penalty = code == 1 ? 0 : 38; break;
        case 2:
        case 5: penalty = code == 2 || code == 5 ? 0 : 25; break;
        case 3:
        case 4: penalty = code == 3 || code == 4 ? 0 : 64; break;
        case 6:
        case 7:
        case 8: penalty = code >= 6 && code <= 8 ? 0 : 38; break;
        default: break;
    }
    return std::max(0, s - penalty);
}

// Tests whether the ball is inside the actor's reach, rolls the catch and, on success, settles the
// out, the runners, the sounds and the coming throw. A ball out of reach leads to the waiting
// poses at the end instead.
void FIELDER_GrabBall(GAME_Actor *actor) {
    if (!actor) {
        debugprintf(&channel, 1, "FIELDER_GrabBall: no actor\n");
        return;
    }
    BALL_State &b = BALL_state;
    if (!b.inFlight || actor->reactionDelay || b.overWall) return;
    // A ball of flight kind 4 is not taken here while above the ground; FIELDER_ReceiveThrow rolls
    // its catch.
    if (b.position[1] > 0 && b.flightKind == 4) return;
    if (GAME_block.ballHolder != GAME_NONE && b.flightKind != BALL_LOOSE) return;
    const int skill = std::clamp(CONTROL_SkillLevel(actor), 0, 3);
    const int32_t R = (fixmul(FIELDER_reachTable[skill], 64 << 16) + 0x8000) >> 16;
    int32_t center[3] = {actor->position[0], 0, actor->position[2]};
    int32_t h = b.position[1];
    const bool jumpseq = actor->anim.sequence == FIELDER_SEQ_JUMP;
    // The reach box is 128 units tall from h = 0, so lowering h raises the box: in the jump
    // sequence it covers heights 64 to 191.
    if (jumpseq) h -= 64;
    bool reachable = true;
    // This dive measures from the left hand instead of the body, and not before frame 8. The
    // height is replaced, not adjusted further: with the hand at 200, balls from 72 to 199 are in
    // reach.
    if (actor->spare[FIELDER_SP_DIVE] == 2 && jumpseq) {
        if (actor->anim.frame < 8) {
            reachable = false;
        } else {
            int32_t glove[3];
            ANIM_GetJointPosition(&actor->anim, ANIM_J_LHAND, glove);
            center[0] = glove[0];
            center[2] = glove[2];
            h = b.position[1] - (glove[1] - 128);
        }
    }
    // Inside the frame window stored on the actor, both ends included, the box is lifted by
    // another 128 units.
    if ((actor->actionFlags & FIELDER_AF_WINDOW) &&
        actor->anim.frame >= actor->spare[FIELDER_SP_WINDOWFIRST] &&
        actor->anim.frame <= actor->spare[FIELDER_SP_WINDOWLAST])
        h -= 128;
    const int32_t dx = std::abs(center[0] - b.position[0]);
    const int32_t dz = std::abs(center[2] - b.position[2]);
    if (reachable && dx < R && dz < R && h >= 0 && h < 128) {
        // Taken before the roll and the steps after it, because firstFlight is cleared below and
        // both values still choose the animation and the remark.
        const bool first = b.firstFlight != 0;
        const bool dove = actor->spare[FIELDER_SP_DIVE] != 0;
        const bool wasrunning = running(actor);
        // The kind steers the penalties in FIELDER_ComputeCatch: 0 a dive, -1 on the run, -2
        // standing under a hit of kind 2 still in its first flight, 1 the rest. A dive takes
        // precedence over a run.
        int kind = 1;
        if (dove)
            kind = 0;
        else if (wasrunning)
            kind = -1;
        else if (GAME_state[GAME_HITKIND] == 2 && first)
            kind = -2;
        STATS_NoteHitDirection();
        const int caught = FIELDER_ComputeCatch(actor, kind);
        if (!caught) {
            // A missed fly sets the error mark and remembers who missed it; a later miss only gets
            // the spoken remark.
            if (first) {
                GAME_state[FIELDER_GS_ERRORMARK] = 1;
                GAME_state[FIELDER_GS_ERRORSLOT] = uint8_t(actor->teamBits & GAME_TB_SLOT);
            } else {
                dropremark(actor);
            }
            // Of the error kinds the roll may have set, 4 alone is kept after a failed grab.
            if (GAME_state[FIELDER_GS_ERRORKIND] != 4) GAME_state[FIELDER_GS_ERRORKIND] = 0;
            return;
        }
        RUNNER_AddToPlayList(actor, nullptr, 0);
        if (first) {
            if (GAME_state[FIELDER_GS_LONGBALL]) {
                PBP_SetSituation(7);
                PBP_SetCaption("NoHomerun");
                NoHomeRun(0);
                GAME_state[FIELDER_GS_LONGBALL] = 0;
            }
            b.firstFlight = 0;
            if (wasrunning && !busy(actor)) {
                ATBAT_SetLookTarget(actor, 12);
                ANIM_StartSequence(&actor->anim, 148, 1024, 0);
            }
            GAME_Actor *batter = GAME_ActorAt(GAME_block.batter);
            if (batter) {
                RUNNER_Out(batter);
                RUNNER_AddToPlayList(actor, batter, 0x100);
            }
            GAME_state[FIELDER_GS_CAUGHTFLY] = 1;
            STATS_AddBatterStat(GAME_ActorBits(actor), nullptr, 26);
            if (const GAME_Actor *t = GAME_ActorAt(GAME_lastThrower))
                STATS_AddBatterStat(GAME_ActorBits(t), nullptr, 27);
            RUNNER_TagUpAll();
            AUDIO_Command(113, 0);
            REPLAY_NoteSound(113, 0, 0, 0);
            actor->teamBits |= GAME_TB_CAUGHT;
            // Must come before catchremark, which says nothing while the mark is set.
            GAME_state[FIELDER_GS_ERRORMARK] = 0;
            catchremark(actor, dove, !wasrunning);
        } else if (!derby() && GAME_state[GAME_HITKIND] == 3 &&
                   int64_t(b.launchSpeed) * 25568 / 10000 > 49) {
            // Said only for hits of kind 3 launched at 20 or more: 20 * 25568 / 10000 is 51 and
            // passes 49, while 19 gives 48.
            PBP_SetSituation(17);
            PBP_SetCaption("PlayGroundOut");
            // where it was fielded: the left side, the right side, the mound, elsewhere
            const int slot = RUNNER_FieldingSlotOf(actor);
            PlayGroundOut(slot == 4 || slot == 5   ? 0
                          : slot == 2 || slot == 3 ? 1
                          : slot == 1              ? 2
                                                   : 3);
        }
        GAME_state[FIELDER_GS_CATCHABLE] = 0;
        // The ball goes to the actor who grabbed it, even when FIELDER_ComputeCatch has just
        // handed it to the receiver of a throw.
        BALL_GiveTo(GAME_ActorIndex(actor));
        RUNNER_ForceAtBase();
        CONTROLLER_GiveFielderController(actor);
        b.pad = b.foulDecided ? 0 : 1;
        FIELDER_DecideThrow();
        CROWDEVENT_BallGrabbed();
        catchanimation(actor);
        return;
    }

    // Out of reach: a fielder standing under a fly waits for it.
    if (!b.firstFlight || running(actor) || busy(actor)) return;
    // From here on he must stand within 15 units of the target on both axes; the poses below are
    // for a fielder already in place.
    if (std::abs(actor->position[0] - b.targetPoint[0]) > 15 ||
        std::abs(actor->position[2] - b.targetPoint[2]) > 15)
        return;
    actor->anim.facing = FIELDER_AngleTo(actor->position, b.position);
    const int t = b.ticksToGo;
    if (t >= 89) return;
    // Height when the flight time runs out: y + v*t + g*t²/2, with speed and gravity in 16.16
    // shifted down to whole units.
    const int64_t arrive =
        b.position[1] + ((int64_t(b.velocity[1]) * t + int64_t(BALL_GRAVITY) * t * t / 2) >> 16);
    const int kind = GAME_state[GAME_HITKIND];
    // A ball that will arrive below 64 units is met with the low catch in the last 7 ticks, his
    // eyes on it from 13. Hits of kind 1 and 4 skip this and use the poses below.
    if (arrive < 64 && kind != 1 && kind != 4) {
        if (t <= 13) ATBAT_SetLookTarget(actor, 12);
        if (t <= 7 && actor->anim.sequence != 122) ANIM_StartSequence(&actor->anim, 122, 1024, 0);
        return;
    }
    // Poses by ticks to go: 86 to 88 gives 118, 16 to 18 gives 120, 15 or less gives 119. From 19
    // to 85 the current sequence is left alone.
    int sequence = -1;
    if (t >= 86)
        sequence = 118;
    else if (t >= 16 && t <= 18)
        sequence = 120;
    else if (t <= 15)
        sequence = 119;
    if (sequence < 0) return;
    ATBAT_SetLookTarget(actor, 12);
    // Comparing first keeps a pose that is already playing from restarting on each call.
    if (actor->anim.sequence != sequence) ANIM_StartSequence(&actor->anim, sequence, 1024, 0);
}

// Fielders try in slot order, so the lower slot wins when two could reach the ball. The holder is
// checked again before each try.
void FIELDER_GrabBallAll() {
    for (int i = 0; i < 9; i++) {
        if (GAME_block.ballHolder != GAME_NONE) return;
        if (GAME_Actor *f = fielder(i)) FIELDER_GrabBall(f);
    }
}

// Rolls one catch and returns 1 if the ball is held, 0 if not. A and B are 16.16 chances: up to A
// the catch is clean, from there up to B the ball is dropped. With an actor given, each way out
// clears the receiver, so a throw gets a single roll.
int FIELDER_ComputeCatch(GAME_Actor *actor, int kind) {
    if (!actor) {
        debugprintf(&channel, 1, "FIELDER_ComputeCatch: no actor\n");
        return 0;
    }
    const BALL_State &b = BALL_state;
    const int64_t v = fixhypot(fixhypot(b.velocity[0], b.velocity[2]), b.velocity[1]);
    const int32_t s = FIELDER_FieldingSkill(actor) * 65536 / 255;
    const bool batted = b.flightKind == BALL_BATTED && b.inFlight;
    int64_t q = 0x10000, A, B;
    if (batted) {
        // q is how much of the time he needs to read a batted ball he has had, capped at 1.0. The
        // need falls from 100 ticks at no skill to 45 at full skill: 15 ticks of flight give 0.15
        // or a third.
        const int32_t span = lerp(s, 100 << 16, 45 << 16);
        q = std::min<int64_t>(0x10000, int64_t(b.ticksFlown) * 65536 * 65536 / std::max(span, 1));
        A = mul64(lerp(s, 0xF5C2, 0xFE76), q);
        B = mul64(lerp(s, 0xFFBE, 0x1FAE1), q);
    } else {
        // Any other ball starts from a clean chance of about 0.999 or better, whatever the skill.
        A = lerp(s, 0xFFBE, 0xFFFF);
        B = lerp(s, 0xFFBE, 0x1FAE1);
    }
    if (RUNNER_Rating(actor, R_INJURY) >= 11) {
        A = mul64(A, 0xF333);
        B = mul64(B, 0xFD71);
    }
    const bool nocatch = (actor->fieldingWord & FIELDER_FW_NOCATCH) != 0;
    const bool diving = actor->spare[FIELDER_SP_DIVE] != 0;
    const bool run = running(actor);
    const int64_t fast = 20 << 16;
    // One case applies, in this order: barred from catching, diving (0.85), or running at a ball
    // faster than 20 units a tick (0.97).
    if (nocatch) {
        A = 0;
        B = mul64(B, 0x28F);
    } else if (diving) {
        A = mul64(A, 0xD99A);
        B = mul64(B, 0xD99A);
    } else if (run && v > fast) {
        A = mul64(A, 0xF852);
        B = mul64(B, 0xF852);
    }
    if ((diving || run) && v > fast && batted) {
        // Angles run 0 to 1023 a turn. The difference between the ball's travel angle and his
        // facing is folded to 0..512, so 1000 becomes 24, and costs up to 3 percent at the half
        // turn.
        const int travel = fixatan2coarse(-b.velocity[0], b.velocity[2]) & 1023;
        int angle = ((travel - actor->anim.facing) % 1024 + 1024) % 1024;
        if (angle > 512) angle = 1024 - angle;
        if (angle) {
            const int32_t m = lerp(angle * 128, 0x10000, 0xF852);
            A = mul64(A, m);
            B = mul64(B, m);
        }
    }
    // Speed penalty above 20 units a tick: the factor slides from 0.99 to 0.5 at 50 and stays
    // there. At 35 it is about 0.745, further multiplied by q. Kind 1 loses another 5 percent, and
    // only a dive has B reduced too.
    if ((q < 0x10000 || kind != 0) && v > fast) {
        const int32_t f = int32_t(std::clamp<int64_t>((v - fast) / 30, 0, 0x10000));
        const int64_t m = mul64(lerp(f, 0xFD71, 0x8000), q);
        A = mul64(A, m);
        if (kind == 1) A = mul64(A, 0xF333);
        if (kind == 0) B = mul64(B, m);
    }
    // A slow ball is a sure clean roll, replacing all the factors above. An actor barred from
    // catching still fails, since his return below ignores the outcome.
    if (v < fast) A = B = 0x10000;

    const int64_t r = GAME_Rand15();
    enum { CLEAN, DROP, BOBBLE, MISS } outcome;
    // Cross-multiplied forms of r/32767 <= A, <= B and <= 1.25 * B. With A 0.4 and B 0.6, rolls up
    // to 0.4 are clean, up to 0.6 a drop, up to 0.75 a bobble, and the rest a miss.
    if (r * 65536 <= A * 32767)
        outcome = CLEAN;
    else if (r * 65536 <= B * 32767)
        outcome = DROP;
    else if (r * 4 * 65536 <= B * 32767 * 5)
        outcome = BOBBLE;
    else
        outcome = MISS;
    if (FIELDER_forcedCatch == 11) {
        outcome = DROP;
        // Zeroing q makes the injury roll below apply to a forced drop even when he had ample
        // time.
        if (batted) q = 0;
    } else if (FIELDER_forcedCatch == 12) {
        outcome = BOBBLE;
    }
    FIELDER_forcedCatch = 0;
    GAME_state[FIELDER_GS_ERRORKIND] = 0;
    // At the two lowest settings of these option bits a human's fielders roll clean. It stands
    // after the forced outcomes and so overrules them.
    if (CONTROLLER_ActorTeamIsHuman(actor) && ((FE_settings.word(FE_OPTIONSWORD) >> 10) & 3) <= 1)
        outcome = CLEAN;
    if (nocatch) {
        clearreceive();
        return 0;
    }
    GAME_Actor *receiver = GAME_ActorAt(GAME_block.ballReceiver);
    GAME_Actor *thrower = GAME_ActorAt(GAME_thrower);
    // A bad roll counts only with the errors option on and a runner on base; otherwise the ball is
    // caught just the same.
    if (outcome == CLEAN || !errorsoption() || !RUNNER_AnyOnBase()) {
        if (diving && b.firstFlight) {
            // The crowd gets one diving attempt until FIELDER_RankChasers resets the flag.
            if (!catchattempt) CROWDEVENT_CatchAttempt();
            catchattempt = true;
        } else if (!receiver) {
            CROWDEVENT_BallFallsFree();
        }
        BALL_StopWithCue(0);
        if (receiver && thrower) {
            BALL_GiveTo(GAME_ActorIndex(receiver));
            RUNNER_AddToPlayList(receiver, nullptr, 0);
            // The thrower's controller follows the ball to a receiver who has none. The failing
            // path below does the same.
            if (receiver->controller == GAME_NONE && thrower->controller != GAME_NONE)
                CONTROLLER_TryBind(receiver, CONTROLLER_Record(thrower->controller));
            RUNNER_ForceAtBase();
        }
        clearreceive();
        return 1;
    }
    if (receiver && thrower && receiver->controller == GAME_NONE &&
        thrower->controller != GAME_NONE)
        CONTROLLER_TryBind(receiver, CONTROLLER_Record(thrower->controller));
    bool fumbled = false;
    // A batted ball he had too little time for may hurt him. A changed injury rating tells that
    // the roll did so; FIELDER_Fumble then deflects the ball and sets delay and error kind, and
    // the steps guarded by fumbled are skipped so as not to overwrite them.
    if ((outcome == DROP || outcome == BOBBLE) && batted && q < 0x10000) {
        const int before = RUNNER_Rating(actor, R_INJURY);
        ROSTER_RollCatchInjury(GAME_ActorIndex(actor), fixhypot(b.velocity[0], b.velocity[2]),
                               b.position[1]);
        if (RUNNER_Rating(actor, R_INJURY) != before) {
            FIELDER_Fumble(actor);
            fumbled = true;
        }
    }
    // A miss touches neither the ball's path nor its speed, yet the fielded mark is set for it as
    // well.
    if (!fumbled) {
        if (outcome == DROP)
            BALL_Deflect();
        else if (outcome == BOBBLE)
            BALL_DeflectRandom();
        markfielded();
    }
    CROWDEVENT_CatchDecided();
    // The start delay of this fielder alone, halved with a random part.
    const int reaction = RUNNER_Scaled(actor, 23);
    // (12 - reaction/32) * 4.2 ticks, rounded: a reaction of 128 gives 34. The random half then
    // makes it 17 to 33. Hits of kind 5 are cut to a sixteenth first.
    int d = int32_t((int64_t(12 - reaction / 32) * 0x43333 + 0x8000) >> 16);
    if (GAME_state[GAME_HITKIND] == 5) d /= 16;
    d = std::clamp(d, 0, 255);
    // The test for 2 or more keeps the modulus from being 0.
    if (d >= 2) d = d / 2 + GAME_Rand15() % (d / 2);
    if (!fumbled) actor->reactionDelay = uint8_t(d);
    // A miss keeps the error kind at 0. The first matching case wins: 3 for a bobble with full
    // time to read the ball, 1 and 2 for balls in their first flight, 4 for the rest.
    if (outcome == DROP || outcome == BOBBLE) {
        uint8_t e = 4;
        const int hit = GAME_state[GAME_HITKIND];
        if (batted && q == 0x10000 && outcome == BOBBLE)
            e = 3;
        else if (b.firstFlight && (hit == 1 || hit == 4))
            e = 1;
        else if (b.firstFlight && hit == 2 && outcome == BOBBLE)
            e = 2;
        if (!fumbled) GAME_state[FIELDER_GS_ERRORKIND] = e;
    }
    clearreceive();
    return 0;
}

void FIELDER_Fumble(GAME_Actor *actor) {
    if (!actor) return;
    markfielded();
    BALL_DeflectRandom();
    RUNNER_Fall(actor, -1);
    GAME_block.ballReceiver = GAME_NONE;
    GAME_thrower = GAME_NONE;
    GAME_state[FIELDER_GS_ERRORKIND] = 2;
    // FIELDER_GrabBall turns him away for as long as this is nonzero.
    actor->reactionDelay = 200;
    GAME_state[FIELDER_GS_RECEIVEKIND] = 0;
}

// ---------------------------------------------------------------------------------------
// The receiver of a throw

void FIELDER_ReceiveThrow() {
    // Runs in two stages over repeated calls. First a receive kind is chosen and its animation
    // started when the ball is near; once the kind is stored, later calls only wait for the frame
    // at which the catch is rolled.
    BALL_State &b = BALL_state;
    if (!b.inFlight || GAME_block.ballHolder != GAME_NONE) return;
    GAME_Actor *r = GAME_ActorAt(GAME_block.ballReceiver);
    if (!r) return;
    if (b.flightKind == 4) {
        if (b.ticksToGo <= 3 && !FIELDER_ComputeCatch(r, 0)) dropremark(r);
        return;
    }
    if (b.flightKind != BALL_LOOSE) return;
    const int started = GAME_state[FIELDER_GS_RECEIVEKIND];
    if (started) {
        // Kinds 1 to 4 roll once their own sequence has reached the frame in the row; kind 5 rolls
        // as soon as he is running.
        const int16_t *row = FIELDER_receiveKinds[std::min(started, 5)];
        bool roll;
        if (started == 5)
            roll = running(r);
        else
            roll = r->anim.sequence == row[0] && r->anim.frame >= row[1];
        if (roll && !FIELDER_ComputeCatch(r, row[3])) dropremark(r);
        return;
    }
    const GAME_Actor *t = GAME_ActorAt(GAME_thrower);
    const int32_t D = t ? planar(t->position, r->position) : 0;
    // Kind 4 is for a low throw by the catcher in run phase 1, kind 1 for throws of up to 320
    // units. On longer ones a forced runner heading for his base picks 2 over 1, or 3 over 4 when
    // the throw outcome is 2.
    int kind;
    if (GAME_state[GAME_RUNPHASE] == 1 && t && GAME_ActorIndex(t) == GAME_block.catcher &&
        b.targetPoint[1] < 32) {
        kind = 4;
    } else if (D <= 320) {
        kind = 1;
    } else {
        const int on = FIELDER_BaseOfActor(r);
        const GAME_Actor *h = on <= 4 ? RUNNER_HeadingNotSafe(on) : nullptr;
        const bool runnercase = h && (h->teamBits & GAME_TB_FORCED);
        if (GAME_state[FIELDER_GS_THROWOUTCOME] == 2)
            kind = runnercase ? 3 : 4;
        else
            kind = runnercase ? 2 : 1;
    }
    const int16_t *row = FIELDER_receiveKinds[kind];
    // Too early: nothing is stored, so the kind is chosen afresh on the next call and the throw
    // outcome stays pending.
    if (b.ticksToGo > row[2]) return;
    const int outcome = GAME_state[FIELDER_GS_THROWOUTCOME];
    if (outcome == 2) {
        GAME_state[FIELDER_GS_THROWOUTCOME] = 0;
    } else if (outcome) {
        // A throw gone astray (or one whose receiver was run over) is a loose ball: he is no
        // longer waiting for it, and the chase may send him after it like anyone else.
        GAME_state[FIELDER_GS_THROWOUTCOME] = 0;
        GAME_state[FIELDER_GS_ERRORKIND] = 4;
        clearreceive();
        return;
    }
    if (!running(r) && !busy(r)) {
        const int facing = t ? FIELDER_AngleTo(r->position, t->position) : r->anim.facing;
        // The start frame is moved forward so that the catch frame falls together with the ball:
        // kind 1 with 10 ticks left starts at frame 2 and is at frame 12 ten frames later.
        ANIM_StartSequence(&r->anim, row[0], facing, std::max(0, row[1] - b.ticksToGo));
        // A running receiver gets no animation; he takes the ball in stride once it is within 64
        // units and his actionWord is below the ticks to go.
        GAME_state[FIELDER_GS_RECEIVEKIND] = uint8_t(kind);
    } else if (running(r) && r->actionWord < b.ticksToGo && planar(r->position, b.position) <= 64) {
        GAME_state[FIELDER_GS_RECEIVEKIND] = 5;
    }
}

// Animation callback set by catchanimation. It removes itself first, so it fires once, then stands
// the actor facing the throw base, or as he was if that base has no point. Base 10 is looked up as
// base 2.
void FIELDER_FaceThrowBase(ANIM_Part *part) {
    GAME_Actor *a = ACTION_ActorOf(part);
    if (!part || !a) return;
    part->callback = 0;
    const int base = GAME_state[FIELDER_GS_THROWBASE];
    const int32_t *p = RUNNER_BasePoint(base == 10 ? 2 : base);
    FIELDER_Stand(a, p ? FIELDER_AngleTo(a->position, p) : a->anim.facing);
}

// Shell sort of key/value pairs, highest key first; an entry moves only past strictly
// smaller keys. Gaps 1, 4, 13 ... below the count.
void FIELDER_SortPairs(int32_t *keys, int *values, int n) {
    // For the nine fielders the gaps are 4 and then 1. Because of the wider gap, equal keys need
    // not keep their input order, so tied fielders may come out in either order.
    int h = 1;
    while (3 * h + 1 <= n) h = 3 * h + 1;
    for (; h > 0; h /= 3)
        for (int i = h; i < n; i++) {
            const int32_t k = keys[i];
            const int v = values[i];
            int j = i;
            while (j >= h && keys[j - h] < k) {
                keys[j] = keys[j - h];
                values[j] = values[j - h];
                j -= h;
            }
            keys[j] = k;
            values[j] = v;
        }
}

// ---------------------------------------------------------------------------------------
// The carried record: the chase and catch part (the throw and job parts are kept by their
// own files).

void FIELDER_KeepCatchCarried(FIELDER_Carried *c) {
    // Must mirror FIELDER_TakeCatchCarried field by field: state copied in only one of them would
    // not survive the round trip.
    std::memcpy(c->fastest, FIELDER_fastest, sizeof c->fastest);
    std::memcpy(c->fastestTicks, FIELDER_fastestTicks, sizeof c->fastestTicks);
    c->chaser = FIELDER_chaser;
    c->backupChaser = FIELDER_backupChaser;
    c->forcedCatch = FIELDER_forcedCatch;
    c->diveFar = FIELDER_diveFar;
    c->diveNear = FIELDER_diveNear;
    c->catchAttempt = catchattempt ? 1 : 0;
    c->cacheStale = cache.stale ? 1 : 0;
    std::memcpy(c->cacheOrder, cache.order, sizeof c->cacheOrder);
    std::memcpy(c->cacheTimes, cache.times, sizeof c->cacheTimes);
    std::memcpy(c->cachePoints, cache.points, sizeof c->cachePoints);
}

void FIELDER_TakeCatchCarried(const FIELDER_Carried &c) {
    std::memcpy(FIELDER_fastest, c.fastest, sizeof c.fastest);
    std::memcpy(FIELDER_fastestTicks, c.fastestTicks, sizeof c.fastestTicks);
    FIELDER_chaser = c.chaser;
    FIELDER_backupChaser = c.backupChaser;
    FIELDER_forcedCatch = c.forcedCatch;
    FIELDER_diveFar = c.diveFar;
    FIELDER_diveNear = c.diveNear;
    catchattempt = c.catchAttempt != 0;
    // The stale flag travels with the cached ranking, so a ranking that was current when kept is
    // used again without a new search.
    cache.stale = c.cacheStale != 0;
    std::memcpy(cache.order, c.cacheOrder, sizeof c.cacheOrder);
    std::memcpy(cache.times, c.cacheTimes, sizeof c.cacheTimes);
    std::memcpy(cache.points, c.cachePoints, sizeof c.cachePoints);
}
