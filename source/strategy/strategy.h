// The strategy record of the pitch under way, manager mode, the computer manager and the
// in-game management calls the game makes.
#pragma once

#include <cstdint>

// The batter's aim box: bounds in the strike zone's units and two 16.16 scale factors.
struct STRATEGY_TargetBox {
    int32_t top, bottom, left, right;
    int32_t scale[2];
};

struct STRATEGY_State {
    uint8_t offense; // 10 take, 9 swing at everything, bunt, steal, hit-and-run
    uint8_t defense; // 5 pitch-out, 6 pitch around, 7 intentional walk, 8 manager picks
    uint8_t swingKind;
    uint8_t aimZone;
    uint8_t guessMask;
    uint8_t guessLevels[3];
    uint8_t throwPriority[2]; // near and far throws: 0 none, 1 lead runner, 2 home
    uint8_t leadChoice[4];    // per runner slot
    uint8_t runChoice[4];     // per runner slot: 0 bold, 1 normal, 2 careful
    uint8_t infieldAlignment;
    uint8_t outfieldAlignment;
    int16_t words[2];                // cleared at each change of sides
    uint8_t managerDisplay;          // a display byte of manager mode, cleared at each game reset
    STRATEGY_TargetBox targetBox[2]; // per side
    uint8_t aimUp;                   // the batter aims up (a fly) or down (a ground ball)
    uint8_t aimDown;
};
extern STRATEGY_State STRATEGY_state;

// Manager mode: off in this build.
int EMANAGER_IsOn();
int EMANAGER_IsLinkGame();
int EMANAGER_IsMenuOpen();
void EMANAGER_Update();
void EMANAGER_TimerTick();
int EMANAGER_TickGate();
void EMANAGER_RestoreState(const uint8_t *snapshot);
void EMANAGER_TurnOff();
int EMANAGER_ReceiveLinkMessage(const uint8_t *message, int length);

// The computer manager.
void CPUMGR_LoadTables();

// In-game management.
void MANAGE_BuildAlignmentSpots();
int STRATEGY_StandardAlignment(); // the alignment preset both sides start with

// A test seam of the stand-in: with managerOn set, manager mode reads as on and the tick
// gate lets gateTicks more ticks through, then holds.
struct EMANAGER_StandIn {
    int32_t managerOn;
    int32_t gateTicks;
};
extern EMANAGER_StandIn EMANAGER_standIn;

// What the stand-ins were asked, for tests.
struct STRATEGY_Journal {
    int32_t tablesLoaded;
    int32_t spotsBuilt;
    int32_t updates;
    int32_t turnedOff;
};
extern STRATEGY_Journal STRATEGY_journal;
