// The fielders: field points, catches, throws and fielding jobs.
#pragma once

void FIELDER_InitFieldPoints();  // the field point table of the stadium
void FIELDER_ComputerFielding(); // the per-tick fielding jobs
void FIELDER_RefreshChase();     // the fielding decisions of a fielding turn
void FIELDER_DecideThrow();      // the throw checks of a fielding turn
void FIELDER_CheckCollision();   // the collision step
// 1 when every fielder has reached his set point. Stand-in until fielding is built: the
// fielders are always settled.
int FIELDER_AllSettled();
