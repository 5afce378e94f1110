// The at-bat's per-pitcher flag words; the pitchers between pitches are in bullpen.cpp.
#include "atbat.h"

#include "gameblock.h"
