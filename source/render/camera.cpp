// Stand-in for the cameras until they are built: no transition ever runs, the view looks
// down direction 0 and no free camera is in use; a game's camera stays on the overview
// above home plate. Calls are kept for tests.
#include "camera.h"

uint8_t CAMERA_freeCamera = 0;
CAMERA_Journal CAMERA_journal{{-1, -1}, 0, 0, 0, 0, 0};
CAMERA_View CAMERA_live{};

void CAMERA_ResetView() { CAMERA_live = {}; }
// The overview: straight down from 150 feet above home plate.
void CAMERA_StartForGame() {
    CAMERA_live = {8192, -16384, 0, 2400, 0, 5461, 4187};
    CAMERA_journal.starts++;
}
void CAMERA_AutoDirect() { CAMERA_journal.directs++; }
void CAMERA_Update(int ticks) {
    CAMERA_journal.updates++;
    CAMERA_journal.updateTicks += ticks;
}

int32_t CAMERA_cues[13] = {};
void CAMERA_SetCueFlag(int slot, int value) {
    if (slot >= 0 && slot < 13) CAMERA_cues[slot] = value;
}

void CAMERA_SetSideView(int side, int view) {
    if (side == 0 || side == 1) CAMERA_journal.sideViews[side] = view;
}
void CAMERA_FreeDefinitions() { CAMERA_journal.freed++; }
int CAMERA_GetBlendClock() { return -1; }
int CAMERA_ViewDirection() { return 0; }
void CAMERA_SetFollowView(int) {}

// The shot requests are journaled; the stand-in keeps the last requested shot current.
CAMERA_ShotJournal CAMERA_shotJournal{};
void CAMERA_RequestShot(int shot, int priority) {
    CAMERA_shotJournal.requests++;
    CAMERA_shotJournal.lastShot = shot;
    CAMERA_shotJournal.lastPriority = priority;
}
int CAMERA_GetCurrentShot() { return CAMERA_shotJournal.lastShot; }
void CAMERA_RequestSeriesShot(int kind, const int32_t *) {
    CAMERA_shotJournal.seriesShots++;
    CAMERA_shotJournal.lastSeries = kind;
}
void CAMERA_PickThrowShot(int, int) { CAMERA_shotJournal.throwShots++; }

CAMERA_ReplayJournal CAMERA_replayJournal{};
void CAMERA_CycleReplayCamera(int step) {
    CAMERA_replayJournal.cycles++;
    CAMERA_replayJournal.lastStep = step;
}
void CAMERA_LeaveReplayCamera() { CAMERA_replayJournal.leaves++; }
