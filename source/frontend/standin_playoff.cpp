// Stand-in for recording playoff games until the playoff screens' record is built: it
// counts the call, records nothing and says so.
#include "playoff.h"

#include "league.h"

#include <cstdio>

int32_t PLAYOFF_recordCalls = 0;

SEASON_Record *PLAYOFF_GetRecord() { return LEAGUE_GetSeasonRecord(); }

int PLAYOFF_RecordGameResult(SEASON_Record *) {
    PLAYOFF_recordCalls++;
    std::fprintf(stderr, "[PLAYOFF] playoff games are not recorded yet: this game is not kept\n");
    return 0;
}
