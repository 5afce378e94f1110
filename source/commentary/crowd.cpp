// Stand-in for the crowd until it is built: silent; calls are counted for tests.
#include "crowd.h"

CROWD_Journal CROWD_journal{};

void CROWD_Init() {}
void CROWD_StartAmbience() { CROWD_journal.starts++; }
void CROWD_Shutdown() { CROWD_journal.shutdowns++; }
void CROWD_ComputeExcitementTarget() { CROWD_journal.excitement++; }
void CROWD_FrameHook() { CROWD_journal.frames++; }
