// Fielding jobs: who chases, trails, covers and backs up; the per-tick moves of the
// computer's fielders and the human's pad and buttons; dives, jumps, wall leaps and the
// collision of two chasers.
#include "fielder.h"
#include "tuning.h"

#include "action.h"
#include "anim.h"
#include "atbat.h"
#include "audio.h"
#include "replay.h"
#include "ball.h"
#include "camera.h"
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

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Decides each fielder's errand and sets him moving. FIELDER_ComputerFielding weighs the jobs with
// FIELDER_JobPriorities, matches them to the nine slots in FIELDER_AssignJobs, and turns each
// slot's job into a run, a pursuit or a turn toward the ball. FIELDER_HumanFielding moves
// pad-controlled fielders from their buttons, and the computer takes those over only under strong
// help or after a spell of idle pads. Both sides share the chase points, the base covers, the idle
// count and the words locked, action and spare of each actor. Priorities must be built before jobs
// are assigned, and jobs assigned before a pursuit, because the assignment fills the chase points.
int32_t FIELDER_chasePoints[2][3] = {};

namespace {

// Preference of each fielding slot for covering home, first, second and third.
const int preference[4][9] = {
    {8, 4, 0, 0, 0, 0, 0, 0, 0},
    {0, 12, 8, -4, 0, 0, 0, 0, 0},
    {0, 2, 0, 8, 4, 0, 0, 0, 0},
    {0, 6, 0, 0, 4, 8, 0, 0, 0},
};

bool busy(const GAME_Actor *a) { return (a->anim.flags & ANIM_LOCKED) != 0; }
bool running(const GAME_Actor *a) { return a->actionWord != 0; }
bool isout(const GAME_Actor *a) { return (a->playFlags & RUNNER_PF_OUT) != 0; }

int32_t planar(const int32_t *a, const int32_t *b) {
    return BALL_Planar(int64_t(b[0]) - a[0], int64_t(b[2]) - a[2]);
}

// The fielding team number is also the index of its first actor, so slot 3 of team 10 is actor 13.
// Any team value other than 0 or 10 gives null; callers that use the result unchecked test the
// team first.
GAME_Actor *fielder(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return nullptr;
    return &GAME_actors[team + slot];
}

// Limits the low-priority covers in FIELDER_AssignJobs: below priority 56 a base goes only to a
// slot listed here, so nobody is drawn across the diamond for a base no runner threatens.
bool natural(int base, int slot) {
    switch (base) {
        case 0: return slot == 0;
        case 1: return slot == 2 || slot == 1 || slot >= 6;
        case 2: return slot == 3 || slot == 4 || slot >= 6;
        case 3: return slot == 5 || slot >= 6;
        default: return false;
    }
}

bool late = false;       // the chaser arrives after the ball comes down
int32_t firstcover = -1; // the first cover man found by the covers-only refresh
int lastresult = 0;      // the priorities' answer of the last job pass

// Callers repeat their orders every pass, so a fielder already on the point, or already running to
// it, is left alone; otherwise his run would start afresh each time. Only x and z are compared.
void sendto(GAME_Actor *f, const int32_t *p, int mode) {
    if (f->position[0] == p[0] && f->position[2] == p[2]) return;
    if (running(f) && f->runTarget[0] == p[0] && f->runTarget[2] == p[2]) return;
    RUNNER_SendFielderTo(f, f->position, p, mode);
}

void faceball(GAME_Actor *f) {
    if (busy(f) || running(f)) return;
    f->anim.facing = FIELDER_AngleTo(f->position, BALL_state.position);
}

bool ballbounced() { return !BALL_state.firstFlight; }

bool sidehuman() {
    const int side = GAME_block.fieldingTeam == 10 ? 1 : 0;
    return FIELDER_IsControlledSide(side) != 0;
}

// Every controller of the fielding side is barred from this fielder.
bool allbarred(const GAME_Actor *f) {
    // Also true when no controller plays for the side, as the loop then finds nobody who may take
    // him.
    const int side = GAME_block.fieldingTeam == 10 ? 1 : 0;
    const int slot = RUNNER_FieldingSlotOf(f);
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if (CONTROLLER_Side(c) == side && !CONTROLLER_IsBarredAt(side, c, slot)) return false;
    return true;
}

// The pursuing bit is set even when sendto finds him already on his way, but not when he is near
// the base or the base has no point.
void runtobase(GAME_Actor *f, int base) {
    const int32_t *bp = RUNNER_BasePoint(base);
    if (!bp || RUNNER_NearBase(f->position, base)) return;
    sendto(f, bp, RUNNER_FIELDERBASE);
    f->fieldingWord |= FIELDER_FW_PURSUING;
}

void tagtarget(GAME_Actor *f, GAME_Actor *r) {
    if (!FIELDER_RunnerTaggable(f, r)) return;
    f->fieldingWord |= FIELDER_FW_CHASING;
    RUNNER_RundownRemark(r);
}

} // namespace

int FIELDER_FieldingHelp() { return int(FE_settings.word(FE_OPTIONSWORD) & CONTROL_OPT_FIELDHELP); }
int FIELDER_ThrowHelp() {
    // The two help levels sit side by side in one word: a word ending in binary 1001 gives
    // fielding help 1 and throw help 2.
    return int((FE_settings.word(FE_OPTIONSWORD) & CONTROL_OPT_THROWHELP) >> 2);
}

int FIELDER_IsControlledSide(int side) {
    for (int c = 0; c < GAME_CONTROLLERS; c++)
        if (CONTROLLER_Side(c) == side && CONTROLLER_slots[c].mode != 3) return 1;
    return 0;
}

// A tag is worth trying within 320 units, which is 20 feet, on a runner who is neither forced, out
// nor on a bag. The batter does not count until he has left base 0.
int FIELDER_RunnerTaggable(const GAME_Actor *f, const GAME_Actor *r) {
    if (!f || !r) return 0;
    if (planar(f->position, r->position) > 320) return 0;
    if ((r->teamBits & GAME_TB_FORCED) || isout(r) || (r->playFlags & RUNNER_PF_ONBAG)) return 0;
    if (r->base > 3 || r->targetBase > 3) return 0;
    if (GAME_ActorIndex(r) == GAME_block.batter && r->base == 0) return 0;
    return 1;
}

// ---------------------------------------------------------------------------------------
// Priorities and matching

int FIELDER_JobPriorities(int *priorities, int *order) {
    // Gives each job a weight, then lists the jobs by falling weight in order. The weights also
    // encode rules for FIELDER_AssignJobs: 0 drops a job, and covers under 56 go to natural slots
    // only. Returns 1 when no base needs covering, which lets idle outfielders simply watch the
    // ball.
    int runners = 0;
    bool away = false;
    for (int k = 0; k < 4; k++) {
        const GAME_Actor *r = RUNNER_Slot(k);
        if (!r || isout(r)) continue;
        runners++;
        const int b = r->base;
        if (b > 4) continue;
        // A batter still at the plate with no hit kind set is a live runner but not a straying
        // one, so he does not bring out the back-up men.
        if (b == 0 && GAME_state[GAME_HITKIND] == 0 && GAME_state[GAME_RUNPHASE] != 3) continue;
        if (!RUNNER_NearBase(r->position, b)) away = true;
    }
    for (int j = 0; j < FIELDER_JOBS; j++) priorities[j] = 0;
    // With no chase weight in other play states, such as 24, nobody is given the chase or the
    // trail there.
    if (GAME_playState == 16 || GAME_playState == 17) {
        priorities[0] = 100;
        priorities[1] = 55;
    }
    int result = 0;
    if (!GAME_state[199] && runners > 0) {
        if (RUNNER_FindOnBase(3)) {
            priorities[2] = 80;
            priorities[6] = away ? 30 : 0;
        } else {
            priorities[2] = 10;
        }
        // A base is urgent (80) when a runner is on the one before it, and held (56) when a runner
        // is on it. With one runner, on first and off the bag, while the ball is chased, the order
        // runs: chase 100, second 80, first 56, trail 55, back-up of second 30, home and third 10,
        // back-up of first 1.
        for (int l = 1; l <= 3; l++) {
            if (RUNNER_FindOnBase(l - 1)) {
                priorities[2 + l] = 80;
                priorities[6 + l] = away ? 30 : 0;
            } else if (RUNNER_StandingOn(l) || RUNNER_FindOnBase(l)) {
                priorities[2 + l] = 56;
                priorities[6 + l] = away ? 1 : 0;
            } else {
                priorities[2 + l] = 10;
            }
        }
    } else {
        result = 1;
    }
    // The sort moves its keys, so it works on a copy and priorities stays indexed by job. Equal
    // weights keep job order, home before first and so on.
    int32_t keys[FIELDER_JOBS];
    for (int j = 0; j < FIELDER_JOBS; j++) {
        keys[j] = priorities[j];
        order[j] = j;
    }
    FIELDER_SortPairs(keys, order, FIELDER_JOBS);
    return result;
}

// Ranks all nine slots for a base, best first. The score is the slot's preference less his time to
// the base, with the adjustments below; times receives these scores, not times, so higher is
// better and most are negative.
void FIELDER_RankForBase(int base, int *order, int32_t *times) {
    const int32_t *bp = RUNNER_BasePoint(base);
    int32_t keys[9];
    // A runner coming home is looked up as heading for base 4, with base 0 as the second try.
    const GAME_Actor *heading = RUNNER_HeadingNotSafe(base == 0 ? 4 : base);
    if (!heading && base == 0) heading = RUNNER_HeadingNotSafe(0);
    for (int i = 0; i < 9; i++) {
        order[i] = i;
        GAME_Actor *f = fielder(i);
        if (!f || !bp) {
            keys[i] = -100000;
            continue;
        }
        // The time is capped at 50000 so that a fielder who can hardly get there still ranks above
        // the -100000 of an unusable slot.
        int32_t s = preference[base][i] - std::min(RUNNER_TimeToReach(f, bp), 50000);
        // The present cover man gets 6 extra so that two men at nearly equal distance do not swap
        // each pass: at time 40 he scores -34 and keeps the base from a rival at 37, preferences
        // being equal.
        if (FIELDER_baseCover[base] == GAME_ActorIndex(f)) s += 6;
        const bool holds = GAME_block.ballHolder == GAME_ActorIndex(f);
        if (f->controller == GAME_NONE) {
            if (holds && heading && (heading->teamBits & GAME_TB_FORCED)) s += 30;
        } else {
            // A person's fielder is marked down, since he may not go where the job sends him; the
            // one with the ball is marked down less.
            s -= holds ? 15 : 30;
        }
        keys[i] = s;
    }
    FIELDER_SortPairs(keys, order, 9);
    for (int i = 0; i < 9; i++) times[i] = keys[i];
}

// Greedy matching: jobs come in falling priority and each takes the best slot still free, so an
// early job can cost a later one its man. jobs is indexed by slot, with -1 for no job. With
// coversOnly set only the base covers are matched, and the chase points, chaser and catchable byte
// stay as they were.
void FIELDER_AssignJobs(const int *priorities, const int *order, int *jobs, int32_t *chasePoint,
                        int32_t *trailPoint, int coversOnly) {
    for (int i = 0; i < 9; i++) jobs[i] = -1;
    const BALL_State &b = BALL_state;
    int corder[9];
    int32_t cpoints[9][3];
    int32_t ctimes[9];
    bool haveCandidates = false;
    // The candidates are worked out on first need and shared by the chase and the trail; a
    // covers-only pass never asks for them.
    auto candidates = [&]() {
        if (!haveCandidates) FIELDER_ChaseCandidates(corder, cpoints, ctimes);
        haveCandidates = true;
    };
    firstcover = -1;
    for (int n = 0; n < FIELDER_JOBS; n++) {
        const int job = order[n];
        if (priorities[job] <= 0) continue;
        if (job == 0) {
            if (coversOnly) continue;
            candidates();
            int pick = -1;
            bool second = false;
            const int togo = b.ticksToGo;
            // In the first flight a person's fielder, slot 1 excepted, gets the chase if he
            // arrives no more than 35 ticks after the ball: with 40 ticks to go, an arrival at 70
            // is good enough even if a computer fielder is quicker.
            if (b.firstFlight) {
                for (int i = 0; i < 9 && pick < 0; i++) {
                    const GAME_Actor *f = fielder(corder[i]);
                    if (jobs[corder[i]] < 0 && f && f->controller != GAME_NONE && corder[i] != 1 &&
                        ctimes[i] <= togo + 35)
                        pick = i;
                }
                // For a ball beyond 2160 units, 135 feet, an outfielder who arrives in time is
                // preferred to a quicker infielder. If no one qualifies, the earliest free
                // candidate is taken below.
                if (pick < 0 && b.distance > 2160) {
                    for (int i = 0; i < 9 && pick < 0; i++)
                        if (jobs[corder[i]] < 0 && corder[i] >= 6 && ctimes[i] <= togo) {
                            pick = i;
                            second = true;
                        }
                }
            }
            for (int i = 0; i < 9 && pick < 0; i++)
                if (jobs[corder[i]] < 0) pick = i;
            if (pick < 0) continue;
            jobs[corder[pick]] = 0;
            std::memcpy(chasePoint, cpoints[pick], 3 * sizeof(int32_t));
            // Late begins 15 ticks before the ball comes down: with 60 to go, an arrival at 46 is
            // late and one at 45 is not. The trail job below reads this, and it runs after the
            // chase because 55 sorts below 100.
            late = ctimes[pick] > togo - 15;
            // A catchable fly needs a chaser no more than 10 ticks behind the ball and a long
            // enough total hang, ticks flown plus ticks to go. With 50 to go an arrival at 60
            // passes and 61 fails. The deep outfielder pick has its own hang limit.
            if (b.firstFlight && !(togo < ctimes[pick] - 10) &&
                !(togo + b.ticksFlown < (second ? TUNE_CATCHABLE_HANG_DEEP : TUNE_CATCHABLE_HANG)))
                GAME_state[FIELDER_GS_CATCHABLE] = 1;
            else
                GAME_state[FIELDER_GS_CATCHABLE] = 0;
            FIELDER_chaser = GAME_ActorIndex(fielder(corder[pick]));
        } else if (job == 1) {
            if (coversOnly) continue;
            // A trailer is sent only for a ball beyond 2240 units, 140 feet, or when the chaser is
            // late; he must be an outfielder without a job.
            if (!(b.distance > 2240 || late)) continue;
            candidates();
            for (int i = 0; i < 9; i++) {
                const int slot = corder[i];
                if (slot < 6 || jobs[slot] >= 0) continue;
                jobs[slot] = 1;
                // The trail point lies 480 units, 30 feet, past the chase point on the line from
                // home. A chase point of (-1200, 1600) is 2000 out, so it becomes (-1488, 1984),
                // 2480 out. At home itself there is no such line, and the fixed offset of 339 on
                // each axis gives about the same distance while avoiding a division by zero.
                const int64_t d = BALL_Planar(chasePoint[0], chasePoint[2]);
                if (d == 0) {
                    trailPoint[0] = chasePoint[0] - 339;
                    trailPoint[2] = chasePoint[2] + 339;
                } else {
                    trailPoint[0] = int32_t(int64_t(chasePoint[0]) * (d + 480) / d);
                    trailPoint[2] = int32_t(int64_t(chasePoint[2]) * (d + 480) / d);
                }
                trailPoint[1] = 0;
                FIELDER_backupChaser = GAME_ActorIndex(fielder(slot));
                break;
            }
        } else if (job >= 2 && job <= 5) {
            const int base = job - 2;
            int rank[9];
            int32_t score[9];
            FIELDER_RankForBase(base, rank, score);
            for (int i = 0; i < 9; i++) {
                const int slot = rank[i];
                if (jobs[slot] >= 0) continue;
                // Preference and the cover bonus reach 18 at most, so a score of 35 takes the
                // forced-runner bonus of 30. Only a computer's holder with a forced runner coming
                // is passed over here, and the next free man in the ranking is tried.
                if (GAME_ActorIndex(fielder(slot)) == GAME_block.ballHolder && score[i] >= 35)
                    continue;
                if (priorities[job] < 56 && !natural(base, slot)) continue;
                jobs[slot] = job;
                if (firstcover < 0) firstcover = GAME_ActorIndex(fielder(slot));
                break;
            }
        } else if (job >= 7 && job <= 9) {
            if (coversOnly) continue;
            // Each back-up job belongs to one outfielder: first to slot 8, second to 7, third to
            // 6. If he is already chasing, trailing or covering, no other outfielder replaces him.
            const int slot = job == 7 ? 8 : job == 8 ? 7 : 6;
            if (jobs[slot] < 0) jobs[slot] = job;
        }
    }
    if (coversOnly) return;
    // The pitcher joins in at first when the ball is on that half of the field, not a deep fly,
    // and slot 2 needs over 60 more than he does to reach the bag. Slot 8 may hold job 7 as well,
    // since two slots can share a job.
    GAME_Actor *p = fielder(1), *first = fielder(2);
    if (p && first && jobs[1] < 0 && b.position[2] > -b.position[0] &&
        (!b.firstFlight || b.distance < 2240) &&
        RUNNER_TimeToReach(first, RUNNER_BasePoint(1)) >
            RUNNER_TimeToReach(p, RUNNER_BasePoint(1)) + 60)
        jobs[1] = 7;
}

// Renews the base covers without sending anyone. The chase and trail arrays are scratch, so the
// live chase points are untouched.
void FIELDER_RefreshCover() {
    int priorities[FIELDER_JOBS], order[FIELDER_JOBS], jobs[9];
    int32_t chase[3] = {}, trail[3] = {};
    FIELDER_JobPriorities(priorities, order);
    FIELDER_AssignJobs(priorities, order, jobs, chase, trail, 1);
    for (int b = 0; b < 4; b++) {
        int32_t who = GAME_NONE;
        for (int i = 0; i < 9; i++)
            if (jobs[i] == b + 2) who = GAME_ActorIndex(fielder(i));
        // A base for which no man was found keeps its former cover rather than losing it.
        if (who != GAME_NONE) FIELDER_baseCover[b] = who;
    }
}

// ---------------------------------------------------------------------------------------
// Moving the fielders

int32_t FIELDER_padIdle = 0;

void FIELDER_ComputerFielding() {
    if (GAME_playState != 16 && GAME_playState != 17 && GAME_playState != 24) return;
    // This test is what allows the fielder pointers below to be used without a null check.
    if (GAME_block.fieldingTeam != 0 && GAME_block.fieldingTeam != 10) return;
    int priorities[FIELDER_JOBS], order[FIELDER_JOBS], jobs[9];
    lastresult = FIELDER_JobPriorities(priorities, order);
    FIELDER_AssignJobs(priorities, order, jobs, FIELDER_chasePoints[0], FIELDER_chasePoints[1], 0);
    const int help = FIELDER_FieldingHelp();
    const bool human = sidehuman();
    const bool takeover = FIELDER_PadIdleTakeover() != 0;
    const int throwbase = GAME_state[FIELDER_GS_THROWBASE];
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        const int32_t index = GAME_ActorIndex(f);
        if (busy(f) || index == GAME_block.ballReceiver || index == GAME_thrower) continue;
        if (f->controller != GAME_NONE) {
            const CONTROLLER_Slot *record = CONTROL_ActorRecord(f);
            // A person's fielder is moved by the computer only while the ball is loose and his pad
            // is centred, and then only with help level 2 or after the idle takeover. Any pad
            // direction gives him back at once.
            if (!((help == 2 || takeover) && GAME_playState == 17 &&
                  CONTROL_ViewCompass(record) == CONTROL_NOCOMPASS))
                continue;
        }
        if (f->reactionDelay) continue;
        const int job = jobs[slot];
        // A holder with a base chosen for his throw stays where he is, unless his own job is to
        // cover that base. Base 4 and base 0 are both home, so either matches job 2. The values 10
        // and 15 do not name a base and leave him free to move.
        if (index == GAME_block.ballHolder && throwbase <= 4) {
            const int b = throwbase == 4 ? 0 : throwbase;
            if (job != b + 2) continue;
        }
        if (job == 0 || job == 1) {
            // On a person's side the computer chases once the ball has bounced, with
            // Automatic fielding, after the person has left the loose ball alone for a
            // while, and with a fielder no controller of the side may take.
            if (human && !(ballbounced() || help == 2 || takeover || allbarred(f))) continue;
            RUNNER_SetAdvance(f, 10);
            FIELDER_Pursue(f, job);
        } else if (job >= 2 && job <= 5) {
            // Recorded before the run is ordered, so a man already standing on the bag counts as
            // its cover too.
            FIELDER_baseCover[job - 2] = index;
            sendto(f, RUNNER_BasePoint(job - 2), RUNNER_FIELDERBASE);
        } else if (job >= 6 && job <= 9) {
            // Job numbers and back-up points run in step: job 8 gives point 22, the one behind
            // second.
            sendto(f, FIELDER_fieldPoints[FIELDER_PT_BACKUP + job - 6], RUNNER_FIELDERBASE);
        } else if (slot >= 6 && lastresult == 1) {
            faceball(f);
        } else {
            sendto(f, FIELDER_fieldPoints[FIELDER_PT_STANDARD + slot], 12);
        }
    }
}

void FIELDER_StickMove(GAME_Actor *actor) {
    if (!actor) return;
    const CONTROLLER_Slot *record = CONTROL_ActorRecord(actor);
    const int d = CONTROL_ViewCompass(record);
    if (d == CONTROL_NOCOMPASS || busy(actor)) return;
    int32_t target[3] = {0, 0, 0};
    bool found = false;
    // With help on, a push by the ball holder is bent to the exact line toward the nearest base
    // lying in the pushed sector, so eight pad directions are enough to run straight at a bag.
    if (GAME_ActorIndex(actor) == GAME_block.ballHolder && FIELDER_FieldingHelp() != 0) {
        int32_t bestd = 32000;
        for (int b = 1; b <= 4; b++) {
            const int32_t *bp = RUNNER_BasePoint(b);
            // A here is 65536 a turn, so each of the eight sectors is 8192 wide. A base straight
            // along z gives A = 0 and sector 1, matching the {0, 1} entry of steps.
            const int32_t A = fixatan2(-(bp[0] - actor->position[0]), bp[2] - actor->position[2]);
            // The non-negative remainder: a negative angle still falls in its sector.
            const int sector = (((8192 - A) >> 13) % 8 + 8) % 8;
            if (sector != d) continue;
            const int32_t dist = planar(actor->position, bp);
            if (dist < bestd) {
                bestd = dist;
                // The target is 1024 units, 64 feet, along the line rather than the base itself,
                // the same reach as a free push along one axis.
                target[0] = actor->position[0] - (fixsin(A) * 1024 >> 16);
                target[2] = actor->position[2] + (fixcos(A) * 1024 >> 16);
                found = true;
            }
        }
    }
    if (!found) {
        static const int steps[8][2] = {{-1, 1}, {0, 1},  {1, 1},   {1, 0},
                                        {1, -1}, {0, -1}, {-1, -1}, {-1, 0}};
        target[0] = actor->position[0] + 1024 * steps[d][0];
        target[2] = actor->position[2] + 1024 * steps[d][1];
    }
    // A held direction would otherwise restart the same run each tick.
    if (FIELDER_AngleTo(actor->position, target) == actor->anim.facing && actor->actionWord >= 30)
        return;
    // Against the wall one runner tick is tried first. If it moves him nowhere he is stood still
    // instead of running on the spot; if it does move him, both positions are put back so the step
    // is not taken twice.
    if (actor->flagWord & RUNNER_FW_WALL) {
        const int32_t before[3] = {actor->position[0], actor->position[1], actor->position[2]};
        const int32_t fine[3] = {actor->finePosition[0], actor->finePosition[1],
                                 actor->finePosition[2]};
        RUNNER_Tick(actor);
        if (actor->position[0] == before[0] && actor->position[2] == before[2]) {
            FIELDER_Stand(actor, actor->anim.facing);
            return;
        }
        std::memcpy(actor->position, before, sizeof before);
        std::memcpy(actor->finePosition, fine, sizeof fine);
    }
    RUNNER_SendFielderTo(actor, actor->position, target, 11);
}

int FIELDER_PadIdleTakeover() {
    return GAME_playState == 17 && FIELDER_padIdle >= FIELDER_PADIDLELIMIT ? 1 : 0;
}

// Reads the pads for the fielders people control. With the ball loose, 54 runs to the base the pad
// names, 55 runs by the pad or at the ball, and 53 dives or jumps; in other states 54 and 55 also
// look for a runner to tag. The idle count grows by at least 1 a call and stops at 1048576, so it
// cannot overflow.
void FIELDER_HumanFielding() {
    if (GAME_block.fieldingTeam != 0 && GAME_block.fieldingTeam != 10) return;
    // The pad-idle count: ticks of a loose ball in which no person steered a fielder.
    if (GAME_playState == 17 && GAME_block.ballHolder == GAME_NONE)
        FIELDER_padIdle = std::min(FIELDER_padIdle + std::max(GAME_ticksPending, 1), 1 << 20);
    else
        FIELDER_padIdle = 0;
    const int help = FIELDER_FieldingHelp();
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        const int32_t index = GAME_ActorIndex(f);
        if (f->controller == GAME_NONE || busy(f) || index == GAME_block.ballReceiver ||
            index == GAME_thrower)
            continue;
        const CONTROLLER_Slot *record = CONTROL_ActorRecord(f);
        const bool c54 = CONTROL_Test(record, CONTROL_FIELDER, 54) != 0;
        const bool c55 = CONTROL_Test(record, CONTROL_FIELDER, 55) != 0;
        if (GAME_playState == 17) {
            // Either button ends the idle spell, and with it any takeover by the computer.
            if (c54 || c55) FIELDER_padIdle = 0;
            if (GAME_block.ballHolder == GAME_NONE) {
                const int shot = CAMERA_GetCurrentShot();
                if (shot != 0 && shot != 20) CAMERA_RequestShotAgain(0, 0);
            }
            if (c54) {
                const int b = CONTROL_PadBase(record);
                if (b <= 4) runtobase(f, b);
            } else if (c55) {
                int32_t P[3];
                FIELDER_PathIntercept(f, P, 0, 0);
                const int d = CONTROL_ViewCompass(record);
                const int a = FIELDER_AngleTo(f->position, P);
                const int e = ((d - a / 128 + 1) % 8 + 8) % 8;
                // With help off, or with the wall between home and the landing point, the pad
                // alone steers; otherwise he may be sent straight to the interception point.
                if (help == 0 || e >= 3 ||
                    FIELDDRAW_SegmentHitsWall(BALL_state.landingPoint, RUNNER_BasePoint(0))) {
                    FIELDER_StickMove(f);
                } else {
                    RUNNER_SendFielderTo(f, f->position, P, 11);
                    // The slide is armed only in the first flight, within 240 units, 15 feet, of
                    // the landing point, and not for headings 513 to 767. The flag is cleared when
                    // this fails, so it does not linger from an earlier tick of the run.
                    const bool slide = BALL_state.firstFlight &&
                                       planar(f->position, BALL_state.landingPoint) <= 240 &&
                                       (a <= 512 || a >= 768);
                    if (slide)
                        f->runningFlags |= RUNNER_RF_SLIDEA;
                    else
                        f->runningFlags = uint16_t(f->runningFlags & ~RUNNER_RF_SLIDEA);
                }
                f->fieldingWord |= FIELDER_FW_PURSUING;
            } else if (help != 2) {
                faceball(f);
            }
            if (CONTROL_RunnerInput(f) == 2) RUNNER_SetAdvance(f, 10);
            if (CONTROL_Test(record, CONTROL_FIELDER, 53)) {
                // The one button depends on his motion: a running man dives, a standing man jumps.
                if (running(f))
                    FIELDER_Dive(f, f->runTarget);
                else
                    FIELDER_Jump(f);
            }
            continue;
        }
        if (!c54 && !c55) {
            // Letting go of both buttons ends a pad run. The holder keeps his facing, others turn
            // to the ball, and the tag chase is dropped.
            if (running(f) && f->targetBase == 11) {
                if (index == GAME_block.ballHolder)
                    FIELDER_Stand(f, f->anim.facing);
                else
                    FIELDER_FaceBall(f);
                f->fieldingWord = int16_t(f->fieldingWord & ~FIELDER_FW_CHASING);
            }
            continue;
        }
        if (index == GAME_block.ballHolder && CAMERA_GetCurrentShot() != 0)
            CAMERA_RequestShotAgain(0, 30);
        if (c54) {
            const int b = CONTROL_PadBase(record);
            if (b > 4) continue;
            // Runners bound for home are looked up under 4, while the pad and runtobase call home
            // 0.
            tagtarget(f, RUNNER_FindHeadingTo(b == 0 ? 4 : b));
            runtobase(f, b);
        } else {
            tagtarget(f, RUNNER_NearestLoose(f->position, 0));
            FIELDER_StickMove(f);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Dives, jumps, falls and collisions

int FIELDER_SpecialFall(GAME_Actor *actor, int kind) {
    // Kind 3 is the wall leap; every other kind draws one of three falls at random. Returns the
    // sequence started, or -1 without an actor. The run and the lock are cleared first, so a
    // caller that wants him locked must set the lock afterwards.
    if (!actor) return -1;
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    actor->anim.flags &= ~ANIM_LOCKED;
    int sequence;
    if (kind == 3) {
        // The leap can catch on frames 28 to 36. The dive byte of 3 also keeps FIELDER_Dive and
        // FIELDER_Jump from starting over it.
        actor->spare[FIELDER_SP_WINDOWFIRST] = 28;
        actor->spare[FIELDER_SP_WINDOWLAST] = 36;
        actor->spare[FIELDER_SP_DIVE] = 3;
        actor->actionFlags = FIELDER_AF_WINDOW;
        sequence = FIELDER_SEQ_WALLLEAP;
        ROSTER_RollSlideInjury(GAME_ActorIndex(actor));
    } else {
        static const int falls[3] = {151, 150, 149};
        sequence = falls[GAME_Rand15() % 3];
    }
    ANIM_StartSequence(&actor->anim, sequence, 1024, 0);
    return sequence;
}

// Tests a stretch from 80 to 400 units, 5 to 25 feet, ahead of him along his facing, where facing
// 0 looks along z. If the wall crosses it the leap is started here, so a result of 1 means his
// motion has already changed.
int FIELDER_WallCheck(GAME_Actor *actor) {
    if (!actor) return 0;
    int32_t s = 0, c = 0;
    fixsincos(actor->anim.facing, &s, &c);
    const int32_t near[3] = {actor->position[0] - (s * 80 >> 16), 0,
                             actor->position[2] + (c * 80 >> 16)};
    const int32_t far[3] = {actor->position[0] - (s * 400 >> 16), 0,
                            actor->position[2] + (c * 400 >> 16)};
    if (!FIELDDRAW_SegmentHitsWall(near, far)) return 0;
    FIELDER_SpecialFall(actor, 3);
    return 1;
}

void FIELDER_Dive(GAME_Actor *actor, const int32_t *) {
    if (!actor || actor->spare[FIELDER_SP_DIVE]) return;
    // Near the wall the leap takes the place of the dive.
    if (FIELDER_WallCheck(actor)) return;
    // The motion rate grows with his run speed, from 0.9 at rating 0 to 1.6 at rating 255, in
    // 16.16; halfway between gives 1.25. Slower speeds are raised to the rating 0 value, and
    // 0x8000 rounds the product.
    const int32_t s0 = RUNNER_SpeedFromRating(0), s255 = RUNNER_SpeedFromRating(255);
    const int32_t s = std::max(actor->runSpeed, s0);
    const int64_t frac = s255 > s0 ? int64_t(s - s0) * 65536 / (s255 - s0) : 0;
    const int32_t factor = 0xE666 + int32_t((int64_t(0xB333) * frac + 0x8000) >> 16);
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    actor->anim.flags &= ~ANIM_LOCKED;
    ANIM_StartSequenceSpeed(&actor->anim, FIELDER_SEQ_DIVE, 1024, 0, factor);
    actor->spare[FIELDER_SP_DIVE] = 1;
    AUDIO_Command(109, 0);
    REPLAY_NoteSound(109, 0, 0, 0);
    ROSTER_RollRunInjury(GAME_ActorIndex(actor));
}

void FIELDER_Jump(GAME_Actor *actor) {
    if (!actor || actor->spare[FIELDER_SP_DIVE]) return;
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    actor->actionFlags = FIELDER_AF_JUMPING;
    // Frames 12 to 20 can catch. The dive byte of 2 blocks a second jump or a dive until it is
    // cleared.
    actor->spare[FIELDER_SP_WINDOWFIRST] = 12;
    actor->spare[FIELDER_SP_WINDOWLAST] = 20;
    actor->spare[FIELDER_SP_DIVE] = 2;
    ANIM_StartSequence(&actor->anim, FIELDER_SEQ_JUMP, 1024, 0);
}

// Makes the two fastest chasers fall when they meet. All the tests come before any change, so a
// pair that is let off keeps running undisturbed.
void FIELDER_CheckCollision() {
    if (GAME_playState != 17 && GAME_playState != 24) return;
    GAME_Actor *a = GAME_ActorAt(FIELDER_fastest[0]);
    GAME_Actor *b = GAME_ActorAt(FIELDER_fastest[1]);
    if (!a || !b || a == b || busy(a) || busy(b)) return;
    // No collision counts if either man is within 128 units, 8 feet, of a base on both axes, where
    // fielders gather in normal play.
    for (const GAME_Actor *f : {a, b})
        for (int base = 0; base < 4; base++) {
            const int32_t *bp = RUNNER_BasePoint(base);
            if (std::abs(f->position[0] - bp[0]) < 128 && std::abs(f->position[2] - bp[2]) < 128)
                return;
        }
    // They must be within 32 units, 2 feet, on each axis.
    if (std::abs(a->position[0] - b->position[0]) > 32 ||
        std::abs(a->position[2] - b->position[2]) > 32)
        return;
    // A man with the wall within 160 units of him on each axis, toward the outfield, calls the
    // collision off.
    for (const GAME_Actor *f : {a, b}) {
        const int32_t out[3] = {f->position[0] - 160, 0, f->position[2] + 160};
        if (FIELDDRAW_SegmentHitsWall(f->position, out)) return;
    }
    // Two men facing exactly the same way are set one step apart after their falls start; the mask
    // wraps 1023 to 0.
    const bool same = a->anim.facing == b->anim.facing;
    for (GAME_Actor *f : {a, b}) {
        f->actionWord = 0;
        f->runTimeLeft = 0;
        f->anim.flags &= ~ANIM_LOCKED;
    }
    const uint16_t slide = RUNNER_RF_SLIDEA | RUNNER_RF_SLIDEB;
    // A sliding man gets fall 149. Otherwise the first gets 151 and the second a random one, so
    // the two falls often differ.
    ANIM_StartSequence(&a->anim, (a->runningFlags & slide) ? 149 : 151, 1024, 0);
    if (b->runningFlags & slide)
        ANIM_StartSequence(&b->anim, 149, 1024, 0);
    else
        FIELDER_SpecialFall(b, 14);
    if (same) b->anim.facing = (b->anim.facing + 1) & 1023;
    for (GAME_Actor *f : {a, b}) {
        // Down until his fall ends: sent running at once, he would collide again the next
        // tick and never get up.
        f->anim.flags |= ANIM_LOCKED;
        ACTION_SetCallback(f, ACTION_ClearFlags, 0);
        f->actionFlags = FIELDER_AF_KNOCKED;
        ROSTER_RollCollisionInjury(GAME_ActorIndex(f), 2);
    }
    PBP_SetSituation(10);
    PBP_SetCaption("PlayCollisionComment");
    const int32_t holder = GAME_block.ballHolder;
    // The remark is 2 when either man held the ball, else 1.
    PlayCollisionComment(holder == GAME_ActorIndex(a) || holder == GAME_ActorIndex(b) ? 2 : 1);
    CROWDEVENT_PlayerCollide();
    GAME_Actor *h = GAME_ActorAt(GAME_block.ballHolder);
    // The holder loses the ball in about 37.5 percent of collisions, 12287 of 32768 draws. It
    // leaves from 48 units up, 3 feet, along his facing, with a speed of at least 1. No number is
    // drawn when neither man has it.
    if ((h == a || h == b) && GAME_Rand15() < 12287) {
        const int32_t from[3] = {h->position[0], 48, h->position[2]};
        BALL_ThrowAstray(from, std::max(1, RUNNER_RunSpeed(h) >> 16), h->anim.facing);
    }
}

// Sends the side back to its standard positions, except that slot 6 stays and watches the ball.
// The holder and anyone locked in a motion are left alone.
void FIELDER_HomeRunReturn() {
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f || busy(f) || GAME_ActorIndex(f) == GAME_block.ballHolder) continue;
        if (slot == 6) {
            faceball(f);
            continue;
        }
        sendto(f, FIELDER_fieldPoints[FIELDER_PT_STANDARD + slot], 12);
    }
}

// Covers second with slot 3 and third with slot 5 when a runner is on his way there. The loop
// starts at 1, so runner slot 0 is never considered.
void FIELDER_StealCover() {
    GAME_Actor *second = fielder(3), *third = fielder(5);
    if (!second || !third) return;
    for (int k = 1; k < 4; k++) {
        GAME_Actor *r = RUNNER_Slot(k);
        if (!r || !running(r)) continue;
        if (r->targetBase == 2) sendto(second, RUNNER_BasePoint(2), RUNNER_FIELDERBASE);
        if (r->targetBase == 3) sendto(third, RUNNER_BasePoint(3), RUNNER_FIELDERBASE);
    }
}

// ---------------------------------------------------------------------------------------
// The carried record: the jobs' part, and the whole record kept, put back and started.

void FIELDER_KeepCarried(FIELDER_Carried *c) {
    *c = FIELDER_Carried{};
    // The record was zeroed above, so these parts may only add their own fields to it. A new
    // carried value needs a line here, one in FIELDER_TakeCarried, and a look at its start value.
    FIELDER_KeepCatchCarried(c);
    FIELDER_KeepThrowCarried(c);
    std::memcpy(c->chasePoints, FIELDER_chasePoints, sizeof c->chasePoints);
    c->padIdle = FIELDER_padIdle;
    c->firstCover = firstcover;
    c->lastResult = lastresult;
    c->late = late ? 1 : 0;
}

void FIELDER_TakeCarried(const FIELDER_Carried &c) {
    FIELDER_TakeCatchCarried(c);
    FIELDER_TakeThrowCarried(c);
    std::memcpy(FIELDER_chasePoints, c.chasePoints, sizeof c.chasePoints);
    FIELDER_padIdle = c.padIdle;
    firstcover = c.firstCover;
    lastresult = c.lastResult;
    late = c.late != 0;
}

FIELDER_Carried FIELDER_StartCarried() {
    FIELDER_Carried c{};
    // Zero is a real actor index, so each actor field needs GAME_NONE to mean nobody.
    for (int32_t &f : c.fastest) f = GAME_NONE;
    c.chaser = c.backupChaser = c.throwTimerHolder = GAME_NONE;
    for (int32_t &b : c.baseCover) b = GAME_NONE;
    // This is 1.0 in 16.16.
    c.motionFactor = 0x10000;
    c.firstCover = -1;
    // The dive limits come from the loaded motions, not from play.
    c.diveFar = FIELDER_diveFar;
    // Both limits are copied from the present values because putting back a zeroed record would
    // wipe them out.
    c.diveNear = FIELDER_diveNear;
    // The cache arrays in this record are only zeros, so it is marked stale.
    c.cacheStale = 1;
    return c;
}
