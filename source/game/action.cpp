// The action-end callbacks that hand the play on when an animation ends or reaches its
// marked frame.
#include "action.h"

#include "atbat.h"
#include "ball.h"
#include "batter.h"
#include "bullpen.h"
#include "camera.h"
#include "crowd.h"
#include "fielddraw.h"
#include "fielder.h"
#include "gameblock.h"
#include "gameloop.h"
#include "playstate.h"
#include "runner.h"
#include "umpire.h"

#include "fixmath.h"

#include <cstring>

// Rows are the batting side and columns the swing kind. Kind 0 holds -1, no sequence, so
// ACTION_BatterAfterContact starts the run at once.
const int16_t ACTION_runStart[2][6] = {{-1, 20, 25, 21, 20, 25}, {-1, 19, 26, 22, 19, 26}};

namespace {

// Every gameplay callback, in the one order they are registered.
const ACTION_Callback order[] = {
    ACTION_GoToDugout,
    ACTION_BatterOutDone,
    ACTION_BatterStartsRun,
    ACTION_BatterAfterContact,
    ACTION_RunnerArrived,
    ACTION_ThrowRelease,
    ACTION_ReleaseQueuedThrow,
    ACTION_HitBatterToFirst,
    ACTION_WalkToFirst,
    ACTION_RunToTarget,
    ACTION_Recover,
    ACTION_CatcherStand,
    ACTION_PlaceAtSetPoint,
    ACTION_PitcherFollowThrough,
    ACTION_ReleasePitchCallback,
    ACTION_ClearFlags,
    ACTION_PitchReleaseEvent,
    RUNNER_ClearHoldEvent,
    RUNNER_SnapToBase,
    ATBAT_ResetPitcherEvent,
    UMPIRE_OutEvent,
    UMPIRE_SafeEvent,
    FIELDER_FaceThrowBase,
};

// The flags a callback clears: the end hold and the lock of a committed sequence.
constexpr uint32_t FLAGBITS = ANIM_ENDED | ANIM_LOCKED;

// Callers use this before they start the next motion: clearing afterwards would wipe a callback or
// flag that the new motion had set.
void clearall(ANIM_Part *part) {
    part->callback = 0;
    part->callbackArgument = 0;
    part->flags &= ~FLAGBITS;
}

// The two dugouts are neighbouring entries of the point table, chosen by the side bit of the
// actor's team bits.
const int32_t *dugoutof(const GAME_Actor *a) {
    return FIELDER_fieldPoints[FIELDER_PT_DUGOUT + ((a->teamBits & GAME_TB_SIDE) ? 1 : 0)];
}

} // namespace

void ACTION_RegisterCallbacks() {
    // Ids follow the order of the table, so inserting or moving an entry changes which routine a
    // saved id names.
    for (ACTION_Callback c : order) ANIM_RegisterCallback(c);
}

// Registering a known routine returns the id it already has, so it serves as the lookup. The table
// is searched first so that merely asking about a foreign routine does not register it.
int ACTION_CallbackId(ACTION_Callback callback) {
    for (ACTION_Callback c : order)
        if (c == callback) return ANIM_RegisterCallback(c);
    return 0;
}

GAME_Actor *ACTION_ActorOf(ANIM_Part *part) {
    if (!part || part->ownerPlayer == 0) {
        // A part of the block's actors without its owner number still names its actor.
        for (GAME_Actor &a : GAME_actors)
            if (&a.anim == part) return &a;
        return nullptr;
    }
    // The owner number is the actor index plus one, which leaves 0 for no owner: owner 3 is actor
    // 2.
    return GAME_ActorAt(int32_t(part->ownerPlayer) - 1);
}

// The callback may run inside this call, so a caller must finish setting up the actor first.
void ACTION_SetCallback(GAME_Actor *actor, ACTION_Callback callback, int32_t argument) {
    if (!actor || !callback) return;
    if (actor->anim.flags & ANIM_ENDED) {
        // Stored before the call so that the callback can read its argument from the part.
        actor->anim.callbackArgument = argument;
        callback(&actor->anim);
        return;
    }
    ANIM_SetCallback(&actor->anim, callback, 0);
    actor->anim.callbackArgument = argument;
}

void ACTION_GoToDugout(ANIM_Part *part) {
    GAME_Actor *a = ACTION_ActorOf(part);
    if (!part || !a) return;
    clearall(part);
    a->actionWord = 0;
    RUNNER_SendToPoint(a, a->position, dugoutof(a), RUNNER_DUGOUT);
}

void ACTION_BatterOutDone(ANIM_Part *part) {
    if (!part) return;
    clearall(part);
    RUNNER_Out(GAME_ActorAt(GAME_block.batter));
}

void ACTION_BatterStartsRun(ANIM_Part *part) {
    GAME_Actor *b = GAME_ActorAt(GAME_block.batter);
    if (!part) return;
    clearall(part);
    // Tested after the clearing, so the part is released even when there is no batter.
    if (!b) return;
    b->poseWord = 0;
    RUNNER_Advance(b, 0, 1, 1);
}

void ACTION_BatterAfterContact(ANIM_Part *part) {
    GAME_Actor *b = ACTION_ActorOf(part);
    if (!b) return;
    const int side = GAME_state[GAME_BATTINGSIDE] & 1;
    const int32_t *home = RUNNER_BasePoint(0);
    // Ground distance from home plate to the ball's target point, height ignored. Offsets of 3000
    // and 6400 give 7068, a long hit; exactly 6800 is not one.
    const int32_t d = BALL_Planar(int64_t(BALL_state.targetPoint[0]) - home[0],
                                  int64_t(BALL_state.targetPoint[2]) - home[2]);
    int sequence;
    if (d > ACTION_LONGHIT) {
        b->swingFlags = 0x40000;
        ATBAT_SetLookTarget(b, 12);
        sequence = side == 0 ? ACTION_SEQ_WATCH0 : ACTION_SEQ_WATCH1;
    } else {
        const int kind = GAME_state[186];
        sequence = kind >= 0 && kind < 6 ? ACTION_runStart[side][kind] : -1;
    }
    if (sequence >= 0) {
        // The lock of a committed sequence is dropped first, so that it cannot hold off the new
        // one.
        b->anim.flags &= ~ANIM_LOCKED;
        ANIM_StartSequence(&b->anim, sequence, 128, 0);
    }
    // The part's sequence shows whether the start took effect. If it did not, the callback would
    // be waiting on some other motion.
    if (sequence < 0 || b->anim.sequence != sequence) {
        ACTION_BatterStartsRun(&b->anim); // nothing to wait for
        return;
    }
    b->anim.facing = 128;
    ACTION_SetCallback(b, ACTION_BatterStartsRun, 0);
}

void ACTION_RunnerArrived(ANIM_Part *part) {
    if (!part) return;
    // Only the callback goes; the end and lock flags stay as they are for RUNNER_ReachBase.
    part->callback = 0;
    RUNNER_ReachBase(ACTION_ActorOf(part));
}

// Aims from the right hand at the receiver, adjusts the target for a stray throw, body size and
// the wall, then launches the ball and picks the camera shot.
void ACTION_ThrowRelease(ANIM_Part *part) {
    GAME_Actor *thrower = ACTION_ActorOf(part);
    if (!part || !thrower) return;
    part->callback = 0;
    GAME_Actor *receiver = GAME_ActorAt(GAME_block.ballReceiver);
    if (!receiver) {
        // The receiver was cleared since the throw began: no throw is made. The thrower
        // keeps the ball and his next throw decision chooses again.
        if (GAME_block.ballHolder != GAME_ActorIndex(thrower))
            BALL_GiveTo(GAME_ActorIndex(thrower));
        GAME_thrower = GAME_NONE;
        return;
    }
    int32_t from[3];
    ANIM_GetJointPosition(&thrower->anim, ANIM_J_RHAND, from);
    int32_t to[3];
    // A receiver with an action under way is thrown to where he is heading, not to where he
    // stands.
    std::memcpy(to, receiver->actionWord ? receiver->runTarget : receiver->position, sizeof to);
    const bool catcher = GAME_ActorIndex(thrower) == GAME_block.catcher;
    // In units of 16 a foot: one foot for the catcher's throw in run phase 1, otherwise five feet.
    int32_t height = GAME_state[GAME_RUNPHASE] == 1 && catcher ? 16 : 80;
    if (GAME_state[229] == 1) {
        int32_t s = 0, c = 0;
        fixsincos(GAME_Rand15() % 1024, &s, &c);
        // Sine and cosine are 16.16, so each ground axis moves by at most 160 units, ten feet; a
        // sine of 0.5 moves it 80.
        to[0] += (s * 160) >> 16;
        to[2] += (c * 160) >> 16;
        GAME_block.ballReceiver = GAME_NONE;
    }
    const int32_t scale = thrower->anim.bodyScale > 0 ? thrower->anim.bodyScale : 0x10000;
    // Worked out after the stray offset, so the mound height belongs to the shifted point. At a
    // body scale of 1.5 a height of 80 becomes 120.
    to[1] = fixmul(height, scale) + ANIM_MoundHeight(to);
    if (FIELDDRAW_SegmentHitsWall(from, to)) {
        // Only the ground coordinates fall back to the thrower's own spot; the height keeps the
        // value found for the former target.
        to[0] = thrower->position[0];
        to[2] = thrower->position[2];
    }
    thrower->playFlags &= ~(1u << 6);
    BALL_ThrowTo(from, to, BALL_state.queuedSpeed, 0);
    CROWDEVENT_Throw();
    const bool pickoff = GAME_state[205] && GAME_ActorIndex(thrower) == GAME_block.pitcher;
    // Read after the launch, because BALL_ThrowTo itself sets state 229 to 3 when its prediction
    // finds that the throw will not come within 96 units of the target in time.
    if (pickoff || GAME_state[229] == 3) return;
    if (GAME_block.ballReceiver != GAME_block.pitcher) {
        CAMERA_RequestShot(0, 20);
        CAMERA_PickThrowShot(GAME_ActorIndex(thrower), GAME_block.ballReceiver);
    }
}

void ACTION_ReleaseQueuedThrow(ANIM_Part *part) {
    if (!part) return;
    part->callback = 0;
    CROWDEVENT_Throw();
    // Uses what BALL_QueueThrow stored, so the throw must have been queued before this callback
    // runs.
    BALL_ThrowTo(BALL_state.queuedFrom, BALL_state.queuedTo, BALL_state.queuedSpeed, 4);
}

void ACTION_HitBatterToFirst(ANIM_Part *part) {
    if (!part) return;
    clearall(part);
    RUNNER_Advance(GAME_ActorAt(GAME_block.batter), 0, 1, 2);
}

void ACTION_WalkToFirst(ANIM_Part *part) {
    if (!part) return;
    clearall(part);
    RUNNER_Advance(GAME_ActorAt(GAME_block.batter), 1, 1, 0);
}

void ACTION_RunToTarget(ANIM_Part *part) {
    GAME_Actor *r = ACTION_ActorOf(part);
    if (!part || !r) return;
    clearall(part);
    // Saved before targetBase is overwritten below: a runner on base 1 bound for 2 has targetBase
    // set to 1, and RUNNER_SendOn still receives 2.
    const int target = r->targetBase;
    r->actionWord = 0;
    r->targetBase = uint8_t(r->base); // so that the run toward the target starts afresh
    RUNNER_SendOn(r, target, 1);
}

void ACTION_Recover(ANIM_Part *part) {
    if (!part) return;
    clearall(part);
    ANIM_StartSequence(part, 95, part->facing, 0);
}

void ACTION_CatcherStand(ANIM_Part *part) {
    if (!part) return;
    clearall(part);
    FIELDER_Stand(GAME_ActorAt(GAME_block.catcher), 128);
}

void ACTION_PlaceAtSetPoint(ANIM_Part *part) {
    GAME_Actor *a = ACTION_ActorOf(part);
    if (!a) return;
    part->callback = 0;
    ATBAT_ResetPitcher(a);
}

void ACTION_PitcherFollowThrough(ANIM_Part *part) {
    if (!part) return;
    part->flags &= ~FLAGBITS;
    ANIM_StartSequence(part, 210, 640, 0);
    // Cleared after the start, unlike in the other callbacks, so no callback is left waiting on
    // the follow-through.
    part->callback = 0;
    part->callbackArgument = 0;
}

void ACTION_ReleasePitchCallback(ANIM_Part *part) {
    // Installed before the release. If the sequence has already ended, the follow-through starts
    // here at once; with no actor nothing is installed, yet the pitch is still released.
    ACTION_SetCallback(ACTION_ActorOf(part), ACTION_PitcherFollowThrough, 0);
    GAME_ReleasePitch();
}

// Unlike clearall, this leaves the callback argument in place.
void ACTION_ClearFlags(ANIM_Part *part) {
    if (!part) return;
    part->callback = 0;
    part->flags &= ~FLAGBITS;
}

void ACTION_PitchReleaseEvent(ANIM_Part *part) {
    BATTER_Command(0);
    GAME_state[GAME_FROMTHESET] = 0;
    GAME_Actor *p = GAME_ActorAt(GAME_block.pitcher);
    // The current pitcher's own part is preferred; the part that raised the event serves only when
    // there is no pitcher.
    ACTION_ReleasePitchCallback(p ? &p->anim : part);
    CROWDEVENT_BatHit();
}
