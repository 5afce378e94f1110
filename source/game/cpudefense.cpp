// The computer's defensive call before a pitch to a side no human fields.
#include "gameblock.h"
#include "playstate.h"
#include "strategy.h"

void GAME_CpuDefenseCall() {
    if (MANAGE_SideIsHuman((GAME_state[GAME_BATTINGSIDE] & 1) ^ 1)) return;
    if (CPUMGR_DecidePitchOut()) {
        STRATEGY_state.pitchMode = 5;
        STRATEGY_journal.pitchOuts++;
    }
    if (CPUMGR_DecideIntentionalWalk(GAME_block.onDeckBatter)) {
        STRATEGY_state.pitchMode = 7;
        STRATEGY_journal.walks++;
    }
}
