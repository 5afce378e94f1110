// The button-sequence codes; not built yet.
#include "buttoncodes.h"

void GAME_ButtonCodes() {}
int32_t GAME_lastButtonCode = 0;
