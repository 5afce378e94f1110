// Manager mode's entries. Manager mode is not built in this program: it reads as off
// (unless a test switches the stand-in on), and its per-frame work does nothing.
#include "strategy.h"

#include <cstring>

EMANAGER_StandIn EMANAGER_standIn{};

int EMANAGER_IsOn() { return EMANAGER_standIn.managerOn ? 1 : 0; }
int EMANAGER_IsLinkGame() { return 0; }
int EMANAGER_IsMenuOpen() { return 0; }
int EMANAGER_IsMenuBusy() { return 0; }
int EMANAGER_CopyPalette(uint32_t *) { return 0; }
uint8_t EMANAGER_textEntry = 0;
int EMANAGER_ManagesOffense() { return 0; }
int EMANAGER_ManagesDefense() { return 0; }
void EMANAGER_Update() { STRATEGY_journal.updates++; }
int32_t EMANAGER_draws = 0;
void EMANAGER_Draw() { EMANAGER_draws++; }
void EMANAGER_TimerTick() {}
int EMANAGER_TickGate() {
    if (EMANAGER_standIn.gateTicks <= 0) return 0;
    EMANAGER_standIn.gateTicks--;
    return 1;
}
uint8_t EMANAGER_state[EMANAGER_STATEBYTES] = {};
// The state is found at its place in a game snapshot.
void EMANAGER_RestoreState(const uint8_t *snapshot) {
    if (snapshot) std::memcpy(EMANAGER_state, snapshot + 128000, sizeof EMANAGER_state);
}
void EMANAGER_TurnOn() { EMANAGER_standIn.managerOn = 1; }
void EMANAGER_TurnOff() { STRATEGY_journal.turnedOff++; }
int EMANAGER_ReceiveLinkMessage(const uint8_t *, int) { return 0; }

// Manager mode's pitch chart; filled by manager mode's work.
int32_t EMANAGER_recordedPitches = 0;
void EMANAGER_RecordPitch(int, int, int, int, int, int) { EMANAGER_recordedPitches++; }
