// Stand-in for text drawing until the window records exist.
#include "text.h"

TEXTCOLOURS textcolours;
uint8_t *fontdrawblock = nullptr;
int32_t fontdrawsize = 0;

void textcolour(uint32_t, uint32_t) {}
void freefontdraw() {}
void fontchanged() {}
void choosefontdraw() {}
