// The runners' entry points; running is not built yet.
#include "runner.h"

#include "gameblock.h"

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

// Filled by the runner bookkeeping; answers from the batting side's actors' bases.
int RUNNER_AnyOnBase() {
    const int first = GAME_block.battingTeam;
    for (int i = first; i >= 0 && i < first + 10 && i < GAME_ACTORS; i++) {
        const GAME_Actor &a = GAME_actors[i];
        if ((a.teamBits & GAME_TB_ONFIELD) && a.base >= 1 && a.base <= 3) return 1;
    }
    return 0;
}
