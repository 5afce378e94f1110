// Throw decisions: where the holder throws (or runs), how hard, with which motion and where
// exactly he aims at a moving receiver; the hand-over and the human throw timer.
#include "fielder.h"
#include "tuning.h"

#include "action.h"
#include "anim.h"
#include "atbat.h"
#include "ball.h"
#include "camera.h"
#include "control.h"
#include "controller.h"
#include "fe.h"
#include "gameblock.h"
#include "gameloop.h"
#include "pbp.h"
#include "runner.h"
#include "strategy.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Indexed by base with home as 0, and holding actor indexes, not slots. GAME_NONE means no one is
// assigned; FIELDER_ChooseThrow then falls back on the base's usual fielder.
int32_t FIELDER_baseCover[4] = {GAME_NONE, GAME_NONE, GAME_NONE, GAME_NONE};
// Ticks the present holder has had the ball. It runs for computer holders too, because the
// outfielders' release delay is measured with it.
uint16_t FIELDER_humanThrowTimer = 0;
int32_t FIELDER_throwTimerHolder = GAME_NONE;
// The frame of the current throwing motion at which the ball leaves the hand.
int32_t FIELDER_releaseFrame = 0;

namespace {

// The catcher throws on a steal: while the pitch is delivered, or once it is in his mitt
// with no ball put in play (the runners' phase has moved on to the play by then).
bool catchersteal(const GAME_Actor *h) {
    if (GAME_ActorIndex(h) != GAME_block.catcher) return false;
    if (GAME_state[GAME_RUNPHASE] == 1) return true;
    return TUNE_SNAP_AFTER_PITCH && GAME_state[GAME_RUNPHASE] == 3 &&
           GAME_state[GAME_HITKIND] == 0;
}

// Rating numbers handed to RUNNER_Rating and RUNNER_Scaled.
enum : int { R_THROWS = 11, R_ARM = 19, R_REACTION = 23, R_INJURY = 25 };

// The throwing motions by sector 0..4: standing throw and release; jump throw, release and
// speed factor; running throw, release, start frame when stopped and speed factor.
struct SectorMotion {
    // A sequence of -1 means the sector has no such motion, and has to be tested before use. The
    // factors are 16.16 and scale the ball's speed, not the animation's.
    int16_t stand, standRelease;
    int16_t jump, jumpRelease;
    int32_t jumpFactor;
    int16_t run, runRelease, runStart;
    int32_t runFactor;
};
// Row 0 has no motions. A running throw leaves at 0.65 of the speed in sector 1 (42598 / 65536)
// and at 1.1 in sector 4, so throwing forwards on the run pays.
const SectorMotion motions[5] = {
    {-1, 0, -1, 0, 0, -1, 0, 0, 0},
    {128, 26, -1, 0, 0, 152, 18, 4, 42598},
    {133, 30, 134, 44, 39321, 155, 18, 4, 55705},
    {131, 26, 135, 41, 52428, 154, 15, 6, 65536},
    {129, 32, 136, 19, 45875, 153, 15, 3, 72089},
};

int32_t motionfactor = 0x10000; // the motion's speed factor of the throw being started

bool busy(const GAME_Actor *a) { return (a->anim.flags & ANIM_LOCKED) != 0; }
bool running(const GAME_Actor *a) { return a->actionWord != 0; }
bool chasing(const GAME_Actor *a) { return (a->fieldingWord & FIELDER_FW_CHASING) != 0; }
bool isout(const GAME_Actor *a) { return (a->playFlags & RUNNER_PF_OUT) != 0; }
bool forced(const GAME_Actor *a) { return (a->teamBits & GAME_TB_FORCED) != 0; }
bool returning(const GAME_Actor *a) { return (a->runningFlags & RUNNER_RF_RETURNING) != 0; }

// Ground distance, height left out; the differences are widened to 64 bits first so that they
// cannot overflow.
int32_t planar(const int32_t *a, const int32_t *b) {
    return BALL_Planar(int64_t(b[0]) - a[0], int64_t(b[2]) - a[2]);
}

GAME_Actor *fielder(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return nullptr;
    return &GAME_actors[team + slot];
}

const int32_t *pitcherspot() { return FIELDER_fieldPoints[FIELDER_PT_STANDARD + 1]; }

bool errorsoption() { return FE_settings.bytes[FE_ERRORSOPTION] != 0; }

// A base of the throw: 4 is home.
int throwbase(int b) { return b == 4 ? 0 : b; }

// Some runner heads for the base (home counted as 0 and 4).
bool runnerheading(int b) {
    // Home goes by two numbers, so a question about 0 also has to look for runners whose target is
    // 4.
    if (RUNNER_FindHeadingTo(b)) return true;
    return b == 0 && RUNNER_FindHeadingTo(4);
}

// The commentary's base of a throw: 1 to 3 the bases, 4 the plate, 0 the cut-off man.
void remark(bool remarked, int target) {
    if (!remarked || GAME_state[GAME_DERBY]) return;
    PBP_SetSituation(8);
    PBP_SetCaption("ThrowPlayByPlay");
    ThrowPlayByPlay(target == 0 || target == 4 ? 4 : target >= 1 && target <= 3 ? target : 0);
}

// The hand-over: the receiver takes the ball from the holder's hand.
void handover(GAME_Actor *holder, GAME_Actor *receiver) {
    holder->fieldingWord = int16_t(holder->fieldingWord & ~FIELDER_FW_CHASING);
    // The thrower is named just while the calls below run, and cleared at the end because no throw
    // is in the air.
    GAME_thrower = GAME_ActorIndex(holder);
    BALL_GiveTo(GAME_ActorIndex(receiver));
    RUNNER_AddToPlayList(receiver, nullptr, 0);
    // The human's control goes along with the ball, unless the receiver already has a controller
    // of his own.
    if (receiver->controller == GAME_NONE && holder->controller != GAME_NONE)
        CONTROLLER_TryBind(receiver, CONTROLLER_Record(holder->controller));
    // Has to follow the change of owner: the receiver may be standing on a base where the ball now
    // forces a runner.
    RUNNER_ForceAtBase();
    GAME_thrower = GAME_NONE;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Speeds, sectors and times

int32_t FIELDER_ThrowSpeed(const GAME_Actor *actor) {
    // A missing actor throws at 25. Otherwise the scaled arm rating adds to a base of 20, rounded:
    // 0 gives 20, 128 gives 24 and 255 gives 28.
    if (!actor) return 25;
    return 20 + ((RUNNER_Scaled(actor, R_ARM) * 1979 + 0x8000) >> 16);
}

int FIELDER_ThrowSector(const GAME_Actor *actor, const int32_t *target, int flag) {
    if (!actor || !target) return 0;
    // Non-negative remainders: a negative difference still falls in its sector.
    const int d =
        ((FIELDER_AngleTo(actor->position, target) - actor->anim.facing) % 1024 + 1024) % 1024;
    // The shift by 156 centres sector 4 on the facing, so it covers 156 units to either side.
    // Facing 900 with the target at 20 gives -880, wrapped to 144, then 300, which is below 312:
    // sector 4.
    const int u = (d + 156) % 1024;
    // For a left-hander the two side sectors swap, which gives him the other side's motion.
    const bool lefty = flag && RUNNER_Rating(actor, R_THROWS) == 1;
    if (u < 312) return 4;
    if (u < 540) return lefty ? 2 : 3;
    if (u < 796) return 1;
    if (u < 1023) return lefty ? 3 : 2;
    return 0;
}

// Ticks until the ball can be at the base, by throw or carried, whichever is quicker. A throw of
// 20 against a carry of 90 gives 50 with the 30 for the motion, 65 when plain is 0, and 80 if the
// cover man still needs 80 ticks. A bad base or missing holder gives 1000, too late for any play.
int32_t FIELDER_BallTimeToBase(GAME_Actor *holder, int base, int plain) {
    base = throwbase(base);
    if (base < 0 || base > 3 || !holder) return 1000;
    const int32_t *bp = RUNNER_BasePoint(base);
    int32_t tT = RUNNER_ThrowTime(holder, bp);
    // A man in a rundown lets go without a full motion, so he is spared the 30 ticks.
    if (tT != 0 && !chasing(holder)) tT += 30;
    const int32_t tR = RUNNER_TimeToReach(holder, bp);
    int32_t t = std::min(tT, tR);
    if (!plain && t != 0) t += 15;
    // The ball waits for the cover man only when it is thrown: a holder who carries it there
    // himself, or stands there, needs nobody.
    if (tT != 0 && tT < tR)
        if (const GAME_Actor *c = GAME_ActorAt(FIELDER_baseCover[base]); c && c->actionWord > t)
            t = c->actionWord;
    return t;
}

// Ticks until the runner is on the base, 0 when he is there already. The weighted form adds the
// defence's attitude: a longer time makes a play on that runner look better to
// FIELDER_DecideThrow.
int32_t FIELDER_RunnerTimeToBase(GAME_Actor *runner, int base, int weighted) {
    if (!runner) return 1000;
    const int32_t *bp = RUNNER_BasePoint(base);
    if (!bp) return 1000;
    if (RUNNER_NearBase(runner->position, base) ||
        (runner->base == base && (runner->playFlags & RUNNER_PF_ONBAG)))
        return 0;
    int32_t t = RUNNER_TimeToReach(runner, bp);
    if (weighted) {
        const GAME_Actor *h = GAME_ActorAt(GAME_block.ballHolder);
        if (h) {
            const int32_t *home = RUNNER_BasePoint(0);
            // The holder's distance from home decides whether the infield or the outfield setting
            // applies.
            const int setting = planar(h->position, home) < 3360 ? STRATEGY_state.infieldAttitude
                                                                 : STRATEGY_state.outfieldAttitude;
            if (setting == 1) {
                GAME_Actor *lead = nullptr;
                // The lead runner is the one in the highest occupied slot; setting 1 favours him
                // by 45 ticks, setting 2 favours plays at home by 60.
                for (int k = 3; k >= 0 && !lead; k--) lead = RUNNER_Slot(k);
                if (lead == runner) t += 45;
            } else if (setting == 2 && (base == 0 || base == 4)) {
                t += 60;
            }
        }
    }
    return t;
}

// Fills out with up to nine fielders of the side, nearest first; the array needs room for n. The
// holder is not left out, so callers looking for a receiver have to skip him.
void FIELDER_NearestToPoint(const int32_t *point, int n, GAME_Actor **out) {
    int32_t d[9];
    int idx[9];
    for (int i = 0; i < 9; i++) {
        idx[i] = i;
        const GAME_Actor *f = fielder(i);
        // Without a point or a fielding side all distances are equal and the slots keep their
        // order.
        d[i] = f && point ? planar(f->position, point) : 0x7fffffff;
    }
    for (int i = 0; i < 9; i++)
        for (int j = i + 1; j < 9; j++)
            if (d[j] < d[i]) {
                std::swap(d[i], d[j]);
                std::swap(idx[i], idx[j]);
            }
    for (int i = 0; i < n && i < 9; i++) out[i] = fielder(idx[i]);
}

// Finds where to aim, and may change the receiver's run to meet the ball there, so it is not a
// mere query. A standing receiver is aimed at where he is, at height 64.
void FIELDER_LeadReceiver(GAME_Actor *holder, GAME_Actor *receiver, int32_t *out) {
    if (!receiver || !out) return;
    out[0] = receiver->position[0];
    out[1] = 64;
    out[2] = receiver->position[2];
    if (!holder || !running(receiver) || receiver == holder) return;
    const int32_t T = RUNNER_ThrowTime(holder, receiver->runTarget);
    // If the ball plus 8 ticks takes longer than the rest of his run, he will be at its end in
    // time, so that is the aim. With a throw of 30 and 35 ticks left, 38 exceeds 35; with 50 left
    // he is met on the way.
    if (T + 8 > receiver->actionWord) {
        out[0] = receiver->runTarget[0];
        out[2] = receiver->runTarget[2];
        return;
    }
    // The meeting point is worked out from where he will be 8 steps on, in 16.16 units like the
    // ball's speed.
    const int32_t px = receiver->finePosition[0] + 8 * receiver->runStep[0];
    const int32_t pz = receiver->finePosition[2] + 8 * receiver->runStep[1];
    int32_t mx = 0, mz = 0;
    const int32_t t = FIELDER_SolveIntercept(
        px, pz, receiver->runStep[0], receiver->runStep[1], holder->position[0] * 65536,
        holder->position[2] * 65536, FIELDER_ThrowSpeed(holder) * 65536, &mx, &mz);
    // No meeting point was found; the aim stays on his present position and his run is left as it
    // was.
    if (t < 0) return;
    out[0] = (mx + 0x8000) >> 16;
    out[2] = (mz + 0x8000) >> 16;
    // His run now ends where the ball is aimed; leaving the old target would take him past it.
    receiver->runTarget[0] = out[0];
    receiver->runTarget[2] = out[2];
    // At least 1, since 0 would mean he has stopped.
    receiver->actionWord = uint16_t(std::clamp((t + 0x8000) >> 16, 1, 65535));
}

// An unlocked man can throw at once. During a locked motion the animation's event bits decide: bit
// value 2 allows a hard throw, 4 a soft one.
int FIELDER_CanThrowNow(const GAME_Actor *actor, int mode) {
    if (!actor) return 0;
    if (!busy(actor)) return 1;
    return (actor->eventField & (mode ? 2 : 4)) ? 1 : 0;
}

// Begins the motion and leaves the ball in the hand; ACTION_ThrowRelease lets it go at the release
// frame, so speed, receiver and thrower all have to be stored here by then.
void FIELDER_StartThrow(GAME_Actor *holder, GAME_Actor *receiver, int sequence, int release,
                        int start, int chained, int32_t speed) {
    if (!holder || !receiver) return;
    holder->anim.flags &= ~ANIM_LOCKED;
    // The facing is set by the callers beforehand; 1024 is not a direction, as those run from 0 to
    // 1023.
    ANIM_StartSequenceSpeed(&holder->anim, sequence, 1024, start, motionfactor);
    // Kept within 16 bits and above zero, so that the ball does leave the hand.
    BALL_state.queuedSpeed = int16_t(std::clamp(speed, 1, 32767));
    FIELDER_releaseFrame = release;
    ANIM_SetCallback(&holder->anim, ACTION_ThrowRelease, release);
    if (chained >= 0) ANIM_ChainSequence(&holder->anim, chained, 1024, ANIM_FACTORBASE);
    holder->anim.flags |= ANIM_LOCKED; // committed until the motion ends
    GAME_block.ballReceiver = GAME_ActorIndex(receiver);
    GAME_thrower = GAME_ActorIndex(holder);
}

int FIELDER_StandingThrow(GAME_Actor *holder, GAME_Actor *receiver, const int32_t *target,
                          int32_t speed) {
    // Returns 0 without touching the holder when an argument is missing or the sector has no
    // standing motion, so the caller can try something else.
    if (!holder || !receiver || !target) return 0;
    const int sector = FIELDER_ThrowSector(holder, target, 1);
    const SectorMotion &sm = motions[sector];
    if (sm.stand < 0) return 0;
    // Just the forward motion is turned exactly onto the target; the side and rear motions do the
    // turning themselves and start from the present facing.
    if (sector == 4) holder->anim.facing = FIELDER_AngleTo(holder->position, target) & 1023;
    holder->actionWord = 0;
    holder->runTimeLeft = 0;
    FIELDER_StartThrow(holder, receiver, sm.stand, sm.standRelease, 0, -1, speed);
    return 1;
}

// True for a computer outfielder, slots 6 to 8, who holds a caught fly and has not thrown since.
// GAME_lastThrower rules out a ball that was relayed to him.
int FIELDER_HoldsCaughtFly(const GAME_Actor *holder) {
    if (!holder || GAME_ActorIndex(holder) != GAME_block.ballHolder) return 0;
    if (holder->controller != GAME_NONE || !GAME_state[FIELDER_GS_CAUGHTFLY]) return 0;
    const int slot = RUNNER_FieldingSlotOf(holder);
    return slot >= 6 && slot <= 8 && GAME_lastThrower == GAME_NONE ? 1 : 0;
}

namespace {

// A computer outfielder holding a batted ball he picked up off the ground (no throw made
// since).
bool holdspickup(const GAME_Actor *holder) {
    // Needs the caught-fly flag clear where FIELDER_HoldsCaughtFly needs it set, so the two can
    // never both hold.
    if (!holder || GAME_ActorIndex(holder) != GAME_block.ballHolder) return 0;
    if (holder->controller != GAME_NONE || GAME_state[FIELDER_GS_CAUGHTFLY]) return 0;
    const int slot = RUNNER_FieldingSlotOf(holder);
    return slot >= 6 && slot <= 8 && GAME_lastThrower == GAME_NONE &&
           GAME_state[GAME_HITKIND] != 0;
}

} // namespace

// Ticks a computer outfielder still has to wait before throwing; 0 for everyone else.
int FIELDER_OutfieldReleaseTicks(const GAME_Actor *holder) {
    int set;
    if (FIELDER_HoldsCaughtFly(holder))
        set = TUNE_OUTFIELD_SET;
    else if (holdspickup(holder))
        set = TUNE_OUTFIELD_PICKUP_SET;
    else
        return 0;
    // The throw timer counts his time with the ball from the first throw choice after the
    // catch; until then he has had it no time at all.
    const int held = FIELDER_throwTimerHolder == GAME_block.ballHolder ? FIELDER_humanThrowTimer : 0;
    // With a delay of 40 and 25 ticks held, 15 remain; once the delay is used up the result stays
    // at 0.
    return std::max(0, set - held);
}

// ---------------------------------------------------------------------------------------
// The computer's decision

void FIELDER_DecideThrow() {
    // The answer goes into GAME_state: a base, 10 for the cut-off man, or RUNNER_NOBASE. Margins
    // below are runner time less ball time, so a positive one means the ball is there first, and
    // plays up to 40 ticks late are still tried.
    GAME_Actor *h = GAME_ActorAt(GAME_block.ballHolder);
    if (!h) {
        GAME_state[FIELDER_GS_THROWBASE] = RUNNER_NOBASE;
        return;
    }
    // The base the ball can reach soonest, which gets a small bonus among the forced plays.
    int quick = 1;
    int32_t best = 0x7fffffff;
    for (int b = 0; b < 4; b++) {
        const int32_t t = FIELDER_BallTimeToBase(h, b, 1);
        if (t < best) {
            best = t;
            quick = b;
        }
    }
    const bool far = planar(BALL_state.position, pitcherspot()) > 1920;
    int A = RUNNER_NOBASE, Bb = RUNNER_NOBASE;
    int32_t amargin = -1000, aball = 1000, bmargin = -1000;

    // The double play.
    bool doubleplay = false;
    GAME_Actor *r1 = RUNNER_Slot(1);
    GAME_Actor *batter = RUNNER_Slot(0);
    GAME_Actor *cover2 = GAME_ActorAt(FIELDER_baseCover[2]);
    if (r1 && !isout(r1) && !returning(r1) && batter && !isout(batter) && forced(batter) &&
        batter->targetBase == 1 && GAME_state[GAME_OUTS] < 2 && cover2) {
        // Two legs are added up: holder to second, then the cover man there to first. With 40 and
        // 55 less the 15 credit the ball needs 80; a batter at 90 leaves 10, at least the 8
        // required, so second is chosen if the lead man is not clearly ahead.
        const int32_t t2 = FIELDER_BallTimeToBase(h, 2, 1);
        const int32_t own2 = FIELDER_RunnerTimeToBase(r1, 2, 1);
        const int32_t m2 = own2 - t2;
        const int32_t rb = FIELDER_RunnerTimeToBase(batter, 1, 1);
        const int32_t t21 = FIELDER_BallTimeToBase(cover2, 1, 1);
        if (rb - (t21 + t2 - 15) >= 8 && own2 != 0 && m2 > -40) {
            A = 2;
            amargin = m2;
            doubleplay = true;
        }
    }
    // Forced runners.
    if (!doubleplay)
        for (int k = 0; k < 4; k++) {
            GAME_Actor *r = RUNNER_Slot(k);
            if (!r || isout(r) || !forced(r)) continue;
            // A forced runner is put out at the next base, or at his own if he has to go back.
            const int b = returning(r) ? k : k + 1;
            int32_t tb = FIELDER_BallTimeToBase(h, b, 1);
            // The plays at first and at the nearest base count as a little quicker than they are,
            // which tips close choices their way.
            if (b == 1)
                tb -= 15;
            else if (b == quick)
                tb -= 10;
            const int32_t tr = FIELDER_RunnerTimeToBase(r, b, 1);
            const int32_t m = tr - tb;
            // Skipped: a runner already there, a ball 40 or more ticks late, and first base from
            // deep in the field.
            if (tr == 0 || m <= -40 || (far && b == 1 && !returning(r))) continue;
            // With two out one sure out ends the inning, so the first comfortable one is taken
            // without comparing the rest.
            if (GAME_state[GAME_OUTS] == 2 && m > 40) {
                A = b;
                amargin = m;
                break;
            }
            // Either a better margin or a quicker ball is enough to replace the choice. After
            // margin 10 with ball time 50, a play with margin 5 and ball time 30 takes over.
            if (m > amargin || tb < aball) {
                A = b;
                amargin = m;
                aball = tb;
            }
        }
    // Runners who are not forced, from the lead runner back.
    bool scanned = false;
    for (int k = 3; k >= 0; k--) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r) continue;
        // Until the first live runner who is not forced turns up, the others are passed over; the
        // flag later tells whether there was one.
        if (!scanned) {
            if (forced(r) || isout(r)) continue;
            scanned = true;
        }
        if (forced(r)) continue;
        const int t = r->targetBase;
        if (!((t >= 1 && t <= 4) || t == RUNNER_CAUGHT)) continue;
        // A man going back or caught between bases is played at the base he left, the others at
        // the one they run to.
        const int b = (t == RUNNER_CAUGHT || t <= r->base) ? r->base : t;
        auto times = [&](int base, int32_t *tr, int32_t *tb) {
            *tr = FIELDER_RunnerTimeToBase(r, base, 1);
            *tb = FIELDER_BallTimeToBase(h, base, 0);
            // On a steal the catcher's throw counts as 60 ticks quicker, so he tries runners he
            // would otherwise let go.
            if (catchersteal(h)) *tb -= 60;
        };
        int32_t tr, tb;
        times(b, &tr, &tb);
        const int32_t m = tr - tb;
        const bool safe = RUNNER_SafeOnBase(r) != 0;
        // Worth a throw: the runner or the ball is at the base with the runner not secure there,
        // or he is still coming and the ball is less than 40 ticks late.
        if ((tr == 0 && !safe && !(r->playFlags & RUNNER_PF_ONBAG)) || (tb == 0 && !safe) ||
            (tr != 0 && m > -40)) {
            Bb = b;
            bmargin = m;
            break;
        }
        if (b <= 3) {
            int32_t tr2, tb2;
            times(b + 1, &tr2, &tb2);
            // If he could go on and beat the ball to the following base by more than 40 ticks, the
            // throw goes ahead of him there. With 20 and 60 for him and 130 for the ball the sum
            // is -50.
            if (tr + tr2 - tb2 < -40) {
                Bb = b + 1;
                bmargin = tb2;
                break;
            }
        }
    }
    // The forced play replaces the other one just with a strictly better margin; a tie stays with
    // the unforced runner.
    if (bmargin < amargin && A != RUNNER_NOBASE) {
        Bb = A;
        bmargin = amargin;
    }
    // No play anywhere, but a runner is loose and the ball is deep: it goes hard to the cut-off
    // man.
    if (Bb == RUNNER_NOBASE && scanned && planar(BALL_state.position, pitcherspot()) > 2400 &&
        planar(BALL_state.position, RUNNER_BasePoint(0)) > 3200) {
        GAME_state[FIELDER_GS_THROWBASE] = 10;
        GAME_state[FIELDER_GS_HARDTHROW] = 1;
        return;
    }
    // Close plays and rundowns ask for a hard throw. The flag is not cleared here otherwise;
    // FIELDER_ChooseThrow does that when there is no target.
    if ((bmargin > -60 && bmargin < 120) || chasing(h)) GAME_state[FIELDER_GS_HARDTHROW] = 1;
    GAME_state[FIELDER_GS_THROWBASE] = uint8_t(Bb);
}

// ---------------------------------------------------------------------------------------
// The throw choice of each fielding tick

void FIELDER_ChooseThrow() {
    // Run once a tick: it times the holder, settles target and receiver, then has him run the ball
    // in, chase a runner, hand it over or throw. The many early returns mean "not yet", and the
    // next tick starts again from the top.
    GAME_Actor *h = GAME_ActorAt(GAME_block.ballHolder);
    if (!h) {
        FIELDER_throwTimerHolder = GAME_NONE;
        FIELDER_humanThrowTimer = 0;
        return;
    }
    if (FIELDER_throwTimerHolder != GAME_block.ballHolder) {
        FIELDER_throwTimerHolder = GAME_block.ballHolder;
        FIELDER_humanThrowTimer = 0;
    } else {
        // Counts at least one tick per call and stops at 65535, since wrapping round would give a
        // human his waiting time back.
        FIELDER_humanThrowTimer =
            uint16_t(std::min(65535, FIELDER_humanThrowTimer + std::max(GAME_ticksPending, 1)));
    }
    if (BALL_state.inFlight || GAME_state[GAME_OUTS] >= 3) return;
    ATBAT_SetLookTarget(h, 11);
    // Either kind of throw is enough to go on, as hard or soft is not settled yet; the exact test
    // comes later.
    if (!FIELDER_CanThrowNow(h, 0) && !FIELDER_CanThrowNow(h, 1)) return;

    const bool farOut = planar(BALL_state.position, pitcherspot()) > 1920;
    GAME_state[FIELDER_GS_THROWOUTCOME] = 0;
    if ((h->teamBits & GAME_TB_CAUGHT) && GAME_ActorIndex(h) != GAME_block.catcher && !running(h)) {
        // About 15 percent of the time (4915 of 32768). The caught mark is cleared below either
        // way, so the draw is made once per catch.
        if (GAME_Rand15() < 4915) ANIM_StartSequence(&h->anim, FIELDER_SEQ_SHOWBALL, 1024, 0);
        h->teamBits &= ~GAME_TB_CAUGHT;
    }
    // Runs for human holders too: the result serves as their throw help and as the fallback when
    // their time is up.
    FIELDER_DecideThrow();
    if (FIELDER_OutfieldReleaseTicks(h) > 0) return; // he sets himself after the catch

    // After 180 ticks without a throw the computer's choice takes over for a human holder.
    const bool human = h->controller != GAME_NONE && FIELDER_humanThrowTimer <= 180;
    int target;
    if (human) {
        const CONTROLLER_Slot *record = CONTROL_ActorRecord(h);
        const bool soft = CONTROL_Test(record, CONTROL_FIELDER, 51) != 0;
        const bool hard = CONTROL_Test(record, CONTROL_FIELDER, 52) != 0;
        // No throw button means he keeps the ball and the timer goes on.
        if (!soft && !hard) return;
        GAME_state[FIELDER_GS_HARDTHROW] = hard ? 1 : 0;
        target = CONTROL_PadBase(record);
        // Without a base on the pad, throw help fills in the computer's choice.
        if (target == CONTROL_NOBASE && FIELDER_ThrowHelp() == 1)
            target = GAME_state[FIELDER_GS_THROWBASE];
    } else {
        target = GAME_state[FIELDER_GS_THROWBASE];
        if (target == RUNNER_NOBASE && h->controller == GAME_NONE && busy(h)) return;
    }

    // Has to come before the covers are read below, as they may have changed since the last tick.
    FIELDER_RefreshCover();
    // The order of these two tests matters: a deep ball becomes a cut-off throw first and keeps
    // its hard flag, and just the remaining throws to no base turn soft.
    if (farOut && target == RUNNER_NOBASE) target = 10;
    if (target == RUNNER_NOBASE) GAME_state[FIELDER_GS_HARDTHROW] = 0;

    GAME_Actor *pitcher = GAME_ActorAt(GAME_block.pitcher);
    GAME_Actor *receiver = nullptr;
    if (target <= 4) {
        const int b = throwbase(target);
        // The usual fielder's slot for home, first, second and third, used when no cover is
        // assigned.
        static const int natural[4] = {0, 2, 3, 5};
        receiver = GAME_ActorAt(FIELDER_baseCover[b]);
        if (!receiver) receiver = fielder(natural[b]);
    } else if (target == RUNNER_NOBASE) {
        receiver = pitcher;
    } else if (target == 10) {
        const int32_t *second = RUNNER_BasePoint(2);
        GAME_Actor *near[3] = {};
        FIELDER_NearestToPoint(second, 3, near);
        const int32_t hd = planar(h->position, second);
        int32_t bestd = 0x7fffffff;
        for (GAME_Actor *c : near) {
            if (!c || c == h) continue;
            const int32_t cd = planar(c->position, second);
            // The cut-off man must be well on the way to second: closer to it than six tenths of
            // the holder's distance. With the holder 4000 away he has to be within 2400. Among
            // those who fit, the one nearest the holder is taken.
            if (int64_t(cd) * 10 >= int64_t(hd) * 6 || cd >= 16000) continue;
            const int32_t d = planar(c->position, h->position);
            if (d < bestd) {
                bestd = d;
                receiver = c;
            }
        }
        if (!receiver) receiver = pitcher;
    } else {
        return;
    }
    // Nobody throws to himself. If the pitcher is the holder, receiver stays equal to him, and he
    // can still chase a runner before the check further down stops him.
    if (receiver == h) receiver = pitcher;
    if (!receiver) return;

    int32_t aim[3];
    FIELDER_LeadReceiver(h, receiver, aim);

    const bool computer = h->controller == GAME_NONE;
    // Running the ball in himself.
    if ((computer || FIELDER_FieldingHelp() == 1) && target <= 4 && receiver != h) {
        // He carries the ball when that is no slower than the throw plus the receiver's way to the
        // base, and a runner is heading there.
        const int b = throwbase(target);
        const int32_t *bp = RUNNER_BasePoint(b);
        if (RUNNER_TimeToReach(h, bp) <=
                RUNNER_ThrowTime(h, aim) + RUNNER_TimeToReach(receiver, bp) &&
            runnerheading(b == 0 ? 4 : b)) {
            // Already on his way or there: leaving early keeps his run from being restarted each
            // tick.
            if (h->runTarget[0] == bp[0] && h->runTarget[2] == bp[2] && running(h)) return;
            if (RUNNER_NearBase(h->position, b)) return;
            RUNNER_SendFielderTo(h, h->position, bp, RUNNER_FIELDERBASE);
            return;
        }
    }
    // Running at a runner.
    if (computer) {
        const int tbase = GAME_state[FIELDER_GS_THROWBASE];
        for (int k = 3; k >= 0; k--) {
            GAME_Actor *r = RUNNER_Slot(k);
            if (!r || isout(r) || RUNNER_NearBase(r->position, r->base)) continue;
            const bool ahead = r->targetBase > r->base && r->targetBase <= 4;
            if (ahead && RUNNER_NearBase(r->position, r->targetBase)) continue;
            if (r->base == 0 && r->targetBase == 0) continue;
            const int32_t *tp =
                RUNNER_BasePoint(r->targetBase == RUNNER_CAUGHT ? r->base : r->targetBase);
            if (!tp) continue;
            const int diff =
                FIELDER_AngleTo(r->position, tp) - FIELDER_AngleTo(h->position, r->position);
            // Sector 0 means the runner comes roughly straight at the holder: a difference of 512,
            // half a turn, gives 4 + 4 = 8 and so 0. The second remainder keeps negative
            // differences in range.
            const int sector = ((diff / 128 + 4) % 8 + 8) % 8;
            if (!(r->targetBase == tbase || r->targetBase == RUNNER_CAUGHT || sector == 0))
                continue;
            if (forced(r) || (r->playFlags & RUNNER_PF_ONBAG) || r->base >= 4 ||
                r->targetBase == 4 || planar(r->position, h->position) > 1600)
                continue;
            const int32_t tb = FIELDER_BallTimeToBase(h, tbase, 0);
            const int32_t tr = FIELDER_RunnerTimeToBase(r, tbase, 0);
            const int32_t extra = ahead ? 30 : 0;
            // A box round the infield; outside it just a runner caught between bases is chased.
            const bool infield = h->position[0] > -1520 && h->position[0] <= 80 &&
                                 h->position[2] >= -80 && h->position[2] < 1520;
            if ((infield && (tr - extra > tb + 20 || tr < 3 || sector == 0)) ||
                r->targetBase == RUNNER_CAUGHT) {
                CAMERA_RequestShotAgain(0, 60);
                // The chasing flag changes later ticks: his ball time loses the motion's 30 ticks
                // and he may toss on the run.
                h->fieldingWord |= FIELDER_FW_CHASING;
                RUNNER_RundownRemark(r);
                // The target is where the runner is now, so the chase has to be renewed as he
                // moves.
                RUNNER_SendToPoint(h, h->position, r->position, r->targetBase);
                return;
            }
            // The first runner to pass the tests settles the matter; those behind him are not
            // considered.
            break;
        }
    }
    if (receiver == h) return;

    const int32_t D = planar(h->position, aim);
    GAME_Actor *r1 = RUNNER_Slot(1);
    // The turn of a double play: at second, throwing to first, with the runner from first within
    // 320 units.
    const bool pivot = target == 1 && RUNNER_NearBase(h->position, 2) &&
                       GAME_state[GAME_HITKIND] != 0 && r1 &&
                       planar(r1->position, h->position) <= 320;
    const bool hardthrow = GAME_state[FIELDER_GS_HARDTHROW] != 0;
    // Now that the kind of throw is known, a locked motion must allow exactly that one.
    if (!FIELDER_CanThrowNow(h, hardthrow ? 1 : 0)) return;
    // Too close for a throw; the ball changes hands without a flight.
    if (D <= 80) {
        handover(h, receiver);
        return;
    }

    // Speed, errors and the remark.
    int32_t speed = FIELDER_ThrowSpeed(h);
    // The runner on the target base, else the one on the base before it (third for home).
    const GAME_Actor *on = target <= 4 ? RUNNER_FindOnBase(throwbase(target)) : nullptr;
    if (!on && target <= 4) on = RUNNER_FindOnBase((throwbase(target) + 3) % 4);
    const bool remarked = on && !(on->teamBits & GAME_TB_CAUGHT) && !isout(on);
    if (hardthrow) {
        // A hard throw gets 15 percent more, rounded down: 24 becomes 27.
        speed = fixmul(speed << 16, 0x12666) >> 16;
        // About one hard throw in a hundred within range goes wrong, with errors switched on and
        // runners on base. It is charged to the thrower just when he threw to the base the
        // computer had chosen too.
        if (D < BALL_ThrowRange(speed) && GAME_Rand15() < 327 && errorsoption() &&
            RUNNER_AnyOnBase()) {
            GAME_state[FIELDER_GS_THROWOUTCOME] = 1;
            if (target == GAME_state[FIELDER_GS_THROWBASE] && target != RUNNER_NOBASE) {
                GAME_state[FIELDER_GS_ERRORMARK] = 2;
                GAME_state[FIELDER_GS_ERRORSLOT] = uint8_t(h->teamBits & GAME_TB_SLOT);
            }
        }
        // A second chance of about 10 percent for holders rated 11 or more; it spoils the throw
        // but marks no error.
        if (!GAME_state[FIELDER_GS_THROWOUTCOME] && errorsoption() &&
            RUNNER_Rating(h, R_INJURY) >= 11 && GAME_Rand15() < 3276)
            GAME_state[FIELDER_GS_THROWOUTCOME] = 1;
    }

    const int sector = FIELDER_ThrowSector(h, aim, 1);
    const SectorMotion &sm = motions[sector];
    const int toward = FIELDER_AngleTo(h->position, aim);
    int sequence = -1, release = 0, start = 0, chained = -1, facing = h->anim.facing;
    int32_t ballspeed = speed;
    motionfactor = 0x10000;
    bool longorsoft = false;
    const bool standing = !running(h);
    if (catchersteal(h) && standing &&
        (GAME_state[GAME_RUNPHASE] != 1 || GAME_state[GAME_CATCHERSIGN]) && hardthrow) {
        // A scaled rating of 255 gives a motion speed from 1.2 to just under 1.4 and a start at
        // frame 10 to 19; 0 gives exactly 1.2 and frame 10. The tests for positive values keep the
        // remainders from dividing by zero.
        const int r = RUNNER_Scaled(h, R_REACTION);
        const int32_t spread = r * 0x3333 / 255;
        motionfactor = 0x13333 + (spread > 0 ? GAME_Rand15() % spread : 0);
        const int frames = r * 10 / 255;
        start = 10 + (frames > 0 ? GAME_Rand15() % frames : 0);
        sequence = 99;
        release = 40;
        chained = FIELDER_SEQ_CATCHERSIGN;
        facing = toward;
        ballspeed = fixmul(speed << 16, 0x10CCC) >> 16;
        GAME_state[GAME_CATCHERSIGN] = 0;
    } else if (h->anim.sequence == FIELDER_SEQ_DIVE && hardthrow) {
        // A throw straight out of a dive exists at frame 35 alone, up to 1920 units, in sectors
        // with a jump motion. Otherwise he waits until a soft throw is allowed, then gets a
        // standing motion below.
        if (sm.jump >= 0 && h->anim.frame == 35 && D <= 1920) {
            h->actionWord = 0;
            h->runTimeLeft = 0;
            sequence = sm.jump;
            release = sm.jumpRelease;
            ballspeed = fixmul(speed << 16, sm.jumpFactor) >> 16;
            chained = 143;
        } else if (!FIELDER_CanThrowNow(h, 0)) {
            return;
        }
    } else if (!chasing(h) && hardthrow && (running(h) || (h->actionFlags & FIELDER_AF_RUNCATCH))) {
        // Up to 3200 units from home the running motion is picked by sector. Farther out he makes
        // the long throw, whose 1.15 comes on top of that of the hard throw, about 1.32 in all.
        if (planar(h->position, RUNNER_BasePoint(0)) <= 3200) {
            if (sm.run < 0) return;
            sequence = sm.run;
            release = sm.runRelease;
            // A man who has stopped after a running catch skips the first frames of the stride.
            if (!running(h)) start = sm.runStart;
            ballspeed = fixmul(speed << 16, sm.runFactor) >> 16;
        } else {
            if (!FIELDER_CanThrowNow(h, 0)) return;
            sequence = 127;
            release = 15;
            facing = toward;
            ballspeed = fixmul(speed << 16, 0x12666) >> 16;
            longorsoft = true;
        }
    } else if (chasing(h) && D < 1440 && running(h)) {
        // A toss in a rundown has no motion of its own, so the release is called directly;
        // thrower, receiver and speed have to be set before it.
        h->actionWord = 0;
        h->runTimeLeft = 0;
        h->fieldingWord = int16_t(h->fieldingWord & ~FIELDER_FW_CHASING);
        GAME_thrower = GAME_ActorIndex(h);
        GAME_block.ballReceiver = GAME_ActorIndex(receiver);
        BALL_state.queuedSpeed = int16_t(std::clamp(speed, 1, 32767));
        ACTION_ThrowRelease(&h->anim);
        // Copied first, because the send sets up a new run in the same actor whose target is being
        // passed. He then goes on for 4 more ticks.
        const int32_t to[3] = {h->runTarget[0], h->runTarget[1], h->runTarget[2]};
        RUNNER_SendFielderTo(h, h->position, to, 11);
        h->actionWord = 4;
        remark(remarked, target);
        return;
    } else if (pivot && hardthrow) {
        sequence = 130;
        release = 10;
        facing = toward;
    } else if (D > 2400) {
        sequence = 127;
        release = 15;
        facing = toward;
        ballspeed = fixmul(speed << 16, 0x12666) >> 16;
        longorsoft = true;
    } else if (D < 480) {
        // A short toss at half speed, but never below 1.
        sequence = 137;
        release = 9;
        facing = toward;
        ballspeed = std::max(1, fixmul(speed << 16, 0x8000) >> 16);
    } else if (D < 1120 && !hardthrow) {
        sequence = 132;
        release = 15;
        start = target == RUNNER_NOBASE ? 0 : 7;
        facing = toward;
        ballspeed = fixmul(speed << 16, 0xC000) >> 16;
        longorsoft = true;
    }
    // These motions throw from the present facing, so for a target off to the side or behind they
    // replace the long and soft ones, which would snap him round. The ball speed chosen above is
    // kept.
    if (sm.stand >= 0 && (sequence < 0 || (longorsoft && sector != 4))) {
        sequence = sm.stand;
        release = sm.standRelease;
        start = 0;
        chained = -1;
        facing = sector == 4 ? toward : h->anim.facing;
    }
    // No motion fits this tick; nothing has been changed on the holder's run, and he tries again.
    if (sequence < 0) return;

    remark(remarked, target);
    // The run has to end before the motion starts, or he would go on moving through the throw.
    h->actionWord = 0;
    h->runTimeLeft = 0;
    h->anim.facing = facing & 1023;
    h->anim.flags &= ~ANIM_LOCKED;
    ATBAT_SetLookTarget(h, RUNNER_FieldingSlotOf(receiver)); // kinds 0..8 are the roles
    FIELDER_StartThrow(h, receiver, sequence, release, start, chained, ballspeed);
    motionfactor = 0x10000;
    // An idle receiver turns to the thrower; one who is running or locked must keep his move, as
    // the aim counts on it.
    if (!running(receiver) && !busy(receiver))
        FIELDER_Stand(receiver, FIELDER_AngleTo(receiver->position, h->position));
}

// The carried record: the throw part.
void FIELDER_KeepThrowCarried(FIELDER_Carried *c) {
    // Saves the throw state outside GAME_state, including the private motion factor. A new
    // variable of that kind has to be added here and in FIELDER_TakeThrowCarried alike.
    std::memcpy(c->baseCover, FIELDER_baseCover, sizeof c->baseCover);
    c->humanThrowTimer = FIELDER_humanThrowTimer;
    c->throwTimerHolder = FIELDER_throwTimerHolder;
    c->releaseFrame = FIELDER_releaseFrame;
    c->motionFactor = motionfactor;
}

// Restores what FIELDER_KeepThrowCarried saved, field for field; the covers and the timer holder
// are actor indexes, so they fit the same arrangement of actors.
void FIELDER_TakeThrowCarried(const FIELDER_Carried &c) {
    std::memcpy(FIELDER_baseCover, c.baseCover, sizeof c.baseCover);
    FIELDER_humanThrowTimer = c.humanThrowTimer;
    FIELDER_throwTimerHolder = c.throwTimerHolder;
    FIELDER_releaseFrame = c.releaseFrame;
    motionfactor = c.motionFactor;
}
