// The button-sequence codes; not built yet.
#include "buttoncodes.h"

void GAME_ButtonCodes() {}
