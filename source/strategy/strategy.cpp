// Stand-in for strategy and management until they are built: manager mode is off (unless a test switches it on), the
// computer manager calls nothing and both sides keep the standard alignments. The calls
// are counted for tests.
#include "strategy.h"

STRATEGY_State STRATEGY_state{};
STRATEGY_Journal STRATEGY_journal{};

EMANAGER_StandIn EMANAGER_standIn{};

int EMANAGER_IsOn() { return EMANAGER_standIn.managerOn ? 1 : 0; }
int EMANAGER_IsLinkGame() { return 0; }
int EMANAGER_IsMenuOpen() { return 0; }
void EMANAGER_Update() { STRATEGY_journal.updates++; }
void EMANAGER_TimerTick() {}
int EMANAGER_TickGate() {
    if (EMANAGER_standIn.gateTicks <= 0) return 0;
    EMANAGER_standIn.gateTicks--;
    return 1;
}
void EMANAGER_RestoreState(const uint8_t *) {}
void EMANAGER_TurnOff() { STRATEGY_journal.turnedOff++; }
int EMANAGER_ReceiveLinkMessage(const uint8_t *, int) { return 0; }

void CPUMGR_LoadTables() { STRATEGY_journal.tablesLoaded++; }

void MANAGE_BuildAlignmentSpots() {
    STRATEGY_state.infieldAlignment = uint8_t(STRATEGY_StandardAlignment());
    STRATEGY_state.outfieldAlignment = uint8_t(STRATEGY_StandardAlignment());
    STRATEGY_journal.spotsBuilt++;
}
int STRATEGY_StandardAlignment() { return 0; }

// Filled by manager mode's work.
int32_t EMANAGER_recordedPitches = 0;
void EMANAGER_RecordPitch(int, int, int, int, int, int) { EMANAGER_recordedPitches++; }
