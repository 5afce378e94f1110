// Stand-in for the font module until fonts exist.
#include "font.h"

void initfontdraw() {}
const void *systemfont() { return nullptr; }
void setfont(const void *) {}
