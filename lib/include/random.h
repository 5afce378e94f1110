// The library's random numbers (randnext, randseed) live with the integer maths.
#pragma once

#include "fixmath.h"
