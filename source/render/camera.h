// The camera director as the game drives it.
#pragma once

#include <cstdint>

void CAMERA_SetSideView(int side, int view);
void CAMERA_FreeDefinitions();
int CAMERA_GetBlendClock();       // 0..65536, -1 when no transition runs
int CAMERA_ViewDirection();       // the camera-relative direction code
extern uint8_t CAMERA_freeCamera; // a free camera is in use

struct CAMERA_Journal {
    int32_t sideViews[2];
    int32_t freed;
};
extern CAMERA_Journal CAMERA_journal;
// The view used while the camera follows the play.
void CAMERA_SetFollowView(int view);

// Camera cues 0..12, read by the camera director's shot choice.
void CAMERA_SetCueFlag(int slot, int value);
extern int32_t CAMERA_cues[13];
// Asks for a camera shot 0..30 with a priority; the stand-in keeps the last request.
void CAMERA_RequestShot(int shot, int priority);
extern int32_t CAMERA_lastShot[2];
