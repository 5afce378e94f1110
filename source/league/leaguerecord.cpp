// Recording a finished game in the league modes. The season's games go to the season
// record; the series and derby records are not built yet: each of their entry
// points counts its calls.
#include "leaguerecord.h"

#include "season.h"

LEAGUE_RecordJournal LEAGUE_recordJournal{};

int SEASON_RecordGame() { return SEASON_RecordGameResult(); }
void SERIES_RecordGame() { LEAGUE_recordJournal.series++; }
void DERBY_EnterTopTen() { LEAGUE_recordJournal.derby++; }
