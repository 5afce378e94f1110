// Stand-in for the 3D driver binding until it exists: the software path, nothing to open.
#include "drv3d.h"

int R3D_renderer = 0;

void DRV3D_OpenDriver() { R3D_renderer = 0; }
void DRV3D_InitDisplay() {}
void DRV3D_CloseDriver() {}
void DRV3D_SetTextColour(uint32_t) {}
