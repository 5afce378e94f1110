// The camera director as the game drives it.
#pragma once

#include <cstdint>

void CAMERA_SetSideView(int side, int view);
void CAMERA_FreeDefinitions();
int CAMERA_GetBlendClock();       // 0..65536, -1 when no transition runs
int CAMERA_ViewDirection();       // the camera-relative direction code
extern uint8_t CAMERA_freeCamera; // a free camera is in use

// Camera cues 0..12, read by the camera director's shot choice.
void CAMERA_SetCueFlag(int slot, int value);
extern int32_t CAMERA_cues[13];

struct CAMERA_Journal {
    int32_t sideViews[2];
    int32_t freed;
    int32_t starts, directs, updates, updateTicks;
};
extern CAMERA_Journal CAMERA_journal;
// The view used while the camera follows the play.
void CAMERA_SetFollowView(int view);

// The view the renderer draws from: 16-bit angles (65536 a turn), world units.
struct CAMERA_View {
    int32_t yaw, pitch, x, y, z, horizontalAngle, verticalAngle;
};
extern CAMERA_View CAMERA_live;
void CAMERA_ResetView();
void CAMERA_StartForGame();
void CAMERA_AutoDirect();
void CAMERA_Update(int ticks);
// Shot requests of the play: a shot 0..30 at a priority (ignored when it is current or a
// pending request ranks higher), the championship shots (0 the team, 1 a player) about a
// point, and the fielding-play shot of a throw between two actors.
void CAMERA_RequestShot(int shot, int priority);
int CAMERA_GetCurrentShot(); // 0 none
void CAMERA_RequestSeriesShot(int kind, const int32_t *point);
void CAMERA_PickThrowShot(int thrower, int receiver);
struct CAMERA_ShotJournal {
    int32_t requests, lastShot, lastPriority, seriesShots, lastSeries, throwShots;
};
extern CAMERA_ShotJournal CAMERA_shotJournal;

// The replay camera: entering replay mode (step 0 the side's view, 1 the next replay camera)
// and leaving it. Filled by the camera work; the stand-in counts the calls.
void CAMERA_CycleReplayCamera(int step);
void CAMERA_LeaveReplayCamera();
struct CAMERA_ReplayJournal {
    int32_t cycles, lastStep, leaves;
};
extern CAMERA_ReplayJournal CAMERA_replayJournal;
