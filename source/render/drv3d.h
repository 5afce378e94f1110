// The 3D driver's start and end for a game.
#pragma once

#include <cstdint>

extern int R3D_renderer; // 0 the software path, 1 or 2 the 3D card

void DRV3D_OpenDriver();
void DRV3D_InitDisplay();
void DRV3D_CloseDriver();
void DRV3D_SetTextColour(uint32_t colour);
