// Stand-in for the league database until it exists.
#include "league.h"

void LEAGUE_Init() {}
