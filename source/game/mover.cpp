// The mover: running speed, sending a player toward a point, the per-tick step and the
// arrival, planning times, tag plays, the home-plate collision, the play list and the
// title celebration.
#include "runner.h"

#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "condition.h"
#include "control.h"
#include "controller.h"
#include "crowd.h"
#include "fielder.h"
#include "fielddraw.h"
#include "gameblock.h"
#include "gameloop.h"
#include "pbp.h"
#include "camera.h"
#include "tuning.h"
#include "umpire.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Moves players about the field and settles what happens when they meet the ball or each other.
// RUNNER_SendToPoint stores a target, works out a speed and starts the run sequence; RUNNER_Tick
// then steps the player until he arrives and hands a batting player to RUNNER_ReachBase and a
// fielder to RUNNER_FielderArrives. A nonzero actionWord marks a run under way and, once stepped,
// holds the ticks left, so code that wants to restart a run clears it first. RUNNER_TagCheck,
// RUNNER_TagOnArrival and RUNNER_ForceAtBase judge outs from the ball holder's base and animation
// and from the runner's flags. The celebration at the end is a small step machine built on the
// same sending code.
uint8_t RUNNER_pitcherBaseTimes[4] = {};

namespace {

// Attribute ids that RUNNER_Rating passes on to PLAYERDB_GetAttribute.
enum : int {
    R_WEIGHT = 3,
    R_THROWS = 11,
    R_FIELDACC = 21,
    R_SPEED = 22,
    R_REACTION = 23,
    R_INJURY = 25
};

// Speed added while advanceWord is set, in 16.16 units a tick, indexed by the skill level 0 to 3:
// 0x1907F is about 1.56 and 0x258BF about 2.35.
const int32_t runnerbonus[4] = {0x1907F, 0x1907F, 0xC83F, 0xC83F};
const int32_t fielderbonus[4] = {0x258BF, 0x258BF, 0x12C5F, 0x12C5F};

// The lock marks an animation that must not be cut short: RUNNER_SendToPoint turns away a locked
// player who is on the field, and RUNNER_TimeToReach adds the ticks his animation still needs.
bool holding(const GAME_Actor *a) { return (a->anim.flags & ANIM_LOCKED) != 0; }

int32_t planar(const int32_t *a, const int32_t *b) {
    // Widened before the subtraction so that far-apart coordinates cannot overflow; height is left
    // out.
    return BALL_Planar(int64_t(b[0]) - a[0], int64_t(b[2]) - a[2]);
}

GAME_Actor *holder() { return GAME_ActorAt(GAME_block.ballHolder); }

bool ballloose() { return BALL_state.inFlight && BALL_state.flightKind == BALL_LOOSE; }

// A fielder holds the ball, it is not loose and no foul has been called.
GAME_Actor *liveholder() {
    GAME_Actor *h = holder();
    if (!h || ballloose() || GAME_state[212]) return nullptr;
    return h;
}

// The start rate that makes a run sequence's root travel keep up with a speed (16.16 units
// a tick); 1.0 for a sequence without travel.
int32_t runrate(int sequence, int32_t speed) {
    int32_t tx = 0, tz = 0;
    ANIM_GetRootTravel(sequence, &tx, &tz);
    const int64_t travel = fixhypot(tx, tz); // quarter units over the whole sequence
    const int64_t length = ANIM_GetSequenceLength(sequence);
    const int64_t rate = ANIM_GetSequenceRate(sequence);
    // Example: 400 quarter units of travel, length 20 and rate 600 make 5 units a tick, so a speed
    // of 10 units a tick gives a start rate of 2.0 (0x20000).
    if (travel <= 0 || length <= 0 || rate <= 0) return 0x10000;
    // units a tick at speed 1.0: travel / 4 x rate / (length x 600)
    const int64_t perTick = travel * rate * 65536 / (4 * length * 600);
    if (perTick <= 0) return 0x10000;
    // At least 1, so that a very slow player's sequence does not get a rate of 0.
    return int32_t(std::clamp<int64_t>(int64_t(speed) * 65536 / perTick, 1, 0x7fffffff));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lookups

const int32_t *RUNNER_BasePoint(int base) {
    // Home has two numbers: 0 as the base a runner starts from and 4 as the one he runs to, hence
    // five entries.
    if (base < 0 || base > 4) return nullptr;
    return FIELDER_fieldPoints[FIELDER_PT_BASE + base];
}

int RUNNER_NearBase(const int32_t *point, int base) {
    const int32_t *b = RUNNER_BasePoint(base);
    if (!b || !point) return 0;
    // A square reaching 40 units each way, not a circle; height does not count.
    return std::abs(point[0] - b[0]) <= 40 && std::abs(point[2] - b[2]) <= 40;
}

bool RUNNER_IsBatting(const GAME_Actor *actor) {
    if (!actor) return false;
    const int32_t i = GAME_ActorIndex(actor);
    // Each side fills ten actors, from 0 or from 10, so with battingTeam 10 the actors 10 to 19
    // are batting. With another value nobody is.
    const int32_t team = GAME_block.battingTeam;
    return (team == 0 || team == 10) && i >= team && i < team + 10;
}

int RUNNER_FieldingSlotOf(const GAME_Actor *actor) {
    const int32_t i = GAME_ActorIndex(actor);
    return i < 0 ? -1 : i % 10;
}

int RUNNER_Rating(const GAME_Actor *actor, int id) {
    if (!actor) return 0;
    // One index runs over both rosters: the quotient picks the side and the remainder the roster
    // slot. An index outside them rates 0.
    const int32_t r = actor->ratings;
    if (r < 0 || r >= 2 * GAME_ROSTERSLOTS) return 0;
    return PLAYERDB_GetAttribute(&ROSTER_gamePlayers[r / GAME_ROSTERSLOTS][r % GAME_ROSTERSLOTS],
                                 id);
}

// Stretches 0..99 to 0..255 and drops the fraction: 99 gives 255 and 50 gives 128.
int RUNNER_Scaled(const GAME_Actor *actor, int id) { return RUNNER_Rating(actor, id) * 255 / 99; }

GAME_Actor *RUNNER_NearestFielder(const int32_t *point, int computerOnly) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return nullptr;
    // Slot 0 is the answer when nobody qualifies within 15984 units, so a caller gets an actor
    // even if computerOnly passed over each man. On equal distances the lower slot wins.
    GAME_Actor *best = &GAME_actors[team];
    int32_t bestDistance = 15984;
    for (int i = 0; i < 9; i++) {
        GAME_Actor *a = &GAME_actors[team + i];
        if (computerOnly && a->controller != GAME_NONE) continue;
        const int32_t d = planar(a->position, point);
        if (d < bestDistance) {
            bestDistance = d;
            best = a;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------
// Speed

int32_t RUNNER_SpeedFromRating(int r) {
    // r x 1543 x 25631 passes 32 bits for the fastest runners: the product is 64-bit.
    const int64_t p = int64_t(r) * 1543 * 25631;
    // The result is in 16.16 units a tick: a scaled rating of 0 gives 333214 (about 5.08) and 255
    // gives 487097 (about 7.43).
    return int32_t((p + 0x8000) >> 16) + 333214;
}

namespace {

// A computer runner who started the play on a base and runs on a batted ball.
bool runsdriven(const GAME_Actor *actor, bool human) {
    return TUNE_RUNNER_DRIVEN_ON_HIT && !human && GAME_state[GAME_HITKIND] != 0 &&
           RUNNER_SlotOf(actor) >= 1;
}

} // namespace

// Speed in 16.16 units a tick. Modes 1 and 2, and then the special states, return fixed speeds
// with no regard to rating or injury; otherwise the rating's speed plus a bonus e is scaled by m.
// Asking is not free of effects, since the rated path clears the actor's state bits.
int32_t RUNNER_RunSpeed(GAME_Actor *actor) {
    if (!actor) return 0;
    const uint32_t mode = (actor->teamBits & RUNNER_TB_MODE) >> RUNNER_TB_MODESHIFT;
    if (mode == 1) return 0x4B17E;
    if (mode == 2) return 0x1F49F;
    const bool batting = RUNNER_IsBatting(actor);
    const uint32_t state = (actor->runningFlags & RUNNER_RF_STATE) >> 2;
    if ((GAME_state[199] && batting) || state == 3 || state == 4) return 0x76E5D;
    const int skill = std::clamp(CONTROL_SkillLevel(actor), 0, 3);
    const bool human = CONTROLLER_ActorTeamIsHuman(actor) != 0;
    int32_t m, e = 0;
    if (batting) {
        // Halving the sum narrows the gap between slow and fast runners: without a bonus, a rating
        // of 0 gives (333214 + 384477) / 2, about 5.48 units a tick, and a rating of 99 about
        // 6.65.
        m = 0x8000;
        e = 0x5DDDD;
        // When RUNNER_SameBaseAhead names another runner, his advanceWord and skill choose the
        // bonus, so this runner speeds up together with him.
        const GAME_Actor *a = RUNNER_SameBaseAhead(actor);
        if (!a) a = actor;
        if (a->advanceWord || runsdriven(actor, human))
            e += runnerbonus[std::clamp(CONTROL_SkillLevel(a), 0, 3)];
        else if (human && skill == 0)
            e += 0xC83F;
    } else {
        // Factors of 1.1, 1.05, 1.0 and 0.95: a person's fielders slow down as the skill level
        // rises.
        static const int32_t humanm[4] = {0x11999, 0x10CCD, 0x10000, 0xF333};
        // A computer team's pace goes by the computer skill (3 less its level).
        m = human ? humanm[skill] : TUNE_COMPUTER_FIELDER_PACE[3 - skill];
        if (actor->advanceWord) e += fielderbonus[skill];
        const int slot = RUNNER_FieldingSlotOf(actor);
        // Slots 6 to 8 of a person's team lose another 5 percent, and through the else they also
        // miss the extra speed of hit kind 5.
        if (human && slot >= 6 && slot <= 8)
            m = fixmul(m, 0xF333);
        else if (GAME_state[GAME_HITKIND] == 5)
            e += 0xAA36;
    }
    const int32_t index = GAME_ActorIndex(actor);
    int r;
    // In run phase 1 the pitcher and the man receiving the ball run at the top rating, whatever
    // their own is.
    if (GAME_state[GAME_RUNPHASE] == 1 &&
        (index == GAME_block.pitcher || index == GAME_block.ballReceiver))
        r = 255;
    else
        r = RUNNER_Scaled(actor, R_SPEED);
    int32_t base = RUNNER_SpeedFromRating(r) + e;
    // Applied after the bonus, so an injury cuts that too: 11 to 29 leaves three quarters of the
    // speed, 30 and more leaves half.
    const int injury = RUNNER_Rating(actor, R_INJURY);
    if (injury >= 30)
        base = fixmul(base, 0x8000);
    else if (injury >= 11)
        base = fixmul(base, 0xC000);
    // States 3 and 4 have returned above and so keep their bits; the others last until the first
    // rated speed is worked out.
    actor->runningFlags = uint16_t(actor->runningFlags & ~RUNNER_RF_STATE);
    return fixmul(m, base);
}

void RUNNER_SetSpeedClass(GAME_Actor *actor) {
    if (!actor) return;
    // A higher class is a slower player: rating 99 scales to 255 and gives 7 - 3 = 4, rating 50
    // gives 5 and rating 0 gives 7.
    const uint32_t c = uint32_t(7 - RUNNER_Scaled(actor, R_SPEED) / 64);
    actor->teamBits = (actor->teamBits & ~RUNNER_TB_SPEEDCLASS) | (c << 19);
    actor->runningFlags = uint16_t(actor->runningFlags & ~RUNNER_RF_STATE);
}

// ---------------------------------------------------------------------------------------
// Sending

void RUNNER_SendToPoint(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base) {
    if (!actor || !from || !to) return;
    // The force is judged before the ball holder leaves, while his position still puts him on the
    // base.
    if (GAME_ActorIndex(actor) == GAME_block.ballHolder) RUNNER_ForceAtBase();
    const bool batting = RUNNER_IsBatting(actor);
    if (actor->teamBits & GAME_TB_ONFIELD) {
        // A fielder already at the point has no run to make, so the arrival is handled here and
        // now. Batting players go on, as their arrival has to come through RUNNER_Tick.
        if (from[0] == to[0] && from[2] == to[2] && !batting) {
            actor->actionWord = 0;
            actor->runTimeLeft = 0;
            actor->targetBase = uint8_t(base);
            std::memcpy(actor->runTarget, to, sizeof actor->runTarget);
            ANIM_ChainSequence(&actor->anim, RUNNER_SEQ_STANCE, 1024, ANIM_FACTORBASE);
            RUNNER_FielderArrives(actor);
            return;
        }
        // An order repeated for the same target must not restart the run. RUNNER_SetAdvance,
        // RUNNER_Tick and sendall set actionWord to 0 first to get past this test when they want a
        // fresh start.
        const bool same = actor->runTarget[0] == to[0] && actor->runTarget[2] == to[2];
        if ((actor->actionWord && same) || holding(actor)) return;
    }
    // Tested once for the whole path. RUNNER_Tick reads the flag to stop a steered fielder at the
    // wall and to leave out the final snap onto the target.
    if (FIELDDRAW_SegmentHitsWall(from, to))
        actor->flagWord |= RUNNER_FW_WALL;
    else
        actor->flagWord &= ~RUNNER_FW_WALL;
    actor->targetBase = uint8_t(base);
    actor->teamBits |= GAME_TB_ONFIELD;
    std::memcpy(actor->runTarget, to, sizeof actor->runTarget);
    // The player is placed at the starting point, so a from other than his own position moves him
    // there at once.
    actor->position[0] = from[0];
    actor->position[1] = from[1];
    actor->position[2] = from[2];
    // A running fielder belongs to no base until RUNNER_FielderArrives sets this again. A runner
    // keeps his, because the tag and play list code reads it as the base he came from.
    if (!batting) actor->previousTarget = RUNNER_NOBASE;

    actor->runSpeed = RUNNER_RunSpeed(actor);
    int sequence;
    int16_t kind;
    const uint32_t mode = (actor->teamBits & RUNNER_TB_MODE) >> RUNNER_TB_MODESHIFT;
    if (batting) {
        sequence = RUNNER_SEQ_RUN;
        kind = RUNNER_RUN;
        if (actor->advanceWord && !GAME_state[199]) {
            sequence = RUNNER_SEQ_FORCEDRUN;
            kind = RUNNER_FORCEDRUN;
        }
        // A batting player jogs only with both bits set, while for a fielder either bit alone
        // picks its own run. The mode tests come last so that a trot or jog overrides the forced
        // run.
        const uint16_t both = RUNNER_RF_SPECIAL1 | RUNNER_RF_SPECIAL2;
        if (mode == 1) {
            sequence = RUNNER_SEQ_TROT;
            kind = RUNNER_TROT;
        } else if (mode == 2 || (actor->runningFlags & both) == both) {
            sequence = RUNNER_SEQ_JOG;
            kind = RUNNER_JOG;
        }
    } else if (actor->advanceWord) {
        sequence = RUNNER_SEQ_FORCEDRUN;
        kind = RUNNER_FORCEDRUN;
    } else if (actor->runningFlags & RUNNER_RF_SPECIAL1) {
        sequence = RUNNER_SEQ_FIELDRUN1;
        kind = 64;
    } else if (actor->runningFlags & RUNNER_RF_SPECIAL2) {
        sequence = RUNNER_SEQ_FIELDRUN2;
        kind = 128;
    } else {
        sequence = RUNNER_SEQ_RUN;
        kind = RUNNER_RUN;
    }
    actor->runKind = kind;
    for (int i = 0; i < 3; i++) actor->finePosition[i] = actor->position[i] * 65536;
    actor->actionWord = 1;
    actor->runTimeLeft = 1 << 16;

    const bool there = actor->position[0] == to[0] && actor->position[2] == to[2];
    if ((!there || actor->anim.sequence < 0) && !holding(actor)) {
        const int facing = FIELDER_AngleTo(actor->position, to);
        const int32_t rate = runrate(sequence, actor->runSpeed);
        // A player whose run sequence is already playing with no run clock is only turned and
        // given the new rate; starting it again would throw him back to its beginning.
        if (actor->runSequence == RUNNER_NOCLOCK && actor->anim.sequence == sequence) {
            actor->anim.facing = facing;
            actor->anim.speed = rate;
        } else {
            ANIM_StartSequenceSpeed(&actor->anim, sequence, facing, 0, rate);
        }
        actor->runSequence = int16_t(sequence);
        // Kept with 8 fraction bits, so 1.0 is 256, and capped to fit 16 bits.
        actor->runRate = int16_t(std::min<int32_t>(rate >> 8, 32767));
    }
}

void RUNNER_SendFielderTo(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base) {
    if (!actor) return;
    if (!holding(actor)) actor->phaseWord = 0;
    // While the catcher's sign is on, slot 0 is kept standing and the order is dropped.
    if (RUNNER_FieldingSlotOf(actor) == 0 && GAME_state[GAME_CATCHERSIGN]) {
        FIELDER_Stand(actor, 128);
        return;
    }
    RUNNER_SendToPoint(actor, from, to, base);
}

void RUNNER_WalkTo(GAME_Actor *actor, const int32_t *from, const int32_t *to, int base,
                   int sequence, int32_t rate) {
    if (!actor || !from || !to) return;
    const int facing = FIELDER_AngleTo(from, to);
    actor->anim.facing = facing;
    ANIM_ChainSequence(&actor->anim, sequence, facing, rate);
    bool mirrored;
    if (GAME_ActorIndex(actor) == GAME_block.batter)
        mirrored = GAME_state[254] != 0;
    else
        mirrored = RUNNER_Rating(actor, R_THROWS) == 1;
    // The closing sequence moves the figure by itself, so the run is aimed short by that travel:
    // with a target z of 500 and a travel of 40 he runs to 460. Mirroring matters because it
    // changes the direction of the sideways part.
    int32_t travel[3] = {};
    ANIM_ComputeRootTravel(sequence, facing, 0x10000, travel, mirrored ? 1 : 0);
    const int32_t point[3] = {to[0] - travel[0], 0, to[2] - travel[2]};
    RUNNER_SendToPoint(actor, from, point, base);
}

void RUNNER_SetAdvance(GAME_Actor *actor, int ticks) {
    if (!actor || !actor->actionWord) return;
    // A batter still at the plate has no base to be hurried to, so he is left alone.
    const bool batterWaiting =
        GAME_ActorIndex(actor) == GAME_block.batter && actor->base == 0 && actor->targetBase == 0;
    if (batterWaiting) return;
    // Only the first call sends him again, to pick up the forced speed and sequence; later calls
    // just replace the countdown. A negative count is not run down by RUNNER_Tick.
    if (!actor->advanceWord) {
        actor->advanceWord = int16_t(ticks);
        actor->actionWord = 0;
        // Copied out because RUNNER_SendToPoint copies its target into runTarget, and memcpy does
        // not allow the two to overlap.
        const int32_t to[3] = {actor->runTarget[0], actor->runTarget[1], actor->runTarget[2]};
        RUNNER_SendToPoint(actor, actor->position, to, actor->targetBase);
    } else {
        actor->advanceWord = int16_t(ticks);
    }
}

// ---------------------------------------------------------------------------------------
// Planning times

int32_t RUNNER_TimeToReach(GAME_Actor *actor, const int32_t *point) {
    if (!actor || !point) return 0;
    // A run already under way to this point carries its own count, worked out by the last step.
    if (actor->actionWord > 1 && actor->runTarget[0] == point[0] && actor->runTarget[2] == point[2])
        return actor->actionWord;
    int32_t speed = actor->runSpeed > 0 ? actor->runSpeed : RUNNER_RunSpeed(actor);
    // Keeps the division below from meeting 0. For scale, 600 units at 6 units a tick come to 100
    // ticks.
    if (speed <= 0) speed = 0xCCC;
    int32_t t = int32_t(int64_t(planar(actor->position, point)) * 65536 / speed);
    // A locked player cannot set off until his animation ends, so its rest is added, except when
    // he is within 4 ticks of the point.
    if (holding(actor) && t > 4) t += ANIM_TicksRemaining(&actor->anim);
    return t;
}

int32_t RUNNER_ThrowTime(const GAME_Actor *actor, const int32_t *point) {
    if (!actor || !point) return 0;
    const int32_t d = planar(actor->position, point);
    if (d == 0) return 0;
    const int32_t speed = FIELDER_ThrowSpeed(actor);
    // The ball is reckoned at about 0.97 of its throwing speed: 970 units at speed 20 take 50
    // ticks. Past the throw's range plus 160 units, 20 ticks more are added.
    const int64_t step = int64_t(speed) * 0xF851; // 16.16 units a tick
    int32_t t = step > 0 ? int32_t(int64_t(d) * 65536 / step) : 0;
    if (int64_t(d) > int64_t(BALL_ThrowRange(speed)) + 160) t += 20;
    return t;
}

void RUNNER_PitcherBaseTimes() {
    const GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    for (int b = 0; b < 4; b++) {
        int32_t t = p ? RUNNER_ThrowTime(p, RUNNER_BasePoint(b)) : 0;
        for (int i = 0; i < 4; i++) t += GAME_Rand15() & 7;
        // Four draws of 0 to 7 average 14, which the -14 takes out again, leaving a spread around
        // the throw time plus 15, or plus 25 for base 2. A throw time of 40 to base 2 comes out
        // between 51 and 79.
        t += -14 + (b == 2 ? 25 : 15);
        RUNNER_pitcherBaseTimes[b] = uint8_t(std::clamp(t, 0, 255));
    }
}

// ---------------------------------------------------------------------------------------
// The step

void RUNNER_FielderArrives(GAME_Actor *actor) {
    // RUNNER_FIELDERBASE means whichever base he now stands at, and must become a real number
    // before it is copied to previousTarget. The actor must not be null here.
    if (actor->targetBase == RUNNER_FIELDERBASE)
        actor->targetBase = uint8_t(FIELDER_BaseOfActor(actor));
    actor->previousTarget = actor->targetBase;
    // The ball holder may have just stepped on the base a runner is forced to.
    if (GAME_ActorIndex(actor) == GAME_block.ballHolder) RUNNER_ForceAtBase();
    if (actor->targetBase == RUNNER_CELEBRATE) {
        ANIM_StartSequence(&actor->anim, RUNNER_SEQ_CELEBRATE,
                           FIELDER_AngleTo(actor->position, FIELDER_celebrationPoint), 0);
        return;
    }
    // Put back afterwards, so the target base survives whatever the stand or face call does to it.
    const uint8_t keep = actor->targetBase;
    if (GAME_ActorIndex(actor) == GAME_block.ballReceiver)
        FIELDER_FaceBall(actor);
    else
        FIELDER_Stand(actor, actor->anim.facing);
    actor->targetBase = keep;
}

// 1 when a step from a point inside the park's walls ends beyond them (a point is inside
// when the line from home plate to it meets no wall).
static bool stepleavespark(const int32_t *from, const int32_t *to) {
    static const int32_t home[3] = {0, 0, 0};
    // The second test lets a player who is already beyond a wall keep moving.
    return FIELDDRAW_SegmentHitsWall(from, to) && !FIELDDRAW_SegmentHitsWall(home, from);
}

void RUNNER_Tick(GAME_Actor *actor) {
    if (!actor) return;
    const int n = std::max(GAME_ticksPending, 1);
    actor->reactionDelay = uint8_t(std::max(0, actor->reactionDelay - n));
    actor->secondCountdown = uint8_t(std::max(0, actor->secondCountdown - n));
    if (!actor->actionWord) return;
    // When the countdown runs out he is sent again from where he stands, which drops the forced
    // speed and sequence.
    if (actor->advanceWord > 0) {
        actor->advanceWord = int16_t(std::max(0, actor->advanceWord - n));
        if (actor->advanceWord == 0) {
            actor->actionWord = 0;
            const int32_t to[3] = {actor->runTarget[0], actor->runTarget[1], actor->runTarget[2]};
            RUNNER_SendToPoint(actor, actor->position, to, actor->targetBase);
            // A locked player is refused by RUNNER_SendToPoint, so actionWord stays 0 and there is
            // no run to step.
            if (!actor->actionWord) return;
        }
    }
    int32_t s = 0, c = 0;
    // The heading is taken afresh from the present position each time, so rounding does not build
    // up into a miss. Angle 0 points along +z, hence minus the sine for x; runStep[1] is the z
    // part.
    fixsincos(FIELDER_AngleTo(actor->position, actor->runTarget), &s, &c);
    actor->runStep[0] = -fixmul(s, actor->runSpeed);
    actor->runStep[1] = fixmul(c, actor->runSpeed);
    actor->velocity[0] = actor->runStep[0];
    actor->velocity[2] = actor->runStep[1];
    const int32_t before[3] = {actor->position[0], actor->position[1], actor->position[2]};
    actor->finePosition[0] += actor->runStep[0];
    actor->finePosition[2] += actor->runStep[1];
    // The running sum keeps the fraction in finePosition; the shift rounds down, also for negative
    // coordinates.
    actor->position[0] = actor->finePosition[0] >> 16;
    actor->position[2] = actor->finePosition[2] >> 16;
    // A fielder a person steers is stopped by the wall: his run ends where he stood, inside
    // the park, and the pad moves him on from there.
    const bool walled = actor->controller != GAME_NONE && !RUNNER_IsBatting(actor) &&
                        (actor->flagWord & RUNNER_FW_WALL) &&
                        stepleavespark(before, actor->position);
    if (walled) {
        actor->position[0] = before[0];
        actor->position[2] = before[2];
        actor->finePosition[0] = before[0] * 65536;
        actor->finePosition[2] = before[2] * 65536;
        actor->actionWord = 0;
    } else {
        int32_t length = fixhypot(actor->runStep[0], actor->runStep[1]);
        if (length <= 0) length = 0xCCC;
        // 64-bit: a distance of a few thousand units times 65536 passes 32 bits.
        const int64_t remaining =
            int64_t(planar(actor->position, actor->runTarget)) * 65536 / length;
        // Whole ticks left, where 0 means less than one step remains: at 6 units a tick, 7 units
        // give 1 and the run goes on, while 5 units give 0 and he has arrived.
        actor->actionWord = uint16_t(std::clamp<int64_t>(remaining, 0, 65535));
        // Capped at 32767 so that the 16.16 value fits 32 bits.
        actor->runTimeLeft = int32_t(std::min<int64_t>(remaining, 32767) << 16);
        if (remaining > 0) return;
    }

    // Arrived.
    actor->runningFlags =
        uint16_t(actor->runningFlags & ~(RUNNER_RF_SPECIAL1 | RUNNER_RF_SPECIAL2));
    actor->velocity[0] = actor->velocity[2] = 0;
    actor->runTimeLeft = 0;
    // Closes the last part of a step so that he stands exactly on the target. A path that crosses
    // a wall is left out, or the snap could carry him through it.
    if (!(actor->flagWord & RUNNER_FW_WALL) && planar(actor->position, actor->runTarget) <= 32) {
        actor->position[0] = actor->runTarget[0];
        actor->position[2] = actor->runTarget[2];
        actor->finePosition[0] = actor->position[0] * 65536;
        actor->finePosition[2] = actor->position[2] * 65536;
    }
    // A player who reaches the dugout leaves the field and gives up his controller before the
    // arrival is handled.
    if (actor->targetBase == RUNNER_DUGOUT) {
        actor->teamBits &= ~GAME_TB_ONFIELD;
        CONTROLLER_ReleaseActor(actor);
    }
    if (actor->runSequence != RUNNER_NOCLOCK) {
        // The run's rate was fitted to his speed, so the animation goes back to 1.0 before another
        // sequence follows.
        actor->runSequence = RUNNER_NOCLOCK;
        actor->anim.speed = 0x10000;
    }
    if (RUNNER_IsBatting(actor))
        RUNNER_ReachBase(actor);
    else
        RUNNER_FielderArrives(actor);
}

void RUNNER_ResetActor(GAME_Actor *actor) {
    if (!actor) return;
    actor->runStep[0] = actor->runStep[1] = 0;
    actor->velocity[0] = actor->velocity[1] = actor->velocity[2] = 0;
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    actor->advanceWord = 0;
    std::memset(actor->runTarget, 0, sizeof actor->runTarget);
    actor->targetBase = RUNNER_OFFFIELD;
    // Even slots start at 0 and odd ones at 1: slot 3 gives 9 % 2 = 1.
    actor->secondCountdown = uint8_t((RUNNER_FieldingSlotOf(actor) * 3) % 2);
    actor->runningFlags = 0;
    actor->runSequence = RUNNER_NOCLOCK;
    RUNNER_SetSpeedClass(actor);
}

void RUNNER_ResetAll() {
    for (GAME_Actor &a : GAME_actors) RUNNER_ResetActor(&a);
    for (GAME_Umpire &u : GAME_umpires) u.moving = 0;
}

void RUNNER_ClearHold() {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return;
    for (int i = 0; i < 10; i++) GAME_actors[team + i].anim.flags &= ~ANIM_LOCKED;
}

// Set as the callback of the tag sequences: it unlocks the fielder, then removes itself.
void RUNNER_ClearHoldEvent(ANIM_Part *part) {
    if (!part) return;
    part->flags &= ~ANIM_LOCKED;
    part->callback = 0;
}

void RUNNER_SetStartDelays() {
    for (GAME_Actor &a : GAME_actors) {
        const int reaction = RUNNER_Scaled(&a, R_REACTION);
        int d;
        if (RUNNER_IsBatting(&a)) {
            // From 14 ticks for the slowest reaction down to 7 for a scaled 255; a runner with
            // either special bit goes at once.
            d = 14 - reaction / 32;
            if (a.runningFlags & (RUNNER_RF_SPECIAL1 | RUNNER_RF_SPECIAL2)) d = 0;
        } else {
            // The factor is 4.2 with rounding, so fielders wait from 50 ticks down to 21. Hit kind
            // 5 cuts these to 3 and 1 below.
            d = (int32_t(int64_t(12 - reaction / 32) * 0x43333 + 0x8000) >> 16);
            if (GAME_state[GAME_HITKIND] == BATTER_GROUNDER) d = ATBAT_Mul(d, TUNE_GROUNDER_START_SHARE);
        }
        if (GAME_state[GAME_HITKIND] == 5) d /= 16;
        a.reactionDelay = uint8_t(std::clamp(d, 0, 255));
    }
}

// ---------------------------------------------------------------------------------------
// The play list

void RUNNER_ClearPlayList() { GAME_state.setu16(RUNNER_PLAYLIST, 0xFFFF); }

void RUNNER_AddToPlayList(const GAME_Actor *fielder, const GAME_Actor *runner, int part) {
    if (!fielder) return;
    static const uint16_t basebits[4] = {0x0800, 0x1000, 0x2000, 0x4000};
    // An entry has the fielder's slot in its low byte and the part he played, with the runner's
    // last base, in the high byte. Slot 4 with part 0x100 and a runner from base 1 gives 0x1104.
    uint16_t bits = uint16_t(part);
    if (runner && runner->previousTarget <= 3) bits |= basebits[runner->previousTarget];
    const uint16_t slot = uint16_t(fielder->teamBits & GAME_TB_SLOT);
    auto entry = [](int i) { return GAME_state.u16(RUNNER_PLAYLIST + 2 * i); };
    auto set = [](int i, uint16_t v) { GAME_state.setu16(RUNNER_PLAYLIST + 2 * i, v); };
    int n = 0;
    while (n < RUNNER_PLAYENTRIES && entry(n) != 0xFFFF) n++;
    // A fielder who acts twice in a row gets one entry with both sets of bits.
    if (n > 0 && (entry(n - 1) & 0xFF) == slot) {
        set(n - 1, uint16_t(entry(n - 1) | bits));
    } else {
        // A full list drops its oldest entry to make room at the end.
        if (n == RUNNER_PLAYENTRIES) {
            for (int i = 0; i + 1 < RUNNER_PLAYENTRIES; i++) set(i, entry(i + 1));
            n--;
        }
        set(n, uint16_t(slot | (bits & 0xFF00)));
        // 0xFFFF ends a list that is not full, and the search above stops there.
        if (n + 1 < RUNNER_PLAYENTRIES) set(n + 1, 0xFFFF);
    }
    if (runner && runner->previousTarget >= 1 && runner->previousTarget <= 3)
        GAME_state[205 + runner->previousTarget] = 0;
}

// ---------------------------------------------------------------------------------------
// Tag plays

int RUNNER_MarkHomeCollision(GAME_Actor *runner) {
    if (!runner) return 0;
    const GAME_Actor *h = holder();
    // The mark is worked out again only while the ball holder is at the plate; at other times the
    // last answer stands and is returned.
    if (h && RUNNER_NearBase(h->position, 0)) {
        if (runner->targetBase == 4 && runner->advanceWord &&
            !(runner->playFlags & RUNNER_PF_OUT) && !(runner->runningFlags & RUNNER_RF_SPECIAL2))
            runner->teamBits |= RUNNER_TB_COLLISION;
        else
            runner->teamBits &= ~RUNNER_TB_COLLISION;
    }
    return (runner->teamBits & RUNNER_TB_COLLISION) ? 1 : 0;
}

// The text only selects the kind of out by its first letter: a t is a tag, anything else a force
// at a base. A set GAME_state[205] takes the pickoff announcement instead.
static void creditout(GAME_Actor *runner, GAME_Actor *fielder, const char *crowd) {
    if (GAME_state[205]) {
        PBP_SetSituation(8);
        PBP_SetCaption("PickoffSuccessfulComment");
        PickoffSuccessfulComment(GAME_state[204]);
        CROWDEVENT_PickoffOut();
    } else {
        PBP_SetSituation(8);
        PBP_SetCaption("TagPlayByPlay");
        // a force out, a tag at the plate, or a tag on a runner going for the base (code 1)
        // or caught off one (code 2); the fielder is named
        const int kind = crowd[0] != 't' ? 0 : runner->targetBase == 4 ? 2 : 1;
        const int code = runner->targetBase > runner->base ? 1 : 2;
        const int person =
            fielder ? GAME_block.rosterIds[(fielder->teamBits & GAME_TB_SIDE) ? 1 : 0]
                                          [fielder->teamBits & GAME_TB_SLOT]
                    : 0;
        TagPlayByPlay(kind, 0, person, code);
        if (crowd[0] == 't')
            CROWDEVENT_TagPlay();
        else
            CROWDEVENT_BaseOut();
    }
    if (fielder) {
        STATS_AddBatterStat(GAME_ActorBits(fielder), nullptr, 26);
        RUNNER_AddToPlayList(fielder, runner, 0x100);
    }
    // The last thrower is credited too, unless he made the out himself.
    if (const GAME_Actor *t = GAME_ActorAt(GAME_lastThrower); t && t != fielder)
        STATS_AddBatterStat(GAME_ActorBits(t), nullptr, 27);
}

void RUNNER_TagResult(GAME_Actor *runner, int out) {
    if (!runner) return;
    if (!out) {
        // Contact lasts over many ticks, so the flag keeps the safe call from being repeated.
        if (runner->playFlags & RUNNER_PF_SAFECALLED) return;
        runner->playFlags |= RUNNER_PF_SAFECALLED;
        UMPIRE_Call(runner, runner->targetBase, 1);
        CROWDEVENT_SafeAtBase();
        return;
    }
    // Nothing is added for a runner already out or once three are out.
    if ((runner->playFlags & RUNNER_PF_OUT) || GAME_state[GAME_OUTS] >= 3) return;
    RUNNER_Out(runner);
    creditout(runner, holder(), "tag");
}

void RUNNER_TagOnArrival(GAME_Actor *runner) {
    GAME_Actor *h = liveholder();
    if (!runner || !h || (runner->playFlags & RUNNER_PF_OUT)) return;
    // FIELDER_BaseOfActor gives home as 4, so a target of 0 is matched as 4.
    if (FIELDER_BaseOfActor(h) != (runner->targetBase == 0 ? 4 : runner->targetBase)) return;
    // The tag counts only past frame 7 of its sequence and while the fielder is still locked in
    // it; otherwise the runner is safe.
    const bool tagging = h->anim.sequence == RUNNER_SEQ_TAG && h->anim.frame > 7 && holding(h);
    RUNNER_TagResult(runner, tagging ? 1 : 0);
}

void RUNNER_ForceAtBase() {
    GAME_Actor *h = liveholder();
    if (!h || GAME_state[GAME_OUTS] >= 3) return;
    const int b = FIELDER_BaseOfActor(h);
    if (b < 1 || b > 4) return;
    GAME_Actor *r = RUNNER_ForcedTo(b);
    if (!r || (r->playFlags & RUNNER_PF_OUT) || RUNNER_SafeOnBase(r)) return;
    UMPIRE_Call(r, b, 0);
    RUNNER_Out(r);
    GAME_state[202] = 1;
    creditout(r, h, "base");
}

// Turns a fielder who is already tagging toward the runner, at most 16 of 1024 angle units a call.
// Returns 0, changing nothing, unless the tag is past frame 7 and has not ended.
int RUNNER_FaceForTag(GAME_Actor *runner) {
    GAME_Actor *h = holder();
    if (!runner || !h) return 0;
    if (h->anim.sequence != RUNNER_SEQ_TAG || h->anim.frame <= 7 || (h->anim.flags & ANIM_ENDED))
        return 0;
    const int want = (runner->anim.facing + 512) & 1023;
    // Brings the difference into -512..511 so he turns the short way. With a wanted 1000 and a
    // facing of 20 it is -44; he turns -16 to 4, and -28 is left.
    int diff = ((want - h->anim.facing + 512) & 1023) - 512;
    const int turn = std::clamp(diff, -16, 16);
    const int facing = (h->anim.facing + turn) & 1023;
    diff -= turn;
    // Within an eighth of a turn he counts as facing the runner and is locked into the tag.
    if (std::abs(diff) <= 128) h->anim.flags |= ANIM_LOCKED;
    // The lock is lifted for the restart and then put back as it was.
    const uint32_t locked = h->anim.flags & ANIM_LOCKED;
    h->anim.flags &= ~ANIM_LOCKED;
    ANIM_StartSequence(&h->anim, RUNNER_SEQ_TAG, facing, -1);
    h->anim.flags |= locked;
    ANIM_SetCallback(&h->anim, RUNNER_ClearHoldEvent, 0);
    return 1;
}

void RUNNER_TagCheck() {
    GAME_Actor *h = liveholder();
    if (!h) return;
    for (int k = 0; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || !(r->teamBits & GAME_TB_ONFIELD) || (r->playFlags & RUNNER_PF_OUT)) continue;
        // Only runners who last held a base numbered 0 to 3 can be tagged.
        if (r->previousTarget > 3) continue;
        if (k == 0 && r->base == 0 && r->targetBase == 0) continue; // the batter has not run
        const bool onbase = RUNNER_SafeOnBase(r) || (r->playFlags & RUNNER_PF_REACHED);
        int t = -1;
        // The frame at which a slide or a dive reaches the bag; -1 for a runner on his feet, who
        // is judged by nearness alone.
        const int touch = r->anim.sequence == RUNNER_SEQ_SLIDE  ? 17
                          : r->anim.sequence == RUNNER_SEQ_DIVE ? 13
                                                                : -1;
        if (touch >= 0) {
            const int rate = ANIM_GetSequenceRate(r->anim.sequence);
            // Ticks until that frame: a slide at frame 5 with rate 300 needs 12 * 600 / 300 = 24.
            t = r->anim.frame >= touch || rate <= 0 ? 0 : (touch - r->anim.frame) * 600 / rate;
        }
        const int b = FIELDER_BaseOfActor(h);
        const int target = r->targetBase == 0 ? 4 : r->targetBase;
        // Too early to start a tag, though one already under way keeps turning toward the runner.
        if (t > 26 && b == target) {
            RUNNER_FaceForTag(r);
            continue;
        }
        // In the last 26 ticks the fielder starts his tag, if he is free and has none running, so
        // that it is down when the runner gets there. The contact test waits until the slide
        // touches.
        if (t > 0 && t <= 26 && b == target) {
            if (!RUNNER_FaceForTag(r) && !(r->playFlags & (RUNNER_PF_ONBAG | RUNNER_PF_REACHED)) &&
                !holding(h)) {
                if (h->anim.sequence == RUNNER_SEQ_SWEEPHOLD) h->anim.flags &= ~ANIM_LOCKED;
                ANIM_StartSequence(&h->anim, RUNNER_SEQ_TAG, (r->anim.facing + 512) & 1023, 0);
                h->anim.flags |= ANIM_LOCKED;
                ANIM_SetCallback(&h->anim, RUNNER_ClearHoldEvent, 0);
            }
            continue;
        }
        if (std::abs(r->position[0] - h->position[0]) < 48 &&
            std::abs(r->position[2] - h->position[2]) < 48) {
            if (onbase)
                RUNNER_TagResult(r, 0);
            else if (!RUNNER_MarkHomeCollision(r))
                RUNNER_TagResult(r, (r->playFlags & RUNNER_PF_REACHED) ? 0 : 1);
        }
    }
}

// ---------------------------------------------------------------------------------------
// The home-plate collision

void RUNNER_Fall(GAME_Actor *actor, int sequence) {
    if (!actor) return;
    if (actor->anim.sequence == RUNNER_SEQ_FALL || actor->anim.sequence == RUNNER_SEQ_FALL + 1)
        return;
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    if (sequence < 0) sequence = RUNNER_SEQ_FALL + GAME_Rand15() % 3;
    actor->anim.flags &= ~ANIM_LOCKED;
    ANIM_StartSequence(&actor->anim, sequence, 1024, 0);
    ROSTER_RollCollisionInjury(GAME_ActorIndex(actor), 0);
    actor->phaseWord = 0x4000;
}

int RUNNER_CollisionChance(const GAME_Actor *runner, const GAME_Actor *fielder) {
    int c = 15;
    // The less of his locked animation a fielder has finished, the likelier he loses the ball: 115
    // at its start, 65 halfway and 15 at its end, before the adjustments below.
    if (holding(fielder)) {
        const int length = std::max<int>(fielder->anim.seqLength, 1);
        const int32_t f = BATTER_InvLerp16(fielder->anim.frame, 0, length);
        c = int(int64_t(65536 - f) * 100 / 65536) + 15;
    }
    const int acc = RUNNER_Scaled(fielder, R_FIELDACC);
    if (acc > 230)
        c -= 5;
    else if (acc > 200)
        c -= 3;
    else if (acc < 100)
        c += 5;
    else if (acc < 150)
        c += 3;
    const int fw = RUNNER_Rating(fielder, R_WEIGHT);
    if (fw > 230)
        c -= 5;
    else if (fw > 210)
        c -= 3;
    else if (fw < 170)
        c += 5;
    else if (fw < 180)
        c += 3;
    const int rw = RUNNER_Rating(runner, R_WEIGHT);
    if (rw > 230)
        c += 5;
    else if (rw > 210)
        c += 3;
    else if (rw < 170)
        c -= 5;
    else if (rw < 180)
        c -= 3;
    // The sum can pass 100. Halfway through, with accuracy 240, fielder weight 235 and runner
    // weight 215, it is 65 - 5 - 5 + 3 = 58 percent.
    return std::clamp(c, 0, 100);
}

void RUNNER_Collision(GAME_Actor *runner, GAME_Actor *fielder) {
    if (!runner || !fielder) return;
    // Worked out before the falls, because RUNNER_Fall unlocks the fielder and replaces the
    // sequence the chance is read from.
    const int c = RUNNER_CollisionChance(runner, fielder);
    RUNNER_Fall(runner, -1);
    RUNNER_Fall(fielder, -1);
    CROWDEVENT_PlayerCollide();
    if (GAME_ActorIndex(fielder) == GAME_block.ballHolder) {
        // A chance of 58 sets the bound at 19004 of 32767. Below it the ball comes loose from
        // height 80 in the runner's direction and he is safe; otherwise the fielder held on and
        // the runner is out.
        if (GAME_Rand15() < c * 32767 / 100) {
            const int32_t from[3] = {fielder->position[0], 80, fielder->position[2]};
            const int32_t speed = 2 * (RUNNER_RunSpeed(runner) >> 16);
            BALL_ThrowAstray(from, speed, runner->anim.facing);
            RUNNER_TagResult(runner, 0);
        } else {
            RUNNER_TagResult(runner, 1);
        }
    } else if (GAME_ActorIndex(fielder) == GAME_block.ballReceiver) {
        GAME_state[197] = 0;
        GAME_state[229] = 1;
    }
}

// ---------------------------------------------------------------------------------------
// The title celebration

namespace {
struct Celebration {
    // step runs from 0 to 3, delay is in ticks, and index is the next player to be shown.
    int step, side, delay, index;
} celebration{};

GAME_Actor *sideactor(int side, int i) { return &GAME_actors[(side & 1) * 10 + i]; }

void sendall(int side) {
    for (int i = 0; i < 10; i++) {
        GAME_Actor *a = sideactor(side, i);
        // Both the lock and actionWord would make RUNNER_SendToPoint refuse the order. The ten
        // line up 128 units apart along z, from 0 to 1152.
        a->anim.flags &= ~ANIM_LOCKED;
        const int32_t to[3] = {0, 0, 128 * i};
        a->actionWord = 0;
        RUNNER_SendToPoint(a, a->position, to, RUNNER_CELEBRATE);
    }
}
} // namespace

void RUNNER_CelebrationStart(int side) {
    celebration = {0, side & 1, 0, 0};
    CAMERA_RequestSeriesShot(0, FIELDER_celebrationPoint);
    sendall(side);
}

// Called repeatedly after RUNNER_CelebrationStart; returns 0 while the show goes on and 1 when it
// is over.
int RUNNER_CelebrationStep() {
    Celebration &c = celebration;
    switch (c.step) {
        case 0: {
            // The order is given again on each call until all ten have the celebration as their
            // target.
            bool all = true;
            for (int i = 0; i < 10; i++)
                all = all && sideactor(c.side, i)->targetBase == RUNNER_CELEBRATE;
            if (!all)
                sendall(c.side);
            else
                c.step = 1;
            return 0;
        }
        // Waits for the last man to arrive, then turns the whole line the same way.
        case 1: {
            for (int i = 0; i < 10; i++)
                if (sideactor(c.side, i)->actionWord) return 0;
            for (int i = 0; i < 10; i++) sideactor(c.side, i)->anim.facing = 256;
            c.step = 2;
            return 0;
        }
        case 2:
            PBP_SetSituation(26);
            PBP_SetCaption("TitleWinners");
            PBP_TitleWinners(GAME_state[c.side]);
            CROWDEVENT_TitleWon();
            c.delay = 60;
            c.index = 0;
            c.step = 3;
            return 0;
        default:
            if (c.delay > 0) {
                c.delay = std::max(0, c.delay - std::max(GAME_ticksPending, 1));
                return 0;
            }
            // The next player waits for both the 60-tick delay and the announcer's queue, so the
            // names do not run over each other.
            if (PBP_queueBusy) return 0;
            if (c.index >= 10 || CONTROL_AnySideTest(c.side, 1, 0x32)) {
                CAMERA_RequestSeriesShot(0, FIELDER_celebrationPoint);
                return 1;
            }
            GAME_Actor *a = sideactor(c.side, c.index);
            // The shown player takes the batter's place in the game block, so whoever reads the
            // batter during the celebration gets him.
            GAME_block.batter = GAME_ActorIndex(a);
            CAMERA_RequestSeriesShot(1, a->position);
            PBP_SetSituation(26);
            PBP_SetCaption("TitleWinnerPlayer");
            PBP_TitleWinnerPlayer(GAME_block.rosterIds[(a->teamBits & GAME_TB_SIDE) ? 1 : 0]
                                                       [a->teamBits & GAME_TB_SLOT]);
            CROWD_targetLevel += 8;
            ANIM_StartSequence(&a->anim, RUNNER_SEQ_CELEBRATE, 1024, 0);
            ANIM_ChainSequence(&a->anim, RUNNER_SEQ_STANCE, 1024, 1000 << 16);
            c.delay = 60;
            c.index++;
            return 0;
    }
}
