// The pitchers' entry points; not built yet.
#include "atbat.h"

void ATBAT_ResetPitchers() {}

// Filled by the pitch work; lists no kinds until then.
int ATBAT_ListPitchTypes(int *) { return 0; }
void ATBAT_SetPitchTiming(int) {}
