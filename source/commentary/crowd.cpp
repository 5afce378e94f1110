// Stand-in for the crowd until it is built: silent, its excitement target stays 0; calls
// are counted for tests.
#include "crowd.h"

CROWD_Journal CROWD_journal{};
int32_t CROWD_targetLevel = 0;

void CROWD_Init() {}
void CROWD_StartAmbience() { CROWD_journal.starts++; }
void CROWD_Shutdown() { CROWD_journal.shutdowns++; }
void CROWD_ComputeExcitementTarget() { CROWD_journal.excitement++; }
void CROWD_FrameHook() { CROWD_journal.frames++; }

#define CROWD_DEFINE(name)                                                                         \
    void name(int, int, int, int) { CROWD_journal.events++; }
CROWD_EVENTS(CROWD_DEFINE)
#undef CROWD_DEFINE
