// The crowd model as the game drives it.
#pragma once

#include <cstdint>

void CROWD_Init();
void CROWD_StartAmbience();
void CROWD_Shutdown();
void CROWD_ComputeExcitementTarget();
void CROWD_FrameHook();

struct CROWD_Journal {
    int32_t starts, shutdowns, excitement, frames;
};
extern CROWD_Journal CROWD_journal;
