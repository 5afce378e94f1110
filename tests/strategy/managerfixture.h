// Manager mode's tests: the memory the overlay's layouts load into, and the mode turned on
// with its defaults while controller slot 0 is the computer's and plays a given side.
#pragma once

#include "strategyfixture.h"

#include "controller.h"
#include "emanager.h"
#include "gamestate.h"
#include "mem.h"

namespace strategytest {

class ManagerFixture : public StrategyFixture {
  protected:
    static void SetUpTestSuite() {
        if (!ramheapexists()) initram();
    }
    static void turnmanageron(int side) {
        EMANAGER_Reset();
        EMANAGER_TurnOn();
        EMANAGER_SetDefaults();
        CONTROLLER_SetMode(&CONTROLLER_slots[0], 3);
        GAME_state[GAME_CONTROLLERSIDES + 0] = uint8_t(side);
    }
};

} // namespace strategytest
