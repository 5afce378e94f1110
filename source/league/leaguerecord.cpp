// Stand-in for recording finished games until the season, playoff, series and derby
// records are built: each entry point counts its calls; the season answers as told.
#include "leaguerecord.h"

LEAGUE_RecordJournal LEAGUE_recordJournal{};

int SEASON_RecordGame() {
    LEAGUE_recordJournal.season++;
    return LEAGUE_recordJournal.seasonAnswer;
}
void PLAYOFF_SelectSeriesFormat() { LEAGUE_recordJournal.playoffFormat++; }
void PLAYOFF_RecordGame() { LEAGUE_recordJournal.playoff++; }
void SERIES_RecordGame() { LEAGUE_recordJournal.series++; }
void DERBY_EnterTopTen() { LEAGUE_recordJournal.derby++; }
