// Stand-in for the heads-up display until the overlays are built: nothing is shown.
#include "hud.h"

int32_t HUD_scaleX = 0x10000;
int32_t HUD_scaleY = 0x10000;

void HUD_Init() {}
void HUD_Shutdown() {}
void HUD_UpdateOverlays() {}
void HUD_HideCaptionPanel() {}
