// The runners' entry points; running is not built yet.
#include "runner.h"

void RUNNER_ClearWork() {}
void RUNNER_ResetAll() {}
void RUNNER_Tick(GAME_Actor *) {}
int RUNNER_Evaluate() { return 0; }
