// The batter: swing decisions, timing and contact.
#pragma once

void BATTER_SetHittingBox();
void BATTER_ClearShifts();
