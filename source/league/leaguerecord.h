// Recording a finished game in the league modes: the season, the playoffs, a series and
// the Home Run Derby's top ten. The playoffs record through their own record (playoff.h).
#pragma once

#include <cstdint>

// The season game just played, recorded into the season record: 0 recorded, 1 or 2 the
// season is over, 3 or 4 a stage of the season that the mode loop answers by running the
// front end again.
int SEASON_RecordGame();
void SERIES_RecordGame();
void DERBY_EnterTopTen();

// The calls received by the records not built yet, for tests.
struct LEAGUE_RecordJournal {
    int32_t series, derby;
};
extern LEAGUE_RecordJournal LEAGUE_recordJournal;
