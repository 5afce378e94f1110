// The fielders' entry points; fielding is not built yet.
#include "fielder.h"

void FIELDER_InitFieldPoints() {}
void FIELDER_ComputerFielding() {}
void FIELDER_RefreshChase() {}
void FIELDER_DecideThrow() {}
void FIELDER_CheckCollision() {}
int FIELDER_AllSettled() { return 1; }
