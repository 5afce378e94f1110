// The at-bat's per-pitcher flag words; the pitchers between pitches are in bullpen.cpp.
#include "atbat.h"

#include "gameblock.h"

uint32_t ATBAT_pitcherFlags[2][18] = {};
