// The crowd model.
#pragma once

void CROWD_Init();
