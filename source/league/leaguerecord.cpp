// Recording a finished game in the league modes. The season's games go to the season
// record and a series' to the bracket at the record's start; the playoff and derby records
// are not built yet. Each entry point counts its calls.
#include "leaguerecord.h"

#include "season.h"

LEAGUE_RecordJournal LEAGUE_recordJournal{};

int SEASON_RecordGame() { return SEASON_RecordGameResult(); }
void PLAYOFF_SelectSeriesFormat() { LEAGUE_recordJournal.playoffFormat++; }
void PLAYOFF_RecordGame() { LEAGUE_recordJournal.playoff++; }
void DERBY_EnterTopTen() { LEAGUE_recordJournal.derby++; }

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
