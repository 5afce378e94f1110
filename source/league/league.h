// The league database.
#pragma once

// Builds the league at start-up.
void LEAGUE_Init();
