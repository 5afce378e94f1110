// The action-end callbacks: routines the animation code calls when an actor's sequence
// ends or reaches a marked frame. They are kept in the animation part as ids; every one is
// registered at start-up in one fixed order (ACTION_RegisterCallbacks), so that an id in a
// snapshot or a replay names the same routine in any run. The argument is an actor index.
#pragma once

#include <cstdint>

struct ANIM_Part;
struct GAME_Actor;

using ACTION_Callback = void (*)(ANIM_Part *part);

// Registers every gameplay callback, always in the same order. Called once at start-up
// (and again harmlessly: registering a known routine keeps its id).
void ACTION_RegisterCallbacks();
// The id of a callback in the fixed order, 0 for one that is not a gameplay callback.
int ACTION_CallbackId(ACTION_Callback callback);

// Installs a completion callback; when the actor's sequence already holds its last frame
// the callback runs at once.
void ACTION_SetCallback(GAME_Actor *actor, ACTION_Callback callback, int32_t argument);
// The actor whose part this is (null for an umpire, a coach or a stray part).
GAME_Actor *ACTION_ActorOf(ANIM_Part *part);

void ACTION_GoToDugout(ANIM_Part *part);
void ACTION_BatterOutDone(ANIM_Part *part);
void ACTION_BatterStartsRun(ANIM_Part *part);
void ACTION_BatterAfterContact(ANIM_Part *part);
void ACTION_RunnerArrived(ANIM_Part *part);
void ACTION_ThrowRelease(ANIM_Part *part);
void ACTION_ReleaseQueuedThrow(ANIM_Part *part);
void ACTION_HitBatterToFirst(ANIM_Part *part);
void ACTION_WalkToFirst(ANIM_Part *part);
void ACTION_RunToTarget(ANIM_Part *part);
void ACTION_Recover(ANIM_Part *part);
void ACTION_CatcherStand(ANIM_Part *part);
void ACTION_PlaceAtSetPoint(ANIM_Part *part);
void ACTION_PitcherFollowThrough(ANIM_Part *part);
void ACTION_ReleasePitchCallback(ANIM_Part *part);
void ACTION_ClearFlags(ANIM_Part *part);
void ACTION_PitchReleaseEvent(ANIM_Part *part);

// Run-start sequences after contact by swing kind 0..5 and batting side; the long-hit
// pause sequences; the landing distance (6800 units, 425 feet) beyond which the batter
// pauses to watch.
extern const int16_t ACTION_runStart[2][6];
enum : int { ACTION_LONGHIT = 6800, ACTION_SEQ_WATCH0 = 24, ACTION_SEQ_WATCH1 = 23 };
