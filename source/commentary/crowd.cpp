// Stand-in for the crowd until its model exists.
#include "crowd.h"

void CROWD_Init() {}
