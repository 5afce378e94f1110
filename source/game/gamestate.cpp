#include "gamestate.h"

GAME_State GAME_state{};
