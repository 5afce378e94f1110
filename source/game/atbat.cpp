// The pitchers' entry points; not built yet.
#include "atbat.h"

void ATBAT_ResetPitchers() {}
