// Control interpretation's entry points; filled by the controllers' work.
#include "control.h"

int CONTROL_PadCompass(int32_t) { return 8; }
