// The crowd model as the game drives it.
#pragma once

#include <cstdint>

void CROWD_Init();
void CROWD_StartAmbience();
void CROWD_Shutdown();
void CROWD_ComputeExcitementTarget();
void CROWD_FrameHook();

extern int32_t CROWD_targetLevel; // the crowd's excitement target

// Crowd reactions and the layers of its cue sounds. Arguments are the event's own.
// clang-format off
#define CROWD_EVENTS(X) \
    X(CROWD_ReactLayers) X(CROWD_ReactEchoLayers) X(CROWD_CallLayers) X(CROWD_AltReactLayers) \
    X(CROWDEVENT_StartGame) X(CROWDEVENT_GameStartRepeat) X(CROWDEVENT_BatterUp) \
    X(CROWDEVENT_BuntShown) X(CROWDEVENT_Strike) X(CROWDEVENT_Ball) X(CROWDEVENT_Strikeout) \
    X(CROWDEVENT_StrikeoutBunting) X(CROWDEVENT_StrikeoutClutch) X(CROWDEVENT_Walk) \
    X(CROWDEVENT_HitByPitch) X(CROWDEVENT_PitchNoReaction) X(CROWDEVENT_BatContact) \
    X(CROWDEVENT_BatHit) X(CROWDEVENT_BallContactFast) X(CROWDEVENT_BallInPlay) \
    X(CROWDEVENT_FoulBall) X(CROWDEVENT_FoulDrop) X(CROWDEVENT_Longball) X(CROWDEVENT_Homerun) \
    X(CROWDEVENT_CatchAttempt) X(CROWDEVENT_CatchDecided) X(CROWDEVENT_BallFallsFree) \
    X(CROWDEVENT_BallGrabbed) X(CROWDEVENT_Throw) X(CROWDEVENT_PlayerCollide) \
    X(CROWDEVENT_RunnerTagUp) X(CROWDEVENT_RunnerReachesBase) X(CROWDEVENT_RunScores) \
    X(CROWDEVENT_RunnerOut) X(CROWDEVENT_BaseOut) X(CROWDEVENT_SafeAtBase) \
    X(CROWDEVENT_TagPlay) X(CROWDEVENT_PickoffOut) X(CROWDEVENT_Steal) X(CROWDEVENT_PlayResult) \
    X(CROWDEVENT_PlayTalk) X(CROWDEVENT_HalfInningEnd) X(CROWDEVENT_UserCall) \
    X(CROWDEVENT_UserCallLoud) X(CROWDEVENT_UserChant) X(CROWDEVENT_DerbyHit) \
    X(CROWDEVENT_TitleWon)
// clang-format on
#define CROWD_DECLARE(name) void name(int a = 0, int b = 0, int c = 0, int d = 0);
CROWD_EVENTS(CROWD_DECLARE)
#undef CROWD_DECLARE

struct CROWD_Journal {
    int32_t starts, shutdowns, excitement, frames, events;
};
extern CROWD_Journal CROWD_journal;
