// Stand-in for whole-file loading until the file layer exists.
#include "loadfile.h"

void installcrchook() {}
