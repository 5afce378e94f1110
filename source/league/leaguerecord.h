// Recording a finished game in the league modes: the season, the playoffs, a series and
// the Home Run Derby's top ten.
#pragma once

#include <cstdint>

// The season game just played: 0 recorded, 1 or 2 the season is over, 3 or 4 a stage of
// the season that the mode loop answers by running the front end again.
int SEASON_RecordGame();
void PLAYOFF_SelectSeriesFormat();
void PLAYOFF_RecordGame();
void SERIES_RecordGame();
void DERBY_EnterTopTen();

// The calls received, for tests while the recording is not built.
struct LEAGUE_RecordJournal {
    int32_t season, playoffFormat, playoff, series, derby;
    int32_t seasonAnswer; // what SEASON_RecordGame answers
};
extern LEAGUE_RecordJournal LEAGUE_recordJournal;
