// Stand-in for the palette module until the display exists.
#include "palette.h"

void setpalettergb(int, int, const uint8_t *) {}
int makeinversepalette() { return 0; }
