// The heads-up display's overlays as the game drives them.
#pragma once

#include <cstdint>

extern int32_t HUD_scaleX; // the overlays' horizontal scale, 16.16
extern int32_t HUD_scaleY;

void HUD_Init();
void HUD_Shutdown();
void HUD_UpdateOverlays();
void HUD_HideCaptionPanel();
