// The batter's entry points; the swing is not built yet.
#include "batter.h"

void BATTER_SetHittingBox() {}
void BATTER_ClearShifts() {}
