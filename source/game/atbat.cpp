// The pitchers' entry points; not built yet.
#include "atbat.h"

void ATBAT_ResetPitchers() {}

// Filled by the pitching work.
void ATBAT_SetPitchTiming(int) {}
int ATBAT_ListPitchTypes(int *) { return 0; }
