// The runners' entry points; running is not built yet.
#include "runner.h"

void RUNNER_ClearWork() {}
void RUNNER_ResetAll() {}
void RUNNER_Tick(GAME_Actor *) {}
int RUNNER_Evaluate() { return 0; }

// Filled by the runner bookkeeping's work.
int32_t RUNNER_outCalls = 0;
GAME_Actor *RUNNER_lastOut = nullptr;
void RUNNER_Out(GAME_Actor *runner) {
    RUNNER_outCalls++;
    RUNNER_lastOut = runner;
}
