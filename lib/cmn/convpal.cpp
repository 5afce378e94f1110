// Stand-in for the palette side of depth conversion until the palette module exists.
#include "convshp.h"

uint8_t rgb16toindex(uint16_t) { return 0; }
