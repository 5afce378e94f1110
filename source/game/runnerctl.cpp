// The runner control of each tick: the humans' commands, the computer's decisions from the
// times the ball and each runner need to reach the bases, leads, steals, advances, returns,
// slides, dives and the passing rule.
#include "runner.h"
#include "tuning.h"

#include "action.h"
#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "condition.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "fe.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "pbp.h"
#include "playstate.h"
#include "strategy.h"
#include "umpire.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

RUNNER_Work RUNNER_work{};

namespace {

// Thresholds T1..T19 by running choice 0 (bold), 1 (normal), 2 (careful).
const int16_t thresholds[19][3] = {
    {70, 75, 80}, {-18, -8, 0},   {45, 60, 70},    {30, 40, 55},    {22, 25, 35},
    {-3, 13, 23}, {30, 35, 60},   {10, 20, 45},    {8, 13, 38},     {20, 20, 20},
    {5, 5, 5},    {40, 40, 40},   {35, 35, 35},    {35, 35, 35},    {100, 100, 100},
    {6, 8, 14},   {-40, -24, 15}, {-50, -33, -12}, {-55, -42, -22},
};

} // namespace

int RUNNER_Table(int table, int choice) {
    if (table < 1 || table > 19) return 0;
    return thresholds[table - 1][std::clamp(choice, 0, 2)];
}

int RUNNER_ChoiceOf(const GAME_Actor *runner, int lead) {
    const int k = std::clamp(RUNNER_SlotOf(runner), 0, 3);
    const uint8_t v = lead ? STRATEGY_state.leadOff[k] : STRATEGY_state.baseRunning[k];
    return v <= 2 ? v : 1;
}

void RUNNER_ClearWork() {
    RUNNER_work = RUNNER_Work{};
    for (int8_t &c : RUNNER_work.claims) c = -1;
}

int32_t RUNNER_PathProgress(const GAME_Actor *runner) {
    if (!runner) return 16000;
    switch (runner->base) {
        case 0: return runner->position[2];
        case 1: return 1440 - runner->position[0];
        case 2: return 4320 - runner->position[2];
        case 3: return 5760 + runner->position[0];
        default: return 16000;
    }
}

int RUNNER_Brake(GAME_Actor *runner) {
    if (!runner || !runner->actionWord || runner->targetBase > 4) return 0;
    const int32_t *p = RUNNER_BasePoint(runner->targetBase);
    if (BALL_Planar(int64_t(p[0]) - runner->position[0], int64_t(p[2]) - runner->position[2]) < 240)
        return 0;
    runner->actionWord = 0;
    runner->runTimeLeft = 0;
    runner->advanceWord = 0;
    runner->velocity[0] = runner->velocity[2] = 0;
    ANIM_StartSequence(&runner->anim, RUNNER_SEQ_BRAKE, 1024, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------
// Small helpers

namespace {

bool isout(const GAME_Actor *r) { return (r->playFlags & RUNNER_PF_OUT) != 0; }
bool busy(const GAME_Actor *r) { return (r->anim.flags & ANIM_LOCKED) != 0; }
bool returning(const GAME_Actor *r) { return (r->runningFlags & RUNNER_RF_RETURNING) != 0; }
bool forcedbit(const GAME_Actor *r) { return (r->teamBits & GAME_TB_FORCED) != 0; }
int goorder(const GAME_Actor *r) { return int((r->playFlags & RUNNER_PF_GO) >> RUNNER_PF_GOSHIFT); }
void setgo(GAME_Actor *r, int kind) {
    r->playFlags = (r->playFlags & ~RUNNER_PF_GO) | (uint32_t(kind & 3) << RUNNER_PF_GOSHIFT);
}
int leadsteps(const GAME_Actor *r) {
    return int((r->teamBits & RUNNER_TB_LEADSTEPS) >> RUNNER_TB_LEADSHIFT);
}
void setleadsteps(GAME_Actor *r, int n) {
    r->teamBits = (r->teamBits & ~RUNNER_TB_LEADSTEPS) |
                  (uint32_t(std::clamp(n, 0, 7)) << RUNNER_TB_LEADSHIFT);
}
int direction(const GAME_Actor *r) {
    if (!r->actionWord) return 0;
    return r->targetBase > r->base && r->targetBase <= 4 ? 1 : -1;
}
bool humanrunner(const GAME_Actor *r) { return r->controller != GAME_NONE; }
bool autorun() { return (FE_settings.word(FE_OPTIONSWORD) & CONTROL_OPT_AUTORUN) != 0; }
int phase() { return GAME_state[GAME_RUNPHASE]; }
int reaction(const GAME_Actor *r) { return RUNNER_Scaled(r, 23); }

int32_t distance(const int32_t *a, const int32_t *b) {
    return BALL_Planar(int64_t(b[0]) - a[0], int64_t(b[2]) - a[2]);
}

int32_t speedof(GAME_Actor *r) {
    const int32_t s = r->runSpeed > 0 ? r->runSpeed : RUNNER_RunSpeed(r);
    return s > 0 ? s : 0xCCC;
}

int ticksto(GAME_Actor *r, const int32_t *point) {
    return int(
        std::min<int64_t>(int64_t(distance(r->position, point)) * 65536 / speedof(r), 16000));
}

// Throw and run times from a point other than where the actor stands.
int32_t throwfrom(const GAME_Actor *a, const int32_t *from, const int32_t *to) {
    GAME_Actor copy = *a;
    std::memcpy(copy.position, from, sizeof copy.position);
    return RUNNER_ThrowTime(&copy, to);
}

// The facing of a runner standing on base 1..3: toward the infield, as his base stance.
int leadfacing(int base) {
    static const int facing[4] = {0, 512, 768, 0};
    return facing[std::clamp(base, 0, 3)];
}

int eight(int32_t t) { return int(fixmul(t, 0xCCCC)); }

GAME_Actor *fieldslot(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if ((team != 0 && team != 10) || slot < 0 || slot > 9) return nullptr;
    return &GAME_actors[team + slot];
}

} // namespace

// ---------------------------------------------------------------------------------------
// The analysis

void RUNNER_BallTimes(int16_t *part, int16_t *full) {
    int32_t p[4] = {}, f[4] = {};
    const int state = GAME_playState;
    const int32_t g = std::max<int32_t>(BALL_state.ticksToGo, 0);
    GAME_Actor *holder = GAME_ActorAt(GAME_block.ballHolder);
    GAME_Actor *receiver = GAME_ActorAt(GAME_block.ballReceiver);
    auto chase = [&](bool setchaser) {
        GAME_Actor *c = GAME_ActorAt(FIELDER_chaser);
        int32_t point[3] = {};
        int32_t a = 0;
        if (c) {
            a = FIELDER_PathIntercept(c, point, 10, 7);
        } else {
            int order[9];
            int32_t points[9][3], times[9];
            FIELDER_ChaseCandidates(order, points, times);
            c = fieldslot(order[0]);
            if (!c) return;
            if (setchaser) FIELDER_chaser = GAME_ActorIndex(c);
            std::memcpy(point, points[0], sizeof point);
            a = times[0];
        }
        if (GAME_state[216]) a = std::max(a, g);
        for (int i = 0; i < 4; i++) {
            p[i] = eight(throwfrom(c, point, RUNNER_BasePoint(i)));
            f[i] = p[i] + a;
        }
    };
    if (state == 17) {
        chase(true);
    } else if (state == 24 && !holder && receiver) {
        for (int i = 0; i < 4; i++) {
            const int32_t *b = RUNNER_BasePoint(i);
            const bool there = RUNNER_NearBase(receiver->position, i) ||
                               (receiver->actionWord && RUNNER_NearBase(receiver->runTarget, i) &&
                                receiver->actionWord < g);
            p[i] = f[i] = there ? g
                                : g + std::min(eight(RUNNER_ThrowTime(receiver, b)),
                                               RUNNER_TimeToReach(receiver, b));
        }
    } else if (state == 24 && !holder) {
        chase(false);
    } else if (state == 24) {
        // An outfielder holding the fly he caught sets himself and then throws: the runners
        // count his wait and his release with the throw's flight.
        const int32_t set = FIELDER_OutfieldReleaseTicks(holder);
        const int32_t release =
            set > 0 || FIELDER_HoldsCaughtFly(holder) ? set + TUNE_RUNNER_COUNTS_RELEASE : 0;
        for (int i = 0; i < 4; i++) {
            const int32_t *b = RUNNER_BasePoint(i);
            const int32_t run = RUNNER_TimeToReach(holder, b);
            GAME_Actor *cover = GAME_ActorAt(FIELDER_baseCover[i]);
            if (!cover || cover == holder)
                p[i] = run;
            else
                p[i] = std::min(run, std::max(RUNNER_TimeToReach(cover, b),
                                              eight(RUNNER_ThrowTime(holder, b)) + release));
            f[i] = p[i];
        }
    } else if (state == 12) {
        GAME_Actor *c = GAME_ActorAt(GAME_block.catcher);
        for (int i = 0; i < 4; i++) {
            const int32_t t = c ? RUNNER_ThrowTime(c, RUNNER_BasePoint(i)) : 0;
            if (BALL_state.inFlight)
                p[i] = t + g;
            else if (holder && GAME_ActorIndex(holder) == GAME_block.pitcher)
                p[i] = t + 30 + 80;
            else
                p[i] = t;
            f[i] = p[i];
        }
    } else {
        for (int i = 0; i < 4; i++) {
            const int32_t *b = RUNNER_BasePoint(i);
            if (GAME_state[199])
                p[i] = 5000;
            else if (holder)
                p[i] = std::min(RUNNER_TimeToReach(holder, b), RUNNER_ThrowTime(holder, b));
            else if (receiver)
                p[i] = std::min(RUNNER_TimeToReach(receiver, b), RUNNER_ThrowTime(receiver, b)) + g;
            else
                p[i] = 0;
            f[i] = p[i];
        }
    }
    for (int i = 0; i < 4; i++) {
        part[i] = int16_t(std::clamp<int32_t>(p[i], -32000, 32000));
        full[i] = int16_t(std::clamp<int32_t>(f[i], -32000, 32000));
    }
    part[4] = part[0];
    full[4] = full[0];
}

void RUNNER_Analyse() {
    RUNNER_Work &w = RUNNER_work;
    RUNNER_BallTimes(w.ballPart, w.ballFull);
    const bool pickoff = phase() == 2;
    for (int k = 0; k < 4; k++) {
        RUNNER_Decision &d = w.slot[k];
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || r->base > 3) {
            d.nextTime = d.backTime = d.legTime = 0;
            d.gap = 16000;
            continue;
        }
        int next = ticksto(r, RUNNER_BasePoint(r->base + 1));
        next -= std::min(10, next);
        if (pickoff && direction(r) < 0) next += RUNNER_Table(1, RUNNER_ChoiceOf(r, 0));
        int back = ticksto(r, RUNNER_BasePoint(r->base));
        back -= std::min(10, back);
        if (pickoff && direction(r) > 0) back += RUNNER_Table(1, RUNNER_ChoiceOf(r, 0));
        d.nextTime = int16_t(next);
        d.backTime = int16_t(back);
        d.legTime = int16_t(std::min<int64_t>(
            int64_t(distance(RUNNER_BasePoint(r->base), RUNNER_BasePoint(r->base + 1))) * 65536 /
                speedof(r),
            16000));
        const GAME_Actor *ahead = k < 3 ? RUNNER_Slot(k + 1) : nullptr;
        if (ahead && !isout(ahead))
            d.gap = int16_t(std::clamp<int64_t>(
                int64_t(RUNNER_PathProgress(ahead) - RUNNER_PathProgress(r)) * 65536 / speedof(r),
                -16000, 16000));
        else
            d.gap = 16000;
    }
    // Base claims.
    for (int8_t &c : w.claims) c = -1;
    auto claimant = [](GAME_Actor *r) {
        return r && r->base <= 3 && (r->teamBits & GAME_TB_ONFIELD) && !isout(r) &&
               r->targetBase != RUNNER_DUGOUT;
    };
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!claimant(r) || !forcedbit(r)) continue;
        if (GAME_state[GAME_OUTS] < 2 && GAME_state[216] && k != 0)
            w.claims[r->base] = int8_t(k);
        else
            w.claims[r->base + 1] = int8_t(k);
    }
    for (int k = 3; k >= 0; k--) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!claimant(r) || forcedbit(r)) continue;
        const int t6 = RUNNER_Table(6, RUNNER_ChoiceOf(r, 0));
        if (w.slot[k].nextTime < w.ballPart[r->base + 1] + t6 && w.claims[r->base + 1] < 0)
            w.claims[r->base + 1] = int8_t(k);
        else if (w.claims[r->base] < 0)
            w.claims[r->base] = int8_t(k);
    }
    // The all-back flag.
    const bool firstflight =
        BALL_state.inFlight && BALL_state.firstFlight && BALL_state.flightKind == BALL_BATTED;
    bool all = !(firstflight || GAME_playState == 12 || GAME_playState == 17);
    const bool beforeplay = phase() < 3;
    const bool catcherholds =
        GAME_block.ballHolder == GAME_block.catcher && GAME_block.catcher != GAME_NONE;
    for (int k = 0; k < 4 && all; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!claimant(r)) continue;
        if (beforeplay && catcherholds && !goorder(r)) continue;
        const int t11 = RUNNER_Table(11, RUNNER_ChoiceOf(r, 0));
        if (w.ballFull[r->base + 1] - w.slot[k].nextTime > t11 ||
            w.ballFull[r->base] - w.slot[k].backTime < t11)
            all = false;
    }
    w.allBack = all ? 1 : 0;
    static const int32_t mound[3] = {-720, 0, 720};
    if (distance(BALL_state.position, mound) > 1120) w.tickCounter = 0;
}

// ---------------------------------------------------------------------------------------
// Leads and steals

void RUNNER_FirstLead(GAME_Actor *r) {
    if (!r || leadsteps(r) != 0 || r->base < 1 || r->base > 3 || r->actionWord) return;
    setleadsteps(r, 1);
    r->teamBits |= RUNNER_TB_LEADMARK;
    ATBAT_SetPitchTiming(0);
    const int32_t *off = FIELDER_fieldPoints[FIELDER_PT_LEADOFF + r->base - 1];
    RUNNER_SendToPoint(r, r->position, off, r->base);
    r->targetBase = r->base;
    ANIM_ChainSequence(&r->anim, RUNNER_SEQ_LEADSTANCE, FIELDER_AngleTo(r->position, off),
                       ANIM_FACTORBASE);
}

void RUNNER_LeadStep(GAME_Actor *r) {
    if (!r) return;
    const int n = leadsteps(r);
    if (n == 0) {
        RUNNER_FirstLead(r);
        return;
    }
    if (n >= 3 || r->base < 1 || r->base > 3 || r->actionWord) return;
    // He turns to the infield, as he stands on his base, before the side step: it carries
    // him along the baseline toward the next base, not off it into the outfield.
    r->anim.facing = leadfacing(r->base);
    ANIM_StartSequence(&r->anim,
                       (r->anim.flags & ANIM_MIRRORED) ? RUNNER_SEQ_LEADBACK : RUNNER_SEQ_LEADOFF,
                       1024, 0);
    ATBAT_SetPitchTiming(0);
    setleadsteps(r, n + 1);
}

void RUNNER_StepBack(GAME_Actor *r) {
    if (!r) return;
    const int n = leadsteps(r);
    if (n == 1) {
        RUNNER_SendOn(r, r->base, 0);
        setleadsteps(r, 0);
        r->teamBits &= ~RUNNER_TB_LEADMARK;
    } else if (n > 1 && !r->actionWord) {
        ANIM_StartSequence(&r->anim, RUNNER_SEQ_LEADBACK, 1024, 0);
        setleadsteps(r, n - 1);
    }
}

void RUNNER_LeadFurther(GAME_Actor *r) {
    if (!r) return;
    if (r->actionWord) {
        RUNNER_Brake(r);
    } else if (r->base >= 1 && r->base <= 3) {
        ANIM_StartSequence(&r->anim, RUNNER_SEQ_LEADOFF, 1024, 0);
    }
}

void RUNNER_LeadBack(GAME_Actor *r) {
    if (!r) return;
    if (r->actionWord) {
        RUNNER_Brake(r);
    } else if (r->base >= 1 && r->base <= 3) {
        ANIM_StartSequence(&r->anim, RUNNER_SEQ_LEADBACK, 1024, 0);
    }
}

void RUNNER_Steal(GAME_Actor *r) {
    if (!r || r->base < 1 || r->base > 3) return;
    r->anim.flags &= ~ANIM_LOCKED;
    r->actionWord = 0;
    RUNNER_Advance(r, r->base, r->base + 1, 1);
    if (!goorder(r)) setgo(r, 2);
    setleadsteps(r, 0);
}

void RUNNER_SetGoFlags(int base) {
    if (base == 0) base = 4;
    for (int k = std::max(base - 1, 1); k <= 3; k++)
        if (GAME_Actor *r = RUNNER_Slot(k); r && !isout(r)) setgo(r, 2);
}

void RUNNER_ClearGoFlags(int base) {
    if (base == 0) base = 4;
    for (int k = std::min(base - 1, 3); k >= 1; k--)
        if (GAME_Actor *r = RUNNER_Slot(k)) setgo(r, 0);
}

void RUNNER_ClearHitAndRunOrders() {
    for (int k = 1; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k); r && goorder(r) == 1) setgo(r, 0);
}

int RUNNER_FirstGoOrder(int *base) {
    if (GAME_state[212]) return 0;
    for (int k = 1; k < 4; k++)
        if (GAME_Actor *r = RUNNER_Slot(k); r && goorder(r)) {
            if (base) *base = r->base + 1;
            return 1;
        }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Slides

namespace {

// The distance the slide sequence covers at the runner's speed.
int32_t slidetravel(GAME_Actor *r, int sequence) {
    const int32_t base = sequence == RUNNER_SEQ_SLIDE ? GAME_block.travel[0] : GAME_block.travel[1];
    return fixmul(base / 4, std::max<int32_t>(0x10000, fixmul(speedof(r), 0x2000)));
}

bool slidedistance(GAME_Actor *r, int sequence) {
    if (r->targetBase > 4) return false;
    const int32_t left = distance(r->position, RUNNER_BasePoint(r->targetBase));
    const int32_t d = left - slidetravel(r, sequence);
    return d >= -15 && d <= 1;
}

} // namespace

void RUNNER_Slide(GAME_Actor *r) {
    if (!r || (r->runningFlags & RUNNER_RF_SLIDING) || !slidedistance(r, RUNNER_SEQ_SLIDE)) return;
    ANIM_StartSequenceSpeed(&r->anim, RUNNER_SEQ_SLIDE, 1024, 0, 0x10000);
    ROSTER_RollRunInjury(GAME_ActorIndex(r));
    r->runningFlags |= RUNNER_RF_SLIDING;
}

void RUNNER_DiveHeadFirst(GAME_Actor *r) {
    if (!r || (r->runningFlags & RUNNER_RF_DIVING) || !slidedistance(r, RUNNER_SEQ_DIVE)) return;
    ANIM_StartSequenceSpeed(&r->anim, RUNNER_SEQ_DIVE, 1024, 0, 0x10000);
    ROSTER_RollSlideInjury(GAME_ActorIndex(r));
    CROWDEVENT_RunnerTagUp();
    r->runningFlags |= RUNNER_RF_DIVING;
}

void RUNNER_SlideBack(GAME_Actor *r) {
    if (!r || r->base > 4) return;
    const int64_t d = int64_t(distance(r->position, RUNNER_BasePoint(r->base))) + 8;
    const int64_t t = d * 65536 * 65536 / (int64_t(speedof(r)) * 60); // seconds, 16.16
    if (t >= 0x19999 || d <= 136) return;
    int32_t speed = 0x10000;
    if (t >= 0xD1EB) speed = 0x10000 - std::max<int32_t>(0x4CCC, int32_t((t - 0xD1EB) / 3));
    ANIM_StartSequenceSpeed(&r->anim, RUNNER_SEQ_SLIDEBACK, 1024, 0, speed);
    ROSTER_RollRunInjury(GAME_ActorIndex(r));
    r->runningFlags |= RUNNER_RF_SLIDING;
}

void RUNNER_ChooseSlide(GAME_Actor *r, int slideAllowance, int diveAllowance) {
    if (!r || r->base > 3) return;
    const int k = std::max(RUNNER_SlotOf(r), 0);
    const RUNNER_Decision &d = RUNNER_work.slot[k];
    const int16_t *full = RUNNER_work.ballFull;
    if (r->base == 3 && full[4] - 25 < d.nextTime) {
        RUNNER_SetAdvance(r, 15);
        return;
    }
    if (!(r->runningFlags & RUNNER_RF_SLIDING) && full[r->base + 1] - slideAllowance < d.nextTime)
        RUNNER_Slide(r);
    else if (!(r->runningFlags & RUNNER_RF_DIVING) &&
             full[r->base + 1] - diveAllowance < d.nextTime)
        RUNNER_DiveHeadFirst(r);
}

void RUNNER_SlideTagCheck() {
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || !(r->runningFlags & (RUNNER_RF_SLIDING | RUNNER_RF_DIVING)) || r->targetBase > 4)
            continue;
        const int32_t *b = RUNNER_BasePoint(r->targetBase);
        bool there = RUNNER_NearBase(r->position, r->targetBase);
        for (int joint : {ANIM_J_LHAND, ANIM_J_RHAND, ANIM_J_LFOOT, ANIM_J_RFOOT}) {
            if (there) break;
            int32_t p[3];
            ANIM_GetJointPosition(&r->anim, joint, p);
            there = distance(p, b) <= 13;
        }
        if (!there) continue;
        r->actionWord = 0;
        RUNNER_ReachBase(r);
        r->runningFlags = uint16_t(r->runningFlags & ~(RUNNER_RF_SLIDING | RUNNER_RF_DIVING |
                                                       RUNNER_RF_SLIDEA | RUNNER_RF_SLIDEB));
    }
}

// ---------------------------------------------------------------------------------------
// Reactions

void RUNNER_DeliveryGo() {
    for (int k = 3; k >= 1; k--) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r) || humanrunner(r)) continue;
        if (!CONTROLLER_ActorSideHasController(r)) CPUMGR_DecideSteal(GAME_ActorIndex(r));
        const int kind = goorder(r) ? goorder(r) : CPUMGR_RunnerGoKind(GAME_ActorIndex(r));
        if (!kind) continue;
        setgo(r, kind);
        const int d =
            TUNE_STEAL_GO_DELAY + (GAME_Rand15() & 7) + (GAME_Rand15() & 7) - reaction(r) / 15;
        r->reactionDelay = uint8_t(std::clamp(d, 0, 255));
    }
}

void RUNNER_PickoffReaction() {
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    const int lefty = p ? RUNNER_Rating(p, 11) : 0;
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || r->targetBase == RUNNER_DUGOUT) continue;
        int q = GAME_Rand15() & 63;
        if (q > 5) q = 0;
        int d = q + (GAME_Rand15() & 3) + (60 - reaction(r) / 16) - 4;
        if (r->base == 3) d -= 3 + (!p || !lefty ? 2 : 0);
        if (r->base == 1) d -= 2 + (!p || lefty ? 2 : 0);
        r->reactionDelay = uint8_t(std::clamp(d, 0, 255));
        r->teamBits &= ~GAME_TB_CAUGHT;
        if (r->anim.sequence >= RUNNER_SEQ_LEADBACK && r->anim.sequence <= RUNNER_SEQ_LEADSTANCE)
            r->anim.flags &= ~ANIM_LOCKED;
    }
}

void RUNNER_PlayReaction() {
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r) continue;
        r->reactionDelay = uint8_t(std::max(0, 12 - reaction(r) / 32));
        if (r->anim.sequence >= RUNNER_SEQ_LEADBACK && r->anim.sequence <= RUNNER_SEQ_LEADSTANCE)
            r->anim.flags &= ~ANIM_LOCKED;
    }
}

// How far from the plate a batter must have run on a foul to be sent back to it (10 feet).
constexpr int64_t FOULRETURNRADIUS = 160;

int RUNNER_ReturnAfterPlay() {
    int back = 1;
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (b && !isout(b) && b->base == 0 && RUNNER_NearBase(b->position, 0) && b->actionWord)
        back = 0;
    // A foul takes back whatever the runners did on the pitch: each goes back to the base he
    // held when it was thrown, which is his slot (the slots are rebuilt only after a play that
    // stands). A runner who reached the next base meanwhile would otherwise stay there, and
    // the man behind him return to the base he had left.
    const bool foul = GAME_state[212] != 0;
    // The batter who set off for first on the foul walks back likewise, into his box: the
    // plate point is where he stands on the plate itself, in the path of the next pitch (one
    // still by the box after his swing is left to the at bat's own motions).
    if (foul && b && !isout(b)) {
        const int32_t *home = RUNNER_BasePoint(0), *box = BATTER_BoxPoint();
        const int64_t dx = b->position[0] - home[0], dz = b->position[2] - home[2];
        if (b->base != 0 || dx * dx + dz * dz > FOULRETURNRADIUS * FOULRETURNRADIUS) {
            b->base = 0;
            back = 0;
            if (!b->actionWord || b->targetBase != 0 || b->runTarget[0] != box[0] ||
                b->runTarget[2] != box[2])
                RUNNER_SendToPoint(b, b->position, box, 0);
        } else if (!b->actionWord) {
            // One who never left the box (still in his swing or watching the ball when it
            // went foul) gives up the run to first he was given at contact: kept, it made
            // him a batter-runner on a later pitch taken with runners going, one who never
            // ran, whom the fielders held the ball at first for and the play waited on for ever.
            b->targetBase = 0;
        }
    }
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        // One who crossed the plate on the foul may have walked off to the dugout already:
        // he comes back out, and takes back his run as well.
        if (GAME_Actor *off = GAME_ActorAt(GAME_block.runners[k]);
            !r && foul && off && !isout(off) && off->base >= 4) {
            off->teamBits |= GAME_TB_ONFIELD;
            r = off;
        }
        if (!r || isout(r)) continue;
        if (foul && r->base != k) {
            r->base = uint8_t(k);
            r->playFlags &= ~RUNNER_PF_RUNSTATE;
            if (r->actionWord) RUNNER_SendOn(r, k, 0);
        }
        if (r->base < 1 || r->base > 3) continue;
        if (!RUNNER_NearBase(r->position, r->base)) {
            back = 0;
            if (!r->actionWord) RUNNER_SendOn(r, r->base, 0);
        }
    }
    return back;
}

void RUNNER_RundownRemark(GAME_Actor *runner) {
    if (!runner || GAME_state.i32(GAME_RUNNERWORD) != 0) return;
    const int32_t holder = GAME_block.ballHolder;
    if (holder == GAME_NONE || (holder == GAME_block.catcher && runner->base != 3)) return;
    GAME_state.seti32(GAME_RUNNERWORD, GAME_ActorIndex(runner) + 1);
    PBP_SetSituation(8);
    PBP_SetCaption("InARundownComment");
    InARundownComment();
}

// ---------------------------------------------------------------------------------------
// Decisions

void RUNNER_Decide(int k, int code, int subMode, int required) {
    if (k < 0 || k > 3) return;
    RUNNER_Decision &d = RUNNER_work.slot[k];
    d.code = int8_t(code);
    d.subMode = int8_t(subMode);
    d.required = int8_t(required);
}

namespace {

void leaddecision(int k, GAME_Actor *r) {
    const RUNNER_Work &w = RUNNER_work;
    const int c = RUNNER_ChoiceOf(r, 1);
    const int m = w.ballFull[r->base] - w.slot[k].backTime - (60 - reaction(r) / 16);
    const int t17 = RUNNER_Table(17, c), t18 = RUNNER_Table(18, c), t19 = RUNNER_Table(19, c);
    const int draw = GAME_Rand15();
    if (m > t17) {
        RUNNER_LeadStep(r);
    } else if (m > t18) {
        if (draw < 800)
            RUNNER_LeadStep(r);
        else if (draw < 950)
            RUNNER_StepBack(r);
    } else if (m <= t19 - 8) {
        RUNNER_StepBack(r);
    } else if (draw < 600) {
        RUNNER_StepBack(r);
    } else if (draw < 750) {
        RUNNER_LeadStep(r);
    }
}

void deliverydecision(int k, GAME_Actor *r) {
    RUNNER_Work &w = RUNNER_work;
    const GAME_Actor *behind = k > 0 ? RUNNER_Slot(k - 1) : nullptr;
    const bool pushed = behind && goorder(behind) && behind->targetBase == r->base;
    if (goorder(r) || pushed) {
        RUNNER_Decide(k, 2, 2, 0);
        w.tickCounter = 0;
        return;
    }
    if (w.allBack || (w.slot[k].backTime < 15 && GAME_block.ballHolder == GAME_block.catcher)) {
        RUNNER_Decide(k, 3, 1, 3);
        return;
    }
    const int c = RUNNER_ChoiceOf(r, 1);
    const int m = w.ballFull[r->base] - w.slot[k].backTime;
    if (m > RUNNER_Table(18, c))
        RUNNER_Decide(k, 5, 1, 1);
    else if (m > RUNNER_Table(19, c))
        RUNNER_Decide(k, 6, 1, 1);
    else
        RUNNER_Decide(k, 3, 1, 3);
}

void flydecision(int k, GAME_Actor *r) {
    const RUNNER_Work &w = RUNNER_work;
    const RUNNER_Decision &d = w.slot[k];
    const int c = RUNNER_ChoiceOf(r, 0);
    auto T = [c](int t) { return RUNNER_Table(t, c); };
    const int m = w.ballPart[r->base] - d.backTime;
    const int next = std::min(r->base + 1, 4);
    const bool nextclaimed = w.claims[next] >= 0 && w.claims[next] != k;
    if (k == 0 && w.claims[0] >= 0) {
        RUNNER_Decide(k, 3, 1, 0);
        return;
    }
    if (k == 3 || (k != 0 && w.ballPart[next] - d.legTime > T(2) && !nextclaimed)) {
        RUNNER_Decide(k, 3, 1, 3); // tag up
        return;
    }
    if (w.ballPart[r->base] < 40) {
        RUNNER_Decide(k, 3, 1, 3);
        return;
    }
    const int lead = direction(r) > 0 ? 0 : T(1);
    if (m > lead + T(3) && d.nextTime > T(12))
        RUNNER_Decide(k, 2, 1, 3);
    else if (m > T(4) + T(16) && d.nextTime > T(12))
        RUNNER_Decide(k, 5, 1, 1);
    else if (m > T(4) - T(16))
        RUNNER_Decide(k, 1, 1, 1);
    else if (m <= T(5))
        RUNNER_Decide(k, 3, 0, 3);
    else
        RUNNER_Decide(k, 6, 1, 1);
}

void grounddecision(int k, GAME_Actor *r) {
    RUNNER_Work &w = RUNNER_work;
    const RUNNER_Decision &d = w.slot[k];
    const int c = RUNNER_ChoiceOf(r, 0);
    auto T = [c](int t) { return RUNNER_Table(t, c); };
    const int next = std::min(r->base + 1, 4);
    const int rr = w.ballFull[next] - d.nextTime;
    const int a = w.ballFull[r->base] - d.backTime;
    static const int lower40[5] = {0, 0, 10, 30, 0}, lower80[5] = {0, 0, 5, 12, 0};
    int limit = T(6);
    if (rr < 40)
        limit -= lower40[r->base];
    else if (rr < 80)
        limit -= lower80[r->base];
    const bool nextclaimed = w.claims[next] >= 0 && w.claims[next] != k;
    if (w.ballFull[r->base] < 30 && d.backTime < 30) {
        RUNNER_Decide(k, 3, 2, 1);
    } else if (rr > limit && !nextclaimed) {
        RUNNER_Decide(k, 2, 1, 3);
        w.tickCounter = 0;
    } else if (!w.allBack && (rr < 61 || w.ballFull[r->base] > 69)) {
        const int lead = direction(r) > 0 ? 0 : T(1);
        if (a > T(7) + lead) {
            RUNNER_Decide(k, 2, 1, 3);
            w.tickCounter = 0;
        } else if (a > T(8) + lead) {
            RUNNER_Decide(k, 5, 1, 3);
        } else if (a > T(8) - T(16) + lead) {
            RUNNER_Decide(k, 1, 1, 3);
        } else if (a > T(9)) {
            RUNNER_Decide(k, 6, 1, 3);
        } else if (a > -T(10)) {
            RUNNER_Decide(k, 3, 1, 3);
        } else if ((d.nextTime < 41 || d.backTime >= 40) &&
                   w.ballFull[r->base] <= w.ballFull[next] - 10) {
            RUNNER_Decide(k, 2, 2, 1);
        } else {
            RUNNER_Decide(k, 3, 2, 1);
        }
    } else {
        RUNNER_Decide(k, 3, 1, 3);
    }
    RUNNER_Decision &out = w.slot[k];
    if ((out.code == 2 || out.code == 5) && d.gap < 40) RUNNER_Decide(k, 1, 1, 2);
}

// The runner ahead of slot k stands on the base after the runner's own and keeps it.
bool aheadholdsnext(int k, const GAME_Actor *r) {
    const GAME_Actor *ahead = k < 3 ? RUNNER_Slot(k + 1) : nullptr;
    return ahead && !isout(ahead) && ahead->base == r->base + 1 && ahead->targetBase == ahead->base;
}

void inplaydecision(int k, GAME_Actor *r) {
    const RUNNER_Work &w = RUNNER_work;
    if (goorder(r) && direction(r) > 0 && !aheadholdsnext(k, r)) return;
    bool forced = forcedbit(r);
    if (w.flyMark) forced = forced && humanrunner(r) && !autorun();
    GAME_Actor *standing = RUNNER_StandingOn(r->base);
    if (standing && standing != r && !isout(standing) &&
        !(w.flyMark && RUNNER_SlotOf(standing) == 0) && RUNNER_SlotOf(standing) < k)
        forced = true;
    const GAME_Actor *b = RUNNER_Slot(0);
    const bool twoouts =
        GAME_state[GAME_OUTS] == 2 && b && forcedbit(b) && b->targetBase == 1 && k == r->base;
    // A runner forced by a caught fly owes the base he left: he runs back to it, not on to
    // the next one, where the man ahead of him may stand.
    if (forced && (r->teamBits & RUNNER_TB_TAGUP) && !twoouts) {
        RUNNER_Decide(k, 3, 1, 4);
        return;
    }
    if (forced || twoouts) {
        RUNNER_Decide(k, 4, 1, 4);
        return;
    }
    // Nobody runs on for a base the man ahead of him stands on and keeps (one sent with the
    // pitch from second, the man on third held there): the two would end the play on one
    // base. He goes back to his own.
    if (aheadholdsnext(k, r)) {
        setgo(r, 0);
        RUNNER_Decide(k, 3, 1, 0);
        return;
    }
    const bool catchable = GAME_state[216] && !(GAME_state[GAME_OUTS] == 2 && b && b->base == 0);
    if (catchable)
        flydecision(k, r);
    else
        grounddecision(k, r);
}

// A runner the computer runs, off both his base and the next one, while a fielder holds the
// ball or throws it to another and nothing forces him on.
bool caughtbetween(const GAME_Actor *r) {
    if (humanrunner(r) || forcedbit(r)) return false;
    if (GAME_block.ballHolder == GAME_NONE && GAME_block.ballReceiver == GAME_NONE) return false;
    if (r->base > 3 || r->targetBase > 4) return false;
    return !RUNNER_NearBase(r->position, r->base) && !RUNNER_NearBase(r->position, r->base + 1);
}

void applyone(int k, GAME_Actor *r) {
    RUNNER_Work &w = RUNNER_work;
    RUNNER_Decision &d = w.slot[k];
    if (w.slideRequest || goorder(r)) {
        if (w.slideRequest || direction(r) > 0) RUNNER_Slide(r);
    } else if (w.diveRequest) {
        RUNNER_DiveHeadFirst(r);
    }
    if (w.newPress && humanrunner(r)) RUNNER_SetAdvance(r, 15);
    if (d.code == 0 || d.repeats < d.required) return;
    const int next = std::min(r->base + 1, 4);
    int code = d.code;
    // Caught between bases, the runner turns each time the holder's step changes which base
    // the ball is nearer: with a holder who turns with him (the catcher running at him and
    // back to the plate) the two could go back and forth for ever. After his last turn he
    // runs on to the base he is heading for, as if told to keep running there.
    if (caughtbetween(r)) {
        const bool forward = r->targetBase > r->base;
        uint8_t &turns = r->spare[RUNNER_SP_TURNS];
        if (turns >= RUNNER_RUNDOWNTURNS)
            code = forward ? 4 : 3;
        else if (forward ? code == 3 : code == 2 || code == 4)
            turns++;
    }
    switch (code) {
        case 1: RUNNER_Brake(r); break;
        case 2:
        case 4:
            if (r->targetBase != next || !r->actionWord) RUNNER_SendOn(r, next, 1);
            if (d.subMode == 1) {
                RUNNER_ChooseSlide(r, RUNNER_Table(13, 1), RUNNER_Table(15, 1));
            } else if (d.subMode == 2) {
                RUNNER_ChooseSlide(r, RUNNER_Table(15, 1), 10000);
                if (!(r->runningFlags & (RUNNER_RF_SLIDING | RUNNER_RF_DIVING)))
                    r->runningFlags |= RUNNER_RF_RESTART;
                RUNNER_SetAdvance(r, 15);
            }
            break;
        case 3:
            if (r->targetBase != r->base ||
                (!r->actionWord && !RUNNER_NearBase(r->position, r->base)))
                RUNNER_SendOn(r, r->base, 1);
            if (r->runningFlags & RUNNER_RF_SLIDING) break;
            if (d.subMode == 1) {
                if (w.ballFull[r->base] - RUNNER_Table(14, 1) < d.backTime) RUNNER_Slide(r);
            } else if (d.subMode == 2) {
                RUNNER_Slide(r);
                r->runningFlags |= RUNNER_RF_RESTART;
                RUNNER_SetAdvance(r, 15);
            } else if (d.subMode == 3) {
                RUNNER_SlideBack(r);
            }
            break;
        case 5:
        case 6:
            if (!RUNNER_NearBase(r->position, r->base)) {
                if (code == 5)
                    RUNNER_LeadFurther(r);
                else
                    RUNNER_LeadBack(r);
                r->anim.flags &= ~ANIM_LOCKED;
            }
            break;
        default: break;
    }
}

// The human commands of the batting side.
void readcommands() {
    RUNNER_Work &w = RUNNER_work;
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    const bool delivery = phase() == 1;
    const bool bound = delivery || EMANAGER_IsOn();
    for (int n = 0; n < GAME_CONTROLLERS; n++) {
        if (CONTROLLER_Side(n) != side) continue;
        CONTROLLER_Slot *rec = &CONTROLLER_slots[n];
        if (rec->mode == CONTROLLER_COMPUTER) continue;
        GAME_Actor *actor = GAME_ActorAt(rec->actor);
        const bool runner = actor && RUNNER_SlotOf(actor) >= 0;
        if (bound && !runner) continue;
        const int pad = CONTROL_PadBase(rec);
        if (CONTROL_Test(rec, CONTROL_RUNNER, 0x49)) {
            const int to = pad == 0 ? 4 : pad;
            const bool allowed = !runner || !delivery
                                     ? (pad >= 2 || pad == 0)
                                     : actor->base + 1 == to && RUNNER_SlotOf(actor) != 0;
            if (allowed && to >= 2 && to <= 4) w.baseCommand[to] = 1;
        }
        if (CONTROL_Test(rec, CONTROL_RUNNER, 0x4A) && pad >= 1 && pad <= 3) {
            const bool allowed =
                phase() != 0 || (runner && RUNNER_SlotOf(actor) != 0 && actor->base == pad);
            if (allowed) w.baseCommand[pad + 1] = 2;
        }
        if (CONTROL_Test(rec, CONTROL_RUNNER, 0x47) && !delivery)
            w.allCommand = 1;
        else if (CONTROL_Test(rec, CONTROL_RUNNER, 0x48) && phase() != 0)
            w.allCommand = 2;
        if (runner && CONTROL_RunnerInput(actor) == 2) w.newPress = 1;
        if (runner && phase() != 0) {
            if (CONTROL_Test(rec, CONTROL_RUNNER, 0x39)) w.slideRequest = 1;
            if (CONTROL_Test(rec, CONTROL_RUNNER, 0x38)) w.diveRequest = 1;
        }
        if (phase() == 0 && actor && GAME_ActorIndex(actor) == GAME_block.batter) {
            if (CONTROL_Test(rec, CONTROL_BATTER, 0x48) && !autorun()) w.allCommand = 2;
            if (CONTROL_Test(rec, CONTROL_BATTER, 0x4D)) RUNNER_SetGoFlags(pad == 0 ? 4 : pad + 1);
        }
    }
}

// A human runner takes the command of his base.
void humancommand(int k, GAME_Actor *r) {
    RUNNER_Work &w = RUNNER_work;
    if (r->base < 1 || r->base > 3) return;
    int command = w.baseCommand[r->base + 1] == 1 ? 1 : 0;
    if (w.baseCommand[r->base + 1] == 2 || w.allCommand == 2) command = 2;
    if (w.allCommand == 1) command = 1;
    if (!command) return;
    if (phase() == 0) {
        if (command == 1)
            RUNNER_LeadStep(r);
        else
            RUNNER_StepBack(r);
        return;
    }
    if (command == 1) {
        if (phase() == 1) setgo(r, 2);
        RUNNER_Decide(k, 2, 1, 0);
        if (phase() >= 1) {
            if (GAME_Actor *ahead = RUNNER_StandingOn(r->base + 1); ahead && ahead != r) {
                const int ka = RUNNER_SlotOf(ahead);
                if (ka >= 0) RUNNER_Decide(ka, 2, 1, 0);
            }
        }
    } else {
        if (r->base > k && k > 0 && RUNNER_NearBase(r->position, r->base))
            r->base = uint8_t(r->base - 1);
        if (phase() == 1) setgo(r, 0);
        RUNNER_Decide(k, 3, 1, 0);
        if (k > 0)
            if (GAME_Actor *behind = RUNNER_Slot(k - 1);
                behind && behind->base == r->base - 1 && k - 1 > 0)
                RUNNER_Decide(k - 1, 3, 1, 0);
    }
}

} // namespace

void RUNNER_ApplyDecisions() {
    RUNNER_Work &w = RUNNER_work;
    for (int k = 0; k < 4; k++) {
        RUNNER_Decision &d = w.slot[k];
        if (d.code != d.previous)
            d.repeats = 0;
        else
            d.repeats = int16_t(std::min(d.repeats + 1, 1000));
        d.previous = d.code;
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r) || busy(r)) continue;
        if (humanrunner(r) && autorun()) continue;
        applyone(k, r);
    }
}

void RUNNER_PassingRule() {
    GAME_Actor *previous = nullptr;
    auto check = [&](GAME_Actor *r, bool forward) {
        if (!previous) return;
        const bool found = forward ? RUNNER_PathProgress(r) > RUNNER_PathProgress(previous)
                                   : RUNNER_PathProgress(r) < RUNNER_PathProgress(previous);
        if (!found) return;
        const bool nearbase = RUNNER_NearBase(r->position, r->base) ||
                              RUNNER_NearBase(r->position, std::min(r->base + 1, 4));
        if ((!humanrunner(r) && !humanrunner(previous)) || nearbase) {
            r->actionWord = uint16_t(r->actionWord + 1);
            std::memcpy(r->position, previous->position, sizeof r->position);
            r->finePosition[0] = r->position[0] * 65536;
            r->finePosition[2] = r->position[2] * 65536;
        } else {
            GAME_Actor *trailing = RUNNER_SlotOf(r) < RUNNER_SlotOf(previous) ? r : previous;
            UMPIRE_Call(trailing, trailing->targetBase, 0);
            RUNNER_Out(trailing);
        }
    };
    for (int k = 3; k >= 0; k--) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r) || r->base < 1 || r->base > 3) continue;
        if (r->targetBase > r->base && r->targetBase <= 4) check(r, true);
        previous = r;
    }
    previous = nullptr;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r) || r->base < 1 || r->base > 3) continue;
        if (!(r->targetBase > r->base && r->targetBase <= 4)) check(r, false);
        previous = r;
    }
}

namespace {

// A runner nearing base t on his way from t - 1 judges t + 1 there and then: he takes the
// turn when the ball's time to t + 1 beats his own time through t to t + 1 by the ground-ball
// advance margin plus `margin`, nobody else has claimed t + 1 and the runner of the next
// slot is leaving it. Taking the turn gives him t (his force is over, nobody can force him at
// t + 1) and sends him on; the ordinary decisions of a runner on t then govern him, and may
// still send him back. Judged only once he stands on t, the base ahead is lost: he has thrown
// away his speed, and the fielder has the ball by then.
int takesturn(GAME_Actor *r, int32_t reach, int margin) {
    RUNNER_Work &w = RUNNER_work;
    const int k = RUNNER_SlotOf(r);
    const int t = r->targetBase;
    if (k < 0 || t < 1 || t > 3 || r->base != t - 1 || returning(r)) return 0;
    const int32_t *at = RUNNER_BasePoint(t);
    if (std::abs(r->position[0] - at[0]) > reach || std::abs(r->position[2] - at[2]) > reach)
        return 0;
    if (w.claims[t + 1] >= 0 && w.claims[t + 1] != k) return 0;
    const GAME_Actor *ahead = k < 3 ? RUNNER_Slot(k + 1) : nullptr;
    if (ahead && !isout(ahead) && ahead->base <= t + 1 && ahead->targetBase <= t + 1) return 0;
    int through = ticksto(r, at) +
                  int(std::min<int64_t>(int64_t(distance(at, RUNNER_BasePoint(t + 1))) * 65536 /
                                            speedof(r),
                                        16000));
    through -= std::min(10, through);
    if (w.ballFull[t + 1] - through <= RUNNER_Table(6, RUNNER_ChoiceOf(r, 0)) + margin) return 0;
    r->teamBits &= ~GAME_TB_FORCED;
    RUNNER_Advance(r, t, t + 1, 1);
    RUNNER_Decide(k, 2, 1, 3);
    w.tickCounter = 0;
    return 1;
}

// The ball is being fielded: neither a fly that may still be caught nor a dead ball.
bool ballinplay() {
    return phase() == 3 && !GAME_state[216] && (GAME_playState == 17 || GAME_playState == 24);
}

} // namespace

// The batter-runner nearing first with the ball loose (not a catchable fly, nobody holding
// it) takes the turn for second when he can make it (takesturn above): waiting until he
// stands on the bag, a ball in the gap would always stop him at first.
int RUNNER_RoundFirst(GAME_Actor *r) {
    if (!r || RUNNER_SlotOf(r) != 0 || r->base != 0 || r->targetBase != 1 || isout(r)) return 0;
    if (!ballinplay() || GAME_block.ballHolder != GAME_NONE) return 0;
    return takesturn(r, TUNE_ROUND_FIRST_REACH, TUNE_ROUND_FIRST_MARGIN);
}

// A runner on his way from first to second or from second to third judges the base after it
// likewise while the ball is being fielded, held or thrown, once the base he runs to is his:
// the ball cannot be there before him by the ground-ball advance margin (a forced runner
// taking the turn ahead of a throw for the force would take the out away).
int RUNNER_RoundBase(GAME_Actor *r) {
    if (!r || r->base < 1 || r->base > 2 || r->targetBase != r->base + 1 || !r->actionWord ||
        isout(r) || !ballinplay())
        return 0;
    const int32_t *at = RUNNER_BasePoint(r->targetBase);
    int to = ticksto(r, at);
    to -= std::min(10, to);
    if (RUNNER_work.ballFull[r->targetBase] - to <= RUNNER_Table(6, RUNNER_ChoiceOf(r, 0)))
        return 0;
    // The batter-runner, coming on from first with the ball in the outfield, judges third a
    // few steps short of second: at the bag a ball to the wall is already on its way in.
    if (RUNNER_SlotOf(r) == 0 && r->targetBase == 2)
        return takesturn(r, TUNE_ROUND_SECOND_REACH, TUNE_ROUND_BASE_MARGIN);
    return takesturn(r, TUNE_ROUND_BASE_REACH, TUNE_ROUND_BASE_MARGIN);
}

void RUNNER_Control() {
    RUNNER_Work &w = RUNNER_work;
    RUNNER_SlideTagCheck();
    std::memset(w.baseCommand, 0, sizeof w.baseCommand);
    w.allCommand = w.newPress = w.slideRequest = w.diveRequest = 0;
    w.tickCounter++;
    if (phase() == 0) // each pitch counts the turns of a runner caught between bases afresh
        for (int k = 0; k < 4; k++)
            if (GAME_Actor *r = RUNNER_Slot(k)) r->spare[RUNNER_SP_TURNS] = 0;
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    w.flyMark = GAME_state[216] && !(GAME_state[GAME_OUTS] >= 2 && b && !isout(b)) ? 1 : 0;
    readcommands();
    RUNNER_Analyse();
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r) || busy(r)) {
            RUNNER_Decide(k, 0, 0, 0);
            continue;
        }
        if (returning(r) && !r->actionWord && r->targetBase <= 4) {
            // A runner who owes the base he started from (the catch was made while he ran
            // on) and has reached the next one steps his base back by one each time he
            // stands on it, until he is back on his own: held on the base he ran to, he could
            // never be forced out there and the play would never settle. A runner who has
            // come home (running on from third) likewise still owes third.
            const bool owes = (r->teamBits & RUNNER_TB_TAGUP) && r->base > k;
            if ((r->base >= 4 || owes) && RUNNER_NearBase(r->position, r->targetBase))
                r->base = uint8_t(std::min<int>(r->base, 4) - 1);
            else if (!RUNNER_NearBase(r->position, r->targetBase))
                RUNNER_SendOn(r, std::min<int>(r->targetBase, 4), 1);
        }
        const bool human = humanrunner(r) && !autorun();
        if (human) {
            RUNNER_Decide(k, 0, 0, 0);
            humancommand(k, r);
            if (phase() == 3 && forcedbit(r)) inplaydecision(k, r);
            continue;
        }
        if (r->base < 1 || r->base > 3 || r->reactionDelay) {
            if (k == 0 && phase() == 3 && r->base == 0 && r->targetBase == 1) {
                if (!RUNNER_RoundFirst(r)) RUNNER_Decide(k, 4, 1, 4);
            }
            else if (k == 0 && r->base == 0)
                RUNNER_Decide(k, 0, 0, 0); // the last play's run to first does not outlive it
            else if (r->base > 3)
                RUNNER_Decide(k, 0, 0, 0); // home: no base ahead to send him to, none behind
            continue;
        }
        if (!humanrunner(r) && w.tickCounter > 600) RUNNER_Decide(k, 3, 1, 3);
        switch (phase()) {
            case 0:
                RUNNER_Decide(k, 0, 0, 0);
                if (!humanrunner(r)) leaddecision(k, r);
                break;
            case 1:
                if (!humanrunner(r) || goorder(r)) deliverydecision(k, r);
                break;
            case 2:
                w.tickCounter = 0;
                RUNNER_Decide(k, 3, GAME_state[204] == r->base ? 3 : 1, 0);
                break;
            case 3:
                if (!RUNNER_RoundBase(r)) inplaydecision(k, r);
                break;
            default: RUNNER_Decide(k, 3, 0, 0); break;
        }
    }
    // Spacing between runners who run on their own.
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r) || humanrunner(r) || r->reactionDelay || forcedbit(r)) continue;
        if (r->runningFlags & (RUNNER_RF_SLIDING | RUNNER_RF_DIVING) ||
            r->targetBase == RUNNER_DUGOUT)
            continue;
        if (w.slot[k].code == 4) continue;
        GAME_Actor *behind = nullptr;
        for (int j = k - 1; j >= 0 && !behind; j--) {
            GAME_Actor *o = RUNNER_Slot(j);
            if (o && !isout(o) && !(j == 0 && w.flyMark)) behind = o;
        }
        GAME_Actor *ahead = k < 3 ? RUNNER_Slot(k + 1) : nullptr;
        if (ahead && isout(ahead)) ahead = nullptr;
        const int gbehind = behind ? w.slot[RUNNER_SlotOf(behind)].gap : 4000;
        const int gahead = ahead ? w.slot[k].gap : 5000;
        const int dir = direction(r);
        if (dir < 0 && gbehind < 50) RUNNER_Decide(k, 1, 1, 1);
        if (dir > 0 && gahead < 50) RUNNER_Decide(k, 1, 1, 1);
        if (behind && direction(behind) > 0 && gbehind < 40) RUNNER_Decide(k, 2, 1, 1);
        if (ahead && direction(ahead) < 0 && gahead < 40 && !RUNNER_NearBase(r->position, r->base))
            RUNNER_Decide(k, 3, 1, 1);
    }
    RUNNER_ApplyDecisions();
    RUNNER_PassingRule();
    if (GAME_state[GAME_RUNNING] && GAME_state[203] && !(GAME_state[203] & 0x80) &&
        GAME_state[GAME_OUTS] < 3) {
        for (int k = 0; k < 4; k++) {
            GAME_Actor *r = RUNNER_Slot(k);
            if (!r || r->previousTarget != r->base || r->targetBase != r->base + 1) continue;
            const int32_t *p = RUNNER_BasePoint(r->base);
            if (p && distance(r->position, p) <= 8) {
                GAME_state[203] |= 0x80;
                break;
            }
        }
    }
    RUNNER_ScoreRuns();
}
