// Recording a finished game in the league modes. The season's games go to the season
// record, a series' to the bracket at the record's start and a Home Run Derby's hitters to
// the top ten; the playoffs record through their own record (playoff.h).
#include "leaguerecord.h"

#include "derby.h"
#include "league.h"
#include "matchsetup.h"
#include "season.h"

#include <algorithm>

LEAGUE_RecordJournal LEAGUE_recordJournal{};

int SEASON_RecordGame() { return SEASON_RecordGameResult(); }
int32_t SERIES_gameUnrecorded = 0;

void SERIES_RecordGame() {
    LEAGUE_recordJournal.series++;
    SERIES_gameUnrecorded = 1;
    SERIES_RecordEndedGame();
}

int SERIES_RecordEndedGame() {
    if (!SERIES_gameUnrecorded) return 0;
    SERIES_gameUnrecorded = 0;
    SEASON_RecordBracketGame(reinterpret_cast<SEASON_Bracket *>(SEASON_GetRecord()));
    return 1;
}

// The hitters of the derby game just played, in their order, with their figures.
void DERBY_EnterTopTen() {
    LEAGUE_recordJournal.derby++;
    const DERBY_Record &d = ROSTER_derbyRecord;
    const int count = std::min<int>(d.count, DERBY_HITTERS);
    LEAGUE_DerbyHitter hitters[DERBY_HITTERS];
    for (int h = 0; h < count; h++)
        hitters[h] = {d.team[h],
                      d.slot[h],
                      0,
                      DERBY_state.homeRuns[h],
                      DERBY_state.longest[h],
                      DERBY_state.bestStreak[h],
                      DERBY_state.total[h]};
    LEAGUE_UpdateDerbyTopTen(hitters, count);
}
