// Stand-ins for the fielding routines the play states call, until the fielding work lands:
// a plain fielding of its own. The nearest fielder chases a ball in play to where he can
// meet it and picks it up (a ball caught before it lands puts the batter out); the holder
// throws to the base where a forced runner can be beaten, else to a base a runner is
// heading for, else back to the pitcher; the receiver catches a throw that reaches him.
// The team moves (holding runners, taking and leaving the field, the celebration) follow
// the fielders' posts. They are weak, so the fielding work's own definitions take their
// place when linked together.
#include "ball.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "runner.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Runs the defence as a set of routines that hand the ball along through shared state: the holder,
// the receiver and the chaser. A predicted path picks the chaser, a pickup or catch makes him the
// holder, and the throw choice names a receiver, who becomes the next holder. The counters for
// replanning, for the wait before a throw and for throws to bases persist between calls, so the
// routines that change possession also reset them. The team moves skip fielders who are busy with
// the ball or already running, which lets them be called repeatedly.
#define QV_STANDIN __attribute__((weak))

QV_STANDIN GAME_Actor *FIELDER_fastest[3] = {nullptr, nullptr, nullptr};

namespace {

// Gives null for an invalid team, a slot outside 0 to 8 or a man who is off the field. Callers
// lean on this: the chase passes -1 when it found nobody.
GAME_Actor *fielder(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if ((team != 0 && team != 10) || slot < 0 || slot > 8) return nullptr;
    GAME_Actor *a = &GAME_actors[team + slot];
    return (a->teamBits & GAME_TB_ONFIELD) ? a : nullptr;
}

const int32_t *standard(int slot) { return FIELDER_fieldPoints[FIELDER_PT_STANDARD + slot]; }
const int32_t *basepoint(int base) { return FIELDER_fieldPoints[FIELDER_PT_BASE + base]; }

bool running(const GAME_Actor *a) { return a && a->actionWord != 0; }

// Height is ignored and the match is exact, so a fielder one unit off his post still counts as
// away from it.
bool at(const GAME_Actor *a, const int32_t *p) {
    return a->position[0] == p[0] && a->position[2] == p[2];
}

void send(GAME_Actor *a, const int32_t *p, int mode) {
    if (!a || at(a, p)) return;
    // A man already running to this point is left alone, so asking again does not restart his run.
    // A different mode for the same point is ignored too.
    if (a->actionWord && a->runTarget[0] == p[0] && a->runTarget[2] == p[2]) return;
    RUNNER_SendFielderTo(a, a->position, p, mode);
}

// Speed is in 1/65536 units per tick: 100 units at 0x20000 take 50 ticks, plus any reaction delay
// still to run. The fallback of 0xCCC, about 20 ticks per unit, avoids dividing by zero, and the
// 64-bit product keeps long distances from overflowing.
int32_t ticksto(GAME_Actor *a, const int32_t *p) {
    int32_t speed = RUNNER_RunSpeed(a);
    if (speed <= 0) speed = 0xCCC;
    return int32_t(int64_t(BALL_Planar(int64_t(p[0]) - a->position[0],
                                       int64_t(p[2]) - a->position[2])) *
                   65536 / speed) +
           a->reactionDelay;
}

int32_t distance(const int32_t *a, const int32_t *b) {
    return BALL_Planar(int64_t(b[0]) - a[0], int64_t(b[2]) - a[2]);
}

// The ball's path every 6 ticks up to 3 seconds ahead, computed once per plan.
int32_t ahead[31][3];

// Entry i holds the ball at tick 6 * (i + 1), so entries 0 to 29 cover ticks 6 to 180. Entry 30
// looks ahead to tick 240 and serves as the resting place. The shift drops the fraction to match
// the whole units of actor positions.
void predict() {
    for (int i = 0; i <= 30; i++) {
        BALL_PredictAfter(ahead[i], i == 30 ? 240 : 6 * (i + 1));
        for (int32_t &v : ahead[i]) v >>= 16;
    }
}

// Where a fielder meets the ball: the first point of its path he can reach by the time the
// ball is there low enough to field, else where it comes to rest.
void meetpoint(GAME_Actor *a, int32_t *out, int32_t *when) {
    for (int i = 0; i < 30; i++) {
        const int32_t *p = ahead[i];
        if (p[1] > 100) continue;
        // A fielder who needs 40 ticks fails at entry 5 (tick 36) and passes at entry 6, so his
        // meeting time is 42.
        if (ticksto(a, p) <= 6 * (i + 1)) {
            out[0] = p[0], out[1] = 0, out[2] = p[2];
            *when = 6 * (i + 1);
            return;
        }
    }
    // The ball is not expected at this last point before tick 240, so an early fielder still
    // counts as 240 and a slower one as his own running time.
    out[0] = ahead[30][0], out[1] = 0, out[2] = ahead[30][2];
    *when = std::max(240, ticksto(a, out));
}

// Calls to the chase left before the next plan; zero forces a new one at once.
int32_t replan = 0;

void chase() {
    if (!BALL_state.inFlight && GAME_block.ballHolder != GAME_NONE) return;
    GAME_Actor *c = GAME_ActorAt(FIELDER_chaser);
    // A plan stands for nine further calls and is redone on the tenth, which keeps the chaser from
    // changing constantly. Without a valid chaser it is redone immediately.
    if (--replan > 0 && c) return;
    replan = 10;
    predict();
    int best = -1;
    int32_t bestwhen = 0x7fffffff, bestpoint[3] = {};
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *a = fielder(slot);
        if (!a) continue;
        int32_t p[3], when;
        meetpoint(a, p, &when);
        // The catcher and the pitcher leave the balls beyond the infield to the others.
        if (slot <= 1 && distance(p, basepoint(0)) > 640) when += 120;
        // The strict comparison gives a tie to the lower slot.
        if (when < bestwhen) {
            bestwhen = when;
            best = slot;
            std::memcpy(bestpoint, p, sizeof p);
        }
    }
    GAME_Actor *a = fielder(best);
    if (!a) return;
    // A replaced chaser who is standing turns to the ball; one still running is left to finish,
    // since the stance would cancel his run.
    if (c && c != a && !running(c)) FIELDER_FaceBall(c);
    FIELDER_chaser = GAME_ActorIndex(a);
    send(a, bestpoint, RUNNER_NOBASE);
}

// The fielder who takes a throw at a base.
GAME_Actor *coverof(int base) {
    const int32_t holder = GAME_block.ballHolder;
    static constexpr int first[5] = {0, 2, 4, 5, 0}, second[5] = {1, 1, 3, 4, 1};
    GAME_Actor *a = fielder(first[base]);
    if (!a || GAME_ActorIndex(a) == holder) a = fielder(second[base]);
    if (!a || GAME_ActorIndex(a) == holder) return nullptr;
    return a;
}

// Ticks the present holder has had the ball, cleared on a pickup, a catch or a throw.
int32_t throwwait = 0;
int basethrows = 0; // throws to bases since the ball was last in the pitcher's hands

void throwto(GAME_Actor *h, GAME_Actor *to, const int32_t *point, int base) {
    const int32_t from[3] = {h->position[0], 64, h->position[2]};
    const int32_t aim[3] = {point[0], 48, point[2]};
    // The receiver has to be named here, because the catch routine looks at no other fielder.
    GAME_block.ballReceiver = GAME_ActorIndex(to);
    GAME_thrower = GAME_ActorIndex(h);
    GAME_state[2] = uint8_t(base);
    BALL_ThrowTo(from, aim, FIELDER_ThrowSpeed(h), 3);
    FIELDER_Stand(h, FIELDER_AngleTo(h->position, point));
    if (to != GAME_ActorAt(GAME_block.pitcher) || base < 4) send(to, point, RUNNER_FIELDERBASE);
    throwwait = 0;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Team moves.

QV_STANDIN void FIELDER_HoldRunnerPositions(int kind) {
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *a = fielder(slot);
        if (!a || a->reactionDelay || running(a) || (a->anim.flags & ANIM_LOCKED)) continue;
        const int32_t index = GAME_ActorIndex(a);
        if (index == GAME_block.ballReceiver || index == FIELDER_chaser) continue;
        if (slot == 1 && index != GAME_block.ballHolder) continue;
        const int32_t *to = standard(slot);
        int mode = 7;
        const bool r1 = RUNNER_Slot(1), r2 = RUNNER_Slot(2), r3 = RUNNER_Slot(3);
        if (kind == 1) {
            if (slot == 2 && r1) to = basepoint(1), mode = 9;
        } else if (kind == 2) {
            if (slot == 0 && r3) to = basepoint(4), mode = 0;
            else if (slot == 2) to = basepoint(1), mode = 1;
            else if (slot == 3 && (r1 || r2)) to = basepoint(2), mode = 2;
            else if (slot == 5) to = basepoint(3), mode = 3;
            else continue;
        } else if (kind == 3) {
            if (slot == 0 && r3) to = basepoint(4), mode = 0;
            else if (slot == 2 && r1) to = basepoint(1), mode = 1;
            else if (slot == 3 && (r1 || r2)) to = basepoint(2), mode = 2;
            else if (slot == 5 && (r2 || r3)) to = basepoint(3), mode = 3;
        }
        if (slot == 0 && kind != 2 && kind != 3) to = standard(0);
        if (index == GAME_block.ballHolder && slot != 1) continue;
        send(a, to, mode);
    }
}

QV_STANDIN void FIELDER_TakeField() {
    for (int32_t &c : FIELDER_baseCover) c = GAME_NONE;
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return;
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor &a = GAME_actors[team + slot];
        int32_t from[3];
        // The random offset spreads the men along one edge so that they do not all start from the
        // same spot.
        if (GAME_state[GAME_BATTINGSIDE]) {
            from[0] = -560 + int32_t(GAME_Random() % 400), from[1] = 0, from[2] = -560;
        } else {
            from[0] = 560, from[1] = 0, from[2] = 560 + int32_t(GAME_Random() % 400);
        }
        a.actionWord = 0;
        a.anim.flags &= ~ANIM_LOCKED;
        // The bit must be set, since the slot lookup hides anyone without it from the other
        // fielding routines.
        a.teamBits |= GAME_TB_ONFIELD;
        RUNNER_SendFielderTo(&a, from, standard(slot), 7);
        a.base = RUNNER_DUGOUT;
    }
}

// Side 2 means both teams. The result is 1 once at least one man was found and all those found are
// on their way, so an empty field gives 0.
QV_STANDIN int FIELDER_LeaveField(int side) {
    int handled = 0, underway = 1;
    for (int i = 0; i < GAME_ACTORS; i++) {
        GAME_Actor &a = GAME_actors[i];
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        const int s = (a.teamBits & GAME_TB_SIDE) ? 1 : 0;
        if (side != 2 && s != side) continue;
        handled++;
        // Men already on the way keep their target; otherwise repeated calls would draw a new
        // random one.
        if (a.targetBase == RUNNER_DUGOUT && a.actionWord) continue;
        const int32_t dugout[3] = {s ? 560 : -560 + int32_t(GAME_Random() % 400), 0,
                                   s ? 560 + int32_t(GAME_Random() % 400) : -560};
        a.actionWord = 0;
        a.anim.flags &= ~ANIM_LOCKED;
        a.base = RUNNER_OFFFIELD;
        RUNNER_SendToPoint(&a, a.position, dugout, RUNNER_DUGOUT);
        if (!a.actionWord) underway = 0;
    }
    return handled && underway ? 1 : 0;
}

QV_STANDIN int FIELDER_GatherToCelebrate(int side) {
    const int32_t team = 10 * (side & 1);
    for (int i = 0; i < 10; i++) {
        GAME_Actor &a = GAME_actors[team + i];
        // Anyone already on his way is skipped, so later calls do not pick him a new place in the
        // ring around the celebration point.
        if (a.actionWord && a.targetBase == RUNNER_CELEBRATE) continue;
        const int angle = int(GAME_Random() & 1023);
        const int32_t radius = 64 + int32_t(GAME_Random() % 48);
        int32_t s, c;
        fixsincos(angle, &s, &c);
        const int32_t to[3] = {FIELDER_celebrationPoint[0] + fixmul(s, radius), 0,
                               FIELDER_celebrationPoint[2] + fixmul(c, radius)};
        // A man off the field has no useful position to run from, so he is placed at a corner
        // first.
        if (!(a.teamBits & GAME_TB_ONFIELD)) {
            const int32_t from[3] = {side ? 560 : -560, 0, side ? 560 : -560};
            std::memcpy(a.position, from, sizeof from);
        }
        a.base = RUNNER_OFFFIELD;
        a.actionWord = 0;
        RUNNER_SendToPoint(&a, a.position, to, RUNNER_CELEBRATE);
    }
    return 1;
}

QV_STANDIN void FIELDER_Celebrate(int side) {
    const int32_t team = 10 * (side & 1);
    for (int i = 0; i < 10; i++) {
        GAME_Actor &a = GAME_actors[team + i];
        // Men still running are passed over and join in on a later call, once they have stopped.
        if (a.actionWord || a.anim.sequence == RUNNER_SEQ_CELEBRATE) continue;
        ANIM_StartSequence(&a.anim, RUNNER_SEQ_CELEBRATE,
                           FIELDER_AngleTo(a.position, FIELDER_celebrationPoint), 0);
    }
}

QV_STANDIN void FIELDER_PrePitchCrouch() {}

QV_STANDIN void FIELDER_PitchReady() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!b) return;
    // Slots 0 and 1, the catcher and the pitcher, are left out.
    for (int slot = 2; slot < 9; slot++)
        if (GAME_Actor *a = fielder(slot); a && !running(a) && !(a->anim.flags & ANIM_LOCKED))
            FIELDER_Stand(a, FIELDER_AngleTo(a->position, b->position));
}

QV_STANDIN void FIELDER_InitCovers() {
    for (int32_t &c : FIELDER_baseCover) c = GAME_NONE;
    for (int slot = 0; slot < 9; slot++)
        if (GAME_Actor *a = fielder(slot)) a->teamBits &= ~GAME_TB_CAUGHT;
}

// ---------------------------------------------------------------------------------------
// Chasing, catching and throwing.

QV_STANDIN void FIELDER_RankChasers() {
    FIELDER_chaser = GAME_NONE;
    // The count of throws survives a new ranking in run phase 3, so the limit on rundowns still
    // holds there.
    if (GAME_state[GAME_RUNPHASE] != 3) basethrows = 0;
    replan = 0;
    struct Entry {
        GAME_Actor *a;
        int32_t when;
    } list[9];
    int n = 0;
    predict();
    for (int slot = 0; slot < 9; slot++)
        if (GAME_Actor *a = fielder(slot)) {
            int32_t p[3], when;
            meetpoint(a, p, &when);
            list[n++] = {a, when};
        }
    // The stable sort keeps slot order among equal times. This ranking leaves out the 120-tick
    // penalty the chase adds for the catcher and pitcher, so its first man need not be the chaser.
    std::stable_sort(list, list + n, [](const Entry &x, const Entry &y) { return x.when < y.when; });
    for (int i = 0; i < 3; i++) FIELDER_fastest[i] = i < n ? list[i].a : nullptr;
    chase();
}

QV_STANDIN void FIELDER_GrabBallAll() {
    if (GAME_block.ballHolder != GAME_NONE) return;
    if (BALL_state.foulDecided) return;
    chase();
    const int32_t *ball = BALL_state.position;
    if (ball[1] > 112) return;
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *a = fielder(slot);
        if (!a || a->reactionDelay) continue;
        // The reach is a square of 64 units either way, and the first slot inside it takes the
        // ball, not the nearest.
        if (std::abs(ball[0] - a->position[0]) > 64 || std::abs(ball[2] - a->position[2]) > 64)
            continue;
        // A catch needs a batted ball still in its first flight and more than 8 units up; lower
        // than that it is fielded as a grounder. A throw is neither, so it cannot be fumbled.
        const bool air = BALL_state.inFlight && BALL_state.firstFlight &&
                         BALL_state.flightKind == BALL_BATTED && ball[1] > 8;
        const bool ground = BALL_state.flightKind == BALL_BATTED && !air;
        // A rare fumble: the ball gets away for a moment, charged as an error.
        if ((air || ground) && GAME_state[247] && (GAME_Rand15() % 70) == 0 && !GAME_state[277]) {
            // This flag allows no second fumble while it stays set. The 45-tick delay keeps the
            // same man from taking the ball straight back, and clearing the first flight means a
            // later pickup cannot count as a catch.
            GAME_state[277] = 1;
            GAME_state[280] = uint8_t(a->teamBits & GAME_TB_SLOT);
            a->reactionDelay = 45;
            BALL_state.velocity[0] /= 4;
            BALL_state.velocity[2] /= 4;
            BALL_state.firstFlight = 0;
            continue;
        }
        BALL_Stop();
        BALL_GiveTo(GAME_ActorIndex(a));
        GAME_block.ballReceiver = GAME_NONE;
        a->actionWord = 0;
        a->runTimeLeft = 0;
        FIELDER_Stand(a, a->anim.facing);
        if (air && GAME_state[247]) {
            a->teamBits |= GAME_TB_CAUGHT;
            GAME_state[203] = 1;
            RUNNER_Out(GAME_ActorAt(GAME_block.batter));
            // The outs are read after the batter is put out, so runners tag up only if the inning
            // goes on.
            if (GAME_state[GAME_OUTS] < 3) RUNNER_TagUpAll();
        }
        FIELDER_chaser = GAME_NONE;
        throwwait = 0;
        return;
    }
}

QV_STANDIN void FIELDER_ReceiveThrow() {
    if (GAME_block.ballHolder != GAME_NONE || !BALL_state.inFlight) return;
    GAME_Actor *r = GAME_ActorAt(GAME_block.ballReceiver);
    if (!r) return;
    const int32_t *ball = BALL_state.position;
    if (ball[1] > 120) return;
    const bool reached = distance(ball, r->position) <= 72;
    // A throw arriving at its target is taken by a receiver on his way there.
    const bool arrived = distance(ball, BALL_state.targetPoint) <= 48 &&
                         distance(r->position, BALL_state.targetPoint) <= 240;
    if (!reached && !arrived) return;
    BALL_Stop();
    BALL_GiveTo(GAME_ActorIndex(r));
    GAME_block.ballReceiver = GAME_NONE;
    GAME_thrower = GAME_NONE;
    // A receiver still running keeps his run to the base, which the stance would cancel.
    if (!running(r)) FIELDER_Stand(r, r->anim.facing);
    throwwait = 0;
}

QV_STANDIN void FIELDER_ChooseThrow() {
    GAME_Actor *h = GAME_ActorAt(GAME_block.ballHolder);
    if (GAME_block.ballHolder == GAME_block.pitcher) basethrows = 0;
    if (!h || BALL_state.inFlight || GAME_block.ballHolder == GAME_block.pitcher) return;
    if (RUNNER_IsBatting(h)) return;
    // Counts at least one tick per call, and the holder waits for 8 before he acts.
    throwwait += std::max(GAME_ticksPending, 1);
    if (throwwait < 8) return;
    const int onbase = FIELDER_BaseOfActor(h);
    // Forced runners first, the lead one that can be beaten; then any runner off his base.
    // After two throws the ball goes back to the pitcher: no endless rundowns.
    for (int pass = 0; pass < 2 && basethrows < 2; pass++)
        for (int base = 4; base >= 1; base--) {
            GAME_Actor *r = pass == 0 ? RUNNER_ForcedTo(base) : RUNNER_HeadingNotSafe(base);
            if (!r || (r->playFlags & RUNNER_PF_OUT) || RUNNER_SafeOnBase(r)) continue;
            if (r->targetBase != base || !r->actionWord) continue; // he is not going there
            const int32_t *p = basepoint(base);
            if (onbase == base) continue; // standing on it: the force or the tag is his
            const int32_t runner = RUNNER_TimeToReach(r, p);
            // Within 320 units the holder runs to the base himself if he gets there first. If he
            // cannot, this base is dropped without a throw.
            if (distance(h->position, p) < 320 && !(h->anim.flags & ANIM_LOCKED)) {
                if (ticksto(h, p) < runner) {
                    send(h, p, RUNNER_FIELDERBASE);
                    return;
                }
                continue;
            }
            GAME_Actor *to = coverof(base);
            if (!to) continue;
            const int32_t ball = RUNNER_ThrowTime(h, p) + 6;
            // The throw must win by more than 4 ticks: a flight of 40 counts as 46, so the runner
            // must need at least 51. A forced runner at first draws the throw regardless.
            if (ball + 4 < runner || (pass == 0 && base == 1)) {
                basethrows++;
                throwto(h, to, p, base == 4 ? 0 : base);
                return;
            }
        }
    // While a runner who is not out is still moving, the ball is held, but for no longer than 90
    // ticks.
    for (int k = 0; k < 4; k++)
        if (const GAME_Actor *r = RUNNER_Slot(k); r && !(r->playFlags & RUNNER_PF_OUT) &&
                                                  r->actionWord && throwwait < 90)
            return;
    GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    if (!p || p == h) return;
    // Nothing left to play: the ball goes back to the pitcher, who returns to the rubber.
    BALL_Stop();
    // The ball is handed over directly, with no throw in flight.
    BALL_GiveTo(GAME_block.pitcher);
    GAME_block.ballReceiver = GAME_NONE;
    GAME_state[2] = 15;
    basethrows = 0;
    if (!at(p, standard(1))) {
        p->actionWord = 0;
        p->anim.flags &= ~ANIM_LOCKED;
        RUNNER_SendFielderTo(p, p->position, standard(1), 7);
    }
}

QV_STANDIN void FIELDER_HumanFielding() {}

QV_STANDIN void FIELDER_HomeRunReturn() {
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *a = fielder(slot);
        if (!a || running(a) || GAME_ActorIndex(a) == GAME_block.ballHolder) continue;
        // Slot 6 stays and turns to the ball while the others go back to their posts.
        if (slot == 6) {
            FIELDER_FaceBall(a);
            continue;
        }
        send(a, standard(slot), 7);
    }
}

QV_STANDIN void FIELDER_StealCover() {
    for (int k = 1; k <= 2; k++) {
        const GAME_Actor *r = RUNNER_Slot(k);
        if (!r || r->targetBase != k + 1) continue;
        // A runner leaving first brings slot 3 to second, and one leaving second brings slot 5 to
        // third. A missing fielder is harmless, as the send ignores null.
        send(fielder(k == 1 ? 3 : 5), basepoint(k + 1), k + 1);
    }
}
