// Stand-in for text drawing until fonts exist.
#include "text.h"

void textcolour(uint32_t, uint32_t) {}
