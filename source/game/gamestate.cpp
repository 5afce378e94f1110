#include "gameblock.h"

GAME_Block GAME_block{};
GAME_State &GAME_state = GAME_block.state;
