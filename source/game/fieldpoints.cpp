// The field points, the fielders' stances and the moves of the whole side: holding runners,
// taking and leaving the field, celebrating, the pre-pitch crouch and the first covers.
#include "fielder.h"

#include "action.h"
#include "anim.h"
#include "ball.h"
#include "gameblock.h"
#include "gameloop.h"
#include "runner.h"

#include "fixmath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The constants that FIELDER_InitFieldPoints copies over the writable table below, so a change
// made there does not outlast a reset. Both lists hold the same numbers and have to be edited
// together, or the points would differ before and after the first reset.
constexpr int32_t fieldpoints[FIELDER_POINTS][3] = {
    {144, 0, -144},  {-672, 0, 672},   {-480, 0, 2000},  {-1600, 0, 1600}, {-2080, 0, 1024},
    {-2000, 0, 480}, {-4400, 0, 1024}, {-3280, 0, 3280}, {-1024, 0, 4400}, {-560, 0, -560},
    {560, 0, 560},   {-160, 0, -160},  {160, 0, 160},    {-48, 0, -48},    {48, 0, 48},
    {-10, 0, 10},    {-20, 0, 1420},   {-1440, 0, 1440}, {-1420, 0, 20},   {-10, 0, 10},
    {150, 0, -150},  {140, 0, 1580},   {-1600, 0, 1600}, {-1580, 0, -140}, {208, 0, -208},
    {120, 0, 1560},  {-1680, 0, 1420}, {-1560, 0, -120}, {-84, 0, 1420},   {-1440, 0, 1344},
    {-1356, 0, 20},
};

// A locked animation is one the actor is committed to; the group moves below pass over such a man
// or clear the flag before sending him.
bool busy(const GAME_Actor *a) { return (a->anim.flags & ANIM_LOCKED) != 0; }
bool running(const GAME_Actor *a) { return a->actionWord != 0; }
// Exact match on x and z, height ignored; a man one unit off his spot still counts as away from
// it.
bool at(const GAME_Actor *a, const int32_t *p) {
    return a->position[0] == p[0] && a->position[2] == p[2];
}

// fieldingTeam is the index of the side's first actor, 0 or 10, so slot 3 of the second side is
// actor 13. Other values give null, which callers have to test; the slot itself is not checked.
GAME_Actor *fielder(int slot) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return nullptr;
    return &GAME_actors[team + slot];
}

const int32_t *standard(int slot) { return FIELDER_fieldPoints[FIELDER_PT_STANDARD + slot]; }

int sideof(const GAME_Actor *a) { return (a->teamBits & GAME_TB_SIDE) ? 1 : 0; }

// The dugout point of a side with its random spread along the line.
void dugoutpoint(int side, int32_t *out) {
    // Side 1 spreads along z and side 0 along x, by less than 400 units, so that a whole team does
    // not head for one single point.
    std::memcpy(out, FIELDER_fieldPoints[FIELDER_PT_DUGOUT + side], 3 * sizeof(int32_t));
    if (side)
        out[2] += GAME_Rand15() % 400;
    else
        out[0] += GAME_Rand15() % 400;
}

} // namespace

// Holds the points from program start, before any reset has run; the pointers from standard() lead
// into this table, not into the constant one.
int32_t FIELDER_fieldPoints[FIELDER_POINTS][3] = {
    {144, 0, -144},  {-672, 0, 672},   {-480, 0, 2000},  {-1600, 0, 1600}, {-2080, 0, 1024},
    {-2000, 0, 480}, {-4400, 0, 1024}, {-3280, 0, 3280}, {-1024, 0, 4400}, {-560, 0, -560},
    {560, 0, 560},   {-160, 0, -160},  {160, 0, 160},    {-48, 0, -48},    {48, 0, 48},
    {-10, 0, 10},    {-20, 0, 1420},   {-1440, 0, 1440}, {-1420, 0, 20},   {-10, 0, 10},
    {150, 0, -150},  {140, 0, 1580},   {-1600, 0, 1600}, {-1580, 0, -140}, {208, 0, -208},
    {120, 0, 1560},  {-1680, 0, 1420}, {-1560, 0, -120}, {-84, 0, 1420},   {-1440, 0, 1344},
    {-1356, 0, 20},
};
// Centre of the celebration: the players gather in a ring round it and then turn towards it, so it
// has to be in place before either step.
int32_t FIELDER_celebrationPoint[3] = {};

// The two refresh calls stay last so that they work on restored points and emptied chase, cover
// and timer state, not on leftovers.
void FIELDER_InitFieldPoints() {
    std::memcpy(FIELDER_fieldPoints, fieldpoints, sizeof fieldpoints);
    GAME_state[254] = 0;
    FIELDER_chaser = GAME_NONE;
    FIELDER_backupChaser = GAME_NONE;
    for (int i = 0; i < 3; i++) {
        FIELDER_fastest[i] = GAME_NONE;
        FIELDER_fastestTicks[i] = 0;
    }
    for (int32_t &c : FIELDER_baseCover) c = GAME_NONE;
    FIELDER_forcedCatch = 0;
    FIELDER_humanThrowTimer = 0;
    FIELDER_throwTimerHolder = GAME_NONE;
    FIELDER_RefreshChase();
    FIELDER_UpdateDiveLimits();
}

// Angles run 1024 to the turn. From (0,0) to (-640,640) both arguments are 640, an eighth of a
// turn, so the result is 128. The mask also folds negative angles: -256 becomes 768.
int FIELDER_AngleTo(const int32_t *from, const int32_t *to) {
    return fixatan2coarse(-(to[0] - from[0]), to[2] - from[2]) & 1023;
}

// Ends whatever move the actor was in and puts him in his stance. The run fields are cleared
// first, because a nonzero actionWord is what the rest of the code takes for running.
void FIELDER_Stand(GAME_Actor *actor, int facing) {
    if (!actor) return;
    actor->actionFlags = 0;
    actor->actionWord = 0;
    actor->runTimeLeft = 0;
    actor->advanceWord = 0;
    actor->targetBase = RUNNER_NOBASE;
    actor->spare[FIELDER_SP_DIVE] = 0;
    // While a run sequence is set, the animation may still have the run's pace; it goes back to
    // 0x10000, which is 1.0 in 16.16.
    if (actor->runSequence != RUNNER_NOCLOCK) {
        actor->runSequence = RUNNER_NOCLOCK;
        actor->anim.speed = 0x10000;
    }
    // A pending sign replaces the catcher's stance once: the flag is cleared before the sequence
    // starts, so the next call takes the normal path.
    if (GAME_ActorIndex(actor) == GAME_block.catcher && GAME_state[GAME_CATCHERSIGN]) {
        GAME_state[GAME_CATCHERSIGN] = 0;
        ANIM_StartSequence(&actor->anim, FIELDER_SEQ_CATCHERSIGN, facing & 1023, 0);
        ACTION_SetCallback(actor, ACTION_CatcherStand, 0);
        return;
    }
    // A man already in his stance is just turned; starting the sequence again on repeated calls
    // would keep throwing it back to its first frame.
    if (actor->anim.sequence == FIELDER_SEQ_STANCE)
        actor->anim.facing = facing & 1023;
    else
        ANIM_StartSequence(&actor->anim, FIELDER_SEQ_STANCE, facing & 1023, 0);
}

void FIELDER_FaceBall(GAME_Actor *actor) {
    if (!actor) return;
    // The holder has the ball on him, so the direction to it would mean nothing; he looks at this
    // fixed point instead.
    static const int32_t mound[3] = {-640, 0, 640};
    const bool holder = GAME_ActorIndex(actor) == GAME_block.ballHolder;
    FIELDER_Stand(actor, FIELDER_AngleTo(actor->position, holder ? mound : BALL_state.position));
}

// Reports home as 4, never 0, and the lowest matching base wins. Callers that count home as 0 have
// to convert, as FIELDER_SlotOnBase does.
int FIELDER_BaseAtPoint(const int32_t *point) {
    if (!point) return RUNNER_NOBASE;
    for (int b = 1; b <= 4; b++)
        if (RUNNER_NearBase(point, b)) return b;
    return RUNNER_NOBASE;
}

int FIELDER_BaseOfActor(const GAME_Actor *actor) {
    return actor ? FIELDER_BaseAtPoint(actor->position) : RUNNER_NOBASE;
}

// Goes through all ten actors of the side in slot order and returns the first one on the field
// standing at the base. 11 means nobody, and also that no fielding side is set.
int FIELDER_SlotOnBase(int base) {
    const int32_t team = GAME_block.fieldingTeam;
    if (team != 0 && team != 10) return 11;
    // The position test below yields 4 for home, so a 0 would never match.
    if (base == 0) base = 4;
    for (int i = 0; i < 10; i++) {
        const GAME_Actor &a = GAME_actors[team + i];
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        if (FIELDER_BaseOfActor(&a) == base) return i;
    }
    return 11;
}

// Polls the nine slots for a move in progress. Without a valid fielding side there is nobody to
// wait for and the answer is 1.
int FIELDER_AllSettled() {
    for (int i = 0; i < 9; i++)
        if (const GAME_Actor *f = fielder(i); f && running(f)) return 0;
    return 1;
}

// Sends each free fielder either to a base or back to his standard spot, as kind and the occupied
// bases demand. With a runner on first alone, kind 1 moves slot 2 to first, while kind 3 also
// moves slot 3 to second, where that runner would go next.
void FIELDER_HoldRunnerPositions(int kind) {
    const bool on1 = RUNNER_FindOnBase(1) != nullptr;
    const bool on2 = RUNNER_FindOnBase(2) != nullptr;
    const bool on3 = RUNNER_FindOnBase(3) != nullptr;
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f || !(f->teamBits & GAME_TB_ONFIELD) || f->reactionDelay) continue;
        const int32_t index = GAME_ActorIndex(f);
        // The man a throw is meant for must not be pulled away from it, and a locked motion is
        // left to finish.
        if (index == GAME_block.ballReceiver || busy(f)) continue;
        // The pitcher is left out while sequence 210 plays and he no longer has the ball, or while
        // his pitcher flag is set.
        if (slot == 1 && ((f->anim.sequence == 210 && index != GAME_block.ballHolder) ||
                          (f->actionFlags & FIELDER_AF_PITCHER)))
            continue;
        const int32_t *target = standard(slot);
        int mode = RUNNER_OFFFIELD;
        bool stay = false;
        switch (kind) {
            case 1:
                if (slot == 2 && on1) target = RUNNER_BasePoint(1), mode = 9;
                if (slot == 3 && on2) target = RUNNER_BasePoint(2), mode = 9;
                if (slot == 5 && on3) target = RUNNER_BasePoint(3), mode = 9;
                break;
            case 2:
                // Here the men without a base to cover stay where they are instead of returning to
                // their standard spots; first, second and third are covered whether or not runners
                // are on, home just with a man on third.
                stay = true;
                if (slot == 0 && on3) target = RUNNER_BasePoint(0), mode = 0, stay = false;
                if (slot == 2) target = RUNNER_BasePoint(1), mode = 1, stay = false;
                if (slot == 3) target = RUNNER_BasePoint(2), mode = 2, stay = false;
                if (slot == 5) target = RUNNER_BasePoint(3), mode = 3, stay = false;
                break;
            case 3:
                if (slot == 0 && on3) target = RUNNER_BasePoint(0), mode = 0;
                if (slot == 2 && on1) target = RUNNER_BasePoint(1), mode = 1;
                if (slot == 3 && (on2 || on1)) target = RUNNER_BasePoint(2), mode = 2;
                if (slot == 5 && (on3 || on2)) target = RUNNER_BasePoint(3), mode = 3;
                break;
            default: break;
        }
        // A man already on his target is not sent again, which lets the caller repeat this without
        // starting empty runs.
        if (stay || at(f, target)) continue;
        RUNNER_SendFielderTo(f, f->position, target, mode);
    }
}

// Each man starts from a random dugout point of the side that is not batting, wherever he stood
// before, and runs to his standard spot.
void FIELDER_TakeField() {
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f) break;
        int32_t start[3];
        dugoutpoint(GAME_state[GAME_BATTINGSIDE] ? 0 : 1, start);
        // Replaces the three-bit value in bits 3 to 5 with 4 and keeps the other flags.
        f->playFlags = (f->playFlags & ~0x38u) | (4u << 3);
        f->anim.flags &= ~ANIM_LOCKED;
        RUNNER_SendFielderTo(f, start, standard(slot), RUNNER_OFFFIELD);
        f->base = RUNNER_DUGOUT;
    }
    for (int32_t &c : FIELDER_baseCover) c = GAME_NONE;
}

// Sends the men on the field to their dugouts; side 2 takes both teams. Meant to be repeated: it
// returns 1 once all those chosen are on the move, and also when nobody is on the field.
int FIELDER_LeaveField(int side) {
    int all = 1;
    for (GAME_Actor &a : GAME_actors) {
        if (!(a.teamBits & GAME_TB_ONFIELD)) continue;
        const int s = sideof(&a);
        if (side != 2 && s != side) continue;
        a.base = RUNNER_OFFFIELD;
        int32_t to[3];
        dugoutpoint(s, to);
        // A man already heading for the dugout fast enough keeps his run. Without this test a
        // repeated call would restart him towards a newly drawn point.
        const bool onway = a.targetBase == RUNNER_DUGOUT && running(&a) && a.runSpeed >= 487005;
        if (!onway) {
            a.anim.flags &= ~ANIM_LOCKED;
            a.actionFlags = 0;
            if (RUNNER_IsBatting(&a))
                RUNNER_SendToPoint(&a, a.position, to, RUNNER_DUGOUT);
            else
                RUNNER_SendFielderTo(&a, a.position, to, RUNNER_DUGOUT);
        }
        if (!running(&a)) all = 0;
    }
    return all;
}

// Sends ten players of a side into a ring round the celebration point and returns 1 when all who
// are not locked are running. side has to be 0 or 1, since it also picks the dugout point.
int FIELDER_GatherToCelebrate(int side) {
    int all = 1;
    for (int i = 0; i < 10; i++) {
        GAME_Actor &a = GAME_actors[side ? 10 + i : i];
        if (busy(&a)) continue;
        a.base = RUNNER_OFFFIELD;
        const int angle = GAME_Rand15() % 1024;
        const int radius = 64 + GAME_Rand15() % 48;
        int32_t s = 0, c = 0;
        fixsincos(angle, &s, &c);
        // The radius lies between 64 and 111. A sine of 0x8000, one half, with radius 80 gives 40
        // units after the division by 65536.
        const int32_t point[3] = {FIELDER_celebrationPoint[0] + fixmul(s, radius << 16) / 65536, 0,
                                  FIELDER_celebrationPoint[2] + fixmul(c, radius << 16) / 65536};
        // The point is drawn anew on each call, but a man already on his way keeps his first one.
        if (!(a.targetBase == RUNNER_CELEBRATE && running(&a))) {
            int32_t from[3];
            if (a.teamBits & GAME_TB_ONFIELD)
                std::memcpy(from, a.position, sizeof from);
            else
                std::memcpy(from, FIELDER_fieldPoints[FIELDER_PT_DUGOUT + side], sizeof from);
            RUNNER_SendToPoint(&a, from, point, RUNNER_CELEBRATE);
        }
        if (!running(&a)) all = 0;
    }
    return all;
}

// Can be called repeatedly while players arrive: those still running are skipped until they stop,
// and those already celebrating are not restarted.
void FIELDER_Celebrate(int side) {
    for (int i = 0; i < 10; i++) {
        GAME_Actor &a = GAME_actors[side ? 10 + i : i];
        if (running(&a) || a.anim.sequence == RUNNER_SEQ_CELEBRATE) continue;
        ANIM_StartSequence(&a.anim, RUNNER_SEQ_CELEBRATE,
                           FIELDER_AngleTo(a.position, FIELDER_celebrationPoint), 0);
        a.runSequence = RUNNER_NOCLOCK;
    }
}

// Queues the stances behind the current sequences instead of cutting them off. 128 looks out from
// the plate and 640, half a turn further, looks back in from the field.
void FIELDER_ChainStances() {
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f) return;
        if (slot == 0)
            ANIM_ChainSequence(&f->anim, FIELDER_SEQ_CATCHERSTANCE, 128, ANIM_FACTORBASE);
        else if (slot == 1)
            ANIM_ChainSequence(&f->anim, FIELDER_SEQ_IDLE1, 640, ANIM_FACTORBASE);
        else
            ANIM_ChainSequence(&f->anim,
                               (GAME_Rand15() & 4) ? FIELDER_SEQ_IDLE2 : FIELDER_SEQ_IDLE1, 640,
                               ANIM_FACTORBASE);
    }
}

// Slots 2 to 8 crouch facing the batter, or keep their facing when there is none; the pitcher and
// catcher are not touched, nor is a man still running.
void FIELDER_PrePitchCrouch() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    for (int slot = 2; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f || running(f)) continue;
        const int r = GAME_Rand15() % 1000;
        const int32_t speed = 65536 + (r - 500) * 655;
        const int facing = b ? FIELDER_AngleTo(f->position, b->position) : f->anim.facing;
        ANIM_StartSequenceFull(&f->anim, FIELDER_SEQ_CROUCH, facing, 0, speed, 65536);
        f->runSequence = RUNNER_NOCLOCK;
    }
}

void FIELDER_PitchReady() {
    const GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    for (int slot = 2; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f || running(f)) continue;
        const int facing = b ? FIELDER_AngleTo(f->position, b->position) : f->anim.facing;
        ANIM_StartSequence(&f->anim, FIELDER_SEQ_READY, facing, 0);
        // The ready motion runs into the stance with the same facing, so nobody has to be put back
        // after the pitch.
        ANIM_ChainSequence(&f->anim, FIELDER_SEQ_STANCE, facing, ANIM_FACTORBASE);
    }
    if (GAME_Actor *c = fielder(0); c && !running(c)) c->anim.facing = 128;
}

// Clears the last play's marks and assigns the first covers. With a runner on first alone, slot 2
// gets first and slot 3 second, while third and home stay at GAME_NONE.
void FIELDER_InitCovers() {
    for (int32_t &c : FIELDER_baseCover) c = GAME_NONE;
    for (int slot = 0; slot < 9; slot++) {
        GAME_Actor *f = fielder(slot);
        if (!f) return;
        f->teamBits &= ~GAME_TB_CAUGHT;
        f->runningFlags = uint16_t(f->runningFlags & ~((1u << 6) | (1u << 12)));
    }
    const bool on1 = RUNNER_FindOnBase(1) != nullptr;
    const bool on2 = RUNNER_FindOnBase(2) != nullptr;
    const bool on3 = RUNNER_FindOnBase(3) != nullptr;
    // First is assigned whatever the runners do, since the batter will head there; the other bases
    // need a runner on them or on the base before.
    FIELDER_baseCover[1] = GAME_ActorIndex(fielder(2));
    if (on1 || on2) FIELDER_baseCover[2] = GAME_ActorIndex(fielder(3));
    if (on2 || on3) FIELDER_baseCover[3] = GAME_ActorIndex(fielder(5));
    if (on3) FIELDER_baseCover[0] = GAME_ActorIndex(fielder(0));
}
