// Recording a finished game in the league modes: the season, the playoffs, a series and
// the Home Run Derby's top ten. The playoffs record through their own record (playoff.h).
#pragma once

#include <cstdint>

// The season game just played, recorded into the season record: 0 recorded, 1 or 2 the
// season is over, 3 or 4 a stage of the season that the mode loop answers by running the
// front end again.
int SEASON_RecordGame();
// The series game just played: marks it ended and records it into the series' bracket.
void SERIES_RecordGame();
// Records the series' current game when a game has ended that nobody has recorded yet: 1 when
// it recorded one. A game is recorded once, however often the screens after it are entered.
int SERIES_RecordEndedGame();
// Set when a series game ends, cleared when it is recorded.
extern int32_t SERIES_gameUnrecorded;
void DERBY_EnterTopTen();

// Counts of the calls that record a series game and enter a derby's hitters, for tests.
struct LEAGUE_RecordJournal {
    int32_t series, derby;
};
extern LEAGUE_RecordJournal LEAGUE_recordJournal;
