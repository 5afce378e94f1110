// Stand-in for the player database until its loader exists.
#include "playerdb.h"

void PLAYERDB_Load() {}
void PLAYERDB_Free() {}
